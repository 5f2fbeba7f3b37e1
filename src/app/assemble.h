#pragma once
// The program put together: every part of it installs what the others ask of it, in the order
// the start-up needs, and the application object starts. The program's main and the journey
// tests build the program through this one function.
#include <QStringList>

class QWidget;

namespace app {

// Before the QApplication exists: the command-line report mode needs no display; without one,
// or when the X display its environment names cannot be reached, it runs on Qt's offscreen
// platform.
void ChoosePlatform(int argc, char* argv[]);

// Installs every hook and adapter and starts the application object with the program's
// arguments (without the program name): the main frame is made, the parts that serve the
// documents are installed into it, then a file named on the command line opens and the frame
// shows. True when the event loop should run; false when the process ends (report mode, a
// refused start-up), with theApp.m_nExitCode as its exit status.
bool Assemble(const QStringList& args);

// SIGTERM and SIGINT close the window the ordinary way, so open documents get their chance to
// save and the program exits cleanly; an open dialog or question is cancelled first, and a
// refused close ends the program all the same.
void InstallTerminationHandler(QWidget* window);

} // namespace app

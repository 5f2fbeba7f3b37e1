#pragma once
// Desktop services: opening files and folders with the desktop's program, starting processes
// with an argument list, and starting the program again once it has closed.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace platform::shell {

// Opens a local folder or file with the program the desktop has for it. False when the path
// does not exist or the desktop could not open it.
bool OpenPath(const QString& strPath);

// Starts `strProgram` with `args`, detached from this process. Each argument reaches the
// program exactly as given: nothing passes through a command shell, so spaces, quotes, ";",
// "$" or ">" inside an argument are plain characters. False when the program could not start.
bool StartDetached(const QString& strProgram, const QStringList& args, const QString& strWorkingDir = {},
                   qint64* pPid = nullptr);

// The running program's executable.
QString ProgramPath();

// Restart. ScheduleRestart marks the program to be started again (with `args`) when the
// application quits; if the close is refused, nothing starts and the mark stays for the next
// close. At quit the new instance is launched and waits, in WaitForPreviousInstance, until this
// process has ended.
void ScheduleRestart(const QStringList& args = {});
void CancelRestart();
bool IsRestartScheduled();
// Launches the scheduled restart now, if one is scheduled, and clears the mark. Runs by itself
// when the application is about to quit; a program without an event loop may call it at the
// end of main. False when nothing was scheduled or the start failed.
bool RunScheduledRestart();

// Called early in main, before the program takes files, ports or settings: in an instance
// started by a restart, waits until the previous instance has ended. True when there was none
// or it ended normally; false when it crashed or did not end within `nTimeoutMs`, in which
// case the caller should not go on.
bool WaitForPreviousInstance(int nTimeoutMs = 60000);

// A termination request (SIGTERM): every open dialog, message box and menu is cancelled, then
// `window` closes the ordinary way (documents close, their questions are cancelled too); when the
// close is refused the event loop ends all the same. Nothing is left waiting for a person. The
// returned object does it; deleting it stops it.
QObject* EndOnTermination(QWidget* window);

// While it lives, an interrupt (SIGINT) or a termination request (SIGTERM) calls `onSignal` on
// the event loop, not inside the signal handler (the handler only wakes the loop). A signal the
// process was started ignoring (a program started in the background) stays ignored. The handlers
// it replaced come back when it is destroyed.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> onSignal);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;
    // Whether one of them arrived.
    bool Received() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform::shell

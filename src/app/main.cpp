#include "platform/ui/shell.h"
#include "resources.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalFds[2] = {-1, -1};

void onTerminate(int) {
    char c = 1;
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &c, 1);
}

// SIGTERM and SIGINT close the main window the ordinary way, so open documents get their
// chance to save and the program exits cleanly.
void installTerminationHandler(QWidget* window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char c;
        [[maybe_unused]] auto n = ::read(g_signalFds[1], &c, 1);
        window->close();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer startTimer;
    startTimer.start();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("QEL_VZIV");
    QApplication::setApplicationName("QEL_VZIV");
    // An instance started by a restart waits until the previous one has gone, before it takes
    // files, ports or settings.
    if (!platform::shell::WaitForPreviousInstance())
        return 1;
    resources::RegisterAll();

    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!theApp.InitInstance(args))
        return theApp.ExitInstance(0);
    CMainFrame* frame = theApp.GetMainFrame();
    installTerminationHandler(frame);
    qInfo("main window shown (%lld ms)", static_cast<long long>(startTimer.elapsed()));
    const int code = QApplication::exec();
    return theApp.ExitInstance(code);
}

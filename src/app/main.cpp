#include "platform/ui/messagebox.h"
#include "resources.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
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
void installTerminationHandler(QMainWindow* window) {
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
    QApplication app(argc, argv);
    QApplication::setOrganizationName("QEL_VZIV");
    QApplication::setApplicationName("QEL_VZIV");
    resources::RegisterAll();
    platform::RouteCoreMessageBoxes();

    QMainWindow frame;
    frame.setObjectName("MainFrame");
    frame.setWindowTitle("QEL_VZIV");
    frame.setCentralWidget(new QMdiArea(&frame));
    frame.resize(1024, 768);
    installTerminationHandler(&frame);
    frame.show();
    qInfo("main window shown");
    return app.exec();
}

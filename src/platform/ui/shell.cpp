#include "platform/ui/shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::shell {

namespace {

// The restarted instance learns from this variable which inherited descriptor is the read end
// of a pipe whose write end the previous instance holds until it ends. A clean exit writes one
// byte first; a crash only closes it.
constexpr const char* kRestartFdVar = "QEL_VZIV_RESTART_FD";
constexpr char kCleanExit = 'Q';

struct RestartState {
    bool bScheduled = false;
    QStringList args;
    bool bHooked = false;
};

RestartState& State() {
    static RestartState state;
    return state;
}

int g_nExitSignalFd = -1;

void SignalCleanExit() {
    if (g_nExitSignalFd < 0)
        return;
    ssize_t rc;
    do {
        rc = ::write(g_nExitSignalFd, &kCleanExit, 1);
    } while (rc < 0 && errno == EINTR);
    ::close(g_nExitSignalFd);
    g_nExitSignalFd = -1;
}

void HookQuit() {
    auto* app = QCoreApplication::instance();
    if (!app || State().bHooked)
        return;
    State().bHooked = true;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { RunScheduledRestart(); });
    QObject::connect(app, &QObject::destroyed, [] { State().bHooked = false; });
}

} // namespace

bool OpenPath(const QString& strPath) {
    if (strPath.isEmpty() || !QFileInfo::exists(strPath))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(strPath).absoluteFilePath()));
}

bool StartDetached(const QString& strProgram, const QStringList& args, const QString& strWorkingDir,
                   qint64* pPid) {
    if (strProgram.isEmpty())
        return false;
    QProcess process;
    process.setProgram(strProgram);
    process.setArguments(args);
    if (!strWorkingDir.isEmpty())
        process.setWorkingDirectory(strWorkingDir);
    return process.startDetached(pPid);
}

QString ProgramPath() {
    return QCoreApplication::applicationFilePath();
}

void ScheduleRestart(const QStringList& args) {
    State().bScheduled = true;
    State().args = args;
    HookQuit();
}

void CancelRestart() {
    State().bScheduled = false;
    State().args.clear();
}

bool IsRestartScheduled() {
    return State().bScheduled;
}

bool RunScheduledRestart() {
    if (!State().bScheduled)
        return false;
    const QStringList args = State().args;
    CancelRestart();

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // Only the read end goes to the new instance.
    ::fcntl(fds[0], F_SETFD, 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRestartFdVar), QString::number(fds[0]));
    QProcess process;
    process.setProgram(ProgramPath());
    process.setArguments(args);
    process.setProcessEnvironment(env);
    const bool bStarted = process.startDetached();
    ::close(fds[0]);
    if (!bStarted) {
        ::close(fds[1]);
        return false;
    }
    if (g_nExitSignalFd >= 0)
        ::close(g_nExitSignalFd);
    g_nExitSignalFd = fds[1];
    static bool bRegistered = false;
    if (!bRegistered)
        bRegistered = std::atexit(SignalCleanExit) == 0;
    return true;
}

bool WaitForPreviousInstance(int nTimeoutMs) {
    const QByteArray value = qgetenv(kRestartFdVar);
    if (value.isEmpty())
        return true;
    qunsetenv(kRestartFdVar);
    bool bOk = false;
    const int fd = value.toInt(&bOk);
    if (!bOk || fd < 0 || ::fcntl(fd, F_GETFD) < 0)
        return true; // not started by a restart of ours after all
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);

    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool bClean = false;
    for (;;) {
        char c;
        ssize_t n = ::read(fd, &c, 1);
        if (n == 1) {
            bClean = bClean || c == kCleanExit;
            continue;
        }
        if (n == 0)
            break; // every holder of the write end has ended
        if (errno == EINTR)
            continue;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (errno != EAGAIN || elapsed >= nTimeoutMs) {
            bClean = false;
            break;
        }
        pollfd pfd{fd, POLLIN, 0};
        ::poll(&pfd, 1, int(nTimeoutMs - elapsed));
    }
    ::close(fd);
    return bClean;
}

QObject* EndOnTermination(QWidget* window) {
    // A timer of the application runs in every nested event loop, a modal one's too: each tick
    // cancels the innermost modal window or popup; with none left, the window is asked to close
    // once, and the next tick ends the event loop whatever the answer was.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    QPointer<QWidget> target(window);
    auto closeAsked = std::make_shared<bool>(false);
    auto quitAsked = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, timer, [target, closeAsked, quitAsked] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Ends its loop with Cancel, past any check of the dialog's own (which could ask again).
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
            return;
        }
        if (target && target->isVisible() && !*closeAsked) {
            *closeAsked = true;
            target->close();
            return;
        }
        // Once: the questions of the program's end (after the loop) are still cancelled.
        if (!*quitAsked) {
            *quitAsked = true;
            QCoreApplication::exit(0); // quit() would ask the windows again, and stop at a refusal
        }
    });
    timer->start();
    return timer;
}

namespace {
// The write end of the living watcher's pair: the handler's only state.
volatile std::sig_atomic_t g_nWakeFd = -1;
volatile std::sig_atomic_t g_nSignal = 0;

void OnTerminationSignal(int sig) {
    g_nSignal = sig;
    const char c = 1;
    [[maybe_unused]] auto n = ::write(g_nWakeFd, &c, 1);
}
} // namespace

struct TerminationSignals::State {
    int fds[2] = {-1, -1};
    std::sig_atomic_t previousFd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    struct Handler {
        int sig;
        struct sigaction old {};
        bool installed = false;
    } handlers[2] = {{SIGINT}, {SIGTERM}};
    bool received = false;
};

TerminationSignals::TerminationSignals(std::function<void()> onSignal) : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s.fds) != 0)
        return;
    s.notifier = std::make_unique<QSocketNotifier>(s.fds[1], QSocketNotifier::Read);
    QObject::connect(s.notifier.get(), &QSocketNotifier::activated, [&s, onSignal = std::move(onSignal)] {
        char c;
        [[maybe_unused]] auto n = ::read(s.fds[1], &c, 1);
        s.received = true;
        if (onSignal)
            onSignal();
    });
    s.previousFd = g_nWakeFd;
    g_nWakeFd = s.fds[0];
    g_nSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (State::Handler& h : s.handlers)
        h.installed = ::sigaction(h.sig, nullptr, &h.old) == 0 && h.old.sa_handler != SIG_IGN &&
                      ::sigaction(h.sig, &sa, nullptr) == 0;
}

TerminationSignals::~TerminationSignals() {
    State& s = *m_state;
    for (State::Handler& h : s.handlers)
        if (h.installed)
            ::sigaction(h.sig, &h.old, nullptr);
    if (s.fds[0] >= 0)
        g_nWakeFd = s.previousFd;
    s.notifier.reset();
    for (int fd : s.fds)
        if (fd >= 0)
            ::close(fd);
}

bool TerminationSignals::Received() const { return m_state->received || g_nSignal != 0; }

} // namespace platform::shell

#include "platform/ui/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QWidget>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// This test program doubles as the child process of these tests. Started with
// QEL_TEST_SHELL_HELPER set, it plays the role named by its first argument before the tests'
// main runs, and exits:
//   argv <out> args...                       writes its arguments, one per line, to <out>
//   restart-parent <out> clean|crash args... schedules a restart with the args and quits
//   restart-child <out> args...              waits for the previous instance, then reports
namespace {

QStringList OwnArguments() {
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = cmdline.readAll();
    if (all.endsWith('\0'))
        all.chop(1);
    QStringList args;
    for (const QByteArray& part : all.split('\0'))
        args << QString::fromLocal8Bit(part);
    return args;
}

void Append(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write(text.toUtf8());
}

int RunHelperIfAsked() {
    if (qgetenv("QEL_TEST_SHELL_HELPER").isEmpty())
        return 0;
    QStringList args = OwnArguments();
    if (args.size() < 3)
        return 0;
    const QString role = args[1];
    const QString out = args[2];
    if (role == QLatin1String("argv")) {
        Append(out + ".part", args.mid(3).join('\n') + '\n');
        QFile::rename(out + ".part", out);
        ::_exit(0);
    }
    if (role == QLatin1String("restart-parent") && args.size() >= 4) {
        const bool bCrash = args[3] == QLatin1String("crash");
        {
            int argc = 1;
            char name[] = "helper";
            char* argv[] = {name, nullptr};
            QCoreApplication app(argc, argv);
            platform::shell::ScheduleRestart(QStringList{"restart-child", out} + args.mid(4));
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            app.exec();
        }
        // The new instance has been launched; it must not go on while this one still runs.
        QThread::msleep(300);
        Append(out, QStringLiteral("parent closed\n"));
        if (bCrash)
            ::_exit(3);
        std::exit(0);
    }
    if (role == QLatin1String("restart-child")) {
        const bool bOk = platform::shell::WaitForPreviousInstance(10000);
        Append(out + ".tmp", QStringLiteral("child %1\n").arg(bOk ? 1 : 0));
        Append(out + ".tmp", args.mid(3).join('\n') + '\n');
        // Report in one piece after the parent's line.
        QFile tmp(out + ".tmp");
        tmp.open(QIODevice::ReadOnly);
        Append(out, QString::fromUtf8(tmp.readAll()));
        tmp.close();
        QFile::remove(out + ".tmp");
        Append(out, QStringLiteral("done\n"));
        ::_exit(0);
    }
    return 0;
}

[[maybe_unused]] const int g_nHelper = RunHelperIfAsked();

QString WaitForFile(const QString& path, const QString& ending, int timeoutMs = 15000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            if (text.endsWith(ending))
                return text;
        }
        QThread::msleep(50);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

const QStringList kAwkwardArgs = {"a b; echo x > f", "'q' \"d\"", "$(touch g) `id` $HOME", "", "*",
                                  "back\\slash"};

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

TEST(Shell, DetachedProcessGetsEveryArgumentUnchanged) {
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    qputenv("QEL_TEST_SHELL_HELPER", "1");
    qint64 pid = 0;
    const bool bStarted = platform::shell::StartDetached(
        platform::shell::ProgramPath(), QStringList{"argv", out} + kAwkwardArgs, dir.path(), &pid);
    qunsetenv("QEL_TEST_SHELL_HELPER");
    ASSERT_TRUE(bStarted);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(WaitForFile(out, "\n"), kAwkwardArgs.join('\n') + '\n');
    // No shell ran: nothing was redirected or touched in the working folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("f")));
    EXPECT_FALSE(QFile::exists(dir.filePath("g")));

    EXPECT_FALSE(platform::shell::StartDetached(dir.filePath("no-such-program"), {}));
    EXPECT_FALSE(platform::shell::StartDetached(QString(), {}));
}

TEST(Shell, RestartStartsTheNewInstanceOnlyAfterTheOldOneHasEnded) {
    struct Case {
        const char* mode;
        const char* expectedChild;
    };
    for (const Case& c : {Case{"clean", "child 1\n"}, Case{"crash", "child 0\n"}}) {
        QTemporaryDir dir;
        const QString out = dir.filePath("restart.txt");
        QProcess parent;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QEL_TEST_SHELL_HELPER", "1");
        parent.setProcessEnvironment(env);
        parent.setProcessChannelMode(QProcess::ForwardedChannels);
        parent.start(platform::shell::ProgramPath(),
                     QStringList{"restart-parent", out, c.mode} + kAwkwardArgs);
        ASSERT_TRUE(parent.waitForFinished(15000)) << c.mode;
        EXPECT_EQ(parent.exitCode(), QString(c.mode) == "crash" ? 3 : 0);
        // The parent's last line comes before anything of the new instance; a crashed parent is
        // reported as such to the new instance.
        EXPECT_EQ(WaitForFile(out, "done\n"),
                  "parent closed\n" + QString(c.expectedChild) + kAwkwardArgs.join('\n') + "\ndone\n")
            << c.mode;
    }
}

TEST(Shell, RestartMarkAndPlainStart) {
    // A program not started by a restart goes on at once.
    EXPECT_TRUE(platform::shell::WaitForPreviousInstance(10));
    EXPECT_FALSE(platform::shell::IsRestartScheduled());
    EXPECT_FALSE(platform::shell::RunScheduledRestart());
    platform::shell::ScheduleRestart({"x"});
    EXPECT_TRUE(platform::shell::IsRestartScheduled());
    platform::shell::CancelRestart();
    EXPECT_FALSE(platform::shell::IsRestartScheduled());
    EXPECT_FALSE(platform::shell::RunScheduledRestart());
}

TEST(Shell, OpenPathHandsTheLocalFileToTheDesktop) {
    QTemporaryDir dir;
    QFile file(dir.filePath("report 1.docx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    EXPECT_TRUE(platform::shell::OpenPath(dir.path()));
    EXPECT_TRUE(platform::shell::OpenPath(file.fileName()));
    EXPECT_FALSE(platform::shell::OpenPath(dir.filePath("missing.docx")));
    EXPECT_FALSE(platform::shell::OpenPath(QString()));
    QDesktopServices::unsetUrlHandler("file");

    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(dir.path()));
    EXPECT_EQ(recorder.urls[1].toLocalFile(), file.fileName());
}

#include "test_shell.moc"

namespace {
// A window whose close can be refused, as a main window with a running test refuses it.
class RefusingWindow : public QWidget {
public:
    bool refuse = false;
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};
} // namespace

// A termination request while a question is open: the question is cancelled (its loop ends), the
// window is asked to close once, and the event loop ends whether the window closed or refused.
TEST(Shell, TerminationCancelsOpenDialogsClosesTheWindowAndEndsTheLoop) {
    for (bool refuse : {false, true}) {
        RefusingWindow window;
        window.refuse = refuse;
        window.show();
        int answer = -1;
        QObject* ending = nullptr;
        QTimer::singleShot(0, &window, [&] {
            QDialog question(&window);
            QTimer::singleShot(0, &window, [&] { ending = platform::shell::EndOnTermination(&window); });
            answer = question.exec(); // the nested loop of a message box or dialog
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(5000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop ended by itself, refuse " << refuse;
        EXPECT_EQ(answer, QDialog::Rejected) << refuse;
        EXPECT_EQ(window.closeRequests, 1) << refuse;
        EXPECT_EQ(window.isVisible(), refuse);
        delete ending;
    }
}

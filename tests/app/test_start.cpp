/*
 * Runs the built program as a child process with a throwaway home, collects its output until a
 * marker text appears, then signals it and checks how it ended.
 */
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

// Starts the real program offscreen, waits for its main window and closes it as a desktop
// session would (SIGTERM), expecting a clean exit.
TEST(AppStart, StartsOffscreenAndClosesCleanly) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess proc;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QEL_VZIV_HOME", home.path());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    proc.setProcessEnvironment(env);
    // Standard output and standard error arrive as one stream, so the marker is found whichever of
    // them carries it.
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(QEL_APP_PATH, {});
    ASSERT_TRUE(proc.waitForStarted(10000));

    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // The whole output so far is searched, since the marker may arrive split over two reads.
    // Waiting in 200 ms slices lets the 30 s limit and an early exit be noticed.
    while (!out.contains("main window shown") && timer.elapsed() < 30000) {
        proc.waitForReadyRead(200);
        out += proc.readAll();
        ASSERT_EQ(proc.state(), QProcess::Running) << out.toStdString();
    }
    ASSERT_TRUE(out.contains("main window shown")) << out.toStdString();

    ::kill(static_cast<pid_t>(proc.processId()), SIGTERM);
    ASSERT_TRUE(proc.waitForFinished(20000));
    // A process that SIGTERM itself kills counts as a crash exit, so this passes only if the
    // program ends by its own return or exit.
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << (out + proc.readAll()).toStdString();
}

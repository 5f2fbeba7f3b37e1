#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The real program in report mode, with no display variables: it must run by itself, end with
// "end" on the standard output and an exit status that says whether every file got its report.
namespace {

struct ProgramRun {
    int exitCode = -1;
    QByteArray out, err;
    bool finished = false;
};

ProgramRun RunProgram(const QTemporaryDir& home, const QStringList& args, bool offscreenVariable) {
    QProcess proc;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (offscreenVariable)
        env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QEL_VZIV_HOME", home.path() + "/home");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(home.path());
    proc.start(QEL_APP_PATH, args);
    ProgramRun run;
    if (!proc.waitForStarted(10000))
        return run;
    run.finished = proc.waitForFinished(30000);
    if (!run.finished) {
        proc.kill();
        proc.waitForFinished(5000);
    }
    run.exitCode = proc.exitCode();
    run.out = proc.readAllStandardOutput();
    run.err = proc.readAllStandardError();
    return run;
}

void WriteList(const QTemporaryDir& home, const QStringList& lines) {
    QFile f(home.filePath("list.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines.join("\r\n").toUtf8());
}

} // namespace

TEST(ReportMode, RunsWithoutADisplayNamesFilesItCannotReportAndEndsWithEnd) {
    QTemporaryDir home;
    WriteList(home, {home.filePath("missing1.org"), home.filePath("missing2.org")});
    for (const QString& sw :
         {QStringLiteral("-report"), QStringLiteral("/report"), QStringLiteral("-projectreport")})
        for (bool variable : {false, true}) {
            const ProgramRun run = RunProgram(home, {sw, "list.txt", "out"}, variable);
            ASSERT_TRUE(run.finished) << sw.toStdString();
            EXPECT_TRUE(run.out.endsWith("end\n")) << run.out.toStdString();
            EXPECT_EQ(run.exitCode, 1) << "no file got its report";
            EXPECT_TRUE(run.err.contains("missing1.org")) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains("missing2.org"));
            EXPECT_FALSE(run.out.contains("main window shown"));
            EXPECT_TRUE(QDir(home.filePath("out")).exists()) << "the output folder is made";
        }
}

TEST(ReportMode, AnEmptyListIsASuccessAndThreeParametersUseTheLastFolder) {
    QTemporaryDir home;
    WriteList(home, {});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "first", "second"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.endsWith("end\n"));
    EXPECT_TRUE(QDir(home.filePath("second")).exists());
    EXPECT_FALSE(QDir(home.filePath("first")).exists());
}

TEST(ReportMode, AnOutputFolderThatCannotBeMadeIsReported) {
    QTemporaryDir home;
    WriteList(home, {home.filePath("a.org")});
    QFile blocker(home.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "blocked/out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.endsWith("end\n"));
    EXPECT_TRUE(run.err.contains("创建目录【")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("a.org"));
}

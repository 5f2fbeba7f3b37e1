#include "docxcheck.h"
#include "platform/core/text.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

// The real program in report mode, with no display variables: it must run by itself, end with
// "end" on the standard output and an exit status that says whether every file got its report.
namespace {

struct ProgramRun {
    int exitCode = -1;
    QByteArray out, err;
    bool finished = false;
    bool crashed = false; // ended by a signal (an abort)
};

// `display`: the DISPLAY variable the program inherits (none when empty).
// `runAs`: a command and its arguments that start the program (as another user), none when
// empty.
ProgramRun RunProgram(const QTemporaryDir& home, const QStringList& args, bool offscreenVariable,
                      const QString& display = QString(), const QStringList& runAs = {}) {
    QProcess proc;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (offscreenVariable)
        env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    env.insert("QEL_VZIV_HOME", home.path() + "/home");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(home.path());
    if (runAs.isEmpty())
        proc.start(QEL_APP_PATH, args);
    else
        proc.start(runAs.first(), runAs.mid(1) + QStringList{QEL_APP_PATH} + args);
    ProgramRun run;
    if (!proc.waitForStarted(10000))
        return run;
    run.finished = proc.waitForFinished(30000);
    if (!run.finished) {
        proc.kill();
        proc.waitForFinished(5000);
    }
    run.exitCode = proc.exitCode();
    run.crashed = proc.exitStatus() == QProcess::CrashExit;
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

// A DISPLAY variable left behind by a session whose display has gone (no X server answers it):
// the run does not need the display and reports as without one.
TEST(ReportMode, ADisplayThatCannotBeReachedIsNoReasonToFail) {
    QTemporaryDir home;
    WriteList(home, {QStringLiteral(QEL_FIXTURES_DIR "/vz5a/save_429.qel")});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false, ":31999");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith("end\n")) << run.out.toStdString();
    EXPECT_EQ(QDir(home.filePath("out")).entryList({"*.docx"}, QDir::Files).size(), 1);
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

// A killed run leaves its draft (".~NAME.docx") or a half-written file in the output folder; the
// next run removes them and nothing else.
TEST(ReportMode, TheNextRunRemovesWhatKilledRunsLeftInTheOutputFolder) {
    QTemporaryDir home;
    WriteList(home, {});
    const QDir out(home.filePath("out"));
    ASSERT_TRUE(out.mkpath("."));
    for (const char* name : {".~P1_20240102030405.docx", "..~P2_20240102030406.docx.0123456789abcdef.tmp",
                             ".P3_20240102030407.docx.00000000000000ff.tmp", "P0_20240102030404.docx", "~$P0.docx",
                             ".~notes.txt"}) {
        QFile f(out.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left");
    }
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(out.entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{".~notes.txt", "P0_20240102030404.docx", "~$P0.docx"}));
}

// Ctrl+C (or a termination) in the middle of a long run: the run ends between two reports with
// a failure status, names the files it did not reach, and leaves only whole reports in the
// folder and none of its curve pictures in the temporary folder.
TEST(ReportMode, AnInterruptedRunEndsBetweenReportsAndLeavesNothingHalfDone) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        QTemporaryDir home;
        QStringList list;
        for (int i = 0; i < 300; ++i)
            list << QStringLiteral(QEL_FIXTURES_DIR "/vz6/vz6_501_self_balanced.qel");
        WriteList(home, list);
        QProcess proc;
        auto env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(v);
        env.insert("QEL_VZIV_HOME", home.path() + "/home");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        ASSERT_TRUE(QDir(home.path()).mkpath("tmp"));
        env.insert("TMPDIR", home.filePath("tmp"));
        proc.setProcessEnvironment(env);
        proc.setWorkingDirectory(home.path());
        // As from a shell in the foreground, whatever this test was started from.
        proc.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
        proc.start(QEL_APP_PATH, {"-report", "list.txt", "out"});
        ASSERT_TRUE(proc.waitForStarted(10000));
        // Signalled once the first report is there, with most of the list still to go.
        const QDir out(home.filePath("out"));
        QElapsedTimer waited;
        waited.start();
        while (out.entryList({"*.docx"}, QDir::Files).isEmpty() && proc.state() == QProcess::Running &&
               waited.elapsed() < 30000)
            QThread::msleep(20);
        ASSERT_EQ(proc.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(proc.processId()), sig);
        ASSERT_TRUE(proc.waitForFinished(30000));
        EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proc.exitCode(), 1);
        EXPECT_TRUE(proc.readAllStandardOutput().endsWith("end\n"));
        const QByteArray err = proc.readAllStandardError();
        const QStringList left = out.entryList(QDir::Files | QDir::Hidden);
        const int notReached = static_cast<int>(err.count("run interrupted, not reported: "));
        EXPECT_GT(notReached, 0) << err.toStdString();
        EXPECT_EQ(left.size() + notReached, list.size()) << "every listed file is reported or named";
        for (const QString& f : left) {
            EXPECT_TRUE(f.endsWith(".docx") && !f.startsWith('.')) << f.toStdString();
            EXPECT_EQ(docx::CheckPackage(out.filePath(f).toStdString()), std::vector<std::string>{})
                << f.toStdString();
        }
        QDirIterator pictures(home.filePath("tmp"), {"pic-*", "*.emf", "*.bmp"},
                              QDir::AllEntries | QDir::Hidden, QDirIterator::Subdirectories);
        EXPECT_FALSE(pictures.hasNext()) << pictures.next().toStdString();
    }
}

// An output folder the user may not write into is named once, with the reason, and every
// listed file is named as not reported.
TEST(ReportMode, AnOutputFolderThatCannotBeWrittenIsNamedOnce) {
    QTemporaryDir home;
    QStringList runAs;
    if (::geteuid() == 0) {
        // The superuser may write anywhere: the run is made by an ordinary user.
        if (QStandardPaths::findExecutable("setpriv").isEmpty())
            GTEST_SKIP() << "setpriv is not installed";
        runAs = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    WriteList(home, {QStringLiteral(QEL_FIXTURES_DIR "/vz5a/save_429.qel"),
                     QStringLiteral(QEL_FIXTURES_DIR "/vz6/vz6_501_save.qel")});
    ASSERT_TRUE(QDir(home.path()).mkpath("out"));
    if (!runAs.isEmpty()) {
        QStringList owned{home.path()};
        for (QDirIterator it(home.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             it.hasNext();)
            owned << it.next();
        for (const QString& path : owned)
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0) << path.toStdString();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(home.filePath("out")).constData(), 0555), 0);
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false, {}, runAs);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.endsWith("end\n")) << run.out.toStdString();
    EXPECT_EQ(run.err.count("output folder cannot be written (Permission denied): out"), 1)
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Word")) << "no export is tried: " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("not reported: " QEL_FIXTURES_DIR "/vz5a/save_429.qel"));
    EXPECT_TRUE(run.err.contains("not reported: " QEL_FIXTURES_DIR "/vz6/vz6_501_save.qel"));
    EXPECT_TRUE(QDir(home.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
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
    for (const QByteArray& line : run.err.split('\n'))
        EXPECT_FALSE(line.startsWith(':')) << "a message without its caption keeps no separator: " << line.toStdString();
}

// A list file that is missing, or is a folder, is not an empty list: the run names it on the
// standard error output and fails; it still ends with "end".
TEST(ReportMode, AListFileThatCannotBeReadIsReportedAndFails) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("folder.txt"));
    for (const char* list : {"missing.txt", "folder.txt"}) {
        SCOPED_TRACE(list);
        const ProgramRun run = RunProgram(home, {"-report", list, "out"}, false);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.endsWith("end\n")) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains("list file cannot be read") && run.err.contains(list))
            << run.err.toStdString();
    }
}

// ---- The real program over real test files ----
namespace {

const QString kFixtures = QStringLiteral(QEL_FIXTURES_DIR);

// The reports in `folder` (".docx" files), by name.
QStringList Reports(const QString& folder) {
    return QDir(folder).entryList({"*.docx"}, QDir::Files, QDir::Name);
}

// A copy of a test file whose test number (a blank-padded field) reads `pileNo`.
QString WithPileNumber(const QTemporaryDir& home, const QByteArray& pileNo) {
    QFile in(kFixtures + "/vz5a/save_429.qel");
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const int at = 0x8a;
    EXPECT_EQ(bytes.mid(at, 4), QByteArray("P-17"));
    bytes.replace(at, pileNo.size(), pileNo);
    const QString path = home.filePath("renamed.qel");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

void InstallTemplate(const QTemporaryDir& home) {
    QDir().mkpath(home.filePath("home"));
    QFile::copy(QStringLiteral(QEL_BINARY_DIR "/src/app/竖向静载模板.docx"),
                home.filePath("home/竖向静载模板.docx"));
}

} // namespace

// A FIFO in the list is no test file: it is named and skipped at once instead of holding the run
// (and every signal to it) on an open that waits for a writer.
TEST(ReportMode, AFifoInTheListIsSkippedWithoutWaiting) {
    QTemporaryDir home;
    InstallTemplate(home);
    const QString fifo = home.filePath("pipe.QEL");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    WriteList(home, {fifo, kFixtures + "/vz5a/save_429.qel"});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished) << "the run waited on the FIFO";
    EXPECT_EQ(run.exitCode, 1) << "one listed file got no report";
    EXPECT_TRUE(run.out.endsWith("end\n")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(("cannot be opened, not reported: " + fifo).toUtf8())) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("此文件不是本程序的试验文件，打开文件失败！")) << run.err.toStdString();
    EXPECT_EQ(Reports(home.filePath("out")).size(), 1);
}

TEST(ReportMode, TwoGoodFilesAndADamagedOneGiveTwoValidReports) {
    QTemporaryDir home;
    InstallTemplate(home);
    const QString damaged = kFixtures + "/vz6/vz6_damaged_row_count.qel";
    WriteList(home, {kFixtures + "/vz5a/save_429.qel", damaged, kFixtures + "/vz6/vz6_501_save.qel"});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << "one listed file got no report";
    EXPECT_TRUE(run.out.endsWith("end\n")) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(damaged.toUtf8())) << run.err.toStdString();
    // Grouping the list by project reads only the files' heads: the damaged file is refused once.
    EXPECT_EQ(run.err.count("打开文件失败"), 1) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Word文档创建失败")) << run.err.toStdString();
    // The one-decimal test's report gives its loads with one decimal without asking.
    EXPECT_FALSE(run.err.contains("是否显示一位小数?")) << run.err.toStdString();
    const QStringList reports = Reports(home.filePath("out"));
    ASSERT_EQ(reports.size(), 2) << reports.join(' ').toStdString();
    // "<test number>_<14-digit time stamp>.docx"
    const QRegularExpression name(QStringLiteral("^(P-17|P-21)_\\d{14}\\.docx$"));
    for (const QString& r : reports) {
        EXPECT_TRUE(name.match(r).hasMatch()) << r.toStdString();
        const std::string path = home.filePath("out/" + r).toStdString();
        EXPECT_EQ(docx::CheckPackage(path), std::vector<std::string>{}) << r.toStdString();
        docx::PackageReader pkg;
        ASSERT_TRUE(pkg.Open(path));
        const std::string body = pkg.Part("word/document.xml");
        EXPECT_NE(body.find("工程名称"), std::string::npos) << "the cover of the shipped template";
        EXPECT_NE(body.find("汇总表"), std::string::npos) << "the summary section of the settings file";
    }
    EXPECT_TRUE(reports[0].startsWith("P-17_") && reports[1].startsWith("P-21_"));
    EXPECT_EQ(QDir(home.filePath("out")).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file is left beside the reports";
}

// A test of integer loads reports in the unit of its own type, as its opened window shows it,
// whatever test was reported before it: a plate test in kPa earlier in the run leaves kPa in the
// settings file, and the pile tests after it still report their loads in kN, undivided by the
// plate's area.
TEST(ReportMode, EachTestReportsItsLoadsInTheUnitOfItsOwnType) {
    struct Case {
        const char* fixture;
        const char* testNumber;
        QStringList loads; // of the summary table, as the test's window shows them
    };
    const Case cases[] = {
        {"vz5a/save_429.qel", "P-17", {"300", "600"}},
        {"orgbox/box_3rows.org", "P-2", {"100", "200"}},
        {"orgbox/org_plain_cn.org", "P-5", {"300", "600", "900"}},
        {"text/text_16_lines.qel", "P-9", {"100"}},
    };
    QTemporaryDir home;
    QStringList list{kFixtures + "/vz6/vz6_501_plate_kpa.qel"};
    for (const Case& c : cases)
        list << kFixtures + "/" + c.fixture;
    WriteList(home, list);
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList reports = Reports(home.filePath("out"));
    EXPECT_TRUE(reports.filter(QRegularExpression("^PB-3_")).size() == 1) << reports.join(' ').toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QStringList mine = reports.filter(QRegularExpression(QString("^%1_").arg(c.testNumber)));
        ASSERT_EQ(mine.size(), 1) << reports.join(' ').toStdString();
        docx::PackageReader pkg;
        ASSERT_TRUE(pkg.Open(home.filePath("out/" + mine[0]).toStdString()));
        QString caption, head;
        QStringList loads;
        for (const docx::BlockInfo& block : docx::ReadBody(pkg.Part("word/document.xml"))) {
            if (!block.isTable) {
                if (!block.text.empty())
                    caption = QString::fromStdString(block.text).trimmed();
                continue;
            }
            if (!caption.endsWith(QStringLiteral("汇总表")))
                continue;
            for (const auto& row : block.table.rows) {
                if (row.size() < 2)
                    continue;
                const QString first = QString::fromStdString(row[0].text).trimmed();
                const QString second = QString::fromStdString(row[1].text).trimmed();
                if (first == "序号")
                    head = second;
                else if (row.size() >= 6 && QRegularExpression("^\\d+$").match(first).hasMatch())
                    loads << second;
            }
        }
        EXPECT_EQ(head.toStdString(), "荷载(kN)");
        EXPECT_EQ(loads.join(" ").toStdString(), c.loads.join(" ").toStdString());
    }
}

TEST(ReportMode, AnExistingReportIsKeptAndNamedOnStandardError) {
    QTemporaryDir home;
    WriteList(home, {kFixtures + "/vz5a/save_429.qel"});
    QDir().mkpath(home.filePath("out"));
    // Every name the run can choose in the next minute already holds an older report.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 60; ++s) {
        QFile f(home.filePath("out/P-17_" + now.addSecs(s).toString("yyyyMMddhhmmss") + ".docx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older report");
    }
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.endsWith("end\n"));
    EXPECT_TRUE(run.err.contains("save_429.qel")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("文件已存在,是否覆盖文件?")) << "the question, answered by its default No";
    const QStringList reports = Reports(home.filePath("out"));
    EXPECT_EQ(reports.size(), 60);
    for (const QString& r : reports) {
        QFile f(home.filePath("out/" + r));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("older report")) << r.toStdString();
    }
}

TEST(ReportMode, ATestNumberWithParentFoldersStaysInsideTheOutputFolder) {
    QTemporaryDir home;
    QDir().mkpath(home.filePath("a/b"));
    WriteList(home, {WithPileNumber(home, "../../x")});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "a/b/out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList reports = Reports(home.filePath("a/b/out"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_FALSE(reports[0].contains('/'));
    EXPECT_TRUE(reports[0].endsWith(".docx"));
    EXPECT_EQ(docx::CheckPackage(home.filePath("a/b/out/" + reports[0]).toStdString()),
              std::vector<std::string>{});
    for (const QString& outside : {home.filePath("a"), home.filePath("a/b"), home.path()})
        EXPECT_TRUE(QDir(outside).entryList({"*.docx", "x*"}, QDir::Files).isEmpty())
            << outside.toStdString();
}

// A list written on this system (UTF-8, here with the byte-order mark an editor may put first)
// names test files in folders with blanks and Chinese names, by full and by relative path; the
// output folder is such a folder too. Every listed file gets its report.
TEST(ReportMode, AListInUtf8NamesFilesInChineseFoldersWithBlanks) {
    QTemporaryDir home;
    const QString folder = home.filePath("河口大桥 二期/试桩 数据");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(kFixtures + "/vz6/vz6_501_12_levels.qel", folder + "/试桩 一.qel"));
    ASSERT_TRUE(QFile::copy(kFixtures + "/vz5a/save_429.qel", folder + "/桩 2.QEL"));
    QFile list(home.filePath("清单 一.txt"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("\xEF\xBB\xBF" + (folder + "/试桩 一.qel").toUtf8() + "\r\n河口大桥 二期/试桩 数据/桩 2.QEL\r\n");
    list.close();
    const ProgramRun run = RunProgram(home, {"-report", "清单 一.txt", "报告 输出"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith("end\n"));
    const QStringList reports = Reports(home.filePath("报告 输出"));
    ASSERT_EQ(reports.size(), 2) << run.err.toStdString();
    EXPECT_TRUE(reports[0].startsWith("C-12_") && reports[1].startsWith("P-17_")) << reports.join(' ').toStdString();
}

namespace {

// Each listed file's cover, history entry and record table, from one run of the program over a
// 12-level compression test (twice: a retest), a plate test in kPa, a missing file and a folder.
struct WholeRun {
    QTemporaryDir home;
    ProgramRun run;
    QStringList reports;
    void Start() {
        InstallTemplate(home);
        QDir().mkpath(home.filePath("afolder.qel"));
        const QString twelve = kFixtures + "/vz6/vz6_501_12_levels.qel";
        WriteList(home, {twelve, kFixtures + "/vz6/vz6_501_plate_kpa.qel", twelve,
                         home.filePath("missing.qel"), home.filePath("afolder.qel")});
        run = RunProgram(home, {"-report", "list.txt", "out"}, false);
        reports = Reports(home.filePath("out"));
    }
};

// The texts of every table of a report (the record table among them), in the pieces a line may
// break them into: at blanks, before "(" and after ";".
std::vector<std::string> TableTexts(const std::string& report, bool& recordTable) {
    docx::PackageReader pkg;
    EXPECT_TRUE(pkg.Open(report));
    std::vector<std::string> texts;
    recordTable = false;
    for (const auto& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
        if (!b.isTable)
            continue;
        for (const auto& row : b.table.rows)
            for (const auto& c : row) {
                recordTable = recordTable || c.text.rfind("间隔时间", 0) == 0;
                QString piece;
                for (const QChar ch : QString::fromStdString(c.text)) {
                    if (ch == ' ' || ch == '\n' || (ch == '(' && !piece.isEmpty())) {
                        if (!piece.isEmpty())
                            texts.push_back(piece.toStdString());
                        piece.clear();
                        if (ch != '(')
                            continue;
                    }
                    piece += ch;
                    if (ch == ';') {
                        texts.push_back(piece.toStdString());
                        piece.clear();
                    }
                }
                if (!piece.isEmpty())
                    texts.push_back(piece.toStdString());
            }
    }
    return texts;
}

// Every text of the report's tables as often on its pages as in the tables, as a whole: a
// number or head word split over two lines is two other texts there.
void ExpectTableTextsWhole(const std::string& report, const std::vector<std::string>& pages) {
    QString pageText;
    for (const std::string& page : pages)
        pageText += QString::fromStdString(page) + "\n";
    std::map<std::string, int> wanted;
    bool recordTable = false;
    for (const std::string& t : TableTexts(report, recordTable))
        ++wanted[t];
    EXPECT_TRUE(recordTable) << report;
    ASSERT_GT(wanted.size(), 50u) << report;
    for (const auto& [text, count] : wanted) {
        // A blank between two characters of one line is the page's spacing, not a break.
        QStringList chars;
        for (const QChar ch : QString::fromStdString(text))
            chars << QRegularExpression::escape(QString(ch));
        const QRegularExpression whole("(?<![0-9.:\\-])" + chars.join("[ ]?") + "(?![0-9.:])");
        EXPECT_GE(static_cast<int>(pageText.count(whole)), count) << report << ": " << text;
    }
}

} // namespace

TEST(ReportMode, RetestsMissingFilesAndFoldersHistoryAndCover) {
    WholeRun w;
    w.Start();
    ASSERT_TRUE(w.run.finished);
    EXPECT_EQ(w.run.exitCode, 1) << "the missing file and the folder got no report";
    // Each of the two is named once, not once by the grouping and again by the open.
    EXPECT_EQ(w.run.err.count("不能打开文件!"), 2) << w.run.err.toStdString();
    ASSERT_EQ(w.reports.size(), 3) << w.reports.join(' ').toStdString();
    const QRegularExpression name(QStringLiteral("^(C-12|PB-3)_\\d{14}(_2)?\\.docx$"));
    for (const QString& r : w.reports)
        EXPECT_TRUE(name.match(r).hasMatch()) << r.toStdString();
    EXPECT_EQ(w.reports.filter("C-12_").size(), 2) << "the retest has its own report";

    // The history records each reported file twice: the test file as it was opened (file type
    // 0), then the report made from it, under its name in the folder, with the kind of the run.
    QFile xml(w.home.filePath("home/Record.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString history = QString::fromUtf8(xml.readAll());
    const QRegularExpression entry(QStringLiteral("<OriginalFile>([^<]*)</OriginalFile>\\s*"
                                                  "<AnalysisFile>([^<]*)</AnalysisFile>\\s*"
                                                  "<AnalysisTime>[^<]*</AnalysisTime>\\s*"
                                                  "<FileType>([^<]*)</FileType>"));
    QStringList reported, opened;
    for (auto it = entry.globalMatch(history); it.hasNext();) {
        const auto m = it.next();
        const QString original = QFileInfo(m.captured(1)).fileName();
        const QString analysis = QFileInfo(m.captured(2)).fileName();
        if (m.captured(3) == "1") {
            reported << analysis;
            EXPECT_TRUE(original.endsWith(".qel")) << original.toStdString();
        } else {
            EXPECT_EQ(m.captured(3), "0");
            EXPECT_EQ(analysis, original);
            opened << analysis;
        }
    }
    reported.sort();
    EXPECT_EQ(reported, w.reports);
    EXPECT_EQ(opened.size(), w.reports.size());

    // The cover: the type name without the pressure coefficient.
    for (const QString& r : w.reports) {
        docx::PackageReader pkg;
        ASSERT_TRUE(pkg.Open(w.home.filePath("out/" + r).toStdString()));
        bool found = false;
        for (const auto& b : docx::ReadBody(pkg.Part("word/document.xml")))
            if (!b.isTable && b.text.rfind("试验类型：", 0) == 0) {
                found = true;
                EXPECT_FALSE(QString::fromStdString(b.text).contains(QRegularExpression("\\d\\.\\d\\d$")))
                    << b.text;
                EXPECT_GT(b.text.size(), std::string("试验类型：").size()) << "the type name is there";
            }
        EXPECT_TRUE(found) << r.toStdString();
    }
}

// The tables as LibreOffice lays them out (summary, record table, the curves' level rows): no
// number, time or head word split over two lines or run into its neighbour's, in reports of the
// test types: the 12-level test, the plate test in kPa, a test of sixteen gauges (heads "表16"
// beside "本次": a word processor sets a quarter em between a full-width character and a digit),
// a horizontal test, a self-balanced test without jacks, a deep plate test, a rock test and a
// 20-level test, a self-balanced test with jacks (its equivalent table too) and a cyclic horizontal
// test. The raw-data tables are printed as well: their heads ("间隔时间(实际)(min)" in a narrow
// column beside twenty others) break only between their words and bracket groups.
TEST(ReportMode, TableTextsAreNotSplitOnThePage) {
    if (!docx::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    QTemporaryDir home;
    InstallTemplate(home);
    {
        // Bitmap pictures: the pages' texts are the tables' alone.
        QFile ini(home.filePath("home/QEL_VZIVINFO1.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PrintInfo]\r\nm_bmp_emf=0\r\nm_PrintOriginalTable=1\r\nm_pPrintComTable=1\r\n");
    }
    const QStringList fixtures = {"vz6/vz6_501_12_levels.qel",     "vz6/vz6_501_plate_kpa.qel",
                                  "vz5a/save_429_channel_groups.qel", "vz6/vz6_501_horizontal.qel",
                                  "vz6/vz6_501_self_balanced.qel",  "vz6/vz6_501_deep_plate.qel",
                                  "vz5a/save_427_short_times.qel",  "vz6/vz6_501_20_levels.qel",
                                  "vz6/vz6_501_self_balanced_jacks.qel", "vz6/vz6_501_cyclic_two_groups.qel"};
    QStringList list;
    for (const QString& f : fixtures)
        list << kFixtures + "/" + f;
    WriteList(home, list);
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList reports = Reports(home.filePath("out"));
    ASSERT_EQ(reports.size(), fixtures.size()) << reports.join(' ').toStdString();
    std::vector<std::string> files;
    for (const QString& r : reports)
        files.push_back(home.filePath("out/" + r).toStdString());
    const std::vector<std::string> pdfs = docx::ConvertToPdfs(files, home.filePath("pdf").toStdString());
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_FALSE(pdfs[i].empty()) << files[i];
        ExpectTableTextsWhole(files[i], docx::PdfPages(pdfs[i]));
    }
}

namespace {

// A reading row of a report's record tables (those whose heads hold "观测时间"): its clock time
// and its first cell, the load column: whether that cell begins a merged run of rows or stands
// alone (not merged with the cell above), and its text.
struct RecordRow {
    std::string time;
    bool startsRun = false;
    std::string load;
};

std::vector<RecordRow> RecordRows(const std::string& report) {
    docx::PackageReader pkg;
    EXPECT_TRUE(pkg.Open(report));
    static const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d$");
    std::vector<RecordRow> rows;
    for (const auto& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
        bool record = false;
        for (const auto& row : b.table.rows)
            for (const auto& c : row)
                record = record || c.text == "观测时间";
        if (!b.isTable || !record)
            continue;
        for (const auto& row : b.table.rows)
            for (const auto& c : row)
                if (time.match(QString::fromStdString(c.text)).hasMatch()) {
                    rows.push_back({c.text, row.front().vmerge != 2, row.front().text});
                    break;
                }
    }
    return rows;
}

// A word of a PDF page and its box, in points from the page's top left (pdftotext -bbox).
struct PageWord {
    QString text;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The word reports of a report-mode run over `fixtures` (under the fixtures folder) with the
// settings file `ini`, in the order of their names, and the PDF LibreOffice prints of each.
void RenderReports(const QTemporaryDir& home, const char* ini, const QStringList& fixtures,
                   std::vector<std::string>& files, std::vector<std::string>& pdfs) {
    InstallTemplate(home);
    {
        QFile settings(home.filePath("home/QEL_VZIVINFO1.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(ini);
    }
    QStringList list;
    for (const QString& f : fixtures)
        list << kFixtures + f;
    WriteList(home, list);
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList reports = Reports(home.filePath("out"));
    ASSERT_EQ(reports.size(), fixtures.size());
    for (const QString& r : reports)
        files.push_back(home.filePath("out/" + r).toStdString());
    pdfs = docx::ConvertToPdfs(files, home.filePath("pdf").toStdString());
}

std::vector<std::vector<PageWord>> PdfWords(const std::string& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    std::vector<std::vector<PageWord>> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page"))
            pages.emplace_back();
        else if (!pages.empty())
            pages.back().push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                                    m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return pages;
}

// The record tables of a report on its PDF's pages: every reading row once, in order; every page
// they run onto repeats the column heads, and every page after the first begins with the first
// row of a merged load cell (a level, or a part of a level longer than a page) whose load stands
// beside that cell's rows on the page. Returns the number of pages the tables take.
int ExpectEveryRecordPageShowsItsLoad(const std::string& report, const std::string& pdf) {
    const std::vector<RecordRow> rows = RecordRows(report);
    EXPECT_FALSE(rows.empty()) << report;
    static const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d$");
    const std::vector<std::vector<PageWord>> pages = PdfWords(pdf);
    size_t next = 0; // the first reading row not yet seen on a page
    int recordPages = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        std::vector<const PageWord*> times;
        for (const PageWord& w : pages[p])
            if (time.match(w.text).hasMatch())
                times.push_back(&w);
        if (times.empty())
            continue;
        std::sort(times.begin(), times.end(), [](const PageWord* a, const PageWord* b) { return a->y0 < b->y0; });
        ++recordPages;
        const std::string where = report + ", page " + std::to_string(p + 1);
        EXPECT_TRUE(std::any_of(pages[p].begin(), pages[p].end(), [](const PageWord& w) { return w.text == "观测时间"; }))
            << where << " has no column heads";
        if (next + times.size() > rows.size()) {
            ADD_FAILURE() << where << " shows more reading rows than the tables hold";
            return recordPages;
        }
        for (size_t k = 0; k < times.size(); ++k)
            EXPECT_EQ(times[k]->text.toStdString(), rows[next + k].time) << where << ", row " << k + 1;
        if (recordPages > 1) {
            const RecordRow& first = rows[next];
            EXPECT_TRUE(first.startsRun) << where << " begins inside a level, at " << first.time;
            size_t last = 0; // the last row of the first run on this page
            while (last + 1 < times.size() && !rows[next + last + 1].startsRun)
                ++last;
            const double top = times[0]->y0 - 2, bottom = times[last]->y1 + 2;
            const QString load = QString::fromStdString(first.load);
            EXPECT_TRUE(std::any_of(pages[p].begin(), pages[p].end(),
                                    [&](const PageWord& w) {
                                        return w.text == load && w.x1 <= times[0]->x0 && w.y0 >= top && w.y1 <= bottom;
                                    }))
                << where << ": the load " << first.load << " is not beside its rows from " << first.time;
        }
        next += times.size();
    }
    EXPECT_EQ(next, rows.size()) << report << ": reading rows missing from the pages";
    return recordPages;
}

// The number of pictures on each page of a PDF (pdfimages), by page number.
std::map<int, int> PicturesByPage(const std::string& pdf) {
    QProcess p;
    p.start("pdfimages", {"-list", QString::fromStdString(pdf)});
    p.waitForFinished(30000);
    std::map<int, int> pages;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() > 2 && f[2] == "image")
            ++pages[f[0].toInt()];
    }
    return pages;
}

// The printed resolution (pixels per inch across) of each picture of a PDF (pdfimages), by page
// number: pictures drawn alike and printed at one resolution print their labels alike.
std::map<int, std::vector<double>> PictureResolutionsByPage(const std::string& pdf) {
    QProcess p;
    p.start("pdfimages", {"-list", QString::fromStdString(pdf)});
    p.waitForFinished(30000);
    std::map<int, std::vector<double>> pages;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(' ');
        if (f.size() > 12 && f[2] == "image")
            pages[f[0].toInt()].push_back(f[12].toDouble());
    }
    return pages;
}

} // namespace

// The pages of reports as LibreOffice lays them out, the time curves chosen: a self-balanced test
// of two gauge groups with its jacks shown one by one and its equivalent curve and table, read at
// whole seconds, a cyclic horizontal
// test, a deep plate test whose record table ends at the foot of a page and a compression test
// whose maximum load is held over three pages of its record table. No number, time or head word of
// a table is split over two lines; every page a record table runs onto repeats its heads and
// begins with a level, or a part of a level longer than a page, whose load it shows; each curve
// picture stands on the page of its section's head, which names the curves drawn, and holds its
// labels inside it; the pictures of a page print their labels at one size; no page is blank.
TEST(ReportMode, RecordTablesAndCurveSectionsReadWholeOnTheirPages) {
    if (!docx::HaveLibreOffice() || QStandardPaths::findExecutable("pdfimages").isEmpty())
        GTEST_SKIP() << "LibreOffice or poppler-utils are not installed";
    QTemporaryDir home;
    InstallTemplate(home);
    {
        // Bitmap pictures: they hold no text of their own, and each is one image on its page.
        QFile ini(home.filePath("home/QEL_VZIVINFO1.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PrintInfo]\r\nm_bmp_emf=0\r\nm_PrintT=1\r\nm_pPrintComTable=1\r\n[DataInfo]\r\nm_CheckTime="
                  "1\r\nm_CheckP=1\r\n");
    }
    WriteList(home, {kFixtures + "/vz6/vz6_501_self_balanced_jacks.qel", kFixtures + "/vz6/vz6_501_cyclic_two_groups.qel",
                     kFixtures + "/vz6/vz6_501_deep_plate.qel", kFixtures + "/vz6/vz6_501_long_level.qel"});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList reports = Reports(home.filePath("out"));
    ASSERT_EQ(reports.size(), 4);
    ASSERT_TRUE(reports[0].startsWith("DP-4_") && reports[1].startsWith("HC-2_") && reports[2].startsWith("LL-5_") &&
                reports[3].startsWith("SB-9_"))
        << reports.join(' ').toStdString();
    std::vector<std::string> files;
    for (const QString& r : reports)
        files.push_back(home.filePath("out/" + r).toStdString());
    const std::vector<std::string> pdfs = docx::ConvertToPdfs(files, home.filePath("pdf").toStdString());
    std::vector<std::vector<std::string>> pages;
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_FALSE(pdfs[i].empty()) << files[i];
        pages.push_back(docx::PdfPages(pdfs[i]));
        // A page of nothing but the footer's sign line and page number, and no picture, is blank.
        const std::map<int, int> pictures = PicturesByPage(pdfs[i]);
        for (size_t p = 0; p < pages[i].size(); ++p) {
            QString text = QString::fromStdString(pages[i][p]);
            text.remove(QRegularExpression("[\\s\\d]|试验:|校核:"));
            EXPECT_FALSE(text.isEmpty() && pictures.count(static_cast<int>(p) + 1) == 0)
                << files[i] << ": page " << p + 1 << " is blank";
        }
    }
    ExpectTableTextsWhole(files[1], pages[1]);
    ExpectTableTextsWhole(files[3], pages[3]);

    // Deep plate, cyclic, long level, self-balanced: the pages each record table takes.
    const int tablePages[4] = {2, 1, 3, 2};
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_GE(ExpectEveryRecordPageShowsItsLoad(files[i], pdfs[i]), tablePages[i]) << files[i];

    const std::vector<std::string>& balanced = pages[3];
    std::vector<std::string> times;
    for (const RecordRow& row : RecordRows(files[3]))
        times.push_back(row.time);
    ASSERT_GT(times.size(), 60u);
    int recordPages = 0;
    for (size_t p = 0; p < balanced.size(); ++p) {
        const QString page = QString::fromStdString(balanced[p]);
        if (std::none_of(times.begin(), times.end(),
                         [&](const std::string& t) { return page.contains(QString::fromStdString(t)); }))
            continue;
        ++recordPages;
        EXPECT_TRUE(page.contains("观测时间") && page.contains("1#荷重")) << "page " << p + 1 << " has no heads";
    }
    EXPECT_GE(recordPages, 2) << "the record table runs onto a second page";

    // The curve sections (Q-s, s-lgQ, s-lgt; the time curves): each picture on a page that holds
    // a section's head, the level rows that begin "本级向上位移".
    const std::map<int, int> pictures = PicturesByPage(pdfs[3]);
    int all = 0;
    for (const auto& [page, count] : pictures) {
        all += count;
        ASSERT_LE(page, static_cast<int>(balanced.size()));
        EXPECT_TRUE(QString::fromStdString(balanced[page - 1]).remove(' ').contains("本级向上位移"))
            << count << " picture(s) on page " << page << " without their curve head";
    }
    EXPECT_GE(all, 6);
    // The sections' heads name the curves their pictures draw: the time section holds the s-t
    // curve, whether or not the test's view shows its equivalent curve on the tab of the s-t one.
    QStringList heads;
    for (const std::string& page : balanced)
        for (QString line : QString::fromStdString(page).split('\n'))
            if (line.remove(' ').endsWith(QStringLiteral("曲线")))
                heads << line;
    EXPECT_EQ(heads.join(" / ").toStdString(), "Q-s、s-lgQ、s-lgt、等效Q-s曲线 / s-t、Q-t、lgQ-lgs曲线");
    // The four curves of the first section and the three of the time section are drawn at one
    // size and print at one scale: the equivalent Q-s curve's labels as large as its neighbours'.
    int pagesOfPictures = 0;
    for (const auto& [page, resolutions] : PictureResolutionsByPage(pdfs[3])) {
        ++pagesOfPictures;
        const auto [least, most] = std::minmax_element(resolutions.begin(), resolutions.end());
        EXPECT_LE(*most, *least * 1.05) << "page " << page << ": pictures printed at " << *least << " and "
                                        << *most << " pixels per inch";
    }
    EXPECT_EQ(pagesOfPictures, 2);

    // Every label stands inside its picture: no picture of the reports is drawn up to its left or
    // right edge (a level's label beside the last point of the time axis, cut there, read
    // "960.0(k").
    for (const std::string& file : files) {
        docx::PackageReader pkg;
        ASSERT_TRUE(pkg.Open(file));
        int seen = 0;
        for (const std::string& name : pkg.Names()) {
            if (name.rfind("word/media/", 0) != 0)
                continue;
            const std::string& bytes = pkg.Part(name);
            const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                                  static_cast<int>(bytes.size()));
            ASSERT_FALSE(image.isNull()) << file << ": " << name;
            ++seen;
            for (const int x : {0, 1, image.width() - 2, image.width() - 1})
                for (int y = 0; y < image.height(); ++y)
                    if (qGray(image.pixel(x, y)) < 128) {
                        ADD_FAILURE() << file << ": " << name << " is drawn up to its edge at " << x << ", " << y;
                        y = image.height();
                    }
        }
        EXPECT_GE(seen, 2) << file;
    }
}

// The scale labels of every curve picture of the word reports, read from each metafile as
// LibreOffice draws it: self-balanced tests with and without jacks, compression tests of 12 and 20
// levels and a cyclic horizontal test, their pictures at full size and halved (the four-curve
// layout), with the log axes labelled by decades and by the level loads. Along each horizontal
// axis the labels are distinct, apart, in the order of their values, and at least three (the
// cyclic test has only its two group loads); a log axis labelled by decades names every decade
// from the first to the last.
TEST(ReportMode, CurvePicturesLabelTheirAxesReadably) {
    if (!docx::HaveLibreOffice() || QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    struct Variant {
        int layout, scale;
    } variants[] = {{3, 1}, {0, 1}, {3, 0}};
    static const QRegularExpression number("^-?\\d+(\\.\\d+)?$");
    static const QRegularExpression decade("^10*$");
    for (const Variant& v : variants) {
        const std::string variant = "layout " + std::to_string(v.layout) + ", scale " + std::to_string(v.scale);
        SCOPED_TRACE(variant);
        QTemporaryDir home;
        InstallTemplate(home);
        {
            QFile ini(home.filePath("home/QEL_VZIVINFO1.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[PrintInfo]\r\nm_bmp_emf=1\r\nm_PrintT=1\r\nm_pPrintComTable=1\r\nm_PrintLayout=%1\r\n"
                                     "[DataInfo]\r\nm_CheckTime=1\r\nm_CheckP=1\r\n[DocInfo]\r\nScale=%2\r\n")
                          .arg(v.layout)
                          .arg(v.scale)
                          .toUtf8());
        }
        WriteList(home, {kFixtures + "/vz6/vz6_501_self_balanced.qel", kFixtures + "/vz6/vz6_501_self_balanced_jacks.qel",
                         kFixtures + "/vz6/vz6_501_12_levels.qel", kFixtures + "/vz6/vz6_501_20_levels.qel",
                         kFixtures + "/vz6/vz6_501_cyclic_two_groups.qel"});
        const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList reports = Reports(home.filePath("out"));
        ASSERT_EQ(reports.size(), 5);
        // Each picture of each report as a file of its own, named after its report.
        std::vector<std::string> pictures;
        QDir().mkpath(home.filePath("pictures"));
        for (const QString& r : reports) {
            docx::PackageReader pkg;
            ASSERT_TRUE(pkg.Open(home.filePath("out/" + r).toStdString()));
            for (const std::string& name : pkg.Names()) {
                if (name.rfind("word/media/", 0) != 0)
                    continue;
                const QString file = home.filePath("pictures/" + r.section('_', 0, 0) + "_" +
                                                   QFileInfo(QString::fromStdString(name)).fileName());
                QFile out(file);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                const std::string& bytes = pkg.Part(name);
                out.write(bytes.data(), static_cast<qint64>(bytes.size()));
                pictures.push_back(file.toStdString());
            }
        }
        EXPECT_GE(pictures.size(), 26u); // six curves or more of each vertical test, two of the cyclic one
        const std::vector<std::string> pdfs = docx::ConvertToPdfs(pictures, home.filePath("pdf").toStdString());
        ASSERT_EQ(pdfs.size(), pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const std::string picture = QFileInfo(QString::fromStdString(pictures[i])).fileName().toStdString();
            SCOPED_TRACE(picture);
            ASSERT_FALSE(pdfs[i].empty());
            const std::vector<std::vector<PageWord>> pages = PdfWords(pdfs[i]);
            ASSERT_EQ(pages.size(), 1u);
            std::vector<PageWord> labels;
            for (const PageWord& w : pages[0])
                if (number.match(w.text).hasMatch())
                    labels.push_back(w);
            // The settlement scales: labels standing right-aligned in a column (three at least);
            // the other numbers are the labels of the horizontal axes, by their rows.
            std::vector<PageWord> rest;
            for (const PageWord& w : labels)
                if (std::count_if(labels.begin(), labels.end(),
                                  [&](const PageWord& o) { return std::abs(o.x1 - w.x1) < 1.5; }) < 3)
                    rest.push_back(w);
            std::sort(rest.begin(), rest.end(), [](const PageWord& a, const PageWord& b) { return a.y0 < b.y0; });
            std::vector<std::vector<PageWord>> rows;
            for (const PageWord& w : rest) {
                if (rows.empty() || std::abs(rows.back().front().y0 - w.y0) > 2)
                    rows.emplace_back();
                rows.back().push_back(w);
            }
            if (rows.empty()) {
                ADD_FAILURE() << "a horizontal axis without labels";
                continue;
            }
            const bool cyclic = picture.rfind("HC-", 0) == 0;
            for (std::vector<PageWord>& row : rows) {
                std::sort(row.begin(), row.end(), [](const PageWord& a, const PageWord& b) { return a.x0 < b.x0; });
                QStringList texts;
                for (const PageWord& w : row)
                    texts << w.text;
                const std::string shown = texts.join(' ').toStdString();
                EXPECT_GE(row.size(), cyclic ? 2u : 3u) << shown;
                bool decades = row.size() > 1;
                for (std::size_t k = 0; k < row.size(); ++k) {
                    decades = decades && decade.match(row[k].text).hasMatch();
                    if (k == 0)
                        continue;
                    EXPECT_LT(row[k - 1].x1, row[k].x0) << shown << ": " << row[k].text.toStdString() << " touches "
                                                        << row[k - 1].text.toStdString();
                    EXPECT_LT(row[k - 1].text.toDouble(), row[k].text.toDouble()) << shown;
                }
                if (decades)
                    for (std::size_t k = 1; k < row.size(); ++k)
                        EXPECT_EQ(row[k].text.size(), row[k - 1].text.size() + 1) << shown << ": a decade unlabelled";
            }
        }
    }
}

// A run over tests of four types, a box-layout file among them: each report's cover names its own
// test's type, and each table of it carries the title of that type, not those of the first test
// reported.
TEST(ReportMode, EachReportNamesAndTitlesItsOwnTestsType) {
    QTemporaryDir home;
    InstallTemplate(home);
    {
        // The report title the settings keep from a compression test reported before
        // (单桩竖向抗压静载试验, in the settings file's code page).
        QFile ini(home.filePath("home/QEL_VZIVINFO1.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[PrintInfo]\r\nm_PrintTableTitle="
                  "\xB5\xA5\xD7\xAE\xCA\xFA\xCF\xF2\xBF\xB9\xD1\xB9\xBE\xB2\xD4\xD8\xCA\xD4\xD1\xE9\r\n");
    }
    WriteList(home, {kFixtures + "/vz5a/save_429.qel", kFixtures + "/vz6/vz6_501_plate_kn.qel",
                     kFixtures + "/orgbox/box_3rows.org", kFixtures + "/vz6/vz6_501_horizontal.qel"});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList reports = Reports(home.filePath("out"));
    ASSERT_EQ(reports.size(), 4) << run.err.toStdString();
    QStringList got;
    for (const QString& r : reports) {
        docx::PackageReader pkg;
        ASSERT_TRUE(pkg.Open(home.filePath("out/" + r).toStdString()));
        QStringList texts;
        for (const auto& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
            const QString text = QString::fromStdString(b.text).trimmed();
            if (!b.isTable && (text.startsWith(QStringLiteral("试验类型：")) || text.endsWith(QStringLiteral("汇总表")) ||
                               text.endsWith(QStringLiteral("记录表"))))
                texts << text;
        }
        got << r.left(r.indexOf('_')) + ": " + texts.join(" / ");
    }
    EXPECT_EQ(got.join('\n').toStdString(), (QStringList{"H-3: 试验类型：水平静载 / 单桩水平静载试验汇总表 / 单桩水平静载试验记录表",
                                "P-17: 试验类型：单桩竖向抗压 / 单桩竖向抗压静载试验汇总表 / 单桩竖向抗压静载试验记录表",
                                "P-21: 试验类型：浅层平板 / 浅层平板载荷试验汇总表 / 浅层平板载荷试验记录表",
                                "P-2: 试验类型：单桩竖向抗拔 / 单桩竖向抗拔静载试验汇总表 / 单桩竖向抗拔静载试验记录表"})
                                  .join('\n')
                                  .toStdString());
}
// A run whose first test is an in-situ test on rock, whose report title (原位载荷试验-岩基) does not
// hold its type's name (原位试验-岩基): every later report still carries its own type's titles. Run
// with the settings an earlier run left (a compression test's title) and with none at all, where
// the titles name the type as the printed pages do (自平衡汇总表, not a bare 汇总表).
TEST(ReportMode, ARockTestReportedFirstLeavesTheLaterReportsTheirOwnTitles) {
    struct Run {
        const char* name;
        bool freshSettings;
        QStringList titles;
    };
    const Run runs[] = {
        {"settings of an earlier run",
         false,
         {"DP-4: 深层平板载荷试验汇总表 / 深层平板载荷试验记录表",
          "P-17: 单桩竖向抗压静载试验汇总表 / 单桩竖向抗压静载试验记录表",
          "R-8: 原位载荷试验-岩基汇总表 / 原位载荷试验-岩基记录表",
          "SB-9: 自平衡静载试验汇总表 / 自平衡静载试验记录表"}},
        {"fresh settings",
         true,
         {"DP-4: 深层平板汇总表 / 深层平板记录表", "P-17: 单桩竖向抗压汇总表 / 单桩竖向抗压记录表",
          "R-8: 原位试验-岩基汇总表 / 原位试验-岩基记录表", "SB-9: 自平衡汇总表 / 自平衡记录表"}},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.name);
        QTemporaryDir home;
        InstallTemplate(home);
        if (!r.freshSettings) {
            // 单桩竖向抗压静载试验, in the settings file's code page
            QFile ini(home.filePath("home/QEL_VZIVINFO1.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[PrintInfo]\r\nm_PrintTableTitle="
                      "\xB5\xA5\xD7\xAE\xCA\xFA\xCF\xF2\xBF\xB9\xD1\xB9\xBE\xB2\xD4\xD8\xCA\xD4\xD1\xE9\r\n");
        }
        WriteList(home, {kFixtures + "/vz5a/save_429_rock_in_situ.qel", kFixtures + "/vz5a/save_429.qel",
                         kFixtures + "/vz6/vz6_501_self_balanced_jacks.qel", kFixtures + "/vz6/vz6_501_deep_plate.qel"});
        const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList reports = Reports(home.filePath("out"));
        ASSERT_EQ(reports.size(), 4) << run.err.toStdString();
        QStringList got;
        for (const QString& report : reports) {
            docx::PackageReader pkg;
            ASSERT_TRUE(pkg.Open(home.filePath("out/" + report).toStdString()));
            QStringList texts;
            for (const auto& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
                const QString text = QString::fromStdString(b.text).trimmed();
                if (!b.isTable && (text.endsWith(QStringLiteral("汇总表")) || text.endsWith(QStringLiteral("记录表"))))
                    texts << text;
            }
            got << report.left(report.indexOf('_')) + ": " + texts.join(" / ");
        }
        EXPECT_EQ(got.join('\n').toStdString(), r.titles.join('\n').toStdString());
    }
}

// The level rows over the pictures of a curve section, as LibreOffice sets them: every figure
// stands at least a point and a half from the rules of its cell, in a compression test of twelve
// levels (thirteen columns of loads to a decimal and settlements to two) and a self-balanced test
// with jacks (four figure loads, both groups' rows), with the rows of the level's own figures.
TEST(ReportMode, CurveHeadLevelFiguresStandClearOfTheirCellRules) {
    if (!docx::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    QTemporaryDir home;
    std::vector<std::string> files, pdfs;
    ASSERT_NO_FATAL_FAILURE(RenderReports(
        home, "[PrintInfo]\r\nm_bmp_emf=0\r\nm_PrintSTotleTable=1\r\nm_PrintPerClassSettlement=1\r\n",
        {"/vz6/vz6_501_12_levels.qel", "/vz6/vz6_501_self_balanced_jacks.qel"}, files, pdfs));
    static const QRegularExpression number("^-?\\d+\\.\\d+$");
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_FALSE(pdfs[i].empty()) << files[i];
        docx::PackageReader pkg;
        ASSERT_TRUE(pkg.Open(files[i]));
        const std::string& xml = pkg.Part("word/document.xml");
        // The tables stand at the page's left margin.
        const QRegularExpressionMatch margin =
            QRegularExpression("<w:pgMar [^>]*w:left=\"(\\d+)\"").match(QString::fromStdString(xml));
        ASSERT_TRUE(margin.hasMatch()) << files[i];
        const double left = margin.captured(1).toDouble() / 20.0;
        // The value cells of the level rows: their edges in points, from the head's level table.
        std::vector<std::pair<double, double>> cells;
        for (const auto& b : docx::ReadBody(xml)) {
            if (!b.isTable || !cells.empty())
                continue;
            for (const auto& row : b.table.rows) {
                if (row.size() < 3 || row[0].text.rfind("荷载(", 0) != 0 ||
                    !number.match(QString::fromStdString(row[1].text)).hasMatch())
                    continue;
                for (size_t c = 1; c < row.size(); ++c) {
                    double x = left;
                    for (int g = 0; g < row[c].gridStart; ++g)
                        x += b.table.grid.at(g) / 20.0;
                    double w = 0;
                    for (int g = row[c].gridStart; g < row[c].gridStart + row[c].span; ++g)
                        w += b.table.grid.at(g) / 20.0;
                    cells.emplace_back(x, x + w);
                }
                break;
            }
        }
        ASSERT_GE(cells.size(), 10u) << files[i] << ": no level rows";
        int checked = 0;
        for (const std::vector<PageWord>& page : PdfWords(pdfs[i])) {
            const auto load = std::find_if(page.begin(), page.end(), [&](const PageWord& w) {
                return w.text.startsWith(QStringLiteral("荷载(")) && w.x1 <= cells.front().first + 0.5;
            });
            if (load == page.end())
                continue;
            // The rows' labels, down to the last of them, bound the rows.
            double bottom = load->y1;
            for (const PageWord& w : page)
                if (w.x1 <= cells.front().first + 0.5 && w.y0 >= load->y0 && w.y0 <= bottom + 20)
                    bottom = std::max(bottom, w.y1);
            for (const PageWord& w : page) {
                if (w.y0 < load->y0 - 2 || w.y1 > bottom + 12 || !number.match(w.text).hasMatch())
                    continue;
                const double middle = (w.x0 + w.x1) / 2;
                const auto cell = std::find_if(cells.begin(), cells.end(), [&](const std::pair<double, double>& c) {
                    return c.first <= middle && middle <= c.second;
                });
                ASSERT_NE(cell, cells.end()) << files[i] << ": " << w.text.toStdString() << " outside the level cells";
                ++checked;
                EXPECT_GE(std::min(w.x0 - cell->first, cell->second - w.x1), 1.5)
                    << files[i] << ": " << w.text.toStdString() << " at " << w.x0 << " to " << w.x1
                    << " in its cell from " << cell->first << " to " << cell->second;
            }
        }
        // the curve sections of the report, each with its rows of loads and the two of settlements
        EXPECT_GE(checked, static_cast<int>(3 * cells.size())) << files[i];
    }
}

// The record tables as LibreOffice prints them: every figure of their rows and every word of their
// column heads stands 1.5 points inside its cell's rules, so that figures side by side ("0.39",
// "0.41", "0.11") do not read as one run against the rules between them: the cycle detail of a
// horizontal cyclic test with both gauge groups ("加载(mm)" over "上表" and "下表"), the raw-data
// and record tables of a twelve-level test. Those of a self-balanced test with jacks, two dozen
// columns at the least font across the page, keep what room their width leaves beside their
// widest figures: under half a point a side.
TEST(ReportMode, RecordTableTextsStandClearOfTheirCellRules) {
    if (!docx::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    QTemporaryDir home;
    std::vector<std::string> files, pdfs;
    ASSERT_NO_FATAL_FAILURE(RenderReports(
        home, "[PrintInfo]\r\nm_bmp_emf=0\r\nm_PrintOriginalTable=1\r\n[DataInfo]\r\nm_CheckTime=1\r\n",
        {"/vz6/vz6_501_cyclic_two_groups.qel", "/vz6/vz6_501_12_levels.qel",
         "/vz6/vz6_501_self_balanced_jacks.qel"},
        files, pdfs));
    static const QRegularExpression figure("^-?\\d+(\\.\\d+)?$|^\\d\\d:\\d\\d:\\d\\d$");
    // the least room from a text to its cell's rules, by test (pile number)
    const std::map<std::string, double> least = {{"HC-2", 1.5}, {"C-12", 1.5}, {"SB-9", 0.4}};
    struct Box {
        double x0, x1;
        QString text;
    };
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_FALSE(pdfs[i].empty()) << files[i];
        const auto clearance = least.find(
            QFileInfo(QString::fromStdString(files[i])).fileName().section('_', 0, 0).toStdString());
        ASSERT_NE(clearance, least.end()) << files[i];
        const double clear = clearance->second;
        docx::PackageReader pkg;
        ASSERT_TRUE(pkg.Open(files[i]));
        const QString xml = QString::fromStdString(pkg.Part("word/document.xml"));
        // The tables stand at the page's left margin.
        const QRegularExpressionMatch margin = QRegularExpression("<w:pgMar [^>]*w:left=\"(\\d+)\"").match(xml);
        ASSERT_TRUE(margin.hasMatch()) << files[i];
        const double left = margin.captured(1).toDouble() / 20.0;
        // The cells of the record tables (those with "观测时间") below their head blocks (the rows of
        // "name:value" items): the column heads and the rows of figures.
        std::vector<Box> heads, rows;
        for (const auto& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
            bool record = false;
            size_t first = 0;
            for (size_t r = 0; r < b.table.rows.size(); ++r)
                for (const auto& c : b.table.rows[r]) {
                    record = record || c.text == "观测时间";
                    if (c.text.find(':') != std::string::npos &&
                        !figure.match(QString::fromStdString(c.text)).hasMatch())
                        first = r + 1;
                }
            if (!b.isTable || !record)
                continue;
            for (size_t r = first; r < b.table.rows.size(); ++r) {
                const auto& row = b.table.rows[r];
                const bool figures = std::any_of(row.begin(), row.end(), [](const docx::CellInfo& c) {
                    return figure.match(QString::fromStdString(c.text)).hasMatch();
                });
                for (const auto& c : row) {
                    double x = left;
                    for (int g = 0; g < c.gridStart; ++g)
                        x += b.table.grid.at(g) / 20.0;
                    double w = 0;
                    for (int g = c.gridStart; g < c.gridStart + c.span; ++g)
                        w += b.table.grid.at(g) / 20.0;
                    (figures ? rows : heads).push_back({x, x + w, QString::fromStdString(c.text)});
                }
            }
        }
        ASSERT_FALSE(rows.empty()) << files[i] << ": no record table";
        const double tableLeft = std::min_element(rows.begin(), rows.end(), [](const Box& a, const Box& b) {
                                     return a.x0 < b.x0;
                                 })->x0;
        const double tableRight = std::max_element(rows.begin(), rows.end(), [](const Box& a, const Box& b) {
                                      return a.x1 < b.x1;
                                  })->x1;
        int figures = 0, words = 0;
        for (const std::vector<PageWord>& page : PdfWords(pdfs[i])) {
            const auto time = std::find_if(page.begin(), page.end(),
                                           [](const PageWord& w) { return w.text == QStringLiteral("观测时间"); });
            if (time == page.end())
                continue; // not a page of a record table
            // the table ends with its last reading's row (its clock time), above the page's foot
            double end = 0;
            for (const PageWord& w : page)
                if (w.y0 > time->y0 && w.text.size() == 8 && figure.match(w.text).hasMatch())
                    end = std::max(end, w.y1);
            for (const PageWord& w : page) {
                const double middle = (w.x0 + w.x1) / 2;
                if (w.y0 < time->y0 - 40 || w.y0 > end || middle < tableLeft || middle > tableRight)
                    continue;
                const bool isFigure = figure.match(w.text).hasMatch();
                const std::vector<Box>& cells = isFigure ? rows : heads;
                // a head word: in the cells whose text holds it
                auto holds = [&](const Box& c) { return isFigure || c.text.contains(w.text); };
                if (!isFigure && (w.text.size() < 2 || w.text.contains(':') ||
                                  std::none_of(cells.begin(), cells.end(), holds)))
                    continue;
                ++(isFigure ? figures : words);
                const bool inside = std::any_of(cells.begin(), cells.end(), [&](const Box& c) {
                    return holds(c) && c.x0 + clear <= w.x0 && w.x1 <= c.x1 - clear;
                });
                // the nearest rules of the cell under its middle, for the message
                double from = tableLeft, to = tableRight;
                for (const Box& c : cells)
                    if (holds(c) && c.x0 <= middle && middle <= c.x1 && c.x1 - c.x0 < to - from)
                        from = c.x0, to = c.x1;
                EXPECT_TRUE(inside) << files[i] << ": " << w.text.toStdString() << " at " << w.x0 << " to " << w.x1
                                   << " in its cell from " << from << " to " << to;
            }
        }
        EXPECT_GT(figures, 0) << files[i];
        EXPECT_GT(words, 0) << files[i];
    }
}

// The head block over a table (工程名称, 试桩编号 and the other print-head items) is set no larger
// than the table under it, as LibreOffice prints them: the raw-data table of a self-balanced test
// with jacks, set small to hold its two dozen columns, the record tables of a twelve-level test and
// the cycle summary and record of a cyclic test with both gauge groups. The curve pages carry the
// head block too, but those of a horizontal test (the cyclic one) hold only the title over the
// pictures.
TEST(ReportMode, HeadBlocksStandNoLargerThanTheirTables) {
    if (!docx::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    QTemporaryDir home;
    std::vector<std::string> files, pdfs;
    ASSERT_NO_FATAL_FAILURE(
        RenderReports(home,
                      "[PrintInfo]\r\nm_bmp_emf=0\r\nm_PrintOriginalTable=1\r\n[DataInfo]\r\nm_CheckTime="
                      "1\r\nm_CheckP=1\r\n",
                      {"/vz6/vz6_501_self_balanced_jacks.qel", "/vz6/vz6_501_12_levels.qel",
                       "/vz6/vz6_501_cyclic_two_groups.qel"},
                      files, pdfs));
    static const QRegularExpression figure("^-?\\d+(\\.\\d+)?$|^\\d\\d:\\d\\d:\\d\\d$");
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_FALSE(pdfs[i].empty()) << files[i];
        const std::vector<std::vector<PageWord>> pages = PdfWords(pdfs[i]);
        int tablePages = 0;
        bool curveHead = false, horizontal = false;
        for (size_t p = 0; p < pages.size(); ++p) {
            const std::vector<PageWord>& page = pages[p];
            const auto head = std::find_if(page.begin(), page.end(),
                                           [](const PageWord& w) { return w.text.startsWith(QStringLiteral("工程名称")); });
            const bool table = std::any_of(page.begin(), page.end(), [](const PageWord& w) {
                return w.text == QStringLiteral("观测时间") || w.text.endsWith(QStringLiteral("汇总表"));
            });
            if (std::any_of(page.begin(), page.end(), [](const PageWord& w) { return w.text.endsWith("曲线"); }))
                curveHead = curveHead || head != page.end();
            horizontal = horizontal || std::any_of(page.begin(), page.end(), [](const PageWord& w) {
                             return w.text.startsWith(QStringLiteral("H-t-Y"));
                         });
            if (!table || head == page.end())
                continue;
            // The figures of the table (the page's number in the footer left out): their height as
            // printed, the middle one.
            std::vector<double> heights;
            for (const PageWord& w : page)
                if (w.y0 > head->y1 && w.y1 < 760 && figure.match(w.text).hasMatch())
                    heights.push_back(w.y1 - w.y0);
            if (heights.size() < 10)
                continue;
            ++tablePages;
            std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
            const double body = heights[heights.size() / 2];
            EXPECT_LE(head->y1 - head->y0, body + 0.5)
                << files[i] << ", page " << p + 1 << ": the head block printed " << head->y1 - head->y0
                << " pt high over figures " << body << " pt high";
        }
        EXPECT_GE(tablePages, 2) << files[i];
        EXPECT_EQ(curveHead, !horizontal) << files[i] << (horizontal ? ": a horizontal test's curve page with a head block"
                                                                   : ": no curve page with its head block");
    }
}

// The record tables' page breaks as LibreOffice makes them, with the control-load column left out
// (no merged load cell to hold a level's rows together): a level's rows stay on one page, a
// level longer than a page leaves more than one row on either side of its break, and no table
// ends with one or two rows alone on its last page. The raw-data and record tables of a twelve-
// level test, of a self-balanced test with jacks and of a test whose maximum load is held over
// three pages; a level begins with the reading of interval 0.
TEST(ReportMode, RecordTablesLeaveNoLevelRowAloneAtAPageBreak) {
    if (!docx::HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    QTemporaryDir home;
    std::vector<std::string> files, pdfs;
    ASSERT_NO_FATAL_FAILURE(RenderReports(
        home,
        "[PrintInfo]\r\nm_bmp_emf=0\r\nm_PrintOriginalTable=1\r\nm_PrintOriginalTableKongZai=0\r\n"
        "m_PrintDetailTableKongZai=0\r\n[DataInfo]\r\nm_CheckTime=1\r\n",
        {"/vz6/vz6_501_12_levels.qel", "/vz6/vz6_501_self_balanced_jacks.qel", "/vz6/vz6_501_long_level.qel"},
        files, pdfs));
    static const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d$");
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_FALSE(pdfs[i].empty()) << files[i];
        // The reading rows of the record tables: their table, clock time and whether they begin a
        // level (the interval beside the time is 0).
        struct Row {
            int table = 0;
            std::string time;
            bool starts = false;
        };
        std::vector<Row> rows;
        docx::PackageReader pkg;
        ASSERT_TRUE(pkg.Open(files[i]));
        int table = 0;
        for (const auto& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
            if (!b.isTable)
                continue;
            ++table;
            for (const auto& row : b.table.rows)
                for (size_t c = 0; c + 1 < row.size(); ++c)
                    if (time.match(QString::fromStdString(row[c].text)).hasMatch()) {
                        rows.push_back({table, row[c].text, row[c + 1].text == "0"});
                        break;
                    }
        }
        ASSERT_GT(rows.size(), 40u) << files[i];
        // The rows on each page, in order.
        std::vector<std::pair<size_t, size_t>> pages; // first row, row after the last
        size_t next = 0;
        for (const std::vector<PageWord>& page : PdfWords(pdfs[i])) {
            size_t count = 0;
            for (const PageWord& w : page) {
                if (!time.match(w.text).hasMatch())
                    continue;
                ASSERT_LT(next + count, rows.size()) << files[i];
                EXPECT_EQ(w.text.toStdString(), rows[next + count].time) << files[i];
                ++count;
            }
            if (count > 0)
                pages.emplace_back(next, next + count);
            next += count;
        }
        ASSERT_EQ(next, rows.size()) << files[i];
        for (size_t p = 0; p < pages.size(); ++p) {
            const auto [first, end] = pages[p];
            const std::string where = files[i] + ", the page of " + rows[first].time;
            // the table's last page
            if (end == rows.size() || rows[end].table != rows[end - 1].table) {
                if (first > 0 && rows[first - 1].table == rows[first].table) {
                    EXPECT_GE(end - first, 3u) << where << ": the table ends with rows alone on a page";
                }
                continue;
            }
            size_t foot = end - 1; // the first row of the level at the page's foot
            while (foot > first && !rows[foot].starts)
                --foot;
            EXPECT_GE(end - foot, 2u) << where << ": " << end - foot << " row of the level of " << rows[foot].time
                                      << " at the foot";
            if (!rows[end].starts) {
                size_t after = end + 1; // the level goes on over the break
                while (after < rows.size() && rows[after].table == rows[end].table && !rows[after].starts)
                    ++after;
                EXPECT_GE(after - end, 2u) << where << ": a level's row alone at the top of the next page";
                EXPECT_GE(end - foot, 10u) << where << ": a level short of a page broken at " << rows[end].time;
            }
        }
    }
}


namespace {

// The cells of each report in `folder`, by test number: the levels of its summary table (a number
// in the first cell, six cells or more) and the readings of its record table (a clock time in the
// second cell), each line's cells joined by '|'.
std::map<QString, QStringList> ReportCells(const QString& folder) {
    static const QRegularExpression number("^\\d+$"), clock("^\\d\\d:\\d\\d:\\d\\d$");
    std::map<QString, QStringList> out;
    for (const QString& r : Reports(folder)) {
        docx::PackageReader pkg;
        EXPECT_TRUE(pkg.Open(QDir(folder).filePath(r).toStdString()));
        QString caption;
        QStringList lines;
        for (const docx::BlockInfo& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
            if (!b.isTable) {
                if (!b.text.empty())
                    caption = QString::fromStdString(b.text).trimmed();
                continue;
            }
            for (const auto& row : b.table.rows) {
                QStringList cells;
                for (const docx::CellInfo& c : row)
                    cells << QString::fromStdString(c.text).trimmed();
                if (caption.endsWith(QStringLiteral("汇总表")) && cells.size() >= 6 && number.match(cells[0]).hasMatch())
                    lines << "level " + cells.join('|');
                else if (caption.endsWith(QStringLiteral("记录表")) && cells.size() > 3 && clock.match(cells[1]).hasMatch())
                    lines << "reading " + cells.join('|');
            }
        }
        out[r.left(r.indexOf('_'))] = lines;
    }
    return out;
}

// Cell `column` of each line of `kind` ("level" or "reading"), joined by ','.
QString Column(const QStringList& lines, const QString& kind, int column) {
    QStringList values;
    for (const QString& line : lines)
        if (line.startsWith(kind + ' '))
            values << line.mid(kind.size() + 1).split('|').value(column);
    return values.join(',');
}

} // namespace

// Test files that carry no reading intervals and no jack (a box-layout plate test, a text import,
// a plain ORG file): each level lasts from its first reading to its last and each reading is
// marked with its whole minutes since its level's first one, the summary and the record table
// alike, and the oil pressure column stays empty. Each file gives the same cells reported alone,
// after a VZ6 test and after an anchor test (read every 5 minutes) in one list, with the list in
// either order, in a program folder whose settings earlier runs left.
TEST(ReportMode, FilesWithoutReadingIntervalsReportTheSameCellsInEveryRun) {
    struct Expected {
        const char* fixture;
        const char* pile;
        const char* durations;
        const char* marks;
    };
    const Expected files[] = {
        {"orgbox/box_plate_levels.org", "P-2", "25,15,15", "0,10,25,0,5,15,0,5,15"},
        {"text/text_levels.qel", "P-9", "75,31,30", "0,65,75,0,10,31,0,10,30"},
        {"orgbox/org_plain_levels.org", "P-5", "25,16,15", "0,10,25,0,5,16,0,5,15"},
    };
    auto run = [](const QTemporaryDir& home, const QStringList& fixtures) {
        QStringList paths;
        for (const QString& f : fixtures)
            paths << kFixtures + "/" + f;
        WriteList(home, paths);
        QDir(home.filePath("out")).removeRecursively();
        const ProgramRun r = RunProgram(home, {"-report", "list.txt", "out"}, false);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return ReportCells(home.filePath("out"));
    };
    std::map<QString, QStringList> alone;
    for (const Expected& e : files) {
        SCOPED_TRACE(e.fixture);
        QTemporaryDir home;
        InstallTemplate(home);
        alone[e.pile] = run(home, {e.fixture})[e.pile];
        const QStringList& cells = alone[e.pile];
        EXPECT_EQ(Column(cells, "level", 2).toStdString(), e.durations) << cells.join('\n').toStdString();
        EXPECT_EQ(Column(cells, "reading", 2).toStdString(), e.marks) << cells.join('\n').toStdString();
        EXPECT_EQ(Column(cells, "reading", 3).toStdString(), ",,,,,,,,") << "no oil pressure";
    }
    QTemporaryDir shared;
    InstallTemplate(shared);
    const QStringList lists[] = {
        {"vz6/vz6_501_save.qel", files[0].fixture, files[1].fixture, files[2].fixture},
        {files[2].fixture, files[1].fixture, files[0].fixture, "vz6/vz6_501_save.qel"},
        {"vz5a/save_429_anchor_5min.qel", files[0].fixture, files[1].fixture, files[2].fixture},
        {files[0].fixture, files[1].fixture, files[2].fixture, "vz5a/save_429_anchor_5min.qel"},
    };
    for (const QStringList& list : lists) {
        SCOPED_TRACE(list.join(' ').toStdString());
        const auto cells = run(shared, list);
        for (const Expected& e : files)
            EXPECT_EQ(cells.count(e.pile) ? cells.at(e.pile).join('\n').toStdString() : std::string(),
                      alone[e.pile].join('\n').toStdString())
                << e.pile;
    }
}

// A test listed after another gives the report it gives listed alone, word for word and picture
// for picture: the oil pressures of an ORG file with a GPS block (worked out by the jack line of
// the VZ5A test before it) and the load-settlement curves of files without a curve-axis block
// (started where the VZ6 test before started its own) did not.
TEST(ReportMode, ATestListedAfterAnotherReportsWhatItReportsAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"orgbox/org_gps.org", "vz5a/save_429.qel"},
        {"text/text_sample.qel", "vz6/vz6_501_save.qel"},
        {"vz6/vz6_203_org.org", "vz6/vz6_501_save.qel"},
    };
    // Each report's paragraphs and cells, and its pictures' bytes, by its file name.
    auto run = [](const QStringList& fixtures) {
        QTemporaryDir home;
        InstallTemplate(home);
        QStringList paths;
        for (const QString& f : fixtures)
            paths << kFixtures + "/" + f;
        WriteList(home, paths);
        const ProgramRun r = RunProgram(home, {"-report", "list.txt", "out"}, false);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        std::map<QString, std::string> out;
        for (const QString& name : Reports(home.filePath("out"))) {
            docx::PackageReader pkg;
            EXPECT_TRUE(pkg.Open(QDir(home.filePath("out")).filePath(name).toStdString()));
            std::string& all = out[name];
            for (const docx::BlockInfo& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
                all += b.text + "\n";
                for (const auto& row : b.table.rows)
                    for (const docx::CellInfo& c : row)
                        all += c.text + "|";
            }
            for (const std::string& part : pkg.Names())
                if (part.rfind("word/media/", 0) == 0)
                    all += part + " " + pkg.Part(part) + "\n";
        }
        return out;
    };
    for (const auto& [b, a] : cases) {
        SCOPED_TRACE(std::string(b) + " after " + a);
        const auto alone = run({b});
        ASSERT_EQ(alone.size(), 1u);
        const QString pile = alone.begin()->first.left(alone.begin()->first.lastIndexOf('_'));
        // The run takes its list project by project: A listed on both sides of B is reported
        // before it. A test of B's test number gives a report of that number too.
        bool same = false;
        for (const auto& [name, report] : run({a, b, a}))
            same = same || (name.startsWith(pile + "_") && report == alone.begin()->second);
        EXPECT_TRUE(same);
    }
}

// ---- Hostile and foreign files ----

namespace {

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes under a name given as bytes (a name need not be UTF-8).
bool WriteRaw(const QByteArray& name, const QByteArray& bytes) {
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

} // namespace

// A test file whose counts describe three blocks of 2^31 rows, in a terabyte of holes, listed
// before a good test: the run refuses it and reports the other one. It never ends the program
// (it did: every listed file was read whole for the project grouping, the allocation failed and
// the run aborted with no report).
TEST(ReportMode, ATestFileLargerThanMemoryIsRefusedAndTheOthersAreReported) {
    QTemporaryDir home;
    QByteArray bytes = ReadFile(QStringLiteral(QEL_FIXTURES_DIR "/vz6/vz6_501_save.qel"));
    ASSERT_GT(bytes.size(), 0x60);
    int32_t dataPos = 0;
    std::memcpy(&dataPos, bytes.constData() + 0x54, 4);
    const QString hostile = home.filePath("huge.qel");
    ASSERT_TRUE(WriteRaw(QFile::encodeName(hostile), bytes.left(dataPos)));
    {
        const int fd = ::open(QFile::encodeName(hostile).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        off_t pos = dataPos;
        const int32_t rows = 0x7FFFFFFF;
        for (const off_t width : {127, 135, 135}) {
            ASSERT_EQ(::pwrite(fd, &rows, 4, pos), 4);
            pos += 4 + off_t{rows} * width;
        }
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
        ::close(fd);
    }
    WriteList(home, {hostile, QStringLiteral(QEL_FIXTURES_DIR "/vz5a/save_429.qel")});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    QFile::remove(hostile);
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << "one file got no report";
    EXPECT_TRUE(run.out.endsWith("end\n"));
    EXPECT_TRUE(run.err.contains("not reported: " + QFile::encodeName(hostile))) << run.err.toStdString();
    EXPECT_EQ(Reports(home.filePath("out")).size(), 1);
}

// Something other than a file under a name the program opens of its own in its folder: a FIFO as
// the history, its lock, the settings or the accounts file, a folder as the history's lock. The
// run neither waits on it (it hung, and a hung run ignored SIGTERM) nor is held up by it.
TEST(ReportMode, NamesInTheProgramFolderThatAreNoFilesHoldNothingUp) {
    const struct {
        const char* name;
        bool folder;
    } cases[] = {
        {"Record.xml.lock", false}, {"Record.xml", false},     {"QEL_VZIVINFO1.ini", false},
        {"Config.ini", false},      {"Record.xml.lock", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.folder ? " (folder)" : " (FIFO)"));
        QTemporaryDir home;
        ASSERT_TRUE(QDir().mkpath(home.filePath("home")));
        const QByteArray path = QFile::encodeName(home.filePath("home/") + c.name);
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(path)));
        } else {
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
        }
        WriteList(home, {QStringLiteral(QEL_FIXTURES_DIR "/vz5a/save_429.qel")});
        const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
        ASSERT_TRUE(run.finished) << "the run waited on " << c.name;
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.endsWith("end\n"));
        EXPECT_EQ(Reports(home.filePath("out")).size(), 1);
        struct stat st {};
        ASSERT_EQ(::stat(path.constData(), &st), 0);
        EXPECT_EQ(S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode), true) << "left as it is";
    }
}

// A test whose file name is GBK (as an archive made on a Chinese Windows system unpacks here),
// listed in a GBK list: it is opened under its own bytes and reported.
TEST(ReportMode, AFileNamedInGbkIsReported) {
    QTemporaryDir home;
    const QByteArray gbkName = QFile::encodeName(home.path()) + "/\xD7\xAE\xBA\xC5"
                                                                "3.qel"; // 桩号3 in GBK
    ASSERT_TRUE(WriteRaw(gbkName, ReadFile(QStringLiteral(QEL_FIXTURES_DIR "/vz5a/save_429.qel"))));
    ASSERT_TRUE(WriteRaw(QFile::encodeName(home.filePath("list.txt")), gbkName + "\r\n"));
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Reports(home.filePath("out")).size(), 1);
}

// A text test in UTF-8 with its byte-order mark: its Chinese fields are read as UTF-8, and the
// report is named after its test number as written.
TEST(ReportMode, ATextTestInUtf8KeepsItsChineseFields) {
    QTemporaryDir home;
    QString text = QString::fromStdString(platform::text::GbkToUtf8(
        ReadFile(QStringLiteral(QEL_FIXTURES_DIR "/text/text_sample.qel")).toStdString()));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 16);
    lines[1] = QStringLiteral("NS-3#桩 ");
    ASSERT_TRUE(
        WriteRaw(QFile::encodeName(home.filePath("utf8.qel")), "\xEF\xBB\xBF" + lines.join("\r\n").toUtf8()));
    WriteList(home, {home.filePath("utf8.qel")});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList reports = Reports(home.filePath("out"));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().startsWith(QStringLiteral("NS-3#桩_"))) << reports.first().toStdString();
}

// A settings file damaged so that every number reads 1e38: the values beyond what a page holds
// take their defaults, the run says once (on the standard error output) which settings were reset,
// and the report's letters are of a size a page holds (they were 500 points, 857 pages).
TEST(ReportMode, DamagedSettingsAreResetAndNamedOnce) {
    QTemporaryDir home;
    const QString fixture = QStringLiteral(QEL_FIXTURES_DIR "/vz5a/save_429.qel");
    WriteList(home, {fixture}); // a first run writes the settings file
    ASSERT_TRUE(RunProgram(home, {"-report", "list.txt", "first"}, false).finished);
    const QString ini = home.filePath("home/QEL_VZIVINFO1.ini");
    QByteArray settings = ReadFile(ini);
    ASSERT_FALSE(settings.isEmpty());
    // byte for byte (the file is GBK): Latin-1 keeps every byte
    settings = QString::fromLatin1(settings)
                   .replace(QRegularExpression(QStringLiteral("=-?[0-9.]+\r\n")), QStringLiteral("=1e38\r\n"))
                   .toLatin1();
    ASSERT_TRUE(WriteRaw(QFile::encodeName(ini), settings));
    WriteList(home, {fixture, fixture});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.count("设置文件已损坏"), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("m_npheadhei")) << run.err.toStdString();
    const QStringList reports = Reports(home.filePath("out"));
    ASSERT_EQ(reports.size(), 2);
    docx::PackageReader docx;
    ASSERT_TRUE(docx.Open(home.filePath("out/" + reports.first()).toStdString()));
    const QString body = QString::fromStdString(docx.Part("word/document.xml"));
    int largest = 0;
    for (const auto& m : QRegularExpression(QStringLiteral("<w:sz w:val=\"(\\d+)\"")).globalMatch(body))
        largest = std::max(largest, m.captured(1).toInt());
    EXPECT_GT(largest, 0);
    EXPECT_LE(largest, 2 * 72) << "a letter of " << largest / 2 << " points";
}

// A program folder made anew (no word-processor template in it): the report takes the template
// shipped beside the program, and has its cover page.
TEST(ReportMode, AProgramFolderWithoutTheTemplateTakesTheShippedOne) {
    QTemporaryDir home;
    WriteList(home, {QStringLiteral(QEL_FIXTURES_DIR "/vz5a/save_429.qel")});
    const ProgramRun run = RunProgram(home, {"-report", "list.txt", "out"}, false);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QDir(home.filePath("home")).entryList({"*.docx", "*.dot"}, QDir::Files).isEmpty());
    const QStringList reports = Reports(home.filePath("out"));
    ASSERT_EQ(reports.size(), 1);
    docx::PackageReader docx;
    ASSERT_TRUE(docx.Open(home.filePath("out/" + reports.first()).toStdString()));
    EXPECT_NE(docx.Part("word/document.xml").find("静载试验报告"), std::string::npos) << "the cover page";
}

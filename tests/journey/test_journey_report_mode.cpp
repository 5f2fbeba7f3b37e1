// The command-line report mode as a technician runs it at a desktop: `qel_vziv -report list out`
// shows the run's output-settings dialog for the first test, then writes a report per listed
// test into the folder and shows the folder.
#include "journey.h"
#include "reportlines.h"

#include "docxcheck.h"
#include "print/printsetdlg.h"
#include "print/printsetpages.h"
#include "shell/qel_vzivapp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <csignal>

namespace {

// Stands in for the desktop's file manager: notes the folders it is asked to show.
class FolderCatcher : public QObject {
    Q_OBJECT
public:
    QStringList shown;
public slots:
    void open(const QUrl& url) { shown << url.toLocalFile(); }
};

// The two column-head rows of a report's record table (the table after the caption ending in
// "记录表"): the row that begins with the control load, and the row under it.
QStringList RecordTableHeads(const QString& report) {
    docx::PackageReader pkg;
    EXPECT_TRUE(pkg.Open(report.toStdString()));
    QString caption;
    for (const docx::BlockInfo& block : docx::ReadBody(pkg.Part("word/document.xml"))) {
        if (!block.isTable) {
            if (!block.text.empty())
                caption = QString::fromStdString(block.text).trimmed();
            continue;
        }
        if (!caption.endsWith(QStringLiteral("记录表")))
            continue;
        const auto& rows = block.table.rows;
        for (size_t r = 0; r + 1 < rows.size(); ++r) {
            if (rows[r].empty() || QString::fromStdString(rows[r][0].text).indexOf(QStringLiteral("控载")) != 0)
                continue;
            QStringList heads;
            for (size_t k : {r, r + 1})
                for (const docx::CellInfo& c : rows[k])
                    if (!c.text.empty())
                        heads << QString::fromStdString(c.text);
            return heads;
        }
    }
    return {};
}

} // namespace

class ReportModeJourney : public Journey {
protected:
    FolderCatcher desktop;
    // The fixtures copied into one folder and listed, in this order, in its list.txt; the
    // folder is returned.
    QString ListOfCopies(std::initializer_list<const char*> fixtures) {
        QString dir, lines;
        for (const char* fixture : fixtures) {
            const QFileInfo copy(Copy(fixture));
            dir = copy.absolutePath();
            lines += dir + "/" + copy.fileName() + "\n";
        }
        QFile list(dir + "/list.txt");
        EXPECT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(lines.toUtf8());
        return dir;
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        Journey::TearDown();
    }
};

// The dialog opens on the columns of the first test (a vertical test of two jacks), as the
// output-settings command shows them for an open test: 1#荷重 and 2#荷重 shown, the jacks the test
// lacks not. With 2#荷重 and 油压 switched off and the dialog confirmed, that test's report has
// 1#荷重 as its only jack column (no empty column of an absent jack) and no oil pressure; the
// next test of the run (another project) takes the oil pressure choice from the settings file
// and keeps its own jack columns.
TEST_F(ReportModeJourney, TheRunsOutputSettingsStartFromTheFirstTestsColumns) {
    const QString dir = ListOfCopies({"vz6/vz6_501_two_jacks.qel", "vz5a/save_429.qel"});
    const QString out = dir + "/out";

    QDesktopServices::setUrlHandler("file", &desktop, "open");
    int shownJacks[8] = {};
    ui.Dialog([&shownJacks](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("表格部分")));
        const int boxes[8] = {1035, 1036, 1037, 1543, 1039, 1040, 1041, 1042}; // 1#荷重 .. 8#荷重
        for (int j = 0; j < 8; ++j)
            shownJacks[j] = dlg.CurrentPage()->IsDlgButtonChecked(boxes[j]);
        dlg.CurrentPage()->CheckDlgButton(1036, BST_UNCHECKED); // 2#荷重
        dlg.CurrentPage()->CheckDlgButton(1323, BST_UNCHECKED); // 油压
        d.GetDlgItem(IDOK)->Click();
    });
    EXPECT_FALSE(Start({"-report", dir + "/list.txt", out})) << "the run ends without a window";
    EXPECT_EQ(theApp.m_nExitCode, 0);
    EXPECT_EQ(std::vector<int>(shownJacks, shownJacks + 8), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(desktop.shown, QStringList{out});

    const QStringList reports = QDir(out).entryList({"*.docx"}, QDir::Files, QDir::Name);
    ASSERT_EQ(reports.size(), 2) << reports.join(' ').toStdString();
    ASSERT_TRUE(reports[0].startsWith("P-17_") && reports[1].startsWith("P-21_")) << reports.join(' ').toStdString();
    const QStringList later = RecordTableHeads(out + "/" + reports[0]);
    const QStringList first = RecordTableHeads(out + "/" + reports[1]);
    const auto jacks = [](const QStringList& heads) {
        return heads.filter(QStringLiteral("#荷重")).join(' ').toStdString();
    };
    EXPECT_EQ(jacks(first), "1#荷重");
    EXPECT_EQ(jacks(later), "1#荷重 2#荷重");
    for (const QStringList& heads : {first, later}) {
        EXPECT_TRUE(heads.contains(QStringLiteral("观测时间"))) << heads.join('|').toStdString();
        EXPECT_TRUE(heads.filter(QStringLiteral("油压")).isEmpty()) << heads.join('|').toStdString();
    }
}

// A run whose first test is an in-situ test on rock, its output settings confirmed after a visit
// to their 表格部分 page: the rock test's report is titled 原位载荷试验-岩基, and every later one
// keeps the titles of its own type.
TEST_F(ReportModeJourney, ARockTestReportedFirstLeavesTheLaterReportsTheirOwnTitles) {
    const QString dir = ListOfCopies(
        {"vz5a/save_429_rock_in_situ.qel", "vz5a/save_429.qel", "vz6/vz6_501_self_balanced_jacks.qel",
         "vz6/vz6_501_deep_plate.qel"});
    const QString out = dir + "/out";
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    ui.Dialog([](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("表格部分")));
        d.GetDlgItem(IDOK)->Click();
    });
    EXPECT_FALSE(Start({"-report", dir + "/list.txt", out})) << "the run ends without a window";
    EXPECT_EQ(theApp.m_nExitCode, 0);
    const QStringList reports = QDir(out).entryList({"*.docx"}, QDir::Files, QDir::Name);
    ASSERT_EQ(reports.size(), 4) << reports.join(' ').toStdString();
    QStringList got;
    for (const QString& report : reports) {
        docx::PackageReader pkg;
        ASSERT_TRUE(pkg.Open((out + "/" + report).toStdString()));
        QStringList titles;
        for (const docx::BlockInfo& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
            const QString text = QString::fromStdString(b.text).trimmed();
            if (!b.isTable && (text.endsWith(QStringLiteral("汇总表")) || text.endsWith(QStringLiteral("记录表"))))
                titles << text;
        }
        got << report.left(report.indexOf('_')) + ": " + titles.join(" / ");
    }
    EXPECT_EQ(got.join('\n').toStdString(),
              QStringList({"DP-4: 深层平板载荷试验汇总表 / 深层平板载荷试验记录表",
                           "P-17: 单桩竖向抗压静载试验汇总表 / 单桩竖向抗压静载试验记录表",
                           "R-8: 原位载荷试验-岩基汇总表 / 原位载荷试验-岩基记录表",
                           "SB-9: 自平衡静载试验汇总表 / 自平衡静载试验记录表"})
                  .join('\n')
                  .toStdString());
}

// Ctrl+C while the run's output settings are open: the dialog's answer is not acted on, and the
// run ends without writing a report, naming every listed file as not reported.
TEST_F(ReportModeJourney, AnInterruptWhileTheOutputSettingsAreOpenWritesNoReport) {
    const QString dir = ListOfCopies({"vz5a/save_429.qel", "vz6/vz6_501_save.qel"});
    const QString out = dir + "/out";

    QDesktopServices::setUrlHandler("file", &desktop, "open");
    ui.Dialog([](CDialog& d) {
        std::raise(SIGINT);
        d.GetDlgItem(IDOK)->Click();
    });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Start({"-report", dir + "/list.txt", out}));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(theApp.m_nExitCode, 1);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    for (const char* file : {"/save_429.qel", "/vz6_501_save.qel"})
        EXPECT_NE(err.find("run interrupted, not reported: " + dir.toStdString() + file), std::string::npos)
            << err;
    EXPECT_TRUE(desktop.shown.isEmpty()) << "an interrupted run does not show the folder";
}

// A list of a missing file, an empty one, a truncated one, a one-decimal test and a test of
// integer loads, run with somebody at the screen: the run asks its output settings and nothing
// else (no box for a file that does not open, no one-decimal question), names each file it
// could not open on the standard error output, and reports the two tests, the one-decimal test
// with its loads to one decimal.
TEST_F(ReportModeJourney, FilesThatDoNotOpenAndTheOneDecimalTestAskNothing) {
    const QString dir = QFileInfo(Copy("vz6/vz6_501_save.qel")).absolutePath();
    Copy("vz5a/save_429.qel");
    {
        QFile empty(dir + "/empty.qel");
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        QFile whole(Fixture("vz5a/save_429.qel")), cut(dir + "/truncated.qel");
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
        cut.write(whole.readAll().left(300));
    }
    const QStringList unopened{dir + "/missing.qel", dir + "/empty.qel", dir + "/truncated.qel"};
    {
        QFile list(dir + "/list.txt");
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write((QStringList{unopened[0], unopened[1], dir + "/vz6_501_save.qel", unopened[2],
                                dir + "/save_429.qel"}
                        .join('\n') +
                    "\n")
                       .toUtf8());
    }
    const QString out = dir + "/out";
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    ui.Dialog(IDOK); // the run's output settings, and nothing after them
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Start({"-report", dir + "/list.txt", out})) << "the run ends without a window";
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui.Texts(), QStringList{}) << "boxes shown: " << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(platform::ScriptedAnswers::Pending(), 0u) << "the output settings were not asked";
    EXPECT_EQ(theApp.m_nExitCode, 1) << "three listed files got no report";
    for (const QString& file : unopened)
        EXPECT_NE(err.find("cannot be opened, not reported: " + file.toStdString()), std::string::npos) << err;
    EXPECT_EQ(err.find("是否显示一位小数"), std::string::npos) << err;
    EXPECT_EQ(desktop.shown, QStringList{out});

    const QStringList reports = QDir(out).entryList({"*.docx"}, QDir::Files, QDir::Name);
    ASSERT_EQ(reports.size(), 2) << reports.join(' ').toStdString();
    ASSERT_TRUE(reports[0].startsWith("P-17_") && reports[1].startsWith("P-21_")) << reports.join(' ').toStdString();
    // The one-decimal test's (P-21) summary gives its loads with their decimal.
    std::vector<Line> detail, summary;
    QStringList all;
    ReadWord(out + "/" + reports[1], detail, summary, all);
    ASSERT_FALSE(summary.empty());
    for (const Line& level : summary)
        EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d$").match(level.value(1)).hasMatch())
            << level.join('|').toStdString();
}

#include "test_journey_report_mode.moc"

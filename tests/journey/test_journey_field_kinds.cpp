// The field road for the test kinds the plain, two-group and plate journeys leave out: an uplift
// pile and an anchor (upward gauges), a rock foundation set to three decimals, a cyclic horizontal
// test and a vertical test under a DBJ15-60 standard. Each is made with the wizard, run on the
// box simulator to its end, and its tables are compared while it runs, once it has ended, after it
// is saved and opened again, and in the word-processor and spreadsheet reports; the autosave taken
// while it ran is opened as a lost test would be. An uplift pile is stepped through its levels and
// its unloading by the operator.
#include "boxjourney.h"
#include "reportcatcher.h"
#include "reportlines.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "execution/networking.h"
#include "grid/gridctrl.h"
#include "platform/core/clock.h"
#include "platform/ui/dialog.h"
#include "setup/wizard.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTime>
#include <QUrl>
#include <cmath>

namespace {

constexpr double kKindsScale = 1000.0;

struct FieldKind {
    const char* name;
    int type;             // position in the type list of an integer-load test
    int method;           // horizontal: 0 cyclic; -1 none
    const char* standard; // the standard's code on the scheme page; null for the custom standard
    bool threeDecimals;   // the sensor page set to three decimals
    bool upward;          // the box's gauges 1 to 4 mounted the other way round
    const char* unit;     // of the loads in the tables
    const char* gauges;   // head of the gauge columns in the detail table
    const char* averages; // head of their averages
    int decimals;         // of the displacements in the tables
};
void PrintTo(const FieldKind& k, std::ostream* os) {
    *os << k.name;
}

constexpr FieldKind kFieldKinds[] = {
    {"uplift", 1, -1, nullptr, false, true, "kN", "上拔(mm)", "平均上拔(mm)", 2},
    {"anchor", 2, -1, nullptr, false, true, "kN", "上拔(mm)", "平均上拔(mm)", 2},
    {"rock_three_decimals", 9, -1, nullptr, true, false, "kPa", "沉降(mm)", "平均沉降(mm)", 3},
    {"horizontal_cyclic", 10, 0, "JGJ106-2014", false, false, "kN", "下表位移(mm)", "水平位移(下表位移)(mm)",
     2},
    {"dbj_vertical", 0, -1, "DBJ15-60-2008快速", false, false, "kN", "沉降(mm)", "平均沉降(mm)", 2},
};

class FieldKindJourney : public BoxJourney, public ::testing::WithParamInterface<FieldKind> {
protected:
    FieldKindJourney() : BoxJourney(kKindsScale) {}
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        BoxJourney::TearDown();
    }
    // A grid's rows, cells joined by '|'; the interval column's cells as "*" when asked.
    static QString Dump(CGridCtrl* grid, int rows, bool skipInterval = false) {
        QStringList out;
        const int interval = skipInterval ? ColumnOf(grid, QStringLiteral("间隔时间\r\n(min)")) : -1;
        for (int r = 0; r < rows && r < grid->GetRowCount(); ++r) {
            QStringList cells = Row(grid, r);
            if (interval >= 0 && r >= 2)
                cells[interval] = "*";
            out << cells.join('|').replace("\r\n", "/");
        }
        return out.join('\n');
    }
};


int Decimals(const QString& s) {
    const int dot = s.indexOf('.');
    return dot < 0 ? 0 : int(s.size()) - dot - 1;
}

} // namespace

// The field road of each kind: File > New with the kind, its standard and its decimals; started
// with levels advancing by themselves and unloading by the pump. While it runs (under a DBJ15-60
// standard too, whose rows are filtered only at the end), the detail table heads the loads in the
// kind's unit and the gauges and their averages by the kind's words, and gives every reading line
// its gauges and averages in the kind's decimals; the summary lists the finished first level; and
// the autosave file (what a lost test is recovered from) holds each reading once. Once it has ended, saved
// and opened again, the detail table (but the interval column, the time of day while the test's own window
// shows it) and the summary read as right after the end; the word-processor and spreadsheet reports carry the
// reading lines of the view.
TEST_P(FieldKindJourney, RunsToItsReportKeepingEveryReadingHeadAndNumber) {
    const FieldKind& kind = GetParam();
    QStringList boxArgs;
    if (kind.upward)
        for (const char* g : {"1", "2", "3", "4"})
            boxArgs << "--up" << g;
    ASSERT_NO_FATAL_FAILURE(StartBox(boxArgs));
    ASSERT_TRUE(StartNetworked());

    ui.Box(IDYES); // integer loads
    ui.Dialog([&](CDialog& dlg) {
        auto& wizard = static_cast<CWizard&>(dlg);
        CDialog* info = wizard.Page(1);
        info->GetDlgItem(1005)->SetCurSel(kind.type);
        info->SendNotify(1005, CBN_SELCHANGE);
        if (kind.method >= 0) {
            info->GetDlgItem(1609)->SetCurSel(kind.method);
            info->SendNotify(1609, CBN_SELCHANGE);
        }
        info->SetDlgItemText(1001, QString::fromLatin1(kind.name));
        wizard.GetDlgItem(1003)->Click();
        // The scheme: the kind's standard (or the custom one, read every minute), 300 in levels
        // of 100, unloaded in one step held 3 minutes.
        CDialog* scheme = wizard.Page(2);
        CDlgItem* standards = scheme->GetDlgItem(1604);
        int pick = standards->GetCount() - 1;
        if (kind.standard)
            for (int i = 0; i < standards->GetCount(); ++i)
                if (standards->GetLBText(i) == QString::fromUtf8(kind.standard))
                    pick = i;
        standards->SetCurSel(pick);
        scheme->SendNotify(1604, CBN_SELCHANGE);
        scheme->SetDlgItemText(1595, "300");
        scheme->SetDlgItemText(1596, "100");
        scheme->SetDlgItemText(1597, "100");
        scheme->SetDlgItemText(1594, "1");
        if (!kind.standard) {
            for (int id = 1574; id <= 1591; ++id)
                scheme->SetDlgItemText(id, "1");
            scheme->SetDlgItemText(1592, "2");
            scheme->SetDlgItemText(1593, "3");
        }
        wizard.GetDlgItem(1003)->Click();
        if (kind.threeDecimals) {
            CDialog* sensors = wizard.Page(3);
            sensors->GetDlgItem(1350)->SetCurSel(1);
            sensors->SendNotify(1350, CBN_SELCHANGE);
        }
        wizard.GetDlgItem(1004)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_EQ(doc->IsDBJ1560Standard(), kind.standard && QString::fromUtf8(kind.standard).startsWith("DBJ"));
    ASSERT_EQ(doc->IsHorizontalCyclicTest(), kind.method == 0);
    ASSERT_EQ(doc->GetDisplacementDecimals(), kind.decimals);
    ASSERT_TRUE(StartRunAdvancingByItself(true, kind.method != 0));
    if (kind.method == 0) {
        ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
        ui.Box(IDOK);  // the completion message
    }

    // Running, in its second level.
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2 || doc->m_bTestEnded; }, 300000));
    ASSERT_EQ(doc->m_bTestEnded, 0);
    Pump(1500); // the view's one-second refresh
    {
        CGridCtrl* detail = DetailGrid();
        ASSERT_NE(detail, nullptr);
        SCOPED_TRACE(Dump(detail, 14).toStdString());
        EXPECT_EQ(Text(detail, 0, 0), QStringLiteral("控载\r\n(%1)").arg(kind.unit));
        EXPECT_GE(ColumnOf(detail, QString::fromUtf8(kind.gauges)), 0);
        EXPECT_GE(ColumnOf(detail, QString::fromUtf8(kind.averages)), 0);
        const int gauge = ColumnOf(detail, QStringLiteral("表1"), 1);
        ASSERT_GE(gauge, 0);
        // Every reading line with its gauges and its averages, in the kind's decimals.
        const int total = ColumnOf(detail, QStringLiteral("累计"), 1);
        ASSERT_GT(total, gauge);
        int lines = 0;
        for (int r = 2; r < detail->GetRowCount() && !Text(detail, r, gauge).isEmpty(); ++r, ++lines) {
            EXPECT_EQ(Decimals(Text(detail, r, gauge)), kind.decimals) << "line " << r;
            EXPECT_EQ(Decimals(Text(detail, r, total)), kind.decimals) << "line " << r;
        }
        EXPECT_GE(lines, 4);
        // The finished first level in the summary.
        CGridCtrl* summary = SummaryGrid();
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(Text(summary, 0, 1), QStringLiteral("荷载(%1)").arg(kind.unit));
        int first = 2; // under the heads (three rows of them in a cyclic test)
        while (first < summary->GetRowCount() && Text(summary, first, 0) != "1")
            ++first;
        EXPECT_EQ(Text(summary, first, 1), "100") << Dump(summary, 5).toStdString();
        EXPECT_EQ(Decimals(Text(summary, first, 5)), kind.decimals) << Dump(summary, 5).toStdString();
    }
    // What a lost test would be recovered from, as it is now.
    const QString running = QDir(Home()).filePath("running.org");
    {
        auto lock = doc->m_TestData.Lock(); // not while the test writes it
        ASSERT_TRUE(QFile::copy(QString::fromStdString(CFileORG::AutosavePath(kind.name)), running));
    }

    ASSERT_TRUE(RunUntil([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 600000))
        << "rows " << doc->m_TestData.m_vData.size();
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000))
        << ui.Texts().join(" | ").toStdString();
    Pump(1500);
    const QString endedDetail = Dump(DetailGrid(), DetailGrid()->GetRowCount(), true),
                  endedSummary = Dump(SummaryGrid(), SummaryGrid()->GetRowCount());
    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_bDBJFiltered ? doc->m_TestData.m_vAllData : doc->m_TestData.m_vData;
    }

    // Saved, closed and opened again.
    const QString path = QDir(Home()).filePath(QString::fromLatin1(kind.name) + ".QEL");
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 5000)) << ui.Texts().join(" | ").toStdString();
    ui.Path(path);
    if (kind.method == 0)
        ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), nullptr);
    EXPECT_EQ(Dump(DetailGrid(), DetailGrid()->GetRowCount(), true).toStdString(), endedDetail.toStdString());
    EXPECT_EQ(Dump(SummaryGrid(), SummaryGrid()->GetRowCount()).toStdString(), endedSummary.toStdString());

    // The reports carry the view's reading lines (the control load merged per level in them, so
    // from the time on; "0" for the view's 0.00 of a first change). A cyclic test's reports give
    // a line per cycle instead.
    ReportCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    ASSERT_TRUE(Command(cmd::ID_EXPORT_WORD));
    ASSERT_TRUE(Command(cmd::ID_EXPORT_EXCEL));
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_FALSE(desktop.docx.isEmpty());
    ASSERT_FALSE(desktop.xlsx.isEmpty());
    if (kind.method != 0) {
        std::vector<QStringList> view;
        for (int r = 2; r < DetailGrid()->GetRowCount(); ++r)
            if (IsTime(Text(DetailGrid(), r, 1)))
                view.push_back(Row(DetailGrid(), r));
        ASSERT_GT(view.size(), 8u);
        for (const bool word : {true, false}) {
            SCOPED_TRACE(word ? "word-processor report" : "spreadsheet report");
            std::vector<Line> report, levels;
            QStringList all;
            if (word)
                ReadWord(desktop.docx, report, levels, all);
            else
                ReadSheet(desktop.xlsx, report, levels, all);
            ASSERT_EQ(report.size(), view.size());
            for (size_t i = 0; i < view.size(); ++i) {
                ASSERT_EQ(report[i].size(), view[i].size()) << "line " << i;
                for (int c = 1; c < view[i].size(); ++c) {
                    const QString& v = view[i][c];
                    const QString& d = report[i][c];
                    EXPECT_TRUE(v == d || (v == "0.00" && d == "0"))
                        << "line " << i << " column " << c << ": view " << v.toStdString() << ", report "
                        << d.toStdString();
                }
            }
        }
    }
    if (kind.method == 0) {
        // The cycles of every level, as the readings of this run show them: a load above every
        // earlier one opens a level, each rise of the load from below is one loading of it. The
        // screen's cycle table, the word-processor report and the workbook state the same.
        QStringList want;
        float level = 0.0f;
        for (size_t i = 0; i < rows.size(); ++i) {
            const float load = rows[i].m_fControlLoad;
            if (load <= 0.1f)
                continue;
            if (want.isEmpty() || load > level + 0.1f) {
                level = load;
                want << "0";
            }
            if (i == 0 || rows[i - 1].m_fControlLoad <= 0.1f || load > rows[i - 1].m_fControlLoad + 0.1f)
                want.back() = QString::number(want.back().toInt() + 1);
        }
        ASSERT_GE(want.size(), 2);
        QStringList screen;
        for (int r = 3; r < SummaryGrid()->GetRowCount(); ++r)
            screen << Text(SummaryGrid(), r, 4);
        EXPECT_EQ(screen.join(' ').toStdString(), want.join(' ').toStdString()) << "screen";
        for (const bool word : {true, false}) {
            std::vector<Line> readings, levels;
            QStringList all;
            if (word)
                ReadWord(desktop.docx, readings, levels, all);
            else
                ReadSheet(desktop.xlsx, readings, levels, all);
            QStringList cycles;
            for (const Line& l : levels)
                cycles << (l.size() > 4 ? l[4] : QString());
            EXPECT_EQ(cycles.join(' ').toStdString(), want.join(' ').toStdString())
                << (word ? "word-processor report" : "spreadsheet report");
        }
    }
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 5000)) << ui.Texts().join(" | ").toStdString();

    // The autosave taken while the test ran holds each of the readings it had once, in order,
    // as the test recorded them.
    ui.Path(running);
    if (kind.method == 0)
        ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN)) << ui.Texts().join(" | ").toStdString();
    ASSERT_NE(ActiveDoc(), nullptr);
    RowVector saved;
    {
        const CTestData& rec = ActiveDoc()->m_TestData;
        saved = rec.m_bDBJFiltered ? rec.m_vAllData : rec.m_vData;
    }
    ASSERT_GE(saved.size(), 5u);
    ASSERT_LE(saved.size(), rows.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(saved[i].m_strTime.substr(saved[i].m_strTime.size() - 8),
                  rows[i].m_strTime.substr(rows[i].m_strTime.size() - 8))
            << "reading " << i;
        EXPECT_EQ(saved[i].m_fControlLoad, rows[i].m_fControlLoad) << "reading " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FieldKindJourney, ::testing::ValuesIn(kFieldKinds),
                         [](const ::testing::TestParamInfo<FieldKind>& info) {
                             return std::string(info.param.name);
                         });


namespace {


class SteppedUpliftJourney : public FieldKindJourney {};

} // namespace

// An uplift pile that the field engineer steps through by hand with 下级荷载: in the hold of the
// first level (after its question), on the first unloading step (at once, without a question) and
// on the last one (the message that it is the last level, and the step is held on to its end). The
// test loads 100 and 200, unloads through 100 and 0 with the first step cut short and the last held
// its time; once it has ended, saved and opened again, its detail table (but the interval column)
// and its summary read as right after the end.
TEST_F(SteppedUpliftJourney, NextLevelInTheHoldAndOnEachUnloadingStepKeepsEveryReading) {
    constexpr unsigned ID_NEXT_LEVEL = 32854;
    ASSERT_NO_FATAL_FAILURE(StartBox({"--up", "1", "--up", "2", "--up", "3", "--up", "4"}));
    ASSERT_TRUE(StartNetworked());
    ui.Box(IDYES); // integer loads
    ui.Dialog([](CDialog& dlg) {
        auto& wizard = static_cast<CWizard&>(dlg);
        CDialog* info = wizard.Page(1);
        info->GetDlgItem(1005)->SetCurSel(1); // 单桩竖向抗拔
        info->SendNotify(1005, CBN_SELCHANGE);
        info->SetDlgItemText(1001, "stepped");
        wizard.GetDlgItem(1003)->Click();
        // The custom standard up to 200 in levels of 100, read every minute, unloaded in two
        // steps of 10 minutes each.
        CDialog* scheme = wizard.Page(2);
        CDlgItem* standards = scheme->GetDlgItem(1604);
        standards->SetCurSel(standards->GetCount() - 1);
        scheme->SendNotify(1604, CBN_SELCHANGE);
        scheme->SetDlgItemText(1595, "200");
        scheme->SetDlgItemText(1596, "100");
        scheme->SetDlgItemText(1597, "100");
        scheme->SetDlgItemText(1594, "2");
        for (int id = 1574; id <= 1591; ++id)
            scheme->SetDlgItemText(id, "1");
        scheme->SetDlgItemText(1592, "10");
        scheme->SetDlgItemText(1593, "10");
        wizard.GetDlgItem(1004)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    auto steps = [doc] {
        auto lock = doc->m_TestData.Lock();
        return StepsOf(doc->m_TestData.m_vData);
    };
    auto describe = [&] {
        std::string out;
        for (const Step& s : steps())
            out += std::to_string(int(s.load)) + ":" + std::to_string(s.Span()) + " ";
        return out + "| " + ui.Texts().join(" | ").toStdString();
    };
    auto onStep = [&](size_t index, float load) {
        const auto s = steps();
        return s.size() == index + 1 && s.back().load == load && s.back().Span() >= 2.0;
    };

    // In the hold of the first level.
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 2; }, 60000));
    ui.Box(IDOK); // 确定要进入下级荷载？
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    EXPECT_TRUE(ui.Texts().contains(QStringLiteral("确定要进入下级荷载？"))) << ui.Texts().join(" | ").toStdString();
    ui.Dialog([](CDialog& dlg) { // unloading by the pump
        dlg.CheckRadioButton(1007, 1008, 1008);
        dlg.GetDlgItem(IDOK)->Click();
    });
    // On the first unloading step, then on the last.
    ASSERT_TRUE(RunUntil([&] { return onStep(2, 100.0f) || doc->m_bTestEnded; }, 40000)) << describe();
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    ASSERT_TRUE(RunUntil([&] { return onStep(3, 0.0f) || doc->m_bTestEnded; }, 60000)) << describe();
    ui.Box(IDOK); // 这是最后一级
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().contains(QStringLiteral("这是最后一级")); }, 10000))
        << ui.Texts().join(" | ").toStdString();
    ui.Box(IDOK); // the completion message
    ASSERT_TRUE(RunUntil([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 120000));
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000))
        << ui.Texts().join(" | ").toStdString();

    const std::vector<Step> ran = steps();
    ASSERT_EQ(ran.size(), 4u) << describe();
    const float loads[] = {100, 200, 100, 0};
    for (size_t i = 0; i < ran.size(); ++i)
        EXPECT_EQ(ran[i].load, loads[i]) << "level " << i;
    EXPECT_LT(ran[0].Span(), 5.0) << "the first level was cut short, " << describe();
    EXPECT_LT(ran[2].Span(), 9.0) << "the first unloading step was cut short, " << describe();
    EXPECT_GE(ran[3].Span(), 9.0) << "the last step was held on";

    Pump(1500);
    const QString endedDetail = Dump(DetailGrid(), DetailGrid()->GetRowCount(), true),
                  endedSummary = Dump(SummaryGrid(), SummaryGrid()->GetRowCount());
    EXPECT_EQ(SummaryGrid()->GetItemText(5, 1), "0") << endedSummary.toStdString();
    const QString path = QDir(Home()).filePath("stepped.QEL");
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(path));
    EXPECT_EQ(Dump(DetailGrid(), DetailGrid()->GetRowCount(), true).toStdString(), endedDetail.toStdString());
    EXPECT_EQ(Dump(SummaryGrid(), SummaryGrid()->GetRowCount()).toStdString(), endedSummary.toStdString());
}

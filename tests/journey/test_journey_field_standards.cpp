// The field road of the foundation tests under their own standards: shallow and deep plates, an
// anchor, a rock foundation and a composite foundation made with the wizard (integer loads, and a
// rock foundation and a plate with one decimal and their own standard lists), the type's standard
// chosen, run on the box simulator to their end.
#include "boxjourney.h"
#include "reportcatcher.h"
#include "reportlines.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "setup/wizard.h"

#include <QDesktopServices>
#include <QDir>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace {

constexpr double kStandardsScale = 2400.0;

struct StandardCase {
    const char* name;
    int type; // position in the test's type list
    const char* standard;
    bool fast;               // a fixed-duration (fast) method
    const char* area;        // the plate area typed, m² (a test in kPa); null for a test in kN
    const char* shown;       // the scheme page's loading intervals and last hold once the standard is chosen
    bool oneDecimal = false; // a one-decimal test (its own type list and standards)
};
void PrintTo(const StandardCase& k, std::ostream* os) {
    *os << k.name;
}

constexpr StandardCase kStandardCases[] = {
    {"plate_gb50007", 5, "GB50007-2011", false, "0.5", "10,10,10,15,15,30,30,30,30 120"},
    {"deep_tb10018", 6, "TB10018-2018快速", true, "0.5", "15,15,15,15,15,15,15,15,15 180"},
    {"anchor_gb50086", 2, "GB50086-2015单循环验收", true, nullptr, "1,2,2,2,2,2,2,2,2 1"},
    {"rock_gb50007", 9, "GB50007-2011", false, "0.5", "10,10,10,10,10,10,10,10,10 30"},
    {"composite_jgj79", 4, "JGJ79-2012", false, "0.5", "30,30,30,30,30,30,30,30,30 180"},
    {"rock_one_decimal", 7, "GB50007-2011", false, "0.5", "10,10,10,10,10,10,10,10,10 30", true},
    {"plate_one_decimal", 5, "GB50007-2011(150判稳)", false, "0.5", "10,10,10,15,15,30,30,30,30 180", true},
};

class StandardJourney : public BoxJourney, public ::testing::WithParamInterface<StandardCase> {
protected:
    StandardJourney() : BoxJourney(kStandardsScale) {}
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        BoxJourney::TearDown();
    }
};

} // namespace

// A foundation test run under its type's own standard: File > New with the type, the plate area
// (the loads typed in kPa on a plate, composite or rock test), the standard chosen on the scheme
// page (which then shows the standard's reading intervals and holds), 300 in levels of 100,
// unloaded in one step; started with the levels advancing by themselves. Every loading level
// takes its readings at the standard's intervals from its minute-0 reading and ends as the
// standard says: after the maintaining time under a fixed-duration method, otherwise at a
// scheduled reading with 8 readings or more once the settlement between the averages two
// readings apart has stayed under the standard's limit the standard's number of times. The
// unloading to zero is held the standard's last hold. The summary gives the loads in the test's
// unit (with one decimal in a one-decimal test), as the saved file opened again and the
// word-processor report do.
TEST_P(StandardJourney, LevelsFollowTheChosenStandardsReadingsAndStabilityRule) {
    const StandardCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartBox(
        c.type == 2 ? QStringList{"--up", "1", "--up", "2", "--up", "3", "--up", "4"} : QStringList{}));
    ASSERT_TRUE(StartNetworked());
    ui.Box(c.oneDecimal ? IDNO : IDYES); // integer loads?
    QString shown;
    ui.Dialog([&](CDialog& dlg) {
        auto& wizard = static_cast<CWizard&>(dlg);
        CDialog* info = wizard.Page(1);
        info->GetDlgItem(1005)->SetCurSel(c.type);
        info->SendNotify(1005, CBN_SELCHANGE);
        info->SetDlgItemText(1001, QString::fromLatin1(c.name));
        if (c.area)
            info->SetDlgItemText(1013, QString::fromLatin1(c.area));
        wizard.GetDlgItem(1003)->Click();
        CDialog* scheme = wizard.Page(2);
        CDlgItem* standards = scheme->GetDlgItem(1604);
        for (int i = 0; i < standards->GetCount(); ++i)
            if (standards->GetLBText(i) == QString::fromUtf8(c.standard))
                standards->SetCurSel(i);
        scheme->SendNotify(1604, CBN_SELCHANGE);
        scheme->SetDlgItemText(1595, "300");
        scheme->SetDlgItemText(1596, "100");
        scheme->SetDlgItemText(1597, "100");
        scheme->SetDlgItemText(1594, "1");
        QStringList loading;
        for (int id = 1574; id <= 1582; ++id)
            loading << scheme->GetDlgItemText(id);
        shown = loading.join(',') + " " + scheme->GetDlgItemText(1593);
        wizard.GetDlgItem(1004)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(shown.toStdString(), c.shown) << "the standard's intervals and last hold on the scheme page";
    const CDataSetDlg& set = doc->m_DataSetDlg;
    EXPECT_EQ(set.m_nFastLoad, c.fast ? 1 : 0);
    const float area = c.area ? QString::fromLatin1(c.area).toFloat() : 1.0f;
    EXPECT_EQ(doc->m_InitSetDlg.m_nKp, c.area ? 1 : 0);
    ASSERT_TRUE(StartRunAdvancingByItself(true, true));
    ASSERT_TRUE(RunUntil([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 800000));
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000))
        << ui.Texts().join(" | ").toStdString();
    Pump(1500);

    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    const std::vector<Step> steps = StepsOf(rows);
    SCOPED_TRACE(
        std::accumulate(steps.begin(), steps.end(), std::string(), [](std::string s, const Step& st) {
            return s + std::to_string(int(st.load)) + ": " + st.times.join(' ').toStdString() + "\n";
        }));
    ASSERT_EQ(steps.size(), 4u);
    for (size_t k = 0; k < 3; ++k) {
        const Step& st = steps[k];
        EXPECT_FLOAT_EQ(st.load, (k + 1) * 100 * area) << "level " << k;
        // From the minute-0 reading (the first level's first row is the reading at the start).
        const size_t first = k == 0 ? 1 : 0;
        ASSERT_GT(st.minutes.size(), first + 1);
        double due = st.minutes[first];
        for (size_t i = first + 1; i < st.minutes.size(); ++i) {
            const bool closing = c.fast && i + 1 == st.minutes.size();
            if (!closing)
                due += set.m_nLoadTime[std::min<size_t>(i - first - 1, 8)];
            EXPECT_NEAR(st.minutes[i], closing ? st.minutes[first] + set.m_nMaintainTime : due, 0.6)
                << "level " << k << " reading " << i;
        }
        if (c.fast)
            continue;
        // Stable at its last reading and not before: the averages of the level's scheduled
        // readings (the first level's reading at the start is none) at positions 3 and 5 on, taken
        // two apart.
        auto stableAt = [&](size_t last) {
            std::vector<float> averages;
            for (size_t p = 0; first + p <= last; ++p)
                if (p == 3 || p >= 5)
                    averages.push_back(st.average[first + p]);
            int count = 0;
            for (size_t m = 2; m < averages.size() && count < set.m_nDecideTime; ++m)
                count = std::fabs(averages[m] - averages[m - 2]) < set.m_fStopSubside ? count + 1 : 0;
            return last + 1 - first >= 8 && averages.size() >= 3 && count >= set.m_nDecideTime;
        };
        EXPECT_TRUE(stableAt(st.average.size() - 1)) << "level " << k;
        for (size_t last = first; last + 1 < st.average.size(); ++last)
            EXPECT_FALSE(stableAt(last)) << "level " << k << " was stable at its reading " << last;
    }
    EXPECT_FLOAT_EQ(steps[3].load, 0.0f);
    EXPECT_NEAR(steps[3].minutes.back() - steps[3].minutes.front(), set.m_nLastTime, 0.6) << "the last hold";

    // The summary in the test's unit, after the end, reopened and in the word-processor report.
    const QString unit = c.area ? "kPa" : "kN";
    ASSERT_EQ(Text(SummaryGrid(), 0, 1), QStringLiteral("荷载(%1)").arg(unit));
    std::vector<QStringList> summary;
    for (int r = 2; r < 6; ++r)
        summary.push_back(Row(SummaryGrid(), r));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(summary[size_t(k)][1],
                  QString::number(k < 3 ? (k + 1) * 100 : 0) + (c.oneDecimal ? ".0" : ""))
            << "level " << k;
    const QString path = QDir(Home()).filePath(QString::fromLatin1(c.name) + ".QEL");
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(path));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Row(SummaryGrid(), 2 + k), summary[size_t(k)]) << "reopened, level " << k;
    ReportCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    if (c.oneDecimal)
        ui.Box(IDYES); // 是否显示一位小数?
    ASSERT_TRUE(Command(cmd::ID_EXPORT_WORD));
    QDesktopServices::unsetUrlHandler("file");
    std::vector<Line> detail, levels;
    QStringList all;
    ReadWord(desktop.docx, detail, levels, all);
    ASSERT_EQ(levels.size(), 4u) << all.join('|').toStdString();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(levels[size_t(k)].mid(0, 6), summary[size_t(k)].mid(0, 6)) << "word report, level " << k;
    EXPECT_TRUE(all.contains(QStringLiteral("荷载(%1)").arg(unit))) << all.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Standards, StandardJourney, ::testing::ValuesIn(kStandardCases),
                         [](const ::testing::TestParamInfo<StandardCase>& info) {
                             return std::string(info.param.name);
                         });

// The jacks ticked on the standard-equation page of a test read from a VZ6 file are the jacks
// that file gives a coefficient, whatever the test opened before left in the settings file.
#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "platform/ui/messagebox.h"
#include "setup/conversionc4dlg.h"
#include "setup/conversiondlg.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

std::string Fixture(const char* name) {
    return std::string(QEL_FIXTURES_DIR) + "/vz6/" + name;
}

// The boxes of the eight jacks as the standard-equation tab of the load conversion shows them.
std::vector<int> TickedJacks(CConversionDlg& conv) {
    std::vector<int> ticked;
    platform::ScriptedAnswers::Reset();
    platform::ScriptedAnswers::Push([&ticked](CDialog& d) {
        auto& dlg = static_cast<CConversionDlg&>(d);
        dlg.GetDlgItem(1071)->SetCurSel(2);
        dlg.SendNotify(1071, TCN_SELCHANGE);
        CConversionC4Dlg* page = dlg.EquationPage();
        EXPECT_TRUE(page && page->IsWindowVisible());
        for (int i = 0; page && i < 8; ++i)
            if (page->IsDlgButtonChecked(CConversionC4Dlg::kCheckIds[i]) == BST_CHECKED)
                ticked.push_back(i + 1);
        dlg.SendNotify(IDCANCEL, BN_CLICKED);
    });
    conv.DoModal();
    return ticked;
}

} // namespace

TEST(JackMarks, EquationPageTicksTheJacksOfTheFileReadNotThoseOfTheTestBefore) {
    QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
    {
        CQEL_VZIVDoc first;
        ASSERT_TRUE(first.OnOpenDocument(Fixture("vz6_501_two_jacks.qel")));
        EXPECT_EQ(TickedJacks(first.m_DataSetDlg.m_ConversionDlg), (std::vector<int>{1, 2}));
        first.SaveSettings(); // as a closing document keeps its settings for the next one
    }
    CQEL_VZIVDoc next; // starts from the settings the first test left
    ASSERT_EQ(next.m_DataSetDlg.m_ConversionDlg.m_bDlg4Check[1], 1);
    ASSERT_TRUE(next.OnOpenDocument(Fixture("vz6_501_save.qel")));
    EXPECT_EQ(TickedJacks(next.m_DataSetDlg.m_ConversionDlg), std::vector<int>{1});
    QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
}

// A horizontal test by the cyclic method saved in the autosave layout (two cycles at 40 kN, one
// at 80 kN, readings from 09:00 to 09:22): its levels last as long as their readings span, the
// cycle rows sum them (40 kN: 4 + 2 + 4 + 2 = 12 min, 80 kN: 4 + 2 + 4 = 10 min, 22 min in all),
// and the detail marks count the minutes within each hold.
TEST(CyclicAutosave, LevelsLastWhatTheirReadingsSpan) {
    docui::ShellHooks().userLevel = [] { return 2; }; // a user allowed to open autosaves
    struct Restore {
        ~Restore() { docui::ShellHooks() = {}; }
    } restore;
    CQEL_VZIVDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(std::string(QEL_FIXTURES_DIR) + "/vz5a/auto_230_cyclic.org"));
    ASSERT_TRUE(doc.IsHorizontalCyclicTest());
    const CTestData& rec = doc.m_TestData;
    std::vector<int> levels;
    for (const Ztable_Struct& z : rec.m_vZtable)
        levels.push_back(z.m_nLevelMinutes);
    EXPECT_EQ(levels, (std::vector<int>{4, 2, 4, 2, 4, 2, 4}));
    ASSERT_EQ(rec.m_vCZtable.size(), 2u);
    EXPECT_EQ(rec.m_vCZtable[0].m_nMinutes, 12);
    EXPECT_EQ(rec.m_vCZtable[1].m_nMinutes, 10);
    EXPECT_EQ(rec.m_vCZtable[1].m_nTotalMinutes, 22);
    ASSERT_GE(rec.m_vMinute.size(), 14u);
    EXPECT_EQ((std::vector<int>(rec.m_vMinute.begin(), rec.m_vMinute.begin() + 4)), (std::vector<int>{0, 4, 0, 2}));
}

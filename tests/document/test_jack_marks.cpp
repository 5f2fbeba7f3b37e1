// The jacks ticked on the standard-equation page of a test read from a VZ6 file are the jacks
// that file gives a coefficient, whatever the test opened before left in the settings file.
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

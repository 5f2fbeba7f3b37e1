// The manual-record road: 手动记录 opens the new-test wizard, the test is set up as a field
// engineer sets it up, and 开始生成 (the Edit menu or the detail table's right-click menu) fills
// the recording sheet, which is then an ordinary recorded test to save, close and open again.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "execution/recordsheet.h"
#include "grid/gridctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "setup/wizard.h"
#include "view/qel_vzivview.h"

#include <QFileInfo>
#include <QPoint>

namespace {

constexpr unsigned ID_START_GENERATE = 32977;

class ManualRecordJourney : public Journey {
protected:
    void TearDown() override {
        view::GetPopupHooks().track = nullptr;
        runctl::SetSheetSeed(std::nullopt);
        Journey::TearDown();
    }
    // 手动记录 with integer loads, the wizard finished on its scheme page after `onScheme`.
    template <class F> void NewManualRecord(F onScheme) {
        ui.Box(IDYES); // "荷载值是否显示整数?"
        ui.Dialog([onScheme](CDialog& dlg) mutable {
            auto& wizard = static_cast<CWizard&>(dlg);
            wizard.GetDlgItem(1003)->Click(); // 下一步: the loading scheme
            onScheme(*wizard.Page(2));
            wizard.GetDlgItem(1004)->Click(); // 完成
        });
        ASSERT_TRUE(Command(cmd::ID_MANUAL_RECORD));
        ASSERT_NE(ActiveDoc(), nullptr) << ui.Texts().join(" | ").toStdString();
        ASSERT_TRUE(ActiveDoc()->m_bManualRecordDoc);
    }
    // The loads of the summary rows as the table shows them.
    QStringList SummaryLoads() {
        QStringList loads;
        CGridCtrl* g = SummaryGrid();
        for (int r = 2; g && r < g->GetRowCount(); ++r)
            loads << Text(g, r, 1);
        return loads;
    }
};

} // namespace

// The detail table's right-click menu offers 开始生成 on an empty manual record, and choosing it
// fills the sheet exactly as the Edit menu's command does: the command is then greyed in both.
TEST_F(ManualRecordJourney, RightClickMenuGeneratesTheSheet) {
    ASSERT_TRUE(Start());
    ASSERT_NO_FATAL_FAILURE(NewManualRecord([](CDialog&) {}));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(IsEnabled(ID_START_GENERATE));
    runctl::SetSheetSeed(7u);

    bool offered = false;
    view::GetPopupHooks().track = [&](platform::CMenu& menu, QPoint) -> unsigned {
        offered = !(menu.GetMenuState(ID_START_GENERATE, platform::mf::ByCommand) & platform::mf::Grayed);
        return ID_START_GENERATE;
    };
    ActiveView()->OnGridPopupMenu(QPoint(20, 20));
    EXPECT_TRUE(offered);
    ASSERT_FALSE(doc->m_TestData.m_vData.empty()) << "the chosen 开始生成 generated nothing";
    EXPECT_EQ(DetailGrid()->GetRowCount(), int(doc->m_TestData.m_vData.size()) + 2);
    EXPECT_FALSE(IsEnabled(ID_START_GENERATE));
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_SAVE));

    offered = true;
    ActiveView()->OnGridPopupMenu(QPoint(20, 20));
    EXPECT_FALSE(offered) << "a generated sheet offers no second generation";
}

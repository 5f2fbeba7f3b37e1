// Undo of the view's curve changes: the marks of the first curve and the axis dialog.
#include "../common/scripted.h"
#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "platform/ui/command.h"
#include "view/qel_vzivview.h"
#include "view/viewlayout.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A recorded compression test of three levels on two gauges, its view, and the undo hooks.
class CurveUndo : public ::testing::Test {
protected:
    void SetUp() override {
        doc = std::make_unique<CQEL_VZIVDoc>();
        doc->m_bAnalysisDoc = 1;
        CTestData& r = doc->m_TestData;
        for (int i = 0; i < 20; ++i)
            r.m_nLoadTime[i] = r.m_nMaxLevelTime[i] = r.m_nUnloadTime[i] = 15;
        for (int ch = 0; ch < 2; ++ch) {
            doc->m_SensorSetDlg.m_bChannel[ch] = 1;
            doc->m_SensorSetDlg.m_nDirection[ch] = 1;
            r.m_bChannelUsed[ch] = true;
            r.m_cChannelCode[ch] = '2';
            r.m_cChannelFlag[ch] = 'T';
        }
        int minute = 0;
        for (float load : {100.0f, 100.0f, 200.0f, 200.0f, 300.0f, 300.0f}) {
            Data_Struct row;
            row.m_fControlLoad = row.m_fLoad = load;
            row.m_strTime = QString::asprintf("2021-03-05 08:%02d:00", minute += 15).toStdString();
            row.m_fDisp[0] = row.m_fDisp[1] = load / 100.0f;
            r.m_vData.push_back(row);
        }
        r.RebuildTables();
        v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->resize(1200, 700);
        v->OnInitialUpdate();
        view::InstallLayoutHooks();
        view::GetEditHooks().saveUndo = [](CQEL_VZIVDoc& d, int kind) { return d.SaveUndo(kind); };
    }
    void TearDown() override {
        v.reset();
        view::GetEditHooks().saveUndo = nullptr;
        docui::ViewHooks() = {};
        docui::CurveHooks() = {};
    }
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> v;
};

} // namespace

// Each mark added on the first curve takes an undo snapshot; undo gives the curve its earlier
// marks back, labels included.
TEST_F(CurveUndo, UndoingAMarkGivesTheFirstCurveItsEarlierMarks) {
    CGraph* g = v->m_Graph[0];
    g->m_fYMax = 10.0f;
    auto mark = [&](const char* disp, const char* text) {
        ScriptedUi ui;
        ui.Dialog([disp, text](CDialog& d) {
            d.GetDlgItem(1009)->Click(); // by settlement
            d.SetDlgItemText(1005, disp);
            d.SetDlgItemText(1006, text);
            d.GetDlgItem(IDOK)->Click();
        });
        g->OnMark();
    };
    mark("1.5", "A");
    mark("2.5", "B");
    ASSERT_EQ(g->m_Marks.size(), 2u);
    ASSERT_EQ(doc->m_Undo.m_Mark.size(), 2u);

    doc->OnEditUndo();
    ASSERT_EQ(g->m_Marks.size(), 1u);
    EXPECT_FLOAT_EQ(g->m_Marks[0].fDisp, 1.5f);
    EXPECT_EQ(g->m_Marks[0].strText, "A");
    doc->OnEditUndo();
    EXPECT_TRUE(g->m_Marks.empty());
    EXPECT_TRUE(doc->m_Undo.m_Order.empty());
}

// The axis dialog in a reversed view: the snapshot holds the axes from before the dialog, so
// undo restores them; a view that is not reversed takes no snapshot of its own; Cancel none.
TEST_F(CurveUndo, AxisDialogOfAReversedViewUndoesToTheOldAxes) {
    const struct {
        const char* name;
        bool reversed;
        int button;
        const char* yShown; // the y maximum typed, as the dialog shows it
        float yStored;      // and as the curve keeps it
    } cases[] = {
        {"reversed", true, IDOK, "-30", 30.0f},
        {"not reversed", false, IDOK, "30", 30.0f},
        {"cancelled", true, IDCANCEL, "-30", 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc->m_Undo = {};
        v->m_bReversed = c.reversed ? 1 : 0;
        v->SelectCurveTab(0);
        for (CGraph* g : v->m_Graph) {
            g->m_fXMax = 400.0f;
            g->m_fYMax = 20.0f;
            g->m_fYMin = 0.0f;
            g->m_fXDataMax = 300.0f;
            g->m_fYDataMax = 3.0f;
            g->m_fYDataMin = 0.0f;
        }
        ScriptedUi ui;
        ui.Dialog([&c](CDialog& dlg) {
            dlg.GetDlgItem(1271)->Click(); // user-defined
            dlg.SetDlgItemText(1199, "500");
            dlg.SetDlgItemText(1202, c.yShown);
            dlg.GetDlgItem(c.button)->Click();
        });
        EXPECT_TRUE(platform::RouteCommand(platform::CCmdChain::Single(v.get()), 32996));
        const bool applied = c.button == IDOK;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(v->m_Graph[i]->m_fYMax, c.yStored) << i;

        const bool snapshot = c.reversed && applied;
        EXPECT_EQ(doc->m_Undo.m_Graph.size(), snapshot ? 1u : 0u);
        doc->OnEditUndo();
        if (!snapshot)
            continue;
        EXPECT_TRUE(doc->m_Undo.m_Order.empty());
        EXPECT_FLOAT_EQ(v->m_Graph[0]->m_fXMax, 400.0f) << "the old axes, not the dialog's";
        for (int i = 0; i < 6; ++i)
            EXPECT_FLOAT_EQ(v->m_Graph[i]->m_fYMax, 20.0f) << i;
    }
}

// The commands of a field test's window across the states of its run: what is offered once the
// operator has stopped the test, and what the box still does for it.
#include "boxjourney.h"

#include "execution/rundialogs.h"
#include "graph/graph.h"
#include "platform/ui/menu.h"

namespace {
constexpr unsigned ID_STOP_TEST = 32853, ID_START_TEST = 32887, ID_PAUSE_TEST = 32851, ID_NEXT_LEVEL = 32854,
                   ID_SET_NEXT_LOAD = 32858, ID_DETECT = 32856;

class FieldStatesJourney : public BoxJourney {
protected:
    FieldStatesJourney() : BoxJourney(60.0) {}
    // A run of ten levels on the box, taking its readings at its first level.
    CQEL_VZIVDoc* RunningTest() {
        StartBox({});
        if (!StartNetworked())
            return nullptr;
        CQEL_VZIVDoc* doc = StartCustomRun("P1", "1000", "10", "1", "2", false);
        return doc && RunUntil([&] { return RowsOf(doc) >= 4; }, 60000) ? doc : nullptr;
    }
    // 侦测 answered by the box: the gauges' dialog, or the failure message.
    bool DetectShowsTheGauges() {
        bool shown = false;
        ui.Dialog([&](CDialog& dlg) {
            shown = dlg.GetTemplateId() == CSenseResult::IDD;
            dlg.GetDlgItem(IDOK)->Click();
        });
        const int boxes = int(ui.Texts().size());
        if (!Command(ID_DETECT))
            return false;
        EXPECT_EQ(ui.Texts().size(), boxes) << ui.Texts().join(" | ").toStdString();
        return shown;
    }
};
} // namespace

// The operator stops a test in its first level: its window offers neither going on nor a next
// level (the next-level load would go to a test that reads no more), and the box, still
// networked, answers its gauge detection as it did while the test ran.
TEST_F(FieldStatesJourney, AStoppedTestOffersNoNextLevelAndItsBoxStillAnswersDetection) {
    CQEL_VZIVDoc* doc = RunningTest();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(IsEnabled(ID_SET_NEXT_LOAD));
    EXPECT_TRUE(DetectShowsTheGauges()) << "while the test runs";

    ui.Box(IDYES); // 确定要结束实验吗?
    ui.Box(IDOK);  // 实验已成功停止!
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 20000));
    const int rows = RowsOf(doc);
    for (unsigned id : {ID_START_TEST, ID_PAUSE_TEST, ID_STOP_TEST, ID_NEXT_LEVEL, ID_SET_NEXT_LOAD})
        EXPECT_FALSE(IsEnabled(id)) << id;
    EXPECT_TRUE(IsEnabled(ID_DETECT));
    EXPECT_TRUE(DetectShowsTheGauges()) << "after the stop";
    EXPECT_EQ(RowsOf(doc), rows);
}

// While a test records, the pop-up menu of its Q-s and s-lgt curves offers none of the edits of
// its readings (inverting or shifting the curve, and a picked point's level, reading or load):
// the readings still to come would not follow them, as the menu bar and the table's pop-up menu
// grey the same edits. The marks stay; a recorded test's curves offer the edits.
TEST_F(FieldStatesJourney, ARunningTestsCurveMenuOffersNoEditOfItsReadings) {
    CQEL_VZIVDoc* doc = RunningTest();
    ASSERT_NE(doc, nullptr);
    const auto greyed = [](CGraph* curve, unsigned id) {
        platform::CMenu menu = curve->BuildContextMenu(curve);
        EXPECT_TRUE(menu.IsValid());
        const bool grey = (menu.GetMenuState(id, platform::mf::ByCommand) & platform::mf::Grayed) != 0;
        menu.DestroyMenu();
        return grey;
    };
    for (unsigned chart : {cmd::ID_CHART_QS, cmd::ID_CHART_SLGT}) {
        ASSERT_TRUE(Command(chart));
        CGraph* curve = ShownCurve();
        ASSERT_NE(curve, nullptr);
        for (unsigned id : {32952u, 32953u})
            EXPECT_TRUE(greyed(curve, id)) << chart << " " << id;
        EXPECT_FALSE(greyed(curve, 33038u + (chart == cmd::ID_CHART_QS ? 0u : 2u))) << "the picture";
    }
    ASSERT_TRUE(Command(cmd::ID_CHART_QS));
    EXPECT_FALSE(greyed(ShownCurve(), 32954u)) << "a mark";

    ui.Path(Copy("vz6/vz6_501_12_levels.qel"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), doc);
    ASSERT_TRUE(Command(cmd::ID_CHART_QS));
    for (unsigned id : {32952u, 32953u})
        EXPECT_FALSE(greyed(ShownCurve(), id)) << "a recorded test: " << id;
    EXPECT_EQ(doc->m_bTestEnded, 0);
}

// Once a test unloads, its window offers no next-level load (the unloading steps are the
// scheme's; a load typed for a next level would be read by nothing), while 下级荷载 still steps
// the unloading on.
TEST_F(FieldStatesJourney, AnUnloadingTestOffersNoNextLevelLoad) {
    StartBox({});
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* doc = StartCustomRun("P1", "400", "4", "2", "3", true);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(IsEnabled(ID_SET_NEXT_LOAD));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bUnloading == 1 || doc->m_bTestEnded; }, 120000));
    ASSERT_EQ(doc->m_bTestEnded, 0);
    EXPECT_FALSE(IsEnabled(ID_SET_NEXT_LOAD));
    EXPECT_TRUE(IsEnabled(ID_NEXT_LEVEL));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 120000));
    Pump(1200); // the completion message
}

// Pausing, continuing and stopping a field test while the program is sending the box its
// commands: what the window says against what the box does.
#include "boxjourney.h"

#include "execution/boxio.h"
#include "execution/rundialogs.h"
#include "grid/gridctrl.h"

#include <QFileInfo>
#include <QTime>

namespace {
constexpr unsigned ID_STOP_TEST = 32853, ID_START_TEST = 32887, ID_PAUSE_TEST = 32851, ID_NEXT_LEVEL = 32854,
                   ID_ADJUST = 32855, ID_DETECT = 32856;

class FieldPauseJourney : public BoxJourney {
protected:
    // Slow enough for the operator's clicks to fall between the box's commands as in the field.
    explicit FieldPauseJourney(double scale = 5.0) : BoxJourney(scale) {}
    // A run of ten levels of 100 kN on the box, holding its first level.
    CQEL_VZIVDoc* HoldingTest() {
        StartBox({});
        if (!StartNetworked())
            return nullptr;
        CQEL_VZIVDoc* doc = StartCustomRun("P1", "1000", "10", "1", "2", false);
        const bool holding = doc && RunUntil([&] { return RowsOf(doc) >= 3 && !doc->m_bAddingLoad; }, 120000);
        return holding ? doc : nullptr;
    }
    static size_t CyclesOf(CQEL_VZIVDoc* doc) {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vDataTemp.size();
    }
    static bool Settled(CQEL_VZIVDoc* doc) { return doc->m_nPauseBusy == 0 && doc->m_nNextLevelBusy == 0; }
    // The box asked as the program asks it: whether its pump stands, and its load.
    static bool PumpStands(CQEL_VZIVDoc* doc, float& load) {
        int stands = 0;
        boxio::NodeIOLock lock;
        EXPECT_NE(doc->ReadLoadState(stands), -1);
        EXPECT_NE(doc->ReadPressure(load), -1);
        return stands != 0;
    }
    // Once the pause is done (its worker and a next level's): whether the box's pump stood, its
    // load then and its load four seconds later.
    bool PumpStandsWhilePaused(CQEL_VZIVDoc* doc, float& load, float& later) {
        if (!RunUntil([&] { return Settled(doc) && !doc->m_bRunning; }, 60000)) {
            ADD_FAILURE() << "the pause never ended";
            return false;
        }
        const bool stands = PumpStands(doc, load);
        Pump(4000);
        PumpStands(doc, later);
        return stands;
    }
    // 结束实验 confirmed and its success answered; then the stop's and the workers' end.
    bool StopAndSettle(CQEL_VZIVDoc* doc) {
        ui.Box(IDYES); // 确定要结束实验吗?
        ui.Box(IDOK);  // 实验已成功停止!
        return Command(ID_STOP_TEST) &&
               RunUntil([&] { return doc->m_bTestEnded == 1 && !doc->m_bRunning && Settled(doc); }, 60000);
    }
    // The control loads of a test's rows, oldest first, and whether the last is a live row.
    static std::vector<float> ControlLoadsOf(CQEL_VZIVDoc* doc, bool& live) {
        auto lock = doc->m_TestData.Lock();
        std::vector<float> loads;
        for (const Data_Struct& r : doc->m_TestData.m_vData)
            loads.push_back(r.m_fControlLoad);
        live = doc->m_TestData.HasLiveRow();
        return loads;
    }
    // A stopped test's box still answers: 侦测 shows its gauges, 调表 goes in and out.
    void BoxStillAnswers(CQEL_VZIVDoc* doc) {
        const int shown = int(ui.Texts().size());
        bool gauges = false;
        ui.Dialog([&](CDialog& dlg) {
            gauges = dlg.GetTemplateId() == CSenseResult::IDD;
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(ID_DETECT));
        EXPECT_TRUE(gauges) << "侦测";
        ui.Box(IDYES); // 确定进入调表状态?
        ui.Box(IDOK);  // 已进入调表状态
        ASSERT_TRUE(Command(ID_ADJUST));
        EXPECT_EQ(doc->m_bAdjusting, 1);
        ui.Box(IDOK); // 调表成功
        ASSERT_TRUE(Command(ID_ADJUST));
        EXPECT_EQ(doc->m_bAdjusting, 0);
        EXPECT_EQ(ui.Texts().size(), shown + 3) << ui.Texts().join(" | ").toStdString();
    }
    // A stopped test, once its workers are done: the pump stands near `level`, no row comes after
    // the stop and none above `level`, no live row is left; saved as `name`, closed and opened
    // again, the file holds the same rows. The rows' control loads.
    std::vector<float> EndsCleanlyAt(CQEL_VZIVDoc* doc, int level, const char* name) {
        const int rows = RowsOf(doc);
        Pump(3000);
        float load = 0;
        EXPECT_TRUE(PumpStands(doc, load)) << "stopped, but the pump runs";
        EXPECT_LT(load, float(level) + 10.0f);
        EXPECT_EQ(RowsOf(doc), rows) << "rows after the stop";
        bool live = true;
        const std::vector<float> loads = ControlLoadsOf(doc, live);
        EXPECT_FALSE(live);
        for (float l : loads)
            EXPECT_LE(l, float(level)) << "a row above the level";
        SaveCloseAndReopen(Home() + name);
        CQEL_VZIVDoc* reopened = ActiveDoc();
        EXPECT_NE(reopened, nullptr);
        if (reopened) {
            EXPECT_EQ(ControlLoadsOf(reopened, live), loads);
        }
        return loads;
    }
};

// A run through to its unloading, on a faster clock.
class FieldPauseUnloadingJourney : public FieldPauseJourney {
protected:
    FieldPauseUnloadingJourney() : FieldPauseJourney(60.0) {}
};
} // namespace

// 暂停实验 and at once 下级荷载 while the box is still busy with a reading, so that the pause's
// hold reaches the box before the next level is told: the paused test's pump stands and its load
// stays; 继续实验 loads on to the next level.
TEST_F(FieldPauseJourney, APauseBeforeANextLevelReachesTheBoxLeavesThePumpStanding) {
    CQEL_VZIVDoc* doc = HoldingTest();
    ASSERT_NE(doc, nullptr);
    const int level = doc->m_nLevelLoad;
    {
        boxio::NodeIOLock busy; // a transaction of the box under way
        ASSERT_TRUE(Command(ID_PAUSE_TEST));
        ui.Box(IDOK); // 确定要进入下级荷载？
        ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    }
    float load = 0, later = 0;
    EXPECT_TRUE(PumpStandsWhilePaused(doc, load, later)) << "paused, but the pump loads";
    EXPECT_LT(later, load + 2.0f);
    EXPECT_LT(later, float(level) + 10.0f);
    EXPECT_FALSE(doc->m_bRunning);

    ASSERT_TRUE(RunUntil([&] { return IsEnabled(ID_START_TEST); }, 30000));
    ASSERT_TRUE(Command(ID_START_TEST));
    EXPECT_TRUE(RunUntil([&] { return doc->m_nLevelLoad == level + 100 && !doc->m_bAddingLoad; }, 120000))
        << "continued, the next level is not reached";
}

// 下级荷载 confirmed, then 暂停实验 at once, while the command's worker tells the box the next
// level: once the pause is done the pump stands; 继续实验 reaches the next level, and 结束实验
// leaves the pump standing at it. Pause pressed twice
// pauses once.
TEST_F(FieldPauseJourney, APauseRightAfterTheNextLevelLeavesThePumpStandingUntilTheContinue) {
    CQEL_VZIVDoc* doc = HoldingTest();
    ASSERT_NE(doc, nullptr);
    const int level = doc->m_nLevelLoad;
    ui.Box(IDOK); // 确定要进入下级荷载？
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    ASSERT_TRUE(Command(ID_PAUSE_TEST));
    if (IsEnabled(ID_PAUSE_TEST))
        Command(ID_PAUSE_TEST); // pressed twice
    float load = 0, later = 0;
    EXPECT_TRUE(PumpStandsWhilePaused(doc, load, later)) << "paused, but the pump loads";
    EXPECT_LT(later, load + 2.0f);
    EXPECT_EQ(doc->m_nLevelLoad, level + 100);

    ASSERT_TRUE(RunUntil([&] { return IsEnabled(ID_START_TEST); }, 30000));
    ASSERT_TRUE(Command(ID_START_TEST));
    ASSERT_TRUE(RunUntil([&] { return !doc->m_bAddingLoad; }, 120000)) << "the next level is not reached";
    EXPECT_EQ(doc->m_nLevelLoad, level + 100);
    ui.Box(IDYES); // 确定要结束实验吗?
    ui.Box(IDOK);  // 实验已成功停止!
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bTestEnded == 1 && Settled(doc); }, 30000));
    EXPECT_TRUE(PumpStands(doc, load)) << "stopped, but the pump runs";
}

// 暂停实验, then 继续实验 as soon as the window offers it, then 暂停实验 again: the test records
// again after the continue, and the second pause stops it as the first did.
TEST_F(FieldPauseJourney, AContinueRightAfterAPauseRecordsAndCanBePausedAgain) {
    CQEL_VZIVDoc* doc = HoldingTest();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Command(ID_PAUSE_TEST));
    ASSERT_TRUE(RunUntil([&] { return !doc->m_bRunning; }, 60000));
    ASSERT_TRUE(RunUntil([&] { return IsEnabled(ID_START_TEST); }, 60000));
    ASSERT_TRUE(Command(ID_START_TEST));
    EXPECT_TRUE(doc->m_bRunning);
    const size_t cycles = CyclesOf(doc);
    Pump(8000);
    EXPECT_GT(CyclesOf(doc), cycles) << "continued, but no reading comes";

    ASSERT_TRUE(Command(ID_PAUSE_TEST));
    EXPECT_TRUE(RunUntil([&] { return Settled(doc) && !doc->m_bRunning; }, 30000)) << "the second pause";
    const size_t paused = CyclesOf(doc);
    Pump(8000);
    EXPECT_EQ(CyclesOf(doc), paused) << "paused, but the readings go on";
    EXPECT_TRUE(IsEnabled(ID_START_TEST));
}

// 暂停实验 as the first unloading step begins (the pump letting off): the paused test's pump
// stands and the load stays; 继续实验 unloads on and the test ends by itself.
TEST_F(FieldPauseUnloadingJourney, APauseInAnUnloadingStepHoldsTheLoadUntilTheContinue) {
    StartBox({});
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* doc = StartCustomRun("P1", "400", "4", "2", "3", true);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([&] { return doc->m_bUnloading == 1 || doc->m_bTestEnded; }, 240000));
    ASSERT_EQ(doc->m_bTestEnded, 0);
    ASSERT_TRUE(Command(ID_PAUSE_TEST));
    float load = 0, later = 0;
    EXPECT_TRUE(PumpStandsWhilePaused(doc, load, later)) << "paused, but the pump lets off";
    EXPECT_GT(later, load - 2.0f);

    ASSERT_TRUE(RunUntil([&] { return IsEnabled(ID_START_TEST); }, 30000));
    ASSERT_TRUE(Command(ID_START_TEST));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 240000));
    Pump(1200); // the completion message
    auto lock = doc->m_TestData.Lock();
    ASSERT_FALSE(doc->m_TestData.m_vData.empty());
    EXPECT_LT(doc->m_TestData.m_vData.back().m_fLoad, 10.0f) << "unloaded to the end";
}

// 下级荷载 confirmed, then 结束实验 at once while the command's worker still tells the box the next
// level: the next level is never run, and the record ends at the level the test stood at, with the
// closing reading the confirmation took; the box still answers and takes a new test.
TEST_F(FieldPauseJourney, AStopRightAfterTheNextLevelEndsTheRecordAtItsLevel) {
    CQEL_VZIVDoc* doc = HoldingTest();
    ASSERT_NE(doc, nullptr);
    const int level = doc->m_nLevelLoad;
    bool live = false;
    const size_t readings = ControlLoadsOf(doc, live).size() - (live ? 1 : 0);
    ui.Box(IDOK); // 确定要进入下级荷载？
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    ASSERT_NE(doc->m_nNextLevelBusy, 0) << "the worker is done before the stop";
    ASSERT_TRUE(StopAndSettle(doc));
    EXPECT_EQ(doc->m_nLevelLoad, level);
    BoxStillAnswers(doc);
    // the readings and the level's closing reading, taken at the confirmation before the stop
    EXPECT_EQ(EndsCleanlyAt(doc, level, "P1.qel").size(), readings + 1) << "a reading filed after the stop";
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));

    CQEL_VZIVDoc* next = StartCustomRun("P2", "1000", "10", "1", "2", false);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(RunUntil([&] { return RowsOf(next) >= 3 && !next->m_bAddingLoad; }, 120000))
        << "a new test on the box does not reach its first level";
    EXPECT_EQ(next->m_nLevelLoad, level);
    ASSERT_TRUE(StopAndSettle(next));
}

// 结束实验 while the jack loads to the next level: the pump stops short of it, and the record ends
// with the closing reading of the level the test stood at.
TEST_F(FieldPauseJourney, AStopWhileLoadingToTheNextLevelEndsTheRecordAtTheLevelBelow) {
    CQEL_VZIVDoc* doc = HoldingTest();
    ASSERT_NE(doc, nullptr);
    const int level = doc->m_nLevelLoad;
    ui.Box(IDOK); // 确定要进入下级荷载？
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    ASSERT_TRUE(RunUntil([&] { return doc->m_nNextLevelBusy == 0 && doc->m_bAddingLoad; }, 60000));
    ASSERT_TRUE(StopAndSettle(doc));
    BoxStillAnswers(doc);
    const std::vector<float> loads = EndsCleanlyAt(doc, level + 100, "P1.qel");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back(), float(level)) << "the record ends in the level the test stood at";
}

// 暂停实验, then 结束实验 while paused: the pump stands, the run's commands are greyed, the box
// still answers, and the record ends as the pause left it, the file saved reopening with its rows.
TEST_F(FieldPauseJourney, AStopWhilePausedEndsTheRecordAsThePauseLeftIt) {
    CQEL_VZIVDoc* doc = HoldingTest();
    ASSERT_NE(doc, nullptr);
    const int level = doc->m_nLevelLoad;
    ASSERT_TRUE(Command(ID_PAUSE_TEST));
    ASSERT_TRUE(RunUntil([&] { return Settled(doc) && !doc->m_bRunning; }, 60000));
    EXPECT_TRUE(IsEnabled(ID_STOP_TEST));
    ASSERT_TRUE(StopAndSettle(doc));
    for (unsigned id : {ID_START_TEST, ID_PAUSE_TEST, ID_STOP_TEST, ID_NEXT_LEVEL})
        EXPECT_FALSE(IsEnabled(id)) << id;
    BoxStillAnswers(doc);
    EXPECT_GE(EndsCleanlyAt(doc, level, "P1.qel").size(), 2u);
}

namespace {
// The seconds of the day of a row's time ("HH:MM:SS", after a date or not).
int SecondsOf(const Data_Struct& row) {
    const std::string t = row.m_strTime.str();
    return QTime(0, 0).secsTo(QTime::fromString(QString::fromStdString(t.substr(t.size() - 8)), "HH:mm:ss"));
}
} // namespace

// 下级荷载 confirmed right after one of the level's readings: the level's closing row is a reading
// of its own, taken at the confirmation, before the box is told the next level (not written once
// the pump loads on, with the values of the reading before). The level lasts its real span, from
// its first reading to that one, while the test runs, once it has ended and in its file.
TEST_F(FieldPauseJourney, NextLevelClosesTheLevelWithAReadingTakenAtTheConfirmation) {
    CQEL_VZIVDoc* doc = HoldingTest();
    ASSERT_NE(doc, nullptr);
    const int level = doc->m_nLevelLoad;
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, float(level)) >= 3; }, 300000));
    const int readings = ScheduledReadingsAt(doc, float(level));
    const int confirmed = QTime(0, 0).secsTo(platform::CurrentClock().Now().time());
    ui.Box(IDOK); // 确定要进入下级荷载？
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    ASSERT_TRUE(RunUntil([&] { return doc->m_nNextLevelBusy == 0; }, 30000)) << ui.Texts().join(" | ").toStdString();
    const int told = QTime(0, 0).secsTo(platform::CurrentClock().Now().time()); // the box loads on
    ASSERT_EQ(doc->m_nLevelLoad, level + 100);

    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    std::vector<const Data_Struct*> ofLevel;
    for (const Data_Struct& r : rows)
        if (r.m_fControlLoad == float(level) && r.m_nScheduled == 1)
            ofLevel.push_back(&r);
    ASSERT_EQ(int(ofLevel.size()), readings + 1) << "the level's readings and its closing reading";
    const Data_Struct& closing = *ofLevel.back();
    std::printf("[ journey  ] confirmed %d, closing reading %s (%d), the box told the next level %d\n",
                confirmed, closing.m_strTime.c_str(), SecondsOf(closing), told);
    EXPECT_GE(SecondsOf(closing), confirmed);
    EXPECT_LE(SecondsOf(closing), told - 2) << "the closing reading was taken once the box loaded on";
    EXPECT_LT(closing.m_fLoad, float(level) + 10.0f) << "the closing reading under the next level's load";
    const double span = (SecondsOf(closing) - SecondsOf(*ofLevel.front())) / 60.0;

    // The level's minutes in the summary: running, ended, and in the file opened again.
    auto SummaryMinutes = [&](CGridCtrl* summary, float load) {
        for (int r = 2; summary && r < summary->GetRowCount(); ++r)
            if (Text(summary, r, 1).toFloat() == load)
                return Text(summary, r, 2).toDouble();
        return -1.0;
    };
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, float(level + 100)) >= 1; }, 300000));
    Pump(1500);
    const double running = SummaryMinutes(SummaryGrid(), float(level));
    ASSERT_TRUE(StopAndSettle(doc));
    Pump(1500);
    const double ended = SummaryMinutes(SummaryGrid(), float(level));
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(Home() + "P1.QEL"));
    const double reopened = SummaryMinutes(SummaryGrid(), float(level));
    std::printf("[ journey  ] level %d kN: real span %.2f min, running %.0f, ended %.0f, reopened %.0f\n", level,
                span, running, ended, reopened);
    EXPECT_NEAR(running, span, 0.5);
    EXPECT_NEAR(ended, span, 0.5);
    EXPECT_NEAR(reopened, span, 0.5);
}

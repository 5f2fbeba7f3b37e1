// The recording-sheet generator of a manual-record document: the plan (levels, readings,
// targets) and the sheet it appends.
#include "document/qel_vzivdoc.h"
#include "execution/recordsheet.h"
#include "execution/runcommands.h"
#include "execution/rundialogs2.h"
#include "platform/core/clock.h"
#include "platform/ui/command.h"
#include "scripted.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks the sheet generator at two depths: the plan alone, by calling MakeTimes on a simulator
// object, and the finished record, by running the generate command on a document. The helpers fill
// a standard manual-record document, which each test then alters before generating, since the plan
// is derived from the document's settings. The plan tests compare levels, targets, durations and
// reading counts; the record tests compare rows, times and document flags. Seed, clock and
// application flags are shared by the whole process, so the tests that need a fixed seed or clock
// set it before generating and clear it afterwards.
void SetTable(int32_t (&table)[20], std::initializer_list<int> head) {
    int i = 0;
    for (int v : head)
        table[i++] = v;
    // The last value given fills the rest of the table: {60} becomes twenty entries of 60, and {5,
    // 10, 15, 15, 15, 30} goes on with 30. An empty list gives zeros; the size check keeps end() -
    // 1 from being read then.
    for (; i < 20; ++i)
        table[i] = head.size() ? *(head.end() - 1) : 0;
}

// A manual-record pile test: two gauges, 29.2 mm at the maximum, 10 mm after unloading.
void ManualDoc(CQEL_VZIVDoc& doc) {
    doc.m_bManualRecordDoc = 1;
    // All channels are cleared first, so that just the two gauges set below count, whatever the
    // document's defaults are.
    std::fill(std::begin(doc.m_SensorSetDlg.m_bChannel), std::end(doc.m_SensorSetDlg.m_bChannel), 0);
    for (int c = 0; c < 2; ++c) {
        doc.m_SensorSetDlg.m_bChannel[c] = 1;
        doc.m_SensorSetDlg.m_byDirection[c] = 1;
        doc.m_bChannelOn[c] = 1;
    }
    // Only the second gauge has a correction, which lets a test tell corrected readings from plain
    // ones.
    doc.m_SensorSetDlg.m_fCorrection[1] = 1.0f;
    doc.m_SensorSetDlg.m_fLoadMaxDisp = 29.2f;
    doc.m_SensorSetDlg.m_fUnloadFinalDisp = 10.0f;
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_nSelectType = 0;
    s.m_nStandard = 0;
    s.m_bCustomLoad = 0;
    s.m_nLoadMode = 1;
    s.m_fFirstLoad = 200;
    s.m_fSingleLoad = 200;
    s.m_fMaxLoad = 1000;
    s.m_nLoadGread = 5;
    s.m_nUnloadGread = 5;
    s.m_nFastLoad = 0;
    s.m_nDecideShiJian = 60;
    s.m_nDecideTime = 2;
    s.m_nPerUnloadTime = 60;
    s.m_nLastTime = 180;
    // These conversion values make the pressure the load times 63 / 6300, a factor of 0.01: a load
    // of 200 gives 2.
    s.m_ConversionDlg.m_fqianstress = 63.0f;
    s.m_ConversionDlg.m_fqianpress = 6300.0f;
    s.m_ConversionDlg.m_iqiannumber = 1;
    s.m_ConversionDlg.m_fB = 0.0f;
    // The six intervals sum to 90 minutes, so a slow level of 120 minutes also uses the repeated
    // last interval of 30.
    SetTable(doc.m_TestData.m_nLoadTime, {5, 10, 15, 15, 15, 30});
    SetTable(doc.m_TestData.m_nMaxLevelTime, {5, 10, 15, 15, 15, 30});
    SetTable(doc.m_TestData.m_nUnloadTime, {15, 15, 30});
    doc.m_InitSetDlg.m_Time = 46368.0; // 2026-12-12
}

std::vector<float> Loads(const runctl::CReadingSimulator& sim) {
    std::vector<float> out;
    for (const auto& l : sim.m_Levels)
        out.push_back(l.load);
    return out;
}

// The size assertion guards the indexing below. As it stands in a helper, a failure returns from
// the helper only and the calling test goes on.
void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tol) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << i;
}

} // namespace

// Each case plans a fresh document and compares the result with worked numbers. In the increasing
// case the rise from 200 to 1000 is split in the ratio 1:2:3:4, so the steps are 80, 160, 240 and
// 320 and the levels 200, 280, 440, 680 and 1000.
TEST(SheetPlan, LevelsTargetsAndUnloadingFollowTheScheme) {
    struct Case {
        const char* name;
        int mode;
        float first, step;
        std::vector<float> loads;
        std::vector<float> unloadTargets;
        float max = 1000;
    } cases[] = {
        {"increasing 200 to 1000 in 5",
         0,
         200,
         200,
         {200, 280, 440, 680, 1000},
         {26.0f, 22.8f, 19.6f, 16.4f, 10.0f}},
        {"average 200 step 200",
         1,
         200,
         200,
         {200, 400, 600, 800, 1000},
         {28.10f, 24.26f, 19.87f, 14.94f, 10.0f}},
        {"average 100 step 100", 1, 100, 100, {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, {}},
        {"average 120 step 200 ends above the maximum", 1, 120, 200, {120, 320, 520, 720, 920, 1120}, {}},
        // 1101 is within reach of 1005: the maximum is the last level, and unloading starts there.
        {"average 201 step 100 drawn to the maximum 1005",
         1,
         201,
         100,
         {201, 301, 401, 501, 601, 701, 801, 901, 1001, 1005},
         {},
         1005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQEL_VZIVDoc doc;
        ManualDoc(doc);
        doc.m_DataSetDlg.m_nLoadMode = c.mode;
        doc.m_DataSetDlg.m_fFirstLoad = c.first;
        doc.m_DataSetDlg.m_fSingleLoad = c.step;
        doc.m_DataSetDlg.m_fMaxLoad = c.max;
        runctl::CReadingSimulator sim(QDateTime(QDate(2026, 12, 12), QTime(8, 0, 0)), &doc);
        sim.MakeTimes();
        ExpectNear(Loads(sim), c.loads, 0.001f);
        // Whatever the number of levels, the last one is aimed at the maximum displacement set in
        // the document.
        EXPECT_NEAR(sim.m_LoadDisp.back(), 29.2f, 0.001f);
        // Both five-level cases expect the same targets although their loads differ: 280 and 400
        // at the second level both go with 16 mm.
        if (c.loads.size() == 5)
            ExpectNear(sim.m_LoadDisp, {10.0f, 16.0f, 19.8f, 24.4f, 29.2f}, 0.01f);
        // An empty list in the table means that the case does not check the unloading targets.
        if (!c.unloadTargets.empty())
            ExpectNear(sim.m_UnloadDisp, c.unloadTargets, 0.01f);
        if (c.mode == 0) {
            EXPECT_EQ(doc.m_DataSetDlg.m_fCustomLoad[1], 280.0f) << "increasing levels are written back";
            EXPECT_EQ(doc.m_DataSetDlg.m_fCustomLoad[4], 1000.0f);
        }
        // 5 levels of unloading from the last level's load.
        const float M = float(int(c.loads.back()));
        // The step is a whole number taken from the last planned level, not from the set maximum:
        // for levels ending at 1120 it is 1120 / 5 = 224, and unloading runs 896, 672, 448, 224,
        // 0.
        const float step = float(int(M) / 5);
        ExpectNear(sim.m_UnloadLoads, {M - step, M - 2 * step, M - 3 * step, M - 4 * step, 0.0f}, 0.001f);
        // Pressure of the loads: load x 63 / 6300.
        EXPECT_NEAR(sim.m_LoadPressure[0], c.loads[0] * 0.01f, 1e-4f);
        EXPECT_EQ(sim.m_UnloadPressure.back(), 0.0f);
        // Slow method: 5, 15, 30, 45, 60, 90, 120 minutes: 7 intervals, 8 readings, 120 minutes.
        for (const auto& l : sim.m_Levels) {
            // The count is one more than the intervals because the reading at minute 0 belongs to
            // the level.
            EXPECT_EQ(l.count, 8);
            EXPECT_EQ(l.duration, 120);
        }
        // Level start times follow one another by the level's duration plus 0..2 min 59 s.
        ASSERT_EQ(sim.m_LoadTimes.size(), c.loads.size());
        const QDateTime t0 =
            QDateTime::fromString(QString::fromStdString(sim.m_LoadTimes[0]), "yyyy-MM-dd HH:mm:ss");
        const QDateTime t1 =
            QDateTime::fromString(QString::fromStdString(sim.m_LoadTimes[1]), "yyyy-MM-dd HH:mm:ss");
        EXPECT_GE(t0.secsTo(t1), 120 * 60);
        // The bound is exclusive: 120 minutes plus at most 2 min 59 s stays below 123 minutes.
        EXPECT_LT(t0.secsTo(t1), 123 * 60);
    }
}

// Unloading runs down from the maximum to 0 in the scheme's number of levels, each below the
// one before, whatever the maximum: also one of fewer kN than levels.
TEST(SheetPlan, UnloadingLevelsFallStrictlyFromTheMaximumToZero) {
    // The maxima are chosen not to divide evenly. 1005 in 4 gives whole steps of 251 with 1 left
    // over, so the last level must still be brought to 0; 3 in 5 gives a whole step of 3 / 5 = 0,
    // with which the load would never fall.
    struct Case {
        float max;
        int levels;
    } cases[] = {{1005, 5}, {1005, 4}, {1003, 3}, {7, 5}, {3, 5}, {4.5f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " kN in " + std::to_string(c.levels));
        CQEL_VZIVDoc doc;
        ManualDoc(doc);
        CDataSetDlg& s = doc.m_DataSetDlg;
        s.m_nLoadMode = 0; // increasing levels: the last is the maximum
        s.m_nLoadGread = 3;
        // A third of the maximum as first load leaves room for the three increasing levels below
        // the maximum.
        s.m_fFirstLoad = c.max / 3;
        s.m_fMaxLoad = c.max;
        s.m_nUnloadGread = c.levels;
        runctl::CReadingSimulator sim(QDateTime(QDate(2026, 12, 12), QTime(8, 0, 0)), &doc);
        sim.MakeTimes();
        const auto& u = sim.m_UnloadLoads;
        // Asserted before front() and back() are used, which need a list that is not empty.
        ASSERT_EQ(int(u.size()), c.levels);
        EXPECT_LT(u.front(), c.max);
        for (size_t j = 1; j < u.size(); ++j)
            EXPECT_LT(u[j], u[j - 1]) << j;
        EXPECT_EQ(u.back(), 0.0f);
    }
}

// One simulator object is planned again after each change of the document. MakeTimes must
// therefore read the settings anew and replace the earlier levels, not add to them.
TEST(SheetPlan, MaximumLevelIntervalsFastMethodAndTheReadingBound) {
    CQEL_VZIVDoc doc;
    ManualDoc(doc);
    // Only the maximum level's table changes here, so the first level keeps its 8 readings while
    // the last gets readings at 0, 60 and 120.
    SetTable(doc.m_TestData.m_nMaxLevelTime, {60});
    runctl::CReadingSimulator sim(QDateTime(QDate(2026, 12, 12), QTime(8, 0, 0)), &doc);
    sim.MakeTimes();
    EXPECT_EQ(sim.m_Levels.front().count, 8);
    EXPECT_EQ(sim.m_Levels.back().count, 3) << "the maximum level uses its own table: 60, 120";
    EXPECT_EQ(sim.m_Levels.back().duration, 120);

    doc.m_DataSetDlg.m_nFastLoad = 1;
    doc.m_DataSetDlg.m_nMaintainTime = 60;
    sim.MakeTimes();
    EXPECT_EQ(sim.m_Levels.front().duration, 60);
    // Readings at 0, 5, 15, 30, 45 and 60 minutes: the fast method stops at the maintain time of
    // 60.
    EXPECT_EQ(sim.m_Levels.front().count, 6);

    // Intervals that never reach the stop rule: the level ends at the bound.
    doc.m_DataSetDlg.m_nFastLoad = 0;
    // With intervals of 0 the elapsed time stays at 0, so nothing but the bound on the readings
    // can end the level.
    SetTable(doc.m_TestData.m_nLoadTime, {0});
    sim.MakeTimes();
    EXPECT_EQ(sim.m_Levels.front().count, runctl::CReadingSimulator::kMaxReadings);

    // Custom levels: in order up to the maximum; a short unloading list gives its own levels.
    doc.m_DataSetDlg.m_bCustomLoad = 1;
    const float custom[] = {300, 500, 800, 1000, 1200};
    // Entries of -1 stand for unused places. They are written over the whole array first, so that
    // the list ends after the values copied in.
    std::fill(std::begin(doc.m_DataSetDlg.m_fCustomLoad), std::end(doc.m_DataSetDlg.m_fCustomLoad), -1.0f);
    std::copy(std::begin(custom), std::end(custom), doc.m_DataSetDlg.m_fCustomLoad);
    std::fill(std::begin(doc.m_DataSetDlg.m_fCustomUnload), std::end(doc.m_DataSetDlg.m_fCustomUnload),
              -1.0f);
    // Two unloading entries are given while the scheme still says 5 unloading levels; the list
    // decides, and 500 and 0 are the whole unloading.
    doc.m_DataSetDlg.m_fCustomUnload[0] = 500;
    doc.m_DataSetDlg.m_fCustomUnload[1] = 0;
    // Usable intervals again, in place of the zeros set above for the bound.
    SetTable(doc.m_TestData.m_nLoadTime, {5, 10, 15, 15, 15, 30});
    sim.MakeTimes();
    ExpectNear(Loads(sim), {300, 500, 800, 1000}, 0.001f);
    ExpectNear(sim.m_UnloadLoads, {500, 0}, 0.001f);
}

// Two equal documents are generated from one seed and one start time and must agree row by row.
// The first is then checked against the plan's numbers and for its change from a manual record to
// an analysis document.
TEST(RecordSheet, GenerateCommandFillsTheRecordRepeatablyAndMakesAnAnalysisDocument) {
    // Set once for both generations, so the second must begin the same random sequence again and
    // not carry on where the first stopped.
    runctl::SetSheetSeed(20261212u);
    CQEL_VZIVDoc a, b;
    ManualDoc(a);
    ManualDoc(b);
    theApp.m_bManualRecord = 1;
    // Both generations start from the same moment (the readings' times count from it).
    const QDateTime start(QDate(2026, 12, 12), QTime(9, 30, 0));
    platform::InstallClock(std::make_shared<platform::SimulatedClock>(start));
    runctl::OnStartGenerate(a);
    platform::InstallClock(std::make_shared<platform::SimulatedClock>(start));
    runctl::OnStartGenerate(b);
    platform::InstallClock(nullptr);
    runctl::SetSheetSeed(std::nullopt);

    const auto& rows = a.m_TestData.m_vData;
    // 5 loading levels of 8 readings; unloading 4 levels of 1 + 3 readings (60 min) and one of
    // 1 + 7 readings (180 min).
    ASSERT_EQ(rows.size(), 5u * 8 + 4 * 4 + 8);
    ASSERT_EQ(b.m_TestData.m_vData.size(), rows.size());
    const QRegularExpression full(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Data_Struct& r = rows[i];
        const Data_Struct& o = b.m_TestData.m_vData[i];
        EXPECT_EQ(r.m_strTime, o.m_strTime) << "a seeded generation is repeatable";
        EXPECT_EQ(r.m_fDisp[0], o.m_fDisp[0]);
        EXPECT_TRUE(full.match(QString::fromStdString(r.m_strTime)).hasMatch()) << r.m_strTime;
        EXPECT_EQ(r.m_fLoad, r.m_fControlLoad);
        EXPECT_NEAR(r.m_fOilPressure, r.m_fLoad * 0.01f, 1e-4f);
        EXPECT_EQ(r.m_fDisp[2], 0.0f) << "a channel not in use";
        EXPECT_EQ(r.m_fPressure[0], NO_READING);
        // The first row of a level is left out, because the displacement jumps there from one
        // target to the next; the bounds below hold only within a level.
        if (i == 0 || rows[i - 1].m_fControlLoad != r.m_fControlLoad)
            continue;
        const float rise = r.m_fDisp[0] - rows[i - 1].m_fDisp[0];
        // The first 5 x 8 = 40 rows are loading, so unloading starts at index 40.
        const bool unloading = i >= 40;
        if (unloading) {
            EXPECT_EQ(rise, 0.0f) << "readings of an unloading level are equal";
        } else {
            EXPECT_GE(rise, 0.0f);
            // The step between two readings is at most 0.019 mm; the extra 0.0001 absorbs float
            // rounding.
            EXPECT_LE(rise, 0.0191f) << i;
        }
    }
    // The first reading of a level lies at its target plus up to 0.19 + 0.019 mm; gauge 2 carries
    // its correction of 1 mm.
    EXPECT_GE(rows[0].m_fDisp[0], 10.0f);
    // The greatest value is 10 + 0.19 + 0.019 = 10.209, just below the limit.
    EXPECT_LT(rows[0].m_fDisp[0], 10.21f);
    EXPECT_GE(rows[0].m_fDisp[1], 11.0f);
    EXPECT_NEAR(rows.back().m_fDisp[0], 10.0f, 0.2f);
    EXPECT_EQ(rows.back().m_fControlLoad, 0.0f);

    // The saved copy of the record must hold the generated rows too, not only the working one.
    EXPECT_EQ(a.m_SavedData.m_vData.size(), rows.size());
    EXPECT_EQ(a.m_bSheetGenerated, 1);
    EXPECT_EQ(a.m_bSheetUnsaved, 1);
    EXPECT_EQ(a.m_bAnalysisDoc, 1);
    EXPECT_EQ(a.m_bLiveTest, 0);
    EXPECT_EQ(a.m_bManualRecordDoc, 0);
    EXPECT_EQ(a.m_bTestEnded, 1);
    EXPECT_EQ(a.m_bStartConfirmed, 1);
    EXPECT_EQ(theApp.m_bManualRecord, 0);
    EXPECT_EQ(a.m_TestData.m_strTestDate, "2026-12-12");
    EXPECT_EQ(a.m_TestData.m_cChannelFlag[0], 'T');
    EXPECT_EQ(a.m_TestData.m_cChannelFlag[2], 'F');
    EXPECT_EQ(a.m_TestData.m_cChannelCode[0], '2');
    EXPECT_EQ(a.m_bSheetChannelOn[1], 1);
    EXPECT_FALSE(a.m_TestData.m_vZtable.empty()) << "the tables are rebuilt once at the end";
}

// The command is driven through the document's command target, as a menu would do it. Passing a
// command UI object asks for the enabled state; passing null runs the command.
TEST(RecordSheet, CommandNeedsAGaugeAndIsEnabledOnceForAManualRecord) {
    CQEL_VZIVDoc doc;
    ManualDoc(doc);
    // Installed before the target is asked for, since the installed hook supplies that target.
    runctl::InstallSheetCommand();
    platform::CCmdTarget* target = CMultiDocTemplate::GetHooks().documentTarget(doc);
    platform::CTestCmdUI ui(32977);
    ASSERT_TRUE(target->OnCmdMsg(32977, &ui));
    EXPECT_TRUE(ui.m_bEnabled);

    std::fill(std::begin(doc.m_SensorSetDlg.m_bChannel), std::end(doc.m_SensorSetDlg.m_bChannel), 0);
    {
        ScriptedUi s;
        s.Box(IDOK);
        target->OnCmdMsg(32977, nullptr);
        EXPECT_EQ(s.Texts(), QStringList{"请至少选择一个传感器表！"});
    }
    // The refusal happens before anything is appended, so the same document can still be generated
    // once a gauge is chosen.
    EXPECT_TRUE(doc.m_TestData.m_vData.empty());
    doc.m_SensorSetDlg.m_bChannel[0] = 1;
    target->OnCmdMsg(32977, nullptr);
    EXPECT_FALSE(doc.m_TestData.m_vData.empty());
    platform::CTestCmdUI after(32977);
    target->OnCmdMsg(32977, &after);
    EXPECT_FALSE(after.m_bEnabled) << "a sheet is generated once";
}

// The document's command chain made by installations stacked on each other (the program installs
// once, a test may again): every target of the chain stays alive and answers its commands.
TEST(RecordSheet, CommandsInstalledAgainKeepEveryTargetOfTheChain) {
    // The hook is kept before the installations below stack upon it, and is put back at the end so
    // that later tests do not inherit the chain.
    const auto saved = CMultiDocTemplate::GetHooks().documentTarget;
    CQEL_VZIVDoc doc;
    ManualDoc(doc);
    runctl::InstallCommands();
    runctl::InstallSheetCommand();
    runctl::InstallSettingsCommands();
    runctl::InstallCommands();
    runctl::InstallSheetCommand();
    platform::CCmdTarget* target = CMultiDocTemplate::GetHooks().documentTarget(doc);
    // The sheet's target was installed last, so this command is answered only if the question is
    // passed on to a target below it.
    EXPECT_TRUE(target->HasCommandHandler(32926)) << "the settings command below the sheet";
    EXPECT_FALSE(target->HasCommandHandler(1)) << "asked down to the last target of the chain";
    platform::CTestCmdUI ui(32977);
    ASSERT_TRUE(target->OnCmdMsg(32977, &ui));
    EXPECT_TRUE(ui.m_bEnabled);
    CMultiDocTemplate::GetHooks().documentTarget = saved;
}

// A cyclic horizontal test loads and unloads five times at each level before going on to the next.
// The row index therefore gives level, repetition and reading, and the checks below rely on that
// layout.
TEST(RecordSheet, CyclicHorizontalTestRepeatsEachCycleLevel) {
    runctl::SetSheetSeed(7u);
    CQEL_VZIVDoc doc;
    ManualDoc(doc);
    doc.m_InitSetDlg.m_nExpType = 10;
    doc.m_InitSetDlg.m_nTestMethod = 0;
    ASSERT_TRUE(doc.IsHorizontalCyclicTest());
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_nFastLoad = 1;
    s.m_fMaxLoad = 100;
    std::fill(std::begin(s.m_fCustomLoad), std::end(s.m_fCustomLoad), -1.0f);
    // Two custom loads are enough for the levels: 40 is the first, the difference of 20 is the
    // step, and the levels run on to the maximum of 100.
    s.m_fCustomLoad[0] = 40;
    s.m_fCustomLoad[1] = 60;
    // The hold times equal the intervals set below (4 for loading, 2 for unloading), so each phase
    // has just a reading at its start and one at its end.
    s.m_nMaintainTime = 4;
    s.m_nPerUnloadTime = 2;
    s.m_nLastTime = 2;
    const int load[9] = {4, 4, 4, 4, 4, 4, 4, 4, 4};
    const int unload[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2};
    std::copy(load, load + 9, s.m_nLoadTime);
    std::copy(unload, unload + 9, s.m_nUnloadTime);
    runctl::OnStartGenerate(doc);
    runctl::SetSheetSeed(std::nullopt);
    // The test does not set this value itself; it is read after the generation and gives the
    // repetitions for the row count.
    EXPECT_EQ(s.m_iSingleCycle, 5);
    // Cycle loads 40, 60, 80, 100; each cycle: loading readings at 0 and 4 min, unloading
    // readings at 0 and 2 min; 5 repetitions.
    const auto& rows = doc.m_TestData.m_vData;
    ASSERT_EQ(rows.size(), 4u * 5 * 4);
    const float loads[4] = {40, 60, 80, 100};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Twenty rows belong to a level and four to a cycle, the first two under load. Row 41 has
        // 41 / 20 = 2 and 41 % 4 = 1, so its load is 80; row 42 is unloading at 0.
        const float expected = i % 4 < 2 ? loads[i / 20] : 0.0f;
        EXPECT_EQ(rows[i].m_fControlLoad, expected) << i;
        if (i > 0) {
            // The times are text running from year down to second with fixed widths, so comparing
            // the strings compares the times. Strictly later means that no two phases share a
            // moment.
            EXPECT_GT(rows[i].m_strTime, rows[i - 1].m_strTime) << i;
        }
    }
    // Each repetition is read afresh: no two repetitions of a level carry the same readings.
    for (size_t level = 0; level < 4; ++level) {
        // Every pair of repetitions is compared once. Reading 1 of repetition index 3 at level
        // index 2 is row 2 * 20 + 3 * 4 + 1 = 53.
        for (size_t a = 0; a < 5; ++a) {
            for (size_t b = a + 1; b < 5; ++b) {
                // Stays true only if all eight values agree, four readings of two gauges; single
                // equal readings are allowed.
                bool same = true;
                for (size_t k = 0; k < 4; ++k)
                    for (int c = 0; c < 2; ++c)
                        same = same && rows[level * 20 + a * 4 + k].m_fDisp[c] == rows[level * 20 + b * 4 + k].m_fDisp[c];
                EXPECT_FALSE(same) << "level " << level << ", repetitions " << a + 1 << " and " << b + 1;
            }
        }
    }
}

// An unloading level whose intervals overshoot its hold (15 + 20 = 35 of 30 minutes) ends after
// the next level's planned start; the next level then starts after its last reading.
TEST(RecordSheet, ObservationTimesNeverRunBackwards) {
    struct Case {
        const char* name;
        std::initializer_list<int> unload;
        int perUnload;
    };
    const Case cases[] = {{"intervals meet the hold", {15, 15, 30}, 60},
                          {"intervals overshoot the hold", {15, 20, 30}, 30},
                          {"first interval longer than the hold", {45, 15}, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runctl::SetSheetSeed(7u);
        CQEL_VZIVDoc doc;
        ManualDoc(doc);
        doc.m_DataSetDlg.m_nPerUnloadTime = c.perUnload;
        // Changed after ManualDoc has filled the table, which would otherwise overwrite the case's
        // intervals.
        SetTable(doc.m_TestData.m_nUnloadTime, c.unload);
        theApp.m_bManualRecord = 1;
        runctl::OnStartGenerate(doc);
        runctl::SetSheetSeed(std::nullopt);
        const auto& rows = doc.m_TestData.m_vData;
        // More than the 40 loading rows must exist, or the unloading times in question would not
        // be tested at all.
        ASSERT_GT(rows.size(), 40u);
        // Equal times are accepted here, unlike in the cyclic test: a level may start at the very
        // moment of the previous level's last reading.
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_LE(std::string(rows[i - 1].m_strTime), std::string(rows[i].m_strTime)) << "row " << i;
    }
}

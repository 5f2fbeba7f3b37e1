// The test-control thread on a simulated box: whole tests, stability, load keeping, stepping.
#include "execution/alarmsound.h"
#include "execution/runcommands.h"
#include "execution/rundialogs.h"
#include "execution/testrun.h"
#include "execution/warningdlg.h"
#include "record/mathoperation.h"
#include "runfixture.h"
#include "scripted.h"
#include "simlink.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Rows of one level, oldest first, one gauge reading the given displacement.
RowVector LevelRows(float level, const std::vector<float>& mm) {
    RowVector rows;
    for (float v : mm) {
        Data_Struct r;
        r.m_fControlLoad = level;
        r.m_fDisp[0] = v;
        rows.push_back(r);
    }
    return rows;
}

// Seconds of the day of a row time (time of day, or date and time).
int Seconds(const std::string& text) {
    const QString t = QString::fromStdString(text).right(8);
    return QTime::fromString(t, "HH:mm:ss").msecsSinceStartOfDay() / 1000;
}

// Saves the document as .QEL and reads it back: every row comes back in order with its time,
// loads and gauges. The rows read back.
RowVector SavedAndReadBack(CQEL_VZIVDoc& doc, const char* name) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(name).toStdString();
    EXPECT_TRUE(doc.OnSaveDocument(path));
    CQEL_VZIVDoc back;
    EXPECT_TRUE(back.OnOpenDocument(path));
    const auto& written = doc.m_SavedData.m_vData;
    const auto& read = back.m_SavedData.m_vData;
    EXPECT_EQ(read.size(), written.size());
    for (size_t i = 0; i < std::min(read.size(), written.size()); ++i) {
        EXPECT_EQ(read[i].m_fControlLoad, written[i].m_fControlLoad) << i;
        EXPECT_EQ(read[i].m_strTime, written[i].m_strTime) << i;
        EXPECT_FLOAT_EQ(read[i].m_fLoad, written[i].m_fLoad) << i;
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(read[i].m_fDisp[c], written[i].m_fDisp[c]) << i;
    }
    return read;
}

} // namespace

TEST(Stability, ScheduledReadingsDecideAtTheHundredAndTwentiethMinute) {
    const uint8_t flags[16] = {1};
    // Averages at 0, 5, 15, 30, 45, 60, 90, 120, 150 min.
    const std::vector<float> all = {5.00f, 5.40f, 5.60f, 5.72f, 5.78f, 5.80f, 5.81f, 5.84f, 5.85f};
    struct Case {
        size_t readings;
        bool skipNewest;
        bool stable;
    } cases[] = {
        {7, false, false}, // 90 min: fewer than eight readings
        {8, false, true},  // 120 min: |5.81-5.72| and |5.84-5.80| below 0.1
        {8, true, false},  // with the newest skipped, not yet
        {9, true, true},   // and one reading later
    };
    for (const Case& c : cases) {
        std::vector<float> mm(all.begin(), all.begin() + long(c.readings));
        auto rows = LevelRows(300.0f, mm);
        std::vector<uint8_t> sched(rows.size(), 1);
        auto level = runctl::ScheduledLevelRows(rows, sched, 300.0f);
        std::vector<float> avg;
        EXPECT_EQ(runctl::JudgeStable(level, flags, 0.1f, 2, c.skipNewest, &avg), c.stable)
            << c.readings << " readings, skip " << c.skipNewest;
    }

    // The same level as the record holds it: cycle rows and loading rows in between. Taking all
    // rows decides at the first reading; the scheduled readings do not.
    RowVector rows;
    std::vector<uint8_t> sched;
    for (int i = 0; i < 9; ++i) { // loading rows repeating the last gauge values
        rows.push_back(LevelRows(300.0f, {4.0f})[0]);
        sched.push_back(0);
    }
    rows.push_back(LevelRows(300.0f, {5.0f})[0]); // minute 0
    sched.push_back(1);
    auto literal = runctl::AllLevelRows(rows, 300.0f);
    EXPECT_TRUE(runctl::JudgeStable(literal, flags, 0.1f, 2, true));
    EXPECT_FALSE(runctl::JudgeStable(runctl::ScheduledLevelRows(rows, sched, 300.0f), flags, 0.1f, 2, false));
}

TEST(LoadKeeping, TopUpOverloadAndStepping) {
    EXPECT_TRUE(runctl::NeedsTopUp(498.000f, 500, 2.0f));
    EXPECT_FALSE(runctl::NeedsTopUp(498.002f, 500, 2.0f));
    int peak = 0;
    EXPECT_FALSE(runctl::OverloadHold(510.0f, 500, peak));
    EXPECT_TRUE(runctl::OverloadHold(510.5f, 500, peak));
    EXPECT_EQ(peak, 511);
    EXPECT_FALSE(runctl::OverloadHold(510.8f, 500, peak));
    EXPECT_TRUE(runctl::OverloadHold(511.2f, 500, peak));
    EXPECT_EQ(peak, 512);
}

// The next level's target follows the scheme's level table (whole kN, a half to the even kN as
// the scheme's text shows it), the maximum last; a typed next load wins; a scheme without a
// table steps by the level load.
TEST(LoadKeeping, NextTargetIsTheSchemesNextLevel) {
    const std::vector<float> none{-1.0f};
    const std::vector<float> whole{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, -1};
    // 1005 kN in levels of 100.5 kN from 201 kN.
    const std::vector<float> halves{201, 301.5f, 402, 502.5f, 603, 703.5f, 804, 904.5f, 1005, -1};
    const std::vector<float> uneven{100, 250, 300, 480, -1};
    struct Case {
        int target;
        const std::vector<float>* levels;
        float step, max;
        bool typed;
        int next;
    } cases[] = {
        {700, &whole, 100, 1000, false, 800},   {900, &whole, 100, 1000, false, 1000},
        {201, &halves, 100.5f, 1005, false, 302}, {302, &halves, 100.5f, 1005, false, 402},
        {502, &halves, 100.5f, 1005, false, 603}, {603, &halves, 100.5f, 1005, false, 704},
        {904, &halves, 100.5f, 1005, false, 1005}, {250, &uneven, 100, 480, false, 300},
        {300, &uneven, 100, 480, false, 480},     {350, &whole, 100, 1000, false, 450}, // after a typed 350
        {1050, &whole, 100, 1000, true, 1150}, // typed 1150 at level 800, held less one step
        {1050, &halves, 100.5f, 1005, true, 1150},
        {900, &none, 100, 1000, false, 1000},     {900, &none, 150, 1000, false, 1000},
        {700, &none, 100, 1000, false, 800},      {1001, &halves, 100.5f, 1005.6f, false, 1005},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runctl::NextTarget(c.target, *c.levels, c.step, c.max, c.typed), c.next)
            << c.target << (c.typed ? " typed" : "");

    // Walked from the first level, the run loads exactly the scheme's levels and ends at the maximum.
    std::vector<int> walked{201};
    while (walked.back() < 1005)
        walked.push_back(runctl::NextTarget(walked.back(), halves, 100.5f, 1005, false));
    EXPECT_EQ(walked, (std::vector<int>{201, 302, 402, 502, 603, 704, 804, 904, 1005}));
}

// Unloading steps fall in equal whole-kN steps from the level the loading ended at, s = L / n
// truncated, the last step exactly 0 (not the scheme's unloading levels, made from its maximum).
TEST(LoadKeeping, UnloadStepsFallInEqualStepsFromTheLevelReached) {
    struct Case {
        int level;
        int steps;
        std::vector<int> expected;
    } cases[] = {
        {1000, 5, {800, 600, 400, 200, 0}},
        {1000, 3, {667, 334, 0}}, // s = 333: not the scheme's 666.67 and 333.33
        {950, 3, {634, 318, 0}},  // loading ended below the maximum of 1000
        {700, 5, {560, 420, 280, 140, 0}},
        {1005, 5, {804, 603, 402, 201, 0}},
        {1000, 1, {0}},
        {1000, 0, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runctl::UnloadSteps(c.level, c.steps), c.expected) << c.level << " in " << c.steps;
}

class FieldTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(PrepareSlowTest(doc, Box()));
        CDataSetDlg& s = doc.m_DataSetDlg;
        s.m_fMaxLoad = 1000;
        s.m_nUnloadGread = 5;
        s.m_nLastTime = 180;
    }
    // Creates and starts the test thread (the start adds the initial row).
    bool Start() {
        runctl::CreateTestThread(doc);
        return runctl::StartTest(doc);
    }
    // Empties the record and clears the end of the last run, for another run on the document.
    void ResetRun() {
        for (CTestData* rec : {&doc.m_TestData, &doc.m_SavedData}) {
            rec->m_vData.clear();
            rec->m_vDataTemp.clear();
            rec->m_bLiveRow = false;
        }
        doc.m_bStopThread = 0;
        doc.m_bUnloading = 0;
        doc.m_nOverloadPeak = 0;
        doc.m_bNextLoadSet = 0;
        Box().Reset();
    }
    // (control load, first row time, last row time) per level, in order.
    struct Level {
        float load;
        int seconds;
    };
    std::vector<Level> Levels() {
        std::vector<Level> out;
        const auto& rows = doc.m_TestData.m_vData;
        size_t i = 1; // the initial row
        while (i < rows.size()) {
            size_t j = i;
            while (j + 1 < rows.size() && rows[j + 1].m_fControlLoad == rows[i].m_fControlLoad)
                ++j;
            int s = Seconds(rows[j].m_strTime) - Seconds(rows[i].m_strTime);
            if (s < 0)
                s += 86400;
            out.push_back({rows[i].m_fControlLoad, s});
            i = j + 1;
        }
        return out;
    }
};

TEST_F(FieldTest, WholeSlowTestRunsLevelsToStabilityAndUnloadsElectrically) {
    // At each scheduled reading of level 300: minutes since its minute-0 reading, and whether the
    // literal rule (every row of the level, the newest left out) and the built rule (the
    // scheduled readings) find it stable. At each level end: the averages A the rule compared.
    const uint8_t gauges[16] = {1, 1, 1, 1};
    struct Reading {
        qint64 minute;
        bool literal, built;
    };
    std::vector<Reading> level300;
    qint64 minuteZero = 0;
    std::map<int, std::vector<float>> levelAverages;
    runctl::GetHooks().autosave = [&](CQEL_VZIVDoc& d) {
        if (d.m_bUnloading || d.m_bAddingLoad)
            return;
        if (d.m_LevelAverages.size() == 4)
            levelAverages[d.m_nLevelLoad] = d.m_LevelAverages;
        if (d.m_nLevelLoad != 300 || (!level300.empty() && level300.back().built))
            return;
        RowVector rows; // every reading: the loading and cycle rows
        {
            auto lock = d.m_TestData.Lock();
            for (const DataTemp_Struct& t : d.m_TestData.m_vDataTemp) {
                Data_Struct r;
                r.m_fControlLoad = t.m_fControlLoad;
                r.m_strTime = t.m_strTime;
                r.m_fLoad = t.m_fLoad;
                std::copy(t.m_fDisp, t.m_fDisp + 16, r.m_fDisp);
                rows.push_back(r);
            }
        }
        if (level300.empty())
            minuteZero = clock->TickMs();
        level300.push_back({(clock->TickMs() - minuteZero) / 60000,
                            runctl::JudgeStable(runctl::AllLevelRows(rows, 300.0f), gauges, 0.1f, 2, true),
                            runctl::JudgeStable(d.m_LevelRows, gauges, 0.1f, 2, false)});
    };
    ScriptedUi ui;
    ui.Box(IDOK); // the completion message
    ASSERT_TRUE(Start());
    RunUntilEnded(doc);
    EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitNormal);
    EXPECT_EQ(doc.m_bTestEnded, 1);
    EXPECT_EQ(ui.Texts(), QStringList{"恭喜,实验:P1,IP: 5成功结束"});
    // The literal rule ends the level within its first readings (at minute 0 once loading made
    // enough rows, else at the 5-minute reading), on the loading and cycle rows; the built rule at
    // the 120-minute reading.
    ASSERT_FALSE(level300.empty());
    auto literal = std::find_if(level300.begin(), level300.end(), [](const Reading& r) { return r.literal; });
    ASSERT_NE(literal, level300.end());
    EXPECT_LE(literal->minute, 5);
    EXPECT_FALSE(level300.front().built);
    EXPECT_EQ(level300.back().minute, 120);
    EXPECT_TRUE(level300.back().built);
    // The simulated pile creeps about 0.06 mm from 30 to 90 min and under 0.01 mm from 60 to
    // 120 min on every level (A = s(30), s(60), s(90), s(120)): both below the 0.1 mm limit.
    ASSERT_EQ(levelAverages.size(), 10u);
    for (const auto& [load, a] : levelAverages) {
        EXPECT_GE(a[2] - a[0], 0.05f) << load;
        EXPECT_LE(a[2] - a[0], 0.07f) << load;
        EXPECT_GE(a[3] - a[1], 0.006f) << load;
        EXPECT_LE(a[3] - a[1], 0.011f) << load;
    }
    auto levels = Levels();
    ASSERT_EQ(levels.size(), 15u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(levels[size_t(k)].load, 100.0f * float(k + 1));
        // loading of 100 kN, then the 120-minute reading
        EXPECT_GE(levels[size_t(k)].seconds, 120 * 60) << k;
        EXPECT_LT(levels[size_t(k)].seconds, 122 * 60) << k;
    }
    const float steps[5] = {800, 600, 400, 200, 0};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(levels[size_t(10 + k)].load, steps[k]);
    EXPECT_GE(levels[14].seconds, 180 * 60);
    for (const auto& p : Posted())
        EXPECT_FALSE(p.alarm) << "alarm " << p.kind;
    EXPECT_EQ(doc.m_TestData.m_vData.size(), doc.m_SavedData.m_vData.size());

    // Every row carries its scheduled-reading flag: the eight readings of each loading level
    // (0, 5, 15, 30, 45, 60, 90, 120 min) 1, the initial, loading and cycle rows 0.
    const auto& all = doc.m_TestData.m_vData;
    EXPECT_EQ(all.front().m_nScheduled, 0);
    std::map<float, int> readingsPerLevel;
    bool loading = true;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(all[i].m_nScheduled == 0 || all[i].m_nScheduled == 1) << i;
        loading = loading && (i == 0 || all[i].m_fControlLoad >= all[i - 1].m_fControlLoad);
        if (loading && i > 0)
            readingsPerLevel[all[i].m_fControlLoad] += all[i].m_nScheduled;
    }
    ASSERT_EQ(readingsPerLevel.size(), 10u);
    for (const auto& [load, n] : readingsPerLevel)
        EXPECT_EQ(n, 8) << load;

    // The shown rows are the initial row and the scheduled readings, nothing else; the secondary
    // rows hold every reading of the run in order, a cycle apart, the scheduled ones among them.
    EXPECT_EQ(std::count_if(all.begin() + 1, all.end(), [](const Data_Struct& r) { return r.m_nScheduled != 1; }),
              0);
    const auto& cycles = doc.m_TestData.m_vDataTemp;
    ASSERT_GT(cycles.size(), 10 * all.size());
    auto sameReading = [](const auto& a, const auto& b) {
        return a.m_strTime == b.m_strTime && a.m_fControlLoad == b.m_fControlLoad && a.m_fLoad == b.m_fLoad &&
               std::equal(a.m_fDisp, a.m_fDisp + 4, b.m_fDisp);
    };
    size_t at = 0;
    for (size_t i = 1; i < all.size(); ++i) {
        while (at < cycles.size() && !sameReading(cycles[at], all[i]))
            ++at;
        ASSERT_LT(at, cycles.size()) << "scheduled reading " << i << " is among the cycles rows, in order";
    }
    int longestGap = 0;
    for (size_t i = 1; i < cycles.size(); ++i) {
        const int gap = (Seconds(cycles[i].m_strTime) - Seconds(cycles[i - 1].m_strTime) + 86400) % 86400;
        longestGap = std::max(longestGap, gap);
        ASSERT_FALSE(sameReading(cycles[i], cycles[i - 1])) << "no reading twice: " << i;
    }
    EXPECT_LE(longestGap, 30) << "no cycle missing";

    // Saved as .QEL and read back: every row, in order, 10 loading and 5 unloading levels.
    const auto read = SavedAndReadBack(doc, "run.QEL");
    EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](const Data_Struct& r) {
        return r.m_nScheduled == -1;
    })) << "no file carries the flag";
    int levelChanges = 0;
    for (size_t i = 2; i < read.size(); ++i)
        levelChanges += read[i].m_fControlLoad != read[i - 1].m_fControlLoad;
    EXPECT_EQ(levelChanges + 1, 15) << "10 loading and 5 unloading levels after the initial row";

    // Reopened, each level lasts what it lasted in the run (its first to its last reading), and
    // each reading's minute mark is the minutes it was taken after the level's first reading,
    // within one reading interval (the initial row before the first level is the test's baseline).
    QTemporaryDir dir;
    const std::string path = dir.filePath("durations.QEL").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CQEL_VZIVDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path));
    const CTestData& reopened = back.m_TestData;
    EXPECT_EQ(reopened.m_vDataTemp.size(), cycles.size()) << "the file carries every reading";
    ASSERT_EQ(reopened.m_vData.size(), all.size());
    ASSERT_EQ(reopened.m_vLevelMinutes.size(), 15u);
    ASSERT_EQ(reopened.m_vZtable.size(), 15u);
    const int interval = 30; // the longest interval between readings, loading and unloading
    size_t first = 1;
    for (size_t k = 0; k < 15; ++k) {
        size_t last = first;
        while (last + 1 < all.size() && all[last + 1].m_fControlLoad == all[first].m_fControlLoad)
            ++last;
        const int runMinutes = (Seconds(all[last].m_strTime) - Seconds(all[first].m_strTime) + 86400) % 86400 / 60;
        EXPECT_NEAR(reopened.m_vLevelMinutes[k], runMinutes, interval) << "level " << k;
        EXPECT_NEAR(reopened.m_vZtable[k].m_nLevelMinutes, runMinutes, interval) << "level " << k;
        for (size_t i = first; i <= last; ++i) {
            const int taken = (Seconds(all[i].m_strTime) - Seconds(all[first].m_strTime) + 86400) % 86400 / 60;
            EXPECT_NEAR(reopened.m_vMinute[i], taken, interval) << "row " << i;
        }
        first = last + 1;
    }
}

// Faults injected in level 3's holding phase, after its 5-minute reading.
TEST_F(FieldTest, FaultyBoxRaisesItsAlarmAndLosesNoReading) {
    struct Case {
        const char* name;
        unsigned fault;
        int answer; // to the lost-gauge question, 0 none
    } cases[] = {
        {"silence", boxsim::kSilence, 0},
        {"garbage", boxsim::kGarbage | boxsim::kWrongChecksum, 0},
        {"wrong checksum", boxsim::kWrongChecksum, 0},
        {"lost gauge, go on", boxsim::kLostGauge, IDYES},
        {"lost gauge, end", boxsim::kLostGauge, IDNO},
    };
    doc.m_DataSetDlg.m_fMaxLoad = 400;
    doc.m_DataSetDlg.m_nUnloadGread = 1;
    doc.m_DataSetDlg.m_nLastTime = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        for (int ch = 0; ch < 4; ++ch)
            doc.m_bChannelOn[ch] = 1;
        Box().SetFault(~0u, false);
        Box().m_lostGauge = 1;
        Posted();
        size_t rowsAtFault = 0, framesAtFault = 0;
        bool injected = false;
        std::atomic<bool> cleared{false};
        runctl::GetHooks().autosave = [&](CQEL_VZIVDoc& d) {
            if (!injected && d.m_nLevelLoad == 300 && !d.m_bAddingLoad && d.m_nReadingIndex == 2) {
                injected = true;
                rowsAtFault = d.m_TestData.m_vDataTemp.size(); // every reading so far
                std::lock_guard lock(*g_csNodeIO); // between two transactions of the thread
                framesAtFault = net->m_frames.size();
                Box().SetFault(c.fault, true);
            }
        };
        size_t rowsAtClear = 0;
        testalarm::SetAlarmReceiver([&](CQEL_VZIVDoc* d, int kind) {
            if (kind == testalarm::kAlarmNode && !cleared) {
                std::lock_guard lock(*g_csNodeIO); // between two transactions of the thread
                rowsAtClear = d->m_TestData.m_vDataTemp.size();
                Box().SetFault(c.fault, false);
                cleared = true;
            }
            return false;
        });
        ScriptedUi ui;
        if (c.answer)
            ui.Box(c.answer);
        if (c.answer != IDNO)
            ui.Box(IDOK); // completion
        ASSERT_TRUE(Start());
        RunUntilEnded(doc);
        testalarm::SetAlarmReceiver(nullptr);
        ASSERT_TRUE(injected);
        auto posted = Posted();
        if (c.answer) {
            EXPECT_EQ(ui.Texts().value(0), "2号传感器丢失,是否继续实验，是继续，否终止实验");
            EXPECT_EQ(ui.Texts().count("2号传感器丢失,是否继续实验，是继续，否终止实验"), 1) << "asked once";
            ASSERT_FALSE(posted.empty());
            EXPECT_FALSE(posted[0].alarm);
            EXPECT_EQ(posted[0].kind, 1);
            EXPECT_EQ(posted[0].gauge, 2);
            EXPECT_EQ(runctl::ExitCode(doc),
                      c.answer == IDNO ? runctl::kExitSensorsLost : runctl::kExitNormal);
            EXPECT_EQ(doc.m_bTestEnded, 1);
            if (c.answer == IDNO) {
                EXPECT_EQ(doc.m_TestData.m_vDataTemp.size(), rowsAtFault) << "the record is kept as it was";
            } else {
                EXPECT_GT(doc.m_TestData.m_vDataTemp.size(), rowsAtFault);
            }
            if (c.answer == IDYES) {
                EXPECT_EQ(doc.m_bChannelOn[1], 0);
            }
        } else {
            EXPECT_TRUE(cleared.load());
            EXPECT_EQ(rowsAtClear, rowsAtFault) << "no row while the box gave nothing usable";
            // The node alarm: three attempts of the reading, each waiting out its receive calls,
            // with the waits between them, after the first 'K' the box left unanswered.
            qint64 firstRead = -1;
            for (size_t f = framesAtFault; f < net->m_frames.size() && firstRead < 0; ++f)
                if (net->m_frames[f][0] == 0x10 && net->m_frames[f][1] == 0x4B)
                    firstRead = net->m_frameTimes[f];
            auto alarm = std::find_if(posted.begin(), posted.end(),
                                      [](const testalarm::Posted& p) { return p.alarm && p.kind == 3; });
            ASSERT_NE(alarm, posted.end());
            ASSERT_GE(firstRead, 0);
            EXPECT_EQ(alarm->tickMs - firstRead, 51000) << "15.0 + 3 + 15.0 + 3 + 15.0 s";
            EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitNormal);
            auto levels = Levels();
            ASSERT_EQ(levels.size(), 5u);
            EXPECT_EQ(levels[2].load, 300.0f);
        }
        // Every reading is whole: loads and displacements from the box, nothing garbled.
        for (const auto& r : doc.m_TestData.m_vDataTemp) {
            EXPECT_GE(r.m_fLoad, 0.0f);
            EXPECT_LE(r.m_fLoad, 411.0f);
            for (int ch = 0; ch < 4; ++ch) {
                EXPECT_GE(r.m_fDisp[ch], 0.0f);
                EXPECT_LT(r.m_fDisp[ch], 20.0f);
            }
        }
        runctl::EndThread(doc);
        runctl::GetHooks().autosave = nullptr;
        // Saved and read back: every row from before, during and after the fault.
        SavedAndReadBack(doc, "fault.QEL");
    }
}

namespace {
// Lets the thread run until `done` holds, answering the UI meanwhile.
template <class F> void RunUntil(CQEL_VZIVDoc& doc, F done) {
    while (!done() && !runctl::HasEnded(doc)) {
        QCoreApplication::processEvents();
        QThread::usleep(100);
    }
}
} // namespace

TEST(Judgments, UnevenAndMultipleSettlementAlarmsByTheirThresholds) {
    // Uneven: largest and smallest increment since the previous level, limit 10.
    struct Uneven {
        float mx, mn;
        bool alarm;
    } uneven[] = {{0.5f, 0.04f, true},
                  {0.5f, 0.000005f, true},
                  {0.5f, 0.45f, false},
                  {0.5f, -0.01f, true},
                  {0.05f, 0.000005f, false}};
    for (const auto& c : uneven)
        EXPECT_EQ(runctl::UnevenSettlement(c.mx, c.mn, 10.0f), c.alarm) << c.mx << "/" << c.mn;
    // Multiple at level 2 (the level before the previous one counts as zero): limit 5 times,
    // total above 10 mm.
    struct Multiple {
        float previous, current;
        bool alarm;
    } multiple[] = {{2.0f, 12.5f, true}, {1.0f, 9.9f, false}, {0.0f, 10.5f, true}, {0.0f, 0.0f, false}};
    for (const auto& c : multiple)
        EXPECT_EQ(runctl::SettlementMultiple(c.current - c.previous, c.previous, c.current, 5.0f, 10.0f),
                  c.alarm)
            << c.previous << " -> " << c.current;
}

TEST_F(FieldTest, LoadThatIsNotReachedRaisesTheLoadingTimeAlarmEveryTenMinutes) {
    Box().m_fullRateKnPerS = 0.001; // the pump cannot reach the first level in any time here
    std::atomic<int> alarms{0};
    testalarm::SetAlarmReceiver([&](CQEL_VZIVDoc*, int kind) {
        if (kind == testalarm::kAlarmLoadTime)
            ++alarms;
        return false;
    });
    ScriptedUi ui;
    runctl::CreateTestThread(doc);
    // Taken before the start: the thread runs on (and its clock with it) as soon as the start
    // returns, however late this thread reads the clock on a busy machine.
    const qint64 started = clock->TickMs();
    ASSERT_TRUE(runctl::StartTest(doc));
    RunUntil(doc, [&] { return alarms >= 2; });
    runctl::EndThread(doc);
    testalarm::SetAlarmReceiver(nullptr);
    std::vector<qint64> at;
    for (const auto& p : Posted())
        if (p.alarm && p.kind == testalarm::kAlarmLoadTime)
            at.push_back(p.tickMs);
    ASSERT_GE(at.size(), 2u);
    // At the first loading pass 600 s after the loading began (the start takes 2 s, a pass a few
    // seconds), then 600 s later.
    EXPECT_GE(at[0] - started, 600000);
    EXPECT_LT(at[0] - started, 615000);
    EXPECT_GE(at[1] - at[0], 600000);
    EXPECT_LT(at[1] - at[0], 610000);
    EXPECT_EQ(doc.m_bAddingLoad, 1);
}

// A box whose pump runs on after level 3 reached its load (hold and end ignored): the thread holds
// at the first load above L + 10 and again each time the load passes the peak of the last hold.
TEST_F(FieldTest, PumpThatDoesNotStopIsHeldAtEachNewPeak) {
    size_t rowsAtFault = 0, framesAtFault = 0;
    std::atomic<bool> injected{false};
    runctl::GetHooks().autosave = [&](CQEL_VZIVDoc& d) {
        if (!injected && d.m_nLevelLoad == 300 && !d.m_bAddingLoad && d.m_nReadingIndex == 2) {
            rowsAtFault = d.m_TestData.m_vDataTemp.size();
            std::lock_guard lock(*g_csNodeIO);
            framesAtFault = net->m_frames.size();
            Box().SetFault(boxsim::kPumpRunsAway | boxsim::kPumpIgnoresStop, true);
            injected = true;
        }
    };
    ScriptedUi ui;
    ASSERT_TRUE(Start());
    RunUntil(doc, [&] { return injected && doc.m_nOverloadPeak > 360; });
    runctl::EndThread(doc);
    runctl::GetHooks().autosave = nullptr;
    ASSERT_TRUE(injected.load());

    // Replays the guard over the readings since the fault: the holds it asks for.
    const auto& rows = doc.m_TestData.m_vDataTemp;
    int peak = 0, expectedHolds = 0;
    float firstHoldLoad = 0, previous = 0;
    std::vector<float> holdLoads;
    for (size_t i = rowsAtFault; i < rows.size(); ++i) {
        const float p = rows[i].m_fLoad;
        EXPECT_GE(p, previous) << "the rising load is in the rows";
        previous = p;
        if (p > 310.0f && p > float(peak)) {
            peak = int(p + 1.0f);
            ++expectedHolds;
            holdLoads.push_back(p);
            if (expectedHolds == 1)
                firstHoldLoad = p;
        }
    }
    ASSERT_GE(expectedHolds, 3);
    EXPECT_GT(firstHoldLoad, 310.0f);
    EXPECT_LT(firstHoldLoad, 330.0f) << "held at the first reading above L + 10";
    EXPECT_EQ(doc.m_nOverloadPeak, peak) << "(int)(P + 1) of the last hold";
    int holds = 0;
    for (size_t f = framesAtFault; f < net->m_frames.size(); ++f) {
        const auto& fr = net->m_frames[f];
        if (fr[0] == 0x10 && fr[1] == 0x46 && (fr[3] & 0x0F) == 4)
            ++holds;
    }
    // The end of the thread may come between the guard's decision on the newest reading and
    // its hold.
    const bool lastCut = holds == expectedHolds - 1 && holdLoads.back() == rows.back().m_fLoad;
    EXPECT_TRUE(holds == expectedHolds || lastCut)
        << "one hold per new peak, none between: " << holds << " of " << expectedHolds;
    // No alarm kind exists for the pump itself (the rising settlement may raise its own alarms).
    for (const auto& p : Posted())
        EXPECT_FALSE(p.alarm && (p.kind == testalarm::kAlarmLoadTime || p.kind == testalarm::kAlarmNode))
            << p.kind;
    // Saved and read back: the rising load is in the file's secondary rows too.
    QTemporaryDir dir;
    const std::string path = dir.filePath("runaway.QEL").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CQEL_VZIVDoc back;
    ASSERT_TRUE(back.OnOpenDocument(path));
    const auto& read = back.m_SavedData.m_vDataTemp;
    ASSERT_EQ(read.size(), rows.size());
    EXPECT_FLOAT_EQ(read.back().m_fLoad, rows.back().m_fLoad);
}

// A next level whose run command never reaches the box, after the box took the hold and the next
// level's load: the test stays at its level, and so does the load the box is to keep.
TEST_F(FieldTest, NextLevelWhoseRunCommandIsLostLeavesTheBoxAtTheLevelsLoad) {
    doc.m_DataSetDlg.m_fStopSubside = 0.0f; // level 100 never becomes stable
    ScriptedUi ui;
    ASSERT_TRUE(Start());
    RunUntil(doc, [&] { return doc.m_nLevelLoad == 100 && !doc.m_bAddingLoad && doc.m_nReadingIndex >= 1; });
    // The thread kept still while the test counts as running (a paused test's next level does
    // not run the pump at all).
    runctl::Park(doc);
    {
        std::lock_guard lock(*g_csNodeIO);
        Box().SetFault(boxsim::kRunLost, true);
    }
    ui.Box(IDOK); // "确定要进入下级荷载？"
    runctl::OnNextLevel(doc);
    runctl::WaitForWorkers(doc);
    EXPECT_EQ(doc.m_nTargetLoad, 100);
    EXPECT_EQ(doc.m_nLevelLoad, 100);
    std::lock_guard lock(*g_csNodeIO);
    EXPECT_EQ(Box().m_target, 100) << "the box keeps the next level's load";
}

TEST_F(FieldTest, StopWithASilentBoxStaysStoppableAndNextLevelStepsOnceAfterAFailure) {
    // The level never becomes stable (no difference is below 0): it is still level 100 whenever
    // the pause comes.
    doc.m_DataSetDlg.m_fStopSubside = 0.0f;
    ScriptedUi ui;
    ASSERT_TRUE(Start());
    RunUntil(doc, [&] { return doc.m_nLevelLoad == 100 && !doc.m_bAddingLoad && doc.m_nReadingIndex >= 1; });
    runctl::PauseTest(doc);
    EXPECT_EQ(doc.m_bRunning, 0);

    // A next level that the box does not take: target and rows stay; a retry steps once.
    const size_t rows = doc.m_TestData.m_vData.size();
    const size_t kept = rows - (doc.m_TestData.HasLiveRow() ? 1 : 0); // the live row gives way
    {
        std::lock_guard lock(*g_csNodeIO);
        Box().SetFault(boxsim::kSilence, true);
    }
    ui.Box(IDOK); // "确定要进入下级荷载？"
    ui.Box(IDOK); // "暂停命令发送失败"
    runctl::OnNextLevel(doc);
    runctl::WaitForWorkers(doc);
    EXPECT_EQ(doc.m_nTargetLoad, 100);
    EXPECT_EQ(doc.m_TestData.m_vData.size(), rows);
    EXPECT_EQ(doc.m_nLevelLoad, 100);

    // Stop while the box is silent: "连接出错", the test is still there to stop.
    ui.Box(IDYES);
    ui.Box(IDOK);
    runctl::OnStopTest(doc);
    EXPECT_EQ(doc.m_bTestEnded, 0);
    EXPECT_FALSE(runctl::HasEnded(doc));

    Box().SetFault(boxsim::kSilence, false);
    ui.Box(IDOK);
    runctl::OnNextLevel(doc);
    runctl::WaitForWorkers(doc);
    EXPECT_EQ(doc.m_nTargetLoad, 200);
    EXPECT_EQ(doc.m_nLevelLoad, 200);
    // The level's closing row, and the next level's first row as the live row.
    ASSERT_EQ(doc.m_TestData.m_vData.size(), kept + 2);
    EXPECT_EQ(doc.m_TestData.m_vData[kept].m_fControlLoad, 100.0f);
    EXPECT_EQ(doc.m_TestData.m_vData[kept + 1].m_fControlLoad, 200.0f);
    // A save writes the readings kept, not the live row; the running record keeps it.
    QTemporaryDir dir;
    const std::string path = dir.filePath("paused.QEL").toStdString();
    ASSERT_TRUE(doc.OnSaveDocument(path));
    {
        CQEL_VZIVDoc back;
        ASSERT_TRUE(back.OnOpenDocument(path));
        EXPECT_EQ(back.m_TestData.m_vData.size(), kept + 1);
        EXPECT_EQ(doc.m_TestData.m_vData.size(), kept + 2);
    }

    ui.Box(IDYES);
    ui.Box(IDOK);
    runctl::OnStopTest(doc);
    EXPECT_EQ(doc.m_bTestEnded, 1);
    EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitStopped);
    // Stopped: the live row goes, the readings kept stay.
    for (CTestData* rec : {&doc.m_TestData, &doc.m_SavedData}) {
        EXPECT_EQ(rec->m_vData.size(), kept + 1);
        EXPECT_FALSE(rec->HasLiveRow());
    }
    EXPECT_EQ(ui.Texts(),
              (QStringList{"确定要进入下级荷载？", "暂停命令发送失败", "确定要结束实验吗?", "连接出错",
                           "确定要进入下级荷载？", "确定要结束实验吗?", "实验已成功停止!"}));
}

// The operator steps on to the next level while level 100 holds (after five of its readings) or
// while its load is still being applied. The thread loads the jack to the new level (no hold at
// the old load, no reading of the old level after the step), and judges the new level's
// stability on that level's own readings only: it ends after its eight readings, as any level.
TEST_F(FieldTest, NextLevelByCommandRunsTheNewLevelOnItsOwnReadings) {
    const struct {
        const char* name;
        bool whileLoading;
    } cases[] = {{"holding", false}, {"loading", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        doc.m_nTargetLoad = -1;
        doc.m_nLevelLoad = 0;
        doc.m_bAddingLoad = 0;
        doc.m_bPumpOn = 0;
        doc.m_nReadingIndex = -1;
        if (c.whileLoading)
            Box().m_fullRateKnPerS = 0.2; // level 100 takes half an hour to load
        // At every scheduled reading: the level rows the stability test was given. The
        // next-level command's own write (the new level then being loaded) judges nothing.
        std::mutex lock;
        std::vector<std::string> mixed;
        runctl::GetHooks().autosave = [&](CQEL_VZIVDoc& d) {
            if (d.m_bUnloading || d.m_bAddingLoad)
                return;
            for (const Data_Struct& r : d.m_LevelRows)
                if (std::fabs(r.m_fControlLoad - float(d.m_nLevelLoad)) >= 0.01f) {
                    std::lock_guard guard(lock);
                    mixed.push_back(std::to_string(d.m_nLevelLoad) + " judged with a row of " +
                                    std::to_string(r.m_fControlLoad));
                    break;
                }
        };
        ScriptedUi ui;
        ASSERT_TRUE(Start());
        if (c.whileLoading)
            RunUntil(doc, [&] {
                return doc.m_nLevelLoad == 100 && doc.m_bAddingLoad && doc.m_TestData.HasLiveRow();
            });
        else
            RunUntil(doc, [&] {
                return doc.m_nLevelLoad == 100 && !doc.m_bAddingLoad && doc.m_nReadingIndex >= 4;
            });
        ui.Box(IDOK); // "确定要进入下级荷载？"
        runctl::OnNextLevel(doc);
        runctl::WaitForWorkers(doc);
        ASSERT_EQ(doc.m_nLevelLoad, 200);
        if (c.whileLoading) {
            std::lock_guard guard(*g_csNodeIO); // between two transactions of the thread
            Box().m_fullRateKnPerS = 20.0;
        }
        RunUntil(doc,
                 [&] { return doc.m_nLevelLoad == 300 && !doc.m_bAddingLoad && doc.m_nReadingIndex >= 1; });
        runctl::EndThread(doc);
        runctl::GetHooks().autosave = nullptr;
        EXPECT_EQ(ui.Texts(), QStringList{"确定要进入下级荷载？"});
        EXPECT_TRUE(mixed.empty()) << mixed.front();
        // The readings after the step (no row had level 200 before it): level 200 from its minute-0
        // reading, at its load, then 300.
        std::vector<const Data_Struct*> readings;
        bool stepped = false;
        for (const Data_Struct& r : doc.m_TestData.m_vData) {
            stepped = stepped || r.m_fControlLoad == 200.0f;
            if (stepped && r.m_nScheduled == 1)
                readings.push_back(&r);
        }
        ASSERT_FALSE(readings.empty());
        EXPECT_EQ(readings.front()->m_fControlLoad, 200.0f);
        EXPECT_GE(readings.front()->m_fLoad, 200.0f) << "the minute-0 reading of level 200";
        size_t at200 = 0;
        while (at200 < readings.size() && readings[at200]->m_fControlLoad == 200.0f)
            ++at200;
        EXPECT_GE(at200, 8u) << "level 200 ended by the stability rule before its eighth reading";
        for (size_t k = at200; k < readings.size(); ++k)
            EXPECT_EQ(readings[k]->m_fControlLoad, 300.0f) << "reading " << k << " after level 200";
    }
    Box().m_fullRateKnPerS = 20.0;
}

// A link to the simulated boxes that shows every frame written to a function first.
class WatchedLink : public boxsim::SimLink {
public:
    WatchedLink(std::shared_ptr<boxsim::SimNetwork> net, std::function<void(const uint8_t*, int)> watch)
        : SimLink(std::move(net)), m_watch(std::move(watch)) {}
    int Write(const uint8_t* bytes, int count) override {
        m_watch(bytes, count);
        return SimLink::Write(bytes, count);
    }

private:
    std::function<void(const uint8_t*, int)> m_watch;
};

// The next-level command given just as the load reaches the level being loaded: the thread has
// held the pump at level 100 and is about to take that level's minute-0 reading when the command
// goes through. The reading it takes is level 100's, at level 100's load; level 200's first
// reading waits until level 200's load is reached.
TEST_F(FieldTest, NextLevelCommandedAsTheLevelIsReachedLoadsTheNewLevelBeforeItsFirstReading) {
    struct Watch {
        std::atomic<bool> armed{true};
        std::atomic<bool> asked{false}; // the parker made
        std::atomic<bool> parked{false};
        std::thread parker;
    };
    auto w = std::make_shared<Watch>();
    CQEL_VZIVDoc* const d = &doc;
    const auto watch = [w, d](const uint8_t* frame, int count) {
        // the thread's hold of the pump at the reached level 100 (run command, stop)
        const bool isLong = frame[0] == 0x68;
        if (count < (isLong ? 7 : 4))
            return;
        const uint8_t function = isLong ? frame[4] : frame[1], p = (isLong ? frame[6] : frame[3]) & 0x0F;
        const bool hold = function == 0x46 && (p == 4 || p == 8);
        bool armed = true;
        if (!hold || !d->m_bAddingLoad || d->m_nLevelLoad != 100 || !w->armed.compare_exchange_strong(armed, false))
            return;
        // The thread parks at its next pause point, the minute-0 reading's transaction.
        w->parker = std::thread([w, d] { w->parked = runctl::Park(*d); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        w->asked = true;
    };
    const struct Guard {
        CQEL_VZIVDoc& doc;
        std::shared_ptr<Watch> w;
        ~Guard() {
            runctl::EndThread(doc);
            if (w->asked && w->parker.joinable())
                w->parker.join();
        }
    } guard{doc, w};
    SetNodeLinkFactory([this, watch](const QString&) { return std::make_unique<WatchedLink>(net, watch); });
    NetOpen("watched", 4800, 0, 8, 1);
    ScriptedUi ui;
    ASSERT_TRUE(Start());
    RunUntil(doc, [&] { return w->asked.load(); });
    ASSERT_TRUE(w->asked) << "the pump held at level 100";
    w->parker.join();
    ASSERT_TRUE(w->parked);
    ui.Box(IDOK); // "确定要进入下级荷载？"
    runctl::OnNextLevel(doc);
    runctl::WaitForWorkers(doc);
    ASSERT_EQ(doc.m_nLevelLoad, 200);
    runctl::Resume(doc);
    RunUntil(doc, [&] { return doc.m_nLevelLoad == 200 && !doc.m_bAddingLoad && doc.m_nReadingIndex >= 1; });
    runctl::EndThread(doc);
    // The scheduled readings in order: level 100's, then level 200's from its minute-0 reading,
    // each at its level's load.
    std::vector<float> levels;
    for (const Data_Struct& r : doc.m_TestData.m_vData) {
        if (r.m_nScheduled != 1 || r.m_fControlLoad <= 0.0f)
            continue;
        if (r.m_fControlLoad == 200.0f) {
            EXPECT_GE(r.m_fLoad, 200.0f) << "a reading of level 200 before its load, at " << r.m_strTime.str();
        }
        if (levels.empty() || levels.back() != r.m_fControlLoad)
            levels.push_back(r.m_fControlLoad);
    }
    EXPECT_EQ(levels, (std::vector<float>{100, 200}));
}

// The next-level command while the test unloads: during a step before the last it ends the step
// at once and the next step follows; during the last step it only says so, and the last step is
// held its full time before the test completes.
TEST_F(FieldTest, NextLevelWhileUnloadingEndsTheStepOrSaysItIsTheLast) {
    doc.m_DataSetDlg.m_fMaxLoad = 100;
    doc.m_DataSetDlg.m_nUnloadGread = 2;
    doc.m_DataSetDlg.m_nPerUnloadTime = 60;
    doc.m_DataSetDlg.m_nLastTime = 30;
    // The clock at each scheduled reading of the unloading steps, taken on the thread: this thread
    // may see a reading late, while the clock runs on. So the thread waits at the first reading
    // of each step until this thread has given its command, as an operator watching the table
    // would give it then (the clock moves only with the thread).
    std::mutex lock;
    std::map<float, std::vector<qint64>> readingAt;
    std::atomic<bool> commanded[2] = {false, false}; // at step 50, at step 0
    runctl::GetHooks().autosave = [&](CQEL_VZIVDoc& d) {
        if (!d.m_bUnloading)
            return;
        float step = 0.0f;
        std::size_t readings = 0;
        {
            auto rows = d.m_TestData.Lock();
            if (d.m_TestData.m_vData.empty() || d.m_TestData.m_vData.back().m_nScheduled != 1)
                return;
            step = d.m_TestData.m_vData.back().m_fControlLoad;
            std::lock_guard guard(lock);
            readingAt[step].push_back(clock->TickMs());
            readings = readingAt[step].size();
        }
        // (not for ever: a test that failed before its command still ends)
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        if (readings == 1 && (step == 50.0f || step == 0.0f))
            while (!commanded[step == 50.0f ? 0 : 1] && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    auto at = [&](float step, size_t k) {
        std::lock_guard guard(lock);
        const auto& v = readingAt[step];
        return k < v.size() ? v[k] : qint64(-1);
    };
    ScriptedUi ui;
    ui.Box(IDOK); // "这是最后一级"
    ui.Box(IDOK); // completion
    ASSERT_TRUE(Start());
    auto stepReadings = [&](float step) {
        auto rows = doc.m_TestData.Lock();
        int n = 0;
        for (const Data_Struct& r : doc.m_TestData.m_vData)
            n += r.m_fControlLoad == step && r.m_nScheduled == 1;
        return n;
    };
    RunUntil(doc, [&] { return stepReadings(50) >= 1; });
    runctl::OnNextLevel(doc);
    commanded[0] = true;
    RunUntil(doc, [&] { return stepReadings(0) >= 1; });
    EXPECT_EQ(stepReadings(50), 1);
    runctl::OnNextLevel(doc);
    commanded[1] = true;
    RunUntilEnded(doc);
    runctl::GetHooks().autosave = nullptr;
    EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitNormal);
    EXPECT_EQ(ui.Texts(), (QStringList{"这是最后一级", "恭喜,实验:P1,IP: 5成功结束"}));
    ASSERT_GE(at(50, 0), 0);
    ASSERT_GE(at(0, 0), 0);
    EXPECT_LT(at(0, 0) - at(50, 0), 5 * 60000) << "the step before the last ended on the command";
    // The last step's readings at 0, 15 and 30 minutes: it is held its full time.
    EXPECT_EQ(stepReadings(0), 3);
    EXPECT_NEAR(double(at(0, 1) - at(0, 0)), 15 * 60000.0, 30000.0);
    EXPECT_NEAR(double(at(0, 2) - at(0, 0)), 30 * 60000.0, 30000.0) << "the last step is held its full time";
}

// The one gauge in use is lost in level 200 and the operator goes on without it: no gauge is left
// to judge by, so the thread ends the test with its message, as a stopped test ends: the newest
// reading not kept goes, and the window is refilled with the test as it stays.
TEST_F(FieldTest, LastGaugeTakenOutOfUseEndsTheTestAsAStopDoes) {
    for (int c = 0; c < 16; ++c)
        doc.m_bChannelOn[c] = c == 1;
    Box().m_lostGauge = 1;
    std::atomic<bool> injected{false};
    runctl::GetHooks().autosave = [&](CQEL_VZIVDoc& d) {
        if (!injected && d.m_nLevelLoad == 200 && !d.m_bAddingLoad && d.m_nReadingIndex == 1) {
            injected = true;
            std::lock_guard lock(*g_csNodeIO); // between two transactions of the thread
            Box().SetFault(boxsim::kLostGauge, true);
        }
    };
    std::atomic<int> refills{0};
    runctl::GetHooks().refillView = [&](CQEL_VZIVDoc& d) {
        ++refills;
        EXPECT_EQ(d.m_bTestEnded, 1);
        EXPECT_FALSE(d.m_TestData.HasLiveRow());
    };
    ScriptedUi ui;
    ui.Box(IDYES); // 2号传感器丢失: go on without it
    ui.Box(IDOK);  // no gauge left
    ASSERT_TRUE(Start());
    RunUntilEnded(doc);
    EXPECT_TRUE(injected.load());
    EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitNormal);
    EXPECT_EQ(ui.Texts(), (QStringList{"2号传感器丢失,是否继续实验，是继续，否终止实验",
                                       "所有位移传感器均为F,实验停止"}));
    EXPECT_EQ(doc.m_bTestEnded, 1);
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_FALSE(doc.m_TestData.HasLiveRow());
    EXPECT_EQ(refills, 1) << "the window shows the test as it ended";
    runctl::GetHooks().refillView = nullptr;
    runctl::GetHooks().autosave = nullptr;
}

TEST_F(FieldTest, PauseDelaysTheRunningIntervalByThePausedTimeOnly) {
    ScriptedUi ui;
    runctl::CreateTestThread(doc);
    ASSERT_TRUE(runctl::StartTest(doc));
    // The times of the scheduled readings, taken on the thread. The thread waits at the 15-minute
    // reading until the pause has gone out, so the pause lands where this test puts it however
    // late this thread comes.
    std::mutex lock;
    std::map<int, qint64> readingAt;
    std::atomic<bool> waiting{false}, release{false};
    runctl::GetHooks().autosave = [&](CQEL_VZIVDoc& d) {
        {
            std::lock_guard guard(lock);
            if (d.m_nLevelLoad == 100 && !readingAt.count(d.m_nReadingIndex))
                readingAt[d.m_nReadingIndex] = clock->TickMs();
        }
        if (d.m_nLevelLoad == 100 && d.m_nReadingIndex == 2 && !release) {
            waiting = true;
            while (!release && !d.m_bStopThread)
                QThread::usleep(100);
        }
    };
    auto at = [&](int index) {
        std::lock_guard guard(lock);
        return readingAt.count(index) ? readingAt[index] : -1;
    };
    // Readings at 0, 5 and 15 min; a pause 5 minutes into the 15-minute interval, for 10 minutes.
    RunUntil(doc, [&] { return waiting.load(); });
    ASSERT_TRUE(waiting.load());
    clock->Advance(5 * 60000);
    runctl::OnPauseTest(doc);
    RunUntil(doc, [&] { return doc.m_bRunning == 0; }); // the worker's hold went out
    release = true;
    runctl::WaitForWorkers(doc); // the thread parked
    clock->Advance(10 * 60000);
    ASSERT_TRUE(runctl::ContinueTest(doc));
    EXPECT_GE(doc.m_nPauseSeconds, 600);
    RunUntil(doc, [&] { return at(4) >= 0; });
    EXPECT_NEAR(double(at(3) - at(2)), 25 * 60000.0, 15000.0) << "the 15-minute interval plus the pause";
    EXPECT_NEAR(double(at(4) - at(3)), 15 * 60000.0, 5000.0) << "the next interval is not delayed";
}

TEST_F(FieldTest, StartAppendsTheInitialRowBeforeTheThreadAppendsAny) {
    // The thread runs from the moment the start returns; however late the caller looks, the
    // first row of both records is the initial row and the thread's readings follow it. Each
    // holds the time of day it was taken at (the field the files keep it in holds a time of day).
    ScriptedUi ui;
    ASSERT_TRUE(Start());
    auto rowsOf = [](CTestData& record) {
        auto lock = record.Lock();
        return RowVector(std::as_const(record.m_vData).vec());
    };
    RunUntil(doc, [&] { return rowsOf(doc.m_SavedData).size() >= 3; });
    for (CTestData* record : {&doc.m_TestData, &doc.m_SavedData}) {
        const auto rows = rowsOf(*record);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0].m_strTime.size(), 8u) << rows[0].m_strTime.str();
        EXPECT_TRUE(IsValidDateTime("2024-01-01 " + rows[0].m_strTime.str())) << rows[0].m_strTime.str();
        EXPECT_EQ(rows[0].m_fControlLoad, doc.m_DataSetDlg.m_fFirstLoad);
        EXPECT_EQ(rows[0].m_nScheduled, 0);
        for (size_t i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].m_strTime.size(), 8u) << i << ": a reading of the thread, time of day";
    }
}

TEST_F(FieldTest, StartCommandWithoutGaugeEndsAndACancelledStartLeavesNothing) {
    ScriptedUi ui;
    ui.Dialog(IDCANCEL);
    runctl::OnStartTest(doc);
    EXPECT_EQ(doc.m_bTestStarted, 0);
    EXPECT_TRUE(doc.m_TestData.m_vData.empty());
    EXPECT_TRUE(doc.m_SavedData.m_vLog.empty());

    std::fill(std::begin(doc.m_bChannelOn), std::end(doc.m_bChannelOn), 0);
    ui.Box(IDOK);
    runctl::OnStartTest(doc);
    EXPECT_EQ(doc.m_bTestEnded, 1);
    EXPECT_EQ(doc.m_bTestStarted, 1);
    EXPECT_EQ(ui.Texts().value(0), "未连接传感器，实验无法开始，请连接上至少一个传感器并重新组网开始实验");
}

TEST_F(FieldTest, SensorFactorIsStoredOnlyOnceTheBoxTookIt) {
    auto& conv = doc.m_DataSetDlg.m_ConversionDlg;
    conv.m_nMethod = 1; // the calibration table
    conv.m_fSensorStress = 70.0f;
    conv.m_nLength = 1;
    conv.m_fStress[0] = 1000.0f;
    conv.m_fPa[0] = 20.0f;
    EXPECT_TRUE(runctl::SetSensors(doc, 1000));
    EXPECT_EQ(Box().m_factorMilli, 1074);
    const size_t frames = Box().m_received.size();
    EXPECT_TRUE(runctl::SetSensors(doc, 1000));
    EXPECT_EQ(Box().m_received.size(), frames) << "a repeat sends nothing";

    doc.m_fPressureCoef = 1.0f;
    Box().SetFault(boxsim::kSilence, true);
    ScriptedUi ui;
    ui.Box(IDOK);
    EXPECT_FALSE(runctl::SetSensors(doc, 1000));
    EXPECT_EQ(ui.Texts(), QStringList{"设置传感器错误!"});
    EXPECT_EQ(doc.m_fPressureCoef, 1.0f) << "not taken: kept";
    Box().SetFault(boxsim::kSilence, false);
    // An acknowledgement under another box's address is no answer of this box.
    Box().SetFault(boxsim::kForeignAddress, true);
    ui.Box(IDOK);
    EXPECT_FALSE(runctl::SetSensors(doc, 1000));
    EXPECT_EQ(doc.m_fPressureCoef, 1.0f) << "another box's acknowledgement: kept";
    Box().SetFault(boxsim::kForeignAddress, false);
    EXPECT_TRUE(runctl::SetSensors(doc, 1000)) << "sent again at the next call";
    EXPECT_NEAR(doc.m_fPressureCoef, 1.0736f, 1e-4);

    // Nearest calibration point: 260 between 199.5 and 320.4 takes the first.
    conv.m_nLength = 2;
    conv.m_fStress[0] = 199.5f;
    conv.m_fPa[0] = 4.0f;
    conv.m_fStress[1] = 320.4f;
    conv.m_fPa[1] = 6.0f;
    EXPECT_TRUE(runctl::SetSensors(doc, 260));
    EXPECT_NEAR(doc.m_fPressureCoef, 70.0f * 199.5f / (3260.0f * 4.0f), 1e-5);
    // A conversion settled on another method leaves the table it kept aside: the factor stays.
    conv.m_nMethod = 0;
    const float rated = doc.m_fPressureCoef;
    const size_t sent = Box().m_received.size();
    EXPECT_TRUE(runctl::SetSensors(doc, 320));
    EXPECT_EQ(doc.m_fPressureCoef, rated);
    EXPECT_EQ(Box().m_received.size(), sent) << "nothing sent";
    conv.m_nMethod = 1;
    // No span: nothing derived, nothing sent.
    doc.m_nPressureFull = doc.m_nPressureZero;
    const float kept = doc.m_fPressureCoef;
    EXPECT_TRUE(runctl::SetSensors(doc, 1000));
    EXPECT_EQ(doc.m_fPressureCoef, kept);
}

namespace {
void Grab(CDialog& dlg, const char* name) {
    const QString dir = QStringLiteral(QEL_BINARY_DIR "/grabs");
    QDir().mkpath(dir);
    dlg.ShowWindow(true);
    EXPECT_TRUE(dlg.GetSafeHwnd()->grab().save(dir + "/" + name));
}
} // namespace

TEST(RunDialogs, StartDetectionAndPromptsHaveTheirControls) {
    CStartExpTypeDlg start;
    start.m_bAuto = 0;
    ASSERT_TRUE(start.Create(static_cast<QWidget*>(nullptr)));
    EXPECT_EQ(start.GetWindowText(), "开始实验");
    for (int id : {1007, 1008, 1171, 1172, 1535, 1536, IDOK, IDCANCEL})
        EXPECT_NE(start.GetDlgItem(id), nullptr) << id;
    EXPECT_EQ(start.GetCheckedRadioButton(1007, 1008), 1007);
    EXPECT_EQ(start.GetCheckedRadioButton(1171, 1172), 1172) << "protection off by default";
    start.GetDlgItem(1008)->Click();
    EXPECT_EQ(start.m_bAuto, 1);
    Grab(start, "dialog159_start.png");
    start.DestroyWindow();

    CSenseResult sense;
    sense.m_bGaugeOk[0] = sense.m_bGaugeOk[1] = sense.m_bGaugeOk[3] = 1;
    ASSERT_TRUE(sense.Create(static_cast<QWidget*>(nullptr)));
    EXPECT_EQ(sense.GetWindowText(), "侦测结果");
    for (int g = 0; g < 16; ++g)
        EXPECT_EQ(sense.IsDlgButtonChecked(CSenseResult::kGaugeIds[g]), g == 0 || g == 1 || g == 3 ? 1 : 0)
            << g;
    Grab(sense, "dialog162_senseresult.png");
    sense.DestroyWindow();

    // "否" after a tick leaves the member 0; "否" leaves the unloading way unchanged.
    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(1168), "本级已结束，现在是否进入下一级？");
        for (int id : {1035, IDOK, IDCANCEL})
            EXPECT_NE(dlg.GetDlgItem(id), nullptr) << id;
        dlg.CheckDlgButton(1035, 1);
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    CEnterNextLoad next;
    EXPECT_EQ(next.DoModal(), IDCANCEL);
    EXPECT_EQ(next.m_bNoPrompt, 0);
    ui.Dialog([](CDialog& dlg) {
        dlg.CheckDlgButton(1035, 1);
        dlg.GetDlgItem(IDOK)->Click();
    });
    EXPECT_EQ(next.DoModal(), IDOK);
    EXPECT_EQ(next.m_bNoPrompt, 1);

    CEnterXieZai unload;
    ui.Dialog([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(1175), "加载已成功结束,是否进入卸载?");
        EXPECT_EQ(dlg.GetCheckedRadioButton(1007, 1008), 1007) << "manual at first";
        dlg.CheckRadioButton(1007, 1008, 1008);
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    EXPECT_EQ(unload.DoModal(), IDCANCEL);
    EXPECT_EQ(unload.m_bManualUnload, 1);
    ui.Dialog([](CDialog& dlg) {
        dlg.CheckRadioButton(1007, 1008, 1008);
        Grab(dlg, "dialog161_unload.png");
        dlg.GetDlgItem(IDOK)->Click();
    });
    EXPECT_EQ(unload.DoModal(), IDOK);
    EXPECT_EQ(unload.m_bManualUnload, 0);
}

TEST(AlarmSound, ToneSamplesAndSilentDeviceWaitTheDuration) {
    const auto s = alarmsound::ToneSamples(1000, 1000, 22050);
    ASSERT_EQ(s.size(), 22050u);
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    EXPECT_NEAR(crossings, 2000, 2) << "a 1000 Hz sine crosses zero twice per period";
    EXPECT_EQ(alarmsound::ToneSamples(440, 250, 8000).size(), 2000u);

    alarmsound::SetDeviceEnabled(false);
    QElapsedTimer t;
    t.start();
    alarmsound::Beep(1000, 120);
    EXPECT_GE(t.elapsed(), 115);
    alarmsound::SetDeviceEnabled(true);
}

TEST(AlarmSound, SettingsDialogDefaultsModesAndCancelKeepsATriedValue) {
    alarmsound::SetDeviceEnabled(false);
    CWarningDlg dlg;
    EXPECT_EQ(dlg.m_nMode, 2);
    EXPECT_EQ(dlg.m_nFreq1, 1000);
    EXPECT_EQ(dlg.m_nDelay1, 1000);
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "报警设置");
        EXPECT_EQ(d.GetCheckedRadioButton(1203, 1205), 1204);
        EXPECT_TRUE(d.GetDlgItem(1201)->widget()->isEnabled());
        qobject_cast<QSlider*>(d.GetDlgItem(1055)->widget())->setValue(200);
        Grab(d, "dialog166_warning.png");
        d.GetDlgItem(1004)->Click(); // 试听: stores the positions first
        d.GetDlgItem(1205)->Click(); // 静音
        EXPECT_FALSE(d.GetDlgItem(1201)->widget()->isEnabled());
        d.GetDlgItem(IDCANCEL)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nDelay1, 200);
    EXPECT_EQ(dlg.m_nMode, 0);
    alarmsound::SetDeviceEnabled(true);
}

namespace {
// Frames the box received from `from` on: short run commands with parameter `p` (4 hold).
int RunCommands(const boxsim::SimNetwork& net, size_t from, int p) {
    int n = 0;
    for (size_t f = from; f < net.m_frames.size(); ++f)
        if (net.m_frames[f][0] == 0x10 && net.m_frames[f][1] == 0x46 && (net.m_frames[f][3] & 0x0F) == p)
            ++n;
    return n;
}
} // namespace

TEST_F(FieldTest, TwoQuickPausesStartOneWorker) {
    // The level never becomes stable (no difference is below 0), so the thread itself sends no
    // hold however long the pause takes to come: every hold after `from` is a pause worker's.
    doc.m_DataSetDlg.m_fStopSubside = 0.0f;
    ScriptedUi ui;
    ASSERT_TRUE(Start());
    RunUntil(doc, [&] { return doc.m_nLevelLoad == 100 && !doc.m_bAddingLoad && doc.m_nReadingIndex >= 1; });
    size_t from;
    {
        // The box is kept busy until both requests are in: the first worker waits at its hold,
        // so the second request comes while it still runs.
        std::lock_guard lock(*g_csNodeIO);
        from = net->m_frames.size();
        runctl::OnPauseTest(doc);
        runctl::OnPauseTest(doc);
        EXPECT_EQ(doc.m_nPauseBusy, 1);
    }
    runctl::WaitForWorkers(doc);
    EXPECT_EQ(doc.m_bRunning, 0);
    {
        std::lock_guard lock(*g_csNodeIO);
        EXPECT_EQ(RunCommands(*net, from, 4), 1) << "one worker, one hold";
    }
    EXPECT_EQ(doc.m_SavedData.m_vLog.size(), 1u) << "one log entry of the pause";
    runctl::EndThread(doc);
}

TEST_F(FieldTest, GaugeAdjustmentShiftsEachZeroByTheRawDifferenceAndDetectionTicksThePresentGauges) {
    float zero[16];
    std::copy(std::begin(doc.m_fGaugeZero), std::end(doc.m_fGaugeZero), zero);
    ScriptedUi ui;
    ui.Box(IDYES); // enter adjusting
    ui.Box(IDOK);  // "已进入调表状态..."
    runctl::OnAdjust(doc);
    EXPECT_EQ(doc.m_bAdjusting, 1);
    Box().m_gauges[0].baseMm += 1.5; // the operator moves gauge 1 by 1.5 mm
    Box().m_gauges[2].baseMm -= 0.25;
    ui.Box(IDOK); // "调表成功,请继续实验!"
    runctl::OnAdjust(doc);
    EXPECT_EQ(doc.m_bAdjusting, 0);
    // Within the box's count of 0.00124 mm on either reading.
    EXPECT_NEAR(doc.m_fGaugeZero[0] - zero[0], 1.5f, 0.0025f);
    EXPECT_NEAR(doc.m_fGaugeZero[1] - zero[1], 0.0f, 0.0025f);
    EXPECT_NEAR(doc.m_fGaugeZero[2] - zero[2], -0.25f, 0.0025f);
    auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0].alarm);
    EXPECT_EQ(posted[0].kind, 2) << "sensor status 2: adjusted";
    EXPECT_EQ(ui.Texts().value(2), "调表成功,请继续实验!");

    // Detection: the gauges that answer are ticked.
    Box().m_gauges[1].present = false;
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetTemplateId(), 162);
        for (int g = 0; g < 16; ++g)
            EXPECT_EQ(d.IsDlgButtonChecked(CSenseResult::kGaugeIds[g]), g == 0 || g == 2 || g == 3 ? 1 : 0)
                << g;
        d.GetDlgItem(IDOK)->Click();
    });
    runctl::OnDetect(doc);
    Box().SetFault(boxsim::kSilence, true);
    ui.Box(IDOK);
    runctl::OnDetect(doc);
    EXPECT_EQ(ui.Texts().value(3), "IP为:05的节点连接异常");
}

// An adjustment that could not begin leaves the test paused; once the operator has continued it
// himself, a later adjustment of a test he paused leaves it paused when it ends.
TEST_F(FieldTest, AdjustmentThatCouldNotBeginContinuesNoLaterTestTheOperatorPaused) {
    doc.m_DataSetDlg.m_fStopSubside = 0.0f; // the level goes on until the test is stopped
    ScriptedUi ui;
    ASSERT_TRUE(Start());
    RunUntil(doc, [&] { return doc.m_nLevelLoad == 100 && !doc.m_bAddingLoad && doc.m_nReadingIndex >= 1; });
    Box().SetFault(boxsim::kSilence, true);
    ui.Box(IDYES); // enter adjusting
    ui.Box(IDOK);  // "连接中断,无法进入调表状态"
    runctl::OnAdjust(doc);
    runctl::WaitForWorkers(doc);
    EXPECT_EQ(ui.Texts().value(1), "连接中断,无法进入调表状态");
    EXPECT_EQ(doc.m_bAdjusting, 0);
    EXPECT_EQ(doc.m_bRunning, 0) << "the test stays paused";

    Box().SetFault(boxsim::kSilence, false);
    runctl::OnStartTest(doc); // 继续实验
    EXPECT_EQ(doc.m_bRunning, 1);
    runctl::OnPauseTest(doc);
    runctl::WaitForWorkers(doc);
    ASSERT_EQ(doc.m_bRunning, 0);
    ui.Box(IDYES);
    ui.Box(IDOK);
    runctl::OnAdjust(doc);
    ASSERT_EQ(doc.m_bAdjusting, 1);
    ui.Box(IDOK); // "调表成功,请继续实验!"
    runctl::OnAdjust(doc);
    EXPECT_EQ(doc.m_bAdjusting, 0);
    EXPECT_EQ(doc.m_bRunning, 0) << "the test the operator paused went on by itself";
    runctl::EndThread(doc);
}

TEST_F(FieldTest, ManualLastStepCountsTwoKilonewtonsAsZeroAndNoAtThePromptCompletesAtTheMaximum) {
    doc.m_DataSetDlg.m_fMaxLoad = 100;
    doc.m_DataSetDlg.m_nUnloadGread = 1;
    doc.m_DataSetDlg.m_nLastTime = 30;
    doc.m_DataSetDlg.m_fAllowDrop = 2.0f;
    manualUnload = true;
    ScriptedUi ui;
    ui.Box(IDOK); // "当前控载值为0,请手动卸载到该值"
    ui.Box(IDOK); // completion
    ASSERT_TRUE(Start());
    auto unloadingRows = [&] {
        auto lock = doc.m_TestData.Lock();
        return !doc.m_TestData.m_vData.empty() && doc.m_TestData.m_vData.back().m_fControlLoad == 0.0f;
    };
    RunUntil(doc, unloadingRows);
    size_t from;
    qint64 released;
    {
        std::lock_guard lock(*g_csNodeIO);
        Box().ReleaseTo(2.5); // the operator opens the valve, not quite far enough
        from = net->m_frames.size();
        released = clock->TickMs();
    }
    auto readingsSince = [&](size_t f0) {
        std::lock_guard lock(*g_csNodeIO);
        int n = 0;
        for (size_t f = f0; f < net->m_frames.size(); ++f)
            n += net->m_frames[f][0] == 0x10 && net->m_frames[f][1] == 0x4B;
        return n;
    };
    RunUntil(doc, [&] { return clock->TickMs() - released > 120000; });
    EXPECT_EQ(readingsSince(from), 0) << "2.5 kN with a drop of 2 still waits for the operator";
    {
        std::lock_guard lock(*g_csNodeIO);
        Box().ReleaseTo(2.0);
        from = net->m_frames.size();
    }
    RunUntil(doc, [&] { return readingsSince(from) > 0; });
    EXPECT_GT(readingsSince(from), 0) << "2.0 kN counts as 0 at the last step";
    RunUntilEnded(doc);
    EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitNormal);
    EXPECT_EQ(ui.Texts().value(0), "当前控载值为0,请手动卸载到该值");

    // "否" at the unloading prompt: the test completes at the maximum load.
    runctl::EndThread(doc);
    ResetRun();
    runctl::GetHooks().askUnload = [](CQEL_VZIVDoc&, bool&) { return false; };
    ui.Box(IDOK); // completion
    ASSERT_TRUE(Start());
    RunUntilEnded(doc);
    EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitNormal);
    EXPECT_EQ(doc.m_bTestEnded, 1);
    EXPECT_EQ(doc.m_TestData.m_vData.back().m_fControlLoad, 100.0f);
    EXPECT_EQ(ui.Texts().value(2), "恭喜,实验:P1,IP: 5成功结束");
}

TEST(FinishTest, CyclicHorizontalTestAsksWhetherToShowTheMinuteZeroReadings) {
    CQEL_VZIVDoc doc;
    int refills = 0;
    runctl::GetHooks().refillView = [&](CQEL_VZIVDoc&) { ++refills; };
    ScriptedUi ui;
    runctl::FinishTest(doc);
    EXPECT_EQ(doc.m_SensorSetDlg.m_bShowZeroMinute, 1);
    doc.m_InitSetDlg.m_nExpType = 10;
    doc.m_InitSetDlg.m_nTestMethod = 0;
    ui.Box(IDNO);
    runctl::FinishTest(doc);
    EXPECT_EQ(doc.m_SensorSetDlg.m_bShowZeroMinute, 0);
    EXPECT_EQ(ui.Texts(), QStringList{"是否显示加/卸载第0分钟读数?"});
    EXPECT_EQ(refills, 2);
    runctl::GetHooks() = {};
}

// Protection on: a settlement alarm holds the pump, shows the message and parks the test; the
// continue command resumes it with a new reading cycle, and the level goes on to its readings.
TEST_F(FieldTest, ProtectionFreezesOnASettlementAlarmAndContinuesWithANewCycle) {
    doc.m_bProtection = 1;
    doc.m_DataSetDlg.m_fSubsideAllow = 0.5f; // equal gauges are "uneven" by this limit
    ScriptedUi ui;
    ui.Box(IDOK); // "保护开启,实验已暂停"
    ASSERT_TRUE(Start());
    RunUntil(doc, [&] { return doc.m_bRunning == 0; });
    ASSERT_TRUE(runctl::Park(doc)) << "the thread parked itself";
    EXPECT_EQ(ui.Texts(), QStringList{"保护开启,实验已暂停"});
    auto posted = Posted();
    ASSERT_FALSE(posted.empty());
    EXPECT_TRUE(posted.back().alarm);
    EXPECT_EQ(posted.back().kind, 1) << "uneven settlement";
    size_t rows, from;
    {
        std::lock_guard lock(*g_csNodeIO);
        rows = doc.m_TestData.m_vDataTemp.size();
        from = net->m_frames.size();
        EXPECT_GE(RunCommands(*net, 0, 4), 1) << "the pump was held";
    }
    const qint64 frozenAt = clock->TickMs();
    clock->Advance(60000);
    {
        std::lock_guard lock(*g_csNodeIO);
        EXPECT_EQ(doc.m_TestData.m_vDataTemp.size(), rows) << "no reading while frozen";
        EXPECT_EQ(net->m_frames.size(), from);
    }

    doc.m_DataSetDlg.m_fSubsideAllow = 10.0f;
    ASSERT_TRUE(runctl::ContinueTest(doc));
    EXPECT_EQ(doc.m_bRunning, 1);
    RunUntil(doc, [&] { return doc.m_nReadingIndex >= 2; });
    EXPECT_GT(doc.m_TestData.m_vDataTemp.size(), rows + 2);
    EXPECT_GE(clock->TickMs() - frozenAt, 15 * 60000) << "the readings went on after the pause";
    EXPECT_EQ(ui.Texts().size(), 1) << "frozen once";
    runctl::EndThread(doc);
}

// Stepping to the end of loading: from 900 with steps of 100 or 150 the next level is the
// maximum 1000; a load of 1150 typed during level 800 is the next and last level. Unloading
// follows the last level.
TEST_F(FieldTest, LevelsStepToTheMaximumOrTheTypedLoadAndThenUnload) {
    const struct {
        const char* name;
        float first, step;
        int typed; // typed during the first level, 0 none
        std::vector<float> levels;
    } cases[] = {
        {"step 100", 900, 100, 0, {900, 1000, 0}},
        {"step 150", 900, 150, 0, {900, 1000, 0}},
        {"typed 1150 at 800", 800, 100, 1150, {800, 1150, 0}},
    };
    doc.m_DataSetDlg.m_nUnloadGread = 1;
    doc.m_DataSetDlg.m_nLastTime = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        doc.m_DataSetDlg.m_fFirstLoad = c.first;
        doc.m_DataSetDlg.m_fSingleLoad = c.step;
        bool typed = false;
        runctl::GetHooks().autosave = [&c, &typed](CQEL_VZIVDoc& d) {
            // Typed once during the first level, by the next-load dialog's rule (one step is
            // added again when the level ends).
            if (c.typed && !typed && d.m_nLevelLoad == int(c.first) && !d.m_bAddingLoad) {
                typed = true;
                d.m_nTargetLoad = c.typed - int(c.step);
                d.m_bNextLoadSet = 1;
            }
        };
        ScriptedUi ui;
        ui.Box(IDOK); // completion
        ASSERT_TRUE(Start());
        RunUntilEnded(doc);
        EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitNormal);
        std::vector<float> levels;
        for (const Level& l : Levels())
            levels.push_back(l.load);
        EXPECT_EQ(levels, c.levels);
        runctl::EndThread(doc);
        runctl::GetHooks().autosave = nullptr;
    }
}

// A document that goes while its test thread still runs (no close ended the thread) stops the
// thread and waits for it first: the thread never reads the freed document, and its thread
// object goes with the document.
TEST(TestThread, DocumentThatGoesWithItsThreadRunningEndsTheThreadFirst) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    runctl::CreateTestThread(*doc); // parked until a start
    QThread* thread = doc->m_hTestThread;
    ASSERT_NE(thread, nullptr);
    bool gone = false;
    QObject::connect(thread, &QObject::destroyed, [&] { gone = true; });
    doc.reset();
    EXPECT_TRUE(gone);
}

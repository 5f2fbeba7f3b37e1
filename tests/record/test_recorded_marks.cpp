// Minute marks and level durations of a test this program recorded: its first row is the starting
// row written when the test starts (the first level's load, no load measured, every gauge at 0),
// the test's baseline; its readings' marks follow their real times since the level's first row,
// while readings taken on time keep the marks of the interval tables. A record that does not start
// with such a row (a file of an instrument) keeps the tables' marks whatever its times.
#include "record/testdata.h"

#include "fakeowner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Reading intervals of a loading level (minutes): marks 5, 10, 20, 35, 50, 65, 95, ...
const int kIntervals[20] = {5, 5, 10, 15, 15, 15, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};

// "HH:MM:SS" of a second count from 00:00:00 (past midnight as the next day's time of day).
std::string TimeOfDay(int seconds) {
    seconds %= 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// The starting row of a test begun at `seconds` of 2024-03-07.
Data_Struct StartingRow(float level, int seconds) {
    Data_Struct r;
    r.m_fControlLoad = level;
    r.m_strTime = "2024-03-07 " + TimeOfDay(seconds);
    return r;
}

// A reading as the test thread records it: its time of day, the load reached, the gauges.
Data_Struct Reading(float level, int seconds, float disp) {
    Data_Struct r;
    r.m_fControlLoad = level;
    r.m_fLoad = level + 0.4f;
    r.m_strTime = TimeOfDay(seconds);
    for (int ch = 0; ch < 4; ++ch)
        r.m_fDisp[ch] = disp;
    return r;
}

// A record with the interval tables above; rebuilt by the owner's rules.
struct Recorded {
    FakeOwner owner;
    CTestData record{&owner};
    Recorded() {
        record.m_strTestDate = "2024-03-07";
        record.m_nSettingsInFile = 1;
        for (int i = 0; i < 20; ++i) {
            record.m_nLoadTime[i] = kIntervals[i];
            record.m_nMaxLevelTime[i] = kIntervals[i];
            record.m_nUnloadTime[i] = kIntervals[i];
        }
    }
    std::vector<int> Marks() const { return {record.m_vMinute.begin(), record.m_vMinute.end()}; }
};

} // namespace

// One level after the starting row, its readings `offsets` seconds after its first one: the marks
// of its rows (the starting row's first) and the level's duration.
TEST(RecordedTestMarks, ReadingsOnTimeKeepTheTablesMarksAndLateOnesTheirRealMinutes) {
    struct Case {
        const char* name;
        int begin; // the time of day the test starts, seconds
        std::vector<int> offsets;
        std::vector<int> marks; // after the starting row's 0
    } cases[] = {
        {"on time, a few seconds late each", 8 * 3600, {0, 302, 605, 1207, 2110}, {0, 5, 10, 20, 35}},
        {"the box silent 4.5 min before the third", 8 * 3600, {0, 300, 600, 1470, 2370}, {0, 5, 10, 25, 40}},
        {"a reading 5.2 min in", 8 * 3600, {0, 312}, {0, 5}},
        {"a reading 3.3 min in (the program restarted)", 8 * 3600, {0, 200, 500}, {0, 3, 8}},
        {"closed by hand 2 min after a reading", 8 * 3600, {0, 300, 420}, {0, 5, 7}},
        {"paused 7 min", 8 * 3600, {0, 300, 1020, 1620}, {0, 5, 17, 27}},
        {"on time past midnight", 23 * 3600 + 58 * 60, {0, 301, 602, 1203}, {0, 5, 10, 20}},
        {"late past midnight", 23 * 3600 + 58 * 60, {0, 301, 1000}, {0, 5, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded t;
        t.record.m_vData.push_back(StartingRow(100, c.begin - 20));
        for (size_t i = 0; i < c.offsets.size(); ++i)
            t.record.m_vData.push_back(Reading(100, c.begin + c.offsets[i], 0.1f * float(i + 1)));
        ASSERT_EQ(t.record.RebuildTables(), 1);
        EXPECT_TRUE(t.record.m_bRecordedTest);
        std::vector<int> expected{0};
        expected.insert(expected.end(), c.marks.begin(), c.marks.end());
        expected.push_back(c.marks.back());
        EXPECT_EQ(t.Marks(), expected);
        ASSERT_EQ(t.record.m_vLevelMinutes.size(), 1u);
        EXPECT_EQ(t.record.m_vLevelMinutes[0], float(c.marks.back()));
        // never shorter than the readings' span by a reading interval
        EXPECT_GE(t.record.m_vLevelMinutes[0] * 60.0f, float(c.offsets.back() - 300));
    }
}

// The slipped level of a field test: minute 0 at 02:03:44, readings held up by a silent box, the
// level closed by hand at 02:17:15 (13.5 min). Its duration is its real span, in the summary of the
// ended test as in the running test's, and the test's total is that of its levels.
TEST(RecordedTestMarks, SlippedLevelLastsItsRealSpanRunningAndReadBack) {
    auto rows = [] {
        const int start = 1 * 3600 + 50 * 60; // 01:50:00
        std::vector<Data_Struct> r;
        r.push_back(StartingRow(100, start));
        r.push_back(Reading(100, start + 10, 0.20f));         // the load reached: minute 0
        r.push_back(Reading(100, start + 10 + 302, 0.30f));   // 5
        r.push_back(Reading(100, start + 10 + 603, 0.35f));   // 10
        r.push_back(Reading(100, 2 * 3600 + 3 * 60 + 44, 0.36f)); // closing reading of the next-level command
        const int m0 = 2 * 3600 + 3 * 60 + 44;                // 02:03:44
        r.push_back(Reading(200, m0, 0.36f));                 // the command's row of the next level
        r.push_back(Reading(200, m0 + 46, 0.80f));            // the load reached
        r.push_back(Reading(200, m0 + 46 + 301, 0.90f));      // on time
        r.push_back(Reading(200, m0 + 792, 0.95f));            // held up by the silent box: 13.2 min
        r.push_back(Reading(200, 2 * 3600 + 17 * 60 + 15, 0.96f)); // closed by hand at 02:17:15
        return r;
    };
    Recorded ended;
    for (const Data_Struct& r : rows())
        ended.record.m_vData.push_back(r);
    ASSERT_EQ(ended.record.RebuildTables(), 1);
    EXPECT_EQ(ended.Marks(), (std::vector<int>{0, 0, 5, 10, 14, 0, 1, 6, 13, 14, 14}));
    ASSERT_EQ(ended.record.m_vZtable.size(), 2u);
    EXPECT_EQ(ended.record.m_vZtable[0].m_nLevelMinutes, 14); // 01:50:10 to 02:03:44: 13.6 min
    EXPECT_EQ(ended.record.m_vZtable[1].m_nLevelMinutes, 14); // 02:03:44 to 02:17:15: 13.5 min
    EXPECT_EQ(ended.record.m_vZtable[1].m_nTotalMinutes, 28);

    Recorded running;
    running.owner.live = true;
    for (const Data_Struct& r : rows())
        running.record.m_vData.push_back(r);
    ASSERT_EQ(running.record.RebuildTables(), 1);
    EXPECT_TRUE(running.record.m_vMinute.empty()) << "a running test's rows show their times";
    // ... while its curves take the marks its rows will have once it has ended
    std::vector<int> runningMarks(running.record.m_vRunningMinute.begin(), running.record.m_vRunningMinute.end());
    runningMarks.push_back(runningMarks.empty() ? 0 : runningMarks.back());
    EXPECT_EQ(runningMarks, ended.Marks());
    EXPECT_TRUE(ended.record.m_vRunningMinute.empty());
    ASSERT_EQ(running.record.m_vZtable.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(running.record.m_vZtable[k].m_nLevelMinutes, ended.record.m_vZtable[k].m_nLevelMinutes) << k;
        EXPECT_EQ(running.record.m_vZtable[k].m_nTotalMinutes, ended.record.m_vZtable[k].m_nTotalMinutes) << k;
    }
}

// The starting row is the test's baseline: the first level's readings count from the reading after
// it. Two readings 10 s apart right after the start are minutes 0 and 0, not 5 and 10.
TEST(RecordedTestMarks, StartingRowIsNoReadingOfTheFirstLevel) {
    Recorded t;
    const int start = 9 * 3600;
    t.record.m_vData = {StartingRow(100, start), Reading(100, start + 10, 0.2f), Reading(100, start + 20, 0.21f),
                        Reading(100, start + 20 + 300, 0.3f), Reading(200, start + 400, 0.5f),
                        Reading(200, start + 700, 0.6f)};
    ASSERT_EQ(t.record.RebuildTables(), 1);
    EXPECT_TRUE(t.record.m_bRecordedTest);
    EXPECT_EQ(t.Marks(), (std::vector<int>{0, 0, 0, 5, 0, 5, 5}));
    EXPECT_EQ(t.record.m_vLevelMinutes, (std::vector<float>{5, 5}));
    EXPECT_EQ(t.record.m_vTotalMinutes, (std::vector<float>{5, 10}));
    // the summary's first level still ends with its last reading's displacements
    ASSERT_EQ(t.record.m_vZtable.size(), 2u);
    EXPECT_EQ(t.record.m_vZtable[0].m_fLoad, 100.0f);
    EXPECT_NEAR(t.record.m_vZtable[0].m_fTotalDisp, 0.3f, 1e-6);
}

// Records that do not start with the starting row keep the tables' marks, late readings and all:
// a first row with a load measured, with a gauge off 0, or a first row of a level of its own.
TEST(RecordedTestMarks, RecordsWithoutTheStartingRowKeepTheTablesMarks) {
    const int start = 8 * 3600;
    struct Case {
        const char* name;
        Data_Struct first;
    } cases[] = {
        {"a load measured", [&] {
             Data_Struct r = StartingRow(100, start);
             r.m_fLoad = 100.4f;
             return r;
         }()},
        {"a gauge off 0", [&] {
             Data_Struct r = StartingRow(100, start);
             r.m_fDisp[2] = 0.01f;
             return r;
         }()},
        {"a level of its own", StartingRow(50, start)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded t;
        t.record.m_vData = {c.first, Reading(100, start + 10, 0.2f), Reading(100, start + 10 + 1000, 0.3f)};
        t.record.m_vData[1].m_strTime = "2024-03-07 " + TimeOfDay(start + 10);
        ASSERT_EQ(t.record.RebuildTables(), 1);
        EXPECT_FALSE(t.record.m_bRecordedTest);
        if (c.first.m_fControlLoad == 50.0f)
            EXPECT_EQ(t.Marks(), (std::vector<int>{0, 0, 5, 5}));
        else
            EXPECT_EQ(t.Marks(), (std::vector<int>{0, 5, 10, 10}));
    }
}

// A level read every minute and closed by hand a few seconds after its 3-minute reading (the
// next-level command's own reading): the closing reading is no reading of minute 4, and the level
// lasts its 3 minutes.
TEST(RecordedTestMarks, LevelClosedByHandRightAfterAReadingLastsItsRealSpan) {
    struct Case {
        const char* name;
        std::vector<int> offsets;
        std::vector<int> marks;
    } cases[] = {
        {"closed 6 s after the 3-minute reading", {0, 60, 121, 186, 192}, {0, 1, 2, 3, 3}},
        {"closed 1 s after it", {0, 61, 120, 181, 182}, {0, 1, 2, 3, 3}},
        {"closed 40 s after it", {0, 60, 120, 180, 220}, {0, 1, 2, 3, 4}},
        {"read 20 s early, still on time", {0, 60, 120, 160}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded t;
        for (int i = 0; i < 20; ++i)
            t.record.m_nLoadTime[i] = t.record.m_nMaxLevelTime[i] = 1;
        const int begin = 9 * 3600;
        t.record.m_vData.push_back(StartingRow(100, begin - 20));
        for (size_t i = 0; i < c.offsets.size(); ++i)
            t.record.m_vData.push_back(Reading(100, begin + c.offsets[i], 0.1f * float(i + 1)));
        ASSERT_EQ(t.record.RebuildTables(), 1);
        std::vector<int> expected{0};
        expected.insert(expected.end(), c.marks.begin(), c.marks.end());
        expected.push_back(c.marks.back());
        EXPECT_EQ(t.Marks(), expected);
        ASSERT_EQ(t.record.m_vLevelMinutes.size(), 1u);
        EXPECT_EQ(t.record.m_vLevelMinutes[0], float(c.marks.back()));
    }
}

// The starting row holds the time of day it was written at, as every reading after it does (the
// file's field for it holds a time of day); tests recorded by earlier releases wrote the date in
// front of it. Either is the starting row, dated by the test's date: the marks, the level
// durations and the readings' date-times are the same, running, ended, and under a DBJ15-60
// standard (whose view leaves the starting row out).
TEST(RecordedTestMarks, StartingRowWithItsTimeOfDayTimesTheTestAsADatedOneDoes) {
    const int start = 23 * 3600 + 50 * 60; // 23:50:00, the test runs past midnight
    auto rows = [&](bool dated) {
        std::vector<Data_Struct> r;
        r.push_back(StartingRow(100, start));
        if (!dated)
            r.back().m_strTime = TimeOfDay(start);
        r.push_back(Reading(100, start + 10, 0.20f));
        r.push_back(Reading(100, start + 10 + 302, 0.30f));
        r.push_back(Reading(100, start + 10 + 1000, 0.35f)); // late: 16.5 min
        r.push_back(Reading(200, start + 1100, 0.50f));
        r.push_back(Reading(200, start + 1100 + 300, 0.60f));
        r.push_back(Reading(200, start + 1100 + 600, 0.65f));
        return r;
    };
    struct Outcome {
        bool recorded;
        std::vector<int> marks;
        std::vector<float> levels, totals;
        std::vector<std::string> times;
    };
    auto outcome = [&](bool dated, bool live, bool dbj) {
        Recorded t;
        t.owner.live = live;
        t.owner.dbj = dbj;
        for (const Data_Struct& r : rows(dated))
            t.record.m_vData.push_back(r);
        t.record.m_bRefilter = true; // rows just read
        EXPECT_EQ(t.record.RebuildTables(), 1);
        Outcome o{t.record.m_bRecordedTest, t.Marks(), t.record.m_vLevelMinutes, t.record.m_vTotalMinutes, {}};
        const FullTimes full = t.record.FullTimeTexts();
        for (std::size_t i = 0; i < full.size(); ++i)
            o.times.push_back(full[i].str());
        return o;
    };
    for (const bool live : {false, true})
        for (const bool dbj : {false, true}) {
            SCOPED_TRACE(std::string(live ? "running" : "ended") + (dbj ? ", DBJ15-60" : ""));
            const Outcome older = outcome(true, live, dbj);
            const Outcome now = outcome(false, live, dbj);
            EXPECT_EQ(now.recorded, older.recorded);
            EXPECT_EQ(now.marks, older.marks);
            EXPECT_EQ(now.levels, older.levels);
            EXPECT_EQ(now.totals, older.totals);
            EXPECT_EQ(now.times, older.times);
            if (!live && !dbj) {
                EXPECT_TRUE(now.recorded);
                EXPECT_EQ(now.marks, (std::vector<int>{0, 0, 5, 17, 0, 5, 10, 10}));
                ASSERT_EQ(now.times.size(), 7u);
                EXPECT_EQ(now.times[0], "2024-03-07 23:50:00");
                EXPECT_EQ(now.times[6], "2024-03-08 00:18:20");
            }
        }
}

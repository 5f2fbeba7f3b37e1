#include "record/testdata.h"

#include "fakeowner.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "record/mathoperation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

Data_Struct Row(float load, float disp, const std::string& time = "2021-03-01 08:00:00", int channels = 4) {
    Data_Struct r;
    r.m_fControlLoad = load;
    r.m_fLoad = load;
    r.m_strTime = time;
    for (int ch = 0; ch < channels; ++ch)
        r.m_fDisp[ch] = disp;
    return r;
}

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

const int kM1[20] = {5, 10, 15, 15, 15, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};

} // namespace

TEST(TestRecord, FreshRecordRowsAndCopies) {
    Data_Struct row;
    EXPECT_EQ(row.m_nMinute, 0);
    EXPECT_TRUE(row.m_strTime.empty());
    for (float p : row.m_fPressure)
        EXPECT_EQ(Bits(p), 0xC5D05000u);
    DataTemp_Struct temp;
    for (float d : temp.m_fDisp)
        EXPECT_EQ(Bits(d), 0xC5D05000u);
    for (float p : temp.m_fPressure)
        EXPECT_EQ(Bits(p), 0xC5D05000u);

    FakeOwner owner;
    CTestData record(&owner);
    for (char c : record.m_cChannelCode)
        EXPECT_EQ(c, '0');
    EXPECT_EQ(record.m_nSettingsInFile, 0);
    EXPECT_FALSE(record.m_bRefilter || record.m_bRefilterGenerated || record.m_bDBJFiltered ||
                 record.m_bCyclic);
    EXPECT_EQ(record.RebuildTables(), 0);
    EXPECT_TRUE(record.m_vXtable.empty() && record.m_vZtable.empty() && record.m_vMinute.empty() &&
                record.m_vAverage.empty() && record.m_vFullTime.empty());
    EXPECT_TRUE(record.UpdateTables());
    EXPECT_EQ(record.Recalculate(), 1);

    // appending never rebuilds, whatever the flag
    bool flags[16] = {};
    EXPECT_TRUE(record.AddReading(flags, Row(0, 0.0f), false));
    EXPECT_TRUE(record.AddReading(flags, Row(100, 1.0f), true));
    EXPECT_EQ(record.m_vData.size(), 2u);
    EXPECT_TRUE(record.m_vXtable.empty());

    record.m_nLoadTime[3] = 15;
    record.m_strInfo[0] = "project";
    record.AddLog(1, "edit", 1.0f, 2.0f);
    ASSERT_EQ(record.RebuildTables(), 1);
    CTestData copy(nullptr);
    copy = record;
    EXPECT_EQ(copy.m_pDoc, &owner);
    EXPECT_EQ(copy.m_vData.size(), 2u);
    EXPECT_EQ(copy.m_vXtable.size(), record.m_vXtable.size());
    EXPECT_EQ(copy.m_nLoadTime[3], 15);
    EXPECT_EQ(copy.m_vLog.size(), 1u);
    EXPECT_STREQ(copy.m_vLog[0].m_szText, "edit");
    EXPECT_EQ(copy.FullTimeTexts().size(), 2u);
    copy.m_vData.clear();
    copy.m_nLoadTime[3] = 1;
    copy.m_strInfo[0] = "other";
    EXPECT_EQ(record.m_vData.size(), 2u);
    EXPECT_EQ(record.m_nLoadTime[3], 15);
    EXPECT_EQ(record.m_strInfo[0], "project");

    // emptied rows leave no tables behind
    record.m_vData.clear();
    EXPECT_EQ(record.RebuildTables(), 0);
    EXPECT_TRUE(record.m_vXtable.empty() && record.FullTimeTexts().empty() && record.m_vZtable.empty() &&
                record.m_vZtableTime.empty() && record.m_vMinute.empty() && record.m_vLevelMinutes.empty());
}

TEST(TestRecord, CopiesOfALongRecordCarryEveryRowSeriesOnTheirOwn) {
    // a long record; each list its own values
    const std::size_t n = 30000;
    using Details = DetailRowList CTestData::*;
    using Floats = SeriesList CTestData::*;
    const Details details[] = {&CTestData::m_vXtable, &CTestData::m_vXtableB, &CTestData::m_vXtableTop};
    const Floats floats[] = {
        &CTestData::m_vIncrement,  &CTestData::m_vIncrementB,  &CTestData::m_vIncrementTop,
        &CTestData::m_vLevelDisp,  &CTestData::m_vLevelDispB,  &CTestData::m_vLevelDispTop,
        &CTestData::m_vAverage,    &CTestData::m_vAverageB,    &CTestData::m_vAverageTop,
        &CTestData::m_vRawAverage, &CTestData::m_vRawAverageB, &CTestData::m_vRawAverageTop};
    CTestData record(nullptr);
    float list = 0.0f;
    for (Details d : details) {
        list += 1.0f;
        for (std::size_t i = 0; i < n; ++i)
            (record.*d).push_back({list, static_cast<float>(i), 0.5f});
    }
    for (Floats f : floats) {
        list += 1.0f;
        for (std::size_t i = 0; i < n; ++i)
            (record.*f).push_back(list * 100000.0f + static_cast<float>(i));
    }
    for (std::size_t i = 0; i <= n; ++i)
        record.m_vMinute.push_back(static_cast<int32_t>(i * 5));
    record.m_vLevelMinutes = {1.0f, 2.0f};

    auto expectSame = [&](const CTestData& copy) {
        EXPECT_EQ(copy.m_vMinute, record.m_vMinute);
        for (Details d : details) {
            ASSERT_EQ((copy.*d).size(), n);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_TRUE((copy.*d)[i].m_fIncrement == (record.*d)[i].m_fIncrement &&
                            (copy.*d)[i].m_fTotal == (record.*d)[i].m_fTotal &&
                            (copy.*d)[i].m_fLevel == (record.*d)[i].m_fLevel);
        }
        for (Floats f : floats)
            EXPECT_EQ(copy.*f, record.*f);
        EXPECT_EQ(copy.m_vLevelMinutes, record.m_vLevelMinutes);
    };
    const CTestData made(record);
    expectSame(made);
    CTestData assigned(nullptr);
    assigned.m_vXtable.resize(2 * n); // longer lists before: replaced, not kept
    assigned.m_vAverageTop = {7.0f};
    assigned = record;
    expectSame(assigned);

    // and each stays its own
    assigned.m_vXtable[0].m_fTotal = -1.0f;
    assigned.m_vAverage.clear();
    assigned.m_vMinute[0] = 99;
    EXPECT_EQ(record.m_vXtable[0].m_fTotal, 0.0f);
    EXPECT_EQ(record.m_vAverage.size(), n);
    EXPECT_EQ(record.m_vMinute[0], 0);
    expectSame(made);
}

TEST(TestRecord, CopiesShareTheRebuiltListsUntilOneOfThemIsWritten) {
    // As after a file is opened: a record rebuilt and unpinned, and its working copy. The lists
    // derived from the rows are shared; a write to either record, through each writer of those
    // lists, shows in that record alone.
    FakeOwner owner;
    owner.pileTop = 1;
    owner.direction[4] = 2; // a pile-top channel: every list of the first group and the pile top
    owner.sensorOn[4] = true;
    CTestData saved(&owner);
    std::memcpy(saved.m_nLoadTime, kM1, sizeof kM1);
    std::memcpy(saved.m_nMaxLevelTime, kM1, sizeof kM1);
    for (int i = 0; i < 40; ++i) {
        const Data_Struct row = Row(100.0f * static_cast<float>(1 + i / 8), 0.1f * static_cast<float>(i),
                                    "2021-03-01 08:00:00", 5);
        saved.m_vData.push_back(row);
        saved.m_vRawData.push_back(row);
    }
    ASSERT_EQ(saved.RebuildTables(), 1);
    saved.UnpinRows();

    // every value of the lists, as plain numbers
    auto values = [](const CTestData& r) {
        std::vector<std::vector<float>> v;
        v.emplace_back(r.m_vMinute.begin(), r.m_vMinute.end());
        for (const DetailRowList* d : {&r.m_vXtable, &r.m_vXtableB, &r.m_vXtableTop}) {
            v.emplace_back();
            for (const Xtable_Struct& x : *d)
                v.back().insert(v.back().end(), {x.m_fIncrement, x.m_fTotal, x.m_fLevel});
        }
        for (const SeriesList* s :
             {&r.m_vIncrement, &r.m_vIncrementB, &r.m_vIncrementTop, &r.m_vLevelDisp, &r.m_vLevelDispB,
              &r.m_vLevelDispTop, &r.m_vAverage, &r.m_vAverageB, &r.m_vAverageTop, &r.m_vRawAverage,
              &r.m_vRawAverageB, &r.m_vRawAverageTop})
            v.emplace_back(s->begin(), s->end());
        return v;
    };
    const auto savedValues = values(saved);
    ASSERT_EQ(saved.m_vXtableTop.size(), 40u);
    ASSERT_EQ(saved.m_vRawAverage.size(), 40u);

    CTestData working(saved);
    EXPECT_TRUE(working.m_vXtable.SharesWith(saved.m_vXtable));
    EXPECT_TRUE(working.m_vXtableTop.SharesWith(saved.m_vXtableTop));
    EXPECT_TRUE(working.m_vMinute.SharesWith(saved.m_vMinute));
    EXPECT_TRUE(working.m_vIncrement.SharesWith(saved.m_vIncrement));
    EXPECT_TRUE(working.m_vRawAverage.SharesWith(saved.m_vRawAverage));
    EXPECT_TRUE(working.m_vFullTime.empty()); // the rows carry their full times

    // the working copy: a row changed and the tables rebuilt, then each list written directly
    working.m_vData[3].m_fDisp[0] += 1.0f;
    working.m_vData[3].m_fDisp[4] += 1.0f;
    working.m_vRawData[3].m_fDisp[0] += 1.0f;
    ASSERT_EQ(working.RebuildTables(), 1);
    EXPECT_NE(values(working), savedValues);
    EXPECT_EQ(values(saved), savedValues);
    working.BuildGroup2Detail(0);
    working.m_vXtable[0].m_fTotal = -1.0f;
    working.m_vMinute[0] = 99;
    working.m_vAverage.push_back(5.0f);
    working.m_vLevelDisp.Mutable()[1] = -2.0f;
    EXPECT_EQ(values(saved), savedValues);

    // the saved record written while a copy shares its lists
    CTestData again(saved);
    saved.m_vData[5].m_fDisp[1] += 1.0f;
    saved.m_vData[5].m_fDisp[4] += 1.0f;
    saved.m_vRawData[5].m_fDisp[1] += 1.0f;
    ASSERT_EQ(saved.RebuildTables(), 1);
    EXPECT_NE(values(saved), savedValues);
    EXPECT_EQ(values(again), savedValues);
}

TEST(TestRecord, DBJFilterFollowsTheStandard) {
    FakeOwner owner;
    CTestData record(&owner);
    const float loads[] = {0, 100, 100, 100, 200, 200};
    for (int i = 0; i < 6; ++i)
        record.m_vData.push_back(Row(loads[i], static_cast<float>(i)));
    record.m_bRefilter = true;
    owner.dbj = true;
    ASSERT_EQ(record.RebuildTables(), 1);
    EXPECT_TRUE(record.m_bDBJFiltered);
    EXPECT_FALSE(record.m_bRefilter);
    ASSERT_EQ(record.m_vData.size(), 4u);
    const float kept[] = {0, 2, 3, 5}; // gauge value = original row index
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(record.m_vData[i].m_fDisp[0], kept[i]);
    EXPECT_EQ(record.m_vAllData.size(), 6u);

    // a reading appended while the rows are filtered survives a change of standard
    bool flags[16] = {};
    record.AddReading(flags, Row(200, 6.0f), false);
    owner.dbj = false;
    record.RebuildTables();
    EXPECT_FALSE(record.m_bDBJFiltered);
    ASSERT_EQ(record.m_vData.size(), 7u);
    EXPECT_EQ(record.m_vData.back().m_fDisp[0], 6.0f);
    EXPECT_TRUE(record.m_vAllData.empty()); // unfiltered, the shown rows are the complete rows
    record.m_vData.pop_back();
    record.RebuildTables();
    EXPECT_EQ(record.m_vXtable.size(), 6u);
    EXPECT_EQ(record.m_vMinute.size(), 7u);
}

// The complete rows of a record shown under a DBJ15-60 standard carry the edits made to the shown
// rows, and keep every reading the view leaves out where it was recorded: a gauge edited changes
// that gauge only (the first row shown keeps its recorded time, not the date the view gives it);
// rows removed go (with the left-out first reading of a level removed whole); a row added goes
// right after the row it follows. A change back to a standard that shows every row shows them.
TEST(TestRecord, CompleteRowsOfAFilteredRecordCarryTheEditsOfTheShownRows) {
    // rows 0-1: 100 kN, 2-4: 200 kN, 5: 300 kN (one reading), 6-7: 0 kN; row 0 dated, the rest
    // times of day
    const std::vector<std::pair<float, const char*>> recorded = {
        {100, "2021-03-01 08:00:00"}, {100, "08:05:00"}, {200, "08:10:00"}, {200, "08:15:00"},
        {200, "08:25:00"},            {300, "08:30:00"}, {0, "08:40:00"},   {0, "08:50:00"}};
    struct Case {
        const char* name;
        void (*edit)(RowList& shown);        // shown: 100 (08:05), 200 (08:15, 08:25), 0 (08:40, 08:50)
        std::vector<const char*> times;      // the complete rows after the edit
        int edited;                          // complete row whose gauge 1 reads 9.5, or -1
    } cases[] = {
        {"nothing edited",
         [](RowList&) {},
         {"2021-03-01 08:00:00", "08:05:00", "08:10:00", "08:15:00", "08:25:00", "08:30:00", "08:40:00",
          "08:50:00"},
         -1},
        {"a gauge edited on the first row shown",
         [](RowList& r) { r[0].m_fDisp[1] = 9.5f; },
         {"2021-03-01 08:00:00", "08:05:00", "08:10:00", "08:15:00", "08:25:00", "08:30:00", "08:40:00",
          "08:50:00"},
         1},
        {"the 200 kN level removed",
         [](RowList& r) { r.erase(r.begin() + 1, r.begin() + 3); },
         {"2021-03-01 08:00:00", "08:05:00", "08:30:00", "08:40:00", "08:50:00"},
         -1},
        {"a reading added after the last of 200 kN",
         [](RowList& r) {
             Data_Struct added = r[2];
             added.m_strTime = "08:27:30";
             added.m_fDisp[1] = 9.5f;
             r.insert(r.begin() + 3, added);
         },
         {"2021-03-01 08:00:00", "08:05:00", "08:10:00", "08:15:00", "08:25:00", "08:27:30", "08:30:00",
          "08:40:00", "08:50:00"},
         5},
        {"a reading removed and another added elsewhere (as many rows shown as before)",
         [](RowList& r) {
             r.erase(r.begin() + 1);
             Data_Struct added = r[3];
             added.m_strTime = "08:55:00";
             added.m_fDisp[1] = 9.5f;
             r.push_back(added);
         },
         {"2021-03-01 08:00:00", "08:05:00", "08:10:00", "08:25:00", "08:30:00", "08:40:00", "08:50:00",
          "08:55:00"},
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOwner owner;
        owner.dbj = true;
        CTestData record(&owner);
        record.m_strTestDate = "2021-03-01";
        for (std::size_t i = 0; i < recorded.size(); ++i)
            record.m_vData.push_back(Row(recorded[i].first, 0.1f * float(i), recorded[i].second));
        record.m_bRefilter = true;
        ASSERT_EQ(record.RebuildTables(), 1);
        ASSERT_TRUE(record.m_bDBJFiltered);
        ASSERT_EQ(record.m_vData.size(), 5u) << "each loaded level without its first reading";
        EXPECT_EQ(record.m_vData[0].m_strTime, "2021-03-01 08:05:00") << "the view dates its first row";
        c.edit(record.m_vData);
        for (const bool back : {false, true}) {
            if (back) { // a standard that shows every row
                owner.dbj = false;
                record.RebuildTables();
                ASSERT_FALSE(record.m_bDBJFiltered);
            }
            const RowVector rows = record.CompleteRows();
            std::vector<std::string> times;
            for (const Data_Struct& r : rows)
                times.push_back(r.m_strTime.str());
            EXPECT_EQ(times, std::vector<std::string>(c.times.begin(), c.times.end())) << back;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const float expected = int(i) == c.edited ? 9.5f : -1.0f;
                if (expected > 0.0f)
                    EXPECT_EQ(rows[i].m_fDisp[1], 9.5f) << i;
                else
                    EXPECT_NE(rows[i].m_fDisp[1], 9.5f) << i;
                EXPECT_EQ(rows[i].m_fDisp[0], rows[i].m_fDisp[2]) << i << ": other gauges as recorded";
            }
        }
    }
}

// A control load given to a level whose minute-0 reading the view leaves out (the level's merged
// control-load cell edited) is that reading's too: the level stays one level in the complete rows,
// and none of its shown readings becomes the first of its level.
TEST(TestRecord, ControlLoadGivenToAFilteredLevelIsItsLeftOutReadingsToo) {
    FakeOwner owner;
    owner.dbj = true;
    CTestData record(&owner);
    record.m_strTestDate = "2021-03-01";
    const std::vector<std::pair<float, const char*>> recorded = {{100, "2021-03-01 08:00:00"},
                                                                 {100, "08:05:00"},
                                                                 {200, "08:10:00"},
                                                                 {200, "08:15:00"},
                                                                 {200, "08:25:00"},
                                                                 {0, "08:40:00"}};
    for (std::size_t i = 0; i < recorded.size(); ++i)
        record.m_vData.push_back(Row(recorded[i].first, 0.1f * float(i), recorded[i].second));
    record.m_bRefilter = true;
    ASSERT_EQ(record.RebuildTables(), 1);
    ASSERT_EQ(record.m_vData.size(), 4u); // 100 (08:05), 200 (08:15, 08:25), 0 (08:40)
    record.m_vData[1].m_fControlLoad = record.m_vData[2].m_fControlLoad = 210.0f;
    std::vector<float> loads;
    for (const Data_Struct& r : record.CompleteRows())
        loads.push_back(r.m_fControlLoad);
    EXPECT_EQ(loads, (std::vector<float>{100, 100, 210, 210, 210, 0}));
}

// A running test's shown rows: its scheduled readings and at most one live row at the end,
// which each newer reading replaces; the secondary rows keep every reading. Also while filtered.
TEST(TestRecord, LiveRowIsReplacedInPlaceAndEndsKeptOrDropped) {
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "unfiltered");
        FakeOwner owner;
        owner.dbj = filtered;
        CTestData record(&owner);
        const bool on[16] = {true};
        auto reading = [](float load, float disp, int scheduled) {
            Data_Struct r = Row(load, disp);
            r.m_nScheduled = static_cast<int8_t>(scheduled);
            return r;
        };
        auto shown = [&record] {
            std::vector<float> out;
            for (const Data_Struct& r : record.m_vData)
                out.push_back(r.m_fDisp[0]);
            return out;
        };
        record.AddReading(on, reading(100, 0.0f, 0), false); // the initial row
        record.m_bRefilter = true;
        record.RebuildTables();
        ASSERT_EQ(record.m_bDBJFiltered, filtered);
        for (float disp : {1.0f, 2.0f, 3.0f}) { // loading passes
            record.AddCycleReading(reading(100, disp, 0));
            record.SetLiveReading(reading(100, disp, 0));
        }
        EXPECT_EQ(shown(), (std::vector<float>{0, 3})) << "one live row, the newest";
        EXPECT_TRUE(record.HasLiveRow());
        record.AddReading(on, reading(100, 4.0f, 1), true); // minute 0 takes the live row's place
        EXPECT_FALSE(record.HasLiveRow());
        record.SetLiveReading(reading(100, 5.0f, 0));
        record.RebuildTables(); // the rebuild leaves the live row where it is
        record.SetLiveReading(reading(100, 6.0f, 0));
        EXPECT_EQ(shown(), (std::vector<float>{0, 4, 6}));
        if (filtered) {
            EXPECT_EQ(record.m_vAllData.back().m_fDisp[0], 6.0f);
        }
        EXPECT_EQ(record.m_vDataTemp.size(), 3u);
        EXPECT_TRUE(record.m_vRawData.empty());

        CTestData copy(record); // a save writes a copy without the live row
        copy.DropLiveRow();
        EXPECT_EQ(copy.m_vData.size(), 2u);
        EXPECT_EQ(record.m_vData.size(), 3u) << "the running record keeps it";

        record.KeepLiveRow(); // a level ended at it
        record.SetLiveReading(reading(200, 7.0f, 0));
        EXPECT_EQ(shown(), (std::vector<float>{0, 4, 6, 7}));
        record.DropLiveRow(); // stopped
        EXPECT_EQ(shown(), (std::vector<float>{0, 4, 6}));
        record.DropLiveRow(); // nothing live: nothing goes
        EXPECT_EQ(shown(), (std::vector<float>{0, 4, 6}));
        if (filtered) {
            EXPECT_EQ(record.m_vAllData.size(), 3u);
        }
    }
}

// A save copies the working record over the saved one: entries written to the saved record
// alone are carried over first and keep their places; an entry both hold is not doubled.
TEST(TestRecord, LogEntriesOfTheSavedRecordSurviveTheCopy) {
    CTestData working, saved;
    const Log_Struct both = saved.AddLog(1, "A", 0, 0);
    working.AppendLog(both);
    saved.AddLog(1, "B", 0, 0); // the saved record's alone
    working.AddLog(0, "C", 1, 2);
    working.CarryLogOf(saved);
    saved = working;
    auto texts = [](const CTestData& r) {
        std::vector<std::string> out;
        for (const Log_Struct& e : r.m_vLog)
            out.push_back(e.m_szText);
        return out;
    };
    EXPECT_EQ(texts(saved), (std::vector<std::string>{"A", "B", "C"}));
    working.CarryLogOf(saved); // again: nothing new
    EXPECT_EQ(texts(working), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(TestRecord, IncrementsFollowTheDisplayDecimals) {
    struct Case {
        int decimals;
        float increment;
    } cases[] = {{2, 0.01f}, {3, 0.005f}};
    for (const auto& c : cases) {
        FakeOwner owner;
        owner.decimals = c.decimals;
        CTestData record(&owner);
        record.m_vData = {Row(100, 1.234f), Row(100, 1.239f)};
        record.RebuildTables();
        ASSERT_EQ(record.m_vIncrement.size(), 2u);
        EXPECT_EQ(record.m_vAverage[0], 1.234f);
        EXPECT_EQ(record.m_vAverage[1], 1.239f);
        EXPECT_EQ(record.m_vIncrement[0], 1.234f);
        EXPECT_EQ(record.m_vIncrement[1], c.increment) << c.decimals;
        EXPECT_EQ(record.m_vLevelDisp[1], 1.234f + c.increment);
    }
}

TEST(TestRecord, MinuteMarksDurationsAndSummary) {
    FakeOwner owner;
    CTestData record(&owner);
    std::memcpy(record.m_nLoadTime, kM1, sizeof kM1);
    std::memcpy(record.m_nMaxLevelTime, kM1, sizeof kM1);
    for (int i = 0; i < 20; ++i)
        record.m_nUnloadTime[i] = i == 0 ? 15 : 30;
    record.m_vData.push_back(Row(0.0005f, 0.0f));
    for (int i = 0; i < 6; ++i)
        record.m_vData.push_back(Row(100, 0.5f + 0.1f * i));
    for (int i = 0; i < 3; ++i)
        record.m_vData.push_back(Row(50, 1.0f));
    ASSERT_EQ(record.RebuildTables(), 1);
    EXPECT_EQ(record.m_vMinute, (MinuteList{0, 0, 5, 15, 30, 45, 60, 0, 15, 45, 45}));
    EXPECT_EQ(record.m_vLevelMinutes, (std::vector<float>{0, 60, 45}));
    EXPECT_EQ(record.m_vTotalMinutes, (std::vector<float>{0, 60, 105}));
    ASSERT_EQ(record.m_vZtable.size(), 3u);
    EXPECT_EQ(record.m_vZtable[1].m_fLoad, 100.0f);
    EXPECT_EQ(record.m_vZtable[1].m_nLevelMinutes, 60);
    EXPECT_EQ(record.m_vZtable[1].m_fTotalDisp, 1.0f);
    EXPECT_NEAR(record.m_vZtable[1].m_fLevelDisp, 1.0f, 1e-6); // the first row of a level counts its jump
    EXPECT_EQ(record.m_vZtable[2].m_nTotalMinutes, 105);

    // more than twenty readings in a level repeat the last slot
    CTestData longLevel(&owner);
    std::memcpy(longLevel.m_nLoadTime, kM1, sizeof kM1);
    longLevel.m_nLoadTime[19] = 60;
    for (int i = 0; i < 25; ++i)
        longLevel.m_vData.push_back(Row(100, 0.1f));
    longLevel.RebuildTables();
    ASSERT_EQ(longLevel.m_vMinute.size(), 26u);
    EXPECT_EQ(longLevel.m_vMinute[21] - longLevel.m_vMinute[20], 60);
    EXPECT_EQ(longLevel.m_vMinute[24] - longLevel.m_vMinute[23], 60);

    // under a DBJ standard the first kept row of a level carries the first interval
    owner.dbj = true;
    CTestData dbj(&owner);
    std::memcpy(dbj.m_nLoadTime, kM1, sizeof kM1);
    std::memcpy(dbj.m_nMaxLevelTime, kM1, sizeof kM1);
    const float loads[] = {0, 100, 100, 100};
    for (float l : loads)
        dbj.m_vData.push_back(Row(l, 0.1f));
    dbj.RebuildTables();
    EXPECT_EQ(dbj.m_vMinute, (MinuteList{0, 5, 15, 15}));
}

TEST(TestRecord, CyclicWithinLevelValues) {
    FakeOwner owner;
    owner.cyclic = true;
    CTestData record(&owner);
    const float loads[] = {100, 0, 100, 0, 200, 200};
    const float disps[] = {1.0f, 0.2f, 1.5f, 0.3f, 3.0f, 3.5f};
    for (int i = 0; i < 6; ++i)
        record.m_vData.push_back(Row(loads[i], disps[i]));
    record.RebuildTables();
    ASSERT_EQ(record.m_vLevelDisp.size(), 6u);
    for (int i = 0; i < 4; ++i) // measured from 0
        EXPECT_NEAR(record.m_vLevelDisp[i], disps[i], 1e-6) << i;
    EXPECT_NEAR(record.m_vLevelDisp[4], 3.0f - 0.3f, 1e-6); // from the row before the 200 kN row
    EXPECT_NEAR(record.m_vLevelDisp[5], 3.5f - 0.3f, 1e-6);
}

TEST(TestRecord, RunningTestDurationsReadTheTimeOfDay) {
    struct Case {
        const char* first;
        const char* last;
        float minutes;
    } cases[] = {{"23:50:00", "00:20:00", 30},
                 {"10:00:00", "10:00:30", 1},
                 {"2021-03-01 23:50:00", "2021-03-02 00:20:00", 30},
                 {"09:00:00", "09:45:00", 45}};
    for (const auto& c : cases) {
        FakeOwner owner;
        owner.live = true;
        CTestData record(&owner);
        record.m_strTestDate = "2021-03-01";
        record.m_nSettingsInFile = 1;
        record.m_vData = {Row(100, 0.1f, c.first), Row(100, 0.2f, c.last)};
        record.RebuildTables();
        EXPECT_TRUE(record.m_vMinute.empty());
        ASSERT_EQ(record.m_vLevelMinutes.size(), 1u);
        EXPECT_EQ(record.m_vLevelMinutes[0], c.minutes) << c.first << " " << c.last;
    }
}

// Under a DBJ15-60 standard a running test's rows stay whole, each with its averages and its
// level in the summary, until the test ends; the rebuild after the end filters out the minute-0
// readings and keeps the whole rows apart.
TEST(TestRecord, RunningDbjTestKeepsItsRowsWholeUntilItEnds) {
    FakeOwner owner;
    owner.dbj = true;
    owner.live = true;
    CTestData record(&owner);
    record.m_strTestDate = "2021-03-01";
    record.m_nSettingsInFile = 1;
    record.m_vData = {Row(100, 0.0f, "2021-03-01 08:00:00"), Row(100, 0.5f, "2021-03-01 08:00:30"),
                      Row(100, 0.6f, "2021-03-01 08:05:30"), Row(200, 1.2f, "2021-03-01 08:06:00"),
                      Row(200, 1.3f, "2021-03-01 08:11:00")};
    record.RebuildTables();
    EXPECT_FALSE(record.m_bDBJFiltered);
    EXPECT_EQ(record.m_vData.size(), 5u);
    EXPECT_TRUE(record.m_vAllData.empty());
    ASSERT_EQ(record.m_vXtable.size(), 5u);
    EXPECT_NEAR(record.m_vXtable[4].m_fTotal, 1.3f, 1e-6);
    EXPECT_EQ(record.m_vZtable.size(), 2u);

    owner.live = false; // the test ended
    record.RebuildTables();
    EXPECT_TRUE(record.m_bDBJFiltered);
    EXPECT_EQ(record.m_vAllData.size(), 5u);
    ASSERT_EQ(record.m_vData.size(), 3u);
    EXPECT_EQ(record.m_vData[0].m_strTime, "2021-03-01 08:00:30"); // the first row, with load, is dropped
    EXPECT_EQ(record.m_vXtable.size(), 3u);
}

// A field test dates its first row and gives the later rows their time of day. When the test
// ends under a DBJ15-60 standard and its first row (the first level's minute-0 reading) is left
// out of the shown rows, the shown rows keep the times they were read at, dated from the rows
// before them (past midnight too): none is replaced by a scheduled time.
TEST(TestRecord, EndedDbjTestKeepsTheTimesItsReadingsWereTakenAt) {
    FakeOwner owner;
    owner.dbj = true;
    owner.live = true;
    CTestData record(&owner);
    record.m_strTestDate = "2021-03-01";
    record.m_nSettingsInFile = 1;
    record.m_vData = {Row(100, 0.0f, "2021-03-01 23:58:00"), Row(100, 0.5f, "00:00:30"), Row(100, 0.6f, "00:05:30"),
                      Row(200, 1.2f, "00:06:00"), Row(200, 1.3f, "00:11:00")};
    record.RebuildTables();
    owner.live = false; // the test ended
    record.RebuildTables();
    ASSERT_TRUE(record.m_bDBJFiltered);
    ASSERT_EQ(record.m_vData.size(), 3u);
    EXPECT_EQ(record.m_vData[0].m_strTime, "2021-03-02 00:00:30");
    EXPECT_EQ(record.m_vData[1].m_strTime, "00:05:30");
    EXPECT_EQ(record.m_vData[2].m_strTime, "00:11:00");
    const auto full = record.FullTimeTexts();
    ASSERT_EQ(full.size(), 3u);
    EXPECT_EQ(full[1], "2021-03-02 00:05:30");
    EXPECT_EQ(full[2], "2021-03-02 00:11:00");
    // the complete rows are as they were read
    ASSERT_EQ(record.m_vAllData.size(), 5u);
    EXPECT_EQ(record.m_vAllData[1].m_strTime, "00:00:30");
}

// A test continued from its file (a recovered run) is a running test too: the rows read for it
// stay whole, the readings it takes are added once, and the end filters all of them at once, each
// level's minute-0 reading left out of the shown rows, the read ones and the new ones alike.
TEST(TestRecord, RowsReadForARunningDbjTestStayWholeUntilItEnds) {
    FakeOwner owner;
    owner.dbj = true;
    owner.live = true;
    CTestData record(&owner);
    record.m_strTestDate = "2021-03-01";
    record.m_nSettingsInFile = 1;
    record.m_vData = {Row(0, 0.0f, "2021-03-01 07:59:00"), Row(100, 0.4f, "2021-03-01 08:00:00"),
                      Row(100, 0.5f, "2021-03-01 08:05:00"), Row(100, 0.6f, "2021-03-01 08:15:00"),
                      Row(200, 1.2f, "2021-03-01 08:16:00"), Row(200, 1.3f, "2021-03-01 08:21:00")};
    record.m_bRefilter = true; // just read
    record.RebuildTables();
    EXPECT_FALSE(record.m_bDBJFiltered);
    EXPECT_FALSE(record.m_bRefilter);
    EXPECT_EQ(record.m_vData.size(), 6u) << "the read rows are shown as the running test showed them";
    EXPECT_TRUE(record.m_vAllData.empty());
    EXPECT_EQ(record.m_vZtable.size(), 3u);

    // the run goes on in the level it was in, then in the next
    bool on[16] = {true, true, true, true};
    record.AddReading(on, Row(200, 1.4f, "2021-03-01 08:31:00"), true);
    record.AddReading(on, Row(300, 2.0f, "2021-03-01 08:32:00"), true);
    record.AddReading(on, Row(300, 2.1f, "2021-03-01 08:37:00"), true);
    record.RebuildTables();
    EXPECT_EQ(record.m_vData.size(), 9u);

    owner.live = false; // the test ended
    record.RebuildTables();
    ASSERT_TRUE(record.m_bDBJFiltered);
    ASSERT_EQ(record.m_vAllData.size(), 9u) << "each reading once";
    std::vector<std::string> shown;
    for (const Data_Struct& row : record.m_vData)
        shown.push_back(row.m_strTime.substr(11));
    EXPECT_EQ(shown, (std::vector<std::string>{"07:59:00", "08:05:00", "08:15:00", "08:21:00", "08:31:00",
                                               "08:37:00"}))
        << "each level's minute-0 reading left out";
    EXPECT_EQ(record.m_vZtable.size(), 4u);
}

TEST(TestRecord, EmptyGroupsStayEmpty) {
    FakeOwner owner;
    for (int& d : owner.direction)
        d = -1; // no channel in use
    owner.pileTop = 2;
    CTestData record(&owner);
    record.m_vData = {Row(0, 0.0f), Row(100, 1.0f)};
    record.m_vRawData = {Row(0, 0.0f)};
    EXPECT_EQ(record.RebuildTables(), 1);
    EXPECT_TRUE(record.m_vAverage.empty() && record.m_vXtable.empty() && record.m_vZtable.empty() &&
                record.m_vRawAverage.empty() && record.m_vXtableTop.empty() &&
                record.m_vRawAverageTop.empty());
    EXPECT_EQ(record.FullTimeTexts().size(), 2u);
}

TEST(TestRecord, PileTopDetailRows) {
    FakeOwner owner;
    owner.pileTop = 1;
    owner.direction[5] = 2;
    CTestData record(&owner);
    const float loads[] = {100, 100, 200, 200};
    const float top[] = {1.0f, 1.5f, 2.0f, 2.5f};
    for (int i = 0; i < 4; ++i) {
        record.m_vData.push_back(Row(loads[i], 0.5f));
        record.m_vData.back().m_fDisp[5] = top[i];
    }
    record.RebuildTables();
    ASSERT_EQ(record.m_vXtableTop.size(), 4u);
    EXPECT_FLOAT_EQ(record.m_vXtableTop[0].m_fTotal, 1.0001f);
    EXPECT_FLOAT_EQ(record.m_vXtableTop[1].m_fIncrement, 0.5f);
    EXPECT_FLOAT_EQ(record.m_vXtableTop[2].m_fLevel, 0.5f); // base moved to row 1, the last of 100 kN
    EXPECT_FLOAT_EQ(record.m_vXtableTop[3].m_fLevel, 1.0f);
    EXPECT_EQ(record.m_vZtableTop.size(), 2u);
    EXPECT_EQ(record.m_vAverageTop.size(), 4u);
}

// The 0.0001 added to a group's mean is a float and the addition is made in float: beside a
// rounding tie of "%.3f" that decides the third decimal (in double the other way round).
TEST(TestRecord, GroupAverageAddsTheOffsetInFloat) {
    struct Case {
        float gauge, last; // four gauges at gauge, the fifth at last
        float average;     // "%.3f" of the float mean + 0.0001f, read back
    } cases[] = {
        {0.224f, 0.226f, 0.225f}, // mean 0.2244: 0.225 in float, 0.224 in double
        {0.217f, 0.219f, 0.218f},
        {0.255f, 0.257f, 0.255f}, // mean 0.2554: 0.255 in float, 0.256 in double
        {0.262f, 0.264f, 0.262f},
    };
    FakeOwner owner;
    owner.pileTop = 5;
    for (int ch = 0; ch < 10; ++ch)
        owner.direction[ch] = ch < 5 ? 1 : 2; // five gauges in the first group, five on the pile top
    CTestData record(&owner);
    const int rows = 7; // pairs, fours and the rows left over
    for (int i = 0; i < rows; ++i) {
        const Case& c = cases[i % 4];
        Data_Struct row = Row(100.0f * static_cast<float>(i), c.gauge, "2021-03-01 08:00:00", 10);
        row.m_fDisp[4] = row.m_fDisp[9] = c.last;
        record.m_vData.push_back(row);
        record.m_vRawData.push_back(row);
    }
    record.RebuildTables();
    ASSERT_EQ(record.m_vAverage.size(), std::size_t{rows});
    ASSERT_EQ(record.m_vRawAverage.size(), std::size_t{rows});
    ASSERT_EQ(record.m_vAverageTop.size(), std::size_t{rows});
    ASSERT_EQ(record.m_vXtableTop.size(), std::size_t{rows});
    for (int i = 0; i < rows; ++i) {
        const Case& c = cases[i % 4];
        const float mean = (c.gauge + c.gauge + c.gauge + c.gauge + c.last) / 5.0f;
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", mean + 0.0001); // the double sum rounds the other way
        ASSERT_NE(static_cast<float>(std::strtod(text, nullptr)), c.average) << i;
        EXPECT_EQ(Bits(record.m_vAverage[i]), Bits(c.average)) << i;
        EXPECT_EQ(Bits(record.m_vRawAverage[i]), Bits(c.average)) << i;
        EXPECT_EQ(Bits(record.m_vAverageTop[i]), Bits(c.average)) << i;
        // the pile-top detail rows keep the float sum itself, not its text
        EXPECT_EQ(Bits(record.m_vXtableTop[i].m_fTotal), Bits(mean + 0.0001f)) << i;
    }

    // a pile-top mean whose float sum differs from the double sum made float
    FakeOwner single;
    single.pileTop = 1;
    single.direction[5] = 2;
    CTestData top(&single);
    top.m_vData = {Row(100, 0.5f), Row(200, 0.5f)};
    top.m_vData[0].m_fDisp[5] = top.m_vData[1].m_fDisp[5] = -0x1.fffffep-13f;
    top.RebuildTables();
    ASSERT_EQ(top.m_vXtableTop.size(), 2u);
    ASSERT_NE(static_cast<float>(-0x1.fffffep-13 + 0.0001), -0x1.2e48e8p-13f);
    EXPECT_EQ(Bits(top.m_vXtableTop[0].m_fTotal), Bits(-0x1.2e48e8p-13f));
    EXPECT_EQ(Bits(top.m_vXtableTop[1].m_fTotal), Bits(-0x1.2e48e8p-13f));
}

TEST(TestRecord, InformationStrings) {
    struct Case {
        const char* s13;
        const char* s3;
        const char* type;
        float coef;
        float longitude, latitude;
    } cases[] = {
        {"自平衡     1.25", "实验经纬度 113.123456 23.654321", "自平衡", 1.25f, 113.123456f, 23.654321f},
        {"1.75", "Test latitude and longitude 113.5 -23.25", "", 1.75f, 113.5f, -23.25f},
        {"Self-balancing     0.50", "实验经纬度 113.1", "Self-balancing", 0.5f, 113.1f, 0.0f},
        {"单桩竖向抗拔", "", "单桩竖向抗拔", 0.0f, 0.0f, 0.0f}, // the name alone
    };
    for (const auto& c : cases) {
        CTestData record;
        record.m_strInfo[12] = c.s13;
        record.m_strInfo[2] = c.s3;
        record.m_strInfo[0] = "  Bridge  pier  one ";
        record.m_strInfo[1] = "P-12 extra";
        record.m_strInfo[4] = "1500";
        record.m_strInfo[14] = "SN123           12";
        record.m_cChannelFlag[0] = 'T';
        record.m_cChannelFlag[1] = 'F';
        record.m_cChannelFlag[2] = 'T';
        record.ParseInfoStrings();
        EXPECT_EQ(record.m_strExpType, c.type);
        EXPECT_FLOAT_EQ(record.m_fInfoPressureCoef, c.coef);
        EXPECT_FLOAT_EQ(record.m_fLongitude, c.longitude) << c.s3;
        EXPECT_FLOAT_EQ(record.m_fLatitude, c.latitude) << c.s3;
        EXPECT_EQ(record.m_strProjectName, "Bridge");
        EXPECT_EQ(record.m_strInfo[0], "Bridge");
        EXPECT_EQ(record.m_strPileNo, "P-12");
        EXPECT_EQ(record.m_fCarryCapacity, 1500.0f);
        EXPECT_EQ(record.m_strStressSensorNum, "SN123");
        EXPECT_TRUE(record.m_bChannelUsed[0]);
        EXPECT_FALSE(record.m_bChannelUsed[1]);
        EXPECT_TRUE(record.m_bChannelUsed[2]);
    }
    CTestData empty;
    SetInterfaceLanguage(1);
    empty.ParseInfoStrings();
    EXPECT_EQ(empty.m_strInfo[0], "Nil");
    SetInterfaceLanguage(0);
    empty.m_strInfo[0].clear();
    empty.ParseInfoStrings();
    EXPECT_EQ(empty.m_strInfo[0], "无");
}

TEST(TestRecord, ChannelGroups) {
    struct Case {
        const char* type;
        int directions[3];
        int first, second;
        bool both;
    } cases[] = {
        {"Horizontal", {1, 1, 0}, 2, 1, true},
        {"水平静载", {1, 1, 0}, 2, 1, true}, // recorded in the other language
        {"Horizontal", {1, 1, 1}, 3, 0, false},
        {"单桩竖向抗压", {1, 1, 0}, 3, 0, false}, // codes decide: all '2'
        {"Self-balancing", {0, 1, 2}, 1, 1, true},
    };
    for (const auto& c : cases) {
        FakeOwner owner;
        CTestData record(&owner);
        record.m_strExpType = c.type;
        const int used[16] = {1, 1, 1};
        record.SetChannelFlags(used);
        for (int ch = 0; ch < 3; ++ch) {
            owner.sensorDirection[ch] = c.directions[ch];
            record.m_cChannelCode[ch] = '2';
        }
        int first = -1, second = -1;
        EXPECT_EQ(record.CountChannelGroups(first, second), c.both) << c.type;
        EXPECT_EQ(first, c.first) << c.type;
        EXPECT_EQ(second, c.second) << c.type;
        EXPECT_EQ(record.HasBothGroups(), c.both);
    }
}

TEST(TestRecord, LogTextsAreCutOnCharacterBoundaries) {
    platform::InstallClock(
        std::make_shared<platform::SimulatedClock>(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    CTestData record;
    record.AddLog(2, std::string(40, 'a'), 1.5f, 2.5f);
    record.AddLog(3, "荷载荷载荷载荷载荷载荷载荷载荷载荷载荷载", 0, 0); // 40 GBK bytes
    record.AddLog(4, "a荷载荷载荷载荷载荷载荷载荷载荷载荷载荷载", 0, 0);
    ASSERT_EQ(record.m_vLog.size(), 3u);
    EXPECT_EQ(std::strlen(record.m_vLog[0].m_szText), 31u);
    EXPECT_EQ(record.m_vLog[0].m_nKind, 2);
    EXPECT_EQ(record.m_vLog[0].m_fOld, 1.5f);
    EXPECT_EQ(record.m_vLog[0].m_fNew, 2.5f);
    EXPECT_EQ(std::strlen(record.m_vLog[1].m_szText), 30u);
    EXPECT_EQ(platform::text::GbkToUtf8(record.m_vLog[1].m_szText), "荷载荷载荷载荷载荷载荷载荷载荷");
    EXPECT_EQ(std::strlen(record.m_vLog[2].m_szText), 31u);
    EXPECT_EQ(record.m_vLog[0].m_Time.Format(), "2024-05-06 07:08:09"); // stamped by the program's clock
    platform::InstallClock(nullptr);
}

TEST(TestRecord, FullTimesAndTimingPairs) {
    FakeOwner owner;
    CTestData record(&owner);
    record.m_vData = {Row(0, 0, "2021-03-01 23:40:00"), Row(100, 0.1f, "23:55:00"),
                      Row(100, 0.2f, "00:05:00"), Row(200, 0.3f, "00:20:00"), Row(200, 0.4f, "00:50:00")};
    record.RebuildTables();
    EXPECT_EQ(record.m_vFullTime,
              (FullTimeList::vector_type{"2021-03-01 23:40:00", "2021-03-01 23:55:00", "2021-03-02 00:05:00",
                                         "2021-03-02 00:20:00", "2021-03-02 00:50:00"}));
    EXPECT_EQ(record.m_vData[2].m_strTime, "00:05:00"); // rows with a full first time are kept
    // row 0 belongs to the first pair; the 100 kN level ends at row 2
    ASSERT_EQ(record.m_vZtableTime.size(), 2u);
    EXPECT_EQ(record.m_vZtableTime[0].m_nLevelMinutes, 25);
    EXPECT_EQ(record.m_vZtableTime[0].m_nTotalMinutes, 25);
    EXPECT_EQ(record.m_vZtableTime[1].m_nLevelMinutes, 30);
    EXPECT_EQ(record.m_vZtableTime[1].m_nTotalMinutes, 70);
}

TEST(TestRecord, MadeUpTimesAreTheSameAtEveryRebuild) {
    // rows that carry no time: their full times are made up from the tables' intervals, with no
    // random part, and the rows keep their empty texts
    auto build = [](unsigned seed) {
        FakeOwner owner;
        CTestData record(&owner);
        record.m_nSettingsInFile = 1;
        record.m_strTestDate = "2021-03-01";
        std::memcpy(record.m_nLoadTime, kM1, sizeof kM1);
        std::memcpy(record.m_nMaxLevelTime, kM1, sizeof kM1);
        for (int i = 0; i < 20; ++i)
            record.m_nUnloadTime[i] = 15;
        const float loads[] = {0, 100, 100, 100, 50, 50};
        for (float l : loads)
            record.m_vData.push_back(Row(l, 0.1f, ""));
        CTestData::SeedScheduleRandom(seed);
        record.RebuildTables();
        return record;
    };
    const CTestData a = build(42);
    const CTestData b = build(7);
    EXPECT_EQ(a.m_vFullTime, b.m_vFullTime);
    EXPECT_EQ(a.m_vFullTime, (FullTimeList::vector_type{"2021-03-01 08:21:53", "2021-03-01 08:26:53",
                                                        "2021-03-01 08:31:53", "2021-03-01 08:41:53",
                                                        "2021-03-01 08:56:53", "2021-03-01 09:11:53"}));
    EXPECT_EQ(a.m_vMadeUpTimes, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    for (const Data_Struct& row : a.m_vData)
        EXPECT_EQ(row.m_strTime, "");
}

TEST(TestRecord, CycleTable) {
    FakeOwner owner;
    owner.cyclic = true;
    CTestData record(&owner);
    const float loads[] = {100, 0, 100, 0, 200, 0};
    const float disps[] = {1.0f, 0.2f, 1.5f, 0.3f, 3.0f, 0.6f};
    for (int i = 0; i < 6; ++i)
        record.m_vData.push_back(Row(loads[i], disps[i]));
    record.RebuildTables();
    ASSERT_EQ(record.m_vZtable.size(), 6u);
    ASSERT_EQ(record.m_vCZtable.size(), 2u);
    const CZtable_Struct& first = record.m_vCZtable[0];
    EXPECT_EQ(first.m_fLoad, 100.0f);
    EXPECT_EQ(first.m_nCycle, 1);
    EXPECT_EQ(first.m_fLoaded, 1.5f);
    EXPECT_EQ(first.m_fResidual, 0.3f);
    EXPECT_EQ(first.m_fLoadedInc, 1.5f);
    EXPECT_EQ(first.m_fResidualInc, 0.3f);
    const CZtable_Struct& second = record.m_vCZtable[1];
    EXPECT_EQ(second.m_fLoad, 200.0f);
    EXPECT_EQ(second.m_nCycle, 0);
    EXPECT_EQ(second.m_fLoaded, 3.0f);
    EXPECT_EQ(second.m_fResidual, 0.6f);
    EXPECT_FLOAT_EQ(second.m_fLoadedInc, 2.7f); // from the residual of the 100 kN row
    EXPECT_FLOAT_EQ(second.m_fResidualInc, 0.3f);
    EXPECT_TRUE(record.m_vCZtableB.empty());

    // a single cycle row with 2 decimals: the residual increment is the residual cut to 2 decimals
    CTestData single(&owner);
    single.m_vData = {Row(100, 1.0f), Row(0, 0.237f)};
    single.RebuildTables();
    ASSERT_EQ(single.m_vCZtable.size(), 1u);
    EXPECT_FLOAT_EQ(single.m_vCZtable[0].m_fResidualInc, 0.24f);
}

// The cycles the record counts for the level of each summary row of a cyclic test: the loadings
// of the level in the readings up to the row of the cycle table that counts it (the reports write
// a level's row from its last summary row); none for the readings at no load before the first
// level, nor for a row the record lacks.
TEST(TestRecord, CycleCountIsTheLoadingsOfEachLevel) {
    FakeOwner owner;
    owner.cyclic = true;
    const struct {
        const char* name;
        std::vector<float> loads; // a summary row each
        std::vector<int> cycles;  // of each summary row
    } cases[] = {
        {"two levels", {100, 0, 100, 0, 200, 0}, {2, 2, 2, 2, 1, 1}},
        {"three loadings, the last one held", {100, 0, 100, 0, 100}, {3, 3, 3, 3, 3}},
        {"no load before the first level", {0, 100, 0, 100, 0}, {0, 2, 2, 2, 2}},
        {"a level loaded again from part of its load", {200, 100, 200, 0, 300}, {1, 2, 2, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestData record(&owner);
        for (float load : c.loads)
            record.m_vData.push_back(Row(load, load / 100));
        record.RebuildTables();
        ASSERT_EQ(record.m_vZtable.size(), c.cycles.size());
        std::vector<int> got;
        for (std::size_t k = 0; k < c.cycles.size(); ++k) {
            const CZtable_Struct* row = record.CycleRowOf(k);
            got.push_back(row ? CTestData::CycleCount(*row) : -1);
        }
        EXPECT_EQ(got, c.cycles);
        EXPECT_EQ(record.CycleRowOf(c.cycles.size()), nullptr);
    }
}

TEST(TestRecord, AppendsNeverRaceRebuildsOrCopies) {
    FakeOwner owner;
    CTestData record(&owner);
    std::memcpy(record.m_nLoadTime, kM1, sizeof kM1);
    constexpr int kRows = 3000;
    std::atomic<bool> done{false};
    std::thread appender([&] {
        bool flags[16] = {};
        for (int i = 0; i < kRows; ++i)
            record.AddReading(flags, Row(static_cast<float>(100 * (i / 50)), 0.01f * i), false);
        done = true;
    });
    int rebuilds = 0;
    while (!done || rebuilds < 3) {
        record.RebuildTables();
        const CTestData snapshot = record.Snapshot();
        ASSERT_EQ(snapshot.m_vXtable.size() <= snapshot.m_vData.size(), true);
        ++rebuilds;
    }
    appender.join();
    record.RebuildTables();
    EXPECT_EQ(record.m_vData.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(record.m_vXtable.size(), static_cast<std::size_t>(kRows));
    EXPECT_EQ(record.m_vMinute.size(), static_cast<std::size_t>(kRows) + 1);
}

// A record that carries no reading intervals (a file without interval tables: a box-layout or
// plain ORG file, a text import) is timed by its readings' own clock times: a level lasts from its
// first reading to its last and each reading is marked with its whole minutes since the level's
// first one. Rows keep the times they carry; a time is made up only for a row that has none, and
// such rows are listed and keep the text they came with.
#include "record/testdata.h"

#include "fakeowner.h"
#include "record/mathoperation.h"
#include "zonefortest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace {

Data_Struct Reading(float level, const std::string& time, float disp) {
    Data_Struct r;
    r.m_fControlLoad = level;
    r.m_fLoad = level;
    r.m_strTime = time;
    for (int ch = 0; ch < 2; ++ch)
        r.m_fDisp[ch] = disp;
    return r;
}

struct Imported {
    FakeOwner owner;
    CTestData record{&owner};
    // A record read from a file: the test date of its information, its rows, the tables it
    // carries (none unless given).
    explicit Imported(const std::vector<std::pair<float, std::string>>& rows, int interval = 0) {
        owner.maxLoad = 300.0f;
        record.m_strTestDate = "2024-03-07";
        record.m_nSettingsInFile = 1;
        for (int i = 0; i < 20; ++i)
            record.m_nLoadTime[i] = record.m_nMaxLevelTime[i] = record.m_nUnloadTime[i] = interval;
        const int used[16] = {1, 1};
        record.SetChannelFlags(used);
        for (int ch = 0; ch < 2; ++ch)
            record.m_cChannelCode[ch] = '2';
        float disp = 0.5f;
        for (const auto& [level, time] : rows)
            record.m_vData.push_back(Reading(level, time, disp += 0.25f));
        record.m_bRefilter = true;
        record.RebuildTables();
    }
    std::vector<int> Marks() const { return {record.m_vMinute.begin(), record.m_vMinute.end() - 1}; }
    std::vector<float> Durations() const { return record.m_vLevelMinutes; }
    std::vector<std::string> Full() const {
        const FullTimes t = record.FullTimeTexts();
        std::vector<std::string> out;
        for (std::size_t i = 0; i < t.size(); ++i)
            out.push_back(t[i].str());
        return out;
    }
    std::vector<std::string> RowTimes() const {
        std::vector<std::string> out;
        for (const Data_Struct& r : record.m_vData)
            out.push_back(r.m_strTime.str());
        return out;
    }
};

} // namespace

// Clock times alone (a text import) are kept and dated from the test date, a clock time earlier
// than the one before it on the next day; the levels last from their first reading to their last,
// in whole minutes (nearest), and no time is made up.
TEST(ReadingClockTimes, ClockTimesAreKeptAndTimeTheLevels) {
    const Imported t({{100, "08:30:00"},
                      {100, "09:35:12"},
                      {100, "09:45:12"},
                      {200, "09:50:00"},
                      {200, "10:00:00"},
                      {200, "10:20:30"},
                      {300, "23:50:00"},
                      {300, "00:05:29"}});
    EXPECT_EQ(t.RowTimes(), (std::vector<std::string>{"08:30:00", "09:35:12", "09:45:12", "09:50:00", "10:00:00",
                                                      "10:20:30", "23:50:00", "00:05:29"}));
    EXPECT_EQ(t.Full(), (std::vector<std::string>{"2024-03-07 08:30:00", "2024-03-07 09:35:12", "2024-03-07 09:45:12",
                                                  "2024-03-07 09:50:00", "2024-03-07 10:00:00", "2024-03-07 10:20:30",
                                                  "2024-03-07 23:50:00", "2024-03-08 00:05:29"}));
    EXPECT_TRUE(t.record.m_bTimedByReadings);
    EXPECT_TRUE(t.record.m_vMadeUpTimes.empty());
    EXPECT_EQ(t.Marks(), (std::vector<int>{0, 65, 75, 0, 10, 31, 0, 15}));
    EXPECT_EQ(t.Durations(), (std::vector<float>{75, 31, 15}));
    ASSERT_EQ(t.record.m_vZtable.size(), 3u);
    EXPECT_EQ(t.record.m_vZtable[2].m_nTotalMinutes, 121);
}

// Files that carry full date-times (a box-layout file's first row, a plain ORG file's rows) are
// timed the same way across a day and over days, by the calendar.
TEST(ReadingClockTimes, DatedReadingsTimeTheirLevelsByTheCalendar) {
    const Imported box({{400, "2024-05-10 08:35:00"}, {400, "08:45:00"}, {400, "09:00:00"},
                        {800, "09:05:00"},            {800, "09:10:00"}, {800, "09:20:40"}});
    EXPECT_EQ(box.Marks(), (std::vector<int>{0, 10, 25, 0, 5, 16}));
    EXPECT_EQ(box.Durations(), (std::vector<float>{25, 16}));
    const Imported days({{100, "2024-03-07 10:00:00"}, {100, "2024-03-08 10:30:00"}, {100, "2024-03-09 11:00:00"}});
    EXPECT_EQ(days.Marks(), (std::vector<int>{0, 1470, 2940}));
}

// A record that carries reading intervals keeps the tables' marks, whatever its times.
TEST(ReadingClockTimes, RecordsWithIntervalsKeepTheTablesMarks) {
    const Imported t({{100, "08:30:00"}, {100, "09:35:12"}, {100, "09:45:12"}}, 7);
    EXPECT_FALSE(t.record.m_bTimedByReadings);
    EXPECT_EQ(t.Marks(), (std::vector<int>{0, 7, 14}));
    EXPECT_EQ(t.RowTimes(), (std::vector<std::string>{"08:30:00", "09:35:12", "09:45:12"}));
}

// A row without a time of its own gets a made-up one beside it: the first row the first time the
// rows record, a later one the time of the row before it moved on by the interval the tables give
// it (none without tables), no seconds added. The rows keep their texts, the made-up rows are
// listed, and the rows after a made-up one are dated from it.
TEST(ReadingClockTimes, OnlyRowsWithoutATimeGetAMadeUpOne) {
    const std::vector<std::pair<float, std::string>> rows{
        {100, "-"}, {100, "09:35:12"}, {100, "09:45:12"}, {200, "09:50:00"}, {200, ""}, {200, "10:20:30"}};
    {
        const Imported t(rows);
        EXPECT_EQ(t.RowTimes(), (std::vector<std::string>{"-", "09:35:12", "09:45:12", "09:50:00", "", "10:20:30"}));
        EXPECT_EQ(t.record.m_vMadeUpTimes, (std::vector<uint32_t>{0, 4}));
        EXPECT_EQ(t.Full(), (std::vector<std::string>{"2024-03-07 09:35:12", "2024-03-07 09:35:12", "2024-03-07 09:45:12",
                                                      "2024-03-07 09:50:00", "2024-03-07 09:50:00",
                                                      "2024-03-07 10:20:30"}));
        EXPECT_EQ(t.Marks(), (std::vector<int>{0, 0, 10, 0, 0, 31}));
    }
    {
        const Imported t(rows, 7);
        EXPECT_EQ(t.record.m_vMadeUpTimes, (std::vector<uint32_t>{0, 4}));
        EXPECT_EQ(t.Full()[4], "2024-03-07 09:57:00");
    }
    // no time anywhere: the made-up start of the day, and the tables' intervals from it
    const Imported none({{100, "x"}, {100, "y"}, {200, "z"}}, 5);
    EXPECT_EQ(none.Full(), (std::vector<std::string>{"2024-03-07 08:21:53", "2024-03-07 08:26:53",
                                                     "2024-03-07 08:31:53"}));
    EXPECT_EQ(none.RowTimes(), (std::vector<std::string>{"x", "y", "z"}));
}

// Readings across the nights the clocks change are timed by the time that passed, not by the
// difference of their clock times: in a zone that goes from 02:00 to 03:00 on 31 March 2024 and
// back from 03:00 to 02:00 on 27 October 2024, a level read from 23:30 to 03:10 that night lasts
// 160 minutes (not 220), its reading at 01:40 is 130 minutes in; a level read from 00:30 to 04:30
// on 27 October lasts 300 minutes (not 240). Times of day dated from the rows before them and
// readings with their own dates alike.
TEST(ReadingClockTimes, ReadingsAcrossAClockChangeAreTimedByTheTimeThatPassed) {
    const ZoneForTest zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const Imported t({{100, "2024-03-30 23:30:00"},
                      {100, "01:40:00"},
                      {100, "03:10:00"},
                      {200, "03:15:00"},
                      {200, "03:45:00"},
                      {300, "2024-10-27 00:30:00"},
                      {300, "2024-10-27 04:30:00"}});
    EXPECT_EQ(t.Marks(), (std::vector<int>{0, 130, 160, 0, 30, 0, 300}));
    EXPECT_EQ(t.Durations(), (std::vector<float>{160, 30, 300}));
    ASSERT_EQ(t.record.m_vZtable.size(), 3u);
    EXPECT_EQ(t.record.m_vZtable[2].m_nTotalMinutes, 490);
}

// The full times of a long record of times of day, among them rows with dates of their own (two
// days on): each time of day is dated from the full time of the row before it as AlignTimeAfter
// dates it, a row with its own date keeps it, and the rows after it are dated from it; in the
// zone the tests run in and in zones whose clocks change on one of the record's days.
TEST(ReadingClockTimes, TimesOfDayOfALongRecordAreDatedFromTheFullTimeBeforeThem) {
    constexpr int kRows = 3000;
    std::vector<std::pair<float, std::string>> rows;
    int previous = -1;
    for (int i = 0; i < kRows; ++i) {
        // 7 min 13 s apart, now and then the same clock again or a minute back
        int seconds = (8 * 3600 + i * 433) % 86400;
        if (i % 97 == 5)
            seconds = previous;
        if (i % 89 == 7)
            seconds = (previous + 86400 - 60) % 86400;
        previous = seconds;
        char clock[16];
        std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        rows.push_back({100.0f, clock});
    }
    for (const char* zone : {"", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0"}) {
        SCOPED_TRACE(zone);
        std::optional<ZoneForTest> changing;
        if (*zone)
            changing.emplace(zone);
        // the rows with dates of their own, and the full times the rows should have
        std::vector<std::pair<float, std::string>> record = rows;
        std::vector<std::string> want;
        for (int i = 0; i < kRows; ++i) {
            std::string& time = record[static_cast<std::size_t>(i)].second;
            if (i > 0 && i % 37 == 0) {
                const std::string two = AddSeconds(want.back().substr(0, 10) + " 12:00:00", 2 * 86400);
                time = two.substr(0, 11) + time;
                want.push_back(time);
                continue;
            }
            want.push_back(i == 0 ? "2024-03-07 " + time
                                  : AlignTimeAfter(want.back().substr(0, 10) + " " + time, want.back()));
        }
        const Imported t(record);
        EXPECT_TRUE(t.record.m_vMadeUpTimes.empty());
        const std::vector<std::string> full = t.Full();
        ASSERT_EQ(full.size(), want.size());
        int wrong = 0;
        for (int i = 0; i < kRows; ++i)
            if (full[i] != want[i] && ++wrong <= 5)
                ADD_FAILURE() << "row " << i << " (" << record[i].second << "): " << full[i] << ", not "
                              << want[i];
        EXPECT_EQ(wrong, 0);
    }
}

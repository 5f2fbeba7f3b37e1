// The time text held inside a reading row.
#include "record/filebytes.h"
#include "record/recordtypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A text of n bytes of UTF-8: the three-byte character "时" repeated, then ASCII to fill.
std::string ThreeByteText(std::size_t chars, std::size_t ascii) {
    std::string s;
    for (std::size_t i = 0; i < chars; ++i)
        s += "时";
    s.append(ascii, '9');
    return s;
}

} // namespace

TEST(TimeText, KeepsTheLongestTextsOfTheFilesAndCutsLongerOnesOnACharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::string kept;
    } cases[] = {
        {"date-time", "2024-03-07 08:30:00", "2024-03-07 08:30:00"},
        {"time of day", "08:30:00", "08:30:00"},
        {"empty", "", ""},
        // a 19-byte GBK field of nine double-byte characters and one byte: 28 bytes of UTF-8
        {"longest file field", ThreeByteText(9, 1), ThreeByteText(9, 1)},
        {"exactly the capacity", std::string(30, '7'), std::string(30, '7')},
        {"ASCII past the capacity", std::string(45, '7'), std::string(30, '7')},
        // ten characters are 30 bytes; the eleventh would end at byte 33: cut before it
        {"character across the end", ThreeByteText(11, 0), ThreeByteText(10, 0)},
        {"character across the end after ASCII", "1" + ThreeByteText(10, 0), "1" + ThreeByteText(9, 0)},
    };
    for (const Case& c : cases) {
        Data_Struct row;
        row.m_strTime = c.text;
        EXPECT_EQ(std::string(row.m_strTime), c.kept) << c.what;
        EXPECT_EQ(row.m_strTime.size(), c.kept.size()) << c.what;
        EXPECT_EQ(std::strlen(row.m_strTime.c_str()), c.kept.size()) << c.what;
        EXPECT_LE(row.m_strTime.size(), TimeText::kCapacity) << c.what;
        // a row copies as bytes: the copy holds the same text
        Data_Struct copy;
        std::memcpy(static_cast<void*>(&copy), &row, sizeof row);
        EXPECT_EQ(copy.m_strTime, c.kept) << c.what;
    }
}

TEST(TimeText, OffersTheStringOperationsOfTimeTexts) {
    Data_Struct row;
    row.m_strTime = std::string("2024-03-07 08:30:00");
    const TimeText& t = row.m_strTime;
    EXPECT_EQ(t, "2024-03-07 08:30:00");
    EXPECT_EQ(std::string("2024-03-07 08:30:00"), t);
    EXPECT_NE(t, "2024-03-07 08:30:01");
    EXPECT_EQ(t.substr(t.size() - 8), "08:30:00");
    EXPECT_EQ(t.substr(0, 10), "2024-03-07");
    EXPECT_EQ(t.find(' '), 10u);
    EXPECT_EQ(t.find("09:"), TimeText::npos);
    EXPECT_EQ(t + "!", "2024-03-07 08:30:00!");
    EXPECT_EQ("<" + t, "<2024-03-07 08:30:00");
    const std::string copy = t;
    EXPECT_EQ(copy, "2024-03-07 08:30:00");
    const std::string picked = t.empty() ? std::string("none") : t;
    EXPECT_EQ(picked, copy);
    std::string s;
    s = t;
    s += t;
    EXPECT_EQ(s.size(), 38u);
    EXPECT_THROW((void)t.substr(20), std::out_of_range);

    // a shorter text replaces a longer one whole
    row.m_strTime = "09:00:00";
    EXPECT_EQ(row.m_strTime, "09:00:00");
    EXPECT_EQ(row.m_strTime.back(), '0');
    row.m_strTime = static_cast<const char*>(nullptr);
    EXPECT_TRUE(row.m_strTime.empty());
}

// A time field reads as its text cut to the field's width and trimmed, whatever the bytes hold.
TEST(TimeText, TimeFieldReadsAsTheFieldsText) {
    struct Case {
        const char* what;
        std::string bytes; // the field, then what follows it in the buffer
        std::size_t n;
    };
    const std::string gbk = "\xca\xb1\xbc\xe4"; // two GBK characters
    const std::vector<Case> cases = {
        {"date and time", std::string("2024-03-07 08:00:00") + "XYZ", 19},
        {"time of day, zero-filled", std::string("08:00:00\0ABCDEFGHIJ", 19) + "X", 19},
        {"time of day, blank-filled", "08:00:00           X", 19},
        {"blanks at both ends", std::string(" 08:00:00\t\0\x01\x02\x03\x04\x05\x06\x07\x08\x09", 19), 19},
        {"blank and a zero byte after it", std::string("08:00:00 \0ZZZZZZZZZ", 19), 19},
        {"empty", std::string(19, '\0'), 19},
        {"blanks only", std::string(19, ' '), 19},
        {"zero byte first, text after",
         std::string("\0"
                     "2024-03-07 08:00:0",
                     19),
         19},
        {"GBK text", gbk + std::string(15, '\0') + "X", 19},
        {"GBK text after ASCII, no zero byte", "2024-03-07 08:0" + gbk, 19},
        {"a byte above ASCII after the zero byte",
         std::string("08:00:00\0\xca\xb1", 11) + std::string(8, '\0'), 19},
        {"field past the end", "2024-03-07 08:00", 19},
        {"other width", std::string("08:00:00\0\0", 10), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        CByteReader asText(data, c.bytes.size());
        const std::string expected = asText.Text(c.n, c.n);
        CByteReader asTime(data, c.bytes.size());
        TimeText time = "junk";
        asTime.TimeField(c.n, time);
        EXPECT_EQ(time.str(), expected);
        EXPECT_EQ(std::memcmp(time.c_str(), TimeText(expected).c_str(), TimeText::kCapacity + 1), 0);
        EXPECT_EQ(asTime.Pos(), asText.Pos());
        EXPECT_EQ(asTime.Failed(), asText.Failed());
    }
}

namespace {

// The seconds of "YYYY-MM-DD HH:MM:SS" read character by character, as the durations read them:
// the days since 1970-01-01 of the proleptic Gregorian date, times 86400, and the time of day.
bool ReferenceSeconds(const std::string& t, int64_t& seconds) {
    if (t.size() != 19)
        return false;
    auto number = [&t](int at, int count, int& out) {
        out = 0;
        for (int j = 0; j < count; ++j) {
            const char c = t[std::size_t(at + j)];
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!number(0, 4, y) || t[4] != '-' || !number(5, 2, mo) || t[7] != '-' || !number(8, 2, d) ||
        t[10] != ' ' || !number(11, 2, h) || t[13] != ':' || !number(14, 2, mi) || t[16] != ':' ||
        !number(17, 2, s))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    const int yy = y - (mo <= 2 ? 1 : 0);
    const int era = yy / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (mo > 2 ? mo - 3 : mo + 9) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    seconds = (int64_t(era) * 146097 + doe - 719468) * 86400 + h * 3600 + mi * 60 + s;
    return true;
}

// The 19-byte time field of a file holding the text.
std::string Field(const std::string& text) {
    std::string f = text;
    f.resize(19, '\0');
    return f;
}

// Whether a time text gives the reference's seconds, or none where the reference reads none.
void ExpectSecondsOf(const TimeText& time, const std::string& text) {
    int64_t expected = 0, got = 0;
    const bool read = ReferenceSeconds(text, expected);
    ASSERT_EQ(time.CalendarSeconds(got), read) << '"' << text << '"';
    if (read) {
        EXPECT_EQ(got, expected) << '"' << text << '"';
    }
}

} // namespace

TEST(TimeText, KeepsTheSecondsOfItsDateTimeAsTheTextReads) {
    const std::vector<std::string> texts = {
        "2024-03-07 08:30:00",
        "2024-02-29 23:59:59",
        "1970-01-01 00:00:00",
        "1969-12-31 23:59:59",
        "2000-01-01 00:00:00",
        "2024-12-31 00:00:01",
        // the years a kept number holds end at 1932 and 2067; others are read again when asked
        "1901-12-13 20:45:52",
        "2038-01-19 03:14:08",
        "2068-01-20 03:14:07",
        "2100-03-01 12:00:00",
        "1900-02-28 12:00:00",
        "0000-01-01 00:00:00",
        "0000-03-01 00:00:00",
        "9999-12-31 23:59:59",
        // days past the month's end count on, as the durations always read them
        "2023-02-31 10:00:00",
        // not a date-time
        "2024-13-07 08:30:00",
        "2024-00-07 08:30:00",
        "2024-03-00 08:30:00",
        "2024-03-32 08:30:00",
        "2024-03-07 24:00:00",
        "2024-03-07 08:60:00",
        "2024-03-07 08:30:60",
        "2024/03/07 08:30:00",
        "2024-03-07T08:30:00",
        "2024-03-07 08.30:00",
        "2024-03-07 08:30.00",
        "2024-0a-07 08:30:00",
        "2024-03-07 08:30:0 ",
        " 2024-03-07 08:30:0",
        "2024-03-07 08:30:00 ",
        "2024-03-07 8:30:00",
        "08:30:00",
        "",
        "2024-03-07",
        "２０２４-03-07 08:30",
        "2024-03-07 08:30:0\xff",
    };
    for (const std::string& t : texts) {
        ExpectSecondsOf(TimeText(t), t);
        TimeText field;
        field.AssignField<19>(Field(t).data(), std::min<std::size_t>(t.size(), 19));
        if (t.size() <= 19)
            ExpectSecondsOf(field, t);
        // a copy, and a row copied as bytes, keep them
        Data_Struct row;
        row.m_strTime = t;
        Data_Struct copy;
        std::memcpy(static_cast<void*>(&copy), &row, sizeof row);
        ExpectSecondsOf(copy.m_strTime, row.m_strTime.str());
        const TimeText assigned = row.m_strTime;
        ExpectSecondsOf(assigned, row.m_strTime.str());
    }
    // a text set again reads its new value
    TimeText t("2024-03-07 08:30:00");
    t = "08:30:00";
    ExpectSecondsOf(t, "08:30:00");
    t = std::string("2024-03-08 00:00:00");
    ExpectSecondsOf(t, "2024-03-08 00:00:00");
    t.clear();
    ExpectSecondsOf(t, "");
}

// A file's rows read one after another: the day of the row before is taken over by a time of
// the same day, whatever lies between them.
TEST(TimeText, RowsReadInTurnKeepTheSecondsOfEachText) {
    const std::vector<std::string> rows = {
        "2024-03-07 08:30:00", "2024-03-07 08:31:00", "2024-03-07 23:59:59",  "2024-03-08 00:00:00",
        "2024-03-08 00:00:00", "2024-03-08 25:00:00", "2024-03-08 07:00:00",  "08:00:00",
        "2024-03-08 07:01:00", "2024-03-08 07:0a:00", "2024-03-08 07:02:00",  "",
        "2024-03-08 07:03:00", "2067-12-31 23:59:59", "2067-12-31 23:59:59",  "2068-01-20 03:14:07",
        "2068-01-20 03:14:08", "2068-01-20 03:14:09", "1932-01-01 00:00:00",  "1931-12-31 23:59:59",
        "1931-12-31 23:59:58", "2024-03-08 07:04:00", "2024-03-08 07:04:00 ", "2024-03-08 07:05:00",
    };
    TimeText::Day day;
    for (const std::string& t : rows) {
        TimeText time("junk");
        time.AssignField<19>(Field(t).data(), std::min<std::size_t>(t.size(), 19), day);
        EXPECT_EQ(time.str(), t.substr(0, 19));
        ExpectSecondsOf(time, t.substr(0, 19));
    }
    // the same with the shortcut for a time of the day read last taken first, as the readers
    // take it: the same texts, seconds and days
    TimeText::Day plainDay, shortDay;
    int taken = 0;
    for (const std::string& t : rows) {
        const std::string field = Field(t);
        const std::size_t n = std::min<std::size_t>(t.size(), 19);
        TimeText plain("junk"), shortcut("junk");
        plain.AssignField<19>(field.data(), n, plainDay);
        if (shortcut.AssignSameDay(field.data(), shortDay))
            ++taken;
        else
            shortcut.AssignField<19>(field.data(), n, shortDay);
        EXPECT_EQ(shortcut, plain) << t;
        EXPECT_EQ(shortcut.size(), plain.size()) << t;
        EXPECT_EQ(std::memcmp(shortcut.c_str(), plain.c_str(), TimeText::kCapacity + 1), 0) << t;
        ExpectSecondsOf(shortcut, t.substr(0, 19));
    }
    EXPECT_GE(taken, 8); // the rows after one of their own day
    // the same with a date and a clock time from two places, as a completed time of day is
    // written, for the rows whose clock is a time of day
    TimeText::Day pieceDay;
    plainDay = TimeText::Day();
    int pieces = 0;
    for (const std::string& t : rows) {
        const std::string field = Field(t);
        const std::size_t n = std::min<std::size_t>(t.size(), 19);
        TimeText plain("junk"), written("junk");
        plain.AssignField<19>(field.data(), n, plainDay);
        const int clock = n == 19 ? TimeText::ClockSeconds(field.data() + 11) : -1;
        if (clock >= 0) {
            ++pieces;
            const std::string date = field.substr(0, 11), time = field.substr(11, 8);
            written.AssignDateAndClock(date.data(), time.data(), clock, pieceDay);
        } else {
            written.AssignField<19>(field.data(), n, pieceDay);
        }
        EXPECT_EQ(std::memcmp(written.c_str(), plain.c_str(), TimeText::kCapacity + 1), 0) << t;
        EXPECT_EQ(written.size(), plain.size()) << t;
        ExpectSecondsOf(written, t.substr(0, 19));
    }
    EXPECT_GE(pieces, 18);
    // and through the reader of a file's fields
    std::string bytes;
    for (const std::string& t : rows)
        bytes += Field(t.substr(0, 19));
    CByteReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    TimeText::Day fieldDay;
    for (const std::string& t : rows) {
        TimeText time;
        reader.TimeField(19, time, fieldDay);
        EXPECT_EQ(time.str(), t.substr(0, 19));
        ExpectSecondsOf(time, time.str());
    }
}

// Texts that differ from a date-time in one character, each position and many characters, read
// as the reference reads them.
TEST(TimeText, ReadsEveryTextOfADateTimesShapeAsTheReference) {
    const std::string base = "2024-03-07 08:30:45";
    const std::string characters = "0123456789-: /\x7f\x80\xff"
                                   "a";
    TimeText::Day day;
    for (std::size_t at = 0; at < base.size(); ++at)
        for (char c : characters) {
            std::string t = base;
            t[at] = c;
            ExpectSecondsOf(TimeText(t), t);
            TimeText field;
            field.AssignField<19>(t.data(), 19, day); // after base's day, or after another text
            ExpectSecondsOf(field, t);
            // the shortcut after base's day takes a text of that day only, and reads it alike
            TimeText::Day baseDay;
            TimeText(base).AssignField<19>(base.data(), 19, baseDay);
            TimeText shortcut("junk");
            if (shortcut.AssignSameDay(t.data(), baseDay)) {
                EXPECT_EQ(t.compare(0, 11, base, 0, 11), 0) << t;
                EXPECT_EQ(shortcut, t);
                ExpectSecondsOf(shortcut, t);
            } else {
                EXPECT_EQ(shortcut, "junk") << t;
            }
        }
    // each field at each of its values
    for (int v = 0; v < 100; ++v)
        for (std::size_t at : {5u, 8u, 11u, 14u, 17u}) {
            std::string t = base;
            t[at] = char('0' + v / 10);
            t[at + 1] = char('0' + v % 10);
            ExpectSecondsOf(TimeText(t), t);
        }
}

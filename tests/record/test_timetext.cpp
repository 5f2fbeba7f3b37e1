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

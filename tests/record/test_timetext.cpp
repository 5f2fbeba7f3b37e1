// The time text held inside a reading row.
#include "record/recordtypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

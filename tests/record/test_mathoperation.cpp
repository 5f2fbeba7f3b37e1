#include "record/mathoperation.h"
#include "record/numtext.h"

#include "platform/core/messagebox.h"
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

// Worked examples of the numeric helpers, including float-vs-double evaluation.
TEST(MathOperation, NumericGoldenVectors) {
    struct HalfUp {
        float x;
        int d;
        const char* text;
    } halfUp[] = {
        {1.25f, 1, "1.3"},  {1.24f, 1, "1.2"},     {-0.125f, 2, "-0.13"},   {2.5f, 7, ""},
        {1.245f, 1, "1.2"}, // rounded once, not twice
        {1.15f, 1, "1.2"},  // 1.15f is 1.1499999...: representation error does not decide
        {9.96f, 1, "10.0"}, {0.0005f, 3, "0.001"}, {1.23456f, 4, "1.2346"}, {-2.5f, 0, "-"},
    };
    for (const auto& c : halfUp)
        EXPECT_EQ(FormatHalfUp(c.x, c.d), c.text) << c.x << " " << c.d;

    struct Fmt {
        float x;
        int d;
        const char* text;
    } formats[] = {
        {1.0049995f, 2, "1.01"}, {3.0f, 0, "3"}, {3.0f, 9, ""}, {-1.5f, 1, "-1.5"}, {2.0f, -1, ""}};
    for (const auto& c : formats)
        EXPECT_EQ(FormatFloat(c.x, c.d), c.text) << c.x << " " << c.d;

    EXPECT_EQ(RoundedDifference(1.236f, 1.231f, 2), 1.24f - 1.23f);
    EXPECT_EQ(RoundedDifference(1.236f, 1.231f, 9), 0.0f);
    EXPECT_EQ(ScaleToInt(1.234f, 2), 123);
    EXPECT_EQ(ScaleToInt(1.234f, 0), 1);
    EXPECT_EQ(ScaleToInt(1.2345f, 3), 1234); // "%.0f" of 1234.5 rounds to even
}

TEST(MathOperation, RoundingThroughTextMatchesPrintf) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> values(-500.0f, 500.0f);
    for (int i = 0; i < 200000; ++i) {
        const double v = i < 2000 ? (i - 1000) / 2000.0 + 0.0005 : values(random) + 0.0001;
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", v);
        const float expected = static_cast<float>(std::strtod(text, nullptr));
        ASSERT_EQ(record_detail::RoundThroughText3(v), expected) << text << " from " << v;
    }
}

TEST(MathOperation, DateTimeHelpers) {
    EXPECT_EQ(MinutesBetween("2021-03-01 10:05:59", "2021-03-01 10:00:01"), 5);
    EXPECT_EQ(MinutesBetween("2021-03-01 10:00:01", "2021-03-01 10:05:59"), -5);
    EXPECT_EQ(MinutesBetween("2021-03-02 00:10:00", "2021-03-01 23:50:00"), 20);
    EXPECT_EQ(MinutesBetween("not a date", "2021-03-01 23:50:00"), 0);
    EXPECT_EQ(AlignTimeAfter("2021-03-01 00:10:00", "2021-03-01 23:50:00"), "2021-03-02 00:10:00");
    EXPECT_EQ(AlignTimeAfter("2021-03-01 23:55:00", "2021-03-01 23:50:00"), "2021-03-01 23:55:00");
    EXPECT_EQ(AlignTimeAfter("2020-02-28 00:10:00", "2020-02-28 23:50:00"), "2020-02-29 00:10:00");
    EXPECT_EQ(AlignTimeAfter("2021-12-31 00:10:00", "2021-12-31 23:50:00"), "2022-01-01 00:10:00");
    EXPECT_EQ(AlignTimeAfter("2021-02-30 00:10:00", "2021-03-01 23:50:00"), "2021-02-30 00:10:00");
    EXPECT_EQ(IsTimeNotBefore("2021-03-01 10:00:00", "2021-03-01 10:00:00"), 1);
    EXPECT_EQ(IsTimeNotBefore("2021-03-01 09:59:59", "2021-03-01 10:00:00"), 0);
    EXPECT_EQ(AddSeconds("2021-12-31 23:59:30", 45), "2022-01-01 00:00:15");
    EXPECT_EQ(AddSeconds("garbage", 45), "garbage");

    struct Valid {
        const char* text;
        bool valid;
    } cases[] = {
        {"2021-03-01 10:05:59", true},  {"1970-06-01 10:05:59", false}, {"2021-13-01 10:05:59", false},
        {"2021-03-01 24:00:00", false}, {"2021/03/01 10:05:59", false}, {"2021-03-01 10:60:00", false},
        {"2021-03-00 10:05:59", false}, {"2021-03-01T10:05:59", true},  {"2021-03-01 10:05", false},
        {"1971-01-01 00:00:00", true},  {"2021-1x-01 10:05:59", true}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidDateTime(c.text), c.valid) << c.text;
}

TEST(MathOperation, TextHelpers) {
    std::vector<std::string> pieces;
    EXPECT_EQ(SplitString("A-B-C", pieces, "-"), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(SplitString("A--C", pieces, "-"), (std::vector<std::string>{"A", "", "C"}));
    EXPECT_EQ(SplitString("-A-B", pieces, "-"), (std::vector<std::string>{"-A", "B"}));
    EXPECT_EQ(SplitString("", pieces, "-"), (std::vector<std::string>{""}));

    int pos = 0;
    EXPECT_EQ(FindEscapeChar("ab\tc", pos, 0, -1), 5);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(FindEscapeChar("中文\"x", pos, 0, -1), 9); // positions count characters
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(FindEscapeChar("a\\b'c", pos, 2, -1), 8); // search starts at the first index
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(FindEscapeChar("plain", pos, 0, 3), -1);
    EXPECT_EQ(pos, 3);

    int n = 0;
    EXPECT_EQ(StrToInt("  42x", n), 1);
    EXPECT_EQ(n, 42);
    uint8_t b = 0;
    StrToByte("300", b);
    EXPECT_EQ(b, 300 & 0xFF);

    char buffer[8];
    EXPECT_EQ(StrToMultiByte("中文测试", buffer, sizeof buffer), 6); // cut on a character boundary
    std::string back;
    EXPECT_EQ(MultiByteToStr(buffer, back, 6), 3);
    EXPECT_EQ(back, "中文测");
}

TEST(MathOperation, StrToFloatRefusesLongTexts) {
    std::string seenText, seenCaption;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned) {
        seenText = text;
        seenCaption = caption;
        return platform::IDOK;
    });
    float value = 7.0f;
    EXPECT_EQ(StrToFloat("  1.5e2abc", value), 1);
    EXPECT_EQ(value, 150.0f);
    EXPECT_EQ(StrToFloat("abc", value), 1);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(StrToFloat(std::string(119, '1'), value), 1);
    EXPECT_TRUE(seenText.empty());

    value = 7.0f;
    SetInterfaceLanguage(0);
    EXPECT_EQ(StrToFloat(std::string(120, '1'), value), -1);
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(seenText, "您所输入的数据严重超出范围！程序将记录上次有效的数据");
    EXPECT_EQ(seenCaption, "ERROR");
    SetInterfaceLanguage(1);
    EXPECT_EQ(StrToFloat(std::string(120, '1'), value), -1);
    EXPECT_EQ(seenText,
              "The data you entered is seriously out of range! The program will record the last valid data");
    SetInterfaceLanguage(0);
    platform::SetMessageBoxHandler(nullptr);
}

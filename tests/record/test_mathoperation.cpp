#include "record/mathoperation.h"
#include "record/numtext.h"
#include "record/recordtypes.h"

#include "platform/core/messagebox.h"
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <random>
#include <vector>

// Worked examples of the numeric helpers, including float-vs-double evaluation.
TEST(MathOperation, NumericGoldenVectors) {
    struct HalfUp {
        float x;
        int d;
        const char* text;
    } halfUp[] = {
        {1.25f, 1, "1.3"},  {1.24f, 1, "1.2"},     {-0.125f, 2, "-0.13"},   {2.5f, 7, ""},
        // rounded half up at one decimal more, then at the decimals asked for
        {1.245f, 1, "1.3"}, {1.2345f, 2, "1.24"}, {1.2344f, 2, "1.23"}, {-0.095f, 2, "-0.10"},
        {-0.015f, 2, "-0.02"}, {3.3345f, 2, "3.34"},
        {1.15f, 1, "1.2"}, // 1.15f is 1.1499999...: the lift carries it
        {9.96f, 1, "10.0"}, {0.0005f, 3, "0.001"}, {1.23456f, 4, "1.2346"}, {-2.5f, 0, "-"},
        {-0.001f, 2, "0.00"}, {-0.004f, 2, "0.00"}, {-0.005f, 2, "-0.01"}, // no sign on a zero
    };
    for (const auto& c : halfUp)
        EXPECT_EQ(FormatHalfUp(c.x, c.d), c.text) << c.x << " " << c.d;

    struct Fmt {
        float x;
        int d;
        const char* text;
    } formats[] = {
        {1.0049995f, 2, "1.01"}, {3.0f, 0, "3"}, {3.0f, 9, ""}, {-1.5f, 1, "-1.5"}, {2.0f, -1, ""},
        {-0.001f, 2, "0.00"}, {-0.3f, 0, "0"}, {-0.006f, 2, "-0.01"}};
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

// Means rounded four at a time: the value of the "%.3f" text of each mean plus 0.0001f (a float
// sum).
TEST(MathOperation, RoundingMeansMatchesPrintf) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> small(-60.0f, 60.0f);
    std::uniform_real_distribution<float> large(-3e6f, 3e6f);
    std::uniform_int_distribution<int> points(-4000000, 4000000);
    std::uniform_int_distribution<int> steps(-3, 3);
    std::vector<float> means;
    const float special[] = {0.0f,
                             -0.0f,
                             -0.0001f,
                             0.0004f,
                             -0.0006f,
                             2097151.0f,
                             2097152.0f,
                             -2097150.75f,
                             1e12f,
                             -3e38f,
                             NO_READING,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::quiet_NaN()};
    means.assign(std::begin(special), std::end(special));
    for (int i = 0; i < 600000; ++i) {
        if (i % 3 == 0) { // on and beside the ties and the whole thousandths
            float m = static_cast<float>(points(random) / 2000.0 - 0.0001);
            for (int s = steps(random); s != 0; s += s > 0 ? -1 : 1)
                m = std::nextafter(m, s > 0 ? 1e9f : -1e9f);
            means.push_back(m);
        } else {
            means.push_back(i % 7 ? small(random) : large(random));
        }
    }
    std::vector<float> rounded = means;
    record_detail::RoundMeansThroughText3(rounded.data(), rounded.size());
    for (std::size_t i = 0; i < means.size(); ++i) {
        char text[512];
        const float value = means[i] + 0.0001f;
        std::snprintf(text, sizeof text, "%.3f", value);
        const float want = static_cast<float>(std::strtod(text, nullptr));
        ASSERT_EQ(std::bit_cast<uint32_t>(rounded[i]), std::bit_cast<uint32_t>(want))
            << text << " " << means[i];
    }
}

// RoundedDifference with 2 and 3 decimals rounds without texts: the same values as through them.
TEST(MathOperation, RoundedDifferenceMatchesItsTexts) {
    auto throughText = [](float x, int decimals) {
        char text[512];
        std::snprintf(text, sizeof text, "%.*f", decimals, x + 0.000005);
        float value = 0.0f;
        EXPECT_EQ(StrToFloat(text, value), 1);
        return value;
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<float> small(-60.0f, 60.0f);
    std::uniform_real_distribution<float> large(-1e7f, 1e7f);
    std::uniform_int_distribution<int> points(-200000, 200000);
    const float special[] = {0.0f,
                             -0.0f,
                             1e12f,
                             -3e13f,
                             3.4e38f,
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::quiet_NaN(),
                             std::bit_cast<float>(0x7fc12345u),
                             NO_READING,
                             999999995904.0f,
                             16777217.0f,
                             0.005f,
                             -0.005f,
                             0.0049999f};
    for (int decimals : {2, 3}) {
        for (int i = 0; i < 300000; ++i) {
            float a, b;
            if (i < static_cast<int>(std::size(special) * std::size(special))) {
                a = special[i % std::size(special)];
                b = special[i / std::size(special)];
            } else if (i % 3 == 0) { // on and beside the rounding points
                a = static_cast<float>(points(random) / 2000.0 - 0.000005);
                b = std::nextafter(a, i % 2 ? 1e9f : -1e9f);
            } else {
                a = i % 5 ? small(random) : large(random);
                b = small(random);
            }
            const float want = throughText(a, decimals) - throughText(b, decimals);
            const float got = RoundedDifference(a, b, decimals);
            ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
                << a << " " << b << " " << decimals;
        }
    }
}

// Whole numbers over 100 or 1000 by multiplication: the float of the quotient, for every whole
// number below 2^24 and for random ones up to the largest that multiplies.
TEST(MathOperation, WholeOverScaleEqualsTheQuotient) {
    for (int decimals : {2, 3}) {
        const double scale = decimals == 3 ? 1000.0 : 100.0;
        for (int64_t k = 0; k < (int64_t(1) << 24); ++k) {
            const double d = static_cast<double>(k);
            if (record_detail::WholeOverScale(d, decimals) != static_cast<float>(d / scale) ||
                record_detail::WholeOverScale(-d, decimals) != static_cast<float>(-d / scale))
                FAIL() << k << " " << decimals;
        }
        std::mt19937_64 random(5);
        std::uniform_int_distribution<int64_t> whole(0, static_cast<int64_t>(2097152.0 * scale) + 1000);
        for (int i = 0; i < 2000000; ++i) {
            const double d = static_cast<double>(whole(random));
            ASSERT_EQ(record_detail::WholeOverScale(d, decimals), static_cast<float>(d / scale)) << d;
        }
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

namespace {

// compare(zone) in the zone the tests run in, in UTC and in two zones with daylight-saving
// changes (in March and October, and in April and October); the zone is set back after.
void InEachZone(const std::function<void(const char*)>& compare) {
    const char* previous = std::getenv("TZ");
    const std::string saved = previous ? previous : "";
    compare("own zone");
    const std::pair<const char*, const char*> zones[] = {
        {"UTC", "UTC0"}, {"CET", "CET-1CEST,M3.5.0,M10.5.0/3"}, {"AEST", "AEST-10AEDT,M10.1.0,M4.1.0/3"}};
    for (const auto& [what, zone] : zones) {
        setenv("TZ", zone, 1);
        tzset();
        compare(what);
    }
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace

// The stamps of a rebuild take the time zone once a day: across the daylight-saving changes of a
// zone that has them, and in the zone the tests run in, they equal the stamps taken one by one.
TEST(MathOperation, MinuteStampCacheFollowsDaylightSavingChanges) {
    InEachZone([](const char* what) {
        MinuteStampCache cache;
        // every 7 minutes over the days around both changes of 2024, and back across one
        const platform::OleDateTime starts[] = {platform::OleDateTime(2024, 3, 29, 0, 3, 0),
                                                platform::OleDateTime(2024, 10, 25, 0, 3, 0),
                                                platform::OleDateTime(2024, 3, 31, 4, 0, 0)};
        for (const auto& start : starts) {
            const int step = start == starts[2] ? -7 : 7;
            for (int k = 0; k < 4 * 24 * 60 / 7; ++k) {
                const std::string text = start.AddSeconds(60LL * step * k).Format();
                int64_t one = 0, cached = 0;
                ASSERT_TRUE(MinuteStamp(text, one)) << text;
                ASSERT_TRUE(cache.MinuteStamp(text, cached)) << text;
                ASSERT_EQ(cached, one) << what << " " << text;
            }
        }
        int64_t stamp = 0;
        EXPECT_FALSE(cache.MinuteStamp("2024-13-01 00:00:00", stamp));
        // texts of a day just read (its date taken from the earlier text) that are not all a
        // time, or are one in a form of their own, read as the one-by-one reading reads them
        const char* const sameDay[] = {"2024-03-07 10:00:00", "2024-03-07 23:59:59", "2024-03-07 24:00:00",
                                       "2024-03-07 10:60:00", "2024-03-07 1a:00:00", "2024-03-07 10:0a:00",
                                       "2024-03-07 10-00:00", "2024-03-07 10:00-00", "2024-03-07 10:00:5x",
                                       "2024-03-07 00:00:00", "2024-03-07 10:00",    "2024-03-07 10:00:00 ",
                                       " 2024-03-07 10:00:0", "2024-03-07",          "2024-03-07 10:00:00"};
        for (const char* text : sameDay) {
            int64_t one = 0, cached = 0;
            const bool read = MinuteStamp(text, one);
            ASSERT_EQ(cache.MinuteStamp(text, cached), read) << what << " '" << text << "'";
            if (read) {
                ASSERT_EQ(cached, one) << what << " '" << text << "'";
            }
        }
    });
}

// Times of day completed one after another through the aligner are those AlignTimeAfter gives
// one by one: through the daylight-saving changes of zones that have them, across midnight, the
// end of February and the end of a year, and in the zone the tests run in. What the aligner does
// not complete itself (texts that are not plain, a day with a change of offset, a year past
// 9999) it says so and writes nothing.
TEST(MathOperation, TimeOfDayAlignerCompletesAsAlignTimeAfter) {
    InEachZone([](const char* what) {
        TimeOfDayAligner aligner;
        std::size_t made = 0, steps = 0;
        // a reading every 37 minutes through the days around the changes of both zones below,
        // and across the ends of February and of the year
        const char* const starts[] = {"2024-03-29 00:03:00", "2024-10-25 00:03:00", "2024-04-05 00:03:00",
                                      "2024-10-04 00:03:00", "2024-02-27 22:10:00", "2023-12-30 21:00:00"};
        for (const char* start : starts) {
            std::string previous = start;
            int clock = 0;
            ASSERT_EQ(std::sscanf(start + 11, "%d", &clock), 1);
            clock = clock * 3600 + std::atoi(start + 14) * 60;
            for (int k = 1; k <= 4 * 24 * 60 / 37; ++k) {
                clock = (clock + 37 * 60) % 86400;
                char time[16];
                std::snprintf(time, sizeof time, "%02d:%02d:%02d", clock / 3600, clock / 60 % 60, k % 60);
                const std::string expected = AlignTimeAfter(previous.substr(0, 11) + time, previous);
                char out[19];
                ++steps;
                if (aligner.After(previous, time, out)) {
                    ASSERT_EQ(std::string(out, 19), expected)
                        << what << " after " << previous << " at " << time;
                    ++made;
                }
                previous = expected;
            }
        }
        // most days keep one offset: the aligner completes their times itself
        EXPECT_GT(made, steps * 9 / 10) << what;
        // what it leaves to AlignTimeAfter
        const char* const left[][2] = {
            {"2024-03-07 10:00:00", "8:30:00"},   {"2024-03-07 10:00:00", "08:30:0a"},
            {"2024-03-07 10:00:00", "24:00:00"},  {"2024-03-07 10:00:00", "08:30:00 "},
            {"2024-02-30 10:00:00", "11:00:00"},  {"2024-03-07 10:00", "11:00:00"},
            {" 2024-03-07 10:00:0", "11:00:00"},  {"9999-12-31 10:00:00", "09:00:00"},
            {"2024-03-07 10:00:00x", "11:00:00"}, {"2024-3-07 10:00:00", "11:00:00"}};
        for (const auto& [previous, time] : left) {
            char out[19] = {};
            EXPECT_FALSE(aligner.After(previous, time, out))
                << what << " '" << previous << "' '" << time << "'";
            EXPECT_EQ(out[0], 0);
        }
        // a plain full time after a text it left: read afresh
        char out[19];
        ASSERT_TRUE(aligner.After("2024-03-07 23:50:00", "00:10:00", out)) << what;
        EXPECT_EQ(std::string(out, 19), "2024-03-08 00:10:00") << what;
    });
}

// The fixed-notation texts of the number helpers (FormatFloat, FormatHalfUp, RoundedDifference)
// are the C library's "%.*f" characters: ties, carries, huge and tiny values, negative zero,
// infinities and NaN, at every number of decimals the program asks for.
TEST(MathOperation, FixedTextsAreThoseOfPrintf) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> values(-5000.0f, 5000.0f);
    std::uniform_int_distribution<uint32_t> bits;
    std::vector<double> samples = {0.0,      -0.0,    0.5,    1.5,       2.5,       0.125,  -0.125, 0.375,
                                   9.995,    99.5,    -99.5,  1e-9,      -1e-9,     1e15,   -1e15,  1.7e308,
                                   4.9e-324, 123.456, 0.0005, 1.0049995, 0.9999999, 1234.5, 2.675,  -2.675};
    samples.push_back(std::numeric_limits<double>::infinity());
    samples.push_back(-std::numeric_limits<double>::infinity());
    samples.push_back(std::numeric_limits<double>::quiet_NaN());
    samples.push_back(-std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < 20000; ++i) {
        samples.push_back(values(random));
        samples.push_back(std::bit_cast<float>(bits(random))); // any float, NaN and infinity among them
    }
    for (double v : samples)
        for (int d = 0; d <= 8; ++d) {
            char expected[512], got[512];
            std::snprintf(expected, sizeof expected, "%.*f", d, v);
            const int n = record_detail::FixedChars(v, d, got, sizeof got);
            ASSERT_STREQ(got, expected) << v << " with " << d << " decimals";
            ASSERT_EQ(n, int(std::strlen(expected)));
            // the same value as a float, through the float's own path
            const float f = static_cast<float>(v);
            std::snprintf(expected, sizeof expected, "%.*f", d, static_cast<double>(f));
            const int m = record_detail::FloatFixedChars(f, d, got, sizeof got);
            ASSERT_STREQ(got, expected) << f << " as a float with " << d << " decimals";
            ASSERT_EQ(m, int(std::strlen(expected)));
        }
    // floats on either side of where their units stop being worked out whole, and ties
    for (float f : {99999999999.0f, 100000000000.0f, 1e11f, 9.9999e10f, 0.00005f, 0.00015f, 16777216.5f,
                    8388607.5f, 0.25f, 0.75f, 1.125f, -0.0625f})
        for (int d = 0; d <= 8; ++d) {
            char expected[512], got[512];
            std::snprintf(expected, sizeof expected, "%.*f", d, static_cast<double>(f));
            record_detail::FloatFixedChars(f, d, got, sizeof got);
            ASSERT_STREQ(got, expected) << f << " with " << d << " decimals";
        }
}

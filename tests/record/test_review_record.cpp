// Numbers read from texts and channel groups of records without a document.
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

// A number is read as a decimal number: words such as "inf" or "nan" are no number (0), and a
// number too small for a double reads as 0, not as infinity.
TEST(RecordNumberTexts, DecimalNumbersOnly) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* text;
        float value;
    } floats[] = {
        {"nan", 0.0f},    {"-nan", 0.0f},    {"inf", 0.0f},        {"  -infinity", 0.0f}, {"NaN5", 0.0f},
        {"1e-400", 0.0f}, {"-1e-400", 0.0f}, {"0.001e-330", 0.0f}, {"1e400", inf},        {"-2e400", -inf},
        {".5", 0.5f},     {"-.25x", -0.25f}, {"1.5e2abc", 150.0f}, {"0x10", 0.0f},        {".e5", 0.0f},
    };
    for (const auto& c : floats) {
        float value = 7.0f;
        ASSERT_EQ(StrToFloat(c.text, value), 1) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }

    // integers that do not fit stop at the limits of an int, as atoi's do
    struct IntCase {
        const char* text;
        int value;
    } ints[] = {{"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"4294967295", INT_MAX},
                {"2147483647", INT_MAX},  {"-2147483648", INT_MIN},  {"12x", 12}};
    for (const auto& c : ints) {
        int value = 7;
        ASSERT_EQ(StrToInt(c.text, value), 1) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(ScaleToInt(1e10f, 3), INT_MAX);
    EXPECT_EQ(ScaleToInt(-1e10f, 3), INT_MIN);

    // the information strings are read the same way
    CTestData record;
    record.m_strInfo[4] = "nan";
    record.m_strInfo[5] = "inf";
    record.m_strInfo[12] = "自平衡     1e-400";
    record.ParseInfoStrings();
    EXPECT_EQ(record.m_fCarryCapacity, 0.0f);
    EXPECT_EQ(record.m_fPegLength, 0.0f);
    EXPECT_EQ(record.m_fInfoPressureCoef, 0.0f);
}

// Without a document the record's own sensor snapshot decides; the two-group type names are those
// of either interface language.
TEST(RecordChannelGroups, WithoutDocumentEitherLanguage) {
    for (const char* type : {"自平衡", "Self-balancing", "水平静载", "Horizontal"}) {
        CTestData record;
        record.m_strExpType = type;
        const int used[16] = {1, 1, 1};
        record.SetChannelFlags(used);
        const int directions[3] = {1, 0, 1};
        for (int ch = 0; ch < 3; ++ch) {
            record.m_bChannel[ch] = 1;
            record.m_nDirection[ch] = directions[ch];
        }
        int first = 0, second = 0;
        EXPECT_TRUE(record.CountChannelGroups(first, second)) << type;
        EXPECT_EQ(first, 2) << type;
        EXPECT_EQ(second, 1) << type;
    }
}

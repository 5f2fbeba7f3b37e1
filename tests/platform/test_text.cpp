/*
 * Checks conversion between UTF-8 and GBK, cuts that never split a two-byte character, fixed-width
 * fields, and number reading and formatting that take no notice of the C locale. Some expected
 * values are themselves built with Utf8ToGbk and GbkToUtf8, so a failure in the round-trip test
 * can bring down the later ones too. The locale test changes process-wide state and puts it back
 * before it checks its results.
 */
#include "platform/core/text.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace platform::text;
using namespace std::string_literals;

namespace {

// U+FFFD, the Unicode replacement character, as its three UTF-8 bytes.
constexpr const char* kFffd = "\xEF\xBF\xBD";

} // namespace

TEST(Text, GbkRoundTripOfChineseAsciiAndEuro) {
    const std::string utf8 = "单桩竖向抗压 Q=12.5kN €";
    const std::string gbk = Utf8ToGbk(utf8);
    // Each Chinese character takes two bytes and ASCII one; the euro sign is the single byte 0x80.
    EXPECT_EQ(gbk, "\xB5\xA5\xD7\xAE\xCA\xFA\xCF\xF2\xBF\xB9\xD1\xB9 Q=12.5kN \x80"s);
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
    EXPECT_EQ(Utf8ToGbkExact(utf8), gbk);
    // Embedded NUL bytes are ordinary characters.
    EXPECT_EQ(GbkToUtf8("a\0b"s), "a\0b"s);
}

TEST(Text, InvalidBytesAreReplacedNotFatal) {
    struct Case {
        std::string gbk;
        std::string utf8;
    };
    // A bad lead byte is replaced alone and reading resumes at the next byte, so the '0' after
    // 0x81 survives. A well-formed but unmapped pair is consumed as a whole and gives one
    // replacement, not two.
    const std::vector<Case> cases = {
        {"\xFF", kFffd},
        {"ab\x81", "ab"s + kFffd},    // lead byte cut off at the end
        {"\x81\x30z", kFffd + "0z"s}, // lead byte without a trail byte
        {"\xAA\xA1x", kFffd + "x"s},  // well formed but unmapped: one character
        {"\xD5\xC5\xFF\xC8\xFD", "张"s + kFffd + "三"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.gbk;

    // Characters GBK cannot hold, and malformed UTF-8, become '?'; the exact form refuses them.
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z");
    EXPECT_EQ(Utf8ToGbk("a\xFFz"), "a?z");
    // Malformed input costs one '?' per byte, here two for the cut three-byte sequence, whereas
    // the well-formed four-byte character above gives a single '?'.
    EXPECT_EQ(Utf8ToGbk("张\xE5\xBC"), "\xD5\xC5??");
    EXPECT_FALSE(Utf8ToGbkExact("a\xF0\x9F\x98\x80z"));
    EXPECT_FALSE(Utf8ToGbkExact("a\xFFz"));
}

TEST(Text, PrefixNeverEndsInsideADoubleByteCharacter) {
    const std::string gbk = Utf8ToGbk("张a三bc李");
    // The text takes 2+1+2+1+1+2 = 9 bytes. A limit of 4 falls inside the second Chinese
    // character, which fills bytes 3 and 4, so the cut moves back to 3; a limit past the end gives
    // the full length.
    const std::vector<std::pair<std::size_t, std::size_t>> cases = {
        {0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {7, 7}, {8, 7}, {9, 9}, {100, 9}};
    for (const auto& [maxBytes, expected] : cases)
        EXPECT_EQ(GbkPrefixLength(gbk, maxBytes), expected) << maxBytes;

    // Every cut of random mixed texts: a whole-character prefix that is as long as possible.
    const std::vector<std::string> pieces = {"张", "三", "a", "单桩", " ", "9", "€", "竖"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string utf8;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i)
            utf8 += pieces[random() % pieces.size()];
        const std::string text = Utf8ToGbk(utf8);
        for (std::size_t max = 0; max <= text.size(); ++max) {
            const std::size_t len = GbkPrefixLength(text, max);
            ASSERT_LE(len, max);
            const std::string prefix = GbkToUtf8(text.substr(0, len));
            // Half a character would decode to the replacement character, so its absence shows
            // that the cut fell on a boundary.
            ASSERT_EQ(prefix.find(kFffd), std::string::npos) << utf8 << " cut at " << max;
            ASSERT_EQ(utf8.compare(0, prefix.size(), prefix), 0);
            // A character has at most two bytes, so at most one byte of the limit may stay unused.
            // With max 4 and len 3, 5 > 4 holds; with len 2 another character might have fitted.
            ASSERT_TRUE(len == text.size() || len + 2 > max) << "prefix not maximal at " << max;
        }
    }
}

TEST(Text, FixedFieldsCutOnCharacterBoundariesAndPad) {
    struct Case {
        std::string utf8;
        std::size_t width;
        char pad;
        bool terminated;
        std::string field;
    };
    const std::string names = Utf8ToGbk("张三李四王五");
    // A terminated field keeps one byte for the NUL: width 10 leaves 9 for text, four names'
    // characters take 8, then come the NUL and one pad byte. Width 0 gives an empty field even
    // when termination is asked for.
    const std::vector<Case> cases = {
        {"张三李四王五", 10, ' ', false, names.substr(0, 10)},
        {"张三李四王五", 9, ' ', false, names.substr(0, 8) + " "},
        {"张三李四王五", 10, '\0', true, names.substr(0, 8) + "\0\0"s},
        {"张三李四王五", 10, ' ', true, names.substr(0, 8) + "\0 "s},
        {"张三李四a", 10, ' ', false, names.substr(0, 8) + "a "},
        {"", 4, ' ', false, "    "},
        {"abcdefghij", 9, '\0', true, "abcdefgh\0"s},
        {"abc", 0, ' ', true, ""},
    };
    for (const Case& c : cases) {
        const std::string field = ToFixedField(c.utf8, c.width, c.pad, c.terminated);
        EXPECT_EQ(field, c.field) << c.utf8 << " in " << c.width;
        EXPECT_EQ(field.size(), c.width);
    }
    const std::string tenBytes = ToFixedField("张三李四王五", 10, ' ');
    EXPECT_EQ(FromFixedField(tenBytes.data(), tenBytes.size()), "张三李四王");

    const std::string padded = ToFixedField("单桩", 8, ' ');
    // The two characters take 4 of the 8 bytes. The padding comes back as text unless the third
    // argument asks for trailing spaces to be dropped.
    EXPECT_EQ(FromFixedField(padded.data(), padded.size()), "单桩    ");
    EXPECT_EQ(FromFixedField(padded.data(), padded.size(), true), "单桩");
    // Reading stops at the first NUL and never beyond the width.
    const char raw[] = {'a', 'b', '\0', 'c', 'd', 'e'};
    EXPECT_EQ(FromFixedField(raw, 6), "ab");
    // No NUL follows here, so the width alone ends the reading before 'e'.
    EXPECT_EQ(FromFixedField(raw + 3, 2), "cd");
}

TEST(Text, CharactersCountedAsWideText) {
    EXPECT_EQ(CharCount("张三ab"), 4u);
    EXPECT_EQ(CharCount("a\xF0\x9F\x98\x80"), 3u); // outside the BMP: two units
    EXPECT_EQ(LeftChars("张三ab", 3), "张三a");
    EXPECT_EQ(LeftChars("张三ab", 0), "");
    EXPECT_EQ(LeftChars("张三ab", 99), "张三ab");
    EXPECT_EQ(LeftChars("a\xF0\x9F\x98\x80z", 2), "a"); // never half a character
}

TEST(Text, FormatUsesTheCLibraryRules) {
    EXPECT_EQ(Format("%.8f", 0.1), "0.10000000");
    EXPECT_EQ(Format("%d|%5.2f|%s", -3, 2.345, "单桩"), "-3| 2.35|单桩");
    EXPECT_EQ(Format("%.*f", 3, 1.0), "1.000");
    const std::string longText(1000, 'x');
    // A result of 1001 characters has to come back whole, whatever buffer the formatting starts
    // with.
    EXPECT_EQ(Format("%s!", longText.c_str()), longText + "!");
}

TEST(Text, LeadingNumbers) {
    // An exponent counts only when digits follow it, so "1e+" reads as 1. Hexadecimal, "inf" and
    // "nan" are not taken as strtod would take them: "0x10" stops after the zero.
    const std::vector<std::pair<std::string, double>> doubles = {
        {"  1.5abc", 1.5}, {"-2e3x", -2000.0}, {"1e", 1.0},     {"1e+", 1.0},
        {".5", 0.5},       {"+3.", 3.0},       {"abc", 0.0},    {"", 0.0},
        {"-", 0.0},        {".", 0.0},         {"0x10", 0.0},   {"inf", 0.0},
        {"nan", 0.0},      {"1,5", 1.0},       {"\t\n 7", 7.0}, {"0.00000001", 1e-8}};
    for (const auto& [text, value] : doubles)
        EXPECT_DOUBLE_EQ(LeadingDouble(text), value) << text;
    // The nearest double, as strtod gives it, to the last bit: also past the range of a double
    // and in the smallest (subnormal) values.
    for (const char* text :
         {"0.1", "+0.3", "-1234.5678e-3", "9007199254740993", "2.2250738585072011e-308", "4.9e-324", "1e-400",
          "-1e-400", "1.7976931348623159e308", "1e400", "-1e400", "123456789012345678901234567890", "-0"}) {
        // strtod follows the current locale, so this comparison needs one with a decimal point.
        const double expected = std::strtod(text, nullptr), read = LeadingDouble(text);
        // Comparing bytes instead of values tells -0 from 0, which == would treat as equal.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << ": " << read << " " << expected;
    }

    // Values beyond the int range stop at INT_MAX or INT_MIN instead of wrapping. A sign must
    // touch its digits, so "- 3" reads as 0.
    const std::vector<std::pair<std::string, long>> ints = {{" 42abc", 42},
                                                            {"-7", -7},
                                                            {"+5", 5},
                                                            {"x", 0},
                                                            {"", 0},
                                                            {"3.9", 3},
                                                            {"- 3", 0},
                                                            {"99999999999", INT_MAX},
                                                            {"-99999999999", INT_MIN},
                                                            {"2147483647", INT_MAX},
                                                            {"-2147483648", INT_MIN}};
    for (const auto& [text, value] : ints)
        EXPECT_EQ(LeadingInt(text), value) << text;
}

namespace {

// Makes a locale with a decimal comma current; compiles one into `dir` when none is installed.
bool SetCommaLocale(const QString& dir) {
    // A successful setlocale call also makes the locale current, and it stays so on return; the
    // caller has to restore the old one.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name))
            return true;
    QProcess localedef;
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir + "/de_DE.UTF-8"});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
        return false;
    // LOCPATH tells the C library where to find the compiled locale. It matters only during the
    // setlocale call and is removed afterwards.
    qputenv("LOCPATH", dir.toLocal8Bit());
    const bool set = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    qunsetenv("LOCPATH");
    return set;
}

} // namespace

TEST(Text, NumbersIgnoreTheProgramsLocale) {
    // Copied into a string because later setlocale calls may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    QTemporaryDir dir;
    if (!SetCommaLocale(dir.path()))
        GTEST_SKIP() << "no locale with a decimal comma available";
    // The control value: plain snprintf must show the comma, otherwise the other two results would
    // prove nothing.
    const std::string plain = [] {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", 1.5);
        return std::string(buffer);
    }();
    const std::string formatted = Format("%.2f", 1.5);
    const double read = LeadingDouble("2.25");
    // Restored before the checks, so they and the tests that follow run under the previous locale.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(plain, "1,50"); // the locale really is in effect
    EXPECT_EQ(formatted, "1.50");
    EXPECT_DOUBLE_EQ(read, 2.25);
}

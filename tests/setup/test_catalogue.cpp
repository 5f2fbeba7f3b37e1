/*
 * Builds the catalogue of load-test standards for mode 0 and mode 1 and compares it with a table
 * of expected values from a separate header. Build makes a fresh list of test types; a type holds
 * its standards, and a standard holds four method slots, each with a flag and a set of times and
 * limits. Some tests walk these lists, others pass codes, positions or a reading scheme to the
 * catalogue functions that work on them. A position counts from zero within one mode, so the same
 * number can mean different test types in the two modes. The tests share constants only and can
 * run in any order.
 */
#include "setup/datasetdlg.h"
#include "setup/standardcatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "catalogue_expected.h"

namespace {

// The order matters: name p must belong to the type at position p of mode 0, because the first
// test compares them index by index. The same eleven names are passed for mode 1, which has nine
// types.
const std::vector<std::string> kChineseTypeNames = {"单桩竖向抗压", "单桩竖向抗拔", "锚杆抗拔", "自平衡",
                                                    "复合地基",     "浅层平板",     "深层平板", "原位试验-土层",
                                                    "原位试验-岩基", "岩基荷载",    "水平静载"};

// Returns a new list by value, so a test can change its copy, as the custom-update and reset tests
// do, without touching another test.
std::vector<CExp> Build(int mode, bool english = false) {
    return catalogue::BuildCatalogue(mode, kChineseTypeNames, english);
}

// Copies the values into a vector so that EXPECT_EQ compares contents rather than array addresses
// and prints both sides on failure. The pointer must lead to at least nine values.
std::vector<int> Nine(const int32_t* v) { return std::vector<int>(v, v + 9); }

// Zero means equal to a default-constructed method, so the comparison covers whatever members
// operator== looks at.
bool IsZero(const CExpLoadMethod& m) { return m == CExpLoadMethod(); }

} // namespace

// Each expected length counts the custom standard at the end of the list. The first list of mode 0
// has 30 entries, so its tabled standards are 0 to 28 and the custom one is 29.
TEST(Catalogue, TypeListsAndListLengthsOfBothModes) {
    const std::vector<std::size_t> intLengths = {30, 16, 12, 10, 18, 20, 20, 2, 2, 15, 14};
    const std::vector<std::size_t> vz6Lengths = {23, 14, 12, 7, 15, 16, 16, 7, 14};
    auto integer = Build(0);
    ASSERT_EQ(integer.size(), 11u);
    for (std::size_t p = 0; p < integer.size(); ++p) {
        EXPECT_EQ(integer[p].m_nType, static_cast<int>(p));
        EXPECT_EQ(integer[p].m_strName, kChineseTypeNames[p]);
        EXPECT_EQ(integer[p].m_GuiFanList.size(), intLengths[p]) << "integer-load position " << p;
    }
    auto vz6 = Build(1);
    ASSERT_EQ(vz6.size(), 9u);
    // Mode 1 leaves out the two in-situ types, which moves the later types down by two: rock
    // foundation goes from position 9 to 7 and horizontal from 10 to 8.
    EXPECT_EQ(vz6[7].m_nType, EXP_ROCK_FOUNDATION);
    EXPECT_EQ(vz6[8].m_nType, EXP_HORIZONTAL);
    for (std::size_t p = 0; p < vz6.size(); ++p) {
        EXPECT_NE(vz6[p].m_nType, EXP_INSITU_SOIL);
        EXPECT_NE(vz6[p].m_nType, EXP_INSITU_ROCK);
        EXPECT_EQ(vz6[p].m_GuiFanList.size(), vz6Lengths[p]) << "VZ6 position " << p;
    }
    // ExpTypeAt and PositionOf convert in opposite directions, and both answer -1 when there is no
    // match: a type the mode lacks, or position 11, one past the end of mode 0.
    EXPECT_EQ(catalogue::ExpTypeAt(1, 8), EXP_HORIZONTAL);
    EXPECT_EQ(catalogue::PositionOf(1, EXP_INSITU_ROCK), -1);
    EXPECT_EQ(catalogue::PositionOf(1, EXP_ROCK_FOUNDATION), 7);
    EXPECT_EQ(catalogue::ExpTypeAt(0, 11), -1);
}

// Each listed method holds the tabled values; every slot not listed is zero with its flag off.
TEST(Catalogue, EveryMethodEqualsItsTable) {
    const std::vector<CExp> lists[2] = {Build(0), Build(1)};
    // Records each (mode, position, entry, slot) that the table covers. The second half of the
    // test then demands zeros everywhere else, so a stray value in the catalogue fails as surely
    // as a wrong one.
    std::set<std::tuple<int, int, int, int>> listed;
    for (const ExpectedMethod& e : kExpectedMethods) {
        // One table row serves both plate tests: a row for position 5 is checked at 5 and again at
        // 6. For other rows the second value is -1, which the loop skips.
        for (int position : {e.position, e.position == 5 ? 6 : -1}) {
            if (position < 0)
                continue;
            SCOPED_TRACE(testing::Message() << "mode " << e.mode << " position " << position << " entry "
                                            << e.index << " " << e.code << " slot " << e.slot);
            const auto& entries = lists[e.mode][position].m_GuiFanList;
            // The + 1 keeps the custom standard, the last entry, out of the table's reach. It is
            // an ASSERT because the next line indexes with this value; a two-entry list accepts
            // index 0 only.
            ASSERT_LT(e.index + 1, static_cast<int>(entries.size()));
            const CExpGuiFan& g = entries[e.index];
            EXPECT_EQ(g.m_strCode, e.code);
            EXPECT_EQ(g.m_nIndex, e.index);
            // The flag is compared apart from the numbers, so a row can describe a slot that holds
            // values while being switched off.
            EXPECT_EQ(g.m_bMethod[e.slot], e.on != 0);
            const CExpLoadMethod& m = g.m_Method[e.slot];
            EXPECT_EQ(Nine(m.m_nLoadTime), Nine(e.load));
            EXPECT_EQ(Nine(m.m_nUnloadTime), Nine(e.unload));
            EXPECT_FLOAT_EQ(m.m_fStopSubside, e.limit);
            EXPECT_EQ(m.m_nDecideTime, e.count);
            EXPECT_EQ(m.m_nDecideShiJian, e.window);
            EXPECT_EQ(m.m_nPerUnloadTime, e.unloadHold);
            EXPECT_EQ(m.m_nLastTime, e.lastHold);
            EXPECT_EQ(m.m_nMaintainTime, e.maintain);
            listed.insert({e.mode, position, e.index, e.slot});
        }
    }
    for (int mode = 0; mode < 2; ++mode) {
        for (std::size_t p = 0; p < lists[mode].size(); ++p) {
            const auto& entries = lists[mode][p].m_GuiFanList;
            // Written as i + 1 < size() because the size is unsigned: size() - 1 would wrap to a
            // huge number for an empty list. The custom standard is skipped here and has its own
            // test.
            for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
                for (int slot = 0; slot < 4; ++slot) {
                    if (listed.count({mode, static_cast<int>(p), static_cast<int>(i), slot}))
                        continue;
                    EXPECT_FALSE(entries[i].m_bMethod[slot]) << mode << "/" << p << "/" << i << "/" << slot;
                    EXPECT_TRUE(IsZero(entries[i].m_Method[slot])) << mode << "/" << p << "/" << i << "/" << slot;
                }
            }
        }
    }
}

// The custom standard takes its starting values from the first standard of the same list, so a
// change to a first entry also changes what the custom entry must hold.
TEST(Catalogue, CustomStandardEndsEveryList) {
    for (int mode = 0; mode < 2; ++mode) {
        for (bool english : {false, true}) {
            auto list = Build(mode, english);
            for (std::size_t p = 0; p < list.size(); ++p) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " english " << english << " position " << p);
                const auto& entries = list[p].m_GuiFanList;
                const CExpGuiFan& first = entries.front();
                const CExpGuiFan& custom = entries.back();
                // Only mode 0 translates this code. An English catalogue of mode 1 still carries
                // the Chinese word.
                const char* code = (english && mode == 0) ? "Custom" : "自定义";
                EXPECT_EQ(custom.m_strCode, code);
                EXPECT_EQ(custom.m_strTitle, code);
                EXPECT_TRUE(custom.m_bMethod[0]);
                EXPECT_TRUE(custom.m_bMethod[1]);
                EXPECT_EQ(custom.m_bMethod[3], first.m_bMethod[3]);
                EXPECT_EQ(custom.m_Method[0], first.m_Method[0]);
                // Slot 1 of the custom entry is normally a copy of the first standard's slot 0.
                // The exceptions are positions 0 and 3 of mode 0, which keep the first standard's
                // own slot 1.
                bool keepsFast = mode == 0 && (p == 0 || p == 3);
                EXPECT_EQ(custom.m_Method[1], keepsFast ? first.m_Method[1] : first.m_Method[0]);
            }
        }
    }
    // The horizontal test's custom standard offers methods 0, 1 and 3.
    auto integer = Build(0);
    const CExpGuiFan& h = integer[10].m_GuiFanList.back();
    EXPECT_TRUE(h.m_bMethod[0] && h.m_bMethod[1] && !h.m_bMethod[2] && h.m_bMethod[3]);
    // VZ6 pile compression: the custom fast method is JGJ106-2014's slow method.
    auto vz6 = Build(1);
    EXPECT_EQ(vz6[0].m_GuiFanList.back().m_Method[1], vz6[0].m_GuiFanList[0].m_Method[0]);
    // Shows that the two methods really differ. If they were equal, the check above would pass
    // whichever of them had been copied.
    EXPECT_NE(vz6[0].m_GuiFanList.back().m_Method[1], vz6[0].m_GuiFanList[0].m_Method[1]);
}

// Codes may depend on the language while indices do not, so a recorded code can be looked up in
// either catalogue and give the same index. An unknown code gives -1.
TEST(Catalogue, LanguageDependentCodesAndLookup) {
    auto chinese = Build(0, false);
    auto english = Build(0, true);
    EXPECT_EQ(chinese[0].m_GuiFanList[2].m_strCode, "DBJ15-60-2008快速");
    EXPECT_EQ(english[0].m_GuiFanList[2].m_strCode, "DBJ15-60-2008 fast");
    EXPECT_EQ(chinese[0].m_GuiFanList[6].m_strCode, "SJG09-2020收敛");
    EXPECT_EQ(english[0].m_GuiFanList[6].m_strCode, "SJG09-2015 convergence");
    EXPECT_EQ(english[3].m_GuiFanList[2].m_strCode, "Downward stability");
    // VZ6 codes read the same in both languages.
    EXPECT_EQ(Build(1, true)[0].m_GuiFanList[3].m_strCode, "SJG09-2020收敛");

    // A code recorded in one language is found in the other language's catalogue.
    EXPECT_EQ(catalogue::FindStandard(english[0], "DBJ15-60-2008快速"), 2);
    EXPECT_EQ(catalogue::FindStandard(chinese[0], "DBJ15-60-2008 fast"), 2);
    EXPECT_EQ(catalogue::FindStandard(chinese[0], "Custom"), 29);
    EXPECT_EQ(catalogue::FindStandard(english[0], "自定义"), 29);
    EXPECT_EQ(catalogue::FindStandard(chinese[0], "JGJ106-2014"), 0);
    EXPECT_EQ(catalogue::FindStandard(chinese[0], "jgj106-2014"), -1); // case-sensitive
    EXPECT_EQ(catalogue::FindStandard(chinese[0], "XYZ"), -1);
    // The same code twice: the first entry wins.
    EXPECT_EQ(catalogue::FindStandard(chinese[9], "DBJ/T15-60-2019"), 2);
    // Confirms that the code stands at index 12 as well as at 2, without which the lookup above
    // would say nothing about duplicates.
    EXPECT_EQ(chinese[9].m_GuiFanList[12].m_strCode, "DBJ/T15-60-2019");
}

// The name table is addressed by index, so inserting or removing a name moves the ones after it.
// Several fixed indices and the total of 72 pin the order.
TEST(Catalogue, StandardNameTableAndVz6Codes) {
    const auto& names = catalogue::StandardNameTable();
    ASSERT_EQ(names.size(), 72u);
    EXPECT_EQ(names[0], "GB50007-2011");
    // Entries 8 and 11 are empty yet still take up their places; dropping them would shift the
    // later names.
    EXPECT_TRUE(names[8].empty());
    EXPECT_TRUE(names[11].empty());
    EXPECT_EQ(names[17], "DL/T5024-2020(0.25)");
    EXPECT_EQ(names[18], "DL/T5024-2020(0.10)");
    EXPECT_EQ(names[61], "DB32/T3916-2020");
    EXPECT_EQ(names[71], "GB50123-2019");
    // The tabled codes of mode 1 must appear in the name table character for character. The custom
    // entry is left out by i + 1.
    for (const CExp& exp : Build(1)) {
        for (std::size_t i = 0; i + 1 < exp.m_GuiFanList.size(); ++i) {
            const std::string& code = exp.m_GuiFanList[i].m_strCode;
            EXPECT_NE(std::find(names.begin(), names.end(), code), names.end()) << code;
        }
    }
}

// The answer depends on the test type as well as on the code: DBJ/T15-60-2019 counts for the
// shallow plate at position 5 but not for rock foundation at position 9. Positions or standards
// outside the list, such as -1, 30 or type 11, give false rather than an out-of-range access.
TEST(Catalogue, DBJ1560Predicate) {
    auto integer = Build(0);
    auto english = Build(0, true);
    auto vz6 = Build(1);
    struct Case {
        const std::vector<CExp>* list;
        int position, standard;
        bool expected;
    };
    const Case cases[] = {
        {&integer, 0, 2, true},   // DBJ15-60-2008快速
        {&english, 0, 2, true},   // DBJ15-60-2008 fast
        {&english, 0, 11, true},  // DBJ15-60-2008 slow
        {&integer, 0, 14, true},  // DBJ/T15-60-2019快速收敛
        {&integer, 0, 15, true},  // DBJ/T15-60-2019慢速法
        {&integer, 1, 2, true},   // pile uplift DBJ15-60-2008慢速
        {&integer, 4, 2, true},   // composite DBJ15-60-2008
        {&integer, 4, 7, true},   // composite DBJ/T15-60-2019
        {&integer, 5, 9, true},   // shallow plate DBJ/T15-60-2019
        {&integer, 6, 1, true},   // deep plate DBJ15-60-2008
        {&vz6, 0, 9, true},       // DBJ/T15-60-2019快速收敛
        {&vz6, 4, 4, true},
        {&integer, 0, 0, false},  // JGJ106-2014
        {&integer, 0, 29, false}, // custom
        {&english, 0, 29, false},
        {&integer, 0, -1, false},
        {&integer, 0, 30, false},
        {&integer, 2, 7, false},  // anchor uplift DBJ/T15-60-2019土层
        {&integer, 2, 1, false},
        {&integer, 3, 6, false},  // self-balanced
        {&integer, 9, 2, false},  // rock foundation DBJ/T15-60-2019
        {&integer, 10, 3, false}, // horizontal DBJ/T15-60-2019慢速法
        {&vz6, 8, 2, false},
        {&integer, 11, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(catalogue::IsDBJ1560Standard(*c.list, c.position, c.standard), c.expected)
            << c.position << "/" << c.standard;
    }
    // The checks from here on pass the bare code with no test type. The soil and rock variants are
    // refused although they contain the same standard number.
    EXPECT_TRUE(catalogue::IsDBJ1560Code("DBJ15-60-2008 fast"));
    EXPECT_FALSE(catalogue::IsDBJ1560Code("DBJ/T15-60-2019土层"));
    EXPECT_FALSE(catalogue::IsDBJ1560Code("DBJ/T15-60-2019岩石"));
    // The trailing space matters: the exclusion compares the whole text, so this string no longer
    // equals the refused one above and is accepted. Trimming it would turn the test around.
    EXPECT_TRUE(catalogue::IsDBJ1560Code("DBJ/T15-60-2019岩石 "));
    EXPECT_FALSE(catalogue::IsDBJ1560Code("DB15-60-2008(岩石)"));
}

// Two steps are tested together: ReadingWindow picks a time window from type and code, then
// ReadingsPerLevel counts the readings that the intervals give in it. With one window for
// JGJ106-2014, the slow scheme gives 8 and the fast one 10, because its later intervals are 15
// instead of 30.
TEST(Catalogue, ReadingsPerLevel) {
    auto integer = Build(0);
    auto vz6 = Build(1);
    const int32_t slow[9] = {5, 10, 15, 15, 15, 30, 30, 30, 30};
    const int32_t fast[9] = {5, 10, 15, 15, 15, 15, 15, 15, 15};
    const int32_t fives[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
    // Has no positive interval, so the count has to come from the standard's slow method passed
    // alongside. The rows with a usable scheme pass a zero method instead, which shows that the
    // scheme is then enough.
    const int32_t none[9] = {0, -5, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        int expType;
        const char* code;
        const int32_t* scheme;
        // Points into the lists built above, or at the local zero method, so those must outlive
        // the table of cases.
        const CExpLoadMethod* standardSlow;
        int expected; // 0: no window, count unchanged
    };
    const CExpLoadMethod zero;
    const Case cases[] = {
        {EXP_PILE_COMPRESSION, "JGJ106-2014", slow, &zero, 8},
        {EXP_PILE_COMPRESSION, "JGJ106-2014", fast, &zero, 10},
        {EXP_PILE_UPLIFT, "GB50007-2011", fives, &zero, 10},
        {EXP_BOLT_UPLIFT, "anything", fives, &zero, 5},
        {EXP_SELF_BALANCED, "DBJ/T45-031-2016快速", none, &vz6[3].m_GuiFanList[3].m_Method[0], 10},
        {EXP_BOLT_UPLIFT, "GB50330-2013验收", none, &integer[2].m_GuiFanList[3].m_Method[0], 5},
        {EXP_COMPOSITE_FOUNDATION, "JGJ79-2012", none, &integer[4].m_GuiFanList[1].m_Method[0], 3},
        {EXP_SHALLOW_PLATE, "GB50007-2011", slow, &zero, 8},
        {EXP_DEEP_PLATE, "DBJ15-60-2008", slow, &zero, 6},
        {EXP_SHALLOW_PLATE, "JGJ79-2012", slow, &zero, 0},
        {EXP_PILE_COMPRESSION, "GB50021-2001", slow, &zero, 0},
        {EXP_ROCK_FOUNDATION, "GB50007-2011", slow, &zero, 0},
        {EXP_INSITU_SOIL, "GB50021-2001", slow, &zero, 0},
        {EXP_HORIZONTAL, "JGJ106-2014", slow, &zero, 0},
        {-1, "JGJ106-2014", slow, &zero, 0},
    };
    for (const Case& c : cases) {
        int window = catalogue::ReadingWindow(c.expType, c.code);
        // ReadingsPerLevel is called only for a positive window. Without one the result is 0,
        // which in this table stands for leaving the count as it was.
        int got = window > 0 ? catalogue::ReadingsPerLevel(window, c.scheme, *c.standardSlow) : 0;
        EXPECT_EQ(got, c.expected) << c.expType << " " << c.code;
    }
}

// m_nFastLoad chooses the target: 1 writes the scheme into slot 1, 0 into slot 0. The other slot
// and the four flags must stay as they were.
TEST(Catalogue, CustomUpdateWritesTheSchemeIntoSlowOrFastMethod) {
    auto list = Build(0);
    CExpGuiFan custom = list[1].m_GuiFanList.back();
    const CExpGuiFan before = custom;
    CDataSetDlg scheme;
    for (int i = 0; i < 9; ++i) {
        // Load times run from 7 to 15 and unload times from 20 to 28. The ranges do not overlap,
        // so swapped arrays or a shifted index would show up.
        scheme.m_nLoadTime[i] = 7 + i;
        scheme.m_nUnloadTime[i] = 20 + i;
    }
    scheme.m_fStopSubside = 0.25f;
    scheme.m_nDecideTime = 3;
    scheme.m_nDecideShiJian = 45;
    scheme.m_nPerUnloadTime = 33;
    scheme.m_nLastTime = 99;
    scheme.m_nMaintainTime = 77;
    scheme.m_nFastLoad = 1;
    catalogue::ApplyCustomUpdate(custom, scheme);
    EXPECT_EQ(custom.m_Method[0], before.m_Method[0]);
    EXPECT_EQ(Nine(custom.m_Method[1].m_nLoadTime), Nine(scheme.m_nLoadTime));
    EXPECT_EQ(Nine(custom.m_Method[1].m_nUnloadTime), Nine(scheme.m_nUnloadTime));
    EXPECT_FLOAT_EQ(custom.m_Method[1].m_fStopSubside, 0.25f);
    EXPECT_EQ(custom.m_Method[1].m_nDecideTime, 3);
    EXPECT_EQ(custom.m_Method[1].m_nDecideShiJian, 45);
    EXPECT_EQ(custom.m_Method[1].m_nPerUnloadTime, 33);
    EXPECT_EQ(custom.m_Method[1].m_nLastTime, 99);
    EXPECT_EQ(custom.m_Method[1].m_nMaintainTime, 77);
    EXPECT_EQ(std::vector<bool>(custom.m_bMethod, custom.m_bMethod + 4),
              std::vector<bool>(before.m_bMethod, before.m_bMethod + 4));
    // The same scheme now goes into slot 0. Slot 1 still holds it from the first call, so equality
    // of the two slots proves the whole method was written both times.
    scheme.m_nFastLoad = 0;
    catalogue::ApplyCustomUpdate(custom, scheme);
    EXPECT_EQ(custom.m_Method[0], custom.m_Method[1]);
}

// Starts from a filled entry, the first standard of mode 0, so that Reset has a code, flags and
// times to clear.
TEST(Catalogue, ResetEntryAndMethod) {
    CExpGuiFan g = Build(0)[0].m_GuiFanList[0];
    g.Reset();
    EXPECT_EQ(g, CExpGuiFan());
    EXPECT_EQ(g.m_nIndex, 0);
    EXPECT_TRUE(g.m_strCode.empty());
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(g.m_bMethod[k]);
        EXPECT_TRUE(IsZero(g.m_Method[k]));
        EXPECT_EQ(g.m_Method[k].m_fStopSubside, 0.0f);
    }
    CExpLoadMethod m;
    catalogue::SetLoadIntervals(m.m_nLoadTime, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(Nine(m.m_nLoadTime), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

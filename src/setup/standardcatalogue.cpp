/*
 * Turns compact text tables of test standards into the list of test types, each with its standards
 * and their loading schemes, and answers questions about that list. BuildCatalogue picks one of
 * two sets of type tables by mode; for each type the method texts are parsed into interval arrays
 * and stability values, and a custom standard is appended. A faulty table text throws
 * std::logic_error while the catalogue is built. The lookups work by position in the type list or
 * by the exact text of a code, and can match a code across the two languages. The last functions
 * derive reading counts from the schemes.
 */
#include "setup/standardcatalogue.h"

#include "setup/datasetdlg.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace catalogue {
namespace {

// One standard as the tables below write it: its code, its English code where the integer-load
// mode has one, and its methods. A method reads "slow", "fast", "m2" or "m3", then "off" when
// the slot holds values with its flag off, then either a recurring scheme "M<n>" or
// "loading intervals | unloading intervals | limit, count, window, unload hold, last hold,
// maintaining"; "a x n" stands for n intervals of a minutes.
struct StandardEntry {
    const char* code;
    // Null means the standard has one code for both languages. BuildType then uses `code`, and
    // OtherLanguageCode passes over the entry.
    const char* english;
    // This text is parsed at run time, so the compiler does not catch a slip in it: a wrong count
    // of intervals or of stability values shows up as an exception from BuildCatalogue.
    const char* methods;
};

// Recurring reading schemes, M1..M24.
const char* const kRecurring[24] = {
    "5, 10, 15x3, 30x4 | 15, 15, 30x7 | 0.1, 2, 60, 60, 180, 60",
    "10x3, 15, 15, 30x4 | 10, 20, 30, 60x6 | 0.1, 2, 60, 60, 180, 60",
    "4x9 | 2x9 | 0.03, 2, 4, 2, 2, 4",
    "5x3, 15x3, 30x3 | 15, 15, 30x7 | 0.1, 2, 60, 60, 180, 60",
    "5x9 | 5, 5, 10x7 | 0.1, 2, 20, 10, 30, 20",
    "5, 10, 15, 30x6 | 5, 10, 15, 30x6 | 0.1, 1, 60, 60, 180, 60",
    "5, 10, 15x7 | 5, 10, 15, 30x6 | 0.1, 2, 60, 15, 60, 60",
    "5, 10, 15x3, 30x4 | 15, 15, 30x7 | 0.1, 1, 60, 60, 180, 60",
    "5x3, 15x3, 30x3 | 5x3, 15x3, 30x3 | 0.1, 2, 60, 60, 180, 60",
    "5, 5, 10, 15x3, 30x3 | 5, 10, 15, 30x6 | 0.1, 2, 60, 60, 180, 60",
    "5, 10, 15x3, 30x4 | 15x4, 30x5 | 0.1, 2, 60, 60, 180, 60",
    "5x9 | 5x9 | 1, 1, 10, 10, 10, 60",
    "30x9 | 30x9 | 0.1, 2, 60, 60, 180, 60",
    "1, 2, 2, 5, 5, 10, 10, 15, 15 | 10x9 | 0.1, 2, 60, 60, 180, 60",
    "15x9 | 10x9 | 0.1, 2, 60, 60, 180, 120",
    "5, 5, 10, 10, 15, 15, 30x3 | 15x9 | 0.1, 2, 60, 60, 180, 60",
    "10x3, 15, 15, 30x4 | 5, 10, 15x3, 30x4 | 0.1, 2, 60, 30, 120, 60",
    "10x9 | 10x9 | 0.01, 3, 10, 30, 30, 60",
    "5, 10, 15x7 | 5, 10, 15x7 | 0.1, 1, 15, 15, 60, 60",
    "5, 10, 15, 30x6 | 5, 10, 15, 30x6 | 0.1, 1, 60, 15, 60, 60",
    "5x3, 15x3, 30x3 | 5x3, 15x3, 30x3 | 0.1, 1, 30, 60, 120, 60",
    "5, 10, 15x3, 30x4 | 5, 10, 15x3, 30x4 | 0.1, 2, 60, 15, 60, 60",
    "30x9 | 30x9 | 0.1, 1, 60, 30, 180, 60",
    "5, 5, 10, 15x3, 30x3 | 5, 10, 15, 30x6 | 0.1, 1, 60, 30, 120, 60",
};
// The number in a table's name is its position in the type list. The order of the rows matters as
// well: the row number becomes m_nIndex, and the first row is the template for the custom
// standard. Here the custom standard starts with M1 as slow and M7 as fast scheme.
const StandardEntry kIntPos0[] = {
    {"JGJ106-2014", nullptr, "slow M1; fast M7"},
    {"GB50007-2011", nullptr, "slow M4"},
    {"DBJ15-60-2008快速", "DBJ15-60-2008 fast", "fast 5, 10, 15x7 | 5, 10, 15, 30x6 | 0.1, 2, 60, 15, 120, 60"},
    {"DGJ32-2012收敛", "DGJ32-2012 convergence", "slow 5x9 | 5x9 | 0.1, 2, 10, 20, 40, 60"},
    {"DB42/242-2014", nullptr, "slow M4; fast off M7"},
    {"DG/TJ08-40-2010", nullptr, "slow 5, 10, 15x3, 30x4 | 5, 10, 15, 30x6 | 0.1, 2, 60, 30, 180, 60"},
    {"SJG09-2020收敛", "SJG09-2015 convergence", "fast 10x9 | 5, 10, 15, 30x6 | 0.1, 2, 60, 15, 120, 60"},
    {"DB13(J)148-2012收敛", "DB13(J)148-2012 convergence", "fast 5, 10, 15x7 | 5, 10, 15, 30x6 | 0.1, 2, 60, 15, 120, 60"},
    {"JGJ340-2015", nullptr, "slow 5, 10, 15x3, 30x4 | 15, 15, 30, 60x6 | 0.1, 2, 60, 60, 180, 60"},
    {"DL/T5024-2005", nullptr, "slow M1"},
    {"TB10106-2010", nullptr, "slow 5, 10, 15x3, 30x4 | 15, 15, 30, 60x6 | 0.1, 2, 60, 60, 180, 60"},
    {"DBJ15-60-2008慢速", "DBJ15-60-2008 slow", "slow 5, 10, 15x3, 30x4 | 5, 10, 15, 30x6 | 0.1, 2, 60, 60, 180, 60"},
    {"JTS237-2017", nullptr, "slow M6; fast M20"},
    {"JTJ255-2002", nullptr, "slow M6; fast M20"},
    {"DBJ/T15-60-2019快速收敛", nullptr, "fast 5, 10, 15x7 | 5, 10, 15x7 | 0.1, 2, 60, 15, 60, 60"},
    {"DBJ/T15-60-2019慢速法", nullptr, "slow M10"},
    {"TB10218-2019", nullptr, "slow M1; fast M7"},
    {"GBT50783-2012", nullptr, "slow 10x3, 15, 15, 30x4 | 30x9 | 0.1, 2, 60, 60, 180, 60"},
    {"JGJ3512-2020(桩端砂类土)", nullptr, "slow M1"},
    {"JGJ3512-2020(桩端黏质土)", nullptr, "slow M11"},
    {"SJG09-2020慢速", nullptr, "slow M8"},
    {"DB32/T3916-2020(快速法)", nullptr, "fast 5x9 | 5x9 | 0.1, 2, 60, 20, 40, 60"},
    {"JTS 240-2020慢速", nullptr, "slow M8"},
    {"JTS 240-2020快速(60)", nullptr, "fast 5x3, 15, 30x5 | 5x9 | 0.1, 2, 60, 15, 60, 60"},
    {"JTS 240-2020快速(30)", nullptr, "fast 5x3, 15, 30x5 | 5x9 | 0.1, 2, 30, 15, 30, 30"},
    {"DB32/T3916-2020慢速", nullptr, "slow 5, 10, 15x3, 30x4 | 5, 10, 15x3, 30x4 | 0.1, 2, 60, 60, 180, 60"},
    {"DLT 5493-2014", nullptr, "slow M1"},
    {"JGJ79-2012", nullptr, "slow M4"},
    {"DB32/T3916-2020(快速法5min)", nullptr, "fast 5x9 | 5x9 | 0.1, 2, 60, 20, 40, 60"},
};
// The first row has a slow scheme only, so the fast method of the custom standard starts as a copy
// of M4. In the third row "fast off M7" fills the fast slot with values while the method stays
// switched off.
const StandardEntry kIntPos1[] = {
    {"GB50007-2011", nullptr, "slow M4"},
    {"JGJ106-2014", nullptr, "slow M1"},
    {"DBJ15-60-2008慢速", "DBJ15-60-2008 slow", "slow 5, 10, 15x3, 30x4 | 5, 10, 15, 30x6 | 0.1, 2, 60, 60, 180, 60; fast off M7"},
    {"JTS237-2017", nullptr, "slow M6"},
    {"JTJ255-2002", nullptr, "slow M6"},
    {"DBJ/T15-60-2019快速收敛", nullptr, "fast 5, 10, 15x7 | 5, 10, 15x7 | 0.1, 2, 60, 15, 60, 60"},
    {"DBJ/T15-60-2019慢速法", nullptr, "slow 5, 5, 10, 15x3, 30x3 | 15, 15, 30x7 | 0.1, 2, 60, 60, 180, 60"},
    {"TB10218-2019", nullptr, "slow M1; fast M7"},
    {"JGS237-2017", nullptr, "slow 5, 10, 15, 30x6 | 5, 10, 15, 30x6 | 0.1, 1, 90, 60, 180, 90"},
    {"SJG09-2020慢速", nullptr, "slow M8"},
    {"JTS 240-2020慢速", nullptr, "slow 5x3, 15x3, 30x3 | 15, 15, 30x7 | 0.1, 1, 60, 60, 180, 90"},
    {"JTG/T3512-2020(桩端砂类土)", nullptr, "slow M1"},
    {"JTG/T3512-2020(桩端黏质土)", nullptr, "slow M11"},
    {"DLT 5493-2014", nullptr, "slow M1"},
    {"DB32/T3916-2020慢速", nullptr, "slow M9"},
};
// Several acceptance standards here run by the fast method and still carry M12 in the slow slot
// with its flag off; JGJ/T401-2017 has it the other way round.
const StandardEntry kIntPos2[] = {
    {"GB50007-2011", nullptr, "slow 5x9 | 10x9 | 0.01, 4, 5, 60, 60, 60"},
    {"DB15-60-2008(岩石)", nullptr, "slow 5x9 | 5x9 | 0.05, 1, 30, 15, 15, 60"},
    {"DB15-60-2008(土层)", nullptr, "slow 5, 10, 15, 30x6 | 5x9 | 0.5, 1, 60, 15, 15, 60"},
    {"GB50330-2013验收", nullptr, "slow off M12; fast 5x9 | 5x9 | 1, 1, 10, 10, 10, 10"},
    {"GB50086-2015单循环验收", nullptr, "slow off M12; fast 1, 2x8 | 1, 2x8 | 1, 1, 10, 1, 1, 1"},
    {"CECS22:2005验收", nullptr, "slow off M12; fast 1, 2, 2, 5x5, 15 | 5x9 | 1, 1, 10, 10, 10, 60"},
    {"JGJ/T401-2017验收单循环", nullptr, "slow 5x9 | 5x9 | 1, 1, 10, 5, 5, 60; fast off M12"},
    {"DBJ/T15-60-2019土层", nullptr, "slow 10x9 | 5, 10x8 | 0.1, 1, 30, 15, 15, 30"},
    {"DBJ/T15-60-2019岩石", nullptr, "slow 10x9 | 5, 10x8 | 0.05, 1, 30, 15, 15, 30"},
    {"DGJ32/TJ142-2020岩石", nullptr, "slow 5x9 | 5x9 | 0.05, 1, 30, 15, 15, 30"},
    {"DGJ32/TJ142-2020土层", nullptr, "slow 5, 10, 15, 30x6 | 5x9 | 0.05, 1, 40, 15, 15, 60"},
};
// Self-balanced tests are one of the two types whose custom standard keeps the fast scheme of the
// first row, here with a window of 30 against 60 in the JT/T738-2009 row below it.
const StandardEntry kIntPos3[] = {
    {"JT/T738-2009粗粒土", "JT/T738-2009 coarse-grained soil", "slow M21; fast 5, 10, 15x3, 30x4 | 5, 10, 15x3, 30x4 | 0.1, 2, 30, 15, 60, 60"},
    {"JT/T738-2009细粒土", "JT/T738-2009 fine grained soil", "slow 5x3, 15x3, 30x3 | 5x3, 15x3, 30x3 | 0.1, 1, 60, 60, 120, 60; fast M22"},
    {"下位移判稳", "Downward stability", "slow M1; fast M22"},
    {"JGJ/T403-2017", nullptr, "slow M1; fast off M1"},
    {"APEX", nullptr, "slow off M1; fast 2, 3, 15, 20, 20, 60x4 | 2, 3, 15, 20x6 | 0.1, 2, 60, 20, 60, 60"},
    {"江西-自平衡", "Jiangxi-self balancing", "slow M1; fast M22"},
    {"DBJ/T45-031-2016快速", "DBJ/T45-031-2016 fast", "fast 5, 10, 15x7 | 5, 10, 15, 30x6 | 0.1, 2, 60, 15, 120, 30"},
    {"JTS 240-2020(碎石)", nullptr, "slow 5x3, 15x3, 30x3 | 5x3, 15x3, 30x3 | 0.1, 1, 60, 60, 120, 60"},
    {"JTS 240-2020(粉黏)", nullptr, "slow 5x3, 15, 30x5 | 5x3, 15, 30x5 | 0.1, 1, 90, 60, 120, 90"},
};
// Codes are compared as exact text, so GBT50783-2012 and GB/T50783-2012 are two standards, with
// windows of 150 and 120. The two DL/T5024-2020 rows differ only in the limit, 0.25 against 0.1.
const StandardEntry kIntPos4[] = {
    {"JGJ79-2002", nullptr, "slow M23"},
    {"JGJ79-2012", nullptr, "slow M23"},
    {"DBJ15-60-2008", nullptr, "slow 5, 10, 15x3, 30x4 | 5, 10, 15x3, 30x4 | 0.1, 1, 60, 30, 120, 60"},
    {"JGJ340-2015", nullptr, "slow 30x9 | 30, 30, 120x7 | 0.1, 1, 60, 60, 180, 60"},
    {"DL/T5024-2020(0.25)", nullptr, "slow 5, 10, 15x3, 30x4 | 5, 10, 15, 30x6 | 0.25, 1, 60, 30, 180, 60"},
    {"DL/T5024-2020(0.10)", nullptr, "slow 5, 10, 15x3, 30x4 | 5, 10, 15, 30x6 | 0.1, 1, 60, 30, 180, 60"},
    {"TB10106-2010", nullptr, "slow 5, 10, 15x3, 30x4 | 30, 30, 60x7 | 0.1, 1, 60, 30, 180, 60"},
    {"DBJ/T15-60-2019", nullptr, "slow M24"},
    {"GBT50783-2012", nullptr, "slow 10x3, 15, 15, 30x4 | 30x9 | 0.1, 1, 150, 30, 180, 150"},
    {"GB/T50783-2012", nullptr, "slow 10x3, 15, 15, 30x4 | 30x9 | 0.1, 1, 120, 30, 180, 120"},
    {"DB13(J)148-2012快速", nullptr, "fast 5x3, 15x6 | 5, 10, 15x7 | 0.1, 2, 60, 15, 60, 60"},
    {"DB32/T3916-2020", nullptr, "slow M2"},
    {"GB50025-2018", nullptr, "slow M13"},
    {"JTG3223-2021(沉降稳定)", nullptr, "slow M14"},
    {"JTG3223-2021(沉降非稳定)", nullptr, "fast M15"},
    {"TB10018-2018", nullptr, "slow M16; fast 15x9 | 15x9 | 0.1, 1, 120, 60, 180, 120"},
    {"JTS237-2017", nullptr, "slow M13"},
};
// Used for two types, shallow and deep plate, so an edit here changes both. The rows marked 150判稳
// repeat the scheme of their plain namesake, but ReadingWindow compares the whole code and treats
// them differently.
const StandardEntry kIntPos5[] = {
    {"GB50007-2011", nullptr, "slow M17"},
    {"DBJ15-60-2008", nullptr, "slow 5, 10, 15x3, 30x4 | 5, 10, 15x3, 30x4 | 0.1, 2, 60, 30, 120, 60"},
    {"JGJ79-2012", nullptr, "slow M17"},
    {"JGJ340-2015", nullptr, "slow M2"},
    {"GB50007-2011(150判稳)", "GB50007-2011(150 Stability Judging)", "slow M17"},
    {"JGJ79-2012(150判稳)", "JGJ79-2012(150 Stability Judging)", "slow M17"},
    {"JGJ340-2015(150判稳)", "JGJ340-2015(150 Stability Judging)", "slow M2"},
    {"TB10018-2018快速", nullptr, "fast 15x9 | 15x9 | 0.1, 2, 60, 60, 180, 120"},
    {"GB50025-2004", nullptr, "slow 15x4, 30x5 | 15x4, 30x5 | 0.1, 2, 60, 60, 180, 60"},
    {"DBJ/T15-60-2019", nullptr, "slow 5, 5, 10, 15x3, 30x3 | 5, 10, 15, 30x6 | 0.1, 1, 60, 30, 120, 65"},
    {"GB50021-2001", nullptr, "slow 5, 5, 10, 10, 15, 15, 30x3 | 5, 5, 10, 10, 15, 15, 30x3 | 0.1, 2, 60, 60, 180, 60"},
    {"TB10018-2018慢速", nullptr, "slow M16"},
    {"DB32/T3916-2020", nullptr, "slow M2"},
    {"JTG3223-2021(沉降相对稳定法)", nullptr, "slow M14"},
    {"JTG3223-2021(沉降非稳定法)", nullptr, "fast M15"},
    {"GBT50123-2019(沉降非稳定法)", nullptr, "fast M16"},
    {"GB50025-2018", nullptr, "slow M13"},
    {"TB10018-2003快速", nullptr, "slow off 1, 2, 2, 5, 5, 15x3, 30 | 15x9 | 0.1, 2, 60, 60, 180, 60; fast 15x9 | 15x9 | 0.1, 2, 120, 60, 180, 120"},
    {"GB50123-2019", nullptr, "slow 5, 5, 10, 10, 15, 15, 30x3 | 15x9 | 0.1, 2, 60, 60, 180, 120"},
};
// With a single row the type offers two entries: this standard at index 0 and the custom one at
// index 1.
const StandardEntry kIntPos7[] = {
    {"GB50021-2001", nullptr, "slow 5, 5, 10, 10, 15, 15, 30x3 | 30x9 | 0.1, 2, 60, 60, 0, 60"},
};
const StandardEntry kIntPos8[] = {
    {"GB50021-2001", nullptr, "slow 1, 2, 2, 5, 10x5 | 30x9 | 0.01, 3, 10, 60, 0, 60"},
};
// The code DBJ/T15-60-2019 stands at rows 2 and 12, with windows of 30 and 10. FindStandard
// returns the first match, so a search by code gives row 2, and row 12 is reached by its index.
const StandardEntry kIntPos9[] = {
    {"GB50007-2011", nullptr, "slow M18"},
    {"JGJ340-2015", nullptr, "slow 10x9 | 10x9 | 0.03, 2, 30, 30, 30, 60"},
    {"DBJ/T15-60-2019", nullptr, "slow 10x9 | 10x9 | 0.03, 3, 30, 30, 30, 40"},
    {"GB50021-2001", nullptr, "slow 1, 2, 2, 5, 10x5 | 10x9 | 0.01, 3, 10, 30, 30, 10"},
    {"DLT5368-2015直剪(5)", nullptr, "fast 5x9 | 5x9 | 0.01, 2, 10, 10, 10, 10"},
    {"DLT5368-2015直剪(10)", nullptr, "fast 5x9 | 5x9 | 0.05, 2, 20, 20, 20, 20"},
    {"DLT5368-2015直剪(15)", nullptr, "fast 5x9 | 5x9 | 0.05, 2, 30, 30, 30, 30"},
    {"DLT5368-2015剪切(5)", nullptr, "fast 5x9 | 5x9 | 0.1, 2, 5, 60, 60, 5"},
    {"DLT5368-2015剪切(10)", nullptr, "fast 10x9 | 5x9 | 0.1, 2, 10, 60, 60, 10"},
    {"DLT5368-2015剪切(15)", nullptr, "fast 15x9 | 5x9 | 0.1, 2, 15, 60, 60, 15"},
    {"DLT5368-2015蠕变", nullptr, "fast 6, 15, 30, 60, 120, 240, 480, 720, 1440 | 15x9 | 0.1, 2, 120, 60, 180, 10080"},
    {"DLT5368-2015岩体荷载", nullptr, "slow 10x9 | 10x9 | 0.01, 1, 60, 60, 60, 60"},
    {"DBJ/T15-60-2019", nullptr, "slow 10x9 | 10x9 | 0.03, 3, 10, 30, 30, 40"},
    {"JTS237-2017", nullptr, "slow 1, 2, 2, 5, 10x5 | 1, 2, 2, 5, 10x5 | 0.01, 3, 10, 30, 30, 10"},
};
// The horizontal type is the one in this mode that uses the slots "m2" and "m3". A row may leave
// out the slow and fast methods altogether, as DLT 5493-2014 does.
const StandardEntry kIntPos10[] = {
    {"JGJ106-2014", nullptr, "slow M1; m3 4x9 | 2x9 | 0.1, 2, 4, 2, 2, 4"},
    {"GB50007-2011", nullptr, "slow M18; m3 M3"},
    {"JTS237-2017", nullptr, "slow M5"},
    {"DBJ/T15-60-2019慢速法", nullptr, "slow 5, 5, 10, 15x3, 30x3 | 15, 15, 30x7 | 0.1, 2, 60, 60, 180, 60"},
    {"TB10218-2019", nullptr, "slow M1; m3 M3"},
    {"JTG/T3512-2020(桩端砂类土)", nullptr, "slow 5, 10, 15x3, 30x4 | 15, 15, 30x7 | 0.1, 2, 60, 60, 180, 20"},
    {"JTG/T3512-2020(桩端黏质土)", nullptr, "slow 5, 10, 15x3, 30x4 | 15x4, 30x5 | 0.1, 2, 60, 60, 180, 20"},
    {"SJG09-2020慢速", nullptr, "slow 5, 10, 15x3, 30x4 | 15, 15, 30x7 | 0.1, 1, 60, 60, 180, 20"},
    {"DB32/T3916-2020慢速", nullptr, "slow M9"},
    {"DLT 5024-2005", nullptr, "m2 M5; m3 M3"},
    {"JTG/T3512-2020", nullptr, "m3 M3"},
    {"DLT 5493-2014", nullptr, "m2 M5"},
    {"JTS 240-2020", nullptr, "m2 M5"},
};
// In the tables of this mode the English code is null in each row, because BuildType uses English
// codes only in mode 0.
const StandardEntry kVz6Pos0[] = {
    {"JGJ106-2014", nullptr, "slow M1; fast 5, 10, 15x7 | 5, 10, 15, 30x6 | 0.1, 1, 15, 15, 60, 60"},
    {"GB50007-2011", nullptr, "slow M4"},
    {"DG/TJ08-40-2010", nullptr, "slow 5, 10, 15x3, 30x4 | 5, 10, 15, 30x6 | 0.1, 2, 60, 30, 180, 60"},
    {"SJG09-2020收敛", nullptr, "fast 10x9 | 5, 10, 15, 30x6 | 0.1, 2, 10, 15, 120, 60"},
    {"DB13(J)148-2012收敛", nullptr, "fast 5, 10, 15x7 | 5, 10, 15, 30x6 | 0.1, 1, 15, 15, 120, 60"},
    {"JGJ340-2015", nullptr, "slow M1"},
    {"DLT5024-2005", nullptr, "slow M1"},
    {"TB10106-2010", nullptr, "slow M1"},
    {"JTS237-2017", nullptr, "slow M6; fast M20"},
    {"DBJ/T15-60-2019快速收敛", nullptr, "fast M19"},
    {"DBJ/T15-60-2019慢速法", nullptr, "slow M10"},
    {"TB10218-2019", nullptr, "slow M1; fast M19"},
    {"GBT50783-2012", nullptr, "slow 10x3, 15, 15, 30x4 | 30x9 | 0.1, 2, 60, 60, 180, 150"},
    {"JTG/T3512-2020(桩端砂类土)", nullptr, "slow M1"},
    {"JTG/T3512-2020(桩端黏质土)", nullptr, "slow M11"},
    {"SJG09-2020慢速", nullptr, "slow M8"},
    {"DB32/T3916-2020", nullptr, "slow M9; fast 5x9 | 5x9 | 0.1, 2, 10, 20, 40, 60"},
    {"JTS 240-2020慢速", nullptr, "slow 5x3, 15, 30x5 | 15, 15, 30x7 | 0.1, 1, 60, 60, 180, 60"},
    {"JTS 240-2020快速(60)", nullptr, "fast 5x3, 15, 30x5 | 5x9 | 0.1, 1, 60, 15, 60, 60"},
    {"JTS 240-2020快速(30)", nullptr, "fast 5x3, 15, 30x5 | 15, 15, 30x7 | 0.1, 2, 30, 15, 30, 30"},
    {"DLT 5493-2014", nullptr, "slow M1"},
    {"JGJ79-2012", nullptr, "slow M4"},
};
const StandardEntry kVz6Pos1[] = {
    {"GB50007-2011", nullptr, "slow M4"},
    {"JGJ106-2014", nullptr, "slow M1"},
    {"JTS237-2017", nullptr, "slow M6"},
    {"DBJ/T15-60-2019慢速法", nullptr, "slow M10"},
    {"DBJ/T15-60-2019快速收敛", nullptr, "fast M19"},
    {"TB10218-2019", nullptr, "slow M1; fast M19"},
    {"DLT 5024-2005", nullptr, "slow 5, 10, 15x3, 30x4 | 15, 15, 30x7 | 0.1, 2, 30, 60, 180, 90"},
    {"SJG09-2020慢速", nullptr, "slow M8"},
    {"JTS 240-2020慢速", nullptr, "slow 5x3, 15, 30x5 | 15, 15, 30x7 | 0.1, 1, 60, 60, 180, 60"},
    {"JTG/T3512-2020(桩端砂类土)", nullptr, "slow M1"},
    {"JTG/T3512-2020(桩端黏质土)", nullptr, "slow M11"},
    {"DLT 5493-2014", nullptr, "slow M1"},
    {"DB32/T3916-2020慢速", nullptr, "slow M9"},
};
// Unlike the table for the same type in the other mode, this one has no switched-off slots: each
// acceptance standard lists just the method it offers.
const StandardEntry kVz6Pos2[] = {
    {"GB50007-2011", nullptr, "slow 5x9 | 10x9 | 0.01, 4, 5, 20, 20, 60"},
    {"DBJ15-60-2008(岩石)", nullptr, "slow 5x9 | 5x9 | 0.05, 1, 30, 15, 15, 60"},
    {"DBJ15-60-2008(土层)", nullptr, "slow 5, 10, 15, 30x6 | 5x9 | 0.5, 1, 60, 15, 15, 60"},
    {"GB50330-2013验收", nullptr, "fast 5x9 | 5x9 | 1, 1, 10, 10, 10, 10"},
    {"GB50086-2015单循环验收", nullptr, "fast 1, 2x8 | 1, 2x8 | 1, 1, 10, 1, 1, 1"},
    {"CECS22:2005验收", nullptr, "fast 1, 2, 2, 5x5, 15 | 5x9 | 1, 1, 10, 10, 10, 60"},
    {"JGJ/T401-2017验收单循环", nullptr, "slow 5x9 | 5x9 | 1, 1, 10, 5, 5, 60"},
    {"DBJ/T15-60-2019土层", nullptr, "slow 10x9 | 5, 10x8 | 0.1, 1, 40, 15, 15, 30"},
    {"DBJ/T15-60-2019岩石", nullptr, "slow 10x9 | 5, 10x8 | 0.05, 1, 40, 15, 15, 30"},
    {"DGJ32/TJ142-2020岩石", nullptr, "slow 5x9 | 5x9 | 0.05, 1, 30, 15, 15, 30"},
    {"DGJ32/TJ142-2020土层", nullptr, "slow 5, 10, 15, 30x6 | 5x9 | 0.05, 1, 40, 15, 15, 60"},
};
const StandardEntry kVz6Pos3[] = {
    {"JT/T738-2009粗粒土", nullptr, "slow M21"},
    {"JT/T738-2009细粒土", nullptr, "slow 5x3, 15x3, 30x3 | 5x3, 15x3, 30x3 | 0.1, 1, 60, 90, 120, 60"},
    {"JGJ/T403-2017", nullptr, "slow M1"},
    {"DBJ/T45-031-2016快速", nullptr, "fast 5, 10, 15x7 | 5, 10, 15, 30x6 | 0.1, 1, 15, 15, 120, 30"},
    {"JTS 240-2020(碎石)", nullptr, "slow M21"},
    {"JTS 240-2020(黏土)", nullptr, "slow 5x3, 15x3, 30x3 | 5x3, 15x3, 30x3 | 0.1, 1, 60, 60, 120, 90"},
};
const StandardEntry kVz6Pos4[] = {
    {"JGJ79-2012", nullptr, "slow M23"},
    {"JGJ340-2015", nullptr, "slow 30x9 | 30, 30, 120x7 | 0.1, 1, 60, 60, 180, 60"},
    {"DL/T5024-2020(0.25)", nullptr, "slow 5, 10, 15x3, 30x4 | 5, 10, 15, 30x6 | 0.25, 1, 60, 30, 180, 60"},
    {"DL/T5024-2020(0.10)", nullptr, "slow 5, 10, 15x3, 30x4 | 5, 10, 15, 30x6 | 0.1, 1, 60, 30, 180, 60"},
    {"DBJ/T15-60-2019", nullptr, "slow M24"},
    {"DB13(J)148-2012快速", nullptr, "fast 5x3, 15x6 | 5, 10, 15, 30x6 | 0.1, 1, 15, 15, 60, 60"},
    {"TB10106-2010", nullptr, "slow 5, 10, 15x3, 30x4 | 30x9 | 0.1, 1, 60, 30, 180, 60"},
    {"GB50025-2018", nullptr, "slow M13"},
    {"JTG3223-2021(沉降稳定)", nullptr, "slow M14"},
    {"JTG3223-2021(沉降非稳定)", nullptr, "fast M15"},
    {"TB10018-2018", nullptr, "slow M16; fast 15x9 | 15x9 | 0.1, 1, 120, 60, 180, 120"},
    {"JTS237-2017", nullptr, "slow 30x9 | 30x9 | 0.1, 1, 60, 60, 180, 60"},
    {"DB32/T3916-2020", nullptr, "slow M2"},
    {"GB/T50783-2012", nullptr, "slow 10x3, 15, 15, 30x4 | 30x9 | 0.1, 1, 120, 30, 180, 120"},
};
// Shared by shallow and deep plate tests, like its counterpart in the other mode.
const StandardEntry kVz6Pos5[] = {
    {"GB50007-2011(150判稳)", nullptr, "slow M2"},
    {"JGJ79-2012(150判稳)", nullptr, "slow M2"},
    {"JGJ340-2015(150判稳)", nullptr, "slow M2"},
    {"TB10018-2018", nullptr, "slow 5, 5, 10, 10, 15, 15, 30x3 | 15x9 | 0.1, 2, 60, 60, 120, 60; fast 15x9 | 15x9 | 0.1, 1, 120, 60, 120, 120"},
    {"GB50025-2004", nullptr, "slow 15x4, 30x5 | 15x9 | 0.1, 2, 60, 60, 120, 60"},
    {"GB50021-2001", nullptr, "slow 5, 5, 10, 10, 15, 15, 30x3 | 15x9 | 0.1, 1, 120, 60, 120, 60"},
    {"JTS237-2017", nullptr, "slow 10x3, 15, 15, 30x4 | 30x9 | 0.1, 2, 60, 60, 180, 60"},
    {"GB50123-2019", nullptr, "slow 5, 5, 10, 10, 15, 15, 30x3 | 15x9 | 0.1, 2, 60, 60, 180, 120"},
    {"GB50007-2011", nullptr, "slow M2"},
    {"JGJ79-2012", nullptr, "slow M2"},
    {"JGJ340-2015", nullptr, "slow M2"},
    {"DBJ/T15-60-2019", nullptr, "slow M24"},
    {"DB32/T3916-2020", nullptr, "slow M2"},
    {"JTG3223-2021(沉降稳定)", nullptr, "slow M14"},
    {"JTG3223-2021(沉降非稳定)", nullptr, "fast M15"},
};
// Position 7 in this mode is the rock foundation, which the other mode has at position 9.
const StandardEntry kVz6Pos7[] = {
    {"GB50007-2011", nullptr, "slow M18"},
    {"JGJ340-2015", nullptr, "slow 10x9 | 10x9 | 0.03, 2, 30, 30, 30, 60"},
    {"DBJ/T15-60-2019", nullptr, "slow 10x9 | 10x9 | 0.03, 3, 10, 30, 30, 40"},
    {"GB50021-2001", nullptr, "slow 1, 2, 2, 5, 10x5 | 1, 2, 2, 5, 10x5 | 0.01, 3, 10, 30, 30, 10"},
    {"JTS237-2017", nullptr, "slow 1, 2, 2, 5, 10x5 | 10x9 | 0.01, 3, 10, 30, 30, 10"},
    {"DB32/T3916-2020", nullptr, "slow M18"},
};
// Position 8 in this mode is the horizontal type. The first row has "m3" switched on, so the
// custom standard, being a copy of that row, offers it too, next to slow and fast.
const StandardEntry kVz6Pos8[] = {
    {"GB50007-2011", nullptr, "slow M4; m3 M3"},
    {"JGJ106-2014", nullptr, "slow M1; m3 M3"},
    {"DBJ/T15-60-2019慢速法", nullptr, "slow M10"},
    {"TB10218-2019", nullptr, "slow 5, 10, 15, 30x6 | 5, 10, 15, 30x6 | 0.1, 2, 60, 60, 180, 60; m3 M3"},
    {"JTG/T3512-2020(桩端砂类土)", nullptr, "slow 5, 10, 15x3, 30x4 | 15, 15, 30x7 | 0.1, 2, 60, 60, 180, 20"},
    {"JTG/T3512-2020(桩端黏质土)", nullptr, "slow 5, 10, 15x3, 30x4 | 15x4, 30x5 | 0.1, 2, 60, 60, 180, 20"},
    {"SJG09-2020慢速", nullptr, "slow 5, 10, 15x3, 30x4 | 15, 15, 30x7 | 0.1, 1, 60, 60, 180, 20"},
    {"DB32/T3916-2020慢速", nullptr, "slow M9"},
    {"JTS237-2017", nullptr, "m2 M5; m3 M3"},
    {"DLT 5024-2005", nullptr, "m2 M5; m3 M3"},
    {"JTG/T3512-2020", nullptr, "m3 M3"},
    {"DLT 5493-2014", nullptr, "m2 M5"},
    {"JTS 240-2020", nullptr, "m2 M5"},
};

// Points into the static tables above and owns nothing. `count` travels along because a pointer no
// longer knows the length of its table.
struct TypeEntry {
    int expType;
    const StandardEntry* standards;
    std::size_t count;
};

// Taking the array by reference lets the compiler deduce N, so a row added to a table is counted
// without further edits.
template <std::size_t N> constexpr TypeEntry Type(int expType, const StandardEntry (&list)[N]) {
    return {expType, list, N};
}

// Deep plate tests follow the same standards as shallow plate tests in both modes.
const TypeEntry kIntTypes[] = {
    Type(EXP_PILE_COMPRESSION, kIntPos0), Type(EXP_PILE_UPLIFT, kIntPos1),
    Type(EXP_BOLT_UPLIFT, kIntPos2),      Type(EXP_SELF_BALANCED, kIntPos3),
    Type(EXP_COMPOSITE_FOUNDATION, kIntPos4), Type(EXP_SHALLOW_PLATE, kIntPos5),
    Type(EXP_DEEP_PLATE, kIntPos5),       Type(EXP_INSITU_SOIL, kIntPos7),
    Type(EXP_INSITU_ROCK, kIntPos8),      Type(EXP_ROCK_FOUNDATION, kIntPos9),
    Type(EXP_HORIZONTAL, kIntPos10),
};
// The in-situ soil and in-situ rock types are absent here, so the types after deep plate sit two
// positions lower than in the other mode. A position is therefore meaningful only together with
// the mode it was taken in.
const TypeEntry kVz6Types[] = {
    Type(EXP_PILE_COMPRESSION, kVz6Pos0), Type(EXP_PILE_UPLIFT, kVz6Pos1),
    Type(EXP_BOLT_UPLIFT, kVz6Pos2),      Type(EXP_SELF_BALANCED, kVz6Pos3),
    Type(EXP_COMPOSITE_FOUNDATION, kVz6Pos4), Type(EXP_SHALLOW_PLATE, kVz6Pos5),
    Type(EXP_DEEP_PLATE, kVz6Pos5),       Type(EXP_ROCK_FOUNDATION, kVz6Pos7),
    Type(EXP_HORIZONTAL, kVz6Pos8),
};

// Removes spaces only; a tab or line break stays in the text.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

// Returns at least one part and keeps empty ones, each trimmed: "5, 10" gives "5" and "10", and
// "5," gives "5" and an empty text. The parsers below rely on this, as their part counts also
// notice a separator too many.
std::vector<std::string> Split(std::string_view s, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = s.find(sep, start);
        parts.push_back(Trim(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start)));
        if (p == std::string_view::npos)
            return parts;
        start = p + 1;
    }
}

// "5, 10, 15x3, 30x4" into nine minutes.
void ParseIntervals(const std::string& text, int32_t* out) {
    int n = 0;
    for (const std::string& item : Split(text, ',')) {
        std::size_t x = item.find('x');
        // atoi stops at the "x", so "15x3" yields 15 here and 3 from the text behind the "x". An
        // item without "x" counts once. "5, 10, 15x3, 30x4" thus fills 1 + 1 + 3 + 4 = 9 slots.
        int value = std::atoi(item.c_str());
        int times = x == std::string::npos ? 1 : std::atoi(item.c_str() + x + 1);
        for (int i = 0; i < times; ++i) {
            // Tested before each write, because `out` has room for exactly nine values.
            if (n >= 9)
                throw std::logic_error("catalogue: more than nine intervals in " + text);
            out[n++] = value;
        }
    }
    // A short list would leave the remaining slots with whatever the method held before, so it is
    // refused.
    if (n != 9)
        throw std::logic_error("catalogue: fewer than nine intervals in " + text);
}

// Fills one method from either form of a scheme text. The intervals and the stability values are
// written straight into `method`, so an exception can leave it partly filled.
void ParseScheme(const std::string& text, CExpLoadMethod& method) {
    if (text.size() > 1 && text[0] == 'M') {
        // Recurring schemes are numbered from 1 while the array starts at 0: "M7" reads
        // kRecurring[6]. Those texts start with a digit, so the call below goes one level deep and
        // ends. Adding a scheme means raising the limit 24 here together with the array size.
        int n = std::atoi(text.c_str() + 1);
        if (n < 1 || n > 24)
            throw std::logic_error("catalogue: no recurring scheme " + text);
        ParseScheme(kRecurring[n - 1], method);
        return;
    }
    std::vector<std::string> parts = Split(text, '|');
    if (parts.size() != 3)
        throw std::logic_error("catalogue: bad scheme " + text);
    ParseIntervals(parts[0], method.m_nLoadTime);
    ParseIntervals(parts[1], method.m_nUnloadTime);
    // The six values go to SetStability in the order they are written. For M7, "0.1, 2, 60, 15,
    // 60, 60", the limit is 0.1, the count 2, the window 60, the unload hold 15, and the last hold
    // and maintaining time are 60 each.
    std::vector<std::string> rule = Split(parts[2], ',');
    if (rule.size() != 6)
        throw std::logic_error("catalogue: bad stability rule " + parts[2]);
    SetStability(method, std::strtof(rule[0].c_str(), nullptr), std::atoi(rule[1].c_str()),
                 std::atoi(rule[2].c_str()), std::atoi(rule[3].c_str()), std::atoi(rule[4].c_str()),
                 std::atoi(rule[5].c_str()));
}

// Writes only the slots that the text names and leaves the others as they are, so the caller has
// to hand in an entry that was reset.
void ParseMethods(const char* methods, CExpGuiFan& entry) {
    for (const std::string& part : Split(methods, ';')) {
        std::size_t sp = part.find(' ');
        std::string kind = part.substr(0, sp);
        // When there is no space, find returns npos and npos + 1 wraps to 0, so substr stays valid
        // and the test below reports the text. An empty part, such as one left by a closing ";",
        // ends there too.
        std::string rest = Trim(part.substr(sp + 1));
        // These indexes have to agree with LOAD_METHOD_SLOW and LOAD_METHOD_FAST, by which
        // BuildType and ApplyCustomUpdate address the same array.
        int slot = kind == "slow" ? 0 : kind == "fast" ? 1 : kind == "m2" ? 2 : kind == "m3" ? 3 : -1;
        if (slot < 0 || sp == std::string::npos)
            throw std::logic_error(std::string("catalogue: bad method ") + part);
        bool on = true;
        // rfind with position 0 tests whether the text starts with "off ". The scheme behind it is
        // still parsed, so a switched-off method keeps usable values in its slot.
        if (rest.rfind("off ", 0) == 0) {
            on = false;
            rest = Trim(rest.substr(4));
        }
        entry.m_bMethod[slot] = on;
        ParseScheme(rest, entry.m_Method[slot]);
    }
}

CExp BuildType(int vz6Mode, const TypeEntry& type, const std::vector<std::string>& typeNames, bool english) {
    CExp exp;
    exp.m_nType = type.expType;
    // The names are indexed by test type and not by position in the list. A name list that is too
    // short leaves the name as the constructor set it.
    if (type.expType < static_cast<int>(typeNames.size()))
        exp.m_strName = typeNames[type.expType];
    CExpGuiFan entry;
    for (std::size_t i = 0; i < type.count; ++i) {
        const StandardEntry& s = type.standards[i];
        // The one entry object serves all rows. Without the reset, a fast scheme from one row,
        // such as M7 of JGJ106-2014, would stay in the next row, GB50007-2011, which names only a
        // slow one.
        entry.Reset();
        entry.m_nIndex = static_cast<int>(i);
        entry.m_strCode = (english && vz6Mode == 0 && s.english) ? s.english : s.code;
        ParseMethods(s.methods, entry);
        exp.m_GuiFanList.push_back(entry);
    }
    // The custom standard: a copy of the first entry offering both maintained-load methods.
    CExpGuiFan custom = exp.m_GuiFanList.front();
    // The custom standard comes right after the listed ones, so its index equals their number.
    // Taking front() above needs at least one row, which holds because a C++ array cannot be
    // empty.
    custom.m_nIndex = static_cast<int>(type.count);
    custom.m_strCode = (english && vz6Mode == 0) ? kCustomCodeEnglish : kCustomCode;
    custom.m_strTitle = custom.m_strCode;
    custom.m_bMethod[LOAD_METHOD_SLOW] = true;
    custom.m_bMethod[LOAD_METHOD_FAST] = true;
    // The first rows of these two types have a fast scheme of their own in mode 0, and the custom
    // standard keeps it. Elsewhere the fast slot gets the slow scheme, so that switching the
    // method on does not offer an unset or unrelated one.
    bool keepFast = vz6Mode == 0 && (type.expType == EXP_PILE_COMPRESSION || type.expType == EXP_SELF_BALANCED);
    if (!keepFast)
        custom.m_Method[LOAD_METHOD_FAST] = custom.m_Method[LOAD_METHOD_SLOW];
    exp.m_GuiFanList.push_back(custom);
    return exp;
}

// Any mode other than 0 selects the second set. `count` is set on both paths and gives the length
// of the returned array.
const TypeEntry* Types(int vz6Mode, std::size_t& count) {
    if (vz6Mode == 0) {
        count = std::size(kIntTypes);
        return kIntTypes;
    }
    count = std::size(kVz6Types);
    return kVz6Types;
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

} // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& StandardNameTable() {
    static const std::vector<std::string> names = {
        "GB50007-2011", "DBJ/T15-60-2019慢速法", "DBJ/T15-60-2019快速收敛", "JGJ79-2012", "GB50021-2001",
        "DG/TJ08-40-2010", "JT/T738-2009粗粒土", "JT/T738-2009细粒土", "", "JGJ/T403-2017", "JGJ106-2014", "",
        "SJG09-2020收敛", "DB13(J)148-2012收敛", "JGJ340-2015", "DLT5024-2005", "TB10106-2010",
        "DL/T5024-2020(0.25)", "DL/T5024-2020(0.10)", "DBJ/T45-031-2016快速", "GB50007-2011(150判稳)",
        "JGJ79-2012(150判稳)", "JGJ340-2015(150判稳)", "DBJ15-60-2008(岩石)", "DBJ15-60-2008(土层)",
        "TB10018-2018", "GB50025-2004", "JTS237-2017", "GB50330-2013验收", "GB50086-2015单循环验收",
        "CECS22:2005验收", "JGJ/T401-2017验收单循环", "TB10218-2019", "JGS237-2017", "JTS255-2002快速",
        "DBJ/T15-60-2019", "DBJ/T15-60-2019土层", "DBJ/T15-60-2019岩石", "GBT50783-2012", "GB/T50783-2012",
        "DB13(J)148-2012快速", "DGJ32/TJ142-2020岩石", "DGJ32/TJ142-2020土层", "JTG/T3512-2020(桩端砂类土)",
        "JTG/T3512-2020(桩端黏质土)", "DLT5368-2015直剪(5)", "DLT5368-2015直剪(10)", "DLT5368-2015直剪(15)",
        "DLT5368-2015剪切(5)", "DLT5368-2015剪切(10)", "DLT5368-2015剪切(15)", "DLT5368-2015蠕变",
        "DLT5368-2015岩体荷载", "SJG09-2020慢速", "TB10018-2018慢速", "DB32/T3916-2020快速", "JTS 240-2020慢速",
        "JTS 240-2020快速(60)", "JTS 240-2020快速(30)", "JTS 240-2020(碎石)", "JTS 240-2020(黏土)",
        "DB32/T3916-2020", "DB32/T3916-2020慢速", "JTG3223-2021(沉降稳定)", "JTG3223-2021(沉降非稳定)",
        "GBT50123-2019(沉降非稳定)", "GB50025-2018", "DLT 5493-2014", "DLT 5024-2005", "JTG/T3512-2020",
        "JTS 240-2020", "GB50123-2019",
    };
    return names;
}

// Has to equal the number of rows in kIntTypes and kVz6Types, which ExpTypeAt and BuildCatalogue
// take from the arrays themselves.
int TypeCount(int vz6Mode) { return vz6Mode == 0 ? 11 : 9; }

// Inverse of PositionOf within one mode. In mode 0 position 7 is in-situ soil, in the other it is
// the rock foundation; a position outside the list gives -1.
int ExpTypeAt(int vz6Mode, int position) {
    std::size_t count = 0;
    const TypeEntry* types = Types(vz6Mode, count);
    if (position < 0 || position >= static_cast<int>(count))
        return -1;
    return types[position].expType;
}

// Returns -1 for a type the mode does not offer, such as in-situ soil when vz6Mode is not 0, so
// the result has to be tested before it is used as an index.
int PositionOf(int vz6Mode, int expType) {
    std::size_t count = 0;
    const TypeEntry* types = Types(vz6Mode, count);
    for (std::size_t i = 0; i < count; ++i) {
        if (types[i].expType == expType)
            return static_cast<int>(i);
    }
    return -1;
}

// The types are added in table order, so an index into the result is the same position that
// ExpTypeAt and PositionOf use. The tables are parsed anew on each call and the caller owns the
// list; a change of language or mode needs a new one.
std::vector<CExp> BuildCatalogue(int vz6Mode, const std::vector<std::string>& typeNames, bool english) {
    std::size_t count = 0;
    const TypeEntry* types = Types(vz6Mode, count);
    std::vector<CExp> list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(BuildType(vz6Mode, types[i], typeNames, english));
    return list;
}

// `intervals` must have room for nine values.
void SetLoadIntervals(int32_t* intervals, int t1, int t2, int t3, int t4, int t5, int t6, int t7, int t8,
                      int t9) {
    const int values[9] = {t1, t2, t3, t4, t5, t6, t7, t8, t9};
    for (int i = 0; i < 9; ++i)
        intervals[i] = values[i];
}

// The one place that sets the stability values, shared by the table parser and ApplyCustomUpdate.
// Five of the arguments are plain integers, so the compiler does not notice when two are swapped.
void SetStability(CExpLoadMethod& method, float stopSubside, int decideTime, int decideShiJian,
                  int perUnloadTime, int lastTime, int maintainTime) {
    method.m_fStopSubside = stopSubside;
    method.m_nDecideTime = decideTime;
    method.m_nDecideShiJian = decideShiJian;
    method.m_nPerUnloadTime = perUnloadTime;
    method.m_nLastTime = lastTime;
    method.m_nMaintainTime = maintainTime;
}

// Translates in both directions: "下位移判稳" gives "Downward stability" and the other way round. An
// empty result means the code has no counterpart.
std::string OtherLanguageCode(const std::string& code) {
    if (code == kCustomCode)
        return kCustomCodeEnglish;
    if (code == kCustomCodeEnglish)
        return kCustomCode;
    // Searching the mode 0 tables is enough, since the other set has no English codes.
    for (const TypeEntry& type : kIntTypes) {
        for (std::size_t i = 0; i < type.count; ++i) {
            const StandardEntry& s = type.standards[i];
            if (!s.english)
                continue;
            if (code == s.code)
                return s.english;
            if (code == s.english)
                return s.code;
        }
    }
    return {};
}

// Looks for the code as given, then for its counterpart in the other language, so a code saved
// under one language is found in a list built under the other. In an English list
// "DBJ15-60-2008快速" is missed by the first pass and found as "DBJ15-60-2008 fast" by the second.
// The result is an index into m_GuiFanList, or -1.
int FindStandard(const CExp& exp, const std::string& code) {
    const auto& list = exp.m_GuiFanList;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].m_strCode == code)
            return static_cast<int>(i);
    }
    std::string other = OtherLanguageCode(code);
    if (other.empty())
        return -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].m_strCode == other)
            return static_cast<int>(i);
    }
    return -1;
}

bool IsCustomCode(const std::string& code) { return code == kCustomCode || code == kCustomCodeEnglish; }

// Copies the edited scheme into one method of the entry: slow when m_nFastLoad is 0, fast for any
// other value. The other methods, the on/off flags and the code stay as they are.
void ApplyCustomUpdate(CExpGuiFan& entry, const CDataSetDlg& scheme) {
    CExpLoadMethod& m = entry.m_Method[scheme.m_nFastLoad == 0 ? LOAD_METHOD_SLOW : LOAD_METHOD_FAST];
    for (int i = 0; i < 9; ++i) {
        m.m_nLoadTime[i] = scheme.m_nLoadTime[i];
        m.m_nUnloadTime[i] = scheme.m_nUnloadTime[i];
    }
    SetStability(m, scheme.m_fStopSubside, scheme.m_nDecideTime, scheme.m_nDecideShiJian,
                 scheme.m_nPerUnloadTime, scheme.m_nLastTime, scheme.m_nMaintainTime);
}

// Works on parts of the text, so suffixed forms such as "DBJ/T15-60-2019慢速法" count as well. The
// soil and rock variants of the 2019 code are excluded by their full text.
bool IsDBJ1560Code(const std::string& code) {
    if (Contains(code, "DBJ15-60-2008"))
        return true;
    return Contains(code, "DBJ/T15-60-2019") && code != "DBJ/T15-60-2019土层" && code != "DBJ/T15-60-2019岩石";
}

bool IsDBJ1560Standard(const std::vector<CExp>& list, int position, int standard) {
    // These positions are pile compression, pile uplift, composite foundation and the two plate
    // tests. They are the same in both modes, so no mode is needed here. Bolt tests at position 2
    // stay out even where their code contains DBJ15-60-2008.
    if (position != 0 && position != 1 && position != 4 && position != 5 && position != 6)
        return false;
    // The indexes are checked before use, so a position or standard outside the list, -1 included,
    // answers false.
    if (position >= static_cast<int>(list.size()))
        return false;
    const auto& standards = list[position].m_GuiFanList;
    if (standard < 0 || standard >= static_cast<int>(standards.size()))
        return false;
    return IsDBJ1560Code(standards[standard].m_strCode);
}

// The window is in the unit of the loading intervals, minutes, and is meant for ReadingsPerLevel.
// Codes are compared whole: for a plate test "GB50007-2011" gives 120, but "GB50007-2011(150判稳)"
// gives 0.
int ReadingWindow(int expType, const std::string& code) {
    switch (expType) {
    case EXP_PILE_COMPRESSION:
    case EXP_PILE_UPLIFT:
        return (code == "JGJ106-2014" || code == "GB50007-2011") ? 120 : 0;
    case EXP_BOLT_UPLIFT:
        return 20;
    case EXP_SELF_BALANCED:
        return 120;
    case EXP_COMPOSITE_FOUNDATION:
        return 60;
    case EXP_SHALLOW_PLATE:
    case EXP_DEEP_PLATE:
        if (code == "GB50007-2011")
            return 120;
        return code == "DBJ15-60-2008" ? 60 : 0;
    default:
        return 0;
    }
}

// Adds up loading intervals until the window is covered and returns one more than the number used,
// as n intervals have n + 1 end points. With M1 and a window of 120 the sums are 5, 15, 30, 45,
// 60, 90 and 120, so n is 7 and the result 8. If all nine intervals fall short of the window the
// result is 10.
int ReadingsPerLevel(int window, const int32_t schemeLoadTime[9], const CExpLoadMethod& slow) {
    const int32_t* intervals = slow.m_nLoadTime;
    // One positive value is enough for the caller's intervals to replace those of the slow method
    // as a whole; the two arrays are not mixed.
    for (int i = 0; i < 9; ++i) {
        if (schemeLoadTime[i] > 0) {
            intervals = schemeLoadTime;
            break;
        }
    }
    int sum = 0;
    int n = 0;
    while (n < 9) {
        sum += intervals[n++];
        // The test follows the addition, so at least one interval is counted: a window of 0 gives
        // n = 1 and a result of 2.
        if (sum >= window)
            break;
    }
    return n + 1;
}

} // namespace catalogue

#pragma once
// The standards catalogue: the standards and loading methods of every test type in the
// integer-load mode and the one-decimal (VZ6) mode, built in code, and the queries on it.
// The document owns the built lists; everything here is free of document state so that the
// record, the file readers and tests can use it.
#include "setup/exp.h"

#include <string>
#include <vector>

class CDataSetDlg;

namespace catalogue {

inline constexpr const char* kCustomCode = "自定义";
inline constexpr const char* kCustomCodeEnglish = "Custom";

// The 72 canonical standard codes in index order; entries 8 and 11 are empty.
const std::vector<std::string>& StandardNameTable();

// Number of type positions of a mode: 11 in the integer-load mode (0), 9 in the VZ6 mode (1).
int TypeCount(int vz6Mode);
// ExpType at a position of the mode's type list; -1 outside the list.
int ExpTypeAt(int vz6Mode, int position);
// Position of an ExpType in the mode's type list; -1 when the mode lacks the type.
int PositionOf(int vz6Mode, int expType);

// Builds the catalogue of a mode, one CExp per position. `typeNames` holds the current label
// text of every ExpType (index = ExpType, 11 texts); `english` picks the English codes of the
// integer-load mode and its "Custom" entry.
std::vector<CExp> BuildCatalogue(int vz6Mode, const std::vector<std::string>& typeNames, bool english);

// Stores nine minutes into one interval array of a method, first value first.
void SetLoadIntervals(int32_t* intervals, int t1, int t2, int t3, int t4, int t5, int t6, int t7, int t8,
                      int t9);
// Stores the stability limit and the five rule values into a method.
void SetStability(CExpLoadMethod& method, float stopSubside, int decideTime, int decideShiJian,
                  int perUnloadTime, int lastTime, int maintainTime);

// The same standard's code in the other interface language (the integer-load mode names a few
// standards differently in English); empty when the code reads the same in both.
std::string OtherLanguageCode(const std::string& code);
// Index of the first standard of `exp` whose code is `code`; when none is, the first whose code
// is the other language's text of `code`; -1 when neither exists.
int FindStandard(const CExp& exp, const std::string& code);
// True for the custom standard's code in either language.
bool IsCustomCode(const std::string& code);

// Custom update: copies the scheme's intervals and stability rule into method 0 (slow scheme)
// or method 1 (fast scheme) of `entry`. Flags stay as they are.
void ApplyCustomUpdate(CExpGuiFan& entry, const CDataSetDlg& scheme);

// The DBJ15-60 rule on a code: contains "DBJ15-60-2008", or contains "DBJ/T15-60-2019" and is
// neither its soil nor its rock variant.
bool IsDBJ1560Code(const std::string& code);
// The DBJ15-60 predicate of a test: the type at `position` is compression, uplift, composite
// or plate, and standard `standard` of it exists and passes IsDBJ1560Code.
bool IsDBJ1560Standard(const std::vector<CExp>& list, int position, int standard);

// Reading window in minutes for a test type (ExpType; -1 for an unknown type) and the chosen
// standard's code; 0 when the pair gives no window.
int ReadingWindow(int expType, const std::string& code);
// Readings per level for a window: the scheme's nine loading intervals when one of them is
// above 0, otherwise the slow method's; intervals are added until their sum reaches the
// window (or all nine are added) and the count is one more than the intervals added.
int ReadingsPerLevel(int window, const int32_t schemeLoadTime[9], const CExpLoadMethod& slow);

} // namespace catalogue

#pragma once
// Number texts and settings that the spreadsheet table writers share.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"
#include "record/mathoperation.h"

#include <string>

namespace excel_detail {

inline bool English() {
    return GetInterfaceLanguage() == 1;
}

// Loads shown per plate area in a kPa test; a plate area below 0.01 m² counts as 0.01 so the
// loads stay finite.
inline float LoadDivisor(const CQEL_VZIVDoc& doc) {
    if (doc.m_InitSetDlg.m_nKp == 0)
        return 1.0f;
    const float area = doc.m_InitSetDlg.m_fBoardArea;
    return area < 0.01f ? 0.01f : area;
}

inline std::string LoadText(float load, float divisor, int decimals) {
    const float value = static_cast<float>(load / divisor + 0.000005);
    return FormatFloat(value, decimals);
}

// "%.2f" (or "%.3f") of a displacement or oil pressure with the writers' small lift.
// A value that rounds to zero reads without a sign, as in the view.
inline std::string DispText(float value, int decimals = 2) {
    std::string text = decimals == 3 ? platform::text::Format("%.3f", value + 0.000052)
                                     : platform::text::Format("%.2f", value + 0.000052);
    DropNegativeZero(text);
    return text;
}

// An oil pressure as DispText writes it; empty where the test has none (NO_READING).
inline std::string PressureText(float value) {
    return IsNoReading(value) ? std::string() : DispText(value);
}

inline std::string IntText(int value) {
    return std::to_string(value);
}

// The last 8 characters of a time text (its time of day), or the whole text when shorter.
inline std::string TimeOfDay(const std::string& text) {
    return text.size() > 8 ? text.substr(text.size() - 8) : text;
}

inline bool SelfBalancedByName(const CQEL_VZIVDoc& doc) {
    return doc.m_InitSetDlg.m_strComboExpType == g_strExpSelfBalanced;
}

} // namespace excel_detail

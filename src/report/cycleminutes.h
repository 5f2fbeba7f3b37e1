#pragma once
// The interval of a cycle of a horizontal multi-cycle test, as both reports write it in their
// cycle detail tables: the minutes the cycle adds to its level by the readings' times.
#include "record/recordtypes.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace report_detail {

// Seconds of the day of a reading's time ("HH:MM:SS" at the end of the text); -1 when the text
// carries none.
inline int SecondsOfDay(std::string_view t) {
    if (t.size() < 8)
        return -1;
    t = t.substr(t.size() - 8);
    auto two = [&](std::size_t at) {
        const char a = t[at], b = t[at + 1];
        return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
    };
    const int h = two(0), m = two(3), s = two(6);
    if (h < 0 || m < 0 || s < 0 || t[2] != ':' || t[5] != ':' || h > 23 || m > 59 || s > 59)
        return -1;
    return h * 3600 + m * 60 + s;
}

// For each row that ends a loading hold, the minutes of its cycle: from the last reading of the
// cycle before it in the same level (from the level's first reading for the level's first
// cycle) to the last reading of the unloading hold that follows it (to its own reading when none
// follows), to the nearest minute; a level's cycles add up to the span of its readings. A level
// starts where the control load rises more than 1.0 above the level's; holds change where it
// moves more than 0.1. Every other row, and a span whose times cannot be read, gives 0.
inline std::vector<int> CycleMinutes(const RowVector& rows) {
    const int n = static_cast<int>(rows.size());
    std::vector<int> minutes(static_cast<std::size_t>(n), 0);
    if (n == 0)
        return minutes;
    float level = rows[0].m_fControlLoad;
    int levelFirst = 0, previousEnd = -1;
    auto load = [&](int i) { return rows[static_cast<std::size_t>(i)].m_fControlLoad; };
    for (int i = 0; i < n; ++i) {
        if (load(i) - level > 1.0f) {
            level = load(i);
            levelFirst = i;
            previousEnd = -1;
        }
        const bool holdEnd = i == n - 1 || std::fabs(load(i + 1) - load(i)) > 0.1f;
        if (!holdEnd || load(i) <= 0.1f)
            continue;
        int end = i;
        if (i + 1 < n && load(i + 1) <= 0.1f) {
            end = i + 1;
            while (end + 1 < n && std::fabs(load(end + 1) - load(end)) <= 0.1f)
                ++end;
        }
        const int from = previousEnd >= 0 ? previousEnd : levelFirst;
        const int a = SecondsOfDay(rows[static_cast<std::size_t>(from)].m_strTime.view());
        const int b = SecondsOfDay(rows[static_cast<std::size_t>(end)].m_strTime.view());
        if (a >= 0 && b >= 0) {
            int span = b - a;
            if (span < 0)
                span += 24 * 3600; // past midnight
            minutes[static_cast<std::size_t>(i)] = (span + 30) / 60;
        }
        previousEnd = end;
    }
    return minutes;
}

} // namespace report_detail

#pragma once
// The whole-kN loads a test applies for the levels of its loading scheme. A scheme level may be
// fractional (a maximum of 1005 kN in levels of 100.5 kN); the load sent to the box is whole.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

namespace loadlevels {

// The whole kN a scheme level is applied at: the nearest, a half to the even kN, as the scheme's
// whole-number text shows the level.
inline int LevelTarget(float load) {
    return int(std::nearbyint(double(load)));
}

// Whether `target` is the whole kN of one of the scheme's `levels` (up to their first empty entry).
inline bool IsLevel(int target, std::span<const float> levels) {
    for (float v : levels) {
        if (v < 0.0f)
            return false;
        if (LevelTarget(v) == target)
            return true;
    }
    return false;
}

// The scheme's first level above `target` (its whole kN, the maximum's whole kN at most), from
// `levels` up to their first empty (negative) entry; none when no level lies above `target`.
inline std::optional<int> LevelAbove(int target, std::span<const float> levels, float maxLoad) {
    for (float v : levels) {
        if (v < 0.0f)
            break;
        const int t = LevelTarget(v);
        if (t > target)
            return std::min(t, int(maxLoad));
    }
    return std::nullopt;
}

// The loads of the unloading steps from `level`, the level the loading ended at: `steps` equal
// steps of level / steps (whole kN, truncated) down from it, the last exactly 0. 0 steps:
// straight to 0.
inline std::vector<int> UnloadSteps(int level, int steps) {
    if (steps <= 0)
        return {0};
    std::vector<int> out;
    const int s = level / steps;
    for (int k = 1; k < steps; ++k)
        out.push_back(level - k * s);
    out.push_back(0);
    return out;
}

} // namespace loadlevels

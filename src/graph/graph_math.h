#pragma once
// Arithmetic of the curve geometry: every coordinate is computed in floating point and truncated
// toward zero; a division by zero or a result that is not finite gives 0, so that no pixel is
// ever computed from a non-finite value.
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace graphmath {

// The least size, in pixels at 96 dots per inch, that a picture too small for its scale labels
// draws them at: 6 pt, about the least size the report's tables shrink their texts to.
constexpr int kLeastScaleFontPixels = 8;

// The room an axis title keeps to the scale labels and the axis arrows beside it, for text lines
// `h` high: a quarter of a line.
inline int TitleGap(int h) {
    return std::max(2, h / 4);
}

// The text of an axis tick at `value` on an axis whose labelled ticks are `step` apart: the value
// with as many decimals as it needs (none for 6, one for 1.2, two for 0.25; at most three), so
// that each label reads the value of its own tick.
inline std::string TickLabel(double value, double step) {
    const double tolerance = std::max(std::fabs(step) * 1e-3, 1e-9);
    int decimals = 0;
    for (double scale = 1; decimals < 3; ++decimals, scale *= 10)
        if (std::fabs(std::round(value * scale) / scale - value) <= tolerance)
            break;
    char buf[64];
    // (as "%.*f" writes it: the conversion is exact in both)
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value + 0.0, std::chars_format::fixed, decimals);
    std::string text = error == std::errc() ? std::string(buf, end) : std::string();
    if (error != std::errc()) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value + 0.0); // no "-0"
        text = buf;
    }
    if (text == "-0" || text.find_first_not_of("-0.") == std::string::npos)
        text = decimals == 0 ? "0" : text.substr(text[0] == '-' ? 1 : 0);
    return text;
}

inline int Trunc(double v) {
    return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(v) : 0;
}

inline double Div(double a, double b) {
    if (b == 0.0)
        return 0.0;
    const double r = a / b;
    return std::isfinite(r) ? r : 0.0;
}

// Decimal logarithm of a single-precision value; 0 for 0 and below.
inline double Lg(double v) {
    return v > 0 ? std::log10(static_cast<double>(static_cast<float>(v))) : 0.0;
}

// Which labels of an axis are written, from their extents [x0, x1] left to right: the last one
// always, the first unless it comes nearer than `gap` to the last, and each one between when it
// keeps `gap` from the label written before it and from the last. Written labels never touch, so
// that two numbers never read as one.
inline std::vector<bool> ThinAxisLabels(const std::vector<std::pair<int, int>>& spans, int gap) {
    std::vector<bool> drawn(spans.size(), false);
    if (spans.empty())
        return drawn;
    const std::size_t last = spans.size() - 1;
    drawn[last] = true;
    int prevEnd = 0;
    bool any = false;
    for (std::size_t i = 0; i < last; ++i) {
        if (any && spans[i].first < prevEnd + gap)
            continue;
        if (spans[i].second > spans[last].first - gap)
            continue;
        drawn[i] = true;
        prevEnd = spans[i].second;
        any = true;
    }
    return drawn;
}

// Which labels of an axis whose ticks are listed in order are written, from their extents
// [x0, x1] left to right: those of every k-th tick from the first, with the least k at which no
// two written labels come nearer than `gap`, and the last one always (the regular one before it
// left out where it would crowd the last). A reader finds the scale's step from any two
// neighbours.
inline std::vector<bool> EvenAxisLabels(const std::vector<std::pair<int, int>>& spans, int gap) {
    std::vector<bool> drawn(spans.size(), false);
    if (spans.empty())
        return drawn;
    const std::size_t last = spans.size() - 1;
    drawn[last] = true;
    for (std::size_t k = 1; k <= last; ++k) {
        std::vector<std::size_t> chosen;
        for (std::size_t i = 0; i < last; i += k)
            chosen.push_back(i);
        if (!chosen.empty() && spans[chosen.back()].second + gap > spans[last].first)
            chosen.pop_back();
        chosen.push_back(last);
        bool apart = true;
        for (std::size_t j = 1; j < chosen.size() && apart; ++j)
            apart = spans[chosen[j]].first >= spans[chosen[j - 1]].second + gap;
        if (chosen.size() < 2)
            break; // the first crowds the last at every step
        if (!apart)
            continue;
        for (std::size_t i : chosen)
            drawn[i] = true;
        return drawn;
    }
    // No step keeps two labels apart (ticks out of order, as a released preload's load of 0
    // after the first level's): the labels ThinAxisLabels keeps.
    return ThinAxisLabels(spans, gap);
}

// Whether the labels an axis writes of its `count` ticks leave the scale unreadable: fewer than
// three where there are three. (Every k-th tick labelled, the first and the last among them, reads;
// a smaller font for a shorter step would be harder to read than the step.)
inline bool AxisLabelsShort(std::size_t count, const std::vector<bool>& drawn) {
    const auto written = static_cast<std::size_t>(std::count(drawn.begin(), drawn.end(), true));
    return written < std::min<std::size_t>(count, 3);
}

// Which labels of a vertical scale are written, each centred on its tick at centres[i] and h high:
// walked from the zero line outward on each side of it (ticks at `zero` and beyond it downward,
// and above it upward), the zero line's label and the outermost label of each side are kept and
// one between is left out where it would run into the one written before it or into the
// outermost. A short pane then shows fewer values instead of numbers written over each other.
inline std::vector<bool> ThinScaleLabels(const std::vector<int>& centres, int h, int zero) {
    std::vector<bool> drawn(centres.size(), true);
    for (int side : {1, -1}) {
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < centres.size(); ++i)
            if ((centres[i] - zero) * side >= 0)
                order.push_back(i);
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return (centres[a] - zero) * side < (centres[b] - zero) * side;
        });
        if (order.size() < 3)
            continue;
        // distance from the zero line of each label's near and far edge
        auto near = [&](std::size_t k) { return (centres[order[k]] - zero) * side - h / 2; };
        const std::size_t last = order.size() - 1;
        int prevFar = near(0) + h;
        for (std::size_t k = 1; k < last; ++k) {
            if (near(k) < prevFar || near(k) + h > near(last)) {
                drawn[order[k]] = false;
                continue;
            }
            prevFar = near(k) + h;
        }
    }
    return drawn;
}

// Decimals for the labels of evenly spaced ticks: the fewest from `fewest` up to `fewest + 3`
// that write every value exactly (0.0025 as 0.0025, not 0.003), `fewest + 3` when none does, so
// that each label reads its own tick's value (a third of 0.004 as 0.001333, not 0.001).
inline int TickDecimals(const std::vector<double>& values, int fewest) {
    for (int d = fewest; d <= fewest + 3; ++d) {
        const double unit = std::pow(10.0, d);
        bool exact = true;
        for (double v : values)
            if (std::fabs(v * unit - std::round(v * unit)) > 1e-6 * std::max(1.0, std::fabs(v * unit)))
                exact = false;
        if (exact)
            return d;
    }
    return fewest + 3;
}

// Whether the segment a-b meets the rectangle (its inside or its edge).
inline bool SegmentMeetsRect(QPointF a, QPointF b, const QRectF& r) {
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

} // namespace graphmath

// Value-to-pixel mappings of the logarithmic, time and ratio axes.
#include "graph/graph.h"
#include "graph/graph_math.h"

#include <algorithm>
#include <cmath>

using graphmath::Div;
using graphmath::Lg;
using graphmath::Trunc;

// A quotient of 1 or less lands on the left edge: zero and below have no logarithm, and the
// negative logarithm of a fraction is clamped. With m_fXMax 1000 and an axis of 300 pixels, a
// quotient of 100 lies 2 * 300 / 3 = 200 pixels in.
int CGraph::MapLogLoadX(const GraphRect& rc, float fLoad) const {
    const double q = Div(fLoad, m_fLoadDivisor);
    if (q <= 0.0)
        return rc.left;
    return std::max(rc.left, Trunc(rc.left + Div(Lg(q) * m_nAxisLenX, Lg(m_fXMax))));
}

int CGraph::MapTimeX(const GraphRect& rc, float fMinutes) const {
    return Trunc(rc.left + Div(static_cast<double>(fMinutes) * m_nAxisLenX, m_fXMax));
}

// The left edge stands for 10^m_fLgXMin minutes, and earlier times are clamped to it.
int CGraph::MapLogTimeX(const GraphRect& rc, float fMinutes) const {
    if (fMinutes <= 0.0f)
        return rc.left;
    const double g = m_fLgXMin;
    return std::max(rc.left, Trunc(rc.left + Div((Lg(fMinutes) - g) * m_nAxisLenX, Lg(m_fXMax) - g)));
}

int CGraph::LogDispDecades() const {
    return std::max(1, static_cast<int>(Lg(m_fYMax))) - std::min(0, m_nLgYLow);
}

int CGraph::MapLogDispY(const GraphRect& rc, float fDisp, bool bUpward) const {
    // Distance in pixels from the low end of the axis. With m_nLgYLow -2, m_fYMax 100 and 400
    // pixels, a value of 1 lies 2 * 400 / 4 = 200 pixels along. OnLogAxes rejects zero, which
    // would otherwise land where 1 does.
    const double e = Div((Lg(std::fabs(fDisp)) - std::min(0, m_nLgYLow)) * m_nAxisLenY, LogDispDecades());
    if (m_nDirection == 2) {
        const int mid = rc.top + rc.Height() / 2;
        return Trunc(bUpward ? mid - e / 2 : mid + e / 2);
    }
    if (m_nDirection == 1)
        return Trunc(rc.bottom - e);
    return Trunc(rc.top + e);
}

bool CGraph::OnLogAxes(float fLoad, float fDisp) const {
    if (!(Div(fLoad, m_fLoadDivisor) > 0.0) || fDisp == NO_READING)
        return false;
    // (the float of a power of ten below 1 may lie a little above it)
    return std::fabs(fDisp) >= std::pow(10.0, std::min(0, m_nLgYLow)) * (1.0 - 1e-6);
}

int CGraph::LowestLogDispDecade(const std::vector<Dot_Struct>& first,
                                const std::vector<Dot_Struct>* second) const {
    // Readings are taken to 0.01 mm: a decade below that would hold nothing but noise.
    constexpr int kLowest = -2;
    // Starting at 1 keeps the result at 0 or below; a smallest reading of 0.05 gives floor(-1.3) =
    // -2.
    double smallest = 1.0;
    for (const std::vector<Dot_Struct>* series : {&first, second})
        if (series)
            for (const Dot_Struct& d : *series) {
                const double s = std::fabs(d.y);
                if (d.y != NO_READING && Div(d.x, m_fLoadDivisor) > 0.0 && s > 0.0 && s < smallest)
                    smallest = s;
            }
    return std::clamp(static_cast<int>(std::floor(Lg(smallest) + 1e-9)), kLowest, 0);
}

int CGraph::MapRatioY(const GraphRect& rc, float fRatio) const {
    // In a reversed view the line of m_fYMin lies one axis length above the bottom edge.
    const int base = IsReversedView() ? rc.bottom - m_nAxisLenY : rc.bottom;
    return Trunc(base - Div((static_cast<double>(fRatio) - m_fYMin) * m_nAxisLenY, m_fYSpan));
}

// The H-t-Y0 form of the Q-s slot for cyclic horizontal tests: displacement against the
// cumulative time of the levels, with the load groups (cycles) marked in a band above the chart.
#include "graph/graph_cyclic.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <QPainter>
#include <cmath>
#include <cstdio>
#include <limits>

using graphmath::Div;
using graphmath::Trunc;

CyclicAxis BuildCyclicAxis(const std::vector<Ztable_Struct>& z, std::size_t nLevels) {
    CyclicAxis a;
    const std::size_t n = std::min(nLevels, z.size());
    double minutes = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        minutes += z[i].m_nLevelMinutes;
    a.byLevel = n > 0 && minutes <= 0.0;
    float cur = 0.0f;
    double open = 0.0;
    bool bOpenIsGroup = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (z[i].m_fLoad - cur > 0.1f) {
            cur = z[i].m_fLoad;
            if (i > 0) {
                a.entries.push_back(open);
                a.isGroup.push_back(bOpenIsGroup);
            }
            open = 0.0;
            bOpenIsGroup = true;
        }
        open += a.Span(z[i].m_nLevelMinutes);
        a.total += a.Span(z[i].m_nLevelMinutes);
        a.levelEntry.push_back(static_cast<int>(a.entries.size()));
        a.groupLoad.push_back(cur);
    }
    a.entries.push_back(open);
    a.isGroup.push_back(bOpenIsGroup || a.entries.size() == 1);
    return a;
}

void CGraph::DrawCyclicCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, GraphRect rc) {
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    const bool bRev = IsReversedView();
    const int N = std::max(1, m_nDivisions * 5);
    m_nAxisLenX = rc.Width() - 40;
    m_nAxisLenY = static_cast<int>(static_cast<float>(rc.Height() - 40) * 0.8f);
    while (m_nAxisLenY % N != 0)
        ++m_nAxisLenY;
    const int ystep = m_nAxisLenY / N;
    std::vector<Ztable_Struct> z;
    if (m_pRecord) {
        auto lock = m_pRecord->Lock();
        z = m_pRecord->m_vZtable;
    }
    const CyclicAxis axis = BuildCyclicAxis(z, m_QsSeries.size());
    const double pxPerMin = Div(m_nAxisLenX, axis.total);
    const int band = rc.top + 40;

    // Axes, the band above the chart and the group boundaries.
    const QPen saved = dc.pen();
    dc.setPen(m_penCurve);
    SelectStylePen(dc, 0);
    dc.drawLine(rc.left, band, rc.right - 10, band);
    DrawArrow(dc, 1, rc.right - 10, band);
    dc.drawLine(rc.left, band, rc.left, rc.bottom);
    DrawArrow(dc, 3, rc.left, rc.bottom);
    dc.drawLine(rc.left, rc.top, rc.right - 10, rc.top);
    std::vector<double> before{0.0};
    for (double e : axis.entries)
        before.push_back(before.back() + e);
    for (double m : before) {
        const int xk = Trunc(rc.left + m * pxPerMin);
        dc.drawLine(xk, rc.top, xk, band);
    }
    SelectStyleFont(dc, 0);
    const int h = dc.fontMetrics().height();
    // The axis titles stand right of the plot, as those of the other charts do: the frame drawn
    // around the plot (5 short of its right) would otherwise run through them.
    DrawTextAt(dc, rc.right, rc.top + 1, "t(h)");
    {
        // The group boundaries in hours, each once: levels without minutes all start at 0 h, so
        // then the origin alone is labelled. One decimal, or as many (up to three) as keep
        // boundaries of different minutes apart; a label that would touch the one before it is
        // left out.
        std::vector<double> minutes;
        for (double m : before) {
            if (axis.byLevel && m > 0.0)
                break;
            if (minutes.empty() || m > minutes.back())
                minutes.push_back(m);
        }
        auto distinct = [&](int d) {
            const double unit = std::pow(10.0, d);
            for (std::size_t k = 1; k < minutes.size(); ++k)
                if (std::llround(minutes[k] / 60.0 * unit) == std::llround(minutes[k - 1] / 60.0 * unit))
                    return false;
            return true;
        };
        int decimals = 1;
        while (decimals < 3 && !distinct(decimals))
            ++decimals;
        const int gap = MeasureText(dc, "0").width();
        int prevEnd = std::numeric_limits<int>::min() / 2;
        for (double m : minutes) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.*f", decimals, m / 60.0);
            const int x = Trunc(rc.left + m * pxPerMin);
            if (x < prevEnd + gap)
                continue;
            DrawTextAt(dc, x, rc.top - h, buf);
            prevEnd = x + MeasureText(dc, buf).width();
        }
    }
    // The cycle sign and the load of every group.
    const int dec = pDoc->IsVZ6Mode() ? 1 : 0;
    const int W = m_nArrowWidth, L = m_nArrowLength;
    const int y3 = rc.top + Trunc(3 * sx), y18 = rc.top + Trunc(18 * sx), l = Trunc(L * sx);
    float prevLoad = 0.0f;
    std::size_t search = 0;
    int loadEnd = std::numeric_limits<int>::min() / 2;
    const int loadGap = MeasureText(dc, "0").width() / 2 + 1;
    SelectStylePen(dc, 0);
    for (std::size_t g = 0; g < axis.entries.size(); ++g) {
        if (!axis.isGroup[g])
            continue;
        const int xm = Trunc(rc.left + (before[g] + axis.entries[g] / 2) * pxPerMin);
        dc.drawLine(xm - 1, y3, xm - 1, y18);
        dc.drawLine(xm + 1, y3, xm + 1, y18);
        dc.drawLine(xm - 1, y18, xm - 1 - W, y18 - l);
        dc.drawLine(xm + 1, y3, xm + 1 + W, y3 + l);
        for (std::size_t j = search; j < z.size(); ++j)
            if (z[j].m_fLoad > prevLoad + 1.0f) {
                prevLoad = z[j].m_fLoad;
                search = j + 1;
                break;
            }
        // A group too short for its load beside the one before it keeps its sign only.
        const std::string text = FormatFloat(prevLoad, dec);
        const int w = MeasureText(dc, text).width();
        if (xm - w / 2 < loadEnd + loadGap)
            continue;
        DrawTextAt(dc, xm - w / 2, y18, text);
        loadEnd = xm - w / 2 + w;
    }
    // Displacement ticks and labels below the band.
    const float span = LabelSpan();
    auto tickValue = [&](int i) { return bRev ? -m_fYMin - (N - i) * span / N : i * span / N + m_fYMin; };
    std::vector<double> tickValues;
    for (int i = 0; i <= N; i += 5)
        tickValues.push_back(tickValue(i));
    const int tickDecimals = graphmath::TickDecimals(tickValues, 2);
    for (int i = 0; i <= N; ++i) {
        const int y = band + i * ystep;
        dc.drawLine(rc.left, y, rc.left - Trunc((i % 5 == 0 ? 5 : 3) * sx), y);
        if (i % 5 != 0)
            continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", tickDecimals, tickValue(i) + 0.0);
        const QSize size = MeasureText(dc, buf);
        DrawTextAt(dc, rc.left - Trunc(5 * sx) - size.width(), y - size.height() / 2, buf);
    }
    dc.setPen(saved);
    DrawTextAt(dc, rc.left, rc.bottom + 2, "Y₀(mm)");
    DrawTextAt(dc, rc.right, band + Trunc(1 * sx), "H(kN)");

    // The curve: the end of each level on the time axis, in the loading pen throughout.
    // It starts at its first reading: no line runs to it from the axis, whose corner need not
    // be a displacement of 0.
    const int base = bRev ? band + m_nAxisLenY : band;
    QPoint prev;
    bool started = false;
    double t = 0.0;
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
    for (std::size_t i = 0; i < m_QsSeries.size() && i < z.size(); ++i) {
        t += axis.Span(z[i].m_nLevelMinutes);
        dc.setPen(m_penCurve);
        SelectStylePen(dc, 1);
        if (bSingle && m_QsSeries[i].y == NO_READING)
            continue;
        const QPoint pt(Trunc(rc.left + t * pxPerMin),
                        Trunc(base + Div((m_QsSeries[i].y - m_fYMin) * m_nAxisLenY, m_fYSpan)));
        m_ptCurrent = pt;
        if (started)
            dc.drawLine(prev, pt);
        prev = pt;
        started = true;
        DrawPointMarker(dc, dc.pen(), pt.x(), pt.y());
    }
    DrawMarks(dc, rc, false);
}

// The equivalent Q-s renderer of self-balanced tests, always drawn downward.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "record/mathoperation.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {
int Trunc(double v) {
    return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(v) : 0;
}
double Div(double a, double b) {
    if (b == 0.0)
        return 0.0;
    const double r = a / b;
    return std::isfinite(r) ? r : 0.0;
}
} // namespace

void CGraph::DrawEquivalentLoadTicks(QPainter& dc, GraphRect rc) {
    DrawGridLines(dc, rc);
    SelectStyleFont(dc, 0);
    CQEL_VZIVDoc* pDoc = GetDocument();
    const int dec = pDoc && pDoc->IsVZ6Mode() ? 1 : 0;
    const double d = pDoc && pDoc->m_InitSetDlg.m_nKp != 0 ? m_fLoadDivisor : 1.0;
    // A label keeps a digit's width from its neighbours: every level's load, or every second
    // (third, ...) one, and the last (the greatest load) always.
    const int gap = MeasureText(dc, "0").width();
    std::vector<int> ticks;
    std::vector<std::string> texts;
    std::vector<std::pair<int, int>> spans;
    for (std::size_t i = 0; i < m_EquivalentSeries.size(); ++i) {
        if (i > 0 && m_EquivalentSeries[i].x < m_EquivalentSeries[i - 1].x)
            break;
        const float Q = m_EquivalentSeries[i].x;
        const std::string text = FormatFloat(static_cast<float>(Div(Q, d)), dec);
        const int tickX = rc.left + Trunc(Div(Div(m_nAxisLenX * static_cast<double>(Q), d), m_fXMax));
        const int w = MeasureText(dc, text).width();
        // the axis title starts at the plot's right edge: the last label ends a digit short of it
        const int x = std::min(tickX - 10, rc.right - gap - w);
        ticks.push_back(tickX);
        texts.push_back(text);
        spans.emplace_back(x, x + w);
    }
    const std::vector<bool> drawn = graphmath::EvenAxisLabels(spans, gap);
    if (graphmath::AxisLabelsShort(spans.size(), drawn))
        m_bScaleLabelsShort = true;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        dc.drawLine(ticks[i], rc.top, ticks[i], rc.top - (drawn[i] ? 6 : 3));
        if (drawn[i])
            DrawTextAt(dc, spans[i].first, rc.top - 25, texts[i]);
    }
}

void CGraph::DrawEquivalentQsCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* /*pParent*/, bool /*bBoth*/,
                                   bool /*bDBJ*/, GraphRect rc) {
    if (!pDoc)
        return;
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    // Always downward: the direction mode and the reversed view are not consulted.
    const int direction = m_nDirection;
    m_nDirection = 0;
    const int ystep = SetupScales(rc, 1);
    const QPen saved = dc.pen();
    SelectStylePen(dc, 0);
    DrawAxisLines(dc, rc);
    const int N = m_nDivisions * 5;
    SelectStyleFont(dc, 0);
    for (int i = 0; i <= N; ++i) {
        const int y = rc.top + i * ystep;
        const bool bLabel = i % 5 == 0;
        dc.drawLine(rc.left, y, rc.left - Trunc((bLabel ? 5 : 3) * sx), y);
        if (!bLabel)
            continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", N > 0 ? i * LabelSpan() / N + 0.0 : 0.0);
        const QSize size = MeasureText(dc, buf);
        DrawTextAt(dc, rc.left - Trunc(5 * sx) - size.width(), y - size.height() / 2, buf);
    }
    dc.setPen(saved);
    DrawTextAt(dc, rc.left, rc.bottom + Trunc(2 * sx), "s(mm)");
    DrawEquivalentLoadTicks(dc, rc);
    const int h = dc.fontMetrics().height();
    DrawTextAt(dc, rc.right, rc.top - h / 2, pDoc->m_InitSetDlg.m_nKp != 0 ? "p(kPa)" : "Q(kN)");
    // The curve starts at its first point: no line to it from the origin.
    QPoint prev;
    const std::vector<Dot_Struct>& S = m_EquivalentSeries;
    for (std::size_t i = 0; i < S.size(); ++i) {
        int pen = 1;
        if (i > 0 && S[i].x - S[i - 1].x < 0.1f) {
            pen = 2;
            if (m_LevelSeries.size() > 2 && i == 1 && S.size() > 2 && S[1].x - S[2].x < 0.1f)
                pen = 1;
        }
        dc.setPen(m_penCurve);
        SelectStylePen(dc, pen);
        const QPoint pt(MapLoadX(rc, S[i].x),
                        rc.top + Trunc(Div((S[i].y - m_fYMin) * m_nAxisLenY, m_fYSpan)));
        if (i > 0)
            dc.drawLine(prev, pt);
        prev = pt;
        m_ptCurrent = pt;
        DrawPointMarker(dc, dc.pen(), pt.x(), pt.y());
    }
    m_nDirection = direction;
}

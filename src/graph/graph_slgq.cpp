// The s-lgQ renderer: settlement against the logarithm of the load for the loading branch
// (s-lgQ, s-lgp, delta-lgU and the two-sided form), and the linear H-dY0/dH chart of horizontal
// tests with its Hcr and Hu marks.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <utility>

using graphmath::Div;
using graphmath::Trunc;

void CGraph::DrawTwoPartTitle(QPainter& dc, int x, int y, bool bUp, bool bEndAt) {
    const bool en = graphapp::IsEnglish();
    const char* word = bUp ? (en ? "up" : "上") : (en ? "down" : "下");
    const int h = dc.fontMetrics().height();
    const int w = MeasureText(dc, "s").width() + MeasureText(dc, word).width() + MeasureText(dc, "(mm)").width();
    if (bEndAt)
        x -= w;
    // the level labels of a time chart keep clear of it
    const int nSlot = GetSlot();
    if (nSlot == IDC_CURVE_SLGT || nSlot == IDC_CURVE_ST)
        m_TimeChartTexts.emplace_back(x, y, w, h + h / 3);
    DrawTextAt(dc, x, y, "s");
    x += MeasureText(dc, "s").width();
    DrawTextAt(dc, x, y + h / 3, word);
    x += MeasureText(dc, word).width();
    DrawTextAt(dc, x, y, "(mm)");
}

int CGraph::TitleClearOfScaleY(QPainter& dc, const GraphRect& rc, int y, int height, bool bLower) const {
    const int h = dc.fontMetrics().height();
    const int mid = rc.top + rc.Height() / 2;
    if (bLower) {
        // A quarter line under the scale's last label and under the tip of the axis's arrow (at
        // the plot's bottom), so that the title reads apart from both; in a pane too short for
        // that, as far down as the pane lets it stand.
        const int label = mid + m_nAxisLenY / 2 - h / 2 + h;
        const int gap = graphmath::TitleGap(h);
        const int top = std::max({y, rc.bottom + gap, label + gap});
        if (m_bToDC)
            return top;
        return std::max(std::max(y, label + 1), std::min(top, m_rcClient.bottom - height - gap));
    }
    return std::min(y, mid - m_nAxisLenY / 2 - h / 2 - 1 - height);
}

int CGraph::LowerTitleX(QPainter& dc, const GraphRect& rc, const std::string& text) {
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    return rc.left - Trunc(5 * sx) - MeasureText(dc, text).width();
}

void CGraph::TwoWayHalves(CQEL_VZIVDoc* pDoc, bool* pDown, bool* pUp) const {
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
    *pDown = *pUp = true;
    if (!bSingle || !pDoc)
        return;
    if (pDoc->m_InitSetDlg.m_nExpType == 3) {
        const int dir = pDoc->m_SensorSetDlg.m_nDirection[m_nSensor];
        *pDown = dir == 1;
        *pUp = dir == 0;
    } else {
        const char code = m_pRecord ? m_pRecord->m_cChannelCode[m_nSensor] : '0';
        *pDown = code != '3';
        *pUp = code == '3';
    }
}

bool CGraph::IsBoltStandard4(CQEL_VZIVDoc* pDoc, int nType) {
    return pDoc && nType == 2 && pDoc->m_DataSetDlg.m_nStandard == 4;
}

void CGraph::DrawSlgQCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* /*pParent*/, bool bBoth, bool /*bDBJ*/,
                           GraphRect rc) {
    if (!pDoc || IsBoltStandard4(pDoc, pDoc->m_InitSetDlg.m_nExpType))
        return;
    if (pDoc->IsHorizontalTest()) {
        DrawRatioCurve(dc, pDoc, rc);
        return;
    }
    if (m_LevelSeries.empty())
        return;
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
    const bool bDouble = m_nDirection == 2;
    const int ystep = SetupScales(rc, bDouble ? 2 : 1);
    DrawYAxisFrame(dc, rc, ystep, "%.2f", m_nDirection == 1);
    SelectStyleFont(dc, 0);
    const int h = dc.fontMetrics().height();
    const int mid = rc.top + rc.Height() / 2;
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;

    // A curve is its readings: it starts at its first point, with no line to it from the axis,
    // and a reading without load, which a logarithmic axis cannot place, is not drawn.
    auto drawSeries = [&](const std::vector<Dot_Struct>& series, bool bUpward, bool bSkipZero) {
        QPoint prev;
        bool started = false;
        for (const Dot_Struct& d : series) {
            dc.setPen(m_penCurve);
            SelectStylePen(dc, 1);
            if (bSkipZero && d.y > -0.00001f && d.y < 0.00001f)
                continue;
            if (bSingle && d.y == NO_READING)
                continue; // a gauge without a value: the line goes on from the last drawn point
            if (!(Div(d.x, m_fLoadDivisor) > 0.0))
                continue;
            const QPoint pt(MapLogLoadX(rc, d.x), MapDispY(rc, d.y, bUpward));
            m_ptCurrent = pt;
            if (started)
                dc.drawLine(prev, pt);
            prev = pt;
            started = true;
            DrawPointMarker(dc, dc.pen(), pt.x(), pt.y());
        }
    };

    if (m_nDirection == 1) {
        DrawTextAt(dc, rc.left, rc.top - h, "δ(mm)");
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTextAt(dc, rc.right, rc.bottom - h / 2, kpa ? "lgU(kPa)" : "lgU(kN)");
        drawSeries(m_LevelSeries, true, false);
        return;
    }
    if (bDouble) {
        DrawTwoPartTitle(dc, rc.left - Trunc(5 * sx), TitleClearOfScaleY(dc, rc, rc.bottom, h * 4 / 3, true), false,
                         true);
        DrawTwoPartTitle(dc, rc.left, rc.top - h * 4 / 3 - graphmath::TitleGap(h), true);
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTextAt(dc, rc.right, mid - h / 2, kpa ? "lgp(kPa)" : "lgQ(kN)");
        bool bDown = true, bUp = true;
        TwoWayHalves(pDoc, &bDown, &bUp);
        if (bDown)
            drawSeries(m_LevelSeries, false, false);
        if (bUp && bBoth && m_pRecord) {
            std::vector<Dot_Struct> second;
            {
                auto lock = m_pRecord->Lock();
                second = bSingle ? m_LevelSeries : m_pRecord->m_Group2LevelDots;
            }
            if (second.size() > m_LevelSeries.size())
                second.resize(m_LevelSeries.size());
            drawSeries(second, true, true);
        }
        return;
    }
    DrawTextAt(dc, rc.left, rc.bottom + Trunc(2 * sx), "s(mm)");
    DrawLogAxis(dc, rc);
    SelectStyleFont(dc, 0);
    DrawTextAt(dc, rc.right, rc.top - h / 2, kpa ? "lgp(kPa)" : "lgQ(kN)");
    drawSeries(m_LevelSeries, false, false);
}

std::vector<std::string> CGraph::RatioScaleLabels() const {
    const int nTicks = 2 * std::max(1, m_nSlgQDivisions);
    const bool bRev = IsReversedView();
    const float span = m_fYMax - m_fYMin;
    auto tickValue = [&](int i) {
        return bRev ? -m_fYMin - (nTicks - i) * span / nTicks : i * span / nTicks + m_fYMin;
    };
    std::vector<double> tickValues;
    for (int i = 0; i <= nTicks; i += 2)
        tickValues.push_back(tickValue(i));
    const int tickDecimals = graphmath::TickDecimals(tickValues, 3);
    std::vector<std::string> labels;
    for (int i = 0; i <= nTicks; i += 2) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", tickDecimals, tickValue(i) + 0.0);
        labels.emplace_back(buf);
    }
    return labels;
}

void CGraph::DrawRatioCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, GraphRect rc) {
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
    const bool bRev = IsReversedView();
    // Scale lengths: the width as it is, the height raised to whole tick pairs.
    const int nTicks = 2 * std::max(1, m_nSlgQDivisions);
    m_nAxisLenX = static_cast<int>(static_cast<float>(rc.Width()) * m_fXAxisFraction);
    m_nAxisLenY = static_cast<int>(static_cast<float>(rc.Height()) * m_fYAxisFraction);
    while (m_nAxisLenY % nTicks != 0)
        ++m_nAxisLenY;
    const int ystep = m_nAxisLenY / nTicks;
    const QPen saved = dc.pen();
    SelectStylePen(dc, 0);
    dc.drawLine(rc.left, rc.bottom, rc.left, rc.top);
    dc.drawLine(rc.left, rc.bottom, rc.right - 10, rc.bottom);
    DrawArrow(dc, 1, rc.right - 10, rc.bottom);
    DrawArrow(dc, 2, rc.left, rc.top);
    const std::vector<std::string> scale = RatioScaleLabels();
    for (int i = 0; i <= nTicks; ++i) {
        const int y = rc.bottom - i * ystep;
        dc.drawLine(rc.left, y, rc.left - Trunc((i % 2 ? 3 : 5) * sx), y);
        if (i % 2 || static_cast<std::size_t>(i / 2) >= scale.size())
            continue;
        const std::string& text = scale[static_cast<std::size_t>(i / 2)];
        SelectStyleFont(dc, 0);
        const QSize size = MeasureText(dc, text);
        DrawTextAt(dc, rc.left - Trunc(5 * sx) - size.width(), y - size.height() / 2, text);
    }
    SelectStyleFont(dc, 0);
    const int h = dc.fontMetrics().height();
    DrawTextAt(dc, rc.left, rc.top - h, "ΔY₀/ΔH(mm/kN)");

    // Load ticks at every ratio point.
    const int dec = pDoc->IsVZ6Mode() ? 1 : 0;
    struct Label {
        int x, x0, x1;
        std::string text;
    };
    std::vector<Label> labels;
    for (const Dot_Struct& d : m_IncrementSeries) {
        const int x = MapLoadX(rc, d.x);
        dc.drawLine(x, rc.bottom, x, rc.bottom + 5);
        const std::string text = FormatFloat(static_cast<float>(Div(d.x, m_fLoadDivisor)), dec);
        const int w = MeasureText(dc, text).width();
        labels.push_back({x, x - w / 2, x - w / 2 + w, text});
    }
    // Every point's load, or every second (third, ...) one where they would crowd each other.
    std::vector<std::pair<int, int>> spans;
    for (const Label& l : labels)
        spans.emplace_back(l.x0, l.x1);
    const std::vector<bool> drawn = graphmath::EvenAxisLabels(spans, 10);
    if (graphmath::AxisLabelsShort(spans.size(), drawn))
        m_bScaleLabelsShort = true;
    for (std::size_t k = 0; k < labels.size(); ++k)
        if (drawn[k])
            DrawTextAt(dc, labels[k].x0, rc.bottom + Trunc(6 * sx), labels[k].text);
    DrawTextAt(dc, rc.right, rc.bottom - h / 2, kpa ? "H(kPa)" : "H(kN)");

    // The curve with the loading pen, from its first ratio on: no line to it from the origin.
    QPoint prev;
    bool started = false;
    for (std::size_t k = 0; k < m_IncrementSeries.size(); ++k) {
        const Dot_Struct& d = m_IncrementSeries[k];
        if (k == 0 && d.x < 0.001f)
            continue;
        dc.setPen(m_penCurve);
        SelectStylePen(dc, 1);
        const QPoint pt(MapLoadX(rc, d.x), MapRatioY(rc, d.y));
        m_ptCurrent = pt;
        if (started)
            dc.drawLine(prev, pt);
        prev = pt;
        started = true;
        DrawPointMarker(dc, dc.pen(), pt.x(), pt.y());
    }

    // Hcr and Hu: a line down to the load axis and the label above the mark.
    for (std::size_t j = 0; j < m_Marks.size(); ++j) {
        const Mark_Struct& m = m_Marks[j];
        const int x = MapLoadX(rc, m.fLoad);
        const int y = MapRatioY(rc, m.fDisp);
        const QPen keep = dc.pen();
        SelectStylePen(dc, 4);
        dc.drawLine(x, y, x, bRev ? rc.bottom - m_nAxisLenY : rc.bottom);
        dc.setPen(keep);
        SelectStyleFont(dc, 0);
        const char* text = j % 2 == 0 ? "Hcr" : "Hu";
        const QSize size = MeasureText(dc, text);
        DrawTextAt(dc, x - size.width() / 2, y - size.height() - 10, text);
    }
    (void)saved;
}

// The s-lgt and s-t renderers: settlement against the nominal minutes of each reading within its
// level, one polyline per level with the level's load at its end, on a logarithmic (s-lgt) or a
// linear (s-t) time axis.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <QPainter>
#include <cstdint>
#include <unordered_set>

using graphmath::Div;
using graphmath::Trunc;

void CGraph::DrawReadingLevels(QPainter& dc, CQEL_VZIVDoc* pDoc, const std::vector<Dot_Struct>& series,
                               bool bDBJ, const std::function<int(float)>& mapX,
                               const std::function<int(float)>& mapY) {
    // The control load of each reading row labels the level's last point.
    std::vector<float> loads;
    if (m_pRecord) {
        auto lock = m_pRecord->Lock();
        loads.reserve(m_pRecord->m_vData.size());
        for (const Data_Struct& row : m_pRecord->m_vData)
            loads.push_back(row.m_fControlLoad);
    }
    const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
    const int dec = pDoc->IsVZ6Mode() ? 1 : 0;
    const std::string unit = kpa ? "(kPa)" : "(kN)";
    // A gauge without a value (shown alone) has no point: the line goes on past it.
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
    struct Pt {
        std::size_t row;
        float t;
        QPoint p;
    };
    std::vector<Pt> pts;
    pts.reserve(series.size());
    for (std::size_t k = 0; k < series.size(); ++k)
        if (!(bSingle && series[k].y == NO_READING))
            pts.push_back({k, series[k].x, QPoint(mapX(series[k].x), mapY(series[k].y))});
    auto loadingPen = [&] {
        dc.setPen(m_penCurve);
        SelectStylePen(dc, 1);
    };
    // On a raster image a segment or marker identical to one already drawn here changes no pixel
    // when the pen is opaque and the markers are hollow or filled in the pen's colour: long
    // records draw many such repeats (every level at the same nominal minutes), so they are
    // drawn once.
    loadingPen();
    const QColor penColour = dc.pen().color();
    const QBrush keptBrush = dc.brush();
    SelectStyleBrush(dc, 0);
    const bool bFilled = dc.brush().style() != Qt::NoBrush;
    const QColor fill = dc.brush().color();
    dc.setBrush(keptBrush);
    const bool bSkipRepeats = dc.device() && dc.device()->devType() == QInternal::Image &&
                              !dc.testRenderHint(QPainter::Antialiasing) && penColour.alpha() == 255 &&
                              (!bFilled || fill.rgb() == penColour.rgb());
    std::unordered_set<std::uint64_t> drawnSegments, drawnMarkers;
    // One pen (the loading pen) and one font (the scale font) serve every line, marker and label
    // of the levels; they are selected once.
    SelectStyleFont(dc, 0);
    auto key16 = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)); };
    auto fits = [](QPoint p) { return p.x() > -32768 && p.x() < 32768 && p.y() > -32768 && p.y() < 32768; };
    auto firstTime = [&](std::unordered_set<std::uint64_t>& set, QPoint a, QPoint b) {
        if (!bSkipRepeats || !fits(a) || !fits(b))
            return true;
        return set.insert(key16(a.x()) << 48 | key16(a.y()) << 32 | key16(b.x()) << 16 | key16(b.y())).second;
    };
    auto marker = [&](QPoint p) {
        if (firstTime(drawnMarkers, p, p))
            DrawPointMarker(dc, dc.pen(), p.x(), p.y());
    };
    // Labels are single lines placed by their top-left corner: written at the baseline the
    // text layout would give them (top + ascent), without laying each one out.
    const int ascent = dc.fontMetrics().ascent();
    // On raster images each label text is laid out once and kept (same glyphs, same pixels).
    if (bSkipRepeats && (m_strLabelFontKey != dc.font().key() || m_LabelTexts.size() > 100000)) {
        m_LabelTexts.clear();
        m_strLabelFontKey = dc.font().key();
    }
    auto label = [&](const Pt& p) {
        const float load = p.row < loads.size() ? loads[p.row] : 0.0f;
        const QPen pen = dc.pen();
        dc.setPen(m_crText);
        const QString text =
            QString::fromStdString(FormatFloat(static_cast<float>(Div(load, m_fLoadDivisor)), dec) + unit);
        if (bSkipRepeats) {
            auto it = m_LabelTexts.find(text);
            if (it == m_LabelTexts.end()) {
                QStaticText laid(text);
                laid.setTextFormat(Qt::PlainText);
                laid.prepare(QTransform(), dc.font());
                it = m_LabelTexts.emplace(text, laid).first;
            }
            dc.drawStaticText(QPoint(p.p.x() + 10, p.p.y() - 7), it->second);
        } else {
            dc.drawText(QPoint(p.p.x() + 10, p.p.y() - 7 + ascent), text);
        }
        dc.setPen(pen);
    };
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const Pt& a = pts[k];
        m_ptCurrent = a.p;
        if (k + 1 == pts.size()) {
            if (a.t > 0.01f) {
                marker(a.p);
                label(a);
            }
            break;
        }
        const Pt& b = pts[k + 1];
        const bool bSegment = bDBJ ? (b.t - a.t > 0.01f && a.t > 0.01f) : (a.t > 0.01f && b.t > 0.01f);
        if (bSegment) {
            m_ptNext = b.p;
            if (firstTime(drawnSegments, a.p, b.p))
                dc.drawLine(a.p, b.p);
            marker(a.p);
        } else if (a.t > 0.01f) {
            marker(a.p);
            label(a);
        }
    }
}

void CGraph::DrawSlgtCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* /*pParent*/, bool bBoth, bool bDBJ,
                           GraphRect rc) {
    if (!pDoc || IsBoltStandard4(pDoc, pDoc->m_InitSetDlg.m_nExpType) || m_TimeSeries.empty())
        return;
    const bool bDouble = m_nDirection == 2;
    const int ystep = SetupScales(rc, bDouble ? 2 : 1);
    DrawYAxisFrame(dc, rc, ystep, "%.2f", true, true);
    SelectStyleFont(dc, 0);
    const int h = dc.fontMetrics().height();
    const int mid = rc.top + rc.Height() / 2;
    auto mapX = [&](float t) { return MapLogTimeX(rc, t); };
    if (m_nDirection == 1) {
        DrawTextAt(dc, rc.left, rc.top - h, "δ(mm)");
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTextAt(dc, rc.right, rc.bottom - h / 2, "lgt(min)");
        DrawReadingLevels(dc, pDoc, m_TimeSeries, bDBJ, mapX, [&](float s) { return MapDispY(rc, s, true); });
        return;
    }
    if (bDouble) {
        DrawTwoPartTitle(dc, rc.left, rc.bottom, false);
        DrawTwoPartTitle(dc, rc.left, rc.top - h * 4 / 3, true);
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTextAt(dc, rc.right, mid - h / 2, "lgt(min)");
        // The two-sided chart keeps its halves in a reversed view too and takes no DBJ rule.
        bool bDown = true, bUp = true;
        TwoWayHalves(pDoc, &bDown, &bUp);
        const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
        if (bDown)
            DrawReadingLevels(dc, pDoc, m_TimeSeries, false, mapX,
                              [&](float s) { return MapDispY(rc, s, false); });
        if (bUp && bBoth)
            DrawReadingLevels(dc, pDoc, bSingle ? m_TimeSeries : m_TimeSeries2, false, mapX,
                              [&](float s) { return MapDispY(rc, s, true); });
        return;
    }
    DrawTextAt(dc, rc.left, rc.bottom + 2, pDoc->IsHorizontalTest() ? "Y₀(mm)" : "s(mm)");
    DrawLogAxis(dc, rc);
    SelectStyleFont(dc, 0);
    DrawTextAt(dc, rc.right, rc.top - h / 2, "lgt(min)");
    DrawReadingLevels(dc, pDoc, m_TimeSeries, bDBJ, mapX, [&](float s) { return MapDispY(rc, s, false); });
}

void CGraph::DrawStCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* /*pParent*/, bool bBoth, bool bDBJ,
                         GraphRect rc) {
    const CGraphViewLink* view = GetViewLink();
    if (!pDoc || (view && IsBoltStandard4(pDoc, view->GetViewTestType())) || m_TimeSeries.empty())
        return;
    const bool bDouble = m_nDirection == 2;
    const int ystep = SetupScales(rc, bDouble ? 2 : 1);
    DrawYAxisFrame(dc, rc, ystep, "%.2f", true, true);
    SelectStyleFont(dc, 0);
    const int h = dc.fontMetrics().height();
    const int mid = rc.top + rc.Height() / 2;
    auto mapX = [&](float t) { return MapTimeX(rc, t); };
    const std::string title = "t(min)";
    if (m_nDirection == 1) {
        DrawTextAt(dc, rc.left, rc.top - h, "δ(mm)");
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTextAt(dc, rc.right, rc.bottom - h / 2, title);
        DrawReadingLevels(dc, pDoc, m_TimeSeries, bDBJ, mapX, [&](float s) { return MapDispY(rc, s, true); });
        return;
    }
    if (bDouble) {
        DrawTextAt(dc, rc.left, rc.bottom + 2, "s(mm)");
        DrawTextAt(dc, rc.left - MeasureText(dc, "s(mm)").width(), rc.top - h, "s(mm)");
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTextAt(dc, rc.right, mid - h / 2, title);
        bool bDown = true, bUp = true;
        TwoWayHalves(pDoc, &bDown, &bUp);
        const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
        // In a reversed view both groups lie on the downward scale from the reversed base.
        const bool bRev = IsReversedView();
        auto mapY = [&](bool bUpward) {
            return [&, bUpward](float s) {
                if (bRev)
                    return Trunc(rc.top + m_nAxisLenY + Div((s - m_fYMin) * m_nAxisLenY, m_fYSpan));
                return MapDispY(rc, s, bUpward);
            };
        };
        if (bDown)
            DrawReadingLevels(dc, pDoc, m_TimeSeries, false, mapX, mapY(false));
        if (bUp && bBoth)
            DrawReadingLevels(dc, pDoc, bSingle ? m_TimeSeries : m_TimeSeries2, false, mapX, mapY(true));
        return;
    }
    DrawTextAt(dc, rc.left, rc.bottom + 2, pDoc->IsHorizontalTest() ? "Y₀(mm)" : "s(mm)");
    DrawLogAxis(dc, rc);
    SelectStyleFont(dc, 0);
    DrawTextAt(dc, rc.right, rc.top - h / 2, title);
    DrawReadingLevels(dc, pDoc, m_TimeSeries, bDBJ, mapX, [&](float s) { return MapDispY(rc, s, false); });
}

// The s-lgt and s-t renderers: settlement against the nominal minutes of each reading within its
// level, one polyline per level with the level's load at its end, on a logarithmic (s-lgt) or a
// linear (s-t) time axis.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "graph/graph_reduce.h"
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <QPainter>
#include <QStaticText>
#include <mutex>

using graphmath::Div;
using graphmath::Trunc;

namespace {
bool g_bReducePaths = true;
} // namespace

void CGraph::SetPathReduction(bool bOn) {
    g_bReducePaths = bOn;
}

void CGraph::DrawReadingLevels(QPainter& dc, CQEL_VZIVDoc* pDoc, const std::vector<Dot_Struct>& series,
                               bool bDBJ, const std::function<int(float)>& mapX,
                               const std::function<int(float)>& mapY) {
    const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
    const int dec = pDoc->IsVZ6Mode() ? 1 : 0;
    const std::string unit = kpa ? "(kPa)" : "(kN)";
    // A gauge without a value (shown alone) has no point: the line goes on past it.
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;

    // One pen (the loading pen) and one font (the scale font) serve every line, marker and label
    // of the levels; they are selected once.
    dc.setPen(m_penCurve);
    SelectStylePen(dc, 1);
    const QPen pen = dc.pen();
    const QBrush keptBrush = dc.brush();
    SelectStyleBrush(dc, 0);
    const QBrush markerBrush = dc.brush();
    dc.setBrush(keptBrush);
    SelectStyleFont(dc, 0);
    const int r = GetMarkerRadius();

    // When lines and markers are all of the pen's one opaque colour (hollow markers, or filled in
    // that colour), the order in which they are drawn between two labels changes no pixel: the
    // lines of a level are then reduced per pixel column and drawn together, and each marker is
    // drawn once per pixel. Otherwise every segment and marker is drawn in reading order.
    const bool bBatch = g_bReducePaths && graphdraw::CanReduce(dc) &&
                        (markerBrush.style() == Qt::NoBrush ||
                         (markerBrush.style() == Qt::SolidPattern && markerBrush.color().rgba() == pen.color().rgba()));
    std::vector<QPoint> path;
    std::vector<QLine> lines;
    std::vector<QPoint> markers;
    graphdraw::PixelSet marked(bBatch && dc.device() ? QRect(0, 0, dc.device()->width(), dc.device()->height())
                                                     : QRect());
    auto endPath = [&] {
        if (path.size() >= 2)
            graphdraw::AppendReducedPath(path.data(), path.size(), lines);
        path.clear();
    };
    const QRect markerRect(-r, -r, 2 * r, 2 * r);
    auto drawMarker = [&](QPoint p) { dc.drawEllipse(markerRect.translated(p)); };
    dc.setBrush(markerBrush);
    graphdraw::MarkerStamp stamp(dc, markerRect);
    dc.setBrush(keptBrush);
    auto flush = [&] {
        endPath();
        if (!lines.empty())
            dc.drawLines(lines.data(), static_cast<int>(lines.size()));
        if (!markers.empty()) {
            dc.setBrush(markerBrush);
            for (QPoint p : markers)
                stamp.Draw(dc, p);
            dc.setBrush(keptBrush);
        }
        lines.clear();
        markers.clear();
        marked.Clear();
    };
    auto segment = [&](QPoint a, QPoint b) {
        if (!bBatch) {
            dc.drawLine(a, b);
            return;
        }
        if (path.empty() || path.back() != a) {
            endPath();
            path.push_back(a);
        }
        path.push_back(b);
    };
    auto marker = [&](QPoint p) {
        if (!bBatch) {
            dc.setBrush(markerBrush);
            drawMarker(p);
            dc.setBrush(keptBrush);
        } else if (marked.Insert(p)) {
            markers.push_back(p);
        }
    };

    // Labels are single lines placed by their top-left corner: written at the baseline the text
    // layout would give them (top + ascent). On raster images each text is laid out once and kept
    // while the font stays (same glyphs, same pixels).
    const bool bLaidOut = dc.device() && dc.device()->devType() == QInternal::Image;
    if (bLaidOut && (m_strLabelFontKey != dc.font().key() || m_LabelTexts.size() > 100000)) {
        m_LabelTexts.clear();
        m_strLabelFontKey = dc.font().key();
    }
    const int ascent = dc.fontMetrics().ascent();
    // The control load of each reading row labels the level's last point.
    auto lock = m_pRecord ? m_pRecord->Lock() : std::unique_lock<std::recursive_mutex>();
    const CTestData* rec = m_pRecord;
    auto label = [&](std::size_t row, QPoint p) {
        flush();
        const float load = rec && row < rec->m_vData.size() ? rec->m_vData[row].m_fControlLoad : 0.0f;
        const QString text =
            QString::fromStdString(FormatFloat(static_cast<float>(Div(load, m_fLoadDivisor)), dec) + unit);
        dc.setPen(m_crText);
        if (bLaidOut) {
            auto it = m_LabelTexts.find(text);
            if (it == m_LabelTexts.end()) {
                QStaticText laid(text);
                laid.setTextFormat(Qt::PlainText);
                laid.prepare(QTransform(), dc.font());
                it = m_LabelTexts.emplace(text, laid).first;
            }
            dc.drawStaticText(QPoint(p.x() + 10, p.y() - 7), it->second);
        } else {
            dc.drawText(QPoint(p.x() + 10, p.y() - 7 + ascent), text);
        }
        dc.setPen(pen);
    };

    // Only points at a minute above 0.01 are ever drawn (as a segment's start, a marker or a level
    // end), so only those are visited and mapped; the point after one (a gauge's missing values
    // passed over) decides whether a segment goes on from it.
    auto kept = [&](std::size_t k) { return !(bSingle && series[k].y == NO_READING); };
    auto at = [&](std::size_t k) { return QPoint(mapX(series[k].x), mapY(series[k].y)); };
    std::size_t mapped = static_cast<std::size_t>(-1);
    QPoint mappedPt;
    for (std::size_t a = 0; a < series.size(); ++a) {
        const float ta = series[a].x;
        if (!(ta > 0.01f) || !kept(a))
            continue;
        const QPoint pa = a == mapped ? mappedPt : at(a);
        m_ptCurrent = pa;
        std::size_t b = a + 1;
        while (b < series.size() && !kept(b))
            ++b;
        if (b == series.size()) {
            marker(pa);
            label(a, pa);
            break;
        }
        const float tb = series[b].x;
        const bool bSegment = bDBJ ? tb - ta > 0.01f : tb > 0.01f;
        if (bSegment) {
            mapped = b;
            mappedPt = at(b);
            m_ptNext = mappedPt;
            segment(pa, mappedPt);
            marker(pa);
        } else {
            marker(pa);
            label(a, pa);
        }
    }
    flush();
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

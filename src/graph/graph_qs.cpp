// The frame shared by the renderers (scales, mappings, displacement axis, level series) and the
// Q-s renderer in its p-s, H-Y0, U-delta and two-sided forms.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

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

int CGraph::XAxisLength(int width) const {
    int len = static_cast<int>(static_cast<float>(width) * m_fXAxisFraction);
    const int nx = m_nDecades > 0 ? m_nDecades : 1;
    while (len % nx != 0)
        ++len;
    // nor past the x axis's arrow in a narrow one
    if (len > width - 10 && width - 10 >= nx)
        len = (width - 10) / nx * nx;
    return len;
}

int CGraph::SetupScales(const GraphRect& rc, int k) {
    m_nAxisLenX = XAxisLength(rc.Width());
    m_nAxisLenY = static_cast<int>(static_cast<float>(rc.Height()) * m_fYAxisFraction);
    const int ny = std::max(1, m_nDivisions * 5 * k);
    while (m_nAxisLenY % ny != 0)
        ++m_nAxisLenY;
    // In a short pane the scale raised to whole ticks can run past the plot (the two-sided
    // chart's ticks come fifty at a time), its end points onto the titles beyond it: it then takes
    // the whole ticks that fit in the plot.
    if (m_nAxisLenY > rc.Height() && rc.Height() >= ny)
        m_nAxisLenY = rc.Height() / ny * ny;
    return m_nAxisLenY / ny;
}

int CGraph::MapLoadX(const GraphRect& rc, float fLoad) const {
    return Trunc(rc.left + Div(Div(fLoad, m_fLoadDivisor) * m_nAxisLenX, m_fXMax));
}

CGraph::DispYMapping CGraph::DispYMappingOf(const GraphRect& rc, bool bUpward) const {
    const bool bRev = m_nDirection != 2 && IsReversedView();
    int base = 0;
    if (m_nDirection == 1)
        base = bRev ? rc.bottom - m_nAxisLenY : rc.bottom;
    else if (m_nDirection != 2)
        base = bRev ? rc.top + m_nAxisLenY : rc.top;
    return {m_fYMin, m_fYSpan, m_nAxisLenY, m_nDirection, rc.top + rc.Height() / 2, base, bUpward};
}

inline int CGraph::DispYMapping::operator()(float fDisp) const {
    const double d = fDisp - yMin;
    if (direction == 2) {
        const double off = Div(d * axisLenY, 2.0 * ySpan);
        return Trunc(upward ? mid - off : mid + off);
    }
    const double off = Div(d * axisLenY, ySpan);
    return Trunc(direction == 1 ? base - off : base + off);
}

int CGraph::MapDispY(const GraphRect& rc, float fDisp, bool bUpward) const {
    return DispYMappingOf(rc, bUpward)(fDisp);
}

void CGraph::DrawAxisLines(QPainter& dc, const GraphRect& rc) {
    const int mid = rc.top + rc.Height() / 2;
    const int L = rc.left;
    if (m_nDirection == 1) {
        dc.drawLine(L, rc.bottom, L, rc.top);
        dc.drawLine(L, rc.bottom, rc.right - 10, rc.bottom);
        DrawArrow(dc, 1, rc.right - 10, rc.bottom);
        DrawArrow(dc, 2, L, rc.top);
    } else if (m_nDirection == 2) {
        dc.drawLine(L, rc.top, L, rc.bottom);
        dc.drawLine(L, mid, rc.right - 10, mid);
        DrawArrow(dc, 1, rc.right - 10, mid);
        DrawArrow(dc, 2, L, rc.top);
        DrawArrow(dc, 3, L, rc.bottom);
    } else {
        dc.drawLine(L, rc.top, L, rc.bottom);
        dc.drawLine(L, rc.top, rc.right - 10, rc.top);
        DrawArrow(dc, 1, rc.right - 10, rc.top);
        DrawArrow(dc, 3, L, rc.bottom);
    }
}

float CGraph::LabelSpan() const {
    const float extent = m_fYMax - m_fYMin;
    return std::fabs(extent) < 0.001f && m_fYSpan >= 0.001f ? m_fYSpan : extent;
}

void CGraph::DrawYAxisFrame(QPainter& dc, const GraphRect& rc, int ystep, const char* format, bool bFixedGap,
                            bool bMaxOnly) {
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    const QPen saved = dc.pen();
    SelectStylePen(dc, 0);
    DrawAxisLines(dc, rc);
    const int mid = rc.top + rc.Height() / 2;
    const int L = rc.left;
    const int N = m_nDivisions * 5;
    const bool bRev = IsReversedView();
    const float span = LabelSpan();
    const bool bNoExtent = span != m_fYMax - m_fYMin;
    const float labelMax = bNoExtent ? span : m_fYMax;
    // Labels stand at every fifth tick.
    const double labelStep = N > 0 ? 5.0 * (m_nDirection == 2 && bMaxOnly ? labelMax : span) / N : 0.0;
    const bool bTimeChart = GetSlot() == IDC_CURVE_SLGT || GetSlot() == IDC_CURVE_ST;
    // The ticks are drawn first, then the labels (at every fifth tick).
    std::vector<std::pair<int, double>> labels;
    // A solid pen draws the ticks together (each its own line, as drawn one by one); a dashed
    // pen's pattern would run on from one line to the next, so each is drawn alone.
    const bool bTogether = dc.pen().style() == Qt::SolidLine;
    std::vector<QLine> ticks;
    auto tickAt = [&](int y, int i, bool bLabel, double value) {
        const int len = (i % 5 == 0) ? Trunc(5 * sx) : Trunc(3 * sx);
        if (bTogether)
            ticks.emplace_back(L, y, L - len, y);
        else
            dc.drawLine(L, y, L - len, y);
        if (bLabel && i % 5 == 0)
            labels.emplace_back(y, value);
    };
    // The texts of the last labels are kept (the same values give the same texts).
    std::size_t nLabel = 0;
    auto labelAt = [&](int y, double value) {
        if (nLabel >= m_YLabelTexts.size())
            m_YLabelTexts.resize(nLabel + 1);
        YLabelText& kept = m_YLabelTexts[nLabel++];
        const std::string fmt = format ? format : "";
        if (!kept.valid || kept.value != value || kept.step != labelStep || kept.format != fmt) {
            char text[64];
            if (format)
                std::snprintf(text, sizeof text, format, value + 0.0); // no "-0.00"
            else
                std::snprintf(text, sizeof text, "%s", graphmath::TickLabel(value, labelStep).c_str());
            kept = YLabelText{true, value, labelStep, fmt, text};
        }
        const char* buf = kept.text.c_str();
        const QSize size = MeasureText(dc, buf);
        const int gap = Trunc((m_nDirection == 1 && !bFixedGap ? 6 : 5) * sx);
        DrawTextAt(dc, L - gap - size.width(), y - size.height() / 2, buf);
        // on a time chart the readout of a picked point keeps clear of the settlement labels
        if (bTimeChart)
            m_TimeChartTexts.emplace_back(L - gap - size.width(), y - size.height() / 2, size.width(), size.height());
    };
    for (int i = 0; i <= N; ++i) {
        double value = N > 0 ? i * span / N + m_fYMin : 0.0;
        if (bRev && m_nDirection != 2)
            value = N > 0 ? -m_fYMin - (N - i) * span / N : 0.0;
        if (m_nDirection == 2) {
            const double v2 = N > 0 ? i * (bMaxOnly ? labelMax : span) / N : 0.0;
            tickAt(mid + i * ystep, i, true, v2);
            if (i > 0)
                tickAt(mid - i * ystep, i, true, v2);
        } else if (m_nDirection == 1) {
            tickAt(rc.bottom - i * ystep, i, true, value);
        } else {
            tickAt(rc.top + i * ystep, i, true, value);
        }
    }
    if (!ticks.empty())
        dc.drawLines(ticks.data(), static_cast<int>(ticks.size()));
    // The minutes axis of the Q-t chart ends at the latest reading's minute: its labels change
    // with every reading and are left to the chart's layer.
    m_bDeferTexts = GetSlot() == IDC_CURVE_QT;
    // In a short pane labels closer than their height are thinned, the zero's and the ends' kept.
    if (!labels.empty()) {
        SelectStyleFont(dc, 0); // the labels' font
        std::vector<int> centres;
        for (const auto& label : labels)
            centres.push_back(label.first);
        const int zero = m_nDirection == 2 ? mid : (m_nDirection == 1 ? rc.bottom : rc.top);
        const std::vector<bool> drawn = graphmath::ThinScaleLabels(centres, LineHeight(dc), zero);
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (drawn[i])
                labelAt(labels[i].first, labels[i].second);
    }
    m_bDeferTexts = false;
    dc.setPen(saved);
}

void CGraph::DrawLevelSeries(QPainter& chartDc, const GraphRect& rc, const std::vector<Dot_Struct>& series,
                             bool bUpward, QPoint start, int nLoadPen, int nUnloadPen,
                             const std::vector<Dot_Struct>* penLoads) {
    // The series is the chart's layer, drawn above its frame.
    const LayerScope scope(*this, chartDc);
    QPainter& dc = scope.Painter();
    // (dropped: only the painter's state is left as the drawing leaves it)
    const bool bDropped = LayerDropped(dc);
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
    const QPen entryPen = dc.pen();
    const QFont entryFont = dc.font();
    // The two pens and the markers' brush are made once; each point is drawn with the pen of
    // its kind and the brush, as selected for it.
    auto penOf = [&](int kind) {
        dc.setPen(m_penCurve);
        SelectStylePen(dc, kind);
        return dc.pen();
    };
    const QPen pens[2] = {penOf(nLoadPen), penOf(nUnloadPen)};
    const QBrush keptBrush = dc.brush();
    SelectStyleBrush(dc, 0); // the markers' (the lines take no brush)
    const QBrush markerBrush = dc.brush();
    const int r = GetMarkerRadius();
    const QRect markerRect(-r, -r, 2 * r, 2 * r);
    // On the screen the series' pixels are kept (see SeriesLayer): which series of the chart.
    const int id = (&series == &m_QsSeries ? 0 : &series == &m_QtSeries ? 1 : 2) * 4 + (bUpward ? 2 : 0) +
                   (nLoadPen == 1 ? 0 : 1);
    SeriesLayer* layer = LayerListed(dc) && !bDropped ? &SeriesLayerOf(id, rc.left) : nullptr;
    // The values mapped on the scales of the last paint are taken from it.
    const std::array<double, 4> xScale{static_cast<double>(rc.left), m_fLoadDivisor,
                                       static_cast<double>(m_nAxisLenX), m_fXMax};
    const std::array<double, 9> yScale{static_cast<double>(m_nDirection), static_cast<double>(rc.top),
                                       static_cast<double>(rc.bottom), m_fYMin, static_cast<double>(m_nAxisLenY),
                                       m_fYSpan, IsReversedView() ? 1.0 : 0.0, bUpward ? 1.0 : 0.0,
                                       static_cast<double>(rc.Height())};
    const bool bSameX = layer && layer->xScale == xScale, bSameY = layer && layer->yScale == yScale;
    // The pixel of value i, kept in the layer's values and pixels while the scale stays.
    auto kept = [&](std::vector<float>& values, std::vector<int>& pixels, bool bSame, std::size_t i, float v,
                    auto map) {
        if (i < values.size() && bSame && values[i] == v)
            return pixels[i];
        const int px = map(v);
        if (i >= values.size()) {
            values.resize(i + 1);
            pixels.resize(i + 1);
        }
        values[i] = v;
        pixels[i] = px;
        return px;
    };
    auto mapX = [&](std::size_t i, float v) {
        const auto map = [&](float f) { return MapLoadX(rc, f); };
        return layer ? kept(layer->xs, layer->px, bSameX, i, v, map) : map(v);
    };
    const DispYMapping mapDispY = DispYMappingOf(rc, bUpward);
    auto mapY = [&](std::size_t i, float v) {
        const auto map = [&](float f) { return mapDispY(f); };
        return layer ? kept(layer->ys, layer->py, bSameY, i, v, map) : map(v);
    };
    // The points drawn, each with the pen of its kind.
    std::vector<graphdraw::PathPoint> points;
    points.reserve(bDropped ? 0 : series.size());
    bool bMarked = false;
    int last = -1; // the kind of the last point's pen
    const std::vector<Dot_Struct>& lv = penLoads ? *penLoads : m_QsSeries;
    for (std::size_t i = 0; i < series.size(); ++i) {
        // The pen follows the levels of the Q-s series: unloading once the load stops rising.
        int pen = 0;
        if (i > 0 && i < lv.size() && lv[i].x - lv[i - 1].x < 0.1f) {
            pen = 1;
            if (lv.size() > 2 && i == 1 && lv[1].x - lv[2].x < 0.1f)
                pen = 0;
        }
        last = pen;
        if (bSingle && series[i].y == NO_READING)
            continue; // a gauge without a value: the line goes on from the last drawn point
        bMarked = true;
        if (!bDropped)
            points.push_back({QPoint(mapX(i, series[i].x), mapY(i, series[i].y)), pen});
    }
    if (layer) {
        layer->xScale = xScale;
        layer->yScale = yScale;
    }
    if (!points.empty())
        m_ptCurrent = points.back().at;
    if (!bDropped && (!layer || !ListKeptSeries(dc, *layer, pens, markerBrush, markerRect, start, points))) {
        const bool bListed = LayerListed(dc);
        int shown = -1; // the pen the painter has
        QPoint prev = start;
        for (const graphdraw::PathPoint& p : points) {
            if (shown != p.pen) {
                dc.setPen(pens[p.pen]);
                shown = p.pen;
            }
            const QRect marker = markerRect.translated(p.at);
            if (bListed) {
                const QLine line(prev, p.at);
                m_Layer.Lines(dc, &line, 1);
                m_Layer.Ellipse(dc, marker);
            } else {
                dc.drawLine(prev, p.at);
                dc.drawEllipse(marker);
            }
            prev = p.at;
        }
    }
    dc.setBrush(keptBrush);
    if (!bMarked)
        dc.setFont(entryFont); // the markers' selection sets the style font
    // the painter's pen and the style's are the last point's, as selected for it
    if (last >= 0)
        penOf(last == 0 ? nLoadPen : nUnloadPen);
    else
        dc.setPen(entryPen);
}

CGraph::SeriesLayer& CGraph::SeriesLayerOf(int id, int left) {
    auto slot = std::find_if(m_SeriesLayers.begin(), m_SeriesLayers.end(),
                             [&](const SeriesLayer& l) { return l.id == id && l.left == left; });
    if (slot != m_SeriesLayers.end())
        return *slot;
    if (m_SeriesLayers.size() >= 8)
        m_SeriesLayers.erase(m_SeriesLayers.begin());
    SeriesLayer& layer = m_SeriesLayers.emplace_back();
    layer.id = id;
    layer.left = left;
    return layer;
}

bool CGraph::ListKeptSeries(QPainter& dc, SeriesLayer& layer, const QPen pens[2], const QBrush& brush,
                            const QRect& markerRect, QPoint start, const std::vector<graphdraw::PathPoint>& points) {
    QPoint offset;
    const QImage* target = graphdraw::RasterTarget(dc, &offset);
    if (!target)
        return false;
    const bool bSame = layer.pens[0] == pens[0] && layer.pens[1] == pens[1] && layer.brush == brush &&
                       layer.markerRect == markerRect && layer.device == target->size() &&
                       layer.format == static_cast<int>(target->format()) &&
                       layer.transform == dc.deviceTransform() && layer.hints == dc.renderHints();
    if (!bSame) {
        layer.pens[0] = pens[0];
        layer.pens[1] = pens[1];
        layer.brush = brush;
        layer.markerRect = markerRect;
        layer.device = target->size();
        layer.format = static_cast<int>(target->format());
        layer.transform = dc.deviceTransform();
        layer.hints = dc.renderHints();
        layer.points.clear();
        layer.stretches.clear();
        layer.blocks.clear();
    }
    auto forget = [&] {
        layer.points.clear();
        layer.stretches.clear();
        layer.blocks.clear();
        layer.pens[0] = QPen(Qt::NoPen); // made again whole next time
    };
    // Stretches of a few points: a stretch is kept while its points and the point its first line
    // comes from are the same. The layer lists blocks of stretches, each block's runs joined in
    // their order once and kept while its stretches are: a long test's thousands of stretches
    // are a few hundred items to list, compare and paint.
    constexpr std::size_t kStretch = 8, kBlock = 32;
    const std::size_t n = points.size(), old = layer.points.size();
    const std::size_t nStretches = (n + kStretch - 1) / kStretch;
    layer.stretches.resize(nStretches);
    bool bBegun = false;
    std::vector<graphdraw::ColourRuns> runs;
    for (std::size_t c = 0; c < nStretches; ++c) {
        const std::size_t a = c * kStretch, b = std::min(n, a + kStretch);
        const QPoint from = a == 0 ? start : points[a - 1].at;
        const bool bKept = std::min(old, a + kStretch) == b &&
                           (a == 0 ? layer.start == start : layer.points[a - 1].at == from) &&
                           std::equal(points.begin() + static_cast<std::ptrdiff_t>(a),
                                      points.begin() + static_cast<std::ptrdiff_t>(b),
                                      layer.points.begin() + static_cast<std::ptrdiff_t>(a));
        if (bKept)
            continue;
        if (!bBegun && !(bBegun = m_PathCoverage.Begin(dc, pens, 2, brush, markerRect))) {
            forget();
            return false;
        }
        if (!m_PathCoverage.Cover(from, points.data() + a, b - a, runs)) {
            m_PathCoverage.End();
            forget();
            return false;
        }
        if (c / kBlock < layer.blocks.size())
            layer.blocks[c / kBlock].joined.reset();
        auto& stretch = layer.stretches[c];
        stretch.clear();
        for (const graphdraw::ColourRuns& colour : runs)
            stretch.emplace_back(graphdraw::MakeRunChunk(colour.runs.data(), colour.runs.data() + colour.runs.size()),
                                 colour.colour);
    }
    if (bBegun)
        m_PathCoverage.End();
    layer.points = points;
    layer.start = start;
    layer.blocks.resize((nStretches + kBlock - 1) / kBlock);
    graphdraw::RunParts parts;
    for (std::size_t b = 0; b < layer.blocks.size(); ++b) {
        const std::size_t first = b * kBlock, last = std::min(nStretches, first + kBlock);
        SeriesLayer::Block& block = layer.blocks[b];
        if (!block.joined || block.stretches != last - first) {
            parts.clear();
            for (std::size_t c = first; c < last; ++c)
                parts.insert(parts.end(), layer.stretches[c].begin(), layer.stretches[c].end());
            block.joined = graphdraw::JoinRunChunks(parts);
            block.stretches = last - first;
        }
        m_Layer.Runs(block.joined, 0);
    }
    return true;
}

void CGraph::DrawQsCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* /*pParent*/, bool bBoth, bool /*bDBJ*/,
                         GraphRect rc) {
    if (!pDoc)
        return;
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
    const bool en = graphapp::IsEnglish();
    if (pDoc->IsHorizontalCyclicTest()) {
        DrawCyclicCurve(dc, pDoc, rc);
        return;
    }
    const int ystep = SetupScales(rc, m_nDirection == 2 ? 2 : 1);
    DrawYAxisFrame(dc, rc, ystep);
    SelectStyleFont(dc, 0);
    const int h = LineHeight(dc);
    const int mid = rc.top + rc.Height() / 2;
    const bool bHorizontal = pDoc->IsHorizontalTest();

    // Curve start: zero, or the first reading's settlement within its level.
    float s0 = 0.0f;
    if (pDoc->m_nBeginPointType == 1 && m_pRecord) {
        auto lock = m_pRecord->Lock();
        if (!m_pRecord->m_vXtable.empty())
            s0 = std::as_const(*m_pRecord).m_vXtable[0].m_fLevel;
    }
    if (m_nDirection == 1) {
        DrawTextAt(dc, rc.left, rc.top - h, "δ(mm)");
        DrawLoadAxis(dc, rc);
        const std::string x = kpa ? "U(kPa)" : "U(kN)";
        DrawTextAt(dc, rc.right, rc.bottom - h / 2, x);
        DrawLevelSeries(dc, rc, m_QsSeries, true, QPoint(rc.left, MapDispY(rc, s0, true)), 1, 2);
        DrawMarks(dc, rc, false);
        return;
    }
    if (m_nDirection == 2) {
        auto twoPart = [&](int x, int y, const char* word, bool bEndAt) {
            if (bEndAt)
                x -= MeasureText(dc, "s").width() + MeasureText(dc, word).width() + MeasureText(dc, "(mm)").width();
            DrawTextAt(dc, x, y, "s");
            x += MeasureText(dc, "s").width();
            DrawTextAt(dc, x, y + h / 3, word);
            x += MeasureText(dc, word).width();
            DrawTextAt(dc, x, y, "(mm)");
        };
        // the lower title left of the y axis: the load labels stand under the plot
        twoPart(rc.left - Trunc(5 * sx), TitleClearOfScaleY(dc, rc, rc.bottom, h * 4 / 3, true), en ? "down" : "下",
                true);
        // a large scale font keeps the upper title's lowered word out of the plot too
        twoPart(rc.left, std::min(rc.top - 20, rc.top - h * 4 / 3) - graphmath::TitleGap(h), en ? "up" : "上", false);
        DrawLoadAxis(dc, rc);
        DrawTextAt(dc, rc.right, mid - h / 2, kpa ? "p(kPa)" : "Q(kN)");
        const int nPileTop = pDoc->CountPileTopChannels();
        const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
        const bool bSelf = pDoc->m_InitSetDlg.m_nExpType == 3;
        int dir = -1;
        char code = '0';
        if (bSingle && m_pRecord) {
            dir = pDoc->m_SensorSetDlg.m_nDirection[m_nSensor];
            code = m_pRecord->m_cChannelCode[m_nSensor];
        }
        const QPoint start(rc.left, mid);
        const bool bDown = !bSingle || (bSelf ? dir == 1 : code != '3');
        const bool bUp = !bSingle || (bSelf ? dir == 0 : code == '3');
        if (bDown)
            DrawLevelSeries(dc, rc, m_QsSeries, false, start, 1, 2);
        if (bUp && m_pRecord) {
            std::vector<Dot_Struct> second;
            {
                auto lock = m_pRecord->Lock();
                second = bSingle ? m_QsSeries : m_pRecord->m_Group2LevelDots;
            }
            if (bBoth)
                DrawLevelSeries(dc, rc, second, true, start, 1, 2);
            if (nPileTop > 0)
                DrawLevelSeries(dc, rc, bSingle ? m_QsSeries : m_PileTopSeries, true, start, 6, 7);
        }
        DrawMarks(dc, rc, bBoth);
        return;
    }
    if (bHorizontal)
        DrawTextAt(dc, rc.left, rc.bottom + 2, "Y₀(mm)");
    else
        DrawTextAt(dc, rc.left, rc.bottom + Trunc(2 * sx), "s(mm)");
    DrawLoadAxis(dc, rc);
    const std::string x = bHorizontal ? (kpa ? "H(kPa)" : "H(kN)") : (kpa ? "p(kPa)" : "Q(kN)");
    DrawTextAt(dc, rc.right, rc.top - h / 2, x);
    DrawLevelSeries(dc, rc, m_QsSeries, false, QPoint(rc.left, MapDispY(rc, s0, false)), 1, 2);
    DrawMarks(dc, rc, false);
}

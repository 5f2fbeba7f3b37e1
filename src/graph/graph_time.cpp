// The s-lgt and s-t renderers: settlement against the nominal minutes of each reading within its
// level, one polyline per level with the level's load at its end, on a logarithmic (s-lgt) or a
// linear (s-t) time axis.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_labels.h"
#include "graph/graph_math.h"
#include "graph/graph_reduce.h"
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>

using graphmath::Div;
using graphmath::Trunc;

namespace {
bool g_bReducePaths = true;
} // namespace

void CGraph::SetPathReduction(bool bOn) {
    g_bReducePaths = bOn;
}

uint64_t CGraph::SeriesFingerprint(const std::vector<Dot_Struct>& series) {
    return SeriesFingerprint(series.data(), series.size());
}

namespace {
// The fingerprint's running state: four independent lanes (point i goes to lane i % 4, so that
// the multiplications overlap), so that the state after n points goes on to any later point.
struct FingerprintLanes {
    uint64_t h[4] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull, 0x27d4eb2f165667c5ull};
    void Add(const Dot_Struct* p, std::size_t from, std::size_t to) {
        static_assert(sizeof(Dot_Struct) == 8, "a point is two floats");
        auto word = [&](std::size_t i) {
            uint64_t w;
            std::memcpy(&w, &p[i], sizeof w);
            return w;
        };
        std::size_t i = from;
        for (; i < to && i % 4 != 0; ++i)
            h[i % 4] = (h[i % 4] ^ word(i)) * 0x100000001b3ull;
        for (; i + 4 <= to; i += 4)
            for (std::size_t k = 0; k < 4; ++k)
                h[k] = (h[k] ^ word(i + k)) * 0x100000001b3ull;
        for (; i < to; ++i)
            h[i % 4] = (h[i % 4] ^ word(i)) * 0x100000001b3ull;
    }
    uint64_t Value(std::size_t n) const { return h[0] ^ (h[1] * 31) ^ (h[2] * 961) ^ (h[3] * 29791) ^ n; }
};
} // namespace

uint64_t CGraph::SeriesFingerprint(const Dot_Struct* p, std::size_t n) {
    FingerprintLanes lanes;
    lanes.Add(p, 0, n);
    return lanes.Value(n);
}

uint64_t CGraph::PaintFingerprint(const std::vector<Dot_Struct>& series, std::size_t prefix, uint64_t* pPrefix) {
    // A screen paint asks for the fingerprints of one series in several places (the levels drawn,
    // the axis labelled by its values), with the same prefix: one pass gives them all. Nothing
    // writes the series while the paint draws.
    FingerprintMemo& memo = m_FingerprintMemo;
    const bool bPrefix = pPrefix && prefix <= series.size();
    if (m_bFingerprintMemo && memo.valid && memo.data == series.data() && memo.size == series.size() &&
        (!bPrefix || memo.prefix == prefix)) {
        if (bPrefix)
            *pPrefix = memo.prefixValue;
        return memo.value;
    }
    FingerprintLanes lanes;
    uint64_t prefixValue = 0;
    if (bPrefix) {
        lanes.Add(series.data(), 0, prefix);
        prefixValue = lanes.Value(prefix);
        *pPrefix = prefixValue;
    }
    lanes.Add(series.data(), bPrefix ? prefix : 0, series.size());
    const uint64_t value = lanes.Value(series.size());
    if (m_bFingerprintMemo)
        memo = FingerprintMemo{true, series.data(), series.size(), bPrefix ? prefix : static_cast<std::size_t>(-1),
                               prefixValue, value};
    return value;
}

void CGraph::DrawReadingLevels(QPainter& chartDc, CQEL_VZIVDoc* pDoc, const std::vector<Dot_Struct>& series,
                               bool bDBJ, const GraphRect& rc, bool bUpward,
                               const std::function<int(float)>& mapX, const std::function<int(float)>& mapY) {
    // The levels are the chart's layer, drawn above its frame.
    const LayerScope scope(*this, chartDc);
    QPainter& dc = scope.Painter();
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
    // (dropped: the painter's state is the one the drawing leaves)
    if (LayerDropped(dc))
        return;

    // When lines and markers are all of the pen's one opaque colour (hollow markers, or filled in
    // that colour), the order in which they are drawn between two labels changes no pixel: the
    // lines of a level are then reduced per pixel column and drawn together, and each marker is
    // drawn once per pixel. Otherwise every segment and marker is drawn in reading order.
    const bool bBatch = g_bReducePaths && graphdraw::CanReduce(dc) &&
                        (markerBrush.style() == Qt::NoBrush ||
                         (markerBrush.style() == Qt::SolidPattern && markerBrush.color().rgba() == pen.color().rgba()));
    const QRect markerRect(-r, -r, 2 * r, 2 * r);

    // Labels are single lines placed by their top-left corner: written at the baseline the text
    // layout would give them (top + ascent). On raster images each text is laid out once and kept
    // while the font stays (same glyphs, same pixels).
    const bool bLaidOut = dc.device() && dc.device()->devType() == QInternal::Image;
    const int ascent = dc.fontMetrics().ascent();
    // The control load of each reading row labels the level's last point.
    auto lock = m_pRecord ? m_pRecord->Lock() : std::unique_lock<std::recursive_mutex>();
    const CTestData* rec = m_pRecord;
    auto labelText = [&](std::size_t row) {
        const float load = rec && row < rec->m_vData.size() ? rec->m_vData[row].m_fControlLoad : 0.0f;
        return QString::fromStdString(FormatFloat(static_cast<float>(Div(load, m_fLoadDivisor)), dec) + unit);
    };
    // A level's label is left out where it would overlap a text already written (levels whose
    // settlements lie close together, the other half's levels, the axis labels and title):
    // overlapping texts read as neither.
    std::vector<QRect>& written = m_TimeChartTexts;
    const QFontMetrics metrics = dc.fontMetrics();
    // A label stands inside the plot on its level's side of the time axis line: the label of a
    // level that ends at the line (one that barely moved) is moved off it, into the plot. The
    // axis's ticks rise from the middle line into the upper half: an upper label keeps clear of
    // them too. In a two-sided chart the side is the one the level's end lies on (a group whose
    // gauges read the other way draws its levels on the other half), and its group's side for an
    // end on the line.
    const int labelH = metrics.height();
    const int mid = rc.top + rc.Height() / 2;
    const bool bTwoSided = m_nDirection == 2 && !(IsReversedView() && GetSlot() == IDC_CURVE_ST);
    int tick = 0;
    if (bTwoSided) {
        float sx = 1.0f, sy = 1.0f;
        GetDpiScale(&sx, &sy, dc.device());
        tick = Trunc(6 * sx);
    }
    // The side of the line the end of the level at point k lies on (above: true): by its pixel,
    // or for an end on the line by its settlement's sign (nothing of it to the other side).
    auto aboveOf = [&](std::size_t k, QPoint p) {
        if (p.y() != mid)
            return p.y() < mid;
        const float s = series[k].y;
        if (s == 0.0f || s == NO_READING)
            return bUpward;
        return bUpward ? s > 0.0f : s < 0.0f;
    };
    // What a label may do here: the band of tops on either side (one band for a one-sided chart),
    // and on the screen the pane's right edge, at which a narrow pane would cut it.
    graphlabels::Rules rules;
    rules.labelH = labelH;
    rules.topAbove = rules.topBelow = rc.top + 2;
    rules.bottomAbove = rules.bottomBelow = rc.bottom - 2 - labelH;
    if (bTwoSided) {
        rules.bottomAbove = std::max(rules.topAbove, mid - tick - 2 - labelH);
        rules.topBelow = mid + 2;
    }
    rules.gap = r + 2;
    if (!m_bToDC && m_rcClient.Width() > 0)
        rules.cutRight = m_rcClient.right;
    // In a report picture the labels with room beside their ends go first (the last level's
    // ahead of the others), the others to the nearest clear room above or below theirs: a label
    // moved off its crowded place does not take the room of a later level's.
    rules.bBesideFirst = m_bDrawingReportPicture;
    // The levels' segments and points drawn in this chart (its one side): a label keeps clear of
    // them. A level that barely moved ends level with the lines of the levels held longer, which
    // run on past its end through where its label stands: the label goes above or below them.
    // They are kept by place over the device (the points as pixels, the segments in cells), so
    // that a label looks only at those near it.
    const QRect area = dc.device() ? QRect(0, 0, dc.device()->width(), dc.device()->height())
                                   : QRect(rc.left, rc.top, rc.Width(), rc.Height());
    auto labelOf = [&](const QString& text, QPoint p, bool bAbove) {
        return graphlabels::Label{p, bAbove, m_LabelWidths.Of(dc, metrics, text)};
    };
    auto markerBox = [&](QPoint p) { return QRect(p.x() - r, p.y() - r, 2 * r + 1, 2 * r + 1); };
    auto lineBox = [&](QPoint a, QPoint b) { return QRect(a, b).normalized().adjusted(-1, -1, 1, 1); };
    // Writes a label placed at `box`.
    auto writeLabel = [&](const QString& text, const QRect& box) {
        const LaidText* laid = bLaidOut ? &m_LabelTexts.Get(dc, text, 100000) : nullptr;
        const QPoint at = box.topLeft();
        written.push_back(box);
        // A report picture moves its chart in by what its texts lack at the picture's edge.
        m_nTextRight = std::max(m_nTextRight, box.left() + box.width());
        dc.setPen(m_crText);
        if (laid && LayerListed(dc))
            m_Layer.StaticText(dc, at, laid->text, box);
        else if (laid)
            dc.drawStaticText(at, laid->text);
        else
            dc.drawText(QPoint(at.x(), at.y() + ascent), text);
        dc.setPen(pen);
    };

    // Only points at a minute above 0.01 are ever drawn (as a segment's start, a marker or a level
    // end), so only those are visited and mapped; the point after one (a gauge's missing values
    // passed over) decides whether a segment goes on from it.
    // The calls for a point depend only on it and the next kept point: a walk from any point
    // makes the calls the whole walk makes from there. lastKept: the last point kept.
    auto kept = [&](std::size_t k) { return !(bSingle && series[k].y == NO_READING); };
    std::size_t lastKept = series.size();
    for (std::size_t k = series.size(); k-- > 0;)
        if (kept(k)) {
            lastKept = k;
            break;
        }
    // A long record repeats its values (whole minutes within a level, readings of a hundredth of
    // a millimetre): each value's pixel is kept once mapped.
    graphdraw::MappedValues xs(mapX), ys(mapY);
    auto walk = [&](std::size_t first, auto&& segment, auto&& marker, auto&& label) {
        auto at = [&](std::size_t k) { return QPoint(xs(series[k].x), ys(series[k].y)); };
        std::size_t mapped = static_cast<std::size_t>(-1);
        QPoint mappedPt;
        for (std::size_t a = first; a < series.size(); ++a) {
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
    };

    // Batched lines of a level between two labels: a new path where a segment does not go on from
    // the last one.
    std::vector<QPoint> path;
    auto endPath = [&](std::vector<QLine>& lines) {
        if (path.size() >= 2)
            graphdraw::AppendReducedPath(path.data(), path.size(), lines);
        path.clear();
    };
    auto addSegment = [&](std::vector<QLine>& lines, QPoint a, QPoint b) {
        if (path.empty() || path.back() != a) {
            endPath(lines);
            path.push_back(a);
        }
        path.push_back(b);
    };

    // The pixels the groups of levels leave, drawn in order (on the kept scratch where it serves).
    auto coverage = [&](const std::vector<graphdraw::DrawGroup>& groups, std::vector<graphdraw::PixelRun>& runs,
                        std::vector<std::size_t>& ends) {
        if (m_PathCoverage.Begin(dc, &pen, 1, markerBrush, markerRect)) {
            const bool bDone = m_PathCoverage.CoverGroups(groups, runs, ends);
            m_PathCoverage.End();
            return bDone;
        }
        dc.setBrush(markerBrush);
        const bool bDone = graphdraw::CoverageRuns(dc, markerRect, groups, runs, ends);
        dc.setBrush(keptBrush);
        return bDone;
    };

    // On a raster image the levels' pixels are kept (see LevelLayer): found, or drawn once into
    // runs, then painted from the runs.
    QPoint offset;
    QImage* target = bBatch ? graphdraw::RasterTarget(dc, &offset) : nullptr;
    if (target) {
        const QRect layerArea = QRect(QPoint(0, 0), target->size()).translated(-offset);
        LevelLayerKey key;
        key.series = &series;
        key.size = series.size();
        auto slot = std::find_if(m_LevelLayers.begin(), m_LevelLayers.end(), [&](const LevelLayer& l) {
            return l.key.series == &series && l.key.upward == bUpward;
        });
        // the fingerprint of the points the kept layer was drawn from, in the same pass
        uint64_t keptFingerprint = 0;
        const std::size_t keptSize = slot != m_LevelLayers.end() ? slot->key.size : static_cast<std::size_t>(-1);
        key.fingerprint = PaintFingerprint(series, keptSize, &keptFingerprint);
        key.record = rec;
        key.recordChange = rec ? rec->ChangeCount() : 0;
        key.dbj = bDBJ;
        key.upward = bUpward;
        key.reversed = IsReversedView();
        key.reduce = g_bReducePaths;
        key.kpa = kpa;
        key.sensor = m_nSensor;
        key.dec = dec;
        key.radius = r;
        key.scale = ScaleKeyOf(dc, rc);
        key.axisY = m_nAxisLenY;
        key.yMin = m_fYMin;
        key.ySpan = m_fYSpan;
        key.yMax = m_fYMax;
        key.pen = pen;
        key.markerBrush = markerBrush;
        key.textColour = m_crText.rgba();
        key.device = target->size();
        key.format = static_cast<int>(target->format());
        key.offset = offset;
        bool bKept = slot != m_LevelLayers.end() && slot->key == key;
        if (!bKept && slot != m_LevelLayers.end() && rec) {
            // Points appended to the series the layer was drawn from (a running test's readings,
            // on the same scales): the walk goes on from the layer's last kept point, whose calls
            // may change, and the pixels of what it draws are added to the layer's. A pixel kept
            // twice is painted twice in the one colour, the later group's run after the labels
            // before it, as the whole drawing has it.
            LevelLayer& layer = *slot;
            LevelLayerKey same = key;
            same.size = layer.key.size;
            same.fingerprint = layer.key.fingerprint;
            same.recordChange = layer.key.recordChange;
            const std::size_t oldSize = layer.key.size;
            const std::size_t from = layer.bLastKept ? layer.lastKept : oldSize;
            if (same == layer.key && series.size() >= oldSize && from < oldSize &&
                rec->RowsKeptSince(layer.rows) >= layer.labelRows &&
                keptFingerprint == layer.key.fingerprint) {
                std::vector<graphdraw::DrawGroup> groups(1);
                std::vector<LevelLayer::Step> steps;
                std::vector<std::size_t> labelRows;
                graphdraw::PixelSet marked(QRect(QPoint(0, 0), target->size()).translated(-offset));
                m_ptCurrent = layer.ptCurrent;
                m_ptNext = layer.ptNext;
                std::vector<QLine> newLines;
                std::vector<QPoint> newPoints;
                walk(from,
                     [&](QPoint a, QPoint b) {
                         addSegment(groups.back().lines, a, b);
                         newLines.emplace_back(a, b);
                     },
                     [&](QPoint p) {
                         newPoints.push_back(p);
                         if (marked.Insert(p))
                             groups.back().markers.push_back(p);
                     },
                     [&](std::size_t row, QPoint p) {
                         endPath(groups.back().lines);
                         LevelLayer::Step step;
                         step.bLabel = true;
                         step.at = p;
                         step.bAbove = aboveOf(row, p);
                         step.text = labelText(row);
                         steps.push_back(std::move(step));
                         labelRows.push_back(row);
                         groups.emplace_back();
                         marked.Clear();
                     });
                endPath(groups.back().lines);
                steps.emplace_back();
                std::vector<graphdraw::PixelRun> runs;
                std::vector<std::size_t> ends;
                const bool bDrawn = coverage(groups, runs, ends);
                if (bDrawn) {
                    // the label of the old last point goes: its level goes on, or it is made again
                    if (layer.bLastLabel)
                        for (std::size_t k = layer.steps.size(); k-- > 0;)
                            if (layer.steps[k].bLabel) {
                                layer.steps[k].bLabel = false;
                                layer.placement.Pop();
                                layer.index.RemoveEnd(layer.steps[k].at);
                                layer.placement.EndChanged(layer.steps[k].at);
                                break;
                            }
                    const std::size_t base = layer.runs.size();
                    layer.runs.insert(layer.runs.end(), runs.begin(), runs.end());
                    // the labels near what was added are placed again
                    QRect added;
                    const bool bFew = newLines.size() + newPoints.size() <= 32;
                    for (const QLine& l : newLines) {
                        layer.index.AddJoin(l);
                        if (bFew)
                            layer.placement.LevelsChanged(lineBox(l.p1(), l.p2()));
                        else
                            added |= lineBox(l.p1(), l.p2());
                    }
                    for (QPoint p : newPoints) {
                        layer.index.AddPoint(p);
                        if (bFew)
                            layer.placement.LevelsChanged(markerBox(p));
                        else
                            added |= markerBox(p);
                    }
                    if (!added.isNull())
                        layer.placement.LevelsChanged(added);
                    for (std::size_t i = 0; i < steps.size(); ++i) {
                        steps[i].runEnd = base + ends[i];
                        if (steps[i].bLabel) {
                            layer.index.AddEnd(steps[i].at);
                            layer.placement.EndChanged(steps[i].at);
                            layer.placement.Push(labelOf(steps[i].text, steps[i].at, steps[i].bAbove));
                        }
                        layer.steps.push_back(std::move(steps[i]));
                    }
                    // the rows the labels read, all but the last one's (which the next walk may drop)
                    if (labelRows.size() >= 2)
                        layer.labelRows = std::max(layer.labelRows, labelRows[labelRows.size() - 2] + 1);
                    layer.bLastKept = lastKept < series.size();
                    layer.lastKept = lastKept;
                    layer.bLastLabel = !labelRows.empty() && layer.bLastKept && labelRows.back() == lastKept;
                    if (!labelRows.empty() && !layer.bLastLabel)
                        layer.labelRows = std::max(layer.labelRows, labelRows.back() + 1);
                    layer.ptCurrent = m_ptCurrent;
                    layer.ptNext = m_ptNext;
                    layer.rows = rec->CurrentRowsState();
                    layer.key = key;
                    bKept = true;
                }
                path.clear();
            }
        }
        if (!bKept) {
            // The levels walked once: each level's reduced lines and markers (once per pixel),
            // and the label that ends it.
            LevelLayer layer;
            layer.key = key;
            layer.index.Reset(layerArea, r);
            std::vector<graphdraw::DrawGroup> groups(1);
            graphdraw::PixelSet marked(QRect(QPoint(0, 0), target->size()).translated(-offset));
            std::size_t lastLabelRow = 0, labelRows = 0;
            bool bAnyLabel = false;
            walk(0,
                 [&](QPoint a, QPoint b) {
                     addSegment(groups.back().lines, a, b);
                     layer.index.AddJoin(QLine(a, b));
                 },
                 [&](QPoint p) {
                     // (a pixel marked before in the group is in the index already)
                     if (marked.Insert(p)) {
                         layer.index.AddPoint(p);
                         groups.back().markers.push_back(p);
                     }
                 },
                 [&](std::size_t row, QPoint p) {
                     endPath(groups.back().lines);
                     LevelLayer::Step step;
                     step.bLabel = true;
                     step.at = p;
                     step.bAbove = aboveOf(row, p);
                     step.text = labelText(row);
                     layer.index.AddEnd(p);
                     layer.placement.Push(labelOf(step.text, p, step.bAbove));
                     layer.steps.push_back(std::move(step));
                     if (bAnyLabel)
                         labelRows = lastLabelRow + 1;
                     lastLabelRow = row;
                     bAnyLabel = true;
                     groups.emplace_back();
                     marked.Clear();
                 });
            endPath(groups.back().lines);
            layer.steps.emplace_back(); // the lines and markers after the last label
            layer.ptCurrent = m_ptCurrent;
            layer.ptNext = m_ptNext;
            layer.rows = rec ? rec->CurrentRowsState() : CTestData::RowsState{};
            layer.bLastKept = lastKept < series.size();
            layer.lastKept = lastKept;
            layer.bLastLabel = bAnyLabel && layer.bLastKept && lastLabelRow == lastKept;
            layer.labelRows = bAnyLabel && !layer.bLastLabel ? lastLabelRow + 1 : labelRows;
            std::vector<std::size_t> ends;
            bKept = coverage(groups, layer.runs, ends);
            if (bKept) {
                for (std::size_t i = 0; i < layer.steps.size(); ++i)
                    layer.steps[i].runEnd = ends[i];
                if (slot != m_LevelLayers.end())
                    *slot = std::move(layer);
                else
                    slot = m_LevelLayers.insert(m_LevelLayers.end(), std::move(layer));
            } else if (slot != m_LevelLayers.end()) {
                m_LevelLayers.erase(slot);
            }
        }
        if (bKept) {
            LevelLayer& layer = *slot;
            // the labels placed once for what the layer holds, and again only where it changed
            const std::vector<graphlabels::Placed>& placed = layer.placement.Place(rules, layer.index, written, layerArea);
            std::size_t label = 0;
            const QRgb colour = pen.color().rgb();
            if (!LayerListed(dc)) {
                std::size_t from = 0;
                for (const LevelLayer::Step& step : layer.steps) {
                    graphdraw::FillRuns(*target, layer.runs.data() + from, layer.runs.data() + step.runEnd, colour);
                    from = step.runEnd;
                    if (step.bLabel && label < placed.size()) {
                        const graphlabels::Placed& at = placed[label++];
                        if (at.bDrawn)
                            writeLabel(step.text, at.box);
                    }
                }
            } else {
                // The runs of the steps between two labels written listed as one item, in
                // stretches kept from the paints before (see LevelLayer::Listed).
                std::vector<LevelLayer::Listed> listed;
                std::size_t kept = 0, first = 0;
                // (a power of two: the cuts stay while the levels grow, but at each doubling)
                std::size_t perRange = LevelLayer::kListedSteps;
                while (perRange * 128 < layer.steps.size())
                    perRange *= 2;
                auto list = [&](std::size_t end) {
                    if (end == first)
                        return;
                    while (kept < layer.listed.size() && layer.listed[kept].first < first)
                        ++kept;
                    std::shared_ptr<const graphdraw::RunChunk> chunk;
                    if (kept < layer.listed.size() && layer.listed[kept].first == first &&
                        layer.listed[kept].end == end) {
                        chunk = layer.listed[kept].chunk;
                    } else {
                        const std::size_t runFrom = first == 0 ? 0 : layer.steps[first - 1].runEnd;
                        chunk = graphdraw::MakeRunChunk(layer.runs.data() + runFrom,
                                                        layer.runs.data() + layer.steps[end - 1].runEnd);
                    }
                    m_Layer.Runs(chunk, colour);
                    listed.push_back({first, end, std::move(chunk)});
                    first = end;
                };
                for (std::size_t i = 0; i < layer.steps.size(); ++i) {
                    const LevelLayer::Step& step = layer.steps[i];
                    // a step of many runs (a long level drawn whole) is listed alone
                    const std::size_t runFrom = i == 0 ? 0 : layer.steps[i - 1].runEnd;
                    const bool bAlone = step.runEnd - runFrom > LevelLayer::kListedRuns;
                    if (bAlone)
                        list(i);
                    if (step.bLabel && label < placed.size()) {
                        const graphlabels::Placed& at = placed[label++];
                        if (at.bDrawn) {
                            list(i + 1);
                            writeLabel(step.text, at.box);
                            continue;
                        }
                    }
                    if (bAlone || (i + 1) % perRange == 0)
                        list(i + 1);
                }
                list(layer.steps.size());
                layer.listed.swap(listed);
            }
            m_ptCurrent = layer.ptCurrent;
            m_ptNext = layer.ptNext;
            return;
        }
        path.clear();
    }

    // Drawn directly: batched per level where the pixels allow, else in reading order. The levels'
    // segments and points are known before the first label is placed.
    graphlabels::LevelIndex levels;
    levels.Reset(area, r);
    graphlabels::Placement placement;
    std::vector<QString> labelTexts;
    walk(
        0, [&](QPoint a, QPoint b) { levels.AddJoin(QLine(a, b)); }, [&](QPoint p) { levels.AddPoint(p); },
        [&](std::size_t row, QPoint p) {
            labelTexts.push_back(labelText(row));
            levels.AddEnd(p);
            placement.Push(labelOf(labelTexts.back(), p, aboveOf(row, p)));
        });
    const std::vector<graphlabels::Placed>& placed = placement.Place(rules, levels, written, area);
    std::size_t label = 0;
    std::vector<QLine> lines;
    std::vector<QPoint> markers;
    graphdraw::PixelSet marked(bBatch && dc.device() ? QRect(0, 0, dc.device()->width(), dc.device()->height())
                                                     : QRect());
    const bool bListed = LayerListed(dc);
    auto drawMarker = [&](QPoint p) {
        if (bListed)
            m_Layer.Ellipse(dc, markerRect.translated(p));
        else
            dc.drawEllipse(markerRect.translated(p));
    };
    dc.setBrush(markerBrush);
    graphdraw::MarkerStamp stamp(dc, markerRect);
    dc.setBrush(keptBrush);
    auto flush = [&] {
        endPath(lines);
        if (!lines.empty() && bListed)
            m_Layer.Lines(dc, lines.data(), static_cast<int>(lines.size()));
        else if (!lines.empty())
            dc.drawLines(lines.data(), static_cast<int>(lines.size()));
        if (!markers.empty()) {
            dc.setBrush(markerBrush);
            for (QPoint p : markers)
                if (bListed)
                    m_Layer.Ellipse(dc, markerRect.translated(p));
                else
                    stamp.Draw(dc, p);
            dc.setBrush(keptBrush);
        }
        lines.clear();
        markers.clear();
        marked.Clear();
    };
    walk(
        0,
        [&](QPoint a, QPoint b) {
            if (bBatch) {
                addSegment(lines, a, b);
            } else if (bListed) {
                const QLine line(a, b);
                m_Layer.Lines(dc, &line, 1);
            } else {
                dc.drawLine(a, b);
            }
        },
        [&](QPoint p) {
            if (!bBatch) {
                dc.setBrush(markerBrush);
                drawMarker(p);
                dc.setBrush(keptBrush);
            } else if (marked.Insert(p)) {
                markers.push_back(p);
            }
        },
        [&](std::size_t, QPoint) {
            flush();
            if (label < placed.size() && placed[label].bDrawn)
                writeLabel(labelTexts[label], placed[label].box);
            ++label;
        });
    flush();
}

void CGraph::DrawTimeTitle(QPainter& dc, int x, int y, const std::string& text) {
    DrawTextAt(dc, x, y, text);
    m_TimeChartTexts.emplace_back(x, y, MeasureAdvance(dc, text), LineHeight(dc));
}

void CGraph::DrawSlgtCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* /*pParent*/, bool bBoth, bool bDBJ,
                           GraphRect rc) {
    m_TimeChartTexts.clear();
    if (!pDoc || IsBoltStandard4(pDoc, pDoc->m_InitSetDlg.m_nExpType) || m_TimeSeries.empty())
        return;
    const bool bDouble = m_nDirection == 2;
    const int ystep = SetupScales(rc, bDouble ? 2 : 1);
    DrawYAxisFrame(dc, rc, ystep, "%.2f", true, true);
    SelectStyleFont(dc, 0);
    const int h = LineHeight(dc);
    const int mid = rc.top + rc.Height() / 2;
    auto mapX = [&](float t) { return MapLogTimeX(rc, t); };
    if (m_nDirection == 1) {
        DrawTimeTitle(dc, rc.left, rc.top - h, "δ(mm)");
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTimeTitle(dc, rc.right + m_nLevelLabelRoom, rc.bottom - h / 2, "lgt(min)");
        DrawReadingLevels(dc, pDoc, m_TimeSeries, bDBJ, rc, true, mapX,
                          [&](float s) { return MapDispY(rc, s, true); });
        return;
    }
    if (bDouble) {
        float sx = 1.0f, sy = 1.0f;
        GetDpiScale(&sx, &sy, dc.device());
        DrawTwoPartTitle(dc, rc.left - Trunc(5 * sx), TitleClearOfScaleY(dc, rc, rc.bottom, h * 4 / 3, true), false,
                         true);
        DrawTwoPartTitle(dc, rc.left, rc.top - h * 4 / 3 - graphmath::TitleGap(h), true);
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTimeTitle(dc, rc.right + m_nLevelLabelRoom, mid - h / 2, "lgt(min)");
        // The two-sided chart keeps its halves in a reversed view too and takes no DBJ rule.
        bool bDown = true, bUp = true;
        TwoWayHalves(pDoc, &bDown, &bUp);
        const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
        if (bDown)
            DrawReadingLevels(dc, pDoc, m_TimeSeries, false, rc, false, mapX,
                              [&](float s) { return MapDispY(rc, s, false); });
        if (bUp && bBoth)
            DrawReadingLevels(dc, pDoc, bSingle ? m_TimeSeries : m_TimeSeries2, false, rc, true, mapX,
                              [&](float s) { return MapDispY(rc, s, true); });
        return;
    }
    DrawTimeTitle(dc, rc.left, rc.bottom + 2, pDoc->IsHorizontalTest() ? "Y₀(mm)" : "s(mm)");
    DrawLogAxis(dc, rc);
    SelectStyleFont(dc, 0);
    DrawTimeTitle(dc, rc.right + m_nLevelLabelRoom, rc.top - h / 2, "lgt(min)");
    DrawReadingLevels(dc, pDoc, m_TimeSeries, bDBJ, rc, false, mapX,
                      [&](float s) { return MapDispY(rc, s, false); });
}

void CGraph::DrawStCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* /*pParent*/, bool bBoth, bool bDBJ,
                         GraphRect rc) {
    m_TimeChartTexts.clear();
    const CGraphViewLink* view = GetViewLink();
    if (!pDoc || (view && IsBoltStandard4(pDoc, view->GetViewTestType())) || m_TimeSeries.empty())
        return;
    const bool bDouble = m_nDirection == 2;
    const int ystep = SetupScales(rc, bDouble ? 2 : 1);
    DrawYAxisFrame(dc, rc, ystep, "%.2f", true, true);
    SelectStyleFont(dc, 0);
    const int h = LineHeight(dc);
    const int mid = rc.top + rc.Height() / 2;
    auto mapX = [&](float t) { return MapTimeX(rc, t); };
    const std::string title = "t(min)";
    if (m_nDirection == 1) {
        DrawTimeTitle(dc, rc.left, rc.top - h, "δ(mm)");
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTimeTitle(dc, rc.right + m_nLevelLabelRoom, rc.bottom - h / 2, title);
        DrawReadingLevels(dc, pDoc, m_TimeSeries, bDBJ, rc, true, mapX,
                          [&](float s) { return MapDispY(rc, s, true); });
        return;
    }
    if (bDouble) {
        DrawTimeTitle(dc, LowerTitleX(dc, rc, "s(mm)"), TitleClearOfScaleY(dc, rc, rc.bottom + 2, h, true), "s(mm)");
        DrawTimeTitle(dc, rc.left - MeasureText(dc, "s(mm)").width(), TitleClearOfScaleY(dc, rc, rc.top - h, h, false),
                      "s(mm)");
        DrawLogAxis(dc, rc);
        SelectStyleFont(dc, 0);
        DrawTimeTitle(dc, rc.right + m_nLevelLabelRoom, mid - h / 2, title);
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
            DrawReadingLevels(dc, pDoc, m_TimeSeries, false, rc, false, mapX, mapY(false));
        if (bUp && bBoth)
            DrawReadingLevels(dc, pDoc, bSingle ? m_TimeSeries : m_TimeSeries2, false, rc, true, mapX,
                              mapY(true));
        return;
    }
    DrawTimeTitle(dc, rc.left, rc.bottom + 2, pDoc->IsHorizontalTest() ? "Y₀(mm)" : "s(mm)");
    DrawLogAxis(dc, rc);
    SelectStyleFont(dc, 0);
    DrawTimeTitle(dc, rc.right + m_nLevelLabelRoom, rc.top - h / 2, title);
    DrawReadingLevels(dc, pDoc, m_TimeSeries, bDBJ, rc, false, mapX,
                      [&](float s) { return MapDispY(rc, s, false); });
}

// The logarithmic load axis and the lgQ-lgs renderer (load against settlement on logarithmic
// scales, one- and two-sided).
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_math.h"
#include "record/testdata.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

using graphmath::Div;
using graphmath::Lg;
using graphmath::Trunc;

namespace {
// How the log-load and time axes are labelled, by slot and coordinate mode: the powers of ten,
// the values from 1, the values from the start, or the values on a linear axis.
enum class AxisStyle { Decades, FromOne, FromStart, Linear };

AxisStyle StyleOfAxis(int nSlot, int nScale) {
    if (nSlot == IDC_CURVE_ST)
        return AxisStyle::Linear;
    if (nScale == 0)
        return AxisStyle::FromOne;
    if (nScale == 2 && nSlot == IDC_CURVE_SLGT)
        return AxisStyle::FromStart;
    return AxisStyle::Decades;
}
} // namespace

void CGraph::DrawLogAxis(QPainter& dc, GraphRect rc) {
    dc.setPen(m_penCurve);
    SelectStylePen(dc, 0);
    SelectStyleFont(dc, 0);
    CQEL_VZIVDoc* pDoc = GetDocument();
    const int nScale = pDoc ? pDoc->m_nScale : 1;
    const int nSlot = GetSlot();
    if (!(nSlot == IDC_CURVE_LGQLGS && nScale != 1))
        DrawGridLines(dc, rc);
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    const int tick = Trunc(6 * sx), gap = Trunc(7 * sx);
    const int mid = rc.top + rc.Height() / 2;
    const int y0 = m_nDirection == 1 ? rc.bottom : (m_nDirection == 2 ? mid : rc.top);
    const int h = dc.fontMetrics().height();
    // The two-sided chart's axis lies in the middle, where both branches begin: its labels stand
    // under the plot, beside the lower axis title.
    const int ty = m_nDirection == 1 || m_nDirection == 2 ? rc.bottom + gap : y0 - gap - h;
    const bool bTime = nSlot == IDC_CURVE_SLGT || nSlot == IDC_CURVE_ST;

    // The layout of the same axis is kept from the last paint.
    AxisLayoutKey key;
    const std::vector<Dot_Struct>& labelled = bTime ? m_TimeSeries : m_LevelSeries;
    key.size = labelled.size();
    uint64_t keptFingerprint = 0;
    key.fingerprint = PaintFingerprint(labelled, m_AxisLayout.valid ? m_AxisLayout.key.size : static_cast<std::size_t>(-1),
                                       &keptFingerprint);
    key.scale = ScaleKeyOf(dc, rc);
    key.coordinates = nScale;
    key.decades = m_nDecades;
    key.sx = sx;
    key.dpiX = dc.device() ? dc.device()->logicalDpiX() : 0;
    key.dpiY = dc.device() ? dc.device()->logicalDpiY() : 0;
    if (m_AxisLayout.valid && !(m_AxisLayout.key == key)) {
        // Points appended to the labelling series on the same scales: only their values are
        // looked at, and the axis is laid out again only when one is new.
        AxisLayoutKey same = key;
        same.size = m_AxisLayout.key.size;
        same.fingerprint = m_AxisLayout.key.fingerprint;
        const std::size_t oldSize = m_AxisLayout.key.size;
        if (same == m_AxisLayout.key && labelled.size() >= oldSize &&
            keptFingerprint == m_AxisLayout.key.fingerprint) {
            if (CollectAxisValues(m_AxisLayout, oldSize))
                LayOutLogAxis(dc, rc, tick, y0, ty, m_AxisLayout);
            m_AxisLayout.key = key;
        }
    }
    if (!(m_AxisLayout.valid && m_AxisLayout.key == key)) {
        m_AxisLayout.valid = false;
        m_AxisLayout.values.clear();
        m_AxisLayout.seen.clear();
        m_AxisLayout.bLast = false;
        CollectAxisValues(m_AxisLayout, 0);
        LayOutLogAxis(dc, rc, tick, y0, ty, m_AxisLayout);
        m_AxisLayout.key = key;
        m_AxisLayout.valid = true;
    }
    if (m_AxisLayout.bShort)
        m_bScaleLabelsShort = true;
    if (!m_AxisLayout.ticks.empty())
        dc.drawLines(m_AxisLayout.ticks.data(), static_cast<int>(m_AxisLayout.ticks.size()));
    for (const AxisLayout::Label& l : m_AxisLayout.labels) {
        DrawTextAt(dc, l.x, l.y, l.text);
        if (bTime)
            m_TimeChartTexts.emplace_back(l.x, l.y, MeasureText(dc, l.text).width(), h);
    }
}

CGraph::ScaleKey CGraph::ScaleKeyOf(const QPainter& dc, const GraphRect& rc) const {
    ScaleKey key;
    key.slot = GetSlot();
    key.direction = m_nDirection;
    key.rc = {rc.left, rc.top, rc.right, rc.bottom};
    key.axisX = m_nAxisLenX;
    key.xMax = m_fXMax;
    key.lgXMin = m_fLgXMin;
    key.loadDivisor = m_fLoadDivisor;
    key.font = dc.font();
    return key;
}

bool CGraph::CollectAxisValues(AxisLayout& out, std::size_t from) const {
    CQEL_VZIVDoc* pDoc = GetDocument();
    const int nScale = pDoc ? pDoc->m_nScale : 1;
    const int nSlot = GetSlot();
    const bool bTime = nSlot == IDC_CURVE_SLGT || nSlot == IDC_CURVE_ST;
    const AxisStyle style = StyleOfAxis(nSlot, nScale);
    if (style == AxisStyle::Decades)
        return false; // labelled by the powers of ten
    // Labelled values: the distinct loads of the loading branch or the reading minutes.
    bool bNew = false;
    auto add = [&](float v) {
        if (out.seen.insert(v).second) {
            out.values.push_back(v);
            bNew = true;
        }
    };
    // the axis starts at 1: its origin is labelled (the loads of the levels may all crowd the
    // axis's last decade)
    if (from == 0 && style == AxisStyle::FromOne &&
        (nSlot == IDC_CURVE_SLGQ || nSlot == IDC_CURVE_SLGT || nSlot == IDC_CURVE_LGQLGS))
        add(1.0f);
    const std::vector<Dot_Struct>& series = bTime ? m_TimeSeries : m_LevelSeries;
    for (std::size_t i = from; i < series.size(); ++i) {
        const Dot_Struct& d = series[i];
        float v = bTime ? d.x : static_cast<float>(Div(d.x, m_fLoadDivisor));
        if (style == AxisStyle::Linear) {
            if (v < 0.0f)
                v = 0.0f;
        } else if (v <= 0.0f) {
            v = 1.0f;
        }
        if (style == AxisStyle::FromStart && v < 1.0005f)
            continue;
        // consecutive readings often share their value
        if (!out.bLast || v != out.last)
            add(v);
        out.last = v;
        out.bLast = true;
    }
    return bNew;
}

void CGraph::LayOutLogAxis(QPainter& dc, GraphRect rc, int tick, int y0, int ty, AxisLayout& out) {
    out.ticks.clear();
    out.labels.clear();
    out.bShort = false;
    CQEL_VZIVDoc* pDoc = GetDocument();
    const int nScale = pDoc ? pDoc->m_nScale : 1;
    const int nSlot = GetSlot();
    const bool bTime = nSlot == IDC_CURVE_SLGT || nSlot == IDC_CURVE_ST;
    const AxisStyle style = StyleOfAxis(nSlot, nScale);
    // The ticks are drawn together after the loops (each its own line, as drawn one by one).
    std::vector<QLine> ticks;
    auto drawTick = [&](int x) { ticks.emplace_back(x, y0, x, m_nDirection == 1 ? y0 + tick : y0 - tick); };
    struct Label {
        int x0, x1;
        std::string text;
        bool bTick = false; // the value's tick at tickX goes with the label
        int tickX = 0;
    };
    std::vector<Label> labels;
    // A label keeps this far clear of the y axis line (a label centred on it cannot be read).
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    const int clear = std::max(2, Trunc(2 * sx));
    auto place = [&](int x, const std::string& text) {
        const int w = MeasureText(dc, text).width();
        int x0 = x - w / 2;
        if (x0 + w > rc.right - 15)
            x0 = rc.right - 15 - w;
        if (x0 < rc.left + clear && x0 + w >= rc.left)
            x0 = rc.left + clear;
        labels.push_back({x0, x0 + w, text});
        labels.back().tickX = x;
    };
    int minGap = 1;
    if (style == AxisStyle::Decades) {
        // Ticks at 1..9 times each power of ten, labels at the powers.
        minGap = 5;
        const int n = m_nDecades > 0 ? m_nDecades : 1;
        for (int k = 0; k <= 10 * n; ++k) {
            const int x = rc.left + Trunc((k / 10 + std::log10(k % 10 + 1)) * m_nAxisLenX / n);
            drawTick(x);
            if (k % 10 == 0) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.0f", std::pow(10.0, k / 10)); // 10^10 is past an int
                place(x, buf);
            }
        }
    } else {
        // Labelled values: the distinct loads of the loading branch or the reading minutes (each
        // value's tick goes with its label: a long record has more values than the axis has room
        // for ticks, and ticks closer than labels merge into a band).
        (void)bTime;
        for (float v : out.values) {
            int x = rc.left;
            if (style == AxisStyle::Linear) {
                if (static_cast<int>(v) == 0)
                    continue; // minute 0 gets neither tick nor label
                x = MapTimeX(rc, v);
            } else if (style == AxisStyle::FromStart) {
                x = rc.left + Trunc(Div((Lg(v) - m_fLgXMin) * m_nAxisLenX, Lg(m_fXMax) - m_fLgXMin));
            } else {
                x = rc.left + Trunc(Div(Lg(v) * m_nAxisLenX, Lg(m_fXMax)));
            }
            place(x, std::to_string(std::max(0, static_cast<int>(v))));
            if (static_cast<int>(v) != 1) {
                labels.back().bTick = true;
                labels.back().tickX = x;
            }
        }
    }
    const int gap = std::max(minGap, MeasureText(dc, "0").width());
    if (style == AxisStyle::Decades && labels.size() > 1) {
        // Every power of ten keeps its label: a label the right end pushed left pushes the ones
        // before it left as far as needed, each still over its own tick.
        // Half a digit apart is enough between whole numbers that are not thinned.
        const int apart = std::max(3, MeasureText(dc, "0").width() / 2);
        // The labels pushed left from the last one, centred over its tick and ending at
        // `lastRight` at most (never left of its tick); empty when one of them would leave its
        // tick or come onto the y axis line.
        auto pushed = [&](const std::vector<Label>& chosen, int lastRight) {
            std::vector<Label> moved = chosen;
            Label& last = moved.back();
            const int w = last.x1 - last.x0;
            last.x0 = std::max(std::min(last.tickX - w / 2, lastRight - w), last.tickX - w);
            last.x1 = last.x0 + w;
            if (last.x0 < rc.left + clear && last.x1 >= rc.left)
                return std::vector<Label>{}; // not even the last has room right of the y axis
            for (std::size_t i = moved.size() - 1; i-- > 0;) {
                const int over = moved[i].x1 + apart - moved[i + 1].x0;
                if (over > 0) {
                    moved[i].x0 -= over;
                    moved[i].x1 -= over;
                }
                if (moved[i].x1 < moved[i].tickX || (moved[i].x0 < rc.left + clear && moved[i].x1 >= rc.left))
                    return std::vector<Label>{};
            }
            return moved;
        };
        // Where the usual margin at the right end leaves too little room, the last label comes
        // nearer the end (still apart from the axis title beyond it) rather than a decade in
        // the middle, where the data lie, losing its label.
        auto fit = [&](const std::vector<Label>& chosen) {
            std::vector<Label> moved = pushed(chosen, rc.right - 15);
            if (moved.empty())
                moved = pushed(chosen, rc.right - apart);
            return moved;
        };
        std::vector<Label> moved = fit(labels);
        out.bShort = moved.empty();
        // Too narrow for every decade: the first and the last keep their labels, and between
        // them every second (third, ...) decade, the one before the last left out where it
        // would crowd the last.
        const std::size_t last = labels.size() - 1;
        for (std::size_t step = 2; moved.empty() && step <= last; ++step) {
            std::vector<Label> chosen;
            for (std::size_t k = 0; k < last; k += step)
                chosen.push_back(labels[k]);
            chosen.push_back(labels[last]);
            moved = fit(chosen);
            if (moved.empty() && chosen.size() > 2) {
                chosen.erase(chosen.end() - 2);
                moved = fit(chosen);
            }
        }
        if (moved.empty())
            moved = fit({labels.back()});
        // A plot too narrow for even the last decade's label keeps its ticks without labels.
        out.ticks = std::move(ticks);
        for (const Label& l : moved)
            out.labels.push_back({l.x0, ty, l.text});
        return;
    }
    // Labels that would come nearer each other than a digit's width are left out.
    std::vector<std::pair<int, int>> spans;
    for (const Label& l : labels)
        spans.emplace_back(l.x0, l.x1);
    const std::vector<bool> drawn = graphmath::ThinAxisLabels(spans, gap);
    out.bShort = graphmath::AxisLabelsShort(labels.size(), drawn);
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (drawn[i]) {
            out.labels.push_back({labels[i].x0, ty, labels[i].text});
            if (labels[i].bTick)
                drawTick(labels[i].tickX);
        }
    out.ticks = std::move(ticks);
}

void CGraph::DrawLgQlgsCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* /*pParent*/, bool bBoth,
                             bool /*bDBJ*/, GraphRect rc) {
    if (!pDoc)
        return;
    const CGraphViewLink* view = GetViewLink();
    if (view && view->GetViewTestType() == 2 && pDoc->m_DataSetDlg.m_nStandard == 4)
        return;
    if (m_LevelSeries.empty())
        return;
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    const bool bDouble = m_nDirection == 2;
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
    const char code = (bSingle && m_pRecord) ? m_pRecord->m_cChannelCode[m_nSensor] : '0';
    // The branches drawn: the first group downward, and in the two-sided chart the second group
    // (a single gauge of it, its own series) upward.
    const bool bFirstBranch = !bDouble || !bSingle || code != '3';
    std::vector<Dot_Struct> second;
    const bool bSecondBranch = bDouble && (!bSingle || code == '3') && bBoth && m_pRecord;
    if (bSecondBranch) {
        auto lock = m_pRecord->Lock();
        second = bSingle ? m_LevelSeries : m_pRecord->m_Group2LevelDots;
    }
    // Displacement decades: from that of the smallest displacement drawn.
    static const std::vector<Dot_Struct> none;
    m_nLgYLow = LowestLogDispDecade(bFirstBranch ? m_LevelSeries : none, bSecondBranch ? &second : nullptr);
    const int D = LogDispDecades();
    m_nDivisions = D;
    m_nAxisLenX = static_cast<int>(static_cast<float>(rc.Width()) * m_fXAxisFraction);
    m_nAxisLenY = static_cast<int>(static_cast<float>(rc.Height()) * m_fYAxisFraction);
    while (m_nAxisLenX % std::max(1, m_nDecades) != 0)
        ++m_nAxisLenX;
    // a narrow pane's scale stays short of the x axis's arrow
    if (m_nAxisLenX > rc.Width() - 10 && rc.Width() - 10 >= std::max(1, m_nDecades))
        m_nAxisLenX = (rc.Width() - 10) / std::max(1, m_nDecades) * std::max(1, m_nDecades);
    while (m_nAxisLenY % (10 * D) != 0)
        ++m_nAxisLenY;
    // in a short pane the decades fill the plot, whole pixels to each (its points stay off the
    // titles beyond it, and the labels at the ends of a half stay apart however many decades)
    const int unit = m_nDirection == 2 ? 2 * D : D;
    if (m_nAxisLenY > rc.Height() && rc.Height() >= unit)
        m_nAxisLenY = rc.Height() / unit * unit;
    const QPen saved = dc.pen();
    SelectStylePen(dc, 0);
    DrawAxisLines(dc, rc);
    const int mid = rc.top + rc.Height() / 2;
    const double perDecade = bDouble ? m_nAxisLenY / (2.0 * D) : static_cast<double>(m_nAxisLenY) / D;
    SelectStyleFont(dc, 0);
    std::vector<std::pair<int, int>> decades; // y and power of each decade's label
    for (int half = 0; half < (bDouble ? 2 : 1); ++half)
        for (int i = half; i <= 10 * D; ++i) {
            const int r = Trunc((i / 10 + std::log10(i % 10 + 1)) * perDecade);
            int y = rc.top + r;
            if (m_nDirection == 1)
                y = rc.bottom - r;
            else if (bDouble)
                y = half == 0 ? mid + r : mid - r;
            const bool bDecade = i % 10 == 0;
            dc.drawLine(rc.left, y, rc.left - Trunc((bDecade ? 5 : 3) * sx), y);
            if (bDecade)
                decades.emplace_back(y, m_nLgYLow + i / 10);
        }
    // In a short pane decades closer than their labels' height are thinned, the ends kept.
    std::vector<int> centres;
    for (const auto& d : decades)
        centres.push_back(d.first);
    const int zero = m_nDirection == 1 ? rc.bottom : (bDouble ? mid : rc.top);
    std::vector<bool> drawn = graphmath::ThinScaleLabels(centres, dc.fontMetrics().height(), zero);
    // A pane too short for even the zero line's label beside the outermost ones keeps the
    // outermost (the decades the scale reaches): from the outside in, a label nearer than its
    // height to one kept farther out is left out.
    std::vector<std::size_t> outsideIn;
    for (std::size_t k = 0; k < centres.size(); ++k)
        outsideIn.push_back(k);
    std::stable_sort(outsideIn.begin(), outsideIn.end(), [&](std::size_t a, std::size_t b) {
        return std::abs(centres[a] - zero) > std::abs(centres[b] - zero);
    });
    const int labelHeight = dc.fontMetrics().height();
    for (std::size_t a = 0; a < outsideIn.size(); ++a) {
        const int ya = centres[outsideIn[a]];
        for (std::size_t b = 0; b < a && drawn[outsideIn[a]]; ++b) {
            const int yb = centres[outsideIn[b]];
            if (drawn[outsideIn[b]] && std::abs(yb - ya) < labelHeight && std::abs(yb - zero) > std::abs(ya - zero))
                drawn[outsideIn[a]] = false;
        }
    }
    for (std::size_t k = 0; k < decades.size(); ++k) {
        if (!drawn[k])
            continue;
        const int y = decades[k].first;
        // 0.01, 0.1, 1, 10, ...
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.*f", std::max(0, -decades[k].second), std::pow(10.0, decades[k].second));
        const QSize size = MeasureText(dc, buf);
        if (m_nDirection == 1)
            DrawTextAt(dc, rc.left - 35, y - 8, buf);
        else
            DrawTextAt(dc, rc.left - Trunc(5 * sx) - size.width(), y - size.height() / 2, buf);
    }
    dc.setPen(saved);
    const int h = dc.fontMetrics().height();
    const bool bHorizontal = pDoc->IsHorizontalTest();
    const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
    if (m_nDirection == 1) {
        DrawTextAt(dc, rc.left, rc.top - h, "lgδ(mm)");
    } else {
        const std::string lower = bHorizontal && !bDouble ? "Y₀(mm)" : "lgs(mm)";
        // in the two-sided form left of the y axis: the load labels stand under the plot
        DrawTextAt(dc, bDouble ? LowerTitleX(dc, rc, lower) : rc.left,
                   bDouble ? TitleClearOfScaleY(dc, rc, rc.bottom + 2, h, true) : rc.bottom + 2, lower);
        if (bDouble) // clear of the tip of the axis's arrow
            DrawTextAt(dc, rc.left, rc.top - h - graphmath::TitleGap(h), "lgs(mm)");
    }
    DrawLogAxis(dc, rc);
    SelectStyleFont(dc, 0);
    std::string title = kpa ? "lgp(kPa)" : "lgQ(kN)";
    int axisY = rc.top;
    if (m_nDirection == 1) {
        title = kpa ? "lgU(kPa)" : "lgU(kN)";
        axisY = rc.bottom;
    } else if (bDouble) {
        axisY = mid;
    } else if (bHorizontal) {
        title = "lgH(kN)";
    }
    DrawTextAt(dc, rc.right, axisY - h / 2, title);

    // The curve in the loading pen on the decades the axis shows. A level without a place on
    // them (no load, or a displacement of zero or below the lowest decade) has no point, and the
    // line goes on from the last drawn point to the next; the line begins at the first point.
    auto drawCurve = [&](const std::vector<Dot_Struct>& series, bool bUpward) {
        dc.setPen(m_penCurve);
        SelectStylePen(dc, 1);
        const QPen pen = dc.pen();
        QPoint prev;
        bool bAny = false;
        for (const Dot_Struct& d : series) {
            if (!OnLogAxes(d.x, d.y))
                continue;
            const QPoint pt(MapLogLoadX(rc, d.x), MapLogDispY(rc, d.y, bUpward));
            if (bAny)
                dc.drawLine(prev, pt);
            prev = pt;
            bAny = true;
            m_ptCurrent = pt;
            DrawPointMarker(dc, pen, pt.x(), pt.y());
        }
    };
    if (bFirstBranch)
        drawCurve(m_LevelSeries, false);
    if (bSecondBranch)
        drawCurve(second, true);
}

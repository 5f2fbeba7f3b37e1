// Axes, grid lines, user marks, point markers and arrow heads that the renderers share.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_cyclic.h"
#include "graph/graph_math.h"
#include "record/mathoperation.h"
#include "record/testdata.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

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

bool CGraph::IsReversedView() const {
    const CGraphViewLink* view = GetViewLink();
    return view && view->IsReversed();
}

void CGraph::DrawTextAt(QPainter& dc, int x, int y, const std::string& text) {
    if (x < m_nTextLeft)
        m_nTextLeft = x;
    const QSize size = MeasureText(dc, text);
    m_nTextRight = std::max(m_nTextRight, x + size.width());
    const QPen old = dc.pen();
    // (the pen dc.setPen(m_crText) would make, made once for the colour)
    const QColor colour = m_crText.isValid() ? m_crText : QColor(Qt::black);
    if (m_TextPen.color() != colour)
        m_TextPen = QPen(colour);
    dc.setPen(m_TextPen);
    const QRect rect(x, y, 100000, 100000);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;
    const bool bFrame = m_pLayerDC && &dc == m_pFrameDC && !m_bLayerBegun;
    // a glyph's edge may reach a little beyond the text's measured box
    const int margin = 2;
    const QRect extent(QPoint(x, y), size);
    if (bFrame && m_bDeferTexts) {
        DeferredText deferred;
        deferred.rect = rect;
        deferred.flags = flags;
        deferred.text = QString::fromStdString(text);
        deferred.font = dc.font();
        deferred.colour = m_crText;
        deferred.mode = dc.backgroundMode();
        deferred.background = dc.background();
        deferred.hints = dc.renderHints();
        deferred.transform = dc.worldTransform();
        deferred.bounds = dc.deviceTransform().mapRect(extent).adjusted(-margin, -margin, margin + 1, margin + 1);
        if (m_pRecorder)
            m_pRecorder->Defer(deferred.bounds);
        m_DeferredTexts.push_back(std::move(deferred));
    } else if (m_pRecorder && &dc == m_pFrameDC)
        m_pRecorder->Text(dc, rect, flags, QString::fromStdString(text), extent);
    else if (const QString qtext = QString::fromStdString(text); !m_NumberTexts.Draw(dc, rect, flags, qtext))
        dc.drawText(rect, flags, qtext);
    dc.setPen(old);
}

bool CGraph::DrawGridLines(QPainter& dc, GraphRect rc) {
    if (!HasView() || !m_Style.m_GridView)
        return true;
    const QPen saved = dc.pen();
    SelectStylePen(dc, 5);
    const int mid = rc.top + rc.Height() / 2;
    const int nSlot = GetSlot();
    const bool bLgLg = nSlot == IDC_CURVE_LGQLGS;
    // Offset of line j on a logarithmic scale of `decades` decades over `len` pixels.
    auto logOffset = [](int j, int decades, double len) {
        return Trunc((j / 10 + std::log10(j % 10 + 1)) * len / decades);
    };
    // Horizontal lines.
    if (bLgLg) {
        const int D = LogDispDecades();
        const double len = m_nDirection == 2 ? m_nAxisLenY / 2.0 : m_nAxisLenY;
        for (int i = 1; i <= 10 * D; ++i) {
            const int r = logOffset(i, D, len);
            if (m_nDirection == 1) {
                dc.drawLine(rc.left, rc.bottom - r, rc.left + m_nAxisLenX, rc.bottom - r);
            } else if (m_nDirection == 2) {
                dc.drawLine(rc.left, mid - r, rc.left + m_nAxisLenX, mid - r);
                dc.drawLine(rc.left, mid + r, rc.left + m_nAxisLenX, mid + r);
            } else {
                dc.drawLine(rc.left, rc.top + r, rc.left + m_nAxisLenX, rc.top + r);
            }
        }
    } else {
        const int N = m_Style.m_GridNums * m_nDecades;
        for (int i = 1; N > 0 && i <= N; ++i) {
            const int r = m_nAxisLenY * i / N;
            if (m_nDirection == 1) {
                dc.drawLine(rc.left, rc.bottom - r, rc.left + m_nAxisLenX, rc.bottom - r);
            } else if (m_nDirection == 2) {
                if (i > N / 2 + 1)
                    continue;
                dc.drawLine(rc.left, mid - r, rc.left + m_nAxisLenX, mid - r);
                dc.drawLine(rc.left, mid + r, rc.left + m_nAxisLenX, mid + r);
            } else {
                dc.drawLine(rc.left, rc.top + r, rc.left + m_nAxisLenX, rc.top + r);
            }
        }
    }
    // Vertical lines: linear on the load and time axes, at 1..9 times each power of ten on the
    // logarithmic ones (those of s-lgQ, s-lgt and the equivalent chart only in coordinate mode 1).
    const bool bLogSlot = nSlot == IDC_CURVE_SLGQ || nSlot == IDC_CURVE_SLGT || nSlot == IDC_CURVE_EQUIVALENT;
    if (bLgLg || bLogSlot) {
        CQEL_VZIVDoc* pDoc = GetDocument();
        if (bLgLg || (pDoc && pDoc->m_nScale == 1)) {
            const int n = m_nDecades > 0 ? m_nDecades : 1;
            for (int j = 0; j <= 10 * n; ++j) {
                const int x = rc.left + logOffset(j, n, m_nAxisLenX);
                dc.drawLine(x, rc.top, x, rc.bottom);
            }
        }
    } else {
        const int M = m_nDecades * m_Style.m_GridNums;
        for (int j = 0; M > 0 && j <= M; ++j) {
            const int x = rc.left + m_nAxisLenX * j / M;
            dc.drawLine(x, rc.top, x, rc.bottom);
        }
    }
    dc.setPen(saved);
    return true;
}

void CGraph::DrawLoadAxis(QPainter& dc, GraphRect rc) {
    DrawGridLines(dc, rc);
    SelectStyleFont(dc, 0);
    CQEL_VZIVDoc* pDoc = GetDocument();
    if (!pDoc || !m_pRecord)
        return;
    float sx = 1.0f, sy = 1.0f;
    GetDpiScale(&sx, &sy, dc.device());
    const int tick = Trunc(6 * sx);
    std::vector<float> loads;
    {
        auto lock = m_pRecord->Lock();
        const auto& z = m_pRecord->m_vZtable;
        const bool bPreload = pDoc->IsPreloadRow(-1);
        loads.reserve(z.size());
        for (std::size_t i = 0; i < z.size(); ++i) {
            if (i == 0 || z[i].m_fLoad >= z[i - 1].m_fLoad || (i == 1 && bPreload))
                loads.push_back(z[i].m_fLoad);
            else
                break;
        }
    }
    const int dec = pDoc->IsVZ6Mode() ? 1 : 0;
    const int mid = rc.top + rc.Height() / 2;
    // The two-sided chart has its load axis in the middle, where both branches begin: its labels
    // stand under the plot, beside the lower axis title, and the first keeps right of the y axis.
    const bool bBelow = m_nDirection == 1 || m_nDirection == 2;
    // The labels laid out for the same loads on the same axis, direction and font are kept from
    // the last paints (formatted, measured and thinned once).
    const QPaintDevice* device = dc.device();
    const int dpiX = device ? device->logicalDpiX() : 0, dpiY = device ? device->logicalDpiY() : 0;
    auto same = [&](const LoadAxisLayout& layout) {
        return layout.valid && layout.loads == loads && layout.dec == dec && layout.divisor == m_fLoadDivisor &&
               layout.xMax == m_fXMax && layout.axisX == m_nAxisLenX && layout.left == rc.left &&
               layout.right == rc.right && layout.direction == m_nDirection && layout.dpiX == dpiX &&
               layout.dpiY == dpiY && layout.font == dc.font();
    };
    LoadAxisLayout* kept = same(m_LoadAxisLayouts[0]) ? &m_LoadAxisLayouts[0]
                           : same(m_LoadAxisLayouts[1]) ? &m_LoadAxisLayouts[1]
                                                        : nullptr;
    if (!kept) {
        std::swap(m_LoadAxisLayouts[0], m_LoadAxisLayouts[1]);
        kept = &m_LoadAxisLayouts[0];
        LoadAxisLayout& layout = *kept;
        layout = LoadAxisLayout{};
        layout.loads = loads;
        layout.dec = dec;
        layout.divisor = m_fLoadDivisor;
        layout.xMax = m_fXMax;
        layout.axisX = m_nAxisLenX;
        layout.left = rc.left;
        layout.right = rc.right;
        layout.direction = m_nDirection;
        layout.dpiX = dpiX;
        layout.dpiY = dpiY;
        layout.font = dc.font();
        // the texts of the loads kept before (the same leading loads) and those of the new ones
        LoadAxisTexts& texts = m_LoadAxisTexts;
        if (texts.dec != dec || texts.divisor != m_fLoadDivisor || texts.dpiX != dpiX || texts.dpiY != dpiY ||
            texts.font != dc.font()) {
            texts = LoadAxisTexts{};
            texts.dec = dec;
            texts.divisor = m_fLoadDivisor;
            texts.dpiX = dpiX;
            texts.dpiY = dpiY;
            texts.font = dc.font();
        }
        std::size_t keep = 0;
        while (keep < texts.loads.size() && keep < loads.size() && texts.loads[keep] == loads[keep])
            ++keep;
        texts.loads.assign(loads.begin(), loads.end());
        texts.texts.resize(keep);
        texts.widths.resize(keep);
        for (std::size_t i = keep; i < loads.size(); ++i) {
            texts.texts.push_back(FormatFloat(static_cast<float>(Div(loads[i], m_fLoadDivisor)), dec));
            texts.widths.push_back(MeasureText(dc, texts.texts.back()).width());
        }
        const int clear = std::max(2, Trunc(2 * sx));
        // the settlement labels end 5 px left of the y axis: a load label near the origin keeps a
        // digit's width right of them, or "50.0" reads on with "0.00"
        const int yGap = Trunc(5 * sx) - MeasureText(dc, "0").width();
        for (std::size_t i = 0; i < loads.size(); ++i) {
            const float Q = loads[i];
            const int x =
                rc.left + Trunc(Div(Div(m_nAxisLenX * static_cast<double>(Q), m_fXMax), m_fLoadDivisor));
            const int w = texts.widths[i];
            int x0 = x - w / 2;
            // kept off the axis's arrow, though never so far that it leaves its tick
            if (x0 + w > rc.right - 15)
                x0 = std::max(rc.right - 15 - w, x - w);
            // no label runs into the settlement labels left of the y axis (a narrow pane's first
            // level near the axis, or its last pushed back from the axis end)
            if (m_nDirection == 2 && x0 < rc.left + clear)
                x0 = rc.left + clear;
            else if (x0 < rc.left - yGap)
                x0 = rc.left - yGap;
            layout.labels.push_back({x0, x0 + w, texts.texts[i], x, false});
        }
        layout.height = LineHeight(dc);
        // The labels of every level, or of every second (third, ...) one where they would come
        // nearer each other than a digit's width.
        std::vector<std::pair<int, int>> spans;
        for (const LoadAxisLayout::Label& l : layout.labels)
            spans.emplace_back(l.x0, l.x1);
        const std::vector<bool> drawn = graphmath::EvenAxisLabels(spans, MeasureText(dc, "0").width());
        for (std::size_t i = 0; i < layout.labels.size(); ++i) {
            layout.labels[i].drawn = drawn[i];
            if (drawn[i])
                layout.written.push_back(i);
        }
        layout.bShort = graphmath::AxisLabelsShort(spans.size(), drawn);
        layout.valid = true;
    }
    LoadAxisLayout& layout = *kept;
    if (layout.bShort)
        m_bScaleLabelsShort = true;
    const int h = layout.height;
    const int y0 = m_nDirection == 1 ? rc.bottom : (m_nDirection == 2 ? mid : rc.top);
    const int ty = bBelow ? rc.bottom + tick - 2 : (y0 - h - tick + 2);
    auto tickLine = [&](const LoadAxisLayout::Label& l) {
        return QLine(l.tickX, y0, l.tickX, m_nDirection == 1 ? y0 + tick : y0 - tick);
    };
    if (dc.pen().style() != Qt::SolidLine) {
        for (const LoadAxisLayout::Label& l : layout.labels) {
            dc.drawLine(tickLine(l));
            if (l.drawn)
                DrawTextAt(dc, l.x0, ty, l.text);
        }
        return;
    }
    // A tick per level, each label after its tick: a long test's thousands of ticks are drawn in
    // one call between two labels, as a solid pen draws each line alike whatever the lines drawn
    // before it; the calls are made once for the layout.
    // An opaque aliased pen leaves the pixels of a line drawn twice as it drew them once: the
    // ticks of the levels in one pixel column are one line then.
    const bool bOnce = dc.pen().color().alpha() == 255 && dc.pen().brush().style() == Qt::SolidPattern &&
                       !dc.testRenderHint(QPainter::Antialiasing) &&
                       dc.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!layout.bTicks || layout.ticksY0 != y0 || layout.ticksTick != tick || layout.bTicksOnce != bOnce) {
        layout.ticks.assign(1, {});
        for (const LoadAxisLayout::Label& l : layout.labels) {
            layout.ticks.back().lines.push_back(tickLine(l));
            if (l.drawn)
                layout.ticks.emplace_back();
        }
        for (LoadAxisLayout::Ticks& t : layout.ticks) {
            if (bOnce) {
                auto less = [](const QLine& a, const QLine& b) {
                    return std::make_tuple(a.x1(), a.y1(), a.x2(), a.y2()) <
                           std::make_tuple(b.x1(), b.y1(), b.x2(), b.y2());
                };
                std::sort(t.lines.begin(), t.lines.end(), less);
                t.lines.erase(std::unique(t.lines.begin(), t.lines.end()), t.lines.end());
            }
            uint64_t f = 0x6a09e667f3bcc909ull ^ t.lines.size();
            for (const QLine& line : t.lines) {
                for (int v : {line.x1(), line.y1(), line.x2(), line.y2()})
                    f = (f ^ static_cast<uint32_t>(v)) * 0x100000001b3ull + (f >> 29);
                t.bounds |= QRect(line.p1(), line.p2()).normalized();
            }
            t.fingerprint = f;
        }
        layout.ticksY0 = y0;
        layout.ticksTick = tick;
        layout.bTicksOnce = bOnce;
        layout.bTicks = true;
    }
    const bool bRecorded = m_pRecorder && &dc == m_pFrameDC;
    std::size_t batch = 0;
    auto drawTicks = [&] {
        const LoadAxisLayout::Ticks& t = layout.ticks[batch++];
        if (t.lines.empty())
            return;
        if (bRecorded)
            m_pRecorder->HashedLines(dc, t.fingerprint, t.bounds);
        else
            dc.drawLines(t.lines.data(), static_cast<int>(t.lines.size()));
    };
    for (std::size_t i : layout.written) {
        drawTicks();
        DrawTextAt(dc, layout.labels[i].x0, ty, layout.labels[i].text);
    }
    drawTicks();
}

void CGraph::DrawMarks(QPainter& dc, GraphRect rc, bool bBoth) {
    CQEL_VZIVDoc* pDoc = GetDocument();
    if (!pDoc || m_Marks.empty())
        return;
    // Marks of a cyclic horizontal test sit on the time axis of its H-t-Y0 chart.
    const bool bCyclic = pDoc->IsHorizontalCyclicTest() && m_nDirection == 0;
    std::vector<Ztable_Struct> z;
    if (bCyclic && m_pRecord) {
        auto lock = m_pRecord->Lock();
        z = m_pRecord->m_vZtable;
    }
    const CyclicAxis axis = BuildCyclicAxis(z, z.size());
    const bool bRev = IsReversedView();
    const int mid = rc.top + rc.Height() / 2;
    const int dec = pDoc->IsVZ6Mode() ? 1 : 0;
    const bool kpa = pDoc->m_InitSetDlg.m_nKp != 0;
    const double zeroShift = m_fAutoYMin != 0.0f && m_fYMin == m_fAutoYMin ? m_fAutoYMin : 0.0;
    for (const Mark_Struct& m : m_Marks) {
        int x = rc.left + Trunc(Div(Div(m.fLoad, m_fLoadDivisor) * m_nAxisLenX, m_fXMax));
        // Measured from the axis origin; a minimum that the automatic scaling took below 0 moves
        // the zero line, and the mark moves with it.
        const double d = Div(m_nAxisLenY * (static_cast<double>(m.fDisp) - zeroShift), m_fYSpan);
        std::vector<int> ys;
        int axisY = rc.top;
        float fShownLoad = m.fLoad;
        if (bCyclic) {
            // The first level row the mark reaches in load and displacement; a mark that reaches
            // none has no place on the time axis and is not drawn.
            std::size_t r = 0;
            double minutesBefore = 0.0;
            while (r < z.size() && !(z[r].m_fLoad + 0.01f - m.fLoad > 1e-7f &&
                                     z[r].m_fTotalDisp + 0.0001f - m.fDisp > 1e-7f)) {
                minutesBefore += axis.Span(z[r].m_nLevelMinutes);
                ++r;
            }
            if (r == z.size())
                continue;
            const float L0 = r > 0 ? z[r - 1].m_fLoad : 0.0f;
            const float L1 = axis.groupLoad[r];
            const double t =
                Div((m.fLoad - L0) * axis.Span(z[r].m_nLevelMinutes), L1 - L0) + minutesBefore;
            x = Trunc(rc.left + Div(t * m_nAxisLenX, axis.total));
            const int base = bRev ? rc.top + 40 + m_nAxisLenY : rc.top + 40;
            ys.push_back(Trunc(base + d));
            axisY = base;
            fShownLoad = z[r].m_fLoad;
        } else if (m_nDirection == 1) {
            const int base = bRev ? rc.bottom - m_nAxisLenY : rc.bottom;
            ys.push_back(Trunc(base - d));
            axisY = base;
        } else if (m_nDirection == 2) {
            ys.push_back(Trunc(mid + d / 2));
            if (bBoth)
                ys.push_back(Trunc(mid - d / 2));
            axisY = mid;
        } else {
            const int base = bRev ? rc.top + m_nAxisLenY : rc.top;
            ys.push_back(Trunc(base + d));
            axisY = base;
        }
        const std::string load = FormatFloat(static_cast<float>(Div(fShownLoad, m_fLoadDivisor)), dec) +
                                 (m_nDirection == 0 ? (kpa ? "kPa" : "kN") : (kpa ? " kPa" : " kN"));
        char disp[64];
        std::snprintf(disp, sizeof disp, "%.2f mm", m.fDisp + 0.000052);
        for (int y : ys) {
            const QPen saved = dc.pen();
            SelectStylePen(dc, 4);
            dc.drawLine(x, y, x, axisY);
            dc.drawLine(x, y, rc.left, y);
            dc.setPen(saved);
            SelectStyleFont(dc, 4);
            const int cx = rc.left + (x - rc.left) / 2;
            const int h = LineHeight(dc);
            const std::string lines[3] = {load, disp, m.strText};
            for (int k = 0; k < 3; ++k) {
                const int w = MeasureText(dc, lines[k]).width();
                DrawTextAt(dc, cx - w / 2, y - h + k * h, lines[k]);
            }
        }
    }
}

void CGraph::DrawPointMarker(QPainter& dc, const QPen& pen, int x, int y) {
    const QBrush old = dc.brush();
    SelectStyleBrush(dc, 0);
    const int r = GetMarkerRadius();
    if (LayerListed(dc))
        m_Layer.Ellipse(dc, QRect(x - r, y - r, 2 * r, 2 * r));
    else
        dc.drawEllipse(QRect(x - r, y - r, 2 * r, 2 * r));
    dc.setBrush(old);
    dc.setPen(pen);
}

void CGraph::DrawArrow(QPainter& dc, int nKind, int x, int y) {
    const int L = m_nArrowLength, W = m_nArrowWidth;
    switch (nKind) {
    case 0:
        dc.drawLine(x, y, x + L, y - W);
        dc.drawLine(x, y, x + L, y + W);
        break;
    case 1:
        dc.drawLine(x, y, x - L, y - W);
        dc.drawLine(x, y, x - L, y + W);
        break;
    case 2:
        dc.drawLine(x, y, x - L, y + W);
        dc.drawLine(x, y, x + L, y + W);
        break;
    case 3:
        dc.drawLine(x, y, x - L, y - W);
        dc.drawLine(x, y, x + L, y - W);
        break;
    default:
        break;
    }
}

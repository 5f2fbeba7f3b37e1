// Mouse moves over a curve: the values under the cursor, the hover state of the picked point and
// the vertical drag of a picked point, which writes the new settlement into the record.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "record/testdata.h"

#include <cmath>

namespace {

double Div(double num, double den) {
    if (den == 0.0)
        return 0.0;
    const double r = num / den;
    return std::isfinite(r) ? r : 0.0;
}

int Trunc(double v) {
    return std::isfinite(v) && std::fabs(v) < 1e9 ? static_cast<int>(v) : 0;
}

// Minutes of the cyclic time axis and the minutes up to and including summary row p.
void CyclicMinutes(const std::vector<Ztable_Struct>& z, int p, double* pTotal, double* pUpTo) {
    // cur rises but never falls, so a block of minutes opens only when the load exceeds that of
    // every earlier block by more than 0.1; unloading rows stay in the block they follow. Loads
    // 100, 0, 200, 0 held for 30, 10, 30, 10 minutes close two blocks of 40 and total 80, and p =
    // 2 gives 70 up to that row. With p = -1 the second result stays 0.
    double cur = 0, open = 0, upTo = 0;
    int starts = 0;
    std::vector<double> closed;
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (z[i].m_fLoad - cur > 0.1) {
            cur = z[i].m_fLoad;
            if (i > 0)
                closed.push_back(std::trunc(open));
            open = 0;
            ++starts;
        }
        open += z[i].m_nLevelMinutes;
        if (static_cast<int>(i) <= p)
            upTo += z[i].m_nLevelMinutes;
    }
    // The last block has no later rise to close it. For an empty table this also leaves one block
    // of 0, so the total is 0 and callers dividing by it through Div get 0.
    closed.push_back(std::trunc(open));
    double total = 0;
    for (int n = 0; n < std::max(starts, 1) && n < static_cast<int>(closed.size()); ++n)
        total += closed[n];
    *pTotal = total;
    *pUpTo = upTo;
}

} // namespace

// Works in a fixed order: the pixel is turned into axis values, the picked point is hit-tested,
// and a drag then hands the same pixel to DragPickedPoint. The formulas of the first step are the
// inverses of those in the second, and the drag repeats the first, so a change to the geometry of
// a layout has to be made in all three.
void CGraph::OnMouseMove(unsigned /*nFlags*/, QPoint point) {
    const int mx = point.x(), my = point.y();
    m_ptMouse = point;
    CQEL_VZIVDoc* pDoc = GetDocument();
    const CGraphViewLink* view = GetViewLink();
    const int nSlot = GetSlot();
    const double L = m_rcPlot.left, T = m_rcPlot.top, B = m_rcPlot.bottom;
    const double c = m_rcPlot.top + m_rcPlot.Height() / 2;
    const double W = m_nAxisLenX, H = m_nAxisLenY;
    // Offset of a reversed view, one full axis height. It is added to the top edge for downward
    // scales and taken from the bottom edge for upward ones.
    const double f = (view && view->IsReversed()) ? H : 0.0;
    const bool bCyclic = pDoc && pDoc->IsHorizontalCyclicTest();
    const bool bBoth = m_pRecord && m_pRecord->HasBothGroups();
    const bool bSelfBalanced = pDoc && pDoc->m_InitSetDlg.m_nExpType == 3;
    const int layout = m_nDirection == 1 ? 1 : (m_nDirection == 2 ? 2 : 0);
    double Tc = 0;
    // Holds the record's lock only while the summary table is read, so it is released again before
    // DragPickedPoint takes it. Without a record upTo is not written, hence the callers set it to
    // 0 first.
    auto cyclicTime = [&](int p, double* upTo) {
        double total = 0;
        if (m_pRecord) {
            auto lock = m_pRecord->Lock();
            CyclicMinutes(m_pRecord->m_vZtable, p, &total, upTo);
        }
        return total;
    };

    // Step 1: the values under the cursor.
    {
        double dummy = 0;
        if (bCyclic && nSlot == IDC_CURVE_QS)
            Tc = cyclicTime(-1, &dummy);
        const double lgX = m_fXMax > 0 ? std::log10(static_cast<double>(m_fXMax)) : 0.0;
        switch (nSlot) {
        case IDC_CURVE_QS:
            // The result is in axis units, that is, after division by m_fLoadDivisor. With m_fXMax
            // 800 and W 400, a cursor 100 pixels in reads 200; on the cyclic axis Tc takes the
            // place of m_fXMax.
            m_fCursorX = static_cast<float>(bCyclic ? Div((mx - L) * Tc, W) : Div((mx - L) * m_fXMax, W));
            break;
        case IDC_CURVE_ST:
        case IDC_CURVE_QT:
            m_fCursorX = static_cast<float>(Div((mx - L) * m_fXMax, W));
            break;
        case IDC_CURVE_SLGQ:
        case IDC_CURVE_LGQLGS:
            m_fCursorX = static_cast<float>(std::pow(10.0, Div((mx - L) * lgX, W)));
            break;
        case IDC_CURVE_SLGT:
            // Inverse of MapLogTimeX: with m_fLgXMin -1 and m_fXMax 1000 the axis spans four
            // decades, so its middle reads 10^(2 - 1) = 10 minutes.
            m_fCursorX = static_cast<float>(std::pow(10.0, Div((mx - L) * (lgX - m_fLgXMin), W) + m_fLgXMin));
            break;
        default:
            break;
        }
        const double span = m_fYSpan, ymin = m_fYMin;
        const double up = Div(span * (B - f - my), H) + ymin;
        // Each half of a centred plot shows the whole span in H / 2 pixels, hence the factor 2.
        // With a span of 40, H 400 and m_fYMin 0, 50 pixels above or below the centre both read
        // 10.
        const double centred = Div(2 * span * std::fabs(my - c), H) + ymin;
        const double down = Div(span * (my - T - f), H) + ymin;
        // This test and the similar ones below depend on the numeric order of the slot ids.
        if (nSlot >= IDC_CURVE_QS && nSlot <= IDC_CURVE_QT) {
            double v = layout == 1 ? up : (layout == 2 ? centred : down);
            bool bSet = true;
            // The cyclic curve runs downward whatever the layout and starts 40 pixels below the
            // plot's top; the hover test and the drag use the same 40.
            if (nSlot == IDC_CURVE_QS && bCyclic)
                v = Div(span * (my - T - 40 - f), H) + ymin;
            else if (nSlot == IDC_CURVE_SLGT && layout == 2) {
                // With a single group the time curve is read from the top even in the centred
                // layout. With both groups in a reversed view the cursor keeps its previous
                // settlement.
                if (!bBoth)
                    v = down;
                else if (f != 0)
                    bSet = false;
            }
            if (bSet)
                m_fCursorY = static_cast<float>(v);
        } else if (nSlot == IDC_CURVE_LGQLGS) {
            // The decades the axis shows.
            const double lgY = LogDispDecades();
            // Decades above the low end of the axis, the inverse of MapLogDispY: 200 of 400 pixels
            // on a four-decade axis is 2, which with m_nLgYLow -2 reads 10^0 = 1.
            double e = layout == 1
                           ? Div(lgY * (B - my), H)
                           : (layout == 2 ? Div(2 * lgY * std::fabs(my - c), H) : Div(lgY * (my - T), H));
            m_fCursorY = static_cast<float>(std::pow(10.0, e + std::min(0, m_nLgYLow)));
        }
        // The power of ten can overflow for a cursor far outside a logarithmic axis; the signal
        // below then carries 0 instead of infinity.
        if (!std::isfinite(m_fCursorX))
            m_fCursorX = 0.0f;
        if (!std::isfinite(m_fCursorY))
            m_fCursorY = 0.0f;
    }

    const std::vector<Dot_Struct>* slotSeries = nullptr;
    switch (nSlot) {
    case IDC_CURVE_QS:
        slotSeries = &m_QsSeries;
        break;
    case IDC_CURVE_SLGQ:
        slotSeries = &m_LevelSeries;
        break;
    case IDC_CURVE_SLGT:
    case IDC_CURVE_ST:
        slotSeries = &m_TimeSeries;
        break;
    default:
        break;
    }
    const int k = m_nPickedIndex;
    // A slot without a series here is neither hit-tested nor dragged. DragPickedPoint relies on
    // this check as well, since it indexes the series with k without testing for a negative value.
    const bool bInSeries = slotSeries && k >= 0 && static_cast<std::size_t>(k) < slotSeries->size();
    const bool bSecond = m_bPickedSecond && bBoth;

    // Step 2: cursor and hover.
    if (m_bPointPicked) {
        // While the button is down no distance is tested, so the point stays held even when the
        // pointer runs ahead of it.
        if (m_bLButtonDown) {
            if (nSlot != IDC_CURVE_QT && nSlot != IDC_CURVE_LGQLGS) {
                m_hCursor = Qt::SizeVerCursor;
                m_bOverPicked = true;
            }
        } else if (nSlot >= IDC_CURVE_QS && nSlot <= IDC_CURVE_ST && bInSeries) {
            Dot_Struct P = (*slotSeries)[k];
            // The slot's series holds the first group, so a point picked on the second one is
            // taken from that group's data. On level curves the whole dot is replaced unless a
            // single sensor is shown; on the time curve only the settlement is, as both groups
            // share the reading times.
            if (layout == 2 && m_bPickedSecond && m_pRecord) {
                if (nSlot == IDC_CURVE_QS || nSlot == IDC_CURVE_SLGQ) {
                    if (!(m_nSensor >= 0 && m_nSensor <= 15) &&
                        static_cast<std::size_t>(k) < m_pRecord->m_Group2LevelDots.size())
                        P = m_pRecord->m_Group2LevelDots[k];
                } else if (nSlot == IDC_CURVE_SLGT && static_cast<std::size_t>(k) < m_TimeSeries2.size()) {
                    P.y = m_TimeSeries2[k].y;
                }
            }
            const double lgX = m_fXMax > 0 ? std::log10(static_cast<double>(m_fXMax)) : 0.0;
            double px = L;
            switch (nSlot) {
            case IDC_CURVE_QS:
                if (bCyclic) {
                    double upTo = 0;
                    const double total = cyclicTime(k, &upTo);
                    // A point sits at the end of its row's holding time, since upTo includes row
                    // k: 70 of 80 minutes on a 400-pixel axis gives 350.
                    px = L + Div(upTo * W, total);
                } else {
                    px = L + Div(Div(P.x, m_fLoadDivisor) * W, m_fXMax);
                }
                break;
            case IDC_CURVE_SLGQ: {
                const double q = Div(P.x, m_fLoadDivisor);
                px = (P.x < 0.0001 && layout == 0) ? L : L + (q > 0 ? Div(std::log10(q) * W, lgX) : 0.0);
                // A quotient below 1 has a negative logarithm and is held at the left edge, as in
                // MapLogLoadX.
                px = std::max(px, L);
                break;
            }
            case IDC_CURVE_SLGT:
                px = std::max(L,
                              L + (P.x > 0 ? Div((std::log10(P.x) - m_fLgXMin) * W, lgX - m_fLgXMin) : 0.0));
                break;
            default:
                px = L + Div(P.x * W, m_fXMax);
                break;
            }
            const double dy = P.y - m_fYMin;
            double py;
            const bool bTimeSlot = nSlot == IDC_CURVE_SLGT || nSlot == IDC_CURVE_ST;
            // The order of the cases matters: the cyclic curve ignores the layout, and a time
            // curve in a reversed centred view falls through to the downward formula. In the
            // centred form the second group rises from the middle and the first one sinks from it,
            // so a value of 10 on a span of 40 with H 400 lies 50 pixels to its side.
            if (nSlot == IDC_CURVE_QS && bCyclic)
                py = T + 40 + f + Div(H * dy, m_fYSpan);
            else if (layout == 1)
                py = B - f - Div(H * dy, m_fYSpan);
            else if (layout == 2 && !(bTimeSlot && f != 0))
                py = m_bPickedSecond ? c - Div(H * dy, 2.0 * m_fYSpan) : c + Div(H * dy, 2.0 * m_fYSpan);
            else
                py = T + f + Div(H * dy, m_fYSpan);
            m_ptPicked = QPoint(Trunc(px), Trunc(py));
            // The point is hit within a square reaching 5 pixels to each side, the edges included.
            if (std::abs(mx - m_ptPicked.x()) <= 5 && std::abs(my - m_ptPicked.y()) <= 5) {
                m_hCursor = Qt::SizeVerCursor;
                m_bOverPicked = true;
            } else {
                m_hCursor = Qt::ArrowCursor;
                m_bOverPicked = false;
            }
        } else if (nSlot == IDC_CURVE_QT || nSlot == IDC_CURVE_LGQLGS) {
            m_hCursor = Qt::ArrowCursor;
        }
    } else if (!m_bLButtonDown) {
        m_hCursor = Qt::ArrowCursor;
        m_bOverPicked = false;
    }

    // Step 3: drag.
    const float fYMaxBefore = m_fYMax;
    if (m_bLButtonDown && m_bPointPicked && bInSeries && nSlot >= IDC_CURVE_QS && nSlot <= IDC_CURVE_ST)
        DragPickedPoint(nSlot, my, pDoc, bBoth, bSecond, bSelfBalanced, bCyclic, f);

    // Step 4.
    if (graphapp::IsInteractive())
        update();
    // Once a drag has changed the scale, further automatic rescaling is switched off. Otherwise
    // the scale could keep shifting under a still pointer, and the same pixel would give a new
    // settlement at each move.
    if (std::fabs(m_fYMax - fYMaxBefore) > 0.005f)
        m_bAutoRescaleY = false;
    // The values come from the first step, so they are those of the scale before any rescaling by
    // the drag.
    emit m_signals.curveMousePos(m_fCursorX, m_fCursorY);
}

// Turns the pixel row into a settlement and carries it back into the raw readings, from which the
// record's tables are then built anew. A combined curve has no reading of its own, so the
// difference between the new and the tabulated value is added to each channel of the group, which
// keeps the differences between the channels. The caller must have checked that k lies in the
// slot's series.
void CGraph::DragPickedPoint(int nSlot, int my, CQEL_VZIVDoc* pDoc, bool bBoth, bool bSecond,
                             bool bSelfBalanced, bool bCyclic, double f) {
    const double T = m_rcPlot.top, B = m_rcPlot.bottom;
    const double c = m_rcPlot.top + m_rcPlot.Height() / 2;
    const double H = m_nAxisLenY;
    const int k = m_nPickedIndex;
    const bool bLevelSlot = nSlot == IDC_CURVE_QS || nSlot == IDC_CURVE_SLGQ;

    // The new settlement.
    double v;
    if (nSlot == IDC_CURVE_QS && bCyclic)
        v = Div(m_fYSpan * (my - T - 40 - f), H) + m_fYMin;
    else if (bLevelSlot && m_nDirection == 2) {
        v = bSecond ? Div(2.0 * m_fYSpan * (c - my), H) + m_fYMin
                    : Div(2.0 * m_fYSpan * (my - c), H) + m_fYMin;
        // A point pulled across the centre line stays on its own side, just off zero.
        if (v < 0)
            v = 0.01;
    } else if (!bLevelSlot && bSelfBalanced && m_nDirection != 1)
        v = bSecond ? Div(2.0 * m_fYSpan * (c - my - f), H) + m_fYMin
                    : Div(2.0 * m_fYSpan * (my - c - f), H) + m_fYMin;
    else if (m_nDirection == 1)
        v = Div(m_fYSpan * (B - f - my), H) + m_fYMin;
    else
        v = Div(m_fYSpan * (my - T - f), H) + m_fYMin;
    if (!std::isfinite(v))
        return;
    const float fv = static_cast<float>(v);

    // A sensor number from 0 to 15 means that the curve shows this one channel, so its reading can
    // be set directly.
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15 && m_pRecord;
    if (!m_pRecord) {
        // Without a record there are no readings or tables to update; only the drawn series
        // changes.
        std::vector<Dot_Struct>& s = nSlot == IDC_CURVE_QS     ? m_QsSeries
                                     : nSlot == IDC_CURVE_SLGQ ? m_LevelSeries
                                                               : m_TimeSeries;
        s[k].y = fv;
        return;
    }
    // Held until the method returns, because the readings and the tables built from them must
    // change together.
    auto lock = m_pRecord->Lock();
    CTestData& r = *m_pRecord;
    RowList& rows = r.m_vData;
    const int nRows = static_cast<int>(rows.size());
    auto enabled = [&](int ch) { return r.m_bChannelUsed[ch]; };
    auto direction = [&](int ch) { return pDoc ? pDoc->m_SensorSetDlg.m_nDirection[ch] : 1; };
    // Tells whether a channel in use belongs to the dragged group. With one group each used
    // channel does; with two, a self-balanced test divides them by direction (1 first, 0 second)
    // and other tests by channel code ('2' first, '3' second).
    auto selected = [&](int ch, bool bSecondGroup) {
        if (!enabled(ch))
            return false;
        if (!bBoth)
            return true;
        if (bSelfBalanced)
            return direction(ch) == (bSecondGroup ? 0 : 1);
        return r.m_cChannelCode[ch] == (bSecondGroup ? '3' : '2');
    };
    // nGroups is a bit mask: 1 for the first group's tables, 2 for the second's, 3 for both. Call
    // it last, after the differences have been computed, because it empties the tables they are
    // taken from.
    auto rebuild = [&](bool bRescale, int nGroups) {
        if (bRescale && m_bAutoRescaleY)
            AutoScaleViewCurves(m_pRecord);
        if (nGroups & 1) {
            r.m_vXtable.clear();
            r.m_vZtable.clear();
        }
        if (nGroups & 2) {
            r.m_vXtableB.clear();
            r.m_vZtableB.clear();
        }
        r.RebuildTables();
    };
    auto preload = [&](int row) { return pDoc && pDoc->IsPreloadRow(row); };

    if (bSingle) {
        const int ch = m_nSensor;
        if (bLevelSlot) {
            // Last row of each run of equal control load, one for each point of the level curve.
            // Loads 100, 100, 200, 200, 200 give ends 1 and 4.
            std::vector<int> ends;
            for (int i = 0; i + 1 < nRows; ++i) {
                const float d = rows[i + 1].m_fControlLoad - rows[i].m_fControlLoad;
                if (d > 0.1f || d < -0.1f)
                    ends.push_back(i);
            }
            if (nRows > 0)
                ends.push_back(nRows - 1);
            if (k >= static_cast<int>(ends.size()))
                return;
            (nSlot == IDC_CURVE_QS ? m_QsSeries : m_LevelSeries)[k].y = fv;
            const int e = ends[k];
            // Taken before the end row is overwritten. The earlier rows of the level then shift by
            // the same amount: with ends 1 and 4, dragging point 1 sets row 4 and moves rows 2 and
            // 3 along.
            const float delta = fv - rows[e].m_fDisp[ch];
            rows[e].m_fDisp[ch] = fv;
            for (int i = k == 0 ? 0 : ends[k - 1] + 1; i < e; ++i)
                rows[i].m_fDisp[ch] += delta;
            rebuild(true, (bSecond && bBoth) ? 2 : 1);
        } else {
            // On the time curves the point index is the row index, so one reading changes and the
            // scale is left as it is.
            if (k >= nRows)
                return;
            m_TimeSeries[k].y = fv;
            rows[k].m_fDisp[ch] = fv;
            rebuild(false, (bSelfBalanced && bBoth) ? 3 : 1);
        }
        return;
    }

    if (nSlot == IDC_CURVE_QS && bCyclic) {
        // The reading row of the picked level end.
        int counted = -1, row = -1;
        // Counts level ends from row 1 on, so row 0 is never one. bLast is tested first to keep
        // rows[i + 1] inside the table.
        for (int i = 1; i < nRows; ++i) {
            const bool bLast = i == nRows - 1;
            if (bLast || std::fabs(rows[i].m_fControlLoad - rows[i + 1].m_fControlLoad) >= 0.01f)
                if (++counted == k) {
                    row = i;
                    break;
                }
        }
        // The old total is read from the same row of m_vXtable, so a row not tabulated there is
        // given up before anything is written.
        if (row < 0 || row >= static_cast<int>(r.m_vXtable.size()))
            return;
        m_QsSeries[k].y = fv;
        const float delta = fv - r.m_vXtable[row].m_fTotal;
        if (delta != 0.0f)
            for (int ch = 0; ch < 16; ++ch)
                if (enabled(ch))
                    rows[row].m_fDisp[ch] += delta;
        rebuild(true, 1);
        return;
    }

    if (bLevelSlot) {
        const std::vector<Ztable_Struct>& summary = bSecond ? r.m_vZtableB : r.m_vZtable;
        if (k >= static_cast<int>(summary.size()))
            return;
        if (bSecond) {
            if (k >= static_cast<int>(r.m_Group2LevelDots.size()))
                return;
            r.m_Group2LevelDots[k].y = fv;
        } else {
            (nSlot == IDC_CURVE_QS ? m_QsSeries : m_LevelSeries)[k].y = fv;
        }
        // The difference and the load are copied here, before the rebuild empties the table that
        // summary refers to.
        const float delta = fv - summary[k].m_fTotalDisp;
        const float load = summary[k].m_fLoad;
        // Peak row p and last loading level q.
        int p = nRows - 1;
        // The first drop in load ends the loading rows; without one, p stays at the last row. On
        // the QS curve a drop into a preload row does not count.
        for (int i = 0; i + 1 < nRows; ++i)
            if (rows[i + 1].m_fControlLoad < rows[i].m_fControlLoad &&
                !(nSlot == IDC_CURVE_QS && preload(i + 1))) {
                p = i;
                break;
            }
        // For summary loads 100, 200, 300, 150, 0 this gives q = 2, so points 3 and 4 belong to
        // unloading. In the other level slot q stays at the last row and no point counts as
        // unloading.
        int q = static_cast<int>(summary.size()) - 1;
        if (nSlot == IDC_CURVE_QS)
            for (int i = 0; i + 1 < static_cast<int>(summary.size()); ++i)
                if (summary[i + 1].m_fLoad < summary[i].m_fLoad && !(i == 0 && preload(-1))) {
                    q = i;
                    break;
                }
        const bool bUnloading = nSlot == IDC_CURVE_QS && k > q;
        // The same load can occur both on the way up and on the way down; limiting the rows to one
        // branch keeps a drag on one from altering the other.
        const int from = bUnloading ? p + 1 : 0;
        const int to = bUnloading ? nRows - 1 : p;
        auto matches = [&](int i) { return std::fabs(rows[i].m_fControlLoad - load) < 0.1f; };
        // The run of consecutive matching rows that forms summary row k: the record's k-th level
        // when it lies in the range and matches, else the first matching run of the range.
        int runFrom = -1, runTo = -1;
        {
            // Levels are counted over the whole record, including runs outside the range, so that
            // level compares with k. Loads 100, 100, 200, 200, 100 with k = 1 give rows 2 to 3.
            int level = 0, start = 0;
            for (int i = 0; i < nRows; ++i) {
                const bool bEnd =
                    i + 1 == nRows || std::fabs(rows[i + 1].m_fControlLoad - rows[i].m_fControlLoad) >= 0.1f;
                if (bEnd) {
                    if (level == k && start >= from && i <= to && matches(start)) {
                        runFrom = start;
                        runTo = i;
                    }
                    ++level;
                    start = i + 1;
                }
            }
        }
        if (runFrom < 0)
            for (int i = from; i <= to && i < nRows; ++i)
                if (matches(i)) {
                    runFrom = runTo = i;
                    while (runTo + 1 <= to && matches(runTo + 1))
                        ++runTo;
                    break;
                }
        if (runFrom < 0)
            return;
        // The whole run moves by one amount, so the course of the readings within the level is
        // kept.
        for (int i = runFrom; i <= runTo; ++i)
            for (int ch = 0; ch < 16; ++ch)
                if (selected(ch, bSecond))
                    rows[i].m_fDisp[ch] += delta;
        rebuild(true, bSecond ? 2 : 1);
        return;
    }

    // Slots 1164 and 1165: one reading row.
    if (k >= nRows || k >= static_cast<int>(r.m_vXtable.size()))
        return;
    if (bSelfBalanced && bBoth) {
        if (bSecond && static_cast<std::size_t>(k) < m_TimeSeries2.size())
            m_TimeSeries2[k].y = fv;
        else
            m_TimeSeries[k].y = fv;
        // Both groups are compared with their tables, not just the dragged one, so each ends up
        // matching its drawn series. The first group's difference goes to channels of direction 1,
        // the second's to those of direction 0.
        const float d1 = m_TimeSeries[k].y - r.m_vXtable[k].m_fTotal;
        if (d1 != 0.0f)
            for (int ch = 0; ch < 16; ++ch)
                if (enabled(ch) && direction(ch) == 1)
                    rows[k].m_fDisp[ch] += d1;
        if (m_bAutoRescaleY)
            AutoScaleViewCurves(m_pRecord);
        if (static_cast<std::size_t>(k) < m_TimeSeries2.size() &&
            static_cast<std::size_t>(k) < r.m_vXtableB.size()) {
            const float d2 = m_TimeSeries2[k].y - r.m_vXtableB[k].m_fTotal;
            if (d2 != 0.0f)
                for (int ch = 0; ch < 16; ++ch)
                    if (enabled(ch) && direction(ch) == 0)
                        rows[k].m_fDisp[ch] += d2;
        }
        // Rescaling has already been done above, so it is not asked for again; both groups' tables
        // are renewed.
        rebuild(false, 3);
        return;
    }
    m_TimeSeries[k].y = fv;
    // With an old total of 12.0 and a new value of 12.5, each channel in use gains 0.5 in this one
    // row.
    const float delta = fv - r.m_vXtable[k].m_fTotal;
    if (delta != 0.0f)
        for (int ch = 0; ch < 16; ++ch)
            if (enabled(ch))
                rows[k].m_fDisp[ch] += delta;
    rebuild(true, 1);
}

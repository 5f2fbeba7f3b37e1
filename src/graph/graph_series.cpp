// Point series of the seven slots, built from the bound record on every paint.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "platform/core/vectorstate.h"
#include "record/testdata.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// A point whose value cannot be drawn is left out.
void Push(std::vector<Dot_Struct>& s, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    s.push_back(Dot_Struct{x, y});
}

// The branch of S up to and including the first point after which the load no longer rises,
// with a released preload at the start passed over.
std::vector<Dot_Struct> LoadingBranch(const std::vector<Dot_Struct>& s, bool bPreload) {
    std::vector<Dot_Struct> out;
    std::size_t j = 0;
    while (j + 1 < s.size() && (s[j + 1].x > s[j].x || (j == 0 && bPreload))) {
        out.push_back(s[j]);
        ++j;
    }
    if (j < s.size())
        out.push_back(s[j]);
    return out;
}

} // namespace

CGraph::SeriesInputs CGraph::CurrentSeriesInputs(CTestData* pRecord) const {
    SeriesInputs in;
    in.record = pRecord;
    in.recordChange = pRecord ? pRecord->ChangeCount() : 0;
    CQEL_VZIVDoc* pDoc = GetDocument();
    const CGraphViewLink* view = GetViewLink();
    in.doc = pDoc;
    in.view = view;
    in.sensor = m_nSensor;
    if (view) {
        in.reversed = view->IsReversed();
        in.equivalentByLoad = view->IsEquivalentLoadMethod();
        in.testMethod = view->GetTestMethod();
    }
    if (pDoc) {
        in.docRecordChange = pDoc->m_TestData.ChangeCount();
        in.dbj = pDoc->IsDBJ1560Standard();
        in.horizontal = pDoc->IsHorizontalTest();
        in.cyclic = pDoc->IsHorizontalCyclicTest();
        in.cycles = pDoc->m_DataSetDlg.m_iSingleCycle;
        in.pileTop = pDoc->CountPileTopChannels();
        const InitSetAdd& add = pDoc->m_InitSetDlg.m_InitSetAdd;
        in.pile = {pDoc->m_InitSetDlg.m_fPegPathway,
                   add.m_fUpPegLength,
                   add.m_fPegModulus,
                   add.m_fPegDen,
                   add.m_fRes,
                   add.m_fAddWeight};
    }
    const int32_t* interval = pDoc ? pDoc->m_TestData.m_nLoadTime : pRecord ? pRecord->m_nLoadTime : nullptr;
    if (interval)
        std::copy(interval, interval + 20, in.intervals.begin());
    std::copy(std::begin(m_BaseTimes), std::end(m_BaseTimes), in.baseTimes.begin());
    in.both = pRecord && pRecord->HasBothGroups();
    if (pRecord) {
        std::copy(std::begin(pRecord->m_cChannelCode), std::end(pRecord->m_cChannelCode), in.codes.begin());
        std::copy(std::begin(pRecord->m_bChannelUsed), std::end(pRecord->m_bChannelUsed), in.used.begin());
    }
    return in;
}

void CGraph::UpdateSeries(CTestData* pRecord) {
    if (!pRecord)
        return;
    auto lock = pRecord->Lock();
    const SeriesInputs in = CurrentSeriesInputs(pRecord);
    if ((m_bSeriesCurrent && in == m_SeriesInputs) || AdoptSiblingSeries(in)) {
        if (m_nSeriesOver500 >= 0 && GetDocument())
            GetDocument()->m_bOver500Rows = static_cast<uint8_t>(m_nSeriesOver500);
        m_SeriesInputs = in;
        m_bSeriesCurrent = true;
        return;
    }
    // Rows appended to the record since the last build (a running test's readings) extend the
    // series: the rows it was built from that the record still holds are not read again.
    std::size_t kept = 0;
    if (m_bSeriesCurrent) {
        SeriesInputs same = in;
        same.recordChange = m_SeriesInputs.recordChange;
        same.docRecordChange = m_SeriesInputs.docRecordChange;
        // the document's rows decide what a drop of the load is
        const bool bOwnRows = !in.doc || in.record == &in.doc->m_TestData ||
                              in.docRecordChange == m_SeriesInputs.docRecordChange;
        if (same == m_SeriesInputs && bOwnRows)
            kept = pRecord->RowsKeptSince(m_SeriesRows);
    }
    BuildSeriesFrom(pRecord, kept);
    m_SeriesInputs = in;
    m_bSeriesCurrent = true;
}

bool CGraph::AdoptSiblingSeries(const SeriesInputs& in) {
    // The panes of one view show the same record: a pane whose series were built from the same
    // inputs lends them, rather than each pane reading every row again.
    const QWidget* parent = parentWidget();
    if (!parent)
        return false;
    // The class carries no meta-object of its own: a typed child search would take every widget
    // of the parent for a pane, so each child is tested by its dynamic type.
    for (const QObject* child : parent->children()) {
        const auto* g = dynamic_cast<const CGraph*>(child);
        if (!g || g == this || !g->m_bSeriesCurrent || !(g->m_SeriesInputs == in))
            continue;
        m_QsSeries = g->m_QsSeries;
        m_LevelSeries = g->m_LevelSeries;
        m_TimeSeries = g->m_TimeSeries;
        m_TimeSeries2 = g->m_TimeSeries2;
        m_QtSeries = g->m_QtSeries;
        // The nominal minutes of the rows only serve the build of the series: a pane that takes
        // its sibling's series drops its own instead of copying a number per row.
        std::vector<float>().swap(m_ReadingTimes);
        m_EquivalentSeries = g->m_EquivalentSeries;
        m_IncrementSeries = g->m_IncrementSeries;
        m_PileTopSeries = g->m_PileTopSeries;
        std::copy(std::begin(g->m_ReadingTimeTable), std::end(g->m_ReadingTimeTable), m_ReadingTimeTable);
        m_nSeriesOver500 = g->m_nSeriesOver500;
        return true;
    }
    return false;
}

void CGraph::BuildSeries(CTestData* pRecord) {
    BuildSeriesFrom(pRecord, 0);
}

void CGraph::BuildSeriesFrom(CTestData* pRecord, std::size_t keptRows) {
    platform::CleanVectorState();
    m_bSeriesCurrent = false;
    m_SeriesRows = {};
    if (!pRecord)
        return;
    auto lock = pRecord->Lock();
    FillGroup2LevelDots(*pRecord);
    // Read through a const record: a non-const access would count as a write of its rows.
    const CTestData& r = *pRecord;
    CQEL_VZIVDoc* pDoc = GetDocument();
    const CGraphViewLink* view = GetViewLink();
    m_SeriesRows = r.CurrentRowsState();
    // Rows appended since the record's tables were derived (the test thread appends while the
    // window waits for its next tick) are drawn with what the tables hold at their places, the
    // values of the rows that stood there (a live row a reading replaced): the next build reads
    // them again rather than keeping their minutes and points.
    m_SeriesRows.rows = std::min(m_SeriesRows.rows, r.RowsWithTables());

    // Interval table of the loading scheme (the ninth interval repeats in slots 10..20).
    const int32_t* interval = pDoc ? pDoc->m_TestData.m_nLoadTime : r.m_nLoadTime;
    for (int k = 0; k < 10; ++k)
        m_ReadingTimeTable[k] = m_BaseTimes[k + 1];
    for (int k = 10; k < 500; ++k)
        m_ReadingTimeTable[k] = m_ReadingTimeTable[k - 1] + static_cast<float>(interval[19]);

    const RowVector& rows = r.m_vData;
    const bool bDBJ = pDoc && pDoc->IsDBJ1560Standard();

    // What is taken over from the last build: the rows of the levels before the one the kept
    // rows end in. Only the averaged series are built so; whether a drop of the load is a
    // released preload is known once the rows hold three loads.
    const bool bAveraged = m_nSensor < 0 || m_nSensor > 15;
    std::size_t from = 0; // the first row read again
    const ReadingLevelStart* resume = nullptr;
    // Every row of the last build kept (readings appended since): the build goes on from where
    // the last one ended, its last row's time point made again (the drop of the load after it
    // is looked at anew).
    const SeriesTail tail = m_SeriesTail;
    m_SeriesTail = SeriesTail{};
    bool bTail = false;
    if (keptRows > 0 && bAveraged && keptRows <= rows.size() && keptRows <= m_ReadingTimes.size() &&
        !m_ReadingLevelStarts.empty()) {
        // (the rows up to the third load, each more than 0.1 from the one before it)
        const CTestData::FirstLoads first = r.FirstThreeLoads();
        const int found = first.found == 3 && first.thirdRow < keptRows ? 3 : 0;
        // the level start at or before the last kept row
        auto it = std::upper_bound(m_ReadingLevelStarts.begin(), m_ReadingLevelStarts.end(), keptRows - 1,
                                   [](std::size_t row, const ReadingLevelStart& s) { return row < s.row; });
        if (found == 3 && it != m_ReadingLevelStarts.begin()) {
            resume = &*(it - 1);
            from = resume->row;
        }
        bTail = found == 3 && tail.valid && tail.rows == keptRows && keptRows >= 2 &&
                keptRows == m_ReadingTimes.size();
    }
    // The time series goes on from the level start unless it stopped at a drop of the load among
    // the kept rows (then it is complete).
    const bool bTimeKept = (resume || bTail) && m_nTimeSeriesDropRow > 0 && m_nTimeSeriesDropRow < keptRows;
    if (bTail && !bTimeKept && !tail.timeSeen)
        bTail = false;
    if (resume && !bTimeKept && !resume->timeSeen)
        resume = nullptr, from = 0;
    if (bTail)
        from = keptRows;
    // the first row whose time point is made again
    const std::size_t timeFrom = bTail ? keptRows - 1 : from;

    m_QsSeries.clear();
    m_LevelSeries.clear();
    m_QtSeries.clear();
    m_IncrementSeries.clear();
    const ReadingLevelStart at = resume ? *resume : ReadingLevelStart{};
    if (!bTimeKept) {
        m_TimeSeries.resize(bTail ? tail.timePoints : resume ? at.timePoints : 0);
        m_TimeSeries2.resize(bTail ? tail.timePoints2 : resume ? at.timePoints2 : 0);
        m_nTimeSeriesDropRow = 0;
    }
    m_ReadingTimes.resize(from);
    m_ReadingLevelStarts.erase(std::lower_bound(m_ReadingLevelStarts.begin(), m_ReadingLevelStarts.end(), from,
                                                [](const ReadingLevelStart& s, std::size_t row) { return s.row < row; }),
                               m_ReadingLevelStarts.end());

    // Nominal minute of every reading row.
    m_nSeriesOver500 = bTail ? tail.over500 : resume ? at.over500 : -1;
    if (!rows.empty()) {
        // (grown by half again at least: readings come one at a time, and room for just one more
        // would move every minute with each)
        if (m_ReadingTimes.capacity() < rows.size())
            m_ReadingTimes.reserve(std::max(rows.size(), m_ReadingTimes.capacity() + m_ReadingTimes.capacity() / 2));
        int c = bTail ? tail.c : 0; // the reading's place in its level
        float t = 0.0f;
        auto levelStart = [&](std::size_t i) {
            ReadingLevelStart start;
            start.row = i;
            start.over500 = m_nSeriesOver500;
            m_ReadingLevelStarts.push_back(start);
        };
        std::size_t i = from;
        if (i == 0) {
            levelStart(0);
            if (bDBJ && rows[0].m_fControlLoad > 0.1f) {
                t = m_ReadingTimeTable[0];
                c = 1;
            }
            m_ReadingTimes.push_back(t);
            i = 1;
        }
        for (; i < rows.size(); ++i) {
            if (std::fabs(rows[i].m_fControlLoad - rows[i - 1].m_fControlLoad) < 0.1f) {
                if (c < 500) {
                    t = m_ReadingTimeTable[c];
                    m_nSeriesOver500 = 0;
                } else {
                    t = kNoReadingMinute;
                    m_nSeriesOver500 = 1;
                }
                ++c;
            } else {
                levelStart(i);
                if (bDBJ && rows[i].m_fControlLoad > 0.1f) {
                    t = m_ReadingTimeTable[0];
                    c = 1;
                } else {
                    t = 0.0f;
                    c = 0;
                }
            }
            m_ReadingTimes.push_back(t);
        }
        m_SeriesTail.rows = rows.size();
        m_SeriesTail.c = c;
        m_SeriesTail.over500 = m_nSeriesOver500;
        m_SeriesTail.valid = bAveraged;
        if (pDoc && m_nSeriesOver500 >= 0)
            pDoc->m_bOver500Rows = static_cast<uint8_t>(m_nSeriesOver500);
        // A test this program recorded, and a test timed by its readings' clock times, are drawn
        // at the minutes their readings were taken (the record's marks follow their times); a
        // recorded test while it runs as once it has ended.
        if ((r.m_bRecordedTest || r.m_bTimedByReadings) && r.m_vMinute.size() >= rows.size())
            for (std::size_t k = from; k < rows.size(); ++k)
                m_ReadingTimes[k] = static_cast<float>(r.m_vMinute[k]);
        else if (r.m_bRecordedTest)
            for (std::size_t k = from; k < std::min(rows.size(), r.m_vRunningMinute.size()); ++k)
                m_ReadingTimes[k] = static_cast<float>(r.m_vRunningMinute[k]);
    }
    if (!bAveraged) {
        // built whole: nothing is taken over from it
        m_SeriesTail = SeriesTail{};
        m_TimeSeries.clear();
        m_TimeSeries2.clear();
        m_ReadingLevelStarts.clear();
    }

    // Constants of the equivalent curve (pi taken as 3.14).
    float fDiameter = 0, fL = 0, fE = 0, fDen = 0, fRes = 0, fAdd = 0;
    if (pDoc) {
        fDiameter = pDoc->m_InitSetDlg.m_fPegPathway;
        const InitSetAdd& add = pDoc->m_InitSetDlg.m_InitSetAdd;
        fL = add.m_fUpPegLength;
        fE = add.m_fPegModulus;
        fDen = add.m_fPegDen;
        fRes = add.m_fRes;
        fAdd = add.m_fAddWeight;
    }
    const float fRadius = fDiameter / 2.0f;
    const float fW =
        fL * 3.14f * (fDiameter / 1000.0f / 2.0f) * (fDiameter / 1000.0f / 2.0f) * fDen * 10.0f / 1000.0f +
        fAdd;
    const float fA = 3.14f * fRadius * fRadius;

    const bool bPreloadStart = pDoc && pDoc->IsPreloadRow(-1);
    const bool bNegative = view && view->IsReversed();
    const bool bBoth = r.HasBothGroups();

    if (m_nSensor < 0 || m_nSensor > 15) {
        // ---- Averaged mode: level series from the level summary ----
        const float s = bNegative ? -1.0f : 1.0f;
        for (const Ztable_Struct& z : r.m_vZtable) {
            Push(m_QsSeries, z.m_fLoad, z.m_fTotalDisp);
            Push(m_QtSeries, z.m_fLoad, static_cast<float>(z.m_nTotalMinutes) * s);
        }
        if (pDoc && pDoc->CountPileTopChannels() > 0) {
            m_PileTopSeries.clear();
            for (const Ztable_Struct& z : r.m_vZtableTop)
                Push(m_PileTopSeries, z.m_fLoad, z.m_fTotalDisp);
        }
        const bool bHorizontal = pDoc && pDoc->IsHorizontalTest();
        if (bHorizontal && view && view->GetTestMethod() == 1) {
            float p = 0.0f;
            for (std::size_t i = 0; i < r.m_vZtable.size(); ++i) {
                const Ztable_Struct& z = r.m_vZtable[i];
                if (i == 0 || z.m_fLoad - r.m_vZtable[i - 1].m_fLoad > 0.1f) {
                    Push(m_IncrementSeries, z.m_fLoad, z.m_fLevelDisp / (z.m_fLoad - p));
                    p = z.m_fLoad;
                }
            }
            m_LevelSeries = LoadingBranch(m_QsSeries, bPreloadStart);
        } else if (pDoc && pDoc->IsHorizontalCyclicTest()) {
            float H = 0.0f, H0 = 0.0f, Y0 = 0.0f;
            int n = 0;
            Dot_Struct cand{};
            bool bCand = false;
            const int nCycles = pDoc->m_DataSetDlg.m_iSingleCycle;
            for (std::size_t i = 0; i < m_QsSeries.size(); ++i) {
                const Dot_Struct& pt = m_QsSeries[i];
                if (pt.x - H > 0.1f) {
                    H0 = H;
                    if (i > 0)
                        for (std::size_t k = i; k-- > 0;)
                            if (m_QsSeries[k].x > 0.1f) {
                                Y0 = m_QsSeries[k].y;
                                break;
                            }
                }
                if (i == 0 || pt.x - m_QsSeries[i - 1].x > 0.1f) {
                    if (std::fabs(pt.x - H) < 0.1f)
                        ++n;
                    else {
                        H = pt.x;
                        n = 1;
                    }
                    cand = Dot_Struct{H, (pt.y - Y0) / (H - H0)};
                    bCand = true;
                }
                if (!bCand || !std::isfinite(cand.y))
                    continue;
                if (n == 1) {
                    if (pt.x < 0.1f && !m_IncrementSeries.empty())
                        m_IncrementSeries.pop_back();
                    m_IncrementSeries.push_back(cand);
                } else if (n > 1 && n <= nCycles && !m_IncrementSeries.empty()) {
                    m_IncrementSeries.back() = cand;
                }
            }
        } else {
            m_LevelSeries = LoadingBranch(m_QsSeries, bPreloadStart);
        }

        // Per-reading series: the loading phase, up to the first drop of the control load.
        if (r.m_vXtable.empty()) {
            m_TimeSeries.clear();
            m_TimeSeries2.clear();
        }
        if (!rows.empty() && !r.m_vXtable.empty() && !bTimeKept) {
            // the time series' points before each level start, for a later build to go on from
            auto start = std::lower_bound(m_ReadingLevelStarts.begin(), m_ReadingLevelStarts.end(), timeFrom,
                                          [](const ReadingLevelStart& s, std::size_t row) { return s.row < row; });
            auto append = [&](std::size_t i) {
                if (start != m_ReadingLevelStarts.end() && start->row == i) {
                    start->timePoints = m_TimeSeries.size();
                    start->timePoints2 = m_TimeSeries2.size();
                    start->timeSeen = true;
                    ++start;
                }
                if (i == 0 && r.m_bRecordedTest)
                    return; // the test's baseline, no reading of its first level
                const float t = i < m_ReadingTimes.size() ? m_ReadingTimes[i] : 0.0f;
                if (i < r.m_vXtable.size())
                    Push(m_TimeSeries, t, r.m_vXtable[i].m_fTotal);
                if (bBoth && i < r.m_vXtableB.size())
                    Push(m_TimeSeries2, t, r.m_vXtableB[i].m_fTotal);
            };
            std::size_t k = 0;
            for (std::size_t i = timeFrom;; ++i) {
                if (i + 1 == rows.size()) {
                    k = i;
                    break;
                }
                if (rows[i + 1].m_fControlLoad < rows[i].m_fControlLoad &&
                    !(pDoc && pDoc->IsPreloadRow(static_cast<int>(i + 1)))) {
                    k = i;
                    m_nTimeSeriesDropRow = i + 1;
                    break;
                }
                append(i);
            }
            if (m_nTimeSeriesDropRow == 0 && k + 1 == rows.size()) {
                // the points before the last row's: a later build with more rows goes on from there
                m_SeriesTail.timeSeen = true;
                m_SeriesTail.timePoints = m_TimeSeries.size();
                m_SeriesTail.timePoints2 = m_TimeSeries2.size();
            }
            append(k);
        }

        // Equivalent Q-s series.
        m_EquivalentSeries.clear();
        auto equivalent = [&](float Q, float s0, float Qu, float fThreshold) {
            float x = Q, s2 = 0.0f;
            if (!(Qu - fW < fThreshold)) {
                x = (Qu - fW) / fRes + Q;
                s2 = (Qu - fW) * fL * 1000.0f / (fE * 2.0f * fA * fRes);
            }
            const float s1 = Q * fL * 1000.0f / (fE * fA);
            Push(m_EquivalentSeries, x, s0 + s2 + s1);
        };
        if (view && view->IsEquivalentLoadMethod()) {
            for (const Ztable_Struct& z : r.m_vZtable)
                equivalent(z.m_fLoad, z.m_fTotalDisp, z.m_fLoad, 0.0f);
        } else if (!r.m_vZtable.empty() && !r.m_vZtableB.empty()) {
            float Qmax = r.m_vZtable[0].m_fLoad;
            for (std::size_t i = 0; i < r.m_vZtable.size(); ++i) {
                const float Q = r.m_vZtable[i].m_fLoad;
                const float s = r.m_vZtable[i].m_fTotalDisp;
                if (i > 0 && Q - r.m_vZtable[i - 1].m_fLoad < 1.0f)
                    break;
                float Qu = Qmax;
                for (std::size_t j = 0; j < r.m_vZtableB.size(); ++j) {
                    const Ztable_Struct& zj = r.m_vZtableB[j];
                    if (Qmax - zj.m_fLoad < 1.0f)
                        Qmax = zj.m_fLoad;
                    if (j > 0 && zj.m_fLoad - r.m_vZtableB[j - 1].m_fLoad < 1.0f) {
                        Qu = Qmax;
                        break;
                    }
                    if (zj.m_fTotalDisp - s > 0.00001f) {
                        float q0 = 0.0f, s0 = 0.0f;
                        if (j > 0) {
                            q0 = r.m_vZtableB[j - 1].m_fLoad;
                            s0 = r.m_vZtableB[j - 1].m_fTotalDisp;
                        }
                        const float d = zj.m_fTotalDisp - s0;
                        // Equal displacements give no slope: the lower load is reached there.
                        Qu = d != 0.0f ? (zj.m_fLoad - q0) * (s - s0) / d + q0 : q0;
                        break;
                    }
                    Qu = Qmax;
                }
                equivalent(Q, s, Qu, 0.1f);
            }
        }
        return;
    }

    // ---- Single-channel mode ----
    const int ch = m_nSensor;
    auto levelEnd = [&](std::size_t i) {
        Push(m_QsSeries, rows[i].m_fControlLoad, rows[i].m_fDisp[ch]);
        const std::size_t n = m_QtSeries.size();
        float y = 0.0f;
        if (n < r.m_vZtable.size())
            y = static_cast<float>(r.m_vZtable[n].m_nTotalMinutes) * (bNegative ? -1.0f : 1.0f);
        Push(m_QtSeries, rows[i].m_fControlLoad, y);
    };
    if (rows.size() >= 2) {
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            const float d = rows[i + 1].m_fControlLoad - rows[i].m_fControlLoad;
            if (d > 0.1f || d < -0.1f)
                levelEnd(i);
        }
        levelEnd(rows.size() - 1);
    }
    m_LevelSeries = LoadingBranch(m_QsSeries, bPreloadStart);
    if (!rows.empty()) {
        const bool bSecond = bBoth && !r.m_vXtableB.empty();
        auto append = [&](std::size_t i) {
            if (i == 0 && r.m_bRecordedTest)
                return; // the test's baseline, no reading of its first level
            const float t = i < m_ReadingTimes.size() ? m_ReadingTimes[i] : 0.0f;
            Push(m_TimeSeries, t, rows[i].m_fDisp[ch]);
            if (bSecond)
                Push(m_TimeSeries2, t, rows[i].m_fDisp[ch]);
        };
        std::size_t k = 0;
        for (std::size_t i = 0;; ++i) {
            if (i + 1 == rows.size()) {
                k = i;
                break;
            }
            if (rows[i + 1].m_fControlLoad < rows[i].m_fControlLoad &&
                !(pDoc && pDoc->IsPreloadRow(static_cast<int>(i + 1)))) {
                k = i;
                break;
            }
            append(i);
        }
        append(k);
    }
}

// The curve's edit commands: reverse, translate, delete a reading or a level, change a level's
// load, move a point to a typed displacement, set and clear marks. Each command that changes
// readings records its undo snapshot first, changes the record under its lock and has the view
// refill its tables.
#include "document/qel_vzivdoc.h"
#include "document/undostacks.h"
#include "graph/dlg_change_hezai.h"
#include "graph/dlg_curve_move.h"
#include "graph/dlg_mark.h"
#include "graph/dlg_move_to.h"
#include "graph/graph.h"
#include "record/testdata.h"

#include <cmath>

namespace {
// A missing value stays what it is when readings are negated or shifted.
bool HasValue(float v) {
    return v != NO_READING;
}

// Index of the last row of the loading branch: the control load does not fall (a fall that
// releases a preload is passed over when allowed).
int LoadingEndRow(CQEL_VZIVDoc* pDoc, const RowVector& rows, bool bPreload) {
    int k = 0;
    while (k + 1 < static_cast<int>(rows.size()) &&
           (rows[k + 1].m_fControlLoad >= rows[k].m_fControlLoad || (bPreload && pDoc->IsPreloadRow(k + 1))))
        ++k;
    return k;
}

int LoadingEndLevel(CQEL_VZIVDoc* pDoc, const std::vector<Ztable_Struct>& z, bool bPreload) {
    int j = 0;
    while (j + 1 < static_cast<int>(z.size()) &&
           (z[j + 1].m_fLoad >= z[j].m_fLoad || (bPreload && j == 0 && pDoc->IsPreloadRow(-1))))
        ++j;
    return j;
}

// The rows of level i of summary z: within the rows searched (after the loading branch for an
// unloading level, else up to its end), the run of consecutive rows whose control load matches
// the level's load and that is the level's own run: the n-th such run when n earlier levels of
// the same part carry the same load. (Counting all matching rows from the first match, as a
// plain count would, can reach into another level when a released preload repeats a load.)
bool LevelRows(CQEL_VZIVDoc* pDoc, const RowVector& rows, const std::vector<Ztable_Struct>& z, int i,
               bool bLoadingOnly, int* pFirst, int* pCount) {
    if (i < 0 || i >= static_cast<int>(z.size()) || rows.empty())
        return false;
    const bool bPreload = !bLoadingOnly;
    const int k = LoadingEndRow(pDoc, rows, bPreload);
    const int j = LoadingEndLevel(pDoc, z, bPreload);
    const bool bUnloading = !bLoadingOnly && i > j;
    const int rowFrom = bUnloading ? k + 1 : 0;
    const int rowTo = bUnloading ? static_cast<int>(rows.size()) - 1 : k;
    const int levelFrom = bUnloading ? j + 1 : 0;
    const float load = z[i].m_fLoad;
    auto matches = [&](float v) { return std::fabs(v - load) < 0.1f; };
    int n = 0;
    for (int l = levelFrom; l < i; ++l)
        if (matches(z[l].m_fLoad) && (l == levelFrom || !matches(z[l - 1].m_fLoad)))
            ++n;
    int run = -1, first = -1, count = 0;
    for (int r = rowFrom; r <= rowTo; ++r) {
        if (!matches(rows[r].m_fControlLoad))
            continue;
        if (r == rowFrom || !matches(rows[r - 1].m_fControlLoad)) {
            ++run;
            if (run == n) {
                first = r;
                count = 0;
            } else if (run > n) {
                break;
            }
        }
        if (run == n)
            ++count;
    }
    if (first < 0)
        return false;
    *pFirst = first;
    *pCount = count;
    return true;
}

// The channels of the first (down) or second (up) group that a level move shifts: with both
// groups in use those of the group, else every used channel.
std::vector<int> GroupChannels(CQEL_VZIVDoc* pDoc, const CTestData& r, bool bSecond, bool bBoth) {
    std::vector<int> channels;
    const bool bSelf = pDoc->m_InitSetDlg.m_nExpType == 3;
    for (int ch = 0; ch < 16; ++ch) {
        if (!r.m_bChannelUsed[ch])
            continue;
        if (bBoth) {
            const bool bInSecond =
                bSelf ? pDoc->m_SensorSetDlg.m_nDirection[ch] == 0 : r.m_cChannelCode[ch] == '3';
            const bool bInFirst =
                bSelf ? pDoc->m_SensorSetDlg.m_nDirection[ch] == 1 : r.m_cChannelCode[ch] == '2';
            if (bSecond ? !bInSecond : !bInFirst)
                continue;
        }
        channels.push_back(ch);
    }
    return channels;
}
} // namespace

bool CGraph::FindLevelRows(CQEL_VZIVDoc* pDoc, int i, bool bLoadingOnly, int* pFirst, int* pCount) const {
    if (!pDoc || !m_pRecord)
        return false;
    auto lock = m_pRecord->Lock();
    return LevelRows(pDoc, m_pRecord->m_vData, m_pRecord->m_vZtable, i, bLoadingOnly, pFirst, pCount);
}

void CGraph::OnCurveReverse() {
    CQEL_VZIVDoc* pDoc = GetDocument();
    CGraphViewLink* view = GetViewLink();
    if (!pDoc)
        return;
    pDoc->SaveUndo(UNDO_VIEW);
    if (view)
        view->SetReversed(!view->IsReversed());
    {
        CTestData& r = pDoc->m_TestData;
        auto lock = r.Lock();
        for (Data_Struct& row : r.m_vData)
            for (int ch = 0; ch < 16; ++ch)
                if (r.m_bChannelUsed[ch] && HasValue(row.m_fDisp[ch]))
                    row.m_fDisp[ch] = -row.m_fDisp[ch];
        for (Xtable_Struct& x : r.m_vXtable) {
            x.m_fIncrement = -x.m_fIncrement;
            x.m_fTotal = -x.m_fTotal;
            x.m_fLevel = -x.m_fLevel;
        }
        for (Ztable_Struct& z : r.m_vZtable) {
            z.m_fLevelDisp = -z.m_fLevelDisp;
            z.m_fTotalDisp = -z.m_fTotalDisp;
        }
        r.MarkChanged();
    }
    update();
    if (view) {
        view->RefillTables(&pDoc->m_TestData);
        view->RepaintGrids();
    }
}

void CGraph::OnCurveTranslate() {
    CQEL_VZIVDoc* pDoc = GetDocument();
    CGraphViewLink* view = GetViewLink();
    if (!pDoc)
        return;
    CTestData& r = pDoc->m_TestData;
    {
        auto lock = r.Lock();
        if (r.m_vXtable.empty())
            return;
    }
    CDlg_curve_move dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    const float s = dlg.m_fValue;
    if (s != 0.0f)
        pDoc->SaveUndo(UNDO_DATA);
    {
        auto lock = r.Lock();
        for (Data_Struct& row : r.m_vData)
            for (int ch = 0; ch < 16; ++ch)
                if (r.m_bChannelUsed[ch] && HasValue(row.m_fDisp[ch]))
                    row.m_fDisp[ch] += s;
        r.Recalculate();
    }
    m_bRescale = true;
    update();
    if (view) {
        view->RefillTables(&r);
        view->RepaintGrids();
        view->RescaleAllCurves();
    }
    r.Recalculate();
    if (view) {
        view->RebuildDetailTable();
        view->OnTestSetupChanged();
    }
}

void CGraph::OnDeleteReading() {
    CQEL_VZIVDoc* pDoc = GetDocument();
    CGraphViewLink* view = GetViewLink();
    if (!pDoc)
        return;
    pDoc->SaveUndo(UNDO_DATA);
    if (m_TimeSeries.size() == 1 || !m_pRecord)
        return;
    const int row = m_nPickedIndex;
    {
        auto lock = m_pRecord->Lock();
        if (row < 0 || row >= static_cast<int>(m_pRecord->m_vData.size()))
            return;
        if (row + 1 == static_cast<int>(m_TimeSeries.size()))
            --m_nPickedIndex;
        m_pRecord->m_vData.erase(m_pRecord->m_vData.begin() + row);
        m_pRecord->m_vXtable.clear();
        m_pRecord->m_vZtable.clear();
        m_pRecord->RebuildTables();
    }
    update();
    if (view) {
        view->SetDetailRowCount(view->GetDetailRowCount() - 1);
        view->RefillTables(m_pRecord);
        view->RepaintGrids();
    }
}

void CGraph::OnDeleteLevel() {
    CQEL_VZIVDoc* pDoc = GetDocument();
    CGraphViewLink* view = GetViewLink();
    if (!pDoc)
        return;
    pDoc->SaveUndo(UNDO_DATA);
    if (!m_pRecord)
        return;
    const int nSlot = GetSlot();
    if (nSlot == IDC_CURVE_QS || nSlot == IDC_CURVE_SLGQ) {
        const std::vector<Dot_Struct>& series = nSlot == IDC_CURVE_QS ? m_QsSeries : m_LevelSeries;
        if (series.size() == 1)
            return;
        int first = 0, count = 0;
        if (FindLevelRows(pDoc, m_nPickedIndex, nSlot == IDC_CURVE_SLGQ, &first, &count)) {
            if (m_nPickedIndex + 1 == static_cast<int>(series.size()))
                --m_nPickedIndex;
            auto lock = m_pRecord->Lock();
            auto& rows = m_pRecord->m_vData;
            rows.erase(rows.begin() + first, rows.begin() + std::min<int>(first + count, rows.size()));
        }
    }
    int nRows = 0, nLevels = 0;
    {
        auto lock = m_pRecord->Lock();
        m_pRecord->RebuildTables();
        nRows = static_cast<int>(m_pRecord->m_vData.size());
        nLevels = static_cast<int>(m_pRecord->m_vZtable.size());
    }
    if (view) {
        view->SetDetailRowCount(nRows + 2);
        view->SetSummaryRowCount(nLevels + 2);
    }
    update();
    if (view) {
        view->RefillTables(m_pRecord);
        view->RepaintGrids();
    }
}

void CGraph::OnChangeLoad() {
    CQEL_VZIVDoc* pDoc = GetDocument();
    CGraphViewLink* view = GetViewLink();
    const int nSlot = GetSlot();
    if (!pDoc || (nSlot != IDC_CURVE_QS && nSlot != IDC_CURVE_SLGQ))
        return;
    std::vector<Dot_Struct>& series = nSlot == IDC_CURVE_QS ? m_QsSeries : m_LevelSeries;
    const int i = m_nPickedIndex;
    if (i < 0 || i >= static_cast<int>(series.size()))
        return;
    const float fCurrent = series[i].x;
    CDlg_Change_Hezai dlg(fCurrent, this);
    if (dlg.DoModal() != IDOK)
        return;
    const float N = dlg.m_fValue;
    if (N != fCurrent)
        pDoc->SaveUndo(UNDO_DATA);
    int first = 0, count = 0;
    if (m_pRecord && !m_bPickedSecond && FindLevelRows(pDoc, i, nSlot == IDC_CURVE_SLGQ, &first, &count)) {
        auto lock = m_pRecord->Lock();
        const float old = m_pRecord->m_vZtable[i].m_fLoad;
        series[i].x = N;
        m_pRecord->m_vZtable[i].m_fLoad = N;
        const float delta = N - old;
        for (int r = first; r < first + count && r < static_cast<int>(m_pRecord->m_vData.size()); ++r) {
            m_pRecord->m_vData[r].m_fControlLoad += delta;
            m_pRecord->m_vData[r].m_fLoad += delta;
        }
        // The other panes keep series built from the record: they rebuild from the new loads.
        m_pRecord->MarkChanged();
    }
    m_bRescale = true;
    update();
    if (view) {
        view->RescaleAllCurves();
        view->RefillTables(m_pRecord);
        view->RepaintGrids();
    }
}

void CGraph::OnMoveTo() {
    CQEL_VZIVDoc* pDoc = GetDocument();
    CGraphViewLink* view = GetViewLink();
    const int nSlot = GetSlot();
    if (!pDoc || nSlot < IDC_CURVE_QS || nSlot > IDC_CURVE_SLGT)
        return;
    std::vector<Dot_Struct>& series =
        nSlot == IDC_CURVE_QS ? m_QsSeries : (nSlot == IDC_CURVE_SLGQ ? m_LevelSeries : m_TimeSeries);
    const int i = m_nPickedIndex;
    if (i < 0 || i >= static_cast<int>(series.size()))
        return;
    const float fCurrent = series[i].y;
    CDlg_Move_To dlg(fCurrent, this);
    if (dlg.DoModal() != IDOK)
        return;
    float V = dlg.m_fValue;
    if (std::fabs(fCurrent - V) > 0.1f)
        pDoc->SaveUndo(UNDO_DATA);
    const bool bSingle = m_nSensor >= 0 && m_nSensor <= 15;
    if (m_pRecord) {
        auto lock = m_pRecord->Lock();
        CTestData& r = *m_pRecord;
        auto& rows = r.m_vData;
        if (!bSingle && nSlot != IDC_CURVE_SLGT) {
            const bool bBoth = r.HasBothGroups();
            const bool bSecond = m_bPickedSecond && (nSlot == IDC_CURVE_QS || bBoth);
            // The picked point takes the value; a two-sided point does not go below the axis.
            Dot_Struct* point = &series[i];
            if (m_nDirection == 2 && bSecond && i < static_cast<int>(r.m_Group2LevelDots.size()))
                point = &r.m_Group2LevelDots[i];
            point->y = (m_nDirection == 2 && V < 0.0f) ? 0.01f : V;
            std::vector<Ztable_Struct>& z = bSecond ? r.m_vZtableB : r.m_vZtable;
            int first = 0, count = 0;
            if ((!bSecond || bBoth) && i < static_cast<int>(z.size()) &&
                LevelRows(pDoc, rows, z, i, nSlot == IDC_CURVE_SLGQ || bSecond, &first, &count)) {
                const float old = z[i].m_fTotalDisp;
                z[i].m_fTotalDisp = point->y;
                const float delta = point->y - old;
                if (nSlot == IDC_CURVE_SLGQ) {
                    // Level displacements follow from the cumulative ones.
                    auto cum = [&](int l) { return z[l].m_fTotalDisp; };
                    const int last = static_cast<int>(z.size()) - 1;
                    if (i > 0 && i < last) {
                        z[i + 1].m_fLevelDisp = cum(i + 1) - cum(i);
                        z[i].m_fLevelDisp = cum(i) - cum(i - 1);
                    } else if (i > 0) {
                        z[i].m_fLevelDisp = cum(i) - cum(i - 1);
                    } else if (last >= 1) {
                        z[1].m_fLevelDisp = cum(1) - cum(0);
                    }
                }
                for (int ch : GroupChannels(pDoc, r, bSecond, bBoth))
                    for (int row = first; row < first + count && row < static_cast<int>(rows.size()); ++row)
                        if (HasValue(rows[row].m_fDisp[ch]))
                            rows[row].m_fDisp[ch] += delta;
            }
            r.m_vXtable.clear();
            r.m_vZtable.clear();
        } else if (!bSingle) {
            // A reading of the s-lgt curve: every used gauge of the row moves with it.
            series[i].y = V;
            if (i < static_cast<int>(r.m_vXtable.size()) && i < static_cast<int>(rows.size())) {
                const float delta = V - r.m_vXtable[i].m_fTotal;
                r.m_vXtable[i].m_fTotal = V;
                if (delta != 0.0f)
                    for (int ch = 0; ch < 16; ++ch)
                        if (r.m_bChannelUsed[ch] && HasValue(rows[i].m_fDisp[ch]))
                            rows[i].m_fDisp[ch] += delta;
            }
        } else {
            if (V < 0.0f)
                V = 0.01f;
            if (nSlot == IDC_CURVE_SLGT) {
                series[i].y = V;
                if (i < static_cast<int>(rows.size()))
                    rows[i].m_fDisp[m_nSensor] = V;
            } else {
                // The rows of level i: after the previous level's end up to its own end, the ends
                // being the rows after which the control load changes by more than 0.1.
                const float delta = V - series[i].y;
                series[i].y = V;
                std::vector<int> ends;
                for (int row = 0; row < static_cast<int>(rows.size()); ++row)
                    if (row + 1 == static_cast<int>(rows.size()) ||
                        std::fabs(rows[row + 1].m_fControlLoad - rows[row].m_fControlLoad) > 0.1f)
                        ends.push_back(row);
                if (i < static_cast<int>(ends.size())) {
                    const int from = i == 0 ? 0 : ends[i - 1] + 1;
                    for (int row = from; row <= ends[i]; ++row)
                        if (HasValue(rows[row].m_fDisp[m_nSensor]))
                            rows[row].m_fDisp[m_nSensor] += delta;
                }
            }
        }
        r.RebuildTables();
    }
    if (m_pRecord && (bSingle ? nSlot != IDC_CURVE_SLGT : nSlot == IDC_CURVE_SLGT))
        AutoScaleViewCurves(m_pRecord);
    m_bRescale = true;
    update();
    if (view) {
        view->RefillTables(m_pRecord);
        view->RepaintGrids();
    }
}

void CGraph::OnMark() {
    CQEL_VZIVDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    const bool bHorizontal = pDoc->IsHorizontalTest();
    if (bHorizontal && m_pRecord) {
        int nFirst = 0, nSecond = 0;
        m_pRecord->CountChannelGroups(nFirst, nSecond);
        if (nFirst == 0)
            return;
    }
    const bool bRatio = bHorizontal && GetSlot() == IDC_CURVE_SLGQ;
    const bool bKpa = pDoc->m_InitSetDlg.m_nKp != 0;
    CDlg_Mark dlg(this, this);
    dlg.m_bKPa = bKpa;
    dlg.m_fArea = bKpa ? m_fLoadDivisor : 1.0f;
    dlg.m_nMode = bRatio ? 1 : 0;
    dlg.m_bCyclic = pDoc->IsHorizontalCyclicTest();
    dlg.m_bOneDecimal = pDoc->IsVZ6Mode() ? 1 : 0;
    if (m_pRecord) {
        auto lock = m_pRecord->Lock();
        dlg.m_Summary = m_pRecord->m_vZtable;
    }
    if (dlg.DoModal() != IDOK)
        return;
    if (bRatio) {
        // Hcr and Hu: the ratio at H, between the points around it; an H beyond the last point
        // takes the last point's ratio, and no point at all gives no marks.
        if (m_IncrementSeries.empty())
            return;
        std::vector<Mark_Struct> marks;
        for (float H : {dlg.m_fHcr, dlg.m_fHu}) {
            std::size_t b = 0;
            while (b < m_IncrementSeries.size() && !(m_IncrementSeries[b].x + 0.001f - H > 0.00001f))
                ++b;
            float height = m_IncrementSeries.back().y;
            if (b < m_IncrementSeries.size()) {
                const Dot_Struct a = b == 0 ? Dot_Struct{} : m_IncrementSeries[b - 1];
                const Dot_Struct& B = m_IncrementSeries[b];
                const float dx = B.x - a.x;
                height = dx != 0.0f ? a.y + (H - a.x) / dx * (B.y - a.y) : B.y;
            }
            marks.push_back({H, height, dlg.m_strText});
        }
        pDoc->SaveUndo(UNDO_MARK);
        m_Marks.insert(m_Marks.end(), marks.begin(), marks.end());
        update();
        return;
    }
    const float fLoad = dlg.m_fLoad, fDisp = dlg.m_fDisp;
    const float fLimit = bKpa ? m_fXMax * m_fLoadDivisor + 0.001f : m_fXMax + 0.001f;
    if (std::fabs(fDisp) >= 0.01f && fDisp <= m_fYMax && fLoad <= fLimit) {
        pDoc->SaveUndo(UNDO_MARK);
        m_Marks.push_back({fLoad, fDisp, dlg.m_strText});
        update();
    }
}

void CGraph::OnClearMarks() {
    if (m_Marks.empty())
        return;
    m_Marks.clear();
    update();
}

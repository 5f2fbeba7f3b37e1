// Whole-column edits of a recorded test: reading edited cells back into the record, plus and
// multiply from the focus row down, inverting the displacements, setting loads to their control
// loads, putting times on the reading schedule and appending the missing unloading levels.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "document/undostacks.h"
#include "grid/cellrange.h"
#include "grid/gridctrl.h"
#include "record/mathoperation.h"
#include "shell/addafterdlg.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewcolumns.h"
#include "view/xiezai.h"

#include <bit>
#include <cstdint>
#include <cmath>

namespace {
QString Lang(const char* cn, const char* en) {
    return QString::fromUtf8(theApp.m_nLanguage == 1 ? en : cn);
}
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
QString F2(float v) {
    return view::FormatTwoDecimals(v + 0.000052);
}
float ToFloat(const QString& text) {
    float v = 0.0f;
    StrToFloat(text.toStdString(), v);
    return v;
}
bool Differs(float a, float b) {
    return std::fabs(a - b) > 0.1f;
}
} // namespace

// ---- the column map of the detail table ----

view::DetailColumns view::DetailColumnsOf(const CQEL_VZIVView& v, const CQEL_VZIVDoc& doc) {
    DetailColumns c;
    const bool cyclic = doc.IsHorizontalCyclicTest();
    int col = 1 + (cyclic ? 1 : 0);
    c.cycle = cyclic ? 1 : -1;
    c.time = (v.m_nTableMode & 1) ? col++ : -1;
    c.interval = col++;
    c.oil = (v.m_nTableMode & 2) ? col++ : -1;
    c.load = col++;
    if (!doc.m_bNoExtraPressure)
        for (int cell = 0; cell < 8; ++cell)
            if (doc.m_bExtraPressureShown[cell])
                c.cells.push_back(cell);
    c.firstGauge = v.BaseColumns();
    for (int dir : {0, 1})
        for (int ch = 0; ch < 16; ++ch)
            if (doc.GetChannelDirection(ch) == dir)
                c.gauges.push_back(ch);
    const bool selfBalanced =
        doc.m_InitSetDlg.m_strComboExpType == g_strExpSelfBalanced || v.m_nTestType == 3;
    if (selfBalanced && v.m_nPileTopChannels > 0)
        for (int ch = 0; ch < 16; ++ch)
            if (doc.GetChannelDirection(ch) == 2)
                c.pileTop.push_back(ch);
    return c;
}

// Record rows shown by the detail lines after the first block, in order (a cyclic test with
// hidden minute-0 readings shows fewer lines than it has rows).
std::vector<int> view::ShownRows(const CQEL_VZIVDoc& doc, const RowVector& rows, int nMarks) {
    std::vector<int> shown;
    const int n = std::min(int(rows.size()), nMarks);
    const bool hide = doc.IsHorizontalCyclicTest() && !doc.m_SensorSetDlg.m_bShowZeroMinute;
    for (int i = 0; i < n; ++i)
        if (!(hide && (i == 0 || Differs(rows[i].m_fControlLoad, rows[i - 1].m_fControlLoad))))
            shown.push_back(i);
    return shown;
}

// ---- reading back ----

// Only cells whose text differs from what the fill writes for the stored value are taken: an
// untouched cell never rounds its reading to the shown decimals, and a full time shown after a
// long press is never glued to its own date again.
void CQEL_VZIVView::ReadBack() {
    CQEL_VZIVDoc* doc = m_pDocument;
    CGridCtrl* grid = m_pGridDetail;
    const view::DetailColumns cols = view::DetailColumnsOf(*this, *doc);
    const float A = LoadDivisor();
    const int D = LoadDecimals();
    const bool cyclic = doc->IsHorizontalCyclicTest();
    auto lock = doc->m_TestData.Lock();
    CTestData& rec = doc->m_TestData;
    auto& rows = rec.m_vData;
    const std::vector<int> shown = view::ShownRows(*doc, rows, int(rec.m_vMinute.size()));
    const int first = 2 + int(rec.m_vRawData.size());
    // A gauge reading as the fill writes it (two decimals, or three for a rock-foundation test set
    // to three decimals).
    const int gaugeDecimals = GaugeDecimals(rec.HasBothGroups());
    auto gaugeText = [gaugeDecimals](float v) { return view::DisplacementText(v, gaugeDecimals); };
    float levelLoad = 0.0f;
    for (int s = 0; s < int(shown.size()); ++s) {
        const int i = shown[s];
        const int r = first + s;
        if (r >= grid->GetRowCount())
            break;
        Data_Struct& row = rows[i];
        // Control load.
        if (!cyclic) {
            const QString text = grid->GetItemText(r, 0);
            if (text != Q(FormatFloat(row.m_fControlLoad / A, D)))
                row.m_fControlLoad = ToFloat(text) * A;
        } else {
            if (s == 0 || row.m_fControlLoad > levelLoad + 0.1f)
                levelLoad = row.m_fControlLoad;
            const QString text = grid->GetItemText(r, 0);
            if (text != Q(FormatFloat(levelLoad / A, D)))
                row.m_fControlLoad =
                    grid->GetItemText(r, cols.cycle).endsWith(QStringLiteral("↑")) ? ToFloat(text) * A : 0.0f;
        }
        // Time: a time of day replaces the time of day of the row; a full date-time is taken whole.
        if (cols.time >= 0) {
            const QString text = grid->GetItemText(r, cols.time);
            const std::string& t = row.m_strTime;
            const QString filled = Q(t.size() > 8 && !m_bFullTimes ? t.substr(t.size() - 8) : t);
            // the made-up time a row without its own shows is not typed: the row keeps its text
            QString madeUp;
            if (!rec.m_vMadeUpTimes.empty()) {
                const FullTimes full = rec.FullTimeTexts();
                if (std::size_t(i) < full.size())
                    madeUp = view::MadeUpTimeCell(rec.m_vMadeUpTimes, std::size_t(i), full[std::size_t(i)].str(),
                                                  m_bFullTimes != 0);
            }
            if (text != filled && (madeUp.isEmpty() || text != madeUp)) {
                const std::string typed = text.toStdString();
                row.m_strTime =
                    typed.size() > 8 ? typed : t.substr(0, std::min<size_t>(11, t.size())) + typed;
                if (i < int(rec.m_vFullTime.size()) && row.m_strTime.size() > 8)
                    rec.m_vFullTime[i] = row.m_strTime;
            }
        }
        // Load.
        {
            const QString text = grid->GetItemText(r, cols.load);
            if (text != Q(FormatFloat(row.m_fLoad / A, D)))
                row.m_fLoad = ToFloat(text) * A;
        }
        // Load cells: a changed cell is taken and the load becomes the sum of the cells.
        bool cellChanged = false;
        for (size_t k = 0; k < cols.cells.size(); ++k) {
            const int cell = cols.cells[k];
            const float v = row.m_fPressure[cell];
            const QString filled = IsNoReading(v) ? QString() : Q(FormatFloat(v / A, D));
            const QString text = grid->GetItemText(r, cols.load + 1 + int(k));
            if (text != filled) {
                row.m_fPressure.Set(std::size_t(cell), ToFloat(text) * A);
                cellChanged = true;
            }
        }
        if (cellChanged) {
            row.m_fLoad = row.m_fPressure.SumOfLoads();
        }
        // Gauges in the order the fill writes them.
        for (size_t k = 0; k < cols.gauges.size(); ++k) {
            const int ch = cols.gauges[k];
            const QString text = grid->GetItemText(r, cols.firstGauge + int(k));
            if (text != gaugeText(row.m_fDisp[ch]))
                row.m_fDisp[ch] = ToFloat(text);
        }
    }
    // Pile-top channels are written for every row, on the lines of the first rows.
    for (size_t k = 0; k < cols.pileTop.size(); ++k) {
        const int ch = cols.pileTop[k];
        const int col = cols.firstGauge + int(cols.gauges.size() + k);
        for (int i = 0; i < int(rows.size()) && first + i < grid->GetRowCount(); ++i) {
            const QString text = grid->GetItemText(first + i, col);
            if (text != F2(rows[i].m_fDisp[ch]))
                rows[i].m_fDisp[ch] = ToFloat(text);
        }
    }
    // Summary levels except the last (not the cycle table).
    if (!cyclic && m_pGridSummary) {
        CGridCtrl* sum = m_pGridSummary;
        auto& z = rec.m_vZtable;
        const int dec = doc->GetDisplacementDecimals(); // as the summary shows them
        for (int j = 0; j + 1 < int(z.size()) && j + 2 < sum->GetRowCount(); ++j) {
            Ztable_Struct& level = z[j];
            const int r = j + 2;
            auto take = [&](int col, const QString& filled, auto apply) {
                const QString text = sum->GetItemText(r, col);
                if (text != filled)
                    apply(text);
            };
            take(1, Q(FormatFloat(level.m_fLoad / A, D)),
                 [&](const QString& t) { level.m_fLoad = ToFloat(t); });
            take(2, QString::number(level.m_nLevelMinutes),
                 [&](const QString& t) { StrToInt(t.toStdString(), level.m_nLevelMinutes); });
            take(3, QString::number(level.m_nTotalMinutes),
                 [&](const QString& t) { StrToInt(t.toStdString(), level.m_nTotalMinutes); });
            if (!rec.HasBothGroups()) {
                take(4, view::SummaryDisplacementText(level.m_fLevelDisp, dec),
                     [&](const QString& t) { level.m_fLevelDisp = ToFloat(t); });
                take(5, view::SummaryDisplacementText(level.m_fTotalDisp, dec),
                     [&](const QString& t) { level.m_fTotalDisp = ToFloat(t); });
            }
        }
    }
    // Rows and levels may have taken typed values: the curves build their series again.
    rec.MarkChanged();
}

// The averaged columns are shown from the record's derived tables and recomputed from the gauges:
// an edit typed into one of them does not reach the record.
int CQEL_VZIVView::EditDisplacementCell(int nKind, const QString& strText, int nRow, CTestData* pRecord) {
    (void)nKind;
    (void)strText;
    (void)nRow;
    (void)pRecord;
    return 0;
}

// ---- time helpers ----

QString CQEL_VZIVView::AddTime(const QString& strTime, int nMinutes, int nSeconds) {
    // A text that is no date-time comes back unchanged.
    return Q(AddSeconds(strTime.toStdString(), nMinutes * 60 + nSeconds));
}

QString CQEL_VZIVView::AddMinutesToTimeOfDay(const QString& strClock, int nMinutes) {
    int h = 0, m = 0, s = 0;
    if (strClock.size() == 6) {
        h = strClock.mid(0, 2).toInt();
        m = strClock.mid(2, 2).toInt();
        s = strClock.mid(4, 2).toInt();
    } else if (strClock.size() == 8) {
        h = strClock.mid(0, 2).toInt();
        m = strClock.mid(3, 2).toInt();
        s = strClock.mid(6, 2).toInt();
    } else {
        return QStringLiteral("ERROR");
    }
    m += nMinutes;
    if (m > 59) {
        h += m / 60;
        m %= 60;
    }
    if (h > 23)
        h %= 24;
    return QString::asprintf("%02d:%02d:%02d", h, m, s);
}

// ---- plus and multiply all afterwards ----

namespace {
// Curves after a column edit: self-balanced and cyclic tests bind the record again.
void RefreshCurvesAfterColumnEdit(CQEL_VZIVView& v, CQEL_VZIVDoc& doc) {
    const bool rebind = doc.m_InitSetDlg.m_nExpType == 3 || doc.IsHorizontalCyclicTest();
    for (CGraph* g : v.m_Graph) {
        if (!g)
            continue;
        if (rebind)
            g->SetData(&doc.m_TestData);
        g->m_bRescale = true;
        g->update();
    }
}
} // namespace

int ScheduleRandomSeconds(); // the record's source of scheduled seconds

int view::RandomMinutes0To2() {
    return ScheduleRandomSeconds() % 3;
}

int view::RandomSeconds0To59() {
    return ScheduleRandomSeconds();
}

static void PlusOrMultiply(CQEL_VZIVView& v, CQEL_VZIVDoc& doc, bool bAdd) {
    CGridCtrl* grid = v.m_pGridDetail;
    if (!grid || !v.m_bTableShown[0] || !doc.m_bAnalysisDoc) {
        RefreshCurvesAfterColumnEdit(v, doc);
        return;
    }
    const CCellID focus = grid->GetFocusCell();
    if (focus.row < 0) {
        v.ShowGridMessage(bAdd ? Lang("请选择插入点!", "Please select levels to delete!")
                               : Lang("请选择乘入点!", "Please select the multiply point!"));
        return;
    }
    const view::DetailColumns cols = view::DetailColumnsOf(v, doc);
    const int col = focus.col;
    const int lastGauge = cols.firstGauge + int(cols.gauges.size() + cols.pileTop.size()) - 1;
    const bool isTime = col == cols.time && cols.time >= 0;
    const bool isValue = col >= cols.load && col <= lastGauge;
    if (!(isValue || (bAdd && isTime))) {
        v.ShowGridMessage(bAdd ? Lang("该列不可执行\"以后全加\"操作!",
                                      "The column is not executable \"Plus all afterwards\" operation!")
                               : Lang("该列不可执行\"以后全乘\"操作!",
                                      "The column is not executable \"Multiply all afterwards\" operation!"));
        return;
    }
    CAddAfterDlg dlg(&v, bAdd);
    if (bAdd) {
        QString unit = QStringLiteral("(mm):");
        if (isTime)
            unit = QStringLiteral("(min):");
        else if (col == cols.load)
            unit = doc.m_InitSetDlg.m_nKp == 1 ? QStringLiteral("(kPa):") : QStringLiteral("(kN):");
        dlg.m_strPrompt = Lang("请输入要加的数", "Please enter the added number") + unit;
    }
    if (dlg.DoModal() != IDOK) {
        RefreshCurvesAfterColumnEdit(v, doc);
        return;
    }
    const float number = dlg.m_fValue;
    // Every change of the rows can be undone, a plus of 0 included.
    if (auto& save = view::GetEditHooks().saveUndo)
        save(doc, UNDO_DATA);
    int nRaw = 0;
    std::vector<int> shown;
    {
        auto lock = doc.m_TestData.Lock();
        nRaw = int(doc.m_TestData.m_vRawData.size());
        shown = view::ShownRows(doc, doc.m_TestData.m_vData, int(doc.m_TestData.m_vMinute.size()));
    }
    const int first = 2 + nRaw;
    // Only the lines that show a reading: padding lines below them hold none.
    const int last = std::min(grid->GetRowCount(), first + int(shown.size())) - 1;
    const float A =
        doc.m_InitSetDlg.m_nKp && doc.m_InitSetDlg.m_fBoardArea > 0.0f ? doc.m_InitSetDlg.m_fBoardArea : 1.0f;
    if (isTime) {
        auto lock = doc.m_TestData.Lock();
        auto& rows = doc.m_TestData.m_vData;
        for (int r = std::max(focus.row, first); r <= last; ++r) {
            int data = shown[r - first];
            if (doc.IsHorizontalCyclicTest()) {
                const float value = ToFloat(grid->GetItemText(r, 0)) * A;
                const std::string cell = grid->GetItemText(r, col).toStdString();
                data = -1;
                for (int i = 0; i < int(rows.size()); ++i)
                    if (std::fabs(rows[i].m_fControlLoad - value) < 1.0f &&
                        rows[i].m_strTime.find(cell) != std::string::npos) {
                        data = i;
                        break;
                    }
                if (data < 0)
                    continue;
            }
            const QString t = CQEL_VZIVView::AddTime(Q(rows[data].m_strTime), int(std::trunc(number)), 0);
            rows[data].m_strTime = t.toStdString();
            if (data < int(doc.m_TestData.m_vFullTime.size()))
                doc.m_TestData.m_vFullTime[data] = rows[data].m_strTime;
            grid->SetItemText(r, col, v.m_bFullTimes ? t : t.right(8));
        }
    } else {
        // The number goes into the stored readings themselves, not into the texts the table
        // shows them with: each reading keeps the digits the table does not show, and a cell
        // without a reading (a gauge that missed it, a jack without a load) stays without one.
        const int firstCell = cols.load + 1, firstPileTop = cols.firstGauge + int(cols.gauges.size());
        auto apply = [&](float value, float unit) { return bAdd ? value + number * unit : value * number; };
        std::vector<float> loadsBefore;
        {
            auto lock = doc.m_TestData.Lock();
            CTestData& rec = doc.m_TestData;
            auto& rows = rec.m_vData;
            for (const Data_Struct& row : std::as_const(rows))
                loadsBefore.push_back(row.m_fLoad);
            const int n = int(loadsBefore.size());
            for (int r = std::max(focus.row, first); r <= last; ++r) {
                // pile-top columns are written for every row, on the lines of the first rows
                const int i = col >= firstPileTop ? r - first : shown[std::size_t(r - first)];
                if (i < 0 || i >= n)
                    continue;
                Data_Struct& row = rows[i];
                if (col == cols.load) {
                    if (!IsNoReading(row.m_fLoad))
                        row.m_fLoad = apply(row.m_fLoad, A);
                } else if (col < firstCell + int(cols.cells.size())) {
                    const std::size_t cell = std::size_t(cols.cells[std::size_t(col - firstCell)]);
                    const float value = row.m_fPressure[cell];
                    if (IsNoReading(value))
                        continue;
                    row.m_fPressure.Set(cell, apply(value, A));
                    row.m_fLoad = row.m_fPressure.SumOfLoads();
                } else {
                    const int ch = col < firstPileTop ? cols.gauges[std::size_t(col - cols.firstGauge)]
                                                      : cols.pileTop[std::size_t(col - firstPileTop)];
                    if (!IsNoReading(row.m_fDisp[ch]))
                        row.m_fDisp[ch] = apply(row.m_fDisp[ch], 1.0f);
                }
            }
            rec.MarkChanged();
        }
        // The oil pressure follows the load: it is derived again for the rows whose load the
        // edit changed, and every other row keeps the pressure it was recorded with.
        for (int i = 0; i < int(loadsBefore.size()); ++i) {
            {
                auto lock = doc.m_TestData.Lock();
                const float load = std::as_const(doc.m_TestData.m_vData)[i].m_fLoad;
                if (std::bit_cast<uint32_t>(load) == std::bit_cast<uint32_t>(loadsBefore[i]))
                    continue;
            }
            const float p = v.CalcRowPressureForBulkEdit(i);
            auto lock = doc.m_TestData.Lock();
            doc.m_TestData.m_vData[i].m_fOilPressure = p;
        }
    }
    if (doc.m_bAnalysisDoc) {
        auto lock = doc.m_TestData.Lock();
        CTestData& rec = doc.m_TestData;
        rec.m_vXtable.clear();
        rec.m_vZtable.clear();
        rec.m_vXtableB.clear();
        rec.m_vZtableB.clear();
        rec.RebuildTables();
    }
    v.RefillTables(true);
    grid->update();
    RefreshCurvesAfterColumnEdit(v, doc);
}

void CQEL_VZIVView::OnEditPlusAfter() {
    PlusOrMultiply(*this, *m_pDocument, true);
}

void CQEL_VZIVView::OnEditMultiplyAfter() {
    PlusOrMultiply(*this, *m_pDocument, false);
}

// ---- invert, force calibration, regularise ----

void CQEL_VZIVView::OnEditInvertDisplacement() {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (auto& save = view::GetEditHooks().saveUndo)
        save(*doc, UNDO_VIEW);
    m_bReversed = m_bReversed ? 0 : 1;
    {
        auto lock = doc->m_TestData.Lock();
        CTestData& rec = doc->m_TestData;
        // A gauge without a reading keeps its marker: negated it would read as a displacement.
        auto invert = [&rec](Data_Struct& row) {
            for (int ch = 0; ch < 16; ++ch)
                if (rec.m_bChannelUsed[ch] && !IsNoReading(row.m_fDisp[ch]))
                    row.m_fDisp[ch] = -row.m_fDisp[ch];
        };
        for (Data_Struct& row : rec.m_vData)
            invert(row);
        // The readings a standard leaves out of the shown rows (each level's first) are readings
        // of the same gauges: they change sign with the others, or the saved test would keep
        // them with the old sign.
        if (rec.m_bDBJFiltered && rec.FilterStateKnown()) {
            auto& all = rec.m_vAllData;
            std::vector<bool> shown(std::as_const(all).size(), false);
            for (std::size_t k : rec.m_vFilteredAt)
                shown[k] = true;
            for (std::size_t k = 0; k < shown.size(); ++k)
                if (!shown[k])
                    invert(all[k]);
        }
        // Every derived table follows the gauges, the second group's included.
        rec.m_vXtable.clear();
        rec.m_vZtable.clear();
        rec.m_vXtableB.clear();
        rec.m_vZtableB.clear();
        rec.RebuildTables();
    }
    for (CGraph* g : m_Graph)
        if (g)
            g->update();
    RefillTables(true);
    if (m_pGridDetail)
        m_pGridDetail->update();
}

void CQEL_VZIVView::OnEditForceCalibration() {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (auto& save = view::GetEditHooks().saveUndo)
        save(*doc, UNDO_DATA);
    int n = 0;
    {
        auto lock = doc->m_TestData.Lock();
        for (Data_Struct& row : doc->m_TestData.m_vData)
            row.m_fLoad = row.m_fControlLoad;
        n = int(doc->m_TestData.m_vData.size());
    }
    for (int i = 0; i < n; ++i) {
        const float p = CalcRowPressureForBulkEdit(i);
        auto lock = doc->m_TestData.Lock();
        doc->m_TestData.m_vData[i].m_fOilPressure = p;
    }
    RefillTables(true);
    if (m_pGridDetail)
        m_pGridDetail->update();
    if (m_Graph[2])
        m_Graph[2]->update();
}

void CQEL_VZIVView::OnEditRegularizeTimes() {
    CQEL_VZIVDoc* doc = m_pDocument;
    // The times are rewritten, so the change can be undone.
    if (auto& save = view::GetEditHooks().saveUndo)
        save(*doc, UNDO_DATA);
    {
        auto lock = doc->m_TestData.Lock();
        CTestData& rec = doc->m_TestData;
        auto& rows = rec.m_vData;
        const float maxLoad = doc->m_DataSetDlg.m_fMaxLoad;
        QString t;
        int k = 0;
        bool loading = true;
        for (int i = 0; i < int(rows.size()); ++i) {
            const bool up = i == 0 || rows[i].m_fControlLoad > rows[i - 1].m_fControlLoad;
            const bool down = i > 0 && rows[i].m_fControlLoad < rows[i - 1].m_fControlLoad;
            if (up || down) {
                loading = up;
                t = Q(rows[i].m_strTime);
                k = 0;
                continue;
            }
            const int idx = std::min(k, 19);
            int iv = 0;
            if (loading)
                iv = std::fabs(rows[i].m_fControlLoad - maxLoad) <= 0.01f ? rec.m_nMaxLevelTime[idx]
                                                                          : rec.m_nLoadTime[idx];
            else
                iv = rec.m_nUnloadTime[idx];
            t = AddTime(t, iv, 0);
            rows[i].m_strTime = t.toStdString();
            if (i < int(rec.m_vFullTime.size()))
                rec.m_vFullTime[i] = rows[i].m_strTime;
            ++k;
        }
    }
    RefillTables(true);
    if (m_pGridDetail)
        m_pGridDetail->update();
    if (m_Graph[2])
        m_Graph[2]->update();
}

// ---- add unload data ----

void CQEL_VZIVView::OnUpdateAddUnloadData(platform::CCmdUI* pCmdUI) {
    CanAddUnloadData();
    pCmdUI->Enable(m_bUnloadAdded == 1);
}

void CQEL_VZIVView::OnEditAddUnloadData() {
    CQEL_VZIVDoc* doc = m_pDocument;
    CanAddUnloadData();
    auto warn = [](const QString& text) {
        CMyMBox box(text, QString::fromStdString(g_strWarningCaption), 48);
        box.DoModal();
    };
    if (m_bUnloadAdded == 0) {
        if (doc->m_bLiveTest && doc->m_bManualRecordDoc)
            warn(Lang("手动记录时不能执行此操作！",
                      "This operation cannot be performed when manually recording！"));
        else
            warn(Lang(
                "检测到已存在卸载数据，不能执行此操作！若您执行了其它操作，请将文件保存关闭后再打开,"
                "或删除已有的卸载数据，重新操作！",
                "The uninstall data has been detected. This operation cannot be performed! If you perform "
                "other operations, please save the file and then open it, or delete the existing "
                "uninstall data and re-operate it！"));
        m_bUnloadAdded = 0;
        return;
    }
    CDataSetDlg& scheme = doc->m_DataSetDlg;
    CXieZai dlg(this);
    for (int i = 0; i < 9; ++i)
        dlg.m_nUnloadTime[i] = scheme.m_nUnloadTime[i];
    int U = 0;
    float Lmax = 0.0f, Smax = 0.0f;
    {
        auto lock = doc->m_TestData.Lock();
        const auto& rows = doc->m_TestData.m_vData;
        if (doc->m_bAnalysisDoc)
            for (int i = 1; i < int(rows.size()); ++i) {
                if (rows[i].m_fControlLoad < rows[i - 1].m_fControlLoad - 0.1f)
                    ++U;
                if (rows[i].m_fControlLoad > rows[i - 1].m_fControlLoad + 0.1f)
                    Lmax = std::max(Lmax, rows[i].m_fControlLoad);
            }
        bool any = false;
        for (const Ztable_Struct& z : doc->m_TestData.m_vZtable) {
            Smax = any ? std::max(Smax, z.m_fTotalDisp) : z.m_fTotalDisp;
            any = true;
        }
        Smax = any ? Smax + 0.000052f : 0.0f;
    }
    dlg.m_nUnloadGread = scheme.m_nUnloadGread - U;
    dlg.m_nPerUnloadTime = scheme.m_nPerUnloadTime;
    dlg.m_nLastTime = scheme.m_nLastTime;
    dlg.m_bGreadEditable = scheme.m_bCustomLoad ? 0 : 1;
    dlg.m_fHalfSettlement = Smax / 2.0f;
    if (dlg.m_nUnloadGread < 1)
        return;
    if (dlg.DoModal() != IDOK) {
        m_bUnloadAdded = 0;
        return;
    }
    const int N = dlg.m_nUnloadGread;
    if (N < 1)
        return;
    if (auto& save = view::GetEditHooks().saveUndo)
        save(*doc, UNDO_DATA);
    float lastLoad = 0.0f;
    std::string start;
    {
        auto lock = doc->m_TestData.Lock();
        const auto& rows = doc->m_TestData.m_vData;
        if (rows.empty())
            return;
        lastLoad = rows.back().m_fControlLoad;
        start = rows.back().m_strTime;
    }
    // Level loads.
    std::vector<float> loads;
    const float step = lastLoad / N;
    for (int k = 1; k <= N; ++k) {
        float value = k == N ? 0.0f : lastLoad - k * step;
        if (scheme.m_bCustomLoad && U + k - 1 < 10 && scheme.m_fCustomUnload[U + k - 1] > 0.0f)
            value = scheme.m_fCustomUnload[U + k - 1];
        loads.push_back(value);
        if (value < 0.0001f)
            break;
    }
    if (!loads.empty() && loads.front() > Lmax) {
        warn(
            Lang("您自定义卸载的首级卸载值大于当前数据加载的最大值，不能完成此操作，请补全加载级数据！",
                 "Your custom head unloading value is more than the current data loading maximum value, this "
                 "operation could not be completed, please complete the loading data！"));
        return;
    }
    scheme.m_nUnloadGread = N;
    // Timing: the intervals past the ninth repeat the ninth.
    auto iv = [&](int j) { return dlg.m_nUnloadTime[std::min(j, 8)]; };
    // Readings of a level: the first running sum of intervals that reaches the hold time.
    auto intervalsToReach = [&](int hold, int from) {
        int sum = 0, n = 0;
        while (sum < hold && n < 100)
            sum += iv(from + n++);
        return std::make_pair(sum, n);
    };
    const int T = dlg.m_nPerUnloadTime;
    const auto [D, nD] = T > 0 ? intervalsToReach(T, 0) : std::make_pair(0, 0);
    int R = T > 0 ? 1 + nD : 1;
    if (T > 0) {
        int sum = 0;
        for (int j = 1; j <= R - 1; ++j) {
            sum += iv(j);
            if (sum >= T) {
                R = j + 1;
                break;
            }
        }
    }
    const int RL = dlg.m_nLastTime > 0 ? 1 + intervalsToReach(dlg.m_nLastTime, 0).second : 1;
    float rho = 1.0f;
    if (Smax > 0.0f)
        rho = dlg.m_nReboundMode == 0 ? (Smax - dlg.m_fMaxRebound) / Smax
                                      : (Smax - Smax * dlg.m_fReboundRate / 100.0f) / Smax;
    UnmergeEqualCells();
    int recorded = 0; // rows before the appended ones
    {
        auto lock = doc->m_TestData.Lock();
        CTestData& rec = doc->m_TestData;
        auto& rows = rec.m_vData;
        if (!rows.empty() && rows.back().m_fControlLoad < 0.0f)
            rows.pop_back();
        recorded = int(std::as_const(rows).size());
        float g[16] = {}, stepOf[16] = {};
        for (int ch = 0; ch < 16; ++ch)
            if (doc->m_bChannelOn[ch] && !rows.empty()) {
                g[ch] = rows.back().m_fDisp[ch];
                stepOf[ch] = g[ch] * (1.0f - rho) / N;
            }
        QString t = Q(start);
        for (int l = 1; l <= N && l <= int(loads.size()); ++l) {
            t = AddTime(t, 3 + view::RandomMinutes0To2(), view::RandomSeconds0To59());
            const QString levelStart = t;
            t = AddTime(t, D, 0);
            for (int ch = 0; ch < 16; ++ch)
                g[ch] -= stepOf[ch];
            const int count = l == N ? RL : R;
            int minutes = 0;
            for (int k = 0; k < count; ++k) {
                Data_Struct row;
                row.m_fControlLoad = row.m_fLoad = loads[l - 1];
                for (int ch = 0; ch < 16; ++ch)
                    row.m_fDisp[ch] = g[ch];
                row.m_strTime = AddTime(levelStart, minutes, 0).toStdString();
                minutes += iv(k);
                rows.push_back(row);
            }
            rec.m_vXtable.clear();
            rec.m_vZtable.clear();
            rec.RebuildTables();
        }
    }
    // The appended rows get the oil pressures of their loads; the recorded rows keep the
    // pressures they were recorded with.
    const int appended = [&] {
        auto lock = doc->m_TestData.Lock();
        return int(std::as_const(doc->m_TestData.m_vData).size());
    }();
    for (int i = recorded; i < appended; ++i) {
        const float p = CalcRowPressure(i);
        auto lock = doc->m_TestData.Lock();
        doc->m_TestData.m_vData[i].m_fOilPressure = p;
    }
    {
        auto lock = doc->m_TestData.Lock();
        doc->m_TestData.m_vXtable.clear();
        doc->m_TestData.m_vZtable.clear();
        doc->m_TestData.RebuildTables();
        if (m_pGridDetail)
            m_pGridDetail->SetRowCount(
                2 + int(doc->m_TestData.m_vRawData.size() + doc->m_TestData.m_vData.size()));
    }
    RefillTables(true);
    if (m_pGridDetail)
        m_pGridDetail->update();
    m_bUnloadAdded = 0;
}

// Inserting reading rows and whole load levels into a recorded test: an inserted reading takes a
// time between its neighbours; inserted levels and the rows after them follow the reading schedule.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "document/undostacks.h"
#include "grid/cellrange.h"
#include "grid/gridctrl.h"
#include "platform/core/oledate.h"
#include "record/mathoperation.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewcolumns.h"

#include <QDateTime>
#include <cmath>
#include <utility>

namespace {
QString Lang(const char* cn, const char* en) {
    return QString::fromUtf8(theApp.m_nLanguage == 1 ? en : cn);
}
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
// A bare time of day such as 10:20:30 has exactly eight characters, so the length test rejects it
// before parsing; a longer text must also parse as a date-time.
bool IsFullDateTime(const QString& t) {
    platform::OleDateTime d;
    return t.size() > 8 && d.ParseDateTime(t.toStdString());
}
// The date part of a time text followed by midnight.
std::string AtMidnight(const std::string& t) {
    // The first 11 characters are the date and its space, so 2024-05-01 10:20:30 becomes
    // 2024-05-01 00:00:00. The text has to begin with a ten-character date for this cut to be
    // right.
    return t.substr(0, std::min<size_t>(11, t.size())) + "00:00:00";
}

// The time of a reading put between rows `before` and `after` of the record (either may lie
// outside it): halfway between their date-times, to the second, written as row `like` writes
// its time (a date and a time, or the time of day). With one neighbour, its time.
std::string TimeBetween(const CTestData& rec, int before, int after, int like) {
    // Both indices count rows as they stand before the insertion, so this has to run before the
    // new reading enters the record. `like` must be a valid row, because it is read without a
    // range check.
    const auto& rows = std::as_const(rec.m_vData);
    const int n = int(rows.size());
    const FullTimes full = rec.FullTimeTexts();
    // A row outside the record, or a text not in the full date-time form, gives an invalid
    // QDateTime, which sends the caller to the one-neighbour fallback below.
    auto dateTime = [&](int i) {
        QDateTime t;
        if (i >= 0 && i < n) {
            const std::string text = i < int(full.size()) ? full[i].str() : rows[i].m_strTime.str();
            t = QDateTime::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        return t;
    };
    const QDateTime a = dateTime(before), b = dateTime(after);
    // The row before is preferred, then the row after, then `like`. The same fallback serves two
    // existing neighbours when either time cannot be parsed, so the new reading then repeats the
    // time of the row before.
    if (!a.isValid() || !b.isValid()) {
        const int one = before >= 0 && before < n ? before : after;
        return one >= 0 && one < n ? rows[one].m_strTime.str() : rows[like].m_strTime.str();
    }
    // The halving is in whole seconds: between 10:00:00 and 10:05:01 lie 301 seconds, 150 are
    // added and the result is 10:02:30. Working on full date-times keeps the middle right when the
    // two readings lie on either side of midnight.
    const QDateTime mid = a.addSecs(a.secsTo(b) / 2);
    const bool dated = IsFullDateTime(QString::fromStdString(rows[like].m_strTime.str()));
    return mid.toString(dated ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("HH:mm:ss")).toStdString();
}
} // namespace

// With nMode 0 the given row is inserted at m_nInsertAt and the rows after grid row nGridRow are
// re-timed. With another mode the caller has already inserted its rows, and re-timing starts at
// nGridRow itself. In both cases m_nInsertAt must be set beforehand. The rewritten times partly
// come from random offsets, so two runs over the same record can differ.
bool CQEL_VZIVView::InsertRowAndRetime(CTestData* pRecord, int nGridRow, int nMode,
                                       const QString& strDefaultTime, Data_Struct row) {
    CQEL_VZIVDoc* doc = m_pDocument;
    // The lock is taken here, so the callers below close their own lock scopes before calling.
    auto lock = pRecord->Lock();
    auto& rows = pRecord->m_vData;
    // Two head lines and the raw-data lines stand above the readings in the grid. With three raw
    // rows F is 5, and grid row 7 is record row 2.
    const int F = 2 + int(pRecord->m_vRawData.size());
    const int m = nGridRow - F;
    const int n = int(rows.size());
    const float maxLoad = doc->m_DataSetDlg.m_fMaxLoad;
    const bool dbj = doc->IsDBJ1560Standard();
    auto at = [&](int i) { return i >= 0 && i < int(rows.size()) ? rows[i].m_fControlLoad : 0.0f; };
    // 1. Readings of the level above the insertion point.
    int c = dbj ? 1 : 0;
    // In the already-inserted mode m_nInsertAt points at a new row, so this is the new level's
    // load. If the index is outside the record, the load of the row passed in serves instead.
    const float insertLoad =
        m_nInsertAt >= 0 && m_nInsertAt < n ? rows[m_nInsertAt].m_fControlLoad : row.m_fControlLoad;
    // Counts upward from the insertion point until the load changes. A new level meets a different
    // load at once and leaves c at its start value, while a reading put inside a level counts
    // those already above it.
    for (int j = m - 1; j >= 0 && j < n; --j) {
        if (std::fabs(rows[j].m_fControlLoad - insertLoad) >= 0.00001f)
            break;
        ++c;
    }
    // Turns the count into an index of the 20-entry interval tables: a count of 0 or 1 gives entry
    // 0, 5 gives entry 4, and 21 or more stays at entry 19.
    const int k = c <= 0 ? 0 : (c <= 20 ? c - 1 : 19);
    // 2. Direction of the level.
    bool loading = true;
    // The nearest earlier row with another load decides: a smaller load means loading, a greater
    // one unloading. If none is found, loading stands.
    for (int j = m - 1; j >= 1 && j < n; --j)
        if (std::fabs(rows[j].m_fControlLoad - at(m)) > 0.01f) {
            loading = rows[j].m_fControlLoad < at(m);
            break;
        }
    // 3. The reference row.
    const bool startsLevel = m <= 0 || std::fabs(at(m) - at(m - 1)) >= 0.01f;
    // A row that opens a level is its own time reference; a row inside a level refers to the
    // reading above it. The clamp keeps the index usable at both ends of the record and when it is
    // empty.
    const int ref = std::clamp(startsLevel ? m : m - 1, 0, std::max(n - 1, 0));
    const QString refTime = n > 0 ? Q(rows[ref].m_strTime) : strDefaultTime;
    // Unloading has one table whatever the load. While loading, a control load within 0.01 of the
    // maximum takes the intervals of the maximum level instead of the ordinary ones. The index is
    // clamped to 0..19.
    auto intervalOf = [&](bool load, float control, int idx) {
        idx = std::clamp(idx, 0, 19);
        if (!load)
            return pRecord->m_nUnloadTime[idx];
        return std::fabs(control - maxLoad) <= 0.01f ? pRecord->m_nMaxLevelTime[idx]
                                                     : pRecord->m_nLoadTime[idx];
    };
    // 4. The new row's time.
    QString T;
    if (nGridRow >= F + 1) {
        T = AddTime(refTime, intervalOf(loading, row.m_fControlLoad, k), 0);
        row.m_strTime = T.toStdString();
    } else {
        T = strDefaultTime;
    }
    // 5. Insert, or re-time rows the caller inserted.
    int from = nGridRow;
    // The original data is a parallel list and receives the row only if it had as many entries as
    // the record before the insertion; a list of another length is left alone.
    if (nMode == 0) {
        const int pos = std::clamp(m_nInsertAt, 0, n);
        rows.insert(rows.begin() + pos, row);
        auto& org = pRecord->m_vOrgData;
        if (int(org.size()) == n)
            org.insert(org.begin() + pos, row);
    } else {
        // The loop below begins one row after `from`, so stepping back by one makes it start at
        // the first row the caller inserted. That row carries a placeholder time and needs a real
        // one too.
        T = refTime;
        if (nGridRow - 1 >= 0)
            from = nGridRow - 1;
    }
    // 6. Re-time every later row.
    int i = c;
    // s adds up the minutes since the start of the current level, T holds that start, and i is the
    // next interval to use. All three are renewed whenever the load rises or falls by more than
    // 0.1.
    int s = 0;
    for (int p = from - F + 1; p < int(rows.size()); ++p) {
        if (p < 0)
            continue;
        Data_Struct& r = rows[p];
        // A rise in load opens a loading level, and record row 0 is treated the same way because
        // it has no row above to compare with.
        if (p == 0 || r.m_fControlLoad > rows[p - 1].m_fControlLoad + 0.1f) {
            i = dbj ? 1 : 0;
            s = 0;
            loading = true;
            if (p == 0) {
                // Inserted rows carry midnight as a placeholder, so the first time in the record
                // that does not end in 00:00:00 becomes the start of the test. If there is none,
                // row 0 keeps its own time.
                for (const Data_Struct& any : rows)
                    if (any.m_strTime.size() >= 8 &&
                        any.m_strTime.substr(any.m_strTime.size() - 8) != "00:00:00") {
                        r.m_strTime = any.m_strTime;
                        break;
                    }
            } else {
                // The level starts at least 3 minutes after the previous reading, plus random
                // minutes and seconds. It builds on the time just written to row p - 1, so the
                // rows have to be handled in ascending order.
                r.m_strTime = AddTime(Q(rows[p - 1].m_strTime), 3 + view::RandomMinutes0To2(),
                                      view::RandomSeconds0To59())
                                  .toStdString();
            }
            T = Q(r.m_strTime);
        } else if (rows[p - 1].m_fControlLoad > r.m_fControlLoad + 0.1f) {
            // A fall in load opens an unloading level. Under the DBJ standard the interval index
            // starts at 1 while the load is more than 1 above the minimum unloading load, and at 0
            // otherwise.
            i = dbj && r.m_fControlLoad > doc->m_DataSetDlg.m_fMinUnloadLoad + 1.0f ? 1 : 0;
            s = 0;
            loading = false;
            r.m_strTime =
                AddTime(Q(rows[p - 1].m_strTime), 10 + view::RandomMinutes0To2(), view::RandomSeconds0To59())
                    .toStdString();
            T = Q(r.m_strTime);
        } else if (r.m_fControlLoad < rows[p - 1].m_fControlLoad + 0.1f) {
            // Times are counted from the level's start, not from the row above. With intervals 5,
            // 10 and 15 and i starting at 0, the readings after the first fall at 5, 15 and 30
            // minutes; with i starting at 1 they begin at 10 and 25. Past entry 19 the last
            // interval repeats.
            s += intervalOf(loading, r.m_fControlLoad, i);
            if (i < 19)
                ++i;
            // Level start plus the minutes as a full date-time, so a level across midnight stays
            // in date order.
            if (IsFullDateTime(T)) {
                r.m_strTime = AddTime(T, s, 0).toStdString();
            } else {
                // Here the minutes are added to the clock part alone, and the row keeps its own
                // first 11 characters in front of it. A clock that cannot be computed is written
                // as 00:00:00.
                const QString clock = AddMinutesToTimeOfDay(T.right(8), s);
                r.m_strTime = clock == "ERROR"
                                  ? std::string("00:00:00")
                                  : r.m_strTime.substr(0, std::min<size_t>(11, r.m_strTime.size())) +
                                        clock.toStdString();
            }
        }
        // The full time texts run parallel to the rows, so an existing entry is rewritten along
        // with its row; rows beyond the end of that list have no entry to update.
        if (p < int(pRecord->m_vFullTime.size()))
            pRecord->m_vFullTime[p] = r.m_strTime;
    }
    return true;
}

// ---- shared parts of the four commands ----

namespace {
struct Selection {
    int line = -1; // detail line
    int row = -1;  // record row, -1 for a head, first-block or padding line
    int F = 2;     // first reading line
};
} // namespace

static Selection SelectedLine(CQEL_VZIVView& v) {
    Selection s;
    // When several lines are selected, the lowest one counts as the insertion point.
    s.line = v.m_pGridDetail->GetSelectedCellRange().GetMaxRow();
    s.row = v.RecordRowOfLine(s.line);
    CQEL_VZIVDoc* doc = v.GetDocument();
    auto lock = doc->m_TestData.Lock();
    s.F = 2 + int(doc->m_TestData.m_vRawData.size());
    return s;
}

static void RebindCurves(CQEL_VZIVView& v, bool bSetData) {
    for (CGraph* g : v.m_Graph) {
        if (!g)
            continue;
        // Without bSetData the curves keep the data they are bound to and are just rescaled and
        // redrawn; the cyclic insertions use it this way.
        if (bSetData)
            g->SetData(&v.GetDocument()->m_TestData);
        g->m_bRescale = true;
        g->update();
    }
}

// After rows were inserted: derived tables, tables, the selected line and the picked point.
static void AfterInsert(CQEL_VZIVView& v, int nLine, int nRecordRow, bool bCyclic) {
    CQEL_VZIVDoc* doc = v.GetDocument();
    {
        // The lock covers the rebuild of the derived tables and the new row count, and is released
        // before the grids are refilled. The grid needs its new row count before the line of an
        // inserted row can be selected.
        auto lock = doc->m_TestData.Lock();
        doc->m_TestData.m_vXtable.clear();
        doc->m_TestData.m_vZtable.clear();
        doc->m_TestData.RebuildTables();
        v.m_pGridDetail->SetRowCount(2 +
                                     int(doc->m_TestData.m_vRawData.size() + doc->m_TestData.m_vData.size()));
    }
    v.RefillTables(true);
    if (nLine >= 0 && nLine < v.m_pGridDetail->GetRowCount())
        v.m_pGridDetail->SelectRows(CCellID(nLine, 2));
    // nRecordRow is an index into the readings, not a grid line; callers subtract the first
    // reading line where they start from a line.
    if (CGraph* g = v.m_Graph[2]) {
        g->m_bPointPicked = true;
        g->m_nPickedIndex = nRecordRow;
    }
    v.m_pGridDetail->update();
    if (v.m_pGridSummary)
        v.m_pGridSummary->update();
    RebindCurves(v, !bCyclic);
}

// Saves the state before a change, so it is called ahead of the insertion, after the checks that
// can refuse it, and outside any lock on the test data. With no hook installed nothing is saved.
static void SaveData(CQEL_VZIVDoc& doc) {
    if (auto& save = view::GetEditHooks().saveUndo)
        save(doc, UNDO_DATA);
}

// ---- rows ----

static void InsertRow(CQEL_VZIVView& v, bool bAfter) {
    CQEL_VZIVDoc* doc = v.GetDocument();
    if (!v.m_pGridDetail)
        return;
    // With the detail table hidden, or a document that is not an analysis document, nothing is
    // inserted and the curves are merely bound again.
    if (!v.m_bTableShown[0] || !doc->m_bAnalysisDoc) {
        RebindCurves(v, true);
        return;
    }
    const Selection sel = SelectedLine(v);
    // A padding line below the readings is treated like a head line.
    if (sel.row < 0) {
        v.ShowGridMessage(Lang("请选择插入点!", "Please select the insertion point!"));
        return;
    }
    // In a cyclic test the selected line just names a level through its load. The reading goes to
    // the end of that level's cycles, so the before and after commands do the same here.
    if (doc->IsHorizontalCyclicTest()) {
        float value = 0.0f;
        StrToFloat(v.m_pGridDetail->GetItemText(sel.line, 0).toStdString(), value);
        // The table's value is multiplied by the board area to get back to a control load when
        // m_nKp is set and the area is positive; otherwise the factor is 1.
        const float A = doc->m_InitSetDlg.m_nKp && doc->m_InitSetDlg.m_fBoardArea > 0.0f
                            ? doc->m_InitSetDlg.m_fBoardArea
                            : 1.0f;
        value *= A;
        Data_Struct copy;
        int b = -1;
        {
            auto lock = doc->m_TestData.Lock();
            const auto& rows = doc->m_TestData.m_vData;
            const int n = int(rows.size());
            int a = 0;
            while (a < n && !(std::fabs(rows[a].m_fControlLoad - value) < 0.1f))
                ++a;
            if (a >= n)
                return;
            b = n - 1;
            // Unloaded rows belong to the level around them, so the level ends just before the
            // first non-zero load that differs. For loads 100, 100, 0, 0, 100, 0, 200 and a value
            // of 100, a is 0 and b is 5.
            for (int j = a + 1; j < n; ++j)
                if (rows[j].m_fControlLoad > 0.1f && std::fabs(rows[j].m_fControlLoad - value) > 0.1f) {
                    b = j - 1;
                    break;
                }
            // Readings of the level, at most two per run of equal control loads.
            int count = 0, run = 0;
            // Extra readings at one load do not use up the cycle's places: 100, 100, 100, 0, 0
            // counts as 4, not 5.
            for (int j = a; j <= b; ++j) {
                run = j > a && std::fabs(rows[j].m_fControlLoad - rows[j - 1].m_fControlLoad) < 0.00001f
                          ? run + 1
                          : 1;
                if (run <= 2)
                    ++count;
            }
            // A cycle has four readings, two loaded and two unloaded. With m_iSingleCycle at 3 the
            // level is full at 12 counted readings and the insertion is refused. The lock is
            // released before the modal box opens.
            if (doc->m_DataSetDlg.m_iSingleCycle * 4 <= count) {
                lock.unlock();
                CMyMBox box(QStringLiteral("当前循环已完成,不能进行插入!"), QStringLiteral("警告"), 0x30);
                box.DoModal();
                return;
            }
            // The row before the last one tells which half comes next. After 100, 100, 0 it is
            // loaded, so an unloaded reading is copied; after 100, 100, 0, 0 it is unloaded, so a
            // loaded one is. The search walks back from b and stops at row 0 if nothing matches.
            const bool endsUnloaded = b - 1 >= 0 && rows[b - 1].m_fControlLoad <= 0.1f;
            int src = b;
            while (src > 0 &&
                   !(endsUnloaded ? rows[src].m_fControlLoad > 0.1f : rows[src].m_fControlLoad < 0.1f))
                --src;
            copy = rows[src];
            // The time follows the level's last reading by 240 seconds when the new reading begins
            // a loaded half, and by 120 seconds otherwise.
            copy.m_strTime = AddSeconds(rows[b].m_strTime, endsUnloaded ? 240 : 120);
        }
        SaveData(*doc);
        {
            auto lock = doc->m_TestData.Lock();
            auto& rows = doc->m_TestData.m_vData;
            // The rows after it keep their times.
            rows.insert(rows.begin() + b + 1, copy);
        }
        AfterInsert(v, sel.line, sel.line - sel.F, true);
        return;
    }
    SaveData(*doc);
    // The new reading copies the selected one and goes after it (or before it). It takes the time
    // halfway between the readings it goes between, which the user can then edit: no recorded
    // reading's time changes.
    const int pos = bAfter ? sel.row + 1 : sel.row;
    {
        auto lock = doc->m_TestData.Lock();
        CTestData& rec = doc->m_TestData;
        const auto& shown = std::as_const(rec.m_vData);
        const Data_Struct& src = shown[sel.row];
        // Load, control load, oil pressure and the 16 displacements are copied by name; other
        // members of the new reading keep their initial values.
        Data_Struct copy;
        copy.m_fControlLoad = src.m_fControlLoad;
        copy.m_fLoad = src.m_fLoad;
        copy.m_fOilPressure = src.m_fOilPressure;
        for (int ch = 0; ch < 16; ++ch)
            copy.m_fDisp[ch] = src.m_fDisp[ch];
        copy.m_strTime = TimeBetween(rec, pos - 1, pos, sel.row);
        v.m_nInsertAt = pos;
        auto& rows = rec.m_vData;
        auto& org = rec.m_vOrgData;
        // The sizes are compared before the shown rows grow. Inserting into them first would make
        // the lists differ by one and the original data would miss the reading.
        if (org.size() == rows.size())
            org.insert(org.begin() + pos, copy);
        rows.insert(rows.begin() + pos, copy);
    }
    // A reading put before the selected one takes over its line and pushes it down, so the
    // selection lands on the new reading in both cases.
    const int line = bAfter ? sel.line + 1 : sel.line;
    AfterInsert(v, line, line - sel.F, false);
}

void CQEL_VZIVView::OnEditInsertRowBefore() {
    InsertRow(*this, false);
}

void CQEL_VZIVView::OnEditInsertRowAfter() {
    InsertRow(*this, true);
}

// ---- levels ----

static void InsertLevel(CQEL_VZIVView& v, bool bAfter) {
    CQEL_VZIVDoc* doc = v.GetDocument();
    CGridCtrl* grid = v.m_pGridDetail;
    if (!grid || !v.m_bTableShown[0] || !doc->m_bAnalysisDoc)
        return;
    const QString selectMsg = Lang("请选择插入点!", "Please select the insertion point!");
    const Selection sel = SelectedLine(v);
    if (sel.line < 0) {
        v.ShowGridMessage(selectMsg);
        return;
    }
    float value = 0.0f;
    StrToFloat(grid->GetItemText(sel.line, 0).toStdString(), value);
    // The colour of the load cell tells the branch of the test: blue for loading, red for
    // unloading. It is needed because the same load can occur on both.
    const QColor colour = grid->GetItemFgColour(sel.line, 0);
    const bool blue = colour == QColor(0, 0, 255);
    const bool red = colour == QColor(255, 0, 0);
    // The zero levels bound the test: nothing may go before the loading zero or after the
    // unloading zero.
    if (sel.row >= 0 && std::fabs(value) < 0.00001f && (bAfter ? red : blue)) {
        v.ShowGridMessage(
            bAfter ? Lang("卸载的零级之后不能插入级!", "Cannot be inserted after the zero level is unloaded!")
                   : Lang("加载的零级之前不能插入级!", "Cannot be inserted until the zero level is loaded!"));
        return;
    }
    if (sel.row < 0) {
        v.ShowGridMessage(selectMsg);
        return;
    }
    const float A = doc->m_InitSetDlg.m_nKp && doc->m_InitSetDlg.m_fBoardArea > 0.0f
                        ? doc->m_InitSetDlg.m_fBoardArea
                        : 1.0f;
    // The control load of a new row from a value in table units.
    auto toKn = [&](float tableValue) {
        // Table values become control loads through the board area, and the fraction is dropped:
        // 101.5 times 2.5 is 253.75 and gives 253. Without m_nKp the value passes unchanged.
        return doc->m_InitSetDlg.m_nKp ? std::trunc(tableValue * A) : tableValue;
    };
    auto refuse = [] {
        CMyMBox box(QStringLiteral("插入位置错误，请重新选择插入位置!"), QStringLiteral("提示"), 0x30);
        box.DoModal();
    };
    int lastLine = 0;
    {
        auto lock = doc->m_TestData.Lock();
        lastLine = sel.F +
                   int(view::ShownRows(*doc, doc->m_TestData.m_vData, int(doc->m_TestData.m_vMinute.size()))
                           .size()) -
                   1;
    }
    auto lineValue = [&](int line) {
        float f = 0.0f;
        StrToFloat(grid->GetItemText(line, 0).toStdString(), f);
        return f;
    };

    if (doc->IsHorizontalCyclicTest()) {
        const float v0 = value * A;
        RowVector add;
        int insertAt = 0, retimeRow = 0;
        QString retimeTime;
        {
            auto lock = doc->m_TestData.Lock();
            const auto& rows = doc->m_TestData.m_vData;
            const auto& z = doc->m_TestData.m_vZtable;
            const int n = int(rows.size());
            int a = 0;
            while (a < n && !(std::fabs(rows[a].m_fControlLoad - v0) < 1.0f))
                ++a;
            if (a >= n)
                a = 0;
            // A cyclic level is placed 2 above or below the selected load: 100 gives 102 or 98.
            // The checks below refuse it if it would reach zero or the neighbouring level.
            const float nv = bAfter ? v0 + 2.0f : v0 - 2.0f;
            if (!bAfter && nv <= 0.1f) {
                lock.unlock();
                CMyMBox box(QStringLiteral("控载值小于0，不允许插入!"), QStringLiteral("提示"), 0x30);
                box.DoModal();
                return;
            }
            int next = -1;
            if (bAfter) {
                for (int j = 0; j < n; ++j)
                    if (rows[j].m_fControlLoad > v0 + 1.0f) {
                        next = j;
                        break;
                    }
                // The new load must stay more than 0.1 below the next level: from 100, a next
                // level at 102 is refused and one at 103 is accepted.
                if (next >= 0 && rows[next].m_fControlLoad - nv <= 0.1f) {
                    lock.unlock();
                    refuse();
                    return;
                }
            } else {
                // Unloaded rows are skipped to find the previous level's load; with no such level
                // q stays 0 and the new load is compared with zero.
                float q = 0.0f;
                for (int j = a - 1; j >= 0; --j)
                    if (rows[j].m_fControlLoad > 0.1f) {
                        q = rows[j].m_fControlLoad;
                        break;
                    }
                if (nv - q <= 0.1f) {
                    lock.unlock();
                    refuse();
                    return;
                }
            }
            // Displacements from the summary rows of the selected level; a level without them
            // has no values to copy, so the place is refused.
            int zi = -1;
            for (int j = 0; j < int(z.size()); ++j)
                if (std::fabs(z[j].m_fLoad - v0) < 0.1f) {
                    zi = j;
                    break;
                }
            int zu = -1;
            if (zi >= 0) {
                // The unloaded summary row is looked for from the selected level downwards first,
                // and above it only if none follows.
                for (int j = zi; j < int(z.size()) && zu < 0; ++j)
                    if (z[j].m_fLoad < 1.0f)
                        zu = j;
                for (int j = zi - 1; j >= 0 && zu < 0; --j)
                    if (z[j].m_fLoad < 1.0f)
                        zu = j;
            }
            if (zi < 0 || zu < 0 || n == 0) {
                lock.unlock();
                refuse();
                return;
            }
            const float d1 = z[zi].m_fTotalDisp, d2 = z[zu].m_fTotalDisp;
            // The oil pressure is scaled in proportion to the load: 5.0 at 100 becomes 5.1 at 102.
            // A zero load gives 0 and avoids the division.
            const float oil = v0 != 0.0f ? rows[a].m_fOilPressure * nv / v0 : 0.0f;
            insertAt = bAfter ? (next >= 0 ? next : n) : a;
            const std::string dateFrom =
                bAfter ? (next >= 0 ? rows[next].m_strTime : rows[sel.row].m_strTime) : rows[a].m_strTime;
            const int c = doc->m_DataSetDlg.m_iSingleCycle * 4;
            // Builds complete cycles in the order loaded, loaded, unloaded, unloaded. The midnight
            // times are placeholders that the re-timing replaces.
            for (int k = 0; k < c; ++k) {
                Data_Struct r;
                const bool loaded = k % 4 < 2;
                r.m_fControlLoad = r.m_fLoad = loaded ? toKn(nv / A) : 0.0f;
                r.m_fOilPressure = loaded ? oil : 0.0f;
                for (float& d : r.m_fDisp)
                    d = loaded ? d1 : d2;
                r.m_strTime = AtMidnight(dateFrom);
                add.push_back(r);
            }
            // After an insertion behind the level, re-timing starts at the selected level's first
            // row, so that level's own times are regenerated too; an insertion in front starts at
            // the first new row.
            retimeRow = bAfter ? a : insertAt;
            retimeTime = bAfter
                             ? QStringLiteral("00:00:00")
                             : Q(AtMidnight(insertAt < n ? rows[insertAt].m_strTime : rows[n - 1].m_strTime));
        }
        SaveData(*doc);
        {
            auto lock = doc->m_TestData.Lock();
            auto& rows = doc->m_TestData.m_vData;
            rows.insert(rows.begin() + insertAt, add.begin(), add.end());
        }
        v.m_nInsertAt = insertAt;
        v.InsertRowAndRetime(&doc->m_TestData, sel.F + retimeRow, 1, retimeTime, add.back());
        AfterInsert(v, sel.line, insertAt, true);
        return;
    }

    SaveData(*doc);
    // Neighbour load and the new level's value, in table units.
    float p = 0.0f;
    if (!bAfter) {
        // Compares with the nearest line above that has another load, skipping the readings of the
        // selected level itself. If there is none, p stays 0.
        for (int line = sel.line - 1; line >= sel.F; --line)
            if (std::fabs(lineValue(line) - value) > 0.1f) {
                p = lineValue(line);
                break;
            }
    } else {
        bool found = false;
        for (int line = sel.line + 1; line <= lastLine; ++line)
            if (std::fabs(lineValue(line) - value) > 0.1f) {
                // A colour change below means the selected level is the peak, so there is no
                // higher neighbour to take and one is assumed 200 above. A loading level with
                // nothing different below it is handled alike.
                p = grid->GetItemFgColour(line, 0) != colour ? value + 200.0f : lineValue(line);
                found = true;
                break;
            }
        if (!found && blue)
            p = value + 200.0f;
    }
    // The new level lies midway, cut to a whole number: 400 with a neighbour at 300 gives 350, and
    // a peak at 400 gives (400 + 600) / 2 = 500.
    float nv = std::trunc((value + p) / 2.0f);
    // Direction of the new level.
    bool unloading = false;
    // In front of the selected level, a greater load anywhere above shows that the peak has been
    // passed. Behind it, the level unloads if nothing greater follows and the line is red or the
    // last one.
    if (!bAfter) {
        for (int line = 2; line < sel.line; ++line)
            if (lineValue(line) > value)
                unloading = true;
    } else {
        bool greaterBelow = false;
        for (int line = sel.line + 1; line <= lastLine; ++line)
            if (lineValue(line) > value)
                greaterBelow = true;
        unloading = !greaterBelow && (red || sel.line == lastLine);
    }
    int c = unloading ? 4 : 8;
    int insertAt = 0;
    std::string time;
    {
        auto lock = doc->m_TestData.Lock();
        const auto& rows = doc->m_TestData.m_vData;
        const int n = int(rows.size());
        const float load = rows[sel.row].m_fControlLoad;
        int a = sel.row, b = sel.row;
        // Widens the selected reading to its whole level, so that the new rows go in front of or
        // behind it and never split it.
        while (a > 0 && std::fabs(rows[a - 1].m_fControlLoad - load) < 0.1f)
            --a;
        while (b + 1 < n && std::fabs(rows[b + 1].m_fControlLoad - load) < 0.1f)
            ++b;
        insertAt = bAfter ? b + 1 : a;
        if (bAfter && !unloading) {
            float greatest = 0.0f;
            for (const Data_Struct& r : rows)
                greatest = std::max(greatest, r.m_fControlLoad);
            // The first custom load in list order that exceeds the greatest recorded one replaces
            // the midpoint. It is divided by A because nv is in table units. If none exceeds it,
            // the midpoint remains.
            for (float custom : doc->m_DataSetDlg.m_fCustomLoad)
                if (custom > greatest) {
                    nv = custom / A;
                    break;
                }
        }
        time = bAfter ? AtMidnight(rows[n - 1].m_strTime)
                      : AtMidnight(rows[std::min(insertAt, n - 1)].m_strTime);
    }
    if (unloading && doc->IsDBJ1560Standard()) {
        const int type = doc->m_InitSetDlg.m_nExpType, standard = doc->m_DataSetDlg.m_nStandard;
        int hold = 0;
        if (type >= 0 && type < int(doc->m_ExpList.size()) && standard >= 0 &&
            standard < int(doc->m_ExpList[type].m_GuiFanList.size()))
            hold = doc->m_ExpList[type].m_GuiFanList[standard].m_Method[1].m_nPerUnloadTime;
        int sum = 0;
        // The level gets as many readings as the unloading intervals need to reach the holding
        // time: intervals 15, 15, 30 and a hold of 30 give 2. If four intervals do not reach it, c
        // stays 4.
        for (int k = 0; k < 4; ++k) {
            sum += doc->m_DataSetDlg.m_nUnloadTime[k];
            if (sum >= hold) {
                c = k + 1;
                break;
            }
        }
    }
    Data_Struct row;
    row.m_fControlLoad = row.m_fLoad = toKn(nv);
    float above = 0.0f, below = 0.0f;
    {
        auto lock = doc->m_TestData.Lock();
        const auto& rows = doc->m_TestData.m_vData;
        // Both searches run in record order and stop at the first reading with a greater, then a
        // smaller, load; the new pressure is the mean of the two found, so 8 and 4 give 6.
        for (const Data_Struct& r : rows)
            if (r.m_fLoad > row.m_fLoad) {
                above = r.m_fOilPressure;
                break;
            }
        for (const Data_Struct& r : rows)
            if (r.m_fLoad < row.m_fLoad) {
                below = r.m_fOilPressure;
                break;
            }
    }
    row.m_fOilPressure = (above + below) / 2.0f;
    row.m_strTime = time;
    {
        auto lock = doc->m_TestData.Lock();
        auto& rows = doc->m_TestData.m_vData;
        auto& org = doc->m_TestData.m_vOrgData;
        if (org.size() == rows.size())
            org.insert(org.begin() + insertAt, size_t(c), row);
        rows.insert(rows.begin() + insertAt, size_t(c), row);
    }
    // The insertion index must be set before the call, which reads the new level's load through
    // it. Mode 1 tells it that the rows are already in place, so it spreads the c identical times
    // over the schedule and moves the later rows after them.
    v.m_nInsertAt = insertAt;
    v.InsertRowAndRetime(&doc->m_TestData, sel.F + insertAt, 1, Q(time), row);
    AfterInsert(v, sel.F + insertAt, insertAt, false);
}

void CQEL_VZIVView::OnEditInsertLevelBefore() {
    InsertLevel(*this, false);
}

void CQEL_VZIVView::OnEditInsertLevelAfter() {
    InsertLevel(*this, true);
}

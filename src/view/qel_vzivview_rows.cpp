// Deleting a reading row or a whole load level of a recorded test from the detail table.
#include "document/qel_vzivdoc.h"
#include "grid/cellrange.h"
#include "grid/gridctrl.h"
#include "record/mathoperation.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewcolumns.h"

#include <cmath>

namespace {
// Any m_nLanguage other than 1 gives the Chinese text; both literals are read as UTF-8.
QString Lang(const char* cn, const char* en) {
    return QString::fromUtf8(theApp.m_nLanguage == 1 ? en : cn);
}
} // namespace

void CQEL_VZIVView::ShowGridMessage(const QString& strText) {
    // The grid's message: the program's box with the grid's caption.
    CMyMBox box(strText, Lang("提示", "Hint"), 0x30);
    // The box is modal, so callers release the record lock before they come here.
    box.DoModal();
}

// The record row shown by detail line r, or -1 for a head, first-block or padding line.
int CQEL_VZIVView::RecordRowOfLine(int nLine) {
    CQEL_VZIVDoc* doc = m_pDocument;
    auto lock = doc->m_TestData.Lock();
    const int first = 2 + int(doc->m_TestData.m_vRawData.size());
    const auto& rows = doc->m_TestData.m_vData;
    if (nLine < first)
        return -1;
    int data = nLine - first;
    if (doc->IsHorizontalCyclicTest() && !doc->m_SensorSetDlg.m_bShowZeroMinute) {
        // The row the line shows: the table hides the minute-0 readings by its own rule.
        const std::vector<int> shown = view::ShownRows(*doc, rows, int(doc->m_TestData.m_vMinute.size()));
        // The position among the shown rows becomes the record's own index: with shown rows {1, 2,
        // 4}, data 2 becomes 4.
        if (data < int(shown.size()))
            data = shown[data];
    }
    return data < int(rows.size()) ? data : -1;
}

// Brings tables, grids and curves in line with m_vData after rows were erased. It takes the record
// lock itself, in short blocks, and both delete commands call it with their own lock already
// released.
void CQEL_VZIVView::AfterRowsChanged() {
    CQEL_VZIVDoc* doc = m_pDocument;
    {
        auto lock = doc->m_TestData.Lock();
        doc->m_TestData.m_vXtable.clear();
        doc->m_TestData.m_vZtable.clear();
        doc->m_TestData.RebuildTables();
    }
    UnmergeEqualCells();
    {
        auto lock = doc->m_TestData.Lock();
        m_pGridDetail->SetRowCount(2 +
                                   int(doc->m_TestData.m_vRawData.size() + doc->m_TestData.m_vData.size()));
    }
    RefillTables(true);
    m_pGridDetail->update();
    if (m_pGridSummary)
        m_pGridSummary->update();
    for (CGraph* g : m_Graph) {
        g->SetData(&doc->m_TestData);
        g->m_bRescale = true;
        g->update();
    }
}

// Deletes one reading even when several lines are selected: the lowest line of the selection
// counts. Undo is saved first, then the row is erased, then everything derived from the rows is
// rebuilt.
void CQEL_VZIVView::OnEditDeleteRow() {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (!m_pGridDetail)
        return;
    if (m_bTableShown[0] && doc->m_bAnalysisDoc) {
        const int line = m_pGridDetail->GetSelectedCellRange().GetMaxRow();
        const int row = RecordRowOfLine(line);
        // A padding line below the readings is treated like a head line.
        if (row < 0) {
            ShowGridMessage(Lang("请选择要删除的行!", "Please select rows to delete!"));
            return;
        }
        if (doc->IsHorizontalCyclicTest()) {
            float v = 0.0f;
            StrToFloat(m_pGridDetail->GetItemText(line, 0).toStdString(), v);
            auto lock = doc->m_TestData.Lock();
            const auto& rows = doc->m_TestData.m_vData;
            // The difference is signed, so a following row at the same load or a lower one also
            // blocks the deletion. With v = 100, a next load of 100 or 0 is refused, while 150
            // starts a higher level and lets the row go.
            if (row + 1 < int(rows.size()) && rows[row + 1].m_fControlLoad - v <= 1.0f) {
                lock.unlock();
                ShowGridMessage(QStringLiteral("请从本级最后一条数据开始删除!"));
                return;
            }
        }
        // Saved before the erase, so that the history still holds the row; the hook may be unset.
        if (auto& save = view::GetEditHooks().saveUndo)
            save(*doc, 0);
        {
            auto lock = doc->m_TestData.Lock();
            auto& rows = doc->m_TestData.m_vData;
            rows.erase(rows.begin() + row);
            // The original rows run parallel to the readings only if both lists had the same
            // length. The readings are already one shorter here, hence the + 1: 10 and 10 before
            // the erase are now 9 and 10.
            if (row < int(doc->m_TestData.m_vOrgData.size()) &&
                doc->m_TestData.m_vOrgData.size() == rows.size() + 1)
                doc->m_TestData.m_vOrgData.erase(doc->m_TestData.m_vOrgData.begin() + row);
        }
        AfterRowsChanged();
        return;
    }
    // Reached when the detail table is not shown or the document is not an analysis one: nothing
    // is deleted, the curves are only rescaled and redrawn.
    for (CGraph* g : m_Graph) {
        g->SetData(&doc->m_TestData);
        g->m_bRescale = true;
        g->update();
    }
}

void CQEL_VZIVView::OnEditDeleteLevel() {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (!m_pGridDetail || !m_bTableShown[0] || !doc->m_bAnalysisDoc)
        return;
    const int line = m_pGridDetail->GetSelectedCellRange().GetMaxRow();
    const int row = RecordRowOfLine(line);
    if (row < 0) {
        ShowGridMessage(Lang("请选择要删除的一级!", "Please select levels to delete!"));
        return;
    }
    // The level is the inclusive range [a, b] of record rows.
    int a = row, b = row;
    {
        auto lock = doc->m_TestData.Lock();
        const auto& rows = doc->m_TestData.m_vData;
        const int n = int(rows.size());
        if (doc->IsHorizontalCyclicTest()) {
            float v = 0.0f;
            StrToFloat(m_pGridDetail->GetItemText(line, 0).toStdString(), v);
            // The table shows the load divided, so it is scaled back before it is compared with
            // the control loads.
            v *= LoadDivisor();
            a = 0;
            while (a < n && !(std::fabs(rows[a].m_fControlLoad - v) < 1.0f))
                ++a;
            if (a >= n)
                return;
            b = a;
            // Rows at almost no load belong to the cycle's level too: for loads 100, 100, 0, 0,
            // 150 and v = 100 the range is rows 0 to 3.
            while (b + 1 < n &&
                   (rows[b + 1].m_fControlLoad <= 0.1f || std::fabs(rows[b + 1].m_fControlLoad - v) <= 1.0f))
                ++b;
        } else {
            // Neighbours are compared with the selected row's load, not with each other, so small
            // steps cannot add up. In 100, 200, 200, 200, 300 with row 2 selected, a = 1 and b =
            // 3. An equal load elsewhere in the record, such as on the unloading side, is left
            // out.
            const float load = rows[row].m_fControlLoad;
            while (a > 0 && std::fabs(rows[a - 1].m_fControlLoad - load) < 0.1f)
                --a;
            while (b + 1 < n && std::fabs(rows[b + 1].m_fControlLoad - load) < 0.1f)
                ++b;
            // The only loading level, followed by unloading, stays.
            if (a == 0 && b + 1 < n && rows[b + 1].m_fControlLoad < rows[a].m_fControlLoad) {
                lock.unlock();
                ShowGridMessage(
                    Lang("不能删除最后一级加载数据!", "Cannot delete the last level loading data!"));
                return;
            }
        }
    }
    if (auto& save = view::GetEditHooks().saveUndo)
        save(*doc, 0);
    {
        auto lock = doc->m_TestData.Lock();
        auto& rows = doc->m_TestData.m_vData;
        auto& org = doc->m_TestData.m_vOrgData;
        // The original rows go first, because the length test needs m_vData still at its old size.
        // The end iterator is exclusive, hence b + 1.
        if (org.size() == rows.size())
            org.erase(org.begin() + a, org.begin() + b + 1);
        rows.erase(rows.begin() + a, rows.begin() + b + 1);
    }
    AfterRowsChanged();
}

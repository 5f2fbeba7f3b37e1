// What the recording-sheet generator asks of the view of its document: the first curve shown,
// and once the rows are generated the grids sized to the new record, refilled, the summary
// columns spread, the detail grid's editing locks set for a recorded test and the curves redrawn.
#include "view/qel_vzivview.h"

#include "document/qel_vzivdoc.h"
#include "execution/recordsheet.h"
#include "grid/gridctrl.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"

CQEL_VZIVView* view::ViewOfDocument(const CQEL_VZIVDoc& doc) {
    if (!theApp.m_pDocTemplate)
        return nullptr;
    return qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(&doc));
}

void CQEL_VZIVView::LockManualRecordSheet() {
    CQEL_VZIVDoc* doc = m_pDocument;
    if (!m_pGridDetail || !doc->m_bLiveTest || !doc->m_bManualRecordDoc)
        return;
    RebuildDetailTable();
    m_pGridDetail->SetRowCount(150);
    m_pGridDetail->LockColumns(0, m_pGridDetail->GetColumnCount() - 1);
}

void CQEL_VZIVView::LockSheetColumns() {
    CGridCtrl* grid = m_pGridDetail;
    if (!grid)
        return;
    const int rows = grid->GetRowCount();
    const int cols = grid->GetColumnCount();
    if (cols <= 0)
        return;
    grid->UnlockColumns(0, cols - 1, rows);
    // The interval time and, with the pressure column, the oil pressure; a cyclic test's columns
    // come one later (its cycle column).
    const int first = (m_pDocument->IsHorizontalCyclicTest() ? 2 : 1) + ((m_nTableMode & 1) ? 1 : 0);
    grid->LockColumns(first, (m_nTableMode & 2) ? first + 1 : first);
    // Every averages block: they follow from the readings and are never typed into.
    if (m_pDocument->m_bLockAverageColumns)
        grid->LockColumns(BaseColumns() + m_nGaugeCols, cols - 1);
}

void CQEL_VZIVView::ShowGeneratedSheet() {
    if (!m_pGridDetail || !m_pGridSummary)
        return;
    // The refill sizes both grids to the new record: a line per reading below the two head
    // rows, a line per level (per cycle in a cyclic horizontal test) in the summary.
    RefillTables(true);
    m_pGridSummary->update();
    FitSummaryColumns();
    for (CGraph* g : m_Graph)
        if (g)
            g->update();
    LockSheetColumns();
}

namespace view {

void InstallSheetHooks() {
    runctl::SheetHooks& h = runctl::GetSheetHooks();
    h.refreshCurves = [](CQEL_VZIVDoc& doc, int mode) {
        if (CQEL_VZIVView* v = view::ViewOfDocument(doc))
            v->RefreshCurves(mode != 0);
    };
    h.showSheet = [](CQEL_VZIVDoc& doc) {
        if (CQEL_VZIVView* v = view::ViewOfDocument(doc))
            v->ShowGeneratedSheet();
    };
}

} // namespace view

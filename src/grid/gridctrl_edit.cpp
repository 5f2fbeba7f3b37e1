// In-place editing, touch keypads, clipboard and drag and drop of the grid.
#include "grid/gridctrl.h"

#include "grid/inplaceedit.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>

using namespace gridfmt;

namespace {
// Sets or clears a valid cell's drop-target mark and redraws the cell.
void MarkDropTarget(CGridCtrl& grid, const CCellID& cell, bool bOn) {
    if (!grid.IsValid(cell))
        return;
    const unsigned state = grid.GetItemState(cell.row, cell.col);
    grid.SetItemState(cell.row, cell.col,
                      bOn ? state | CGridCell::StateDropTarget : state & ~CGridCell::StateDropTarget);
    grid.RedrawCell(cell.row, cell.col);
}
// A drop copies with Ctrl held, otherwise it moves.
Qt::DropAction DropActionFor(Qt::KeyboardModifiers mods) {
    return (mods & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}
} // namespace

// --- editing ----------------------------------------------------------------------------------

void CGridCtrl::EndOpenEdit() {
    if (m_pInPlaceEdit)
        m_pInPlaceEdit->EndEdit();
}

void CGridCtrl::DeliverOpenEdit() {
    EndOpenEdit();
    if (m_nPendingEndEdits > 0)
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void CGridCtrl::OnEditCell(int nRow, int nCol, int nChar) {
    EnsureVisible(nRow, nCol);
    if (!IsValid(nRow, nCol) || !IsCellEditable(nRow, nCol) || !IsCellVisible(nRow, nCol))
        return;
    QRect rect;
    if (!GetCellRect(nRow, nCol, &rect))
        return;
    m_bEditing = 1;

    const CGridCell* cell = GetCell(nRow, nCol);
    CCellID master(nRow, nCol);
    if (cell->m_nCovered) {
        const CCellID own = GetCellMaster(nRow, nCol);
        if (GetCell(own.row, own.col) && GetCell(own.row, own.col)->HasSpan())
            master = own;
    }
    const CGridCell* m = GetCell(master.row, master.col);
    if (m->HasSpan()) {
        const int lastRow = std::min(master.row + m->GetRowSpan(), m_nRows - 1);
        const int lastCol = std::min(master.col + m->GetColSpan(), m_nCols - 1);
        QPoint lastOrigin;
        if (GetCellOrigin(lastRow, lastCol, &lastOrigin)) {
            rect.setRight(lastOrigin.x() + GetColumnWidth(lastCol) - 1);
            rect.setBottom(lastOrigin.y() + GetRowHeight(lastRow) - 1);
        }
        const CCellID tl = GetTopleftNonFixedCell();
        const CCellID first(master.row >= m_nFixedRows ? std::max(master.row, tl.row) : master.row,
                            master.col >= m_nFixedCols ? std::max(master.col, tl.col) : master.col);
        QPoint firstOrigin;
        if (GetCellOrigin(first.row, first.col, &firstOrigin)) {
            rect.setLeft(std::max(rect.left(), firstOrigin.x()) - 1);
            rect.setTop(std::max(rect.top(), firstOrigin.y()) - 1);
        }
        nRow = master.row;
        nCol = master.col;
    }
    NotifyParent(nRow, nCol, NotifyBeginLabelEdit);
    const unsigned nFormat = m->GetFormat();
    unsigned style = DT_LEFT;
    if (nFormat & DT_RIGHT)
        style = DT_RIGHT;
    else if (nFormat & DT_CENTER)
        style = DT_CENTER;
    CreateInPlaceEditControl(rect, style, kInPlaceEditId, nRow, nCol, GetItemText(nRow, nCol), nChar);
}

void CGridCtrl::CreateInPlaceEditControl(QRect rect, unsigned dwStyle, int nID, int nRow, int nCol,
                                         const QString& strText, int nChar) {
    const GridShellHooks& hooks = ShellHooks();
    if (hooks.softKeyboard && hooks.softKeyboard()) {
        // Touch mode: a keypad replaces the edit; it is placed beside the cell, 100 pixels lower.
        // the time keypad starts at the cell's time, the numeric keypad empty
        QString value = nCol == 1 ? strText : QString();
        int result = 2;
        // The keypad is modal, but a running test goes on meanwhile: when its end fills the table
        // again, the line may stand for another reading, and the value is not written there.
        const unsigned refills = m_nRowsRefilled;
        if (hooks.runKeypad)
            result = hooks.runKeypad(this, rect.translated(0, 100), nCol == 1, value);
        if (result == 1 && refills == m_nRowsRefilled) {
            OnEndEditCell(nRow, nCol, value);
            InvalidateCellRect(CCellID(nRow, nCol));
            NotifyParent(nRow, nCol, NotifyEndLabelEdit);
            PostEndEdit(nRow, nCol);
            viewport()->update();
        }
        m_bEditing = 0;
        return;
    }
    Q_UNUSED(nID);
    m_pInPlaceEdit = new CInPlaceEdit(this, rect, dwStyle, nRow, nCol, strText, nChar);
}

void CGridCtrl::OnEndEditCell(int nRow, int nCol, const QString& str) {
    if (str != GetItemText(nRow, nCol)) {
        SetModified(true, nRow, nCol);
        SetItemText(nRow, nCol, str);
    }
    m_bEditing = 0;
}

int CGridCtrl::OnEndInPlaceEdit(int nRow, int nCol, const QString& strText, int nLastChar) {
    OnEndEditCell(nRow, nCol, strText);
    InvalidateCellRect(CCellID(nRow, nCol));
    viewport()->update();
    NotifyParent(nRow, nCol, NotifyEndLabelEdit);
    if (nLastChar == KeyTab || (nLastChar >= KeyPrior && nLastChar <= KeyDown)) {
        // Move on and open the next edit once the closing edit has let go of the focus.
        QPointer<CGridCtrl> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, nLastChar] {
                if (!self)
                    return;
                self->OnKeyDown(nLastChar);
                const CCellID cell = self->GetFocusCell();
                self->OnEditCell(cell.row, cell.col, nLastChar);
            },
            Qt::QueuedConnection);
    }
    return 0;
}

bool CGridCtrl::AcceptEditChar(QChar ch, const QString& strEditText, bool bHasSelection) const {
    if (!m_bEditing)
        return false;
    const char16_t u = ch.unicode();
    const bool digit = u >= u'0' && u <= u'9';
    if (!digit && u != u'.' && u != u'-' && u != u':' && u != 8)
        return false;
    if (digit && strEditText.trimmed().size() > 8 && !bHasSelection)
        return false;
    return true;
}

// --- clipboard --------------------------------------------------------------------------------

QString CGridCtrl::GetSelectedText() const {
    const CCellRange range = GetSelectedCellRange();
    if (!IsValid(range))
        return QString();
    QString text;
    for (int r = range.GetMinRow(); r <= range.GetMaxRow(); ++r) {
        QString line;
        for (int c = range.GetMinCol(); c <= range.GetMaxCol(); ++c) {
            const CGridCell* cell = GetCell(r, c);
            if (cell && (cell->m_nState & CGridCell::StateSelected)) {
                const QString t = GetItemText(r, c);
                line += t.isEmpty() ? QStringLiteral(" ") : t;
            }
            if (c != range.GetMaxCol())
                line += QLatin1Char('\t');
        }
        if (r != range.GetMaxRow())
            line += QLatin1Char('\n');
        text += line;
    }
    return text;
}

std::unique_ptr<QMimeData> CGridCtrl::CopyTextFromGrid() const {
    if (!IsValid(GetSelectedCellRange()))
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setText(GetSelectedText());
    return data;
}

void CGridCtrl::PostEndEdit(int nRow, int nCol) {
    // The report carries the text the cell holds now. When the parent has written the cell again
    // before the report arrives (it refilled the table after an earlier cell's report), the cell
    // shows the record again and there is nothing left to report: taking that text as typed
    // would store a rounded reading the user never entered.
    QPointer<CGridCtrl> self(this);
    const QString text = GetItemText(nRow, nCol);
    ++m_nPendingEndEdits;
    QMetaObject::invokeMethod(
        this,
        [self, nRow, nCol, text] {
            if (!self)
                return;
            --self->m_nPendingEndEdits;
            if (self->GetItemText(nRow, nCol) == text)
                emit self->GridEndEdit(nRow, nCol);
        },
        Qt::QueuedConnection);
}

void CGridCtrl::CutSelectedText() {
    if (!m_bEditable)
        return;
    const auto selected = m_SelectedCellMap; // emptying a cell changes the map
    for (const auto& [key, id] : selected) {
        if (!IsCellEditable(id.row, id.col))
            continue;
        NotifyParent(id.row, id.col, NotifyBeginLabelEdit);
        CGridCell* cell = GetCell(id.row, id.col);
        if (cell->m_nState & CGridCell::StateSelected)
            m_SelectedCellMap.erase(key);
        EmptyCell(cell, id.row, id.col);
        SetModified(true, id.row, id.col);
        NotifyParent(id.row, id.col, NotifyEndLabelEdit);
        PostEndEdit(id.row, id.col);
    }
    viewport()->update();
}

bool CGridCtrl::PasteTextToGrid(CCellID cell, const QMimeData* pDataObject) {
    if (!pDataObject || !pDataObject->hasText())
        return false;
    return PasteTextToGrid(cell, pDataObject->text());
}

bool CGridCtrl::PasteTextToGrid(CCellID cell, const QString& strText) {
    if (!IsValid(cell) || !IsCellEditable(cell))
        return false;
    QStringList lines = strText.split(QLatin1Char('\n'));
    // A text that ends with a newline (as spreadsheets copy it) has no further line.
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    // Every separator ends a field, so each field keeps the column it was copied from: an empty
    // field (a spreadsheet's empty cell, or the blank a copied empty cell gives) leaves its cell
    // as it is instead of moving the fields after it into the cells before them.
    static const QRegularExpression separators(QStringLiteral("[\t,\n]"));
    std::vector<PasteTarget> targets;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(separators);
        for (int k = 0; k < fields.size(); ++k) {
            const int row = cell.row + i;
            const int col = cell.col + k;
            const QString text = fields[k].trimmed();
            CGridCell* target = GetCell(row, col);
            if (!target || target->m_nLock || text.isEmpty())
                continue;
            targets.push_back({row, col, text});
        }
    }
    // All or nothing: a paste that does not fit where it lands writes no cell.
    if (m_PasteCheck && !m_PasteCheck(targets))
        return false;
    for (const PasteTarget& t : targets) {
        const CGridCell* target = GetCell(t.row, t.col); // an earlier cell's refill may have changed the grid
        if (!target || target->m_nLock)
            continue;
        NotifyParent(t.row, t.col, NotifyBeginLabelEdit);
        SetItemText(t.row, t.col, t.text);
        SetModified(true, t.row, t.col);
        NotifyParent(t.row, t.col, NotifyEndLabelEdit);
        SetItemState(t.row, t.col, GetItemState(t.row, t.col) & ~CGridCell::StateSelected);
        // Pasted cells go through the view's check as typed ones do, one after the other:
        // each is reported before the next one is written, so the parent's refill after one
        // cell cannot put back the texts of the cells pasted after it.
        emit GridEndEdit(t.row, t.col);
    }
    viewport()->update();
    return true;
}

bool CGridCtrl::CanEditCopy() const {
    const CCellRange range = GetSelectedCellRange();
    return IsValid(range) && range.Count() > 0;
}

bool CGridCtrl::CanEditCut() const {
    return m_bEditable && CanEditCopy();
}

bool CGridCtrl::CanEditPaste() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell) && data && data->hasText();
}

void CGridCtrl::OnEditCut() {
    if (!m_bEditable)
        return;
    std::unique_ptr<QMimeData> data = CopyTextFromGrid();
    if (!data)
        return;
    QApplication::clipboard()->setMimeData(data.release());
    CutSelectedText();
}

void CGridCtrl::OnEditCopy() {
    std::unique_ptr<QMimeData> data = CopyTextFromGrid();
    if (data)
        QApplication::clipboard()->setMimeData(data.release());
}

void CGridCtrl::OnEditPaste() {
    if (!m_bEditable)
        return;
    CCellID cell = m_idCurrentCell;
    if (!IsValid(cell))
        cell = GetTopleftNonFixedCell();
    PasteTextToGrid(cell, QApplication::clipboard()->mimeData());
}

void CGridCtrl::OnEditSelectAll() {
    SelectAllCells();
}

// --- drag and drop ----------------------------------------------------------------------------

QPixmap CGridCtrl::CreateDragImage(QPoint* pHotSpot) {
    QRect rect;
    if (!IsValid(m_idCurrentCell) || !GetCellRect(m_idCurrentCell.row, m_idCurrentCell.col, &rect))
        return QPixmap();
    QPixmap pm(rect.size());
    pm.fill(m_crTextBkColour);
    {
        QPainter p(&pm);
        DrawCell(p, m_idCurrentCell.row, m_idCurrentCell.col, QRect(QPoint(0, 0), rect.size()), true);
    }
    if (pHotSpot)
        *pHotSpot = QPoint(rect.width(), rect.height());
    return pm;
}

void CGridCtrl::OnBeginDrag() {
    if (!m_bAllowDragAndDrop)
        return;
    std::unique_ptr<QMimeData> data = CopyTextFromGrid();
    if (!data)
        return;
    const CCellRange range = GetSelectedCellRange();
    NotifyParent(range.GetMinRow(), range.GetMinCol(), NotifyBeginDrag);
    m_MouseMode = MOUSE_DRAGGING;
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    QPoint hot;
    const QPixmap pm = CreateDragImage(&hot);
    if (!pm.isNull())
        drag->setPixmap(pm);
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (result == Qt::MoveAction)
        CutSelectedText();
    m_MouseMode = MOUSE_NOTHING;
}

void CGridCtrl::dragEnterEvent(QDragEnterEvent* e) {
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    const CCellID cell = GetCellFromPt(e->position().toPoint(), false);
    if (IsValid(cell) && IsCellEditable(cell)) {
        m_LastDragOverCell = cell;
        MarkDropTarget(*this, cell, true);
        e->setDropAction(DropActionFor(e->modifiers()));
        e->accept();
        return;
    }
    // Accept the enter so that later moves over editable cells are seen, but offer no drop.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
}

void CGridCtrl::dragMoveEvent(QDragMoveEvent* e) {
    const CCellID cell = GetCellFromPt(e->position().toPoint(), false);
    if (!e->mimeData()->hasText() || !m_bEditable || !IsValid(cell)) {
        MarkDropTarget(*this, m_LastDragOverCell, false);
        m_LastDragOverCell = CCellID();
        e->ignore();
        return;
    }
    if (!IsCellEditable(cell)) {
        e->ignore();
        return;
    }
    if (cell != m_LastDragOverCell) {
        MarkDropTarget(*this, m_LastDragOverCell, false);
        m_LastDragOverCell = cell;
        MarkDropTarget(*this, cell, true);
    }
    e->setDropAction(DropActionFor(e->modifiers()));
    e->accept();
}

void CGridCtrl::dragLeaveEvent(QDragLeaveEvent*) {
    MarkDropTarget(*this, m_LastDragOverCell, false);
    m_LastDragOverCell = CCellID();
}

void CGridCtrl::dropEvent(QDropEvent* e) {
    const CCellID cell = m_LastDragOverCell;
    if (!IsValid(cell) || !IsCellEditable(cell)) {
        e->ignore();
        return;
    }
    m_MouseMode = MOUSE_NOTHING;
    SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~CGridCell::StateDropTarget);
    m_LastDragOverCell = CCellID();
    const bool pasted = PasteTextToGrid(cell, e->mimeData());
    e->setDropAction(DropActionFor(e->modifiers()));
    if (pasted)
        e->accept();
    else
        e->ignore();
}

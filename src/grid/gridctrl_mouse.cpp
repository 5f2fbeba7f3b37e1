// Focus, selection, mouse, wheel, timer and keyboard handling of the grid.
#include "grid/gridctrl.h"

#include "grid/inplaceedit.h"
#include "grid/titletip.h"
#include "platform/core/clock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {
// Packs a cell into one number for the selection maps, column in the high part and row in the low
// 16 bits, so keys sort by column first. Row 3 of column 2 gives 2 * 65536 + 3 = 131075. Keys stay
// distinct only while rows are below 65536.
quint32 SelKey(int row, int col) {
    return static_cast<quint32>(col) * 65536u + static_cast<quint32>(row);
}
} // namespace

// Emits at once, so directly connected receivers run inside the caller. The result is 0 whatever
// they do.
int CGridCtrl::NotifyParent(int nRow, int nCol, int nCode) {
    emit GridNotify(nRow, nCol, nCode);
    return 0;
}

// Queues the row report, so receivers run from the event loop after the caller has finished
// changing focus and selection. Flag and value are computed now and not read again later: row 5 is
// reported as 3, with flag 1 when m_nNoSelectColumn is -1.
void CGridCtrl::PostSelRow(int nRow) {
    const int flag = m_nNoSelectColumn == -1 ? 1 : 0;
    const int value = nRow - 2;
    QPointer<CGridCtrl> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, flag, value] {
            if (self)
                emit self->GridSelRow(flag, value);
        },
        Qt::QueuedConnection);
}

// --- focus and selection ----------------------------------------------------------------------

CCellID CGridCtrl::SetFocusCell(CCellID cell) {
    // Setting the same cell again sends no notification and repaints nothing, so callers may
    // repeat the call freely.
    if (cell == m_idCurrentCell)
        return m_idCurrentCell;
    const CCellID idPrev = m_idCurrentCell;
    // The member changes before NotifyItemChanging goes out, so a receiver that reads the current
    // cell during that call already sees the new one.
    m_idCurrentCell = cell;
    // Repaints the headings that belong to a cell, but only along the axis that changed. A move
    // from (3,2) to (3,5) repaints the column headings of 2 and 5 and leaves the heading of row 3
    // alone.
    auto repaintHeads = [this](const CCellID& c, bool colChanged, bool rowChanged) {
        if (colChanged)
            for (int r = 0; r < m_nFixedRows; ++r)
                RedrawCell(r, c.col);
        if (rowChanged)
            for (int col = 0; col < m_nFixedCols; ++col)
                RedrawCell(c.row, col);
    };
    if (IsValid(idPrev)) {
        NotifyParent(idPrev.row, idPrev.col, NotifyItemChanging);
        if (CGridCell* c = GetCell(idPrev.row, idPrev.col))
            c->m_nState &= ~CGridCell::StateFocused;
        RedrawCell(idPrev.row, idPrev.col);
        repaintHeads(idPrev, idPrev.col != cell.col, idPrev.row != cell.row);
    }
    // A target that is not valid clears the focus: the old cell got its Changing notice above, and
    // no Changed notice follows.
    if (IsValid(m_idCurrentCell)) {
        if (CGridCell* c = GetCell(cell.row, cell.col))
            c->m_nState |= CGridCell::StateFocused;
        RedrawCell(cell.row, cell.col);
        repaintHeads(cell, idPrev.col != cell.col, idPrev.row != cell.row);
        NotifyParent(cell.row, cell.col, NotifyItemChanged);
    }
    return idPrev;
}

void CGridCtrl::SetSelectedRange(const CCellRange& range, bool bForceRepaint) {
    SetSelectedRange(range.GetMinRow(), range.GetMinCol(), range.GetMaxRow(), range.GetMaxCol(),
                     bForceRepaint);
}

// Rebuilds the whole selection on each call: clear the old one, put back the snapshot in
// m_PrevSelectedCellMap, then add the range. The StateSelected bit and m_SelectedCellMap must
// change together, because the next call clears the bits only of cells found in the map.
void CGridCtrl::SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, bool) {
    if (!m_bEnableSelection)
        return;
    for (auto& [key, id] : m_SelectedCellMap)
        if (CGridCell* c = GetCell(id.row, id.col))
            c->m_nState &= ~CGridCell::StateSelected;
    m_SelectedCellMap.clear();
    // The snapshot holds what was selected when a Ctrl press began, so dragging adds to it. Single
    // row selection skips it, or an earlier row would stay selected beside the new one.
    if (!m_bSingleRowSelection) {
        for (auto& [key, id] : m_PrevSelectedCellMap) {
            // A snapshot entry for which GetCell now gives null is dropped instead of being
            // carried on.
            if (CGridCell* c = GetCell(id.row, id.col)) {
                c->m_nState |= CGridCell::StateSelected;
                m_SelectedCellMap[key] = id;
            }
        }
    }
    // A range that is negative, beyond the grid or inverted adds nothing, and the call then only
    // clears. ResetSelectedRange relies on this with its four -1 values, and a grid with no rows
    // below its headings ends up here too.
    if (nMinRow >= 0 && nMinCol >= 0 && nMaxRow >= 0 && nMaxCol >= 0 && nMaxRow < m_nRows &&
        nMaxCol < m_nCols && nMinRow <= nMaxRow && nMinCol <= nMaxCol) {
        for (int r = nMinRow; r <= nMaxRow; ++r)
            for (int c = nMinCol; c <= nMaxCol; ++c) {
                CGridCell* cell = GetCell(r, c);
                // Cells put back from the snapshot already have the bit and a map entry, so an
                // overlap with the new range is not added twice.
                if (!(cell->m_nState & CGridCell::StateSelected)) {
                    cell->m_nState |= CGridCell::StateSelected;
                    m_SelectedCellMap.emplace_hint(m_SelectedCellMap.end(), SelKey(r, c), CCellID(r, c));
                }
            }
    }
    viewport()->update();
}

void CGridCtrl::ResetSelectedRange() {
    const bool enabled = m_bEnableSelection;
    // SetSelectedRange returns at once while selection is disabled, so it is enabled for the
    // length of the call and the caller's setting is restored afterwards.
    m_bEnableSelection = true;
    // The snapshot has to go first, otherwise SetSelectedRange would select its cells again right
    // after clearing.
    m_PrevSelectedCellMap.clear();
    SetSelectedRange(-1, -1, -1, -1);
    m_bEnableSelection = enabled;
    SetFocusCell(-1, -1);
}

// Gives the bounding box of the selection, which can include unselected cells after a Ctrl
// selection: (2,1) and (5,3) give rows 2 to 5 and columns 1 to 3. The box starts inverted so that
// the first cell sets all four sides. With nothing selected it stays inverted, with maxima of -1,
// and SetSelectedRange treats such a range as empty.
CCellRange CGridCtrl::GetSelectedCellRange() const {
    CCellRange range(m_nRows, m_nCols, -1, -1);
    for (const auto& [key, id] : m_SelectedCellMap) {
        range.SetMinRow(std::min(range.GetMinRow(), id.row));
        range.SetMinCol(std::min(range.GetMinCol(), id.col));
        range.SetMaxRow(std::max(range.GetMaxRow(), id.row));
        range.SetMaxCol(std::max(range.GetMaxCol(), id.col));
    }
    return range;
}

void CGridCtrl::SelectAllCells() {
    if (!m_bEnableSelection)
        return;
    SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

// Selects whole columns below the heading rows, from the anchor m_SelectionStartCell to the
// current cell. Taking min and max lets the drag go either way: anchor 5 and current 2 select
// columns 2 to 5. Over a fixed column the call returns and the last selection stays.
void CGridCtrl::SelectColumns(CCellID currentCell) {
    if (!m_bEnableSelection || !IsValid(currentCell) || currentCell.col < m_nFixedCols)
        return;
    SetSelectedRange(m_nFixedRows, std::min(m_SelectionStartCell.col, currentCell.col), m_nRows - 1,
                     std::max(m_SelectionStartCell.col, currentCell.col));
}

void CGridCtrl::SelectRows(CCellID currentCell) {
    if (!m_bEnableSelection || !IsValid(currentCell) || currentCell.row < m_nFixedRows)
        return;
    // A single row list ignores the anchor, so dragging moves the selected row rather than
    // extending it. Columns up to and including m_nNoSelectColumn are left out: a value of 1
    // starts the selection at column 2.
    if (m_bListMode && m_bSingleRowSelection) {
        const int first = m_nNoSelectColumn == -1 ? m_nFixedCols : m_nNoSelectColumn + 1;
        SetSelectedRange(currentCell.row, first, currentCell.row, m_nCols - 1);
    } else {
        SetSelectedRange(std::min(m_SelectionStartCell.row, currentCell.row), m_nFixedCols,
                         std::max(m_SelectionStartCell.row, currentCell.row), m_nCols - 1);
    }
    SetFocusCell(currentCell);
    // OnLButtonDown sets m_bClicked, and clearing it here makes one press report one row, however
    // many rows the drag then crosses. Keyboard moves are reported by OnKeyDown itself.
    if (m_bClicked)
        PostSelRow(currentCell.row);
    m_bClicked = 0;
}

// Selects the rectangle between the anchor and the current cell, whichever corner each one is:
// anchor (5,4) and current (2,6) give rows 2 to 5 and columns 4 to 6. Unlike SelectRows it neither
// moves the focus nor reports a row, so its callers do that.
void CGridCtrl::SelectCells(CCellID currentCell) {
    if (!m_bEnableSelection || !IsValid(currentCell) || IsCellFixed(currentCell.row, currentCell.col))
        return;
    SetSelectedRange(std::min(m_SelectionStartCell.row, currentCell.row),
                     std::min(m_SelectionStartCell.col, currentCell.col),
                     std::max(m_SelectionStartCell.row, currentCell.row),
                     std::max(m_SelectionStartCell.col, currentCell.col));
}

// m_MouseMode alone decides the shape of the selection, and modes outside the four below select
// nothing. OnTimer can therefore call this without checking the mode, while OnKeyDown has to set a
// mode before calling it.
void CGridCtrl::OnSelecting(const CCellID& currentCell) {
    if (!m_bEnableSelection)
        return;
    switch (m_MouseMode) {
    case MOUSE_SELECT_ALL:
        SelectAllCells();
        break;
    case MOUSE_SELECT_COL:
        SelectColumns(currentCell);
        break;
    case MOUSE_SELECT_ROW:
        SelectRows(currentCell);
        break;
    case MOUSE_SELECT_CELLS:
        SelectCells(currentCell);
        break;
    default:
        break;
    }
}

void CGridCtrl::OnFixedRowClick(CCellID& cell) {
    // Outside list mode a heading click selects. In list mode it sorts or does nothing, and
    // m_MouseMode stays as it was.
    if (!m_bListMode) {
        m_MouseMode = cell.col < m_nFixedCols ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
        OnSelecting(cell);
        return;
    }
    if (!m_bSortOnClick)
        return;
    // A second click on the sorted column reverses the order, and a different column starts
    // ascending.
    if (cell.col == m_nSortColumn) {
        m_bAscending = !m_bAscending;
    } else {
        m_bAscending = true;
        m_nSortColumn = cell.col;
    }
    // Qt keeps override cursors on a stack, so each set needs its matching restore, or the wait
    // cursor would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SortTextItems(m_nSortColumn, m_bAscending);
    QApplication::restoreOverrideCursor();
    viewport()->update();
}

void CGridCtrl::OnFixedColumnClick(CCellID& cell) {
    m_MouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
    OnSelecting(cell);
}

// --- divider tests ----------------------------------------------------------------------------

// Over a covered cell of a block, the row test uses row 0 when the block has no column span
// and the column test uses column 0 when it has no row span; elsewhere the cell's own edges.
bool CGridCtrl::MouseOverRowResizeArea(QPoint point) const {
    // Row dividers can be grabbed only from the fixed columns, so a press between two body rows
    // selects cells instead of resizing.
    if (point.x() >= GetFixedColumnWidth())
        return false;
    const CCellID idCurrent = GetCellFromPt(point);
    if (!IsValid(idCurrent))
        return false;
    QRect rect;
    if (!GetCellRect(idCurrent.row, idCurrent.col, &rect))
        return false;
    const int top = rect.top();
    // QRect::bottom() is the last pixel inside, so one is added to get the real edge. A row from
    // 40 to 59 has its edge at 60, and with a capture range of 3 the hits are y 40 to 43 and 57 to
    // 59. The top edge of row 0 is left out because no row above it could be resized.
    const int bottom = rect.bottom() + 1;
    if ((point.y() - top <= m_nResizeCaptureRange && idCurrent.row != 0) ||
        bottom - point.y() <= m_nResizeCaptureRange)
        return true;
    return false;
}

bool CGridCtrl::MouseOverColumnResizeArea(QPoint point) const {
    // The same test turned by a quarter: only the fixed rows offer column dividers, and the left
    // edge of column 0 does not count.
    if (point.y() >= GetFixedRowHeight())
        return false;
    const CCellID idCurrent = GetCellFromPt(point);
    if (!IsValid(idCurrent))
        return false;
    QRect rect;
    if (!GetCellRect(idCurrent.row, idCurrent.col, &rect))
        return false;
    const int left = rect.left();
    const int right = rect.right() + 1;
    if ((point.x() - left <= m_nResizeCaptureRange && idCurrent.col != 0) ||
        right - point.x() <= m_nResizeCaptureRange)
        return true;
    return false;
}

// --- mouse ------------------------------------------------------------------------------------

void CGridCtrl::mousePressEvent(QMouseEvent* e) {
    // A right press runs the same code as a left one, so the cell under a popup menu gets focus
    // and selection first. The bRight flag leaves out the click mark and the press time.
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(e->position().toPoint(), e->modifiers());
    else if (e->button() == Qt::RightButton)
        OnLButtonDown(e->position().toPoint(), e->modifiers(), true);
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        OnLButtonUp(e->position().toPoint());
    } else if (e->button() == Qt::RightButton) {
        // The flags are added up from the state at release: a right release with Shift and Ctrl
        // held gives 0x2 + 0x4 + 0x8 = 0xE. The left bit is set only if that button is still down.
        unsigned flags = 0x0002; // right button
        if (e->modifiers() & Qt::ShiftModifier)
            flags |= 0x0004;
        if (e->modifiers() & Qt::ControlModifier)
            flags |= 0x0008;
        if (e->buttons() & Qt::LeftButton)
            flags |= 0x0001;
        // The position is made global now, so the queued signal still carries the release point if
        // the grid moves or scrolls before it is delivered.
        const QPoint screen = viewport()->mapToGlobal(e->position().toPoint());
        QPointer<CGridCtrl> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, flags, screen] {
                if (self)
                    emit self->GridPopupMenu(flags, screen);
            },
            Qt::QueuedConnection);
    }
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* e) {
    OnMouseMove(e->position().toPoint(), e->buttons());
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(e->position().toPoint());
}

void CGridCtrl::leaveEvent(QEvent* e) {
    // Move events stop once the pointer has left, so nothing else would take the tip down.
    if (m_pTitleTip)
        m_pTitleTip->Hide();
    QAbstractScrollArea::leaveEvent(e);
}

void CGridCtrl::OnLButtonDown(QPoint point, Qt::KeyboardModifiers mods, bool bRight) {
    if (!bRight)
        m_bClicked = 1;
    // Point and cell are stored before the validity test on purpose. After a press beside the
    // cells the stored cell is invalid, which makes OnMouseMove ignore the drag and OnLButtonUp
    // send no GridCommand.
    m_LeftClickDownPoint = point;
    m_LeftClickDownCell = GetCellFromPt(point);
    if (!IsValid(m_LeftClickDownCell))
        return;
    if (!bRight && !IsCellFixed(m_LeftClickDownCell.row, m_LeftClickDownCell.col))
        m_nCellPressTick = platform::CurrentClock().TickMs();
    // With Shift the anchor is the cell that had the focus until now, so it must be read before
    // SetFocusCell changes it below.
    m_SelectionStartCell = (mods & Qt::ShiftModifier) ? m_idCurrentCell : m_LeftClickDownCell;
    // Read before setFocus(), because afterwards it would no longer tell whether this press is the
    // one that brought the focus here. Only a grid that already had it may start a drag.
    const bool hadFocus = hasFocus();
    setFocus();
    // A press on the cell that already has the focus prepares an edit, which OnLButtonUp opens on
    // release. It returns before the selection code and the timer.
    if (m_LeftClickDownCell == m_idCurrentCell) {
        m_MouseMode = MOUSE_PREPARE_EDIT;
        return;
    }
    if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
        // Clearing first means the new cell's Changed notice comes from an empty state and both of
        // its headings are repainted. A press on a heading is moved to the nearest body cell: with
        // one fixed row, (0,3) gives the focus to (1,3).
        SetFocusCell(-1, -1);
        SetFocusCell(std::max(m_LeftClickDownCell.row, m_nFixedRows),
                     std::max(m_LeftClickDownCell.col, m_nFixedCols));
    }
    // A press inside the selection leaves it alone, since it may become a drag. If the button
    // comes up without a move, OnLButtonUp clears the selection.
    if (m_bAllowDragAndDrop && hadFocus && IsCellSelected(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
        m_MouseMode = MOUSE_PREPARE_DRAG;
        return;
    }
    // Usually a hover has already set the divider mode. This covers a press that arrives with no
    // such move before it.
    if (m_MouseMode == MOUSE_NOTHING) {
        if (m_bAllowColumnResize && MouseOverColumnResizeArea(point)) {
            viewport()->setCursor(Qt::SizeHorCursor);
            m_MouseMode = MOUSE_OVER_COL_DIVIDE;
        } else if (m_bAllowRowResize && MouseOverRowResizeArea(point)) {
            viewport()->setCursor(Qt::SizeVerCursor);
            m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
        }
    }
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        m_MouseMode = MOUSE_SIZING_COL;
        QPoint start;
        if (GetCellOrigin(0, m_LeftClickDownCell.col, &start) ||
            GetCellOrigin(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &start)) {
            // A press just right of a divider lands in the following column, but the divider
            // resizes the one before it. If column 4 starts at 200 and the capture range is 3, a
            // press at 202 resizes column 3.
            if (point.x() - start.x() <= m_nResizeCaptureRange && m_LeftClickDownCell.col > 0)
                --m_LeftClickDownCell.col;
        }
        m_nResizeLine = point.x();
        viewport()->update();
    } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        m_MouseMode = MOUSE_SIZING_ROW;
        QPoint start;
        if (GetCellOrigin(m_LeftClickDownCell.row, 0, &start) ||
            GetCellOrigin(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &start)) {
            // The same step back for rows: just below a divider, the row above is the one to
            // resize.
            if (point.y() - start.y() <= m_nResizeCaptureRange && m_LeftClickDownCell.row > 0)
                --m_LeftClickDownCell.row;
        }
        m_nResizeLine = point.y();
        viewport()->update();
    } else {
        // The snapshot is renewed at each press that selects: empty without Ctrl, the current
        // selection with it. SetSelectedRange merges it in again on every later move.
        m_PrevSelectedCellMap.clear();
        if (mods & Qt::ControlModifier)
            m_PrevSelectedCellMap = m_SelectedCellMap;
        // Rows are tested before columns, so the corner where fixed rows and fixed columns meet
        // counts as a fixed row click.
        if (m_LeftClickDownCell.row < m_nFixedRows) {
            OnFixedRowClick(m_LeftClickDownCell);
        } else if (m_LeftClickDownCell.col < m_nFixedCols) {
            OnFixedColumnClick(m_LeftClickDownCell);
        } else if (m_bListMode && m_bCellSelectionInList) {
            m_MouseMode = MOUSE_SELECT_CELLS;
            OnSelecting(m_LeftClickDownCell);
            // SelectCells does not report the row as SelectRows does, so this branch does it and
            // uses up the click mark.
            if (m_bClicked)
                PostSelRow(m_LeftClickDownCell.row);
            m_bClicked = 0;
        } else {
            m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
            OnSelecting(m_LeftClickDownCell);
        }
        // The timer extends the selection while the pointer is held outside the body, where no new
        // move events need arrive. Edit, drag and resize presses do not start it.
        m_SelectTimer.start(m_nTimerInterval, this);
        m_nTimerID = kSelectTimerId;
    }
    m_LastMousePoint = point;
}

void CGridCtrl::OnLButtonUp(QPoint point) {
    // Stopped before anything else, so that no tick can extend the selection while the release is
    // being handled.
    m_SelectTimer.stop();
    m_nTimerID = 0;
    switch (m_MouseMode) {
    case MOUSE_PREPARE_EDIT:
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, KeyLButton);
        break;
    case MOUSE_PREPARE_DRAG:
        ResetSelectedRange();
        break;
    case MOUSE_SIZING_COL: {
        m_nResizeLine = -1;
        // A release at the press point leaves the width alone, so a plain click on a divider
        // changes nothing.
        if (point != m_LeftClickDownPoint) {
            QPoint start;
            if (GetCellOrigin(0, m_LeftClickDownCell.col, &start) ||
                GetCellOrigin(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &start)) {
                // The new width runs from the column's left edge to the pointer: with an origin of
                // 120, a release at 200 gives 80, and one at 100 is held at 0.
                SetColumnWidth(m_LeftClickDownCell.col, std::max(0, point.x() - start.x()));
                ResetScrollBars();
            }
        }
        viewport()->update();
        break;
    }
    case MOUSE_SIZING_ROW: {
        m_nResizeLine = -1;
        if (point != m_LeftClickDownPoint) {
            QPoint start;
            if (GetCellOrigin(m_LeftClickDownCell.row, 0, &start) ||
                GetCellOrigin(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &start)) {
                SetRowHeight(m_LeftClickDownCell.row, std::max(0, point.y() - start.y()));
                ResetScrollBars();
            }
        }
        viewport()->update();
        break;
    }
    default:
        break;
    }
    // Reset only after the switch has used it. A mode left over would make the next hover or key
    // press behave as part of this drag.
    m_MouseMode = MOUSE_NOTHING;
    viewport()->setCursor(Qt::ArrowCursor);
    if (IsValid(m_LeftClickDownCell)) {
        const int id = m_nID;
        QPointer<CGridCtrl> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, id] {
                if (self)
                    emit self->GridCommand(id);
            },
            Qt::QueuedConnection);
    }
}

void CGridCtrl::OnMouseMove(QPoint point, Qt::MouseButtons buttons) {
    const QRect client = viewport()->rect();
    // Moves outside the viewport count only during a drag or with the left button held, so a
    // selection or a resize can go on past the edge.
    if (!client.contains(point) && m_MouseMode != MOUSE_DRAGGING && !(buttons & Qt::LeftButton))
        return;
    const bool left = buttons & Qt::LeftButton;
    if (!left || m_MouseMode == MOUSE_NOTHING) {
        if (m_bAllowColumnResize && MouseOverColumnResizeArea(point)) {
            // The cursor is set only when the mode changes, not on every move along the divider.
            if (m_MouseMode != MOUSE_OVER_COL_DIVIDE) {
                viewport()->setCursor(Qt::SizeHorCursor);
                m_MouseMode = MOUSE_OVER_COL_DIVIDE;
            }
        } else if (m_bAllowRowResize && MouseOverRowResizeArea(point)) {
            if (m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
                viewport()->setCursor(Qt::SizeVerCursor);
                m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
            }
        } else if (m_MouseMode != MOUSE_NOTHING) {
            // Away from the dividers the mode has to go back, otherwise the next press in the body
            // would start a resize.
            viewport()->setCursor(Qt::ArrowCursor);
            m_MouseMode = MOUSE_NOTHING;
        }
        if (m_MouseMode == MOUSE_NOTHING && m_bTitleTips && m_pTitleTip) {
            const CCellID idCurrent = GetCellFromPt(point);
            if (IsValid(idCurrent)) {
                bool block = false;
                QRect rect;
                // The tip uses the rectangle and text of the block's master cell, so hovering over
                // a covered cell shows the text of the whole block.
                const CCellID master = GetBlockRect(idCurrent.row, idCurrent.col,
                                                    IsCellFixed(idCurrent.row, idCurrent.col), &rect, &block);
                const CGridCell* cell = GetCell(master.row, master.col);
                QRect textRect = rect.adjusted(m_nMargin, 0, -m_nMargin, 0);
                // An image pushes the text to the right: a cell starting at 100 with a margin of 4
                // and an image 16 wide has its text at 100 + 4 + 16 + 4 = 124. Indexes outside the
                // list are passed over.
                if (!block && m_pImageList && cell->GetImage() >= 0 &&
                    cell->GetImage() < static_cast<int>(m_pImageList->size()))
                    textRect.setLeft(textRect.left() + (*m_pImageList)[cell->GetImage()].width() + m_nMargin);
                m_pTitleTip->Show(rect, cell->GetText(), textRect, cell->GetFont());
            } else {
                m_pTitleTip->Hide();
            }
        }
        m_LastMousePoint = point;
        return;
    }
    if (!IsValid(m_LeftClickDownCell)) {
        m_LastMousePoint = point;
        return;
    }
    switch (m_MouseMode) {
    case MOUSE_SELECT_ALL:
        break;
    case MOUSE_SELECT_COL:
    case MOUSE_SELECT_ROW:
    case MOUSE_SELECT_CELLS: {
        const CCellID idCurrent = GetCellFromPt(point);
        if (!IsValid(idCurrent))
            break;
        // Comparing with the focus cell avoids rebuilding the selection for each pixel moved
        // inside one cell. The focus follows the pointer only into body cells, not onto headings.
        if (idCurrent != m_idCurrentCell) {
            OnSelecting(idCurrent);
            if (idCurrent.row >= m_nFixedRows && idCurrent.col >= m_nFixedCols)
                SetFocusCell(idCurrent);
        }
        break;
    }
    case MOUSE_SIZING_ROW:
        // While dragging only the line moves; the row or column gets its new size in OnLButtonUp.
        m_nResizeLine = std::max(point.y(), 0);
        viewport()->update();
        break;
    case MOUSE_SIZING_COL:
        m_nResizeLine = std::max(point.x(), 0);
        viewport()->update();
        break;
    case MOUSE_PREPARE_DRAG:
        OnBeginDrag();
        break;
    default:
        break;
    }
    m_LastMousePoint = point;
}

void CGridCtrl::OnLButtonDblClk(QPoint point) {
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        CCellID cell = GetCellFromPt(point);
        QPoint start;
        if (IsValid(cell) && GetCellOrigin(cell.row, cell.col, &start)) {
            // The same rule as in OnLButtonDown: near the left edge, the column before the divider
            // is the one to fit.
            if (point.x() - start.x() <= m_nResizeCaptureRange && cell.col > 0)
                --cell.col;
            AutoSizeColumn(cell.col);
            viewport()->update();
        }
    } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        CCellID cell = GetCellFromPt(point);
        QPoint start;
        if (IsValid(cell) && GetCellOrigin(cell.row, cell.col, &start)) {
            if (point.y() - start.y() <= m_nResizeCaptureRange && cell.row > 0)
                --cell.row;
            AutoSizeRow(cell.row);
            viewport()->update();
        }
    } else if (m_MouseMode == MOUSE_NOTHING) {
        // Qt sends the second press as a double click event rather than a press, so
        // m_LeftClickDownCell still comes from the first press.
        if (IsValid(m_LeftClickDownCell) && !IsCellFixed(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, KeyLButton);
        } else if (m_bListMode) {
            const CCellID cell = GetCellFromPt(point);
            // In list mode a double click on a row heading also goes to OnEditCell. The heading
            // rows are left out, as a click there sorts.
            if (IsValid(cell) && cell.col < m_nFixedCols && cell.row >= m_nFixedRows)
                OnEditCell(cell.row, cell.col, KeyLButton);
        }
    }
}

void CGridCtrl::timerEvent(QTimerEvent* e) {
    // The base class may run timers of its own, and their events must be passed on.
    if (e->timerId() != m_SelectTimer.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    OnTimer();
}

// Scrolls a selection by simulating arrow keys: each tick moves the focus one cell towards the
// pointer, then OnSelecting extends the selection to the cell at that edge. During a selection
// m_MouseMode is set, so OnKeyDown moves and scrolls without touching the anchor.
void CGridCtrl::OnTimer() {
    const QRect client = viewport()->rect();
    QPoint pt = viewport()->mapFromGlobal(QCursor::pos());
    int x = std::clamp(pt.x(), client.left(), client.right());
    int y = pt.y();
    if (y > client.bottom()) {
        OnKeyDown(KeyDown);
        OnSelecting(GetCellFromPt(QPoint(x, client.bottom())));
    } else if (y < GetFixedRowHeight()) {
        OnKeyDown(KeyUp);
        OnSelecting(GetCellFromPt(QPoint(x, GetFixedRowHeight() + 1)));
    }
    // Both directions are handled in one tick. In a 400 by 300 view a pointer at (450,350) first
    // steps down, then right, and both times selects up to the cell at (399,299).
    y = std::clamp(pt.y(), client.top(), client.bottom());
    if (pt.x() > client.right()) {
        OnKeyDown(KeyRight);
        OnSelecting(GetCellFromPt(QPoint(client.right(), y)));
    } else if (pt.x() < GetFixedColumnWidth()) {
        OnKeyDown(KeyLeft);
        OnSelecting(GetCellFromPt(QPoint(GetFixedColumnWidth() + 1, y)));
    }
}

void CGridCtrl::wheelEvent(QWheelEvent* e) {
    const int delta = static_cast<qint16>(e->angleDelta().y());
    if (delta == 0) {
        e->ignore();
        return;
    }
    QPointer<CGridCtrl> self(this);
    int code;
    int count;
    if (m_nRowsPerWheelNotch == -1) {
        code = delta > 0 ? SB_PAGEUP : SB_PAGEDOWN;
        count = std::abs(delta / 120);
    } else {
        // One notch is 120: at 3 rows per notch a delta of 120 scrolls 3 lines up and -240 scrolls
        // 6 down. The division drops the remainder, so a delta of 30 gives 0 and does not scroll.
        const int n = delta * m_nRowsPerWheelNotch / 120;
        code = n >= 1 ? SB_LINEUP : SB_LINEDOWN;
        count = n >= 1 ? n : -n;
    }
    if (count > 0) {
        QMetaObject::invokeMethod(
            this,
            [self, code, count] {
                if (!self)
                    return;
                for (int i = 0; i < count; ++i)
                    self->OnVScroll(code);
            },
            Qt::QueuedConnection);
    }
    e->accept();
}

// --- keyboard ---------------------------------------------------------------------------------

bool CGridCtrl::focusNextPrevChild(bool next) {
    // The Tab key moves between cells while Tab handling is on.
    if (m_bHandleTabKey && !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        return false;
    // Returning false above makes Qt hand Tab to keyPressEvent. With Ctrl held, or with Tab
    // handling off, the key moves on to the next widget as usual.
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CGridCtrl::keyPressEvent(QKeyEvent* e) {
    int key = 0;
    switch (e->key()) {
    case Qt::Key_Tab:
        key = KeyTab;
        break;
    case Qt::Key_Backtab:
        // Qt reports Shift+Tab as a key of its own. It becomes KeyTab here, and Shift is forced on
        // further down so that OnKeyDown steps backwards.
        key = KeyTab;
        break;
    case Qt::Key_PageUp:
        key = KeyPrior;
        break;
    case Qt::Key_PageDown:
        key = KeyNext;
        break;
    case Qt::Key_End:
        key = KeyEnd;
        break;
    case Qt::Key_Home:
        key = KeyHome;
        break;
    case Qt::Key_Left:
        key = KeyLeft;
        break;
    case Qt::Key_Up:
        key = KeyUp;
        break;
    case Qt::Key_Right:
        key = KeyRight;
        break;
    case Qt::Key_Down:
        key = KeyDown;
        break;
    case Qt::Key_Delete:
        key = KeyDelete;
        break;
    default:
        // Letters are passed on only with Ctrl. One that OnKeyDown does not handle returns false
        // and goes on to the base class.
        if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            key = e->key();
        break;
    }
    Qt::KeyboardModifiers mods = e->modifiers();
    if (e->key() == Qt::Key_Backtab)
        mods |= Qt::ShiftModifier;
    if (key != 0 && OnKeyDown(key, mods)) {
        e->accept();
        return;
    }
    // Typing on the grid does not start an edit: characters are swallowed.
    if (!e->text().isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        e->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// Returns true when the key is used up, even if the focus cannot move further. A key first picks a
// target cell in next; selection, focus and scrolling follow together at the end. OnTimer calls it
// too, so it also runs in the middle of a mouse selection.
bool CGridCtrl::OnKeyDown(int nKey, Qt::KeyboardModifiers mods) {
    if (!IsValid(m_idCurrentCell))
        return nKey == KeyTab;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    if (ctrl) {
        switch (nKey) {
        case Qt::Key_A:
            OnEditSelectAll();
            return true;
        case Qt::Key_C:
            OnEditCopy();
            return true;
        case Qt::Key_V:
            OnEditPaste();
            return true;
        case Qt::Key_X:
            OnEditCut();
            return true;
        default:
            break;
        }
    }
    CCellID next = m_idCurrentCell;
    bool wrapped = false;
    switch (nKey) {
    case KeyTab:
        if (!m_bHandleTabKey)
            return false;
        if (!shift) {
            // Tab runs along the row and then on to the first body column of the next one: with 3
            // columns, one of them fixed, (1,2) goes to (2,1). In the last cell next stays put,
            // and the key is still used up.
            if (next.col < m_nCols - 1) {
                ++next.col;
            } else if (next.row < m_nRows - 1) {
                ++next.row;
                next.col = m_nFixedCols;
                wrapped = true;
            }
        } else {
            if (next.col > m_nFixedCols) {
                --next.col;
            } else if (next.row > m_nFixedRows) {
                --next.row;
                next.col = m_nCols - 1;
                wrapped = true;
            }
        }
        if (wrapped)
            PostSelRow(next.row);
        break;
    case KeyPrior: {
        const CCellID before = GetTopleftNonFixedCell();
        OnVScroll(SB_PAGEUP);
        // The focus moves by as many rows as the view really scrolled: if the top row goes from 30
        // to 20, row 35 becomes 25. When the view did not move up, it jumps to the first body row.
        // Scrolling must come first, as the distance is measured from it.
        const int moved = before.row - GetTopleftNonFixedCell().row;
        next.row = moved > 0 ? std::max(m_nFixedRows, next.row - moved) : m_nFixedRows;
        PostSelRow(next.row);
        break;
    }
    case KeyNext: {
        const CCellID before = GetTopleftNonFixedCell();
        OnVScroll(SB_PAGEDOWN);
        const int moved = GetTopleftNonFixedCell().row - before.row;
        next.row = moved > 0 ? std::min(m_nRows - 1, next.row + moved) : m_nRows - 1;
        PostSelRow(next.row);
        break;
    }
    case KeyEnd:
        OnVScroll(SB_BOTTOM);
        next.row = m_nRows - 1;
        PostSelRow(next.row);
        break;
    case KeyHome:
        OnVScroll(SB_TOP);
        next.row = m_nFixedRows;
        PostSelRow(next.row);
        break;
    case KeyUp:
        if (next.row > m_nFixedRows) {
            --next.row;
            PostSelRow(next.row);
        }
        break;
    case KeyDown:
        if (next.row < m_nRows - 1) {
            ++next.row;
            PostSelRow(next.row);
        }
        break;
    case KeyLeft:
        if (next.col > m_nFixedCols)
            --next.col;
        break;
    case KeyRight:
        if (next.col < m_nCols - 1)
            ++next.col;
        break;
    case KeyDelete:
        return true;
    default:
        return false;
    }

    if (next != m_idCurrentCell) {
        // Only a real key press selects here. During a mouse selection the mode is already set,
        // and OnTimer extends the selection itself.
        if (m_MouseMode == MOUSE_NOTHING) {
            m_PrevSelectedCellMap.clear();
            m_MouseMode = m_bListMode && !m_bCellSelectionInList ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
            // Shift keeps the anchor, so the selection grows from it. With Tab, Shift only means
            // backwards, so the anchor moves along.
            if (!shift || nKey == KeyTab)
                m_SelectionStartCell = next;
            OnSelecting(next);
            m_MouseMode = MOUSE_NOTHING;
        }
        SetFocusCell(next);
        if (!IsCellVisible(next)) {
            EnsureVisible(next);
            // A wrapped Tab lands at the other end of a neighbouring row, so the view also goes
            // fully left, or fully right when going back.
            if (wrapped) {
                if (!shift) {
                    OnVScroll(SB_LINEDOWN);
                    OnHScroll(SB_THUMBPOSITION, 0);
                } else {
                    OnVScroll(SB_LINEUP);
                    OnHScroll(SB_THUMBPOSITION, horizontalScrollBar()->maximum());
                }
            } else {
                // After EnsureVisible the view takes one more step in the direction of the key.
                // Paging, Home and End have already scrolled before choosing their row and need
                // none.
                switch (nKey) {
                case KeyRight:
                    OnHScroll(SB_LINERIGHT);
                    break;
                case KeyLeft:
                    OnHScroll(SB_LINELEFT);
                    break;
                case KeyDown:
                    OnVScroll(SB_LINEDOWN);
                    break;
                case KeyUp:
                    OnVScroll(SB_LINEUP);
                    break;
                case KeyTab:
                    OnHScroll(shift ? SB_LINELEFT : SB_LINERIGHT);
                    break;
                default:
                    break;
                }
            }
            viewport()->update();
        }
    }
    return true;
}

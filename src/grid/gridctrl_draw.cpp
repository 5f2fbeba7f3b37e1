// Grid geometry under scrolling, painting and the scroll bars.
#include "grid/gridctrl.h"

#include "grid/inplaceedit.h"
#include "grid/titletip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

using namespace gridfmt;

// --- geometry ---------------------------------------------------------------------------------

CCellID CGridCtrl::GetTopleftNonFixedCell() const {
    // Brings the row and column start tables up to date before they are searched below, since the
    // lookup reads m_arRowPos and m_arColPos directly.
    RebuildPositions();
    const int vpos = GetScrollPos32(true);
    const int hpos = GetScrollPos32(false);
    // The first row whose start (from the end of the fixed rows) is at or beyond the scroll
    // position; never beyond the last row.
    auto first = [](const std::vector<long>& pos, int fixed, int count, int scroll) {
        // With no scrollable rows or columns the result is the fixed count itself, an index that
        // names no cell when it equals the row or column count. Callers that go on to read cells
        // must test for that, as OnDraw does with haveNonFixedRows and haveNonFixedCols.
        if (fixed >= count)
            return fixed;
        const long base = pos[fixed];
        // With one fixed row and all rows 20 high the starts are 0, 20, 40, 60. A scroll position
        // of 30 gives 20 + 30 = 50, and the first start not below it is 60, so row 3 comes first.
        // The view therefore begins at a cell edge, whatever pixel the bar stands at.
        auto it = std::lower_bound(pos.begin() + fixed, pos.begin() + count, base + scroll);
        const int idx = static_cast<int>(it - pos.begin());
        return std::min(idx, count - 1);
    };
    return CCellID(first(m_arRowPos, m_nFixedRows, m_nRows, vpos),
                   first(m_arColPos, m_nFixedCols, m_nCols, hpos));
}

// Gives the top left pixel of a cell in viewport coordinates. It fails for an invalid cell and for
// one scrolled off above or to the left, but a cell past the right or bottom edge still gets an
// origin, so success does not mean the cell can be seen.
bool CGridCtrl::GetCellOrigin(int nRow, int nCol, QPoint* p) const {
    if (!IsValid(nRow, nCol))
        return false;
    // Looked up only when the cell scrolls in at least one direction. The tests below read
    // idTopLeft.row or idTopLeft.col only for the direction that scrolls, so its initial value
    // never takes part.
    CCellID idTopLeft;
    if (nCol >= m_nFixedCols || nRow >= m_nFixedRows)
        idTopLeft = GetTopleftNonFixedCell();
    if ((nRow >= m_nFixedRows && nRow < idTopLeft.row) || (nCol >= m_nFixedCols && nCol < idTopLeft.col))
        return false;
    long x, y;
    // A fixed column stays at its table position. A scrolling one is placed by its distance from
    // the first column in view: with 50 pixels of fixed columns, that column starting at 130 and
    // this one at 210, x is 50 + 210 - 130 = 130.
    if (nCol < m_nFixedCols)
        x = ColStart(nCol);
    else
        x = GetFixedColumnWidth() + ColStart(nCol) - ColStart(idTopLeft.col);
    if (nRow < m_nFixedRows)
        y = RowStart(nRow);
    else
        y = GetFixedRowHeight() + RowStart(nRow) - RowStart(idTopLeft.row);
    // Positions are summed as long. The cap at 1 << 30 keeps the value within int and leaves room
    // for callers to add a width or height to it.
    p->setX(static_cast<int>(std::min<long>(x, 1 << 30)));
    p->setY(static_cast<int>(std::min<long>(y, 1 << 30)));
    return true;
}

// Builds an inclusive rectangle, as QRect's two-point constructor expects: a column 20 wide at x =
// 100 runs from 100 to 119. On failure *pRect is left as it was, which GetBlockRect relies on to
// keep its null rectangle.
bool CGridCtrl::GetCellRect(int nRow, int nCol, QRect* pRect) const {
    QPoint origin;
    if (!GetCellOrigin(nRow, nCol, &origin))
        return false;
    *pRect =
        QRect(origin, QPoint(origin.x() + GetColumnWidth(nCol) - 1, origin.y() + GetRowHeight(nRow) - 1));
    return true;
}

// Both corner cells need an origin, so a range that begins above or left of the view yields false
// even when part of it can be seen. The far corner is taken without the - 1 of GetCellRect, which
// makes this rectangle one pixel larger to the right and down.
bool CGridCtrl::GetCellRangeRect(const CCellRange& range, QRect* pRect) const {
    QPoint minOrigin, maxOrigin;
    if (!GetCellOrigin(range.GetMinRow(), range.GetMinCol(), &minOrigin) ||
        !GetCellOrigin(range.GetMaxRow(), range.GetMaxCol(), &maxOrigin))
        return false;
    *pRect = QRect(minOrigin, QPoint(maxOrigin.x() + GetColumnWidth(range.GetMaxCol()),
                                     maxOrigin.y() + GetRowHeight(range.GetMaxRow())));
    return true;
}

// Walks from the first cell in view until the summed heights and widths reach the viewport edge,
// so a last row or column that is cut off still belongs to the range. For cells shown in full
// only, see GetUnobstructedNonFixedCellRange.
CCellRange CGridCtrl::GetVisibleNonFixedCellRange(QRect* pRect) const {
    const QRect client = viewport()->rect();
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    long bottom = GetFixedRowHeight();
    int r = idTopLeft.row;
    int maxRow = idTopLeft.row;
    // With 20 pixels of fixed rows, rows 20 high and a viewport 90 high, bottom goes 40, 60, 80,
    // 100. The loop stops on the fourth row, of which only 10 pixels show.
    for (; r < m_nRows; ++r) {
        bottom += GetRowHeight(r);
        maxRow = r;
        if (bottom >= client.height())
            break;
    }
    long right = GetFixedColumnWidth();
    int c = idTopLeft.col;
    int maxCol = idTopLeft.col;
    for (; c < m_nCols; ++c) {
        right += GetColumnWidth(c);
        maxCol = c;
        if (right >= client.width())
            break;
    }
    // When there are no scrolling rows or columns the start index may equal the count; the clamp
    // keeps the end index within the table.
    maxRow = std::min(maxRow, m_nRows - 1);
    maxCol = std::min(maxCol, m_nCols - 1);
    // The rectangle starts at the viewport's corner and so includes the fixed cells. It ends at
    // the last cell or at the viewport edge, whichever comes first; OnDraw takes its W and H from
    // it.
    if (pRect) {
        *pRect = QRect(0, 0, static_cast<int>(std::min<long>(right, client.width())),
                       static_cast<int>(std::min<long>(bottom, client.height())));
    }
    return CCellRange(idTopLeft.row, idTopLeft.col, maxRow, maxCol);
}

// Counts a row or column only when it fits entirely. The maximum starts one before the first
// index, so if not even the first row fits, the row bound handed on is one less than the top row.
CCellRange CGridCtrl::GetUnobstructedNonFixedCellRange() const {
    const QRect client = viewport()->rect();
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    long bottom = GetFixedRowHeight();
    int maxRow = idTopLeft.row - 1;
    for (int r = idTopLeft.row; r < m_nRows; ++r) {
        bottom += GetRowHeight(r);
        // Strictly greater here, where the visible range uses >=: a row ending exactly at the
        // viewport edge is whole and still counts. In a viewport 90 high with 20 pixels of fixed
        // rows and rows 20 high, three rows qualify, against four in the visible range.
        if (bottom > client.height())
            break;
        maxRow = r;
    }
    long right = GetFixedColumnWidth();
    int maxCol = idTopLeft.col - 1;
    for (int c = idTopLeft.col; c < m_nCols; ++c) {
        right += GetColumnWidth(c);
        if (right > client.width())
            break;
        maxCol = c;
    }
    return CCellRange(idTopLeft.row, idTopLeft.col, maxRow, maxCol);
}

// Resolves the column and the row separately, and either can come back as -1 when the point misses
// the cells in that direction. Callers have to check both. Without bAllowFixedCellCheck a point
// over the fixed area counts as a miss for that direction.
CCellID CGridCtrl::GetCellFromPt(QPoint point, bool bAllowFixedCellCheck) const {
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    CCellID cell;
    const int fixedColWidth = GetFixedColumnWidth();
    if (point.x() < 0 || (!bAllowFixedCellCheck && point.x() < fixedColWidth)) {
        cell.col = -1;
    } else if (point.x() < fixedColWidth) {
        // The last start not beyond the point wins, so hidden columns are skipped: with starts 0,
        // 50, 50, 80 and x = 50 the search stops at index 3 and gives column 2, not the zero-width
        // column 1. The + 1 takes in the end position of the fixed columns.
        const auto it =
            std::upper_bound(m_arColPos.begin(), m_arColPos.begin() + m_nFixedCols + 1, point.x());
        cell.col = static_cast<int>(it - m_arColPos.begin()) - 1;
    } else {
        // Turns the viewport x back into a table position. With 50 pixels of fixed columns and the
        // first column in view starting at 130, x = 70 becomes 130 + 20 = 150.
        const long target = ColStart(idTopLeft.col) + (point.x() - fixedColWidth);
        const auto it = std::upper_bound(m_arColPos.begin() + idTopLeft.col, m_arColPos.end(), target);
        const int col = static_cast<int>(it - m_arColPos.begin()) - 1;
        // The position table has a closing entry after the last column, so a point right of the
        // table resolves to an index of m_nCols or more and is reported as a miss.
        cell.col = col >= m_nCols ? -1 : col;
    }
    const int fixedRowHeight = GetFixedRowHeight();
    if (point.y() < 0 || (!bAllowFixedCellCheck && point.y() < fixedRowHeight)) {
        cell.row = -1;
    } else if (point.y() < fixedRowHeight) {
        const auto it =
            std::upper_bound(m_arRowPos.begin(), m_arRowPos.begin() + m_nFixedRows + 1, point.y());
        cell.row = static_cast<int>(it - m_arRowPos.begin()) - 1;
    } else {
        // Same conversion as for the columns: the distance below the fixed rows is added to the
        // start of the first row in view, and the result is looked up from that row onwards.
        const long target = RowStart(idTopLeft.row) + (point.y() - fixedRowHeight);
        const auto it = std::upper_bound(m_arRowPos.begin() + idTopLeft.row, m_arRowPos.end(), target);
        const int row = static_cast<int>(it - m_arRowPos.begin()) - 1;
        cell.row = row >= m_nRows ? -1 : row;
    }
    return cell;
}

// A cell that shows only in part counts as visible. The test goes by the cell's own position and
// ignores merging, so a covered cell is judged by its own place and not by its block's.
bool CGridCtrl::IsCellVisible(int nRow, int nCol) const {
    if (!IsValid(nRow, nCol))
        return false;
    // Fixed cells are accepted without looking at their position, so GetCellRect may still have to
    // be checked afterwards, as InvalidateCellRect does.
    if (IsCellFixed(nRow, nCol))
        return true;
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    if (nRow < idTopLeft.row || nCol < idTopLeft.col)
        return false;
    const QRect client = viewport()->rect();
    // A cell whose left edge falls exactly on client.width() is already outside, the last pixel
    // column being client.width() - 1.
    if (GetFixedColumnWidth() + ColStart(nCol) - ColStart(idTopLeft.col) >= client.width())
        return false;
    if (GetFixedRowHeight() + RowStart(nRow) - RowStart(idTopLeft.row) >= client.height())
        return false;
    return true;
}

bool CGridCtrl::InvalidateCellRect(const CCellID& cell) {
    if (!m_bAllowDraw || !IsCellVisible(cell))
        return false;
    QRect rect;
    if (!GetCellRect(cell.row, cell.col, &rect))
        return false;
    // Only schedules a repaint; Qt merges such requests and paints later. The extra pixel to the
    // right and down covers the edge that DrawFixedCell paints just past the rectangle of a head
    // cell in the current row or column.
    viewport()->update(rect.adjusted(0, 0, 1, 1));
    return true;
}

// Like InvalidateCellRect, but for a merged cell the area is that of the whole block. It also only
// schedules the painting, so the cell on screen is unchanged when this returns.
bool CGridCtrl::RedrawCell(int nRow, int nCol) {
    if (!m_bAllowDraw || !IsCellVisible(nRow, nCol))
        return false;
    QRect rect;
    GetBlockRect(nRow, nCol, IsCellFixed(nRow, nCol), &rect, nullptr);
    viewport()->update(rect.adjusted(0, 0, 1, 1));
    return true;
}

// Finds the master cell of a merged block and the block's rectangle as far as it is in view. A
// cell outside a block returns itself with its own rectangle, which stays null when the cell is
// scrolled off above or to the left. Both output pointers may be null.
CCellID CGridCtrl::GetBlockRect(int nRow, int nCol, bool bFixedRule, QRect* pRect, bool* pIsBlock) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    QRect rect;
    GetCellRect(nRow, nCol, &rect);
    CCellID master(nRow, nCol);
    bool block = false;
    const CCellID own = cell && cell->m_nCovered ? GetCellMaster(nRow, nCol) : master;
    // A covered cell belongs to a block only if its master exists and really has a span. Otherwise
    // it is handled as a single cell and is its own master.
    if (cell && cell->m_nCovered && own != master && GetCell(own.row, own.col)) {
        if (GetCell(own.row, own.col)->HasSpan()) {
            master = own;
            block = true;
        }
    } else if (cell && cell->HasSpan()) {
        block = true;
    }
    if (block) {
        const CGridCell* m = GetCell(master.row, master.col);
        // Spans count the cells beyond the master: a master in row 3 with a row span of 2 covers
        // rows 3 to 5. The minimum keeps a block that reaches past the table's end on existing
        // cells.
        const int lastRow = std::min(master.row + m->GetRowSpan(), m_nRows - 1);
        const int lastCol = std::min(master.col + m->GetColSpan(), m_nCols - 1);
        QPoint lastOrigin;
        // The last cell may lie above or left of the view only when the whole block does.
        if (GetCellOrigin(lastRow, lastCol, &lastOrigin)) {
            const QPoint br(lastOrigin.x() + GetColumnWidth(lastCol) - 1,
                            lastOrigin.y() + GetRowHeight(lastRow) - 1);
            const CCellID tl = GetTopleftNonFixedCell();
            CCellID first;
            if (bFixedRule) {
                if (lastCol > m_nFixedCols)
                    first = CCellID(master.row, std::max(master.col, tl.col));
                else if (lastRow > m_nFixedRows)
                    first = CCellID(std::max(master.row, tl.row), master.col);
                else
                    first = master;
            } else {
                // A block partly scrolled off starts at the first row and column in view, so its
                // text is laid out in the part that shows. For a block over rows 3 to 8 with row 5
                // on top, the rectangle runs from row 5 to row 8.
                first = CCellID(std::max(master.row, tl.row), std::max(master.col, tl.col));
            }
            QPoint tlOrigin;
            // If the chosen first cell has no origin, the rectangle keeps the top left corner of
            // the cell asked for and only its far corner moves to the end of the block.
            if (GetCellOrigin(first.row, first.col, &tlOrigin))
                rect = QRect(tlOrigin, br);
            else
                rect.setBottomRight(br);
        }
    }
    if (pRect)
        *pRect = rect;
    if (pIsBlock)
        *pIsBlock = block;
    return master;
}

// --- painting ---------------------------------------------------------------------------------

void CGridCtrl::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    OnDraw(p, e->rect());
    // Drawn after the grid so that it lies on top; a negative m_nResizeLine means there is no
    // line. The composition mode inverts the pixels beneath, so the black passed to fillRect does
    // not show as black.
    if (m_nResizeLine >= 0) {
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        const QRect client = viewport()->rect();
        if (m_MouseMode == MOUSE_SIZING_COL)
            p.fillRect(QRect(m_nResizeLine, 0, 2, client.height()), Qt::black);
        else if (m_MouseMode == MOUSE_SIZING_ROW)
            p.fillRect(QRect(0, m_nResizeLine, client.width(), 2), Qt::black);
    }
}

// Paints in layers: the area backgrounds, then fixed cells, then normal cells, then the grid
// lines. The lines have to come last because a focused cell fills its whole rectangle, including
// the pixels the lines occupy.
void CGridCtrl::OnDraw(QPainter& p, const QRect& clip) {
    if (clip.isEmpty())
        return;
    RebuildPositions();
    const int FW = GetFixedColumnWidth();
    const int FH = GetFixedRowHeight();
    QRect V;
    const CCellRange vis = GetVisibleNonFixedCellRange(&V);
    const int W = V.width();
    const int H = V.height();
    const QRect client = viewport()->rect();

    // Areas outside the cells and the empty parts of the cell areas.
    p.fillRect(clip.intersected(QRect(0, 0, FW, H)), m_crFixedBkColour);
    // Starts one pixel inside the fixed columns and ends at W: for FW = 50 and W = 300 it covers
    // 49 to 299. Without fixed columns it starts at 0 and reaches one pixel past W, which the
    // background fill for the area right of the cells then covers.
    p.fillRect(clip.intersected(QRect(std::max(FW - 1, 0), 0, W - FW + 1, FH)), m_crFixedBkColour);
    p.fillRect(clip.intersected(QRect(FW, FH, W - FW, H - FH)), m_crTextBkColour);
    p.fillRect(clip.intersected(QRect(W, 0, client.width() - W, client.height())), m_crBkColour);
    p.fillRect(clip.intersected(QRect(0, H, W, client.height() - H)), m_crBkColour);

    // The area fills above are done even when drawing is switched off or the table is empty, so
    // the viewport still shows its background colours.
    if (!m_bAllowDraw || m_nRows == 0 || m_nCols == 0)
        return;

    auto rowRect = [&](int y, int r) { return std::pair<int, int>(y, y + GetRowHeight(r) - 1); };
    // Fixed corner cells.
    for (int r = 0, y = 0; r < m_nFixedRows; y += GetRowHeight(r), ++r) {
        for (int c = 0, x = 0; c < m_nFixedCols; x += GetColumnWidth(c), ++c) {
            const QRect rect(QPoint(x, y), QPoint(x + GetColumnWidth(c) - 1, y + GetRowHeight(r) - 1));
            DrawFixedCell(p, r, c, rect, false);
        }
    }
    // A table with nothing but fixed rows or columns has a first index equal to the count. These
    // flags keep the loops below from treating that index as a cell.
    const bool haveNonFixedRows = vis.GetMinRow() >= m_nFixedRows && vis.GetMinRow() < m_nRows;
    const bool haveNonFixedCols = vis.GetMinCol() >= m_nFixedCols && vis.GetMinCol() < m_nCols;
    // Fixed columns of the visible rows.
    if (haveNonFixedRows) {
        int y = FH;
        for (int r = vis.GetMinRow(); r <= vis.GetMaxRow(); y += GetRowHeight(r), ++r) {
            // Rows are visited from top to bottom, so the first one below the clip ends the loop.
            // One above the clip is skipped with continue, which still runs the loop step and so
            // keeps y correct.
            if (y > clip.bottom())
                break;
            const auto [top, bottom] = rowRect(y, r);
            if (bottom < clip.top())
                continue;
            for (int c = 0, x = 0; c < m_nFixedCols; x += GetColumnWidth(c), ++c) {
                if (x > clip.right())
                    break;
                const QRect rect(QPoint(x, top), QPoint(x + GetColumnWidth(c) - 1, bottom));
                if (rect.intersects(clip))
                    DrawFixedCell(p, r, c, rect, false);
            }
        }
    }
    // Fixed rows of the visible columns.
    if (haveNonFixedCols) {
        for (int r = 0, y = 0; r < m_nFixedRows; y += GetRowHeight(r), ++r) {
            if (y > clip.bottom())
                break;
            int x = FW;
            for (int c = vis.GetMinCol(); c <= vis.GetMaxCol(); x += GetColumnWidth(c), ++c) {
                if (x > clip.right())
                    break;
                const QRect rect(QPoint(x, y), QPoint(x + GetColumnWidth(c) - 1, y + GetRowHeight(r) - 1));
                // Each cell in the clip is drawn on its own, covered cells too. DrawFixedCell and
                // DrawCell widen the call to the whole block, so a block still appears when its
                // master cell is scrolled out of view.
                if (rect.intersects(clip))
                    DrawFixedCell(p, r, c, rect, false);
            }
        }
    }
    // Normal cells.
    if (haveNonFixedRows && haveNonFixedCols) {
        int y = FH;
        for (int r = vis.GetMinRow(); r <= vis.GetMaxRow(); y += GetRowHeight(r), ++r) {
            if (y > clip.bottom())
                break;
            const auto [top, bottom] = rowRect(y, r);
            if (bottom < clip.top())
                continue;
            int x = FW;
            for (int c = vis.GetMinCol(); c <= vis.GetMaxCol(); x += GetColumnWidth(c), ++c) {
                if (x > clip.right())
                    break;
                const QRect rect(QPoint(x, top), QPoint(x + GetColumnWidth(c) - 1, bottom));
                if (rect.intersects(clip))
                    DrawCell(p, r, c, rect, false);
            }
        }
    }

    // Grid lines along the right and bottom edges of the visible non-fixed cells, left out
    // inside merged blocks.
    if (m_nGridLines == 0 || !haveNonFixedRows || !haveNonFixedCols)
        return;
    // The clip set here is dropped again by the restore at the end; returning in between would
    // leave it on the painter.
    p.save();
    p.setClipRect(clip);
    const QColor ink = m_crGridColour;
    // m_nGridLines selects the directions: 1 draws horizontal lines, 2 vertical ones and 3 both,
    // while 0 has already returned above.
    if (m_nGridLines == 2 || m_nGridLines == 3) {
        int x = FW;
        for (int c = vis.GetMinCol(); c <= vis.GetMaxCol(); ++c) {
            x += GetColumnWidth(c);
            // The line takes the last pixel column of the cell, which DrawCell leaves out when it
            // fills an unfocused cell's background.
            const int lx = x - 1;
            if (lx - 1 > clip.right())
                break;
            if (lx < clip.left())
                continue;
            int segStart = FH;
            int y = FH;
            for (int r = vis.GetMinRow(); r <= vis.GetMaxRow(); ++r) {
                const int h = GetRowHeight(r);
                // Each column line is drawn in pieces. With FH = 20, rows 20 high and the second
                // row merged to the right, the piece from 20 to 40 is drawn at that row and the
                // next one starts at 60. Two merged rows in a row leave y equal to segStart, and
                // nothing is drawn between them.
                if (GetCell(r, c)->m_nMergeRight) {
                    if (y > segStart)
                        p.fillRect(QRect(lx, segStart, 1, y - segStart), ink);
                    segStart = y + h;
                }
                y += h;
            }
            // The last row may reach below the viewport, so the final piece is cut at H.
            const int end = std::min(y, H);
            if (end > segStart)
                p.fillRect(QRect(lx, segStart, 1, end - segStart), ink);
        }
    }
    if (m_nGridLines == 1 || m_nGridLines == 3) {
        int y = FH;
        for (int r = vis.GetMinRow(); r <= vis.GetMaxRow(); ++r) {
            y += GetRowHeight(r);
            const int ly = y - 1;
            if (ly - 1 > clip.bottom())
                break;
            if (ly < clip.top())
                continue;
            // A merge-down cell takes its line away from one pixel left of it to its right edge.
            int segStart = FW;
            int x = FW;
            for (int c = vis.GetMinCol(); c <= vis.GetMaxCol(); ++c) {
                const int w = GetColumnWidth(c);
                // With FW = 50, columns 80 wide and the second column merged downwards, x is 130
                // there: the piece covers 50 to 128 and the next begins at 210. Pixel 129 is the
                // one that carries the vertical line of the first column.
                if (GetCell(r, c)->m_nMergeDown) {
                    const int cut = x - 1;
                    if (cut > segStart)
                        p.fillRect(QRect(segStart, ly, cut - segStart, 1), ink);
                    segStart = x + w;
                }
                x += w;
            }
            const int end = std::min(x, W);
            if (end > segStart)
                p.fillRect(QRect(segStart, ly, end - segStart, 1), ink);
        }
    }
    p.restore();
}

// Draws by one of two routes: glyphs prepared by the font for plain text, or Qt's text layout for
// the rest. The routes use the same alignment rules, and a cell can change route when its text or
// width changes, so a change to placement in one must be made in the other or text will jump.
void CGridCtrl::DrawCellText(QPainter& p, const QRect& rect, const CGridCell& cell, unsigned nFormat,
                             quint32 nFont) const {
    // The width can be zero or less here, since the callers have already taken off the margins and
    // the space of an image.
    if (cell.IsTextEmpty() || rect.width() <= 0)
        return;
    const bool single = nFormat & DT_SINGLELINE;
    const CGridFont& font = CGridFont::At(nFont);
    // A plain text that fits is drawn from the font's glyph table, placed where the text layout
    // would place it; this keeps large tables cheap to paint.
    qreal width = 0;
    int nInline = 0;
    const char* pInline = cell.InlineText(&nInline);
    // PreparePlain takes either the inline text or the cell's string, and DrawPrepared is later
    // given no text at all. It depends on the successful preparation just before it on the same
    // font, so no other text may be prepared with that font in between.
    if (CGridFont::PainterFits(p) && (pInline ? font.PreparePlain(pInline, nInline, &width)
                                              : font.PreparePlain(*cell.StringText(), &width))) {
        const QFontMetrics& fm = font.Metrics();
        if (single) {
            // As below for a single line that fits.
            const int textWidth = qRound(width);
            // With a rectangle from 100 to 179 and a text 30 wide, right alignment gives x = 179 +
            // 1 - 30 = 150 and centring gives 100 + 50 / 2 = 125. The y value is the baseline,
            // hence the ascent added to the top. A text that does not fit goes on to the layout
            // route.
            if (textWidth <= rect.width() && fm.height() <= rect.height()) {
                int x = rect.left();
                if (nFormat & DT_RIGHT)
                    x = rect.right() + 1 - textWidth;
                else if (nFormat & DT_CENTER)
                    x = rect.left() + (rect.width() - textWidth) / 2;
                int y = rect.top() + fm.ascent();
                if (nFormat & DT_VCENTER)
                    y = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
                else if (nFormat & DT_BOTTOM)
                    y = rect.bottom() + 1 - fm.descent();
                font.DrawPrepared(p, QPointF(x, y));
                return;
            }
        } else if (!single || !(nFormat & (DT_VCENTER | DT_BOTTOM))) {
            // One top-aligned line (nothing to wrap or elide), clipped to the rectangle when it
            // does not fit. A line wider than the rectangle is placed here only when it starts
            // at the left edge.
            const bool wider = width > rect.width();
            const bool wraps = !single && (nFormat & DT_WORDBREAK) && wider;
            const bool elided = (nFormat & DT_END_ELLIPSIS) && qRound(width) > rect.width();
            if (!wraps && !elided && (!wider || !(nFormat & (DT_RIGHT | DT_CENTER)))) {
                qreal x = rect.left();
                if (nFormat & DT_RIGHT)
                    x = rect.left() + rect.width() - width;
                else if (nFormat & DT_CENTER)
                    x = rect.left() + (rect.width() - width) / 2;
                const QPointF origin(x, rect.top() + font.MetricsF().ascent());
                // The clip is skipped when the format asks for none or when the text fits, with
                // one pixel to spare in height. That saves changing the painter's state for most
                // short texts.
                if ((nFormat & DT_NOCLIP) || (!wider && fm.lineSpacing() + 1 <= rect.height())) {
                    font.DrawPrepared(p, origin);
                } else if (p.hasClipping()) {
                    // A clip already set by the caller must survive, so this one is intersected
                    // with it and the old state is restored. Without one, switching clipping off
                    // afterwards is enough to return to the state before.
                    p.save();
                    p.setClipRect(rect, Qt::IntersectClip);
                    font.DrawPrepared(p, origin);
                    p.restore();
                } else {
                    // Cheaper than saving the whole painter state for each cell.
                    p.setClipRect(rect);
                    font.DrawPrepared(p, origin);
                    p.setClipping(false);
                }
                return;
            }
        }
    }
    // Reached by text that could not be prepared as plain, or that needs wrapping, eliding or
    // another placement the first route does not handle.
    const QString text = cell.GetText();
    if (p.font() != font.Font())
        p.setFont(font.Font());
    int flags = 0;
    if (nFormat & DT_RIGHT)
        flags |= Qt::AlignRight;
    else if (nFormat & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (single) {
        flags |= Qt::TextSingleLine;
        if (nFormat & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (nFormat & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (nFormat & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    const QFontMetrics fm = p.fontMetrics();
    const int textWidth = fm.horizontalAdvance(text);
    // A single line that fits is placed directly.
    if (single && textWidth <= rect.width() && fm.height() <= rect.height() &&
        !text.contains(QLatin1Char('\n'))) {
        int x = rect.left();
        if (flags & Qt::AlignRight)
            x = rect.right() + 1 - textWidth;
        else if (flags & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - textWidth) / 2;
        int y = rect.top() + fm.ascent();
        if (flags & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
        else if (flags & Qt::AlignBottom)
            y = rect.bottom() + 1 - fm.descent();
        p.drawText(QPoint(x, y), text);
        return;
    }
    QString shown = text;
    // textWidth measures the text as one line, so a wrapping cell with DT_END_ELLIPSIS is also
    // shortened to the width of a single line.
    if ((nFormat & DT_END_ELLIPSIS) && textWidth > rect.width())
        shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    if (nFormat & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    p.drawText(rect, flags, shown);
}

// Sets the pen only when its colour changes: a repaint writes thousands of cells in one colour.
static void SetTextPen(QPainter& p, QRgb cr) {
    // The painter's real pen is compared, not a remembered colour, because the focus and
    // drop-target frames in DrawCell set a black pen between texts.
    const QPen& pen = p.pen();
    if (pen.style() != Qt::SolidLine || pen.widthF() != 0 || pen.brush().style() != Qt::SolidPattern ||
        pen.color() != QColor::fromRgba(cr))
        p.setPen(QColor::fromRgba(cr));
}

// Draws the image unscaled at the top left and moves the rectangle's left edge past it, so that
// the text drawn next starts beside it: left 102, an image 16 wide and a margin of 2 give 120.
// Without a valid image the rectangle is unchanged.
void CGridCtrl::DrawImage(QPainter& p, QRect& rect, int nImage) const {
    if (!m_pImageList || nImage < 0 || nImage >= static_cast<int>(m_pImageList->size()))
        return;
    const QPixmap& pm = (*m_pImageList)[nImage];
    p.drawPixmap(rect.topLeft(), pm);
    rect.setLeft(rect.left() + pm.width() + m_nMargin);
}

// Paints one fixed cell, or the whole block it belongs to. When printing, the work goes to
// DrawFixedCellPrint before the check of m_bAllowDraw, so printing does not depend on that flag
// here.
bool CGridCtrl::DrawFixedCell(QPainter& p, int nRow, int nCol, QRect rect, bool) {
    if (m_bPrinting)
        return DrawFixedCellPrint(p, nRow, nCol, rect);
    if (!m_bAllowDraw)
        return false;
    if (!GetCell(nRow, nCol))
        return false;
    bool block = false;
    QRect blockRect;
    CCellID master(nRow, nCol);
    const CGridCell* cell = GetCell(nRow, nCol);
    if (cell->InBlock()) {
        // From here on cell is the block's master, so text, image, colours and format come from it
        // even when a covered cell is being drawn.
        master = GetBlockRect(nRow, nCol, true, &blockRect, &block);
        cell = GetCell(master.row, master.col);
    }
    unsigned nFormat = cell->GetFormat();
    if (block) {
        rect = blockRect;
        const int lastRow = master.row + cell->GetRowSpan();
        if (lastRow <= m_nFixedRows)
            nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    }
    const QRgb bk = cell->BkRgb(m_crFixedBkColour.rgba());
    const QRgb fg = cell->FgRgb(m_crFixedTextColour.rgba());
    // The last pixel column and row are left out of the fill; the edges drawn below take their
    // place.
    p.fillRect(rect.adjusted(0, 0, -1, -1), QColor::fromRgba(bk));

    // Fixed cells in the row or column of the current cell get a demi-bold font and a sunken edge.
    // This is worked out at paint time, so when the current cell moves, the fixed cells of both
    // the old and the new row and column need repainting.
    const bool focusShares =
        m_idCurrentCell.IsValid() && (m_idCurrentCell.row == nRow || m_idCurrentCell.col == nCol);
    quint32 nFont = cell->GetFontIndex();
    if (focusShares)
        nFont = CGridFont::At(nFont).DemiBoldIndex();

    if (focusShares) {
        // Sunken inner edge around the rectangle widened by one pixel to the right and down.
        // Top and left in the dark shadow colour, bottom and right in the light 3D colour.
        const QPalette pal = QApplication::palette();
        const QColor dark = pal.color(QPalette::Shadow);
        const QColor light = pal.color(QPalette::Midlight);
        const QRect r = rect.adjusted(0, 0, 1, 1);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), dark);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), dark);
        p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), light);
        p.fillRect(QRect(r.right() - 1, r.top(), 1, r.height()), light);
        rect.adjust(1, 1, -1, -1);
    } else {
        // Cells narrower than 6 pixels get only their background: no edge lines, image or text.
        if (rect.width() < 6)
            return true;
        static const QColor black(Qt::black);
        p.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), black);
        p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), black);
        rect.adjust(0, 0, -1, -1);
    }
    rect.adjust(m_nMargin, 0, -m_nMargin, 0);
    DrawImage(p, rect, cell->GetImage());
    SetTextPen(p, fg);
    // Only blocks with a single-line format come here; other cells leave line breaks to
    // DrawCellText.
    if (block && (nFormat & DT_SINGLELINE) && !cell->IsTextEmpty() &&
        cell->GetText().contains(QLatin1Char('\n'))) {
        // A head block whose text carries a line break ("控载\r\n(kN)") shows its lines one
        // under the other, the whole text centred in the block.
        QString text = cell->GetText();
        // Qt breaks the line at '\n' alone, so the carriage return is removed rather than left in
        // the text as a character of its own.
        text.remove(QLatin1Char('\r'));
        const CGridFont& font = CGridFont::At(nFont);
        if (p.font() != font.Font())
            p.setFont(font.Font());
        p.drawText(rect, Qt::AlignCenter, text);
        return true;
    }
    // The font index is passed separately because nFont may be the demi-bold variant and no longer
    // the cell's own font.
    DrawCellText(p, rect, *cell, nFormat, nFont);
    return true;
}

// Paints one normal cell, or its whole block. For a block the state is read from the master, so
// marking a covered cell as selected or focused does not show by itself.
bool CGridCtrl::DrawCell(QPainter& p, int nRow, int nCol, QRect rect, bool) {
    if (m_bPrinting)
        return DrawCellPrint(p, nRow, nCol, rect);
    if (!m_bAllowDraw)
        return false;
    if (!GetCell(nRow, nCol))
        return false;
    bool block = false;
    QRect blockRect;
    const CGridCell* cell = GetCell(nRow, nCol);
    if (cell->InBlock()) {
        const CCellID master = GetBlockRect(nRow, nCol, false, &blockRect, &block);
        cell = GetCell(master.row, master.col);
        if (block)
            rect = blockRect;
    }
    const QRgb bk = cell->BkRgb(m_crTextBkColour.rgba());
    QRgb fg = cell->FgRgb(m_crTextColour.rgba());
    const unsigned state = cell->m_nState;
    // Focus takes precedence over selection: a cell with both states keeps its own background and
    // gets the black frame, not the highlight colours. The frame is drawn one pixel smaller
    // because drawRect puts its right and bottom lines one pixel beyond the given width and
    // height.
    if (state & CGridCell::StateFocused) {
        p.fillRect(rect, QColor::fromRgba(bk));
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    } else if (state & CGridCell::StateSelected) {
        const QPalette& pal = palette();
        p.fillRect(rect.adjusted(0, 0, -1, -1), pal.color(QPalette::Highlight));
        fg = pal.color(QPalette::HighlightedText).rgba();
    } else {
        p.fillRect(rect.adjusted(0, 0, -1, -1), QColor::fromRgba(bk));
    }
    // Independent of the states above. On a focused cell the rectangle has already been reduced by
    // a pixel on each side, so this frame sits just inside the focus frame.
    if (state & CGridCell::StateDropTarget) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    rect.adjust(m_nMargin, 0, -m_nMargin, 0);
    DrawImage(p, rect, cell->GetImage());
    SetTextPen(p, fg);
    DrawCellText(p, rect, *cell, cell->GetFormat(), cell->GetFontIndex());
    return true;
}

// --- scroll bars ------------------------------------------------------------------------------

void CGridCtrl::ResetScrollBars() {
    // Nothing is recomputed while drawing is off, so this has to run again once it is switched on
    // for the ranges to match the table. A viewport no larger than the fixed cells likewise leaves
    // the old ranges in place.
    if (!m_bAllowDraw)
        return;
    const QRect client = viewport()->rect();
    const int visW = client.width() - GetFixedColumnWidth();
    const int visH = client.height() - GetFixedRowHeight();
    if (visW <= 0 || visH <= 0)
        return;
    const long nonFixedH = GetVirtualHeight() - GetFixedRowHeight();
    const long nonFixedW = GetVirtualWidth() - GetFixedColumnWidth();
    // Two limits are kept. With 1000 pixels of scrolling rows and 300 visible, m_nVScrollMax is
    // 999 while the bar's own range ends at 700. ComputeScroll works with the first, and its
    // results are clamped to the second before they are applied. Both are 0 when everything fits.
    m_nVScrollMax = nonFixedH > visH ? static_cast<int>(nonFixedH - 1) : 0;
    m_nHScrollMax = nonFixedW > visW ? static_cast<int>(nonFixedW - 1) : 0;
    // The scroll bar's own range ends where the last page shows.
    QScrollBar* vsb = verticalScrollBar();
    QScrollBar* hsb = horizontalScrollBar();
    vsb->setPageStep(visH);
    hsb->setPageStep(visW);
    vsb->setSingleStep(std::max(m_nDefCellHeight, 1));
    hsb->setSingleStep(std::max(m_nDefCellWidth, 1));
    // A smaller range can pull the bar's value down and so scroll the table, which is why
    // resizeEvent compares the positions before and after.
    vsb->setRange(0, m_nVScrollMax > 0 ? static_cast<int>(nonFixedH - visH) : 0);
    hsb->setRange(0, m_nHScrollMax > 0 ? static_cast<int>(nonFixedW - visW) : 0);
}

int CGridCtrl::GetScrollPos32(bool bVertical) const {
    return bVertical ? verticalScrollBar()->value() : horizontalScrollBar()->value();
}

void CGridCtrl::resizeEvent(QResizeEvent* e) {
    static bool s_bInSize = false;
    // Setting the ranges can show or hide a bar, which resizes the viewport and leads back here.
    // The flag stops that nested call.
    if (s_bInSize)
        return;
    s_bInSize = true;
    // (This is the resize of the area the cells are shown in.) A scroll bar that comes or goes
    // with the grid's rows and columns (rows added at the end) changes the area, the grid keeping
    // its size, and not the places of the cells: an open edit whose cell keeps its place in view
    // stays open with what is typed in it. A grid resized ends the edit first, as when the focus
    // leaves it.
    const bool barsOnly = size() == m_LastOuterSize;
    m_LastOuterSize = size();
    const QPoint scrolled(GetScrollPos32(false), GetScrollPos32(true));
    if (!barsOnly)
        EndOpenEdit();
    QAbstractScrollArea::resizeEvent(e);
    ResetScrollBars();
    if (const CInPlaceEdit* edit = GetInPlaceEdit()) {
        // An edit still open at this point has to sit exactly over its cell. If the position
        // changed or the cell left the view, the edit is ended instead of being left in the wrong
        // place.
        const bool inPlace = scrolled == QPoint(GetScrollPos32(false), GetScrollPos32(true)) &&
                             IsCellVisible(edit->GetRow(), edit->GetColumn());
        if (!inPlace)
            EndOpenEdit();
    }
    s_bInSize = false;
}

void CGridCtrl::scrollContentsBy(int, int) {
    // Repaints everything instead of shifting pixels, because the view starts at whole cells: with
    // rows 20 high, positions 21 to 40 all show the same first row, so the distance the bar moved
    // is not the distance the cells move.
    viewport()->update();
}

// New scroll position for a scroll code, or -1 when nothing changes.
int CGridCtrl::ComputeScroll(bool bVertical, int nSBCode, int nPos) const {
    const QScrollBar* sb = bVertical ? verticalScrollBar() : horizontalScrollBar();
    const int pos = sb->value();
    const int max = bVertical ? m_nVScrollMax : m_nHScrollMax;
    const CCellID tl = GetTopleftNonFixedCell();
    const int firstNonFixed = bVertical ? m_nFixedRows : m_nFixedCols;
    const int tlIndex = bVertical ? tl.row : tl.col;
    auto size = [&](int i) { return bVertical ? GetRowHeight(i) : GetColumnWidth(i); };
    const QRect client = viewport()->rect();
    const int clientSize = bVertical ? client.height() : client.width();
    switch (nSBCode) {
    // Steps back by the height of the row above the first one in view. At position 690 with rows
    // 20 high the view starts at 700; the step gives 670, which shows the row at 680, exactly one
    // row earlier.
    case SB_LINEUP:
        if (pos > 0 && tlIndex > firstNonFixed)
            return std::max(0, pos - size(tlIndex - 1));
        return -1;
    // Moves by the height of the first row in view. The check against max comes first, so with
    // nothing to scroll size() is not called with an index past the table.
    case SB_LINEDOWN:
        if (pos < max)
            return std::clamp(pos + size(tlIndex), sb->minimum(), sb->maximum());
        return -1;
    case SB_PAGEUP:
        if (pos > 0)
            return std::max(0, pos - clientSize);
        return -1;
    // This result and that of SB_BOTTOM can exceed the bar's range, as max is the larger of the
    // two limits; callers clamp it.
    case SB_PAGEDOWN:
        if (pos < max)
            return std::min(pos + clientSize, max);
        return -1;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return nPos;
    case SB_TOP:
        return pos != 0 ? 0 : -1;
    case SB_BOTTOM:
        return pos != max ? max : -1;
    default:
        return -1;
    }
}

void CGridCtrl::ApplyScroll(bool bVertical, int nNewPos) {
    QScrollBar* sb = bVertical ? verticalScrollBar() : horizontalScrollBar();
    // Clamps to the bar's range and does nothing if the value stays the same. Setting a new value
    // makes Qt call scrollContentsBy, which repaints.
    const int clamped = std::clamp(nNewPos, sb->minimum(), sb->maximum());
    if (clamped != sb->value())
        sb->setValue(clamped);
}

// Every scroll first puts the focus on the grid, which ends an open in-place edit (with its
// end-of-edit notification) before the table moves under it.
void CGridCtrl::FocusBeforeScroll() {
    if (hasFocus())
        return;
    setFocus(Qt::OtherFocusReason);
    EndOpenEdit(); // a window without activation gets no focus change
}

void CGridCtrl::OnVScroll(int nSBCode, int nPos) {
    FocusBeforeScroll();
    if (m_pTitleTip)
        m_pTitleTip->Hide();
    // Computed after the edit has been ended, so the step starts from the position and sizes that
    // hold then.
    const int newPos = ComputeScroll(true, nSBCode, nPos);
    if (newPos >= 0)
        ApplyScroll(true, newPos);
}

void CGridCtrl::OnHScroll(int nSBCode, int nPos) {
    FocusBeforeScroll();
    if (m_pTitleTip)
        m_pTitleTip->Hide();
    const int newPos = ComputeScroll(false, nSBCode, nPos);
    if (newPos >= 0)
        ApplyScroll(false, newPos);
}

// The scroll bar's own arrows, page areas and thumb take the same steps as the scroll handlers.
void CGridCtrl::OnScrollAction(bool bVertical, int action) {
    QScrollBar* sb = bVertical ? verticalScrollBar() : horizontalScrollBar();
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        FocusBeforeScroll(); // thumb moves keep the slider's position
        if (m_pTitleTip)
            m_pTitleTip->Hide();
        return;
    default:
        return;
    }
    FocusBeforeScroll();
    if (m_pTitleTip)
        m_pTitleTip->Hide();
    const int newPos = ComputeScroll(bVertical, code, 0);
    // Qt moves the slider position before it reports the action and copies it into the value
    // afterwards. Setting it here replaces Qt's own step with the grid's, and setting it to the
    // current value cancels the step when there is nothing to scroll.
    sb->setSliderPosition(newPos >= 0 ? std::clamp(newPos, sb->minimum(), sb->maximum()) : sb->value());
}

// Scrolls by single line steps through OnHScroll and OnVScroll, so it also takes the focus and
// ends an open edit if a step is needed. With columns up to 6 in view, column 9 takes three steps
// right. ScrollRowIntoView reaches a row without touching the focus.
void CGridCtrl::EnsureVisible(int nRow, int nCol) {
    const CCellRange vis = GetVisibleNonFixedCellRange();
    int right = nCol - vis.GetMaxCol();
    int left = vis.GetMinCol() - nCol;
    int down = nRow - vis.GetMaxRow();
    int up = vis.GetMinRow() - nRow;
    // ComputeScroll has no cases of its own for SB_LINERIGHT and SB_LINELEFT, so these need the
    // same values as SB_LINEDOWN and SB_LINEUP.
    while (right-- > 0)
        OnHScroll(SB_LINERIGHT);
    while (left-- > 0)
        OnHScroll(SB_LINELEFT);
    while (down-- > 0)
        OnVScroll(SB_LINEDOWN);
    while (up-- > 0)
        OnVScroll(SB_LINEUP);
    // The range used above includes cells that are cut off, so the target may still cross the
    // right or bottom edge. Its rectangle is taken anew after the steps, and one more step is made
    // if it does.
    QRect rect;
    if (GetCellRect(nRow, nCol, &rect)) {
        const QRect client = viewport()->rect();
        if (rect.right() > client.right())
            OnHScroll(SB_LINERIGHT);
        if (rect.bottom() > client.bottom())
            OnVScroll(SB_LINEDOWN);
    }
}

// Moves the vertical bar only as far as needed to show the row in full, and leaves it alone if the
// row is already whole in view. Fixed rows and invalid indexes are ignored.
void CGridCtrl::ScrollRowIntoView(int nRow) {
    if (nRow < m_nFixedRows || nRow >= m_nRows)
        return;
    const long visH = viewport()->height() - GetFixedRowHeight();
    if (visH <= 0)
        return;
    QScrollBar* sb = verticalScrollBar();
    const long base = RowStart(m_nFixedRows);
    // The area shows the rows from the first one that starts at or after the scroll position.
    int top = GetTopleftNonFixedCell().row;
    if (top > nRow)
        top = nRow;
    // Finds the first top row from which nRow still fits. With one fixed row, rows 20 high and 100
    // pixels visible, row 10 ends at 220, so top stops at 6 (220 - 120 = 100) and the position
    // becomes 120 - 20 = 100. A row taller than the area ends up at the top itself.
    while (top < nRow && RowStart(nRow + 1) - RowStart(top) > visH)
        ++top;
    const int pos = static_cast<int>(std::clamp<long>(RowStart(top) - base, sb->minimum(), sb->maximum()));
    if (pos != sb->value())
        sb->setValue(pos);
}

// Looks at the vertical direction only, and a row that shows in part counts as in view.
bool CGridCtrl::IsRowInView(int nRow) const {
    if (nRow < m_nFixedRows || nRow >= m_nRows)
        return false;
    const int top = GetTopleftNonFixedCell().row;
    return nRow >= top && GetFixedRowHeight() + RowStart(nRow) - RowStart(top) < viewport()->height();
}

// Estimates the number of line steps to a row from the proportions of the scroll range, so the row
// reached is approximate when heights differ. For an exact position there is ScrollRowIntoView.
// The early return also keeps both divisors below from being zero.
void CGridCtrl::ScrollToRow(int nRow) {
    if (m_nVScrollMax == 0 || m_nRows == 0)
        return;
    const long long vmax = m_nVScrollMax;
    long long current = static_cast<long long>(GetScrollPos32(true)) * m_nRows / vmax + 5;
    current = std::min<long long>(current, m_nRows);
    // Row 1 may be missing or have no height: step by the default row height then.
    int step = GetRowHeight(1);
    if (step <= 0)
        step = m_nDefCellHeight > 0 ? m_nDefCellHeight : 1;
    // With 1000 rows, m_nVScrollMax 19999 and position 4000, current is 200 + 5 = 205. For row 400
    // that gives 195 * 19999 / 1000 = 3899, and divided by a step of 20, 194 steps down. The
    // products are formed in long long because they can exceed 32 bits.
    const long long n = (nRow - current) * vmax / m_nRows / step;
    const int code = n > 0 ? SB_LINEDOWN : SB_LINEUP;
    const long long count = n > 0 ? n : -n;
    if (count > 0) {
        // The vertical steps run later from the event loop, so the position is still the old one
        // when this method returns. The QPointer guards against the grid being destroyed before or
        // during the steps' start.
        QPointer<CGridCtrl> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, code, count] {
                if (!self)
                    return;
                for (long long i = 0; i < count; ++i)
                    self->OnVScroll(code);
            },
            Qt::QueuedConnection);
    }
    // Runs at once, ahead of the queued vertical steps, and goes back at most 16 columns; steps
    // past the first column change nothing.
    for (int i = 0; i < 16; ++i)
        OnHScroll(SB_LINELEFT);
}

// Printing of a grid: page count, page mapping, headings and body, header, footer with the
// page number, the tester's and checker's signature labels, and the columns left out of print.
//
// The grid prints in grid units (screen pixels of the grid window): the logical page is the
// grid's width plus the two margins wide and as high as the paper's aspect gives, mapped
// isotropically onto the printable area of the paper.
#include "grid/gridctrl.h"
#include "platform/ui/pageframe.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/uifont.h"
#include "print/base/printinfo_struct.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <set>
#include <cmath>

using namespace gridfmt;

namespace {

GridPrintHooks& Hooks() {
    static GridPrintHooks hooks;
    return hooks;
}

// Font heights of the header and footer by size index.
int FontHeightOfIndex(int nIndex) {
    static const int heights[16] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    if (nIndex < 0 || nIndex > 15)
        nIndex = 0;
    return heights[nIndex];
}

// Qt flags of a cell's text-drawing format.
int CellTextFlags(unsigned nFormat) {
    int flags = 0;
    if (nFormat & DT_RIGHT)
        flags |= Qt::AlignRight;
    else if (nFormat & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (nFormat & DT_VCENTER)
        flags |= Qt::AlignVCenter;
    else if (nFormat & DT_BOTTOM)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (!(nFormat & DT_SINGLELINE) && (nFormat & DT_WORDBREAK))
        flags |= Qt::TextWordWrap;
    if (nFormat & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    return flags;
}

// One-unit black line between two points (inclusive ends, as the grid's rules are drawn).
void Line(QPainter& p, int x1, int y1, int x2, int y2) {
    p.drawLine(x1, y1, x2, y2);
}

QString PageNumberText(int nStyle, int n, int nTotal, int nLanguage) {
    const bool en = nLanguage == 1;
    switch (nStyle) {
    case 0:
        return QString::number(n);
    case 1:
        return QStringLiteral(".%1.").arg(n);
    case 2:
        return QStringLiteral("-%1-").arg(n);
    case 3:
        return en ? QStringLiteral("Page %1 ").arg(n) : QStringLiteral("第%1页").arg(n);
    case 4:
        return en ? QStringLiteral("Page %1 ,a total of %2 pages").arg(n).arg(nTotal)
                  : QStringLiteral("第%1页 共%2页").arg(n).arg(nTotal);
    default:
        return QStringLiteral("error page style!");
    }
}

// The leading integer of a text ("12abc" gives 12, none gives 0), at most 19 characters read.
int LeadingInt(const QString& text) {
    const QString t = text.left(19).trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    long long v = 0;
    const int start = i;
    while (i < t.size() && t[i].isDigit() && v < 1000000000LL)
        v = v * 10 + (t[i++].unicode() - '0');
    if (i == start)
        return 0;
    if (!t.isEmpty() && t[0] == '-')
        v = -v;
    return static_cast<int>(std::clamp<long long>(v, -2147483647LL, 2147483647LL));
}

} // namespace

void CGridCtrl::SetPrintHooks(GridPrintHooks hooks) {
    Hooks() = std::move(hooks);
}

const GridPrintHooks& CGridCtrl::PrintHooks() {
    return Hooks();
}

// ---- page bookkeeping --------------------------------------------------------------------------

std::vector<int> CGridCtrl::PaginateRows(const std::vector<int>& heights, int nCapacity, int nFirstReserve) {
    std::vector<int> starts(heights.size());
    for (std::size_t i = 0; i < starts.size(); ++i)
        starts[i] = static_cast<int>(i);
    return PaginateRows(heights, starts, nCapacity, nFirstReserve);
}

std::vector<int> CGridCtrl::PaginateRows(const std::vector<int>& heights, const std::vector<int>& blockStarts,
                                         int nCapacity, int nFirstReserve) {
    const int n = static_cast<int>(heights.size());
    constexpr int kFewest = 3; // rows of a broken block each of its pages keeps
    auto startOf = [&](int i) {
        const int s = i < static_cast<int>(blockStarts.size()) ? blockStarts[i] : i;
        return std::clamp(s, 0, i);
    };
    auto endOf = [&](int i) {
        const int s = startOf(i);
        int e = i;
        while (e + 1 < n && startOf(e + 1) == s)
            ++e;
        return e;
    };
    // Where the page that starts at row `pageStart` ends, when row i does not fit on it: the
    // first row of the next page, after pageStart and not after i.
    auto breakBefore = [&](int i, int pageStart) {
        const int s = startOf(i);
        if (s == i)
            return i;
        const int e = endOf(i);
        long block = 0;
        for (int k = s; k <= e; ++k)
            block += heights[k];
        // The whole block goes to the next page; a longer one leaves the next page enough of its
        // rows, and this page keeps enough of them, or none.
        if (s > pageStart && block <= nCapacity)
            return s;
        int at = std::min(i, e - kFewest + 1);
        if (at - s < kFewest)
            at = s;
        if (at <= pageStart)
            at = std::min(i, e - kFewest + 1) > pageStart ? std::min(i, e - kFewest + 1) : i;
        return at;
    };
    std::vector<int> pages(heights.size(), 1);
    int page = 1, pageStart = 0;
    long running = 0;
    for (int i = 0; i < n;) {
        const int capacity = page == 1 ? nCapacity - nFirstReserve : nCapacity;
        if (running > 0 && running + heights[i] > capacity) {
            const int at = breakBefore(i, pageStart);
            ++page;
            pageStart = at;
            running = 0;
            for (int k = at; k < i; ++k) {
                pages[k] = page;
                running += heights[k];
            }
            continue; // row i again, on the new page
        }
        running += heights[i];
        pages[i] = page;
        ++i;
    }
    return pages;
}

int CGridCtrl::PrintedRowCount() const {
    // The blank rows a short table carries on screen after its last written row are not printed
    // (a table with no written row at all prints as the blank form it is).
    for (int r = m_nRows - 1; r >= m_nFixedRows; --r)
        for (int c = 0; c < m_nCols; ++c)
            if (!GetItemText(r, c).trimmed().isEmpty())
                return r + 1;
    return m_nRows;
}

std::vector<int> CGridCtrl::PrintRowPages() const {
    std::vector<int> heights, starts;
    const int rows = PrintedRowCount();
    for (int r = m_nFixedRows; r < rows; ++r) {
        heights.push_back(GetRowHeight(r));
        // A row under a merged first cell (a load level's) belongs to that cell's block.
        int start = r - m_nFixedRows;
        if (const CGridCell* cell = GetCell(r, 0); cell && cell->IsCovered()) {
            const CCellID master = GetCellMaster(r, 0);
            if (master.row >= m_nFixedRows && master.row < r)
                start = master.row - m_nFixedRows;
        }
        starts.push_back(start);
    }
    return PaginateRows(heights, starts, m_nPageHeight, m_PrintSet.m_nFirstPageReserve);
}

void CGridCtrl::OnBeginPrinting(QPainter* pDC, CPrintInfo* pInfo) {
    if (pDC)
        OnBeginPrinting(pDC->device(), pInfo);
}

void CGridCtrl::OnBeginPrinting(QPaintDevice* pDevice, CPrintInfo* pInfo) {
    if (!pDevice || !pInfo || m_nRows - m_nFixedRows <= 0)
        return;
    // Margins from millimetres to grid units; the page frame keeps the millimetres.
    m_nFrameMargins[0] = m_PrintSet.m_nMarginLeft;
    m_nFrameMargins[1] = m_PrintSet.m_nMarginTop;
    m_nFrameMargins[2] = m_PrintSet.m_nMarginRight;
    m_nFrameMargins[3] = m_PrintSet.m_nMarginBottom;
    const double dpiX = logicalDpiX(), dpiY = logicalDpiY();
    m_PrintSet.m_nMarginLeft = static_cast<int>(m_PrintSet.m_nMarginLeft * dpiX / 25.400051);
    m_PrintSet.m_nMarginRight = static_cast<int>(m_PrintSet.m_nMarginRight * dpiX / 25.400051);
    m_PrintSet.m_nMarginTop = static_cast<int>(m_PrintSet.m_nMarginTop * dpiY / 25.400051);
    m_PrintSet.m_nMarginBottom = static_cast<int>(m_PrintSet.m_nMarginBottom * dpiY / 25.400051);

    QString face = QStringLiteral("宋体");
    if (Hooks().headFontName && m_pPrintSetDlg)
        face = Hooks().headFontName(m_pPrintSetDlg);
    m_PrinterFont = QFont(face);
    m_PrinterFont.setPixelSize(8);
    m_PrinterFont.setWeight(QFont::Normal);

    const QFontMetrics fm(m_PrinterFont);
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ");
    m_CharSize = QSize(fm.horizontalAdvance(letters.left(52)) / 52, fm.height());

    const QPaintDevice* dev = pDevice;
    m_PaperSize = QSize(dev->width(), dev->height());
    const long width = GetVirtualWidth();
    long logW = width + m_PrintSet.m_nMarginLeft + m_PrintSet.m_nMarginRight;
    if (const PrintSpan span = PrintPageSpan(*dev, m_nFrameMargins[0], m_nFrameMargins[2]); span.nPageWidth > 0) {
        logW = span.nPageWidth;
        m_PrintSet.m_nMarginLeft = span.nMarginLeft;
        m_PrintSet.m_nMarginRight = std::max(0, static_cast<int>(logW - width - span.nMarginLeft));
    }
    m_fPrintPointsPerUnit = logW > 0 ? dev->width() * 72.0 / std::max(dev->logicalDpiX(), 1) / logW : 0.0;
    const long logH = m_PaperSize.width() > 0
                          ? (logW * m_PaperSize.height() + m_PaperSize.width() / 2) / m_PaperSize.width()
                          : logW;
    m_LogicalPageSize = QSize(static_cast<int>(logW), static_cast<int>(logH));
    // The frame (header, signature labels, footer line) is laid out on the paper, not at the
    // table's scale: a table scaled down to the paper keeps clear of it by as many grid units
    // as the frame takes there.
    if (logW > 0 && dev->logicalDpiX() > 0) {
        const platform::PageFrame frame = PrintFrame(nullptr);
        const double unitsPerGrid = dev->width() * platform::kFrameUnitsPerInch / dev->logicalDpiX() / logW;
        // The table's title stands up to 35 units above the top margin.
        const int top =
            static_cast<int>(std::ceil(platform::PageFrameContentTop(*dev, frame) / unitsPerGrid)) + 35;
        const double bottom = platform::PageFrameContentBottom(*dev, frame) / unitsPerGrid;
        m_PrintSet.m_nMarginTop = std::max(m_PrintSet.m_nMarginTop, top);
        m_PrintSet.m_nMarginBottom =
            std::max(m_PrintSet.m_nMarginBottom, static_cast<int>(std::ceil(logH - bottom)) - 20);
    }
    m_nPageHeight = m_LogicalPageSize.height() - GetFixedRowHeight() - m_PrintSet.m_nMarginTop -
                    m_PrintSet.m_nMarginBottom - 2 * m_CharSize.height() - 20;

    const std::vector<int> pages = PrintRowPages();
    m_nPageCount = pages.empty() ? 1 : pages.back();
}

CGridCtrl::PrintSpan CGridCtrl::PrintPageSpan(const QPaintDevice& dev, int nMarginLeftMm, int nMarginRightMm) const {
    PrintSpan span;
    if (dev.width() <= 0 || dev.logicalDpiX() <= 0)
        return span;
    // The margins are grid units at the screen's resolution, while the frame's keep their
    // millimetres on the paper: the page is made as wide as puts the table between the frame's
    // margins.
    const double paper = dev.width() * platform::kFrameUnitsPerInch / dev.logicalDpiX();
    const double unitsPerMm = platform::kFrameUnitsPerInch / 25.4;
    const double left = std::max(nMarginLeftMm, 0) * unitsPerMm / paper;
    const double right = std::max(nMarginRightMm, 0) * unitsPerMm / paper;
    const double printable = 1.0 - left - right;
    if (printable * paper < 50)
        return span;
    // The table prints at the largest scale its page allows, on every page of it: as wide as
    // the paper between the frame's margins, but no larger than its scale limit, where a narrow
    // table stands centred between them. Each table of a job takes its own scale: a narrow one
    // is not set at the size of the widest.
    const long width = GetVirtualWidth();
    const long least = m_fPrintScaleLimit > 0.0
                           ? static_cast<long>(std::ceil(dev.width() * 72.0 / dev.logicalDpiX() / m_fPrintScaleLimit))
                           : 0;
    span.nPageWidth = std::max({width + 1, static_cast<long>(std::ceil(width / printable)), least});
    const long spare = std::max(0L, static_cast<long>(span.nPageWidth * printable) - width);
    span.nMarginLeft = static_cast<int>(std::ceil(span.nPageWidth * left) + spare / 2);
    return span;
}

double CGridCtrl::PrintPointsPerUnit(const QPaintDevice& dev, int nMarginLeftMm, int nMarginRightMm) const {
    const PrintSpan span = PrintPageSpan(dev, nMarginLeftMm, nMarginRightMm);
    long logW = span.nPageWidth;
    if (logW <= 0)
        logW = GetVirtualWidth() +
               static_cast<long>((nMarginLeftMm + nMarginRightMm) * std::max(logicalDpiX(), 1) / 25.400051);
    return logW > 0 && dev.logicalDpiX() > 0 ? dev.width() * 72.0 / dev.logicalDpiX() / logW : 0.0;
}

void CGridCtrl::OnEndPrinting(QPainter*, CPrintInfo*) {
    m_PrinterFont = QFont();
}

// ---- mapping -----------------------------------------------------------------------------------

void CGridCtrl::SetPrintOrigin(QPainter& p, int x, int y) const {
    const int logW = std::max(m_LogicalPageSize.width(), 1);
    const int logH = std::max(m_LogicalPageSize.height(), 1);
    // Isotropic: one scale for both directions, from the width.
    const int vpW = m_PaperSize.width();
    const int vpH = static_cast<int>(std::lround(static_cast<double>(logH) * vpW / logW));
    p.setViewport(0, 0, vpW, vpH);
    p.setWindow(x, y, logW, logH);
}

QFont CGridCtrl::PrintFontOf(const QFont& font) const {
    QFont f = font;
    if (f.pixelSize() <= 0) {
        const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(pt * logicalDpiY() / 72.0))));
    }
    return f;
}

QRect CGridCtrl::UnscrolledCellRect(int nRow, int nCol) const {
    if (nRow < 0 || nCol < 0 || nRow >= m_nRows || nCol >= m_nCols)
        return QRect();
    return QRect(QPoint(static_cast<int>(ColStart(nCol)), static_cast<int>(RowStart(nRow))),
                 QSize(GetColumnWidth(nCol), GetRowHeight(nRow)));
}

// ---- cells in print mode -----------------------------------------------------------------------

bool CGridCtrl::DrawFixedCellPrint(QPainter& p, int nRow, int nCol, QRect rect) {
    const CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return false;
    unsigned nFormat = cell->GetFormat();
    if (cell->InBlock()) {
        // A heading block is drawn from its master over all its cells.
        CCellID master(nRow, nCol);
        const CCellID own = cell->IsCovered() ? GetCellMaster(nRow, nCol) : master;
        if (cell->IsCovered() && GetCell(own.row, own.col))
            master = own;
        const CGridCell* m = GetCell(master.row, master.col);
        if (m && m->HasSpan()) {
            const int lastRow = std::min(master.row + m->GetRowSpan(), m_nRows - 1);
            const int lastCol = std::min(master.col + m->GetColSpan(), m_nCols - 1);
            const QRect a = UnscrolledCellRect(master.row, master.col);
            const QRect b = UnscrolledCellRect(lastRow, lastCol);
            rect = QRect(a.topLeft(), b.bottomRight());
            cell = m;
            nFormat = m->GetFormat();
            if (lastRow <= m_nFixedRows)
                nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
        }
    }
    p.setPen(QPen(Qt::black, 1));
    if (rect.left() < 6) {
        rect.setLeft(0);
        Line(p, 0, rect.top(), 0, rect.bottom());
    }
    const int lineEnd = nCol > 6 ? rect.left() - 5 : rect.left();
    if (nRow == 0)
        Line(p, rect.right(), rect.top(), lineEnd, rect.top());
    if (rect.width() < 6)
        return true;
    Line(p, rect.right(), rect.top(), rect.right(), rect.bottom());
    Line(p, rect.right(), rect.bottom(), lineEnd, rect.bottom());
    if (cell->IsTextEmpty())
        return true;
    const QRect text = rect.adjusted(m_nMargin, 0, -m_nMargin, -1);
    p.setFont(PrintFontOf(cell->GetFont()));
    p.setPen(QColor::fromRgba(cell->FgRgb(m_crFixedTextColour.rgba())));
    int flags = CellTextFlags(nFormat);
    QString heading = cell->GetText();
    QRect room = text;
    // A one-line heading wider than its cell's text room uses the cell's margins too; wider than
    // the cell it breaks onto the next line where the cell has room for it, else it ends in an
    // ellipsis: it is never cut off at both ends.
    const QFontMetrics fm(p.font()); // the print font is sized in logical units
    const int width = fm.horizontalAdvance(heading);
    if (!heading.contains(QLatin1Char('\n')) && width > text.width()) {
        if (width <= rect.width())
            room = QRect(rect.left(), text.top(), rect.width(), text.height());
        else if (text.height() >= 2 * fm.lineSpacing())
            flags |= Qt::TextWordWrap;
        else
            heading = fm.elidedText(heading, Qt::ElideRight, text.width());
    }
    p.drawText(room, flags, heading);
    p.setPen(QPen(Qt::black, 1));
    return true;
}

bool CGridCtrl::DrawCellPrint(QPainter& p, int nRow, int nCol, QRect rect) {
    const CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return false;
    if (cell->GetColSpan() > 0) {
        // A master of a block in one row spans its columns.
        const int lastCol = std::min(nCol + cell->GetColSpan(), m_nCols - 1);
        int right = rect.right();
        for (int c = nCol + 1; c <= lastCol; ++c)
            right += GetColumnWidth(c);
        rect.setRight(right);
    }
    p.setPen(QPen(Qt::black, 1));
    if (rect.left() < 6) {
        rect.setLeft(0);
        Line(p, 0, rect.top(), 0, rect.bottom() + 1);
    }
    if (cell->IsTextEmpty())
        return true;
    const QRect room = rect.adjusted(m_nMargin, 0, -m_nMargin, 0);
    const int flags = CellTextFlags(cell->GetFormat());
    const QString text = cell->GetText();
    const QFont font = PrintFontOf(cell->GetFont());
    p.setFont(font);
    // A one-line text wider than its cell (two run events in the notes column) is set in a
    // smaller font rather than cut off at both ends: the paper keeps all of it.
    if (!(flags & Qt::TextWordWrap) && !text.contains(QLatin1Char('\n')))
        platform::SetFontToFit(p, font, room, flags, text);
    p.drawText(room, flags, text);
    return true;
}

// ---- the page ----------------------------------------------------------------------------------

void CGridCtrl::PrintColumnHeadings(QPainter* pDC, CPrintInfo*) {
    if (!pDC)
        return;
    QPainter& p = *pDC;
    const QFont old = p.font();
    p.setFont(m_PrinterFont);
    m_bPrinting = true;
    // A heading block is drawn once, from the first of its cells: drawn again from each cell it
    // covers, its text would print over itself (reading as bold) and its rules over themselves.
    std::set<std::pair<int, int>> blocks;
    int top = 0;
    for (int r = 0; r < m_nFixedRows; ++r) {
        const int bottom = top + GetRowHeight(r) - 1;
        int left = 0;
        for (int c = 0; c < m_nCols; ++c) {
            const int right = left + GetColumnWidth(c) - 1;
            const QRect rect(QPoint(left, top), QPoint(right, bottom));
            const CGridCell* cell = GetCell(r, c);
            bool drawn = false;
            if (cell && cell->InBlock()) {
                const CCellID master = cell->IsCovered() ? GetCellMaster(r, c) : CCellID(r, c);
                const CGridCell* m = GetCell(master.row, master.col);
                if (m && m->HasSpan())
                    drawn = !blocks.insert({master.row, master.col}).second;
            }
            if (!drawn)
                DrawFixedCell(p, r, c, rect, false);
            if (c == 0)
                m_rcHeading = rect;
            left = right + 1;
        }
        top = bottom + 1;
    }
    m_bPrinting = false;
    p.setFont(old);
}

void CGridCtrl::OnPrint(QPainter* pDC, CPrintInfo* pInfo) {
    if (!pDC || !pInfo)
        return;
    const int page = pInfo->m_nCurPage - m_nFirstPage + 1;
    if (page < 1 || page > m_nPageCount)
        return;
    QPainter& p = *pDC;
    const int left = m_PrintSet.m_nMarginLeft;
    const int fixedH = GetFixedRowHeight();

    // 1. Headings, then the body below them.
    pInfo->m_rectDraw.setBottom(fixedH);
    const QRect window = p.window();
    SetPrintOrigin(p, window.x(), window.y());
    PrintColumnHeadings(pDC, pInfo);
    SetPrintOrigin(p, window.x(), window.y() - fixedH);

    // 2. The rows of this page.
    const std::vector<int> pages = PrintRowPages();
    int first = -1, last = -1;
    m_nPrintBodyTop = 0;
    long bodyY = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int r = m_nFixedRows + static_cast<int>(i);
        if (pages[i] < page)
            bodyY += GetRowHeight(r);
        if (pages[i] == page) {
            if (first < 0)
                first = r;
            last = r;
        }
    }
    m_nPrintBodyTop = static_cast<int>(bodyY);
    const bool horizontal = m_PrintJob.m_bHorizontalTest;
    const bool remarkTable = m_PrintSet.m_nTableKind == 1 && m_PrintSet.m_bRemarkRows;
    const int remarkFrom = m_nRows - (m_PrintJob.m_bTwoGroups ? 3 : 1);
    // The rebound rows (one, or two for a test with both channel groups) are ruled as one wide
    // cell each: their labels and values are written as one line across the row, since a label
    // cut to the width of its own narrow column, or written over the values beside it, would be
    // unreadable.
    const bool wideRemarks = remarkTable && !horizontal;
    const int capacity = page == 1 ? m_nPageHeight - m_PrintSet.m_nFirstPageReserve : m_nPageHeight;

    m_bPrinting = true;
    p.save();
    p.setFont(m_PrinterFont);
    // A row taller than the page is cut at the bottom margin.
    p.setClipRect(QRect(-left, -1, m_LogicalPageSize.width(), std::max(capacity, 0) + 2));
    p.setPen(QPen(Qt::black, 1));
    int top = 0;
    std::vector<std::pair<int, int>> rowSpans; // top and bottom of each printed row
    for (int r = first; first >= 0 && r <= last; ++r) {
        const int bottom = top + GetRowHeight(r) - 1;
        rowSpans.emplace_back(top, bottom);
        const bool firstOnPage = r == first;
        int x = 0;
        for (int c = 0; c < m_nCols; ++c) {
            const int right = x + GetColumnWidth(c) - 1;
            const QRect rect(QPoint(x, top), QPoint(right, bottom));
            const CGridCell* cell = GetCell(r, c);
            const int cellLeft = x;
            x = right + 1;
            if (!cell || cell->IsCovered() || cell->GetRowSpan() > 0)
                continue;
            const bool remarkRow = remarkTable && r >= remarkFrom;
            if (!(wideRemarks && remarkRow))
                DrawCell(p, r, c, rect, false);
            p.setPen(QPen(Qt::black, 1));
            if (m_nGridLines == 2 || m_nGridLines == 3) {
                const int y0 = firstOnPage ? top : top - 1;
                if (remarkRow) {
                    if (c == 0)
                        Line(p, cellLeft, horizontal ? top : y0, cellLeft, bottom);
                    else if (c == m_nCols - 1 || horizontal)
                        Line(p, right, y0, right, bottom);
                } else {
                    Line(p, right, y0, right, bottom);
                }
            }
            if (m_nGridLines == 1 || m_nGridLines == 3)
                Line(p, c == 0 ? cellLeft : cellLeft - 1, bottom, right, bottom);
        }
        if (wideRemarks && r >= remarkFrom) {
            const QString line = PrintedRowLine(r);
            if (!line.isEmpty()) {
                const CGridCell* fontCell = GetCell(r, 1);
                const QRect room(QPoint(m_nMargin, top), QPoint(x - 1 - m_nMargin, bottom));
                // The table was widened for the line (FitPrintedRowLines); should the printer's
                // glyphs still come out wider, the line is set a little smaller rather than losing
                // its last value at the table's edge. Measured as the painter sets it on the
                // printer, not by the screen's metrics.
                const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
                platform::SetFontToFit(p, PrintFontOf(fontCell ? fontCell->GetFont() : m_PrinterFont), room, flags,
                                       line);
                p.setPen(Qt::black);
                p.drawText(room, flags, line);
                p.setFont(m_PrinterFont);
            }
        }
        top = bottom + 1;
    }

    // 4. The first column: blocks and (detail and record tables) single framed cells.
    // Rectangles follow one another down the column: each starts where the last one ended.
    QRect rc(QPoint(m_rcHeading.left(), -1), QPoint(m_rcHeading.right() + 1, -1));
    int nextTop = -1;
    bool drawn = false;
    for (int r = first; first >= 0 && r <= last; ++r) {
        const CGridCell* cell = GetCell(r, 0);
        if (!cell)
            continue;
        const bool spanned = cell->GetRowSpan() > 0;
        const bool continued = cell->IsCovered() && r == first;
        int rows = 0;
        if (spanned || continued) {
            const CCellID own = GetCellMaster(r, 0);
            const int masterRow = spanned ? r : own.row;
            const CGridCell* master = GetCell(masterRow, cell->IsCovered() ? own.col : 0);
            const int span = master ? master->GetRowSpan() : 0;
            const int lastRow = std::min(masterRow + span, last);
            rows = std::max(lastRow - r + 1, 1);
        } else if ((m_PrintSet.m_nTableKind == 0 || m_PrintSet.m_nTableKind == 3) && !cell->IsCovered()) {
            rows = 1;
        }
        if (rows == 0)
            continue;
        rc = QRect(QPoint(rc.left(), nextTop), QSize(rc.width(), GetRowHeight(r) * rows));
        nextTop = rc.top() + rc.height();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(rc.adjusted(0, 0, -1, -1));
        p.setBrush(Qt::NoBrush);
        const CGridCell* fontCell = GetCell(r, 2);
        p.setFont(PrintFontOf(fontCell ? fontCell->GetFont() : cell->GetFont()));
        p.drawText(rc.adjusted(m_nMargin, 0, -m_nMargin, 0), CellTextFlags(cell->GetFormat()),
                   cell->GetText());
        drawn = true;
    }
    p.restore();
    m_bPrinting = false;

    // 5. Heading rectangle of the first column.
    pInfo->m_rectDraw.setBottom(m_PrintSet.m_nMarginBottom);
    m_rcHeading.setLeft(rc.left());
    m_rcHeading.setRight(rc.right());
    if (drawn) {
        m_rcHeading.setTop(rc.top());
        m_rcHeading.setBottom(rc.bottom());
    } else {
        m_rcHeading.setTop(-1);
        m_rcHeading.setBottom(-1);
    }

    // 6. The page frame's foot: signature labels, footer text and page number.
    PrintFooter(pDC, pInfo);
    SetPrintOrigin(p, 0, 0);
    p.setFont(m_PrintSavedFont);
}

void CGridCtrl::PrintHeader(QPainter* pDC, CPrintInfo* pInfo) {
    if (!pDC || !pInfo)
        return;
    QPainter& p = *pDC;
    const bool mine =
        pInfo->m_nCurPage >= m_nFirstPage && pInfo->m_nCurPage <= m_nFirstPage + m_nPageCount - 1;
    m_PrintSavedFont = p.font();
    p.setFont(m_PrinterFont);
    const int left = m_PrintSet.m_nMarginLeft, right = m_PrintSet.m_nMarginRight,
              top = m_PrintSet.m_nMarginTop;
    SetPrintOrigin(p, -left, 0);

    pInfo->m_rectDraw = QRect(QPoint(0, 0), QPoint(m_LogicalPageSize.width() - left - right, top));
    if (mine)
        platform::DrawPageFrameHeader(p, PrintFrame(pInfo));
    SetPrintOrigin(p, -left, -(top + m_CharSize.height()));
}

platform::PageFrame CGridCtrl::PrintFrame(const CPrintInfo* pInfo) const {
    platform::PageFrame f;
    f.nMarginLeft = m_nFrameMargins[0];
    f.nMarginTop = m_nFrameMargins[1];
    f.nMarginRight = m_nFrameMargins[2];
    f.nMarginBottom = m_nFrameMargins[3];
    f.bHeader = m_PrintSet.m_bHeader != 0;
    f.strHeader = m_PrintSet.m_strHeader;
    f.nHeaderAlign = m_PrintSet.m_nHeaderAlign;
    f.nHeaderPixels = FontHeightOfIndex(m_PrintSet.m_nHeaderSize);
    if (m_PrintSet.m_bFooter)
        f.strFooter = m_PrintSet.m_strFooter;
    f.nFooterAlign = m_PrintSet.m_nFooterAlign;
    f.nFooterPixels = FontHeightOfIndex(m_PrintSet.m_nFooterSize);
    f.nPageNumberAlign = m_PrintSet.m_nPageNumberAlign;
    const GridPrintHooks& hooks = Hooks();
    const int language = hooks.language ? hooks.language() : 0;
    f.strTestLabel = language == 1 ? QStringLiteral("test:") : QStringLiteral("试验:");
    f.strCheckLabel = language == 1 ? QStringLiteral("check:") : QStringLiteral("校核:");
    const int pagenumPrint = hooks.pagenumPrint && m_pPrintSetDlg ? hooks.pagenumPrint(m_pPrintSetDlg) : 1;
    const bool numbered = m_PrintSet.m_bPageNumber && (pagenumPrint == 1 || pagenumPrint == 2);
    const int mode = hooks.printLable && m_pPrintSetDlg ? hooks.printLable(m_pPrintSetDlg) : 0;
    if (!pInfo) {
        // The job's largest frame, the room every page of the table keeps for it.
        f.bLabels = mode == 0 || mode == 2 || mode == 4;
        if (numbered)
            f.strPageNumber = QStringLiteral("0");
        return f;
    }
    const bool mine =
        pInfo->m_nCurPage >= m_nFirstPage && pInfo->m_nCurPage <= m_nFirstPage + m_nPageCount - 1;
    if (numbered && pInfo->m_nCurPage >= 1) {
        const int begin = hooks.pagenumBegin && m_pPrintSetDlg ? hooks.pagenumBegin(m_pPrintSetDlg) : 1;
        const QString totalText =
            hooks.pageTotal && m_pPrintSetDlg ? hooks.pageTotal(m_pPrintSetDlg) : QStringLiteral("0");
        const int total = totalText == QLatin1String("0") ? pInfo->GetMaxPage() : LeadingInt(totalText);
        f.strPageNumber = PageNumberText(m_PrintSet.m_nPageNumberStyle, begin + pInfo->m_nCurPage - 1,
                                         begin - 1 + total, language);
    }
    bool labels = mode == 0 || mode == 2;
    if (mode == 4) {
        const int kind = m_PrintSet.m_nTableKind;
        if (kind == 0 || kind == 3)
            labels = pInfo->m_nCurPage == 1;
        else if (kind == 1)
            labels = pInfo->m_nCurPage == m_PrintJob.m_nDetailPageCount + 1;
    }
    f.bLabels = mine && labels;
    return f;
}

void CGridCtrl::PrintFooter(QPainter* pDC, CPrintInfo* pInfo) {
    if (!pDC || !pInfo)
        return;
    platform::DrawPageFrameFooter(*pDC, PrintFrame(pInfo));
}

// ---- footer rows -------------------------------------------------------------------------------

QString CGridCtrl::PrintedRowLine(int nRow) const {
    QString line;
    for (int c = 0, n = 0; c < m_nCols; ++c) {
        const CGridCell* cell = GetCell(nRow, c);
        if (!cell || cell->IsCovered() || cell->IsTextEmpty())
            continue;
        line += (n == 0 ? QString() : n % 2 == 1 ? QStringLiteral(" ") : QStringLiteral("    ")) + cell->GetText();
        ++n;
    }
    return line;
}

void CGridCtrl::FitPrintedRowLines(int nFirstRow) {
    int need = 0;
    for (int r = std::max(nFirstRow, 0); r < m_nRows; ++r) {
        const QString line = PrintedRowLine(r);
        if (line.isEmpty())
            continue;
        const CGridCell* fontCell = GetCell(r, 1);
        const QFontMetricsF fm(PrintFontOf(fontCell ? fontCell->GetFont() : OnGetFont()));
        // Room for the printer's glyphs, which come out a few percent wider than the screen's.
        need = std::max(need, static_cast<int>(std::ceil(fm.horizontalAdvance(line) * 1.05)) + 2 * m_nMargin + 2);
    }
    std::vector<int> shown;
    for (int c = 0; c < m_nCols; ++c)
        if (std::find(m_arPrintHiddenCols.begin(), m_arPrintHiddenCols.end(), c) == m_arPrintHiddenCols.end())
            shown.push_back(c);
    const long missing = need - GetVirtualWidth();
    if (missing <= 0 || shown.empty())
        return;
    const int n = static_cast<int>(shown.size());
    for (int k = 0; k < n; ++k)
        SetColumnWidth(shown[k], GetColumnWidth(shown[k]) + static_cast<int>((missing + k) / n));
}

// ---- columns left out of print -----------------------------------------------------------------

void CGridCtrl::HidePrintColumns(const GridPrintColumns_Struct& record, int nMode, int nGaugeCols,
                                 bool bSecondBlock, bool bThirdBlock, int nLeadingCols, int nShift) {
    m_arPrintHiddenCols.clear();
    int interval, load;
    switch (nMode) {
    case 3:
        interval = nShift + 2;
        load = nShift + 4;
        break;
    case 1:
        interval = nShift + 2;
        load = nShift + 3;
        break;
    case 2:
        interval = nShift + 1;
        load = nShift + 3;
        break;
    default:
        interval = nShift + 1;
        load = nShift + 2;
        break;
    }
    if (!record.m_PrintDetailTableKongZai)
        m_arPrintHiddenCols.push_back(0);
    if (!record.m_PrintDetailTableInterval)
        m_arPrintHiddenCols.push_back(interval);
    if (!record.m_PrintDetailTableHeZai)
        m_arPrintHiddenCols.push_back(load);
    const int base = nLeadingCols + nGaugeCols;
    int blockStart = base;
    const int blocks = 1 + (bSecondBlock ? 1 : 0) + (bThirdBlock ? 1 : 0);
    for (int b = 0; b < blocks; ++b, blockStart += 3) {
        if (!record.m_PrintDetailTableTime)
            m_arPrintHiddenCols.push_back(blockStart);
        if (!record.m_PrintDetailTableTotle)
            m_arPrintHiddenCols.push_back(blockStart + 1);
        if (!record.m_PrintDetailTableLevel)
            m_arPrintHiddenCols.push_back(blockStart + 2);
    }
    m_nLeadingCols = base;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            if (r == 0 && c >= base)
                continue;
            if (CGridCell* cell = m_RowData[r][c])
                cell->m_nCovered = 0;
        }
    for (RowsOnDemand& rows : m_arRowsOnDemand) // the rows on demand lie below row 0
        std::fill(rows.covered.begin(), rows.covered.end(), qint8(0));
    ApplyPrintHiddenColumns();
}

void CGridCtrl::HidePrintColumns(PrintInfo_Struct record, int nMode, int nGaugeCols, bool bSecondBlock,
                                 bool bThirdBlock, int nLeadingCols, int nShift) {
    GridPrintColumns_Struct columns;
    columns.m_PrintDetailTableKongZai = record.m_PrintDetailTableKongZai;
    columns.m_PrintDetailTableInterval = record.m_PrintDetailTableInterval;
    columns.m_PrintDetailTableHeZai = record.m_PrintDetailTableHeZai;
    columns.m_PrintDetailTableTime = record.m_PrintDetailTableTime;
    columns.m_PrintDetailTableTotle = record.m_PrintDetailTableTotle;
    columns.m_PrintDetailTableLevel = record.m_PrintDetailTableLevel;
    HidePrintColumns(columns, nMode, nGaugeCols, bSecondBlock, bThirdBlock, nLeadingCols, nShift);
}

// Grid construction, structure (rows, columns, sizes), cell contents, blocks and sorting.
#include "grid/gridctrl.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include "grid/inplaceedit.h"
#include "grid/titletip.h"
#include "platform/ui/keptscrollbar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QMessageBox>
#include <QScrollBar>
#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {
// One set of hooks serves all grids. As a local static it is made at its first use, whatever the
// order in which other static objects start.
GridShellHooks& Hooks() {
    static GridShellHooks hooks;
    return hooks;
}
quint32 SelKey(int row, int col) {
    return static_cast<quint32>(col) * 65536u + static_cast<quint32>(row);
}
// What of a cell besides its text its measured width depends on: its style (the font among it)
// and its image.
struct CellLook {
    quint32 style;
    int image;
    bool operator==(const CellLook&) const = default;
};
// The setters take this before and after a change and raise m_nCellsVersion when the two differ.
CellLook LookOf(const CGridCell& cell) {
    return {cell.GetStyleIndex(), cell.GetImage()};
}
// Applies set to the cell at (nRow, nCol); false when there is no such cell.
template <typename Set> bool SetCellValue(const CGridCtrl& grid, int nRow, int nCol, Set set) {
    // GetCell first writes a waiting row and makes a missing cell, so set acts on what the cell
    // really holds and no later fill overwrites it.
    CGridCell* cell = grid.GetCell(nRow, nCol);
    if (!cell)
        return false;
    set(*cell);
    return true;
}
// True when no cell of the block from (r, c) over n more rows and m more columns is covered or
// has a span of its own.
bool BlockIsFree(const CGridCtrl& grid, int r, int c, int n, int m) {
    // The bounds are inclusive because n and m count what lies beyond the first cell: n = 2 and m
    // = 1 test 3 rows by 2 columns. Both corners must be valid, as the cell is used without a test
    // for null.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            const CGridCell* cell = grid.CellForBlocks(r + i, c + j);
            if (cell->m_nCovered == 1 || cell->GetRowSpan() > 0 || cell->GetColSpan() > 0)
                return false;
        }
    return true;
}
// The covered cells of the block from (r, c) over n more rows and m more columns get the master
// (r, c), or none: the master's column below it, the other columns whole.
void SetBlockMasters(CGridCellMasters& masters, int r, int c, int n, int m, const CCellID& master) {
    // For r = 2, c = 1, n = 2, m = 1 this sets rows 3-4 of column 1 and rows 2-4 of column 2. The
    // head (2, 1) itself gets no master.
    if (n > 0)
        masters.Set(c, r + 1, r + n, master);
    for (int j = 1; j <= m; ++j)
        masters.Set(c + j, r, r + n, master);
}
// Calls fn(cell, i, j) for every existing cell of that block except its master at (r, c).
template <typename Fn> void ForEachCoveredCell(const CGridCtrl& grid, int r, int c, int n, int m, Fn fn) {
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= m; ++j) {
            if (i == 0 && j == 0)
                continue;
            // Cells on demand are made here, so that the marks fn sets have a cell to live in.
            if (CGridCell* cell = grid.CellForBlocks(r + i, c + j))
                fn(*cell, i, j);
        }
}
} // namespace

void CGridCtrl::SetShellHooks(GridShellHooks hooks) {
    Hooks() = std::move(hooks);
}
const GridShellHooks& CGridCtrl::ShellHooks() {
    return Hooks();
}

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols, QWidget* parent)
    : QAbstractScrollArea(parent) {
    const QPalette pal = QApplication::palette();
    // The palette's colours are remembered so that OnSysColorChange can later tell which of the
    // grid's colours are still the system's.
    m_crWindowText = pal.color(QPalette::WindowText);
    m_crWindowColour = pal.color(QPalette::Base);
    m_cr3DFace = pal.color(QPalette::Button);
    m_crShadow = pal.color(QPalette::Dark);
    m_Font = QApplication::font();
    m_nFontIndex = CGridFont::Intern(m_Font);
    m_InheritedFont = InheritedFont();
    m_nRowsPerWheelNotch = QApplication::wheelScrollLines();
    if (m_nRowsPerWheelNotch == 0)
        m_nRowsPerWheelNotch = 3;

    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports mouse moves only while a button is held. The viewport needs it
    // too, because it is the widget under the mouse.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Qt does not clear the viewport before a paint, so painting has to cover all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFrameShape(QFrame::NoFrame);
    // A long table's bars are painted with each paint of the table: they keep their picture.
    setVerticalScrollBar(new platform::ui::KeptScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new platform::ui::KeptScrollBar(Qt::Horizontal));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Connected after the new bars are in place: setting a bar deletes the one before it, and its
    // connections with it.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollAction(true, action); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnScrollAction(false, action); });

    m_pTitleTip = new CTitleTip(this);

    // Rows come before columns, so the row change makes no cells yet and SetColumnCount fills all
    // rows at once. The fixed counts come last; one larger than its total makes the grid grow.
    SetRowCount(nRows);
    SetColumnCount(nCols);
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
    SetTextColor(m_crWindowText);
    SetTextBkColor(m_crWindowColour);
    SetBkColor(m_crShadow);
    SetFixedTextColor(m_crWindowText);
    SetFixedBkColor(m_cr3DFace);
}

CGridCtrl::~CGridCtrl() {
    if (m_pInPlaceEdit)
        m_pInPlaceEdit->Detach();
    // The cells are kept outside the grid and known by number, so they have to be dropped by hand.
    DeleteAllItems();
    delete m_pTitleTip;
}

bool CGridCtrl::Create(const QRect& rect, QWidget* parent, int nID) {
    if (parent)
        setParent(parent);
    setGeometry(rect);
    m_nID = nID;
    // Sizes set before this call are lost: every row and column goes back to the default.
    m_arRowHeights.assign(m_nRows, m_nDefCellHeight);
    m_arColWidths.assign(m_nCols, m_nDefCellWidth);
    InvalidateSizeCache();
    ResetScrollBars();
    show();
    return true;
}

// A hook replaces the box altogether, and its answer is returned as it is. Otherwise Cancel gives
// 2 and any other ending 1.
int CGridCtrl::ShowMessageBox(const QString& text, const QString& caption, unsigned style) {
    if (Hooks().messageBox)
        return Hooks().messageBox(this, text, caption, style);
    QMessageBox box(this);
    box.setText(text);
    box.setWindowTitle(caption);
    return box.exec() == QMessageBox::Cancel ? 2 : 1;
}

// Visits, in rising order, the rows that may have cells. Above the first row on demand that is
// every row; from there on it is the rows marked in m_arRowsWithCells, so a long table of which
// little was shown costs little. With rows on demand from 100, row 130 is found as bit 2 of word
// 2.
template <typename Fn> void CGridCtrl::ForEachRowWithCells(Fn fn) const {
    const int onDemand = m_arRowsOnDemand.empty() ? m_nRows : std::min(m_nRows, m_arRowsOnDemand.front().first);
    for (int r = 0; r < onDemand; ++r)
        fn(r);
    if (m_arRowsOnDemand.empty())
        return;
    // The first word may also hold bits of rows above onDemand. They were visited already and are
    // passed over below. Each step clears the lowest set bit.
    for (std::size_t w = std::size_t(onDemand) / 64; w < m_arRowsWithCells.size(); ++w)
        for (quint64 bits = m_arRowsWithCells[w]; bits != 0; bits &= bits - 1) {
            const int r = int(w * 64 + std::size_t(std::countr_zero(bits)));
            if (r >= m_nRows)
                return;
            if (r >= onDemand)
                fn(r);
        }
}

// Hands fn the numbers of a row's cells together, leaving out cells not made yet and rows without
// any. The numbers are a copy, so fn may drop the cells.
template <typename Fn> void CGridCtrl::ForEachRowOfMadeCells(Fn fn) const {
    std::vector<CGridCell::Id> ids;
    ForEachRowWithCells([&](int r) {
        const CGridCellTable::Row row = m_RowData[r];
        ids.clear();
        for (int c = 0; c < m_RowData.Cols(); ++c)
            if (const CGridCell::Id id = row.Id(c))
                ids.push_back(id);
        if (!ids.empty())
            fn(ids.data(), ids.size());
    });
}

// --- font -------------------------------------------------------------------------------------

void CGridCtrl::OnSetFont(const QFont& font) {
    // Another font changes the measured widths of the cells, so it counts as a change.
    ++m_nCellsVersion;
    m_Font = font;
    m_nFontIndex = CGridFont::Intern(font);
    ForEachRowOfMadeCells([&](const CGridCell::Id* ids, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            CGridCell::At(ids[i])->SetFontIndex(m_nFontIndex);
    });
    // Cells not made yet take their font from these styles. A style is shared by its number, so a
    // changed copy is looked up anew instead of altering the shared one.
    for (RowsOnDemand& rows : m_arRowsOnDemand)
        for (quint32& style : rows.styles) {
            CGridCellStyle s = CGridCellStyle::At(style);
            s.nFont = m_nFontIndex;
            style = CGridCellStyle::Intern(s);
        }
    SetFontMetrics(font);
}

void CGridCtrl::SetFontMetrics(const QFont& font) {
    const QFontMetrics fm(font);
    // With a space 4 wide and a font 16 high without leading, the default height is 16 + 2 * 4 =
    // 24. Rows and columns that exist keep their sizes.
    m_nMargin = fm.horizontalAdvance(QLatin1Char(' '));
    m_nDefCellHeight = fm.height() + fm.leading() + 2 * m_nMargin;
    m_nDefCellWidth = 12 * fm.averageCharWidth() + 2 * m_nMargin;
    viewport()->update();
}

// The font the grid would have without one of its own. changeEvent compares it with the last one
// to tell a change from above from one made on the grid.
QFont CGridCtrl::InheritedFont() const {
    return parentWidget() ? parentWidget()->font() : QApplication::font(this);
}

void CGridCtrl::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) {
        // A font set on the grid itself resets every cell. A change that comes from the parent
        // (its dialog or view changing font, or a new parent) leaves the cells' own fonts and
        // only recomputes the margin and the default sizes.
        const QFont inherited = InheritedFont();
        if (inherited != m_InheritedFont) {
            m_InheritedFont = inherited;
            SetFontMetrics(font());
        } else {
            OnSetFont(font());
        }
    } else if (e->type() == QEvent::PaletteChange)
        OnSysColorChange();
    QAbstractScrollArea::changeEvent(e);
}

void CGridCtrl::OnSysColorChange() {
    const QPalette pal = QApplication::palette();
    // A colour equal to the old system colour counts as never set and follows the new palette. Any
    // other was chosen by the caller and stays.
    if (m_crTextColour == m_crWindowText)
        m_crTextColour = pal.color(QPalette::WindowText);
    if (m_crTextBkColour == m_crWindowColour)
        m_crTextBkColour = pal.color(QPalette::Base);
    if (m_crBkColour == m_crShadow)
        m_crBkColour = pal.color(QPalette::Dark);
    if (m_crFixedTextColour == m_crWindowText)
        m_crFixedTextColour = pal.color(QPalette::WindowText);
    if (m_crFixedBkColour == m_cr3DFace)
        m_crFixedBkColour = pal.color(QPalette::Button);
    // Updated last, because the comparisons above need the old system colours.
    m_crWindowText = pal.color(QPalette::WindowText);
    m_crWindowColour = pal.color(QPalette::Base);
    m_cr3DFace = pal.color(QPalette::Button);
    m_crShadow = pal.color(QPalette::Dark);
}

// While drawing is off, RelayoutAfterResize leaves the scroll bars and the view alone. Turning it
// on again with bResetScrollBars makes up for that.
void CGridCtrl::SetRedraw(bool bAllowDraw, bool bResetScrollBars) {
    m_bAllowDraw = bAllowDraw;
    if (bAllowDraw && bResetScrollBars)
        ResetScrollBars();
    if (bAllowDraw)
        viewport()->update();
}

void CGridCtrl::EnableSelection(bool b) {
    ResetSelectedRange();
    m_bEnableSelection = b;
}

void CGridCtrl::EnableDragAndDrop(bool b) {
    m_bAllowDragAndDrop = b;
    setAcceptDrops(b);
    viewport()->setAcceptDrops(b);
}

// --- cells ------------------------------------------------------------------------------------

quint32 CGridCtrl::NewCellStyle(int nRow, int nCol) const {
    // A new cell continues the format of the cell above it, but takes the grid's font and the
    // default colours. Row 0 has nothing above and gets the default format.
    CGridCellStyle style;
    style.nFont = m_nFontIndex;
    if (nRow > 0)
        if (const CGridCell* above = GetCell(nRow - 1, nCol))
            style.nFormat = above->GetFormat();
    return CGridCellStyle::Intern(style);
}

CGridCell::Id CGridCtrl::CreateCell(int nRow, int nCol) {
    return CGridCell::Make(CGridCell::StyleIndex{NewCellStyle(nRow, nCol)});
}

// The table and m_nRows must already include the new rows, since the cells are written straight
// into them.
void CGridCtrl::CreateRowCells(int nFirst, int nLast) {
    if (nFirst >= nLast)
        return;
    // The first new row takes the formats of the row above; every later one those of the first.
    std::vector<quint32> styles(static_cast<std::size_t>(m_nCols));
    for (int c = 0; c < m_nCols; ++c)
        styles[std::size_t(c)] = NewCellStyle(nFirst, c);
    std::vector<CGridCell::Id> ids(static_cast<std::size_t>(m_nCols));
    for (int r = nFirst; r < nLast; ++r) {
        const CGridCellTable::Row row = m_RowData[r];
        CGridCell::Make(styles.data(), ids.size(), ids.data());
        for (int c = 0; c < m_nCols; ++c)
            row.Set(c, ids[std::size_t(c)]);
        // Without the mark ForEachRowWithCells would pass over this row: a new font would miss its
        // cells, and DeleteAllItems would not drop them.
        if (!m_arRowsOnDemand.empty() && r >= m_arRowsOnDemand.front().first)
            NoteRowWithCells(r); // made with its row below rows on demand
    }
}

// Clears the state and the text but keeps the cell; dropping it is a separate step. The version
// moves only if there was text to lose.
void CGridCtrl::EmptyCell(CGridCell* pCell, int, int) {
    if (!pCell)
        return;
    if (!pCell->IsTextEmpty())
        ++m_nCellsVersion;
    pCell->m_nState = 0;
    pCell->ClearText();
}

// The way to a cell's real content: a waiting row is written first, then a missing cell is made.
// Reading can therefore run the fill and create cells, even though the method is const. Null means
// a position outside the grid or the table.
CGridCell* CGridCtrl::GetCell(int nRow, int nCol) const {
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols)
        return nullptr;
    // During a resize the table and the counts differ for a moment, so both are checked.
    if (nRow >= m_RowData.Rows() || nCol >= m_RowData.Cols())
        return nullptr;
    if (m_nRowsWaiting > 0 && m_arRowWaiting[std::size_t(nRow)])
        WriteWaitingRows(nRow);
    if (CGridCell* cell = m_RowData[nRow][nCol])
        return cell;
    return MakeCellOnDemand(nRow, nCol);
}

// Like GetCell, but a waiting row stays waiting. Marking blocks or locks needs the cell, not its
// text, and must not set off the fill.
CGridCell* CGridCtrl::CellForBlocks(int nRow, int nCol) const {
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols)
        return nullptr;
    if (nRow >= m_RowData.Rows() || nCol >= m_RowData.Cols())
        return nullptr;
    if (CGridCell* cell = m_RowData[nRow][nCol])
        return cell;
    return MakeCellOnDemand(nRow, nCol);
}

void CGridCtrl::NoteRowWithCells(int nRow) const {
    // Row 130 is bit 2 of word 2, as 130 = 2 * 64 + 2. The words grow only as far as the rows that
    // are marked.
    const auto word = std::size_t(nRow) / 64;
    if (word >= m_arRowsWithCells.size())
        m_arRowsWithCells.resize(word + 1, 0);
    m_arRowsWithCells[word] |= quint64(1) << (nRow % 64);
}

// Each growth of the table left an entry with its first row and the looks of its columns, in
// rising order. With growths at 100 and 500, row 499 belongs to the first and row 600 to the
// second.
CGridCell* CGridCtrl::MakeCellOnDemand(int nRow, int nCol) const {
    // the rows of the last growth that added this row
    auto rows = std::upper_bound(m_arRowsOnDemand.begin(), m_arRowsOnDemand.end(), nRow,
                                 [](int r, const RowsOnDemand& d) { return r < d.first; });
    if (rows == m_arRowsOnDemand.begin())
        return nullptr; // every cell above the rows on demand is made with its row
    --rows;
    const auto c = static_cast<std::size_t>(nCol);
    const CGridCell::Id id = CGridCell::Make(CGridCell::StyleIndex{rows->styles[c]});
    CGridCell* cell = CGridCell::At(id);
    // Columns locked or hidden while the cell did not exist left their marks in the entry; the
    // cell takes them over now.
    cell->m_nLock = rows->lock[c];
    cell->m_nCovered = rows->covered[c];
    m_RowData[nRow].Set(nCol, id);
    // Both records must follow: the mark lets row visits find the cell, and the count tells
    // MakeAllRows when nothing is left to make.
    NoteRowWithCells(nRow);
    --m_nCellsOnDemand;
    return cell;
}

void CGridCtrl::WriteWaitingRows(int nRow) const {
    // a stretch of the waiting rows from this one on: the rows a view shows at once come in one
    // call
    constexpr int kStretch = 64;
    int last = nRow;
    while (last < m_nRows && last < nRow + kStretch && m_arRowWaiting[std::size_t(last)]) {
        // The flags are cleared before the fill runs. Its own calls of GetCell for these rows
        // would otherwise come back here without end.
        m_arRowWaiting[std::size_t(last)] = 0;
        --m_nRowsWaiting;
        ++last;
    }
    if (last > nRow && m_RowFill) {
        const RowFill fill = m_RowFill; // a fill may end in a new one
        // the rows say what they said since they were set waiting (SetRowsOnDemand counted the
        // change): writing them changes no version
        const quint64 version = m_nCellsVersion, fills = m_nFillsSet;
        // The end is exclusive: with rows 10 to 200 waiting, asking for row 10 fills 10 up to 74.
        fill(nRow, last);
        // If the fill set a new one, the count stays raised, since that was a real change.
        if (m_nFillsSet == fills)
            m_nCellsVersion = version;
    }
}

// The new rows are nFirst up to but not including nLast, limited to the grid. Rows in that range
// still waiting for the old fill pass to the new one without being written in between.
void CGridCtrl::SetRowsOnDemand(int nFirst, int nLast, RowFill fill) {
    nFirst = std::clamp(nFirst, 0, m_nRows);
    nLast = std::clamp(nLast, nFirst, m_nRows);
    // the rows the fill before left waiting outside the new ones are written as it had them
    for (int r = 0; r < m_nRows && m_nRowsWaiting > 0; ++r)
        if ((r < nFirst || r >= nLast) && m_arRowWaiting[std::size_t(r)])
            WriteWaitingRows(r);
    // Replaced only now, because the rows written above still needed the old fill.
    m_RowFill = std::move(fill);
    ++m_nFillsSet;
    m_arRowWaiting.resize(std::size_t(m_nRows), 0);
    for (int r = nFirst; r < nLast; ++r)
        if (!m_arRowWaiting[std::size_t(r)]) {
            // A row that was waiting already is not counted twice; otherwise m_nRowsWaiting would
            // not come back to 0.
            m_arRowWaiting[std::size_t(r)] = 1;
            ++m_nRowsWaiting;
        }
    // With no row waiting the fill is let go at once, along with whatever it holds on to.
    if (m_nRowsWaiting == 0)
        m_RowFill = nullptr;
    ++m_nCellsVersion;
}

// Ends all work on demand. Inserting, deleting and sorting call this first, because the waiting
// flags and the entries of the growths go by row and column numbers, which those operations shift.
void CGridCtrl::MakeAllRows() {
    for (int r = 0; r < m_nRows && m_nRowsWaiting > 0; ++r)
        if (m_arRowWaiting[std::size_t(r)])
            WriteWaitingRows(r);
    // Stops as soon as the count says that every cell exists, so a grid without cells on demand
    // pays nothing here.
    for (int r = 0; r < m_nRows && m_nCellsOnDemand > 0; ++r)
        for (int c = 0; c < m_nCols; ++c)
            CellForBlocks(r, c);
    m_arRowsOnDemand.clear();
    m_arRowsWithCells.clear();
    m_RowFill = nullptr;
}

bool CGridCtrl::IsValid(int nRow, int nCol) const {
    return nRow >= 0 && nRow < m_nRows && nCol >= 0 && nCol < m_nCols;
}

// The text is set whatever the mask says; the mask only governs the other fields.
bool CGridCtrl::SetItemLatin1(const GridItem_Struct* pItem, const char* text, int nLength) {
    if (!pItem)
        return false;
    CGridCell* cell = GetCell(pItem->row, pItem->col);
    if (!cell)
        return false;
    const CellLook before = LookOf(*cell);
    // Asked before the text is set, since afterwards the old text is gone.
    const bool sameText = cell->HasText(text, nLength);
    cell->SetLatin1Text(text, nLength);
    ApplyItem(cell, pItem);
    if (!sameText || !(LookOf(*cell) == before))
        ++m_nCellsVersion;
    return true;
}

bool CGridCtrl::SetItem(const GridItem_Struct* pItem) {
    if (!pItem)
        return false;
    CGridCell* cell = GetCell(pItem->row, pItem->col);
    if (!cell)
        return false;
    const CellLook before = LookOf(*cell);
    bool sameText = true;
    // Without the text bit sameText stays true, and only a new look can raise the version.
    if (pItem->mask & GridItem_Struct::MaskText) {
        sameText = cell->HasText(pItem->szText);
        cell->SetText(pItem->szText);
    }
    ApplyItem(cell, pItem);
    if (!sameText || !(LookOf(*cell) == before))
        ++m_nCellsVersion;
    return true;
}

// Takes over the fields named by the mask, apart from the text, which the callers set. The version
// is left to them as well, as they compare the look before and after.
void CGridCtrl::ApplyItem(CGridCell* cell, const GridItem_Struct* pItem) {
    const unsigned m = pItem->mask;
    if (m & GridItem_Struct::MaskParam)
        cell->SetParam(pItem->lParam);
    if (m & GridItem_Struct::MaskImage)
        cell->SetImage(pItem->iImage);
    if (m & GridItem_Struct::MaskState)
        cell->m_nState = pItem->state;
    constexpr unsigned look = GridItem_Struct::MaskFormat | GridItem_Struct::MaskBkClr |
                              GridItem_Struct::MaskFgClr | GridItem_Struct::MaskFont;
    // Most of the cost lies in looking up a style, so it is skipped when no part of the style is
    // asked for.
    if (!(m & look))
        return;
    // Format, colours and font make one style, looked up once.
    CGridCellStyle style = cell->Style();
    if (m & GridItem_Struct::MaskFormat)
        style.nFormat = pItem->nFormat;
    if (m & GridItem_Struct::MaskBkClr)
        CGridCell::SetOwn(style, pItem->crBkClr, CGridCellStyle::OwnBk, style.crBk);
    if (m & GridItem_Struct::MaskFgClr)
        CGridCell::SetOwn(style, pItem->crFgClr, CGridCellStyle::OwnFg, style.crFg);
    if (m & GridItem_Struct::MaskFont)
        style.nFont = CGridFont::Intern(pItem->lfFont);
    cell->SetStyle(style);
}

// Fills only the fields named in the mask; the others keep what the caller had in them. The
// position is read from the item itself.
bool CGridCtrl::GetItem(GridItem_Struct* pItem) const {
    if (!pItem)
        return false;
    const CGridCell* cell = GetCell(pItem->row, pItem->col);
    if (!cell)
        return false;
    const unsigned m = pItem->mask;
    if (m & GridItem_Struct::MaskText)
        pItem->szText = GetItemText(pItem->row, pItem->col);
    if (m & GridItem_Struct::MaskParam)
        pItem->lParam = cell->GetParam();
    if (m & GridItem_Struct::MaskImage)
        pItem->iImage = cell->GetImage();
    if (m & GridItem_Struct::MaskState)
        pItem->state = cell->m_nState;
    if (m & GridItem_Struct::MaskFormat)
        pItem->nFormat = cell->GetFormat();
    if (m & GridItem_Struct::MaskBkClr)
        pItem->crBkClr = cell->GetBkClr();
    if (m & GridItem_Struct::MaskFgClr)
        pItem->crFgClr = cell->GetFgClr();
    if (m & GridItem_Struct::MaskFont)
        pItem->lfFont = cell->GetFont();
    return true;
}

QString CGridCtrl::GetItemText(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->GetText() : QString();
}

bool CGridCtrl::SetItemText(int nRow, int nCol, const QString& str) {
    return SetCellValue(*this, nRow, nCol, [&](CGridCell& cell) {
        // Writing the text a cell already has is not a change.
        if (!cell.HasText(str))
            ++m_nCellsVersion;
        cell.SetText(str);
    });
}

unsigned CGridCtrl::GetItemState(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->m_nState : 0;
}

bool CGridCtrl::SetItemState(int nRow, int nCol, unsigned state) {
    CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return false;
    // The map of selected cells follows the selected bit: it is touched when the bit changes, so
    // setting the same state again leaves it alone.
    const bool wasSel = cell->m_nState & CGridCell::StateSelected;
    const bool isSel = state & CGridCell::StateSelected;
    if (isSel && !wasSel)
        m_SelectedCellMap[SelKey(nRow, nCol)] = CCellID(nRow, nCol);
    else if (!isSel && wasSel)
        m_SelectedCellMap.erase(SelKey(nRow, nCol));
    cell->m_nState = state;
    return true;
}

bool CGridCtrl::IsCellSelected(int nRow, int nCol) const {
    return GetItemState(nRow, nCol) & CGridCell::StateSelected;
}

unsigned CGridCtrl::GetItemFormat(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->GetFormat() : 0;
}

bool CGridCtrl::SetItemFormat(int nRow, int nCol, unsigned nFormat) {
    return SetCellValue(*this, nRow, nCol, [&](CGridCell& cell) {
        const CellLook before = LookOf(cell);
        cell.SetFormat(nFormat);
        if (!(LookOf(cell) == before))
            ++m_nCellsVersion;
    });
}

int CGridCtrl::GetItemImage(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->GetImage() : -1;
}

bool CGridCtrl::SetItemImage(int nRow, int nCol, int iImage) {
    return SetCellValue(*this, nRow, nCol, [&](CGridCell& cell) {
        const CellLook before = LookOf(cell);
        cell.SetImage(iImage);
        if (!(LookOf(cell) == before))
            ++m_nCellsVersion;
    });
}

QFont CGridCtrl::GetItemFont(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->GetFont() : m_Font;
}

bool CGridCtrl::SetItemFont(int nRow, int nCol, const QFont& font) {
    return SetCellValue(*this, nRow, nCol, [&](CGridCell& cell) {
        const CellLook before = LookOf(cell);
        cell.SetFont(font);
        if (!(LookOf(cell) == before))
            ++m_nCellsVersion;
    });
}

QColor CGridCtrl::GetItemBkColour(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->GetBkClr() : QColor();
}

bool CGridCtrl::SetItemBkColour(int nRow, int nCol, const QColor& cr) {
    // A colour does not change how wide a cell measures, so the version stays as it is.
    return SetCellValue(*this, nRow, nCol, [&](CGridCell& cell) { cell.SetBkClr(cr); });
}

QColor CGridCtrl::GetItemFgColour(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->GetFgClr() : QColor(0, 0, 0);
}

bool CGridCtrl::SetItemFgColour(int nRow, int nCol, const QColor& cr) {
    return SetCellValue(*this, nRow, nCol, [&](CGridCell& cell) { cell.SetFgClr(cr); });
}

qintptr CGridCtrl::GetItemData(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    return cell ? cell->GetParam() : 0;
}

bool CGridCtrl::SetItemData(int nRow, int nCol, qintptr lParam) {
    return SetCellValue(*this, nRow, nCol, [&](CGridCell& cell) { cell.SetParam(lParam); });
}

bool CGridCtrl::GetModified(int nRow, int nCol) const {
    // Row or column 0, or a negative one, asks about the grid as a whole: (0, 5) gives the grid's
    // flag.
    if (nRow > 0 && nCol > 0)
        return GetItemState(nRow, nCol) & CGridCell::StateModified;
    return m_bModified;
}

void CGridCtrl::SetModified(bool bModified, int nRow, int nCol) {
    if (nRow > 0 && nCol > 0) {
        if (CGridCell* cell = GetCell(nRow, nCol)) {
            if (bModified) {
                cell->m_nState |= CGridCell::StateModified;
                // Marking a cell marks the grid as well. Unmarking a cell leaves the grid's flag,
                // as other cells may still be changed.
                m_bModified = true;
            } else {
                cell->m_nState &= ~CGridCell::StateModified;
            }
        }
    } else {
        m_bModified = bModified;
    }
    // A grid that is not modified has no modified cells, so their marks go too. Cells not made yet
    // carry none.
    if (!m_bModified) {
        ForEachRowOfMadeCells([](const CGridCell::Id* ids, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i)
                CGridCell::At(ids[i])->m_nState &= ~CGridCell::StateModified;
        });
    }
}

// --- counts and sizes -------------------------------------------------------------------------

void CGridCtrl::RelayoutAfterResize() {
    // The positions are worked out again at their next use. The scroll bars wait until drawing is
    // on, which saves work when many sizes change in a row.
    InvalidateSizeCache();
    if (m_bAllowDraw) {
        ResetScrollBars();
        viewport()->update();
    }
}

// Ends a cell but leaves its number in the table, so the caller must take the row or column out
// afterwards. The selection is looked at first, because EmptyCell clears the state that tells it.
void CGridCtrl::DestroyCell(int nRow, int nCol) {
    CGridCell* cell = m_RowData[nRow][nCol];
    // There is nothing to drop, but the cell no longer waits to be made and must leave the count.
    if (!cell) { // a cell on demand not made yet
        --m_nCellsOnDemand;
        return;
    }
    if (cell->m_nState & CGridCell::StateSelected)
        m_SelectedCellMap.erase(SelKey(nRow, nCol));
    EmptyCell(cell, nRow, nCol);
    CGridCell::Drop(m_RowData[nRow].Id(nCol));
}

// Changes the table, the sizes and the records of the rows together. When shrinking, the cells of
// the lost rows must have been destroyed before, as the table merely forgets their numbers.
void CGridCtrl::ResizeRows(int nRows) {
    ++m_nCellsVersion;
    const int nOld = m_nRows;
    m_RowData.SetRows(nRows);
    m_arRowHeights.resize(nRows, m_nDefCellHeight);
    if (!m_arRowWaiting.empty())
        m_arRowWaiting.resize(std::size_t(nRows), 0);
    // The first row and the rows up to the fixed count get real cells; only growth after those is
    // put off. It also needs columns, as the looks are kept by column.
    if (m_bCellsOnDemand && nRows > nOld && nOld >= 1 && nOld >= m_nFixedRows && m_nCols > 0) {
        // The rows' cells are made when first asked for, each as CreateRowCells would make it
        // now: the first new row takes the formats of the row above, every later one those of
        // the first.
        RowsOnDemand rows{nOld, std::vector<quint32>(std::size_t(m_nCols)),
                          std::vector<qint8>(std::size_t(m_nCols)), std::vector<qint8>(std::size_t(m_nCols))};
        for (int c = 0; c < m_nCols; ++c)
            rows.styles[std::size_t(c)] = NewCellStyle(nOld, c);
        // Each growth starts further down than the one before, so appending keeps the list in the
        // order that the searches need.
        m_arRowsOnDemand.push_back(std::move(rows));
        // Adding 50 rows to 8 columns leaves 400 cells to be made.
        m_nCellsOnDemand += std::size_t(nRows - nOld) * std::size_t(m_nCols);
        m_nRows = nRows;
    } else {
        m_nRows = nRows;
        // When shrinking the range is empty, and this makes nothing.
        CreateRowCells(nOld, nRows);
    }
    RelayoutAfterResize();
}

// Never takes rows away, so an open edit, the focus and the selection stay as they are. A smaller
// count is accepted without effect.
bool CGridCtrl::GrowRowCount(int nRows) {
    if (nRows > m_nRows)
        ResizeRows(nRows);
    return true;
}

bool CGridCtrl::SetRowCount(int nRows) {
    if (nRows < 0)
        return false;
    if (nRows == m_nRows)
        return true;
    EndOpenEdit();
    // The fixed rows may not outnumber the rows, and the focus may not stay on a row about to go.
    // Both are settled while the old cells still exist.
    if (m_nFixedRows > nRows)
        m_nFixedRows = nRows;
    if (m_idCurrentCell.row >= nRows)
        SetFocusCell(-1, -1);
    const int nOld = m_nRows;
    if (nRows < nOld) {
        for (int r = nRows; r < nOld; ++r) {
            for (int c = 0; c < m_RowData.Cols(); ++c) {
                DestroyCell(r, c);
            }
        }
        for (auto it = m_PrevSelectedCellMap.begin(); it != m_PrevSelectedCellMap.end();)
            it = it->second.row >= nRows ? m_PrevSelectedCellMap.erase(it) : std::next(it);
        // A block reaching past the new end keeps its upper part: its runs now end at nRows - 1.
        m_CellMasters.TruncateRows(nRows);
        // Rows that are gone can no longer be written, so they leave the count; with it above 0
        // each GetCell would go on checking the flags.
        for (int r = nRows; r < nOld && m_nRowsWaiting > 0; ++r)
            if (m_arRowWaiting[std::size_t(r)]) {
                m_arRowWaiting[std::size_t(r)] = 0;
                --m_nRowsWaiting;
            }
        // A growth that starts above the new end still serves its remaining rows. With growths at
        // 100 and 500, shrinking to 300 drops just the second.
        while (!m_arRowsOnDemand.empty() && m_arRowsOnDemand.back().first >= nRows)
            m_arRowsOnDemand.pop_back();
        if (m_arRowsOnDemand.empty())
            m_arRowsWithCells.clear();
        else if (m_arRowsWithCells.size() > std::size_t(nRows) / 64) {
            m_arRowsWithCells.resize(std::size_t(nRows) / 64 + 1);
            // For 130 rows three words remain, and the last is masked with 3 to keep rows 128 and
            // 129. Rows added later thus start without a mark.
            m_arRowsWithCells.back() &= (quint64(1) << (nRows % 64)) - 1;
        }
    }
    ResizeRows(nRows);
    return true;
}

bool CGridCtrl::SetColumnCount(int nCols) {
    if (nCols < 0)
        return false;
    if (nCols == m_nCols)
        return true;
    ++m_nCellsVersion;
    // The looks kept for cells on demand have one entry per column of the old count, so those
    // cells are made before the count changes.
    MakeAllRows();
    EndOpenEdit();
    if (m_nFixedCols > nCols)
        m_nFixedCols = nCols;
    if (m_idCurrentCell.col >= nCols)
        SetFocusCell(-1, -1);
    const int nOld = m_nCols;
    if (nCols < nOld) {
        for (int r = 0; r < m_nRows; ++r) {
            for (int c = nCols; c < nOld; ++c) {
                DestroyCell(r, c);
            }
        }
        for (auto it = m_PrevSelectedCellMap.begin(); it != m_PrevSelectedCellMap.end();)
            it = it->second.col >= nCols ? m_PrevSelectedCellMap.erase(it) : std::next(it);
        m_CellMasters.TruncateCols(nCols);
    }
    // Raised before the new cells are made, because a new cell looks at the one above it, and
    // GetCell refuses columns beyond the count.
    m_nCols = nCols;
    m_RowData.SetCols(nCols);
    // From the top down, so that each new cell finds the one above already made. When columns were
    // taken away the inner loop does nothing.
    for (int r = 0; r < m_nRows; ++r) {
        const CGridCellTable::Row row = m_RowData[r];
        for (int c = nOld; c < nCols; ++c)
            row.Set(c, CreateCell(r, c));
    }
    m_arColWidths.resize(nCols, m_nDefCellWidth);
    RelayoutAfterResize();
    return true;
}

bool CGridCtrl::SetFixedRowCount(int nFixedRows) {
    if (nFixedRows < 0)
        return false;
    // Fixed cells measure in a heavier font, so cells that become fixed, or stop being so, change
    // their width.
    if (nFixedRows != m_nFixedRows)
        ++m_nCellsVersion;
    if (nFixedRows > m_nRows && !SetRowCount(nFixedRows))
        return false;
    // The focus does not stay in the fixed rows.
    if (m_idCurrentCell.row < nFixedRows)
        SetFocusCell(-1, -1);
    m_nFixedRows = nFixedRows;
    RelayoutAfterResize();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int nFixedCols) {
    if (nFixedCols < 0)
        return false;
    if (nFixedCols != m_nFixedCols)
        ++m_nCellsVersion;
    if (nFixedCols > m_nCols && !SetColumnCount(nFixedCols))
        return false;
    if (m_idCurrentCell.col < nFixedCols)
        SetFocusCell(-1, -1);
    m_nFixedCols = nFixedCols;
    RelayoutAfterResize();
    return true;
}

int CGridCtrl::GetRowHeight(int nRow) const {
    if (nRow < 0 || nRow >= m_nRows)
        return -1;
    return m_arRowHeights[nRow];
}

int CGridCtrl::GetColumnWidth(int nCol) const {
    if (nCol < 0 || nCol >= m_nCols)
        return -1;
    return m_arColWidths[nCol];
}

bool CGridCtrl::SetRowHeight(int nRow, int nHeight) {
    if (nRow < 0 || nRow >= m_nRows || nHeight < 0)
        return false;
    m_arRowHeights[nRow] = nHeight;
    // Only marks the row positions as out of date. Scroll bars and painting are left to the
    // caller, who may be setting many rows.
    m_bRowPosDirty = true;
    return true;
}

bool CGridCtrl::SetColumnWidth(int nCol, int nWidth) {
    if (nCol < 0 || nCol >= m_nCols || nWidth < 0)
        return false;
    m_arColWidths[nCol] = nWidth;
    m_bColPosDirty = true;
    // A column hidden for printing must not regain its width, so the hidden ones are put back to 1
    // after each change.
    ApplyPrintHiddenColumns();
    return true;
}

// Hides the listed columns by making them 1 wide and marking their cells as covered. As long as
// any are listed, columns cannot be resized; an empty list allows it again.
void CGridCtrl::ApplyPrintHiddenColumns() {
    if (m_arPrintHiddenCols.empty()) {
        m_bAllowColumnResize = true;
        return;
    }
    m_bAllowColumnResize = false;
    for (int col : m_arPrintHiddenCols) {
        if (col < 0 || col >= m_nCols)
            break;
        m_arColWidths[col] = 1;
        for (int r = 0; r < m_nRows; ++r) {
            // In row 0 the cells from m_nLeadingCols on are not marked as covered.
            if (r == 0 && col >= m_nLeadingCols)
                continue;
            // Reads the table directly, so no cell is made just to be hidden. Those still to come
            // get the mark from their entry below.
            if (CGridCell* cell = m_RowData[r][col])
                cell->m_nCovered = 1;
        }
        for (RowsOnDemand& rows : m_arRowsOnDemand) // the rows on demand lie below row 0
            rows.covered[std::size_t(col)] = 1;
    }
    m_bColPosDirty = true;
}

// Turns sizes into start positions when they are out of date: heights 20, 30 and 25 give 0, 20, 50
// and 75. The additional last entry is the total, so the end of the last row can be asked for like
// any start.
void CGridCtrl::RebuildPositions() const {
    if (m_bRowPosDirty) {
        m_arRowPos.resize(m_nRows + 1);
        long y = 0;
        for (int r = 0; r < m_nRows; ++r) {
            m_arRowPos[r] = y;
            y += m_arRowHeights[r];
        }
        m_arRowPos[m_nRows] = y;
        m_bRowPosDirty = false;
    }
    if (m_bColPosDirty) {
        m_arColPos.resize(m_nCols + 1);
        long x = 0;
        for (int c = 0; c < m_nCols; ++c) {
            m_arColPos[c] = x;
            x += m_arColWidths[c];
        }
        m_arColPos[m_nCols] = x;
        m_bColPosDirty = false;
    }
}

long CGridCtrl::RowStart(int nRow) const {
    RebuildPositions();
    // Numbers outside are drawn to the ends: below 0 gives 0, and m_nRows or more gives the full
    // height.
    return m_arRowPos[std::clamp(nRow, 0, m_nRows)];
}

long CGridCtrl::ColStart(int nCol) const {
    RebuildPositions();
    return m_arColPos[std::clamp(nCol, 0, m_nCols)];
}

int CGridCtrl::GetFixedRowHeight() const {
    // The first row that scrolls starts where the fixed ones end, so its start is their height.
    return static_cast<int>(RowStart(m_nFixedRows));
}
int CGridCtrl::GetFixedColumnWidth() const {
    return static_cast<int>(ColStart(m_nFixedCols));
}
long CGridCtrl::GetVirtualWidth() const {
    return ColStart(m_nCols);
}
long CGridCtrl::GetVirtualHeight() const {
    return RowStart(m_nRows);
}

namespace {
// Fixed cells measure in the cell's font at weight 600; the interned fonts keep their metrics.
const CGridFont& ExtentFont(const CGridCell& cell, bool bFixed) {
    const CGridFont& font = CGridFont::At(cell.GetFontIndex());
    return bFixed ? CGridFont::At(font.DemiBoldIndex()) : font;
}

// The width of a text, its widest line: QFontMetrics::horizontalAdvance rounds the width the text
// layout gives, which for a text placed glyph by glyph is the sum of the glyph table's advances.
// A cell keeps a short Latin-1 text inline (measured as Latin-1, in pieces where shaping joins
// neighbours) and any other as a string.
int LinesWidth(const CGridFont& font, const QString& text) {
    const QFontMetrics& fm = font.Metrics();
    int width = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

int InlineTextWidth(const CGridFont& font, const char* chars, int n) {
    if (n == 0)
        return 0;
    qreal plain = 0;
    // When the text cannot be measured glyph by glyph, the text layout measures it line by line.
    if (font.MeasureLatin1(chars, n, &plain))
        return qRound(plain);
    return LinesWidth(font, QString::fromLatin1(chars, n));
}

int StringTextWidth(const CGridFont& font, const QString& text) {
    if (text.isEmpty())
        return 0;
    qreal plain = 0;
    if (font.MeasurePlain(text, &plain))
        return qRound(plain);
    return LinesWidth(font, text);
}

int TextWidth(const CGridCell& cell, const CGridFont& font) {
    int n = 0;
    // A cell has either an inline text or a string; null here means the string is there.
    if (const char* chars = cell.InlineText(&n))
        return InlineTextWidth(font, chars, n);
    return StringTextWidth(font, *cell.StringText());
}
} // namespace

QSize CGridCtrl::GetCellExtent(int nRow, int nCol) const {
    return QSize(GetCellExtentWidth(nRow, nCol), GetCellExtentHeight(nRow, nCol));
}

// Measures the real text, so a waiting row is written first. A position without a cell counts as 0
// wide, and an image adds its width to the text.
int CGridCtrl::GetCellExtentWidth(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return 0;
    return TextWidth(*cell, ExtentFont(*cell, IsCellFixed(nRow, nCol))) + ImageWidth(cell->GetImage());
}

int CGridCtrl::ImageWidth(int nImage) const {
    // No list, a negative number or one past the end of the list all mean that no image takes
    // room.
    return m_pImageList && nImage >= 0 && nImage < static_cast<int>(m_pImageList->size())
               ? (*m_pImageList)[nImage].width()
               : 0;
}

// Calls fn with the width of each cell, row by row, measuring a text that needs the text layout
// only once per font. Rows still waiting are left out, because reading them would run their fill;
// the caller has to account for them.
void CGridCtrl::ForEachCellExtentWidth(const std::function<void(int, int, const CGridCell&, int)>& fn) const {
    // The widths found so far, by font and text: a short text kept inside its cell by its eight
    // characters, any other by its string.
    struct ShortText {
        quint64 chars;
        quint32 font;
        int length;
        bool operator==(const ShortText&) const = default;
    };
    struct ShortTextHash {
        std::size_t operator()(const ShortText& k) const {
            // The length, at most eight, fits the low eight bits, and the font lies above it, so
            // the two do not disturb each other.
            return std::hash<quint64>()(k.chars * 0x9E3779B97F4A7C15ull ^
                                        (quint64(k.font) << 8 | quint64(k.length)));
        }
    };
    std::unordered_map<ShortText, int, ShortTextHash> shortWidths;
    QHash<std::pair<quint32, QString>, int> stringWidths;
    for (int r = 0; r < m_nRows; ++r) {
        if (IsRowWaiting(r))
            continue;
        for (int c = 0; c < m_nCols; ++c) {
            const CGridCell* cell = GetCell(r, c);
            if (!cell)
                continue;
            const CGridFont& base = CGridFont::At(cell->GetFontIndex());
            const bool fixed = IsCellFixed(r, c);
            // The key uses the font the text is really measured in. A heading and a plain cell
            // with the same text therefore do not share a width.
            const quint32 fontIndex = fixed ? base.DemiBoldIndex() : cell->GetFontIndex();
            const CGridFont& font = fixed ? CGridFont::At(fontIndex) : base;
            int width = 0;
            int n = 0;
            qreal plain = 0;
            if (const char* chars = cell->InlineText(&n)) {
                // a text placed glyph by glyph, whole or in pieces, is measured at once; another
                // (one that shaping changes otherwise) once for all the cells that hold it
                if (n == 0 || font.MeasureLatin1(chars, n, &plain)) {
                    width = n == 0 ? 0 : qRound(plain);
                } else {
                    // The characters start as 0, so the unused bytes of a short text are equal in
                    // every key for it.
                    ShortText key{0, fontIndex, n};
                    std::memcpy(&key.chars, chars, std::size_t(std::min(n, 8)));
                    // One search both finds a known width and makes room for a new one.
                    const auto [it, added] = shortWidths.try_emplace(key, 0);
                    if (added)
                        it->second = TextWidth(*cell, font);
                    width = it->second;
                }
            } else {
                const auto key = std::make_pair(fontIndex, *cell->StringText());
                auto it = stringWidths.constFind(key);
                if (it == stringWidths.constEnd())
                    it = stringWidths.insert(key, TextWidth(*cell, font));
                width = it.value();
            }
            // The image is added outside the stored width, as cells with the same text may have
            // different images.
            fn(r, c, *cell, width + ImageWidth(cell->GetImage()));
        }
    }
}

// Finds the font a cell measures in and the width of its image without making the cell or writing
// its row. False means that there is no such cell.
bool CGridCtrl::ExtentMeasure::FontOf(int nRow, int nCol, quint32* font, int* extra) const {
    const CGridCtrl& g = m_Grid;
    if (!g.IsValid(nRow, nCol) || nRow >= g.m_RowData.Rows() || nCol >= g.m_RowData.Cols())
        return false;
    quint32 base = 0;
    int image = -1;
    // Read from the table and not through GetCell, which would write a waiting row.
    if (const CGridCell* cell = g.m_RowData[nRow][nCol]) {
        base = cell->GetFontIndex();
        image = cell->GetImage();
    } else {
        // made as MakeCellOnDemand makes it: the style of its rows' column
        auto rows = std::upper_bound(g.m_arRowsOnDemand.begin(), g.m_arRowsOnDemand.end(), nRow,
                                     [](int r, const RowsOnDemand& d) { return r < d.first; });
        if (rows == g.m_arRowsOnDemand.begin())
            return false;
        --rows;
        base = CGridCellStyle::At(rows->styles[std::size_t(nCol)]).nFont;
    }
    *font = g.IsCellFixed(nRow, nCol) ? CGridFont::At(base).DemiBoldIndex() : base;
    *extra = g.ImageWidth(image);
    return true;
}

// Tells how wide the cell would be if it held this text, so a column can be sized for rows that
// are not written yet.
int CGridCtrl::ExtentMeasure::Latin1(int nRow, int nCol, const char* chars, int n) {
    // No endless exchange with Text: that one hands back only texts that fit inline.
    if (n > CGridCell::kInlineText)
        return Text(nRow, nCol, QString::fromLatin1(chars, n));
    quint32 font = 0;
    int extra = 0;
    if (!FontOf(nRow, nCol, &font, &extra))
        return 0;
    // the widths of the texts met last are kept by font and text (a column's numbers repeat)
    if (n <= 0)
        return extra;
    static_assert(CGridCell::kInlineText <= int(sizeof(quint64)), "an inline text fits one word");
    quint64 chars8 = 0;
    std::memcpy(&chars8, chars, std::size_t(n));
    const quint64 h = (chars8 * 0x9E3779B97F4A7C15ull) ^ (quint64(font) << 8 | quint64(n));
    // Each text has one slot, and two texts meeting there replace each other. Folding the high
    // bits down lets them count in the remainder.
    Kept& kept = m_Kept[std::size_t((h ^ (h >> 29)) % m_Kept.size())];
    // Different texts can share a slot, so every part is compared before the kept width is used.
    if (!kept.bSet || kept.chars != chars8 || kept.font != font || kept.length != n)
        kept = Kept{chars8, font, n, InlineTextWidth(CGridFont::At(font), chars, n), true};
    return kept.width + extra;
}

int CGridCtrl::ExtentMeasure::Text(int nRow, int nCol, const QString& text) {
    // a short Latin-1 text is kept inline (CGridCell::SetText)
    if (text.size() <= CGridCell::kInlineText &&
        std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() < 256; })) {
        char chars[CGridCell::kInlineText];
        // The first 256 Unicode numbers are Latin-1, so the cast keeps the character: U+00E9
        // becomes the byte E9.
        for (qsizetype i = 0; i < text.size(); ++i)
            chars[i] = static_cast<char>(text[i].unicode());
        return Latin1(nRow, nCol, chars, int(text.size()));
    }
    quint32 font = 0;
    int extra = 0;
    if (!FontOf(nRow, nCol, &font, &extra))
        return 0;
    return StringTextWidth(CGridFont::At(font), text) + extra;
}

int CGridCtrl::GetCellExtentHeight(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return 0;
    const QFontMetrics& fm = ExtentFont(*cell, IsCellFixed(nRow, nCol)).Metrics();
    int lines = 1;
    int n = 0;
    if (const char* chars = cell->InlineText(&n))
        lines += static_cast<int>(std::count(chars, chars + n, '\n'));
    else
        lines += static_cast<int>(cell->StringText()->count(QLatin1Char('\n')));
    // Two line breaks make three lines: with a font 16 high and a margin of 4 that is 16 * 3 + 8 =
    // 56. A higher image takes over.
    int height = fm.height() * lines + 2 * m_nMargin;
    if (m_pImageList && cell->GetImage() >= 0 && cell->GetImage() < static_cast<int>(m_pImageList->size()))
        height = std::max(height, (*m_pImageList)[cell->GetImage()].height());
    return height;
}

bool CGridCtrl::AutoSizeColumn(int nCol) {
    if (nCol < 0 || nCol >= m_nCols)
        return false;
    int width = 0;
    // Measuring goes through GetCell, so every waiting row is written and every cell on demand in
    // this column is made.
    for (int r = 0; r < m_nRows; ++r)
        width = std::max(width, GetCellExtentWidth(r, nCol));
    m_arColWidths[nCol] = width;
    m_bColPosDirty = true;
    ResetScrollBars();
    return true;
}

bool CGridCtrl::AutoSizeRow(int nRow) {
    if (nRow < 0 || nRow >= m_nRows)
        return false;
    int height = 0;
    for (int c = 0; c < m_nCols; ++c)
        height = std::max(height, GetCellExtent(nRow, c).height());
    m_arRowHeights[nRow] = height;
    m_bRowPosDirty = true;
    ResetScrollBars();
    return true;
}

// Leaves the scroll bars and the view to the caller, unlike the sizing of a single column.
void CGridCtrl::AutoSizeColumns() {
    for (int c = 0; c < m_nCols; ++c) {
        int width = 0;
        for (int r = 0; r < m_nRows; ++r)
            width = std::max(width, GetCellExtentWidth(r, c));
        m_arColWidths[c] = width;
    }
    m_bColPosDirty = true;
}

void CGridCtrl::AutoSize() {
    // The sizes start from 0 because the pass below only raises them; an old larger size would
    // otherwise survive.
    std::fill(m_arColWidths.begin(), m_arColWidths.end(), 0);
    std::fill(m_arRowHeights.begin(), m_arRowHeights.end(), 0);
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            const QSize size = GetCellExtent(r, c);
            m_arColWidths[c] = std::max(m_arColWidths[c], size.width());
            m_arRowHeights[r] = std::max(m_arRowHeights[r], size.height());
        }
    }
    InvalidateSizeCache();
    ResetScrollBars();
    if (m_bAllowDraw)
        viewport()->update();
}

// Heights only: the widths stay, and a row without columns becomes 0 high.
void CGridCtrl::AutoSizeRows() {
    for (int r = 0; r < m_nRows; ++r) {
        int height = 0;
        for (int c = 0; c < m_nCols; ++c)
            height = std::max(height, GetCellExtentHeight(r, c));
        m_arRowHeights[r] = height;
    }
    InvalidateSizeCache();
    ResetScrollBars();
    if (m_bAllowDraw)
        viewport()->update();
}

void CGridCtrl::ExpandColumnsToFit() {
    // The width to share out goes to the columns that are not hidden; with none there is nothing
    // to do.
    const int k = m_nCols - static_cast<int>(m_arPrintHiddenCols.size());
    if (k <= 0)
        return;
    // A hidden grid that was moved or resized gets its resize event only when it is shown; until
    // then the viewport keeps its old size. The columns fit the size the grid has now.
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent resize(size(), QSize());
        QCoreApplication::sendEvent(this, &resize);
        // The event has just been delivered, so Qt need not send it again when the grid is shown.
        setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    // Negative when the columns are wider than the view; they are then narrowed in the same way.
    const long free = viewport()->width() - GetVirtualWidth();
    // With 10 free for 4 columns each gets 2, and the 2 left over go to the first ones. With -10
    // each loses 2, as the division rounds towards 0, and the first two lose one more.
    const int each = static_cast<int>(free / k);
    auto hidden = [this](int c) {
        return std::find(m_arPrintHiddenCols.begin(), m_arPrintHiddenCols.end(), c) !=
               m_arPrintHiddenCols.end();
    };
    for (int c = 0; c < m_nCols; ++c)
        if (!hidden(c))
            m_arColWidths[c] += each;
    if (free < 1) {
        const int n = static_cast<int>((-free) % k);
        for (int c = 0; c < n && c < m_nCols; ++c)
            m_arColWidths[c] -= 1;
    } else {
        const int n = static_cast<int>(free % k);
        for (int c = 0; c < n && c < m_nCols; ++c)
            m_arColWidths[c] += 1;
    }
    m_bColPosDirty = true;
    if (m_bAllowDraw)
        viewport()->update();
}

// --- rows and columns -------------------------------------------------------------------------

int CGridCtrl::InsertColumn(const QString& strHeading, unsigned nFormat, int nColumn) {
    ++m_nCellsVersion;
    // The cells below are used directly from the table, so all of them have to exist.
    MakeAllRows();
    // A negative number appends. A number must otherwise name an existing column to insert before,
    // so one equal to the count is refused.
    if (nColumn >= 0 && nColumn >= m_nCols)
        return -1;
    EndOpenEdit();
    ResetSelectedRange();
    // The heading is written into row 0, so an empty grid gets that row first.
    if (m_nRows < 1)
        SetRowCount(1);
    const int col = nColumn < 0 ? m_nCols : nColumn;
    // Table, masters and count move together. The new cells come after that, because making one
    // looks at its neighbour above under the new numbers.
    m_RowData.InsertCol(col);
    m_CellMasters.InsertCol(col);
    ++m_nCols;
    for (int r = 0; r < m_nRows; ++r)
        m_RowData[r].Set(col, CreateCell(r, col));
    m_RowData[0][col]->SetText(strHeading);
    // The format given replaces the one that each new cell took over from above.
    for (int r = 0; r < m_nRows; ++r)
        m_RowData[r][col]->SetFormat(nFormat);
    QFont f = m_Font;
    // The heading is measured in the heavier font of the fixed cells, with a margin on both sides.
    f.setWeight(QFont::DemiBold);
    const int width = QFontMetrics(f).horizontalAdvance(strHeading) + 2 * m_nMargin;
    m_arColWidths.insert(m_arColWidths.begin() + col, width);
    m_bColPosDirty = true;
    ResetScrollBars();
    viewport()->update();
    return col;
}

int CGridCtrl::InsertRow(const QString& strHeading, int nRow) {
    ++m_nCellsVersion;
    MakeAllRows();
    if (nRow >= 0 && nRow >= m_nRows)
        return -1;
    // An edit and a selection refer to cells by row number, so both end before the numbers shift.
    EndOpenEdit();
    ResetSelectedRange();
    // The heading goes into column 0, so a grid without columns gets one first.
    if (m_nCols < 1)
        SetColumnCount(1);
    const int row = nRow < 0 ? m_nRows : nRow;
    m_RowData.InsertRow(row);
    m_CellMasters.InsertRow(row);
    ++m_nRows;
    // The cells take their formats from the row above the new one, and in row 0 the default.
    for (int c = 0; c < m_nCols; ++c)
        m_RowData[row].Set(c, CreateCell(row, c));
    m_RowData[row][0]->SetText(strHeading);
    QFont f = m_Font;
    f.setWeight(QFont::DemiBold);
    const int height = QFontMetrics(f).height() + 2 * m_nMargin;
    m_arRowHeights.insert(m_arRowHeights.begin() + row, height);
    m_bRowPosDirty = true;
    ResetScrollBars();
    viewport()->update();
    return row;
}

bool CGridCtrl::DeleteColumn(int nColumn) {
    ++m_nCellsVersion;
    MakeAllRows();
    if (nColumn < 0 || nColumn >= m_nCols)
        return false;
    EndOpenEdit();
    ResetSelectedRange();
    for (int r = 0; r < m_nRows; ++r) {
        const CGridCellTable::Row row = m_RowData[r];
        EmptyCell(row[nColumn], r, nColumn);
        // The cell is dropped while its number can still be read; EraseCol then overwrites that
        // number.
        CGridCell::Drop(row.Id(nColumn));
    }
    m_RowData.EraseCol(nColumn);
    m_CellMasters.EraseCol(nColumn);
    m_arColWidths.erase(m_arColWidths.begin() + nColumn);
    --m_nCols;
    // Deleting one of the fixed columns leaves one fewer, so the column after them does not become
    // fixed in its place.
    if (nColumn < m_nFixedCols)
        --m_nFixedCols;
    m_bColPosDirty = true;
    ResetScrollBars();
    viewport()->update();
    return true;
}

bool CGridCtrl::DeleteRow(int nRow) {
    ++m_nCellsVersion;
    MakeAllRows();
    if (nRow < 0 || nRow >= m_nRows)
        return false;
    EndOpenEdit();
    ResetSelectedRange();
    // Points into the table's block, so it is used up before EraseRow moves the rows below into
    // its place.
    const CGridCellTable::Row row = m_RowData[nRow];
    for (int c = 0; c < m_RowData.Cols(); ++c) {
        EmptyCell(row[c], nRow, c);
        CGridCell::Drop(row.Id(c));
    }
    m_RowData.EraseRow(nRow);
    m_CellMasters.EraseRow(nRow);
    m_arRowHeights.erase(m_arRowHeights.begin() + nRow);
    --m_nRows;
    if (nRow < m_nFixedRows)
        --m_nFixedRows;
    m_bRowPosDirty = true;
    ResetScrollBars();
    viewport()->update();
    return true;
}

bool CGridCtrl::DeleteAllItems() {
    ++m_nCellsVersion;
    EndOpenEdit();
    m_SelectedCellMap.clear();
    m_PrevSelectedCellMap.clear();
    // a row's cells dropped together
    ForEachRowOfMadeCells([](const CGridCell::Id* ids, std::size_t n) { CGridCell::Drop(ids, n); });
    // Comes after the cells are dropped, as the table holds the only list of their numbers. The
    // records of rows on demand are cleared later still, since the walk over the rows reads them.
    m_RowData.Clear();
    m_arRowsOnDemand.clear();
    m_arRowsWithCells.clear();
    m_nCellsOnDemand = 0;
    m_arRowWaiting.clear();
    m_nRowsWaiting = 0;
    m_RowFill = nullptr;
    m_CellMasters.Clear();
    m_arRowHeights.clear();
    m_arColWidths.clear();
    m_idCurrentCell = CCellID();
    // Set to 0 before the sizes are worked out again, so that they fit the empty lists.
    m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
    InvalidateSizeCache();
    ResetScrollBars();
    viewport()->update();
    return true;
}

// --- sorting ----------------------------------------------------------------------------------

bool CGridCtrl::SortTextItems(int nCol, bool bAscending) {
    // Rows are about to change places, while the edit, the selection and the focus would stay with
    // the row numbers.
    EndOpenEdit();
    ResetSelectedRange();
    SetFocusCell(-1, -1);
    // Fixed rows keep their place at the top, and -1 stands for the last row.
    return SortTextItems(nCol, bAscending, m_nFixedRows, -1);
}

// A quicksort of rows low to high, both included. Rows with equal texts may change their order.
// Texts compare by character, so 10 comes before 9.
bool CGridCtrl::SortTextItems(int nCol, bool bAscending, int low, int high) {
    if (nCol < 0 || nCol >= m_nCols)
        return false;
    // The first call makes everything; the calls for the parts find nothing left to do.
    MakeAllRows();
    if (high == -1)
        high = m_nRows - 1;
    if (low >= high)
        return true;
    int lo = low;
    int hi = high;
    // Kept as a copy, because the middle row may itself be moved during the exchange.
    const QString pivot = GetItemText((low + high) / 2, nCol);
    auto less = [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    };
    while (lo <= hi) {
        if (bAscending) {
            // The bounds keep both searches inside the part. A text equal to the pivot stops them.
            while (lo < high && less(GetItemText(lo, nCol), pivot))
                ++lo;
            while (hi > low && less(pivot, GetItemText(hi, nCol)))
                --hi;
        } else {
            while (lo < high && less(pivot, GetItemText(lo, nCol)))
                ++lo;
            while (hi > low && less(GetItemText(hi, nCol), pivot))
                --hi;
        }
        if (lo <= hi) {
            // Rows with equal texts need no exchange, but the two positions still move on, so the
            // loop ends.
            if (GetItemText(lo, nCol) != GetItemText(hi, nCol)) {
                ++m_nCellsVersion;
                // Everything kept by row number has to move along: the cells, their masters and
                // the height.
                m_RowData.SwapRows(lo, hi);
                if (!m_CellMasters.IsEmpty())
                    m_CellMasters.SwapRows(lo, hi);
                std::swap(m_arRowHeights[lo], m_arRowHeights[hi]);
            }
            ++lo;
            --hi;
        }
    }
    m_bRowPosDirty = true;
    // The positions have crossed by now. For c, a, b in rows 1-3 the pivot is a: rows 1 and 2
    // change places, lo is 2 and hi is 1, and only rows 2-3 are left to sort.
    if (low < hi)
        SortTextItems(nCol, bAscending, low, hi);
    if (lo < high)
        SortTextItems(nCol, bAscending, lo, high);
    return true;
}

// --- merged, joined and locked cells ----------------------------------------------------------

void CGridCtrl::MergeCells(int r, int c, int n, int m, int nLock) {
    // n and m count the rows and columns beyond the first, so both corners are checked. A block
    // whose head is a fixed cell is refused; those are for JoinCells.
    if (n < 0 || m < 0 || !IsValid(r, c) || !IsValid(r + n, c + m) || IsCellFixed(r, c))
        return;
    // Blocks may not overlap, as a cell has room for one master only. Nothing has been changed up
    // to here.
    if (!BlockIsFree(*this, r, c, n, m))
        return;
    CGridCell* master = CellForBlocks(r, c);
    if (n > 0) {
        master->m_nMergeDown = 1;
        master->SetRowSpan(n);
    }
    if (m > 0) {
        master->m_nMergeRight = 1;
        master->SetColSpan(m);
    }
    master->m_nLock = nLock;
    ForEachCoveredCell(*this, r, c, n, m, [&](CGridCell& cell, int i, int j) {
        cell.m_nCovered = 1;
        cell.m_nLock = nLock;
        // A mark tells that the block goes on in that direction. In a block of 2 by 2 the head has
        // both, its right neighbour only down, the one below only right, and the last cell
        // neither.
        if (j < m)
            cell.m_nMergeRight = 1;
        if (i < n)
            cell.m_nMergeDown = 1;
    });
    SetBlockMasters(m_CellMasters, r, c, n, m, CCellID(r, c));
}

bool CGridCtrl::JoinCells(int r, int c, int n, int m) {
    // Here the far corner has to be fixed, where MergeCells asks that the head is not.
    if (n < 0 || m < 0 || !IsValid(r, c) || !IsValid(r + n, c + m) || !IsCellFixed(r + n, c + m))
        return false;
    if (!BlockIsFree(*this, r, c, n, m))
        return false;
    CGridCell* master = CellForBlocks(r, c);
    if (n > 0)
        master->SetRowSpan(n);
    if (m > 0)
        master->SetColSpan(m);
    // Joined cells are covered but get no merge marks, and their locks stay as they were.
    ForEachCoveredCell(*this, r, c, n, m, [](CGridCell& cell, int, int) { cell.m_nCovered = 1; });
    SetBlockMasters(m_CellMasters, r, c, n, m, CCellID(r, c));
    return true;
}

void CGridCtrl::UnmergeCells(int r, int c) {
    // a cell not made yet heads no block
    CGridCell* master =
        IsValid(r, c) && r < m_RowData.Rows() && c < m_RowData.Cols() ? m_RowData[r][c] : nullptr;
    // Only the head of a block carries a span, so a call for a covered or a single cell changes
    // nothing.
    if (!master || !master->HasSpan())
        return;
    // Copied first, since the spans are set to 0 below while the masters still have to be cleared
    // over the same cells.
    const int n = master->GetRowSpan();
    const int m = master->GetColSpan();
    ForEachCoveredCell(*this, r, c, n, m, [](CGridCell& cell, int, int) {
        cell.m_nCovered = 0;
        cell.m_nLock = 0;
        cell.m_nMergeRight = 0;
        cell.m_nMergeDown = 0;
    });
    master->m_nLock = 0;
    master->m_nMergeRight = 0;
    master->m_nMergeDown = 0;
    master->SetRowSpan(0);
    master->SetColSpan(0);
    SetBlockMasters(m_CellMasters, r, c, n, m, CCellID());
}

CCellID CGridCtrl::GetCellMaster(int nRow, int nCol) const {
    const CCellID* master = m_CellMasters.Find(nRow, nCol);
    // A cell without a master gives (0, 0), which is therefore no sign of a block headed there.
    return master ? *master : CCellID(0, 0);
}

// Columns outside the grid are left out; the rows are limited to the grid's rows.
void CGridCtrl::LockColumns(int nFirstCol, int nLastCol) {
    nFirstCol = std::max(nFirstCol, 0);
    nLastCol = std::min(nLastCol, m_nCols - 1);
    // Changes the cells that exist. The others get the lock through the entries below when they
    // are made, so locking a long table makes no cells.
    ForEachRowWithCells([&](int r) {
        const CGridCellTable::Row row = m_RowData[r];
        for (int c = nFirstCol; c <= nLastCol; ++c)
            if (CGridCell* cell = row[c])
                cell->m_nLock = 1;
    });
    for (RowsOnDemand& rows : m_arRowsOnDemand)
        for (int c = nFirstCol; c <= nLastCol; ++c)
            rows.lock[std::size_t(c)] = 1;
}

// Unlocks the columns in the first nRows rows. If that is the whole grid, it works like
// LockColumns and makes no cells.
void CGridCtrl::UnlockColumns(int nFirstCol, int nLastCol, int nRows) {
    nFirstCol = std::max(nFirstCol, 0);
    nLastCol = std::min(nLastCol, m_nCols - 1);
    nRows = std::min(nRows, m_nRows);
    // the cells on demand of the rows unlocked are made first where rows after them stay as they are
    const bool allRows = nRows >= m_nRows;
    if (allRows)
        ForEachRowWithCells([&](int r) {
            const CGridCellTable::Row row = m_RowData[r];
            for (int c = nFirstCol; c <= nLastCol; ++c)
                if (CGridCell* cell = row[c])
                    cell->m_nLock = 0;
        });
    // An entry holds one lock per column for all its rows, so it cannot say that only some are
    // unlocked. The cells of these rows are made and changed one by one, and the entry goes on
    // locking the rows after them.
    for (int r = 0; r < nRows && !allRows; ++r)
        for (int c = nFirstCol; c <= nLastCol; ++c)
            if (CGridCell* cell = CellForBlocks(r, c))
                cell->m_nLock = 0;
    if (allRows)
        for (RowsOnDemand& rows : m_arRowsOnDemand)
            for (int c = nFirstCol; c <= nLastCol; ++c)
                rows.lock[std::size_t(c)] = 0;
}

bool CGridCtrl::IsCellEditable(int nRow, int nCol) const {
    const CGridCell* cell = GetCell(nRow, nCol);
    if (!cell)
        return false;
    // The lock, the grid's own switch and the read-only state can each forbid editing. Since
    // GetCell writes a waiting row first, the state is the one its fill gave it.
    return cell->m_nLock == 0 && m_bEditable && !(cell->m_nState & CGridCell::StateReadOnly);
}

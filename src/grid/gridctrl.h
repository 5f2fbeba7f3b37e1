#pragma once
// The cell grid that shows every data table: fixed heading rows and columns, merged, joined and
// locked cells, pixel scrolling, selection by mouse and keys, in-place editing, the clipboard and
// drag and drop. It paints itself on a scroll area; only the visible cells are painted.
#include "grid/cellrange.h"
#include "grid/gridcell.h"
#include "grid/gridcellmasters.h"
#include "grid/gridcelltable.h"
#include "grid/griditem_struct.h"
#include "grid/gridprint.h"
#include "grid/gridprintset_struct.h"
#include "grid/inplaceedit.h"
#include "platform/ui/pageframe.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CInPlaceEdit;
class CTitleTip;
class CPrintSetDlg;
class QMimeData;
class QPaintDevice;
struct CPrintInfo;
struct PrintInfo_Struct;

// What the grid needs of the application shell for touch editing and its message box. The shell
// installs these once (CGridCtrl::SetShellHooks); until then the grid edits with the keyboard only
// and shows a plain message box.
struct GridShellHooks {
    // The main frame's touch mode: true while the touch keypads replace keyboard input.
    std::function<bool()> softKeyboard;
    // Runs a touch keypad modally: the time keypad when bTime is set, starting at the cell's
    // time that strValue brings, else the numeric keypad, starting empty, placed beside rcCtrl.
    // Returns 1 on OK with the entered text in strValue (the time as hours:minutes:seconds), 2 on
    // Cancel.
    std::function<int(QWidget* parent, const QRect& rcCtrl, bool bTime, QString& strValue)> runKeypad;
    // The program's modal message box; returns the code of the pressed button.
    std::function<int(QWidget* parent, const QString& text, const QString& caption, unsigned style)>
        messageBox;
};

class CGridCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    // The cells are painted by the viewport: a repaint asked of the grid repaints its cells too
    // (a scroll area's own update() leaves the viewport as it was painted last).
    using QAbstractScrollArea::update;
    void update() {
        QAbstractScrollArea::update();
        viewport()->update();
    }

    // Scroll codes of the scroll handlers.
    enum ScrollCode {
        SB_LINEUP = 0,
        SB_LINEDOWN = 1,
        SB_PAGEUP = 2,
        SB_PAGEDOWN = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_TOP = 6,
        SB_BOTTOM = 7,
        SB_LINELEFT = SB_LINEUP,
        SB_LINERIGHT = SB_LINEDOWN,
        SB_PAGELEFT = SB_PAGEUP,
        SB_PAGERIGHT = SB_PAGEDOWN,
        SB_LEFT = SB_TOP,
        SB_RIGHT = SB_BOTTOM,
    };
    // Key codes the key handler and the in-place edit work with.
    enum GridKey {
        KeyLButton = 1,
        KeyBack = 8,
        KeyTab = 9,
        KeyReturn = 13,
        KeyPrior = 33,
        KeyNext = 34,
        KeyEnd = 35,
        KeyHome = 36,
        KeyLeft = 37,
        KeyUp = 38,
        KeyRight = 39,
        KeyDown = 40,
        KeyDelete = 46,
    };
    // Notification codes sent to the owner (GridNotify).
    enum NotifyCode {
        NotifyItemChanging = -100,
        NotifyItemChanged = -101,
        NotifyBeginDrag = -109,
        NotifyBeginLabelEdit = -175,
        NotifyEndLabelEdit = -176,
    };
    // Mouse modes.
    enum MouseMode {
        MOUSE_NOTHING = 0,
        MOUSE_SELECT_ALL = 1,
        MOUSE_SELECT_COL = 2,
        MOUSE_SELECT_ROW = 3,
        MOUSE_SELECT_CELLS = 4,
        MOUSE_OVER_ROW_DIVIDE = 6,
        MOUSE_SIZING_ROW = 7,
        MOUSE_OVER_COL_DIVIDE = 8,
        MOUSE_SIZING_COL = 9,
        MOUSE_PREPARE_EDIT = 10,
        MOUSE_PREPARE_DRAG = 11,
        MOUSE_DRAGGING = 12,
    };
    static constexpr int kInPlaceEditId = 8;
    static constexpr int kSelectTimerId = 513;

    explicit CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0,
                       QWidget* parent = nullptr);
    ~CGridCtrl() override;
    static CGridCtrl* CreateObject() { return new CGridCtrl; }
    // Places the grid in its parent with the given control id and sets every row and column to
    // the default size.
    bool Create(const QRect& rect, QWidget* parent, int nID);
    int GetDlgCtrlID() const { return m_nID; }
    void SetDlgCtrlID(int nID) { m_nID = nID; }

    static void SetShellHooks(GridShellHooks hooks);
    static const GridShellHooks& ShellHooks();

    // --- font ---------------------------------------------------------------------------------
    // Copies the font to the default font and every cell, and derives the cell margin and the
    // default row height and column width from it.
    void OnSetFont(const QFont& font);
    QFont OnGetFont() const { return m_Font; }

    // --- counts and sizes -------------------------------------------------------------------
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    bool SetRowCount(int nRows);
    // Adds empty rows at the end up to `nRows` (fewer changes nothing). The rows above keep
    // their places, so an edit open in one of them stays open.
    bool GrowRowCount(int nRows);
    bool SetColumnCount(int nCols);
    bool SetFixedRowCount(int nFixedRows);
    bool SetFixedColumnCount(int nFixedCols);
    int GetRowHeight(int nRow) const;
    int GetColumnWidth(int nCol) const;
    bool SetRowHeight(int nRow, int nHeight);
    bool SetColumnWidth(int nCol, int nWidth);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    long GetVirtualWidth() const;
    long GetVirtualHeight() const;
    int GetDefaultRowHeight() const { return m_nDefCellHeight; }
    int GetDefaultColumnWidth() const { return m_nDefCellWidth; }
    int GetCellMargin() const { return m_nMargin; }
    void AutoSizeColumns();
    void AutoSize();
    // Every row as high as its highest cell; the column widths stay as they are, and no text is
    // measured for its width.
    void AutoSizeRows();
    bool AutoSizeColumn(int nCol);
    bool AutoSizeRow(int nRow);
    void ExpandColumnsToFit();
    QSize GetCellExtent(int nRow, int nCol) const;
    // The width of GetCellExtent alone. A text placed glyph by glyph (the numbers of a data
    // table) is measured from the font's glyph table, without laying it out.
    int GetCellExtentWidth(int nRow, int nCol) const;
    // The height of GetCellExtent alone.
    int GetCellExtentHeight(int nRow, int nCol) const;
    // GetCellExtentWidth of every cell, row after row: fn(nRow, nCol, cell, width) for each cell
    // there is, in the rows that are not waiting for their fill (what a fill will write is its
    // writer's to measure, see ExtentMeasure). A text is measured once for all the cells that
    // hold it in the same font.
    void ForEachCellExtentWidth(const std::function<void(int, int, const CGridCell&, int)>& fn) const;
    // The widths GetCellExtentWidth gives cells once they hold given texts, as SetItemLatin1 and
    // SetItemText write them, in their fonts and with their images as they are or as the cells
    // will be made, without writing a row waiting for its fill: what a row's fill will write is
    // measured before it is written. The widths of the short texts met last are kept.
    class ExtentMeasure {
    public:
        explicit ExtentMeasure(const CGridCtrl& grid) : m_Grid(grid) {}
        int Latin1(int nRow, int nCol, const char* chars, int n);
        int Text(int nRow, int nCol, const QString& text);

    private:
        // the font that measures the cell's text and what its image adds
        bool FontOf(int nRow, int nCol, quint32* font, int* extra) const;
        const CGridCtrl& m_Grid;
        struct Kept {
            quint64 chars = 0;
            quint32 font = 0;
            int length = 0, width = 0;
            bool bSet = false;
        };
        std::array<Kept, 1024> m_Kept{};
    };
    // A number that changes whenever something a cell's measured width depends on changes: a
    // text, a style (its font), an image, the rows, the columns or the fixed ones. A write that
    // leaves a cell as it was changes nothing. A caller that changes a cell's text or style through
    // the pointer GetCell gives tells the grid with CellsChanged().
    quint64 GetCellsVersion() const { return m_nCellsVersion; }
    void CellsChanged() { ++m_nCellsVersion; }

    // --- rows made and written when they are first needed ------------------------------------
    // With cells on demand, the rows a growing row count adds below the fixed rows get their
    // cells only when something first asks for one (each cell as the grid would have made it:
    // the style its column had for new rows, its column's lock and cover), so that a long table
    // costs what its shown rows cost. Set before the rows are added.
    void SetCellsOnDemand(bool b) { m_bCellsOnDemand = b; }
    // The texts, colours and formats of rows [nFirst, nLast) come from `fill`, which writes them
    // (SetItem, SetItemLatin1, ...) for the rows [first, last) it is given, and writes every cell
    // of each: the grid calls it the first time something asks for a cell of such a row (to
    // paint, measure, copy, print or read it), never twice for a row. What else a cell has (its
    // block, lock, state) stays the grid's. A new fill takes the place of the one before, whose
    // rows outside [nFirst, nLast) it writes first. Setting rows waiting changes the cells'
    // version (GetCellsVersion); their fill, which writes what they say from then on, does not.
    using RowFill = std::function<void(int nFirst, int nLast)>;
    void SetRowsOnDemand(int nFirst, int nLast, RowFill fill);
    // Makes every cell and writes every row still waiting for its fill.
    void MakeAllRows();
    // The cell at (nRow, nCol) as its block, lock and cover see it: made when it is not yet, its
    // row not written (null outside the grid).
    CGridCell* CellForBlocks(int nRow, int nCol) const;
    bool IsRowWaiting(int nRow) const {
        return m_nRowsWaiting > 0 && nRow >= 0 && nRow < int(m_arRowWaiting.size()) && m_arRowWaiting[nRow];
    }

    // --- rows and columns -------------------------------------------------------------------
    int InsertColumn(const QString& strHeading,
                     unsigned nFormat = gridfmt::DT_CENTER | gridfmt::DT_VCENTER | gridfmt::DT_SINGLELINE,
                     int nColumn = -1);
    int InsertRow(const QString& strHeading, int nRow = -1);
    bool DeleteColumn(int nColumn);
    bool DeleteRow(int nRow);
    bool DeleteAllItems();

    // --- cells ------------------------------------------------------------------------------
    CGridCell* GetCell(int nRow, int nCol) const;
    bool SetItem(const GridItem_Struct* pItem);
    // SetItem with the text given as Latin-1 characters instead of the item's string (large
    // tables filled with numbers make no string per cell).
    bool SetItemLatin1(const GridItem_Struct* pItem, const char* text, int nLength);
    bool GetItem(GridItem_Struct* pItem) const;
    virtual QString GetItemText(int nRow, int nCol) const;
    bool SetItemText(int nRow, int nCol, const QString& str);
    unsigned GetItemState(int nRow, int nCol) const;
    bool SetItemState(int nRow, int nCol, unsigned state);
    unsigned GetItemFormat(int nRow, int nCol) const;
    bool SetItemFormat(int nRow, int nCol, unsigned nFormat);
    int GetItemImage(int nRow, int nCol) const;
    bool SetItemImage(int nRow, int nCol, int iImage);
    QFont GetItemFont(int nRow, int nCol) const;
    bool SetItemFont(int nRow, int nCol, const QFont& font);
    QColor GetItemBkColour(int nRow, int nCol) const;
    bool SetItemBkColour(int nRow, int nCol, const QColor& cr = QColor());
    QColor GetItemFgColour(int nRow, int nCol) const;
    bool SetItemFgColour(int nRow, int nCol, const QColor& cr = QColor());
    qintptr GetItemData(int nRow, int nCol) const;
    bool SetItemData(int nRow, int nCol, qintptr lParam);
    bool IsValid(int nRow, int nCol) const;
    bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    bool IsValid(const CCellRange& range) const { return range.IsValid(m_nRows, m_nCols); }
    bool IsCellFixed(int nRow, int nCol) const { return nRow < m_nFixedRows || nCol < m_nFixedCols; }
    bool IsCellSelected(int nRow, int nCol) const;
    void SetImageList(const std::vector<QPixmap>* pList) {
        m_pImageList = pList;
        CellsChanged();
    }

    bool GetModified(int nRow = -1, int nCol = -1) const;
    void SetModified(bool bModified = true, int nRow = -1, int nCol = -1);

    // Colours (an invalid colour in a cell means "use the grid's").
    void SetTextColor(const QColor& cr) { m_crTextColour = cr; }
    QColor GetTextColor() const { return m_crTextColour; }
    void SetTextBkColor(const QColor& cr) { m_crTextBkColour = cr; }
    QColor GetTextBkColor() const { return m_crTextBkColour; }
    void SetBkColor(const QColor& cr) { m_crBkColour = cr; }
    QColor GetBkColor() const { return m_crBkColour; }
    void SetFixedTextColor(const QColor& cr) { m_crFixedTextColour = cr; }
    QColor GetFixedTextColor() const { return m_crFixedTextColour; }
    void SetFixedBkColor(const QColor& cr) { m_crFixedBkColour = cr; }
    QColor GetFixedBkColor() const { return m_crFixedBkColour; }
    void SetGridColor(const QColor& cr) { m_crGridColour = cr; }
    QColor GetGridColor() const { return m_crGridColour; }
    // 0 none, 1 horizontal lines, 2 vertical lines, 3 both.
    void SetGridLines(int nWhichLines) { m_nGridLines = nWhichLines; }
    int GetGridLines() const { return m_nGridLines; }

    // Flags.
    void SetEditable(bool b = true) { m_bEditable = b; }
    bool IsEditable() const { return m_bEditable; }
    void SetListMode(bool b = true) { m_bListMode = b; }
    bool GetListMode() const { return m_bListMode; }
    void SetSingleRowSelection(bool b = true) { m_bSingleRowSelection = b; }
    bool GetSingleRowSelection() const { return m_bSingleRowSelection; }
    // In list mode a click on a cell (or a move of the focus with the keys) selects that cell
    // alone instead of its row; the row is still reported as picked. A click in a fixed column
    // still selects the row.
    void SetCellSelectionInList(bool b = true) { m_bCellSelectionInList = b; }
    bool GetCellSelectionInList() const { return m_bCellSelectionInList; }
    using PasteTarget = GridPasteTarget;
    // Asked before a paste writes anything, with every cell the paste would write: false
    // refuses the whole paste (the check tells the user why).
    using PasteCheck = std::function<bool(const std::vector<PasteTarget>&)>;
    void SetPasteCheck(PasteCheck check) { m_PasteCheck = std::move(check); }
    void EnableDragAndDrop(bool b = true);
    bool GetDragAndDrop() const { return m_bAllowDragAndDrop; }
    void SetHeaderSort(bool b = true) { m_bSortOnClick = b; }
    bool GetHeaderSort() const { return m_bSortOnClick; }
    void SetNoSelectColumn(int nCol) { m_nNoSelectColumn = nCol; }
    int GetNoSelectColumn() const { return m_nNoSelectColumn; }
    void EnableSelection(bool b = true);
    bool IsSelectable() const { return m_bEnableSelection; }
    void SetHandleTabKey(bool b = true) { m_bHandleTabKey = b; }
    void EnableTitleTips(bool b = true) { m_bTitleTips = b; }
    void SetRowResize(bool b = true) { m_bAllowRowResize = b; }
    void SetColumnResize(bool b = true) { m_bAllowColumnResize = b; }
    bool GetColumnResize() const { return m_bAllowColumnResize; }
    void SetRedraw(bool bAllowDraw, bool bResetScrollBars = false);
    bool IsDrawingAllowed() const { return m_bAllowDraw; }
    bool IsEditing() const { return m_bEditing != 0; }
    // An edit has ended and its report to the parent is still on its way: a cell written
    // meanwhile would take the place of the text typed.
    bool IsEndEditPending() const { return m_nPendingEndEdits > 0; }
    // Ends an open in-place edit as Enter does and hands the parent its report now, with any
    // report still on its way: the parent takes the value while the table still shows the rows
    // it was typed for (before a change of the rows writes the table again).
    void DeliverOpenEdit();
    // The lines stand for other rows from now on (the table is filled again from a record that
    // was rebuilt): a value still being entered on a keypad for a line is not written into it.
    void RowsRefilled() { ++m_nRowsRefilled; }

    int ShowMessageBox(const QString& text, const QString& caption, unsigned style);

    // Sorting by the text of one column (rows from the first non-fixed row).
    bool SortTextItems(int nCol, bool bAscending);
    bool SortTextItems(int nCol, bool bAscending, int low, int high);
    int GetSortColumn() const { return m_nSortColumn; }
    bool GetSortAscending() const { return m_bAscending; }

    // --- merged, joined and locked cells ----------------------------------------------------
    void MergeCells(int nRow, int nCol, int nExtraRows, int nExtraCols, int nLock);
    bool JoinCells(int nRow, int nCol, int nExtraRows, int nExtraCols);
    void UnmergeCells(int nRow, int nCol);
    // The master of a covered cell of a merged or joined block; (0, 0) for a cell without one.
    CCellID GetCellMaster(int nRow, int nCol) const;
    // The master of every merged or joined block, in order of rows and then columns: the cells
    // UnmergeCells undoes a block at.
    std::vector<CCellID> GetBlockMasters() const { return m_CellMasters.Masters(); }
    void LockColumns(int nFirstCol, int nLastCol);
    void UnlockColumns(int nFirstCol, int nLastCol, int nRows);
    bool IsCellEditable(int nRow, int nCol) const;
    bool IsCellEditable(const CCellID& cell) const { return IsCellEditable(cell.row, cell.col); }

    // --- geometry and scrolling -------------------------------------------------------------
    CCellID GetTopleftNonFixedCell() const;
    bool GetCellOrigin(int nRow, int nCol, QPoint* p) const;
    bool GetCellRect(int nRow, int nCol, QRect* pRect) const;
    bool GetCellRangeRect(const CCellRange& range, QRect* pRect) const;
    CCellRange GetVisibleNonFixedCellRange(QRect* pRect = nullptr) const;
    CCellRange GetUnobstructedNonFixedCellRange() const;
    CCellID GetCellFromPt(QPoint point, bool bAllowFixedCellCheck = true) const;
    bool IsCellVisible(int nRow, int nCol) const;
    bool IsCellVisible(const CCellID& cell) const { return IsCellVisible(cell.row, cell.col); }
    bool InvalidateCellRect(const CCellID& cell);
    bool RedrawCell(int nRow, int nCol);
    void ResetScrollBars();
    int GetScrollPos32(bool bVertical) const;
    int GetVScrollMax() const { return m_nVScrollMax; }
    int GetHScrollMax() const { return m_nHScrollMax; }
    void OnVScroll(int nSBCode, int nPos = 0);
    void OnHScroll(int nSBCode, int nPos = 0);
    void EnsureVisible(int nRow, int nCol);
    void EnsureVisible(const CCellID& cell) { EnsureVisible(cell.row, cell.col); }
    // Brings a row into view with posted scroll steps (they run when the event loop next turns).
    void ScrollToRow(int nRow);
    // Scrolls vertically by the least amount that shows row nRow whole (its top first when the
    // area is lower than the row), at once and without taking the focus or ending an open edit:
    // for a table that keeps the rows appended to it in view.
    void ScrollRowIntoView(int nRow);
    // Whether any part of row nRow (a row below the fixed ones) is in the area shown.
    bool IsRowInView(int nRow) const;

    // --- painting ---------------------------------------------------------------------------
    virtual void OnDraw(QPainter& p, const QRect& clip);
    virtual bool DrawFixedCell(QPainter& p, int nRow, int nCol, QRect rect, bool bEraseBk = false);
    virtual bool DrawCell(QPainter& p, int nRow, int nCol, QRect rect, bool bEraseBk = false);

    // --- focus, selection ------------------------------------------------------------------
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    // The tick (platform::CurrentClock().TickMs()) of the last press of the left button on a
    // cell below the fixed rows and right of the fixed columns, or -1 before the first: the
    // press that makes a cell the current one, or that opens its editor on its release.
    qint64 GetCellPressTick() const { return m_nCellPressTick; }
    CCellID SetFocusCell(CCellID cell);
    CCellID SetFocusCell(int nRow, int nCol) { return SetFocusCell(CCellID(nRow, nCol)); }
    void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, bool bForceRepaint = false);
    void SetSelectedRange(const CCellRange& range, bool bForceRepaint = false);
    void ResetSelectedRange();
    CCellRange GetSelectedCellRange() const;
    int GetSelectedCount() const { return static_cast<int>(m_SelectedCellMap.size()); }
    void SelectAllCells();
    void SelectColumns(CCellID currentCell);
    void SelectRows(CCellID currentCell);
    void SelectCells(CCellID currentCell);
    void OnSelecting(const CCellID& currentCell);
    virtual void OnFixedRowClick(CCellID& cell);
    virtual void OnFixedColumnClick(CCellID& cell);
    // Moves the focus as a key press does; returns false for keys the grid leaves alone.
    bool OnKeyDown(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    int NotifyParent(int nRow, int nCol, int nCode);

    // --- editing and clipboard ------------------------------------------------------------
    virtual void OnEditCell(int nRow, int nCol, int nChar);
    virtual void CreateInPlaceEditControl(QRect rect, unsigned dwStyle, int nID, int nRow, int nCol,
                                          const QString& strText, int nChar);
    virtual void OnEndEditCell(int nRow, int nCol, const QString& str);
    // The end-of-edit notification of the in-place edit.
    int OnEndInPlaceEdit(int nRow, int nCol, const QString& strText, int nLastChar);
    // Whether the in-place edit may take this character (digits, '.', '-', ':' and Backspace; a
    // digit only while the trimmed text is at most 8 characters long or some text is selected).
    bool AcceptEditChar(QChar ch, const QString& strEditText, bool bHasSelection) const;
    // The open in-place edit, or null.
    CInPlaceEdit* GetInPlaceEdit() const {
        return m_pInPlaceEdit && !m_pInPlaceEdit->IsEnded() ? m_pInPlaceEdit.data() : nullptr;
    }

    virtual void CutSelectedText();
    virtual std::unique_ptr<QMimeData> CopyTextFromGrid() const;
    // The text a copy puts on the clipboard, or an empty text when nothing is selected.
    QString GetSelectedText() const;
    virtual bool PasteTextToGrid(CCellID cell, const QMimeData* pDataObject);
    bool PasteTextToGrid(CCellID cell, const QString& strText);
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectAll();
    bool CanEditCopy() const;
    bool CanEditCut() const;
    bool CanEditPaste() const;
    virtual QPixmap CreateDragImage(QPoint* pHotSpot);
    void OnBeginDrag();

    // --- printing members -------------------------------------------------------------------
    void SetPrintSet(const GridPrintSet_Struct& set) { m_PrintSet = set; }
    const GridPrintSet_Struct& GetPrintSet() const { return m_PrintSet; }
    // Room kept free above the rows of the table's first page (a tall head stands there).
    void SetFirstPageReserve(int nReserve) { m_PrintSet.m_nFirstPageReserve = nReserve; }
    // Points on the paper that a grid unit of the printed table takes: the scale its pages print
    // at, from the page's device and the frame's left and right margins (mm); the second form
    // once the pass has begun.
    double PrintPointsPerUnit(const QPaintDevice& dev, int nMarginLeftMm, int nMarginRightMm) const;
    double GetPrintPointsPerUnit() const { return m_fPrintPointsPerUnit; }
    // The most points on paper a grid unit may take (0: as many as the page's width allows).
    void SetPrintScaleLimit(double fPointsPerUnit) { m_fPrintScaleLimit = fPointsPerUnit; }
    int GetPageCount() const { return m_nPageCount; }
    void ClearPageCount() { m_nPageCount = 0; }
    void SetFirstPage(int nPage) { m_nFirstPage = nPage; }
    int GetFirstPage() const { return m_nFirstPage; }
    void SetPrintSetDlg(CPrintSetDlg* pDlg) { m_pPrintSetDlg = pDlg; }
    CPrintSetDlg* GetPrintSetDlg() const { return m_pPrintSetDlg; }
    // Printing (gridctrl_print.cpp). The view sets the layout and the job's facts, counts the
    // pages with OnBeginPrinting, tells the grid its first page and, for each of its pages, calls
    // PrintHeader and OnPrint; OnEndPrinting ends the job.
    static void SetPrintHooks(GridPrintHooks hooks);
    static const GridPrintHooks& PrintHooks();
    void SetPrintJob(const GridPrintJob_Struct& job) { m_PrintJob = job; }
    void OnBeginPrinting(QPainter* pDC, CPrintInfo* pInfo);
    // The same for a device that is not painted on yet (a printer before its job starts).
    void OnBeginPrinting(QPaintDevice* pDevice, CPrintInfo* pInfo);
    void OnPrint(QPainter* pDC, CPrintInfo* pInfo);
    void PrintColumnHeadings(QPainter* pDC, CPrintInfo* pInfo);
    void OnEndPrinting(QPainter* pDC, CPrintInfo* pInfo);
    void PrintHeader(QPainter* pDC, CPrintInfo* pInfo);
    void PrintFooter(QPainter* pDC, CPrintInfo* pInfo);
    // The page frame of a page of this table (the job's largest one for no page).
    platform::PageFrame PrintFrame(const CPrintInfo* pInfo) const;
    // Lists the detail-table columns left out of print (1 unit wide, no text) by the column
    // switches, the table mode, the gauge-column count, the extra blocks, the leading columns
    // and the shift.
    void HidePrintColumns(const GridPrintColumns_Struct& record, int nMode, int nGaugeCols, bool bSecondBlock,
                          bool bThirdBlock, int nLeadingCols, int nShift);
    // The same with the column switches of the applied print style.
    void HidePrintColumns(PrintInfo_Struct record, int nMode, int nGaugeCols, bool bSecondBlock,
                          bool bThirdBlock, int nLeadingCols, int nShift);
    const std::vector<int>& GetPrintHiddenColumns() const { return m_arPrintHiddenCols; }
    // A footer row of a printed summary (the rebound rows) as it prints: its labels and values
    // as one line across the table.
    QString PrintedRowLine(int nRow) const;
    // Widens the printed columns (shared out) so that each footer row from nFirstRow on prints
    // its line across the table in the body's font, not in a smaller one.
    void FitPrintedRowLines(int nFirstRow);
    int GetLeadingColumnCount() const { return m_nLeadingCols; }
    int GetPageHeight() const { return m_nPageHeight; }
    QSize GetLogicalPageSize() const { return m_LogicalPageSize; }
    QSize GetCharSize() const { return m_CharSize; }
    // Page (from 1) of each non-fixed row when rows of these heights fill pages of nCapacity
    // units, the first page nFirstReserve units less. A row that does not fit an empty page
    // takes a page of its own.
    static std::vector<int> PaginateRows(const std::vector<int>& heights, int nCapacity, int nFirstReserve);
    // The same for rows in blocks that belong together (the readings of one load level, joined
    // by the level's merged first cell): blockStarts[i] is the first row of row i's block. A
    // block that fits a page is not broken: the page ends before it. A longer block is broken
    // where each page keeps at least three of its rows. Blocks are kept whole only as far as a
    // page is left with rows of its own.
    static std::vector<int> PaginateRows(const std::vector<int>& heights, const std::vector<int>& blockStarts,
                                         int nCapacity, int nFirstReserve);

signals:
    // The right button was released (key flags of the release, point in screen coordinates).
    void GridPopupMenu(unsigned nFlags, QPoint ptScreen);
    // An in-place edit ended, a touch keypad closed with OK, or a pasted, dropped or cut cell
    // changed: the view checks the value of (row, column) and takes it into the record.
    void GridEndEdit(int nRow, int nCol);
    // A row was picked: nListFlag is 1 when the no-select column is -1, else 0; nRowLess2 is the
    // grid row minus 2.
    void GridSelRow(int nListFlag, int nRowLess2);
    // Notifications to the owner: focus changing/changed, begin drag, begin/end label edit.
    void GridNotify(int nRow, int nCol, int nCode);
    // The left button was released over a cell: a command with the grid's control id.
    void GridCommand(int nID);

protected:
    // The item's members other than its text, by its mask.
    static void ApplyItem(CGridCell* cell, const GridItem_Struct* pItem);
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;
    void SetFontMetrics(const QFont& font);
    QFont InheritedFont() const;
    void leaveEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    // A new cell in the grid's font, formatted like the cell above it.
    CGridCell::Id CreateCell(int nRow, int nCol);
    quint32 NewCellStyle(int nRow, int nCol) const;
    // Cells for rows [nFirst, nLast): each column's style is found once, so a large table is
    // made without a style look-up per cell.
    void CreateRowCells(int nFirst, int nLast);
    // Sets the row count to nRows, making the cells of new rows (rows beyond it are already gone).
    void ResizeRows(int nRows);
    virtual void EmptyCell(CGridCell* pCell, int nRow, int nCol);

    void OnLButtonDown(QPoint point, Qt::KeyboardModifiers mods, bool bRight = false);
    void OnLButtonUp(QPoint point);
    void OnMouseMove(QPoint point, Qt::MouseButtons buttons);
    void OnLButtonDblClk(QPoint point);
    void OnSysColorChange();
    void OnTimer();
    void PostSelRow(int nRow);
    void PostEndEdit(int nRow, int nCol);
    // Reapplies the print-hidden columns: 1 pixel wide and covered (row 0 kept from the leading
    // columns on).
    void ApplyPrintHiddenColumns();

    bool MouseOverRowResizeArea(QPoint point) const;
    bool MouseOverColumnResizeArea(QPoint point) const;
    // Block rectangle of a cell on the screen: from its master (or the first visible cell of
    // the block) to the block's last cell. Returns the master's address.
    CCellID GetBlockRect(int nRow, int nCol, bool bFixedRule, QRect* pRect, bool* pIsBlock) const;
    // Draws a cell's text in the interned font nFont (CGridFont) and the painter's pen.
    void DrawCellText(QPainter& p, const QRect& rect, const CGridCell& cell, unsigned nFormat,
                      quint32 nFont) const;
    void DrawImage(QPainter& p, QRect& rect, int nImage) const;
    bool IsSelectionEmpty() const { return m_SelectedCellMap.empty(); }
    // Printing helpers: the cell painters in print mode, the page mapping, the rows of a page.
    bool DrawFixedCellPrint(QPainter& p, int nRow, int nCol, QRect rect);
    bool DrawCellPrint(QPainter& p, int nRow, int nCol, QRect rect);
    void SetPrintOrigin(QPainter& p, int x, int y) const;
    std::vector<int> PrintRowPages() const;
    // The rows printed: up to the last row with a text in any cell.
    int PrintedRowCount() const;
    QFont PrintFontOf(const QFont& font) const;
    QRect UnscrolledCellRect(int nRow, int nCol) const;
    int ComputeScroll(bool bVertical, int nSBCode, int nPos) const;
    void ApplyScroll(bool bVertical, int nNewPos);
    void OnScrollAction(bool bVertical, int action);
    void FocusBeforeScroll();
    void InvalidateSizeCache() const { m_bRowPosDirty = m_bColPosDirty = true; }
    // After a change of the row or column count: sizes recomputed, scroll bars and view
    // refreshed when drawing is allowed.
    void RelayoutAfterResize();
    // Takes a cell out of the selection, empties and frees it (its slot is left dangling).
    void DestroyCell(int nRow, int nCol);
    // Makes the cell of a row added on demand.
    CGridCell* MakeCellOnDemand(int nRow, int nCol) const;
    // Writes the rows waiting for their fill from nRow on (a stretch of them).
    void WriteWaitingRows(int nRow) const;
    void RebuildPositions() const;
    // Sum of the heights of rows [0, nRow) / widths of columns [0, nCol).
    long RowStart(int nRow) const;
    long ColStart(int nCol) const;
    void EndOpenEdit();

    // Members, in the order of the grid's description.
    unsigned char m_bEditing = 0;
    int m_nPendingEndEdits = 0; // reports posted by PostEndEdit and not yet delivered
    CPrintSetDlg* m_pPrintSetDlg = nullptr;
    QFont* m_pOldFont = nullptr;
    int m_nNoSelectColumn = -1;
    QRect m_rcHeading = QRect(QPoint(0, 0), QPoint(0, -1)); // bottom -1: unset
    int m_nPageCount = 0;
    int m_nFirstPage = 1;
    GridPrintSet_Struct m_PrintSet;
    QColor m_crTextColour, m_crTextBkColour, m_crBkColour, m_crFixedTextColour, m_crFixedBkColour;
    QColor m_crGridColour = QColor(0xC0, 0xC0, 0xC0);
    QColor m_crWindowText, m_crWindowColour, m_cr3DFace, m_crShadow;
    int m_nGridLines = 3;
    bool m_bEditable = true;
    bool m_bModified = false;
    bool m_bAllowDragAndDrop = false;
    bool m_bListMode = false;
    bool m_bSingleRowSelection = false;
    bool m_bCellSelectionInList = false;
    PasteCheck m_PasteCheck;
    bool m_bAllowDraw = true;
    bool m_bEnableSelection = true;
    bool m_bSortOnClick = true;
    bool m_bHandleTabKey = true;
    bool m_bDoubleBuffer = true;
    bool m_bTitleTips = true;
    int m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
    std::vector<int> m_arRowHeights;
    std::vector<int> m_arColWidths;
    int m_nMargin = 0;
    int m_nDefCellWidth = 30;
    int m_nDefCellHeight = 10;
    int m_nVScrollMax = 0;
    int m_nHScrollMax = 0;
    QFont m_Font;             // default font of new cells
    quint32 m_nFontIndex = 0; // m_Font interned (CGridFont)
    QFont m_InheritedFont;    // the parent's font at the last font change
    QFont m_PrinterFont;      // used by printing
    const std::vector<QPixmap>* m_pImageList = nullptr;
    CGridCellTable m_RowData;
    CGridCellMasters m_CellMasters; // the masters of the covered cells of blocks
    mutable quint64 m_nCellsVersion = 0; // GetCellsVersion (a row written when first read keeps it)
    // Cells on demand (SetCellsOnDemand): the style of each column's cells made for the rows from
    // `first` on (the rows added by one growth of the row count), and each column's lock and
    // cover for them as the grid has set them since.
    bool m_bCellsOnDemand = false;
    struct RowsOnDemand {
        int first;
        std::vector<quint32> styles;
        std::vector<qint8> lock, covered;
    };
    std::vector<RowsOnDemand> m_arRowsOnDemand;
    // The rows from the first row on demand on that have cells made (some of them), one bit each:
    // what a pass over the made cells visits of those rows.
    mutable std::vector<quint64> m_arRowsWithCells;
    void NoteRowWithCells(int nRow) const;
    // Calls fn(row) for every row that may have made cells: every row above the rows on demand,
    // and those of them noted.
    template <typename Fn> void ForEachRowWithCells(Fn fn) const;
    // Calls fn(ids, n) for each row with made cells (see ForEachRowWithCells): the numbers of
    // its n cells.
    template <typename Fn> void ForEachRowOfMadeCells(Fn fn) const;
    mutable std::size_t m_nCellsOnDemand = 0; // cells not made yet
    // Rows waiting for their fill.
    mutable std::vector<char> m_arRowWaiting;
    mutable int m_nRowsWaiting = 0;
    RowFill m_RowFill;
    quint64 m_nFillsSet = 0; // fills set so far (SetRowsOnDemand)
    // What an image of the image list adds to a cell's width (none for -1 or one not in the list).
    int ImageWidth(int nImage) const;
    int m_MouseMode = MOUSE_NOTHING;
    QPoint m_LeftClickDownPoint, m_LastMousePoint;
    CCellID m_LeftClickDownCell, m_SelectionStartCell, m_idCurrentCell;
    qint64 m_nCellPressTick = -1; // GetCellPressTick
    unsigned m_nRowsRefilled = 0; // RowsRefilled
    int m_nTimerID = 0;
    int m_nTimerInterval = 25;
    int m_nResizeCaptureRange = 3;
    bool m_bAllowRowResize = true;
    bool m_bAllowColumnResize = true;
    int m_nRowsPerWheelNotch = 3;
    std::map<quint32, CCellID> m_SelectedCellMap;
    std::map<quint32, CCellID> m_PrevSelectedCellMap;
    CTitleTip* m_pTitleTip = nullptr;
    CCellID m_LastDragOverCell;
    QSize m_CharSize;
    int m_nPageHeight = 0;
    QSize m_LogicalPageSize, m_PaperSize;
    bool m_bAscending = true;
    int m_nSortColumn = -1;
    unsigned char m_bClicked = 0;
    int m_nLeadingCols = 0;
    std::vector<int> m_arPrintHiddenCols;
    GridPrintJob_Struct m_PrintJob;
    bool m_bPrinting = false; // the cell painters draw for the printer
    QFont m_PrintSavedFont;   // the painter's font before PrintHeader
    int m_nPrintBodyTop = 0;  // body y of the first row of the page being printed
    int m_nFrameMargins[4] = {20, 20, 20, 15}; // page frame's margins (mm): left, top, right, bottom
    double m_fPrintPointsPerUnit = 0.0;         // points on paper of a grid unit in the pass
    double m_fPrintScaleLimit = 0.0;            // the most it may be (0: no limit)
    // The logical width of a printed page (grid units) and the left margin that places the
    // table on it; a width of 0 when the device gives no room to lay a page out.
    struct PrintSpan {
        long nPageWidth = 0;
        int nMarginLeft = 0;
    };
    PrintSpan PrintPageSpan(const QPaintDevice& dev, int nMarginLeftMm, int nMarginRightMm) const;

    // Qt side.
    int m_nID = 0;
    QPointer<CInPlaceEdit> m_pInPlaceEdit;
    QBasicTimer m_SelectTimer;
    int m_nResizeLine = -1; // client position of the line shown while a divider is dragged
    mutable std::vector<long> m_arRowPos, m_arColPos;
    mutable bool m_bRowPosDirty = true, m_bColPosDirty = true;
    bool m_bInScrollAction = false;
    QSize m_LastOuterSize;       // the grid's own size at the last resize of its area (resizeEvent)
    int m_nPendingLineSteps = 0; // posted vertical line steps not yet run (ScrollToRow, wheel)

    friend class CInPlaceEdit;
};

#pragma once
// The form view of one open test: a tab of tables (detail, summary and, for the administrator,
// the modification log) beside a tab of the seven curves, with the alarm lamps, the clock and the
// pointer readout below them. The tables hold texts only: the record is the data, every edit goes
// to the record and the tables are filled again.
#include "graph/graph.h"
#include "graph/graphlink.h"
#include "record/recordtypes.h"
#include "shell/resizableformview.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class CChildFrame;
class CGridCtrl;
struct GridPasteTarget;
class CPrintSetDlg;
class CQEL_VZIVDoc;
class CTestData;
struct CPrintInfo;
struct PrintInfo_Struct;
struct Ztable_Struct;
class QPrinter;
class QDialog;
namespace platform {
class PrintJob;
class CCmdUI;
} // namespace platform
struct TableHead_Struct;
class QPainter;
class QTabBar;
class QScrollBar;
class QComboBox;
class QTimer;
class QResizeEvent;
class QDateTime;
struct GridItem_Struct;
struct SensorMsg_Struct;
class QMouseEvent;
class QEvent;
class QObject;
class QPoint;
namespace platform {
class CCmdUI;
class CMenu;
} // namespace platform
#include <functional>

class CQEL_VZIVView : public CResizableFormView, public CGraphViewLink {
    Q_OBJECT
public:
    explicit CQEL_VZIVView(CQEL_VZIVDoc* pDoc, QWidget* parent = nullptr);
    ~CQEL_VZIVView() override;

    CQEL_VZIVDoc* GetDocument() override { return m_pDocument; }

    // Creation of the two tab controls (false when one cannot be made).
    bool OnCreate();
    void OnInitialUpdate() override;
    // The curves take the axis the opened file kept (the window's view and the report run's
    // view alike), or give theirs to a file that kept none.
    void TakeFileAxis();

    // ---- tabs, gauge selector, clock ----
    void FillGaugeCombo();
    void SelectTableTab(int nIndex);
    void SelectCurveTab(int nIndex);
    static void ShowControl(QWidget* pWnd, bool bVisible);
    static bool FormatClockText(const QDateTime& time, QString& strText);
    void OnTimer(int nIDEvent);
    void DeriveLiveTables();
    void RefreshDetailLive();
    void RefreshSummaryLive();

    // ---- alarm lamps and view messages ----
    int OnTestAlarm(int nKind);
    void ResetAlarmLights();
    void SetLamp(int nKind, bool bLit);
    bool IsLampLit(int nKind) const;
    bool IsBlinking(int nKind) const { return m_nBlinking[std::clamp(nKind, -1, 9) + 1] != 0; }
    void OnGridSelRow(int nTable, int nRow);
    void OnCurveMousePos(float x, float y);
    void OnSensorStatus(SensorMsg_Struct* pMsg, int nSensor);
    void OnUserLevel();

    // ---- cell edit ----
    void OnGridEndEdit(int nRow, int nCol);
    // What a column of the detail table holds in the current layout.
    enum class DetailColumn { Control, Time, Oil, Load, Cell, Gauge, Average, None };
    DetailColumn DetailColumnKind(int nCol) const;
    // A paste into the detail table is taken only when every text fits its column.
    bool CheckDetailPaste(const std::vector<GridPasteTarget>& targets);
    QString CheckCellLength(const QString& strText);
    QString CheckCellRange(int nValue);
    QString CheckDisplacementCell(int nValue);
    QString CheckTimeCell(const QString& strText);

    // ---- row and level commands ----
    void OnEditDeleteRow();
    void OnEditDeleteLevel();
    int RecordRowOfLine(int nLine);
    void ShowGridMessage(const QString& strText);
    void AfterRowsChanged();

    // ---- column operations, row times, insertion, the Edit popup, curve picks ----
    // (the view's command map and its handlers; kept in a block of their own)
    void RefillTablesReadBack() { RefillTables(false); }
    int EditDisplacementCell(int nKind, const QString& strText, int nRow, CTestData* pRecord);
    void OnEditPlusAfter();
    void OnEditMultiplyAfter();
    void OnEditInvertDisplacement();
    void OnEditForceCalibration();
    void OnEditRegularizeTimes();
    void OnEditAddUnloadData();
    void OnUpdateAddUnloadData(platform::CCmdUI* pCmdUI);
    static QString AddTime(const QString& strTime, int nMinutes, int nSeconds);
    static QString AddMinutesToTimeOfDay(const QString& strClock, int nMinutes);
    bool InsertRowAndRetime(CTestData* pRecord, int nGridRow, int nMode, const QString& strDefaultTime,
                            Data_Struct row);
    void OnEditInsertRowBefore();
    void OnEditInsertRowAfter();
    void OnEditInsertLevelBefore();
    void OnEditInsertLevelAfter();
    void OnGridPopupMenu(QPoint ptScreen);
    // The popup's enable rules, by command id (also read by tests).
    bool IsPopupCommandEnabled(unsigned nID);
    // Runs the handler of one Edit popup command (false for an id the popup does not run).
    bool RunPopupCommand(unsigned nID);
    void OnCurveSelPoint(int nTable, int nIndex);
    void OnLButtonDown();
    void OnLButtonUp();
    // The insertion point of the row and level commands (a record row index).
    int m_nInsertAt = 0;

    // ---- the recording sheet (qel_vzivview_sheet.cpp) ----
    // A running manual-record document shows 150 empty lines, all locked, until it is generated.
    void LockManualRecordSheet();
    // After the generator has made the rows: grids sized and refilled, summary columns spread,
    // curves redrawn, then the locks of a recorded test.
    void ShowGeneratedSheet();
    // Every cell unlocked, then the interval and oil-pressure columns and the averages locked.
    void LockSheetColumns();

    // ---- log table ----
    void BuildLogTable();
    void FillLogTable();
    void SetLogColumnWidths();
    void OnShowLog();

    // ---- detail and summary tables ----
    bool BuildDetailTable();
    void RebuildDetailTable();
    // Whether RebuildDetailTable refills the tables for this document.
    bool RebuildRefills() const;
    void SetDetailColumnWidths();
    void MergeEqualCells(CGridCtrl* pGrid);
    void UnmergeEqualCells();
    void SetDetailItem(GridItem_Struct item, int nCols);
    void SetDetailHeadTexts(int nUnused = 0);
    void MergeHeadCells(int nGaugeCols);
    static void FitHeadRowHeight(CGridCtrl* pGrid);
    bool BuildSummaryTable();
    void SetSummaryHead();
    // Spreads the summary's columns over the grid's width, every head and number kept whole (the
    // table scrolls sideways when they need more than the width).
    void FitSummaryColumns();
    void RefillTables(bool bFill);

    // Column B of the current layout: the first gauge column.
    int BaseColumns() const;

    // ---- fillers of the per-row columns ----
    int SetGaugeHead(CGridCtrl* pGrid, int nRow, int nCol, GridItem_Struct& item, int nChannel);
    void FillDetailAverages(CGridCtrl* pGrid, int nRow, int nFirstCol, GridItem_Struct& item, bool bBoth);
    void FillPileTopAverages(CGridCtrl* pGrid, int nRow, int nFirstCol, GridItem_Struct& item);
    void FillRawDetailAverages(CGridCtrl* pGrid, int nRawRow, int nFirstCol, GridItem_Struct& item);
    int GaugeDecimals(bool bBoth) const;
    void FillGaugeColumns(CGridCtrl* pGrid, GridItem_Struct& item, int nColBefore, bool bBoth);
    void FillPileTopColumns(CGridCtrl* pGrid, GridItem_Struct& item, int nColBefore);
    void FillRawGaugeColumns(CGridCtrl* pGrid, GridItem_Struct& item, int nColBefore);
    void FillRawPileTopColumns(CGridCtrl* pGrid, GridItem_Struct& item, int nColBefore);

    // ---- oil pressure from load ----
    // The oil pressure of a row as the tables show it; NO_READING for a test whose file carries
    // no jack (WithoutJack): none is worked out from another test's load conversion.
    float GetRowPressure(int nRow);
    bool WithoutJack() const;
    float CalcRowPressure(int nRow);
    float CalcRowPressureForBulkEdit(int nRow);
    // Works every row's oil pressure out from its load; bToShow: only to show them (see there).
    void RecalcAllPressures(bool bToShow = false);
    float GetRawRowPressure(int nRow);
    float CalcRawRowPressure(int nRow);
    void RecalcAllRawPressures();
    // A refill's pass over the first block, row after row in order (see GetRawRowPressure).
    void BeginRawPressurePass();
    void EndRawPressurePass() { m_bRawPressurePass = false; }
    bool CanAddUnloadData();

    // ==== layout, zoom, chart modes, setup refresh and curve commands ====
    // (qel_vzivview_layout.cpp, qel_vzivview_curves.cpp)
    // Names of the seven curve slots in the test's terms, each ending with g_strCurve.
    void GetCurveNames(std::string names[7]) const;
    void OnSize(int nType, int cx, int cy);
    void ArrangeControls();
    void LayoutTablesAndCurves();
    void OnActivateView();
    void OnHScroll(int nSBCode, int nPos, QScrollBar* pScrollBar);
    void OnVScroll(int nSBCode, int nPos, QScrollBar* pScrollBar);
    void OnTestSetupChanged() override;
    void OnChartSwitch();
    void OnUpdateChartSwitch(platform::CCmdUI* pCmdUI);
    void OnChartQs();
    void OnChartSlgQ();
    void OnChartSlgt();
    void OnChartBestView();
    void OnChartCanonicalView();
    void OnAuxCurve();
    void OnUpdateAuxCurve(platform::CCmdUI* pCmdUI);
    void OnEditCurveTranslation();
    void OnEquivalentLoadMethod();
    void OnUpdateEquivalentLoadMethod(platform::CCmdUI* pCmdUI);
    void RebaseGauges(const float fOld[16], const float fNew[16]);
    float GetMaxSettlement(CTestData* pRecord);
    void AutoScaleCurves(CTestData* pRecord) override;
    // Spinner notifications (delta +1 up, -1 down); the notification result.
    int OnDeltaposVertZoom(int nDelta);
    int OnDeltaposHorzZoom(int nDelta);
    void OnSetCoordinateSize() override;
    void OnUpdateSetCoordinateSize(platform::CCmdUI* pCmdUI);
    void OnSelchangeGauge();
    void RefreshCurves(bool bSetData);
    void ResizeTables(int nRowChange, int nLevels);
    void OnUpdateChartQs(platform::CCmdUI* pCmdUI);
    void OnUpdateChartSlgQ(platform::CCmdUI* pCmdUI);
    void OnUpdateChartSlgt(platform::CCmdUI* pCmdUI);
    void OnUpdatePrintQs(platform::CCmdUI* pCmdUI);
    void OnUpdatePrintSlgQ(platform::CCmdUI* pCmdUI);
    void OnUpdatePrintSlgt(platform::CCmdUI* pCmdUI);
    void OnUpdateOutputLog(platform::CCmdUI* pCmdUI);
    // Symbol of chart item 0 (Q-s), 1 (s-lgQ) or 2 (s-lgt) in the test's terms; empty when none.
    std::string CurveCommandSymbol(int nItem) const;
    QScrollBar* m_sbZoom = nullptr;
    QScrollBar* m_sbOffset = nullptr;
    QComboBox* m_comboGauge = nullptr;
    QWidget* m_spinVertZoom = nullptr; // 1248
    QWidget* m_spinHorzZoom = nullptr; // 1247
    int m_nTabCountOverride = -1;      // curve tab count the curves see while naming slots
    void InitLayoutControls();
    QList<QWidget*> CurveSideControls();
    void PlaceTabControl(QTabBar* pTab, const QRect& rc);
    void LayoutTablesOnly(bool bExpandDetail);
    void LayoutSplit();
    void ShowOffsetBarByZoom();
    void ShowChart(int nIndex);
    void SlotCurveNames(std::string names[7]);
    int ZoomCurveIndex() const;
    // What the curve edits ask of the view's flag, curves and grids.
    void SetReversed(bool bReversed) override { m_bReversed = bReversed ? 1 : 0; }
    void RescaleAllCurves() override;
    int GetDetailRowCount() const override;
    void SetDetailRowCount(int nRows) override;
    void SetSummaryRowCount(int nRows) override;
    DECLARE_COMMAND_MAP()

public:
    // ==== end of the layout block ====

    // ---- the curve link ----
    bool IsReversed() const override { return m_bReversed != 0; }
    int GetTestMethod() const override { return m_nTestMethod; }
    bool IsEquivalentLoadMethod() const override { return m_bEquivalentByDisplacement != 0; }
    int GetCurveTabCount() const override;
    int GetViewTestType() const override { return m_nTestType; }
    void RefillTables(CTestData* /*pRecord*/) override { RefillTables(true); }
    void RepaintGrids() override;

    // ---- members ----
    // The detail table's rows of an analysed test are written when first needed (the rows a
    // table shows); false writes every row at each refill.
    bool m_bDetailOnDemand = true;
    // The same for the summary's lines (one per level) of a test that is not cyclic.
    bool m_bSummaryOnDemand = true;
    // Blocks of equal control loads merged as the detail rows are written (EqualLoadBlocks).
    struct LoadBlocks;
    int m_nLiveRowCount = 0;
    // Whether the detail table of a running test keeps its newest line in view as readings
    // arrive, and the table's scroll position as the live refresh left it: a position that
    // differs at the next refresh was chosen by the operator.
    bool m_bLiveFollow = true;
    int m_nLiveScrollPos = 0;
    // The working record's change number when the live refresh last derived its tables.
    uint64_t m_nLiveTablesChange = 0;
    int m_nManualPressureState = 0;
    QTabBar* m_tabTables = nullptr;
    uint8_t m_bLinearConversion = 0;
    QTabBar* m_tabCurves = nullptr;
    bool m_bTableShown[3] = {};
    bool m_bCurveShown[7] = {};
    uint8_t m_bLiveRefreshed = 0;
    uint8_t m_bLogTabAdding = 0;
    uint8_t m_bAuxCurves = 0;
    uint8_t m_bTablesOnly = 0;
    int m_nGaugeCols = 0;
    QRect m_rcTableTab;
    QRect m_rcCurveTab;
    CGraph* m_Graph[7] = {};
    CGridCtrl* m_pGridDetail = nullptr;
    CGridCtrl* m_pGridSummary = nullptr;
    CGridCtrl* m_pGridLog = nullptr;
    CGridCtrl* m_pGridRecord = nullptr;
    CGridCtrl* m_pGridEquivalent = nullptr;
    CPrintSetDlg* m_pPrintSet = nullptr;
    int m_nTableMode = 0;
    float m_fRowPressure = 0.0f;
    uint8_t m_bUnloadAdded = 0;
    float m_fAppliedLoadFactor = 0.0f;
    uint8_t m_bReversed = 0;
    int m_nTestType = 0;
    int m_nTestMethod = 0;
    int m_nStandard = 0;
    int m_nPileTopChannels = 0;
    uint8_t m_bEquivalentByDisplacement = 0;
    int m_nLoadCellCols = 0;
    uint8_t m_bButtonHeld = 0;
    int m_nHeldTicks = 0;
    uint8_t m_bFullTimes = 0;
    QTimer* m_pTimers[3] = {};

    // ---- printing: print heads and initial information (qel_vzivview_head.cpp) ----
    // Lays the items of a head out into the document's print-head rows (a long item takes an
    // output row of its own).
    void SetupPrintHead(TableHead_Struct head);
    // Rebuilds the 23 items of initial information of the document and keeps the report title
    // in step with the test type.
    void BuildInitialInfo();
    // Rebuilds the initial information and refreshes the print-head values of matching keys.
    void FillCustomHeadValues() override;
    void DrawHeadItems(QPainter& dc, const QRect& rcHead, int nLayout) override;
    void DrawHeadFrame(QPainter& dc, const QRect& rcHead, int nLayout) override;
    float GetPrintLeftMargin() const override { return m_fPrintLeftMargin; }
    double PrintHeadPoints() const override { return m_fPrintHeadPoints; }
    // Print fonts: 1 title, 2 body, 3 the user's head font (in a print job at the job's head size,
    // m_fPrintHeadPoints, on the page laid out at m_fPrintUnitPoints).
    QFont CreatePrintFont(int nKind);
    // Height of one row of a table page's head: room for a line of the head font.
    int HeadRowHeight();
    void PrintTableTitle(CPrintInfo* pInfo, QPainter& dc);
    void DrawTableTitle(CPrintInfo* pInfo, QPainter& dc);
    // Where DrawHeadItems puts each item text.
    struct HeadItemPlace {
        int x = 0;
        int y = 0;
        QString strText;
        int right = 0; // where the room of the item ends: the next item of its row, or the band's end
    };
    std::vector<HeadItemPlace> HeadItemPlaces(const QRect& rcHead, int nLayout) const;
    // Number of print-head rows that hold items.
    int PrintHeadRowCount() const;
    // An item of a table page's head block, laid out over its table's width: its line (from the
    // block's first), how many lines it takes, its slot and the number of slots of its line.
    struct TableHeadItem {
        QString strText;
        int nLine = 0;
        int nLines = 1;
        int nSlot = 0;
        int nSlots = 1;
    };
    // The head block's items over a table nWidth wide, all in one font: a row of the head whose
    // items do not fit their thirds (halves) is spread over more lines, and an item wider than the
    // whole width breaks onto lines of its own. *pLines: the lines of the block.
    std::vector<TableHeadItem> LayTableHead(const QFont& font, int nWidth, int* pLines) const;
    // How far a head block's items stand right of the rule before them.
    static int TableHeadInset(const QFont& font);
    // The height of one line of a table's head block in the font measured by fm.
    static int TableHeadLineHeight(const QFontMetrics& fm);
    // Draws the head block laid out by LayTableHead in the band (and its rules when bFrame).
    void DrawTableHead(QPainter& dc, const QRect& rcBand, bool bFrame);
    // The title line above a table page's head, for the page's drawing rectangle.
    QRect TitleRect(const QRect& rcPage) const;
    // How far the title, the head and the table of a table's first page are moved down for a
    // head of nRows rows: the title of a head of up to three rows stands in the top margin below
    // the page header; a taller head would run up over the page header and off the paper, so
    // it pushes the table down instead (the table's first page keeps room for it).
    static int HeadDrop(int nRows, int nRowHeight = 20);
    // Height of a grid's text, in its units (what a head over that table is measured against).
    static int PrintTextPixels(const CGridCtrl* pGrid);
    // Fits a printed table's columns to their texts.
    static void FitPrintColumnWidths(CGridCtrl* pGrid);
    // The custom head printed over the table of grid kind nKind (0 detail, 1 summary, 3 record,
    // 4 equivalent), or null when that table prints none.
    TableHead_Struct* PrintedTableHead(int nKind);

    // ---- printing: print jobs (qel_vzivview_print.cpp) ----
    // The page plan of one job: table pages, curve pages and the first page of each curve slot
    // (0: not printed).
    struct PrintPlan {
        int D = 0, R = 0, E = 0, S = 0; // detail, raw, equivalent and summary pages
        int C = 0;                      // curve pages
        bool bTimePage = false;         // the three time curves share the page after them
        int nFirst[7] = {};
        // The time page's s-t pane when the s-t slot prints its equivalent curve among all curves
        // (four curve tabs, layout 3): that slot prints again there, its s-t curve from the record.
        int nTimeSt = 0;
        int T() const { return D + R + E + S; }
        int Total() const { return T() + C + (bTimePage ? 1 : 0); }
    };
    // Curve placement for table pages D, R, E, S and the settings' curve choices and layout;
    // bEquivalentCurve: the equivalent Q-s curve prints (layout 3 only).
    static PrintPlan PlanPrintPages(int D, int R, int E, int S, const PrintInfo_Struct& info,
                                    bool bEquivalentCurve);
    // False: nothing is printed (the print choices are then as they were).
    bool OnPreparePrinting();
    void OnBeginPrinting(QPrinter& printer, CPrintInfo& info);
    void OnPrint(QPainter& dc, CPrintInfo& info);
    // Runs `print` for the time page's s-t pane of the s-t slot that prints the equivalent curve.
    void PrintTimeStPane(CGraph& g, const std::function<void()>& print);
    void OnEndPrinting();
    // After the job's last pass: the print-only grids are released, the choices restored.
    void EndPrintJob();
    enum PrintTarget { kPrintWithDialog = 0, kPrintDirect = 1, kPrintPreview = 2, kPrintPdf = 3 };
    // Runs one job; kPrintPdf writes strPdf. False when nothing was printed.
    bool RunPrintJob(int nTarget, const QString& strPdf = QString());
    void OnFilePrint();        // 57607
    void OnFilePrintDirect();  // 57608
    void OnFilePrintPreview(); // 57609
    bool DoFilePrint();
    void OnPrintQs();           // 32841
    void OnPrintSlgQ();         // 32842
    void OnPrintSlgt();         // 32843
    void OnPrintSummaryTable(); // 32844
    void OnPrintDetailTable();  // 32845
    // The print commands answer before the class's own command map.
    bool OnCmdMsg(unsigned nID, platform::CCmdUI* pCmdUI) override;
    bool HasCommandHandler(unsigned nID) const override;
    // The preview window of a job: the pages and a tool bar of relabelled actions.
    QDialog* CreatePreviewWindow(platform::PrintJob& job);
    PrintInfo_Struct* PrintSettings() const;
    // Notes of the data rows of a printed table: the run events logged for each row.
    std::vector<QString> RowNotes(int nRows) const;
    // Rebound footer values of one level summary: maximum, rebound (mm) and ratio (%).
    struct Rebound {
        double fMax = 0, fRebound = 0, fRatio = 0;
    };
    static Rebound ComputeRebound(const std::vector<Ztable_Struct>& table);
    int AddReboundFooter();
    void AddNotesColumn(CGridCtrl* pGrid, bool bFill, const QString& strHead, int nFirstRow);

    // ---- printing: print-only tables (qel_vzivview_printtables.cpp) ----
    void BuildRecordTable();
    void BuildEquivalentTable();
    void FillSummarySettlements(CGridCtrl* pGrid, GridItem_Struct item, int nLevel, int nCol, int* pCol,
                                int nBase, bool bBoth);
    void FillPileTopSettlements(CGridCtrl* pGrid, GridItem_Struct item, int nLevel, int nCol, int* pCol,
                                int nBase);

    // ---- printing: members ----
    PrintPlan m_PrintPlan;
    bool m_bPrintEquivalent = false; // the equivalent table prints in this job
    PrintInfo_Struct m_SavedChoices; // the print choices as they were before a job changed some
    bool m_bSavedChoices = false;    // m_SavedChoices holds a job's values
    int m_nNotesCols[2] = {-1, -1};  // notes column added to the detail and raw grids, -1 none
    int m_nFooterRows = 0;           // rebound footer rows added to the summary grid
    // The screen widths of the detail and summary grids' columns while a pass prints them at
    // the widths of their texts; empty outside a pass.
    std::vector<int> m_vScreenColumnWidths[2];
    bool m_bCurvesPrepared = false;  // the curves of this pass are set up for the printer
    bool m_bMenusHidden = false;     // the main frame's menus are hidden for the job
    int m_nPrintTableKind = 0;       // head being drawn: 0 summary, 1 detail, 2 curves, 3 raw, 4 equivalent
    int m_nRecordPages = 0;          // first page count of the raw-data table
    int m_nEquivalentPages = 0;      // first page count of the equivalent table
    bool m_bPagesKnown = false;      // a page has been printed in the view's life
    QFont m_PrintFont;
    // The size (points on paper) that the head blocks of the print job running are set in, on
    // every table and curve page alike: the head size of the settings; no table of the job prints
    // its numbers larger. 0 outside a job.
    double m_fPrintHeadPoints = 0.0;
    double m_fPrintUnitPoints = 0.0; // points on paper of a unit of the table page laid out (0: none)
    int m_nHeadRowHeight = 20;       // row height of the head being printed
    int m_nHeadLines = -1;           // lines of the table head being printed (-1: its layout's rows)
    int m_nHeadWidth = 0;            // the printed table's width, for its head block (0: the page's)
    float m_fPrintLeftMargin = 25.0f; // applied left margin (mm) copied when printing starts

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layout {
        int B = 0;          // first gauge column
        int G = 0;          // gauge columns
        int P = 0;          // upward channels
        int D = 0;          // downward channels
        int T = 0;          // pile-top channels shown
        bool bBoth = false; // two channel groups
        bool bCyclic = false;
        int nCols = 0;
    };
    Layout ComputeLayout() const;
    bool IsSelfBalanced() const;
    float LoadDivisor() const;
    int LoadDecimals() const;
    void ComputeReversed(bool bClearToo);
    void FillSummaryRows();
    // RefillTables for the rows of a long analysed test: leaves the detail table's rows to be
    // written when first needed, each as the refill writes it. False (nothing done) where the
    // refill writes them at once: a running or hand-recorded test, a cyclic one, a record whose
    // tables do not cover every row.
    bool FillDetailRowsOnDemand(int nRaw, int n);
    // The rows of the detail table written at once: those of the first data block, then the test
    // rows (n of them, those not hidden).
    void FillDetailRows(int nRaw, int n, const std::vector<char>& hidden);
    // MergeEqualCells for rows left to be written when first needed: the blocks of equal control
    // loads (by the texts the rows show) found now, each merged when a row of it is first written.
    // rawLoads, testLoads: the control loads of the rows of the first block and of the test.
    std::shared_ptr<LoadBlocks> EqualLoadBlocks(const std::vector<float>& rawLoads,
                                                const std::vector<float>& testLoads) const;
    // The load blocks of the detail rows still to be written (EqualLoadBlocks), held here alone:
    // dropped, and so merged no more, when the table's merges are undone.
    std::shared_ptr<LoadBlocks> m_pLoadBlocks;
    // The widths of the summary's texts, cell by cell (-1: no cell), measured while its texts and
    // their looks stay as they were (FitSummaryColumns), and what a fit takes of them: each
    // column's widest text, the widest of its shown cells that stand in it alone, and the texts
    // over several columns.
    // A cell without a text counts as no cell.
    struct SummaryTextWidths {
        bool valid = false;
        quint64 version = 0;
        int rows = 0, cols = 0;
        std::vector<int> cell;
        std::vector<int> widest, alone;
        std::vector<char> hasAlone;
        struct Block {
            int first, last, text;
        };
        std::vector<Block> blocks;
    };
    SummaryTextWidths m_SummaryWidths;
    // What the summary's rows were last written from (FillSummaryRows), and the grid's cells
    // version right after.
    struct SummarySource {
        bool cyclic = false, both = false;
        float A = 1.0f, gauge = 0.0f;
        int Dd = 0, dec = 0, columns = 0;
        std::vector<Ztable_Struct> z, zB;
        std::vector<CZtable_Struct> cz, czB;
        bool operator==(const SummarySource& o) const;
    };
    SummarySource m_SummarySource;
    // The lines of a summary that is not cyclic, written into the rows when they are first
    // needed and measured from here before that (FillSummaryRows, MeasureSummaryTexts).
    struct SummaryLines;
    std::shared_ptr<const SummaryLines> m_pSummaryLines;
    bool m_bSummaryWritten = false;
    quint64 m_nSummaryWrittenVersion = 0;
    const SummaryTextWidths& MeasureSummaryTexts();
    void ReadBack();
    void ApplyMeasuredFactor(CTestData& rec, int nRow, bool bRaw);
    bool IsPressureColumnFlat(const RowVector& rows) const;
    float RatedPressure(float fLoad, bool bClamp) const;
    float EquationPressure(float fLoad) const;
    void FixJackCount();

    CQEL_VZIVDoc* m_pDocument = nullptr;
    QWidget* m_pClock = nullptr;
    // During one pass over a block of the table the flatness of its stored pressures is known
    // once, and once its pressures have been worked out again they are those of its loads.
    bool m_bPressurePass = false;
    bool m_bPressureFlat = false;
    bool m_bPressuresCurrent = false;
    bool m_bRawPressurePass = false;
    bool m_bRawPressureFlat = false;
    bool m_bRawPressuresCurrent = false;
    // While the test opens, the setup refresh leaves the fill to the detail rebuild that follows.
    bool m_bFillOnRebuild = false;
    char m_nBlinking[11] = {}; // blinks running per alarm kind (-1..9)
};

namespace view {
// Installs the view into the document template (view creation, command target, rebuilds and
// curve style updates).
void InstallIntoProgram();
// The form 130 the view is built on (registered once).
void RegisterTemplates();
// Installs what the recording-sheet generator asks of the view (part of InstallIntoProgram).
void InstallSheetHooks();
// The view the program's document template shows `doc` in; none for a document it does not hold.
CQEL_VZIVView* ViewOfDocument(const CQEL_VZIVDoc& doc);

// What an edit needs of the document's undo history (installed with the history).
struct EditHooks {
    std::function<int(CQEL_VZIVDoc&, int nKind)> saveUndo;
};
EditHooks& GetEditHooks();

// The alarm sound: first-level frequency (Hz) and duration (ms), mode 0 mute, 1 voice, 2 beep.
struct AlarmSound {
    int nFrequency = 1000;
    int nDuration = 1000;
    int nMode = 2;
};
AlarmSound GetAlarmSound();
// The initial information of a document (the view's BuildInitialInfo without a view): the 23
// items and the report title of the print settings `pSet` (none: the main frame's).
void BuildInitialInfoFor(CQEL_VZIVDoc* pDoc, class CPrintSetDlg* pSet);
// Installs the document's head hook (initial information built by the view).
void InstallPrintHooks();
// How a print job meets the user; empty members take the Qt dialogs (tests answer here).
struct PrintRunners {
    // The print dialog for the job's printer: true on OK.
    std::function<bool(QPrinter& printer, int nMaxPage)> printDialog;
    // Shows the preview window until it is closed.
    std::function<void(QDialog& window)> showPreview;
    // Sets the printer up before a job (the output file of a test, for example).
    std::function<void(QPrinter& printer)> setupPrinter;
};
PrintRunners& GetPrintRunners();
// The size of the print-preview window on a screen with `room` for a window (its free area less
// the window's frame): 900 x 1000, smaller in either direction where the screen has less, so
// that the whole window, its last page lines and scroll bars included, stays on the screen.
QSize PreviewWindowSize(const QSize& room);
// Where the settings come from (the main frame's alarm-sound dialog); defaults until one is set.
void SetAlarmSoundSource(std::function<AlarmSound()> source);
// Plays a tone without blocking; tests install a recorder. Without one the alarm is silent.
void SetBeeper(std::function<void(int frequency, int ms)> beeper);
// The program's alarm: the tone of the main frame's alarm-sound settings, played on a thread of
// its own so that a blinking lamp never waits for the sound card.
void InstallAlarmSound();
// The view's edits record their snapshots in the document's undo history.
void InstallEditUndo();
// The curves take their style and page numbering from the main frame's print settings.
void InstallCurveStyle();

// The right-click Edit popup shows its menu here (tests answer with the chosen command id).
struct PopupHooks {
    std::function<unsigned(platform::CMenu& menu, QPoint ptScreen)> track;
};
PopupHooks& GetPopupHooks();
} // namespace view

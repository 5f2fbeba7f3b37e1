#pragma once
// The curve control: one curve slot of one test (Q-s, s-lgQ, s-lgt, s-t, Q-t, lgQ-lgs,
// equivalent Q-s). It builds the point series from the bound test record, scales its axes,
// paints background, title band, the slot's renderer and the readout of a picked point, writes
// the report pictures and the user's bitmap, prints curve pages and lets the operator drag a
// point. The view, the document, the exports and the renderers use its members directly.
//
// All drawing goes through QPainter: the screen chart is composed in a QImage that the paint
// event shows; pictures (bitmap, metafile) and printers share the same code.
#include "graph/graph_frame.h"
#include "graph/graph_labels.h"
#include "graph/graph_reduce.h"
#include "graph/graphlink.h"
#include "platform/ui/menu.h"
#include "platform/ui/pageframe.h"
#include "print/base/printinfo_struct.h"
#include "record/recordtypes.h"
#include "record/testdata.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QStaticText>
#include <QTransform>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CQEL_VZIVDoc;
class CTestData;
class QPainter;
class QPaintDevice;
struct CPrintInfo;

// Curve slots: the control identifiers of the seven curve panes of a view.
enum CurveSlot {
    IDC_CURVE_QS = 1162,
    IDC_CURVE_SLGQ = 1163,
    IDC_CURVE_SLGT = 1164,
    IDC_CURVE_ST = 1165,
    IDC_CURVE_QT = 1166,
    IDC_CURVE_LGQLGS = 1167,
    IDC_CURVE_EQUIVALENT = 1168,
};

// The time of a reading past the last entry of the reading-time table (more than 500 readings in
// one level): it has no nominal minute and is not drawn.
constexpr float kNoReadingMinute = -999999.0f;

// A rectangle by its four edges (right and bottom exclusive), as the layout arithmetic uses it.
struct GraphRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    bool operator==(const GraphRect&) const = default;
};

// Header, footer, page-number and margin settings of a curve print job; the margins are in
// millimetres until PreparePrinting converts them to logical units.
struct GraphPrintSet_Struct {
    bool m_bHeader = false;
    std::string m_strHeader;
    int m_nHeaderAlign = 0; // 0 left, 1 centre, 2 right
    int m_nHeaderSize = 0;  // index 0..15 of the font size table
    bool m_bFooter = false;
    std::string m_strFooter;
    int m_nFooterAlign = 0;
    int m_nFooterSize = 0;
    bool m_bPageNumber = false;
    int m_nPageNumberStyle = 0;
    int m_nPageNumberAlign = 0;
    int m_nMarginLeft = 0;
    int m_nMarginTop = 0;
    int m_nMarginRight = 0;
    int m_nMarginBottom = 0;
};

// Text alignment flags of an alignment choice: 1 centre, 2 right, anything else left.
int AlignToDrawText(int nAlign);
// Header, footer and page-number font size of a size index (0..15; others use 8).
int GraphPrintFontSize(int index);

// The readout values under the mouse, sent to the view after every move.
class CGraphSignals : public QObject {
    Q_OBJECT
signals:
    void curveMousePos(float fX, float fY);
    // A picked point: select kind (0 the reading's detail row, 1 the level's summary row) and
    // the point's index. Emitted from the event loop after the pick (posted).
    void curveSelPoint(int nKind, int nIndex);
};

// What the axes are scaled from in a series' points (see AutoScale):
// - largestMinute: the first minute of the largest size (a reading past the reading-time table has
//   none, taken as 0; a NaN first minute stays, a later NaN is passed over);
// - absMax, absMin: the largest and least |y| of the usable points (y finite and, with
//   skipNoReading, not NO_READING), -inf and +inf when there are none;
// - low: the least y of the usable points that have a minute, +inf when there are none;
// - largest, at: the largest |minute| and the first point that has it (-1: none).
struct GraphPointScan {
    float largestMinute = 0.0f;
    float absMax = -std::numeric_limits<float>::infinity();
    float absMin = std::numeric_limits<float>::infinity();
    float low = std::numeric_limits<float>::infinity();
    float largest = -1.0f;
    std::size_t at = 0;
};

class CGraph : public QWidget {
public:
    struct Mark_Struct {
        float fLoad = 0.0f;
        float fDisp = 0.0f;
        std::string strText;
    };

    // nCtrlId: the slot identifier of the pane (1162..1168), 0 for an off-screen curve that is
    // given its slot with SetGraphIndex.
    explicit CGraph(int nCtrlId = 0, QWidget* parent = nullptr);
    ~CGraph() override;

    int GetDlgCtrlID() const { return m_nCtrlId; }
    void SetViewLink(CGraphViewLink* pView) { m_pView = pView; }
    CGraphViewLink* GetViewLink() const;
    CQEL_VZIVDoc* GetDocument() const;
    // Slot drawn: m_nGraphIndex + 1161 when it is set, else the control identifier.
    int GetSlot() const;

    // ---- Data model ----
    void SetData(CTestData* pRecord);
    // The second group's point of every level (the level's load, the group's cumulative
    // displacement) from the record's summary tables: made when the record is bound and again
    // whenever the series are built from a changed record, so the second group's line follows
    // every edit as the first group's does.
    static void FillGroup2LevelDots(CTestData& r);
    void Refresh();
    void FillBackground(QPainter& dc);
    void BuildSeries(CTestData* pRecord);
    // BuildSeries unless the series were built from the same state of the record and the same
    // settings already (a repaint of an unchanged record builds nothing). SetData and every
    // direct BuildSeries call start afresh.
    void UpdateSeries(CTestData* pRecord);
    bool AutoScale();
    // Axes that are not scaled again (set by hand, zoomed or restored by an undo) still give the
    // drawing its settlement scale: the span follows their maximum and minimum.
    void KeepAxisSpan();
    // A load of the data beyond the load axis of a curve that is not scaled again (a running test
    // loaded past an axis set by hand): the axes are scaled again at the next paint.
    bool LoadsBeyondAxis() const;
    // The series and the scales from the record, as a paint takes them, without drawing.
    // Returns whether the record has rows.
    bool PrepareSeries();

    // ---- Painting ----
    void OnPaint();
    const QImage& GetScreenImage() const { return m_image; }
    bool DrawGraph(QPainter& dc);
    bool DrawGraphToDC(QPainter& dc, int left, int top, int right, int bottom, int reserved);
    void DrawReadout(QPainter& dc);
    // Position and the two lines of the picked point's readout; false when it has none.
    bool GetReadout(int* pX, int* pY, std::string* pFirst, std::string* pSecond) const;
    // The same for the point at `nIndex` of the picked point's series (its place only where the
    // lines are not asked for: null).
    bool GetReadoutAt(int nIndex, int* pX, int* pY, std::string* pFirst, std::string* pSecond) const;
    void DrawReadoutMarker(QPainter& dc, int x, int y, std::string strFirst, std::string strSecond);
    void UpdateStyle();
    void SetGraphIndex(int n) { m_nGraphIndex = n; }
    bool SelectStylePen(QPainter& dc, int nKind);
    bool SelectStyleFont(QPainter& dc, int nKind, int reserved = 0);
    bool SelectStyleBrush(QPainter& dc, int bNoFill);
    int GetMarkerRadius() const;
    void GetDpiScale(float* sx, float* sy, QPaintDevice* dc) const;
    // Test hook: a display scale other than 1 for every device.
    static void SetDpiScaleOverride(float sx, float sy);
    // Test hook: false draws every segment and marker of the reading series in reading order,
    // without the reduction per pixel column (the picture the reduction must give).
    static void SetPathReduction(bool bOn);
    // Test hook: false paints every screen chart whole, without the kept frame.
    static void SetFrameKept(bool bOn);

    // The renderers of the seven slots.
    void DrawQsCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* pParent, bool bBoth, bool bDBJ, GraphRect rc);
    void DrawSlgQCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* pParent, bool bBoth, bool bDBJ,
                       GraphRect rc);
    void DrawSlgtCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* pParent, bool bBoth, bool bDBJ,
                       GraphRect rc);
    void DrawStCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* pParent, bool bBoth, bool bDBJ, GraphRect rc);
    void DrawQtCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* pParent, bool bBoth, bool bDBJ, GraphRect rc);
    void DrawLgQlgsCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* pParent, bool bBoth, bool bDBJ,
                         GraphRect rc);
    void DrawEquivalentQsCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, QWidget* pParent, bool bBoth, bool bDBJ,
                               GraphRect rc);

    // ---- The renderers' frame: scale lengths (returns the y tick step, k = 2 for the two-sided
    // layout) and the value-to-pixel mappings that drawing and picking share ----
    // The x axis's length in a plot of that width: a share of it, in whole divisions.
    int XAxisLength(int width) const;
    int SetupScales(const GraphRect& rc, int k);
    int MapLoadX(const GraphRect& rc, float fLoad) const;
    int MapDispY(const GraphRect& rc, float fDisp, bool bUpward) const;
    // MapDispY with the scale, the direction and the view read once, for the many points of a
    // series: the same pixel for every value.
    struct DispYMapping {
        float yMin, ySpan;
        int axisLenY, direction, mid, base;
        bool upward;
        int operator()(float fDisp) const;
    };
    DispYMapping DispYMappingOf(const GraphRect& rc, bool bUpward) const;

    // ---- Mappings of the logarithmic and time axes, shared by the renderers and the picking
    // scan so that a point is picked where it is drawn ----
    // Logarithmic load axis starting at 1: never left of the axis (loads of 1 and below sit on it).
    int MapLogLoadX(const GraphRect& rc, float fLoad) const;
    // Linear time axis (minutes, no load divisor).
    int MapTimeX(const GraphRect& rc, float fMinutes) const;
    // Logarithmic time axis from 10^m_fLgXMin; never left of the axis.
    int MapLogTimeX(const GraphRect& rc, float fMinutes) const;
    // Whole displacement decades of the lgQ-lgs chart, from 10^m_nLgYLow to the top (at least
    // one above 1 mm), and the logarithmic displacement mapping on exactly those decades.
    int LogDispDecades() const;
    int MapLogDispY(const GraphRect& rc, float fDisp, bool bUpward) const;
    // Whether a level point has a place on the lgQ-lgs chart: a positive load and a displacement
    // whose size reaches the lowest decade (a zero has none on logarithmic axes).
    bool OnLogAxes(float fLoad, float fDisp) const;
    // The power of ten the displacement axis starts at for the given series: that of the
    // smallest displacement drawn, 1 mm when none is smaller, 0.01 mm at the lowest.
    int LowestLogDispDecade(const std::vector<Dot_Struct>& first, const std::vector<Dot_Struct>* second) const;
    // The ratio axis of the horizontal H-dY0/dH chart (from the bottom edge).
    int MapRatioY(const GraphRect& rc, float fRatio) const;

    // ---- Axes, grid, marks, markers and arrows of the renderers ----
    void DrawLoadAxis(QPainter& dc, GraphRect rc);
    bool DrawGridLines(QPainter& dc, GraphRect rc);
    // Ticks and labels of a logarithmic (or value-labelled) horizontal axis by the coordinate mode.
    void DrawLogAxis(QPainter& dc, GraphRect rc);
    void DrawEquivalentLoadTicks(QPainter& dc, GraphRect rc);
    void DrawMarks(QPainter& dc, GraphRect rc, bool bBoth);
    void DrawPointMarker(QPainter& dc, const QPen& pen, int x, int y);
    void DrawArrow(QPainter& dc, int nKind, int x, int y);

    // ---- Names ----
    void GetCurveNames(std::string* p1, std::string* p2, std::string* p3, std::string* p4, std::string* p5,
                       std::string* p6, std::string* p7) const;
    std::string GetAxisTitles(int nSlot, bool bBoth, CQEL_VZIVDoc* pDoc) const;
    void AutoScaleViewCurves(CTestData* pRecord);

    // ---- Pictures ----
    // Writes the image as a bitmap file (to m_strSavePath while m_bUserSave is set, else the
    // slot's report picture). 1 when written, 0 when the file cannot be created.
    int WriteBmp(const QImage& bitmap);
    // The report picture file name of this slot for the format (true: metafile).
    std::string ReportPicturePath(bool bEmf) const;
    // Report picture size W' x H' of this slot.
    QSize ReportPictureSize() const;

    // ---- Report pictures into a file the export chose (its private picture folder) ----
    // Paints this curve's report picture into strFile: a metafile when bEmf is set, else PNG at
    // the reference resolution. Its scale labels are drawn no larger than nMaxFontPixels (0: as
    // large as the picture's own room allows), so that the pictures side by side in one report
    // section read in one size. False when nothing was written.
    bool SaveReportPicture(const std::string& strFile, bool bEmf, int nMaxFontPixels = 0);
    // The size in pixels of the scale font this curve's report picture in the format draws its
    // labels with, on its own: the style's, or smaller in a picture too small for them. Nothing
    // is written. 0 when the picture has no chart.
    int ReportPictureFontPixels(bool bEmf);

    // ---- Printing ----
    void SetPrintSet(const GraphPrintSet_Struct& set) { m_PrintSet = set; }
    void SetFirstPage(int nPage) { m_nFirstPage = nPage; }
    // dc paints on the printer (or a page image); its device gives the printer metrics.
    void PreparePrinting(QPainter* dc, CPrintInfo* pInfo);
    // Sets the page's origin for this curve and, when bDrawFrame, draws the page's header text and
    // rule. True when the page being printed is one of this curve's pages.
    bool PrintPageHeader(QPainter* dc, CPrintInfo* pInfo, bool bDrawFrame = true);
    void PrintPageFooter(QPainter* dc, CPrintInfo* pInfo);
    // The page frame of a curve page (the job's largest one for no page).
    platform::PageFrame PrintFrame(const CPrintInfo* pInfo) const;
    // The page number text of the job page, empty when the page gets none.
    std::string GetPageNumberText(const CPrintInfo& info) const;
    void PrintCurvePage(QPainter* dc, CPrintInfo* pInfo, int reserved, bool bQs, bool bSlgQ, bool bSlgt,
                        int nPenStyle = 0, int nPenWidth = 1, QColor crPen = Qt::black);
    void PrintLoadTable(QPainter* dc, CPrintInfo* pInfo);
    // The height of a row of the curve page's head in the page's units: in a print job a line of
    // the job's head size with the leading the table pages give it, 20 units at the least.
    int PrintedHeadRowHeight(const QPainter* dc) const;
    // The width a printed curve page is laid out for: the control's, but at least the width the
    // report mode uses, so that the page's fixed titles and tables keep their room in a small
    // window.
    int PrintedWidth() const;
    bool PrintCurve(QPainter* dc, int nPenStyle = 0, int nPenWidth = 1, QColor crPen = Qt::black,
                    int reserved = 0);

    // ---- Mouse ----
    void OnMouseMove(unsigned nFlags, QPoint point);

    // ---- Picking, buttons, the context menu and the curve commands ----
    // Tests the point at (px, py) against the press (x, y); on a hit records the data undo,
    // picks the point and posts curveSelPoint(nSelKind, nIndex).
    bool HitTestPoint(CQEL_VZIVDoc* pDoc, int nIndex, int x, int y, int px, int py, int nSelKind,
                      bool bSecond);
    void OnLButtonDown(unsigned nFlags, QPoint point);
    void OnLButtonUp(unsigned nFlags, QPoint point);
    void OnLButtonDblClk(unsigned nFlags, QPoint point);
    // Builds the slot's context menu and pops it up at the cursor; the chosen command runs here.
    void OnRButtonDown(unsigned nFlags, QPoint point);
    // The slot's context menu with its items greyed as the state asks and the picture item
    // appended; an invalid menu when the slot has none. pOwner owns the menu's widgets.
    platform::CMenu BuildContextMenu(QWidget* pOwner);
    // Runs one of the curve's commands; false for an id that is not one.
    bool OnCommand(unsigned nID);
    void OnCurveReverse();
    void OnCurveTranslate();
    void OnDeleteReading();
    void OnDeleteLevel();
    void OnChangeLoad();
    void OnMoveTo();
    void OnMark();
    void OnClearMarks();
    // The user's picture of slot index + 1 (0..5) in a bitmap file chosen in a save dialog; 1
    // when a file was chosen.
    int SaveCurvePicture(int index);
    void OnSaveEquivalentPicture();
    // The reading rows of level i: the first row and the count of the run of consecutive rows
    // whose control load matches the level. bLoadingOnly: the rule of the s-lgQ slot (loading
    // branch only, no preload exception). False when the level has no rows.
    bool FindLevelRows(CQEL_VZIVDoc* pDoc, int i, bool bLoadingOnly, int* pFirst, int* pCount) const;
    CGraphSignals* Signals() { return &m_signals; }

    // ---- Members (the contract the view, document, exports and renderers use) ----
    float m_fLoadLabelMax = 0.0f;
    float m_fDispLabelMax = 0.0f;
    float m_fDispLabelMin = 0.0f;
    bool m_bReportPicture = false;
    float m_fYSpan = 0.0f;
    float m_fLoadDivisor = 1.0f;
    PrintInfo_Struct m_Style;
    QPen m_penStyle;
    QFont m_fontStyle;
    QBrush m_brushStyle;
    int m_nPrintPartKind = 0;
    // Curves sharing a page draw its footer once: the printing view sets m_bSkipPageFooter for
    // the curves after the one that drew it, and PrintCurvePage tells whether it drew it.
    bool m_bSkipPageFooter = false;
    bool m_bPageFooterPrinted = false;
    bool m_bLButtonDown = false;
    bool m_bPointPicked = false;
    bool m_bRescale = true;
    bool m_bCanonicalView = false;
    bool m_bPickedSecond = false;
    bool m_bOverPicked = false;
    int m_nChartBottom = -1;
    int m_nScrollPixels = 0;
    int m_nPickedIndex = -1;
    int m_nPrevPickedIndex = -2;
    GraphRect m_rcPlot, m_rcFrame, m_rcChart, m_rcClient, m_rcXAxisBand, m_rcYAxisBand;
    // Leftmost x of the texts drawn since it was last reset (the screen paint checks its labels fit).
    int m_nTextLeft = 0;
    int m_nTextRight = 0; // the right end of the rightmost text drawn
    // Where the texts of the time chart drawn last stand: its axis labels and title and the
    // load labels of its levels (tests).
    const std::vector<QRect>& TimeChartTexts() const { return m_TimeChartTexts; }
    QPen m_penCurve;
    QPen m_penMark;
    float m_fTitleFraction = 0.11f;
    float m_fXAxisFraction = 0.9f;
    float m_fYAxisFraction = 0.8f;
    QPoint m_ptMouse, m_ptPicked, m_ptCurrent, m_ptNext, m_ptPrev, m_ptFirst, m_ptLast, m_ptArrow1,
        m_ptArrow2, m_ptLabel;
    int m_nAxisLenX = 0;
    int m_nAxisLenY = 0;
    int m_nDecades = 10;
    int m_nDivisions = 5;
    int m_nLgYLow = 0; // the power of ten of the lgQ-lgs chart's lowest displacement decade
    int m_nSlgQDivisions = 3;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fZoomY = 1.0f;
    float m_fScrollY = 0.0f;
    int m_nSensor = -1;
    float m_fXDataMax = 0.0f;
    float m_fYDataMax = 0.0f;
    float m_fYDataMin = 0.0f;
    float m_fXMax = 1.0f;
    float m_fXMin = 0.0f;
    float m_fLgXMin = 0.0f;
    float m_fYMax = 0.0f;
    float m_fYMin = 0.0f;
    // The minimum that the automatic scaling took below 0 so that settlements on the other side
    // of the zero line stay inside the plot; 0 when it took none.
    float m_fAutoYMin = 0.0f;
    bool m_bFixedAxis = false;
    bool m_bUserAxis = false;
    int m_nDirection = 1;
    float m_BaseTimes[11] = {0, 5, 15, 30, 45, 60, 90, 120, 150, 180, 210};
    float m_ReadingTimeTable[500] = {};
    bool m_bToDC = false;
    // Set by an axis drawn with too few of its labels at the scale font (a step of more than two
    // ticks between them, fewer than three, a decade without its label): a report picture then
    // draws its scale labels smaller, down to kLeastScaleFontPixels, until every axis reads.
    bool m_bScaleLabelsShort = false;
    int m_nScaleFontCap = 0; // the largest scale font in pixels a report picture draws with, 0: none
    bool m_bDrawingReportPicture = false; // while a report picture (or its trial) is drawn
    int m_nArrowLength = 5;
    int m_nArrowWidth = 5;
    float m_fCursorX = 0.0f;
    float m_fCursorY = 0.0f;
    std::vector<Dot_Struct> m_QsSeries;
    std::vector<Dot_Struct> m_LevelSeries;
    std::vector<Dot_Struct> m_TimeSeries;
    std::vector<Dot_Struct> m_TimeSeries2;
    std::vector<Dot_Struct> m_QtSeries;
    std::vector<float>
        m_ReadingTimes; // per row, as the pane built its series (empty when it took a sibling's)
    CTestData* m_pRecord = nullptr;
    Qt::CursorShape m_hCursor = Qt::ArrowCursor;
    std::vector<Dot_Struct> m_EquivalentSeries;
    std::vector<Dot_Struct> m_IncrementSeries;
    int m_nPageCount = 1;
    int m_nFirstPage = 1;
    QFont m_fontPrint;
    int m_nCharWidth = 0, m_nCharHeight = 0, m_nUsableHeight = 0, m_nPageWidth = 0, m_nPageHeight = 0,
        m_nPrinterWidth = 0, m_nPrinterHeight = 0;
    bool m_bAutoRescaleY = true;
    std::vector<Dot_Struct> m_PileTopSeries;
    GraphPrintSet_Struct m_PrintSet;
    std::vector<Mark_Struct> m_Marks;
    int m_bSaveEmf = 0;
    int m_bUserSave = 0;
    int m_bUserSaveWritten = 0; // the picture of the last user save was written
    std::string m_strSavePath;
    int m_nGraphIndex = -1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Context; // document, view, flags of one drawing or readout
    bool HasView() const;
    bool DrawGraphImpl(QPainter& dc, bool bToDC, int left, int top, int right, int bottom);
    void CallRenderer(QPainter& dc, int nSlot, int nTabs, CQEL_VZIVDoc* pDoc, bool bBoth, bool bDBJ,
                      GraphRect rc);
    void SetBaseTimesFromDocument(CQEL_VZIVDoc* pDoc);
    void DragPickedPoint(int nSlot, int my, CQEL_VZIVDoc* pDoc, bool bBoth, bool bSecond, bool bSelfBalanced,
                         bool bCyclic, double f);
    void RenderReportPicture();
    // The report picture into strFile: metafile, bitmap file (bBmp) or PNG, its scale labels no
    // larger than nMaxFontPixels (0: no limit).
    bool RenderReportPictureTo(const std::string& strFile, bool bEmf, bool bBmp, int nMaxFontPixels = 0);
    // Where the chart of a report picture of W x H on `device` goes and the scale font it draws
    // with, the font no larger than nMaxFontPixels (0: no limit). Leaves m_nScaleFontCap set
    // for that font. False when the picture has no chart.
    struct ReportLayout {
        int left = 0, right = 0, bottom = 0;
        int fontPixels = 0;
    };
    bool LayOutReportPicture(QPainter& dc, QPaintDevice* device, int W, int H, int nMaxFontPixels,
                             ReportLayout* pLayout);
    // The frame shared by the renderers: y axis, texts, level series.
    // Label format of the settlement axis ("%.2f", minutes "%.0f"); bFixedGap puts every label
    // 5 pixels left of the axis.
    // bMaxOnly: the two-sided labels read i x m_fYMax / N (the axis minimum is not used).
    // A null format writes each label at the decimals its value needs.
    void DrawYAxisFrame(QPainter& dc, const GraphRect& rc, int ystep, const char* format = "%.2f",
                        bool bFixedGap = false, bool bMaxOnly = false);
    // The settlement span the axis labels divide: the axis's extent, or, for an axis without
    // extent (every displacement 0 so far), the span the points are placed over (m_fYSpan).
    float LabelSpan() const;
    void DrawTextAt(QPainter& dc, int x, int y, const std::string& text);
    void DrawAxisLines(QPainter& dc, const GraphRect& rc);
    // penLoads: the levels whose loads choose the loading or unloading pen (the Q-s series when
    // null).
    void DrawLevelSeries(QPainter& dc, const GraphRect& rc, const std::vector<Dot_Struct>& series,
                         bool bUpward, QPoint start, int nLoadPen, int nUnloadPen,
                         const std::vector<Dot_Struct>* penLoads = nullptr);
    bool IsReversedView() const;
    // ---- Helpers of the s-lgQ, s-lgt, s-t and H-t-Y0 renderers ----
    // "s", then the word a third of the text height lower, then "(mm)" on the first line.
    // The title "s", up/down, "(mm)" of one half of a two-sided chart, from x, or ending at x when
    // bEndAt (the lower title, left of the y axis beside the labels under the plot).
    void DrawTwoPartTitle(QPainter& dc, int x, int y, bool bUp, bool bEndAt = false);
    // x of a title of the lower half of a two-sided chart: ending just left of the y axis line.
    int LowerTitleX(QPainter& dc, const GraphRect& rc, const std::string& text);
    // y of a title `height` high left of the y axis of a two-sided chart, at y or moved off the
    // label of the scale's end (under it for the lower title, over it for the upper), which stands
    // beyond the plot where the scale was raised past its height.
    int TitleClearOfScaleY(QPainter& dc, const GraphRect& rc, int y, int height, bool bLower) const;
    // The halves of a two-sided chart the shown gauge belongs to (both for the group average).
    void TwoWayHalves(CQEL_VZIVDoc* pDoc, bool* pDown, bool* pUp) const;
    // A bolt uplift test under standard number 4 (nType: the test-type index to compare).
    static bool IsBoltStandard4(CQEL_VZIVDoc* pDoc, int nType);
    void DrawRatioCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, GraphRect rc);
    // The labels of the ratio curve's y scale (ΔY₀/ΔH), bottom to top, as the current scale
    // gives them.
    std::vector<std::string> RatioScaleLabels() const;
    void DrawCyclicCurve(QPainter& dc, CQEL_VZIVDoc* pDoc, GraphRect rc);
    // One polyline per level of a reading series, the level's load at its end; mapX and mapY
    // place a point.
    // rc and bUpward name the mapping for the kept drawing (see LevelLayer).
    void DrawReadingLevels(QPainter& dc, CQEL_VZIVDoc* pDoc, const std::vector<Dot_Struct>& series, bool bDBJ,
                           const GraphRect& rc, bool bUpward, const std::function<int(float)>& mapX,
                           const std::function<int(float)>& mapY);
    void RenderUserPicture();
    // Runs the save dialog with the proposed name and paints the user picture to the file.
    int SavePictureAs(const std::string& strName);
    int ScaledFontPixels(float fHeight, QPaintDevice* dc) const;
    // Text measurement helpers with the selected font. A text's size is measured once per font
    // and device resolution and kept (the axes measure the same labels on every paint).
    QSize MeasureText(QPainter& dc, const std::string& text);
    // The horizontal advance of the text in the selected font, kept as its size is.
    int MeasureAdvance(QPainter& dc, const std::string& text);
    // dc.fontMetrics().height(), kept as the sizes are (a painter's metrics look the font's
    // engine up again each time).
    int LineHeight(QPainter& dc);
    struct FontTextSizes {
        QFont font;
        int dpiX = 0, dpiY = 0;
        std::unordered_map<std::string, QSize> sizes;
        std::unordered_map<std::string, int> advances;
        QFontMetrics metrics; // of the font on the device
        int lineHeight = -1;  // of the painter's metrics, once asked for
        int fontHeight = -1, fontAscent = -1; // of metrics, once asked for
    };
    FontTextSizes& TextSizesOf(QPainter& dc);
    std::vector<FontTextSizes> m_TextSizes; // one entry per font and resolution used
    // The Arial fonts of the title band and the readout, made once.
    const QFont& ArialFont(int pixels, QFont::Weight weight);
    std::vector<QFont> m_ArialFonts;
    // Numbers measured and written with their glyphs (axis labels that change with the readings).
    graphdraw::NumberTexts m_NumberTexts;
    // The fonts SelectStyleFont made, by face and pixel size.
    struct StyleFont {
        std::string face;
        int pixels = 0;
        QFont font;
    };
    std::vector<StyleFont> m_StyleFonts;

    // ---- Series kept between paints ----
    // What BuildSeries read: the record and its change count, the document's record, and the
    // settings outside the records.
    struct SeriesInputs {
        const CTestData* record = nullptr;
        uint64_t recordChange = 0;
        const CQEL_VZIVDoc* doc = nullptr;
        uint64_t docRecordChange = 0;
        const CGraphViewLink* view = nullptr;
        int sensor = 0;
        bool reversed = false, equivalentByLoad = false, dbj = false, horizontal = false, cyclic = false,
             both = false;
        int testMethod = 0, cycles = 0, pileTop = 0;
        std::array<int32_t, 20> intervals{};
        std::array<float, 11> baseTimes{};
        std::array<float, 6> pile{};
        std::array<char, 16> codes{};
        std::array<bool, 16> used{};
        bool operator==(const SeriesInputs&) const = default;
    };
    SeriesInputs CurrentSeriesInputs(CTestData* pRecord) const;
    // The series from the record, with what was built from its first `keptRows` rows (as the
    // record still holds them) taken over: only the level they end in and the rows after it are
    // read again. 0 builds everything.
    void BuildSeriesFrom(CTestData* pRecord, std::size_t keptRows);
    // The rows the series were built from, to learn how many the record still holds.
    CTestData::RowsState m_SeriesRows;
    // Where each level of the reading rows starts, with what the build had made before it: the
    // over-500 flag and the points of the time series.
    struct ReadingLevelStart {
        std::size_t row = 0;
        int over500 = -1;
        std::size_t timePoints = 0, timePoints2 = 0;
        bool timeSeen = false; // the time series reached the row
    };
    std::vector<ReadingLevelStart> m_ReadingLevelStarts;
    // Where the last build ended: its rows, the place of its last reading in its level, the
    // over-500 flag, and (timeSeen) the points of the time series before its last row's.
    struct SeriesTail {
        bool valid = false;
        std::size_t rows = 0;
        int c = 0;
        int over500 = -1;
        bool timeSeen = false;
        std::size_t timePoints = 0, timePoints2 = 0;
    } m_SeriesTail;
    // The time series stopped at the row before the first drop of the load (the row of the
    // drop; 0 while it goes on to the last row).
    std::size_t m_nTimeSeriesDropRow = 0;
    // Takes the series of a sibling pane built from the same inputs; false when there is none.
    bool AdoptSiblingSeries(const SeriesInputs& in);
    bool m_bSeriesCurrent = false;
    SeriesInputs m_SeriesInputs;
    // The over-500-rows flag the last build gave the document (-1: it wrote none); a kept build
    // gives it again, as a new build would.
    int m_nSeriesOver500 = -1;

    // The reading rows of the record's longest level, counted at one state of the record, and
    // where the count stopped: the rows counted and the run of the last level.
    struct LongestLevel {
        const CTestData* record = nullptr;
        uint64_t change = 0;
        int rows = 0;
        CTestData::RowsState state;
        std::size_t counted = 0;
        int run = 0;
    } m_LongestLevel;

    // A fingerprint of a series' points: what is kept from drawing a series is current while
    // the fingerprint is the same (the series are public and written in several places).
    static uint64_t SeriesFingerprint(const std::vector<Dot_Struct>& series);
    // The fingerprint of the first n points.
    static uint64_t SeriesFingerprint(const Dot_Struct* points, std::size_t n);
    // The fingerprint of the series and, when *pPrefix is given and prefix is not past its end,
    // that of its first `prefix` points, in one pass; during a screen paint kept for the
    // paint's other questions about the same series.
    uint64_t PaintFingerprint(const std::vector<Dot_Struct>& series, std::size_t prefix, uint64_t* pPrefix);
    struct FingerprintMemo {
        bool valid = false;
        const Dot_Struct* data = nullptr;
        std::size_t size = 0;
        std::size_t prefix = 0;
        uint64_t prefixValue = 0;
        uint64_t value = 0;
    } m_FingerprintMemo;
    bool m_bFingerprintMemo = false; // a screen paint is under way
    // The minutes' maximum of the load-time chart as written with one decimal and read back.
    struct {
        bool valid = false;
        float value = 0, read = 0;
    } m_ReadBackMemo;

    // What a kept drawing shares with the pane's scales: the slot and direction, the plot
    // rectangle, the axis length and range, the load divisor and the font.
    struct ScaleKey {
        int slot = 0, direction = 0;
        std::array<int, 4> rc{};
        int axisX = 0;
        float xMax = 0, lgXMin = 0, loadDivisor = 0;
        QFont font;
        bool operator==(const ScaleKey&) const = default;
    };
    ScaleKey ScaleKeyOf(const QPainter& dc, const GraphRect& rc) const;

    // ---- Reading levels drawn once ----
    // On a raster image the lines and markers of the reading levels are one colour, so what they
    // leave is a set of pixels: drawn once into a scratch image, the pixels of each level are
    // kept as runs per device row, with the level labels drawn between them, and painted again
    // from the runs while everything they were drawn from is the same (the key).
    struct LevelLayerKey {
        const std::vector<Dot_Struct>* series = nullptr;
        std::size_t size = 0;
        uint64_t fingerprint = 0;
        const CTestData* record = nullptr;
        uint64_t recordChange = 0;
        bool dbj = false, upward = false, reversed = false, reduce = false, kpa = false;
        int sensor = 0, dec = 0, radius = 0;
        ScaleKey scale;
        int axisY = 0;
        float yMin = 0, ySpan = 0, yMax = 0;
        QPen pen;
        QBrush markerBrush;
        QRgb textColour = 0;
        QSize device;
        int format = 0;
        QPoint offset; // device position of logical (0, 0)
        bool operator==(const LevelLayerKey&) const = default;
    };
    struct LevelLayer {
        LevelLayerKey key;
        std::vector<graphdraw::PixelRun> runs;
        // In drawing order: the runs [previous end, runEnd) of a level, then its label if any.
        struct Step {
            std::size_t runEnd = 0;
            bool bLabel = false;
            QPoint at;
            bool bAbove = false; // the side of a two-sided chart's axis the level ends on
            QString text;
        };
        std::vector<Step> steps;
        // The runs of steps [first, end) as the screen's layer lists them, in order: the steps
        // between two labels written, cut at every kListedSteps-th step (or a power of two
        // times that, for about 128 cuts), a step of more than kListedRuns runs alone (a
        // stretch's runs stay as they are once made: a layer extended adds steps).
        struct Listed {
            std::size_t first = 0, end = 0;
            std::shared_ptr<const graphdraw::RunChunk> chunk;
        };
        std::vector<Listed> listed;
        static constexpr std::size_t kListedSteps = 32, kListedRuns = 256;
        // The levels' segments, points and ends as drawn, which the labels keep clear of, and the
        // labels placed among them.
        graphlabels::LevelIndex index;
        graphlabels::Placement placement;
        QPoint ptCurrent, ptNext;
        // For a layer extended by points appended to its series: the rows its labels read (as
        // the record held them), the last point the walk kept and whether its label ends the
        // steps, and the first row any label reads that the walk may yet drop.
        CTestData::RowsState rows;
        std::size_t lastKept = 0;
        bool bLastKept = false, bLastLabel = false;
        std::size_t labelRows = 0; // the labels before the last read rows below this
    };
    std::vector<LevelLayer> m_LevelLayers; // one per series and mapping drawn (two-sided: two)

    // ---- Level series kept as pixels ----
    // On a raster image the points of a level series (a line to each and its marker, in order)
    // leave pixels of the pens' and the brush's colours: kept per stretch of a few points as runs
    // of each colour, so that a paint makes again only the stretches whose points moved (a
    // rescaled axis moves a few of them by a pixel, a reading moves the last one).
    struct SeriesLayer {
        int id = 0; // which series of the chart (see DrawLevelSeries)
        int left = 0; // the plot's left (a narrow pane lays its chart out twice, moved right)
        QPen pens[2];
        QBrush brush;
        QRect markerRect;
        QSize device;
        int format = 0;
        QTransform transform;
        QPainter::RenderHints hints;
        QPoint start;
        std::vector<graphdraw::PathPoint> points;
        // The series' values as last mapped to pixels, with the scales they were mapped on (a
        // value mapped on the same scale is not mapped again).
        std::vector<float> xs, ys;
        std::vector<int> px, py;
        std::array<double, 4> xScale{};
        std::array<double, 9> yScale{};
        // per stretch: its runs by colour as listed
        std::vector<graphdraw::RunParts> stretches;
        // per block of stretches: their runs joined as listed (none: to be joined again), and
        // how many stretches they were joined from
        struct Block {
            std::shared_ptr<const graphdraw::RunChunk> joined;
            std::size_t stretches = 0;
        };
        std::vector<Block> blocks;
        bool used = false;
    };
    std::vector<SeriesLayer> m_SeriesLayers;
    graphdraw::PathCoverage m_PathCoverage;
    // Lists the points of a level series from the kept stretches (made again where they changed);
    // false when its pixels cannot be kept (then drawn as before).
    SeriesLayer& SeriesLayerOf(int id, int left);
    bool ListKeptSeries(QPainter& dc, SeriesLayer& layer, const QPen pens[2], const QBrush& brush,
                        const QRect& markerRect, QPoint start, const std::vector<graphdraw::PathPoint>& points);

    // ---- The value-labelled time axis laid out once ----
    // Ticks and the labels left after thinning, kept while the axis they were laid out for is
    // the same (the distinct reading minutes of a long test are thousands of labels to measure).
    struct AxisLayoutKey {
        std::size_t size = 0;
        uint64_t fingerprint = 0; // of the series whose values label the axis
        ScaleKey scale;
        int coordinates = 0, decades = 0;
        float sx = 0;
        int dpiX = 0, dpiY = 0;
        bool operator==(const AxisLayoutKey&) const = default;
    };
    struct AxisLayout {
        AxisLayoutKey key;
        bool valid = false;
        std::vector<QLine> ticks;
        struct Label {
            int x, y;
            std::string text;
        };
        std::vector<Label> labels;
        // The distinct values that label a value-labelled axis, in the order of the series, and
        // the last value taken (a series appended to adds its new values only).
        std::vector<float> values;
        std::unordered_set<float> seen;
        float last = 0.0f;
        bool bLast = false;
        bool bShort = false; // labels were left out that a reader needs
    } m_AxisLayout;
    // Ticks (from y0, tick long) and thinned labels (at ty) of the axis DrawLogAxis draws.
    void LayOutLogAxis(QPainter& dc, GraphRect rc, int tick, int y0, int ty, AxisLayout& out);
    // Adds the labelling values of points [from, size) of the labelled series; true when any is new.
    bool CollectAxisValues(AxisLayout& out, std::size_t from) const;

    // The texts of the settlement axis's labels at the last paint, in order: the value, the
    // label step and format they were written with.
    struct YLabelText {
        bool valid = false;
        double value = 0, step = 0;
        std::string format;
        std::string text;
    };
    std::vector<YLabelText> m_YLabelTexts;

    // ---- The load axis's labels laid out once ----
    // Formatted, measured and thinned for the loads of the levels on one axis and font, kept
    // while they are the same.
    struct LoadAxisLayout {
        bool valid = false;
        std::vector<float> loads;
        int dec = 0;
        float divisor = 0, xMax = 0;
        int axisX = 0, left = 0, right = 0, dpiX = 0, dpiY = 0;
        int direction = 0; // where the labels go differs between one- and two-sided charts
        QFont font;
        int height = 0; // of the font's lines
        bool bShort = false; // the labels left out leave the scale hard to read
        struct Label {
            int x0, x1;
            std::string text;
            int tickX;
            bool drawn;
        };
        std::vector<Label> labels;
        std::vector<std::size_t> written; // the labels drawn, in order
        // The ticks drawn before each label written and after the last, from y0 `tick` long
        // (drawn in one call each with a solid pen), with their fingerprints and bounds.
        struct Ticks {
            std::vector<QLine> lines;
            uint64_t fingerprint = 0;
            QRect bounds;
        };
        std::vector<Ticks> ticks;
        int ticksY0 = 0, ticksTick = 0;
        bool bTicks = false, bTicksOnce = false;
    };
    // (a narrow pane lays its chart out twice, the second time moved right: the last two kept)
    LoadAxisLayout m_LoadAxisLayouts[2];
    // The loads' texts and their widths, kept for the loads as they come (a running test's new
    // level adds one).
    struct LoadAxisTexts {
        std::vector<float> loads;
        int dec = 0;
        float divisor = 0;
        int dpiX = 0, dpiY = 0;
        QFont font;
        std::vector<std::string> texts;
        std::vector<int> widths;
    } m_LoadAxisTexts;

    // ---- Level labels laid out once ----
    // The load labels of the reading levels on raster images, laid out once per text and font
    // and kept between paints (a long record has thousands of them).
    struct LaidText {
        QStaticText text;
        int advance = 0; // the font metrics' horizontal advance of the text
    };
    struct LaidTexts {
        QFont font;
        bool bFont = false;
        std::unordered_map<QString, LaidText> texts;
        // The text laid out with dc's font (kept while the font stays; at most `limit` texts).
        const LaidText& Get(const QPainter& dc, const QString& text, std::size_t limit);
    };
    LaidTexts m_LabelTexts;
    // The widths of the level labels' texts in one font on one device (a long record's thousands
    // of labels are measured once).
    struct TextWidths {
        QFont font;
        int dpiX = -1, dpiY = -1;
        std::unordered_map<QString, int> widths;
        int Of(const QPainter& dc, const QFontMetrics& metrics, const QString& text);
    } m_LabelWidths;
    LaidTexts m_ReadoutTexts; // the readout's lines
    // The curve's line about the picked point (segments between its neighbours as the readout
    // places them), which the readout's lines keep clear of.
    std::vector<QLine> m_ReadoutCurve;
    // Where the texts of the time chart being drawn stand (its axis labels, the time axis's title
    // and the level labels written so far, of both halves of a two-sided chart), for the level
    // labels to keep clear of them. Emptied as a time chart starts.
    std::vector<QRect> m_TimeChartTexts;
    void DrawTimeTitle(QPainter& dc, int x, int y, const std::string& text);

    // ---- The frame of the screen chart kept between paints ----
    // The screen image is the kept frame (m_frame: background, title, axes, grid, labels) with the
    // chart's layer above it (the series, their level labels and the readout), which is all that
    // is painted again while the frame's hash stays the same. A paint first draws the chart on a
    // FrameRecorder; when the frame's hash differs, the chart is drawn again with the frame going
    // to m_frame. The layer is listed as it is drawn and painted after the chart: whole over a new
    // frame, or over the kept frame only where it differs from the layer the image shows (those
    // places copied back from the frame first). Pictures and printers draw directly.
    enum class PaintPass { Direct, Record, Build };
    PaintPass m_PaintPass = PaintPass::Direct;
    graphdraw::FrameRecorder* m_pRecorder = nullptr; // the recording pass's device
    graphdraw::FrameRecorder::FontHashes m_RecordedFonts; // the recordings' font fingerprints
    QPainter* m_pFrameDC = nullptr;                  // the painter of the frame in this pass
    QPainter* m_pLayerDC = nullptr;                  // the painter of the screen image's layer
    bool m_bLayerBegun = false;
    bool m_bFrameMiss = false; // the recording pass found a frame other than the kept one
    QImage m_frame;
    uint64_t m_nFrameHash = 0;
    bool m_bFrameValid = false;
    graphdraw::LayerList m_Layer;      // the layer listed by this pass
    graphdraw::LayerList m_ShownLayer; // the layer m_image shows above m_frame
    // Texts of the frame left to the layer: those that change with the newest reading (listed first
    // in the layer, above the frame, while the frame drawn after them keeps clear of them).
    struct DeferredText {
        QRect rect;
        int flags = 0;
        QString text;
        QFont font;
        QColor colour;
        Qt::BGMode mode = Qt::TransparentMode;
        QBrush background;
        QPainter::RenderHints hints;
        QTransform transform;
        QRect bounds; // device pixels its glyphs may reach
    };
    std::vector<DeferredText> m_DeferredTexts;
    bool m_bDeferTexts = false; // DrawTextAt leaves its texts to the layer while a pass keeps the frame apart
    // Layout, background and chart of a screen paint on dc.
    void PaintChart(QPainter& dc, CQEL_VZIVDoc* pDoc, int W, int H);
    // The layer begins: the frame is complete (and compared with the kept one); the texts left
    // to the layer are listed first.
    void BeginLayer();
    // The painter a part of the layer draws with when given the chart's painter dc: the screen
    // image's, with dc's state, while a pass keeps the frame apart; dc otherwise. The state
    // goes back to dc when the scope ends, as if one painter had drawn both.
    class LayerScope {
    public:
        LayerScope(CGraph& graph, QPainter& dc);
        ~LayerScope();
        LayerScope(const LayerScope&) = delete;
        LayerScope& operator=(const LayerScope&) = delete;
        QPainter& Painter() const { return *m_pOut; }

    private:
        QPainter& m_dc;
        QPainter* m_pOut;
    };
    // The screen chart's first layout, drawn again moved right when a text of it lacks room at the
    // pane's left edge (see PaintChart).
    bool m_bLayoutTrial = false;
    // True when what dc would list of the chart's layer is sure to be dropped: the first layout of
    // the screen chart, already known to be drawn again (a text lacks room at the left edge).
    bool LayerDropped(const QPainter& dc) const {
        return m_bLayoutTrial && LayerListed(dc) && m_nTextLeft < m_rcClient.left;
    }
    // True when what dc draws is the chart's layer, listed (m_Layer) rather than drawn.
    bool LayerListed(const QPainter& dc) const { return m_pLayerDC && &dc == m_pLayerDC; }

    int m_nCtrlId = 0;
    bool m_bInPaintEvent = false;
    // Logical-to-device mapping of a print page: scale and window origin.
    double m_fPrintScale = 1.0;
    int m_nFrameMargins[4] = {20, 20, 20, 15}; // page frame's margins (mm): left, top, right, bottom
    int m_nLevelLabelRoom = 0; // on paper: room left for the level labels between the time axis and its title
    QPoint m_ptWindowOrg;
    void SetWindowOrg(QPainter* dc, int x, int y);
    CGraphViewLink* m_pView = nullptr;
    QImage m_image;
    QColor m_crText = Qt::black;
    QPen m_TextPen{QColor(Qt::black)}; // of m_crText, as DrawTextAt writes with it
    CGraphSignals m_signals;
};

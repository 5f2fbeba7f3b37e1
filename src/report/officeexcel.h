#pragma once
// The spreadsheet report of one export: a workbook of our own with the one sheet "Sheet1",
// written through the sheet model when the export ends and opened with the desktop's
// spreadsheet program. The table writers are members and work on the wrapper's current sheet
// and range like the host's object model: a sheet lookup, its whole cell range, a block of it.
#include "platform/office/sheet.h"
#include "record/recordtypes.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CQEL_VZIVDoc;
class CTestData;

// The print settings the spreadsheet report reads (defaults of the settings file).
struct ExcelPrintOptions {
    int m_PrintOriginalTable = 0;
    int m_PrintOriginalTableKongZai = 1;
    int m_PrintOriginalTableDetailTime = 1;
    int m_PrintOriginalTableNormInterval = 0;
    int m_PrintOriginalTableRealInterval = 1;
    int m_PrintOriginalTablePressure = 1;
    int m_PrintOriginalTableHeZai = 1;
    int m_PrintDetailTableDetailTime = 1;
    int m_PrintDetailTableInterval = 1;
    int m_PrintDetailTableTime = 1;
    int m_PrintDetailTableTotle = 1;
    int m_PrintDetailTableLevel = 1;
    int m_pPrintComTable = 0;
    int m_PrintT = 0;
};

class OfficeExcel {
public:
    OfficeExcel();
    virtual ~OfficeExcel();
    OfficeExcel(const OfficeExcel&) = delete;
    OfficeExcel& operator=(const OfficeExcel&) = delete;

    // 1: the workbook with its one sheet exists.
    int Create();
    // Rows of the current sheet in use (the last row holding a text or a merged block).
    int GetUsedRowCount();
    // Writes the workbook into the draft folder as "<stem>_<time stamp>.xlsx" and opens it with
    // the desktop's spreadsheet program. False when the file could not be written (no file is
    // left then). Called once, at the end of an export.
    bool ShowAndRelease();
    // Places the picture in the box of `width` by `height` points at `left`, `top`, at the
    // picture's own proportions: as large as the box allows, from its top left corner.
    int AddPicture(const std::string& sheet, const std::string& file, float left, float top, float width,
                   float height);
    // Sets up how the sheet prints: A4, one page wide (landscape when the sheet is too wide to
    // read in portrait), the used cells and pictures as the print area, and every page break.
    // Kept whole on one page: a picture with the title row above it, a block merged over several
    // rows, and a table's title with its heads and first row (`tables`: the first and last row of
    // each table). A page that a table runs on to starts with that table's head rows, written
    // again there (the rows below move down); no rows are repeated by the host, so that the pages
    // of the other tables and of the pictures carry no head but their own. Columns are first
    // widened where a text would be cut by its cell's edges (FitColumnsToTexts).
    void SetPrintLayout(const std::string& sheet, std::vector<std::pair<int, int>> tables = {});
    // Widens the columns under each text that its cell would cut: a merged block's text (never
    // drawn beyond its block), and a cell's text whose neighbour is taken on the side it would
    // run into. Widths are estimated for the narrowest usual default font, so that the texts
    // stay whole in any host.
    void FitColumnsToTexts(const std::string& sheet);
    int SetCellText(const std::string& sheet, int row, int column, const std::string& text);
    std::string GetVersion() const { return "16.0"; }

    // ---- Table writers (result 1 written, 0 no sheet) ----
    int WriteSummaryTable(std::string sheet, std::vector<Ztable_Struct> table, int startRow,
                          CQEL_VZIVDoc* pDoc);
    int WriteCyclicSummaryTable(std::string sheet, std::vector<Ztable_Struct> table, int startRow,
                                CQEL_VZIVDoc* pDoc);
    int WriteOriginalTable(std::string sheet, RowVector rows, DetailRowList detail, const bool* pChannelUsed,
                           const char* pChannelCodes, int startRow, CQEL_VZIVDoc* pDoc);
    int WriteDetailTable(std::string sheet, RowVector rows, DetailRowList detail, const bool* pChannelUsed,
                         const char* pChannelCodes, int startRow, CQEL_VZIVDoc* pDoc);
    int WriteCyclicDetailTable(std::string sheet, RowVector rows, DetailRowList detail,
                               const bool* pChannelUsed, const char* pChannelCodes, int startRow,
                               CQEL_VZIVDoc* pDoc);
    int WriteEquivalentTable(std::string sheet, std::vector<Dot_Struct> dots, int startRow,
                             CQEL_VZIVDoc* pDoc);

    // ---- Primitives on the current sheet and range ----
    int OpenSheetCells(const std::string& sheet);
    void WriteCell(int row, int column, const std::string& text);
    void SelectBlock(const std::string& cell1, const std::string& cell2);
    void ClearBlock();
    void MergeBlock();
    void SetBlockValue(const std::string& text);
    void AlignRange(int horizontal, int vertical);

    // What the writers read besides the document. The export sets them; left empty, the
    // writers read the document's working and saved records, the default print settings and
    // the stored oil pressure of each row.
    const CTestData* m_pRecord = nullptr;      // working record (a snapshot during an export)
    const CTestData* m_pSavedRecord = nullptr; // saved record: its leading rows
    ExcelPrintOptions m_PrintInfo;
    std::function<float(int row)> m_RowPressure;
    // Name of the written file before its time stamp (the test number, made safe).
    std::string m_strFileStem = "report";
    // Full path of the file written by ShowAndRelease.
    std::string m_strWrittenFile;

    // The workbook (for checks).
    platform::office::Workbook& Book() { return m_Book; }

private:
    enum class RangeKind { None, Cells, Block };
    const CTestData& Record(const CQEL_VZIVDoc* pDoc) const;
    const CTestData& Saved(const CQEL_VZIVDoc* pDoc) const;
    float RowPressure(const CQEL_VZIVDoc* pDoc, int row) const;
    void MergeAligned(int row1, int col1, int row2, int col2, int horizontal = 3);

    platform::office::Workbook m_Book;
    bool m_bCreated = false;
    bool m_bReleased = false;
    platform::office::Sheet* m_Worksheet = nullptr;
    RangeKind m_RangeKind = RangeKind::None;
    platform::office::SheetBlock m_Block;
};

// Messages of the spreadsheet report: the Chinese text, or the English one in an English
// interface, with the caption "警告" / "Warning" and the stop icon.
void ExcelWarning(const std::string& chinese, const std::string& english);

// What the spreadsheet export reaches of the view, the curves, the print settings and the main
// frame when the program has no report view for the document (GetWordReportHooks().viewOf);
// left empty, the export works with the default print settings, no pictures and no progress
// display.
struct ExcelReportHooks {
    // The applied print settings of the document's first view.
    std::function<ExcelPrintOptions(CQEL_VZIVDoc&)> printOptions;
    // Prepares the report table heads; false after its own message (left empty: the
    // document's PrepareTableHeads).
    std::function<bool(CQEL_VZIVDoc&)> prepareTableHeads;
    // Oil pressure of shown row `row` as the view gives it.
    std::function<float(CQEL_VZIVDoc&, int row)> rowPressure;
    // Titles of the seven curve slots (with their "曲线" / " curve" suffix).
    std::function<std::array<std::string, 7>(CQEL_VZIVDoc&)> curveNames;
    // Number of curve tabs the view shows.
    std::function<int(CQEL_VZIVDoc&)> curveTabCount;
    // Points of the equivalent Q-s curve (seventh curve).
    std::function<std::vector<Dot_Struct>(CQEL_VZIVDoc&)> equivalentPoints;
    // Paints the first `count` curves, all gauges, at full size, as PNG files
    // "<folder>bitmap<n>.png" (n = 1 to count).
    std::function<void(CQEL_VZIVDoc&, const std::string& folder, int count)> paintCurvePictures;
    std::function<void(int budget)> startProgress;
    std::function<void()> stopProgress;
    // Opens a written workbook with the desktop's spreadsheet program.
    std::function<bool(const std::string& path)> openFile;
};
ExcelReportHooks& GetExcelReportHooks();

struct PrintInfo_Struct;
// The spreadsheet report's part of the print settings.
ExcelPrintOptions ExcelOptionsFrom(const PrintInfo_Struct& info);

// Curve titles of the seven slots by the test kind and the language, for when no curve control
// gives them.
std::array<std::string, 7> DefaultCurveNames(const CQEL_VZIVDoc& doc, int tabCount);

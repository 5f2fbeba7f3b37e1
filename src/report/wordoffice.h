#pragma once
// The word-processor report of one export: the report document (an in-memory .docx on the
// report template), the current objects the writers work on (range, table, bookmark), the
// template bookmarks, the titled section heads with their head blocks, and the table writers.
//
// One object serves one export. Every operation works on the document model; a refused
// operation (a missing bookmark, a cell that does not exist, a picture that cannot be read)
// leaves the model's error set, and the export then fails as a whole (Failed()).
#include "platform/office/docxdocument.h"
#include "record/recordtypes.h"
#include "record/testdata.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQEL_VZIVDoc;
class CReportView;
struct PrintInfo_Struct;

// A template bookmark key and the text inserted after every bookmark whose name contains it.
struct BM_valueStruct {
    BM_valueStruct(std::string key, std::string value)
        : m_strKey(std::move(key)), m_strValue(std::move(value)) {}
    std::string m_strKey;
    std::string m_strValue;
};

class CWordOffice {
public:
    CWordOffice();
    virtual ~CWordOffice();
    CWordOffice(const CWordOffice&) = delete;
    CWordOffice& operator=(const CWordOffice&) = delete;

    // ---- Connection ----
    // A new report document on the template (a path with its extension), or the blank document
    // for an empty path. 1 on success, 0 when the template cannot be read.
    int Create(const std::string& templatePath);
    // Saves the report under `path` (whole or not at all). 1 or 0.
    int SaveAs(const std::string& path);
    void Close(bool bQuit);
    // Inserts the picture file at the bookmark / at m_wdRange and deletes the file.
    bool InsertPictureAtBookmark(const std::string& picture, const std::string& bookmark);
    bool InsertPicture(const std::string& picture, double maxHeight = 0);
    // The number of the first `count` flags that equal 1.
    static int CountSelected(const uint8_t* flags, int count);
    static int CountSelected(const bool* flags, int count);
    // Borders on for cells (r, c) of m_wdTable, r = firstRow + 1 .. endRow, c = 1 .. columnCount.
    void SetCellBorders(int firstRow, int endRow, int columnCount);
    // m_wdTable framed all over when `frame` is set; otherwise borderless but for the cells that
    // SetCellBorders(firstRow, endRow, columnCount) switches on.
    void SetTableFrame(bool frame, int firstRow, int endRow, int columnCount);
    bool Failed() const;
    std::string Error() const;

    // ---- Template bookmarks ----
    static std::vector<BM_valueStruct>& MakeBookmarkValues(std::vector<BM_valueStruct>& list,
                                                           std::array<std::string, 15>& info, int nCount);
    void FillBookmarks(std::vector<BM_valueStruct> list);

    // ---- Section heads ----
    std::string AddMarkedHead(const std::string& title, int kind, int index, CReportView* view,
                              CQEL_VZIVDoc* doc, bool pageBreak);
    std::string WriteMarkedHead(const std::string& title, int kind, int index, CReportView* view,
                                CQEL_VZIVDoc* doc, bool pageBreak);

    // ---- Table writers ----
    bool WriteSummaryTable(const std::string& title, std::vector<Ztable_Struct> rows, CReportView* view,
                           CQEL_VZIVDoc* doc);
    void FillSummaryTable(std::vector<Ztable_Struct> rows, const std::string& bookmark, CQEL_VZIVDoc* doc);
    bool WriteEquivalentTable(const std::string& title, std::vector<Dot_Struct> points, CReportView* view,
                              CQEL_VZIVDoc* doc);
    void FillCyclicSummaryTable(std::vector<Ztable_Struct> rows, const std::string& bookmark,
                                CQEL_VZIVDoc* doc);
    void FillCyclicDetailTable(RowVector rows, DetailRowList detail, const bool* used, const char* codes,
                               int count, const std::string& bookmark, CQEL_VZIVDoc* doc);
    bool WriteDetailTable(const std::string& title, RowVector rows, DetailRowList detail, const bool* used,
                          const char* codes, CReportView* view, CQEL_VZIVDoc* doc);
    void FillDetailTable(RowVector rows, DetailRowList detail, const bool* used, const char* codes, int count,
                         const std::string& bookmark, CQEL_VZIVDoc* doc);
    bool WriteSelfBalancedDetailTable(const std::string& title, RowVector rows, DetailRowList detail,
                                      const bool* used, const char* codes, const int* directions,
                                      CReportView* view, CQEL_VZIVDoc* doc);
    bool WriteOriginalTable(const std::string& title, RowVector rows, DetailRowList detail, const bool* used,
                            const char* codes, CReportView* view, CQEL_VZIVDoc* doc);
    void FillOriginalTable(RowVector rows, DetailRowList detail, const bool* used, const char* codes,
                           int count, const std::string& bookmark, CQEL_VZIVDoc* doc);
    bool WriteSelfBalancedOriginalTable(const std::string& title, RowVector rows, DetailRowList detail,
                                        const bool* used, const char* codes, const int* directions,
                                        CReportView* view, CQEL_VZIVDoc* doc);

    // ---- What the writers read ----
    // The record the writers read in place of the document's working record and saved raw rows
    // (a snapshot taken by the export); null: the document's own.
    void SetRecord(const CTestData* data, const RowVector* rawRows) {
        m_pData = data;
        m_pRawRows = rawRows;
    }
    // The view of writers that take no view argument (the bookmark family).
    void SetView(CReportView* view) { m_pView = view; }

    // ---- Current objects ----
    std::unique_ptr<docx::Document> m_wdDoc;
    docx::Range m_wdRange;
    int m_wdTable = -1;
    std::string m_wdBookmark;
    float m_fXBHeadWidth = 0.0f;
    float m_fYSHeadWidth = 0.0f;
    int m_nZBHeadRows = 0;
    int m_nYSHeadRows = 0;
    int m_nXBHeadRows = 0;
    // Per curve section's bookmark: the height its title and head take above the pictures at most
    // (points).
    std::map<std::string, double> m_CurveHeadHeight;
    // The room on a page for the pictures of a curve section in `rows` rows under its head
    // (points a row; 0 when the section is unknown).
    double CurvePictureRoom(const std::string& bookmark, int rows) const;
    // The height in points a line of text at `size` points takes on the report's pages.
    static double LineHeight(double size);

    // ---- Shared steps of the writers ----
    const CTestData& Rec(CQEL_VZIVDoc* doc) const;
    // The saved raw rows the reading-record tables start with (the snapshot's when one is set).
    const RowVector* RawRows(CQEL_VZIVDoc* doc) const;
    CReportView* ViewOf(CQEL_VZIVDoc* doc) const;
    static std::string TitleFont();
    static int CountHeadRows(const CQEL_VZIVDoc* doc);
    // Title, then the body-text format of the end-of-document writers.
    void WriteTitle(const std::string& title, const std::string& bodyFont = "");
    // Head block rows 1..H of an end-of-document table of C columns (each row already one cell
    // or C cells), borders, vertical centring and the first body row's borders.
    void WriteEndHeadBlock(CQEL_VZIVDoc* doc, CReportView* view, int H, int C, bool mergeRows,
                           bool itemFrame);
    // Splits the print-head rows into their items: rows 1.. of m_wdTable from `firstRow`.
    void WriteHeadItems(CQEL_VZIVDoc* doc, int firstRow, int H, const char* format, bool setFont,
                        bool itemFrame, const PrintInfo_Struct* ps);
    void CellText(int row, int cell, const std::string& text);
    void CellFont(int row, int cell, const std::string& font, double size);
    void Merge(int r1, int c1, int r2, int c2);
    // The most body rows of m_wdTable that stand together on a page under the table's title and
    // its heading rows 1..headingRows, reckoned with generous row heights.
    int LevelRowsPerPage(int headingRows) const;
    // Rows 1 to `headRows` of m_wdTable are its head block (the print-head items): their font is
    // lowered to the size of the table's body (its last row) where the body is set smaller, so
    // that the block does not stand over the table in a larger hand.
    void MatchHeadBlock(int headRows);
    // Rows first..last of m_wdTable are one level, whose load cell is merged over it: the level is
    // cut into the pieces that cell is merged over, each kept on one page. A level of at most
    // `perPage` rows is one piece; a longer one is cut into as few pieces of even length as keep
    // to `perPage` rows each. A page the level runs onto then begins with a piece, which shows the
    // level's load. Returns the pieces (first and last row).
    std::vector<std::pair<int, int>> KeepLevelOnPages(int first, int last, int perPage);
    void SummaryColumns(int r, int C, bool both, bool upward, bool selfBalanced, bool horizontal,
                        const std::string& unit);

private:
    const CTestData* m_pData = nullptr;
    const RowVector* m_pRawRows = nullptr;
    CReportView* m_pView = nullptr;
};

// Displacement text: value + 0.000052 printed with the decimals.
std::string FormatDisp(float value, int decimals = 2);

#pragma once
// An in-memory word-processor document (.docx, WordprocessingML) with the operations that the
// report writers use: a document on a template, a cursor at the end of the story that types
// text and paragraphs, tables with merges and splits, borders, fonts, bookmarks, inline
// pictures, header and footer with page fields, and saving the whole package.
//
// Every operation reports failure by its result (false, -1 or an empty text) and by a sticky
// error text (Failed(), Error()); nothing throws. Outside text is stripped of characters that
// XML cannot hold before it enters the document.
//
// Units: widths and sizes are points (1/72 inch); font sizes are points.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace docx {

struct CharFormat {
    std::string font = "宋体"; // also the East Asian font
    double size = 10.5;
    bool bold = false;
    uint32_t color = 0; // 0xRRGGBB
};

struct ParaFormat {
    int align = 0; // 0 left, 1 centre, 2 right
    bool singleSpacing = false;
    bool keepNext = false; // on the page of what follows
};

// A place in the document that an operation works on.
struct Range {
    enum Kind { None, Whole, Cursor, Bookmark, Cell, Table };
    Kind kind = None;
    std::string bookmark;  // Bookmark
    int table = -1;        // Cell, Table
    int row = 0, cell = 0; // Cell: 1-based row and cell position
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- The package ----
    // A document on the template package at `path`; an empty path gives the blank document
    // (A4 portrait, one section, Normal style 宋体 10.5 pt). False when the template cannot be
    // read as a package.
    bool Create(const std::string& templatePath);
    // Writes the whole package to a temporary file in the target folder and renames it over the
    // target. Nothing half-written stays behind; an existing target is kept on failure.
    bool SaveAs(const std::string& path);
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    void ClearError() { m_error.clear(); }

    // ---- Page set-up ----
    double TextWidth() const;  // page width less left and right margins
    double TextHeight() const; // page height less top and bottom margins
    void SetBottomMargin(double points);
    double BottomMargin() const { return m_bottomMarginTwips / 20.0; }

    // ---- The cursor (selection) ----
    CharFormat& Font() { return m_font; } // character format of what is typed next
    const ParaFormat& Paragraph() const { return m_para; }
    void SetAlignment(int align); // from the current paragraph on
    void SetSingleSpacing();      // from the current paragraph on
    void SetKeepWithNext(bool on); // the current paragraph only
    // 0 main text, 9 page header, 10 page footer; the cursor goes to the end of that story.
    void SeekView(int view);
    void EndKey(); // end of the current story
    void TypeText(std::string_view text);
    void TypeParagraph();
    void InsertPageBreak();
    bool MoveLeft(int n);
    bool MoveRight(int n);
    bool Delete(int n);
    // PAGE (33) or NUMPAGES (26) field at the cursor, with a cached value.
    bool AddField(int type);
    Range SelectionRange() const;

    // ---- Tables ----
    // A table of rows x cols at the range (the cursor's paragraph or a bookmark's). A table added
    // in the paragraph right after a table continues that table. Returns the table's id, or -1.
    int AddTable(const Range& at, int rows, int cols);
    int RowCount(int table) const;
    int CellCount(int table, int row) const;
    // Merges cell (r1, c1) with cell (r2, c2): in one row the cells between are joined, the later
    // cells move left; over rows the cells of the first cell's grid columns are merged downwards.
    bool Merge(int table, int r1, int c1, int r2, int c2);
    bool Split(int table, int row, int cell, int n);
    bool SetCellText(int table, int row, int cell, std::string_view text);
    std::string CellText(int table, int row, int cell) const;
    // The character format of the cell's text (existing and later).
    CharFormat* CellFont(int table, int row, int cell);
    double CellWidth(int table, int row, int cell) const;
    bool SetCellWidth(int table, int row, int cell, double points);
    int ColumnCount(int table) const; // cells of the widest row
    bool SetColumnWidth(int table, int column, double points);
    // Borders on or off; later calls win. Rows and cells are 1-based; 0 means all.
    bool SetTableBorders(int table, bool on);
    bool SetRowBorders(int table, int row, bool on);
    bool SetCellBorders(int table, int row, int cell, bool on);
    bool SetVerticalCentre(int table);
    bool SetCellVerticalCentre(int table, int row, int cell);
    // The paragraph alignment of a cell's text (0 left, 1 centre, 2 right); kept when its text is set.
    bool SetCellAlignment(int table, int row, int cell, int align);
    bool SetPaddingZero(int table);
    // The room in points between the cell's text and its left and right rules (the cell's own
    // margins, over the table's).
    bool SetCellPadding(int table, int row, int cell, double points);
    bool SetAutoFit(int table);
    // Rows 1 to `rows` are the table's heading: repeated at the top of every page the table runs
    // onto (rows past the last are left alone). No heading row breaks across pages.
    bool SetHeadingRows(int table, int rows);
    // The row stays on the page of the row after it (the last row: of what follows the table),
    // and does not break across pages itself.
    bool SetRowKeepWithNext(int table, int row, bool on);
    int LastTable() const { return m_lastTable; }

    // ---- Bookmarks ----
    // Names in document order (the template's first, "_GoBack" left out).
    std::vector<std::string> BookmarkNames() const;
    bool HasBookmark(const std::string& name) const;
    // A collapsed bookmark at the cursor; an existing name moves there.
    bool AddBookmark(const std::string& name);
    // Text after the bookmark, in the format of the run before it.
    bool InsertAfterBookmark(const std::string& name, std::string_view text);
    // The cursor to the bookmark's place.
    bool SelectBookmark(const std::string& name);

    // ---- Pictures ----
    // Embeds a PNG or EMF file at the range (a bookmark's place or a table cell), scaled down,
    // aspect kept, to the cell's width or the text width.
    // `maxHeight` (points, 0: none) limits its height as well, aspect kept.
    bool InsertPicture(const Range& at, const std::string& file, double maxHeight = 0);

    // ---- Reading back (tests, checks) ----
    std::string StoryText() const; // plain text of the main story, paragraphs joined by "\n"

    struct Impl;

private:
    bool Fail(std::string text);

    std::unique_ptr<Impl> d;
    std::string m_error;
    CharFormat m_font;
    ParaFormat m_para;
    double m_bottomMarginTwips = 1440;
    int m_lastTable = -1;
};

// Text without the characters XML 1.0 cannot hold and with invalid UTF-8 replaced.
std::string CleanXmlText(std::string_view text);

} // namespace docx

#pragma once
// A spreadsheet workbook held in memory and written once as an .xlsx file.
//
// The workbook has one sheet, "Sheet1". Cells hold texts (a second write replaces the first);
// blocks are merged, cleared, given a value and aligned; pictures are placed in points from the
// sheet's top-left corner. Rows and columns are the sheet's own numbers, counted from 1.
//
// Alignment takes the spreadsheet host's values: horizontal 2 left, 3 centre, 4 right;
// vertical 1 top, 2 centre, 3 bottom. An alignment set on the whole sheet reaches every cell,
// those written before included, and replaces every block alignment set before it; a block
// alignment set later overrides it inside the block.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::office {

// Sheet row height in points for which R x height is the top of row R + 1.
inline constexpr double kDefaultRowHeightPt = 14.25;

// Width of a column that was given none, in the host's units: widths of the digit 0 of the
// sheet's default font.
inline constexpr double kDefaultColumnWidth = 8.43;

// Column name in A1 form: 1 "A", 26 "Z", 27 "AA"; empty for a column below 1.
std::string ColumnName(int nColumn);
// "B12" -> row 12, column 2. False for anything that is not letters followed by a row number.
bool ParseCellName(std::string_view name, int& nRow, int& nColumn);
// "A1" form of a cell.
std::string CellName(int nRow, int nColumn);

struct SheetBlock {
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1; // inclusive corners, row1 <= row2, col1 <= col2
    bool Contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
    bool Overlaps(const SheetBlock& o) const {
        return row1 <= o.row2 && o.row1 <= row2 && col1 <= o.col2 && o.col1 <= col2;
    }
    bool operator==(const SheetBlock&) const = default;
};
// A block from two corner names in any order; nullopt when a name is not a cell name.
std::optional<SheetBlock> BlockFromNames(std::string_view cell1, std::string_view cell2);

struct SheetAlignment {
    int horizontal = 0; // 0: not set
    int vertical = 0;
    bool operator==(const SheetAlignment&) const = default;
};

struct SheetPicture {
    std::vector<uint8_t> png; // the picture, PNG encoded
    int pixelWidth = 0;       // of the picture itself
    int pixelHeight = 0;
    double left = 0, top = 0, width = 0, height = 0; // points
};

// How a sheet prints. Rows and columns count from 1; 0 leaves a setting to the host.
struct SheetPrintSetup {
    int areaLastRow = 0, areaLastColumn = 0;   // print area from A1 to this cell
    int repeatFirstRow = 0, repeatLastRow = 0; // rows printed at the top of every page
    bool fitToWidth = false;                   // one page wide, as many pages tall as needed
    bool landscape = false;
    int paper = 0;              // the host's paper code: 9 is A4
    std::vector<int> rowBreaks; // rows that start a new page, ascending
};

class Sheet {
public:
    explicit Sheet(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }

    // Writes a text into a cell; an empty text empties the cell.
    void SetText(int nRow, int nColumn, std::string text);
    std::string Text(int nRow, int nColumn) const;
    // Empties every cell of the block.
    void ClearContents(const SheetBlock& block);
    // Writes a text into every cell of the block (a merged block shows its first cell).
    void SetValue(const SheetBlock& block, const std::string& text);
    // Merges a block. A 1 x 1 block is no merge; merged blocks that overlap it are undone first,
    // so the sheet never holds overlapping merged blocks.
    void Merge(const SheetBlock& block);
    // Undoes every merged block that overlaps the block (its texts stay in their cells).
    void Unmerge(const SheetBlock& block);
    void AlignAll(int nHorizontal, int nVertical);
    void AlignBlock(const SheetBlock& block, int nHorizontal, int nVertical);
    SheetAlignment AlignmentAt(int nRow, int nColumn) const;
    SheetAlignment SheetWideAlignment() const { return m_sheetAlign; }
    // Places a picture read from `file` (any format the image reader knows) at `left`, `top`
    // with the given size, all in points, whatever the picture's own proportions. False when the
    // file cannot be read as a picture.
    bool AddPicture(const std::string& file, double left, double top, double width, double height);
    // Gives picture `index` (in the order placed) a new size in points; its top left corner stays.
    void ResizePicture(size_t index, double width, double height);

    // Moves row `nRow` and every row below it down by `nCount` rows, leaving empty rows in their
    // place: texts, merged blocks, block alignments and pictures go with their rows. A merged block
    // or block alignment that reaches from above `nRow` into it grows by the rows, as in the host.
    // The print setup is left as it is.
    void InsertRows(int nRow, int nCount);

    // The last row that holds a text or a merged block; 0 for an empty sheet. Pictures and
    // alignment do not count.
    int UsedRowCount() const;
    // The last column that holds a text or a merged block; 0 for an empty sheet.
    int UsedColumnCount() const;

    // Column widths in the host's units (kDefaultColumnWidth where none was set).
    void SetColumnWidth(int nColumn, double width);
    double ColumnWidth(int nColumn) const;
    const std::map<int, double>& ColumnWidths() const { return m_columnWidths; }

    void SetPrintSetup(SheetPrintSetup setup) { m_print = std::move(setup); }
    const SheetPrintSetup& PrintSetup() const { return m_print; }

    const std::map<std::pair<int, int>, std::string>& Cells() const { return m_cells; }
    const std::vector<SheetBlock>& Merges() const { return m_merges; }
    const std::vector<SheetPicture>& Pictures() const { return m_pictures; }
    struct BlockAlignment {
        SheetBlock block;
        SheetAlignment align;
    };
    const std::vector<BlockAlignment>& BlockAlignments() const { return m_blockAligns; }

private:
    std::string m_name;
    std::map<std::pair<int, int>, std::string> m_cells; // (row, column) -> text, never empty
    std::vector<SheetBlock> m_merges;
    SheetAlignment m_sheetAlign;
    std::vector<BlockAlignment> m_blockAligns; // later entries win
    std::vector<SheetPicture> m_pictures;
    std::map<int, double> m_columnWidths; // column -> width, only those set
    SheetPrintSetup m_print;
};

class Workbook {
public:
    Workbook();

    // The sheet of that name, compared without regard to case; nullptr when there is none.
    Sheet* FindSheet(std::string_view name);
    Sheet& FirstSheet() { return m_sheets.front(); }

    // Writes the workbook as an .xlsx file: first under a temporary name in the same folder,
    // then renamed over `path`. False (and no file left behind) when it cannot be written;
    // `error` then says why.
    bool SaveAs(const std::string& path, std::string* error = nullptr) const;
    // As SaveAs, but only under a name no file has yet: when one has, it stays as it was, the
    // save fails and `taken` is set (another name may then be tried).
    bool SaveAsNew(const std::string& path, bool* taken, std::string* error = nullptr) const;

private:
    bool Save(const std::string& path, bool replace, bool* taken, std::string* error) const;
    std::vector<Sheet> m_sheets;
};

} // namespace platform::office

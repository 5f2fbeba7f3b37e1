/*
 * Keeps a sheet's contents in memory and edits them; nothing here writes a workbook file. Texts
 * sit in a map ordered by row and then column, and the clearing, row counting and row insertion
 * code builds on that order. Merged blocks, block alignments and pictures are separate lists
 * beside the texts, so a change that moves rows has to update each of them. Cell names are turned
 * into the same 1-based numbers that the sheet methods take.
 */
#include "platform/office/sheet.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cctype>

namespace platform::office {

// Letters come out last first, in a base 26 that has no zero, hence the 1 taken off before each
// division. For 28, 27 % 26 = 1 gives "B", 27 / 26 = 1 then gives "A", so the name is "AB".
std::string ColumnName(int nColumn) {
    std::string name;
    while (nColumn > 0) {
        const int digit = (nColumn - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + digit));
        nColumn = (nColumn - 1) / 26;
    }
    return name;
}

std::string CellName(int nRow, int nColumn) {
    return ColumnName(nColumn) + std::to_string(nRow);
}

// Reads letters as base 26 with A = 1, in either case, then digits: "AB12" gives column 1 * 26 + 2
// = 28 and row 12. The outputs are written only on success, so a failed call leaves the caller's
// values alone.
bool ParseCellName(std::string_view name, int& nRow, int& nColumn) {
    size_t i = 0;
    long column = 0;
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(name[i])) - 'A' + 1);
        // Checked at each letter, so a long run of letters is refused before the number can
        // overflow; the row limit below works the same way.
        if (column > 16384)
            return false;
        ++i;
    }
    if (i == 0 || i == name.size())
        return false;
    long row = 0;
    for (; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
        row = row * 10 + (name[i] - '0');
        if (row > 1048576)
            return false;
    }
    if (row < 1)
        return false;
    nRow = static_cast<int>(row);
    nColumn = static_cast<int>(column);
    return true;
}

std::optional<SheetBlock> BlockFromNames(std::string_view cell1, std::string_view cell2) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!ParseCellName(cell1, r1, c1) || !ParseCellName(cell2, r2, c2))
        return std::nullopt;
    // Sorting rows and columns separately accepts any two opposite corners: "C5" and "A9" give
    // rows 5 to 9, columns 1 to 3.
    return SheetBlock{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

// ---- Sheet ----

void Sheet::SetText(int nRow, int nColumn, std::string text) {
    if (nRow < 1 || nColumn < 1)
        return;
    if (text.empty())
        m_cells.erase({nRow, nColumn});
    else
        m_cells[{nRow, nColumn}] = std::move(text);
}

std::string Sheet::Text(int nRow, int nColumn) const {
    const auto it = m_cells.find({nRow, nColumn});
    return it == m_cells.end() ? std::string() : it->second;
}

void Sheet::ClearContents(const SheetBlock& block) {
    // Columns start at 1, so column 0 finds the first text at or below row1, and the walk ends
    // once past row2.
    for (auto it = m_cells.lower_bound({block.row1, 0});
         it != m_cells.end() && it->first.first <= block.row2;) {
        if (block.Contains(it->first.first, it->first.second))
            it = m_cells.erase(it);
        else
            ++it;
    }
}

void Sheet::SetValue(const SheetBlock& block, const std::string& text) {
    for (int r = block.row1; r <= block.row2; ++r)
        for (int c = block.col1; c <= block.col2; ++c)
            SetText(r, c, text);
}

void Sheet::Merge(const SheetBlock& block) {
    // A single cell returns before the erase, so it leaves a merged block around it in place.
    if (block.row1 == block.row2 && block.col1 == block.col2)
        return;
    std::erase_if(m_merges, [&](const SheetBlock& m) { return m.Overlaps(block); });
    m_merges.push_back(block);
}

void Sheet::Unmerge(const SheetBlock& block) {
    std::erase_if(m_merges, [&](const SheetBlock& m) { return m.Overlaps(block); });
}

void Sheet::AlignAll(int nHorizontal, int nVertical) {
    m_sheetAlign = {nHorizontal, nVertical};
    // AlignmentAt asks the blocks first, so any left here would hide the new sheet-wide values.
    m_blockAligns.clear();
}

void Sheet::AlignBlock(const SheetBlock& block, int nHorizontal, int nVertical) {
    // A later block that covers an earlier one entirely makes it unreachable.
    std::erase_if(m_blockAligns, [&](const BlockAlignment& a) {
        return a.block.row1 >= block.row1 && a.block.row2 <= block.row2 && a.block.col1 >= block.col1 &&
               a.block.col2 <= block.col2;
    });
    // Earlier blocks that are only partly covered stay in the list; appending lets the backward
    // search in AlignmentAt meet the newest first.
    m_blockAligns.push_back({block, {nHorizontal, nVertical}});
}

SheetAlignment Sheet::AlignmentAt(int nRow, int nColumn) const {
    for (auto it = m_blockAligns.rbegin(); it != m_blockAligns.rend(); ++it)
        if (it->block.Contains(nRow, nColumn))
            return it->align;
    return m_sheetAlign;
}

bool Sheet::AddPicture(const std::string& file, double left, double top, double width, double height) {
    QImageReader reader(QString::fromStdString(file));
    QImage image = reader.read();
    if (image.isNull())
        return false;
    // 96 dots per inch, so the picture's own size in the file is its size in pixels.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    SheetPicture picture;
    picture.png.assign(bytes.begin(), bytes.end());
    picture.pixelWidth = image.width();
    picture.pixelHeight = image.height();
    picture.left = left;
    picture.top = top;
    picture.width = width;
    picture.height = height;
    m_pictures.push_back(std::move(picture));
    return true;
}

void Sheet::ResizePicture(size_t index, double width, double height) {
    if (index >= m_pictures.size() || width <= 0 || height <= 0)
        return;
    m_pictures[index].width = width;
    m_pictures[index].height = height;
}

void Sheet::InsertRows(int nRow, int nCount) {
    if (nRow < 1 || nCount <= 0)
        return;
    // Map keys can't be changed in place, so the texts move into a new map. Rows keep their order
    // and stay distinct, so no text overwrites another.
    std::map<std::pair<int, int>, std::string> cells;
    for (auto& [pos, text] : m_cells)
        cells[{pos.first >= nRow ? pos.first + nCount : pos.first, pos.second}] = std::move(text);
    m_cells = std::move(cells);
    const auto move = [&](SheetBlock& b) {
        // Each edge moves by itself: with 2 rows inserted at row 3, rows 3 to 4 become 5 to 6,
        // while rows 2 to 4 grow to 2 to 6.
        if (b.row1 >= nRow)
            b.row1 += nCount;
        if (b.row2 >= nRow)
            b.row2 += nCount;
    };
    for (SheetBlock& m : m_merges)
        move(m);
    for (BlockAlignment& a : m_blockAligns)
        move(a.block);
    // Pictures are placed in points, so the row is converted first: row 3 starts at 28.5. The
    // small tolerance keeps a picture set exactly on that edge moving with its row despite
    // rounding.
    const double top = (nRow - 1) * kDefaultRowHeightPt;
    for (SheetPicture& p : m_pictures)
        if (p.top >= top - 1e-6)
            p.top += nCount * kDefaultRowHeightPt;
}

int Sheet::UsedRowCount() const {
    // The last key has the highest row; columns aren't ordered across rows, so UsedColumnCount has
    // to scan all cells.
    int last = m_cells.empty() ? 0 : m_cells.rbegin()->first.first;
    for (const SheetBlock& m : m_merges)
        last = std::max(last, m.row2);
    return last;
}

int Sheet::UsedColumnCount() const {
    int last = 0;
    for (const auto& [pos, text] : m_cells)
        last = std::max(last, pos.second);
    for (const SheetBlock& m : m_merges)
        last = std::max(last, m.col2);
    return last;
}

void Sheet::SetColumnWidth(int nColumn, double width) {
    if (nColumn >= 1 && width >= 0)
        m_columnWidths[nColumn] = width;
}

double Sheet::ColumnWidth(int nColumn) const {
    const auto it = m_columnWidths.find(nColumn);
    return it == m_columnWidths.end() ? kDefaultColumnWidth : it->second;
}

// ---- Workbook ----

Workbook::Workbook() {
    m_sheets.emplace_back("Sheet1");
}

Sheet* Workbook::FindSheet(std::string_view name) {
    for (Sheet& sheet : m_sheets) {
        const std::string& own = sheet.Name();
        // Sizes are compared first because std::equal is given no end for the second name and
        // would read past a shorter one.
        if (own.size() == name.size() && std::equal(own.begin(), own.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            }))
            return &sheet;
    }
    return nullptr;
}

} // namespace platform::office

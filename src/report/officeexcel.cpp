#include "report/officeexcel.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"
#include "platform/core/paths.h"
#include "platform/ui/shell.h"
#include "record/commonfunc.h"
#include "record/mathoperation.h"
#include "record/testdata.h"
#include "report/reportopen.h"

#include <QFileInfo>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>

using platform::office::BlockFromNames;
using platform::office::CellName;

void ExcelWarning(const std::string& chinese, const std::string& english) {
    const bool en = GetInterfaceLanguage() == 1;
    platform::ShowMessageBox(en ? english : chinese, en ? "Warning" : "警告", MB_ICONERROR);
}

ExcelReportHooks& GetExcelReportHooks() {
    static ExcelReportHooks hooks;
    return hooks;
}

OfficeExcel::OfficeExcel() = default;

// Nothing reaches the disk unless ShowAndRelease ran.
OfficeExcel::~OfficeExcel() = default;

int OfficeExcel::Create() {
    m_bCreated = true;
    return 1;
}

int OfficeExcel::GetUsedRowCount() {
    if (!m_Worksheet)
        return 0;
    m_RangeKind = RangeKind::Block;
    const int rows = m_Worksheet->UsedRowCount();
    m_Block = {1, 1, std::max(rows, 1), 1};
    return rows;
}

bool OfficeExcel::ShowAndRelease() {
    if (!m_bCreated || m_bReleased)
        return false;
    m_bReleased = true;
    // Two exports of one test number in the same second must not share a file (one would
    // replace, or another process remove, what the other just wrote): the workbook takes the
    // first name that no file has, a number appended after the time stamp when taken. A name is
    // taken by the complete workbook only, so an interrupted export leaves no empty file.
    const std::string stem = platform::paths::TempDir() + platform::paths::SafeFileName(m_strFileStem) + "_" +
                             CCommonFunc::GetTimeStamp();
    std::string path;
    for (int n = 0; n < 1000 && path.empty(); ++n) {
        const std::string name = n == 0 ? stem + ".xlsx" : stem + "_" + std::to_string(n) + ".xlsx";
        if (QFileInfo::exists(QString::fromStdString(name)))
            continue;
        bool taken = false;
        if (m_Book.SaveAsNew(name, &taken))
            path = name;
        else if (!taken)
            return false;
    }
    if (path.empty())
        return false;
    m_strWrittenFile = path;
    OpenWrittenReport(path, GetExcelReportHooks().openFile);
    m_Worksheet = nullptr;
    m_RangeKind = RangeKind::None;
    return true;
}

int OfficeExcel::AddPicture(const std::string& sheet, const std::string& file, float left, float top,
                            float width, float height) {
    m_Worksheet = m_Book.FindSheet(sheet);
    if (!m_Worksheet) {
        ExcelWarning("获取sheet失败!", "Failed to obtain sheet!");
        return 0;
    }
    // The picture fills the box in one direction and keeps its own proportions.
    const QSize own = QImageReader(QString::fromStdString(file)).size();
    if (own.width() > 0 && own.height() > 0 && width > 0 && height > 0) {
        const double scale = std::min(width / own.width(), height / own.height());
        width = static_cast<float>(own.width() * scale);
        height = static_cast<float>(own.height() * scale);
    }
    if (!m_Worksheet->AddPicture(file, left, top, width, height)) {
        ExcelWarning("添加图片失败!", "Failed to add pictures!");
        return 0;
    }
    return 1;
}

namespace {

// The page the sheet is laid out for: A4 with the host's usual margins (0.7 in left and right,
// 0.75 in top and bottom), in points.
constexpr int kPaperA4 = 9;
constexpr double kA4Short = 595.3, kA4Long = 841.9;
constexpr double kMarginsAcross = 2 * 0.7 * 72, kMarginsDown = 2 * 0.75 * 72;
// Every row has the sheet's fixed height.
constexpr double kRowPt = platform::office::kDefaultRowHeightPt;
// Below this scale a portrait page is too small to read; the sheet prints landscape then.
constexpr double kSmallestPortraitScale = 0.7;
// Room kept on every page for what the estimate cannot know (a host that rounds the scale up
// or draws its columns a little narrower).
constexpr double kPageReserve = 0.95;

// Column widths are counted in widths of the digit 0 of the default font; at 96 dpi a width w
// is w x 7 + 5 pixels with the usual 11-point default font, whose digit is its narrowest
// likely. Chinese characters do not narrow with it: each is as wide as the font size, 11
// points, about 2.1 digits.
double ColumnPixels(double width) {
    return width < 1 ? width * 12 : width * 7 + 5;
}
double ColumnWidthOfPixels(double pixels) {
    return pixels < 12 ? pixels / 12 : (pixels - 5) / 7;
}
double ColumnPoints(double width) {
    return ColumnPixels(width) * 0.75;
}

// The pixels a text takes in a cell at 96 dpi, estimated on the generous side: Chinese and
// other wide characters at the font size, Latin letters and signs at the widths their wider
// fonts give them, with room for the cell's padding.
double TextPixels(const std::string& text) {
    double digits = 0;
    for (const char32_t ch : QString::fromStdString(text).toUcs4()) {
        const bool wide = (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF) ||
                          (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
                          (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
                          (ch >= 0xFFE0 && ch <= 0xFFE6);
        if (wide)
            digits += 2.1;
        else if (ch == 'm' || ch == 'w' || ch == 'M' || ch == 'W' || ch == '@' || ch == '%')
            digits += 1.6;
        else if (ch >= 'A' && ch <= 'Z')
            digits += 1.25;
        else if (std::char_traits<char32_t>::find(U" ()[]{}.,:;'!|ilIjft-", 21, ch))
            digits += 0.6;
        else
            digits += 1.0;
    }
    return std::ceil(digits * 7 * 1.05) + 6;
}

} // namespace

void OfficeExcel::FitColumnsToTexts(const std::string& sheet) {
    platform::office::Sheet* ws = m_Book.FindSheet(sheet);
    if (!ws)
        return;
    const std::vector<platform::office::SheetBlock>& merges = ws->Merges();
    const auto merged = [&](int r, int c) {
        return std::any_of(merges.begin(), merges.end(),
                           [&](const platform::office::SheetBlock& m) { return m.Contains(r, c); });
    };
    // A neighbour a text may run into: a cell with no text outside any merged block.
    const auto free = [&](int r, int c) { return c >= 1 && ws->Text(r, c).empty() && !merged(r, c); };
    // Widens columns first..last by the pixels they lack for `need`, shared out.
    const auto widen = [&](int first, int last, double need) {
        double have = 0;
        for (int c = first; c <= last; ++c)
            have += ColumnPixels(ws->ColumnWidth(c));
        const double missing = need - have;
        if (missing <= 0)
            return;
        const int n = last - first + 1;
        for (int c = first; c <= last; ++c)
            ws->SetColumnWidth(c, ColumnWidthOfPixels(ColumnPixels(ws->ColumnWidth(c)) + missing / n));
    };
    // Single cells first, then the merged blocks over the widths those leave.
    for (const auto& [pos, text] : ws->Cells()) {
        const auto [r, c] = pos;
        if (merged(r, c))
            continue;
        const int align = ws->AlignmentAt(r, c).horizontal;
        const bool left = align == 4 || align == 3, right = align != 4;
        if ((left && !free(r, c - 1)) || (right && !free(r, c + 1)))
            widen(c, c, TextPixels(text));
    }
    for (const platform::office::SheetBlock& m : merges)
        if (const std::string text = ws->Text(m.row1, m.col1); !text.empty())
            widen(m.col1, m.col2, TextPixels(text));
}

void OfficeExcel::SetPrintLayout(const std::string& sheet, int headFirst, int headLast,
                                 const std::vector<std::pair<int, int>>& tables) {
    platform::office::Sheet* ws = m_Book.FindSheet(sheet);
    if (!ws)
        return;
    using platform::office::kDefaultRowHeightPt;
    FitColumnsToTexts(sheet);
    // The right edge of each column, in points from the sheet's left edge.
    const auto columnRight = [ws](int column) {
        double right = 0;
        for (int c = 1; c <= column; ++c)
            right += ColumnPoints(ws->ColumnWidth(c));
        return right;
    };
    platform::office::SheetPrintSetup setup;
    setup.paper = kPaperA4;
    setup.fitToWidth = true;

    // Rows that no page break may part, where they fit on one page: a picture with the title
    // row above it, a block merged over several rows (a level's load, a head), and a table's
    // title with its heads and its first row. A merged block longer than a page may be parted,
    // but not across the line its text is centred on.
    struct Block {
        int first, last;
        bool centredText;
        bool titledOnly = false; // kept together only where head rows are repeated
    };
    std::vector<Block> blocks;
    int lastRow = ws->UsedRowCount();
    int lastColumn = ws->UsedColumnCount();
    for (const platform::office::SheetPicture& p : ws->Pictures()) {
        const int top = static_cast<int>(std::floor(std::max(0.0, p.top) / kDefaultRowHeightPt + 1e-9)) + 1;
        const int bottom =
            static_cast<int>(std::floor((std::max(0.0, p.top) + p.height) / kDefaultRowHeightPt - 1e-9)) + 1;
        int right = 1;
        while (columnRight(right) < std::max(0.0, p.left) + p.width - 1e-9)
            ++right;
        lastRow = std::max(lastRow, bottom);
        lastColumn = std::max(lastColumn, right);
        const int first = top > 1 && !ws->Text(top - 1, 1).empty() ? top - 1 : top;
        blocks.push_back({first, std::max(bottom, top), false});
    }
    for (const platform::office::SheetBlock& m : ws->Merges())
        if (m.row2 > m.row1)
            blocks.push_back({m.row1, m.row2, !ws->Text(m.row1, m.col1).empty()});
    // The row a block merged down column 1 over `row` starts in (`row` itself outside one).
    const auto levelStart = [ws](int row) {
        for (const platform::office::SheetBlock& m : ws->Merges())
            if (m.col1 == 1 && m.row2 > m.row1 && m.Contains(row, 1))
                return m.row1;
        return row;
    };
    for (size_t t = 0; t < tables.size(); ++t) {
        const auto [title, last] = tables[t];
        if (title < 1)
            continue;
        // The heads end with the longest block merged down from the row under the title.
        int headEnd = title + 1;
        for (const platform::office::SheetBlock& m : ws->Merges())
            if (m.row1 == title + 1)
                headEnd = std::max(headEnd, m.row2);
        blocks.push_back({title, std::min(headEnd + 1, std::max(last, title)), false});
        // A page that starts in such a table would print the repeated heads of another table
        // over it: the table goes with the last level of the table above it.
        if (t > 0 && headFirst > 0 && title > headLast && tables[t - 1].second >= headLast)
            blocks.push_back({levelStart(tables[t - 1].second), std::max(last, title), false, true});
    }
    setup.areaLastRow = std::max(lastRow, 1);
    setup.areaLastColumn = std::max(lastColumn, 1);

    // The largest scale at which the print area is one page wide.
    const double sheetWidth = columnRight(setup.areaLastColumn);
    const double portrait = std::min(1.0, (kA4Short - kMarginsAcross) / sheetWidth);
    setup.landscape = portrait < kSmallestPortraitScale;
    const double across = (setup.landscape ? kA4Long : kA4Short) - kMarginsAcross;
    const double down = (setup.landscape ? kA4Short : kA4Long) - kMarginsDown;
    const double scale = std::min(1.0, across / sheetWidth);
    const double page = down / scale * kPageReserve;

    // Every page break is set here, so that the host breaks no page by itself: each page is
    // filled with as many rows as it holds, then the break moves up to the first row of a block
    // it would part. Rows `repeatFirst` to `repeatLast` (none when 0) are printed again at the top
    // of every page that starts below the first of them.
    const auto pageBreaks = [&](int repeatFirst, int repeatLast) {
        // Rows a page holds at least. The scale is the one the narrowest usual default font gives:
        // a host that draws a wider font prints the sheet smaller, and its pages keep room below.
        const int repeated = repeatFirst > 0 ? repeatLast - repeatFirst + 1 : 0;
        const auto rowsOnPage = [&](int start) {
            const bool titled = repeated > 0 && start > repeatFirst;
            return std::max(1,
                            static_cast<int>(std::floor((page - (titled ? repeated : 0) * kRowPt) / kRowPt)));
        };
        std::vector<int> breaks;
        for (int start = 1;;) {
            int next = start + rowsOnPage(start);
            if (next > setup.areaLastRow)
                break;
            for (bool moved = true; moved;) {
                moved = false;
                for (const Block& b : blocks) {
                    if (next <= b.first || next > b.last || (b.titledOnly && repeated == 0))
                        continue;
                    const int rows = b.last - b.first + 1;
                    if (b.first > start && rows <= rowsOnPage(b.first)) {
                        next = b.first;
                        moved = true;
                    } else if (b.centredText && rows % 2 == 0 && next == b.first + rows / 2 &&
                               next - 1 > start) {
                        // The text of an even block stands across its middle line.
                        next -= 1;
                        moved = true;
                    }
                }
            }
            breaks.push_back(next);
            start = next;
        }
        return breaks;
    };
    setup.rowBreaks = pageBreaks(0, 0);
    if (headFirst > 0 && headLast >= headFirst) {
        // The head rows are repeated for the pages the table they head runs on to: a table that
        // ends on its first page has none, and its head would only stand over the tables and the
        // curve pictures that follow it.
        int tableLast = headLast;
        for (const auto& [title, last] : tables)
            if (title <= headFirst && last >= headLast)
                tableLast = std::max(tableLast, last);
        std::vector<int> titled = pageBreaks(headFirst, headLast);
        if (std::any_of(titled.begin(), titled.end(),
                        [&](int b) { return b > headLast && b <= tableLast; })) {
            setup.repeatFirstRow = headFirst;
            setup.repeatLastRow = headLast;
            setup.rowBreaks = std::move(titled);
        }
    }
    ws->SetPrintSetup(std::move(setup));
}

int OfficeExcel::SetCellText(const std::string& sheet, int row, int column, const std::string& text) {
    if (!OpenSheetCells(sheet))
        return 0;
    WriteCell(row, column, text);
    return 1;
}

int OfficeExcel::OpenSheetCells(const std::string& sheet) {
    m_Worksheet = m_Book.FindSheet(sheet);
    if (!m_Worksheet) {
        m_RangeKind = RangeKind::None;
        ExcelWarning("获取sheet失败!", "Failed to obtain sheet!");
        return 0;
    }
    m_RangeKind = RangeKind::Cells;
    return 1;
}

void OfficeExcel::WriteCell(int row, int column, const std::string& text) {
    // Item(row, column) of a block counts from the block's first cell.
    if (!m_Worksheet || m_RangeKind == RangeKind::None)
        return;
    if (m_RangeKind == RangeKind::Block) {
        row += m_Block.row1 - 1;
        column += m_Block.col1 - 1;
    }
    m_Worksheet->SetText(row, column, text);
}

void OfficeExcel::SelectBlock(const std::string& cell1, const std::string& cell2) {
    if (!m_Worksheet)
        return;
    const auto block = BlockFromNames(cell1, cell2);
    if (!block) {
        m_RangeKind = RangeKind::None;
        return;
    }
    m_Block = *block;
    m_RangeKind = RangeKind::Block;
}

void OfficeExcel::ClearBlock() {
    if (m_Worksheet && m_RangeKind == RangeKind::Block)
        m_Worksheet->ClearContents(m_Block);
}

void OfficeExcel::MergeBlock() {
    if (m_Worksheet && m_RangeKind == RangeKind::Block)
        m_Worksheet->Merge(m_Block);
}

void OfficeExcel::SetBlockValue(const std::string& text) {
    if (m_Worksheet && m_RangeKind == RangeKind::Block)
        m_Worksheet->SetValue(m_Block, text);
}

void OfficeExcel::AlignRange(int horizontal, int vertical) {
    if (!m_Worksheet)
        return;
    if (m_RangeKind == RangeKind::Cells)
        m_Worksheet->AlignAll(horizontal, vertical);
    else if (m_RangeKind == RangeKind::Block)
        m_Worksheet->AlignBlock(m_Block, horizontal, vertical);
}

void OfficeExcel::MergeAligned(int row1, int col1, int row2, int col2, int horizontal) {
    SelectBlock(CellName(row1, col1), CellName(row2, col2));
    MergeBlock();
    AlignRange(horizontal, 2);
}

const CTestData& OfficeExcel::Record(const CQEL_VZIVDoc* pDoc) const {
    return m_pRecord ? *m_pRecord : pDoc->m_TestData;
}

const CTestData& OfficeExcel::Saved(const CQEL_VZIVDoc* pDoc) const {
    return m_pSavedRecord ? *m_pSavedRecord : pDoc->m_SavedData;
}

float OfficeExcel::RowPressure(const CQEL_VZIVDoc* pDoc, int row) const {
    if (m_RowPressure)
        return m_RowPressure(row);
    const CTestData& rec = Record(pDoc);
    return row >= 0 && row < static_cast<int>(rec.m_vData.size()) ? rec.m_vData[row].m_fOilPressure : 0.0f;
}

std::array<std::string, 7> DefaultCurveNames(const CQEL_VZIVDoc& doc, int tabCount) {
    std::array<std::string, 7> names;
    const int type = doc.m_InitSetDlg.m_nExpType;
    if (doc.IsHorizontalTest()) {
        const bool timed = doc.m_DataSetDlg.m_nTestMethod == 0 && doc.m_DataSetDlg.m_nFastLoad != 0;
        names = {timed ? "H-t-Y₀" : "H-Y₀", "H-ΔY₀/ΔH", "Y₀-lgt", "Y₀-t", "H-t", "lgH-lgY₀", ""};
    } else if (type == 1 || type == 2) {
        names = {"U-δ", "δ-lgU", "δ-lgt", "δ-t", "U-t", "lgU-lgδ", ""};
    } else if (doc.m_InitSetDlg.m_nKp == 0) {
        names = {"Q-s", "s-lgQ", "s-lgt", "s-t", "Q-t", "lgQ-lgs", ""};
    } else {
        names = {"p-s", "s-lgp", "s-lgt", "s-t", "p-t", "lgp-lgs", ""};
    }
    if (type == 3 && tabCount == 4)
        names[3] = "等效Q-s";
    names[6] = "等效Q-s";
    for (std::string& n : names)
        n += g_strCurve;
    return names;
}

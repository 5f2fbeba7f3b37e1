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
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numeric>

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

// The widest digit of the sheet's default font (Calibri, 11 points) as this machine draws it, in
// pixels at 96 dpi. The spreadsheet program that opens the report here draws the columns with the
// font this machine gives for that name (another one where Calibri is missing), and the fit to
// the page's width shrinks the sheet by the widths it draws. Never below Calibri's own 7 pixels.
double HostDigitPixels() {
    static const double digit = [] {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return 7.0;
        constexpr double kPixels = 1100; // measured large: 11 points are 14.67 pixels at 96 dpi
        QFont font(QStringLiteral("Calibri"));
        font.setPixelSize(static_cast<int>(kPixels));
        const QFontMetricsF metrics(font);
        double widest = 0;
        for (char16_t c = u'0'; c <= u'9'; ++c)
            widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
        return std::max(7.0, widest / kPixels * 11 * 96 / 72);
    }();
    return digit;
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

namespace {

// Writes rows `first` to `last` (a table's heads) again in front of row `at`, which moves down
// under them: their texts, merged blocks and alignments. A merged block that runs from above
// `at` into it is parted there; its part below goes on with its text under the copied rows.
void RepeatRowsAt(platform::office::Sheet& ws, int first, int last, int at) {
    using platform::office::SheetBlock;
    const std::vector<SheetBlock> merges = ws.Merges();
    for (const SheetBlock& m : merges) {
        if (!(m.row1 < at && at <= m.row2))
            continue;
        const std::string text = ws.Text(m.row1, m.col1);
        ws.Unmerge(m);
        ws.Merge({m.row1, m.col1, at - 1, m.col2});
        ws.Merge({at, m.col1, m.row2, m.col2});
        if (ws.Text(at, m.col1).empty())
            ws.SetText(at, m.col1, text);
    }
    const int rows = last - first + 1;
    ws.InsertRows(at, rows);
    std::vector<std::pair<std::pair<int, int>, std::string>> texts;
    for (const auto& [pos, text] : ws.Cells())
        if (pos.first >= first && pos.first <= last)
            texts.push_back({pos, text});
    for (const auto& [pos, text] : texts)
        ws.SetText(pos.first - first + at, pos.second, text);
    const std::vector<SheetBlock> heads = ws.Merges();
    for (const SheetBlock& m : heads)
        if (m.row1 >= first && m.row2 <= last)
            ws.Merge({m.row1 - first + at, m.col1, m.row2 - first + at, m.col2});
    const std::vector<platform::office::Sheet::BlockAlignment> aligns = ws.BlockAlignments();
    for (const auto& a : aligns)
        if (a.block.row1 >= first && a.block.row2 <= last)
            ws.AlignBlock({a.block.row1 - first + at, a.block.col1, a.block.row2 - first + at, a.block.col2},
                          a.align.horizontal, a.align.vertical);
}

} // namespace

void OfficeExcel::SetPrintLayout(const std::string& sheet, std::vector<std::pair<int, int>> tables) {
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

    // The rows of a picture, the first with the title row above it.
    const auto pictureRows = [ws](const platform::office::SheetPicture& p) {
        const int top = static_cast<int>(std::floor(std::max(0.0, p.top) / kDefaultRowHeightPt + 1e-9)) + 1;
        const int bottom =
            static_cast<int>(std::floor((std::max(0.0, p.top) + p.height) / kDefaultRowHeightPt - 1e-9)) + 1;
        const int first = top > 1 && !ws->Text(top - 1, 1).empty() ? top - 1 : top;
        return std::pair<int, int>{first, std::max(bottom, top)};
    };
    const auto lastUsedRow = [&] {
        int last = ws->UsedRowCount();
        for (const platform::office::SheetPicture& p : ws->Pictures())
            last = std::max(last, pictureRows(p).second);
        return last;
    };
    int lastColumn = ws->UsedColumnCount();
    for (const platform::office::SheetPicture& p : ws->Pictures()) {
        int right = 1;
        while (columnRight(right) < std::max(0.0, p.left) + p.width - 1e-9)
            ++right;
        lastColumn = std::max(lastColumn, right);
    }
    setup.areaLastColumn = std::max(lastColumn, 1);

    // The largest scale at which the print area is one page wide.
    const double sheetWidth = columnRight(setup.areaLastColumn);
    const double portrait = std::min(1.0, (kA4Short - kMarginsAcross) / sheetWidth);
    setup.landscape = portrait < kSmallestPortraitScale;
    const double across = (setup.landscape ? kA4Long : kA4Short) - kMarginsAcross;
    const double down = (setup.landscape ? kA4Short : kA4Long) - kMarginsDown;
    // The scale the fit applies where the report is opened: the widths the workbook holds count
    // digits with their padding, drawn as wide as this machine draws the digits of the default
    // font; the scale in whole percent, rounded down as the hosts do.
    const double hostWidth = sheetWidth * HostDigitPixels() / 7;
    const double scale = std::min(1.0, std::floor(across / hostWidth * 100 + 1e-9) / 100);
    const double page = down / scale * kPageReserve;

    // Each picture as large as the printed page allows at its own proportions: no wider than the
    // print area's columns at the narrowest font (so that it widens the area in no host) and
    // no taller than a page holds under its title row. The rows under a picture that grew move
    // down, so that it covers no title below it.
    {
        std::vector<size_t> order(ws->Pictures().size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::sort(order.begin(), order.end(),
                  [ws](size_t a, size_t b) { return ws->Pictures()[a].top < ws->Pictures()[b].top; });
        for (const size_t i : order) {
            const platform::office::SheetPicture& p = ws->Pictures()[i];
            if (p.width <= 0 || p.height <= 0)
                continue;
            const double into = std::fmod(std::max(0.0, p.top), kRowPt); // below its row's top
            const double tallest = (std::floor(page / kRowPt) - 1) * kRowPt - into - 0.01;
            const double fit = std::min((sheetWidth - std::max(0.0, p.left)) / p.width, tallest / p.height);
            if (fit <= 0)
                continue;
            ws->ResizePicture(i, p.width * fit, p.height * fit);
            const platform::office::SheetPicture& sized = ws->Pictures()[i];
            const int top = static_cast<int>(std::floor(std::max(0.0, sized.top) / kRowPt + 1e-9)) + 1;
            const int bottom = pictureRows(sized).second;
            const auto below = std::find_if(ws->Cells().begin(), ws->Cells().end(),
                                            [top](const auto& cell) { return cell.first.first >= top; });
            if (below != ws->Cells().end() && below->first.first <= bottom + 1)
                ws->InsertRows(below->first.first, bottom + 2 - below->first.first);
        }
    }
    // Rows a page holds at least. The scale is the one the narrowest usual default font gives: a
    // host that draws a wider font prints the sheet smaller, and its pages keep room below.
    const int rowsOnPage = std::max(1, static_cast<int>(std::floor(page / kRowPt)));

    // The last of a table's head rows: the heads end with the longest block merged down from the
    // row under the title.
    const auto headEnd = [ws](int title) {
        int end = title + 1;
        for (const platform::office::SheetBlock& m : ws->Merges())
            if (m.row1 == title + 1)
                end = std::max(end, m.row2);
        return end;
    };

    // Rows that no page break may part, where they fit on one page: a picture with the title
    // row above it, a block merged over several rows (a level's load, a head), and a table's
    // title with its heads and its first row. A merged block longer than a page may be parted,
    // but not across the line its text is centred on.
    struct Block {
        int first, last;
        bool centredText;
    };
    const auto keptWhole = [&] {
        std::vector<Block> blocks;
        for (const platform::office::SheetPicture& p : ws->Pictures()) {
            const auto [first, last] = pictureRows(p);
            blocks.push_back({first, last, false});
        }
        for (const platform::office::SheetBlock& m : ws->Merges())
            if (m.row2 > m.row1)
                blocks.push_back({m.row1, m.row2, !ws->Text(m.row1, m.col1).empty()});
        for (const auto& [title, last] : tables)
            if (title >= 1)
                blocks.push_back({title, std::min(headEnd(title) + 1, std::max(last, title)), false});
        return blocks;
    };

    // Every page break is set here, so that the host breaks no page by itself: each page is
    // filled with as many rows as it holds, then the break moves up to the first row of a block
    // it would part. A page that starts inside a table's rows begins with that table's heads,
    // written again there: the sheet has one range of rows a host repeats on its pages, and the
    // tables have heads of their own, while the pages of the pictures carry none.
    std::vector<int> breaks;
    for (int start = 1;;) {
        int next = start + rowsOnPage;
        if (next > lastUsedRow())
            break;
        const std::vector<Block> blocks = keptWhole();
        for (bool moved = true; moved;) {
            moved = false;
            for (const Block& b : blocks) {
                if (next <= b.first || next > b.last)
                    continue;
                const int rows = b.last - b.first + 1;
                // A level's block that would leave the page before it less than half filled is
                // parted like one longer than a page.
                const bool keep = !b.centredText || 2 * (b.first - start) >= rowsOnPage;
                if (b.first > start && rows <= rowsOnPage && keep) {
                    next = b.first;
                    moved = true;
                } else if (b.centredText && rows % 2 == 0 && next == b.first + rows / 2 && next - 1 > start) {
                    // The text of an even block stands across its middle line.
                    next -= 1;
                    moved = true;
                }
            }
        }
        for (const auto& [title, last] : tables) {
            const int heads = headEnd(title) - title;
            if (title < 1 || next <= title + heads + 1 || next > last || heads + 1 >= rowsOnPage)
                continue;
            RepeatRowsAt(*ws, title + 1, title + heads, next);
            for (auto& [t, l] : tables) {
                if (t >= next)
                    t += heads;
                if (l >= next)
                    l += heads;
            }
            break;
        }
        breaks.push_back(next);
        start = next;
    }
    setup.areaLastRow = std::max(lastUsedRow(), 1);
    setup.rowBreaks = std::move(breaks);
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

// Writing the in-memory workbook as an .xlsx file, through the office package module.
#include "platform/office/sheet.h"

#include "platform/core/replacefile.h"
#include "platform/office/officeio.h"

#include <algorithm>
#include <cmath>

namespace platform::office {
namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;

io::XlsxAlign Plain(SheetAlignment a) {
    return {a.horizontal, a.vertical};
}

// The sheet as the writer takes it: the texts of merged blocks' other cells left out, each
// picture placed by a row and the offsets in points turned into pixels.
io::XlsxSheet Plain(const Sheet& sheet) {
    io::XlsxSheet out;
    out.name = sheet.Name();
    out.defaultRowHeight = kDefaultRowHeightPt;
    out.sheetWide = Plain(sheet.SheetWideAlignment());
    for (const SheetBlock& m : sheet.Merges()) {
        const auto it = sheet.Cells().find({m.row1, m.col1});
        out.merges.push_back({m.row1, m.col1, m.row2, m.col2, it == sheet.Cells().end() ? "" : it->second.c_str(),
                              Plain(sheet.AlignmentAt(m.row1, m.col1))});
    }
    const auto covered = [&](int r, int c) {
        for (const SheetBlock& m : sheet.Merges())
            if (m.Contains(r, c))
                return true;
        return false;
    };
    for (const auto& [pos, text] : sheet.Cells()) {
        const auto [r, c] = pos;
        if (!covered(r, c))
            out.cells.push_back({r, c, text.c_str(), Plain(sheet.AlignmentAt(r, c))});
    }
    for (const SheetPicture& p : sheet.Pictures()) {
        if (p.pixelWidth <= 0 || p.pixelHeight <= 0)
            continue;
        // Every row has the default height, so the top in points names a row and an offset in it.
        const double top = std::max(0.0, p.top);
        const int row = static_cast<int>(std::floor(top / kDefaultRowHeightPt + 1e-9));
        io::XlsxPicture pic{};
        pic.row = row;
        pic.yOffset = static_cast<int32_t>(std::lround((top - row * kDefaultRowHeightPt) * kPixelsPerPoint));
        pic.xOffset = static_cast<int32_t>(std::lround(std::max(0.0, p.left) * kPixelsPerPoint));
        // The picture carries 3780 dots per metre; the library scales by 96 / its dpi.
        const double dpi = 3780 * 0.0254;
        pic.xScale = p.width * kPixelsPerPoint / (p.pixelWidth * 96.0 / dpi);
        pic.yScale = p.height * kPixelsPerPoint / (p.pixelHeight * 96.0 / dpi);
        pic.png = p.png.data();
        pic.pngSize = p.png.size();
        out.pictures.push_back(pic);
    }
    out.columnWidths.assign(sheet.ColumnWidths().begin(), sheet.ColumnWidths().end());
    const SheetPrintSetup& print = sheet.PrintSetup();
    out.print.areaLastRow = print.areaLastRow;
    out.print.areaLastColumn = print.areaLastColumn;
    out.print.repeatFirstRow = print.repeatFirstRow;
    out.print.repeatLastRow = print.repeatLastRow;
    out.print.fitToWidth = print.fitToWidth;
    out.print.landscape = print.landscape;
    out.print.paper = print.paper;
    out.print.rowBreaks = print.rowBreaks;
    return out;
}

std::string FailureText(const io::XlsxFailure& f, const std::vector<io::XlsxSheet>& sheets) {
    switch (f.step) {
    case io::XlsxFailure::Start:
        return "cannot start the workbook";
    case io::XlsxFailure::AddSheet:
        return "cannot add the sheet";
    case io::XlsxFailure::Merge: {
        const io::XlsxMerge& m = sheets[f.sheet].merges[f.item];
        return "cannot merge " + CellName(m.row1, m.col1) + ":" + CellName(m.row2, m.col2);
    }
    case io::XlsxFailure::Cell: {
        const io::XlsxCell& c = sheets[f.sheet].cells[f.item];
        return "cannot write cell " + CellName(c.row, c.col);
    }
    case io::XlsxFailure::Picture:
        return "cannot place a picture";
    case io::XlsxFailure::Print:
        return "cannot set up the printing";
    case io::XlsxFailure::Close:
    case io::XlsxFailure::None:
        break;
    }
    return f.text;
}

} // namespace

bool Workbook::SaveAs(const std::string& path, std::string* error) const {
    return Save(path, true, nullptr, error);
}

bool Workbook::SaveAsNew(const std::string& path, bool* taken, std::string* error) const {
    return Save(path, false, taken, error);
}

bool Workbook::Save(const std::string& path, bool replace, bool* taken, std::string* error) const {
    std::string why;
    if (taken)
        *taken = false;
    const io::Functions* writer = io::Load(&why);
    if (!writer) {
        if (error)
            *error = why;
        return false;
    }
    // libxlsxwriter writes by name: it writes into the replacing writer's temporary file, which
    // is then synced and renamed over the target (the old file stays until then, and keeps its
    // permissions; a new one gets the usual ones).
    platform::files::ReplaceFile file(path);
    bool ok = false;
    if (!file.Open()) {
        why = file.Error();
    } else {
        std::vector<io::XlsxSheet> sheets;
        for (const Sheet& sheet : m_sheets)
            sheets.push_back(Plain(sheet));
        io::XlsxFailure failure;
        ok = writer->writeXlsx(sheets, file.TempPath(), failure);
        if (!ok)
            why = FailureText(failure, sheets);
    }
    if (ok && !(replace ? file.Commit() : file.CommitNew(taken))) {
        ok = false;
        why = file.Error();
    }
    if (!ok && error)
        *error = why;
    return ok;
}

} // namespace platform::office

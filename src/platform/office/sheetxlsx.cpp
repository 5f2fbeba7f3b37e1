// Writing the in-memory workbook through libxlsxwriter.
#include "platform/office/sheet.h"

#include "platform/core/replacefile.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace platform::office {
namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;

uint8_t HorizontalFlag(int h) {
    switch (h) {
    case 2:
        return LXW_ALIGN_LEFT;
    case 3:
        return LXW_ALIGN_CENTER;
    case 4:
        return LXW_ALIGN_RIGHT;
    default:
        return LXW_ALIGN_NONE;
    }
}

uint8_t VerticalFlag(int v) {
    switch (v) {
    case 1:
        return LXW_ALIGN_VERTICAL_TOP;
    case 2:
        return LXW_ALIGN_VERTICAL_CENTER;
    case 3:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    default:
        return LXW_ALIGN_NONE;
    }
}

// One cell format per alignment, made on first use.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : m_wb(wb) {}
    lxw_format* Get(SheetAlignment a) {
        if (a.horizontal == 0 && a.vertical == 0)
            return nullptr;
        auto [it, added] = m_formats.try_emplace({a.horizontal, a.vertical}, nullptr);
        if (added) {
            lxw_format* f = workbook_add_format(m_wb);
            if (const uint8_t h = HorizontalFlag(a.horizontal); h != LXW_ALIGN_NONE)
                format_set_align(f, h);
            if (const uint8_t v = VerticalFlag(a.vertical); v != LXW_ALIGN_NONE)
                format_set_align(f, v);
            it->second = f;
        }
        return it->second;
    }

private:
    lxw_workbook* m_wb;
    std::map<std::pair<int, int>, lxw_format*> m_formats;
};

bool WriteSheet(lxw_workbook* wb, const Sheet& sheet, Formats& formats, std::string& error) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.Name().c_str());
    if (!ws) {
        error = "cannot add the sheet";
        return false;
    }
    worksheet_set_default_row(ws, kDefaultRowHeightPt, LXW_FALSE);
    // Every cell holds text: numbers among them are meant as text.
    worksheet_ignore_errors(ws, LXW_IGNORE_NUMBER_STORED_AS_TEXT, "A1:XFD1048576");
    // The whole sheet's alignment also reaches the cells that hold nothing.
    if (lxw_format* f = formats.Get(sheet.SheetWideAlignment()))
        worksheet_set_column(ws, 0, LXW_COL_MAX - 1, LXW_DEF_COL_WIDTH, f);

    for (const SheetBlock& m : sheet.Merges()) {
        const std::string first = sheet.Text(m.row1, m.col1);
        if (worksheet_merge_range(ws, m.row1 - 1, m.col1 - 1, m.row2 - 1, m.col2 - 1, first.c_str(),
                                  formats.Get(sheet.AlignmentAt(m.row1, m.col1))) != LXW_NO_ERROR) {
            error = "cannot merge " + CellName(m.row1, m.col1) + ":" + CellName(m.row2, m.col2);
            return false;
        }
    }
    const auto covered = [&](int r, int c) {
        for (const SheetBlock& m : sheet.Merges())
            if (m.Contains(r, c))
                return true;
        return false;
    };
    for (const auto& [pos, text] : sheet.Cells()) {
        const auto [r, c] = pos;
        if (covered(r, c))
            continue;
        if (worksheet_write_string(ws, r - 1, c - 1, text.c_str(), formats.Get(sheet.AlignmentAt(r, c))) !=
            LXW_NO_ERROR) {
            error = "cannot write cell " + CellName(r, c);
            return false;
        }
    }
    for (const SheetPicture& p : sheet.Pictures()) {
        if (p.pixelWidth <= 0 || p.pixelHeight <= 0)
            continue;
        // Every row has the default height, so the top in points names a row and an offset in it.
        const double top = std::max(0.0, p.top);
        const int row = static_cast<int>(std::floor(top / kDefaultRowHeightPt + 1e-9));
        lxw_image_options opt{};
        opt.y_offset = static_cast<int32_t>(std::lround((top - row * kDefaultRowHeightPt) * kPixelsPerPoint));
        opt.x_offset = static_cast<int32_t>(std::lround(std::max(0.0, p.left) * kPixelsPerPoint));
        // The picture carries 3780 dots per metre; the library scales by 96 / its dpi.
        const double dpi = 3780 * 0.0254;
        opt.x_scale = p.width * kPixelsPerPoint / (p.pixelWidth * 96.0 / dpi);
        opt.y_scale = p.height * kPixelsPerPoint / (p.pixelHeight * 96.0 / dpi);
        opt.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        if (worksheet_insert_image_buffer_opt(ws, row, 0, p.png.data(), p.png.size(), &opt) != LXW_NO_ERROR) {
            error = "cannot place a picture";
            return false;
        }
    }
    return true;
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
    // libxlsxwriter writes by name: it writes into the replacing writer's temporary file, which
    // is then synced and renamed over the target (the old file stays until then, and keeps its
    // permissions; a new one gets the usual ones).
    platform::files::ReplaceFile file(path);
    bool ok = false;
    if (!file.Open()) {
        why = file.Error();
    } else if (lxw_workbook* wb = workbook_new(file.TempPath().c_str())) {
        Formats formats(wb);
        ok = true;
        for (const Sheet& sheet : m_sheets)
            if (!WriteSheet(wb, sheet, formats, why)) {
                ok = false;
                break;
            }
        const lxw_error closed = workbook_close(wb);
        if (ok && closed != LXW_NO_ERROR) {
            ok = false;
            why = lxw_strerror(closed);
        }
    } else {
        why = "cannot start the workbook";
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

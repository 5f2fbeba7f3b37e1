// The module that holds every call into libzip and libxlsxwriter (see officeio.h).
#include "platform/office/officeio.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

namespace platform::office::io {
namespace {

// Reads the whole archive into memory, each entry as a name and its unpacked bytes, in archive
// order. NotOpened means libzip could not open the path; Unreadable means the archive opened but
// broke a limit or failed on an entry. After a failure part way, entries still holds what was read
// before it, so use it only on Ok.
ZipRead ReadZip(const std::string& path, const ZipLimits& limits, Entries& entries) {
    entries.clear();
    int err = 0;
    // The archive is only read, so zip_discard is the right end on every return path: it frees the
    // handle without trying to write anything back.
    std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(path.c_str(), ZIP_RDONLY, &err), &zip_discard);
    if (!z)
        return ZipRead::NotOpened;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    if (n < 0 || n > limits.maxEntries)
        return ZipRead::Unreadable;
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The valid bits are tested because libzip fills the fields it knows and marks them there;
        // name and size are both used below.
        if (zip_stat_index(z.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            return ZipRead::Unreadable;
        // The limits are checked on the stated sizes before the buffer is allocated. The entry
        // limit comes first, so only a size already within it is added to total.
        if (st.size > limits.maxEntrySize || (total += st.size) > limits.maxTotalSize)
            return ZipRead::Unreadable;
        std::string data(st.size, '\0');
        const std::string_view name = st.name;
        // A name ending in '/' is a directory entry: it is kept in the list but never opened.
        if (name.empty() || name.back() != '/') {
            zip_file_t* f = zip_fopen_index(z.get(), i, 0);
            if (!f)
                return ZipRead::Unreadable;
            // An empty entry skips the read and counts as 0 bytes, which matches its size. For the
            // others a short count or the -1 of a failed read differs from st.size and fails the
            // archive.
            const zip_int64_t got = st.size ? zip_fread(f, data.data(), st.size) : 0;
            zip_fclose(f);
            if (got != static_cast<zip_int64_t>(st.size))
                return ZipRead::Unreadable;
        }
        entries.emplace_back(st.name, std::move(data));
    }
    return ZipRead::Ok;
}

// Reads one entry by its exact name into out. False covers both an absent entry and one that
// cannot be read in full; in the latter case out may already be resized, so the caller must drop
// it.
bool ReadEntry(zip_t* za, const char* name, std::string& out) {
    zip_stat_t st;
    if (zip_stat(za, name, 0, &st) != 0)
        return false;
    zip_file_t* f = zip_fopen(za, name, 0);
    if (!f)
        return false;
    out.resize(st.size);
    const zip_int64_t n = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    return n == static_cast<zip_int64_t>(st.size);
}

// Fetches just the named entries. found runs parallel to names, and an entry that is absent or
// unreadable stays nullopt. The result says only whether the archive opened, so true can come with
// nothing found.
bool ReadZipNamed(const std::string& path, const std::vector<std::string>& names,
                  std::vector<std::optional<std::string>>& found) {
    found.assign(names.size(), std::nullopt);
    int err = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> za(zip_open(path.c_str(), ZIP_RDONLY, &err), &zip_discard);
    if (!za)
        return false;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string data;
        if (ReadEntry(za.get(), names[i].c_str(), data))
            found[i] = std::move(data);
    }
    return true;
}

// Builds the archive in memory: libzip writes into a growable buffer source, and the finished
// image is copied from it into bytes. On failure bytes is left empty.
bool WriteZip(const Entries& entries, std::string& bytes) {
    bytes.clear();
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    zip_t* z = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr) : nullptr;
    zip_error_fini(&zerr);
    if (!z) {
        // A failed open does not take over the source, so it is still ours to free here.
        if (buffer)
            zip_source_free(buffer);
        return false;
    }
    zip_source_keep(buffer); // it outlives the archive: the bytes are read from it after the close
    bool ok = true;
    for (const auto& [name, data] : entries) {
        // The last argument 0 leaves the data with the caller: libzip keeps only the pointer and
        // reads it in zip_close, so entries must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        // Without the overwrite flag a name that is already in the archive is refused, so
        // duplicate entries make the whole write fail.
        zip_int64_t idx = src ? zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            // zip_file_add takes the source over only when it succeeds.
            if (src)
                zip_source_free(src);
            ok = false;
            break;
        }
        // Level 1 is the fastest deflate setting, giving up some size for speed.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 1);
    }
    if (ok)
        ok = zip_close(z) == 0;
    // A failed zip_close leaves the archive open, so it must be discarded as after a failed add. A
    // successful close has already freed z.
    if (!ok)
        zip_discard(z);
    if (ok) {
        // The size is known only after the close, which is when the compressed entries and the
        // directory are written to the buffer.
        zip_stat_t st;
        zip_stat_init(&st);
        ok = zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(buffer) == 0;
        if (ok) {
            bytes.resize(static_cast<size_t>(st.size));
            ok = zip_source_read(buffer, bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
            zip_source_close(buffer);
        }
    }
    // Gives up the reference taken by zip_source_keep, whether or not the archive was written.
    zip_source_free(buffer);
    if (!ok)
        bytes.clear();
    return ok;
}

// Maps the sheet's horizontal code to the library's flag: 2 is left, 3 centre, 4 right. Other
// values, 0 and 1 among them, set no alignment.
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
    lxw_format* Get(XlsxAlign a) {
        // Null is the library's way to say no format, so cells without alignment add nothing to
        // the workbook.
        if (a.horizontal == 0 && a.vertical == 0)
            return nullptr;
        // The key is the pair of codes, so {3, 2} makes one centred format on first use and later
        // cells share it. The workbook owns the formats, and the pointers are good only until
        // workbook_close.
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

// Applies the page settings. Rows and columns in XlsxPrint count from 1, with 0 meaning not set,
// while the library counts from 0. It sets only failure.step; WriteXlsx adds the sheet.
bool WritePrintSetup(lxw_worksheet* ws, const XlsxPrint& print, XlsxFailure& failure) {
    const auto failed = [&] {
        failure.step = XlsxFailure::Print;
        return false;
    };
    // The area always starts at A1: 40 rows and 5 columns become 0..39 and 0..4, which is A1:E40.
    if (print.areaLastRow > 0 && print.areaLastColumn > 0 &&
        worksheet_print_area(ws, 0, 0, print.areaLastRow - 1,
                             static_cast<lxw_col_t>(print.areaLastColumn - 1)) != LXW_NO_ERROR)
        return failed();
    if (print.repeatFirstRow > 0 && print.repeatLastRow >= print.repeatFirstRow &&
        worksheet_repeat_rows(ws, print.repeatFirstRow - 1, print.repeatLastRow - 1) != LXW_NO_ERROR)
        return failed();
    // One page wide and, through the 0, as many pages tall as the rows need.
    if (print.fitToWidth)
        worksheet_fit_to_pages(ws, 1, 0);
    if (print.landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    if (print.paper > 0)
        worksheet_set_paper(ws, static_cast<uint8_t>(print.paper));
    if (!print.rowBreaks.empty()) {
        // The library takes 0-based rows, the row before which the page breaks, ending in 0.
        std::vector<lxw_row_t> breaks;
        // Row 1 is left out because it would turn into 0 and end the list early. Breaks before
        // rows 1 and 21 give {20, 0}.
        for (const int row : print.rowBreaks)
            if (row > 1)
                breaks.push_back(static_cast<lxw_row_t>(row - 1));
        breaks.push_back(0);
        // A size of 1 means only the closing 0 is there, so there is no break to set.
        if (breaks.size() > 1 && worksheet_set_h_pagebreaks(ws, breaks.data()) != LXW_NO_ERROR)
            return failed();
    }
    return true;
}

// Fills one worksheet and stops at the first error, leaving the step and, for merges, cells and
// pictures, the index of the item in failure.
bool WriteSheet(lxw_workbook* wb, const XlsxSheet& sheet, Formats& formats, XlsxFailure& failure) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name.c_str());
    // The library refuses a sheet name that is too long, already used or holds characters not
    // allowed in one.
    if (!ws) {
        failure.step = XlsxFailure::AddSheet;
        return false;
    }
    worksheet_set_default_row(ws, sheet.defaultRowHeight, LXW_FALSE);
    // Every cell holds text: numbers among them are meant as text.
    worksheet_ignore_errors(ws, LXW_IGNORE_NUMBER_STORED_AS_TEXT, "A1:XFD1048576");
    // The whole sheet's alignment also reaches the cells that hold nothing; the columns given a
    // width take it with that alignment. The column ranges do not overlap (a host rejects a sheet
    // whose ranges do).
    lxw_format* wide = formats.Get(sheet.sheetWide);
    lxw_col_t next = 0; // first column not yet described
    // Columns must come in ascending order, since next only marks where the last one ended. With a
    // sheet-wide format and widths for columns 2 and 5, the calls cover 0..0, 1, 2..3 and 4, and
    // the one after the loop covers 5 to the last column.
    for (const auto& [column, width] : sheet.columnWidths) {
        if (column < 1 || column > LXW_COL_MAX)
            continue;
        const lxw_col_t c = static_cast<lxw_col_t>(column - 1);
        if (wide && c > next)
            worksheet_set_column(ws, next, c - 1, LXW_DEF_COL_WIDTH, wide);
        worksheet_set_column(ws, c, c, width, wide);
        next = c + 1;
    }
    if (wide && next < LXW_COL_MAX)
        worksheet_set_column(ws, next, LXW_COL_MAX - 1, LXW_DEF_COL_WIDTH, wide);

    // Merges go before cells because a merge writes every cell of its range; a cell written
    // afterwards to the same place replaces what the merge put there.
    for (size_t i = 0; i < sheet.merges.size(); ++i) {
        const XlsxMerge& m = sheet.merges[i];
        if (worksheet_merge_range(ws, m.row1 - 1, m.col1 - 1, m.row2 - 1, m.col2 - 1, m.text,
                                  formats.Get(m.align)) != LXW_NO_ERROR) {
            failure.step = XlsxFailure::Merge;
            failure.item = i;
            return false;
        }
    }
    for (size_t i = 0; i < sheet.cells.size(); ++i) {
        const XlsxCell& c = sheet.cells[i];
        if (worksheet_write_string(ws, c.row - 1, c.col - 1, c.text, formats.Get(c.align)) != LXW_NO_ERROR) {
            failure.step = XlsxFailure::Cell;
            failure.item = i;
            return false;
        }
    }
    for (size_t i = 0; i < sheet.pictures.size(); ++i) {
        const XlsxPicture& p = sheet.pictures[i];
        lxw_image_options opt{};
        opt.x_offset = p.xOffset;
        opt.y_offset = p.yOffset;
        opt.x_scale = p.xScale;
        opt.y_scale = p.yScale;
        // This setting makes the library write editAs="oneCell" on the anchor, the exact text
        // AnchorByOneCell looks for. With another one the pictures would keep their two-cell
        // anchors.
        opt.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
        // The row is passed as it is, counted from 0, unlike those of cells and merges. The
        // picture hangs on the first column, and xOffset moves it right from there.
        if (worksheet_insert_image_buffer_opt(ws, p.row, 0, p.png, p.pngSize, &opt) != LXW_NO_ERROR) {
            failure.step = XlsxFailure::Picture;
            failure.item = i;
            return false;
        }
    }
    return WritePrintSetup(ws, sheet.print, failure);
}

// The library anchors a picture by the cells under its two corners, worked out from the column
// widths it reckons with; a spreadsheet program whose columns come out wider or narrower (with
// another default font) stretches the picture to those cells. Anchored by its top left cell and
// its own extent, the picture keeps its size and proportions in any program.
std::string AnchorByOneCell(const std::string& xml) {
    static const std::string open = "<xdr:twoCellAnchor editAs=\"oneCell\">";
    static const std::string close = "</xdr:twoCellAnchor>";
    static const std::string toOpen = "<xdr:to>", toClose = "</xdr:to>", ext = "<a:ext ";
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t a = xml.find(open, pos);
        const size_t e = a == std::string::npos ? a : xml.find(close, a);
        // With no further complete anchor the loop ends, and the rest from pos on is copied
        // unchanged below.
        if (e == std::string::npos)
            break;
        std::string anchor = xml.substr(a + open.size(), e - a - open.size());
        const size_t t1 = anchor.find(toOpen), t2 = anchor.find(toClose);
        const size_t x1 = anchor.find(ext);
        const size_t x2 = x1 == std::string::npos ? x1 : anchor.find("/>", x1);
        out.append(xml, pos, a - pos);
        if (t1 == std::string::npos || t2 == std::string::npos || x2 == std::string::npos || t2 < t1) {
            out.append(xml, a, e + close.size() - a); // not the library's usual picture: as it is
        } else {
            // The size is copied out before the replace, which shifts the positions x1 and x2. The
            // <xdr:to> block then gives way to, for example, <xdr:ext cx="952500" cy="476250"/>,
            // right after the <xdr:from> block.
            const std::string size = anchor.substr(x1 + ext.size(), x2 - x1 - ext.size()); // cx="" cy=""
            anchor.replace(t1, t2 + toClose.size() - t1, "<xdr:ext " + size + "/>");
            out += "<xdr:oneCellAnchor>" + anchor + "</xdr:oneCellAnchor>";
        }
        pos = e + close.size();
    }
    out.append(xml, pos, std::string::npos);
    return out;
}

// Rewrites the drawings of the workbook at `path` in place (by name, as the library wrote it).
bool AnchorPicturesByOneCell(const std::string& path) {
    // Up to 100000 entries, 2 GiB for one entry and 4 GiB for all of them unpacked.
    const ZipLimits limits{100000, uint64_t(1) << 31, uint64_t(1) << 32};
    Entries entries;
    if (ReadZip(path, limits, entries) != ZipRead::Ok)
        return false;
    for (auto& [name, data] : entries)
        if (name.rfind("xl/drawings/drawing", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".xml") == 0)
            data = AnchorByOneCell(data);
    std::string bytes;
    if (!WriteZip(entries, bytes))
        return false;
    // Opening with "wb" empties the workbook file, so this waits until the new archive is complete
    // in memory; a failure before this point leaves the file as it was.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is called first so the file is closed even after a short write, and its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && written;
}

// Writes the sheets in order to a new workbook at path, then reworks the saved file if it has
// pictures. failure is reset first and describes the first error only.
bool WriteXlsx(const std::vector<XlsxSheet>& sheets, const std::string& path, XlsxFailure& failure) {
    failure = {};
    lxw_workbook* wb = workbook_new(path.c_str());
    if (!wb) {
        failure.step = XlsxFailure::Start;
        return false;
    }
    Formats formats(wb);
    bool ok = true;
    for (size_t s = 0; s < sheets.size(); ++s)
        if (!WriteSheet(wb, sheets[s], formats, failure)) {
            failure.sheet = s;
            ok = false;
            break;
        }
    // The close runs even after a failed sheet because it also frees the workbook and its formats.
    // Its own error is reported only when no earlier one was.
    const lxw_error closed = workbook_close(wb);
    if (ok && closed != LXW_NO_ERROR) {
        ok = false;
        failure.step = XlsxFailure::Close;
        failure.text = lxw_strerror(closed);
    }
    const bool pictures =
        std::any_of(sheets.begin(), sheets.end(), [](const XlsxSheet& s) { return !s.pictures.empty(); });
    // This must follow the close, since the drawings exist as a file only then. A failure here
    // shares the Close step and is told apart by its text.
    if (ok && pictures && !AnchorPicturesByOneCell(path)) {
        ok = false;
        failure.step = XlsxFailure::Close;
        failure.text = "cannot anchor the pictures";
    }
    return ok;
}

// The values are matched to the fields of Functions by position, so their order here must follow
// that struct.
const Functions kFunctions{kVersion, sizeof(Functions), &ReadZip, &ReadZipNamed, &WriteZip, &WriteXlsx};

} // namespace
} // namespace platform::office::io

// The one symbol meant for lookup by name: extern "C" keeps the name unmangled and the attribute
// exports it even when the build hides symbols by default. The table is static, so the caller must
// not free it.
extern "C" __attribute__((visibility("default"))) const platform::office::io::Functions* qel_office_io_functions() {
    return &platform::office::io::kFunctions;
}

// Reading and writing the office packages themselves (zip archives, .xlsx workbooks) is done by
// a module of its own, libqel_office_io.so, linked against libzip and libxlsxwriter. It is loaded
// on the first read or write, so that a program that writes no report never maps those libraries
// nor what they pull in. Everything else (the XML of the parts, the document and sheet models,
// the error texts) stays in the office library; the data passes plainly between both sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::office::io {

// A package's parts: name and bytes, in archive order.
using Entries = std::vector<std::pair<std::string, std::string>>;

struct ZipLimits {
    int64_t maxEntries = 0; // more entries make the archive unreadable
    uint64_t maxEntrySize = 0;
    uint64_t maxTotalSize = 0;
};

enum class ZipRead { Ok, NotOpened, Unreadable };

// One sheet of a workbook, laid out for the writer: rows and columns count from 1; alignments
// are the host's values (see sheet.h). Texts and pictures point into the caller's sheet.
struct XlsxAlign {
    int horizontal = 0;
    int vertical = 0;
};
struct XlsxMerge {
    int row1, col1, row2, col2;
    const char* text; // of the block's first cell
    XlsxAlign align;
};
struct XlsxCell {
    int row, col;
    const char* text;
    XlsxAlign align;
};
struct XlsxPicture {
    int row; // 0-based row of the top left corner; the column is the first
    int32_t xOffset, yOffset;
    double xScale, yScale;
    const uint8_t* png;
    size_t pngSize;
};
// How the sheet prints; rows and columns count from 1, 0 where nothing is set.
struct XlsxPrint {
    int areaLastRow = 0, areaLastColumn = 0;   // print area from A1
    int repeatFirstRow = 0, repeatLastRow = 0; // rows printed at the top of every page
    bool fitToWidth = false;                   // one page wide, as many pages tall as needed
    bool landscape = false;
    int paper = 0;              // the host's paper code (9: A4)
    std::vector<int> rowBreaks; // rows that start a new page
};
struct XlsxSheet {
    std::string name;
    double defaultRowHeight = 0;
    XlsxAlign sheetWide;
    std::vector<XlsxMerge> merges;
    std::vector<XlsxCell> cells; // cells inside a merged block are left out
    std::vector<XlsxPicture> pictures;
    XlsxPrint print;
    std::vector<std::pair<int, double>> columnWidths; // (column, width), ascending; others default
};

// Where a workbook write failed: the step, and the sheet and item (merge, cell or picture) of it.
struct XlsxFailure {
    enum Step { None, Start, AddSheet, Merge, Cell, Picture, Print, Close } step = None;
    size_t sheet = 0;
    size_t item = 0;
    std::string text; // the library's own words, for Close
};

struct Functions {
    int version;
    size_t size; // sizeof(Functions) of the module's build
    // Every entry of the archive at `path`, directories included, within the limits.
    ZipRead (*readZip)(const std::string& path, const ZipLimits& limits, Entries& entries);
    // The named entries of the archive at `path` (a missing or short one stays empty); false
    // when it is no archive.
    bool (*readZipNamed)(const std::string& path, const std::vector<std::string>& names,
                         std::vector<std::optional<std::string>>& found);
    // The entries as a deflated archive in memory, names marked UTF-8.
    bool (*writeZip)(const Entries& entries, std::string& bytes);
    // The sheets as an .xlsx workbook at `path`.
    bool (*writeXlsx)(const std::vector<XlsxSheet>& sheets, const std::string& path, XlsxFailure& failure);
};

constexpr int kVersion = 3;
constexpr const char* kModuleFile = "libqel_office_io.so";
constexpr const char* kEntryName = "qel_office_io_functions";
using EntryFunction = const Functions* (*)();

// The module's functions, loaded on the first call (once for the process, from any thread).
// Null when it cannot be loaded; then `error` says so, naming the module.
const Functions* Load(std::string* error);

// For tests: while one lives, Load looks only at `paths` (each call anew).
class ScopedModulePaths {
public:
    explicit ScopedModulePaths(std::vector<std::string> paths);
    ~ScopedModulePaths();
    ScopedModulePaths(const ScopedModulePaths&) = delete;
    ScopedModulePaths& operator=(const ScopedModulePaths&) = delete;
};

} // namespace platform::office::io

#pragma once
// Column widths of the report's reading tables: the equal split where every text fits, else
// columns sized by their longest unbreakable text within the table's width, else a smaller font.
#include <functional>
#include <string>
#include <vector>

namespace docx {
class Document;
}

namespace tablefit {

// Width in points of `text` set in `font` at `size` points.
using Measure = std::function<double(const std::string& text, const std::string& font, double size)>;

// The width of a text in the named font at the given size as it prints: measured with the
// font that the system finds for the name, never less than the width of the font's usual
// metrics (full-width characters one em, others 0.55 em), with the quarter em the word processor
// sets between a full-width character and a letter or digit beside it.
double TextWidth(const std::string& text, const std::string& font, double size);

// The pieces of a cell text that a line break must not cut: a line may break at blanks, before
// "(" and after ";", nowhere else (so numbers, times and the words of a head stay whole).
std::vector<std::string> UnbreakablePieces(const std::string& text);

struct Result {
    bool changed = false; // widths were set
    double fontSize = 0;  // the font size of the rows from the first one (0: unchanged)
    bool fits = true;     // every piece fits its cell
    double padding = 0;   // the room kept beside the texts (given up where nothing else fits)
};

// Sizes the columns of rows `firstRow` to the last row of `table` (the column heads and the
// body; the rows above keep their cells). The columns are those of the last row; the total
// width stays. When the texts do not fit even by their longest pieces, the font of those rows
// is lowered in half points down to `minSize`, and further down to `leastSize` when that is
// smaller; when even that does not hold them, the font is the largest of those sizes at which the
// numbers and clock times all fit, they keep their widths, and the other texts (head words)
// break; numbers that do not fit at `leastSize` either share the width with the rest. A text of
// several pieces too wide for one line of its cell is then set in lines of whole pieces, so that
// the word processor does not break a piece between two full-width characters. `padding` is the
// room in points each text keeps from its cell's edges on either side (the tables have no cell
// margins of their own), given up (half of it first) when the texts would otherwise need a font
// below `paddedSize` (`minSize` when 0).
Result FitColumns(docx::Document& d, int table, int firstRow, double minSize = 7.5,
                  const Measure& measure = TextWidth, double leastSize = 7.5, double padding = 0,
                  double paddedSize = 0);

// The lines `text` takes in a cell `width` points wide, set in `font` at `size` points with
// `padding` points kept from either edge: its own lines, each broken between whole pieces where it
// is too wide, and a piece wider than the cell in as many lines as its width needs.
int LineCount(const std::string& text, const std::string& font, double size, double width, double padding = 0,
              const Measure& measure = TextWidth);

// The smallest font a wide reading table of the report is set in, below the usual 7.5 points,
// to keep its numbers and head words whole.
constexpr double kLeastReportFont = 5.5;

// The room a text of a reading table of the report keeps from its cell's left and right rules: a
// row of short figures side by side reads as one run of digits without it.
constexpr double kReportCellPadding = 1.5;

// The columns of a reading table of the report, from `firstRow` on, each text `kReportCellPadding`
// from its cell's rules (the cells' margins, set here to the room the fitting kept): a wide table
// keeps that room down to the least font, and gives it up only where nothing else holds its texts.
Result FitReportColumns(docx::Document& d, int table, int firstRow);

// The room a figure of a curve page's level rows keeps from its cell's edges on either side: a row
// of a dozen short figures side by side reads as one run of digits without it.
constexpr double kLevelRowPadding = 1.5;

} // namespace tablefit

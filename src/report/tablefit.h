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
// metrics (full-width characters one em, others 0.55 em).
double TextWidth(const std::string& text, const std::string& font, double size);

// The pieces of a cell text that a line break must not cut: a line may break at blanks, before
// "(" and after ";", nowhere else (so numbers, times and the words of a head stay whole).
std::vector<std::string> UnbreakablePieces(const std::string& text);

struct Result {
    bool changed = false; // widths were set
    double fontSize = 0;  // the font size of the rows from the first one (0: unchanged)
    bool fits = true;     // every piece fits its cell
};

// Sizes the columns of rows `firstRow` to the last row of `table` (the column heads and the
// body; the rows above keep their cells). The columns are those of the last row; the total
// width stays. When the texts do not fit even by their longest pieces, the font of those rows
// is lowered in half points down to `minSize`; when even that does not hold them, the numbers and
// clock times keep their widths if they all fit, and the other texts (head words) break.
Result FitColumns(docx::Document& d, int table, int firstRow, double minSize = 7.5,
                  const Measure& measure = TextWidth);

} // namespace tablefit

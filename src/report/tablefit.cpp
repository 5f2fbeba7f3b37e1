#include "report/tablefit.h"

#include "platform/office/docxdocument.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace tablefit {

namespace {

// What a line needs beside its text: the borders and the rounding of the word processor.
constexpr double kSlack = 2.0;

// Code points of a UTF-8 text (a broken sequence counts as one narrow character).
std::vector<char32_t> CodePoints(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > s.size())
            n = 1;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

bool IsWide(char32_t cp) {
    return cp >= 0x2E80;
}

bool IsLetterOrDigit(char32_t cp) {
    return (cp >= '0' && cp <= '9') || (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
}

// The word processor sets a quarter em between a full-width (CJK) character and a letter or digit
// beside it ("表16" takes as much room as "表 16"); neither the font's advances nor the nominal
// widths hold that room.
double AsianLatinSpacing(const std::string& text, double size) {
    const std::vector<char32_t> cps = CodePoints(text);
    int gaps = 0;
    for (size_t i = 1; i < cps.size(); ++i)
        if ((IsWide(cps[i - 1]) && IsLetterOrDigit(cps[i])) || (IsLetterOrDigit(cps[i - 1]) && IsWide(cps[i])))
            ++gaps;
    return gaps * 0.25 * size;
}

double NominalWidth(const std::string& text, double size) {
    double em = 0;
    for (char32_t cp : CodePoints(text))
        em += IsWide(cp) ? 1.0 : 0.55;
    return em * size;
}

// Widths at 100 points, per font and text: the reading tables repeat their texts a lot.
double MeasuredAt100(const std::string& text, const std::string& font) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0.0;
    struct Measured {
        QFontMetricsF metrics;
        std::unordered_map<std::string, double> widths;
    };
    static std::map<std::string, std::unique_ptr<Measured>> fonts;
    std::unique_ptr<Measured>& m = fonts[font];
    if (!m) {
        // An em of 100 pixels: the advance in pixels is the width in points at 100 points.
        QFont f(QString::fromStdString(font));
        f.setPixelSize(100);
        m.reset(new Measured{QFontMetricsF(f), {}});
    }
    if (auto it = m->widths.find(text); it != m->widths.end())
        return it->second;
    const double w = m->metrics.horizontalAdvance(QString::fromStdString(text));
    m->widths.emplace(text, w);
    return w;
}

} // namespace

double TextWidth(const std::string& text, const std::string& font, double size) {
    return std::max(NominalWidth(text, size), MeasuredAt100(text, font) * size / 100.0) +
           AsianLatinSpacing(text, size);
}

std::vector<std::string> UnbreakablePieces(const std::string& text) {
    std::vector<std::string> pieces;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty())
            pieces.push_back(cur);
        cur.clear();
    };
    for (char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\n') {
            flush();
        } else if (ch == '(') {
            flush();
            cur += ch;
        } else if (ch == ';') {
            cur += ch;
            flush();
        } else {
            cur += ch;
        }
    }
    flush();
    return pieces;
}

namespace {

struct CellNeed {
    int first = 0, last = 0; // columns, inclusive
    double size = 0;
    // Widths of the longest piece, of the longest number or clock time among the pieces and of
    // the whole text at 1 point: widths grow with the size.
    double piece = 0, number = 0, whole = 0;
};

// A number or a clock time ("-0.21", "161.5", "08:30:00"): cut in two it reads as two values.
bool IsNumber(const std::string& piece) {
    bool digit = false;
    for (char ch : piece) {
        if (ch >= '0' && ch <= '9')
            digit = true;
        else if (ch != '.' && ch != '-' && ch != '+' && ch != ':' && ch != '%')
            return false;
    }
    return digit;
}

} // namespace

namespace {

// Whether a line may break inside the piece: between two full-width characters ("(实际)" as
// "(实" over "际)"), as the word processor breaks a line of them anywhere.
bool BreaksInside(const std::string& piece) {
    const std::vector<char32_t> cps = CodePoints(piece);
    for (size_t i = 1; i < cps.size(); ++i)
        if (IsWide(cps[i - 1]) && IsWide(cps[i]))
            return true;
    return false;
}

// A text of several pieces that does not fit its cell on one line is set in lines of whole
// pieces, as many to a line as fit: the word processor, left to itself, fills a line up to the
// cell's edge and breaks a later piece between two of its full-width characters
// ("间隔时间(实" over "际)(min)"). A piece the word processor cannot break keeps its own breaks.
void BreakBetweenPieces(docx::Document& d, int table, int firstRow, const Measure& measure, double padding) {
    const int rows = d.RowCount(table);
    for (int r = firstRow; r <= rows; ++r)
        for (int c = 1; c <= d.CellCount(table, r); ++c) {
            const std::string text = d.CellText(table, r, c);
            const docx::CharFormat* f = d.CellFont(table, r, c);
            if (text.empty() || !f || f->size <= 0 || text.find('\n') != std::string::npos)
                continue;
            const double room = d.CellWidth(table, r, c) - kSlack - 2 * padding;
            if (measure(text, f->font, f->size) <= room)
                continue;
            const std::vector<std::string> pieces = UnbreakablePieces(text);
            if (pieces.size() < 2 || std::none_of(pieces.begin() + 1, pieces.end(), BreaksInside))
                continue;
            // Pieces of one line keep what stood between them (a blank, or nothing before "(").
            std::vector<std::string> lines{pieces[0]};
            size_t at = text.find(pieces[0]) + pieces[0].size();
            for (size_t k = 1; k < pieces.size(); ++k) {
                const size_t next = text.find(pieces[k], at);
                const std::string joined = lines.back() + text.substr(at, next - at) + pieces[k];
                if (measure(joined, f->font, f->size) <= room)
                    lines.back() = joined;
                else
                    lines.push_back(pieces[k]);
                at = next + pieces[k].size();
            }
            if (lines.size() < 2)
                continue;
            std::string broken = lines[0];
            for (size_t k = 1; k < lines.size(); ++k)
                broken += "\n" + lines[k];
            d.SetCellText(table, r, c, broken);
        }
}

Result FitWidths(docx::Document& d, int table, int firstRow, double minSize, const Measure& measure,
                 double leastSize, double padding, double paddedSize) {
    const double beside = kSlack + 2 * padding; // what a line needs beside its text
    Result result;
    const int rows = d.RowCount(table);
    if (rows < firstRow || firstRow < 1)
        return result;
    // The columns: the cells of the last row.
    const int C = d.CellCount(table, rows);
    if (C < 1)
        return result;
    std::vector<double> edges{0.0};
    for (int c = 1; c <= C; ++c)
        edges.push_back(edges.back() + d.CellWidth(table, rows, c));
    const double total = edges.back();
    auto columnAt = [&](double x) {
        int best = 0;
        for (int k = 1; k <= C; ++k)
            if (std::fabs(edges[k] - x) < std::fabs(edges[best] - x))
                best = k;
        return best;
    };

    std::vector<CellNeed> cells;
    double size0 = 0;
    for (int r = firstRow; r <= rows; ++r) {
        double x = 0;
        for (int c = 1; c <= d.CellCount(table, r); ++c) {
            const double w = d.CellWidth(table, r, c);
            CellNeed n;
            n.first = columnAt(x);
            n.last = columnAt(x + w) - 1;
            x += w;
            if (n.last < n.first)
                n.last = n.first;
            const std::string text = d.CellText(table, r, c);
            const docx::CharFormat* f = d.CellFont(table, r, c);
            if (text.empty() || !f || f->size <= 0)
                continue;
            n.size = f->size;
            size0 = std::max(size0, f->size);
            for (const std::string& p : UnbreakablePieces(text)) {
                const double w = measure(p, f->font, f->size) / f->size;
                n.piece = std::max(n.piece, w);
                if (IsNumber(p))
                    n.number = std::max(n.number, w);
            }
            n.whole = measure(text, f->font, f->size) / f->size;
            cells.push_back(n);
        }
    }
    if (cells.empty() || size0 <= 0)
        return result;

    // Widths every column needs at the size s: single-column cells set the column's need, a
    // cell over several columns needs the sum of them.
    struct Needs {
        std::vector<double> piece, number, whole;
        std::vector<std::pair<std::pair<int, int>, double>> spans;
    };
    auto needsAt = [&](double s) {
        Needs n;
        n.piece.assign(C, 0.0);
        n.number.assign(C, 0.0);
        n.whole.assign(C, 0.0);
        for (const CellNeed& cell : cells) {
            const double size = std::min(cell.size, s);
            const double piece = cell.piece * size + beside;
            const double whole = cell.whole * size + beside;
            if (cell.first == cell.last) {
                n.piece[cell.first] = std::max(n.piece[cell.first], piece);
                if (cell.number > 0)
                    n.number[cell.first] = std::max(n.number[cell.first], cell.number * size + beside);
                n.whole[cell.first] = std::max(n.whole[cell.first], whole);
            } else {
                n.spans.push_back({{cell.first, cell.last}, piece});
            }
        }
        return n;
    };
    auto fitsIn = [](const Needs& n, const std::vector<double>& w) {
        for (size_t c = 0; c < w.size(); ++c)
            if (n.piece[c] > w[c] + 1e-6)
                return false;
        for (const auto& [range, need] : n.spans) {
            double sum = 0;
            for (int c = range.first; c <= range.second; ++c)
                sum += w[c];
            if (need > sum + 1e-6)
                return false;
        }
        return true;
    };
    // The least widths that hold every piece: the columns' own needs, then the spans' shortfall
    // shared among their columns.
    auto least = [&](const Needs& n) {
        std::vector<double> w = n.piece;
        for (const auto& [range, need] : n.spans) {
            double sum = 0;
            for (int c = range.first; c <= range.second; ++c)
                sum += w[c];
            if (need > sum) {
                const double add = (need - sum) / (range.second - range.first + 1);
                for (int c = range.first; c <= range.second; ++c)
                    w[c] += add;
            }
        }
        return w;
    };

    std::vector<double> current(C);
    for (int c = 0; c < C; ++c)
        current[c] = edges[c + 1] - edges[c];
    Needs needs = needsAt(size0);
    result.padding = padding;
    if (fitsIn(needs, current))
        return result; // the split as it is

    double size = size0;
    std::vector<double> widths = least(needs);
    double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    const double floor = std::min(minSize, leastSize);
    while (sum > total && size - 0.5 >= floor - 1e-9) {
        size -= 0.5;
        needs = needsAt(size);
        widths = least(needs);
        sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    }
    // The room beside the texts is given up, half of it first, before the font goes below
    // `paddedSize` (the usual smallest size unless told).
    if (padding > 0 && (sum > total || size < (paddedSize > 0 ? paddedSize : minSize) - 1e-9))
        return FitWidths(d, table, firstRow, minSize, measure, leastSize, padding > 0.5 ? padding / 2 : 0.0,
                         paddedSize);
    if (sum > total && size < minSize - 1e-9) {
        // Nothing holds every piece, even below the usual smallest size: back up to the largest
        // size (down from the usual smallest) at which the numbers and clock times alone fit.
        auto numbersAt = [&](double s) {
            const Needs n = needsAt(s);
            return std::accumulate(n.number.begin(), n.number.end(), 0.0);
        };
        double s = std::max(minSize, floor);
        while (s - 0.5 >= floor - 1e-9 && numbersAt(s) > total)
            s -= 0.5;
        size = s;
        needs = needsAt(size);
        widths = least(needs);
        sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    }
    if (sum > total) {
        // Even the smallest font does not hold every piece. Numbers and clock times keep their
        // widths when they all fit (the words of the heads break instead), and the other texts
        // share what is left by what they lack; else the widths in proportion.
        result.fits = false;
        const double numbers = std::accumulate(needs.number.begin(), needs.number.end(), 0.0);
        if (numbers <= total) {
            const double left = total - numbers;
            const double lack = sum - numbers; // above 0: sum > total >= numbers
            for (int c = 0; c < C; ++c)
                widths[c] = needs.number[c] + (widths[c] - needs.number[c]) * left / lack;
        } else {
            for (double& w : widths)
                w *= total / sum;
        }
    } else {
        // What is left goes first to the columns whose whole texts want more, then to all.
        double left = total - sum;
        std::vector<double> want(C);
        double wanted = 0;
        for (int c = 0; c < C; ++c)
            wanted += want[c] = std::max(0.0, needs.whole[c] - widths[c]);
        const double share = wanted > 0 ? std::min(1.0, left / wanted) : 0.0;
        for (int c = 0; c < C; ++c)
            widths[c] += want[c] * share;
        left -= wanted * share;
        for (double& w : widths)
            w += left / C;
    }

    // The new widths, every row from the first by the columns its cells cover.
    std::vector<double> start(C + 1, 0.0);
    for (int c = 0; c < C; ++c)
        start[c + 1] = start[c] + widths[c];
    for (int r = firstRow; r <= rows; ++r) {
        double x = 0;
        for (int c = 1; c <= d.CellCount(table, r); ++c) {
            const double w = d.CellWidth(table, r, c);
            const int first = columnAt(x);
            int last = columnAt(x + w) - 1;
            x += w;
            if (last < first)
                last = first;
            d.SetCellWidth(table, r, c, std::max(1.0, start[last + 1] - start[first]));
            if (size < size0)
                if (docx::CharFormat* f = d.CellFont(table, r, c))
                    f->size = std::min(f->size, size);
        }
    }
    result.changed = true;
    result.fontSize = size < size0 ? size : 0;
    result.padding = padding;
    return result;
}

} // namespace

int LineCount(const std::string& text, const std::string& font, double size, double width, double padding,
              const Measure& measure) {
    const double room = std::max(1.0, width - kSlack - 2 * padding);
    int count = 0;
    size_t from = 0;
    while (true) {
        const size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (measure(line, font, size) <= room) {
            ++count;
        } else {
            // whole pieces as many to a line as fit; a piece wider than the room takes the lines
            // it is broken into
            double used = -1;
            for (const std::string& piece : UnbreakablePieces(line)) {
                const double w = measure(piece, font, size);
                const double blank = measure(" ", font, size);
                if (used >= 0 && used + blank + w <= room) {
                    used += blank + w;
                } else if (w <= room) {
                    ++count;
                    used = w;
                } else {
                    const int n = static_cast<int>(std::ceil(w / room));
                    count += n;
                    used = w - (n - 1) * room;
                }
            }
            if (used < 0)
                ++count; // a line of blanks
        }
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return count;
}

Result FitColumns(docx::Document& d, int table, int firstRow, double minSize, const Measure& measure,
                  double leastSize, double padding, double paddedSize) {
    const Result result = FitWidths(d, table, firstRow, minSize, measure, leastSize, padding, paddedSize);
    if (d.RowCount(table) >= firstRow && firstRow >= 1)
        BreakBetweenPieces(d, table, firstRow, measure, result.padding);
    return result;
}

Result FitReportColumns(docx::Document& d, int table, int firstRow) {
    const Result result =
        FitColumns(d, table, firstRow, 7.5, TextWidth, kLeastReportFont, kReportCellPadding, kLeastReportFont);
    // A cell whose text leaves more room than the fitting kept throughout (a figure under a wider
    // head word, a head over wider figures) keeps the whole padding; a line set in whole pieces
    // keeps the room its breaks were made for.
    for (int r = std::max(firstRow, 1); r <= d.RowCount(table); ++r)
        for (int c = 1; c <= d.CellCount(table, r); ++c) {
            const double width = d.CellWidth(table, r, c);
            const docx::CharFormat* f = d.CellFont(table, r, c);
            const std::string text = d.CellText(table, r, c);
            double widest = 0;
            if (f && f->size > 0)
                for (size_t from = 0; from <= text.size();) {
                    const size_t end = std::min(text.find('\n', from), text.size());
                    widest = std::max(widest, TextWidth(text.substr(from, end - from), f->font, f->size));
                    from = end + 1;
                }
            const double room = (width - kSlack - widest) / 2;
            d.SetCellPadding(table, r, c, std::max(result.padding, std::min(kReportCellPadding, room)));
        }
    return result;
}

} // namespace tablefit

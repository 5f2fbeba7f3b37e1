#pragma once
// Where the detail table shows each field of a reading row, and which record rows its lines show.
#include "record/mathoperation.h"
#include "record/recordtypes.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <cmath>

#include <vector>

class CQEL_VZIVDoc;
class CQEL_VZIVView;

namespace view {
// QString::asprintf("%.2f", value) without its format parsing: the tables write hundreds of
// thousands of these in one fill. Away from a tie the nearest hundredth is plain to see; ties,
// values that round to zero and large values take the formatter itself. A value that rounds to
// zero shows "0.00", without the sign a small negative value would give it.
// TwoDecimalsChars writes the characters into `out` (32 bytes) and returns their count, or -1
// where the formatter must be asked.
inline int TwoDecimalsChars(double value, char* out) {
    if (!(std::fabs(value) < 1e7))
        return -1;
    const double y = std::fabs(value) * 100.0;
    const double whole = std::floor(y);
    const double frac = y - whole;
    const long long n = static_cast<long long>(whole) + (frac > 0.5 ? 1 : 0);
    if (std::fabs(frac - 0.5) <= 1e-6 || n <= 0)
        return -1;
    char buf[32];
    char* p = buf + sizeof buf;
    long long units = n / 100;
    const long long cents = n % 100;
    *--p = char('0' + cents % 10);
    *--p = char('0' + cents / 10);
    *--p = '.';
    do {
        *--p = char('0' + units % 10);
        units /= 10;
    } while (units);
    if (value < 0)
        *--p = '-';
    const int len = int(buf + sizeof buf - p);
    for (int i = 0; i < len; ++i)
        out[i] = p[i];
    return len;
}
// A formatted number text without the sign of a negative zero.
inline QString WithoutNegativeZero(QString text) {
    QByteArray bytes = text.toLatin1();
    const int n = DropNegativeZero(bytes.data(), int(bytes.size()));
    return n == bytes.size() ? text : text.mid(1);
}
inline QString FormatTwoDecimals(double value) {
    char buf[32];
    const int n = TwoDecimalsChars(value, buf);
    return n >= 0 ? QString::fromLatin1(buf, n) : WithoutNegativeZero(QString::asprintf("%.2f", value));
}

struct DetailColumns {
    int cycle = -1;           // cycle column of cyclic tests
    int time = -1;            // observation time (table modes 1 and 3)
    int interval = 1;         // reading mark
    int oil = -1;             // oil pressure (table modes 2 and 3)
    int load = 0;             // load
    std::vector<int> cells;   // load cells shown after the load column
    int firstGauge = 0;       // first gauge column
    std::vector<int> gauges;  // channel of each gauge column, in order
    std::vector<int> pileTop; // pile-top channels after them (self-balanced tests)
};
DetailColumns DetailColumnsOf(const CQEL_VZIVView& v, const CQEL_VZIVDoc& doc);

// The record's FormatFloat (value + 0.0000005 with 0..8 decimals) as a QString, without its
// format parsing and string copies.
// FloatTextChars writes the characters into `out` (`size` bytes) and returns their count, or -1
// where the formatter must be asked.
inline int FloatTextChars(float value, int decimals, char* out, int size) {
    if (decimals < 0 || decimals > 8)
        return 0;
    const auto result =
        std::to_chars(out, out + size, double(value) + 0.0000005, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? DropNegativeZero(out, int(result.ptr - out)) : -1;
}
inline QString FormatFloatText(float value, int decimals) {
    char buf[512];
    const int n = FloatTextChars(value, decimals, buf, int(sizeof buf));
    return n >= 0 ? QString::fromLatin1(buf, n)
                  : WithoutNegativeZero(QString::asprintf("%.*f", decimals, double(value) + 0.0000005));
}
// A displacement as the tables write it: 0.000052 added, then two decimals, or the given
// decimals through the record's formatting.
inline QString DisplacementText(float value, int decimals) {
    return decimals == 2 ? FormatTwoDecimals(value + 0.000052) : FormatFloatText(value + 0.000052f, decimals);
}
// A level's displacement in the summary: rounded half up, a tie below zero away from zero, as the
// reports state it.
inline QString SummaryDisplacementText(float value, int decimals) {
    return QString::fromStdString(FormatHalfUp(value, decimals));
}
// Record rows shown by the lines after the first block, in order.
std::vector<int> ShownRows(const CQEL_VZIVDoc& doc, const RowVector& rows, int nMarks);
// Random parts of a generated level start, from the record's one seedable source.
int RandomMinutes0To2();
int RandomSeconds0To59();
// The cycle column of a cyclic horizontal test, counted row by row: the load of the level (a
// rise of more than 0.1 starts a level), the cycle within it and its direction.
struct CycleCount {
    float level = 0.0f;
    float cycleStart = 0.0f;
    int cycle = 0;
    bool up = true;

    // The next row: its control load, the load it is compared with (the row before it, or the
    // row two before where minute-0 rows are hidden), and whether it is the first row shown.
    void Next(float load, float before, bool first) {
        if (first || load > level + 0.1f)
            level = load;
        if (first || load > cycleStart + 0.1f) {
            cycleStart = load;
            cycle = 1;
        } else if (load > before + 0.1f) {
            ++cycle;
        }
        if (first || load > before + 0.1f)
            up = true;
        else if (load < before - 0.1f)
            up = false;
    }
    QString Text() const { return QString::asprintf(up ? "%d↑" : "%d↓", cycle); }
};

// The time cell of a row that carries no time of its own (listed in `madeUp`, ascending): the
// time made up for it in brackets (its time of day, or the whole date-time with `whole`), so that
// the table says the time is not one the file records; empty for a row with its own time.
inline QString MadeUpTimeCell(const std::vector<uint32_t>& madeUp, std::size_t row, const std::string& full,
                              bool whole) {
    if (madeUp.empty() || !std::binary_search(madeUp.begin(), madeUp.end(), static_cast<uint32_t>(row)))
        return QString();
    const std::string shown = !whole && full.size() > 8 ? full.substr(full.size() - 8) : full;
    return QLatin1Char('(') + QString::fromStdString(shown) + QLatin1Char(')');
}

} // namespace view

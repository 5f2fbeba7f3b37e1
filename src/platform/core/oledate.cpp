/*
 * Converts between stored OLE dates, calendar fields, fixed-format texts and Qt date-times. A
 * stored value before the epoch does not grow evenly with time, so arithmetic, comparison and
 * range checks first map it to a straight time line, and results are mapped back before they are
 * stored. Reading fields, formatting and conversion to Qt all go through one split of the value
 * into whole seconds, while field input and parsed texts all pass the checks of SetDateTime.
 */
#include "platform/core/oledate.h"

#include "platform/core/civildays.h"
#include "platform/core/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {
constexpr qint64 kSecondsPerDay = 86400;

QDate Epoch() {
    return QDate(1899, 12, 30);
}

// The value of an OLE date on a straight time line: before 1899-12-30 the fraction is a time
// of day counted forwards from the start of the day the integer part names.
double LinearOf(double dt) {
    // Written as a negation so that a NaN is returned as it is; both comparisons in InRange then
    // fail and the date becomes invalid.
    if (!(dt < 0))
        return dt;
    // For -1.25 the day is -1 and the time of day 0.25, which gives -0.75.
    double day = std::ceil(dt); // the integer part, towards zero
    return day + (day - dt);
}

// The limits apply to the straight value: -657434.75 is 18:00 on the first valid day and is
// accepted, though the stored number lies below kMinDate.
bool InRange(double dt) {
    double x = LinearOf(dt);
    return x >= OleDateTime::kMinDate && x <= OleDateTime::kMaxDate;
}

// Floor division for the seconds-to-days split of dates before the epoch.
qint64 FloorDiv(qint64 a, qint64 b) {
    // C++ division cuts towards zero, so -64800 / 86400 is 0; the step down makes it -1 and leaves
    // a remainder of 21600 seconds, 06:00 of the day before the epoch.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Reads exactly `width` digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, int width, int& value) {
    // On failure pos stays where it was, but value may already hold the digits read before the bad
    // character.
    if (pos + width > text.size())
        return false;
    value = 0;
    for (int i = 0; i < width; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += width;
    return true;
}
} // namespace

OleDateTime::OleDateTime(double dt) : m_dt(dt), m_status(InRange(dt) ? valid : invalid) {}

OleDateTime::OleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
}

OleDateTime::OleDateTime(const QDateTime& t) {
    if (!t.isValid()) {
        m_status = invalid;
        return;
    }
    QDateTime local = t.toLocalTime();
    QDate d = local.date();
    QTime tm = local.time();
    SetDateTime(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second());
}

OleDateTime OleDateTime::GetCurrentTime() {
    return OleDateTime(CurrentClock().Now());
}

// The value stays 0.0, and since comparisons ignore the status, a null date equals a valid
// 1899-12-30 00:00:00.
OleDateTime OleDateTime::Null() {
    OleDateTime d;
    d.m_status = null;
    return d;
}

OleDateTime OleDateTime::Parse(std::string_view text, const char* fmt) {
    OleDateTime d;
    d.ParseDateTime(text, fmt);
    return d;
}

int OleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    // The month is checked before the day because daysInMonth needs a real month; 29 February
    // passes only in a leap year.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nHour < 0 || nHour > 23 || nMin < 0 ||
        nMin > 59 || nSec < 0 || nSec > 59 || nDay < 1 || nDay > QDate(nYear, nMonth, 1).daysInMonth()) {
        m_status = invalid;
        return 1;
    }
    qint64 days = Epoch().daysTo(QDate(nYear, nMonth, nDay));
    double frac = double(nHour * 3600 + nMin * 60 + nSec) / kSecondsPerDay;
    // Before the epoch the time of day is subtracted to get the stored form: 1899-12-29 06:00 has
    // days -1 and frac 0.25, so it is stored as -1.25.
    m_dt = days >= 0 ? double(days) + frac : double(days) - frac;
    m_status = valid;
    return 0;
}

int OleDateTime::SetDate(int nYear, int nMonth, int nDay) {
    return SetDateTime(nYear, nMonth, nDay, 0, 0, 0);
}

int OleDateTime::SetTime(int nHour, int nMin, int nSec) {
    return SetDateTime(1899, 12, 30, nHour, nMin, nSec);
}

bool OleDateTime::ParseDateTime(std::string_view text, const char* fmt) {
    // The fields are collected in locals and reach the object only through SetDateTime, so a text
    // that fails halfway leaves m_dt untouched.
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    std::size_t pos = 0;
    bool ok = true;
    for (const char* f = fmt; *f && ok; ++f) {
        if (*f != '%') {
            ok = pos < text.size() && text[pos] == *f;
            ++pos;
            continue;
        }
        switch (*++f) {
        case 'Y':
            ok = ReadDigits(text, pos, 4, y);
            break;
        case 'm':
            ok = ReadDigits(text, pos, 2, mo);
            break;
        case 'd':
            ok = ReadDigits(text, pos, 2, d);
            break;
        case 'H':
            ok = ReadDigits(text, pos, 2, h);
            break;
        case 'M':
            ok = ReadDigits(text, pos, 2, mi);
            break;
        case 'S':
            ok = ReadDigits(text, pos, 2, s);
            break;
        case '%':
            ok = pos < text.size() && text[pos] == '%';
            ++pos;
            break;
        default:
            ok = false;
            break; // a format this reader does not know (or a lone '%')
        }
        // After a lone '%' at the end, f stands on the terminating zero; leaving here keeps the
        // loop's ++f from stepping past the format.
        if (!*f)
            break;
    }
    // Text left over after the format also counts as a mismatch.
    if (!ok || pos != text.size()) {
        m_status = invalid;
        return false;
    }
    return SetDateTime(y, mo, d, h, mi, s) == 0;
}

double OleDateTime::Linear() const {
    return LinearOf(m_dt);
}

double OleDateTime::FromLinear(double x) {
    if (x >= 0)
        return x;
    // The inverse of LinearOf: -0.75 has day -1 and fraction 0.25 and becomes -1.25. A whole day
    // needs no change.
    double day = std::floor(x);
    double frac = x - day;
    return frac == 0 ? x : day - frac;
}

OleDateTime OleDateTime::FromLinearChecked(double x) {
    OleDateTime d;
    d.m_dt = FromLinear(x);
    d.m_status = InRange(d.m_dt) ? valid : invalid;
    return d;
}

bool OleDateTime::GetFields(Fields& f) const {
    // The range is checked again because m_dt and m_status are public, so a status of valid does
    // not prove that the value is in range.
    if (m_status != valid || !InRange(m_dt))
        return false;
    // Rounding the whole value before the split lets a carry reach the date: 1.999999 becomes
    // 172800 seconds, day 2 at 00:00:00, never 24:00:00. The fraction .99999 of kMaxDate is
    // 86399.136 seconds, which rounds down, so the last day cannot spill into year 10000.
    qint64 total = std::llround(Linear() * kSecondsPerDay);
    qint64 days = FloorDiv(total, kSecondsPerDay);
    qint64 secs = total - days * kSecondsPerDay;
    // the date by arithmetic (every date in range is of the years 100 to 9999)
    constexpr int64_t kEpochDays = DaysFromCivil(1899, 12, 30);
    int64_t year = 0;
    int month = 0, day = 0;
    CivilFromDays(kEpochDays + days, year, month, day);
    f = {int(year), month, day, int(secs / 3600), int(secs / 60 % 60), int(secs % 60)};
    return true;
}

// This getter and those below split the value anew at each call; -1 cannot be mistaken for a real
// field.
int OleDateTime::GetYear() const {
    Fields f;
    return GetFields(f) ? f.y : -1;
}
int OleDateTime::GetMonth() const {
    Fields f;
    return GetFields(f) ? f.mo : -1;
}
int OleDateTime::GetDay() const {
    Fields f;
    return GetFields(f) ? f.d : -1;
}
int OleDateTime::GetHour() const {
    Fields f;
    return GetFields(f) ? f.h : -1;
}
int OleDateTime::GetMinute() const {
    Fields f;
    return GetFields(f) ? f.mi : -1;
}
int OleDateTime::GetSecond() const {
    Fields f;
    return GetFields(f) ? f.s : -1;
}
int OleDateTime::GetDayOfWeek() const {
    Fields f;
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, and adding 1 gives
    // Sunday 1 and Saturday 7.
    return GetFields(f) ? QDate(f.y, f.mo, f.d).dayOfWeek() % 7 + 1 : -1;
}
int OleDateTime::GetDayOfYear() const {
    Fields f;
    return GetFields(f) ? QDate(f.y, f.mo, f.d).dayOfYear() : -1;
}

std::string OleDateTime::Format(const char* fmt) const {
    Fields f;
    if (!GetFields(f))
        return {};
    std::string out;
    out.reserve(24);
    char buf[16];
    int len = 0; // of the text in buf
    // "%0<width>d" of v: its digits written here when it has no more than `width` of them and no
    // sign (every field of a date of the years 0 to 9999), else by the C library
    auto digits = [&buf, &len](int v, int width) {
        int limit = 1;
        for (int k = 0; k < width; ++k)
            limit *= 10;
        if (v < 0 || v >= limit) {
            len = std::snprintf(buf, sizeof buf, "%0*d", width, v);
            return;
        }
        // Filled from the right, so a short number gets leading zeros: 7 in width 2 becomes 07. No
        // terminating zero is written, hence the append below by len.
        for (int k = width - 1; k >= 0; --k, v /= 10)
            buf[k] = static_cast<char>('0' + v % 10);
        len = width;
    };
    for (const char* p = fmt; *p; ++p) {
        // A '%' that ends the format has no letter to read and is copied as it is.
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        switch (*++p) {
        case 'Y':
            digits(f.y, 4);
            break;
        case 'y':
            digits(f.y % 100, 2);
            break;
        case 'm':
            digits(f.mo, 2);
            break;
        case 'd':
            digits(f.d, 2);
            break;
        case 'H':
            digits(f.h, 2);
            break;
        case 'M':
            digits(f.mi, 2);
            break;
        case 'S':
            digits(f.s, 2);
            break;
        case 'j':
            len = std::snprintf(buf, sizeof buf, "%03d", QDate(f.y, f.mo, f.d).dayOfYear());
            break;
        case '%':
            len = std::snprintf(buf, sizeof buf, "%%");
            break;
        default:
            // An unknown letter is copied together with its '%', where ParseDateTime would fail.
            len = std::snprintf(buf, sizeof buf, "%%%c", *p);
            break;
        }
        // snprintf returns a negative number on error and the full length when it had to cut; the
        // clamp keeps the append within buf.
        out.append(buf, static_cast<std::size_t>(std::clamp(len, 0, int(sizeof buf) - 1)));
    }
    return out;
}

QDateTime OleDateTime::ToQDateTime() const {
    Fields f;
    if (!GetFields(f))
        return {};
    return QDateTime(QDate(f.y, f.mo, f.d), QTime(f.h, f.mi, f.s), Qt::LocalTime);
}

qint64 OleDateTime::ToTimeT() const {
    QDateTime t = ToQDateTime();
    return t.isValid() ? t.toSecsSinceEpoch() : -1;
}

OleDateTime OleDateTime::FromTimeT(qint64 t) {
    return OleDateTime(QDateTime::fromSecsSinceEpoch(t));
}

OleDateTime OleDateTime::AddSeconds(qint64 nSeconds) const {
    // Returns the date unchanged, so null stays null and does not turn into invalid.
    if (m_status != valid)
        return *this;
    // Whole seconds on the time line keep the result free of rounding drift.
    qint64 total = std::llround(Linear() * kSecondsPerDay) + nSeconds;
    qint64 days = FloorDiv(total, kSecondsPerDay);
    // Moving -1.25 by two days gives -64800 + 172800 = 108000 seconds, thus day 1 and 21600
    // seconds: 1.25, still 06:00. Adding 2 to the stored number would give 0.75, which is 18:00.
    double x = double(days) + double(total - days * kSecondsPerDay) / kSecondsPerDay;
    return FromLinearChecked(x);
}

OleDateTime OleDateTime::AddDays(qint64 nDays) const {
    // A day is 86400 seconds here, so the time of day stays the same across a daylight-saving
    // change.
    return AddSeconds(nDays * kSecondsPerDay);
}

qint64 OleDateTime::SecondsSince(const OleDateTime& other) const {
    // Each side is rounded on its own, so the result agrees with the fields shown: times of 0.6
    // and 1.4 seconds both read as second 1 and differ by 0.
    return std::llround(Linear() * kSecondsPerDay) - std::llround(other.Linear() * kSecondsPerDay);
}

double OleDateTime::operator-(const OleDateTime& other) const {
    return Linear() - other.Linear();
}

std::string FormatDateTime(const QDateTime& t, const char* fmt) {
    // An invalid QDateTime becomes an invalid date here, so its text is empty.
    return OleDateTime(t).Format(fmt);
}

QDateTime ParseDateTimeText(std::string_view text, const char* fmt) {
    return OleDateTime::Parse(text, fmt).ToQDateTime();
}

std::string CurrentDateTimeText(const char* fmt) {
    return FormatDateTime(CurrentClock().Now(), fmt);
}

} // namespace platform

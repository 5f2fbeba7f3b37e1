#pragma once
// Dates as the program stores and computes them: OLE dates (days since 1899-12-30 00:00:00 as a
// double, the fraction being the time of day) with a validity status, and date-time texts in
// the fixed form "%Y-%m-%d %H:%M:%S". Texts are read by that fixed form, never by the locale.
//
// Dates before 1899-12-30 follow the OLE rule: the integer part counts days (towards the past)
// and the fraction is the time of day taken as a positive amount, so -1.25 is 1899-12-29
// 06:00:00 (not 1899-12-28 18:00:00), and -0.5 and 0.5 are both 1899-12-30 12:00:00.
// Differences, comparisons and additions work on the true time line, so they are right across
// 1899-12-30 too; new values are always stored in the form above.
//
// Fields are taken to the nearest second. Date-times from QDateTime are local time with their
// milliseconds dropped, as the time stamps of the program carry whole seconds.
#include <QDateTime>
#include <string>
#include <string_view>

namespace platform {

// The program's date-time text form (19 characters).
inline constexpr const char* kDateTimeFormat = "%Y-%m-%d %H:%M:%S";

class OleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    // 0100-01-01 00:00:00 and 9999-12-31 23:59:59: the range of valid dates.
    static constexpr double kMinDate = -657434.0;
    static constexpr double kMaxDate = 2958465.99999;

    // 0.0, valid: 1899-12-30 00:00:00.
    OleDateTime() = default;
    // The OLE date `dt`; invalid when outside the range above (or not a number).
    explicit OleDateTime(double dt);
    // As SetDateTime.
    OleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    // The local date and time of `t` (whole seconds); an invalid QDateTime gives invalid.
    explicit OleDateTime(const QDateTime& t);

    // The current local time of the clock in use (CurrentClock()).
    static OleDateTime GetCurrentTime();
    // A date with status null (no date at all).
    static OleDateTime Null();
    // The text `text` read by the fixed format `fmt` (see ParseDateTime).
    static OleDateTime Parse(std::string_view text, const char* fmt = kDateTimeFormat);

    // Sets the date and time. Valid only for year 100..9999, month 1..12, a day that exists in
    // that month, hour 0..23, minute 0..59, second 0..59; returns 0 then. Anything else makes
    // the status invalid (the value is left as it was) and returns 1.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    // The date at 00:00:00; same checks and result.
    int SetDate(int nYear, int nMonth, int nDay);
    // The time of day on 1899-12-30 (value 0.0 .. 1.0); same checks and result.
    int SetTime(int nHour, int nMin, int nSec);

    // Reads `text` by the fixed format `fmt`, made of %Y (exactly 4 digits), %m, %d, %H, %M,
    // %S (exactly 2 digits each), %% and literal characters that must match exactly. The whole
    // text must be used. Fields the format leaves out take 1899-12-30 00:00:00. A text that does
    // not match, or whose fields fail the checks of SetDateTime, makes the status invalid and
    // gives false; the value then stays as it was.
    bool ParseDateTime(std::string_view text, const char* fmt = kDateTimeFormat);

    // strftime-like: %Y (4 digits), %y, %m, %d, %H, %M, %S (2 digits), %j (3 digits), %%; other
    // characters are copied. A date that is not valid gives the empty text.
    std::string Format(const char* fmt = kDateTimeFormat) const;

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    bool IsValid() const { return m_status == valid; }

    // Fields of a valid date; -1 when the date is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday .. 7 = Saturday
    int GetDayOfYear() const; // 1 = 1 January

    // The same local date and time; an invalid QDateTime when this date is not valid.
    QDateTime ToQDateTime() const;
    // Seconds since 1970-01-01 00:00:00 UTC of this local date-time (what mktime gives, with
    // daylight saving decided by the system's time zone); -1 when not valid.
    qint64 ToTimeT() const;
    static OleDateTime FromTimeT(qint64 t);

    // This date moved by whole seconds or days. The status is kept when it is not valid; a
    // result outside the valid range is invalid.
    OleDateTime AddSeconds(qint64 nSeconds) const;
    OleDateTime AddDays(qint64 nDays) const;
    // Whole seconds from `other` to this date on the wall clock (no daylight-saving jump),
    // rounded to the nearest second.
    qint64 SecondsSince(const OleDateTime& other) const;
    // Days from `other` to this date, as a fraction (like subtracting two OLE dates).
    double operator-(const OleDateTime& other) const;

    // Comparisons by the point in time, whatever the status.
    bool operator==(const OleDateTime& o) const { return Linear() == o.Linear(); }
    bool operator!=(const OleDateTime& o) const { return !(*this == o); }
    bool operator<(const OleDateTime& o) const { return Linear() < o.Linear(); }
    bool operator>(const OleDateTime& o) const { return o < *this; }
    bool operator<=(const OleDateTime& o) const { return !(o < *this); }
    bool operator>=(const OleDateTime& o) const { return !(*this < o); }

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;

private:
    struct Fields {
        int y, mo, d, h, mi, s;
    };
    // The value on a straight time line (days since 1899-12-30, negative before it).
    double Linear() const;
    static double FromLinear(double x);
    bool GetFields(Fields& f) const;
    static OleDateTime FromLinearChecked(double x);
};

// Date-time texts of QDateTime values (local time), in the fixed form unless told otherwise.
std::string FormatDateTime(const QDateTime& t, const char* fmt = kDateTimeFormat);
// The text read by the fixed form; an invalid QDateTime when it does not match.
QDateTime ParseDateTimeText(std::string_view text, const char* fmt = kDateTimeFormat);
// The current time of the clock in use, formatted.
std::string CurrentDateTimeText(const char* fmt = kDateTimeFormat);

} // namespace platform

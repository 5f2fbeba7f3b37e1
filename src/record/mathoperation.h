#pragma once
// Number, date and text helpers used by every part of the program. Texts are UTF-8; narrow
// texts are GBK. Date-times travel as texts "%Y-%m-%d %H:%M:%S" in local time.
#include "record/timetext.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Interface language of the program: 0 Chinese, 1 English. The application sets it at start.
int GetInterfaceLanguage();
void SetInterfaceLanguage(int nLanguage);

// Folder of the program's own file, ending with '/'.
std::string GetExeDir();

// Reads a decimal number (leading white space skipped, no number gives 0) into out and returns
// 1; a text of 120 characters or more shows a message, leaves out unchanged and returns -1.
int StrToFloat(const std::string& strText, float& fOut);
// Reads a decimal integer into out; returns 1.
int StrToInt(const std::string& strText, int& nOut);
// As StrToInt, keeping the low 8 bits.
int StrToByte(const std::string& strText, uint8_t& byOut);
// Converts the text to GBK with its terminating zero into the buffer (cut on a character
// boundary to fit); returns the number of bytes without the zero.
int StrToMultiByte(const std::string& strText, char* pBuffer, std::size_t nBufferSize);
// Converts nCount GBK bytes into out; returns the number of characters.
int MultiByteToStr(const char* pBytes, std::string& strOut, int nCount);
// First control character of BEL BS FF LF CR TAB VT \ ' " (index 0..9) among the characters
// nFirst..nLast (nLast -1 = the end); nPos gets its character position, else nLast.
int FindEscapeChar(const std::string& strText, int& nPos, int nFirst, int nLast);

// A number text whose digits are all zeros shows no sign: "-0.00" becomes "0.00" and "-0" "0"
// (a small negative value rounded away is zero, not a negative number). The first form works on
// `n` characters in place and returns the new count.
int DropNegativeZero(char* text, int n);
void DropNegativeZero(std::string& text);

// |x| rounded half up to 1..4 decimals, "-" in front of a negative x (not in front of a text
// that rounds to zero).
std::string FormatHalfUp(float fValue, int nDecimals);
// x + 0.0000005 with 0..8 decimals ("%.*f", without the sign of a negative zero).
std::string FormatFloat(float fValue, int nDecimals);
// a and b rounded through text to 0..8 decimals, then a - b.
float RoundedDifference(float fA, float fB, int nDecimals);
// The upper gauges' displacement less the lower gauges' as the cycle summary of a horizontal test
// shows it: each cut to hundredths after adding 0.0052, then subtracted (a multiple of 0.01).
float GaugeDifference(float fUpper, float fLower);
// The pile head's rotation in degrees for a gauge difference over the gauges' distance (mm).
float RotationDegrees(float fDifference, float fDistance);

// Whole minutes from b to a (seconds ignored); 0 when a text is not a date-time.
int MinutesBetween(const std::string& strA, const std::string& strB);
// The minute of a date-time text (its seconds ignored, as MinutesBetween reads it) as seconds of
// calendar time; false when the text is not a date-time. MinutesBetween(a, b) is the difference
// of two such stamps divided by 60, or 0.
bool MinuteStamp(const std::string& strTime, int64_t& nSeconds);
// The seconds of local date-times on their own calendar (TimeText::CalendarSeconds: days since
// 1970-01-01 times 86400 plus the time of day) as seconds of calendar time, the local UTC offset
// taken off: the difference of two is the time that passed between them, also across a change of
// daylight saving. The offset is looked up once per local day and used for every time of that
// day, unless the day changes its offset: then each time of that day is converted alone.
class ElapsedSecondsCache {
public:
    int64_t Of(int64_t nCalendar) {
        return OfDay(nCalendar >= 0 ? nCalendar / 86400 : -((-nCalendar + 86399) / 86400), nCalendar);
    }
    // Of for seconds whose local day the caller knows.
    int64_t OfDay(int64_t day, int64_t nCalendar) {
        if (day != m_nDay)
            LookUp(day);
        return m_bUniform ? nCalendar - m_nOffset : OfChangingDay(nCalendar);
    }
    // The day looked up last, and whether it keeps one offset (its UTC offset, seconds).
    int64_t Day() const { return m_nDay; }
    bool Uniform() const { return m_bUniform; }
    long Offset() const { return m_nOffset; }

private:
    void LookUp(int64_t day);
    static int64_t OfChangingDay(int64_t nCalendar);

    int64_t m_nDay = INT64_MIN; // the local day looked up last
    long m_nOffset = 0;         // its UTC offset, seconds
    bool m_bUniform = false;    // ... the same all day
};
// MinuteStamp for many texts in a row (one rebuild): the UTC offset is looked up once per local
// day and used for every time of that day, unless the offsets at the day's start and at its end
// differ (a daylight-saving change that day): then each time of that day is converted alone.
// A time of the day last read that is written "YYYY-MM-DD HH:MM:SS" has its date read from that
// text, not parsed again.
class MinuteStampCache {
public:
    bool MinuteStamp(std::string_view strTime, int64_t& nSeconds) {
        // "YYYY-MM-DD HH:MM:SS" of the cached day, which has one UTC offset: only the hour and
        // the minute are read. The date part is the text of a valid time, so it starts with a
        // digit and the text has no blanks to trim; the checks left are those of the time of day.
        if (m_bDateText && m_day.Uniform() && strTime.size() == 19 &&
            std::memcmp(strTime.data(), m_szDate, 11) == 0) {
            const char* p = strTime.data();
            auto digit = [](char c) { return c >= '0' && c <= '9'; };
            if (digit(p[11]) && digit(p[12]) && p[13] == ':' && digit(p[14]) && digit(p[15]) &&
                p[16] == ':') {
                const int hour = (p[11] - '0') * 10 + (p[12] - '0');
                const int minute = (p[14] - '0') * 10 + (p[15] - '0');
                if (hour <= 23 && minute <= 59) {
                    nSeconds = m_day.Day() * 86400 + hour * 3600 + minute * 60 - m_day.Offset();
                    return true;
                }
            }
            return false;
        }
        return OtherDay(strTime, nSeconds);
    }

private:
    bool OtherDay(std::string_view strTime, int64_t& nSeconds); // a text of another day or form

    ElapsedSecondsCache m_day; // the cached local day and its UTC offset
    bool m_bDateText = false;  // m_szDate holds the first 11 characters of a valid time of the day
    char m_szDate[11] = {};
};
// a when it is not earlier than b, else the next day of b at the time of day of a.
std::string AlignTimeAfter(const std::string& strA, const std::string& strB);
// AlignTimeAfter for the times of day of consecutive readings, each completed from the full time
// before it: After(previous, time, out) writes the 19 characters of
// AlignTimeAfter(previous's first 11 characters + time, previous) to out and returns true when
// previous is "YYYY-MM-DD HH:MM:SS", time is "HH:MM:SS" and the local clock keeps one UTC offset
// through the days involved (looked up once a day, as MinuteStampCache does); then the result
// is made by plain arithmetic. Otherwise it returns false and writes nothing: AlignTimeAfter
// itself gives the result. The full time made last is kept, so that the next call after it
// does not read it again.
class TimeOfDayAligner {
public:
    bool After(std::string_view previous, std::string_view time, char* out) {
        // a later time of the day of the full time made last, a day of one offset: the same day
        if (m_bKnownUniform && time.size() == 8 && previous.size() == 19 &&
            std::memcmp(previous.data(), m_szLast, 19) == 0) {
            const int clock = TimeText::ClockSeconds(time.data());
            if (clock >= m_nClock) {
                std::memcpy(m_szLast + 11, time.data(), 8);
                m_nClock = clock;
                std::memcpy(out, m_szLast, 19);
                return true;
            }
        }
        return AnyAfter(previous, time, out);
    }
    // After, into a row's time text: out takes the full time as AssignField<19> with `day` takes
    // it. previousIsLast: previous is the full time this aligner made last (Last()), so it is not
    // compared, and a later time of its day is written from its date and the time's clock, not
    // put together and read back (a text written in pieces and read back at once waits for its
    // pieces); previous may then be Last() itself. False where After is false, which leaves the
    // text of Last() as it was.
    bool AfterInto(std::string_view previous, bool previousIsLast, std::string_view time, TimeText& out,
                   TimeText::Day& day) {
        if (previousIsLast && m_bKnownUniform && time.size() == 8) {
            const int clock = TimeText::ClockSeconds(time.data());
            if (clock >= m_nClock) {
                std::memcpy(m_szLast + 11, time.data(), 8);
                m_nClock = clock;
                out.AssignDateAndClock(m_szLast, time.data(), clock, day);
                return true;
            }
        }
        char made[19];
        if (!After(previous, time, made))
            return false;
        out.AssignField<19>(made, 19, day);
        return true;
    }
    // The full time made last (19 characters), once After has made one.
    const char* Last() const { return m_szLast; }

private:
    bool AnyAfter(std::string_view previous, std::string_view time, char* out);
    bool Start(std::string_view previous);
    bool Uniform(int64_t day);

    char m_szLast[19] = {}; // the full time made or read last, when m_bKnown
    bool m_bKnown = false;
    bool m_bKnownUniform = false;                // m_bKnown, and its day keeps one UTC offset
    int64_t m_nDay = 0;                          // its local day (days since 1970-01-01)
    int m_nClock = 0;                            // its seconds of the day
    int64_t m_nDays[2] = {INT64_MIN, INT64_MIN}; // local days whose UTC offset was looked up
    bool m_bUniform[2] = {};                     // and whether it is the same all day
};
// 1 when a is not earlier than b, else 0.
int IsTimeNotBefore(const std::string& strA, const std::string& strB);
// t plus s seconds; a text that is not a date-time comes back unchanged.
std::string AddSeconds(const std::string& strTime, int nSeconds);
// x times 10, 100 or 1000 for scale 1, 2, 3, as a whole number.
int ScaleToInt(float fValue, int nScale);
// "YYYY-MM-DD HH:MM:SS" with the year from 1971 and every field in range.
bool IsValidDateTime(const std::string& strTime);
// Pieces between separators, empty pieces included; a separator in the first position stays.
std::vector<std::string>& SplitString(const std::string& strText, std::vector<std::string>& list,
                                      const std::string& strSeparator);

#include "record/mathoperation.h"

#include "record/numtext.h"
#include "record/timetext.h"

#include "platform/core/civildays.h"
#include "platform/core/messagebox.h"
#include "platform/core/text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

// The characters of "%.*f" of a value into `out` (`size` bytes), and their count: the number in
// fixed notation as the C library prints it (to_chars gives the same characters, without the
// format string to read); infinities, NaN and a number too long for `out` as snprintf writes them.
int record_detail::FixedChars(double value, int decimals, char* out, std::size_t size) {
    if (std::isfinite(value) && decimals >= 0) {
        const auto r = std::to_chars(out, out + size - 1, value, std::chars_format::fixed, decimals);
        if (r.ec == std::errc()) {
            *r.ptr = 0;
            return int(r.ptr - out);
        }
    }
    const int n = std::snprintf(out, size, "%.*f", decimals, value);
    return std::clamp(n, 0, int(size) - 1);
}

int record_detail::FloatFixedChars(float value, int decimals, char* out, std::size_t size) {
    // A float (24 significant bits) times 10^decimals (up to 10^4, 14 bits) is exact in a double:
    // the text's digits are that product rounded to a whole number, half to even as the exact
    // printing rounds a tie, with the point put in.
    static constexpr double kScale[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    if (decimals >= 0 && decimals <= 4 && size >= 32 && std::isfinite(value)) {
        const double units = std::fabs(static_cast<double>(value)) * kScale[decimals];
        if (units < 1e15) {
            char digits[24];
            const auto whole = static_cast<std::int64_t>(std::nearbyint(units));
            const int n = int(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
            char* p = out;
            if (std::signbit(value))
                *p++ = '-';
            if (n <= decimals) { // "0.0..." and the digits
                *p++ = '0';
                *p++ = '.';
                p = std::fill_n(p, decimals - n, '0');
                p = std::copy(digits, digits + n, p);
            } else {
                p = std::copy(digits, digits + n - decimals, p);
                if (decimals > 0) {
                    *p++ = '.';
                    p = std::copy(digits + n - decimals, digits + n, p);
                }
            }
            *p = 0;
            return int(p - out);
        }
    }
    return FixedChars(static_cast<double>(value), decimals, out, size);
}

namespace {

std::atomic<int> g_nLanguage{0};

// Number of UTF-8 characters of a text.
std::size_t CharCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// Byte offset of the character with the given index (the length when past the end).
std::size_t ByteOffsetOfChar(const std::string& s, std::size_t index) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == index)
                return i;
            ++n;
        }
    }
    return s.size();
}

double LeadingNumber(const char* p, const char* end) {
    return record_detail::LeadingDouble(std::string_view(p, static_cast<std::size_t>(end - p)));
}
long LeadingInteger(const char* p, const char* end) {
    return record_detail::LeadingInt(std::string_view(p, static_cast<std::size_t>(end - p)));
}

// Local date-times. Parsed by hand and converted with localtime_r, which does not re-read the
// time-zone file on every call, so that a rebuild of a long record stays fast.
struct LocalFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

using platform::CivilFromDays;
using platform::DaysFromCivil;

int DaysInMonth(int y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

bool ParseDigits(std::string_view s, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > s.size())
        return false;
    out = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// "yyyy-MM-dd HH:mm:ss" or "yyyy-MM-dd", blanks around allowed.
bool ParseDateTime(std::string_view text, LocalFields& f) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    const std::string_view s = text.substr(b, e - b);
    if (s.size() != 19 && s.size() != 10)
        return false;
    if (!ParseDigits(s, 0, 4, f.year) || s[4] != '-' || !ParseDigits(s, 5, 2, f.month) || s[7] != '-' ||
        !ParseDigits(s, 8, 2, f.day))
        return false;
    f.hour = f.minute = f.second = 0;
    if (s.size() == 19 &&
        (s[10] != ' ' || !ParseDigits(s, 11, 2, f.hour) || s[13] != ':' || !ParseDigits(s, 14, 2, f.minute) ||
         s[16] != ':' || !ParseDigits(s, 17, 2, f.second)))
        return false;
    return f.year >= 1 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
           f.day <= DaysInMonth(f.year, f.month) && f.hour <= 23 && f.minute <= 59 && f.second <= 59;
}

int64_t NaiveSeconds(const LocalFields& f) {
    return DaysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}

long UtcOffsetAt(int64_t epoch) {
    const time_t t = static_cast<time_t>(epoch);
    struct tm tm {};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

// Calendar time of a local date-time given as naive seconds (the system decides daylight
// saving).
int64_t EpochOfNaive(int64_t naive) {
    const long first = UtcOffsetAt(naive);
    int64_t epoch = naive - first;
    const long second = UtcOffsetAt(epoch);
    if (second != first)
        epoch = naive - second;
    return epoch;
}

// Whether a local day (days since 1970-01-01) keeps one UTC offset from its first second to the
// next day's first second; `offset` gets the offset at its first second.
bool OneOffsetAllDay(int64_t day, long& offset) {
    const int64_t start = day * 86400;
    offset = static_cast<long>(start - EpochOfNaive(start));
    return start + 86400 - EpochOfNaive(start + 86400) == offset;
}

int64_t ToEpoch(const LocalFields& f) {
    return EpochOfNaive(NaiveSeconds(f));
}

std::string FormatEpoch(int64_t epoch) {
    const time_t t = static_cast<time_t>(epoch);
    struct tm tm {};
    localtime_r(&t, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

// "%.*f" as the C library writes it (a rounded difference reads these back).
std::string FormatFixedRaw(double value, int decimals) {
    char buffer[512];
    return std::string(buffer,
                       std::size_t(record_detail::FixedChars(value, decimals, buffer, sizeof buffer)));
}

// The same as a text to show: without the sign of a negative zero.
std::string FormatFixed(double value, int decimals) {
    std::string text = FormatFixedRaw(value, decimals);
    DropNegativeZero(text);
    return text;
}

} // namespace

int GetInterfaceLanguage() {
    return g_nLanguage.load();
}
void SetInterfaceLanguage(int nLanguage) {
    g_nLanguage.store(nLanguage);
}

std::string GetExeDir() {
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2);
    if (!dir.endsWith('/'))
        dir += '/';
    return dir.toStdString();
}

int StrToFloat(const std::string& strText, float& fOut) {
    if (CharCount(strText) < 120) {
        std::string narrow = platform::text::Utf8ToGbk(strText);
        narrow.resize(platform::text::GbkPrefixLength(narrow, 120));
        fOut = static_cast<float>(LeadingNumber(narrow.data(), narrow.data() + narrow.size()));
        return 1;
    }
    const bool english = GetInterfaceLanguage() == 1;
    platform::ShowMessageBox(english ? "The data you entered is seriously out of range! The program will "
                                       "record the last valid data"
                                     : "您所输入的数据严重超出范围！程序将记录上次有效的数据",
                             "ERROR", platform::MB_OK | platform::MB_ICONINFORMATION);
    return -1;
}

int StrToInt(const std::string& strText, int& nOut) {
    std::string narrow = platform::text::Utf8ToGbk(strText);
    narrow.resize(platform::text::GbkPrefixLength(narrow, 23)); // the 24-byte field with its zero
    nOut = static_cast<int>(LeadingInteger(narrow.data(), narrow.data() + narrow.size()));
    return 1;
}

int StrToByte(const std::string& strText, uint8_t& byOut) {
    int n = 0;
    StrToInt(strText, n);
    byOut = static_cast<uint8_t>(n & 0xFF);
    return 1;
}

int StrToMultiByte(const std::string& strText, char* pBuffer, std::size_t nBufferSize) {
    if (!pBuffer || nBufferSize == 0)
        return 0;
    const std::string narrow = platform::text::Utf8ToGbk(strText);
    const std::size_t n = platform::text::GbkPrefixLength(narrow, nBufferSize - 1);
    std::memcpy(pBuffer, narrow.data(), n);
    pBuffer[n] = '\0';
    return static_cast<int>(n);
}

int MultiByteToStr(const char* pBytes, std::string& strOut, int nCount) {
    strOut = (pBytes && nCount > 0)
                 ? platform::text::GbkToUtf8(std::string_view(pBytes, static_cast<std::size_t>(nCount)))
                 : std::string();
    return static_cast<int>(CharCount(strOut));
}

int FindEscapeChar(const std::string& strText, int& nPos, int nFirst, int nLast) {
    static const char kList[10] = {7, 8, 12, 10, 13, 9, 11, '\\', '\'', '"'};
    const int length = static_cast<int>(CharCount(strText));
    if (nLast == -1)
        nLast = length;
    nPos = nLast;
    const int first = std::max(nFirst, 0);
    const int last = std::min(nLast, length - 1);
    if (first > last)
        return -1;
    const std::size_t from = ByteOffsetOfChar(strText, static_cast<std::size_t>(first));
    const std::size_t to = ByteOffsetOfChar(strText, static_cast<std::size_t>(last) + 1);
    const std::string narrow = platform::text::Utf8ToGbk(std::string_view(strText).substr(from, to - from));
    int chars = 0;
    for (std::size_t i = 0; i < narrow.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(narrow[i]);
        if (c >= 0x81 && c <= 0xFE && i + 1 < narrow.size()) { // double-byte character
            ++i;
            ++chars;
            continue;
        }
        for (int k = 0; k < 10; ++k) {
            if (static_cast<char>(c) == kList[k]) {
                nPos = first + chars;
                return k;
            }
        }
        ++chars;
    }
    return -1;
}

int DropNegativeZero(char* text, int n) {
    if (n < 2 || text[0] != '-')
        return n;
    bool digit = false;
    for (int i = 1; i < n; ++i) {
        if (text[i] == '0')
            digit = true;
        else if (text[i] != '.')
            return n;
    }
    if (!digit)
        return n;
    for (int i = 1; i < n; ++i)
        text[i - 1] = text[i];
    return n - 1;
}

void DropNegativeZero(std::string& text) {
    text.resize(static_cast<std::size_t>(DropNegativeZero(text.data(), static_cast<int>(text.size()))));
}

std::string FormatHalfUp(float fValue, int nDecimals) {
    const std::string sign = fValue < 0.0f ? "-" : "";
    if (nDecimals < 1 || nDecimals > 4)
        return sign;
    // The magnitude rounded half up at one decimal more, and that half up at the decimals asked
    // for: 1.2345 reads 1.24 with two decimals. Sums and products in double precision.
    static const double lift[] = {0.005, 0.0005, 0.00005, 0.000005};
    static const double scale[] = {10.0, 100.0, 1000.0, 10000.0, 100000.0};
    const double a = static_cast<double>(std::fabs(fValue));
    if (!std::isfinite(a))
        return sign;
    const double v = a + lift[nDecimals - 1];
    const double b = std::trunc(v * scale[nDecimals]);
    double c = std::trunc(v * scale[nDecimals - 1]);
    if (b - 10.0 * c >= 5.0)
        c += 1.0;
    const float q = static_cast<float>(c / scale[nDecimals - 1]);
    char buffer[64];
    std::string text =
        sign + std::string(buffer, std::size_t(record_detail::FloatFixedChars(q, nDecimals, buffer, sizeof buffer)));
    DropNegativeZero(text); // a value that reads zero carries no sign
    return text;
}

std::string FormatFloat(float fValue, int nDecimals) {
    if (nDecimals < 0 || nDecimals > 8)
        return {};
    return FormatFixed(fValue + 0.0000005, nDecimals);
}

float GaugeDifference(float fUpper, float fLower) {
    return float(std::trunc((fUpper + 0.0052) * 100) - std::trunc((fLower + 0.0052) * 100)) / 100.0f;
}

float RotationDegrees(float fDifference, float fDistance) {
    return float(std::atan2(fDifference, fDistance) / 3.1415926 * 180.0);
}

float RoundedDifference(float fA, float fB, int nDecimals) {
    if (nDecimals < 0 || nDecimals > 8)
        return 0.0f;
    // the values the texts below give, without the texts ("inf" and "nan" texts read as 0 below)
    if ((nDecimals == 2 || nDecimals == 3) && std::isfinite(fA) && std::isfinite(fB))
        return record_detail::RoundThroughText(fA + 0.000005, nDecimals) -
               record_detail::RoundThroughText(fB + 0.000005, nDecimals);
    float a = 0.0f, b = 0.0f;
    StrToFloat(FormatFixedRaw(fA + 0.000005, nDecimals), a);
    StrToFloat(FormatFixedRaw(fB + 0.000005, nDecimals), b);
    return a - b;
}

namespace {

// The fields of the minute of a date-time text (its last two characters read as "00").
bool MinuteFields(std::string_view strTime, LocalFields& f) {
    // the text with its last two characters made "00", on the stack for the usual lengths
    char buffer[64];
    std::string copy;
    std::string_view s = strTime;
    if (s.size() >= 2) {
        char* p = buffer;
        if (s.size() > sizeof buffer)
            p = (copy = std::string(strTime)).data();
        else
            std::memcpy(buffer, s.data(), s.size());
        p[s.size() - 2] = '0';
        p[s.size() - 1] = '0';
        s = std::string_view(p, s.size());
    }
    return ParseDateTime(s, f);
}

} // namespace

bool MinuteStamp(const std::string& strTime, int64_t& nSeconds) {
    LocalFields f;
    if (!MinuteFields(strTime, f))
        return false;
    nSeconds = ToEpoch(f);
    return true;
}

bool MinuteStampCache::OtherDay(std::string_view strTime, int64_t& nSeconds) {
    LocalFields f;
    if (!MinuteFields(strTime, f))
        return false;
    m_bDateText = strTime.size() == 19;
    if (m_bDateText)
        std::memcpy(m_szDate, strTime.data(), sizeof m_szDate);
    nSeconds = m_day.OfDay(DaysFromCivil(f.year, f.month, f.day), NaiveSeconds(f));
    return true;
}

void ElapsedSecondsCache::LookUp(int64_t day) {
    m_bUniform = OneOffsetAllDay(day, m_nOffset);
    m_nDay = day;
}

int64_t ElapsedSecondsCache::OfChangingDay(int64_t nCalendar) {
    return EpochOfNaive(nCalendar);
}

int MinutesBetween(const std::string& strA, const std::string& strB) {
    int64_t a = 0, b = 0;
    if (!MinuteStamp(strA, a) || !MinuteStamp(strB, b))
        return 0;
    return static_cast<int>((a - b) / 60);
}

std::string AlignTimeAfter(const std::string& strA, const std::string& strB) {
    LocalFields a, b;
    if (!ParseDateTime(strA, a))
        return strA;
    const int64_t ea = ToEpoch(a);
    if (!ParseDateTime(strB, b) || ea >= ToEpoch(b))
        return FormatEpoch(ea);
    // the day after b at the time of day of a
    LocalFields next = a;
    int64_t year = 0;
    CivilFromDays(DaysFromCivil(b.year, b.month, b.day) + 1, year, next.month, next.day);
    next.year = static_cast<int>(year);
    return FormatEpoch(ToEpoch(next));
}

bool TimeOfDayAligner::Uniform(int64_t day) {
    for (int k = 0; k < 2; ++k)
        if (m_nDays[k] == day)
            return m_bUniform[k];
    long offset = 0;
    const bool uniform = OneOffsetAllDay(day, offset);
    // the older of the two days looked up gives way
    const int k = m_nDays[0] == INT64_MIN || (m_nDays[1] != INT64_MIN && m_nDays[0] < m_nDays[1]) ? 0 : 1;
    m_nDays[k] = day;
    m_bUniform[k] = uniform;
    return uniform;
}

bool TimeOfDayAligner::Start(std::string_view previous) {
    LocalFields f;
    m_bKnownUniform = false;
    m_bKnown = previous.size() == 19 && ParseDateTime(previous, f) && previous[0] != ' ';
    if (!m_bKnown)
        return false;
    std::memcpy(m_szLast, previous.data(), 19);
    m_nDay = DaysFromCivil(f.year, f.month, f.day);
    m_nClock = f.hour * 3600 + f.minute * 60 + f.second;
    return true;
}

bool TimeOfDayAligner::AnyAfter(std::string_view previous, std::string_view time, char* out) {
    m_bKnownUniform = false;
    if (time.size() != 8)
        return false;
    const int clock = TimeText::ClockSeconds(time.data());
    if (clock < 0)
        return false;
    if (!(m_bKnown && previous.size() == 19 && std::memcmp(previous.data(), m_szLast, 19) == 0) &&
        !Start(previous))
        return false;
    // Both times of the previous day, in one UTC offset: compared as they read.
    if (!Uniform(m_nDay))
        return false;
    if (clock >= m_nClock) {
        std::memcpy(m_szLast + 11, time.data(), 8);
    } else {
        // the day after, at the time of day: written as the calendar has it, in one offset too
        const int64_t next = m_nDay + 1;
        int64_t year = 0;
        int month = 0, day = 0;
        CivilFromDays(next, year, month, day);
        if (year > 9999 || !Uniform(next))
            return false;
        char* p = m_szLast;
        const int y = static_cast<int>(year);
        p[0] = static_cast<char>('0' + y / 1000);
        p[1] = static_cast<char>('0' + y / 100 % 10);
        p[2] = static_cast<char>('0' + y / 10 % 10);
        p[3] = static_cast<char>('0' + y % 10);
        p[5] = static_cast<char>('0' + month / 10);
        p[6] = static_cast<char>('0' + month % 10);
        p[8] = static_cast<char>('0' + day / 10);
        p[9] = static_cast<char>('0' + day % 10);
        std::memcpy(p + 11, time.data(), 8);
        m_nDay = next;
    }
    m_nClock = clock;
    m_bKnownUniform = true; // the day of the time just made keeps one offset
    std::memcpy(out, m_szLast, 19);
    return true;
}

int IsTimeNotBefore(const std::string& strA, const std::string& strB) {
    LocalFields a, b;
    if (!ParseDateTime(strA, a) || !ParseDateTime(strB, b))
        return 0;
    return ToEpoch(a) >= ToEpoch(b) ? 1 : 0;
}

std::string AddSeconds(const std::string& strTime, int nSeconds) {
    LocalFields t;
    if (!ParseDateTime(strTime, t))
        return strTime;
    return FormatEpoch(ToEpoch(t) + nSeconds);
}

int ScaleToInt(float fValue, int nScale) {
    float product = fValue;
    if (nScale == 1)
        product = fValue * 10;
    else if (nScale == 2)
        product = fValue * 100;
    else if (nScale == 3)
        product = fValue * 1000;
    const std::string text = FormatFixed(product, 0);
    return static_cast<int>(LeadingInteger(text.data(), text.data() + text.size()));
}

bool IsValidDateTime(const std::string& strTime) {
    const QString s = QString::fromStdString(strTime);
    if (s.size() != 19)
        return false;
    auto number = [&](int from, int count) {
        const std::string part = s.mid(from - 1, count).toStdString();
        return LeadingInteger(part.data(), part.data() + part.size());
    };
    return number(1, 4) >= 1971 && number(6, 2) >= 1 && number(6, 2) <= 12 && number(9, 2) >= 1 &&
           number(9, 2) <= 31 && number(12, 2) >= 0 && number(12, 2) <= 23 && number(15, 2) >= 0 &&
           number(15, 2) <= 59 && number(18, 2) >= 0 && number(18, 2) <= 59 && s[4] == '-' && s[7] == '-' &&
           s[13] == ':' && s[16] == ':';
}

std::vector<std::string>& SplitString(const std::string& strText, std::vector<std::string>& list,
                                      const std::string& strSeparator) {
    list.clear();
    if (strSeparator.empty()) {
        list.push_back(strText);
        return list;
    }
    std::size_t start = 0;
    std::size_t pos = strText.find(strSeparator, ByteOffsetOfChar(strText, 1));
    while (pos != std::string::npos) {
        list.push_back(strText.substr(start, pos - start));
        start = pos + strSeparator.size();
        pos = strText.find(strSeparator, start);
    }
    list.push_back(strText.substr(start));
    return list;
}

#include "record/mathoperation.h"

#include "record/numtext.h"

#include "platform/core/messagebox.h"
#include "platform/core/text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<int> g_nLanguage{0};

const char* const kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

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

QDateTime ParseDateTime(const std::string& text) {
    const QString s = QString::fromStdString(text).trimmed();
    QDateTime t = QDateTime::fromString(s, kDateTimeFormat);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(s, "yyyy-MM-dd");
        if (d.isValid())
            t = QDateTime(d, QTime(0, 0, 0));
    }
    return t;
}

std::string FormatDateTime(const QDateTime& t) { return t.toString(kDateTimeFormat).toStdString(); }

std::string FormatFixed(double value, int decimals) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

} // namespace

int GetInterfaceLanguage() { return g_nLanguage.load(); }
void SetInterfaceLanguage(int nLanguage) { g_nLanguage.store(nLanguage); }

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

std::string FormatHalfUp(float fValue, int nDecimals) {
    const std::string sign = fValue < 0.0f ? "-" : "";
    if (nDecimals < 1 || nDecimals > 4)
        return sign;
    // Rounds the shortest decimal text that stands for the float, so that representation
    // error (1.15f is 1.1499999...) does not decide, and rounds only once.
    const float a = std::fabs(fValue);
    char buffer[128];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::fixed);
    std::string digits(buffer, result.ptr);
    std::string intPart = digits, fracPart;
    if (auto dot = digits.find('.'); dot != std::string::npos) {
        intPart = digits.substr(0, dot);
        fracPart = digits.substr(dot + 1);
    }
    const bool roundUp = fracPart.size() > static_cast<std::size_t>(nDecimals) && fracPart[nDecimals] >= '5';
    fracPart.resize(nDecimals, '0');
    std::string all = intPart + fracPart;
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                ++all[i];
                break;
            }
        }
        if (i < 0)
            all.insert(all.begin(), '1');
    }
    const std::size_t split = all.size() - nDecimals;
    return sign + all.substr(0, split) + "." + all.substr(split);
}

std::string FormatFloat(float fValue, int nDecimals) {
    if (nDecimals < 0 || nDecimals > 8)
        return {};
    return FormatFixed(fValue + 0.0000005, nDecimals);
}

float RoundedDifference(float fA, float fB, int nDecimals) {
    if (nDecimals < 0 || nDecimals > 8)
        return 0.0f;
    float a = 0.0f, b = 0.0f;
    StrToFloat(FormatFixed(fA + 0.000005, nDecimals), a);
    StrToFloat(FormatFixed(fB + 0.000005, nDecimals), b);
    return a - b;
}

int MinutesBetween(const std::string& strA, const std::string& strB) {
    auto minuteOf = [](std::string s) {
        if (s.size() >= 2)
            s.replace(s.size() - 2, 2, "00");
        return ParseDateTime(s);
    };
    const QDateTime a = minuteOf(strA), b = minuteOf(strB);
    if (!a.isValid() || !b.isValid())
        return 0;
    return static_cast<int>(b.secsTo(a) / 60);
}

std::string AlignTimeAfter(const std::string& strA, const std::string& strB) {
    const QDateTime a = ParseDateTime(strA), b = ParseDateTime(strB);
    if (!a.isValid())
        return strA;
    if (!b.isValid() || b.secsTo(a) >= 0)
        return FormatDateTime(a);
    return FormatDateTime(QDateTime(b.date().addDays(1), a.time()));
}

int IsTimeNotBefore(const std::string& strA, const std::string& strB) {
    const QDateTime a = ParseDateTime(strA), b = ParseDateTime(strB);
    if (!a.isValid() || !b.isValid())
        return 0;
    return b.secsTo(a) >= 0 ? 1 : 0;
}

std::string AddSeconds(const std::string& strTime, int nSeconds) {
    const QDateTime t = ParseDateTime(strTime);
    if (!t.isValid())
        return strTime;
    return FormatDateTime(t.addSecs(nSeconds));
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

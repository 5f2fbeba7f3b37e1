#include "platform/core/text.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iconv.h>
#include <locale.h>

namespace platform::text {

namespace {

// The code page of the narrow texts. glibc's CP936 is GBK with the euro sign at 0x80, as the
// Windows code page has it.
constexpr const char* kCodePage = "CP936";
constexpr const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// One conversion descriptor per thread and direction, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsValid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of [in, in + inLeft) as possible, appending to out. Returns false when
    // it stopped at a sequence it cannot convert; `in`/`inLeft` then point at that sequence.
    bool Convert(const char*& in, std::size_t& inLeft, std::string& out) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset the shift state
        char buffer[1024];
        while (inLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            char* src = const_cast<char*>(in);
            const std::size_t rc = iconv(m_cd, &src, &inLeft, &dst, &dstLeft);
            const int err = errno;
            in = src;
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc != static_cast<std::size_t>(-1))
                continue;
            if (err == E2BIG)
                continue;
            return false; // EILSEQ or EINVAL (sequence cut at the end)
        }
        return true;
    }

private:
    iconv_t m_cd;
};

Converter& GbkDecoder() {
    thread_local Converter converter("UTF-8", kCodePage);
    return converter;
}

Converter& GbkEncoder() {
    thread_local Converter converter(kCodePage, "UTF-8");
    return converter;
}

bool IsGbkLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
bool IsGbkTrail(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// Length of the GBK character that starts at gbk[pos]: 2 for a lead byte followed by a trail
// byte, else 1.
std::size_t GbkCharLength(std::string_view gbk, std::size_t pos) {
    if (IsGbkLead(static_cast<unsigned char>(gbk[pos])) && pos + 1 < gbk.size() &&
        IsGbkTrail(static_cast<unsigned char>(gbk[pos + 1])))
        return 2;
    return 1;
}

// Length of the UTF-8 sequence at s[pos] when it is well formed, else 0.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t pos) {
    const auto c = static_cast<unsigned char>(s[pos]);
    std::size_t len = 0;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4;
    else
        return 0;
    if (pos + len > s.size())
        return 0;
    for (std::size_t i = 1; i < len; ++i)
        if ((static_cast<unsigned char>(s[pos + i]) & 0xC0) != 0x80)
            return 0;
    const auto c1 = static_cast<unsigned char>(s[pos + 1]);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F))
        return 0; // overlong, surrogate or beyond U+10FFFF
    return len;
}

locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Makes the C locale current for this thread while it lives, whatever the program's locale.
class CLocaleScope {
public:
    CLocaleScope() : m_old(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_old;
};

bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

void OpenConverters() {
    // a character each way: the first conversion of a converter costs more than its opening
    static_cast<void>(GbkToUtf8("\xB2\xE2"));
    static_cast<void>(Utf8ToGbk("\xE6\xB5\x8B"));
}

bool IsUtf8(std::string_view s) {
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t len = Utf8SequenceLength(s, pos);
        if (len == 0)
            return false;
        pos += len;
    }
    return true;
}

std::string GbkToUtf8(std::string_view gbk) {
    if (IsAscii(gbk)) // the same bytes in both
        return std::string(gbk);
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    Converter& conv = GbkDecoder();
    const char* in = gbk.data();
    std::size_t left = gbk.size();
    while (left > 0) {
        if (conv.IsValid() && conv.Convert(in, left, out))
            break;
        // `in` stops at a byte sequence that is not GBK: one replacement character for it.
        const std::size_t pos = static_cast<std::size_t>(in - gbk.data());
        const std::size_t skip = conv.IsValid() ? GbkCharLength(gbk, pos) : 1;
        if (!conv.IsValid() && static_cast<unsigned char>(*in) < 0x80)
            out += *in;
        else
            out += kReplacement;
        in += skip;
        left -= skip;
    }
    return out;
}

namespace {

std::string EncodeGbk(std::string_view utf8, bool& lossy) {
    lossy = false;
    if (IsAscii(utf8)) // the same bytes in both
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    Converter& conv = GbkEncoder();
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    while (left > 0) {
        if (conv.IsValid() && conv.Convert(in, left, out))
            break;
        const std::size_t pos = static_cast<std::size_t>(in - utf8.data());
        const std::size_t len = Utf8SequenceLength(utf8, pos);
        if (!conv.IsValid() && len == 1) {
            out += *in;
        } else {
            out += '?';
            lossy = true;
        }
        const std::size_t skip = len == 0 ? 1 : len;
        in += skip;
        left -= skip;
    }
    return out;
}

} // namespace

std::string Utf8ToGbk(std::string_view utf8) {
    bool lossy = false;
    return EncodeGbk(utf8, lossy);
}

std::optional<std::string> Utf8ToGbkExact(std::string_view utf8) {
    bool lossy = false;
    std::string gbk = EncodeGbk(utf8, lossy);
    if (lossy)
        return std::nullopt;
    return gbk;
}

std::size_t GbkPrefixLength(std::string_view gbk, std::size_t maxBytes) {
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        const std::size_t len = GbkCharLength(gbk, pos);
        if (pos + len > maxBytes)
            break;
        pos += len;
    }
    return pos;
}

std::string ToFixedField(std::string_view utf8, std::size_t width, char pad, bool terminated) {
    if (width == 0)
        return {};
    const std::string gbk = Utf8ToGbk(utf8);
    const std::size_t room = terminated ? width - 1 : width;
    std::string field = gbk.substr(0, GbkPrefixLength(gbk, room));
    if (terminated)
        field += '\0';
    field.resize(width, pad);
    return field;
}

std::string FromFixedField(const char* data, std::size_t width, bool trimPad) {
    std::size_t len = 0;
    while (len < width && data[len] != '\0')
        ++len;
    if (trimPad)
        while (len > 0 && data[len - 1] == ' ')
            --len;
    return GbkToUtf8(std::string_view(data, len));
}

std::size_t CharCount(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t len = Utf8SequenceLength(utf8, pos);
        units += len == 4 ? 2 : 1;
        pos += len == 0 ? 1 : len;
    }
    return units;
}

std::string LeftChars(std::string_view utf8, std::size_t count) {
    std::size_t units = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t len = Utf8SequenceLength(utf8, pos);
        const std::size_t charUnits = len == 4 ? 2 : 1;
        if (units + charUnits > count)
            break;
        units += charUnits;
        pos += len == 0 ? 1 : len;
    }
    return std::string(utf8.substr(0, pos));
}

std::string Format(const char* fmt, ...) {
    CLocaleScope cLocale;
    char small[256];
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string out;
    if (needed < 0) {
        va_end(again);
        return out;
    }
    if (static_cast<std::size_t>(needed) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(needed));
    } else {
        out.resize(static_cast<std::size_t>(needed));
        std::vsnprintf(out.data(), out.size() + 1, fmt, again);
    }
    va_end(again);
    return out;
}

double LeadingDouble(std::string_view s) {
    // The longest leading decimal number: [blanks][sign]digits[.digits][e[sign]digits].
    std::size_t pos = 0;
    while (pos < s.size() && IsCSpace(s[pos]))
        ++pos;
    const std::size_t start = pos;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        ++pos;
    std::size_t digits = 0;
    while (pos < s.size() && IsDigit(s[pos]))
        ++pos, ++digits;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        while (pos < s.size() && IsDigit(s[pos]))
            ++pos, ++digits;
    }
    if (digits == 0)
        return 0.0;
    if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
        std::size_t exp = pos + 1;
        if (exp < s.size() && (s[exp] == '+' || s[exp] == '-'))
            ++exp;
        if (exp < s.size() && IsDigit(s[exp])) {
            while (exp < s.size() && IsDigit(s[exp]))
                ++exp;
            pos = exp;
        }
    }
    // The number as strtod reads it (both round to the nearest double); strtod itself only for
    // what from_chars does not take (a value past the range of a double).
    std::string_view number = s.substr(start, pos - start);
    if (number.front() == '+')
        number.remove_prefix(1);
    double value = 0.0;
    if (const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        ec == std::errc() && end == number.data() + number.size())
        return value;
    const std::string copy(s.substr(start, pos - start));
    return strtod_l(copy.c_str(), nullptr, CLocale());
}

long LeadingInt(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size() && IsCSpace(s[pos]))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        negative = s[pos++] == '-';
    long long value = 0;
    for (; pos < s.size() && IsDigit(s[pos]); ++pos) {
        value = value * 10 + (s[pos] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1; // saturate; clamped below
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<long>(value);
}

} // namespace platform::text

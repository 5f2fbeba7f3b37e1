#pragma once
// The time text of a reading row, held inside the row: rows copy as plain bytes and a list of
// rows is one block of memory.
//
// It holds up to kCapacity bytes of UTF-8. The time fields of the test files are 19 bytes of
// GBK, which is 28 bytes of UTF-8 at most; a longer text assigned to it is cut at the last whole
// character that fits (never inside a character), so it cannot overflow. It offers the
// std::string operations the program uses on time texts and converts to std::string and
// std::string_view where one is needed.
//
// A text that is a date-time "YYYY-MM-DD HH:MM:SS" is read once, when it is set (as a file's row
// is read), and its seconds kept beside it (CalendarSeconds): the durations of a long test are
// worked out from its rows without reading their texts again.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

class TimeText {
public:
    static constexpr std::size_t kCapacity = 30;
    static constexpr std::size_t npos = std::string::npos;

    constexpr TimeText() : m_text{}, m_size(0), m_nSeconds(kNotDateTime) {}
    // A text whose maker writes it whole at once (see Data_Struct::Unfilled): nothing is written.
    struct Unfilled {};
    explicit TimeText(Unfilled) noexcept {}
    // explicit, so that "c ? time : text" has one meaning (a std::string)
    explicit TimeText(std::string_view s) { Assign(s); }
    explicit TimeText(const std::string& s) { Assign(s); }
    TimeText(const char* s) { Assign(s ? std::string_view(s) : std::string_view()); }

    TimeText& operator=(std::string_view s) {
        Assign(s);
        return *this;
    }
    TimeText& operator=(const std::string& s) {
        Assign(s);
        return *this;
    }
    TimeText& operator=(const char* s) {
        Assign(s ? std::string_view(s) : std::string_view());
        return *this;
    }

    // The text of a field of N bytes, its first n (n <= N) bytes: the field is copied whole and
    // what follows the text cleared, so that a fixed width costs no copy of a varying length.
    template <std::size_t N> void AssignField(const char* field, std::size_t n) {
        CopyField<N>(field, n);
        Stamp({field, n}); // read from the field: the text was only just written
    }
    // What the reading of consecutive rows' times keeps from one to the next: the day of the
    // date-time read last, so that a time of the same day reads its time of day only.
    class Day {
    private:
        friend class TimeText;
        // Whether the 19 characters at field begin with this day's date (two words compared).
        bool IsDateOf(const char* field) const {
            return known && Load64(field) == Load64(date) && Load64(field + 3) == Load64(date + 3);
        }
        char date[11] = {}; // "YYYY-MM-DD "
        int64_t start = 0;  // its seconds (ReadCalendarSeconds)
        bool known = false;
    };
    // AssignField for the time of the row after the one `day` read last.
    template <std::size_t N> void AssignField(const char* field, std::size_t n, Day& day) {
        CopyField<N>(field, n);
        if (n == 19 && day.IsDateOf(field)) {
            const int seconds = ClockSeconds(field + 11);
            m_nSeconds = seconds < 0 ? kNotDateTime : Kept(day.start + seconds);
            return;
        }
        int64_t seconds = 0;
        int ofDay = 0;
        if (!ReadCalendarSeconds({field, n}, seconds, &ofDay)) {
            m_nSeconds = kNotDateTime;
            return;
        }
        m_nSeconds = Kept(seconds);
        std::memcpy(day.date, field, 11);
        day.start = seconds - ofDay;
        day.known = true;
    }

    // AssignField of a 19-byte field for the common case of a test's rows: a date-time of the day
    // read last. True when the field was that (and is taken); false, leaving the text alone, for
    // any other field, which AssignField then reads. Such a field has no zero byte, no blank at
    // either end and no byte above 127, so the checks of the general road are not needed.
    bool AssignSameDay(const char* field, const Day& day) {
        if (!day.IsDateOf(field))
            return false;
        const int seconds = ClockSeconds(field + 11);
        if (seconds < 0)
            return false;
        AssignOfDay(field, field + 11, seconds, day);
        return true;
    }

    // AssignField of the 19 characters of a date "YYYY-MM-DD " (11 characters at date) and a clock
    // time "HH:MM:SS" (8 characters at clock, seconds its seconds of the day, 0 to 86399), written
    // from both places without putting them together first: a time of day completed with the day
    // of the row before. Of the day `day` read last, only the clock is read.
    void AssignDateAndClock(const char* date, const char* clock, int seconds, Day& day) {
        if (!day.IsDateOf(date)) {
            char field[19];
            std::memcpy(field, date, 11);
            std::memcpy(field + 11, clock, 8);
            AssignField<19>(field, 19, day);
            return;
        }
        AssignOfDay(date, clock, seconds, day);
    }

    // The date-time the text holds, "YYYY-MM-DD HH:MM:SS" and nothing else, as seconds on its own
    // calendar (the days since 1970-01-01 of the proleptic Gregorian calendar times 86400, plus
    // the time of day; no time zone: the readings of one test are compared with each other only).
    // False for any other text. The seconds were read when the text was set.
    bool CalendarSeconds(int64_t& seconds) const {
        if (m_nSeconds > kFarDateTime) {
            seconds = kEpoch + m_nSeconds;
            return true;
        }
        return m_nSeconds == kFarDateTime && ReadCalendarSeconds(view(), seconds);
    }
    // The same for any text: its seconds, read now (and those of its time of day).
    static bool ReadCalendarSeconds(std::string_view text, int64_t& seconds, int* ofDay = nullptr) {
        if (text.size() != 19)
            return false;
        // The 19 characters as three words, "YYYY-MM-" "DD HH:MM" "M:SS" (the last overlaps the
        // second by a character), their separators and digits checked a word at a time.
        const char* p = text.data();
        const uint64_t a = Load64(p), b = Load64(p + 8);
        const uint64_t c = Load64(p + 11) >> 32; // characters 15 to 18
        constexpr uint64_t kSepA = 0xFF0000FF00000000ull, kSepB = 0x0000FF0000FF0000ull, kSepC = 0xFF00ull;
        if ((a & kSepA) != ((uint64_t('-') << 56) | (uint64_t('-') << 32)) ||
            (b & kSepB) != ((uint64_t(':') << 40) | (uint64_t(' ') << 16)) ||
            (c & kSepC) != (uint64_t(':') << 8))
            return false;
        // every other byte '0' to '9': its high half 3, and still 3 with 6 added
        auto digits = [](uint64_t word, uint64_t separators) {
            constexpr uint64_t kZeros = 0x3030303030303030ull, kHigh = 0xF0F0F0F0F0F0F0F0ull;
            const uint64_t x = (word & ~separators) | (kZeros & separators);
            return (x & kHigh) == kZeros && ((x + 0x0606060606060606ull) & kHigh) == kZeros;
        };
        if (!digits(a, kSepA) || !digits(b, kSepB) || !digits(c | 0x3030303000000000ull, kSepC))
            return false;
        auto at = [](uint64_t word, int k) { return static_cast<int>((word >> (8 * k)) & 0xFF) - '0'; };
        const int y = at(a, 0) * 1000 + at(a, 1) * 100 + at(a, 2) * 10 + at(a, 3);
        const int mo = at(a, 5) * 10 + at(a, 6);
        const int d = at(b, 0) * 10 + at(b, 1);
        const int h = at(b, 3) * 10 + at(b, 4);
        const int mi = at(b, 6) * 10 + at(b, 7);
        const int sec = at(c, 2) * 10 + at(c, 3);
        if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59)
            return false;
        // days since 1970-01-01 of the proleptic Gregorian date (a year before the first as if
        // its days counted from the first year's start)
        const int yy = y - (mo <= 2 ? 1 : 0);
        const unsigned doy = (153u * unsigned(mo > 2 ? mo - 3 : mo + 9) + 2u) / 5u + unsigned(d) - 1u;
        int64_t days = 0;
        if (yy >= 0) {
            const unsigned era = unsigned(yy) / 400u, yoe = unsigned(yy) % 400u;
            days = int64_t(era) * 146097 + int64_t(yoe * 365u + yoe / 4u - yoe / 100u + doy) - 719468;
        } else {
            days = int64_t(yy) * 365 + int64_t(doy) - 719468;
        }
        const int clock = h * 3600 + mi * 60 + sec;
        seconds = days * 86400 + clock;
        if (ofDay)
            *ofDay = clock;
        return true;
    }

    const char* c_str() const { return m_text; }
    const char* data() const { return m_text; }
    std::size_t size() const { return m_size; }
    std::size_t length() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { Assign({}); }
    const char* begin() const { return m_text; }
    const char* end() const { return m_text + m_size; }
    char operator[](std::size_t i) const { return m_text[i]; }
    char front() const { return m_text[0]; }
    char back() const { return m_text[m_size - 1]; }

    std::string_view view() const { return {m_text, m_size}; }
    operator std::string_view() const { return view(); }
    operator std::string() const { return std::string(m_text, m_size); }
    std::string str() const { return std::string(m_text, m_size); }

    std::string substr(std::size_t pos = 0, std::size_t n = npos) const {
        if (pos > m_size)
            throw std::out_of_range("TimeText::substr");
        return std::string(view().substr(pos, n));
    }
    std::size_t find(std::string_view s, std::size_t pos = 0) const { return view().find(s, pos); }
    std::size_t find(char c, std::size_t pos = 0) const { return view().find(c, pos); }
    std::size_t rfind(char c, std::size_t pos = npos) const { return view().rfind(c, pos); }
    int compare(std::string_view s) const { return view().compare(s); }

    friend bool operator==(const TimeText& a, const TimeText& b) { return a.view() == b.view(); }
    friend bool operator==(const TimeText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const TimeText& a, const std::string& b) {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const TimeText& a, const char* b) { return a.view() == std::string_view(b); }
    friend auto operator<=>(const TimeText& a, const TimeText& b) { return a.view() <=> b.view(); }

    friend std::string operator+(const TimeText& a, std::string_view b) {
        std::string s(a.view());
        s += b;
        return s;
    }
    friend std::string operator+(const TimeText& a, const std::string& b) { return a + std::string_view(b); }
    friend std::string operator+(const TimeText& a, const char* b) { return a + std::string_view(b); }
    friend std::string operator+(std::string_view a, const TimeText& b) {
        std::string s(a);
        s += b.view();
        return s;
    }
    friend std::string operator+(const std::string& a, const TimeText& b) { return std::string_view(a) + b; }
    friend std::string operator+(const char* a, const TimeText& b) { return std::string_view(a) + b; }
    friend std::ostream& operator<<(std::ostream& out, const TimeText& t) { return out << t.view(); }

    // Eight characters as a word, the first in its lowest byte.
    static uint64_t Load64(const char* p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap64(v);
#endif
        return v;
    }

    // The seconds of the day of a clock time "HH:MM:SS" at p, or -1 for anything else.
    static int ClockSeconds(const char* p) {
        const uint64_t w = Load64(p);
        constexpr uint64_t kSep = 0x0000FF0000FF0000ull, kZeros = 0x3030303030303030ull,
                           kHigh = 0xF0F0F0F0F0F0F0F0ull;
        if ((w & kSep) != ((uint64_t(':') << 40) | (uint64_t(':') << 16)))
            return -1;
        const uint64_t x = (w & ~kSep) | (kZeros & kSep);
        if ((x & kHigh) != kZeros || ((x + 0x0606060606060606ull) & kHigh) != kZeros)
            return -1;
        auto at = [w](int k) { return static_cast<int>((w >> (8 * k)) & 0xFF) - '0'; };
        const int h = at(0) * 10 + at(1), mi = at(3) * 10 + at(4), sec = at(6) * 10 + at(7);
        if (h > 23 || mi > 59 || sec > 59)
            return -1;
        return h * 3600 + mi * 60 + sec;
    }

private:
    void Assign(std::string_view s) {
        std::size_t n = s.size();
        if (n > kCapacity) {
            // cut before the character that does not fit whole (continuation bytes are 10xxxxxx)
            n = kCapacity;
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
                --n;
        }
        if (n > 0) // an empty view may hold no pointer at all
            std::memmove(m_text, s.data(), n);
        std::memset(m_text + n, 0, sizeof m_text - n);
        m_size = static_cast<uint8_t>(n);
        Stamp(view());
    }

    // The seconds of the text's date-time are kept from this moment (2000-01-01 00:00:00) in 32
    // bits, which hold the years 1932 to 2067; a date-time of another year is marked and read
    // again when it is asked for.
    static constexpr int64_t kEpoch = 946684800;
    static constexpr int32_t kNotDateTime = INT32_MIN;
    static constexpr int32_t kFarDateTime = INT32_MIN + 1;
    void Stamp(std::string_view text) {
        int64_t seconds = 0;
        m_nSeconds = ReadCalendarSeconds(text, seconds) ? Kept(seconds) : kNotDateTime;
    }
    // What is kept of a date-time's seconds.
    static int32_t Kept(int64_t seconds) {
        return seconds - kEpoch > kFarDateTime && seconds - kEpoch <= INT32_MAX
                   ? static_cast<int32_t>(seconds - kEpoch)
                   : kFarDateTime;
    }
    // The date-time of day's date (at date, checked by the caller) and the clock time at clock.
    void AssignOfDay(const char* date, const char* clock, int seconds, const Day& day) {
        std::memcpy(m_text, date, 11);
        std::memcpy(m_text + 11, clock, 8);
        std::memset(m_text + 19, 0, sizeof m_text - 19);
        m_size = 19;
        m_nSeconds = Kept(day.start + seconds);
    }
    template <std::size_t N> void CopyField(const char* field, std::size_t n) {
        static_assert(N <= kCapacity);
        std::memcpy(m_text, field, N);
        std::memset(m_text + N, 0, sizeof m_text - N);
        if (n < N)
            std::memset(m_text + n, 0, N - n);
        m_size = static_cast<uint8_t>(n);
    }

    // The text and its length come first: the 32 bytes of both are read at once (see
    // testdata_tables.cpp).
    char m_text[kCapacity + 1]; // zero-terminated, zero-filled after the text
    uint8_t m_size;
    int32_t m_nSeconds; // the seconds of its date-time since kEpoch, or kNotDateTime, kFarDateTime
};

#pragma once
// The time text of a reading row, held inside the row: rows copy as plain bytes and a list of
// rows is one block of memory.
//
// It holds up to kCapacity bytes of UTF-8. The time fields of the test files are 19 bytes of
// GBK, which is 28 bytes of UTF-8 at most; a longer text assigned to it is cut at the last whole
// character that fits (never inside a character), so it cannot overflow. It offers the
// std::string operations the program uses on time texts and converts to std::string and
// std::string_view where one is needed.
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

    constexpr TimeText() : m_text{}, m_size(0) {}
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
        static_assert(N <= kCapacity);
        std::memcpy(m_text, field, N);
        std::memset(m_text + N, 0, sizeof m_text - N);
        if (n < N)
            std::memset(m_text + n, 0, N - n);
        m_size = static_cast<uint8_t>(n);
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
    }

    char m_text[kCapacity + 1]; // zero-terminated, zero-filled after the text
    uint8_t m_size;
};

#pragma once
// Little-endian byte fields of the binary test files: a reader that checks every field against
// the end of its buffer, a writer that appends to a byte string, and the replace-by-rename
// file write that every test-file writer uses.
#include "record/timetext.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

// Reads fields from a byte buffer. Every read checks the remaining length first; a read that
// does not fit leaves the position where it was, sets the failure flag and gives 0 / empty.
class CByteReader {
public:
    CByteReader() = default;
    CByteReader(const uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}

    std::size_t Size() const { return m_nSize; }
    std::size_t Pos() const { return m_nPos; }
    std::size_t Remaining() const { return m_nSize - m_nPos; }
    bool Failed() const { return m_bFailed; }
    const uint8_t* Data() const { return m_pData; }
    const uint8_t* Here() const { return m_pData + m_nPos; }

    // True when n more bytes can be read.
    bool Has(std::size_t n) const { return n <= Remaining(); }
    // True when count items of width bytes each can be read (no overflow of count x width).
    bool HasItems(uint64_t count, std::size_t width) const {
        return width == 0 || count <= Remaining() / width;
    }
    // Moves the position; false (position unchanged) when outside the buffer.
    bool Seek(std::size_t nPos) {
        if (nPos > m_nSize) {
            m_bFailed = true;
            return false;
        }
        m_nPos = nPos;
        return true;
    }
    bool Skip(std::size_t n) {
        if (!Has(n)) {
            m_bFailed = true;
            return false;
        }
        m_nPos += n;
        return true;
    }

    uint8_t U8() {
        if (!Has(1)) {
            m_bFailed = true;
            return 0;
        }
        return m_pData[m_nPos++];
    }
    uint16_t U16() {
        if (!Has(2)) {
            m_bFailed = true;
            return 0;
        }
        const uint16_t v = LoadU16(m_pData + m_nPos);
        m_nPos += 2;
        return v;
    }
    uint32_t U32() {
        if (!Has(4)) {
            m_bFailed = true;
            return 0;
        }
        const uint32_t v = LoadU32(m_pData + m_nPos);
        m_nPos += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    double F64() {
        if (!Has(8)) {
            m_bFailed = true;
            return 0.0;
        }
        uint64_t u = 0;
        for (int i = 7; i >= 0; --i)
            u = (u << 8) | m_pData[m_nPos + i];
        m_nPos += 8;
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    // n raw bytes (empty when they do not fit).
    std::string_view Bytes(std::size_t n) {
        if (!Has(n)) {
            m_bFailed = true;
            return {};
        }
        std::string_view v(reinterpret_cast<const char*>(m_pData + m_nPos), n);
        m_nPos += n;
        return v;
    }
    // A GBK text field of n bytes read up to its first zero byte, converted to UTF-8, then cut
    // to at most nKeep characters (0: no cut) and trimmed of white space at both ends unless
    // bTrim is false.
    std::string Text(std::size_t n, std::size_t nKeep = 0, bool bTrim = true);
    // Text(n, n) into a row's time text; plain ASCII goes without a string made. A field of the
    // files' 19 bytes whose text is plain ASCII with no white space at its ends (every time a
    // test writes) is taken here, inline, as it stands. `day` is what the times of the rows
    // before left (TimeText::Day).
    void TimeField(std::size_t n, TimeText& out) {
        TimeText::Day day;
        TimeField(n, out, day);
    }
    void TimeField(std::size_t n, TimeText& out, TimeText::Day& day) {
        if (n == 19 && Has(19)) {
            const uint8_t* p = Here();
            // most rows: a date-time of the day of the row before
            if (out.AssignSameDay(reinterpret_cast<const char*>(p), day)) {
                m_nPos += 19;
                return;
            }
            bool ascii = true;
            const std::size_t len = FieldLength<19>(p, ascii);
            if (ascii && len > 0 && !IsWhite(p[0]) && !IsWhite(p[len - 1])) {
                out.AssignField<19>(reinterpret_cast<const char*>(p), len, day);
                m_nPos += 19;
                return;
            }
        }
        AnyTimeField(n, out);
    }

    // The length of the text of a field of N bytes at p, up to its first zero byte (N when it
    // has none), and whether that text is plain ASCII. Eight bytes at a time.
    template <std::size_t N> static std::size_t FieldLength(const uint8_t* p, bool& ascii) {
        static_assert(N >= 8);
        constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
        uint64_t high = 0;
        for (std::size_t k = 0; k < N; k += 8) {
            // the last bytes of the field are taken from the eight that end it, zero bytes above
            const uint64_t word = k + 8 <= N ? LoadU64(p + k) : LoadU64(p + N - 8) >> (8 * (k + 8 - N));
            // the lowest set bit marks the first zero byte of the word exactly
            const uint64_t zero = (word - kOnes) & ~word & kHighs;
            if (zero != 0) {
                const std::size_t at = static_cast<std::size_t>(__builtin_ctzll(zero)) / 8;
                high |= word & kHighs & ((uint64_t{1} << (8 * at)) - 1);
                ascii = high == 0;
                return k + at;
            }
            high |= word & kHighs;
        }
        ascii = high == 0;
        return N;
    }

    // Little-endian values at a place of a buffer (the caller has checked the length).
    static uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static uint32_t LoadU32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    static float LoadF32(const uint8_t* p) {
        const uint32_t u = LoadU32(p);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }

private:
    static bool IsWhite(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // TimeField for any field.
    void AnyTimeField(std::size_t n, TimeText& out);
    // Eight bytes as a word, the first in its lowest byte.
    static uint64_t LoadU64(const uint8_t* p) { return TimeText::Load64(reinterpret_cast<const char*>(p)); }

    const uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::size_t m_nPos = 0;
    bool m_bFailed = false;
};

// Appends little-endian fields to a byte string.
class CByteWriter {
public:
    std::string& Bytes() { return m_Bytes; }
    const std::string& Bytes() const { return m_Bytes; }
    std::size_t Size() const { return m_Bytes.size(); }
    void Reserve(std::size_t n) { m_Bytes.reserve(n); }

    void U8(uint8_t v) { m_Bytes.push_back(static_cast<char>(v)); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v);
    void F64(double v);
    void Zero(std::size_t n) { m_Bytes.append(n, '\0'); }
    void Raw(std::string_view bytes) { m_Bytes.append(bytes); }
    // A UTF-8 text as a GBK field of n bytes, cut on a character boundary, padded with pad.
    void Text(std::string_view utf8, std::size_t n, char pad = ' ');
    // Raw GBK bytes as a field of n bytes: cut to n, padded with pad.
    void RawText(std::string_view gbk, std::size_t n, char pad = ' ');

private:
    std::string m_Bytes;
};

// Writes the bytes to a temporary file in the folder of strPath, flushes it to the disk and
// renames it over strPath, so that the old file stays whole until the new one is complete.
// False (and the old file untouched, the temporary removed) when any step fails; strError then
// tells why.
bool WriteFileReplacing(const std::string& strPath, std::string_view bytes, std::string* strError = nullptr);

// A test seam: called with the temporary file's path after it is complete and flushed, before
// the rename; false makes the write fail there. Empty (the default) lets every write go on.
void SetReplaceFailpoint(std::function<bool(const std::string& strTemp)> failpoint);

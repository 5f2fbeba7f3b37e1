/*
 * Turns fixed-width fields into values and back, and hands whole-file writes to the platform
 * layer. On the reading side, text is cut at its first zero byte, and only text with bytes outside
 * ASCII goes through the GBK conversion. Time fields take the same route without a temporary
 * string where they can, and fall back to the general text read otherwise. The writer appends in
 * call order, so callers must write fields in the order they are read.
 */
#include "record/filebytes.h"

#include "record/timetext.h"

#include "platform/core/replacefile.h"
#include "platform/core/text.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

std::string CByteReader::Text(std::size_t n, std::size_t nKeep, bool bTrim) {
    std::string_view raw = Bytes(n);
    // Empty either because the field did not fit or because n is 0; only the failure flag tells
    // the two apart.
    if (raw.empty())
        return {};
    const std::size_t zero = raw.find('\0');
    if (zero != std::string_view::npos)
        raw = raw.substr(0, zero);
    bool ascii = true;
    for (char c : raw) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII bytes are the same in GBK and UTF-8, and one byte is one character, so nKeep can cut
    // by bytes here.
    if (ascii) {
        // cut and trimmed in place: one string made
        if (nKeep > 0 && raw.size() > nKeep)
            raw = raw.substr(0, nKeep);
        if (bTrim) {
            std::size_t b = 0, e = raw.size();
            while (b < e && IsWhite(raw[b]))
                ++b;
            while (e > b && IsWhite(raw[e - 1]))
                --e;
            raw = raw.substr(b, e - b);
        }
        return std::string(raw);
    }
    std::string s = platform::text::GbkToUtf8(raw);
    // The cut comes after the conversion because nKeep counts characters, which now take several
    // bytes each.
    if (nKeep > 0)
        s = platform::text::LeftChars(s, nKeep);
    if (bTrim) {
        std::size_t b = 0, e = s.size();
        while (b < e && IsWhite(s[b]))
            ++b;
        while (e > b && IsWhite(s[e - 1]))
            --e;
        s = s.substr(b, e - b);
    }
    return s;
}

void CByteReader::AnyTimeField(std::size_t n, TimeText& out) {
    const uint8_t* p = Here();
    // Text meets the same failed length check, so it sets the failure flag, leaves the position
    // alone and gives an empty text.
    if (!Has(n)) {
        out = Text(n, n);
        return;
    }
    // up to the first zero byte, in one pass that also looks for bytes outside ASCII
    bool ascii = true;
    std::size_t len = 0;
    if (n == 19) { // the time fields of the files
        len = FieldLength<19>(p, ascii);
    } else {
        for (; len < n && p[len] != 0; ++len)
            ascii = ascii && p[len] < 0x80;
    }
    // The position has not moved yet, so Text can read the field again from its start and step
    // over it itself.
    if (!ascii) {
        out = Text(n, n);
        return;
    }
    const std::string_view raw(reinterpret_cast<const char*>(p), len);
    std::size_t b = 0, e = raw.size();
    while (b < e && IsWhite(raw[b]))
        ++b;
    while (e > b && IsWhite(raw[e - 1]))
        --e;
    out = raw.substr(b, e - b);
    // Steps over the full width, not just len, so the next field starts in the right place.
    Skip(n);
}

void CByteWriter::U16(uint16_t v) {
    // Low byte first: 0x1234 is stored as 34 12.
    U8(static_cast<uint8_t>(v & 0xFF));
    U8(static_cast<uint8_t>(v >> 8));
}

void CByteWriter::U32(uint32_t v) {
    char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                 static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    m_Bytes.append(b, 4);
}

void CByteWriter::F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
}

void CByteWriter::F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    // The low half goes first, so the eight bytes run from lowest to highest, as the reader's F64
    // expects.
    U32(static_cast<uint32_t>(u & 0xFFFFFFFFu));
    U32(static_cast<uint32_t>(u >> 32));
}

void CByteWriter::Text(std::string_view utf8, std::size_t n, char pad) {
    bool ascii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        RawText(utf8, n, pad);
    else
        m_Bytes.append(platform::text::ToFixedField(utf8, n, pad));
}

void CByteWriter::RawText(std::string_view gbk, std::size_t n, char pad) {
    // A text that fills the field gets no pad or closing zero; "abc" with n = 5 gets two pad
    // characters.
    if (gbk.size() >= n) {
        m_Bytes.append(gbk.substr(0, n));
    } else {
        m_Bytes.append(gbk);
        m_Bytes.append(n - gbk.size(), pad);
    }
}

void SetReplaceFailpoint(std::function<bool(const std::string& strTemp)> failpoint) {
    platform::files::SetCommitFailpoint(std::move(failpoint));
}

bool WriteFileReplacing(const std::string& strPath, std::string_view bytes, std::string* strError) {
    // Whole or not at all: a temporary file beside the target, synced and renamed over it.
    return platform::files::WriteFileReplacing(strPath, bytes, strError);
}

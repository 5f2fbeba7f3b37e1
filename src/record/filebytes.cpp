#include "record/filebytes.h"

#include "platform/core/text.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstring>

bool CByteReader::HasItems(uint64_t count, std::size_t width) const {
    if (width == 0)
        return true;
    return count <= Remaining() / width;
}

bool CByteReader::Seek(std::size_t nPos) {
    if (nPos > m_nSize) {
        m_bFailed = true;
        return false;
    }
    m_nPos = nPos;
    return true;
}

bool CByteReader::Skip(std::size_t n) {
    if (!Has(n)) {
        m_bFailed = true;
        return false;
    }
    m_nPos += n;
    return true;
}

uint16_t CByteReader::LoadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t CByteReader::LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

float CByteReader::LoadF32(const uint8_t* p) {
    const uint32_t u = LoadU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

uint8_t CByteReader::U8() {
    if (!Has(1)) {
        m_bFailed = true;
        return 0;
    }
    return m_pData[m_nPos++];
}

uint16_t CByteReader::U16() {
    if (!Has(2)) {
        m_bFailed = true;
        return 0;
    }
    const uint16_t v = LoadU16(m_pData + m_nPos);
    m_nPos += 2;
    return v;
}

uint32_t CByteReader::U32() {
    if (!Has(4)) {
        m_bFailed = true;
        return 0;
    }
    const uint32_t v = LoadU32(m_pData + m_nPos);
    m_nPos += 4;
    return v;
}

int32_t CByteReader::I32() {
    return static_cast<int32_t>(U32());
}

float CByteReader::F32() {
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

double CByteReader::F64() {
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

std::string_view CByteReader::Bytes(std::size_t n) {
    if (!Has(n)) {
        m_bFailed = true;
        return {};
    }
    std::string_view v(reinterpret_cast<const char*>(m_pData + m_nPos), n);
    m_nPos += n;
    return v;
}

namespace {
bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

std::string CByteReader::Text(std::size_t n, std::size_t nKeep, bool bTrim) {
    std::string_view raw = Bytes(n);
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
    std::string s = ascii ? std::string(raw) : platform::text::GbkToUtf8(raw);
    if (nKeep > 0 && (ascii ? s.size() > nKeep : true))
        s = ascii ? s.substr(0, nKeep) : platform::text::LeftChars(s, nKeep);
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

void CByteWriter::U16(uint16_t v) {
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
    if (gbk.size() >= n) {
        m_Bytes.append(gbk.substr(0, n));
    } else {
        m_Bytes.append(gbk);
        m_Bytes.append(n - gbk.size(), pad);
    }
}

bool WriteFileReplacing(const std::string& strPath, std::string_view bytes, std::string* strError) {
    QSaveFile file(QString::fromStdString(strPath));
    auto fail = [&](const QString& why) {
        if (strError)
            *strError = why.toStdString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    qint64 done = 0;
    while (done < static_cast<qint64>(bytes.size())) {
        const qint64 n = file.write(bytes.data() + done, static_cast<qint64>(bytes.size()) - done);
        if (n <= 0)
            return fail(file.errorString());
        done += n;
    }
    if (!file.commit()) { // flushes, syncs and renames over the old file
        if (strError)
            *strError = file.errorString().toStdString();
        return false;
    }
    return true;
}

#include "document/fileqel.h"

#include "document/fileorg.h"
#include "platform/core/replacefile.h"
#include "platform/core/text.h"
#include "record/testdata.h"

#include <QFile>
#include <array>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kInfoLines = 15;
constexpr std::size_t kInfoChars = 80;
constexpr int kChannels = 16;

std::string TrimWhite(const std::string& s) {
    const char* white = " \t\r\n\v\f";
    const std::size_t b = s.find_first_not_of(white);
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(white) - b + 1);
}

// Whether a field begins like a decimal number: a sign, then a digit or a point and a digit.
bool BeginsWithNumber(const std::string& field) {
    std::size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        ++i;
    if (i < field.size() && field[i] == '.')
        ++i;
    return i < field.size() && field[i] >= '0' && field[i] <= '9';
}

// Whether the fields of a line are those of a reading: a control load, a time of day, a load.
bool IsReadingLine(const std::vector<std::string>& fields) {
    return fields.size() >= 3 && BeginsWithNumber(fields[0]) && BeginsWithNumber(fields[1]) &&
           fields[1].find(':') != std::string::npos;
}

} // namespace

int CFileQEL::NarrowToText(const char* pNarrow, std::string& strOut) {
    if (!pNarrow)
        return 0;
    strOut = platform::text::GbkToUtf8(std::string_view(pNarrow, std::strlen(pNarrow)));
    return static_cast<int>(platform::text::CharCount(strOut)) + 1;
}

void CFileQEL::TrimRightBlanks(std::string& strLine) {
    // Only the blanks go: a line that does not end in a blank keeps its last word.
    std::size_t end = strLine.size();
    while (end > 0 && strLine[end - 1] == ' ')
        --end;
    const std::string narrow = strLine.substr(0, end);
    NarrowToText(narrow.c_str(), strLine);
}

void CFileQEL::SplitFields(const std::string& strLine) {
    m_Fields.clear();
    std::size_t pos = 0;
    while (pos < strLine.size()) {
        const std::size_t blank = strLine.find(' ', pos);
        if (blank == std::string::npos) {
            m_Fields.push_back(strLine.substr(pos));
            break;
        }
        m_Fields.push_back(strLine.substr(pos, blank - pos));
        pos = strLine.find_first_not_of(' ', blank);
        if (pos == std::string::npos)
            break;
    }
}

int CFileQEL::ImportText(const std::string& strPath) {
    // A FIFO or a device is no test file: its open or its reading may never end.
    if (IsSpecialFile(strPath))
        return 0;
    QFile file;
    const int fd = platform::files::OpenForRead(strPath);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return ImportBytes(nullptr, 0); // no lines
    }
    if (file.size() > kMaxUnmarkedTestFileBytes)
        return kNotAText; // far larger than any test: refused before it is read
    const QByteArray bytes = file.readAll();
    return ImportBytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

int CFileQEL::ImportBytes(const char* pData, std::size_t nSize) {
    m_Lines.clear();
    m_Fields.clear();
    m_vControlLoad.clear();
    m_vTime.clear();
    m_vLoad.clear();
    for (auto& channel : m_vChannel)
        channel.clear();
    m_nReadPos = 0;

    // A text of the system's code page holds no zero byte: a file that does (a text in UTF-16,
    // the bytes of another program) is no text of this layout.
    if (pData && std::memchr(pData, 0, nSize) != nullptr)
        return kNotAText;
    // The text's code page: UTF-8 when it begins with the UTF-8 byte-order mark or is UTF-8 as a
    // whole (a GBK text beyond ASCII hardly ever is), otherwise the system's GBK.
    bool utf8 = false;
    if (pData && nSize >= 3 && std::memcmp(pData, "\xEF\xBB\xBF", 3) == 0) {
        pData += 3;
        nSize -= 3;
        utf8 = true;
    } else if (pData) {
        utf8 = platform::text::IsUtf8(std::string_view(pData, nSize));
    }
    const auto decode = [utf8](const std::string& narrow) {
        return utf8 ? narrow : platform::text::GbkToUtf8(narrow);
    };

    // Lines, each byte one character; "\r\n" and "\n" end a line.
    std::size_t start = 0;
    while (pData && start < nSize) {
        const void* nl = std::memchr(pData + start, '\n', nSize - start);
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - pData) : nSize;
        std::string line(pData + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_Lines.push_back(std::move(line));
        start = end + 1;
    }
    if (m_Lines.size() <= kInfoLines || !m_pTestData)
        return 0;

    // Information lines 1-15.
    std::array<std::string, kInfoLines> info;
    for (std::size_t i = 0; i < kInfoLines; ++i) {
        std::string line = m_Lines[i];
        if (utf8)
            line.erase(line.find_last_not_of(' ') + 1); // only the blanks at the end go
        else
            TrimRightBlanks(line);
        info[i] = TrimWhite(platform::text::LeftChars(line, kInfoChars));
    }

    // Channel groups and flags after the first blank of line 12.
    const std::string& channels = info[11];
    const std::size_t blank = channels.find(' ');
    if (blank == std::string::npos) {
        // Lines of three fields or more after the information lines, not one of them a reading:
        // no damaged test text but another text (a PDF's objects).
        bool anyRow = false, anyReading = false;
        for (std::size_t i = kInfoLines; i < m_Lines.size() && !anyReading; ++i) {
            SplitFields(TrimWhite(m_Lines[i]));
            anyRow = anyRow || m_Fields.size() >= 3;
            anyReading = IsReadingLine(m_Fields);
        }
        return anyRow && !anyReading ? kNotAText : 0;
    }
    char codes[kChannels], flags[kChannels];
    int nCodes = 0, nFlags = 0;
    for (std::size_t i = blank; i < channels.size(); ++i) {
        const char c = channels[i];
        if ((c == '2' || c == '3') && nCodes < kChannels)
            codes[nCodes++] = c;
        else if ((c == 'F' || c == 'T') && nFlags < kChannels)
            flags[nFlags++] = c;
    }

    // Reading lines; a line of fewer than three fields gives no row. Lines of three fields or
    // more of which not one is a reading (a number, a time of day) are no readings at all: the
    // text is another one.
    bool anyReading = false, anyRow = false;
    for (std::size_t i = kInfoLines; i < m_Lines.size(); ++i) {
        SplitFields(TrimWhite(m_Lines[i]));
        if (m_Fields.size() < 3)
            continue;
        anyRow = true;
        anyReading = anyReading || IsReadingLine(m_Fields);
        m_vControlLoad.push_back(static_cast<float>(platform::text::LeadingDouble(m_Fields[0])));
        m_vTime.push_back(platform::text::LeftChars(decode(m_Fields[1]), 8));
        m_vLoad.push_back(static_cast<float>(platform::text::LeadingDouble(m_Fields[2])));
        for (int ch = 0; ch < kChannels; ++ch) {
            const std::size_t f = 3 + static_cast<std::size_t>(ch);
            m_vChannel[ch].push_back(
                f < m_Fields.size() ? static_cast<float>(platform::text::LeadingDouble(m_Fields[f])) : 0.0f);
        }
    }

    if (anyRow && !anyReading)
        return kNotAText;

    CTestData& rec = *m_pTestData;
    auto lock = rec.Lock();
    for (std::size_t i = 0; i < kInfoLines; ++i)
        rec.m_strInfo[i] = info[i];
    for (int i = 0; i < nCodes; ++i)
        rec.m_cChannelCode[i] = codes[i];
    for (int i = 0; i < nFlags; ++i)
        rec.m_cChannelFlag[i] = flags[i];
    rec.m_vData.reserve(rec.m_vData.size() + m_vControlLoad.size());
    rec.m_vOrgData.reserve(rec.m_vOrgData.size() + m_vControlLoad.size());
    for (m_nReadPos = 0; m_nReadPos < m_vControlLoad.size(); ++m_nReadPos) {
        Data_Struct row;
        row.m_fControlLoad = m_vControlLoad[m_nReadPos];
        row.m_strTime = m_vTime[m_nReadPos];
        row.m_fLoad = m_vLoad[m_nReadPos];
        row.m_fOilPressure = -1.0f;
        for (int ch = 0; ch < kChannels; ++ch)
            row.m_fDisp[ch] = m_vChannel[ch][m_nReadPos];
        row.m_nMinute = 0;
        rec.m_vData.push_back(row);
        rec.m_vOrgData.push_back(std::move(row));
    }
    return 1;
}

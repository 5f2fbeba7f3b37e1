#include "document/fileqel.h"

#include "document/fileorg.h"
#include "platform/core/replacefile.h"
#include "platform/core/text.h"
#include "record/testdata.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unistd.h>
#include <utility>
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
bool BeginsWithNumber(std::string_view field) {
    std::size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        ++i;
    if (i < field.size() && field[i] == '.')
        ++i;
    return i < field.size() && field[i] >= '0' && field[i] <= '9';
}

// The fields of a line: its words between blanks (a run of blanks separates like one), after
// white space at both ends is trimmed. The fields past the sixteenth gauge are counted, not kept.
struct Fields {
    static constexpr std::size_t kKept = 3 + kChannels; // control load, time, load, gauges
    std::array<std::string_view, kKept> field;
    std::size_t count = 0;

    explicit Fields(std::string_view line) {
        const char* white = " \t\r\n\v\f";
        const std::size_t b = line.find_first_not_of(white);
        if (b == std::string_view::npos)
            return;
        line = line.substr(b, line.find_last_not_of(white) - b + 1);
        std::size_t pos = 0;
        while (pos < line.size()) {
            const std::size_t blank = line.find(' ', pos);
            Add(line.substr(pos, blank == std::string_view::npos ? std::string_view::npos : blank - pos));
            if (blank == std::string_view::npos)
                break;
            pos = line.find_first_not_of(' ', blank);
            if (pos == std::string_view::npos)
                break;
        }
    }
    void Add(std::string_view f) {
        if (count < kKept)
            field[count] = f;
        ++count;
    }
    // Whether they are those of a reading: a control load, a time of day, a load.
    bool AreReading() const {
        return count >= 3 && BeginsWithNumber(field[0]) && BeginsWithNumber(field[1]) &&
               field[1].find(':') != std::string_view::npos;
    }
};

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

    // Lines, each byte one character; "\r\n" and "\n" end a line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (pData && start < nSize) {
        const void* nl = std::memchr(pData + start, '\n', nSize - start);
        const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - pData) : nSize;
        std::string_view line(pData + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.size() <= kInfoLines || !m_pTestData)
        return 0;

    // Information lines 1-15.
    std::array<std::string, kInfoLines> info;
    for (std::size_t i = 0; i < kInfoLines; ++i) {
        std::string line(lines[i]);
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
        for (std::size_t i = kInfoLines; i < lines.size() && !anyReading; ++i) {
            const Fields fields(lines[i]);
            anyRow = anyRow || fields.count >= 3;
            anyReading = fields.AreReading();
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
    // text is another one. A row's time keeps its first eight characters; a gauge without a
    // field reads 0.
    bool anyReading = false, anyRow = false;
    RowVector rows;
    rows.reserve(lines.size() - kInfoLines);
    for (std::size_t i = kInfoLines; i < lines.size(); ++i) {
        const Fields fields(lines[i]);
        if (fields.count < 3)
            continue;
        anyRow = true;
        anyReading = anyReading || fields.AreReading();
        Data_Struct& row = rows.emplace_back();
        row.m_fControlLoad = static_cast<float>(platform::text::LeadingDouble(fields.field[0]));
        const std::string_view time = fields.field[1];
        if (utf8 || platform::text::IsAscii(time))
            row.m_strTime = platform::text::LeftChars(time, 8);
        else
            row.m_strTime = platform::text::LeftChars(platform::text::GbkToUtf8(time), 8);
        row.m_fLoad = static_cast<float>(platform::text::LeadingDouble(fields.field[2]));
        row.m_fOilPressure = -1.0f;
        const std::size_t gauges = std::min(fields.count, Fields::kKept) - 3;
        for (std::size_t ch = 0; ch < gauges; ++ch)
            row.m_fDisp[ch] = static_cast<float>(platform::text::LeadingDouble(fields.field[3 + ch]));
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
    rec.TakeReadRows(std::move(rows));
    return 1;
}

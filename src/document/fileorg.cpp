#include "document/fileorg.h"

#include "document/fileorg_vz6.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/heap.h"
#include "platform/core/messagebox.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/core/vectorstate.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>

CFileORG::CFileORG() = default;
CFileORG::~CFileORG() = default;

namespace {

bool English() {
    return labels::UiLanguage() != labels::LANGUAGE_CHINESE;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The layout mark of a VZ6 header stands right after the three-letter product word and its
// '-' ("QEL-VZ6D-...", "QEL-VZ6C-...").
bool HasVZ6Mark(const std::string& leading) {
    return leading.size() >= 7 && leading[3] == '-' && leading.compare(4, 3, "VZ6") == 0;
}

// Reads the first `size` bytes of the file into p; false when not all of them could be read.
bool ReadAll(QFile& file, uint8_t* p, std::size_t size) {
    const qint64 length = static_cast<qint64>(size);
    qint64 done = 0;
    while (done < length) {
        const qint64 n = file.read(reinterpret_cast<char*>(p) + done, length - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done == length;
}

// A signed little-endian 32-bit field at `pos` of the file; nullopt past its end.
std::optional<int64_t> I32At(QFile& file, uint64_t size, uint64_t pos) {
    uint8_t b[4];
    if (pos + 4 > size || !file.seek(static_cast<qint64>(pos)) || file.read(reinterpret_cast<char*>(b), 4) != 4)
        return std::nullopt;
    const uint32_t u = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return static_cast<int32_t>(u);
}

// The end of a VZ6 test as its offset table and block counts describe it: the parameter groups,
// the three blocks of rows, the log and the axis block, whichever ends last.
uint64_t VZ6DescribedSize(QFile& file, uint64_t size) {
    constexpr uint64_t kTable = 0x50, kRaw = 127, kData = 135, kTemp = 135, kLogEntry = 58, kAxis = 14;
    uint64_t end = kTable + 40;
    const auto param = I32At(file, size, kTable), data = I32At(file, size, kTable + 4),
               log = I32At(file, size, kTable + 8), axis = I32At(file, size, kTable + 12);
    std::size_t largestParams = 0;
    for (int cls = 1; cls <= 4; ++cls)
        largestParams = std::max(largestParams, vz6::ParamSize(cls));
    if (param && *param > 0)
        end = std::max<uint64_t>(end, uint64_t(*param) + largestParams);
    if (data && *data > 0) {
        uint64_t pos = uint64_t(*data);
        for (const uint64_t width : {kRaw, kData, kTemp}) {
            const auto count = I32At(file, size, pos);
            if (!count)
                break;
            pos += 4 + (*count > 0 ? uint64_t(*count) * width : 0);
        }
        end = std::max(end, pos);
    }
    if (log && *log > 0) {
        const auto count = I32At(file, size, uint64_t(*log));
        end = std::max<uint64_t>(end, uint64_t(*log) + 4 + (count && *count > 0 ? uint64_t(*count) * kLogEntry : 0));
    }
    if (axis && *axis > 0)
        end = std::max<uint64_t>(end, uint64_t(*axis) + kAxis);
    return end;
}

} // namespace

bool IsSpecialFile(const std::string& strPath) {
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool HasBinaryTestMark(std::string_view leading) {
    const std::string text(leading.substr(0, leading.find('\0')));
    return StartsWith(text, "QEL") || StartsWith(text, "qel") || StartsWith(text, "BAD") ||
           StartsWith(text, "VZIV") || StartsWith(text, "vziv") || HasVZ6Mark(text);
}

int CFileORG::WriteTestFile(const std::string& strPath, CQEL_VZIVDoc* pDoc, bool bSave) {
    if (!pDoc)
        return -1;
    return pDoc->IsVZ6Mode() ? WriteVZ6File(strPath, pDoc, bSave) : WriteVZ5AFile(strPath, pDoc, bSave);
}

int CFileORG::ParseORG(std::string strPath, CQEL_VZIVDoc* pDoc, bool bSave) {
    platform::CleanVectorState();
    if (!pDoc)
        return 0;
    if (!m_pTestData)
        m_pTestData = &pDoc->m_SavedData;

    std::unique_ptr<uint8_t[]> buffer; // the file and a zero byte after it
    std::size_t size = 0;
    {
        // Checked before the open: a FIFO's open waits for a writer that may never come.
        if (IsSpecialFile(strPath))
            return kNotATestFile;
        QFile file(QString::fromStdString(strPath));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            platform::ShowMessageBox(English() ? "unable to open the file!" : "不能打开文件!",
                                     English() ? "Warning" : "警告", platform::MB_ICONERROR);
            return 0;
        }
        const qint64 length = file.size();
        if (length <= 0)
            return 0;
        if (length > kMaxUnmarkedTestFileBytes) {
            char head[8] = {};
            const qint64 got = file.read(head, 7);
            const std::string_view mark(head, got > 0 ? static_cast<std::size_t>(got) : 0);
            if (!HasBinaryTestMark(mark))
                return bSave ? -2 : kNotATestFile; // not read: the text import refuses it likewise
            if (StartsWith(std::string(mark), "VZIV") || StartsWith(std::string(mark), "vziv"))
                return -1; // refused whatever it holds
            // A test takes the room its own counts describe; a file far larger than that is not
            // read (it would cost its size in memory and time for nothing).
            const uint64_t fileSize = static_cast<uint64_t>(length);
            uint64_t described = 0;
            if (HasVZ6Mark(std::string(mark))) {
                described = VZ6DescribedSize(file, fileSize);
            } else {
                uint8_t prefix[4096] = {}; // the header and parameter blocks
                file.seek(0);
                const qint64 n = file.read(reinterpret_cast<char*>(prefix), sizeof prefix);
                described = VZ5ADescribedSize(prefix, n > 0 ? std::size_t(n) : 0, fileSize, bSave,
                                              [&](uint64_t pos) -> std::optional<int32_t> {
                                                  const auto v = I32At(file, fileSize, pos);
                                                  return v ? std::optional<int32_t>(int32_t(*v)) : std::nullopt;
                                              });
            }
            if (fileSize > 2 * described + (uint64_t{1} << 20))
                return kNotATestFile;
            file.seek(0);
        }
        size = static_cast<std::size_t>(length);
        buffer.reset(new uint8_t[size + 1]);
        // A large file's bytes land in large pages: a fault per 2 MB as they are first read.
        platform::AdviseLargePages(buffer.get(), size + 1);
        if (!ReadAll(file, buffer.get(), size)) {
            platform::ShowMessageBox(English() ? "unable to open the file!" : "不能打开文件!",
                                     English() ? "Warning" : "警告", platform::MB_ICONERROR);
            return 0;
        }
        buffer[size] = 0;
    }

    // Leading text: up to the first zero byte.
    const std::size_t leadingBytes = std::strlen(reinterpret_cast<const char*>(buffer.get()));
    const std::string leading = platform::text::GbkToUtf8(
        std::string_view(reinterpret_cast<const char*>(buffer.get()), leadingBytes));
    {
        auto lock = m_pTestData->Lock();
        m_pTestData->m_nSettingsInFile = 0;
        m_pTestData->m_strInfo[0] = leading;
    }

    if (HasVZ6Mark(leading)) {
        pDoc->m_nVZ6Mode = 1;
        if (StartsWith(leading, "QEL") || StartsWith(leading, "qel"))
            return ReadVZ6(buffer.get(), size, pDoc, bSave);
        return -3; // a VZ6 layout mark under another product word
    }
    pDoc->m_nVZ6Mode = 0;

    if (StartsWith(leading, "VZIV") || StartsWith(leading, "vziv"))
        return -1;
    if (StartsWith(leading, "QEL") || StartsWith(leading, "qel") || StartsWith(leading, "BAD")) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const int result = ReadVZ5A(buffer.get(), size, leading, pDoc, bSave, attempt);
            if (result != kRetry)
                return result;
        }
        return 0;
    }
    if (bSave)
        return -2;
    return ReadOrgText(buffer.get(), size, strPath, pDoc);
}

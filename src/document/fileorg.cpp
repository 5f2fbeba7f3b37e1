#include "document/fileorg.h"

#include "document/fileorg_vz6.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/heap.h"
#include "platform/core/messagebox.h"
#include "platform/core/paths.h"
#include "platform/core/replacefile.h"
#include "platform/core/text.h"
#include "platform/core/vectorstate.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

// A VZ6 test as its offset table and block counts describe it: where it ends (the parameter
// groups, the three blocks of rows, the log and the axis block, whichever ends last), and
// whether it can be one: every count within the layout's limits, every block inside the file.
struct VZ6Extent {
    bool fits = true;
    uint64_t end = 0;
};

VZ6Extent DescribeVZ6(QFile& file, uint64_t size) {
    constexpr uint64_t kTable = 0x50, kRaw = 127, kData = 135, kTemp = 135, kLogEntry = 58, kAxis = 14;
    VZ6Extent out;
    out.end = kTable + 40;
    const auto param = I32At(file, size, kTable), data = I32At(file, size, kTable + 4),
               log = I32At(file, size, kTable + 8), axis = I32At(file, size, kTable + 12);
    std::size_t largestParams = 0, smallestParams = SIZE_MAX;
    for (int cls = 1; cls <= 4; ++cls) {
        largestParams = std::max(largestParams, vz6::ParamSize(cls));
        smallestParams = std::min(smallestParams, vz6::ParamSize(cls));
    }
    if (param && *param > 0) {
        out.end = std::max<uint64_t>(out.end, uint64_t(*param) + largestParams);
        out.fits = out.fits && uint64_t(*param) + smallestParams <= size;
    }
    // A block: its count, then its rows; false when it cannot be one of this layout in this file.
    const auto block = [&](uint64_t& pos, uint64_t width, int64_t most) {
        const auto count = I32At(file, size, pos);
        if (!count)
            return false;
        pos += 4;
        if (*count <= 0)
            return true;
        if (*count > most || uint64_t(*count) > (size - pos) / width)
            return false;
        pos += uint64_t(*count) * width;
        return true;
    };
    uint64_t dataEnd = 0, logEnd = 0;
    if (data && *data > 0) {
        uint64_t pos = uint64_t(*data);
        for (const uint64_t width : {kRaw, kData, kTemp})
            if (!block(pos, width, vz6::kMaxRows)) {
                out.fits = false;
                break;
            }
        dataEnd = pos;
        out.end = std::max(out.end, pos);
    }
    if (log && *log > 0) {
        uint64_t pos = uint64_t(*log);
        out.fits = block(pos, kLogEntry, vz6::kMaxLog) && out.fits;
        logEnd = pos;
        out.end = std::max(out.end, pos);
    }
    if (axis && *axis > 0)
        out.end = std::max<uint64_t>(out.end, uint64_t(*axis) + kAxis);
    // Each section ends where the next one begins (the reader refuses a file whose sections
    // overlap or leave a gap): a file whose counts do not meet is refused before it is read.
    if (out.fits && data && log && *data > 0 && *log > *data && dataEnd != uint64_t(*log))
        out.fits = false;
    if (out.fits && log && axis && *log > 0 && *axis > *log && uint64_t(*axis) < size && logEnd != uint64_t(*axis))
        out.fits = false;
    return out;
}

// The memory that reading a file of `size` bytes may take at most: the file itself, and its
// rows, each in memory at most the largest row record, none shorter in the file than a log entry
// with short times.
uint64_t MemoryToRead(uint64_t size) {
    constexpr uint64_t kShortestEntry = 1 + 30 + 8 + 8;
    constexpr uint64_t kLargestRecord =
        std::max({sizeof(Data_Struct), sizeof(DataTemp_Struct), sizeof(Log_Struct)});
    return size + (size / kShortestEntry + 1) * kLargestRecord;
}

uint64_t MemoryForReading() {
    if (CFileORG::s_nMemoryForReading != 0)
        return CFileORG::s_nMemoryForReading;
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : UINT64_MAX;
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
    try {
        return ReadTestFile(strPath, pDoc, bSave);
    } catch (const std::bad_alloc&) {
        // The memory ran out while the rows were made: what was read of them goes.
        CTestData& rec = *m_pTestData;
        auto lock = rec.Lock();
        rec.m_vData.clear();
        rec.m_vOrgData.clear();
        rec.m_vRawData.clear();
        rec.m_vDataTemp.clear();
        rec.m_vLog.clear();
        return kReadFailed;
    }
}

int CFileORG::ReadTestFile(const std::string& strPath, CQEL_VZIVDoc* pDoc, bool bSave) {

    // the file (or in quick-read mode its head) and a zero byte after it; a long test's bytes go
    // into the block the last open freed
    platform::ByteBlock buffer;
    std::size_t size = 0;
    {
        // Checked before the open: a FIFO's open waits for a writer that may never come.
        if (IsSpecialFile(strPath))
            return kNotATestFile;
        // The name's bytes as they are: a file name need not be UTF-8.
        QFile file;
        const int fd = platform::files::OpenForRead(strPath);
        if (fd < 0 ||
            !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            platform::ShowMessageBox(English() ? "unable to open the file!" : "不能打开文件!",
                                     English() ? "Warning" : "警告", platform::MB_ICONERROR);
            return 0;
        }
        const qint64 length = file.size();
        if (length <= 0)
            return 0;
        const uint64_t fileSize = static_cast<uint64_t>(length);
        // The head: the header and the parameter blocks of the binary layouts.
        constexpr std::size_t kHeadBytes = 64 * 1024;
        const std::size_t headSize = static_cast<std::size_t>(std::min<uint64_t>(fileSize, kHeadBytes));
        platform::ByteBlock head = platform::AllocateBytes(headSize + 1);
        if (!ReadAll(file, head.get(), headSize)) {
            platform::ShowMessageBox(English() ? "unable to open the file!" : "不能打开文件!",
                                     English() ? "Warning" : "警告", platform::MB_ICONERROR);
            return 0;
        }
        head[headSize] = 0;
        const std::string mark(
            reinterpret_cast<const char*>(head.get()),
            std::min<std::size_t>(7, ::strnlen(reinterpret_cast<const char*>(head.get()), headSize)));
        const bool binary = HasBinaryTestMark(mark);
        if (!binary && length > kMaxUnmarkedTestFileBytes)
            return bSave ? -2 : kNotATestFile; // not read: the text import refuses it likewise
        if (binary) {
            if (length > kMaxUnmarkedTestFileBytes && (StartsWith(mark, "VZIV") || StartsWith(mark, "vziv")))
                return -1; // refused whatever it holds
            // A test takes the room its own counts describe, and its counts are within the
            // layout's limits: they are checked against the file before anything is allocated
            // for it. A file far larger than its test is not read (it would cost its size in
            // memory and time for nothing).
            const I32Reader i32At = [&](uint64_t pos) -> std::optional<int32_t> {
                const auto v = I32At(file, fileSize, pos);
                return v ? std::optional<int32_t>(int32_t(*v)) : std::nullopt;
            };
            uint64_t described = 0;
            const bool vz6 = HasVZ6Mark(mark);
            const bool qel = StartsWith(mark, "QEL") || StartsWith(mark, "qel");
            if (vz6 && qel) {
                const VZ6Extent extent = DescribeVZ6(file, fileSize);
                if (!extent.fits) {
                    // damaged: nothing is read (the reader's own result for such a file)
                    pDoc->m_nVZ6Mode = 1;
                    auto lock = m_pTestData->Lock();
                    m_pTestData->m_nSettingsInFile = 0;
                    m_pTestData->m_strInfo[0] = platform::text::GbkToUtf8(
                        std::string_view(reinterpret_cast<const char*>(head.get()),
                                         ::strnlen(reinterpret_cast<const char*>(head.get()), headSize)));
                    return 0;
                }
                described = extent.end;
            } else if (!vz6) {
                described = VZ5ADescribedSize(head.get(), headSize, fileSize, bSave, i32At);
            }
            if (length > kMaxUnmarkedTestFileBytes && fileSize > 2 * described + (uint64_t{1} << 20))
                return kNotATestFile;
            if (s_bQuickRead && headSize < fileSize) {
                // The quick read takes the head and a few counts, never the rows.
                const std::size_t leadingBytes = std::strlen(reinterpret_cast<const char*>(head.get()));
                const std::string leading = platform::text::GbkToUtf8(
                    std::string_view(reinterpret_cast<const char*>(head.get()), leadingBytes));
                {
                    auto lock = m_pTestData->Lock();
                    m_pTestData->m_nSettingsInFile = 0;
                    m_pTestData->m_strInfo[0] = leading;
                }
                if (HasVZ6Mark(leading)) {
                    pDoc->m_nVZ6Mode = 1;
                    return qel ? ReadVZ6(head.get(), headSize, pDoc, bSave) : -3;
                }
                pDoc->m_nVZ6Mode = 0;
                return ReadVZ5AHead(head.get(), headSize, fileSize, i32At, leading, pDoc, bSave);
            }
        }
        // What the rows of a file of this size could need: more than the machine has is refused
        // before it is asked for.
        if (MemoryToRead(fileSize) > MemoryForReading())
            return kReadFailed;
        size = static_cast<std::size_t>(length);
        if (size == headSize) {
            buffer = std::move(head);
        } else {
            head.reset();
            buffer = platform::AllocateBytes(size + 1);
            // A large file's bytes land in large pages: a fault per 2 MB as they are first read.
            platform::AdviseLargePages(buffer.get(), size + 1);
            if (!file.seek(0) || !ReadAll(file, buffer.get(), size)) {
                platform::ShowMessageBox(English() ? "unable to open the file!" : "不能打开文件!",
                                         English() ? "Warning" : "警告", platform::MB_ICONERROR);
                return 0;
            }
            buffer[size] = 0;
        }
    }

    // Leading text: up to the first zero byte. The layout marks are its first characters, which
    // the first bytes alone give (a character of GBK is never shorter in UTF-8): a test exported
    // as text, whose leading text is the whole file, is told apart without converting all of it.
    const std::string_view leadingBytes(reinterpret_cast<const char*>(buffer.get()),
                                        std::strlen(reinterpret_cast<const char*>(buffer.get())));
    const std::string mark = platform::text::GbkToUtf8(leadingBytes.substr(0, 16));
    const bool qel = StartsWith(mark, "QEL") || StartsWith(mark, "qel");
    const bool vziv = StartsWith(mark, "VZIV") || StartsWith(mark, "vziv");
    const bool vz5a = qel || StartsWith(mark, "BAD");
    if (bSave && !HasVZ6Mark(mark) && !vziv && !vz5a) {
        // no test of the binary layouts: the caller imports it as text (with its own leading line)
        {
            auto lock = m_pTestData->Lock();
            m_pTestData->m_nSettingsInFile = 0;
        }
        pDoc->m_nVZ6Mode = 0;
        return -2;
    }
    const std::string leading = platform::text::GbkToUtf8(leadingBytes);
    {
        auto lock = m_pTestData->Lock();
        m_pTestData->m_nSettingsInFile = 0;
        m_pTestData->m_strInfo[0] = leading;
    }

    if (HasVZ6Mark(mark)) {
        pDoc->m_nVZ6Mode = 1;
        if (qel)
            return ReadVZ6(buffer.get(), size, pDoc, bSave);
        return -3; // a VZ6 layout mark under another product word
    }
    pDoc->m_nVZ6Mode = 0;

    if (vziv)
        return -1;
    if (vz5a) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const int result = ReadVZ5A(buffer.get(), size, leading, pDoc, bSave, attempt);
            if (result != kRetry)
                return result;
        }
        return 0;
    }
    return ReadOrgText(buffer.get(), size, strPath, pDoc);
}

#include "document/fileorg.h"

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

} // namespace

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
            if (got <= 0 || !HasBinaryTestMark(std::string_view(head, static_cast<std::size_t>(got))))
                return bSave ? -2 : 0; // not read: the text import refuses it likewise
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

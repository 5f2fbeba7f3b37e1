#include "record/filebytes.h"

#include "platform/core/profile.h"
#include "platform/core/text.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {
std::function<bool(const std::string&)>& Failpoint() {
    static std::function<bool(const std::string&)> f;
    return f;
}
} // namespace

void SetReplaceFailpoint(std::function<bool(const std::string& strTemp)> failpoint) {
    Failpoint() = std::move(failpoint);
}

bool ReplaceFileWith(const std::string& strTemp, const std::string& strPath, std::string* strError) {
    auto fail = [&](const char* why) {
        if (strError)
            *strError = why;
        ::unlink(strTemp.c_str());
        return false;
    };
    const int fd = ::open(strTemp.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail("cannot open the temporary file");
    struct stat old {};
    if (::stat(strPath.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    const bool synced = !platform::DiskSync() || ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        return fail("cannot flush the temporary file");
    if (Failpoint() && !Failpoint()(strTemp))
        return fail("write refused");
    if (::rename(strTemp.c_str(), strPath.c_str()) != 0)
        return fail("cannot replace the file");
    // The rename itself reaches the disk with the folder.
    const std::string dir = QFileInfo(QString::fromStdString(strPath)).absolutePath().toStdString();
    if (const int dfd = platform::DiskSync() ? ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteFileReplacing(const std::string& strPath, std::string_view bytes, std::string* strError) {
    const QFileInfo info(QString::fromStdString(strPath));
    std::string temp = (info.absolutePath() + "/." + info.fileName() + ".XXXXXX").toStdString();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (strError)
            *strError = "cannot create a temporary file";
        return false;
    }
    // A new file gets the usual permissions (mkstemp makes it private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            if (strError)
                *strError = "cannot write the temporary file";
            return false;
        }
        done += std::size_t(n);
    }
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        if (strError)
            *strError = "cannot write the temporary file";
        return false;
    }
    return ReplaceFileWith(temp, strPath, strError);
}

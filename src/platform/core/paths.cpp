#include "platform/core/paths.h"

#include "platform/core/replacefile.h"
#include "platform/core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::paths {

namespace {
const char* const kUserFolder = "QEL_VZIV";

// Data files the program ships and a per-user program folder starts with.
const QStringList& ShippedDataPatterns() {
    static const QStringList patterns = {"*.lng", "*.dot", "*.dotx", "*.doc", "*.docx", "*Head.dat"};
    return patterns;
}

QString Q(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string WithSlash(const QString& dir) {
    std::string s = QDir::cleanPath(dir).toStdString();
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

QString ExecutableDir() {
    QFileInfo exe(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    return exe.absolutePath();
}

// Copies the shipped data files into `target` where a file of that name is missing; once per
// folder and process.
void Seed(const QString& target, const QString& exeDir) {
    static std::mutex mutex;
    static QSet<QString> seeded;
    std::lock_guard lock(mutex);
    if (seeded.contains(target))
        return;
    seeded.insert(target);
    const QStringList sources = {exeDir, QDir::cleanPath(exeDir + QStringLiteral("/../share/qel_vziv"))};
    for (const QString& source : sources) {
        const auto files = QDir(source).entryInfoList(ShippedDataPatterns(), QDir::Files | QDir::Readable);
        for (const QFileInfo& file : files) {
            QString dest = target + QLatin1Char('/') + file.fileName();
            if (QFileInfo::exists(dest))
                continue;
            // Written whole by the replacing writer, with the usual permissions of a new file.
            QFile in(file.absoluteFilePath());
            if (!in.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = in.readAll();
            platform::files::WriteFileReplacing(
                QFile::encodeName(dest).toStdString(),
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        }
    }
}

bool IsPrivateDir(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
        return false;
    return true;
}

// The user's private folder in `base`: base/qel_vziv-<uid>, or a fresh unique folder when that
// name is taken by something else. Empty when neither can be made.
std::string MakePrivateDir(const QString& base) {
    if (base.isEmpty() || !QDir().mkpath(base))
        return {};
    std::string dir = QDir::cleanPath(base).toStdString() + "/qel_vziv-" + std::to_string(::getuid());
    if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
        if (IsPrivateDir(dir))
            return dir + '/';
    }
    std::string pattern = dir + "-XXXXXX";
    if (::mkdtemp(pattern.data()))
        return pattern + '/';
    return {};
}
} // namespace

namespace detail {
std::string ChooseProgramDir(std::string_view homeEnv, std::string_view exeDir, bool exeDirWritable,
                             std::string_view userDataDir) {
    QString dir;
    if (!homeEnv.empty()) {
        dir = QDir(Q(homeEnv)).absolutePath();
        QDir().mkpath(dir);
    } else if (exeDirWritable) {
        dir = Q(exeDir);
    } else {
        dir = QDir(Q(userDataDir)).absolutePath();
        QDir().mkpath(dir);
        Seed(dir, Q(exeDir));
    }
    return WithSlash(dir);
}
} // namespace detail

std::string ProgramDir() {
    // what the choice does not use is not looked up
    const QByteArray home = qgetenv("QEL_VZIV_HOME");
    if (!home.isEmpty())
        return detail::ChooseProgramDir(home.toStdString(), {}, false, {});
    const QString exeDir = ExecutableDir();
    const bool writable = ::access(QFile::encodeName(exeDir).constData(), W_OK) == 0;
    const QString userData = writable
                                 ? QString()
                                 : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                       QLatin1Char('/') + kUserFolder;
    return detail::ChooseProgramDir({}, exeDir.toStdString(), writable, userData.toStdString());
}

std::string ShippedFile(std::string_view name) {
    const auto regular = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    };
    std::string path = ProgramDir() + std::string(name);
    if (regular(path))
        return path;
    const QString exeDir = ExecutableDir();
    for (const QString& dir : {exeDir, QDir::cleanPath(exeDir + QStringLiteral("/../share/qel_vziv"))}) {
        path = WithSlash(dir) + std::string(name);
        if (regular(path))
            return path;
    }
    return {};
}

std::string DecodedName(std::string_view bytes) {
    if (text::IsUtf8(bytes))
        return std::string(bytes);
    // Part by part: UTF-8 folders may hold a GBK file, or the other way.
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t slash = bytes.find('/', pos);
        const std::string_view part =
            bytes.substr(pos, slash == std::string_view::npos ? slash : slash - pos);
        out += text::IsUtf8(part) ? std::string(part) : text::GbkToUtf8(part);
        if (slash == std::string_view::npos)
            return out;
        out += '/';
        pos = slash + 1;
    }
}

std::string OnDiskPath(const std::string& path) {
    const auto exists = [](const std::string& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0;
    };
    if (path.empty() || exists(path) || text::IsAscii(path))
        return path;
    // Part by part: the folders may have UTF-8 names and the file a GBK one, or the other way.
    std::string found;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string part = path.substr(pos, end - pos);
        std::string next = found + part;
        if (!part.empty() && !text::IsAscii(part) && !exists(next)) {
            if (const std::optional<std::string> gbk = text::Utf8ToGbkExact(part);
                gbk && exists(found + *gbk))
                next = found + *gbk;
            else
                return path; // not there under either name
        }
        found = next;
        if (slash == std::string::npos)
            break;
        found += '/';
        pos = slash + 1;
    }
    return found;
}

std::string ConfigDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
                  kUserFolder;
    QDir().mkpath(dir);
    return WithSlash(dir);
}

std::string TempDir() {
    static std::mutex mutex;
    static QString cachedBase;
    static std::string cached;
    std::lock_guard lock(mutex);
    QString base = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (!cached.empty() && base == cachedBase && IsPrivateDir(cached.substr(0, cached.size() - 1)))
        return cached;
    std::string dir = MakePrivateDir(base);
    if (dir.empty()) // no usable temporary folder: fall back to the user's cache folder
        dir = MakePrivateDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                             QLatin1Char('/') + kUserFolder);
    cachedBase = base;
    cached = dir;
    return dir;
}

std::string FromWindowsPath(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    bool drive =
        s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
    if (drive) {
        std::size_t start = 2;
        while (start < s.size() && s[start] == '/')
            ++start;
        s = TempDir() + s.substr(start);
    }
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '/' || out.empty() || out.back() != '/')
            out += c;
    return out;
}

std::string ProgramPath(std::string_view path) {
    std::string s = FromWindowsPath(path);
    if (!s.empty() && s.front() == '/')
        return s;
    while (s.size() >= 2 && s[0] == '.' && s[1] == '/')
        s.erase(0, 2);
    if (s == ".")
        s.clear();
    return ProgramDir() + s;
}

std::string ResolveIniPath(std::string_view name) {
    std::string s = FromWindowsPath(name);
    if (!s.empty() && s.front() == '/')
        return s;
    if (s.find('/') == std::string::npos)
        return ConfigDir() + s;
    return ProgramPath(s);
}

std::string SafeFileName(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    // The characters that the file dialog takes as separators or patterns ('"' splits an offered
    // name into several) and that the file systems of the machines the files are carried to
    // refuse, with the full-width forms that stand for them: "P?1" and "P_1" stay two names.
    static constexpr std::pair<char, std::string_view> kFullWidth[] = {
        {'"', "＂"}, {'<', "＜"}, {'>', "＞"}, {':', "："}, {'|', "｜"}, {'?', "？"}, {'*', "＊"}};
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        const auto wide = std::find_if(std::begin(kFullWidth), std::end(kFullWidth),
                                       [ch](const auto& w) { return w.first == ch; });
        if (wide != std::end(kFullWidth))
            s += wide->second;
        else if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            s += '_';
        else
            s += ch;
    }
    std::size_t dots = s.find_first_not_of('.');
    s.erase(0, dots == std::string::npos ? s.size() : dots);
    constexpr std::size_t kMaxBytes = 200;
    if (s.size() > kMaxBytes) {
        std::size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut; // never end inside a UTF-8 character
        s.resize(cut);
    }
    return s.empty() ? "_" : s;
}

} // namespace platform::paths

#include "platform/core/replacefile.h"

#include "platform/core/profile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace platform::files {

namespace {

std::string folderOf(const std::string& path) {
    const std::filesystem::path p(path);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

std::string nameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

} // namespace

bool IsTempNameOf(std::string_view fileName, std::string_view targetName) {
    // "." + name + "." + 16 hex digits + ".tmp"
    if (targetName.empty() || fileName.size() != targetName.size() + 22 || fileName.front() != '.')
        return false;
    if (fileName.substr(1, targetName.size()) != targetName)
        return false;
    const std::string_view tail = fileName.substr(1 + targetName.size());
    if (tail.front() != '.' || tail.substr(17) != ".tmp")
        return false;
    for (char c : tail.substr(1, 16))
        if (!isHex(c))
            return false;
    return true;
}

bool IsTempName(std::string_view fileName, std::string* targetName) {
    // "." + name + "." + 16 hex digits + ".tmp", the name not empty
    if (fileName.size() < 23 || fileName.front() != '.')
        return false;
    const std::string_view target = fileName.substr(1, fileName.size() - 22);
    if (!IsTempNameOf(fileName, target))
        return false;
    if (targetName)
        targetName->assign(target);
    return true;
}

namespace {

// Removes the file when its lock is free (its writer is gone); a held lock is a live writer's.
bool RemoveIfAbandoned(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(file.c_str()) == 0;
    ::close(fd);
    return removed;
}

// Calls `take` with every regular file name of the folder that `wanted` accepts; the names are
// gathered first, so that `take` may remove files.
template <typename Wanted, typename Take> int ForNames(const std::string& folder, Wanted wanted, Take take) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (wanted(std::string_view(e->d_name)))
            names.emplace_back(e->d_name);
    ::closedir(dir);
    int n = 0;
    for (const std::string& name : names)
        n += take((std::filesystem::path(folder) / name).string()) ? 1 : 0;
    return n;
}

} // namespace

int RemoveWriteLeftovers(const std::string& path) {
    const std::string name = nameOf(path);
    return ForNames(
        folderOf(path), [&](std::string_view file) { return IsTempNameOf(file, name); }, RemoveIfAbandoned);
}

int RemoveWriteLeftoversIn(const std::string& folder,
                           const std::function<bool(std::string_view targetName)>& ofTarget) {
    return ForNames(
        folder,
        [&](std::string_view file) {
            std::string target;
            return IsTempName(file, &target) && ofTarget(target);
        },
        RemoveIfAbandoned);
}

FolderRun::FolderRun(const std::string& folder, const std::function<bool(std::string_view name)>& isDraft,
                     const std::function<bool(std::string_view targetName)>& ofTarget) {
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    // Temporary files carry their own locks: those of dead writers go whatever other runs do.
    m_nRemoved = RemoveWriteLeftoversIn(folder, [&](std::string_view target) {
        return isDraft(target) || (ofTarget && ofTarget(target));
    });
    // Whole drafts carry none: they go only while no other run holds the folder.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_nRemoved += ForNames(
            folder, [&](std::string_view file) { return isDraft(file); },
            [](const std::string& file) {
                struct stat st {};
                return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(file.c_str()) == 0;
            });
        if (m_nRemoved > 0 && platform::DiskSync())
            SyncFolderOf((std::filesystem::path(folder) / ".").string());
    }
    // From here on other runs see this one (a held exclusive lock becomes a shared one).
    (void)::flock(m_fd, LOCK_SH);
}

FolderRun::~FolderRun() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SyncFolderOf(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

ReplaceFile::ReplaceFile(std::string target) : m_target(std::move(target)) {
    // A symbolic link stays a link: the file it points to is replaced.
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(m_target, ec)) && !ec) {
        const auto resolved = std::filesystem::weakly_canonical(m_target, ec);
        if (!ec)
            m_target = resolved.string();
    }
}

ReplaceFile::~ReplaceFile() {
    if (m_fd >= 0) {
        ::unlink(m_temp.c_str());
        ::close(m_fd);
    }
}

bool ReplaceFile::fail(const std::string& what) {
    m_error = what + ": " + std::strerror(errno);
    if (m_fd >= 0) {
        ::unlink(m_temp.c_str());
        ::close(m_fd);
        m_fd = -1;
    }
    return false;
}

bool ReplaceFile::Open(const struct stat* keep) {
    if (m_fd >= 0)
        return true;
    struct stat old {};
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    // A write-protected file (no owner write permission, or none for this user) is not replaced:
    // writing it in place would be refused, and the rename over it must not get round that.
    if (exists && S_ISREG(old.st_mode) && ((old.st_mode & S_IWUSR) == 0 || ::access(m_target.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return fail(m_target + " is write-protected");
    }
    if (!keep && exists)
        keep = &old; // a replaced file keeps its permissions
    RemoveWriteLeftovers(m_target);
    const std::filesystem::path folder(folderOf(m_target));
    const std::string name = nameOf(m_target);
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
        m_temp = (folder / ("." + name + suffix)).string();
        m_fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail("cannot create " + m_temp);
        }
        struct stat st {};
        if (::flock(m_fd, LOCK_EX) != 0)
            return fail("cannot lock " + m_temp);
        // Another write's clean-up may have taken the file between its creation and the lock.
        if (::fstat(m_fd, &st) != 0 || st.st_nlink == 0) {
            ::close(m_fd);
            m_fd = -1;
            continue;
        }
        if (keep) {
            if (::fchmod(m_fd, keep->st_mode & 07777) != 0)
                return fail("cannot set the permissions of " + m_temp);
            if (::geteuid() == 0) // only the superuser can give the file its old owner
                (void)!::fchown(m_fd, keep->st_uid, keep->st_gid);
        }
        return true;
    }
    errno = EEXIST;
    return fail("cannot create a temporary file beside " + m_target);
}

bool ReplaceFile::Write(std::string_view bytes) {
    if (m_fd < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot write " + m_temp);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

namespace {
std::function<bool(const std::string&)>& CommitFailpoint() {
    static std::function<bool(const std::string&)> failpoint;
    return failpoint;
}
} // namespace

void SetCommitFailpoint(std::function<bool(const std::string& temp)> failpoint) {
    CommitFailpoint() = std::move(failpoint);
}

bool ReplaceFile::Commit() {
    return commit(true, nullptr);
}

bool ReplaceFile::CommitNew(bool* taken) {
    return commit(false, taken);
}

namespace {
// Renames `from` to `to` unless `to` exists, in one step: by a rename that refuses to replace,
// or, where the file system has none, by a second link (which refuses as well) and an unlink.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    (void)::unlink(from.c_str());
    return true;
}
} // namespace

bool ReplaceFile::commit(bool replace, bool* taken) {
    if (taken)
        *taken = false;
    if (m_fd < 0)
        return false;
    // A writer that wrote the file by its name must have written into it, not replaced it: the
    // lock, the sync and the permissions belong to the file that was opened.
    struct stat held {}, named {};
    if (::fstat(m_fd, &held) != 0 || ::lstat(m_temp.c_str(), &named) != 0)
        return fail("cannot find " + m_temp);
    if (held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        errno = ESTALE;
        return fail("the temporary file was replaced: " + m_temp);
    }
    if (platform::DiskSync() && ::fsync(m_fd) != 0)
        return fail("cannot sync " + m_temp);
    if (CommitFailpoint() && !CommitFailpoint()(m_temp)) {
        errno = ECANCELED;
        return fail("write refused before the rename of " + m_temp);
    }
    if (replace ? ::rename(m_temp.c_str(), m_target.c_str()) != 0 : !RenameNoReplace(m_temp, m_target)) {
        if (!replace && errno == EEXIST && taken)
            *taken = true;
        return fail("cannot rename " + m_temp + " to " + m_target);
    }
    ::close(m_fd); // the lock goes with it
    m_fd = -1;
    if (platform::DiskSync())
        SyncFolderOf(m_target);
    return true;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* why,
                        const struct stat* keep) {
    ReplaceFile file(path);
    if (file.Open(keep) && file.Write(bytes) && file.Commit())
        return true;
    if (why)
        *why = file.Error();
    return false;
}

int OpenRegularForRead(const std::string& path) {
    // Without waiting: a FIFO's open for reading returns at once with O_NONBLOCK.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int OpenForRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool IsNonRegular(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

ReadOutcome ReadRegularFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = OpenRegularForRead(path);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ReadOutcome::Missing;
        return errno == EINVAL || errno == EISDIR ? ReadOutcome::NotRegular : ReadOutcome::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (failed)
        bytes.clear();
    return failed ? ReadOutcome::Failed : ReadOutcome::Ok;
}

} // namespace platform::files

#pragma once
// Writing a file whole or not at all, so that a crash or a kill in the middle of a write never
// leaves a torn file, and never leaves no file.
//
// A write-protected target (no owner write permission, or none for this user) is left as it
// is: the write fails before anything is created.
//
// The new contents go to a temporary file beside the target, named ".<name>.<16 hex>.tmp" and
// held under an exclusive lock while it is written. Commit syncs it, renames it over the target
// and syncs the folder so that the rename itself is on disk. Before it creates its temporary
// file, a write removes the temporary files that earlier writes of the same target left behind
// when they were interrupted: their lock is free because their writer is gone. A temporary
// file that a live writer (another thread or process) holds is left alone.
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace platform::files {

class ReplaceFile {
public:
    explicit ReplaceFile(std::string target);
    ~ReplaceFile(); // a temporary file that was not committed is removed
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;

    // Removes the leftovers of interrupted writes and creates the temporary file. With `keep`,
    // the new file gets the old file's permissions (and owner, for the superuser).
    bool Open(const struct stat* keep = nullptr);
    // The temporary file: another writer (a PDF printer) may write it by this name while the
    // lock is held.
    const std::string& TempPath() const { return m_temp; }
    bool Write(std::string_view bytes);
    // Syncs the temporary file, renames it over the target and syncs the folder.
    bool Commit();
    // As Commit, but only while no file has the target's name: when one has, nothing is renamed,
    // the temporary file is removed and `taken` is set. So a new name is taken whole or not at
    // all, with no empty file reserving it in between.
    bool CommitNew(bool* taken = nullptr);
    // Why the last step failed.
    const std::string& Error() const { return m_error; }

private:
    bool fail(const std::string& what);
    bool commit(bool replace, bool* taken);
    std::string m_target;
    std::string m_temp;
    std::string m_error;
    int m_fd = -1;
};

// The whole write in one call; false (with `why`) when it failed, the target then unchanged.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* why = nullptr,
                        const struct stat* keep = nullptr);
// Removes the temporary files of interrupted writes of `path` (see above). Returns how many.
int RemoveWriteLeftovers(const std::string& path);
// Whether a file name is one of the temporary names that writes of `targetName` use.
bool IsTempNameOf(std::string_view fileName, std::string_view targetName);
// Whether a file name is a temporary name of some write; `targetName` gets the name it replaces.
bool IsTempName(std::string_view fileName, std::string* targetName = nullptr);
// Removes, in `folder`, the temporary files of interrupted writes of every target whose name
// `ofTarget` accepts (files that a live writer holds stay). Returns how many.
int RemoveWriteLeftoversIn(const std::string& folder,
                           const std::function<bool(std::string_view targetName)>& ofTarget);

// One run of a program that keeps drafts of its own (whole files under names it chooses) in a
// folder while it works. Each run holds the folder shared for as long as it lives; the first
// run that finds no other run in the folder removes the drafts that dead runs left there, and
// the temporary files of their interrupted writes (of drafts, and of the targets that `ofTarget`
// accepts). Nothing is written into the folder for this.
class FolderRun {
public:
    FolderRun(const std::string& folder, const std::function<bool(std::string_view name)>& isDraft,
              const std::function<bool(std::string_view targetName)>& ofTarget = {});
    ~FolderRun();
    FolderRun(const FolderRun&) = delete;
    FolderRun& operator=(const FolderRun&) = delete;
    // Drafts and temporary files removed when the run began.
    int Removed() const { return m_nRemoved; }

private:
    int m_fd = -1;
    int m_nRemoved = 0;
};
// A test seam: called with the temporary file's path after it is complete and synced, just
// before the rename; false makes the write fail there (the temporary file is removed, the
// target unchanged). Empty (the default) lets every write go on.
void SetCommitFailpoint(std::function<bool(const std::string& temp)> failpoint);

// Syncs the folder that holds `path` (a rename or a new file in it then survives a power loss).
bool SyncFolderOf(const std::string& path);

// Reading the program's own files (settings, history, accounts, head files, templates): only a
// regular file (links followed) is opened. A FIFO, a device, a socket or a folder under such a
// name is never opened for reading: the open of a FIFO waits for a writer that may never come,
// and a device may read without end.
enum class ReadOutcome { Ok, Missing, NotRegular, Failed };
// A descriptor open for reading on the regular file, or -1 (errno ENOENT when nothing has the
// name, EINVAL when something that is no regular file has it).
int OpenRegularForRead(const std::string& path);
// A descriptor open for reading on whatever the path names (its bytes as they are; a name need
// not be UTF-8), or -1: a folder is not opened (EISDIR), and the open itself never waits (a
// FIFO's open does not wait for a writer; its reads then do).
int OpenForRead(const std::string& path);
// Whether something other than a regular file has the name (links followed).
bool IsNonRegular(const std::string& path);
// The whole regular file into `bytes` (empty for any other outcome).
ReadOutcome ReadRegularFile(const std::string& path, std::string& bytes);

} // namespace platform::files

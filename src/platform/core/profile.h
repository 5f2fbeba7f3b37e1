#pragma once
// Initialisation files ("[Section]" lines and "key=value" lines) read and written with the
// semantics of the desktop platform's profile functions:
// - section and key names are compared without regard to case, blanks around them ignored;
// - the first matching section, and in it the first matching key, wins;
// - a value is trimmed of blanks and loses one pair of surrounding quotes ('"' or '\'');
// - lines starting with ';' are comments; a line without '=' holds no value;
// - files are GBK with CR LF line ends (LF alone is read too); names and values passed in
//   and returned are UTF-8.
// Writing changes only the line of the key (or adds one) and keeps every other byte of the file;
// a new key goes after the last line of its section, a new section to the end of the file, and a
// missing file is created. The new content goes to a temporary file in the same folder that then
// replaces the old one, so a failed write leaves the old file as it was; the file's permissions
// are kept. All functions may be called from any thread.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section`, or `def` (without its trailing blanks) when the file, the
// section or the key is missing. The result is cut to `bufferChars - 1` characters, as a read
// into a buffer of `bufferChars` wide characters would be.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& path, std::size_t bufferChars = 1024);

// The value of `key` read as a decimal integer: leading sign and digits, anything after them
// ignored, a value without digits gives 0 (kept modulo 2^32 like the 32-bit read). A missing key
// or an empty value gives `def`.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& path);

// Sets `key` of `section` to `value` (std::nullopt deletes the key). Returns false and leaves the
// file unchanged when it cannot be written, when a name is empty, when a name or the value holds
// a line break or a character that GBK cannot hold, or when the key holds '=' or starts with '['
// or ';'.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, const std::string& path);

// Removes `key` from `section` (every line of it in that section). A missing file, section or
// key is success.
bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const std::string& path);

// Removes the section: its header and every line up to the next section (every section of that
// name). A missing file or section is success.
bool DeletePrivateProfileSection(std::string_view section, const std::string& path);

// Whether replacing writes (settings, test files) flush each new file to the disk before the
// rename. On by default; test programs switch it off, since the rename alone already keeps the
// old file whole when the process ends, and the flush only guards against a power loss.
void SetDiskSync(bool on);
bool DiskSync();

// A file built key by key in memory: while an object of this class lives, this thread's reads
// and writes of `path` (which starts as a missing file) work on its bytes with the semantics
// above, and the disk is not touched. Bytes() gives the file as written so far, to be written
// to its real place in one step.
class ProfileDraftScope {
public:
    explicit ProfileDraftScope(const std::string& path);
    // The draft starts as a file holding `bytes` (a file read once for many reads).
    ProfileDraftScope(const std::string& path, std::string bytes);
    ~ProfileDraftScope();
    ProfileDraftScope(const ProfileDraftScope&) = delete;
    ProfileDraftScope& operator=(const ProfileDraftScope&) = delete;
    std::string Bytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform

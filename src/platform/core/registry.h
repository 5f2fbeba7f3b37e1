#pragma once
// The program's own per-user key (organisation and application "QEL_VZIV", kept by QSettings in
// ~/.config/QEL_VZIV/QEL_VZIV.conf): the recent-file list, the MDI background settings and any
// other value the application profile functions store. Section and key names are compared with
// their case, as everywhere on this system. All texts are UTF-8.
#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// Values under the program's key, like the framework's application profile functions.
// A missing value, or one that is not an integer, gives the default.
int GetProfileInt(std::string_view section, std::string_view key, int nDefault);
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view strDefault = {});
// Write (create or replace) one value; false when the settings file cannot be written.
bool WriteProfileInt(std::string_view section, std::string_view key, int nValue);
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);

// The recent-file list: section "Recent File List", keys "File1", "File2", ... most recent first.
inline constexpr const char* kRecentFileSection = "Recent File List";
inline constexpr int kRecentFileCount = 4;

// The stored entries, most recent first, at most `nMax` of them.
std::vector<std::string> GetRecentFiles(int nMax = kRecentFileCount);
// Puts `path` (made absolute) at the front; an equal entry (compared with case) moves there
// instead of being repeated; the list is cut to `nMax` entries. An empty path is ignored.
void AddRecentFile(std::string_view path, int nMax = kRecentFileCount);
// Drops entry `index` (0 = most recent), as when a listed file can no longer be opened.
void RemoveRecentFile(int index, int nMax = kRecentFileCount);

// The MDI background settings: section "MDIClient".
inline constexpr const char* kMdiClientSection = "MDIClient";
struct MdiClientSettings {
    int nDisplayMode = 0;    // "DisplayMode": 0 tile, 1 centre, 2 stretch, 3 at the origin
    quint32 crBkColor = 0;   // "BkColor": 0x00BBGGRR
    std::string strFileName; // "FileName": picture file, empty for none
    int nOriginX = 0;        // "OriginX"
    int nOriginY = 0;        // "OriginY"
};
// Reads the section; absent values give 0, the empty name and `crDefaultBkColor`.
MdiClientSettings ReadMdiClientSettings(quint32 crDefaultBkColor);
// Writes "DisplayMode", "BkColor", "FileName", "OriginX", "OriginY".
bool WriteMdiClientSettings(const MdiClientSettings& settings);

} // namespace platform::registry

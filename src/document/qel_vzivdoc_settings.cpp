// The settings file QEL_VZIVINFO1.ini: the last setup and output style, read by every new
// document and rewritten whole.
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/replacefile.h"
#include "platform/core/text.h"
#include "record/filebytes.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kDocInfo = "DocInfo";

// The file's bytes; nothing when it cannot be opened or is no regular file.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::string bytes;
    if (platform::files::ReadRegularFile(path, bytes) != platform::files::ReadOutcome::Ok)
        return std::nullopt;
    return bytes;
}

bool Interactive() {
    const auto& ui = docui::ShellHooks();
    return !ui.interactive || ui.interactive();
}
} // namespace

std::string CQEL_VZIVDoc::SettingsPath() {
    std::string dir = platform::paths::ProgramDir();
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + "QEL_VZIVINFO1.ini";
}

bool CQEL_VZIVDoc::SaveSettings() {
    const std::string path = SettingsPath();
    // The new file is built whole in memory, section by section as the owners write it, and
    // then replaces the old file in one step: a failure at any point leaves the old file whole.
    const std::string draftPath = path + ".new";
    std::string bytes;
    {
        platform::ProfileDraftScope draft(draftPath);
        auto writeInt = [&](const char* key, int value) {
            return platform::WritePrivateProfileString(kDocInfo, key, platform::text::Format("%d", value),
                                                       draftPath);
        };
        if (!(writeInt("SpeedJiazai", m_nSpeedJiazai) && writeInt("SpeedBuzai", m_nSpeedBuzai) &&
              writeInt("Scale", m_nScale) && writeInt("BeginPointType", m_nBeginPointType)))
            return false;
        m_InitSetDlg.SaveToIni(draftPath);
        m_InitSetDlg.m_InitSetAdd.SaveToIni(draftPath);
        m_DataSetDlg.SaveToIni(draftPath);
        m_SensorSetDlg.m_SensorSet.SaveToIni(draftPath);
        if (const auto& print = docui::PrintHooks(); print.saveSections)
            print.saveSections(*this, draftPath);
        bytes = draft.Bytes();
    }
    // Something other than a file under the name (a FIFO, a folder) is left alone.
    if (platform::files::IsNonRegular(path))
        return false;
    // The same settings again: the old file stays as it is.
    if (const std::optional<std::string> old = ReadWholeFile(path); old && *old == bytes)
        return true;
    return WriteFileReplacing(path, bytes);
}

void CQEL_VZIVDoc::LoadSettings() {
    const auto& print = docui::PrintHooks();
    if (Interactive() && print.resetStyle)
        print.resetStyle();
    const std::string path = SettingsPath();
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes && !QFileInfo::exists(QString::fromStdString(path))) {
        SaveSettings();
        return;
    }
    // Read once; every key is then looked up in memory.
    platform::ProfileDraftScope file(path, bytes ? std::move(*bytes) : std::string());
    m_nSpeedJiazai = platform::GetPrivateProfileInt(kDocInfo, "SpeedJiazai", 0, path);
    m_nSpeedBuzai = platform::GetPrivateProfileInt(kDocInfo, "SpeedBuzai", 0, path);
    m_nScale = platform::GetPrivateProfileInt(kDocInfo, "Scale", 0, path);
    m_nBeginPointType = platform::GetPrivateProfileInt(kDocInfo, "BeginPointType", 0, path);
    m_InitSetDlg.LoadFromIni(path, g_strExpPileCompression);
    m_InitSetDlg.m_InitSetAdd.LoadFromIni(path);
    m_DataSetDlg.LoadFromIni(path);
    m_SensorSetDlg.m_SensorSet.LoadFromIni(path);
    if (print.loadSections)
        print.loadSections(*this, path);
    if (print.adjustTitles)
        print.adjustTitles(*this);
}

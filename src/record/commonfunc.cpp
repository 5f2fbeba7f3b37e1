#include "record/commonfunc.h"

#include "platform/core/messagebox.h"
#include "platform/core/oledate.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

std::vector<std::string> CCommonFunc::ReadTextLines(const std::string& path, bool* pRead) {
    std::vector<std::string> lines;
    std::error_code error;
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, error))
        in.open(path, std::ios::binary);
    if (pRead)
        *pRead = in.is_open();
    if (!in.is_open())
        return lines;
    // A list written on this system names its files in UTF-8 (an editor may begin it with a
    // byte-order mark); one written on a Chinese Windows system in GBK. The whole file decides:
    // a short GBK line may happen to be valid UTF-8 ("桩"), a GBK list as a whole hardly ever is.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    if (bom)
        text.erase(0, 3);
    const bool utf8 = bom || platform::text::IsUtf8(text);
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(utf8 ? line : platform::text::GbkToUtf8(line));
    }
    return lines;
}

int CCommonFunc::CreateDirectories(const std::string& rawPath) {
    // Paths built in the Windows form ("C:\\pic\\x", "Pile\\P1") go through the program's path
    // mapping first: separators become "/" and a drive path lands in its private temporary folder.
    const std::string path = platform::paths::FromWindowsPath(rawPath);
    std::size_t pos = 0;
    while (true) {
        const std::size_t next = path.find('/', pos);
        const std::string partial = next == std::string::npos ? path : path.substr(0, next + 1);
        pos = next == std::string::npos ? path.size() : next + 1;
        if (!partial.empty()) {
            const QString level = QString::fromStdString(partial);
            if (!QFileInfo(level).isDir() && !QDir().mkdir(level) && !QFileInfo(level).isDir()) {
                platform::ShowMessageBox(platform::text::Format("创建目录【%s】失败！", partial.c_str()), "",
                                         platform::MB_OK);
                return 0;
            }
        }
        if (next == std::string::npos)
            return 1;
    }
}

CCommonFunc::ProjectNameReader& CCommonFunc::Reader() {
    static ProjectNameReader reader;
    return reader;
}

void CCommonFunc::SetProjectNameReader(ProjectNameReader reader) {
    Reader() = std::move(reader);
}

std::vector<ProNameClassify> CCommonFunc::GroupFilesByProject(const std::vector<std::string>& paths) const {
    std::vector<ProNameClassify> result;
    for (const auto& path : paths) {
        ProNameClassify entry;
        entry.strFilePath = path;
        entry.strProjectName = Reader() ? Reader()(path) : std::string();
        if (result.empty()) {
            entry.nGroup = 1;
            result.push_back(entry);
            continue;
        }
        auto same = std::find_if(result.begin(), result.end(), [&](const ProNameClassify& e) {
            return e.strProjectName == entry.strProjectName;
        });
        if (same != result.end()) {
            entry.nGroup = same->nGroup;
            result.insert(same, entry);
        } else {
            entry.nGroup = result.back().nGroup + 1;
            result.push_back(entry);
        }
    }
    return result;
}

std::string CCommonFunc::GetFileModifyTime(const std::string& path) {
    // The name's bytes as they are (a file name need not be UTF-8).
    struct stat st {};
    if (::stat(platform::paths::OnDiskPath(path).c_str(), &st) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(st.st_mtime).toString("yyyy-MM-dd HH:mm:ss").toStdString();
}

std::string CCommonFunc::GetExeDirectory() {
    return platform::paths::ProgramDir();
}

std::string CCommonFunc::GetTimeStamp() {
    return platform::OleDateTime::GetCurrentTime().Format("%Y%m%d%H%M%S");
}

#include "document/projectname.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/paths.h"

#include <QString>
#include <sys/stat.h>
#include <unistd.h>

namespace docfile {

std::string ReadProjectName(const std::string& path) {
    struct QuickRead {
        bool old = CFileORG::s_bQuickRead;
        QuickRead() { CFileORG::s_bQuickRead = true; }
        ~QuickRead() { CFileORG::s_bQuickRead = old; }
    } quick;
    // A missing or unreadable file, or anything but a regular file, has no project name; the
    // open that follows tells the user so, once. The name's bytes are those on the disk (a file
    // name need not be UTF-8).
    const std::string onDisk = platform::paths::OnDiskPath(path);
    struct stat st {};
    if (::stat(onDisk.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(onDisk.c_str(), R_OK) != 0)
        return {};
    CQEL_VZIVDoc doc;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    const std::string suffix = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const bool documentFile =
        QString::fromStdString(suffix).compare(QStringLiteral("qel"), Qt::CaseInsensitive) == 0;
    doc.m_FileORG.ParseORG(onDisk, &doc, documentFile); // as the document opens it; the result is not used
    return doc.m_InitSetDlg.m_strProjectName;
}

} // namespace docfile

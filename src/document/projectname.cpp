#include "document/projectname.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"

#include <QFileInfo>

namespace docfile {

std::string ReadProjectName(const std::string& path) {
    struct QuickRead {
        bool old = CFileORG::s_bQuickRead;
        QuickRead() { CFileORG::s_bQuickRead = true; }
        ~QuickRead() { CFileORG::s_bQuickRead = old; }
    } quick;
    const QFileInfo info(QString::fromStdString(path));
    // A missing or unreadable file, or a folder, has no project name; the open that follows
    // tells the user so, once.
    if (!info.isFile() || !info.isReadable())
        return {};
    CQEL_VZIVDoc doc;
    const bool documentFile = info.suffix().compare(QStringLiteral("qel"), Qt::CaseInsensitive) == 0;
    doc.m_FileORG.ParseORG(path, &doc, documentFile); // as the document opens it; the result is not used
    return doc.m_InitSetDlg.m_strProjectName;
}

} // namespace docfile

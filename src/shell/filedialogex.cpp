#include "shell/filedialogex.h"

#include "platform/ui/messagebox.h"

#include <QScreen>

namespace {
// "QEL Program(*.QEL;*.ORG)|*.QEL;*.ORG||" -> "QEL Program(*.QEL;*.ORG)"
QStringList filtersOf(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    }
    return out;
}
} // namespace

CFileDialogEx::CFileDialogEx(bool bOpen, const QString& strDefExt, const QString& strFileName,
                             const QString& strFilter, QWidget* pParentWnd)
    : QFileDialog(pParentWnd), m_strDefExt(strDefExt), m_strFileName(strFileName), m_strFilter(strFilter) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!strDefExt.isEmpty())
        setDefaultSuffix(strDefExt);
    if (!strFileName.isEmpty())
        selectFile(strFileName);
    if (const QStringList f = filtersOf(strFilter); !f.isEmpty())
        setNameFilters(f);
}

int CFileDialogEx::DoModal() {
    if (platform::ScriptedAnswers::Enabled()) {
        // Tests answer with a queued path (or Cancel); what the dialog proposed is recorded.
        const auto answer = platform::ScriptedAnswers::Take();
        platform::ScriptedAnswers::Shown shown;
        shown.isDialog = true;
        shown.text = m_strFileName;
        shown.caption = m_strFilter;
        shown.defExt = m_strDefExt;
        shown.folder = m_strFolder;
        if (!answer.present || !answer.isPath) {
            platform::ScriptedAnswers::Error(QStringLiteral("file dialog without a scripted path"));
            shown.answer = 2;
            platform::ScriptedAnswers::Record(shown);
            return 2;
        }
        m_strScriptedPath = answer.path;
        shown.path = answer.path;
        shown.answer = answer.path.isEmpty() ? 2 : 1;
        platform::ScriptedAnswers::Record(shown);
        return shown.answer;
    }
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CFileDialogEx::SetFolder(const QString& strFolder) {
    m_strFolder = strFolder;
    setDirectory(strFolder);
}

QString CFileDialogEx::GetPathName() const {
    if (!m_strScriptedPath.isEmpty())
        return m_strScriptedPath;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

QPoint CFileDialogEx::Placement(int screenWidth, const QSize& size) {
    return {(screenWidth - size.width()) / 2, 25};
}

void CFileDialogEx::showEvent(QShowEvent* e) {
    QFileDialog::showEvent(e);
    OnInitDone();
}

void CFileDialogEx::OnInitDone() {
    m_rcParent = rect();
    int screenWidth = 1024;
    if (QScreen* s = screen())
        screenWidth = s->geometry().width();
    move(Placement(screenWidth, m_rcParent.size())); // centred by the client width
}

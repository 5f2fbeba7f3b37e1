#include "shell/filedialogex.h"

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
    : QFileDialog(pParentWnd) {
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
    return exec() == QDialog::Accepted ? 1 : 2;
}

QString CFileDialogEx::GetPathName() const {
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

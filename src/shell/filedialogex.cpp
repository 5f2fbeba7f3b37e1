/*
 * A file dialog that starts in the folder used last and takes its answer from the user or, in
 * scripted runs, from a queue. The constructor settles mode, folder, proposed name and filters;
 * DoModal then returns 1 for a chosen path or 2 for cancel, and GetPathName gives the path. The
 * last folder is one static string shared by the dialogs, updated after an accepted choice.
 * Showing the dialog also sizes its columns and places it on the screen.
 */
#include "shell/filedialogex.h"

#include "platform/core/paths.h"
#include "platform/ui/messagebox.h"
#include "shell/qel_vzivapp.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QTreeView>
#include <algorithm>
#include <string>
#include <sys/stat.h>

namespace {
// "QEL Program(*.QEL;*.ORG)|*.QEL;*.ORG||" -> "QEL Program(*.QEL;*.ORG)"
QStringList filtersOf(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split('|');
    // Texts and patterns alternate, so the parts are taken in pairs. The closing "||" leaves empty
    // parts, and the first empty text ends the list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        // Qt reads the patterns from the last parentheses, separated by spaces: "*.QEL;*.ORG" is
        // appended as " (*.QEL *.ORG)".
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    }
    return out;
}
// The file list of a Chinese interface: the type and the modification time of each file in
// Chinese ("QEL 文件", "2026/12/16 4:05"), not in the words and order of the system's locale.
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Columns 2 and 3 of QFileSystemModel are type and modification time. Other columns, other
        // roles such as icons, and a different source model keep the standard data.
        if (role != Qt::DisplayRole || !files || (index.column() != 2 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        // The index belongs to the proxy; the file model accepts only its own indexes.
        const QModelIndex source = mapToSource(index);
        if (index.column() == 3)
            return files->lastModified(source).toString(QStringLiteral("yyyy/M/d H:mm"));
        const QFileInfo info = files->fileInfo(source);
        if (info.isDir())
            return QStringLiteral("文件夹");
        const QString suffix = info.suffix().toUpper();
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
    }
};
} // namespace

CFileDialogEx::CFileDialogEx(bool bOpen, const QString& strDefExt, const QString& strFileName,
                             const QString& strFilter, QWidget* pParentWnd)
    : QFileDialog(pParentWnd), m_strDefExt(strDefExt), m_strFileName(strFileName), m_strFilter(strFilter) {
    // The proxy model and the child widgets looked up by name below exist only in Qt's own dialog,
    // not in a native one.
    setOption(QFileDialog::DontUseNativeDialog);
    if (theApp.m_nLanguage == 0)
        setProxyModel(new ChineseFileColumns(this));
    setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(bOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!strDefExt.isEmpty())
        setDefaultSuffix(strDefExt);
    // A proposed name with a folder ("folder/name", or "folder/" for none) opens in that folder.
    if (const qsizetype slash = strFileName.lastIndexOf(QLatin1Char('/')); slash >= 0) {
        // "/a.QEL" would leave an empty folder, so the root is named explicitly; "data/a.QEL"
        // gives folder "data" and name "a.QEL".
        SetFolder(slash == 0 ? QStringLiteral("/") : strFileName.left(slash));
        m_strFileName = strFileName.mid(slash + 1);
    }
    // The remembered folder counts only when the proposed name brought none.
    if (m_strFolder.isEmpty() && !LastFolder().isEmpty())
        SetFolder(LastFolder());
    if (!m_strFileName.isEmpty())
        selectFile(m_strFileName);
    // The list shows each type's own text ("QEL Program(*.QEL;*.ORG)"): the patterns the dialog
    // matches with are not repeated after it.
    setOption(QFileDialog::HideNameFilterDetails);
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
        if (const auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                shown.filters << types->itemText(i);
        // A missing answer, or one that is not a path, is logged as an error and ends as a cancel,
        // so a scripted run never waits for a user.
        if (!answer.present || !answer.isPath) {
            platform::ScriptedAnswers::Error(QStringLiteral("file dialog without a scripted path"));
            shown.answer = 2;
            platform::ScriptedAnswers::Record(shown);
            return 2;
        }
        m_strScriptedPath = answer.path;
        shown.path = answer.path;
        // An empty queued path stands for Cancel.
        shown.answer = answer.path.isEmpty() ? 2 : 1;
        platform::ScriptedAnswers::Record(shown);
        if (shown.answer == 1)
            RememberFolder(GetPathName());
        return shown.answer;
    }
    if (exec() != QDialog::Accepted)
        return 2;
    RememberFolder(GetPathName());
    return 1;
}

QString CFileDialogEx::LastFolder() {
    return LastFolderSlot();
}

// Returned by reference so that RememberFolder can write the same string LastFolder reads.
QString& CFileDialogEx::LastFolderSlot() {
    static QString folder;
    return folder;
}

void CFileDialogEx::RememberFolder(const QString& strPath) {
    if (strPath.isEmpty())
        return;
    const QString folder = QFileInfo(strPath).absolutePath();
    // A folder that does not exist is not remembered, so the earlier one stays.
    if (QFileInfo(folder).isDir())
        LastFolderSlot() = folder;
}

void CFileDialogEx::SetFolder(const QString& strFolder) {
    m_strFolder = strFolder;
    setDirectory(strFolder);
}

// The scripted path goes first, then the name accept() kept, then Qt's selection. Both stored
// paths are empty after an ordinary choice.
QString CFileDialogEx::GetPathName() const {
    if (!m_strScriptedPath.isEmpty())
        return m_strScriptedPath;
    if (!m_strTypedPath.isEmpty())
        return m_strTypedPath;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

// Centres horizontally at a fixed height: a width of 760 on a 1024 screen gives x = (1024 - 760) /
// 2 = 132.
QPoint CFileDialogEx::Placement(int screenWidth, const QSize& size) {
    return {(screenWidth - size.width()) / 2, 25};
}

void CFileDialogEx::accept() {
    // Drops a path kept by an earlier acceptance, which GetPathName would otherwise prefer to the
    // new selection.
    m_strTypedPath.clear();
    if (acceptMode() == QFileDialog::AcceptOpen) {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && !QFileInfo::exists(files.front())) {
            const std::string shown = files.front().toStdString();
            const std::string onDisk = platform::paths::OnDiskPath(shown);
            struct stat st {};
            // A single name that does not exist as shown is still accepted if OnDiskPath gives a
            // different name that is a regular file. QDialog::accept is called directly because
            // QFileDialog's own version would refuse the missing name.
            if (onDisk != shown && ::stat(onDisk.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                m_strTypedPath = files.front(); // the open finds it again from the name shown
                QDialog::accept();
                return;
            }
        }
    }
    QFileDialog::accept();
}

void CFileDialogEx::showEvent(QShowEvent* e) {
    QFileDialog::showEvent(e);
    OnInitDone();
}

void CFileDialogEx::OnInitDone() {
    // The list of files shows every column whole (name, size, type, date), in a dialog wide
    // enough for them.
    if (auto* files = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* head = files->header();
        for (int c = 1; c < head->count(); ++c)
            head->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        // Stretching the last section would compete with the name column, which is to take the
        // width the fitted columns leave.
        head->setStretchLastSection(false);
        head->setSectionResizeMode(0, QHeaderView::Stretch);
        // Only enlarges: 600 x 500 becomes 760 x 500.
        resize(std::max(width(), 760), std::max(height(), 440));
    }
    // Read after the resize, since the placement depends on the final width.
    m_rcParent = rect();
    int screenWidth = 1024;
    if (QScreen* s = screen())
        screenWidth = s->geometry().width();
    move(Placement(screenWidth, m_rcParent.size())); // centred by the client width
}

// Commands of the application that are not tied to one window: about box, new and open file,
// manual record, recover project, next document and the report exports.
#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/registry.h"
#include "platform/core/text.h"
#include "platform/ui/commandaction.h"
#include "platform/ui/menu.h"
#include "platform/ui/messagebox.h"
#include "shell/aboutdlg.h"
#include "shell/childframe.h"
#include "shell/filedialogex.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <algorithm>

CQEL_VZIVApp::ReportHooks& CQEL_VZIVApp::GetReportHooks() {
    static ReportHooks hooks;
    return hooks;
}

void CQEL_VZIVApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

void CQEL_VZIVApp::OnFileNew() {
    if (m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile(QString());
}

void CQEL_VZIVApp::OnFileOpen() {
    OpenFileFrom(QString());
}

void CQEL_VZIVApp::OpenFileFrom(const QString& strFolder) {
    if (!m_pDocTemplate)
        return;
    const QString path = GetReportHooks().chooseOpenFile ? GetReportHooks().chooseOpenFile() : [&] {
        // The document string's filter, then all files.
        QString filter = m_pDocTemplate->GetDocString(3);
        if (filter.isEmpty())
            filter = QStringLiteral("QEL Program(*.QEL;*.ORG)");
        filter += QStringLiteral("|*.QEL;*.ORG;*.qel;*.org|") +
                  (m_nLanguage == 1 ? QStringLiteral("All Files (*.*)|*.*||")
                                    : QStringLiteral("所有文件 (*.*)|*.*||"));
        CFileDialogEx dlg(true, {}, {}, filter, m_pMainWnd);
        if (!strFolder.isEmpty()) {
            dlg.SetFolder(strFolder);
        } else if (CFileDialogEx::LastFolder().isEmpty()) {
            // Before any file is chosen: the folder of the active test's file.
            if (const CQEL_VZIVDoc* doc = GetActiveDocument(); doc && !doc->m_strPathName.empty()) {
                const QString folder = QFileInfo(QString::fromStdString(doc->m_strPathName)).absolutePath();
                if (QFileInfo(folder).isDir())
                    dlg.SetFolder(folder);
            }
        }
        return dlg.DoModal() == IDOK ? dlg.GetPathName() : QString();
    }();
    if (path.isEmpty())
        return;
    // A file that is open already is not opened a second time (edits saved from one window
    // would overwrite those saved from the other): its window comes in front. A recovery opens
    // its file as a test to continue, whatever window shows it.
    if (m_nRecoverState == 0) {
        if (CQEL_VZIVDoc* open = DocumentOfFile(path)) {
            ActivateDocument(open);
            platform::registry::AddRecentFile(path.toStdString());
            return;
        }
    }
    if (m_pDocTemplate->OpenDocumentFile(path))
        platform::registry::AddRecentFile(path.toStdString());
}

void CQEL_VZIVApp::OnOpenRecentFile(unsigned nID) {
    const std::vector<std::string> files = platform::registry::GetRecentFiles();
    const std::size_t index = nID - kRecentFileFirst;
    if (!m_pDocTemplate || index >= files.size())
        return;
    const QString path = QString::fromStdString(files[index]);
    if (CQEL_VZIVDoc* open = DocumentOfFile(path)) {
        ActivateDocument(open);
        platform::registry::AddRecentFile(files[index]);
        return;
    }
    if (m_pDocTemplate->OpenDocumentFile(path))
        platform::registry::AddRecentFile(files[index]);
    else // moved, deleted or no longer readable: the document said why
        platform::registry::RemoveRecentFile(static_cast<int>(index));
}

namespace {
// "&1 /folder/name.qel"
QString RecentFileText(int n, const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(n).arg(shown);
}
} // namespace

void CQEL_VZIVApp::ShowRecentFiles(QMenu* popup) {
    // The entries' items are kept from one showing to the next while the list keeps its length:
    // their texts change in place.
    const auto itemOf = [popup](unsigned id) -> QAction* {
        for (QAction* a : popup->actions())
            if (!a->isSeparator() && !a->menu() && platform::ActionCommandId(a) == id)
                return a;
        return nullptr;
    };
    QAction* firstItem = itemOf(kRecentFileFirst);
    if (!firstItem)
        return;
    const QList<QAction*> items = popup->actions();
    const int position = int(items.indexOf(firstItem));
    QAction* separator =
        position + 1 < items.size() && items[position + 1]->isSeparator() ? items[position + 1] : nullptr;
    const std::vector<std::string> files = platform::registry::GetRecentFiles();
    const unsigned shown =
        unsigned(std::min<std::size_t>(files.size(), kRecentFileLast - kRecentFileFirst + 1));
    firstItem->setVisible(shown > 0);
    if (separator)
        separator->setVisible(shown > 0);
    platform::CMenu menu(popup);
    for (unsigned i = 0; i < shown; ++i) {
        const QString text = RecentFileText(int(i) + 1, QString::fromStdString(files[i]));
        if (QAction* item = itemOf(kRecentFileFirst + i))
            item->setText(text);
        else
            menu.InsertMenu(unsigned(position) + i, platform::mf::ByPosition, kRecentFileFirst + i, text);
    }
    for (unsigned id = kRecentFileFirst + std::max(shown, 1u); id <= kRecentFileLast; ++id)
        if (itemOf(id))
            menu.DeleteMenu(id, platform::mf::ByCommand);
}

CQEL_VZIVDoc* CQEL_VZIVApp::DocumentOfFile(const QString& path) const {
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty() || !m_pDocTemplate)
        return nullptr;
    const auto isFile = [&file](const QString& name) {
        return !name.isEmpty() && QFileInfo(name).canonicalFilePath() == file;
    };
    for (CQEL_VZIVDoc* doc : m_pDocTemplate->GetDocuments()) {
        if (isFile(QString::fromStdString(doc->GetPathName())))
            return doc;
        // The file the window shows: a Save of a test opened from an ORG file writes the QEL
        // file beside it, and the window then shows (and saves to) that file.
        if (const CChildFrame* frame = m_pDocTemplate->GetFrame(doc)) {
            const QString shown = frame->windowTitle();
            if (QFileInfo(shown).isAbsolute() && isFile(shown))
                return doc;
        }
    }
    return nullptr;
}

void CQEL_VZIVApp::ActivateDocument(CQEL_VZIVDoc* pDoc) {
    if (QWidget* view = m_pDocTemplate->GetView(pDoc))
        view->update();
    if (CChildFrame* frame = m_pDocTemplate->GetFrame(pDoc)) {
        if (m_pMainWnd && m_pMainWnd->GetMDIClient())
            m_pMainWnd->GetMDIClient()->setActiveSubWindow(frame);
        else
            frame->activateWindow();
    }
}

namespace {
bool HasFreeNode(const std::vector<DocAddrInfo>& nodes) {
    for (const DocAddrInfo& n : nodes)
        if (!n.m_pDoc)
            return true;
    return false;
}
} // namespace

void CQEL_VZIVApp::OnUpdateFileNew(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(g_bNetworked != 0 && HasFreeNode(m_NodeTable));
}

void CQEL_VZIVApp::OnManualRecord() {
    m_bManualRecord = 1;
    OnFileNew();
    // The switch serves this new document only: a wizard cancelled leaves the next File > New
    // a test on a data box.
    m_bManualRecord = 0;
}

void CQEL_VZIVApp::OnRecoverProject() {
    m_nRecoverState = 1;
    int addr = 0;
    auto& dialog = GetReportHooks().recoverNetDialog;
    CQEL_VZIVDoc* pDoc = nullptr;
    if (dialog && dialog(addr) && m_pDocTemplate) {
        const std::vector<CQEL_VZIVDoc*> before = m_pDocTemplate->GetDocuments();
        // The running tests' autosave files are what a recovery opens: the dialog starts there.
        OpenFileFrom(QString::fromStdString(CFileORG::AutosaveFolder()));
        for (CQEL_VZIVDoc* d : m_pDocTemplate->GetDocuments())
            if (std::find(before.begin(), before.end(), d) == before.end())
                pDoc = d;
    }
    if (pDoc && m_nRecoverState != 3) {
        pDoc->m_nNodeAddr = static_cast<uint8_t>(addr);
        for (DocAddrInfo& node : m_NodeTable)
            if (node.m_nAddr == addr) {
                node.m_pDoc = pDoc; // the node is no longer free
                pDoc->m_InitSetDlg.m_strDeviceId =
                    platform::text::Format("%08x", static_cast<unsigned>(node.m_nDeviceId));
                pDoc->m_InitSetDlg.m_strDeviceIp =
                    platform::text::Format("%02x", static_cast<unsigned>(addr));
            }
    }
    // The recovery applies to this command's file only: a later open is an ordinary one.
    m_nRecoverState = 0;
}

void CQEL_VZIVApp::OnUpdateRecoverProject(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(HasFreeNode(m_NodeTable));
}

CQEL_VZIVDoc* CQEL_VZIVApp::GetActiveDocument() const {
    if (!m_pDocTemplate)
        return nullptr;
    if (m_pMainWnd)
        if (auto* child = qobject_cast<CChildFrame*>(m_pMainWnd->MDIGetActive()))
            if (child->GetActiveDocument())
                return child->GetActiveDocument();
    const std::vector<CQEL_VZIVDoc*> docs = m_pDocTemplate->GetDocuments();
    return docs.empty() ? nullptr : docs.front();
}

void CQEL_VZIVApp::OnNextDocument() {
    if (!m_pDocTemplate)
        return;
    const std::vector<CQEL_VZIVDoc*> docs = m_pDocTemplate->GetDocuments();
    const CQEL_VZIVDoc* active = GetActiveDocument();
    if (docs.empty() || !active)
        return;
    size_t index = 0;
    for (size_t i = 0; i < docs.size(); ++i)
        if (docs[i]->m_nDocSerial == active->m_nDocSerial)
            index = i;
    ActivateDocument(docs[(index + 1) % docs.size()]);
}

void CQEL_VZIVApp::OnUpdateNextDocument(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pDocTemplate && m_pDocTemplate->GetDocuments().size() >= 2);
}

// Reached when no document answers for the command: an open document's own handler decides for
// it, so with documents open (and none answering yet) the command stays available.
void CQEL_VZIVApp::OnUpdateOutputSettings(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_NodeTable.empty() || (m_pDocTemplate && !m_pDocTemplate->GetDocuments().empty()));
}

void CQEL_VZIVApp::OnExportWord() {
    ExportReports(0);
}

void CQEL_VZIVApp::OnExportExcel() {
    ExportReports(1);
}

// Reached when no document answers (an open document's own handler decides for it): without a
// document there is no report to write, so the commands are greyed rather than doing nothing.
void CQEL_VZIVApp::OnUpdateExport(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pDocTemplate && !m_pDocTemplate->GetDocuments().empty());
}

void CQEL_VZIVApp::ExportReports(int nKind) {
    if (!m_pDocTemplate)
        return;
    const std::vector<CQEL_VZIVDoc*> docs = m_pDocTemplate->GetDocuments();
    if (docs.empty())
        return;
    const ReportHooks& hooks = GetReportHooks();
    const auto exportOne = [&](CQEL_VZIVDoc* pDoc) {
        if (!pDoc)
            return false;
        if (nKind == 0)
            return hooks.outputToWord ? hooks.outputToWord(*pDoc, std::string()) : false;
        return hooks.outputToExcel ? hooks.outputToExcel(*pDoc) : false;
    };
    CQEL_VZIVDoc* active = GetActiveDocument();
    if (docs.size() == 1) {
        exportOne(active);
        return;
    }
    bool allDone = true;
    const bool all = platform::MessageBox(m_pMainWnd, QStringLiteral("是否批量输出?"),
                                          QStringLiteral("批量输出"), MB_YESNO) == IDYES;
    // The reports tell where they are in the one message that ends the export.
    if (hooks.beginReportBatch)
        hooks.beginReportBatch();
    if (all) {
        for (CQEL_VZIVDoc* pDoc : docs)
            allDone = exportOne(pDoc) && allDone;
    } else {
        allDone = exportOne(active);
    }
    const std::vector<std::pair<std::string, bool>> reports =
        hooks.endReportBatch ? hooks.endReportBatch() : std::vector<std::pair<std::string, bool>>();
    const bool english = m_nLanguage == 1;
    QString where;
    bool unopened = false;
    for (const auto& [path, opened] : reports) {
        where += QLatin1Char('\n') + QString::fromStdString(path);
        unopened = unopened || !opened;
    }
    if (!where.isEmpty()) {
        where.prepend(english ? QStringLiteral("\nThe reports were saved as:")
                              : QStringLiteral("\n报告已保存为:"));
        if (unopened)
            where += english ? QStringLiteral("\nNo program could open them; open them from there.")
                             : QStringLiteral("\n没有能打开它的程序，请从该位置打开。");
    }
    // A failed export has shown its own message; the completion message would contradict it, but
    // the reports that were written and not opened are still told.
    if (allDone)
        platform::MessageBox(m_pMainWnd, QStringLiteral("报告导出完成!") + where, QStringLiteral("警告"),
                             MB_OK | MB_ICONEXCLAMATION);
    else if (unopened)
        platform::MessageBox(m_pMainWnd, where.mid(1),
                             english ? QStringLiteral("Warning") : QStringLiteral("警告"),
                             MB_OK | MB_ICONEXCLAMATION);
}

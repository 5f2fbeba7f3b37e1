// What the application gives the documents: frames, main window, screen keyboard, file dialogs,
// user level and the manual-record switch; and the framework's new, open and close commands.
#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/registry.h"
#include "shell/childframe.h"
#include "shell/filedialogex.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/mystatusbar.h"
#include "shell/qel_vzivapp.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QProcess>
#include <QTimer>
#include <map>
#include <memory>

namespace {
constexpr int kKeyboardWaitMs = 3000;

// The screen keyboards that saves started, by the handle the document keeps. Never destroyed: a
// keyboard still open when the program ends stays open, as a detached one would.
std::map<int64_t, std::unique_ptr<QProcess>>& Keyboards() {
    static auto* keyboards = new std::map<int64_t, std::unique_ptr<QProcess>>;
    return *keyboards;
}
int64_t& NextKeyboard() {
    static int64_t next = 0;
    return next;
}
} // namespace

void CQEL_VZIVApp::InstallDocumentHooks() {
    auto& tpl = CMultiDocTemplate::GetHooks();
    if (!tpl.newDocument)
        tpl.newDocument = [](CQEL_VZIVDoc& doc) { return doc.OnNewDocument(); };
    if (!tpl.openDocument)
        tpl.openDocument = [](CQEL_VZIVDoc& doc, const QString& path) {
            return doc.OnOpenDocument(path.toStdString());
        };
    if (!tpl.closeDocument)
        tpl.closeDocument = [](CQEL_VZIVDoc& doc) {
            const std::string pile = doc.m_InitSetDlg.m_strPileNo;
            if (!doc.OnCloseDocument())
                return false;
            // The sensor alarms of a closed test's pile leave the status bar, unless another open
            // test has that pile.
            CMainFrame* frame = theApp.GetMainFrame();
            if (!frame || !frame->m_wndStatusBar || !theApp.m_pDocTemplate)
                return true;
            for (CQEL_VZIVDoc* other : theApp.m_pDocTemplate->GetDocuments())
                if (other != &doc && other->m_InitSetDlg.m_strPileNo == pile)
                    return true;
            frame->m_wndStatusBar->RemovePileSensorTexts(QString::fromStdString(pile));
            return true;
        };
    if (!tpl.queryCloseDocument)
        tpl.queryCloseDocument = [](CQEL_VZIVDoc& doc) { return doc.QueryCloseDocument(); };
    if (!tpl.documentTarget)
        tpl.documentTarget = [](CQEL_VZIVDoc& doc) -> platform::CCmdTarget* { return &doc; };

    auto& ui = docui::ShellHooks();
    ui.setFrameText = [](CQEL_VZIVDoc& doc, const std::string& text) {
        if (theApp.m_pDocTemplate)
            if (CChildFrame* frame = theApp.m_pDocTemplate->GetFrame(&doc))
                frame->setWindowTitle(QString::fromStdString(text));
    };
    ui.fileSaved = [](const std::string& path) { platform::registry::AddRecentFile(path); };
    ui.hasView = [](const CQEL_VZIVDoc& doc) {
        return theApp.m_pDocTemplate && theApp.m_pDocTemplate->GetView(&doc) != nullptr;
    };
    ui.showView = [](CQEL_VZIVDoc& doc, bool show) {
        if (theApp.m_pDocTemplate)
            if (QWidget* view = theApp.m_pDocTemplate->GetView(&doc))
                view->setVisible(show);
    };
    ui.restoreMainWindow = [] {
        if (CMainFrame* frame = theApp.GetMainFrame()) {
            frame->showNormal();
            QTimer::singleShot(0, frame, [frame] { frame->showMaximized(); });
        }
    };
    ui.userLevel = [] { return theApp.m_nUserLevel; };
    ui.interactive = [] { return theApp.m_bInteractive != 0; };
    ui.softKeyboard = [] {
        const CMainFrame* frame = theApp.GetMainFrame();
        return frame && frame->m_bSoftKeyboard != 0;
    };
    ui.manualRecord = [] { return theApp.m_bManualRecord != 0; };
    ui.clearManualRecord = [] { theApp.m_bManualRecord = 0; };
    ui.startScreenKeyboard = []() -> int64_t {
        const QString program = CMainFrame::ScreenKeyboardProgram();
        if (program.isEmpty())
            return 0;
        QRect screen(0, 0, 1024, 768);
        if (QScreen* s = QGuiApplication::primaryScreen())
            screen = s->geometry();
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(CMainFrame::ScreenKeyboardArgs(
            program, CMainFrame::ScreenKeyboardRect(screen.width(), screen.height())));
        process->setStandardInputFile(QProcess::nullDevice());
        // The save goes on without waiting for the keyboard's window, only for its start.
        process->start();
        if (!process->waitForStarted(kKeyboardWaitMs))
            return 0;
        const int64_t handle = ++NextKeyboard();
        Keyboards()[handle] = std::move(process);
        return handle;
    };
    ui.closeScreenKeyboard = [](int64_t handle) {
        auto it = Keyboards().find(handle);
        if (it == Keyboards().end())
            return;
        // Through the keyboard's own process: one that has ended already is not signalled, so no
        // other process that has come to hold its id meanwhile is.
        QProcess& process = *it->second;
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(kKeyboardWaitMs)) {
                process.kill();
                process.waitForFinished(kKeyboardWaitMs);
            }
        }
        Keyboards().erase(it);
    };
    ui.fileDialog = [](bool open, const std::string& defExt, const std::string& name,
                       const std::string& filter) -> std::optional<std::string> {
        CFileDialogEx dlg(open, QString::fromStdString(defExt), QString::fromStdString(name),
                          QString::fromStdString(filter));
        if (dlg.DoModal() != 1)
            return std::nullopt;
        return dlg.GetPathName().toStdString();
    };
    ui.firstDocument = []() -> CQEL_VZIVDoc* {
        if (!theApp.m_pDocTemplate)
            return nullptr;
        const auto docs = theApp.m_pDocTemplate->GetDocuments();
        return docs.empty() ? nullptr : docs.front();
    };
}

void CQEL_VZIVApp::OnFileClose() {
    if (!m_pDocTemplate)
        return;
    if (CQEL_VZIVDoc* doc = m_pDocTemplate->GetActiveDocument())
        m_pDocTemplate->CloseDocument(doc);
}

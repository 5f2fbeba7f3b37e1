#include "shell/qel_vzivapp.h"
#include "shell/printsethooks.h"
#include "shell/touchinput.h"

#include "document/labelstrings.h"
#include "document/projectname.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/ui/command.h"
#include "platform/ui/commandframe.h"
#include "record/mathoperation.h"
#include "record/xmldoc.h"
#include "shell/childframe.h"
#include "shell/langfile.h"
#include "shell/logindlg.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/mymbox.h"
#include "shell/passwordmodify.h"
#include "shell/qelcommandline.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

CQEL_VZIVApp theApp;

std::recursive_mutex* g_csNodeIO = nullptr;
std::recursive_mutex* g_csGprs = nullptr;
std::atomic<uint8_t> g_bNetworked{0};
std::atomic<uint8_t> g_bGprsOn{0};
const std::string g_strUntitled = "\\无标题";

namespace {
constexpr unsigned IDR_DOC_ZH = 129;
constexpr unsigned IDR_DOC_EN = 200;

// ---- Crash log ----
char g_szCrashLog[4096] = {};

void writeAll(int fd, const char* text) {
    std::size_t len = std::strlen(text);
    while (len > 0) {
        const ssize_t n = ::write(fd, text, len);
        if (n <= 0)
            return;
        text += n;
        len -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: open, write and close only.
void writeCrashLog(const char* what, int sig) {
    if (!g_szCrashLog[0])
        return;
    const int fd = ::open(g_szCrashLog, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    char num[16];
    int n = 0;
    char digits[16];
    unsigned v = static_cast<unsigned>(sig < 0 ? 0 : sig);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 15);
    for (int i = 0; i < n; ++i)
        num[i] = digits[n - 1 - i];
    num[n] = '\0';
    writeAll(fd, "qel_vziv ended by a fault: ");
    writeAll(fd, what);
    if (sig > 0) {
        writeAll(fd, " (signal ");
        writeAll(fd, num);
        writeAll(fd, ")");
    }
    writeAll(fd, "\n");
    ::close(fd);
}

extern "C" void UnhandledExceptionFilterProc(int sig) {
    writeCrashLog(sig == SIGSEGV   ? "invalid memory access"
                  : sig == SIGFPE  ? "arithmetic fault"
                  : sig == SIGILL  ? "illegal instruction"
                  : sig == SIGBUS  ? "bus error"
                  : sig == SIGABRT ? "abort"
                                   : "fatal signal",
                  sig);
    // The default action ends the process (SA_RESETHAND restored it).
    ::raise(sig);
}
} // namespace

void InstallUnhandledExceptionFilter(const std::string& logPath) {
    std::strncpy(g_szCrashLog, logPath.c_str(), sizeof(g_szCrashLog) - 1);
    struct sigaction sa {};
    sa.sa_handler = UnhandledExceptionFilterProc;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &sa, nullptr);
    std::set_terminate([] {
        writeCrashLog("unhandled exception", 0);
        std::signal(SIGABRT, SIG_DFL);
        std::abort();
    });
}

BEGIN_COMMAND_MAP(CQEL_VZIVApp, platform::CCmdTarget)
ON_COMMAND(32916, &CQEL_VZIVApp::OnSwitchUser)
ON_COMMAND(32868, &CQEL_VZIVApp::OnPasswordModify)
ON_COMMAND(57602, &CQEL_VZIVApp::OnFileClose)
ON_UPDATE_COMMAND_UI(32855, &CQEL_VZIVApp::OnUpdateNeedsOperator)
ON_UPDATE_COMMAND_UI(32868, &CQEL_VZIVApp::OnUpdateNeedsOperator)
ON_UPDATE_COMMAND_UI(32887, &CQEL_VZIVApp::OnUpdateNeedsOperator)
ON_COMMAND(57664, &CQEL_VZIVApp::OnAppAbout)
ON_COMMAND(57600, &CQEL_VZIVApp::OnFileNew)
ON_UPDATE_COMMAND_UI(57600, &CQEL_VZIVApp::OnUpdateFileNew)
ON_COMMAND(57601, &CQEL_VZIVApp::OnFileOpen)
ON_COMMAND(32821, &CQEL_VZIVApp::OnManualRecord)
ON_COMMAND_RANGE(kRecentFileFirst, kRecentFileLast, &CQEL_VZIVApp::OnOpenRecentFile)
ON_COMMAND(32867, &CQEL_VZIVApp::OnRecoverProject)
ON_UPDATE_COMMAND_UI(32867, &CQEL_VZIVApp::OnUpdateRecoverProject)
ON_COMMAND(32878, &CQEL_VZIVApp::OnNextDocument)
ON_UPDATE_COMMAND_UI(32878, &CQEL_VZIVApp::OnUpdateNextDocument)
ON_UPDATE_COMMAND_UI(57606, &CQEL_VZIVApp::OnUpdateOutputSettings)
ON_COMMAND(32830, &CQEL_VZIVApp::OnExportWord)
ON_UPDATE_COMMAND_UI(32830, &CQEL_VZIVApp::OnUpdateExport)
ON_COMMAND(32829, &CQEL_VZIVApp::OnExportExcel)
ON_UPDATE_COMMAND_UI(32829, &CQEL_VZIVApp::OnUpdateExport)
END_COMMAND_MAP()

CQEL_VZIVApp::CQEL_VZIVApp() {
    m_bWired = 0;
    m_bManualRecord = 0;
    m_nRecoverState = 0;
    m_nUserLevel = 0;
    m_bGprsSuspended = 0;
    std::memset(m_bAlarmBusy, 0, sizeof(m_bAlarmBusy));
    m_bQuickRead = 0;
    m_bInteractive = 1;
}

CQEL_VZIVApp::~CQEL_VZIVApp() {
    SaveRecordHistory();
}

CXmlDoc& CQEL_VZIVApp::RecordHistory() {
    if (!m_pRecordHistory) {
        m_pRecordHistory = std::make_unique<CXmlDoc>();
        m_pRecordHistory->CreateDocument();
        m_pRecordHistory->CreateRoot("ArrayOfRecord", "");
    }
    return *m_pRecordHistory;
}

void CQEL_VZIVApp::SaveRecordHistory() {
    if (m_bHistorySaved || m_strRecordFile.empty())
        return;
    CXmlDoc& history = RecordHistory();
    if (!history.HasRoot())
        return;
    m_bHistorySaved = true;
    history.Save(m_strRecordFile);
}

void CQEL_VZIVApp::ApplyLanguage() {
    SetInterfaceLanguage(m_nLanguage);
    labels::SetUiLanguageSource([] { return theApp.m_nLanguage; });
    // The framework's own texts (the file dialog's buttons, columns and places) follow the
    // interface language.
    static QTranslator* framework = nullptr;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (!framework)
            framework = new QTranslator(app);
        QCoreApplication::removeTranslator(framework);
        if (m_nLanguage == 0 && framework->load(QStringLiteral("qtbase_zh_CN"),
                                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(framework);
    }
}

bool CQEL_VZIVApp::InitInstance(const QStringList& args, const std::function<void()>& installIntoFrame,
                                std::function<void()> installForDocuments,
                                std::function<void()> installReports) {
    // 1-2. The record history: begun when a test first goes into it; the exit writes its entries
    // after those the file holds then.
    m_strRecordFile = CCommonFunc::GetExeDirectory() + "Record.xml";
    m_bHistorySaved = false;
    m_pRecordHistory.reset();
    CQEL_VZIVDoc::GetHooks().addHistory = [this](const std::vector<CHistoryEntry>& entries) {
        CXmlDoc& history = RecordHistory();
        for (const CHistoryEntry& e : entries) {
            history.AddElement("Record", "");
            for (const auto& [name, value] : e.m_SubElements)
                history.AddSubElement(name, value);
        }
    };
    if (!CQEL_VZIVDoc::GetHooks().fileModifyTime)
        CQEL_VZIVDoc::GetHooks().fileModifyTime = &CCommonFunc::GetFileModifyTime;
    // The file groups of the report mode take each file's project name from a temporary
    // document: opened by the template's open operation when there is one, else from its head.
    CCommonFunc::SetProjectNameReader([this](const std::string& path) {
        // While the report mode groups its list only the head of each file is read.
        if (m_bQuickRead)
            return docfile::ReadProjectName(path);
        if (const auto& open = CMultiDocTemplate::GetHooks().openDocument) {
            CQEL_VZIVDoc doc;
            open(doc, QString::fromStdString(path)); // its result is not used
            return doc.m_InitSetDlg.m_strProjectName;
        }
        return docfile::ReadProjectName(path);
    });

    InstallDocumentHooks();
    // 3. Language; everything after this picks its texts by it.
    mbox::InstallAsProgramBox();
    touch::InstallGridHooks();
    touch::InstallSetupHooks();
    InstallPrintSetHooks();
    InitLanguage();
    // 4. A fault on any thread leaves a short log before the process ends.
    InstallUnhandledExceptionFilter(platform::paths::ProgramDir() + "crash.log");

    platform::SetAppCmdTarget(this);
    // 8. The recent-file list shows in the File menus.
    // The open documents' windows show in the 窗口 menu.
    platform::CFrameWnd::SetPopupPreparer([](QMenu* popup) {
        CQEL_VZIVApp::ShowRecentFiles(popup);
        if (CMainFrame* frame = theApp.GetMainFrame())
            frame->ShowWindowList(popup);
    });
    // 9. The document template.
    auto* frame = new CMainFrame;
    m_template = std::make_unique<CMultiDocTemplate>(m_nLanguage == 1 ? IDR_DOC_EN : IDR_DOC_ZH, frame);
    m_pDocTemplate = m_template.get();
    // 12. The command line: a file to open or the report mode.
    CQELCommandLineInfo cmdInfo;
    cmdInfo.Parse(args);
    const bool reportMode = cmdInfo.IsReportMode();
    // 10. There is no login at start: the program starts at the administrator's level; the
    // switch-user command changes it.
    m_nUserLevel = 2;
    // 11. The main frame.
    if (!frame->OnCreate()) {
        delete frame;
        m_pDocTemplate = nullptr;
        m_template.reset();
        return false;
    }
    m_pMainWnd = frame;
    platform::CFrameWnd::SetMainFrame(frame);
    m_hGprsThread = nullptr;

    // 13. Report mode: the reports, "end" as the last line of the standard output, no window.
    if (reportMode) {
        m_bInteractive = 0;
        if (installReports)
            installReports();
        // A list file that is missing or cannot be read is not an empty list: the run says so
        // and ends as a failure (the folder is still made and shown as for an empty list).
        bool listRead = false;
        const std::vector<std::string> lines = CCommonFunc::ReadTextLines(cmdInfo.m_strListFile, &listRead);
        if (!listRead)
            std::fprintf(stderr, "list file cannot be read, nothing reported: %s\n",
                         cmdInfo.m_strListFile.c_str());
        const bool allDone =
            ExportReportFiles(cmdInfo.m_nReportMode == 7 ? 1 : 2, lines, cmdInfo.m_strOutputDir);
        std::fflush(stderr);
        std::fputs("end\n", stdout);
        std::fflush(stdout);
        m_nExitCode = allDone && listRead ? 0 : 1;
        return false;
    }
    // The parts that serve documents, before the first document opens; those that serve only
    // the documents' windows when it opens.
    if (installIntoFrame)
        installIntoFrame();
    if (installReports || installForDocuments)
        m_pDocTemplate->InstallBeforeFirstDocument(
            [reports = std::move(installReports), documents = std::move(installForDocuments)] {
                if (reports)
                    reports();
                if (documents)
                    documents();
            });
    // 14-15. A file named on the command line opens in its window as File > Open opens it; the
    // main window shows once the file has been read, just before the test's window goes into it
    // (a document window maximised in a hidden one would keep its own title bar over the view).
    // A file that cannot be opened leaves its message alone on the screen, then the main window
    // shows with no document. A file named relative to the folder the program was started in
    // opens by its full path, as the open dialog names it: the window's title and the test
    // history name the whole path.
    if (cmdInfo.m_nShellCommand == CQELCommandLineInfo::FileOpen) {
        const QString path = QFileInfo(cmdInfo.m_strFileName).absoluteFilePath();
        m_pDocTemplate->SetBeforeNextPlacing([frame] { frame->show(); });
        if (m_pDocTemplate->OpenDocumentFile(path))
            platform::registry::AddRecentFile(path.toStdString());
        m_pDocTemplate->SetBeforeNextPlacing(nullptr);
    }
    frame->show();
    // 16. The locks of the node network and the GPRS link.
    g_csNodeIO = new std::recursive_mutex;
    g_bNetworked = 0;
    g_csGprs = new std::recursive_mutex;
    g_bGprsOn = 0;
    return true;
}

int CQEL_VZIVApp::ExitInstance(int nExitCode) {
    if (m_pDocTemplate)
        m_pDocTemplate->CloseAllDocuments();
    m_pDocTemplate = nullptr;
    m_template.reset();
    if (m_pMainWnd) {
        if (platform::CFrameWnd::GetMainFrame() == m_pMainWnd)
            platform::CFrameWnd::SetMainFrame(nullptr);
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
    }
    delete g_csNodeIO;
    g_csNodeIO = nullptr;
    delete g_csGprs;
    g_csGprs = nullptr;
    platform::SetAppCmdTarget(nullptr);
    return nExitCode;
}

void CQEL_VZIVApp::OnSwitchUser() {
    CLoginDlg dlg(m_pMainWnd);
    dlg.m_bSwitchUser = 1;
    if (dlg.DoModal() == IDOK)
        BroadcastUserLevel();
}

void CQEL_VZIVApp::OnPasswordModify() {
    CPasswordModify dlg(m_pMainWnd);
    dlg.DoModal();
}

void CQEL_VZIVApp::OnUpdateNeedsOperator(platform::CCmdUI* pCmdUI) {
    if (m_nUserLevel < 1)
        pCmdUI->Enable(false);
}

void CQEL_VZIVApp::BroadcastUserLevel() {
    if (!m_pDocTemplate)
        return;
    const auto& hook = CMultiDocTemplate::GetHooks().userLevel;
    for (CQEL_VZIVDoc* doc : m_pDocTemplate->GetDocuments())
        if (hook)
            hook(m_pDocTemplate->GetView(doc), m_nUserLevel);
    if (m_pMainWnd)
        if (auto* child = qobject_cast<CChildFrame*>(m_pMainWnd->MDIGetActive()))
            child->ActivateFrame();
}

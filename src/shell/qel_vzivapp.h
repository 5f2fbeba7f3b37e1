#pragma once
// The application object: start-up, the state every part of the program reads (user level,
// interface language, interactive flag), the document template, the node table of the field
// network, the record history and the shut-down.
#include "platform/ui/command.h"
#include "record/commonfunc.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CGPRSComm;
class CMainFrame;
class CMultiDocTemplate;
class CQEL_VZIVDoc;
class CXmlDoc;
class QMenu;
class QThread;

// One entry of the node table: a data box found by networking and the document bound to it.
struct DocAddrInfo {
    int32_t m_nAddr = 0;
    int32_t m_nDeviceId = 0;
    int32_t m_nNodeType = 0;
    CQEL_VZIVDoc* m_pDoc = nullptr; // none for a free node
};

// The locks of the node network and of the GPRS packet exchange: created at the end of a normal
// start-up, deleted by ExitInstance.
extern std::recursive_mutex* g_csNodeIO;
extern std::recursive_mutex* g_csGprs;
extern std::atomic<uint8_t> g_bNetworked;
extern std::atomic<uint8_t> g_bGprsOn;
// Name of an untitled file.
extern const std::string g_strUntitled;

class CQEL_VZIVApp : public platform::CCmdTarget {
public:
    CQEL_VZIVApp();
    ~CQEL_VZIVApp() override;
    CQEL_VZIVApp(const CQEL_VZIVApp&) = delete;
    CQEL_VZIVApp& operator=(const CQEL_VZIVApp&) = delete;

    // Start-up with the program's arguments (without the program name). `installIntoFrame` runs
    // once the main frame exists, before a file named on the command line opens (not in the
    // report mode): the parts of the program that serve documents install themselves there.
    // `installForDocuments` runs when the first document opens (never in the report mode): the
    // parts that serve only documents' windows, which the window shown at start does not need.
    // `installReports` runs before the first document of either mode: in the report mode before
    // its first report, else when the first document opens, before `installForDocuments`.
    // True: the main frame is shown and the event loop should run; false: the process ends.
    bool InitInstance(const QStringList& args, const std::function<void()>& installIntoFrame = {},
                      std::function<void()> installForDocuments = {},
                      std::function<void()> installReports = {});
    // Shut-down after the event loop; returns the exit code.
    int ExitInstance(int nExitCode = 0);
    // Writes the record history (also run by the destructor).
    void SaveRecordHistory();

    // Language of the interface set by InitLanguage: passes it to the core and the label strings.
    void ApplyLanguage();
    bool IsEnglish() const { return m_nLanguage == 1; }
    CMainFrame* GetMainFrame() const { return m_pMainWnd; }

    // Commands of the application that the shell owns: switch user and password change.
    void OnSwitchUser();
    void OnPasswordModify();
    // Commands that need a logged-in operator (or the administrator) are disabled below level 1.
    void OnUpdateNeedsOperator(platform::CCmdUI* pCmdUI);
    // The framework's close command: the active document.
    void OnFileClose();
    // Gives the documents what they need of the shell (frames, dialogs, the application's state).
    static void InstallDocumentHooks();
    // Tells every view the new user level.
    void BroadcastUserLevel();

    // ---- Application commands, report export ----
    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    // The open command's file dialog, opened in `strFolder` when one is given; then the open
    // (a file open already brings its window in front).
    void OpenFileFrom(const QString& strFolder);
    // The open document of a file (the same file by any path), or null.
    CQEL_VZIVDoc* DocumentOfFile(const QString& path) const;
    // Brings a document's window in front.
    void ActivateDocument(CQEL_VZIVDoc* pDoc);
    // The recent-file list: an entry of the File menu opens its file (a file that does not open
    // leaves the list); the entries are shown in any pop-up that has the list's first item.
    static constexpr unsigned kRecentFileFirst = 57616, kRecentFileLast = 57631;
    void OnOpenRecentFile(unsigned nID);
    static void ShowRecentFiles(QMenu* popup);
    void OnUpdateFileNew(platform::CCmdUI* pCmdUI);
    void OnManualRecord();
    void OnRecoverProject();
    void OnUpdateRecoverProject(platform::CCmdUI* pCmdUI);
    void OnNextDocument();
    void OnUpdateNextDocument(platform::CCmdUI* pCmdUI);
    void OnUpdateOutputSettings(platform::CCmdUI* pCmdUI);
    void OnExportWord();
    void OnExportExcel();
    void OnUpdateExport(platform::CCmdUI* pCmdUI);
    // Exports the active document, or after a question every open document: kind 0 the
    // word-processor report, 1 the spreadsheet report.
    void ExportReports(int nKind);
    // The document of the active child frame (the first document when no frame is active).
    CQEL_VZIVDoc* GetActiveDocument() const;

    // ---- Command-line report mode ----
    // One word-processor report per listed file into the output folder. True when every
    // listed file got its report.
    bool ExportReportFiles(int nKind, const std::vector<std::string>& lines, const std::string& strOutputDir);
    // The run has nobody to answer: report mode on the offscreen platform.
    bool IsUnattended() const;
    // Exit status of a run that ends in InitInstance (report mode: 0 all reports written).
    int m_nExitCode = 0;

    // What the commands and the report mode reach in the libraries above the shell; installed
    // at start-up.
    struct ReportHooks {
        // Word-processor report of a document: into `path`, or left open when it is empty.
        std::function<bool(CQEL_VZIVDoc&, const std::string& path)> outputToWord;
        std::function<bool(CQEL_VZIVDoc&)> outputToExcel;
        // Several reports in one go: from the start to the end of the batch, the reports written
        // are noted instead of each telling where it is when nothing opens it; the end gives
        // their full paths, each with whether the desktop's program opened it.
        std::function<void()> beginReportBatch;
        std::function<std::vector<std::pair<std::string, bool>>()> endReportBatch;
        // The free-node dialog of recover project: true on OK with the chosen node address.
        std::function<bool(int& nAddr)> recoverNetDialog;
        // The file dialog of open file: the chosen path, empty when cancelled.
        std::function<QString()> chooseOpenFile;
        // Report mode: the output-settings dialog for the first file. It opens on the
        // observation-time, oil-pressure and jack columns passed in (the document's own); true
        // on OK with the chosen ones in their place.
        std::function<bool(CQEL_VZIVDoc&, int& nCheckTime, int& nCheckP, int (&jack)[8])> printSettings;
        // Report mode: builds the window-less view and curves of a document.
        std::function<void(CQEL_VZIVDoc&)> prepareReportView;
        std::function<void(CQEL_VZIVDoc&)> releaseReportView;
        // Report mode with a display: shows the output folder (default: the desktop's program).
        std::function<void(const std::string& folder)> openFolder;
    };
    static ReportHooks& GetReportHooks();

    CMultiDocTemplate* m_pDocTemplate = nullptr;
    std::vector<DocAddrInfo> m_NodeTable;
    uint8_t m_bAlarmBusy[10] = {};
    uint8_t m_bWired = 0;
    uint8_t m_bManualRecord = 0;
    int m_nRecoverState = 0;
    int m_nUserLevel = 0;
    int m_nLanguage = 0;
    int m_nInitLanguage = 0;
    uint8_t m_bInteractive = 1;
    uint8_t m_bGprsSuspended = 0;
    QThread* m_hGprsThread = nullptr;
    // The GPRS modem's port; the upload part of the program makes it at start.
    std::shared_ptr<CGPRSComm> m_GprsComm;

    // ---- Supervision-server exchange (the upload module defines these) ----
    // The status of a reply (bytes 18..20): 13 accepted, 1..12 the server's codes, 14 unknown.
    static int ParseGprsReply(const uint8_t* reply, int nLength);
    // One packet exchange under g_csGprs: write, wait for the 28-byte reply, up to three
    // attempts. 13 when no reply is wanted; -1 when no complete reply came.
    int SendGprsPacket(const uint8_t* packet, int nLength, bool bReply);
    // The packet due for a document: 0 none, 1 start, 2 newest row provisional, 3 completed
    // row, 4 end.
    int GetGprsPacketKind(const CQEL_VZIVDoc* pDoc) const;
    bool HasGprsLogToSend(const CQEL_VZIVDoc* pDoc) const;
    CCommonFunc m_CommonFunc;
    std::string m_strRecordFile;
    uint8_t m_bQuickRead = 0;

    DECLARE_COMMAND_MAP()

private:
    CMainFrame* m_pMainWnd = nullptr;
    std::unique_ptr<CMultiDocTemplate> m_template;
    // The entries this run adds to the test history, begun when a test is first added or when
    // the history is written at exit. The file is read only when it is written: the entries go
    // after those it holds then, so a long history is never kept in memory while the program
    // runs.
    CXmlDoc& RecordHistory();
    std::unique_ptr<CXmlDoc> m_pRecordHistory;
    bool m_bHistorySaved = false;
};

extern CQEL_VZIVApp theApp;

// Ends the process on an unhandled fault after writing a short crash log to `logPath`.
void InstallUnhandledExceptionFilter(const std::string& logPath);

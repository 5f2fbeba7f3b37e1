#pragma once
// The application object: start-up, the state every part of the program reads (user level,
// interface language, interactive flag), the document template, the node table of the field
// network, the record history and the shut-down.
#include "platform/ui/command.h"
#include "record/commonfunc.h"
#include "record/xmldoc.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMainFrame;
class CMultiDocTemplate;
class CQEL_VZIVDoc;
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

    // Start-up with the program's arguments (without the program name). True: the main frame is
    // shown and the event loop should run; false: the process ends.
    bool InitInstance(const QStringList& args);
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
    // The framework's new-file, open-file and close commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileClose();
    // Gives the documents what they need of the shell (frames, dialogs, the application's state).
    static void InstallDocumentHooks();
    // Tells every view the new user level.
    void BroadcastUserLevel();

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
    CCommonFunc m_CommonFunc;
    CXmlDoc m_XmlDoc;
    std::string m_strRecordFile;
    uint8_t m_bQuickRead = 0;

    DECLARE_COMMAND_MAP()

private:
    CMainFrame* m_pMainWnd = nullptr;
    std::unique_ptr<CMultiDocTemplate> m_template;
    bool m_bHistorySaved = false;
};

extern CQEL_VZIVApp theApp;

// Ends the process on an unhandled fault after writing a short crash log to `logPath`.
void InstallUnhandledExceptionFilter(const std::string& logPath);

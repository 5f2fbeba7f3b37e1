#pragma once
// The program's top-level window: a multiple-document frame with the toolbar, the status bar
// with the export progress bar, and the document-area background. It handles the commands that
// concern all documents, refuses to close while a test runs, restarts the program on request and
// shows sensor-status texts.
#include "platform/ui/commandmdi.h"
#include "platform/ui/toolbar.h"
#include "print/printsetdlg.h"
#include "shell/mdiclient.h"

#include <QAction>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class CMyStatusBar;
class QMenu;
class QMdiSubWindow;
class CMacProgressCtrl;
struct SensorMsg_Struct;

inline constexpr int WM_USER = 0x0400;
inline constexpr int WM_PROGRESS_STEP = WM_USER + 1000;
inline constexpr int WM_SENSOR_STATUS = WM_USER + 1025;
inline constexpr int WM_PRINTSET_APPLY = WM_USER + 1028;

class CMainFrame : public platform::CMDIFrameWnd {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Size, place and title of the frame before it is created.
    struct CreateStruct {
        QRect rect;
        QString title;
    };
    static CreateStruct PreCreateWindow();
    // Builds the bars, the language menu and the background; false on failure.
    bool OnCreate();

    int StartProgress(int nBudget);
    int StopProgress();
    int GetProgressPos() const;
    // WM_PROGRESS_STEP: the bar's position (0 while the bar is hidden).
    void OnProgressStep(int nPos);
    void ToggleMenuBar();
    void RefreshGraphs();
    // WM_SENSOR_STATUS: formats the status text, shows it and deletes the message.
    int OnSensorStatus(SensorMsg_Struct* pMsg, int nSensor);
    int OnPrintSetApply();
    void ShowScreenKeyboard();

    bool OnCommand(unsigned nID) override;
    QString GetMessageString(unsigned nID) const override;
    // Command targets that other parts of the program add to the frame (the networking commands);
    // they are tried after the frame's own handlers.
    void AddCommandTarget(platform::CCmdTarget* pTarget) { m_extraTargets.push_back(pTarget); }
    bool OnCmdMsg(unsigned nID, platform::CCmdUI* pCmdUI) override;
    bool HasCommandHandler(unsigned nID) const override;

    // Command handlers.
    void OnOutputSettings();
    void OnRestart();
    void OnFactoryReset();
    void OnUpdateFactoryReset(platform::CCmdUI* pCmdUI);
    void OnViewToolBar();
    void OnUpdateViewToolBar(platform::CCmdUI* pCmdUI);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(platform::CCmdUI* pCmdUI);
    void OnSoftKeyboard();
    void OnUpdateSoftKeyboard(platform::CCmdUI* pCmdUI);
    void OnScreenKeyboard() { ShowScreenKeyboard(); }
    void OnCoordMode1() { SetCoordMode(0); }
    void OnCoordMode2() { SetCoordMode(1); }
    void OnCoordMode3() { SetCoordMode(2); }
    void OnUpdateCoordMode1(platform::CCmdUI* p) { UpdateCoordMode(p, 0); }
    void OnUpdateCoordMode2(platform::CCmdUI* p) { UpdateCoordMode(p, 1); }
    void OnUpdateCoordMode3(platform::CCmdUI* p) { UpdateCoordMode(p, 2); }
    void OnTileWindows();
    void OnCascadeWindows();
    // The open documents' windows listed at the end of the 窗口 pop-up (commands
    // ID_WINDOW_FIRST_CHILD onward, in the order the windows were opened, the active one
    // checked); choosing one activates its window.
    static constexpr unsigned ID_WINDOW_FIRST_CHILD = 0xFF00;
    static constexpr unsigned ID_WINDOW_LAST_CHILD = 0xFF08;
    void ShowWindowList(QMenu* popup);
    void OnWindowChild(unsigned nID);
    void OnUpdateWindowChild(platform::CCmdUI* pCmdUI);
    void OnUpdateChartSwitch(platform::CCmdUI* pCmdUI);
    void OnUpdateLanguage(platform::CCmdUI* pCmdUI);
    void OnAppExit();
    void SwitchLanguage(unsigned nID);

    // The GPRS modem commands: open the modem's port (32920), resume the suspended upload
    // (32924), and put the resting picture into every document's GPRS lamp. The upload part of
    // the program installs what they do.
    struct GprsHooks {
        std::function<void(CMainFrame&)> port;
        std::function<void(CMainFrame&)> resume;
        std::function<void(CMainFrame&)> showIcon;
    };
    static GprsHooks& GetGprsHooks();
    void OnGprsPort();
    void OnGprsResume();
    void OnUpdateGprsResume(platform::CCmdUI* pCmdUI);
    void ShowGprsIcon();

    // The language pop-up of the frame menu (文件/语言).
    platform::CMenu GetLanguageMenu() const;

    // The on-screen keyboard program and its arguments for a window at x, y of w x h: the setting
    // "ScreenKeyboard" of section "Settings" of the program's key. Empty (no keyboard is started)
    // when it is not set.
    static QString ScreenKeyboardProgram();
    static QStringList ScreenKeyboardArgs(const QString& program, const QRect& rc);
    // Where the keyboard goes on a screen of W x H.
    static QRect ScreenKeyboardRect(int W, int H);

    uint8_t m_bSoftKeyboard = 0;
    uint8_t m_bPrintTwoGroups = 0;
    // The print and curve style of every view, grid, curve and export.
    CPrintSetDlg m_PrintSetDlg{this};
    std::atomic<uint8_t> m_bStopProgress{0};
    CMyStatusBar* m_wndStatusBar = nullptr;
    CMacProgressCtrl* m_wndProgress = nullptr;
    uint8_t m_bProgressCreated = 0;
    uint8_t m_bRestart = 0;
    platform::CToolBar* m_wndToolBar = nullptr;
    CMDIClient m_wndMDIClient;

    DECLARE_COMMAND_MAP()

protected:
    void closeEvent(QCloseEvent* event) override;
    void keepOpen(QCloseEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetCoordMode(int nMode);
    void UpdateCoordMode(platform::CCmdUI* pCmdUI, int nMode);
    void PlaceProgressBar();
    // The document windows in the order they were opened.
    QList<QMdiSubWindow*> DocumentWindows() const;

    struct ProgressRun;
    std::vector<std::shared_ptr<ProgressRun>> m_progressRuns;
    platform::CMenu m_frameMenu;
    // The menu's items that ToggleMenuBar took out of it while a job prints.
    QPointer<QWidget> m_hiddenMenuHolder;
    std::vector<QPointer<QAction>> m_hiddenMenuItems;
    std::vector<platform::CCmdTarget*> m_extraTargets;
};

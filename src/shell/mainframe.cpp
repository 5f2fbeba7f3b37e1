/*
 * Runs the program's main window: it builds the bars, the menu and the document area, carries out
 * the frame's commands and animates the export progress. The constructor only names, places and
 * titles the window; OnCreate has to run before the bars and the menu are used. OnCommand takes
 * the language items itself and passes other commands on, and OnCmdMsg tries the frame first and
 * then the extra targets. Work on documents goes through theApp.m_pDocTemplate and its hooks,
 * either of which may be unset. The progress threads post their steps to the UI thread, and the
 * destructor joins them.
 */
#include "shell/mainframe.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/ui/bitmapresource.h"
#include "platform/ui/commandaction.h"
#include "platform/ui/menu.h"
#include "platform/ui/shell.h"
#include "platform/ui/stringtable.h"
#include "shell/childframe.h"
#include "shell/encrypt.h"
#include "shell/langfile.h"
#include "shell/macprogressctrl.h"
#include "shell/multidoctemplate.h"
#include "shell/mymbox.h"
#include "shell/mystatusbar.h"
#include "shell/qel_vzivapp.h"
#include "shell/sensormsg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {
constexpr unsigned IDR_MAINFRAME = 128;
constexpr unsigned IDS_PROGRESS_PANE = 101;
constexpr unsigned IDS_IDLEMESSAGE = 57345;
constexpr unsigned ID_RECOVER_PROJECT = 32867;
constexpr unsigned ID_FILE_SAVE_AS = 32898;
constexpr unsigned ID_LANG_CURVE_COMMAND = 33047;
constexpr unsigned ID_LANG_LAST = 33082;

// The installation's factory accounts: FactoryAccounts.ini in the program folder, beside the
// executable or in the shared data folder of the installation.
std::string factoryAccountsFile() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    // The order is the priority: the first file that exists is used and the others are not read.
    // ProgramDir() is joined without a separator, so its result has to end in one. An empty result
    // tells OnFactoryReset that there is no file.
    const QStringList candidates = {
        QString::fromStdString(platform::paths::ProgramDir()) + "FactoryAccounts.ini",
        exeDir + "/FactoryAccounts.ini", exeDir + "/../share/qel_vziv/FactoryAccounts.ini"};
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return c.toStdString();
    return {};
}

// Null when no window is active or the active one is not a CChildFrame, so callers test the result
// before they use it.
CQEL_VZIVDoc* activeDocument(CMainFrame* frame) {
    auto* child = qobject_cast<CChildFrame*>(frame->MDIGetActive());
    return child ? child->GetActiveDocument() : nullptr;
}
} // namespace

// One animation of the progress bar: a thread that moves the bar one step about every 100 ms
// until the bar is stopped or full. Stopping wakes it at once.
struct CMainFrame::ProgressRun {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false; // under m
    int answered = 0;  // steps the UI thread has taken, under m
    // Set as the thread's last act. StartProgress joins only runs with this flag set, so that join
    // returns almost at once.
    std::atomic<bool> done{false};
    std::thread thread;

    // The flag changes under the mutex, so a thread that has just tested it and is about to sleep
    // cannot miss the wake-up. Stop only signals; joining the thread is left to StartProgress or
    // the destructor.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        cv.notify_all();
    }
};

// The language items 33033 to 33082 have only an update handler here, because OnCommand acts on a
// chosen language before this map is asked. A new command needs its ON_COMMAND entry, and an
// ON_UPDATE_COMMAND_UI entry too if its item is to be greyed or checked.
BEGIN_COMMAND_MAP(CMainFrame, platform::CCmdTarget)
ON_COMMAND(57606, &CMainFrame::OnOutputSettings)
ON_COMMAND(32905, &CMainFrame::OnRestart)
ON_COMMAND(32903, &CMainFrame::OnFactoryReset)
ON_UPDATE_COMMAND_UI(32903, &CMainFrame::OnUpdateFactoryReset)
ON_COMMAND(59392, &CMainFrame::OnViewToolBar)
ON_UPDATE_COMMAND_UI(59392, &CMainFrame::OnUpdateViewToolBar)
ON_COMMAND(59393, &CMainFrame::OnViewStatusBar)
ON_UPDATE_COMMAND_UI(59393, &CMainFrame::OnUpdateViewStatusBar)
ON_COMMAND(32929, &CMainFrame::OnSoftKeyboard)
ON_UPDATE_COMMAND_UI(32929, &CMainFrame::OnUpdateSoftKeyboard)
ON_COMMAND(32932, &CMainFrame::OnScreenKeyboard)
ON_COMMAND(32992, &CMainFrame::OnCoordMode1)
ON_UPDATE_COMMAND_UI(32992, &CMainFrame::OnUpdateCoordMode1)
ON_COMMAND(32994, &CMainFrame::OnCoordMode2)
ON_UPDATE_COMMAND_UI(32994, &CMainFrame::OnUpdateCoordMode2)
ON_COMMAND(33009, &CMainFrame::OnCoordMode3)
ON_UPDATE_COMMAND_UI(33009, &CMainFrame::OnUpdateCoordMode3)
ON_COMMAND(57651, &CMainFrame::OnTileWindows)
ON_COMMAND(57650, &CMainFrame::OnCascadeWindows)
ON_COMMAND_RANGE(CMainFrame::ID_WINDOW_FIRST_CHILD, CMainFrame::ID_WINDOW_LAST_CHILD,
                 &CMainFrame::OnWindowChild)
ON_UPDATE_COMMAND_UI_RANGE(CMainFrame::ID_WINDOW_FIRST_CHILD, CMainFrame::ID_WINDOW_LAST_CHILD,
                           &CMainFrame::OnUpdateWindowChild)
ON_UPDATE_COMMAND_UI(32881, &CMainFrame::OnUpdateChartSwitch)
ON_UPDATE_COMMAND_UI_RANGE(33033, 33082, &CMainFrame::OnUpdateLanguage)
ON_COMMAND(57665, &CMainFrame::OnAppExit)
ON_COMMAND(32920, &CMainFrame::OnGprsPort)
ON_COMMAND(32924, &CMainFrame::OnGprsResume)
ON_UPDATE_COMMAND_UI(32924, &CMainFrame::OnUpdateGprsResume)
END_COMMAND_MAP()

CMainFrame::GprsHooks& CMainFrame::GetGprsHooks() {
    // One set of hooks serves the whole program. It is built at the first call, so it can be
    // filled before a frame exists. A hook left empty makes its command do nothing.
    static GprsHooks hooks;
    return hooks;
}

void CMainFrame::OnGprsPort() {
    if (auto& port = GetGprsHooks().port)
        port(*this);
}

void CMainFrame::OnGprsResume() {
    if (auto& resume = GetGprsHooks().resume)
        resume(*this);
}

void CMainFrame::OnUpdateGprsResume(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(theApp.m_bGprsSuspended != 0);
}

void CMainFrame::ShowGprsIcon() {
    if (auto& show = GetGprsHooks().showIcon)
        show(*this);
}

CMainFrame::CMainFrame() {
    setObjectName(QStringLiteral("MainFrame"));
    const CreateStruct cs = PreCreateWindow();
    setGeometry(cs.rect);
    setWindowTitle(cs.title);
}

// Each thread holds a plain pointer to this frame, so all are joined before the members go. The
// join cannot deadlock although the UI thread is blocked in it: both waits in the thread also end
// on stop, so a step still queued need not be answered.
CMainFrame::~CMainFrame() {
    m_bStopProgress = 1;
    for (auto& run : m_progressRuns) {
        run->Stop();
        if (run->thread.joinable())
            run->thread.join();
    }
    m_wndMDIClient.OnDestroy();
}

CMainFrame::CreateStruct CMainFrame::PreCreateWindow() {
    return {QRect(211, 147, 635, 443), theApp.IsEnglish()
                                           ? QStringLiteral("Static load analysis software of QEL")
                                           : QStringLiteral("QEL静载分析软件")};
}

// Gives false as soon as the toolbar or the status bar cannot be built, with the later parts not
// yet made. The order matters: the progress bar needs the status bar's panes, and the language
// menu is a pop-up of the frame menu.
bool CMainFrame::OnCreate() {
    // Toolbar 128 with its normal, hot and disabled pictures.
    m_wndToolBar = new platform::CToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("ToolBar128"));
    m_wndToolBar->setMovable(true);
    if (!m_wndToolBar->LoadToolBar(IDR_MAINFRAME)) {
        qDebug("%s", theApp.IsEnglish() ? "Failed to create toolbar" : "未能创建工具栏");
        return false;
    }
    const std::pair<platform::CToolBar::ImageKind, unsigned> lists[] = {{platform::CToolBar::Normal, 148},
                                                                        {platform::CToolBar::Hot, 147},
                                                                        {platform::CToolBar::Disabled, 155}};
    for (const auto& [kind, id] : lists) {
        platform::CImageList images(32, 32);
        images.Add(QPixmap::fromImage(platform::MakeBitmapResource(id)), Qt::white);
        m_wndToolBar->SetImageList(kind, images);
    }
    m_wndToolBar->HideButton(ID_RECOVER_PROJECT);

    // Status bar: panes 0..3, the last one holding the progress bar.
    m_wndStatusBar = new CMyStatusBar(this);
    if (!m_wndStatusBar->SetIndicators({0, 0, 0, IDS_PROGRESS_PANE})) {
        qDebug("%s", theApp.IsEnglish() ? "Failed to create the status bar" : "未能创建状态栏");
        return false;
    }
    setStatusBar(m_wndStatusBar);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    // The frame menu and its language pop-up.
    m_frameMenu = platform::CMenu::LoadMenu(IDR_MAINFRAME, this);
    // The language pop-up is filled first, and its result decides whether the frame menu is
    // translated: the default item leaves the texts as loaded. Both steps work on m_frameMenu
    // before it becomes the default menu.
    if (BuildLanguageMenu(GetLanguageMenu()) != ID_LANG_DEFAULT_ITEM)
        TranslateMenu(m_frameMenu, IDR_MAINFRAME);
    SetDefaultMenu(m_frameMenu);
    LoadAccelTable(IDR_MAINFRAME);

    m_wndStatusBar->SetPaneInfo(0, true, 0);
    m_wndStatusBar->SetPaneInfo(1, false, 120);
    m_wndStatusBar->SetPaneInfo(2, false, 120);
    m_wndStatusBar->SetPaneInfo(3, false, 200);
    // The flag keeps a second call from making a second bar over the first.
    if (!m_bProgressCreated) {
        m_wndProgress = new CMacProgressCtrl(m_wndStatusBar);
        m_wndProgress->setObjectName(QStringLiteral("1"));
        m_wndProgress->SetColor(QColor(0, 0, 255));
        m_wndProgress->SetRange(0, 100);
        m_wndProgress->SetStep(1);
        m_wndProgress->show();
        m_bProgressCreated = 1;
        // The bar is a child of the status bar laid over pane 3, not a part of the pane, so it
        // does not follow the pane by itself. Watching the pane's moves and resizes keeps the two
        // together.
        if (QWidget* pane3 = m_wndStatusBar->findChild<QWidget*>(QStringLiteral("pane3")))
            pane3->installEventFilter(this);
        PlaceProgressBar();
    }

    // The document-area background: restored settings, else the program's picture stretched.
    m_wndMDIClient.SubclassWindow(GetMDIClient());
    // The file name is tested after SubclassWindow; only when it is empty does the built-in
    // picture come in.
    if (m_wndMDIClient.m_strFileName.isEmpty()) {
        m_wndMDIClient.SetDisplayMode(2);
        m_wndMDIClient.SetBitmapResource(1078);
    }
    connect(GetMDIClient(), &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* w) {
        if (auto* child = qobject_cast<CChildFrame*>(w))
            child->ActivateFrame();
    });

    // The program's icon, which every document window shows too.
    if (const QImage icon = platform::MakeBitmapResource(IDR_MAINFRAME); !icon.isNull()) {
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
        QGuiApplication::setWindowIcon(windowIcon());
    }

    // Centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        // availableGeometry leaves out task bars and docks. With 1920 by 1040 free pixels from the
        // origin, a frame of 635 by 443 gets its top left corner at (642, 298).
        QRect r = geometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    return true;
}

// Found by position: the first pop-up inside the first pop-up of the frame menu. Moving either in
// the menu resource would make the language code work on another menu.
platform::CMenu CMainFrame::GetLanguageMenu() const {
    return m_frameMenu.GetSubMenu(0).GetSubMenu(0);
}

void CMainFrame::PlaceProgressBar() {
    if (!m_wndProgress || !m_wndStatusBar)
        return;
    // The rectangle is in the status bar's coordinates, which suit the bar because it is a child
    // of it. Raising it keeps the pane from covering it.
    m_wndProgress->setGeometry(m_wndStatusBar->GetItemRect(3));
    m_wndProgress->raise();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        watched->objectName() == "pane3")
        PlaceProgressBar();
    // The event is passed on, not consumed, so the pane still handles its own move or resize.
    return platform::CMDIFrameWnd::eventFilter(watched, event);
}

// ---- Progress bar ----

int CMainFrame::StartProgress(int nBudget) {
    if (!m_wndProgress)
        return 0;
    m_wndProgress->SetPos(0);
    m_wndProgress->show();
    // Finished runs are joined and dropped here, since a std::thread destroyed while joinable ends
    // the program. Runs not yet done stay in the list, so the UI thread does not wait for them.
    m_progressRuns.erase(std::remove_if(m_progressRuns.begin(), m_progressRuns.end(),
                                        [](const std::shared_ptr<ProgressRun>& r) {
                                            if (!r->done)
                                                return false;
                                            if (r->thread.joinable())
                                                r->thread.join();
                                            return true;
                                        }),
                         m_progressRuns.end());
    // A hidden frame (the report mode) shows no bar: nothing to animate.
    if (!isVisible())
        return 0;
    auto run = std::make_shared<ProgressRun>();
    // An upper limit, not the usual length: a budget of 3 allows 3000 steps, about 300 seconds. On
    // a visible bar moved by this run alone, steps 0 to 99 set positions 0 to 99, and the next one
    // finds 99, which is over 98, and ends the run after some ten seconds. A budget of zero or
    // less ends it without a step.
    const long steps = static_cast<long>(nBudget) * 1000;
    run->thread = std::thread([run, this, steps] {
        using namespace std::chrono_literals;
        for (long i = 0; i < steps; ++i) {
            {
                std::unique_lock<std::mutex> lock(run->m);
                // The predicate keeps a spurious wake-up from shortening the pause. The result is
                // true only for a stop; a plain timeout gives false and the step goes on.
                if (run->cv.wait_for(lock, 100ms, [&] { return run->stop; }))
                    break;
            }
            // Shared, not a local variable, because a stopped thread may leave the loop while the
            // posted call is still queued. The call holds its own references to this flag and to
            // the run.
            auto finished = std::make_shared<std::atomic<bool>>(false);
            const int pos = static_cast<int>(i % 100);
            // Widgets may be used only in the UI thread, so the position is read and set there.
            // Should the frame be destroyed first, Qt drops the queued call.
            QMetaObject::invokeMethod(
                this,
                [this, run, finished, pos] {
                    if (GetProgressPos() > 98)
                        *finished = true;
                    else
                        OnProgressStep(pos);
                    {
                        std::lock_guard<std::mutex> lock(run->m);
                        ++run->answered;
                    }
                    run->cv.notify_all();
                },
                Qt::QueuedConnection);
            // The thread waits for its step to be taken before it posts another, so a busy UI
            // thread slows the bar instead of gathering a queue of steps. The decrement below uses
            // up the answer; without it the next wait would pass at once.
            std::unique_lock<std::mutex> lock(run->m);
            run->cv.wait(lock, [&] { return run->stop || run->answered > 0; });
            if (run->stop || *finished)
                break;
            --run->answered;
        }
        run->done = true;
    });
    m_progressRuns.push_back(run);
    return 0;
}

// Signals the runs without joining them, so the caller is not held up. A step already queued may
// still arrive afterwards; OnProgressStep then finds the bar hidden and sets it to 0.
int CMainFrame::StopProgress() {
    if (!m_wndProgress)
        return 0;
    for (auto& run : m_progressRuns)
        run->Stop();
    m_wndProgress->SetPos(0);
    m_wndProgress->SetColor(QColor(0, 0, 255));
    m_wndProgress->hide();
    return 0;
}

// Once the frame is closing this gives 100, above the limit of 98 the animation tests, so a run
// still going ends at its next step. Without a bar the position is 0.
int CMainFrame::GetProgressPos() const {
    if (m_bStopProgress)
        return 100;
    return m_wndProgress ? m_wndProgress->GetPos() : 0;
}

void CMainFrame::OnProgressStep(int nPos) {
    if (!m_wndProgress)
        return;
    m_wndProgress->SetPos(m_wndProgress->isHidden() ? 0 : nPos);
}

// ---- Close and restart ----

// The program stays: a restart that asked for this close is given up with it, so that a later
// exit only exits.
void CMainFrame::keepOpen(QCloseEvent* event) {
    event->ignore();
    if (m_bRestart) {
        m_bRestart = 0;
        platform::shell::CancelRestart();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Running tests are looked for before any document is asked to close, so a refusal here leaves
    // every document open.
    for (const DocAddrInfo& node : theApp.m_NodeTable) {
        if (node.m_pDoc && node.m_pDoc->m_bRunning == 1) {
            mbox::Warning(
                "有实验正在进行，请停止相关实验后再退出!",
                "There are experiments in progress, please stop the relevant experiments and then quit!",
                MB_ICONINFORMATION);
            keepOpen(event);
            return;
        }
    }
    // A restart starts the new instance only once this one has closed (at the end of the event
    // loop), so the two never share the settings, the ports or the history.
    if (theApp.m_pDocTemplate && !theApp.m_pDocTemplate->CloseAllDocuments()) {
        keepOpen(event);
        return;
    }
    if (m_bRestart)
        m_bRestart = 0; // the scheduled start runs when the program quits
    // Done only once nothing can refuse the close any more: from here on the animation counts as
    // full and the document area is given up.
    m_bStopProgress = 1;
    m_wndMDIClient.OnDestroy();
    event->accept();
}

void CMainFrame::OnRestart() {
    // Set before close(), because closeEvent runs inside that call and keepOpen reads the flag. If
    // the close is refused, the flag is cleared and the scheduled restart cancelled by the time
    // close() returns.
    m_bRestart = 1;
    platform::shell::ScheduleRestart();
    close();
}

void CMainFrame::OnAppExit() {
    close();
}

// ---- Settings commands ----

void CMainFrame::OnOutputSettings() {
    // The documents' column choices are mirrored in the applied style (the last document's
    // remain) and go back into every document after OK.
    const std::vector<CQEL_VZIVDoc*> docs =
        theApp.m_pDocTemplate ? theApp.m_pDocTemplate->GetDocuments() : std::vector<CQEL_VZIVDoc*>();
    // A reference, so the loop below writes straight into the settings the dialog works on.
    PrintInfo_Struct& applied = m_PrintSetDlg.m_PrintInfo;
    for (CQEL_VZIVDoc* doc : docs) {
        applied.m_PrintDetailTableDetailTime = doc->m_DataSetDlg.m_CheckTime;
        applied.m_PrintDetailTablePressure = doc->m_DataSetDlg.m_CheckP;
        for (int j = 0; j < 8; ++j)
            applied.m_PrintJackLoad[j] = doc->m_bExtraPressureShown[j];
    }
    // Copied after the mirroring, so that a difference later can only come from the dialog. Say
    // test A shows the time column and B, the last, does not: the mirror says off. Left off, A
    // keeps its column; switched on, both tests get it.
    const PrintInfo_Struct before = applied;
    if (m_PrintSetDlg.DoModal() != IDOK)
        return;
    // The custom heads the head page composed or chose for the active test are kept in their
    // used-head files, as its next output would keep them, so that a test opened later (or after
    // a restart) prints with them instead of being refused for want of a custom head.
    if (CQEL_VZIVDoc* edited = m_PrintSetDlg.m_pDoc ? m_PrintSetDlg.m_pDoc : activeDocument(this)) {
        // The order has to match the kind numbers 0 to 3 taken by GetHead and SaveUsedHead. Only
        // an index of 2 or more is saved, and only if that head has keys, so an empty head does
        // not replace a used one.
        const int types[4] = {applied.m_nHeadTypeIndex, applied.m_nXBHeadTypeIndex,
                              applied.m_nQXHeadTypeIndex, applied.m_nYSHeadTypeIndex};
        for (int kind = 0; kind < 4; ++kind)
            if (types[kind] >= 2 && !edited->GetHead(kind).m_Keys.empty())
                edited->SaveUsedHead(kind);
    }
    // Only a column switched in the dialog goes into every document: one left as it was keeps each
    // test's own (the mirror above holds only the last test's).
    for (CQEL_VZIVDoc* doc : docs) {
        if (applied.m_PrintDetailTableDetailTime != before.m_PrintDetailTableDetailTime)
            doc->m_DataSetDlg.m_CheckTime = applied.m_PrintDetailTableDetailTime;
        if (applied.m_PrintDetailTablePressure != before.m_PrintDetailTablePressure)
            doc->m_DataSetDlg.m_CheckP = applied.m_PrintDetailTablePressure;
        for (int j = 0; j < 8; ++j)
            if (applied.m_PrintJackLoad[j] != before.m_PrintJackLoad[j])
                doc->m_bExtraPressureShown[j] = applied.m_PrintJackLoad[j] != 0 ? 1 : 0;
        doc->SaveSettings();
    }
    // Queued, so the detail tables are rebuilt after this handler has returned to the event loop,
    // once for each of the two calls. The curves do not wait: RefreshGraphs below updates them
    // now.
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(
            this, [this] { OnPrintSetApply(); }, Qt::QueuedConnection);
    RefreshGraphs();
}

void CMainFrame::RefreshGraphs() {
    if (!theApp.m_pDocTemplate)
        return;
    const auto& hook = CMultiDocTemplate::GetHooks().updateGraphStyle;
    for (CQEL_VZIVDoc* doc : theApp.m_pDocTemplate->GetDocuments())
        if (hook)
            hook(theApp.m_pDocTemplate->GetView(doc));
}

// Applies the style in m_PrintSetDlg to what is on the screen: the curves first, then each
// document's detail table, then a repaint of its view. It does nothing before the document
// template exists and returns 0 in every case.
int CMainFrame::OnPrintSetApply() {
    if (!theApp.m_pDocTemplate)
        return 0;
    // The curves draw with their own copy of the style: they take the applied one first, so
    // that a preview of the output settings (and its cancelling) shows in them too.
    RefreshGraphs();
    const auto& rebuild = CMultiDocTemplate::GetHooks().rebuildDetailTable;
    for (CQEL_VZIVDoc* doc : theApp.m_pDocTemplate->GetDocuments()) {
        QWidget* view = theApp.m_pDocTemplate->GetView(doc);
        if (rebuild)
            rebuild(view);
        if (view)
            view->update();
    }
    return 0;
}

void CMainFrame::OnFactoryReset() {
    if (mbox::Warning("你确定恢复到出厂设置吗?", "Are you sure to load factory default?", MB_OKCANCEL) !=
        IDOK)
        return;
    // The built-in accounts are a setting of the installation, read when the reset runs.
    const std::string file = factoryAccountsFile();
    const QString op =
        QString::fromStdString(platform::GetPrivateProfileString("FactoryAccounts", "Operator", "", file));
    const QString admin = QString::fromStdString(
        platform::GetPrivateProfileString("FactoryAccounts", "Administrator", "", file));
    // Everything is tested before the first write, so a missing file or a blank name leaves all
    // four stored values as they were. Trimming serves this test only; the names are stored as
    // read.
    if (file.empty() || op.trimmed().isEmpty() || admin.trimmed().isEmpty()) {
        mbox::Warning("未找到出厂账户设置，系统未恢复!",
                      "Factory accounts are not configured; nothing was restored!", MB_ICONHAND);
        return;
    }
    // Each account gets its own name as its password, so the ini file needs just the two names.
    accounts::WriteName(accounts::kOperatorName, op);
    accounts::WritePassword(accounts::kOperatorPassword, op);
    accounts::WriteName(accounts::kAdminName, admin);
    accounts::WritePassword(accounts::kAdminPassword, admin);
    mbox::Warning("系统已恢复到出厂设置!", "The system has been restored to factory settings?",
                  MB_ICONINFORMATION);
}

void CMainFrame::OnUpdateFactoryReset(platform::CCmdUI* pCmdUI) {
    // Level 2 is what the login gives for the administrator account; the operator and the default
    // user see the item greyed.
    pCmdUI->Enable(theApp.m_nUserLevel >= 2);
}

// View > Toolbar and View > Status bar show or hide their bar; the item is checked while it shows.
namespace {
void ToggleBar(QWidget* bar) {
    // isHidden() tells the bar's own state. isVisible() would also be false while the frame itself
    // is hidden, and the toggle would then go the wrong way.
    if (bar)
        bar->setHidden(!bar->isHidden());
}

void ShowBarState(platform::CCmdUI* pCmdUI, const QWidget* bar) {
    pCmdUI->Enable(bar != nullptr);
    pCmdUI->SetCheck(bar && !bar->isHidden() ? 1 : 0);
}
} // namespace

void CMainFrame::OnViewToolBar() {
    ToggleBar(m_wndToolBar);
}

void CMainFrame::OnUpdateViewToolBar(platform::CCmdUI* pCmdUI) {
    ShowBarState(pCmdUI, m_wndToolBar);
}

void CMainFrame::OnViewStatusBar() {
    ToggleBar(m_wndStatusBar);
}

void CMainFrame::OnUpdateViewStatusBar(platform::CCmdUI* pCmdUI) {
    ShowBarState(pCmdUI, m_wndStatusBar);
}

void CMainFrame::OnSoftKeyboard() {
    // Only the flag changes here; OnCommand reads it when Save As is chosen and starts the
    // keyboard then.
    m_bSoftKeyboard = !m_bSoftKeyboard;
}

void CMainFrame::OnUpdateSoftKeyboard(platform::CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bSoftKeyboard ? 1 : 0);
}

QRect CMainFrame::ScreenKeyboardRect(int W, int H) {
    // A strip 250 high, 25 in from each side, with about 6 percent of the height free below it.
    // For 1024 by 768: 768 / 50 is 15, so the top is 768 - 45 - 250 = 473 and the width 974.
    return {25, H - 3 * (H / 50) - 250, W - 50, 250};
}

QString CMainFrame::ScreenKeyboardProgram() {
    // Only the program the user set: none is looked up in the search path.
    return QString::fromStdString(platform::registry::GetProfileString("Settings", "ScreenKeyboard"));
}

QStringList CMainFrame::ScreenKeyboardArgs(const QString& program, const QRect& rc) {
    // These options belong to onboard, so another program is started without arguments and places
    // itself. The folder does not count, only the exact file name. On a 1024 by 768 screen the
    // result is -x 25 -y 473 -s 974x250.
    if (QFileInfo(program).fileName() != QLatin1String("onboard"))
        return {};
    return {QStringLiteral("-x"), QString::number(rc.x()),
            QStringLiteral("-y"), QString::number(rc.y()),
            QStringLiteral("-s"), QStringLiteral("%1x%2").arg(rc.width()).arg(rc.height())};
}

void CMainFrame::ShowScreenKeyboard() {
    // The size assumed when Qt reports no screen.
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    const QString program = ScreenKeyboardProgram();
    if (program.isEmpty())
        return;
    // Started detached: the program never waits for the keyboard's window.
    platform::shell::StartDetached(
        program, ScreenKeyboardArgs(program, ScreenKeyboardRect(screen.width(), screen.height())));
}

// ---- Chart commands ----

void CMainFrame::SetCoordMode(int nMode) {
    CQEL_VZIVDoc* doc = activeDocument(this);
    if (!doc)
        return;
    // Stored before the hook runs, since the hook is handed only the view. Without a hook the mode
    // is still kept, and UpdateCoordMode checks the matching item.
    doc->m_nScale = nMode;
    if (auto& hook = CMultiDocTemplate::GetHooks().rescaleCurves; hook && theApp.m_pDocTemplate)
        hook(theApp.m_pDocTemplate->GetView(doc));
}

void CMainFrame::UpdateCoordMode(platform::CCmdUI* pCmdUI, int nMode) {
    CQEL_VZIVDoc* doc = activeDocument(this);
    pCmdUI->SetCheck(doc && doc->m_nScale == nMode ? 1 : 0);
}

void CMainFrame::OnTileWindows() {
    GetMDIClient()->tileSubWindows();
    m_wndMDIClient.Repaint();
}

void CMainFrame::OnCascadeWindows() {
    QMdiArea* area = GetMDIClient();
    // Remembered now, because it goes last in the cascade and is made active again at the end.
    QMdiSubWindow* active = area->activeSubWindow();
    area->cascadeSubWindows();
    // The cascade places the windows but sizes each by what its content asks for, which for a
    // test's window is a title bar alone. Each window takes the size a new document window has
    // in the document area (the area less one step for each place of the cascade). The windows
    // step down and right in the order they are stacked, the active one last and in front, so
    // that every title bar shows above the windows after it.
    const QRect inside = area->viewport()->rect();
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::StackingOrder);
    if (windows.isEmpty())
        return;
    QStyleOptionTitleBar option;
    option.initFrom(windows.first());
    // One step is a title bar and 4 pixels, at least 1 because it is a divisor below. With a title
    // bar of 26 in an area of 1000 by 600 the step is 30, there are 600 / 90 = 6 places, and each
    // window is 820 by 420. The seventh window starts again at the top left.
    const int step = std::max(
        windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, windows.first()) + 4, 1);
    const int places = std::max(inside.height() / (3 * step), 1);
    const QSize size(std::max(inside.width() - step * places, inside.width() / 2),
                     std::max(inside.height() - step * places, inside.height() / 2));
    QList<QMdiSubWindow*> order;
    // Hidden, minimized and maximized windows are left out, so they keep their state and take no
    // place in the cascade.
    for (QMdiSubWindow* w : windows)
        if (w->isVisible() && !w->isMinimized() && !w->isMaximized() && w != active)
            order.append(w);
    if (active && active->isVisible() && !active->isMinimized() && !active->isMaximized())
        order.append(active);
    for (int i = 0; i < order.size(); ++i) {
        QMdiSubWindow* w = order[i];
        const QPoint at(inside.left() + i % places * step, inside.top() + i % places * step);
        w->move(at);
        // Cuts a window off at the area's edge when the half-size minimum is too large for its
        // place: in an area 200 wide with step 30, the window at x = 150 gets 50, not 100. The + 1
        // is there because QRect::right() is the last column inside.
        w->resize(std::min(size.width(), inside.right() + 1 - at.x()),
                  std::min(size.height(), inside.bottom() + 1 - at.y()));
        w->raise();
    }
    if (active)
        area->setActiveSubWindow(active);
    m_wndMDIClient.Repaint();
}

// The creation order does not change when another window is activated, so an index means the same
// window when the menu is filled, updated and used, as long as none is opened or closed. Windows
// that are not document windows are left out and take no number.
QList<QMdiSubWindow*> CMainFrame::DocumentWindows() const {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : GetMDIClient()->subWindowList(QMdiArea::CreationOrder))
        if (qobject_cast<CChildFrame*>(w))
            windows << w;
    return windows;
}

void CMainFrame::ShowWindowList(QMenu* popup) {
    platform::CMenu menu(popup);
    bool isWindowMenu = false;
    // The Window menu is known by its tile command, 57651; other pop-ups are left untouched.
    for (QAction* a : popup->actions())
        isWindowMenu = isWindowMenu || (!a->menu() && platform::ActionCommandId(a) == 57651);
    if (!isWindowMenu)
        return;
    // The list of the last showing goes; the windows open now are listed afresh.
    for (QAction* a : popup->actions()) {
        // Items with a pop-up count as id 0, so the range test spares them. The separator has no
        // id in the range and is found by its property. actions() returns a copy of the list, so
        // removing items inside the loop does not disturb it.
        const unsigned id = a->menu() ? 0 : platform::ActionCommandId(a);
        if (a->property("windowList").toBool() ||
            (id >= ID_WINDOW_FIRST_CHILD && id <= ID_WINDOW_LAST_CHILD)) {
            popup->removeAction(a);
            a->deleteLater();
        }
    }
    const QList<QMdiSubWindow*> windows = DocumentWindows();
    if (windows.isEmpty())
        return;
    popup->addSeparator()->setProperty("windowList", true);
    // Windows beyond the reserved range of ids are not listed, so no entry gets the id of another
    // command.
    const int shown =
        std::min<int>(int(windows.size()), int(ID_WINDOW_LAST_CHILD - ID_WINDOW_FIRST_CHILD) + 1);
    for (int i = 0; i < shown; ++i) {
        QString title = windows[i]->windowTitle();
        // A single & would mark a shortcut letter and vanish from the title. The title is also the
        // last arg() filled in, so a %1 inside it is left as it is.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        menu.AppendMenu(platform::mf::Enabled, ID_WINDOW_FIRST_CHILD + unsigned(i),
                        QStringLiteral("&%1 %2").arg(i + 1).arg(title));
    }
}

void CMainFrame::OnWindowChild(unsigned nID) {
    const QList<QMdiSubWindow*> windows = DocumentWindows();
    const int i = int(nID - ID_WINDOW_FIRST_CHILD);
    // The list is built afresh, so the window may have closed since the menu was shown; an index
    // outside the list is ignored.
    if (i < 0 || i >= windows.size())
        return;
    QMdiSubWindow* w = windows[i];
    // Restored first, since activating alone would leave the window minimized.
    if (w->isMinimized())
        w->showNormal();
    GetMDIClient()->setActiveSubWindow(w);
}

void CMainFrame::OnUpdateWindowChild(platform::CCmdUI* pCmdUI) {
    const QList<QMdiSubWindow*> windows = DocumentWindows();
    const int i = int(pCmdUI->m_nID - ID_WINDOW_FIRST_CHILD);
    pCmdUI->Enable(i >= 0 && i < windows.size());
    pCmdUI->SetCheck(i >= 0 && i < windows.size() && windows[i] == MDIGetActive() ? 1 : 0);
}

void CMainFrame::OnUpdateChartSwitch(platform::CCmdUI* pCmdUI) {
    // Without an active child window the item's state is not touched.
    if (platform::CMDIChildWnd* child = MDIGetActive())
        pCmdUI->Enable(child->isMaximized());
}

void CMainFrame::OnUpdateLanguage(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    // The curve command lies inside the language range but is no language, so it takes no radio
    // mark.
    if (pCmdUI->m_nID != ID_LANG_CURVE_COMMAND)
        pCmdUI->SetRadio(pCmdUI->m_nID == language::MarkedItem());
}

// ---- Commands and prompts ----

bool CMainFrame::OnCommand(unsigned nID) {
    // The keyboard is started before the command goes on, so it can be there when the file name is
    // asked for. Save As itself is still handled below.
    if (nID == ID_FILE_SAVE_AS && m_bSoftKeyboard)
        ShowScreenKeyboard();
    if (nID >= ID_LANG_DEFAULT_ITEM && nID <= ID_LANG_LAST && nID != ID_LANG_CURVE_COMMAND) {
        // An id missing from the menu and the language already checked are both ignored. True is
        // returned all the same, so no other handler sees a language id.
        const unsigned state = GetLanguageMenu().GetMenuState(nID, platform::mf::ByCommand);
        if (state != platform::kMenuNone && !(state & platform::mf::Checked))
            SwitchLanguage(nID);
        return true;
    }
    return platform::CMDIFrameWnd::OnCommand(nID);
}

bool CMainFrame::OnCmdMsg(unsigned nID, platform::CCmdUI* pCmdUI) {
    if (platform::CMDIFrameWnd::OnCmdMsg(nID, pCmdUI))
        return true;
    // Asked in the order of the list; the first target that handles the command ends the search.
    // HasCommandHandler walks the same targets in the same order and has to change together with
    // this.
    for (platform::CCmdTarget* target : m_extraTargets)
        if (target->OnCmdMsg(nID, pCmdUI))
            return true;
    return false;
}

bool CMainFrame::HasCommandHandler(unsigned nID) const {
    if (platform::CMDIFrameWnd::HasCommandHandler(nID))
        return true;
    for (const platform::CCmdTarget* target : m_extraTargets)
        if (target->HasCommandHandler(nID))
            return true;
    return false;
}

void CMainFrame::SwitchLanguage(unsigned nID) {
    // The choice is recorded only after the message is closed, and nothing restarts here: the user
    // does that.
    mbox::Warning("切换语言必须重启应用程序!", "Need to reboot application for Swith Language!",
                  MB_ICONINFORMATION);
    platform::CMenu menu = GetLanguageMenu();
    SelectLanguage(&menu, nID);
}

QString CMainFrame::GetMessageString(unsigned nID) const {
    QString text;
    // Language items take their prompt from the description kept with the language menu, not from
    // the string table; one without a description shows the idle message.
    if (nID >= ID_LANG_FIRST_ITEM && nID <= ID_LANG_LAST) {
        text = GetLanguageDescription(GetLanguageMenu(), nID);
        if (text.isEmpty())
            text = LoadLangString(IDS_IDLEMESSAGE);
    } else {
        text = LoadLangString(nID);
    }
    if (text.isEmpty()) {
        qDebug("Warning: no message line prompt for ID 0x%04X.", nID);
        return {};
    }
    // Only part 0 of the string is the prompt, cut to 254 characters.
    return platform::StringPart(text, 0).left(254);
}

// ---- Menu bar while printing ----

void CMainFrame::ToggleMenuBar() {
    // The bar's items are taken out while a job prints and the same items go back afterwards,
    // with whatever was added to their pop-ups meanwhile.
    QWidget* bar = GetMenu().GetWidget();
    // The toolbar's own state tells which half is due: showing means take the items out, hidden
    // means put them back. It is switched together with the items, so calls have to come in pairs.
    if (!m_wndToolBar->isHidden()) {
        m_hiddenMenuItems.clear();
        // Kept to recognise the bar later: the items go back only into the widget they came from,
        // not into a menu set meanwhile.
        m_hiddenMenuHolder = bar;
        if (bar)
            for (QAction* a : bar->actions()) {
                m_hiddenMenuItems.push_back(a);
                bar->removeAction(a);
            }
        m_wndToolBar->hide();
    } else {
        if (bar && bar == m_hiddenMenuHolder) {
            const QList<QAction*> now = bar->actions();
            // The old items go in front of whatever was added meanwhile and keep their own order:
            // File and Edit, with X added, become File, Edit, X. With an empty bar the null
            // position appends them. Items deleted meanwhile have become null in their QPointer
            // and are skipped.
            QAction* before = now.isEmpty() ? nullptr : now.front();
            for (const QPointer<QAction>& a : m_hiddenMenuItems)
                if (a)
                    bar->insertAction(before, a);
        }
        m_hiddenMenuItems.clear();
        m_hiddenMenuHolder = nullptr;
        m_wndToolBar->show();
    }
}

// ---- Sensor status ----

int CMainFrame::OnSensorStatus(SensorMsg_Struct* pMsg, int nSensor) {
    // Takes ownership of pMsg, which has to come from new and must not be used by the caller
    // afterwards. It is deleted for an unknown status too; a null message is ignored.
    if (!pMsg)
        return 0;
    const bool en = theApp.IsEnglish();
    const QString pile = QString::fromStdString(pMsg->m_strPileNo);
    // Statuses 1 and 3 share pane 2, so a restored connection replaces the text of a broken one.
    // Status 2 has pane 1 to itself.
    switch (pMsg->m_nStatus) {
    case 0: {
        // arg() fills only the literal, so a % in the pile number is left alone. The separator in
        // the key below keeps pairs apart: pile 1 with sensor 12 and pile 11 with sensor 2 would
        // otherwise both give 112.
        const QString text =
            pile + (en ? QStringLiteral("No.  pile,No.%1 out of value:") : QStringLiteral("号桩,%1号超值"))
                       .arg(nSensor);
        // One entry per pile and sensor: a repeated report replaces the earlier text.
        m_wndStatusBar->SetSensorText(pile + QLatin1Char('\x1f') + QString::number(nSensor), text);
        break;
    }
    case 1:
        m_wndStatusBar->SetPaneText(2, pile + (en ? QStringLiteral("No.  pile, No.%1 out of connection")
                                                  : QStringLiteral("号桩,%1号连接中断"))
                                                  .arg(nSensor));
        break;
    case 2:
        m_wndStatusBar->SetPaneText(1, en ? QStringLiteral("Sensor measurements normal")
                                          : QStringLiteral("传感器测量正常"));
        break;
    case 3:
        m_wndStatusBar->SetPaneText(2, en ? QStringLiteral("The sensor is connected normally")
                                          : QStringLiteral("传感器连接正常"));
        break;
    default:
        break;
    }
    delete pMsg;
    return 0;
}

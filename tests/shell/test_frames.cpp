#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/ui/bitmapresource.h"
#include "platform/ui/command.h"
#include "shell/childframe.h"
#include "shell/macprogressctrl.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/mystatusbar.h"
#include "shell/sensormsg.h"
#include "shell_fixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sys/types.h>

namespace {
// Starts the program's shell in this process and ends it with the test.
class AppTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // New documents here are blank: the new-test wizard has its own tests.
        CMultiDocTemplate::GetHooks().newDocument = [](CQEL_VZIVDoc&) { return true; };
        ASSERT_TRUE(theApp.InitInstance({}));
        m_frame = theApp.GetMainFrame();
        ASSERT_NE(m_frame, nullptr);
    }
    void TearDown() override {
        CMultiDocTemplate::GetHooks().newDocument = {};
        theApp.m_NodeTable.clear();
        theApp.ExitInstance();
        ShellTest::TearDown();
    }
    static void Wait(int ms) {
        QElapsedTimer t;
        t.start();
        do // at least once, however long this thread was held up before
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while (t.elapsed() < ms);
    }
    // Handles events until `done` holds, for at most 10 s.
    template <class F> static void WaitUntil(F done) {
        QElapsedTimer t;
        t.start();
        do
            Wait(10);
        while (!done() && t.elapsed() < 10000);
    }
    QStringList MenuBarTitles() const {
        QStringList titles;
        const platform::CMenu bar = m_frame->GetMenu();
        for (int i = 0; i < bar.GetMenuItemCount(); ++i)
            titles << bar.GetMenuString(static_cast<unsigned>(i), platform::mf::ByPosition);
        return titles;
    }
    CMainFrame* m_frame = nullptr;
};
} // namespace

TEST_F(AppTest, StartsWithAnEmptyFrameAndAnEmptyHistory) {
    EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty());
    EXPECT_EQ(theApp.m_nUserLevel, 2); // no login at start
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("QEL静载分析软件"));
    EXPECT_EQ(CMainFrame::PreCreateWindow().rect, QRect(211, 147, 635, 443));
    EXPECT_EQ(m_frame->size(), QSize(635, 443));
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_NE(g_csNodeIO, nullptr);
    EXPECT_NE(g_csGprs, nullptr);

    // The history is written only at exit.
    const QString record = QString::fromStdString(theApp.m_strRecordFile);
    EXPECT_FALSE(QFileInfo::exists(record));
    theApp.SaveRecordHistory();
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains("<?xml"));
    EXPECT_TRUE(xml.contains("<ArrayOfRecord"));
}

TEST_F(AppTest, HistoryEntriesGoAfterThoseTheFileHoldsWhenItIsWritten) {
    // The program keeps only the entries it adds; the file is read when the history is written,
    // so the entries another instance wrote after the start, or after this run's first entry, stay.
    const QString record = QString::fromStdString(theApp.m_strRecordFile);
    const auto write = [&](const QByteArray& records) {
        QFile earlier(record);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("<?xml version=\"1.0\"?>\n<ArrayOfRecord>" + records + "</ArrayOfRecord>\n");
    };
    write("<Record><OriginalFile>a.qel</OriginalFile></Record>");
    CQEL_VZIVDoc::GetHooks().addHistory({CHistoryEntry{{{"OriginalFile", "b.qel"}}}});
    write("<Record><OriginalFile>a.qel</OriginalFile></Record><Record><OriginalFile>c.qel</OriginalFile></Record>");
    theApp.SaveRecordHistory();
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_TRUE(xml.contains("<OriginalFile>a.qel</OriginalFile>"));
    EXPECT_TRUE(xml.contains("<OriginalFile>b.qel</OriginalFile>"));
    EXPECT_TRUE(xml.contains("<OriginalFile>c.qel</OriginalFile>"));
    EXPECT_LT(xml.indexOf("c.qel"), xml.indexOf("b.qel"));
    EXPECT_LT(xml.indexOf("a.qel"), xml.indexOf("b.qel"));
}

TEST_F(AppTest, ToolbarStatusBarAndProgress) {
    platform::CToolBar* bar = m_frame->m_wndToolBar;
    const std::vector<unsigned> order = {32821, 57601, 57603, 32867, 57606, 57609, 32830,
                                         57607, 32815, 32827, 32826, 32878, 32881, 32981};
    std::vector<unsigned> buttons;
    for (int i = 0; i < bar->GetCount(); ++i)
        if (bar->GetItemID(i))
            buttons.push_back(bar->GetItemID(i));
    EXPECT_EQ(buttons, order);
    EXPECT_TRUE(bar->IsButtonHidden(32867));
    EXPECT_FALSE(bar->IsButtonHidden(57601));

    CMyStatusBar* status = m_frame->m_wndStatusBar;
    ASSERT_EQ(status->GetPaneCount(), 4);
    EXPECT_EQ(status->GetPaneWidth(1), 120);
    EXPECT_EQ(status->GetPaneWidth(2), 120);
    EXPECT_EQ(status->GetPaneWidth(3), 200);
    EXPECT_EQ(status->GetPaneText(3), QString(40, ' '));
    // The bar follows the pane once the status bar's layout events have been handled.
    WaitUntil([&] { return m_frame->m_wndProgress->geometry() == status->GetItemRect(3); });
    EXPECT_EQ(m_frame->m_wndProgress->geometry(), status->GetItemRect(3));

    // The rotation of pane 0 starts with the title.
    status->OnTimer();
    const QString first = status->GetPaneText(0);
    status->OnTimer();
    status->OnTimer();
    status->OnTimer();
    status->OnTimer();
    EXPECT_EQ(status->GetPaneText(0), first);
    EXPECT_TRUE(status->m_InfoTexts.contains(QStringLiteral("QEL静载分析软件")));

    CMacProgressCtrl* progress = m_frame->m_wndProgress;
    // Timed from before the start, so that a pause of this thread between the start and the
    // first look cannot make the steps look early.
    QElapsedTimer elapsed;
    elapsed.start();
    m_frame->StartProgress(10);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->GetPos(), 0);
    // One step about every 100 ms: position 2 comes after 200 ms at the earliest (a busy machine
    // may take longer, so the test waits for it rather than sampling at a fixed time).
    while (progress->GetPos() < 2 && elapsed.elapsed() < 10000)
        Wait(10);
    EXPECT_GE(progress->GetPos(), 2);
    EXPECT_GE(elapsed.elapsed(), 190);
    m_frame->StopProgress();
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(progress->GetPos(), 0);
    EXPECT_EQ(progress->GetColor(), QColor(0, 0, 255));
    Wait(250); // steps while hidden keep the bar at 0
    EXPECT_EQ(progress->GetPos(), 0);
}

TEST_F(AppTest, CloseIsRefusedWhileATestRuns) {
    CQEL_VZIVDoc* doc = theApp.m_pDocTemplate->OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    doc->m_bRunning = 1;
    theApp.m_NodeTable.push_back({1, 7, 0, doc});
    ScriptedUi ui;
    ui.Box(IDOK);
    EXPECT_FALSE(m_frame->close());
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(ui.Texts(), QStringList{"有实验正在进行，请停止相关实验后再退出!"});
    EXPECT_EQ(ui.Shown().front().caption, QStringLiteral("警告"));
    doc->m_bRunning = 0;
    EXPECT_TRUE(m_frame->close()); // none running: closes at once, documents closed
    EXPECT_TRUE(theApp.m_pDocTemplate->GetDocuments().empty());
}

TEST_F(AppTest, LanguageCommands) {
    WriteFile(Home() + "English.lng", "[Language]\nLanguage=1033\nDescription=English texts\n");
    // The checked item does nothing.
    ScriptedUi ui;
    m_frame->OnCommand(ID_LANG_DEFAULT_ITEM);
    EXPECT_TRUE(ui.Texts().isEmpty());
    // Another item shows the restart notice and stores the choice only.
    platform::CMenu lang = m_frame->GetLanguageMenu();
    lang.AppendMenu(platform::mf::Radio, 33034, QStringLiteral("英文"));
    language::Reset();
    BuildLanguageMenu(platform::CMenu::CreatePopupMenu(m_frame)); // numbering up to 33034
    ui.Box(IDOK);
    m_frame->OnCommand(33034);
    EXPECT_EQ(ui.Texts(), QStringList{"切换语言必须重启应用程序!"});
    EXPECT_EQ(platform::GetPrivateProfileInt("Main", "Language", 0, language::ChoiceIniPath()), 1033);
    EXPECT_EQ(theApp.m_nLanguage, 0);
    EXPECT_EQ(m_frame->windowTitle(), QStringLiteral("QEL静载分析软件"));
    EXPECT_EQ(m_frame->GetMessageString(33034), QStringLiteral("English texts"));
}

TEST_F(AppTest, ChildFramesOpenMaximisedAndTheMenuBarFollowsPrinting) {
    CQEL_VZIVDoc* doc = theApp.m_pDocTemplate->OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = theApp.m_pDocTemplate->GetFrame(doc);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isMaximized());
    const QStringList full = {"文件(&F)", "编辑(&E)", "参数(&S)", "图表(&T)", "窗口(&W)",
                              "试验(&R)", "网络(&N)", "GPRS设置", "帮助(&H)"};
    EXPECT_EQ(MenuBarTitles(), full);

    // The pop-ups that come back are the ones that went, with what was added to them, and the
    // prints leave no menus behind.
    const auto popups = [this] {
        std::vector<QMenu*> menus;
        const platform::CMenu bar = m_frame->GetMenu();
        for (int i = 0; i < bar.GetMenuItemCount(); ++i)
            menus.push_back(bar.GetSubMenu(i).GetQMenu());
        return menus;
    };
    const std::vector<QMenu*> before = popups();
    ASSERT_TRUE(m_frame->GetMenu().GetSubMenu(3).AppendMenu(0, 32990, QStringLiteral("新项")));
    const int menusBefore = int(m_frame->findChildren<QMenu*>().size());
    const int itemsBefore = int(m_frame->findChildren<QAction*>().size());
    for (int print = 0; print < 3; ++print) {
        m_frame->ToggleMenuBar(); // print preview begins
        EXPECT_TRUE(MenuBarTitles().isEmpty());
        EXPECT_TRUE(m_frame->m_wndToolBar->isHidden());
        m_frame->ToggleMenuBar(); // and ends
        EXPECT_EQ(MenuBarTitles(), full);
        EXPECT_FALSE(m_frame->m_wndToolBar->isHidden());
    }
    EXPECT_EQ(popups(), before);
    EXPECT_TRUE(m_frame->GetMenu().GetSubMenu(0).FindCommand(57601) != nullptr);
    EXPECT_TRUE(m_frame->GetMenu().GetSubMenu(3).FindCommand(32990) != nullptr);
    EXPECT_EQ(m_frame->findChildren<QMenu*>().size(), menusBefore);
    EXPECT_EQ(m_frame->findChildren<QAction*>().size(), itemsBefore);
}

TEST_F(AppTest, LogItemOfTheChartMenuFollowsTheUserLevel) {
    CQEL_VZIVDoc* doc = theApp.m_pDocTemplate->OpenDocumentFile(QString());
    CChildFrame* child = theApp.m_pDocTemplate->GetFrame(doc);
    auto logItems = [&] {
        platform::CMenu chart = m_frame->GetMenu().GetSubMenu(3);
        int n = 0;
        for (int i = 0; i < chart.GetMenuItemCount(); ++i)
            n += chart.GetMenuItemID(i) == 32931;
        return n;
    };
    theApp.m_nUserLevel = 2;
    child->ActivateFrame();
    child->ActivateFrame();
    EXPECT_EQ(logItems(), 1);
    platform::CMenu chart = m_frame->GetMenu().GetSubMenu(3);
    EXPECT_EQ(chart.GetMenuItemID(chart.GetMenuItemCount() - 1), 32931u);
    EXPECT_EQ(chart.GetMenuString(32931, platform::mf::ByCommand), QStringLiteral("显示日志"));
    theApp.m_nUserLevel = 1;
    child->ActivateFrame();
    EXPECT_EQ(logItems(), 0);

    // Next level: suggestion and last level.
    int suggest = 0;
    EXPECT_TRUE(CChildFrame::SuggestNextLoad(1000, 100, {}, 950, suggest));
    EXPECT_EQ(suggest, 1000);
    EXPECT_TRUE(CChildFrame::SuggestNextLoad(1000, 100, {}, 500, suggest));
    EXPECT_EQ(suggest, 600);
    doc->m_DataSetDlg.m_fMaxLoad = 1000;
    doc->m_DataSetDlg.m_fSingleLoad = 100;
    doc->m_nLevelLoad = 1000;
    ScriptedUi ui;
    ui.Box(IDOK);
    child->OnNextLevel();
    EXPECT_EQ(ui.Texts(), QStringList{"这已经是最后一级,无法进行下级荷载设置"});
    // The start button's tooltip follows the test state.
    EXPECT_EQ(child->GetToolTipText(32887), QStringLiteral("开始实验"));
    doc->m_bTestStarted = 1;
    EXPECT_EQ(child->GetToolTipText(32887), QStringLiteral("继续实验"));
}

TEST_F(AppTest, SensorStatusTexts) {
    CMyStatusBar* status = m_frame->m_wndStatusBar;
    m_frame->OnSensorStatus(new SensorMsg_Struct{"P1", 0}, 3);
    m_frame->OnSensorStatus(new SensorMsg_Struct{"P1", 0}, 3); // the same sensor: replaced
    m_frame->OnSensorStatus(new SensorMsg_Struct{"P1", 0}, 4);
    EXPECT_EQ(status->m_SensorTexts, (QStringList{"P1号桩,3号超值", "P1号桩,4号超值"}));
    m_frame->OnSensorStatus(new SensorMsg_Struct{"P2", 1}, 5);
    EXPECT_EQ(status->GetPaneText(2), QStringLiteral("P2号桩,5号连接中断"));
    m_frame->OnSensorStatus(new SensorMsg_Struct{"P2", 2}, 0);
    EXPECT_EQ(status->GetPaneText(1), QStringLiteral("传感器测量正常"));
    m_frame->OnSensorStatus(new SensorMsg_Struct{"P2", 3}, 0);
    EXPECT_EQ(status->GetPaneText(2), QStringLiteral("传感器连接正常"));
}

// Panes 1 and 2 show their sensor-status texts whole in either interface language ("The sensor
// is connected normally" and "P12No.  pile, No.15 out of connection" are wider than the panes'
// 120 pixels); they never get narrower than that, and the progress pane keeps its width.
TEST_F(AppTest, SensorStatusTextsReadWholeInTheirPanes) {
    CMyStatusBar* status = m_frame->m_wndStatusBar;
    m_frame->resize(1366, 768);
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language ? "English" : "Chinese");
        theApp.m_nLanguage = language;
        auto whole = [&](int pane) {
            const QLabel* label = status->findChild<QLabel*>(QStringLiteral("pane%1").arg(pane));
            ASSERT_NE(label, nullptr);
            const QString text = status->GetPaneText(pane);
            EXPECT_GE(status->GetPaneWidth(pane), label->fontMetrics().horizontalAdvance(text) +
                                                      2 * label->frameWidth())
                << pane << " " << text.toStdString();
            EXPECT_GE(status->GetPaneWidth(pane), 120);
        };
        m_frame->OnSensorStatus(new SensorMsg_Struct{"P12", 1}, 15);
        whole(2);
        m_frame->OnSensorStatus(new SensorMsg_Struct{"P12", 3}, 0);
        whole(2);
        m_frame->OnSensorStatus(new SensorMsg_Struct{"P12", 2}, 0);
        whole(1);
        m_frame->OnSensorStatus(new SensorMsg_Struct{"P12", 0}, 15);
        status->OnTimer();
        whole(1);
        EXPECT_EQ(status->GetPaneWidth(3), 200);
    }
    theApp.m_nLanguage = 0;
}

// The program's picture behind the documents is made while the area is painted and let go at
// rest; what the area shows stays the picture stretched over it.
TEST_F(AppTest, ProgramsBackgroundIsMadeForItsPaintsAndLetGoAtRest) {
    CMDIClient& client = m_frame->m_wndMDIClient;
    ASSERT_TRUE(client.HasPicture());
    const QSize size(600, 300);
    QImage stretched(size, QImage::Format_RGB32);
    {
        QPainter p(&stretched);
        p.drawImage(QRect(QPoint(0, 0), size), platform::MakeBitmapResource(1078));
    }
    const auto painted = [&] {
        QImage image(size, QImage::Format_RGB32);
        QPainter p(&image);
        client.Paint(p, size.width(), size.height());
        return image;
    };
    // At rest no picture is held; a paint makes it, the same each time.
    WaitUntil([&] { return !client.HoldsMadePicture(); });
    EXPECT_FALSE(client.HoldsMadePicture()) << "the picture is kept at rest";
    EXPECT_TRUE(client.HasPicture());
    // (the document area of the window: the status bar's texts take turns meanwhile)
    QWidget* area = client.GetArea()->viewport();
    const QImage shown = area->grab().toImage();
    EXPECT_TRUE(client.HoldsMadePicture());
    EXPECT_EQ(painted(), stretched);
    WaitUntil([&] { return !client.HoldsMadePicture(); });
    EXPECT_FALSE(client.HoldsMadePicture());
    EXPECT_EQ(area->grab().toImage(), shown) << "the area looks otherwise with the picture made again";

    // A picture file chosen by the user replaces it and is kept.
    const QString file = Home() + "back.png";
    QImage own(40, 30, QImage::Format_RGB32);
    own.fill(QColor(10, 120, 30));
    ASSERT_TRUE(own.save(file));
    ASSERT_EQ(client.SetBitmapFile(file), 1);
    EXPECT_FALSE(client.HoldsMadePicture());
    QImage fileStretched(size, QImage::Format_RGB32);
    {
        QPainter p(&fileStretched);
        p.drawImage(QRect(QPoint(0, 0), size), own);
    }
    EXPECT_EQ(painted(), fileStretched);
    Wait(CMDIClient::kMadePictureKeptMs + 200);
    EXPECT_EQ(painted(), fileStretched);
}

TEST_F(AppTest, BackgroundAndScreenKeyboardPlacement) {
    // First start: the program's picture stretched; the missing file name is not kept.
    EXPECT_EQ(m_frame->m_wndMDIClient.m_nDisplayMode, 2);
    EXPECT_TRUE(m_frame->m_wndMDIClient.HasPicture());
    m_frame->m_wndMDIClient.SetBitmapFile(Home() + "missing.bmp");
    EXPECT_TRUE(m_frame->m_wndMDIClient.m_strFileName.isEmpty());
    m_frame->resize(700, 500);
    Wait(50);
    EXPECT_TRUE(m_frame->m_wndMDIClient.m_bLastSizeInvalidated);
    m_frame->m_wndMDIClient.SetDisplayMode(0);
    m_frame->resize(640, 450);
    Wait(50);
    EXPECT_FALSE(m_frame->m_wndMDIClient.m_bLastSizeInvalidated);
    EXPECT_EQ(CMainFrame::ScreenKeyboardRect(1024, 768), QRect(25, 768 - 3 * 15 - 250, 974, 250));
    EXPECT_EQ(CMainFrame::ScreenKeyboardArgs("/usr/bin/onboard", QRect(25, 473, 974, 250)),
              (QStringList{"-x", "25", "-y", "473", "-s", "974x250"}));
}

// Only the keyboard program the user set is started: none is taken from the search path, even
// when a keyboard program lies there.
TEST_F(AppTest, ScreenKeyboardIsTheConfiguredProgramOrNone) {
    QTemporaryDir bin;
    QFile fake(bin.filePath("onboard"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("#!/bin/sh\nexit 0\n");
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    platform::registry::WriteProfileString("Settings", "ScreenKeyboard", "");
    EXPECT_EQ(CMainFrame::ScreenKeyboardProgram(), QString());
    platform::registry::WriteProfileString("Settings", "ScreenKeyboard", "/opt/keys/board");
    EXPECT_EQ(CMainFrame::ScreenKeyboardProgram(), QStringLiteral("/opt/keys/board"));
    platform::registry::WriteProfileString("Settings", "ScreenKeyboard", "");
    qputenv("PATH", path);
}

// The screen keyboard that a save starts is ended through the program's own handle of its
// process: the handle is no process id, so a process that now holds some id the program once saw
// is never signalled through it, and a keyboard that has ended already is not signalled at all.
TEST_F(AppTest, TheScreenKeyboardIsEndedThroughItsOwnProcessOnly) {
    QTemporaryDir bin;
    const QString pidFile = bin.filePath("pid");
    const QString program = bin.filePath("keys");
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
    }
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::registry::WriteProfileString("Settings", "ScreenKeyboard", program.toStdString());
    auto& ui = docui::ShellHooks();
    ASSERT_TRUE(ui.startScreenKeyboard && ui.closeScreenKeyboard);

    // A process the program did not start as its keyboard, closed by its bare id: untouched.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    ui.closeScreenKeyboard(other.processId());
    EXPECT_FALSE(other.waitForFinished(500));
    EXPECT_EQ(other.state(), QProcess::Running);

    const int64_t handle = ui.startScreenKeyboard();
    ASSERT_NE(handle, 0);
    qint64 pid = 0;
    WaitUntil([&] {
        QFile f(pidFile);
        return f.open(QIODevice::ReadOnly) && (pid = f.readAll().trimmed().toLongLong()) > 0;
    });
    ASSERT_GT(pid, 0);
    EXPECT_NE(pid, handle);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0) << "the keyboard runs";
    ui.closeScreenKeyboard(handle);
    EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0) << "the keyboard has ended and is gone";
    ui.closeScreenKeyboard(handle); // once ended, nothing more
    EXPECT_EQ(other.state(), QProcess::Running);

    other.kill();
    other.waitForFinished();
    platform::registry::WriteProfileString("Settings", "ScreenKeyboard", "");
}

TEST_F(AppTest, GrabOfTheMainWindowWithADocument) {
    theApp.m_pDocTemplate->OpenDocumentFile(QString());
    m_frame->resize(1024, 700);
    Wait(100);
    const QImage shot = m_frame->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString out = QString::fromUtf8(QEL_BINARY_DIR) + "/shell_mainframe.png";
    shot.save(out);
    EXPECT_TRUE(QFileInfo::exists(out));
}

// Window > Tile lays two documents side by side; activating either keeps them tiled, and the
// chart switch (enabled only while the active frame is maximised) is disabled.
TEST_F(AppTest, TiledFramesStayTiledWhenActivated) {
    CQEL_VZIVDoc* first = theApp.m_pDocTemplate->OpenDocumentFile(QString());
    CQEL_VZIVDoc* second = theApp.m_pDocTemplate->OpenDocumentFile(QString());
    CChildFrame* a = theApp.m_pDocTemplate->GetFrame(first);
    CChildFrame* b = theApp.m_pDocTemplate->GetFrame(second);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(b->isMaximized()); // a new document opens maximised
    m_frame->resize(1024, 700);
    m_frame->OnCommand(57651);
    Wait(50);
    auto chartSwitchEnabled = [&] {
        platform::CTestCmdUI ui(32881);
        platform::CCmdChain chain;
        chain.pMainFrame = m_frame;
        chain.pApp = &theApp;
        platform::DoUpdate(chain, ui);
        return ui.m_bEnabled;
    };
    for (CChildFrame* active : {a, b, a}) {
        m_frame->GetMDIClient()->setActiveSubWindow(active);
        active->ActivateFrame();
        Wait(20);
        EXPECT_FALSE(a->isMaximized());
        EXPECT_FALSE(b->isMaximized());
        EXPECT_FALSE(a->geometry().intersects(b->geometry()));
        EXPECT_FALSE(chartSwitchEnabled());
    }
    m_frame->grab().save(QString::fromUtf8(QEL_BINARY_DIR) + "/shell_tiled.png");
    a->showMaximized();
    EXPECT_TRUE(chartSwitchEnabled());
}

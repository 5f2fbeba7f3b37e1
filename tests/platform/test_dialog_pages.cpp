/*
 * Runs a modal container dialog whose tab control switches between two child pages, and checks
 * both what the user would see and what DoModal returns. Templates are registered before any
 * dialog is shown, because dialogs refer to them by id alone. Three of the tests queue an answer
 * in a ScriptedUi first: either a plain result code, or a callback that runs inside DoModal and
 * drives the open dialog with Qt mouse and key events. The last one switches scripting off and
 * ends the real modal loop from a timer.
 */
#include "platform/core/uithread.h"
#include "platform/ui/dataexchange.h"
#include "platform/ui/dialog.h"
#include "scripted.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using platform::CtlKind;
namespace ctl = platform::ctl;

namespace {

constexpr int kDlgContainer = 9101;
constexpr int kDlgPage = 9102;

// Every test calls this, so the same ids are registered repeatedly in one process; a later
// registration replaces the earlier one.
void registerTemplates() {
    platform::DialogTemplates::Register(
        {.id = kDlgContainer,
         .caption = "系数设置",
         .cx = 297,
         .cy = 236,
         .items = {
             {CtlKind::Tab, 1071, "", 4, 4, 289, 200, ctl::TabStop},
             {CtlKind::Picture, 1152, "", 8, 20, 281, 180},
             {CtlKind::Button, IDOK, "确定", 180, 214, 50, 14, ctl::TabStop},
             {CtlKind::Button, IDCANCEL, "取消", 240, 214, 50, 14, ctl::TabStop},
         }});
    platform::DialogTemplates::Register({.id = kDlgPage,
                                         .caption = "",
                                         .cx = 200,
                                         .cy = 100,
                                         .style = platform::dlg::Child,
                                         .items = {
                                             {CtlKind::Static, -1, "千斤顶额定出力(kN):", 4, 6, 90, 8},
                                             {CtlKind::Edit, 1005, "", 100, 4, 60, 14, ctl::TabStop},
                                             {CtlKind::Edit, 1216, "", 100, 24, 60, 14, ctl::TabStop},
                                         }});
}

class CPage : public CDialog {
public:
    // Only edit 1216 is counted; changes to 1005 leave m_nChanges alone.
    explicit CPage(CDialog* parent) : CDialog(kDlgPage, parent) {
        On(1216, Notify::Changed, [this] { ++m_nChanges; });
    }
    float m_fqianpress = 6300;
    float m_fA = 0.01f;
    int m_nChanges = 0;

protected:
    // One function serves both directions: UpdateData(true) reads the edits into the members, and
    // the initial exchange writes the members into the edits.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 1005, m_fqianpress);
        DDX_Text(pDX, 1216, m_fA);
    }
};

class CContainer : public CDialog {
public:
    CContainer() : CDialog(kDlgContainer), m_page0(this), m_page1(this) {
        On(1071, Notify::SelChange, [this] { ShowPage(GetDlgItem(1071)->GetCurSel()); });
    }
    CPage m_page0, m_page1;
    int m_nShown = -1;
    int m_nTimerTicks = 0;
    // Called for a user's tab click and once from OnInitDialog. m_nShown must follow the visible
    // page, because OnOK uses it to decide whose values to read. An index other than 0 or 1 hides
    // both pages.
    void ShowPage(int tab) {
        m_nShown = tab;
        m_page0.ShowWindow(tab == 0);
        m_page1.ShowWindow(tab == 1);
        SetWindowText(GetDlgItem(1071)->GetItemText(tab));
    }

protected:
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        GetDlgItem(1071)->InsertItem(0, "简易换算");
        GetDlgItem(1071)->InsertItem(1, "标定表换算");
        m_page0.Create(GetDlgItem(1152));
        // Assigned before Create so that the initial exchange shows 200 in edit 1005 instead of
        // the default 6300.
        m_page1.m_fqianpress = 200;
        m_page1.Create(GetDlgItem(1152));
        GetDlgItem(1071)->SetCurSel(1);
        ShowPage(1);
        SetTimer(1, 10);
        return true;
    }
    void OnOK() override {
        // The active page's values count.
        CPage& page = m_nShown == 0 ? m_page0 : m_page1;
        // When the exchange fails, EndDialog is skipped and the dialog stays open. The hidden page
        // is not read, so its members keep their old values.
        if (page.UpdateData(true))
            EndDialog(IDOK);
    }
    // The id is tested first, so only timer 1 raises the counter; at the third tick the timer
    // stops itself.
    void OnTimer(int id) override {
        if (id == 1 && ++m_nTimerTicks == 3)
            KillTimer(1);
    }
};

} // namespace

TEST(DialogPages, TabControlHostsChildPagesAndEnterReachesTheContainer) {
    registerTemplates();
    ScriptedUi ui;
    CContainer dlg;
    // This only queues the callback; it runs during DoModal below. d and dlg are the same dialog,
    // dlg giving access to the container's own members. A failed ASSERT leaves just the lambda.
    ui.Dialog([&](CDialog& d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.GetSafeHwnd()));
        EXPECT_EQ(d.GetWindowText(), "标定表换算");
        EXPECT_FALSE(dlg.m_page0.IsWindowVisible());
        EXPECT_TRUE(dlg.m_page1.IsWindowVisible());
        EXPECT_EQ(dlg.m_page1.GetDlgItemText(1005), "200");
        EXPECT_EQ(dlg.m_page1.m_nChanges, 0); // the initial exchange sends nothing

        // The user picks the first tab.
        auto* bar = d.GetDlgItem(1071)->widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
        EXPECT_EQ(dlg.m_nShown, 0);
        EXPECT_TRUE(dlg.m_page0.IsWindowVisible());
        EXPECT_FALSE(dlg.m_page1.IsWindowVisible());

        // Timers tick while the window exists.
        for (QDeadlineTimer deadline(30000); dlg.m_nTimerTicks < 3 && !deadline.hasExpired();)
            QTest::qWait(10);
        EXPECT_GE(dlg.m_nTimerTicks, 3);

        // Typing in a page; Enter there is the container's OK.
        CDlgItem* a = dlg.m_page0.GetDlgItem(1216);
        a->SetFocus();
        a->SetWindowText("");
        QTest::keyClicks(a->widget(), "0.5");
        // Clearing the initial text sends one change and the keys 0, . and 5 send three more: 1 +
        // 3 = 4.
        EXPECT_EQ(dlg.m_page0.m_nChanges, 4);
        EXPECT_EQ(dlg.m_page0.GetFocusId(), 1216);
        QTest::keyClick(a->widget(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(dlg.m_page0.m_fA, 0.5f);
    EXPECT_FALSE(dlg.m_page0.IsWindow()); // the pages went with the container's window
}

TEST(DialogPages, EscapeCancelsAndDialogUnitsFollowTheFont) {
    registerTemplates();
    ScriptedUi ui;
    CContainer dlg;
    ui.Dialog([&](CDialog& d) {
        // x * average width / 4 and y * height / 8 of the dialog's font.
        QFontMetrics fm(d.GetFont());
        // Integer average letter width, rounded: if the 52 letters measure 364 pixels, 364 / 26 =
        // 14 and (14 + 1) / 2 = 7. A width of 297 units then gives 297 * 7 / 4 = 519.75, so 520
        // pixels.
        const int avg =
            (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        EXPECT_EQ(d.GetClientRect().width(), int(std::lround(297.0 * avg / 4)));
        EXPECT_EQ(d.GetClientRect().height(), int(std::lround(236.0 * fm.height() / 8)));
        EXPECT_EQ(d.GetDlgItem(IDOK)->GetClientRectInDialog(), d.MapDialogRect(QRect(180, 214, 50, 14)));
        EXPECT_EQ(d.GetFont().family(), "WenQuanYi Micro Hei");
        QTest::keyClick(d.GetDlgItem(1071)->widget(), Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(DialogPages, ModalDialogFromAWorkerAndPlainScriptedCodes) {
    registerTemplates();
    ScriptedUi ui;
    // Codes are used in the order queued: IDOK goes to the worker's dialog, IDCANCEL to the one
    // shown afterwards on this thread.
    ui.Dialog(IDOK);
    ui.Dialog(IDCANCEL);
    int fromWorker = 0;
    QEventLoop loop;
    QThread* worker = QThread::create([&] {
        CContainer dlg;
        fromWorker = dlg.DoModal();
        platform::RunOnUiThread([&] { loop.quit(); });
    });
    worker->start();
    // Keeps this thread handling events while the worker is in DoModal; the worker's last step
    // ends the loop. The wait() that follows makes reading fromWorker and deleting the thread
    // object valid.
    loop.exec();
    worker->wait();
    delete worker;
    EXPECT_EQ(fromWorker, IDOK);
    CContainer dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const auto shown = ui.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].isDialog);
    EXPECT_EQ(shown[0].templateId, kDlgContainer);
    // The caption is the second tab's text, so OnInitDialog ran even though the answer was a bare
    // code.
    EXPECT_EQ(shown[0].caption, "标定表换算");

    CDialog missing(4711);
    EXPECT_EQ(missing.DoModal(), -1); // no such template
}

TEST(DialogPages, RealModalLoopEndsWithTheButtonPressed) {
    registerTemplates();
    platform::ScriptedAnswers::Enable(false);
    CContainer dlg;
    QTimer::singleShot(50, [&] {
        ASSERT_TRUE(dlg.IsWindow());
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    // The result is stored so that scripting is switched on again before any check, leaving later
    // tests their usual mode.
    const int result = dlg.DoModal();
    platform::ScriptedAnswers::Enable(true);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(dlg.IsWindow());
}

// The networking dialogs built offscreen: their controls and a picture of each.
#include "execution/connnetdlg.h"
#include "execution/networking.h"
#include "scripted.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"
#include "shell/touchinput.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Builds the networking dialogs without a user and checks their controls, their choice of port and
// the routing of their commands. A fixed list of two ports replaces the machine's own through a
// global hook, which is set before a dialog is created and cleared at the end of the test, as it
// would otherwise reach later tests. Dialogs opened with Create are driven directly and some are
// saved as pictures; for modal ones a script is queued in ScriptedUi before the call that opens
// them.
void Grab(CDialog& dlg, const char* name) {
    const QString dir = QStringLiteral(QEL_BINARY_DIR "/grabs");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.GetSafeHwnd()->grab().save(dir + "/" + name));
}

// The first port's display name differs from the last part of its path, so a mix-up of name and
// path shows up in the tests.
QList<platform::SerialPortInfo> TwoPorts() {
    platform::SerialPortInfo a, b;
    a.strPath = "/dev/ttyUSB0";
    a.strDisplayName = "ttyUSB0 (usb-FTDI_FT232R_USB_UART_A1-if00-port0)";
    b.strPath = "/dev/ttyS0";
    b.strDisplayName = "ttyS0";
    return {a, b};
}
} // namespace

TEST(NetDialogs, ConnNetDialogHasTheControlsAndKeepsItsValues) {
    netui::SetPortLister(TwoPorts);
    CConnNetDlg dlg;
    // The second listed port is configured, so the index 1 expected below cannot come from a plain
    // default to the first entry.
    dlg.m_strPort = "/dev/ttyS0";
    dlg.m_strPoint = "3";
    ASSERT_TRUE(dlg.Create(static_cast<QWidget*>(nullptr)));
    EXPECT_EQ(dlg.GetWindowText(), "组网");
    for (int id : {1035, 1036, 1161, 1010, 1011, 1423, IDOK, IDCANCEL})
        EXPECT_NE(dlg.GetDlgItem(id), nullptr) << id;
    EXPECT_EQ(dlg.GetDlgItem(1161)->GetCount(), 8);
    EXPECT_EQ(dlg.GetDlgItem(1010)->GetCount(), 6);
    EXPECT_EQ(dlg.GetDlgItem(1011)->GetCurSel(), 1) << "the port of Config.ini is chosen";
    EXPECT_FALSE(dlg.GetDlgItem(1161)->widget()->isEnabled()) << "node count off: its combo too";
    dlg.GetDlgItem(1035)->Click();
    EXPECT_TRUE(dlg.GetDlgItem(1161)->widget()->isEnabled());
    // The click alone has to update the member; the dialog has not been closed with OK.
    EXPECT_EQ(dlg.m_bNodeCount, 1);
    // isHidden tells whether the control itself was hidden, so the check holds even while the
    // dialog is not on screen.
    EXPECT_TRUE(dlg.GetDlgItem(1036)->widget()->isHidden());
    dlg.ShowWindow(true);
    Grab(dlg, "dialog153_connnet.png");
    dlg.DestroyWindow();
    netui::SetPortLister(nullptr);
}

TEST(NetDialogs, SingleWireAndProgressWindow) {
    netui::SetPortLister(TwoPorts);
    CSingleWire wire;
    ASSERT_TRUE(wire.Create(static_cast<QWidget*>(nullptr)));
    EXPECT_EQ(wire.GetWindowText(), "单个有线连接设置");
    // The test configures no port here, so the choice is the dialog's own.
    EXPECT_EQ(wire.GetDlgItem(1009)->GetCurSel(), 1) << "the last port is chosen";
    wire.ShowWindow(true);
    Grab(wire, "dialog163_singlewire.png");
    wire.DestroyWindow();

    CprogressDlg progress;
    ASSERT_TRUE(progress.Create(static_cast<QWidget*>(nullptr)));
    EXPECT_EQ(progress.GetWindowText(), "");
    EXPECT_EQ(progress.GetDlgItemText(1001), "操作正在进行,请稍候……");
    progress.GetDlgItem(1000)->SetPos(40);
    progress.ShowWindow(true);
    Grab(progress, "dialog174_progress.png");
    progress.DestroyWindow();
    netui::SetPortLister(nullptr);
}

TEST(NetDialogs, TouchModeTypesTheNodeCountOnTheKeypad) {
    netui::SetPortLister(TwoPorts);
    touch::SetSoftKeyboardSource([] { return true; });
    CConnNetDlg dlg;
    // Set before Create, because the node count combo is disabled while the count is off.
    dlg.m_bNodeCount = 1;
    ASSERT_TRUE(dlg.Create(static_cast<QWidget*>(nullptr)));
    ScriptedUi ui;
    // Stands in for the person at the keypad: enters 5 and presses the button that accepts it. It
    // must be queued before the focus notification, since the keypad opens and closes inside that
    // call.
    ui.Dialog([](CDialog& pad) {
        pad.SetDlgItemText(1017, "5");
        pad.SendNotify(1213, BN_CLICKED);
    });
    dlg.SendNotify(1161, CBN_SETFOCUS);
    EXPECT_EQ(dlg.GetDlgItem(1161)->GetWindowText(), "5");
    dlg.DestroyWindow();
    touch::SetSoftKeyboardSource(nullptr);
    netui::SetPortLister(nullptr);
}

TEST(NetDialogs, TheFrameRoutesTheNetworkingCommands) {
    CMainFrame frame;
    CNetworking networking(std::string{});
    // Checked before the target is added, which shows that the handlers found afterwards come from
    // the networking object and not from the frame.
    EXPECT_FALSE(frame.HasCommandHandler(32880));
    frame.AddCommandTarget(&networking);
    for (unsigned id : {32880u, 32896u, 32884u, 32886u})
        EXPECT_TRUE(frame.HasCommandHandler(id)) << id;
    // The enabled states below depend on this global: without a network, 32880 is available and
    // 32884 is not. OnCmdMsg returns true for both, as a disabled command still counts as handled.
    g_bNetworked = 0;
    platform::CTestCmdUI start(32880), renet(32884);
    EXPECT_TRUE(frame.OnCmdMsg(32880, &start));
    EXPECT_TRUE(start.m_bEnabled);
    EXPECT_TRUE(frame.OnCmdMsg(32884, &renet));
    EXPECT_FALSE(renet.m_bEnabled);
}

// Both port combos take a listed port by its name, a path typed into them, and show a configured
// path that is not listed as it was given.
TEST(NetDialogs, PortsAreDevicePathsChosenOrTyped) {
    netui::SetPortLister(TwoPorts);
    struct Case {
        QString configured;
        QString shown;   // the combo's text when the dialog opens
        QString typed;   // typed before OK (empty: keep what is shown)
        QString result;
    } cases[] = {
        {"/dev/ttyUSB0", "ttyUSB0 (usb-FTDI_FT232R_USB_UART_A1-if00-port0)", "", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7", "", "/dev/pts/7"},
        {"/dev/ttyS0", "ttyS0", "/dev/ttyACM3", "/dev/ttyACM3"},
        {"/dev/ttyS0", "ttyS0", "  /dev/pts/9 ", "/dev/pts/9"},
    };
    // The cases cover a listed port kept by its display name, an unlisted path kept as it is, a
    // typed path replacing a listed port, and a typed path whose surrounding spaces are dropped.
    for (const Case& c : cases) {
        CConnNetDlg conn;
        conn.m_strPort = c.configured;
        CSingleWire wire;
        wire.m_strPort = c.configured;
        for (CDialog* dlg : {static_cast<CDialog*>(&conn), static_cast<CDialog*>(&wire)}) {
            const int id = dlg == &conn ? 1011 : 1009;
            // A new script for each dialog, so one dialog's steps cannot be used up by the other.
            ScriptedUi ui;
            ui.Dialog([&](CDialog& d) {
                EXPECT_EQ(d.GetDlgItem(id)->GetWindowText(), c.shown) << c.configured.toStdString();
                if (!c.typed.isEmpty())
                    d.GetDlgItem(id)->SetWindowText(c.typed);
                d.SendNotify(IDOK, BN_CLICKED);
            });
            EXPECT_EQ(dlg->DoModal(), IDOK);
        }
        // The member holds the device path, not the text shown: "ttyUSB0 (usb-…)" has to come back
        // as /dev/ttyUSB0.
        EXPECT_EQ(conn.m_strPort, c.result);
        EXPECT_EQ(wire.m_strPort, c.result);
    }
    netui::SetPortLister(nullptr);
}

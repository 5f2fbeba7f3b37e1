// The field road in the assembled program: the data box simulator as a child process on a
// pseudo-terminal, on a clock ten times faster than real time; networking through the menu on the
// box's terminal and a new live test bound to the box; a port with nothing on it.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "execution/networking.h"
#include "execution/nodenet.h"
#include "platform/core/clock.h"
#include "platform/ui/dialog.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
constexpr unsigned ID_NET_WIRELESS = 32880;
constexpr unsigned ID_NET_WIRED = 32896;
constexpr double kScale = 10.0;

class FieldJourney : public Journey {
protected:
    void SetUp() override {
        Journey::SetUp();
        platform::InstallClock(std::make_shared<platform::ScaledClock>(kScale));
    }
    void TearDown() override {
        Journey::TearDown();
        NetClose(1);
        if (m_box.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_box.processId()), SIGTERM);
            if (!m_box.waitForFinished(3000))
                m_box.kill();
        }
        if (m_nMaster >= 0)
            ::close(m_nMaster);
        platform::InstallClock(nullptr);
    }
    // Starts the simulator with box 05 (device 1A2B3C4D); the terminal it serves.
    QString StartBox() {
        m_box.start(QStringLiteral(QEL_BOXSIM_EXE), {"--box", "05:1A2B3C4D", "--scale", QString::number(kScale)});
        if (!m_box.waitForStarted(30000) || !m_box.waitForReadyRead(30000))
            return {};
        const QString line = QString::fromLatin1(m_box.readLine()).trimmed();
        return line.startsWith("PTY ") ? line.mid(4) : QString();
    }
    // A terminal with nothing on its other end (this side holds it open and never answers).
    QString DeadTerminal() {
        m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_nMaster < 0 || ::grantpt(m_nMaster) != 0 || ::unlockpt(m_nMaster) != 0)
            return {};
        return QString::fromLocal8Bit(::ptsname(m_nMaster));
    }
    void WriteConfig(const QString& port, const char* nodes) {
        QFile f(Home() + "Config.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[NetWordInfo]\r\nPoint=1\r\nLimitTime=5\r\nPort=" + port.toLocal8Bit() + "\r\nNodes=" + nodes + "\r\n");
    }
    static bool WaitNetworking(int ms = 30000) {
        CNetworking* networking = execution::Networking();
        return networking && networking->WaitIdle(ms);
    }

    QProcess m_box;
    int m_nMaster = -1;
};
} // namespace

// Network > single wired on the simulator's terminal (Config.ini names it and the box), then
// File > New: the wizard offers the box found, and the new live test is bound to it over the
// terminal.
TEST_F(FieldJourney, WiredNetworkingOnTheBoxTerminalThenANewTestBoundToTheBox) {
    const QString pty = StartBox();
    ASSERT_FALSE(pty.isEmpty());
    WriteConfig(pty, "05:1A2B3C4D");
    ASSERT_TRUE(Start());
    EXPECT_FALSE(IsEnabled(cmd::ID_FILE_NEW)) << "no box yet";

    QString shownPort;
    ui.Dialog([&](CDialog& dlg) {
        shownPort = dlg.GetDlgItem(1009)->GetWindowText();
        dlg.SendNotify(IDOK, BN_CLICKED);
    });
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_NET_WIRED));
    ASSERT_TRUE(WaitNetworking());
    EXPECT_EQ(shownPort, pty) << "the terminal of Config.ini is offered";
    EXPECT_EQ(ui.Texts(), QStringList{"有线连接正常"});
    ASSERT_EQ(theApp.m_NodeTable.size(), 1u);
    EXPECT_EQ(theApp.m_NodeTable[0].m_nAddr, 0x05);
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_NEW));
    EXPECT_FALSE(IsEnabled(ID_NET_WIRED)) << "networked";

    ui.Box(IDYES); // integer loads
    ui.Dialog([](CDialog& wizard) { wizard.GetDlgItem(1004)->Click(); });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(doc->m_bLiveTest, 1);
    EXPECT_EQ(doc->m_nNodeAddr, 0x05);
    EXPECT_EQ(doc->m_nPressureZero, 456) << "the box's pressure range was read over the terminal";
    EXPECT_EQ(doc->m_nPressureFull, 3716);
    EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, doc);
    EXPECT_EQ(ui.Texts().size(), 2) << ui.Texts().join(" | ").toStdString();
    EXPECT_FALSE(IsEnabled(cmd::ID_FILE_NEW)) << "the only box is taken";
    EXPECT_GT(InkPixels(ActiveView()), 0);
}

// A terminal with nothing on it: wired networking ends with the message of no box at the time of
// one probe, the open test still paints, and a wireless networking in its long wait ends at once
// when it is cancelled (the program quitting), without a message.
TEST_F(FieldJourney, PortWithNothingAttachedEndsInTimeAndTheViewsStillPaint) {
    const QString dead = DeadTerminal();
    ASSERT_FALSE(dead.isEmpty());
    WriteConfig(dead, "05");
    ASSERT_TRUE(Start({Copy("vz6/vz6_201.qel")}));
    ASSERT_NE(ActiveView(), nullptr);
    const int inkBefore = InkPixels(ActiveView());
    ASSERT_GT(inkBefore, 0);

    ui.Dialog(IDOK);
    ui.Box(IDOK);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(Command(ID_NET_WIRED));
    ASSERT_TRUE(WaitNetworking());
    // One second for the combo and 1.1 s for the probe of box 05, on a clock ten times as fast.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(ui.Texts(), QStringList{"目前只有0个子节点"});
    EXPECT_FALSE(NetIsOpen());
    EXPECT_EQ(g_bNetworked.load(), 0);
    Pump(50);
    EXPECT_GT(InkPixels(ActiveView()), inkBefore / 2) << "the view went blank after the failed attempt";

    ui.Dialog(IDOK);
    ASSERT_TRUE(Command(ID_NET_WIRELESS));
    Pump(100);
    ASSERT_TRUE(execution::Networking()->IsBusy()) << "in its 20-second wait";
    timer.restart();
    execution::Networking()->Cancel();
    ASSERT_TRUE(WaitNetworking());
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_EQ(ui.Texts().size(), 1) << "no message after a cancelled networking";
    EXPECT_FALSE(NetIsOpen());
    EXPECT_GT(InkPixels(ActiveView()), inkBefore / 2);
}

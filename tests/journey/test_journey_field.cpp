// The field road in the assembled program: the data box simulator as a child process on a
// pseudo-terminal and the GPRS modem and supervision server simulators on loopback, all on a
// scaled clock; networking through the menu on the box's terminal, a new live test bound to the
// box and run to its end, saved, reopened and reported; a port with nothing on it.
#include "boxjourney.h"
#include "childprocess.h"
#include "docxcheck.h"
#include "pdfpages.h"
#include "reportcatcher.h"
#include "reportlines.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "execution/networking.h"
#include "execution/nodenet.h"
#include "execution/rundialogs.h"
#include "execution/testrun.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "platform/ui/dialog.h"
#include "setup/conversionc1dlg.h"
#include "setup/conversionc2dlg.h"
#include "setup/conversiondlg.h"
#include "setup/sensorsetdlg.h"
#include "setup/wizard.h"
#include "shell/mainframe.h"
#include "shell/mystatusbar.h"
#include "shell/qel_vzivapp.h"
#include "upload/gprscomm.h"
#include "upload/gprssender.h"
#include "view/qel_vzivview.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <QTime>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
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
        m_box.start(QStringLiteral(QEL_BOXSIM_EXE),
                    {"--box", "05:1A2B3C4D", "--scale", QString::number(kScale)});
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
        f.write("[NetWordInfo]\r\nPoint=1\r\nLimitTime=5\r\nPort=" + port.toLocal8Bit() +
                "\r\nNodes=" + nodes + "\r\n");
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

// File > New is on the File menu of the program without a test and of a test's window: greyed
// until a networked box is free, then it makes the live test, and greyed again while the only box
// is taken.
TEST_F(FieldJourney, NewTestIsOnTheFileMenuOnceABoxIsFree) {
    const QString pty = StartBox();
    ASSERT_FALSE(pty.isEmpty());
    WriteConfig(pty, "05:1A2B3C4D");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(MenuText(cmd::ID_FILE_NEW).startsWith(QStringLiteral("新建文件")))
        << "no File > New without a test";
    EXPECT_FALSE(IsEnabled(cmd::ID_FILE_NEW)) << "no box yet";

    ui.Dialog(IDOK);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_NET_WIRED));
    ASSERT_TRUE(WaitNetworking());
    ASSERT_TRUE(IsEnabled(cmd::ID_FILE_NEW));

    ui.Box(IDYES);
    ui.Dialog([](CDialog& wizard) { wizard.GetDlgItem(1004)->Click(); });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    ASSERT_NE(ActiveDoc(), nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_TRUE(MenuText(cmd::ID_FILE_NEW).startsWith(QStringLiteral("新建文件")))
        << "no File > New in a test's window";
    EXPECT_FALSE(IsEnabled(cmd::ID_FILE_NEW)) << "the only box is taken";
}

// A manual record begun and its wizard cancelled: the next File > New makes a test on the
// networked box, not a manual record.
TEST_F(FieldJourney, NewTestAfterACancelledManualRecordIsBoundToTheBox) {
    const QString pty = StartBox();
    ASSERT_FALSE(pty.isEmpty());
    WriteConfig(pty, "05:1A2B3C4D");
    ASSERT_TRUE(Start());
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_NET_WIRED));
    ASSERT_TRUE(WaitNetworking());

    ui.Box(IDYES);                                                        // integer loads
    ui.Dialog([](CDialog& wizard) { wizard.GetDlgItem(1005)->Click(); }); // 取消
    ui.Box(IDOK); // "参数设置尚未完成，确定退出吗？"
    ASSERT_TRUE(Command(cmd::ID_MANUAL_RECORD));
    ASSERT_EQ(ActiveDoc(), nullptr);

    ui.Box(IDYES);
    ui.Dialog([](CDialog& wizard) { wizard.GetDlgItem(1004)->Click(); });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(doc->m_bManualRecordDoc, 0);
    EXPECT_EQ(doc->m_nNodeAddr, 0x05);
    EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, doc) << "the box is taken by the new test";
}

// The default user (switch user with an empty name) may look at a live test but neither start
// it nor adjust its gauges nor change its setup; the operator may again.
TEST_F(FieldJourney, DefaultUserCannotStartOrAdjustALiveTestTheOperatorCan) {
    constexpr unsigned ID_START = 32887, ID_ADJUST = 32855;
    const QString pty = StartBox();
    ASSERT_FALSE(pty.isEmpty());
    WriteConfig(pty, "05:1A2B3C4D");
    {
        QFile accounts(Home() + "FactoryAccounts.ini");
        ASSERT_TRUE(accounts.open(QIODevice::WriteOnly));
        accounts.write("[FactoryAccounts]\nOperator=KVOT\nAdministrator=pelwo\n");
    }
    ASSERT_TRUE(Start());
    ui.Box(IDOK); // the factory accounts: are you sure?
    ui.Box(IDOK); // restored
    ASSERT_TRUE(Command(cmd::ID_FACTORY_RESET));
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_NET_WIRED));
    ASSERT_TRUE(WaitNetworking());
    ui.Box(IDYES);
    ui.Dialog([](CDialog& wizard) { wizard.GetDlgItem(1004)->Click(); });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    ASSERT_NE(ActiveDoc(), nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_EQ(theApp.m_nUserLevel, 2);
    EXPECT_TRUE(IsEnabled(ID_START));
    EXPECT_TRUE(IsEnabled(ID_ADJUST));

    // Switch user, no name, OK to the default user's permissions.
    ui.Dialog([](CDialog& login) { login.GetDlgItem(IDOK)->Click(); });
    ui.Box(IDOK);
    ASSERT_TRUE(Command(cmd::ID_SWITCH_USER));
    ASSERT_EQ(theApp.m_nUserLevel, 0);
    for (unsigned id : {ID_START, ID_ADJUST, cmd::ID_INITIAL_SETTINGS, cmd::ID_DATA_SETTINGS,
                        cmd::ID_SENSOR_SETTINGS, cmd::ID_PASSWORD, cmd::ID_FACTORY_RESET})
        EXPECT_FALSE(IsEnabled(id)) << id;

    // The operator of the factory accounts may start and adjust again.
    ui.Dialog([](CDialog& login) {
        login.SetDlgItemText(1064, QStringLiteral(" kvot "));
        login.SetDlgItemText(1166, QStringLiteral("KVOT"));
        login.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_SWITCH_USER));
    ASSERT_EQ(theApp.m_nUserLevel, 1);
    for (unsigned id : {ID_START, ID_ADJUST, cmd::ID_INITIAL_SETTINGS, cmd::ID_PASSWORD})
        EXPECT_TRUE(IsEnabled(id)) << id;
    EXPECT_FALSE(IsEnabled(cmd::ID_FACTORY_RESET));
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

namespace {

constexpr unsigned ID_START_TEST = 32887;
constexpr unsigned ID_STOP_TEST = 32853;
constexpr unsigned ID_GPRS_PORT = 32920;
constexpr unsigned ID_GPRS_REGISTER = 32921;
constexpr unsigned ID_GPRS_RESUME = 32924;
// The run's clock: a minute of the test in 10 ms, so a test of about forty minutes takes some
// twenty-five seconds, and the box still answers well inside the program's waits.
constexpr double kRunScale = 100.0;

// Stands in for the desktop's program: the files it is asked to open.
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// Seconds of the day of a row's time ("HH:mm:ss", or the initial row's full date-time).
int SecondsOfDay(const std::string& text) {
    const QString t = QString::fromStdString(text).section(' ', -1);
    const QTime time = QTime::fromString(t, "HH:mm:ss");
    return time.isValid() ? time.msecsSinceStartOfDay() / 1000 : -1;
}

// Minutes between two row times (the run stays within a day, or wraps midnight once).
double MinutesBetween(const Data_Struct& a, const Data_Struct& b) {
    return double((SecondsOfDay(b.m_strTime) - SecondsOfDay(a.m_strTime) + 86400) % 86400) / 60.0;
}

// A level of the run as its rows show it: its load and the index of its first and last row.
struct RunLevel {
    float load;
    size_t first, last;
};

std::vector<RunLevel> LevelsOf(const RowVector& rows) {
    std::vector<RunLevel> out;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (out.empty() || rows[i].m_fControlLoad != out.back().load)
            out.push_back({rows[i].m_fControlLoad, i, i});
        else
            out.back().last = i;
    }
    return out;
}

// What goes wrong on the way.
struct Variant {
    const char* name;
    bool breakRadio;    // the box's radio link is dead for a while in the second level
    bool restartServer; // the supervision server is killed in the third level and started again
};
// A variant shows by its name in the test's output.
void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.name;
}

class FieldTestJourney : public BoxJourney, public ::testing::WithParamInterface<Variant> {
protected:
    explicit FieldTestJourney(QDateTime runStart = {}, double runScale = kRunScale)
        : BoxJourney(runScale, runStart) {}
    void TearDown() override {
        // What the program's quit does: the upload thread ends and the modem's port closes.
        if (auto* thread = static_cast<gprs::CGprsSendThread*>(theApp.m_hGprsThread)) {
            thread->Shutdown();
            delete thread;
            theApp.m_hGprsThread = nullptr;
        }
        if (theApp.m_GprsComm)
            theApp.m_GprsComm->Close();
        g_bGprsOn = 0;
        theApp.m_bGprsSuspended = 0;
        // as BoxJourney's, with the modem and the server ended before the box
        Journey::TearDown();
        NetClose(1);
        m_modem.End();
        m_server.End();
        m_box.End();
        platform::InstallClock(nullptr);
    }
    // The program lost while its box is held stopped: the test's window goes without a word (as a
    // killed program's would), its autosave file left as it was; then the box is let go.
    void CloseTheLostProgram(const QString& autosave) {
        const QString copy = QDir(Home()).filePath("lost.org");
        ASSERT_TRUE(QFile::copy(autosave, copy));
        ui.Box(IDYES); // 实验正在进行,确定要关闭吗?
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 20000)) << ui.Texts().join(" | ").toStdString();
        QFile::remove(autosave);
        ASSERT_TRUE(QFile::copy(copy, autosave));
        m_box.Signal(SIGCONT);
    }
    // The upload settings of the device and the user the simulated server knows.
    static constexpr const char* kUploadSettings =
        "[GPRS]\r\nEquipmentNo=EQ-01\r\nUserName=user1\r\nPersonnel=p\r\nSiteAddress=site\r\n";
    // The box simulator, the supervision server (its address) and a modem that forwards to it
    // (its terminal); Config.ini names the box's terminal and the box, then `more`.
    void StartBoxServerAndModem(QString& address, QString& modemTty, const QByteArray& more) {
        address = StartServer(0);
        ASSERT_FALSE(address.isEmpty());
        modemTty = m_modem.Start(QStringLiteral(QEL_GPRS_MODEM_EXE), {"--server", address});
        ASSERT_TRUE(modemTty.startsWith("/dev/")) << modemTty.toStdString();
        StartBox({}, more);
    }
    // The program started and networked by wire to the box (its message answered).
    bool StartNetworked() {
        if (!Start())
            return false;
        ui.Dialog(IDOK);
        ui.Box(IDOK); // 有线连接正常
        return NetworkWired();
    }
    // File > 新建文件 on the networked box, the wizard answered: pile number `pile` (none: the
    // wizard's), up to `max` kN in levels of 100 kN read every minute, unloaded in `unloadSteps`
    // steps (none: the scheme's). The new test, or null with a failure.
    CQEL_VZIVDoc* NewTestEveryMinute(const char* pile, const char* max, const char* unloadSteps);
    // A new test numbered `number` made with the wizard (300 kN in levels of 100 kN read every
    // minute, unloaded in two steps), then the modem's port opened on `modemTty`; null, with a
    // failure, when either did not happen.
    CQEL_VZIVDoc* NewUploadTest(const char* number, const QString& modemTty);
    // The run's end, and the completion message answered, the window refreshed after it.
    void WaitForTheEnd(CQEL_VZIVDoc* doc) {
        ASSERT_TRUE(RunUntil([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 60000));
        ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000));
        Pump(1200);
    }
    // File > 输出到WORD of the active test: the blocks of the report the desktop is asked to open.
    void WordReport(std::vector<docx::BlockInfo>& blocks) {
        DesktopOpener desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        const bool exported = Command(cmd::ID_EXPORT_WORD);
        QDesktopServices::unsetUrlHandler("file");
        ASSERT_TRUE(exported);
        ASSERT_EQ(desktop.opened.size(), 1);
        docx::PackageReader package;
        ASSERT_TRUE(package.Open(desktop.opened.first().toStdString()));
        blocks = docx::ReadBody(package.Part("word/document.xml"));
    }
    // The texts of a report table's row, trimmed.
    static QStringList CellTexts(const std::vector<docx::CellInfo>& row) {
        QStringList cells;
        for (const docx::CellInfo& c : row)
            cells << QString::fromStdString(c.text).trimmed();
        return cells;
    }
    // Network > wired on the box's terminal, under a clock ten times slower than the run's: the
    // probe of the box then waits long enough for a simulator on a busy machine.
    bool NetworkWired() {
        InstallRunClock(10.0);
        const bool done =
            Command(ID_NET_WIRED) && RunUntil([] { return !execution::Networking()->IsBusy(); }, 20000);
        InstallRunClock();
        return done;
    }
    // A running test of the custom standard on the box simulator over wired networking: up to
    // `max` kN in levels of 100 kN, a reading every minute, levels advancing by themselves. Null
    // (after the failure) when it did not start.
    CQEL_VZIVDoc* StartRunInLevelsOf100(const char* max, const char* testNumber = nullptr);
    // A test run to 300 kN in levels of 100 kN as `testNumber` until three readings at 100 kN are
    // in, then gauge 1 of its second reading corrected to 0.77 in the detail table while it runs.
    // Null (after the failure) when any of it did not happen.
    CQEL_VZIVDoc* RunWithTheSecondReadingCorrected(const char* testNumber) {
        CQEL_VZIVDoc* const doc = StartRunInLevelsOf100("300", testNumber);
        if (!doc || !RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 3; }, 30000)) {
            ADD_FAILURE() << "the run did not reach three readings at 100 kN";
            return nullptr;
        }
        Pump(300);
        const int gauge1 = GaugeColumn(1);
        if (gauge1 <= 0) {
            ADD_FAILURE() << "no column of gauge 1";
            return nullptr;
        }
        TypeIntoCell(DetailGrid(), 3, gauge1, QStringLiteral("0.77"));
        return doc;
    }
    // The detail table's column of gauge `gauge` (0 when there is none).
    int GaugeColumn(int gauge) {
        CGridCtrl* detail = DetailGrid();
        return detail ? ColumnOf(detail, QStringLiteral("表%1").arg(gauge), 1) : 0;
    }
    // Stops the running test, answering its two questions, and waits for the view's last refresh.
    bool StopTheRun(CQEL_VZIVDoc* doc) {
        ui.Box(IDYES);
        ui.Box(IDOK);
        if (!Command(ID_STOP_TEST) || !RunUntil([doc] { return !doc->m_bRunning; }, 10000))
            return false;
        Pump(1200);
        return true;
    }
    // The readings a record holds: its rows (the complete ones while a standard leaves some out of
    // the shown rows), without a live row still changing.
    static RowVector Readings(const CTestData& rec) {
        auto lock = rec.Lock();
        RowVector rows = rec.m_bDBJFiltered ? rec.m_vAllData.vec() : rec.m_vData.vec();
        if (rec.HasLiveRow())
            rows.pop_back();
        return rows;
    }
    // Ends the run, then saves the test as `name` in the home folder, closes it and opens it again:
    // the ended record holds each reading of `running` as it was (gauges 1 to `gauges`), and the
    // test opened again every reading of the ended record (within the file's 0.01 mm).
    void EndSaveAndReopen(CQEL_VZIVDoc* doc, const RowVector& running, int gauges, const QString& name) {
        ASSERT_TRUE(StopTheRun(doc));
        const RowVector ended = Readings(doc->m_TestData);
        ExpectReadings(ended, running, gauges, 0.0, "ended");
        ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath(name)));
        const RowVector back = Readings(ActiveDoc()->m_TestData);
        ASSERT_EQ(back.size(), ended.size());
        ExpectReadings(back, ended, gauges, 0.006, "reopened");
    }
    // Each reading of `expected` at its place in `actual`: the same time, and gauges 1 to `gauges`
    // the same (within `tolerance`, the file's 0.01 mm, when it is not 0).
    static void ExpectReadings(const RowVector& actual, const RowVector& expected, int gauges,
                               double tolerance, const char* where) {
        ASSERT_GE(actual.size(), expected.size()) << where;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i].m_strTime, expected[i].m_strTime) << where << " row " << i;
            for (int g = 0; g < gauges; ++g) {
                if (tolerance == 0.0)
                    EXPECT_EQ(actual[i].m_fDisp[g], expected[i].m_fDisp[g])
                        << where << " row " << i << " gauge " << g + 1;
                else
                    EXPECT_NEAR(actual[i].m_fDisp[g], expected[i].m_fDisp[g], tolerance)
                        << where << " row " << i << " gauge " << g + 1;
            }
        }
    }
    // The supervision server's events so far (both of its lives).
    QStringList ServerEvents() {
        m_events << m_server.TakeLines();
        return m_events;
    }
    QString StartServer(int port, const QStringList& more = {}) {
        const QString line = m_server.Start(
            QStringLiteral(QEL_GPRS_SERVER_EXE),
            QStringList{"--port", QString::number(port), "--device", "EQ-01", "--user", "user1"} + more);
        return line.startsWith("listening on ") ? line.section(' ', -1) : QString();
    }

    // Makes a new test on the box through the wizard: a custom scheme of 100 kN levels to 300 kN,
    // a reading every minute, its load conversion the calibration table of (MPa, kN) `points`
    // for a jack rated 500 kN, two jacks on the pile; then starts its run.
    void NewTestOnACalibrationTable(const std::vector<std::pair<QString, QString>>& points,
                                    CQEL_VZIVDoc*& doc);

    Child m_modem, m_server;
    QStringList m_events;
};

// The wizard's loading-scheme page (after Next from the information page): the custom standard
// with the maximum, first and further level loads given and a reading every minute.
CDialog* CustomSchemeEveryMinute(CWizard& wizard, const char* max, const char* first, const char* step) {
    wizard.GetDlgItem(1003)->Click();
    CDialog* scheme = wizard.Page(2);
    CDlgItem* standards = scheme->GetDlgItem(1604);
    standards->SetCurSel(standards->GetCount() - 1);
    scheme->SendNotify(1604, CBN_SELCHANGE);
    scheme->SetDlgItemText(1595, max);
    scheme->SetDlgItemText(1596, first);
    scheme->SetDlgItemText(1597, step);
    for (int id = 1574; id <= 1591; ++id)
        scheme->SetDlgItemText(id, "1");
    return scheme;
}

// The scheme page's unloading: `steps` steps of 2 minutes each, the last of 3 minutes.
void UnloadInSteps(CDialog* scheme, const char* steps) {
    scheme->SetDlgItemText(1594, steps);
    scheme->SetDlgItemText(1592, "2");
    scheme->SetDlgItemText(1593, "3");
}

CQEL_VZIVDoc* FieldTestJourney::NewTestEveryMinute(const char* pile, const char* max,
                                                   const char* unloadSteps) {
    ui.Box(IDYES);
    ui.Dialog([pile, max, unloadSteps](CDialog& dlg) {
        auto& wizard = static_cast<CWizard&>(dlg);
        if (pile)
            wizard.Page(1)->SetDlgItemText(1001, QString::fromUtf8(pile));
        CDialog* scheme = CustomSchemeEveryMinute(wizard, max, "100", "100");
        if (unloadSteps)
            UnloadInSteps(scheme, unloadSteps);
        wizard.GetDlgItem(1004)->Click();
    });
    CQEL_VZIVDoc* const doc = Command(cmd::ID_FILE_NEW) ? ActiveDoc() : nullptr;
    if (!doc)
        ADD_FAILURE() << "no new test: " << ui.Texts().join(" | ").toStdString();
    return doc;
}

CQEL_VZIVDoc* FieldTestJourney::NewUploadTest(const char* number, const QString& modemTty) {
    CQEL_VZIVDoc* const doc = NewTestEveryMinute(number, "300", "2");
    if (!doc)
        return nullptr;
    ui.Dialog([&modemTty](CDialog& dlg) {
        dlg.SetDlgItemText(1011, modemTty);
        dlg.GetDlgItem(IDOK)->Click();
    });
    if (!Command(ID_GPRS_PORT)) {
        ADD_FAILURE() << "the modem's port did not open: " << ui.Texts().join(" | ").toStdString();
        return nullptr;
    }
    return doc;
}

} // namespace

// The field road from the first dialog to the report: wired networking on the box's terminal, the
// modem's port and the registration with the supervision server, File > New (a four-level slow
// test of the custom standard with two unloading steps, one-minute readings), start; the levels end
// by the stability rule and the test unloads by the pump and completes; saved, closed and
// reopened, its summary table and word report give each level the time it took in the run, its
// time curve a point per reading, its record one row per scheduled reading and a secondary row
// per cycle (kept in the file, shown nowhere); the server kept every scheduled reading once, in order, then
// the end.
TEST_P(FieldTestJourney, SlowTestRunsSavesReopensAndReachesTheServer) {
    const Variant& v = GetParam();
    QElapsedTimer wall;
    wall.start();
    QString address, modemTty;
    ASSERT_NO_FATAL_FAILURE(StartBoxServerAndModem(address, modemTty, kUploadSettings));
    // Network > wired on the box's terminal.
    ASSERT_TRUE(StartNetworked());
    ASSERT_EQ(ui.Texts(), QStringList{"有线连接正常"});

    // File > New: integer loads; the wizard: project and test number, the custom standard with
    // 400 kN in four levels of 100 kN, two unloading steps, readings every minute.
    ui.Box(IDYES);
    ui.Dialog([](CDialog& dlg) {
        auto& wizard = static_cast<CWizard&>(dlg);
        CDialog* info = wizard.Page(1);
        info->SetDlgItemText(1000, QStringLiteral("场地试验"));
        info->SetDlgItemText(1001, QStringLiteral("F1"));
        CDialog* scheme = CustomSchemeEveryMinute(wizard, "400", "100", "100");
        UnloadInSteps(scheme, "2");
        wizard.GetDlgItem(1003)->Click();
        wizard.GetDlgItem(1004)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_EQ(doc->m_bLiveTest, 1);
    EXPECT_EQ(doc->m_DataSetDlg.m_fMaxLoad, 400.0f);
    EXPECT_EQ(doc->m_DataSetDlg.m_fFirstLoad, 100.0f);
    EXPECT_EQ(doc->m_DataSetDlg.m_fSingleLoad, 100.0f);
    EXPECT_EQ(doc->m_DataSetDlg.m_nFastLoad, 0) << "the slow method";
    EXPECT_EQ(doc->m_DataSetDlg.m_nLoadTime[0], 1);

    // The modem's port and the registration with the server.
    ui.Dialog([&modemTty](CDialog& dlg) {
        dlg.SetDlgItemText(1011, modemTty);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_GPRS_PORT));
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_GPRS_REGISTER));
    ASSERT_EQ(ui.Texts().last(), QStringLiteral("注册成功!"));

    // Start, levels advancing by themselves; unloading by the pump when asked.
    ASSERT_TRUE(StartRunAdvancingByItself(true, true));
    EXPECT_EQ(doc->m_bRunning, 1);

    auto scheduledAt = [doc](float level) { return ScheduledReadingsAt(doc, level); };
    double outageMinutes = 0;
    if (v.breakRadio) {
        ASSERT_TRUE(RunUntil([&] { return scheduledAt(200) >= 3; }, 30000));
        const qint64 from = platform::CurrentClock().TickMs();
        m_box.Signal(SIGSTOP); // the radio is dead for three minutes of the test
        Pump(1800);
        m_box.Signal(SIGCONT);
        outageMinutes = double(platform::CurrentClock().TickMs() - from) / 60000.0;
    }
    if (v.restartServer) {
        ASSERT_TRUE(RunUntil([&] { return scheduledAt(300) >= 2; }, 30000));
        const QString port = address.section(':', -1);
        m_server.End();
        ASSERT_TRUE(RunUntil([] { return theApp.m_bGprsSuspended == 1; }, 10000))
            << "the upload did not notice the server going";
        ServerEvents();
        ASSERT_EQ(StartServer(port.toInt()), address);
        ASSERT_TRUE(RunUntil([&] { return m_modem.TakeLines().contains("server again"); }, 10000));
        ASSERT_TRUE(Command(ID_GPRS_RESUME));
    }
    ASSERT_TRUE(RunUntil([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 60000))
        << "rows " << doc->m_TestData.m_vData.size() << ", level " << doc->m_nLevelLoad.load();
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000));
    EXPECT_EQ(ui.Texts().last(), QStringLiteral("恭喜,实验:场地试验,IP: 5成功结束"));
    // the test's thread ends once the message is answered
    EXPECT_TRUE(RunUntil([doc] { return runctl::ExitCode(*doc) == runctl::kExitNormal; }, 5000))
        << "exit code " << runctl::ExitCode(*doc);

    // The record: the initial row and the scheduled readings; every cycle in the secondary rows,
    // none in the raw rows (those are a file's own).
    RowVector rows;
    TempRowVector cycles;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
        cycles = doc->m_TestData.m_vDataTemp;
        EXPECT_TRUE(doc->m_TestData.m_vRawData.empty());
    }
    // The end refilled the test's window: the readings as they stay; the
    // live refresh (the view's clock goes on) writes no line over them.
    Pump(1200);
    {
        CGridCtrl* detail = DetailGrid();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->GetRowCount(), 2 + int(rows.size()));
        const int last = 2 + int(rows.size()) - 1;
        const int gauge = ColumnOf(detail, QStringLiteral("表1"), 1);
        ASSERT_GE(gauge, 0);
        EXPECT_EQ(Text(detail, last, gauge),
                  QString::asprintf("%.2f", double(rows.back().m_fDisp[0]) + 0.000052));
        // every line as the record holds it, the last reading's time included
        for (int r = 2; r <= last; ++r)
            EXPECT_EQ(Text(detail, r, 1),
                      QString::fromStdString(rows[r - 2].m_strTime).section(QChar(' '), -1))
                << "line " << r;
    }
    const std::vector<RunLevel> levels = LevelsOf(rows);
    // The ended test's summary: each level's minutes and their running total, which its file
    // gives again when reopened (checked there).
    std::vector<std::pair<double, double>> endedMinutes;
    {
        CGridCtrl* summary = SummaryGrid();
        ASSERT_NE(summary, nullptr);
        for (size_t k = 0; k < levels.size(); ++k)
            endedMinutes.emplace_back(Text(summary, 2 + int(k), 2).toDouble(),
                                      Text(summary, 2 + int(k), 3).toDouble());
    }
    std::vector<float> loads;
    for (const RunLevel& l : levels)
        loads.push_back(l.load);
    ASSERT_EQ(loads, (std::vector<float>{100, 200, 300, 400, 200, 0}));
    // Besides the scheduled readings a level keeps at most its closing reading (an unloading step
    // that ended between two of its readings).
    std::vector<size_t> scheduled;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].m_nScheduled == 1) {
            scheduled.push_back(i);
            continue;
        }
        EXPECT_TRUE(i + 1 == rows.size() || rows[i + 1].m_fControlLoad != rows[i].m_fControlLoad)
            << "row " << i << " is neither a scheduled reading nor a level's last";
    }
    for (size_t k = 0; k < 4; ++k) {
        // The stability rule needs eight readings of a level (minute 0 to 7).
        const size_t n = levels[k].last - levels[k].first + 1;
        EXPECT_GE(n, 8u) << "level " << levels[k].load;
        EXPECT_LE(n, 16u) << "level " << levels[k].load;
    }
    EXPECT_GT(cycles.size(), 10 * rows.size()) << "a secondary row per cycle";

    // The server kept every scheduled reading once, in order, then the end.
    ASSERT_TRUE(RunUntil([&] { return ServerEvents().contains("end F1"); }, 20000))
        << m_events.join('\n').toStdString();
    // A reading sent again because its answer came late (a busy machine at the run's fast clock)
    // is recognised by the server and kept once: it is not a second reading.
    QStringList readings;
    int resent = 0;
    for (const QString& e : ServerEvents()) {
        if (e.startsWith("reading "))
            readings << e;
        resent += e.startsWith("repeat ");
    }
    if (resent > 0)
        std::printf("[ journey  ] %d reading(s) sent again and kept once by the server\n", resent);
    ASSERT_EQ(readings.size(), int(scheduled.size())) << readings.join('\n').toStdString();
    for (size_t k = 0; k < scheduled.size(); ++k) {
        const size_t i = scheduled[k];
        const QStringList f = readings[int(k)].split(' ');
        ASSERT_EQ(f.size(), 5) << readings[int(k)].toStdString(); // kind, pile, load, time, gauge
        EXPECT_EQ(f[2].toFloat(), rows[i].m_fControlLoad) << "row " << i;
        EXPECT_NEAR(f[3].toDouble() * 86400.0, SecondsOfDay(rows[i].m_strTime), 1.0) << "row " << i;
    }
    EXPECT_EQ(ServerEvents().count("start F1"), 1);
    EXPECT_EQ(ServerEvents().count("end F1"), 1);

    // Save, close, reopen.
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath("field.QEL")));
    CQEL_VZIVDoc* back = ActiveDoc();
    EXPECT_EQ(back->m_TestData.m_vData.size(), rows.size());
    EXPECT_EQ(back->m_TestData.m_vDataTemp.size(), cycles.size()) << "the file carries every cycle";
    EXPECT_TRUE(back->m_TestData.m_vRawData.empty());
    // The detail table: the readings from the first row under the head, each at its row.
    CGridCtrl* detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetRowCount(), 2 + int(rows.size()));
    for (size_t i = 0; i < rows.size(); i += rows.size() - 1) {
        const int r = 2 + int(i);
        EXPECT_EQ(Text(detail, r, 0).toFloat(), rows[i].m_fControlLoad) << "reading " << i;
        EXPECT_EQ(Text(detail, r, 1), QString::fromStdString(rows[i].m_strTime).section(' ', -1))
            << "reading " << i;
    }
    // Each reading's oil pressure is derived from its load: a larger load, a higher pressure.
    const int oil = ColumnOf(detail, QStringLiteral("油压\r\n(MPa)"));
    const int load = ColumnOf(detail, QStringLiteral("荷载\r\n(kN)"));
    if (oil >= 0 && load >= 0) {
        std::map<float, float> pressureOf;
        for (size_t i = 0; i < rows.size(); ++i)
            pressureOf[Text(detail, 2 + int(i), load).toFloat()] = Text(detail, 2 + int(i), oil).toFloat();
        float last = -1.0f;
        for (const auto& [l, p] : pressureOf) {
            if (l > 0.0f) {
                EXPECT_GT(p, last) << "oil pressure at " << l << " kN";
            }
            last = p;
        }
    } else {
        ADD_FAILURE() << "no oil-pressure or load column: " << Row(detail, 0).join('|').toStdString();
    }
    std::printf("[ journey  ] reopened detail table: %d rows (%zu readings; %zu cycles kept)\n",
                detail->GetRowCount(), rows.size(), cycles.size());

    // The summary table: each level's duration and the running total are those of the run,
    // within a reading interval.
    CGridCtrl* summary = SummaryGrid();
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(Text(summary, 0, 2), QStringLiteral("历时(min)"));
    ASSERT_EQ(summary->GetRowCount(), 2 + int(levels.size())) << Row(summary, 2).join(',').toStdString();
    const int interval = 1;
    double total = 0;
    std::vector<double> runMinutes;
    for (size_t k = 0; k < levels.size(); ++k) {
        const double minutes = MinutesBetween(rows[levels[k].first], rows[levels[k].last]);
        runMinutes.push_back(minutes);
        total += minutes;
        const int r = 2 + int(k);
        // A reopened test counts a level's minutes by its readings' times: the level whose
        // reading the dead radio made late holds the minutes of the outage too.
        EXPECT_EQ(Text(summary, r, 1).toFloat(), levels[k].load) << "level " << k;
        EXPECT_NEAR(Text(summary, r, 2).toDouble(), minutes, interval) << "level " << k;
        EXPECT_NEAR(Text(summary, r, 3).toDouble(), total, interval * (k + 1)) << "level " << k;
        if (v.breakRadio && k == 1)
            EXPECT_GE(Text(summary, r, 2).toDouble(), outageMinutes - interval) << "the level of the outage";
        std::printf("[ journey  ] level %.0f kN: run %.2f min, summary %s min\n", double(levels[k].load),
                    minutes, Text(summary, r, 2).toUtf8().constData());
    }

    for (size_t k = 0; k < levels.size(); ++k) {
        EXPECT_EQ(Text(summary, 2 + int(k), 2).toDouble(), endedMinutes[k].first)
            << "level " << k << " when it ended";
        EXPECT_EQ(Text(summary, 2 + int(k), 3).toDouble(), endedMinutes[k].second)
            << "level " << k << " when it ended";
    }

    // The time curves: a point per reading of the loading levels; the initial row is the test's
    // baseline, no reading of its first level.
    size_t loadingRows = 1; // the initial row and the readings up to the first unloading step
    while (loadingRows < rows.size() &&
           rows[loadingRows].m_fControlLoad >= rows[loadingRows - 1].m_fControlLoad)
        ++loadingRows;
    --loadingRows;
    CQEL_VZIVView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    bool sawTimeCurve = false;
    for (CGraph* g : view->m_Graph) {
        if (!g || g->m_TimeSeries.empty())
            continue;
        sawTimeCurve = true;
        EXPECT_EQ(g->m_TimeSeries.size(), loadingRows) << "a point per scheduled reading";
    }
    EXPECT_TRUE(sawTimeCurve);

    // The word report: its summary table's 历时 column says the same.
    std::vector<docx::BlockInfo> report;
    ASSERT_NO_FATAL_FAILURE(WordReport(report));
    // The summary table: a head row with 历时 over two grid columns (本级, 累计), then the levels.
    auto cellAt = [](const std::vector<docx::CellInfo>& row, int gridCol) {
        for (const docx::CellInfo& c : row)
            if (c.gridStart == gridCol)
                return QString::fromStdString(c.text).trimmed();
        return QString();
    };
    bool sawSummary = false;
    for (const docx::BlockInfo& b : report) {
        if (!b.isTable)
            continue;
        const auto& t = b.table.rows;
        for (size_t head = 0; head + 1 < t.size() && !sawSummary; ++head) {
            int durationCol = -1;
            for (const docx::CellInfo& c : t[head])
                if (QString::fromStdString(c.text).startsWith(QStringLiteral("历时")))
                    durationCol = c.gridStart;
            if (durationCol < 0)
                continue;
            sawSummary = true;
            ASSERT_EQ(cellAt(t[head + 1], durationCol), QStringLiteral("本级"));
            std::vector<double> levelMinutes;
            for (size_t r = head + 2; r < t.size(); ++r)
                if (!cellAt(t[r], durationCol).isEmpty())
                    levelMinutes.push_back(cellAt(t[r], durationCol).toDouble());
            ASSERT_EQ(levelMinutes.size(), runMinutes.size());
            for (size_t k = 0; k < runMinutes.size(); ++k)
                EXPECT_NEAR(levelMinutes[k], runMinutes[k], interval)
                    << "level " << k << " of the report";
        }
    }
    EXPECT_TRUE(sawSummary) << "no summary table with 历时 in the report";

    const qint64 ms = wall.elapsed();
    RecordProperty("wall_ms", int(ms));
    std::printf("[ journey  ] %s: %lld ms, %zu rows, %zu cycle rows\n", v.name, static_cast<long long>(ms),
                rows.size(), cycles.size());
}

CQEL_VZIVDoc* FieldTestJourney::StartRunInLevelsOf100(const char* max, const char* testNumber) {
    StartBox({});
    if (HasFatalFailure() || !StartNetworked())
        return nullptr;
    if (!NewTestEveryMinute(testNumber, max, nullptr))
        return nullptr;
    return StartRunAdvancingByItself(false, false) ? ActiveDoc() : nullptr;
}

// A scheme whose level load is not a whole number (500 kN in 6 levels: 83.33 kN, the first of
// twice that): the box is loaded at each level the scheme page lists, as the page shows it, the
// maximum last and no level besides them, then unloaded in three equal whole-kN steps from the
// 500 kN reached (s = 166: 334, 168, 0), as the page shows them.
TEST_F(FieldTestJourney, FractionalLevelLoadRunsTheSchemesLevelsAndNoOther) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    QStringList loading, unloading;
    ui.Box(IDYES);
    ui.Dialog([&](CDialog& dlg) {
        auto& wizard = static_cast<CWizard&>(dlg);
        CDialog* scheme = CustomSchemeEveryMinute(wizard, "100", "100", "100");
        scheme->SetDlgItemText(1605, "6");
        scheme->SetDlgItemText(1595, "500");
        UnloadInSteps(scheme, "3");
        for (int id = 1544; id < 1564 && !scheme->GetDlgItemText(id).isEmpty(); ++id)
            loading << scheme->GetDlgItemText(id);
        for (int id = 1564; id < 1574 && !scheme->GetDlgItemText(id).isEmpty(); ++id)
            unloading << scheme->GetDlgItemText(id);
        wizard.GetDlgItem(1004)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_EQ(loading.join(' ').toStdString(), "167 250 333 417 500");
    ASSERT_EQ(unloading.join(' ').toStdString(), "334 168 0");
    ASSERT_TRUE(StartRunAdvancingByItself(true, true));
    ASSERT_NO_FATAL_FAILURE(WaitForTheEnd(doc));

    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    QStringList run;
    for (const RunLevel& l : LevelsOf(rows))
        run << QString::number(double(l.load));
    const QStringList steps{"334", "168", "0"};
    EXPECT_EQ(run.join(' ').toStdString(), (loading + steps).join(' ').toStdString())
        << "the control loads of the recorded levels";
    // The summary table lists the same levels.
    CGridCtrl* summary = SummaryGrid();
    ASSERT_NE(summary, nullptr);
    QStringList listed;
    for (int r = 2; r < summary->GetRowCount() && !Text(summary, r, 1).isEmpty(); ++r)
        listed << Text(summary, r, 1);
    EXPECT_EQ(listed.join(' ').toStdString(), (loading + steps).join(' ').toStdString());
}

// While a test runs, the window shows what the test has done so far: a finished level in the
// summary table, the averaged displacement of each reading in the detail table, and the level's
// point on the Q-s curve and its readings on the s-lgt curve (all derived from the rows the test
// thread appends), not only once the test has ended.
TEST_F(FieldTestJourney, RunningTestShowsItsSummaryAveragesAndCurvesBeforeItEnds) {
    CQEL_VZIVDoc* doc = StartRunInLevelsOf100("300");
    ASSERT_NE(doc, nullptr);

    // The first level has ended by the stability rule and the second has readings.
    auto readingsAt = [doc](float level) { return ScheduledReadingsAt(doc, level); };
    ASSERT_TRUE(RunUntil([&] { return readingsAt(200) >= 2; }, 30000))
        << "rows " << doc->m_TestData.m_vData.size();
    Pump(1500); // the view's one-second refresh
    ASSERT_EQ(doc->m_bTestEnded, 0) << "the test is still running";

    CGridCtrl* summary = SummaryGrid();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(Text(summary, 2, 1), "100") << "the finished first level";
    EXPECT_GE(Text(summary, 2, 2).toDouble(), 6.0) << "its minutes: " << Text(summary, 2, 2).toStdString();
    EXPECT_FALSE(Text(summary, 2, 5).isEmpty()) << "its cumulative settlement";

    CGridCtrl* detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    const int gauge = ColumnOf(detail, QStringLiteral("表1"), 1);
    ASSERT_GE(gauge, 0);
    const int average = ColumnOf(detail, QStringLiteral("累计"), 1);
    ASSERT_GT(average, gauge) << Row(detail, 1).join('|').toStdString();
    // A reading of the first level: four gauges reading alike, their average is that reading (the
    // average adds 0.0001 before it is rounded, so it may show one hundredth more).
    EXPECT_NEAR(Text(detail, 4, average).toDouble(), Text(detail, 4, gauge).toDouble(), 0.0101)
        << Text(detail, 4, average).toStdString() << " against " << Text(detail, 4, gauge).toStdString();
    EXPECT_FALSE(Text(detail, 4, average).isEmpty());

    const CQEL_VZIVView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    for (CGraph* g : view->m_Graph) {
        if (g->GetDlgCtrlID() == IDC_CURVE_QS) {
            EXPECT_FALSE(g->m_QsSeries.empty()) << "a point per finished level on the Q-s curve";
        }
        if (g->GetDlgCtrlID() == IDC_CURVE_SLGT) {
            EXPECT_GE(g->m_TimeSeries.size(), 9u) << "the readings on the s-lgt curve";
        }
    }

    // Stop: the rows stay as the test recorded them.
    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([doc] { return !doc->m_bRunning; }, 10000));
}

// A running test's newest reading is taken again every cycle until a scheduled reading keeps it:
// the newest line of the detail table shows one reading all along, its interval column (the time
// of day while the test runs) the same time as its observation time, like every line above it.
TEST_F(FieldTestJourney, NewestLineOfARunningTestShowsOneTimeInItsTimeAndIntervalColumns) {
    CQEL_VZIVDoc* doc = StartRunInLevelsOf100("300");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([doc] { return ScheduledReadingsAt(doc, 100) >= 1; }, 30000));
    CGridCtrl* detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    const int time = ColumnOf(detail, QStringLiteral("观测时间"));
    const int interval = ColumnOf(detail, QStringLiteral("间隔时间\r\n(min)"));
    ASSERT_GE(time, 0);
    ASSERT_EQ(interval, time + 1);

    // Ten times slower: several cycles come between two scheduled readings and several refreshes
    // of the window between two cycles.
    platform::InstallClock(RunClock(10.0));
    int newestLinesSeen = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 6000 && !doc->m_bTestEnded) {
        Pump(250);
        int last = 1;
        while (last + 1 < detail->GetRowCount() && !Text(detail, last + 1, 0).isEmpty())
            ++last;
        if (last < 2)
            continue;
        ++newestLinesSeen;
        for (int r = 2; r <= last; ++r)
            ASSERT_EQ(Text(detail, r, interval), Text(detail, r, time))
                << "line " << r << (r == last ? " (the newest)" : "") << " of " << last << ": "
                << Row(detail, r).join('|').toStdString();
    }
    EXPECT_GT(newestLinesSeen, 10);

    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([doc] { return !doc->m_bRunning; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Field, FieldTestJourney,
                         ::testing::Values(Variant{"plain", false, false},
                                           Variant{"radio_broken", true, false},
                                           Variant{"server_restarted", false, true}),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The rows at a control load (a recovered test's rows carry no scheduled flag).
int RowsAt(CQEL_VZIVDoc* doc, float level) {
    auto lock = doc->m_TestData.Lock();
    int n = 0;
    for (const Data_Struct& r : doc->m_TestData.m_vData)
        n += r.m_fControlLoad == level;
    return n;
}

// The 历时 本级 column of the first report table that has one: each level's minutes.
std::vector<double> ReportLevelMinutes(const std::vector<docx::BlockInfo>& report) {
    auto cellAt = [](const std::vector<docx::CellInfo>& row, int gridCol) {
        for (const docx::CellInfo& c : row)
            if (c.gridStart == gridCol)
                return QString::fromStdString(c.text).trimmed();
        return QString();
    };
    for (const docx::BlockInfo& b : report) {
        if (!b.isTable)
            continue;
        const auto& t = b.table.rows;
        for (size_t head = 0; head + 1 < t.size(); ++head) {
            int durationCol = -1;
            for (const docx::CellInfo& c : t[head])
                if (QString::fromStdString(c.text).startsWith(QStringLiteral("历时")))
                    durationCol = c.gridStart;
            if (durationCol < 0 || cellAt(t[head + 1], durationCol) != QStringLiteral("本级"))
                continue;
            std::vector<double> minutes;
            for (size_t r = head + 2; r < t.size(); ++r)
                if (!cellAt(t[r], durationCol).isEmpty())
                    minutes.push_back(cellAt(t[r], durationCol).toDouble());
            return minutes;
        }
    }
    return {};
}

} // namespace

// A field test whose readings slip, on the box simulator: in its second level the box falls silent
// for 4.5 minutes, then the program is lost (its window gone without a word) and the test is
// recovered from its autosave file (文件 > 恢复工程) and continued; its third level is ended by hand
// (下级荷载). Each level lasts the real span of its readings (within a reading interval, a minute)
// and says so alike in the running window's summary once the level is over, in the ended test's
// summary, in its file opened again and in its word report.
TEST_F(FieldTestJourney, SlippedLevelsLastTheirRealSpanRunningReopenedAndInTheReport) {
    constexpr unsigned ID_RECOVER_PROJECT = 32867;
    constexpr unsigned ID_NEXT_LEVEL = 32854;
    StartBox({});
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* doc = NewTestEveryMinute("D1", "400", "2");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));

    // The running window's summary: the minutes of each level that is over (a later level shown).
    std::map<int, double> running; // by level, from 0
    auto watch = [&](CQEL_VZIVDoc* d) {
        CGridCtrl* summary = SummaryGrid();
        if (!summary || ActiveDoc() != d)
            return;
        for (int r = 2; r + 1 < summary->GetRowCount() && !Text(summary, r + 1, 1).trimmed().isEmpty(); ++r)
            running[r - 2] = Text(summary, r, 2).toDouble();
    };
    auto runUntil = [&](CQEL_VZIVDoc* d, auto done, int ms) {
        return RunUntil(
            [&] {
                watch(d);
                return done();
            },
            ms);
    };

    // The second level: two readings, then the box silent for 4.5 minutes of the test, then one
    // reading more.
    ASSERT_TRUE(runUntil(doc, [&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 60000));
    m_box.Write("fault silence on\n");
    Pump(2700);
    m_box.Write("fault silence off\n");
    ASSERT_TRUE(runUntil(doc, [&] { return ScheduledReadingsAt(doc, 200) >= 3; }, 60000));

    // Lost in that level: the box held first, so that the autosave file holds what the window showed.
    m_box.Signal(SIGSTOP);
    Pump(400);
    watch(doc);
    const QString autosave = QString::fromStdString(CFileORG::AutosavePath("D1"));
    ASSERT_NO_FATAL_FAILURE(CloseTheLostProgram(autosave));
    Pump(600); // a minute of the test while the program is away

    // 恢复工程 with the free box and the autosave file, then started again.
    ui.Dialog(IDOK);
    ui.Path(autosave);
    ASSERT_TRUE(Command(ID_RECOVER_PROJECT));
    CQEL_VZIVDoc* back = ActiveDoc();
    ASSERT_NE(back, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_EQ(back->m_bRecovery, 1);
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));

    // The third level ended by hand after two readings of its own.
    ASSERT_TRUE(runUntil(back, [&] { return !back->m_bAddingLoad && back->m_nLevelLoad == 300 && RowsAt(back, 300) >= 3; },
                         120000))
        << ui.Texts().join(" | ").toStdString();
    ui.Box(IDOK); // 确定要进入下级荷载？
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    ASSERT_TRUE(runUntil(back, [&] { return back->m_nNextLevelBusy == 0; }, 10000)) << ui.Texts().join(" | ").toStdString();
    ui.Dialog([](CDialog& dlg) { // unloading by the pump
        dlg.CheckRadioButton(1007, 1008, 1008);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK); // the completion message
    ASSERT_TRUE(runUntil(back, [&] { return back->m_bTestEnded == 1 && !back->m_bRunning; }, 120000))
        << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().last().startsWith(QStringLiteral("恭喜")); }, 5000));
    Pump(1200);

    RowVector rows;
    {
        auto lock = back->m_TestData.Lock();
        rows = back->m_TestData.m_vData;
    }
    const std::vector<RunLevel> levels = LevelsOf(rows);
    std::vector<float> loads;
    for (const RunLevel& l : levels)
        loads.push_back(l.load);
    ASSERT_EQ(loads, (std::vector<float>{100, 200, 300, 400, 200, 0}));
    std::vector<double> ended;
    {
        CGridCtrl* summary = SummaryGrid();
        ASSERT_NE(summary, nullptr);
        for (size_t k = 0; k < levels.size(); ++k)
            ended.push_back(Text(summary, 2 + int(k), 2).toDouble());
    }
    // Saved beside the autosave file it was recovered from, closed and opened again.
    const QString path = QFileInfo(autosave).path() + "/D1.QEL";
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(QFileInfo(path).isFile()) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 10000)) << ui.Texts().join(" | ").toStdString();
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), nullptr);
    std::vector<double> reopened;
    {
        CGridCtrl* summary = SummaryGrid();
        ASSERT_NE(summary, nullptr);
        ASSERT_EQ(summary->GetRowCount(), 2 + int(levels.size()));
        for (size_t k = 0; k < levels.size(); ++k)
            reopened.push_back(Text(summary, 2 + int(k), 2).toDouble());
    }
    std::vector<docx::BlockInfo> report;
    ASSERT_NO_FATAL_FAILURE(WordReport(report));
    const std::vector<double> reported = ReportLevelMinutes(report);
    ASSERT_EQ(reported.size(), levels.size());

    const double interval = 1.0; // a reading every minute
    double span200 = 0;
    for (size_t k = 0; k < levels.size(); ++k) {
        const double span = MinutesBetween(rows[levels[k].first], rows[levels[k].last]);
        if (levels[k].load == 200 && k == 1)
            span200 = span;
        const auto live = running.find(int(k));
        const bool over = k + 1 < levels.size(); // over while the test ran
        std::printf("[ journey  ] level %.0f kN: real span %.2f min, running %s, ended %.0f, reopened %.0f, "
                    "report %.0f\n",
                    double(levels[k].load), span,
                    over && live != running.end() ? QByteArray::number(live->second).constData() : "-", ended[k],
                    reopened[k], reported[k]);
        EXPECT_NEAR(reopened[k], span, interval) << "level " << k;
        EXPECT_EQ(reported[k], reopened[k]) << "level " << k;
        EXPECT_EQ(ended[k], reopened[k]) << "level " << k;
        // the running window's figure of a level once it was over
        if (over) {
            ASSERT_NE(live, running.end()) << "level " << k << " never shown over";
            EXPECT_EQ(live->second, reopened[k]) << "level " << k;
        }
    }
    EXPECT_GT(span200, 4.5) << "the second level held the silent minutes";
}

#include "test_journey_field.moc"

// While a test runs, every command the menus and the toolbar offer is opened and cancelled: the
// program stays up, no window is left behind, and the box's readings keep coming into the test.
TEST_F(FieldTestJourney, EveryCommandOpenedAndCancelledWhileATestRunsLeavesItRunning) {
    // ten levels: the test runs for about a minute, longer than the commands take on a slow machine
    CQEL_VZIVDoc* doc = StartRunInLevelsOf100("1000");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 2; }, 30000));

    const std::set<unsigned> run = RunEveryCommandCancelling(nullptr);
    EXPECT_GT(run.size(), 10u);
    ASSERT_EQ(ActiveDoc(), doc) << "the running test's window is still there";
    EXPECT_EQ(doc->m_bTestEnded, 0);
    if (!doc->m_bRunning) {
        ASSERT_TRUE(Command(ID_START_TEST)); // a pause among the commands: continue the test
    }
    const std::size_t rows = [&] {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vData.size();
    }();
    EXPECT_TRUE(RunUntil(
        [&] {
            auto lock = doc->m_TestData.Lock();
            return doc->m_TestData.m_vData.size() > rows;
        },
        20000))
        << "no reading came in after the commands";
}

// A reading corrected in the detail table of a test the program ran is logged at once: the log
// table lists it, and File > "输出日志" writes it before the test has been saved.
TEST_F(FieldTestJourney, AReadingCorrectedInARunTestIsInTheLogTableAndTheLogFile) {
    CQEL_VZIVDoc* doc = StartRunInLevelsOf100("300");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 3; }, 30000));
    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([doc] { return !doc->m_bRunning; }, 10000));
    Pump(1200); // the view's last refresh

    CGridCtrl* detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    const int gauge = ColumnOf(detail, QStringLiteral("表1"), 1);
    ASSERT_GT(gauge, 0);
    TypeIntoCell(detail, 3, gauge, QStringLiteral("0.77")); // the second reading
    EXPECT_EQ(Text(DetailGrid(), 3, gauge), QStringLiteral("0.77"));
    const QString entry = QStringLiteral("表1: 2行");

    CQEL_VZIVView* view = ActiveView();
    ASSERT_GE(view->m_tabTables->count(), 3) << "the log tab of the administrator";
    view->m_tabTables->setCurrentIndex(2);
    Pump();
    QStringList listed;
    for (int r = 1; r < view->m_pGridLog->GetRowCount(); ++r)
        listed << Text(view->m_pGridLog, r, 2);
    EXPECT_TRUE(listed.contains(entry)) << listed.join(" | ").toStdString();

    const QString log = Home() + "edits.txt";
    ui.Path(log);
    ASSERT_TRUE(Command(32986)); // 输出日志
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains(QByteArray::fromStdString(platform::text::Utf8ToGbk(entry.toStdString()))))
        << "the corrected reading is missing from the log file";

    // Saved, closed and opened again: the entry is in the test's log once.
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath("edited.QEL")));
    int kept = 0;
    for (const Log_Struct& e : ActiveDoc()->m_SavedData.m_vLog)
        kept += QString::fromStdString(platform::text::GbkToUtf8(e.m_szText)) == entry;
    EXPECT_EQ(kept, 1);
}

// A gauge reading corrected in the detail table while the test runs stays as typed: the
// readings that arrive after it, the autosave written with them and the file saved at the end
// keep it on its own row, and every other reading as the box sent it.
TEST_F(FieldTestJourney, AReadingCorrectedWhileTheTestRunsSurvivesLaterReadingsTheAutosaveAndTheFile) {
    // The second reading's gauge 1, typed while the run goes on.
    CQEL_VZIVDoc* const doc = RunWithTheSecondReadingCorrected("E1");
    ASSERT_NE(doc, nullptr);
    const int gauge2 = GaugeColumn(2);
    ASSERT_GT(gauge2, 0);
    {
        auto lock = doc->m_TestData.Lock();
        ASSERT_GT(doc->m_TestData.m_vData.size(), 2u);
        EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[1].m_fDisp[0], 0.77f) << "the edit did not land on its row";
    }
    // The third reading's gauge 2, once a reading more has come in.
    const size_t before = size_t(RowsOf(doc));
    ASSERT_TRUE(RunUntil([&] { return size_t(RowsOf(doc)) > before; }, 30000));
    Pump(300);
    TypeIntoCell(DetailGrid(), 4, gauge2, QStringLiteral("0.55"));

    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 60000));
    const RowVector running = Readings(doc->m_TestData);
    ASSERT_GT(running.size(), 4u);
    EXPECT_FLOAT_EQ(running[1].m_fDisp[0], 0.77f) << "a later reading undid the edit";
    EXPECT_FLOAT_EQ(running[2].m_fDisp[1], 0.55f) << "the edit typed after a reading arrived";
    for (size_t i : {size_t(0), size_t(3)}) {
        EXPECT_NE(running[i].m_fDisp[0], 0.77f) << "row " << i;
        EXPECT_NE(running[i].m_fDisp[1], 0.55f) << "row " << i;
    }
    {
        CQEL_VZIVDoc autosaved;
        ASSERT_TRUE(autosaved.OnOpenDocument(CFileORG::AutosavePath("E1")));
        const RowVector& kept = autosaved.m_TestData.m_vData;
        ASSERT_GE(kept.size(), 3u);
        EXPECT_NEAR(kept[1].m_fDisp[0], 0.77f, 0.006) << "the autosave";
        EXPECT_NEAR(kept[2].m_fDisp[1], 0.55f, 0.006) << "the autosave";
    }

    EndSaveAndReopen(doc, running, 4, QStringLiteral("E1.QEL"));
}

// The standard changed to a DBJ15-60 one while the test runs, a reading corrected after it: the
// readings taken before and after the change stay in the record as the box sent them (the
// correction as typed), in the running record, the autosave and, once the test has ended, among
// the complete rows of the record and of its saved file opened again.
TEST_F(FieldTestJourney, StandardChangedWhileTheTestRunsKeepsEveryReadingAndTheCorrection) {
    CQEL_VZIVDoc* const doc = StartRunInLevelsOf100("300", "E3");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 3; }, 30000));

    bool found = false;
    ui.Dialog([&found](CDialog& scheme) {
        CDlgItem* standards = scheme.GetDlgItem(1604);
        for (int i = 0; i < standards->GetCount(); ++i)
            if (standards->GetLBText(i) == QStringLiteral("DBJ15-60-2008快速")) {
                standards->SetCurSel(i);
                found = true;
            }
        scheme.SendNotify(1604, CBN_SELCHANGE);
        scheme.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS)) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(found);
    Pump(300);
    const size_t atChange = size_t(RowsOf(doc));
    ASSERT_TRUE(RunUntil([&] { return size_t(RowsOf(doc)) > atChange + 1; }, 30000));
    Pump(300);
    CGridCtrl* detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    const int gauge1 = ColumnOf(detail, QStringLiteral("表1"), 1);
    ASSERT_GT(gauge1, 0);
    TypeIntoCell(detail, 3, gauge1, QStringLiteral("0.77"));
    ASSERT_TRUE(RunUntil([&] { return size_t(RowsOf(doc)) > atChange + 3; }, 60000));
    const RowVector running = Readings(doc->m_TestData);
    ASSERT_GT(running.size(), 3u);
    EXPECT_FLOAT_EQ(running[1].m_fDisp[0], 0.77f);
    {
        CQEL_VZIVDoc autosaved;
        ASSERT_TRUE(autosaved.OnOpenDocument(CFileORG::AutosavePath("E3")));
        // the reading last taken may not be in it yet
        ExpectReadings(Readings(autosaved.m_TestData), RowVector(running.begin(), running.end() - 1), 1,
                       0.006, "autosave");
    }
    EndSaveAndReopen(doc, running, 1, QStringLiteral("E3.QEL"));
}

// Under a DBJ15-60 standard (chosen while the test runs) the end of the test leaves each level's
// minute-0 reading out of the shown rows, so the table's lines show other readings after it. A
// correction still being typed when the operator stops the test lands in the reading it was typed
// for, logged, and in no other.
TEST_F(FieldTestJourney, CorrectionBeingTypedWhenTheTestIsStoppedLandsInItsReadingUnderADbjStandard) {
    CQEL_VZIVDoc* const doc = StartRunInLevelsOf100("300", "E8");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 3; }, 30000));
    ui.Dialog([](CDialog& scheme) {
        CDlgItem* standards = scheme.GetDlgItem(1604);
        for (int i = 0; i < standards->GetCount(); ++i)
            if (standards->GetLBText(i) == QStringLiteral("DBJ15-60-2008快速"))
                standards->SetCurSel(i);
        scheme.SendNotify(1604, CBN_SELCHANGE);
        scheme.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS)) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(doc->IsDBJ1560Standard());
    const size_t atChange = size_t(RowsOf(doc));
    ASSERT_TRUE(RunUntil([&] { return size_t(RowsOf(doc)) > atChange + 1; }, 30000));
    Pump(300);
    const int gauge1 = GaugeColumn(1);
    ASSERT_GT(gauge1, 0);
    const RowVector running = Readings(doc->m_TestData);
    ASSERT_GT(running.size(), 4u);
    TypeIntoCell(DetailGrid(), 4, gauge1, QStringLiteral("0.66"), false); // the third reading, not ended
    ASSERT_NE(qobject_cast<QLineEdit*>(Focused()), nullptr);

    ASSERT_TRUE(StopTheRun(doc));
    ASSERT_TRUE(doc->m_TestData.m_bDBJFiltered) << "the end left no reading out of the shown rows";
    const RowVector ended = Readings(doc->m_TestData);
    ASSERT_GE(ended.size(), running.size());
    for (size_t i = 0; i < running.size(); ++i) {
        EXPECT_EQ(ended[i].m_strTime, running[i].m_strTime) << "row " << i;
        EXPECT_EQ(ended[i].m_fDisp[0], i == 2 ? 0.66f : running[i].m_fDisp[0]) << "row " << i;
    }
    size_t logged = 0;
    {
        auto lock = doc->m_SavedData.Lock();
        for (const Log_Struct& e : doc->m_SavedData.m_vLog)
            if (e.m_nKind == 0) {
                ++logged;
                EXPECT_FLOAT_EQ(e.m_fNew, 0.66f);
            }
    }
    EXPECT_EQ(logged, 1u);
}

// A test saved while it runs, with a reading corrected before the save and another after it:
// the file saved in the middle holds the readings taken until then and the first correction; the
// run goes on, and the file saved at its end holds every reading and both corrections, the
// readings the box sent unchanged.
TEST_F(FieldTestJourney, ATestSavedWhileItRunsKeepsEveryReadingAndCorrectionInBothFiles) {
    CQEL_VZIVDoc* const doc = RunWithTheSecondReadingCorrected("E4");
    ASSERT_NE(doc, nullptr);
    const int gauge2 = GaugeColumn(2);
    ASSERT_GT(gauge2, 0);

    const QString middle = QDir(Home()).filePath("E4-middle.QEL");
    ui.Path(middle);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(QFileInfo(middle).isFile()) << ui.Texts().join(" | ").toStdString();
    const RowVector atSave = Readings(doc->m_TestData);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 60000));
    Pump(300);
    TypeIntoCell(DetailGrid(), 4, gauge2, QStringLiteral("0.55"));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 3; }, 60000));

    ASSERT_TRUE(StopTheRun(doc));
    const RowVector ended = Readings(doc->m_TestData);
    ASSERT_GT(ended.size(), atSave.size());
    EXPECT_FLOAT_EQ(ended[1].m_fDisp[0], 0.77f);
    EXPECT_FLOAT_EQ(ended[2].m_fDisp[1], 0.55f);
    for (size_t i = 0; i < atSave.size(); ++i) {
        EXPECT_EQ(ended[i].m_strTime, atSave[i].m_strTime) << "row " << i;
        if (i != 2) {
            EXPECT_EQ(ended[i].m_fDisp[1], atSave[i].m_fDisp[1]) << "row " << i;
        }
        EXPECT_EQ(ended[i].m_fDisp[0], atSave[i].m_fDisp[0]) << "row " << i;
    }
    {
        CQEL_VZIVDoc saved;
        ASSERT_TRUE(saved.OnOpenDocument(middle.toStdString()));
        const RowVector kept = Readings(saved.m_TestData);
        ASSERT_EQ(kept.size(), atSave.size()) << "the file saved while running";
        ExpectReadings(kept, atSave, 1, 0.006, "saved while running");
    }
    // Saved again under its name: the file saved in the middle is written over.
    ui.Box(IDYES);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE)) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 5000)) << ui.Texts().join(" | ").toStdString();
    ui.Path(middle);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), nullptr);
    const RowVector back = Readings(ActiveDoc()->m_TestData);
    ASSERT_EQ(back.size(), ended.size());
    ExpectReadings(back, ended, 4, 0.006, "reopened");
}

// A reading corrected while the test runs, then the program lost and the test recovered from its
// autosave and run on to its end: the correction and every reading taken before the loss are in
// the recovered test and in its saved file as they were before the loss.
TEST_F(FieldTestJourney, AReadingCorrectedBeforeTheTestWasLostIsKeptThroughTheRecovery) {
    constexpr unsigned ID_RECOVER_PROJECT = 32867;
    CQEL_VZIVDoc* const doc = RunWithTheSecondReadingCorrected("E5");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 60000));

    m_box.Signal(SIGSTOP);
    Pump(400);
    const RowVector lost = Readings(doc->m_TestData);
    ASSERT_FLOAT_EQ(lost[1].m_fDisp[0], 0.77f);
    const QString autosave = QString::fromStdString(CFileORG::AutosavePath("E5"));
    ASSERT_NO_FATAL_FAILURE(CloseTheLostProgram(autosave));
    Pump(600);

    ui.Dialog(IDOK);
    ui.Path(autosave);
    ASSERT_TRUE(Command(ID_RECOVER_PROJECT));
    CQEL_VZIVDoc* back = ActiveDoc();
    ASSERT_NE(back, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(back, 300) >= 2; }, 120000))
        << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(StopTheRun(back));
    const RowVector ended = Readings(back->m_TestData);
    ASSERT_GT(ended.size(), lost.size());
    ExpectReadings(ended, lost, 4, 0.006, "recovered");
    // The readings after the loss go on from where the pile stood: no jump by the correction.
    for (size_t i = lost.size(); i < ended.size(); ++i)
        EXPECT_NEAR(ended[i].m_fDisp[0], ended[i].m_fDisp[1], 0.05) << "row " << i;
    // Saved beside the autosave file it was recovered from, closed and opened again.
    const QString path = QFileInfo(autosave).path() + "/E5.QEL";
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    ASSERT_TRUE(QFileInfo(path).isFile()) << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 10000)) << ui.Texts().join(" | ").toStdString();
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), nullptr);
    const RowVector saved = Readings(ActiveDoc()->m_TestData);
    ASSERT_EQ(saved.size(), ended.size());
    ExpectReadings(saved, ended, 1, 0.006, "reopened");
}

// The upload through its failures, set up in the program's dialogs: the registration with a user
// name and an equipment number the server does not know is refused with the server's reason and
// leaves the command to try again; with the server down it fails with the message to check the
// server and the modem; once the server is back it registers. A modem that goes silent while the
// test runs stops the upload (the GPRS lamp, the resume command, the status line's word to
// check the server and the modem); resumed (the lamp back at rest, the word gone once the server
// answers), the server gets every scheduled reading of the test, in order, and the end.
TEST_F(FieldTestJourney, UploadThroughWrongCredentialsAServerDownAndASilentModemLosesNoReading) {
    QString address, modemTty;
    ASSERT_NO_FATAL_FAILURE(StartBoxServerAndModem(address, modemTty, ""));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewUploadTest("G1", modemTty);
    ASSERT_NE(doc, nullptr);

    // The registration dialog: equipment number, personnel, site, user name.
    auto registerAs = [&](const char* equipment, const char* user) {
        ui.Dialog([equipment, user](CDialog& dlg) {
            dlg.SetDlgItemText(1207, equipment);
            dlg.SetDlgItemText(1208, QStringLiteral("张工"));
            dlg.SetDlgItemText(1209, QStringLiteral("工地"));
            dlg.SetDlgItemText(1006, user);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ui.Box(IDOK);
        return Command(ID_GPRS_REGISTER) ? ui.Texts().last() : QString();
    };
    EXPECT_EQ(registerAs("EQ-01", "nobody"), QStringLiteral("注册失败,错误信息:用户名不存在"));
    EXPECT_EQ(doc->m_bGprsRegistered, 0);
    EXPECT_EQ(registerAs("EQ-99", "user1"), QStringLiteral("注册失败,错误信息:设备不存在"));
    const QString port = address.section(':', -1);
    m_server.End();
    EXPECT_EQ(registerAs("EQ-01", "user1"), QStringLiteral("注册失败,请检查服务器以及通信模块!"));
    EXPECT_EQ(doc->m_bGprsRegistered, 0);
    ASSERT_EQ(StartServer(port.toInt()), address);
    ASSERT_EQ(registerAs("EQ-01", "user1"), QStringLiteral("注册成功!"));
    EXPECT_FALSE(IsEnabled(ID_GPRS_REGISTER)) << "registered";

    ASSERT_TRUE(StartRunAdvancingByItself(true, true));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 3; }, 30000));
    ASSERT_TRUE(RunUntil([&] { return ServerEvents().filter("reading ").size() >= 1; }, 20000));

    // The modem goes silent for some minutes of the test.
    m_modem.Signal(SIGSTOP);
    ASSERT_TRUE(RunUntil([] { return theApp.m_bGprsSuspended == 1; }, 20000)) << "the upload did not stop";
    EXPECT_TRUE(IsEnabled(ID_GPRS_RESUME));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 30000));
    EXPECT_TRUE(ActiveView()->IsLampLit(4)) << "the lamp GPRS中断";
    const QString linkFailure =
        QStringLiteral("请检查服务器以及通信模块,然后点击GPRS设置菜单下的恢复传输菜单!");
    const QStringList& statusTexts = theApp.GetMainFrame()->m_wndStatusBar->m_SensorTexts;
    EXPECT_TRUE(statusTexts.contains(linkFailure)) << statusTexts.join(" | ").toStdString();
    m_modem.Signal(SIGCONT);
    ASSERT_TRUE(Command(ID_GPRS_RESUME));
    EXPECT_EQ(theApp.m_bGprsSuspended, 0);
    EXPECT_FALSE(ActiveView()->IsLampLit(4)) << "the lamp GPRS中断 rests once the upload goes on";
    // Once the server answers again, the status line no longer asks to check the link.
    EXPECT_TRUE(RunUntil([&] { return !statusTexts.contains(linkFailure); }, 30000))
        << statusTexts.join(" | ").toStdString();
    EXPECT_NE(theApp.GetMainFrame()->m_wndStatusBar->GetPaneText(1), linkFailure);

    ASSERT_TRUE(RunUntil([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 60000))
        << "rows " << doc->m_TestData.m_vData.size();
    // The readings held back meanwhile go up one every few seconds after the end. On a busy
    // machine the modem may miss a reply again: the user sees the lamp and resumes, as above.
    int resumed = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (theApp.m_bGprsSuspended == 1 && resumed < 3 && IsEnabled(ID_GPRS_RESUME)) {
                ++resumed;
                Command(ID_GPRS_RESUME);
            }
            return ServerEvents().contains("end G1");
        },
        90000))
        << "resumed " << resumed << "\n"
        << m_events.join('\n').toStdString();
    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    // Every scheduled reading reached the server once, in order (a packet the silent modem held
    // may arrive again as a repeat of the same reading).
    QStringList readings;
    for (const QString& e : ServerEvents())
        if (e.startsWith("reading "))
            readings << e;
    std::vector<size_t> scheduled;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].m_nScheduled == 1)
            scheduled.push_back(i);
    ASSERT_EQ(readings.size(), int(scheduled.size())) << readings.join('\n').toStdString();
    for (size_t k = 0; k < scheduled.size(); ++k) {
        const QStringList f = readings[int(k)].split(' ');
        ASSERT_EQ(f.size(), 5);
        EXPECT_EQ(f[2].toFloat(), rows[scheduled[k]].m_fControlLoad) << "reading " << k;
        EXPECT_NEAR(f[3].toDouble() * 86400.0, SecondsOfDay(rows[scheduled[k]].m_strTime), 1.0)
            << "reading " << k;
    }
    EXPECT_EQ(ServerEvents().count("start G1"), 1);
    EXPECT_EQ(ServerEvents().count("end G1"), 1);
}

// A supervision server that answers the running test's packets with a refusal (the device in
// use): the status line gives the server's answer while it lasts and drops it once the server
// takes the test's packets again; the refused readings are sent again, and the server holds every
// scheduled reading once, in order, each log entry of the test once, and the end (a packet taken
// by a server that ended before its answer came back is taken again by the next one).
TEST_F(FieldTestJourney, ServerRefusalStaysOnTheStatusLineOnlyWhileTheServerRefuses) {
    QString address, modemTty;
    ASSERT_NO_FATAL_FAILURE(StartBoxServerAndModem(address, modemTty, kUploadSettings));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewUploadTest("B1", modemTty);
    ASSERT_NE(doc, nullptr);
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_GPRS_REGISTER));
    ASSERT_EQ(ui.Texts().last(), QStringLiteral("注册成功!"));
    ASSERT_TRUE(StartRunAdvancingByItself(true, true));
    ASSERT_TRUE(RunUntil([&] { return ServerEvents().filter("reading B1").size() >= 1; }, 30000));

    // The server goes and comes back as one that refuses; the modem calls it again meanwhile. On a
    // busy machine an exchange may miss the server between its two lives: the user resumes.
    const QString port = address.section(':', -1);
    auto resumeWhenSuspended = [this] {
        if (theApp.m_bGprsSuspended == 1 && IsEnabled(ID_GPRS_RESUME))
            Command(ID_GPRS_RESUME);
    };
    const QString refusal = QStringLiteral("不应该,返回结果为10");
    const QStringList& statusTexts = theApp.GetMainFrame()->m_wndStatusBar->m_SensorTexts;
    // where the events of each of the server's lives end
    std::vector<int> lifeEnds;
    m_server.End();
    lifeEnds.push_back(int(ServerEvents().size()));
    ASSERT_EQ(StartServer(port.toInt(), {"--fault", "busy"}), address);
    ASSERT_TRUE(RunUntil(
        [&] {
            resumeWhenSuspended();
            return statusTexts.contains(refusal);
        },
        30000))
        << statusTexts.join(" | ").toStdString();
    const int before = int(ServerEvents().filter("reading B1").size());
    Pump(300);

    m_server.End();
    lifeEnds.push_back(int(ServerEvents().size()));
    ASSERT_EQ(StartServer(port.toInt()), address);
    EXPECT_TRUE(RunUntil(
        [&] {
            resumeWhenSuspended();
            return !statusTexts.contains(refusal) && int(ServerEvents().filter("reading B1").size()) > before;
        },
        30000))
        << "the server takes the readings again, the status line still says: "
        << statusTexts.join(" | ").toStdString();

    ASSERT_TRUE(RunUntil([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 60000));
    ASSERT_TRUE(RunUntil(
        [&] {
            resumeWhenSuspended();
            return ServerEvents().contains("end B1");
        },
        90000))
        << m_events.join('\n').toStdString();
    EXPECT_FALSE(statusTexts.contains(refusal));
    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    std::vector<int> scheduled;
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].m_nScheduled == 1)
            scheduled.push_back(SecondsOfDay(rows[i].m_strTime));
    // A packet that a server took just before it ended, whose answer never came back, goes again
    // to the next server: it reaches the two lives once each, as the first of the later one's.
    const QStringList events = ServerEvents();
    auto takenOnce = [&](const QString& prefix) {
        QStringList taken;
        int lastLife = -1;
        for (int i = 0; i < events.size(); ++i) {
            if (!events[i].startsWith(prefix))
                continue;
            const int life = int(std::upper_bound(lifeEnds.begin(), lifeEnds.end(), i) - lifeEnds.begin());
            const bool again = life != lastLife && !taken.isEmpty() && taken.last() == events[i];
            lastLife = life;
            if (!again)
                taken << events[i];
        }
        return taken;
    };
    std::vector<int> received;
    for (const QString& e : takenOnce("reading B1 "))
        received.push_back(int(std::lround(e.section(' ', 3, 3).toDouble() * 86400.0)));
    EXPECT_EQ(received, scheduled) << m_events.join('\n').toStdString();
    size_t logEntries;
    {
        auto lock = doc->m_SavedData.Lock();
        logEntries = doc->m_SavedData.m_vLog.size();
    }
    EXPECT_GE(logEntries, 1u) << "the start of the test is logged";
    EXPECT_EQ(size_t(takenOnce("log B1 ").size()), logEntries)
        << m_events.join('\n').toStdString();
}

// A test that reached the server and was then lost (the program gone in its second level) is
// recovered from its autosave file and registered again: the server, which takes the registration,
// gets neither the start nor the readings it acknowledged before the loss again, nor misses any
// reading; the continued test's readings follow in order, then the end.
TEST_F(FieldTestJourney, RecoveredTestRegisteredAgainSendsTheServerNoReadingTwice) {
    constexpr unsigned ID_RECOVER_PROJECT = 32867;
    QString address, modemTty;
    ASSERT_NO_FATAL_FAILURE(StartBoxServerAndModem(address, modemTty, kUploadSettings));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewUploadTest("R7", modemTty);
    ASSERT_NE(doc, nullptr);
    auto registerTest = [&] {
        ui.Dialog(IDOK);
        ui.Box(IDOK);
        return Command(ID_GPRS_REGISTER) ? ui.Texts().last() : QString();
    };
    ASSERT_EQ(registerTest(), QStringLiteral("注册成功!"));
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 30000));
    ASSERT_TRUE(RunUntil([&] { return ServerEvents().filter("reading ").size() >= 4; }, 30000));

    // The program is lost: the box goes silent, then the test's window goes without a word.
    m_box.Signal(SIGSTOP);
    Pump(400);
    const QString autosave = QString::fromStdString(CFileORG::AutosavePath("R7"));
    ASSERT_NO_FATAL_FAILURE(CloseTheLostProgram(autosave));
    const int sentBefore = int(ServerEvents().filter("reading ").size());
    const int eventsBefore = int(ServerEvents().size());

    // 恢复工程 on the free box with the autosave file; registered again, the server takes it.
    ui.Dialog(IDOK);
    ui.Path(autosave);
    ASSERT_TRUE(Command(ID_RECOVER_PROJECT));
    CQEL_VZIVDoc* back = ActiveDoc();
    ASSERT_NE(back, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_EQ(back->m_bRecovery, 1);
    ASSERT_EQ(registerTest(), QStringLiteral("注册成功!"));
    ASSERT_TRUE(StartRunAdvancingByItself(true, true));
    WaitForTheEnd(back);
    ASSERT_TRUE(RunUntil([&] { return ServerEvents().contains("end R7"); }, 30000))
        << m_events.join('\n').toStdString();

    // The server's readings: each scheduled reading of the record once, in time order.
    RowVector rows;
    {
        auto lock = back->m_TestData.Lock();
        rows = back->m_TestData.m_vData;
    }
    QStringList readings;
    for (const QString& e : ServerEvents())
        if (e.startsWith("reading "))
            readings << e;
    EXPECT_GT(readings.size(), sentBefore) << "the continued test's readings";
    EXPECT_EQ(ServerEvents().count("start R7"), 1) << m_events.join('\n').toStdString();
    EXPECT_EQ(ServerEvents().mid(eventsBefore).filter("start R7").size(), 0)
        << "the continued test sends no start, not even the first one again";
    EXPECT_EQ(ServerEvents().count("end R7"), 1);
    std::vector<int> seconds;
    for (const QString& r : readings)
        seconds.push_back(int(std::lround(r.split(' ').value(3).toDouble() * 86400.0)));
    for (size_t k = 1; k < seconds.size(); ++k)
        EXPECT_GT(seconds[k], seconds[k - 1]) << "reading " << k << " again or out of order\n"
                                              << readings.join('\n').toStdString();
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].m_nScheduled == 0)
            continue;
        const int s = SecondsOfDay(rows[i].m_strTime);
        EXPECT_TRUE(std::any_of(seconds.begin(), seconds.end(), [s](int t) { return std::abs(t - s) <= 1; }))
            << "row " << i << " (" << rows[i].m_strTime << ") never reached the server";
    }
}

// The registration dialog starts from the values a user expects: a new test's from the values
// confirmed last (the test registered before it), a test continued from its autosave file from
// the values that test was registered with, also when another test was registered meanwhile.
TEST_F(FieldTestJourney, RegistrationStartsFromTheTestsOwnValuesOrTheLastOnesUsed) {
    constexpr unsigned ID_RECOVER_PROJECT = 32867;
    QString address, modemTty;
    ASSERT_NO_FATAL_FAILURE(StartBoxServerAndModem(address, modemTty, kUploadSettings));
    ASSERT_TRUE(StartNetworked());
    // The registration dialog: its values as it opens (equipment, user, personnel, site), then
    // either registered with personnel and site typed, or cancelled.
    auto registration = [&](const QString& personnel, const QString& site) {
        QStringList shown;
        ui.Dialog([&](CDialog& dlg) {
            for (int id : {1207, 1006, 1208, 1209})
                shown << dlg.GetDlgItemText(id);
            if (personnel.isEmpty()) {
                dlg.GetDlgItem(IDCANCEL)->Click();
                return;
            }
            dlg.SetDlgItemText(1208, personnel);
            dlg.SetDlgItemText(1209, site);
            dlg.GetDlgItem(IDOK)->Click();
        });
        if (!personnel.isEmpty())
            ui.Box(IDOK); // 注册成功!
        EXPECT_TRUE(Command(ID_GPRS_REGISTER));
        return shown;
    };
    CQEL_VZIVDoc* const doc = NewUploadTest("R8", modemTty);
    ASSERT_NE(doc, nullptr);
    const QStringList installed{"EQ-01", "user1", "p", "site"};
    ASSERT_EQ(registration(QStringLiteral("张工"), QStringLiteral("一号工地")), installed);
    ASSERT_EQ(ui.Texts().last(), QStringLiteral("注册成功!"));
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ServerEvents().filter("reading R8").size() >= 2; }, 30000));

    // The program is lost in the run: the box silent, the window gone.
    m_box.Signal(SIGSTOP);
    Pump(400);
    const QString autosave = QString::fromStdString(CFileORG::AutosavePath("R8"));
    ASSERT_NO_FATAL_FAILURE(CloseTheLostProgram(autosave));

    // A new test on the box: its dialog starts from the values confirmed last; it is registered
    // with others, and closed.
    CQEL_VZIVDoc* const other = NewTestEveryMinute("R9", "300", "2");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(registration(QStringLiteral("李工"), QStringLiteral("二号工地")),
              (QStringList{"EQ-01", "user1", QStringLiteral("张工"), QStringLiteral("一号工地")}));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 20000)) << ui.Texts().join(" | ").toStdString();

    // The lost test continued: its dialog starts from the values it was registered with.
    ui.Dialog(IDOK);
    ui.Path(autosave);
    ASSERT_TRUE(Command(ID_RECOVER_PROJECT));
    ASSERT_NE(ActiveDoc(), nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_EQ(ActiveDoc()->m_bRecovery, 1);
    EXPECT_EQ(registration(QString(), QString()),
              (QStringList{"EQ-01", "user1", QStringLiteral("张工"), QStringLiteral("一号工地")}));
}

namespace {

// A test kind with two gauge groups, walked through the field road: gauges 1 and 2 in its first
// group, 3 and 4 in its second; the heads of the groups' gauge columns and averages blocks in the
// detail table, and of their columns in the summary table.
struct TwoGroupKind {
    const char* name;
    int type;   // position in the type list of an integer-load test
    int method; // horizontal: 1 maintained load
    const char* firstGauges;
    const char* secondGauges;
    const char* firstAverages;
    const char* secondAverages;
    const char* reportFirst; // the groups' heads in the word report's summary table
    const char* reportSecond;
};

constexpr TwoGroupKind kTwoGroupKinds[] = {
    {"horizontal", 10, 1, "下表位移(mm)", "上表位移(mm)", "水平位移(下表位移)(mm)", "上表位移(mm)",
     "水平位移(下表位移)(mm)", "上表位移(mm)"},
    {"self_balanced", 3, -1, "向下位移(mm)", "向上位移(mm)", "平均向下位移(mm)", "平均向上位移(mm)",
     "向下位移(mm)", "向上位移(mm)"},
};

QString Cell(CGridCtrl* grid, int r, int c) {
    return r < grid->GetRowCount() && c < grid->GetColumnCount() ? grid->GetItemText(r, c) : QString();
}

// The detail table's averaged displacement of each group in grid row r, by the head of its
// averages block, checked against the mean of that group's gauge columns in the same row.
void ExpectGroupAveragesOfRow(CGridCtrl* detail, const TwoGroupKind& kind, int r,
                              std::map<QString, double>* out) {
    // A gauge column's group is the nearest head of row 0 at or left of it.
    std::map<QString, std::vector<double>> gauges;
    QString group;
    for (int c = 0; c < detail->GetColumnCount(); ++c) {
        if (!Cell(detail, 0, c).isEmpty())
            group = Cell(detail, 0, c);
        if (Cell(detail, 1, c).startsWith(QStringLiteral("表")))
            gauges[group].push_back(Cell(detail, r, c).toDouble());
    }
    const std::pair<QString, QString> blocks[] = {{kind.firstAverages, kind.firstGauges},
                                                  {kind.secondAverages, kind.secondGauges}};
    for (const auto& [averages, gaugeHead] : blocks) {
        ASSERT_EQ(gauges[gaugeHead].size(), 2u) << gaugeHead.toStdString();
        const double mean = (gauges[gaugeHead][0] + gauges[gaugeHead][1]) / 2;
        // The block's 累计 column: the second of the three under its head (the last such head:
        // a horizontal test heads its upper gauges and their averages alike).
        int total = -1;
        for (int c = 0; c + 1 < detail->GetColumnCount(); ++c)
            if (Cell(detail, 0, c) == averages && Cell(detail, 1, c + 1) == QStringLiteral("累计"))
                total = c + 1;
        ASSERT_GE(total, 0) << averages.toStdString();
        EXPECT_NEAR(Cell(detail, r, total).toDouble(), mean, 0.011)
            << averages.toStdString() << ", line " << r;
        if (out)
            (*out)[averages] = Cell(detail, r, total).toDouble();
    }
}

} // namespace

// A horizontal (maintained-load) and a self-balanced test run on one box, one after the other,
// their upper gauges (3 and 4) reading half as much again as the lower: while each runs and once
// it has ended, the loads are in kN, each averages block of the detail table is the mean of the
// gauges of its own group, and the summary gives each group's displacements under its own head
// (and, for the horizontal test, the upper minus the lower and the rotation); saved and opened
// again, the summary and the load-displacement curve are the same as right after the end.
TEST_F(FieldTestJourney, TwoGroupTestsShowEachGroupUnderItsOwnHeadsWhileRunningAndAsTheirFilesDo) {
    ASSERT_NO_FATAL_FAILURE(StartBox({"--up", "3", "--up", "4", "--tilt", "3:0.5", "--tilt", "4:0.5"}));
    ASSERT_TRUE(StartNetworked());

    for (const TwoGroupKind& kind : kTwoGroupKinds) {
        SCOPED_TRACE(kind.name);
        // File > New: the kind, the custom standard up to 300 kN with one-minute readings, and
        // gauges 1 and 2 in the first group, 3 and 4 in the second.
        ui.Box(IDYES);
        ui.Dialog([&kind](CDialog& dlg) {
            auto& wizard = static_cast<CWizard&>(dlg);
            CDialog* info = wizard.Page(1);
            info->GetDlgItem(1005)->SetCurSel(kind.type);
            info->SendNotify(1005, CBN_SELCHANGE);
            if (kind.method >= 0) {
                info->GetDlgItem(1609)->SetCurSel(kind.method);
                info->SendNotify(1609, CBN_SELCHANGE);
            }
            info->SetDlgItemText(1001, QString::fromLatin1(kind.name));
            CDialog* scheme = CustomSchemeEveryMinute(wizard, "300", "100", "100");
            UnloadInSteps(scheme, "1");
            wizard.GetDlgItem(1003)->Click();
            CDialog* sensors = wizard.Page(3);
            for (int ch = 0; ch < 4; ++ch) {
                sensors->GetDlgItem(CSensorSetDlg::ComboId(ch))->SetCurSel(ch < 2 ? 0 : 1);
                sensors->SendNotify(CSensorSetDlg::ComboId(ch), CBN_SELCHANGE);
            }
            wizard.GetDlgItem(1004)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
        CQEL_VZIVDoc* doc = ActiveDoc();
        ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
        ASSERT_TRUE(StartRunAdvancingByItself(true, true));

        // Running, in its second level.
        ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 3; }, 30000));
        Pump(1500); // the view's one-second refresh
        ASSERT_EQ(doc->m_bTestEnded, 0);
        CGridCtrl* summary = SummaryGrid();
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(Text(summary, 0, 1), QStringLiteral("荷载(kN)"));
        EXPECT_EQ(Text(summary, 0, 4), QString(kind.secondGauges));
        EXPECT_EQ(Text(summary, 0, 6), QString(kind.firstGauges));
        CGridCtrl* detail = DetailGrid();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(Text(detail, 0, 0), QStringLiteral("控载\r\n(kN)"));
        std::vector<RunLevel> levels;
        {
            auto lock = doc->m_TestData.Lock();
            levels = LevelsOf(doc->m_TestData.m_vData);
        }
        ASSERT_GE(levels.size(), 2u);
        std::map<QString, double> atFirstLevel;
        {
            SCOPED_TRACE("running");
            // The last line of the first level, and a line of the second.
            ExpectGroupAveragesOfRow(detail, kind, 2 + int(levels[0].last), &atFirstLevel);
            ExpectGroupAveragesOfRow(detail, kind, 2 + int(levels[1].first) + 1, nullptr);
        }
        // The first level's summary row: the second group's total, then the first group's.
        EXPECT_NEAR(Text(summary, 2, 5).toDouble(), atFirstLevel[kind.secondAverages], 0.011)
            << Row(summary, 2).join('|').toStdString();
        EXPECT_NEAR(Text(summary, 2, 7).toDouble(), atFirstLevel[kind.firstAverages], 0.011)
            << Row(summary, 2).join('|').toStdString();
        EXPECT_GT(atFirstLevel[kind.secondAverages], atFirstLevel[kind.firstAverages] + 0.1)
            << "the upper gauges read more";

        // Ended.
        ASSERT_NO_FATAL_FAILURE(WaitForTheEnd(doc));
        RowVector rows;
        {
            auto lock = doc->m_TestData.Lock();
            rows = doc->m_TestData.m_vData;
        }
        levels = LevelsOf(rows);
        ASSERT_EQ(levels.size(), 4u);
        summary = SummaryGrid();
        detail = DetailGrid();
        QStringList endedSummary;
        {
            SCOPED_TRACE("ended");
            for (const RunLevel& l : levels) {
                std::map<QString, double> at;
                ExpectGroupAveragesOfRow(detail, kind, 2 + int(l.last), &at);
                const int r = 2 + int(&l - levels.data());
                EXPECT_NEAR(Text(summary, r, 5).toDouble(), at[kind.secondAverages], 0.011)
                    << Row(summary, r).join('|').toStdString();
                EXPECT_NEAR(Text(summary, r, 7).toDouble(), at[kind.firstAverages], 0.011)
                    << Row(summary, r).join('|').toStdString();
            }
        }
        for (int r = 0; r < 2 + int(levels.size()); ++r)
            endedSummary << Row(summary, r).join('|');
        if (kind.type == 10) {
            // Upper minus lower at the largest load, and a pile that turns forward.
            EXPECT_NEAR(Text(summary, 4, 8).toDouble(),
                        Text(summary, 4, 5).toDouble() - Text(summary, 4, 7).toDouble(), 0.011);
            EXPECT_GT(Text(summary, 4, 9).toDouble(), 0.0) << endedSummary.join('\n').toStdString();
        }
        auto curve = [this](int id) {
            for (CGraph* g : ActiveView()->m_Graph)
                if (g && g->GetDlgCtrlID() == id)
                    return g;
            return static_cast<CGraph*>(nullptr);
        };
        ASSERT_NE(curve(IDC_CURVE_QS), nullptr);
        const std::vector<Dot_Struct> endedQs = curve(IDC_CURVE_QS)->m_QsSeries;
        ASSERT_EQ(endedQs.size(), levels.size());

        // Saved, closed and opened again.
        ASSERT_NO_FATAL_FAILURE(
            SaveCloseAndReopen(QDir(Home()).filePath(QString::fromLatin1(kind.name) + ".QEL")));
        QStringList reopened;
        for (int r = 0; r < 2 + int(levels.size()); ++r)
            reopened << Row(SummaryGrid(), r).join('|');
        EXPECT_EQ(reopened.join('\n').toStdString(), endedSummary.join('\n').toStdString());
        const std::vector<Dot_Struct> qs = curve(IDC_CURVE_QS)->m_QsSeries;
        ASSERT_EQ(qs.size(), endedQs.size());
        for (size_t k = 0; k < qs.size(); ++k) {
            EXPECT_EQ(qs[k].x, endedQs[k].x) << "level " << k;
            EXPECT_NEAR(qs[k].y, endedQs[k].y, 0.0015) << "level " << k;
        }

        // The word report's summary table heads the groups by the kind's own words.
        std::vector<docx::BlockInfo> report;
        ASSERT_NO_FATAL_FAILURE(WordReport(report));
        QStringList summaryHeads;
        for (const docx::BlockInfo& b : report) {
            if (!b.isTable || !summaryHeads.isEmpty())
                continue;
            for (const auto& row : b.table.rows) {
                const QStringList cells = CellTexts(row);
                if (cells.value(0) == QStringLiteral("序号")) {
                    summaryHeads = cells;
                    break;
                }
            }
        }
        EXPECT_EQ(summaryHeads.mid(3).join('|').toStdString(),
                  (QStringList{kind.reportSecond, kind.reportFirst}).join('|').toStdString())
            << summaryHeads.join('|').toStdString();
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 5000))
            << ui.Texts().join(" | ").toStdString();
    }
}

namespace {

// A plate test as the field engineer sets it up: the type, the plate area and the scheme typed in
// kPa; what the box is asked for is the jack load, the pressure times the area, in kN.
struct PlateCase {
    const char* name;
    int type; // position in the type list of an integer-load test
    const char* area;
    float areaM2;
};
constexpr PlateCase kPlateCases[] = {
    {"plate_half_m2", 5, "0.5", 0.5f},
};

} // namespace

// A plate load test on the box: File > New with a plate type, its bearing-plate area and the
// custom scheme and the capacity typed in kPa (400 kPa in levels of 100 kPa). The box loads the
// jack to pressure x area (kN); the head items, the summary, the detail table, the curves and the
// word report show the pressures in kPa under kPa heads; the summary right after the end is the one the saved
// file gives again.
TEST_F(FieldTestJourney, PlateTestTakesItsSchemeInKPaAndLoadsTheJackByThePlateArea) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    // Rows 0.. of a grid up to `n`, each row's cells joined by '|'.
    auto Rows = [](CGridCtrl* grid, int n) {
        QStringList out;
        for (int r = 0; r < n && r < grid->GetRowCount(); ++r)
            out << Row(grid, r).join('|');
        return out.join('\n');
    };

    for (const PlateCase& plate : kPlateCases) {
        SCOPED_TRACE(plate.name);
        const float A = plate.areaM2;
        ui.Box(IDYES);
        ui.Dialog([&plate](CDialog& dlg) {
            auto& wizard = static_cast<CWizard&>(dlg);
            CDialog* info = wizard.Page(1);
            info->GetDlgItem(1005)->SetCurSel(plate.type);
            info->SendNotify(1005, CBN_SELCHANGE);
            info->SetDlgItemText(1001, QString::fromLatin1(plate.name));
            info->SetDlgItemText(1013, QString::fromLatin1(plate.area));
            info->SetDlgItemText(1018, QStringLiteral("200")); // 承载力特征值(kPa)
            CDialog* scheme = CustomSchemeEveryMinute(wizard, "400", "100", "100");
            UnloadInSteps(scheme, "1");
            wizard.GetDlgItem(1004)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
        CQEL_VZIVDoc* doc = ActiveDoc();
        ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
        EXPECT_EQ(doc->m_InitSetDlg.m_nKp, 1);
        EXPECT_EQ(doc->m_InitSetDlg.m_fBoardArea, A);
        EXPECT_FLOAT_EQ(doc->m_DataSetDlg.m_fMaxLoad, 400 * A) << "kN";
        EXPECT_FLOAT_EQ(doc->m_DataSetDlg.m_fFirstLoad, 100 * A) << "kN";
        EXPECT_FLOAT_EQ(doc->m_DataSetDlg.m_fSingleLoad, 100 * A) << "kN";
        // The report heads' items state the capacity and the maximum load in kPa, as typed.
        {
            std::vector<std::string> keys, values;
            doc->BuildHeadCatalogue(keys, values, false);
            std::map<std::string, std::string> head;
            for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
                head[keys[i]] = values[i];
            EXPECT_EQ(head["设计承载力"], "200kPa");
            EXPECT_EQ(head["最大预估荷载"], "400.00KPa");
        }
        ASSERT_TRUE(StartRunAdvancingByItself(true, true));
        ASSERT_NO_FATAL_FAILURE(WaitForTheEnd(doc));

        // The jack was loaded to the pressures times the area.
        RowVector rows;
        {
            auto lock = doc->m_TestData.Lock();
            rows = doc->m_TestData.m_vData;
        }
        const std::vector<RunLevel> levels = LevelsOf(rows);
        std::vector<float> jack;
        for (const RunLevel& l : levels)
            jack.push_back(l.load);
        const std::vector<float> kPa{100, 200, 300, 400, 0};
        ASSERT_EQ(jack.size(), kPa.size());
        for (size_t k = 0; k < kPa.size(); ++k)
            EXPECT_FLOAT_EQ(jack[k], kPa[k] * A) << "level " << k << " in kN";

        // The tables show the pressures under kPa heads.
        CGridCtrl* summary = SummaryGrid();
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(Text(summary, 0, 1), QStringLiteral("荷载(kPa)"));
        for (size_t k = 0; k < kPa.size(); ++k)
            EXPECT_EQ(Text(summary, 2 + int(k), 1).toFloat(), kPa[k]) << "summary level " << k;
        CGridCtrl* detail = DetailGrid();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(Text(detail, 0, 0), QStringLiteral("控载\r\n(kPa)"));
        EXPECT_EQ(Text(detail, 2 + int(levels[3].last), 0).toFloat(), 400.0f);
        const QString ended = Rows(summary, 2 + int(levels.size()));

        // The load-settlement curve: p-s, the loads divided by the area.
        CGraph* qs = nullptr;
        for (CGraph* g : ActiveView()->m_Graph)
            if (g && g->GetDlgCtrlID() == IDC_CURVE_QS)
                qs = g;
        ASSERT_NE(qs, nullptr);
        EXPECT_EQ(qs->m_fLoadDivisor, A);
        EXPECT_NE(qs->GetAxisTitles(IDC_CURVE_QS, false, doc).find("p(kPa)"), std::string::npos)
            << qs->GetAxisTitles(IDC_CURVE_QS, false, doc);
        EXPECT_FLOAT_EQ(qs->m_fXMax, 400.0f) << "the axis ends at the largest pressure";
        // The s-lgp curve shown: its pressure axis ends at the power of ten above the largest
        // pressure (the document's coordinate mode 2), as the reopened file's does (checked there).
        ASSERT_EQ(doc->m_nScale, 1);
        ActiveView()->SelectCurveTab(1);
        Pump(600);
        EXPECT_FLOAT_EQ(ActiveView()->m_Graph[1]->m_fXMax, 1000.0f);
        const float slgpEnded = ActiveView()->m_Graph[1]->m_fXMax;

        // Saved and opened again: the same summary, durations included.
        ASSERT_NO_FATAL_FAILURE(
            SaveCloseAndReopen(QDir(Home()).filePath(QString::fromLatin1(plate.name) + ".QEL")));
        EXPECT_EQ(ActiveDoc()->m_InitSetDlg.m_fBoardArea, A);
        ActiveView()->SelectCurveTab(1);
        Pump(600);
        EXPECT_EQ(ActiveView()->m_Graph[1]->m_fXMax, slgpEnded) << "the s-lgp axis of the reopened test";
        EXPECT_EQ(Rows(SummaryGrid(), 2 + int(levels.size())).toStdString(), ended.toStdString());

        // The word report: the plate area in the heads, the summary in kPa.
        std::vector<docx::BlockInfo> report;
        ASSERT_NO_FATAL_FAILURE(WordReport(report));
        QStringList table;
        for (const docx::BlockInfo& b : report) {
            if (!b.isTable || !table.isEmpty())
                continue;
            for (const auto& row : b.table.rows)
                table << CellTexts(row).join('|');
        }
        ASSERT_GE(table.size(), 4 + int(kPa.size())) << table.join('\n').toStdString();
        EXPECT_TRUE(
            table[1].endsWith(QStringLiteral("承压板面积:  ") + QString::asprintf("%.2fm²", double(A))))
            << table[1].toStdString();
        EXPECT_TRUE(table[2].startsWith(QStringLiteral("序号|荷载(kPa)|"))) << table[2].toStdString();
        for (size_t k = 0; k < kPa.size(); ++k)
            EXPECT_EQ(table[4 + int(k)].section('|', 1, 1).toFloat(), kPa[k])
                << table[4 + int(k)].toStdString();
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        ASSERT_TRUE(RunUntil([this] { return Frames().empty(); }, 5000))
            << ui.Texts().join(" | ").toStdString();
    }
}

namespace {
// A run whose uneven settlement holds each level to its longest: at a faster pace.
class UnevenRunJourney : public FieldTestJourney {
protected:
    UnevenRunJourney() : FieldTestJourney({}, 200.0) {}
};
} // namespace

// A test that does not go smoothly: gauge 1 reads twenty-one times what the others read, so every
// judgment finds the settlement uneven. With protection on, the first alarm lights the lamp
// 沉降不均, holds the jack and parks the test with its message; the operator turns protection off
// and continues (the lamp lights again, the test goes on), then steps on to the next level while
// level 200 is still being loaded: the jack is loaded on to 300 and level 200 gets no reading after
// it was left. The test runs to its end; every reading it took is in the view, in the autosave and
// in the saved file reopened.
TEST_F(UnevenRunJourney, ProtectionFreezeContinueAndANextLevelWhileLoadingKeepEveryReading) {
    constexpr unsigned ID_PAUSE_TEST = 32851;
    constexpr unsigned ID_NEXT_LEVEL = 32854;
    constexpr unsigned ID_PROTECT_OFF = 32894;
    const QString freeze = QStringLiteral("保护开启,实验已暂停");
    ASSERT_NO_FATAL_FAILURE(StartBox({"--tilt", "1:20"}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewTestEveryMinute("P9", "400", "1");
    ASSERT_NE(doc, nullptr);
    // The start dialog: levels advance by themselves, protection on.
    ui.Dialog([](CDialog& dlg) {
        dlg.CheckRadioButton(1007, 1008, 1008);
        dlg.CheckRadioButton(1171, 1172, 1171);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK); // the freeze
    // The lamp GPRS中断, lit by an upload that failed before the start, rests once the test starts
    // and again once it goes on: this test uploads nothing that could light it again.
    ActiveView()->SetLamp(4, true);
    ASSERT_TRUE(Command(ID_START_TEST));
    EXPECT_FALSE(ActiveView()->IsLampLit(4)) << "the lamps rest when the test starts";
    EXPECT_EQ(doc->m_bProtection, 1);
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().contains(freeze); }, 30000))
        << ui.Texts().join(" | ").toStdString();
    EXPECT_TRUE(RunUntil([&] { return ActiveView()->IsLampLit(1); }, 5000)) << "the lamp 沉降不均";
    ASSERT_TRUE(RunUntil([&] { return doc->m_bRunning == 0; }, 10000));
    Pump(600);
    EXPECT_TRUE(IsEnabled(ID_START_TEST));
    EXPECT_EQ(MenuText(ID_START_TEST), QStringLiteral("继续实验"));
    EXPECT_FALSE(IsEnabled(ID_PAUSE_TEST));
    const size_t frozenAt = doc->m_TestData.m_vDataTemp.size();
    Pump(1500); // five minutes of the test: nothing is read while it is frozen
    EXPECT_EQ(doc->m_TestData.m_vDataTemp.size(), frozenAt);

    ASSERT_TRUE(Command(ID_PROTECT_OFF));
    EXPECT_EQ(doc->m_bProtection, 0);
    ActiveView()->SetLamp(4, true);
    ASSERT_TRUE(Command(ID_START_TEST)); // 继续实验
    EXPECT_FALSE(ActiveView()->IsLampLit(4)) << "the lamps rest when the test goes on";
    EXPECT_EQ(doc->m_bRunning, 1);
    ASSERT_TRUE(RunUntil([&] { return doc->m_TestData.m_vDataTemp.size() > frozenAt + 2; }, 10000));
    EXPECT_TRUE(RunUntil([&] { return ActiveView()->IsLampLit(1); }, 5000)) << "the alarm goes on";

    // Level 200 while its load is applied: on to the next level.
    ASSERT_TRUE(RunUntil(
        [&] {
            auto lock = doc->m_TestData.Lock();
            return doc->m_nLevelLoad == 200 && doc->m_bAddingLoad && doc->m_TestData.HasLiveRow() &&
                   doc->m_TestData.m_vData.back().m_fControlLoad == 200;
        },
        30000));
    ui.Box(IDOK); // 确定要进入下级荷载？
    ASSERT_TRUE(Command(ID_NEXT_LEVEL));
    ASSERT_TRUE(RunUntil([&] { return doc->m_nNextLevelBusy == 0; }, 10000));
    EXPECT_EQ(doc->m_nLevelLoad, 300);
    const int readingsAt200 = ScheduledReadingsAt(doc, 200); // its closing reading among them

    ui.Dialog([](CDialog& dlg) { // unloading by the pump
        dlg.CheckRadioButton(1007, 1008, 1008);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK); // completion
    ASSERT_NO_FATAL_FAILURE(WaitForTheEnd(doc));
    EXPECT_EQ(ui.Texts().count(freeze), 1);

    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    std::vector<float> loads;
    for (const RunLevel& l : LevelsOf(rows))
        loads.push_back(l.load);
    EXPECT_EQ(loads, (std::vector<float>{100, 200, 300, 400, 0}));
    // Level 200 keeps what it had when it was left; level 300 begins at its own load.
    EXPECT_EQ(ScheduledReadingsAt(doc, 200), readingsAt200) << "a reading of level 200 after it was left";
    for (const Data_Struct& r : rows)
        if (r.m_fControlLoad == 300 && r.m_nScheduled == 1) {
            EXPECT_GE(r.m_fLoad, 300.0f) << "the minute-0 reading of level 300 at " << r.m_strTime.str();
            break;
        }
    for (const RunLevel& l : LevelsOf(rows)) {
        if (l.load == 200)
            continue; // left while it was loaded
        int readings = 0;
        for (size_t i = l.first; i <= l.last; ++i)
            readings += rows[i].m_nScheduled == 1;
        std::printf("[ journey  ] level %.0f: %d readings\n", double(l.load), readings);
        if (l.load > 0) {
            EXPECT_GE(readings, 8) << "level " << l.load << " is judged on its own readings";
        }
    }
    // The view, the autosave and the saved file reopened hold every reading.
    CGridCtrl* detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetRowCount(), 2 + int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Text(detail, 2 + int(i), 0).toFloat(), rows[i].m_fControlLoad) << "line " << i;
    auto same = [&](const RowVector& other, const char* what) {
        ASSERT_EQ(other.size(), rows.size()) << what;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(other[i].m_fControlLoad, rows[i].m_fControlLoad) << what << " row " << i;
            EXPECT_EQ(other[i].m_strTime, rows[i].m_strTime) << what << " row " << i;
            EXPECT_NEAR(other[i].m_fDisp[0], rows[i].m_fDisp[0], 0.006) << what << " row " << i;
        }
    };
    {
        CQEL_VZIVDoc autosaved;
        ASSERT_TRUE(autosaved.OnOpenDocument(CFileORG::AutosavePath("P9")));
        same(autosaved.m_TestData.m_vData, "autosave");
    }
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath("P9.QEL")));
    same(ActiveDoc()->m_TestData.m_vData, "reopened");
}

// A test frozen by the protection is lost while it waits for the operator (the program killed,
// the power cut): the reading that froze it, shown in the window, is in the autosave file.
TEST_F(FieldTestJourney, ReadingThatFreezesTheTestIsAutosavedBeforeTheFreeze) {
    ASSERT_NO_FATAL_FAILURE(StartBox({"--tilt", "1:20"}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewTestEveryMinute("P10", "400", "1");
    ASSERT_NE(doc, nullptr);
    ui.Dialog([](CDialog& dlg) { // levels advance by themselves, protection on
        dlg.CheckRadioButton(1007, 1008, 1008);
        dlg.CheckRadioButton(1171, 1172, 1171);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK); // 保护开启,实验已暂停
    ASSERT_TRUE(Command(ID_START_TEST));
    ASSERT_TRUE(RunUntil([&] { return ui.Texts().contains(QStringLiteral("保护开启,实验已暂停")); }, 30000))
        << ui.Texts().join(" | ").toStdString();
    ASSERT_TRUE(RunUntil([&] { return doc->m_bRunning == 0; }, 10000));
    Pump(300);
    RowVector shown;
    {
        auto lock = doc->m_TestData.Lock();
        shown = doc->m_TestData.m_vData;
        if (doc->m_TestData.HasLiveRow())
            shown.pop_back();
    }
    ASSERT_GE(shown.size(), 2u);
    CQEL_VZIVDoc autosaved;
    ASSERT_TRUE(autosaved.OnOpenDocument(CFileORG::AutosavePath("P10")));
    const RowVector& kept = autosaved.m_TestData.m_vData;
    ASSERT_EQ(kept.size(), shown.size()) << "the newest reading shown: " << shown.back().m_strTime.str();
    EXPECT_EQ(kept.back().m_strTime, shown.back().m_strTime);
    EXPECT_NEAR(kept.back().m_fDisp[0], shown.back().m_fDisp[0], 0.006);
}

// Gauge 2 stops answering in the middle of level 200 and the operator ends the test at the
// question. The status line names the lost gauge, the test is over (it can be neither continued
// nor stopped), and its window shows it as it ended: line for line the readings and the summary
// that its saved file shows when opened again.
TEST_F(FieldTestJourney, TestEndedAtALostGaugeShowsWhatItsSavedFileShows) {
    ASSERT_NO_FATAL_FAILURE(StartBox({"--lose", "2"}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewTestEveryMinute("L2", "400", nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 30000));
    ui.Box(IDNO); // 2号传感器丢失,是否继续实验: no, end the test
    m_box.Write("fault lostgauge on\n");
    ASSERT_TRUE(RunUntil([&] { return runctl::ExitCode(*doc) == runctl::kExitSensorsLost; }, 30000))
        << ui.Texts().join(" | ").toStdString();
    Pump(1500);
    EXPECT_EQ(ui.Texts().last(), QStringLiteral("2号传感器丢失,是否继续实验，是继续，否终止实验"));
    EXPECT_EQ(theApp.GetMainFrame()->m_wndStatusBar->GetPaneText(2), QStringLiteral("L2号桩,2号连接中断"));
    EXPECT_EQ(doc->m_bTestEnded, 1);
    EXPECT_FALSE(IsEnabled(ID_START_TEST));
    EXPECT_FALSE(IsEnabled(ID_STOP_TEST));

    // The tables as the window shows them: the readings' lines, and the levels of the summary.
    // (The interval column of a test run from this window gives the times of day, its file
    // opened again the minutes: it is left out.)
    auto shown = [&](CGridCtrl* grid) {
        int interval = -1;
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (Text(grid, 0, c).startsWith(QStringLiteral("间隔时间")))
                interval = c;
        QStringList lines;
        for (int r = 2; r < grid->GetRowCount(); ++r) {
            QStringList cells = Row(grid, r);
            if (cells.join(QString()).trimmed().isEmpty())
                break;
            if (interval >= 0 && interval < cells.size())
                cells.removeAt(interval);
            lines << cells.join('|');
        }
        return lines;
    };
    const QStringList detail = shown(DetailGrid());
    const QStringList summary = shown(SummaryGrid());
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath("L2.QEL")));
    const QStringList detailBack = shown(DetailGrid());
    EXPECT_EQ(detail.size(), detailBack.size());
    for (int i = 0; i < std::min(detail.size(), detailBack.size()); ++i)
        EXPECT_EQ(detail[i].toStdString(), detailBack[i].toStdString()) << "line " << i;
    if (detail.size() > detailBack.size())
        ADD_FAILURE() << "shown, not in the file: " << detail.mid(detailBack.size()).join('\n').toStdString();
    EXPECT_EQ(summary.join('\n').toStdString(), shown(SummaryGrid()).join('\n').toStdString());
}

// The operator's gauge adjustment, before the start and in the middle of a level: 调表 asks, reads
// the gauges and says so; start, pause, next level and stop wait while it lasts; the gauge set
// again by hand jumps on the box, and 调表结束 takes the jump out, so the gauge's readings go on
// from where they were (it reads what its neighbour reads, as before) and the paused test goes
// on. 侦测 shows the box's four gauges. Saved and reopened, the file shows the same readings.
TEST_F(FieldTestJourney, GaugeAdjustmentBeforeAndDuringATestKeepsTheReadingsContinuous) {
    constexpr unsigned ID_PAUSE_TEST = 32851, ID_NEXT_LEVEL = 32854, ID_ADJUST = 32855, ID_DETECT = 32856;
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewTestEveryMinute("T7", "300", "1");
    ASSERT_NE(doc, nullptr);

    // 侦测: the box's four gauges are ticked, the others not.
    std::vector<int> ticked;
    ui.Dialog([&ticked](CDialog& dlg) {
        for (int g = 0; g < 16; ++g)
            ticked.push_back(dlg.IsDlgButtonChecked(CSenseResult::kGaugeIds[g]));
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(ID_DETECT));
    EXPECT_EQ(ticked, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    const auto adjust = [&](const char* reseat) {
        ui.Box(IDYES); // 确定进入调表状态?
        ui.Box(IDOK);  // 已进入调表状态 ...
        ASSERT_TRUE(Command(ID_ADJUST));
        ASSERT_EQ(doc->m_bAdjusting, 1) << ui.Texts().join(" | ").toStdString();
        EXPECT_EQ(MenuText(ID_ADJUST), QStringLiteral("调表结束"));
        for (unsigned id : {ID_START_TEST, ID_PAUSE_TEST, ID_NEXT_LEVEL, ID_STOP_TEST})
            EXPECT_FALSE(IsEnabled(id)) << id << " while adjusting";
        m_box.Write(reseat);
        ASSERT_TRUE(RunUntil([&] { return m_box.TakeLines().contains("OK"); }, 5000));
        Pump(300);
        ui.Box(IDOK); // 调表成功,请继续实验!
        ASSERT_TRUE(Command(ID_ADJUST));
        ASSERT_EQ(doc->m_bAdjusting, 0) << ui.Texts().join(" | ").toStdString();
        EXPECT_EQ(ui.Texts().last(), QStringLiteral("调表成功,请继续实验!"));
        EXPECT_EQ(MenuText(ID_ADJUST), QStringLiteral("调表"));
    };
    // Before the start: gauge 1 set again 5 mm further out.
    const float zeroApart = doc->m_fGaugeZero[0] - doc->m_fGaugeZero[1];
    ASSERT_NO_FATAL_FAILURE(adjust("reseat 1 5\n"));
    EXPECT_TRUE(IsEnabled(ID_START_TEST));
    EXPECT_EQ(MenuText(ID_START_TEST), QStringLiteral("开始实验"));

    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 3; }, 30000));
    // In the middle of the first level: gauge 1 set again 3 mm further in; the test pauses.
    ASSERT_NO_FATAL_FAILURE(adjust("reseat 1 -3\n"));
    const size_t adjustedAt = [&] {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vData.size();
    }();
    EXPECT_TRUE(RunUntil([&] { return doc->m_bRunning == 1; }, 5000)) << "the test goes on";
    EXPECT_NEAR(doc->m_fGaugeZero[0] - doc->m_fGaugeZero[1], zeroApart + 2.0f, 0.01f)
        << "gauge 1's zero moved with it";
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 30000));
    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bTestEnded == 1; }, 10000));
    Pump(600);

    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    ASSERT_GT(rows.size(), adjustedAt + 2);
    // Gauges 1 and 2 watch the same pile: every reading of gauge 1 is that of gauge 2, before
    // and after both adjustments; a reading is at most a little more than the one before.
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_NEAR(rows[i].m_fDisp[0], rows[i].m_fDisp[1], 0.05) << "row " << i << " of " << rows.size();
        EXPECT_NEAR(rows[i].m_fDisp[0], rows[i - 1].m_fDisp[0], 1.5) << "row " << i << " of " << rows.size();
    }
    EXPECT_GT(rows.back().m_fDisp[0], 0.1f) << "the pile settled";

    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath("adjusted.QEL")));
    CQEL_VZIVDoc* back = ActiveDoc();
    ASSERT_EQ(back->m_TestData.m_vData.size(), rows.size());
    CGridCtrl* detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    const int gauge1 = ColumnOf(detail, QStringLiteral("表1"), 1);
    ASSERT_GE(gauge1, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(back->m_TestData.m_vData[i].m_fDisp[0], rows[i].m_fDisp[0]) << "row " << i;
        EXPECT_EQ(Text(detail, 2 + int(i), gauge1),
                  QString::asprintf("%.2f", double(rows[i].m_fDisp[0]) + 0.000052))
            << "row " << i;
    }
}

// A gauge switched on in the sensor settings of a test run on the box takes its earlier readings
// from a gauge the box read: the choice lists the gauges with readings, and the one chosen fills
// the new gauge's rows, in the window and in the file saved. A gauge switched off and on again
// keeps its own readings and is asked nothing.
TEST_F(FieldTestJourney, GaugeSwitchedOnAfterARunTakesItsEarlierReadingsFromTheGaugeChosen) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewTestEveryMinute("T8", "300", "1");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 2; }, 30000));
    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 10000));
    Pump(600);
    RowVector before;
    {
        auto lock = doc->m_TestData.Lock();
        before = doc->m_TestData.m_vData;
    }
    ASSERT_GT(before.size(), 2u);
    ASSERT_GT(before.back().m_fDisp[1], 0.1f) << "gauge 2 read the pile";

    // 参数 > 位移传感器设置: 6# switched on (a choice follows), 3# switched off and on again.
    int choices = 0;
    QStringList offered;
    ui.Dialog([](CDialog& dlg) {
        dlg.CheckDlgButton(CSensorSetDlg::CheckId(5), 1);
        dlg.SendNotify(CSensorSetDlg::CheckId(5), BN_CLICKED);
        for (int on : {0, 1}) {
            dlg.CheckDlgButton(CSensorSetDlg::CheckId(2), on);
            dlg.SendNotify(CSensorSetDlg::CheckId(2), BN_CLICKED);
        }
        dlg.GetDlgItem(IDOK)->Click();
    });
    ui.Dialog([&](CDialog& dlg) {
        ++choices;
        CDlgItem* list = dlg.GetDlgItem(1334);
        for (int k = 0; k < list->GetCount(); ++k)
            offered << list->GetLBText(k);
        list->SetCurSel(int(offered.indexOf(QStringLiteral("表2"))));
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_SENSOR_SETTINGS));
    EXPECT_EQ(choices, 1) << "only the gauge without readings asks where its readings come from";
    EXPECT_EQ(offered, (QStringList{"表1", "表2", "表3", "表4", "平均"}));
    {
        auto lock = doc->m_TestData.Lock();
        ASSERT_EQ(doc->m_TestData.m_vData.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(doc->m_TestData.m_vData[i].m_fDisp[5], before[i].m_fDisp[1]) << "row " << i;
            EXPECT_EQ(doc->m_TestData.m_vData[i].m_fDisp[2], before[i].m_fDisp[2]) << "row " << i;
        }
    }
    CGridCtrl* detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    const int gauge6 = ColumnOf(detail, QStringLiteral("表6"), 1);
    ASSERT_GE(gauge6, 0) << "the detail table shows 6#";
    EXPECT_EQ(Text(detail, 1 + int(before.size()), gauge6),
              QString::asprintf("%.2f", double(before.back().m_fDisp[1]) + 0.000052));

    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath("gauge6.QEL")));
    CQEL_VZIVDoc* back = ActiveDoc();
    ASSERT_EQ(back->m_TestData.m_vData.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(back->m_TestData.m_vData[i].m_fDisp[5], before[i].m_fDisp[1]) << "row " << i;
}

// While the sensor settings of a running test are open, the readings that arrive stay under the
// heads of their own gauges: a gauge ticked off in the dialog moves no other gauge's readings into
// its column before the dialog is confirmed, and nothing moves when it is cancelled.
TEST_F(FieldTestJourney, ReadingsArrivingWhileTheSensorSettingsAreOpenStayUnderTheirGauges) {
    ASSERT_NO_FATAL_FAILURE(StartBox({"--tilt", "3:1"})); // gauge 3 reads twice what the others do
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewTestEveryMinute("T10", "300", "1");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 1; }, 30000));
    const auto rowCount = [doc] {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vData.size();
    };
    // The newest line the window shows: gauge 3 reads twice what gauge 1 reads.
    const auto ratio = [&](double& r) {
        CGridCtrl* detail = DetailGrid();
        ASSERT_NE(detail, nullptr);
        const int g1 = ColumnOf(detail, QStringLiteral("表1"), 1),
                  g3 = ColumnOf(detail, QStringLiteral("表3"), 1);
        ASSERT_GE(g1, 0);
        ASSERT_GE(g3, 0);
        int row = detail->GetRowCount() - 1;
        while (row >= 2 && Text(detail, row, g1).isEmpty())
            --row;
        ASSERT_GE(row, 2);
        const double s1 = Text(detail, row, g1).toDouble();
        ASSERT_GT(s1, 0.2) << "line " << row;
        r = Text(detail, row, g3).toDouble() / s1;
    };
    double r = 0;
    Pump(2500);
    ASSERT_NO_FATAL_FAILURE(ratio(r));
    ASSERT_NEAR(r, 2.0, 0.05) << "the column of 3# before the dialog";
    ui.Dialog([&](CDialog& dlg) {
        dlg.CheckDlgButton(CSensorSetDlg::CheckId(1), 0); // 2# off, not yet confirmed
        dlg.SendNotify(CSensorSetDlg::CheckId(1), BN_CLICKED);
        const size_t before = rowCount();
        EXPECT_TRUE(RunUntil([&] { return rowCount() > before; }, 30000)) << "a reading arrives";
        Pump(2500);
        ratio(r);
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_SENSOR_SETTINGS));
    EXPECT_NEAR(r, 2.0, 0.05) << "the column of 3# while the dialog is open";
    const size_t after = rowCount();
    ASSERT_TRUE(RunUntil([&] { return rowCount() > after; }, 30000));
    Pump(2500);
    ratio(r);
    EXPECT_NEAR(r, 2.0, 0.05) << "the column of 3# after the dialog was cancelled";
    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([doc] { return !doc->m_bRunning; }, 10000));
}

// A box that stops answering: 侦测 names the node whose connection failed, and 调表 says that it
// cannot begin and leaves the running test paused, not adjusting. The operator continues the test
// himself once the box answers again; a later adjustment of a test he paused then leaves it
// paused when it ends, as any adjustment of a paused test does.
TEST_F(FieldTestJourney, AnAdjustmentThatCouldNotBeginContinuesNoLaterTestTheOperatorPaused) {
    constexpr unsigned ID_PAUSE_TEST = 32851, ID_ADJUST = 32855, ID_DETECT = 32856;
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* const doc = NewTestEveryMinute(nullptr, "300", nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 2; }, 30000));
    const auto boxSays = [&](const QByteArray& line) {
        m_box.Write(line);
        ASSERT_TRUE(RunUntil([&] { return m_box.TakeLines().contains("OK"); }, 5000));
    };

    ASSERT_NO_FATAL_FAILURE(boxSays("fault silence on\n"));
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_DETECT));
    EXPECT_EQ(ui.Texts().last(), QStringLiteral("IP为:05的节点连接异常"));
    ui.Box(IDYES); // 确定进入调表状态?
    ui.Box(IDOK);  // 连接中断,无法进入调表状态
    ASSERT_TRUE(Command(ID_ADJUST));
    EXPECT_EQ(ui.Texts().last(), QStringLiteral("连接中断,无法进入调表状态"));
    EXPECT_EQ(doc->m_bAdjusting, 0);
    EXPECT_EQ(MenuText(ID_ADJUST), QStringLiteral("调表"));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bRunning == 0 && doc->m_nPauseBusy == 0; }, 20000));
    EXPECT_FALSE(IsEnabled(ID_PAUSE_TEST));

    // The box answers again: the operator continues, and later pauses the test himself.
    ASSERT_NO_FATAL_FAILURE(boxSays("fault silence off\n"));
    ASSERT_TRUE(Command(ID_START_TEST)); // 继续实验
    ASSERT_EQ(doc->m_bRunning, 1);
    const int before = ScheduledReadingsAt(doc, 100) + ScheduledReadingsAt(doc, 200);
    ASSERT_TRUE(RunUntil(
        [&] { return ScheduledReadingsAt(doc, 100) + ScheduledReadingsAt(doc, 200) > before; }, 30000));
    ASSERT_TRUE(Command(ID_PAUSE_TEST));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bRunning == 0 && doc->m_nPauseBusy == 0; }, 20000));

    // An adjustment of the paused test.
    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_ADJUST));
    ASSERT_EQ(doc->m_bAdjusting, 1) << ui.Texts().join(" | ").toStdString();
    ui.Box(IDOK); // 调表成功,请继续实验!
    ASSERT_TRUE(Command(ID_ADJUST));
    EXPECT_EQ(doc->m_bAdjusting, 0);
    Pump(500);
    EXPECT_EQ(doc->m_bRunning, 0) << "the test the operator paused went on by itself";
    EXPECT_TRUE(IsEnabled(ID_START_TEST));
    EXPECT_EQ(MenuText(ID_START_TEST), QStringLiteral("继续实验"));
    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
}

// A field engineer makes the word-processor report, the spreadsheet report and a print preview of
// a test while it runs, in the middle of its second level, then lets it run on to its end: the
// report commands are enabled while it runs; each report holds the reading lines and the finished
// levels the window showed at that moment; the test goes on and its saved file begins with those
// same readings, none lost or doubled; no picture folder is left behind.
TEST_F(FieldTestJourney, ReportsAndPreviewMadeWhileATestRunsShowWhatTheViewShowsAndTheRunGoesOn) {
    CQEL_VZIVDoc* doc = StartRunInLevelsOf100("300");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([doc] { return ScheduledReadingsAt(doc, 200) >= 2; }, 30000));
    EXPECT_TRUE(IsEnabled(cmd::ID_EXPORT_WORD));
    EXPECT_TRUE(IsEnabled(cmd::ID_EXPORT_EXCEL));
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_PRINT_PREVIEW));

    const QStringList picsBefore = QDir(QDir::tempPath()).entryList({"pic-*"}, QDir::Dirs);
    // The view as refreshed, then the reports at once (the window is not refreshed in between).
    Pump(1200);
    std::vector<Line> view, viewSummary;
    {
        CGridCtrl* grid = DetailGrid();
        for (int r = 2; r < grid->GetRowCount(); ++r)
            if (IsTime(Text(grid, r, 1)))
                view.push_back(Row(grid, r));
        CGridCtrl* g = SummaryGrid();
        for (int r = 2; r < g->GetRowCount(); ++r)
            if (!Text(g, r, 1).isEmpty() && Text(g, r, 0).toInt() > 0)
                viewSummary.push_back(Row(g, r));
    }
    RowVector atReport;
    {
        auto lock = doc->m_TestData.Lock();
        atReport = doc->m_TestData.m_vData;
    }
    DesktopOpener desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    const bool word = Command(cmd::ID_EXPORT_WORD);
    const bool excel = Command(cmd::ID_EXPORT_EXCEL);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_TRUE(word && excel);
    ASSERT_EQ(desktop.opened.size(), 2);

    int previewPages = 0;
    view::GetPrintRunners().showPreview = [&](QDialog& window) {
        auto* preview = window.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        preview->updatePreview();
        Pump();
        previewPages = preview->pageCount();
    };
    ASSERT_TRUE(Command(cmd::ID_FILE_PRINT_PREVIEW));
    view::GetPrintRunners().showPreview = nullptr;
    EXPECT_GT(previewPages, 0);

    // The view's lines but its newest (a live line that the next cycle takes again) are readings
    // the reports hold at the same places; every reading line of a report has its averages, its
    // average that of four gauges reading alike; the finished levels are those of the view.
    ASSERT_GE(view.size(), 10u);
    std::vector<Line> reported;
    for (int k = 0; k < 2; ++k) {
        const QString path = desktop.opened[k];
        SCOPED_TRACE(path.toStdString());
        std::vector<Line> detail, summary;
        QStringList all;
        if (path.endsWith(".docx"))
            ReadWord(path, detail, summary, all);
        else
            ReadSheet(path, detail, summary, all);
        ASSERT_GE(detail.size() + 1, view.size());
        for (size_t i = 0; i + 1 < view.size(); ++i)
            EXPECT_EQ(detail[i].mid(3).join('|').toStdString(), view[i].mid(3).join('|').toStdString())
                << "line " << i << " at " << view[i][1].toStdString();
        for (size_t i = 0; i < detail.size(); ++i) {
            const Line& d = detail[i];
            ASSERT_EQ(d.size(), view[0].size()) << d.join('|').toStdString();
            for (int c = 3; c < d.size(); ++c)
                EXPECT_FALSE(d[c].isEmpty())
                    << "line " << i << " column " << c << ": " << d.join('|').toStdString();
            EXPECT_NEAR(d[d.size() - 2].toDouble(), d[5].toDouble(), 0.0101)
                << "line " << i << " average against its gauges: " << d.join('|').toStdString();
        }
        ASSERT_GE(summary.size(), 2u);
        ASSERT_GE(viewSummary.size(), 2u);
        for (int c : {1, 4, 5})
            EXPECT_EQ(summary[0][c].toStdString(), viewSummary[0][c].toStdString())
                << "the finished level, column " << c;
        // The running level reads as the report's newest line: this level's and the cumulative
        // settlement.
        const Line& newest = detail.back();
        EXPECT_EQ(summary.back()[4].toStdString(), newest[newest.size() - 1].toStdString());
        EXPECT_EQ(summary.back()[5].toStdString(), newest[newest.size() - 2].toStdString());
        if (k == 0)
            reported = detail;
    }

    // The test runs on to its end (the unloading confirmation declined); its saved file holds the
    // readings the reports hold, once each.
    ui.Dialog(IDCANCEL);
    ui.Box(IDOK);
    ASSERT_TRUE(RunUntil([doc] { return doc->m_bTestEnded == 1 && !doc->m_bRunning; }, 60000));
    Pump(1200);
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath("live.QEL")));
    std::map<QString, Line> reopened;
    {
        CGridCtrl* grid = DetailGrid();
        for (int r = 2; r < grid->GetRowCount(); ++r)
            if (IsTime(Text(grid, r, 1))) {
                EXPECT_EQ(reopened.count(Text(grid, r, 1)), 0u)
                    << "a reading twice at " << Text(grid, r, 1).toStdString();
                reopened[Text(grid, r, 1)] = Row(grid, r);
            }
    }
    EXPECT_GT(reopened.size(), reported.size());
    for (size_t i = 0; i + 1 < reported.size(); ++i) {
        ASSERT_EQ(reopened.count(reported[i][1]), 1u)
            << "the reported reading at " << reported[i][1].toStdString();
        EXPECT_EQ(reopened[reported[i][1]].mid(5, 4), reported[i].mid(5, 4)) << reported[i][1].toStdString();
    }
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"pic-*"}, QDir::Dirs), picsBefore) << "picture folders left";
}

namespace {
// Every scheduled reading of the running test at a level of at least `from` kN was taken at its
// level's load (within 10 kN); their count.
int ReadingsCheckedAtTheirLevels(CQEL_VZIVDoc* doc, float from) {
    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    int checked = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].m_nScheduled == 1 && rows[i].m_fControlLoad >= from) {
            ++checked;
            EXPECT_NEAR(rows[i].m_fLoad, rows[i].m_fControlLoad, 10.0f)
                << "row " << i << " at " << rows[i].m_fControlLoad << " kN";
        }
    }
    return checked;
}
} // namespace

// The load conversion corrected while the test runs (the line from the rated values of a jack, two
// jacks found on the pile): the scheme's pressure-sensor coefficient follows and the box is told
// it, so the box and the program read the oil pressure alike: the next levels are loaded to their
// loads and recorded at them.
TEST_F(FieldTestJourney, JackCountCorrectedWhileATestRunsLoadsTheNextLevelsToTheirLoads) {
    CQEL_VZIVDoc* doc = StartRunInLevelsOf100("300");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 2; }, 30000));

    bool equationShown = false;
    ui.Dialog([](CDialog& scheme) {
        scheme.GetDlgItem(1602)->Click(); // "系数换算"
        scheme.GetDlgItem(IDOK)->Click();
    });
    ui.Dialog([&equationShown](CDialog& conversion) {
        CConversionC1Dlg* rated = static_cast<CConversionDlg&>(conversion).RatedPage();
        ASSERT_NE(rated, nullptr);
        equationShown = rated->IsDlgButtonChecked(1267) == BST_CHECKED;
        if (equationShown)
            rated->GetDlgItem(1267)->Click();  // the line from the rated values
        rated->GetDlgItem(1258)->SetCurSel(1); // 千斤顶数目: 2
        rated->SendNotify(1258, CBN_SELCHANGE);
        conversion.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    EXPECT_TRUE(equationShown) << "a new test's conversion starts from its line";
    const CConversionDlg& conv = doc->m_DataSetDlg.m_ConversionDlg;
    ASSERT_EQ(conv.m_iqiannumber, 2);
    EXPECT_FLOAT_EQ(conv.m_fA, 63.0f / 6300.0f / 2.0f);
    // 70 MPa over the AD span 3716 - 456, by 2 x 6300 kN at 63 MPa
    EXPECT_NEAR(doc->m_DataSetDlg.m_fPressureCoef, 70.0 * 6300.0 * 2.0 / (3260.0 * 63.0), 1e-4);
    EXPECT_EQ(doc->m_fPressureCoef.load(), doc->m_DataSetDlg.m_fPressureCoef);

    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 300) >= 2; }, 60000))
        << "rows " << doc->m_TestData.m_vData.size() << ", level " << doc->m_nLevelLoad.load();
    // The box reads a count by the coefficient it was given; a count read by one coefficient and
    // converted by the other shows a load many times what the jack carries.
    EXPECT_GE(ReadingsCheckedAtTheirLevels(doc, 200.0f), 2);

    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([doc] { return !doc->m_bRunning; }, 10000));
}

void FieldTestJourney::NewTestOnACalibrationTable(const std::vector<std::pair<QString, QString>>& points,
                                                  CQEL_VZIVDoc*& doc) {
    ASSERT_LE(points.size(), 5u);
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    ui.Box(IDYES);
    ui.Dialog([this, points](CDialog& dlg) {
        auto& wizard = static_cast<CWizard&>(dlg);
        CDialog* scheme = CustomSchemeEveryMinute(wizard, "300", "100", "100");
        ui.Dialog([points](CDialog& dialog) {
            auto& conversion = static_cast<CConversionDlg&>(dialog);
            conversion.GetDlgItem(1071)->SetCurSel(1); // 标定表换算
            conversion.SendNotify(1071, TCN_SELCHANGE);
            CConversionC2Dlg* table = conversion.TablePage();
            ASSERT_NE(table, nullptr);
            if (table->IsDlgButtonChecked(1267) == BST_CHECKED)
                table->GetDlgItem(1267)->Click(); // the line from the table, not typed in
            // Typed over the field's text, as a user does (the page reads a field at every change).
            const auto typeOver = [table](int id, const QString& text) {
                auto* edit = qobject_cast<QLineEdit*>(table->GetDlgItem(id)->widget());
                ASSERT_NE(edit, nullptr) << id;
                edit->setFocus();
                edit->selectAll();
                QTest::keyClicks(edit, text);
            };
            const int pressure[] = {1185, 1186, 1187, 1188, 1189}, force[] = {1178, 1179, 1180, 1181, 1182};
            for (size_t r = 0; r < points.size(); ++r) {
                typeOver(pressure[r], points[r].first);
                typeOver(force[r], points[r].second);
            }
            typeOver(1006, "500");                 // 千斤顶额定额定出力
            table->GetDlgItem(1258)->SetCurSel(1); // 千斤顶数目: 2
            table->SendNotify(1258, CBN_SELCHANGE);
            conversion.GetDlgItem(IDOK)->Click();
        });
        scheme->GetDlgItem(1602)->Click(); // "系数换算"
        wizard.GetDlgItem(1004)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_FILE_NEW));
    doc = ActiveDoc();
    ASSERT_NE(doc, nullptr) << ui.Texts().join(" | ").toStdString();
    ASSERT_EQ(doc->m_DataSetDlg.m_ConversionDlg.m_nMethod, 1);
    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
}

namespace {
// Checks that each scheduled reading from row `from` on, at a control load of at least `least`,
// shows the load that the oil pressure the box read gives on two jacks of 10 kN per MPa: the box's
// count of the load is load / coef, its oil pressure 70 MPa over the counts 3716 - 456. Returns
// the number of readings checked.
int LoadsOnTwoJacksOf10kNPerMPa(const RowVector& rows, size_t from, float coef, float least) {
    int checked = 0;
    for (size_t i = std::max<size_t>(from, 1); i < rows.size(); ++i) {
        if (rows[i].m_nScheduled != 1 || rows[i].m_fControlLoad < least)
            continue;
        ++checked;
        const double oil = std::round(rows[i].m_fLoad / coef) * 70.0 / 3260.0;
        EXPECT_NEAR(2.0 * oil * 10.0, rows[i].m_fControlLoad, rows[i].m_fControlLoad * 0.02)
            << "row " << i << ": " << oil << " MPa on two jacks at " << rows[i].m_fControlLoad << " kN";
    }
    return checked;
}
} // namespace

// A test whose load conversion is a jack's calibration table (each 100 kN at 10 MPa) with two jacks
// on the pile: the load the window shows at each level is the oil pressure the box reads converted
// by that table for both jacks together.
TEST_F(FieldTestJourney, CalibrationTableOfOneJackLoadsTwoJacksToTheLevelsShown) {
    CQEL_VZIVDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewTestOnACalibrationTable(
        {{"10", "100"}, {"20", "200"}, {"30", "300"}, {"40", "400"}, {"50", "500"}}, doc));
    ASSERT_EQ(doc->m_DataSetDlg.m_ConversionDlg.m_iqiannumber, 2);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 60000))
        << "rows " << doc->m_TestData.m_vData.size() << ", level " << doc->m_nLevelLoad.load();

    // The box's count of the load shown: load / coefficient; its oil pressure: 70 MPa over the
    // counts 3716 - 456; the table: 10 MPa drive 100 kN on each of the two jacks.
    const float coef = doc->m_fPressureCoef.load();
    ASSERT_GT(coef, 0.0f);
    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    EXPECT_GE(LoadsOnTwoJacksOf10kNPerMPa(rows, 1, coef, 200.0f), 2);

    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([doc] { return !doc->m_bRunning; }, 10000));
}

// A calibration table that is not a straight line: the box reads the load by the table's point
// nearest each level, and confirming the loading scheme during a level keeps that, instead of
// the coefficient of the jack's rated values (here a quarter lower), so the oil pressure the box
// holds still drives the level's load.
TEST_F(FieldTestJourney, SchemeConfirmedDuringALevelKeepsTheCalibrationTablesCoefficient) {
    // 10 MPa drive 100 kN, 30 MPa 200 kN, 35 MPa 300 kN: the fitted line gives 62.5 MPa at the
    // rated 500 kN, where the first point gives 50.
    CQEL_VZIVDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(NewTestOnACalibrationTable({{"10", "100"}, {"30", "200"}, {"35", "300"}}, doc));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 100) >= 1; }, 60000));
    // The first level, 50 kN on each jack: the point of 100 kN at 10 MPa sets the box's counts.
    const float table = 70.0f * 100.0f * 2.0f / (3260.0f * 10.0f);
    ASSERT_FLOAT_EQ(doc->m_fPressureCoef.load(), table);
    EXPECT_LT(doc->m_DataSetDlg.m_fPressureCoef, table * 0.85f)
        << "the rated values give another coefficient";

    ui.Dialog(IDOK); // 参数 > 数据设置, confirmed as it is
    const size_t confirmedAt = [&] {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vData.size();
    }();
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    EXPECT_FLOAT_EQ(doc->m_fPressureCoef.load(), table);
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 1; }, 60000));
    EXPECT_FLOAT_EQ(doc->m_fPressureCoef.load(), table);

    // The oil pressure the box holds (its counts over 70 MPa at 3716 - 456) drives each jack
    // 10 kN per MPa: the readings after the confirmation still show the levels' loads.
    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    EXPECT_GE(LoadsOnTwoJacksOf10kNPerMPa(rows, confirmedAt, table, 0.0f), 1);

    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([doc] { return !doc->m_bRunning; }, 10000));
}

// A box whose pressure channel spans other counts than the usual 3716 and 456: the test bound to
// it reads its load from the box's counts, and the load conversion opened and confirmed before
// the start shows those counts and keeps them, so the levels are loaded and recorded at their
// loads.
TEST_F(FieldTestJourney, ConversionConfirmedBeforeTheStartKeepsTheBoxsPressureCounts) {
    ASSERT_NO_FATAL_FAILURE(StartBox({"--range", "4000:500"}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* doc = NewTestEveryMinute(nullptr, "300", nullptr);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nPressureFull, 4000);
    EXPECT_EQ(doc->m_nPressureZero, 500);

    QString shown;
    ui.Dialog([](CDialog& scheme) {
        scheme.GetDlgItem(1602)->Click(); // "系数换算"
        scheme.GetDlgItem(IDOK)->Click();
    });
    ui.Dialog([&shown](CDialog& conversion) {
        CConversionC1Dlg* rated = static_cast<CConversionDlg&>(conversion).RatedPage();
        ASSERT_NE(rated, nullptr);
        shown = rated->GetDlgItemText(1173) + ',' + rated->GetDlgItemText(1212); // ADH, ADL
        conversion.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    EXPECT_EQ(shown.toStdString(), "4000,500");
    EXPECT_EQ(doc->m_nPressureFull, 4000);
    EXPECT_EQ(doc->m_nPressureZero, 500);
    // 70 MPa over the box's span, at 0.01 MPa per kN
    EXPECT_NEAR(doc->m_DataSetDlg.m_fPressureCoef, 70.0 / 3500.0 / 0.01, 1e-4);

    ASSERT_TRUE(StartRunAdvancingByItself(false, false));
    ASSERT_TRUE(RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 2; }, 60000))
        << "rows " << doc->m_TestData.m_vData.size() << ", level " << doc->m_nLevelLoad.load();
    EXPECT_GE(ReadingsCheckedAtTheirLevels(doc, 0.1f), 4);

    ui.Box(IDYES);
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_STOP_TEST));
    ASSERT_TRUE(RunUntil([doc] { return !doc->m_bRunning; }, 10000));
}

namespace {

// A field test started late in the evening, on a run clock that passes midnight in its second level.
class MidnightFieldJourney : public FieldTestJourney {
protected:
    MidnightFieldJourney() : FieldTestJourney(QDateTime(QDate(2024, 3, 7), QTime(23, 48, 0))) {}

    // The full date-times of the active test's rows, as its tables have them.
    std::vector<QDateTime> FullTimesOf(CQEL_VZIVDoc* doc) {
        std::vector<QDateTime> out;
        auto lock = doc->m_TestData.Lock();
        const FullTimes full = doc->m_TestData.FullTimeTexts();
        for (size_t i = 0; i < full.size(); ++i)
            out.push_back(
                QDateTime::fromString(QString::fromStdString(full[i].str()), "yyyy-MM-dd HH:mm:ss"));
        return out;
    }
    // Every full date-time valid and later than the one before it; the first on the day the test
    // began and the last on `lastDay`.
    static void ExpectDatedInOrder(const std::vector<QDateTime>& full, size_t rows, QDate lastDay) {
        ASSERT_EQ(full.size(), rows);
        for (size_t i = 0; i < full.size(); ++i) {
            ASSERT_TRUE(full[i].isValid()) << "row " << i;
            if (i > 0) {
                EXPECT_GT(full[i], full[i - 1])
                    << "row " << i << ": " << full[i].toString(Qt::ISODate).toStdString();
            }
        }
        EXPECT_EQ(full.front().date().toString(Qt::ISODate).toStdString(), "2024-03-07");
        EXPECT_EQ(full.back().date().toString(Qt::ISODate).toStdString(),
                  lastDay.toString(Qt::ISODate).toStdString());
    }
    // The lines of a grid from row 2 on, cells joined by '|'; the interval column's cells as "*"
    // (an ended run's show the time of day, its file's the minutes).
    static QStringList Lines(CGridCtrl* grid) {
        const int interval = ColumnOf(grid, QStringLiteral("间隔时间\r\n(min)"));
        QStringList out;
        for (int r = 2; r < grid->GetRowCount(); ++r) {
            QStringList cells = Row(grid, r);
            if (interval >= 0)
                cells[interval] = "*";
            out << cells.join('|');
        }
        return out;
    }
};

} // namespace

// A test started at 23:48 passes midnight in its 200 kN level; its 300 kN level, its unloading and
// its end come after midnight. While it runs just after midnight the level's minutes go on from
// before midnight; once it ends, every reading is there once and dated in order (those after
// midnight on the next day), the summary gives each level the minutes it took, the time curves a
// point per reading, in time order within each level; the file saved and opened again, the word and
// spreadsheet reports and the printed pages show the same times and minutes.
TEST_F(MidnightFieldJourney, TestRunAcrossMidnightKeepsItsReadingsDatesAndMinutes) {
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* doc = NewTestEveryMinute("M1", "300", "2");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(true, true));

    // Just after midnight, in the 200 kN level begun before it.
    auto lastTime = [doc] {
        auto lock = doc->m_TestData.Lock();
        return QString::fromStdString(doc->m_TestData.m_vData.back().m_strTime.str()).right(8);
    };
    ASSERT_TRUE(
        RunUntil([&] { return ScheduledReadingsAt(doc, 200) >= 1 && lastTime() < "00:05:00"; }, 60000))
        << "rows " << doc->m_TestData.m_vData.size();
    ASSERT_EQ(ScheduledReadingsAt(doc, 300), 0) << "midnight came after the 200 kN level";
    Pump(1200);
    CGridCtrl* summary = SummaryGrid();
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(Text(summary, 3, 1), "200");
    {
        // The level's minutes from its readings; the run goes on meanwhile, and the summary shows
        // a reading once the view has refreshed after it: compared once it has caught up.
        double minutes = -1, shown = 0, total = 0, before = 0;
        const auto sample = [&] {
            const RowVector rows = [doc] {
                auto lock = doc->m_TestData.Lock();
                return RowVector(doc->m_TestData.m_vData);
            }();
            const std::vector<RunLevel> levels = LevelsOf(rows);
            minutes = levels.size() == 2u ? MinutesBetween(rows[levels[1].first], rows[levels[1].last]) : -1;
            shown = Text(summary, 3, 2).toDouble();
            total = Text(summary, 3, 3).toDouble();
            before = Text(summary, 2, 3).toDouble();
            return minutes >= 0 && std::fabs(shown - minutes) <= 1.01;
        };
        RunUntil(sample, 5000);
        ASSERT_GE(minutes, 0) << "two levels";
        EXPECT_NEAR(shown, minutes, 1.01) << "the level's minutes past midnight";
        EXPECT_NEAR(total, before + minutes, 1.01);
    }
    ASSERT_NO_FATAL_FAILURE(WaitForTheEnd(doc));

    RowVector rows;
    {
        auto lock = doc->m_TestData.Lock();
        rows = doc->m_TestData.m_vData;
    }
    const std::vector<RunLevel> levels = LevelsOf(rows);
    std::vector<float> loads;
    for (const RunLevel& l : levels)
        loads.push_back(l.load);
    ASSERT_EQ(loads, (std::vector<float>{100, 200, 300, 150, 0}));
    ASSERT_GT(SecondsOfDay(rows[levels[1].first].m_strTime), SecondsOfDay(rows[levels[1].last].m_strTime))
        << "the 200 kN level passes midnight";
    ASSERT_NO_FATAL_FAILURE(ExpectDatedInOrder(FullTimesOf(doc), rows.size(), QDate(2024, 3, 8)));

    // The summary: each level's minutes those of its readings, within a reading interval, and
    // their running total.
    const QStringList endedSummary = Lines(SummaryGrid());
    const QStringList endedDetail = Lines(DetailGrid());
    double total = 0;
    for (size_t k = 0; k < levels.size(); ++k) {
        const double minutes = MinutesBetween(rows[levels[k].first], rows[levels[k].last]);
        const QStringList line = endedSummary[int(k)].split('|');
        EXPECT_EQ(line[1].toFloat(), levels[k].load) << "level " << k;
        EXPECT_NEAR(line[2].toDouble(), minutes, 1.01) << "level " << k;
        total += line[2].toDouble();
        EXPECT_EQ(line[3].toDouble(), total) << "level " << k;
    }
    // The time curves: a point per reading of the loading levels (the starting row is the test's
    // baseline, no reading), in time order within a level.
    size_t loadingRows = 1;
    while (loadingRows < rows.size() &&
           rows[loadingRows].m_fControlLoad >= rows[loadingRows - 1].m_fControlLoad)
        ++loadingRows;
    for (CGraph* g : ActiveView()->m_Graph) {
        if (!g || g->m_TimeSeries.empty())
            continue;
        ASSERT_EQ(g->m_TimeSeries.size(), loadingRows - 1) << "curve " << g->GetDlgCtrlID();
        for (size_t i = 2; i < loadingRows; ++i)
            if (rows[i].m_fControlLoad == rows[i - 1].m_fControlLoad) {
                EXPECT_GT(g->m_TimeSeries[i - 1].x, g->m_TimeSeries[i - 2].x)
                    << "curve " << g->GetDlgCtrlID() << " point " << i;
            }
    }

    // Saved and opened again: the same tables and dates.
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath("midnight.QEL")));
    CQEL_VZIVDoc* back = ActiveDoc();
    EXPECT_EQ(Lines(SummaryGrid()).join('\n').toStdString(), endedSummary.join('\n').toStdString());
    EXPECT_EQ(Lines(DetailGrid()).join('\n').toStdString(), endedDetail.join('\n').toStdString());
    ASSERT_NO_FATAL_FAILURE(ExpectDatedInOrder(FullTimesOf(back), rows.size(), QDate(2024, 3, 8)));

    // The reports: the view's reading lines and levels.
    std::vector<QStringList> viewLines, viewLevels;
    for (int r = 2; r < DetailGrid()->GetRowCount(); ++r)
        viewLines.push_back(Row(DetailGrid(), r));
    for (int r = 2; r < SummaryGrid()->GetRowCount(); ++r)
        viewLevels.push_back(Row(SummaryGrid(), r));
    ReportCatcher desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    const bool word = Command(cmd::ID_EXPORT_WORD), excel = Command(cmd::ID_EXPORT_EXCEL);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_TRUE(word && excel);
    for (const bool isWord : {true, false}) {
        SCOPED_TRACE(isWord ? "word-processor report" : "spreadsheet report");
        std::vector<Line> report, reportLevels;
        QStringList all;
        if (isWord)
            ReadWord(desktop.docx, report, reportLevels, all);
        else
            ReadSheet(desktop.xlsx, report, reportLevels, all);
        ASSERT_EQ(report.size(), viewLines.size());
        for (size_t i = 0; i < report.size(); ++i) {
            EXPECT_EQ(report[i][1], viewLines[i][1]) << "line " << i;
            EXPECT_EQ(report[i][2], viewLines[i][2]) << "line " << i;
        }
        ASSERT_EQ(reportLevels.size(), viewLevels.size());
        for (size_t k = 0; k < reportLevels.size(); ++k)
            for (int c = 1; c <= 3; ++c)
                EXPECT_EQ(reportLevels[k][c], viewLevels[k][c]) << "level " << k << " column " << c;
    }
    // The printed pages: the readings' times in the order of the table.
    const QString text = Poppler({"pdftotext", "-layout", PrintToPdf("midnight.pdf"), "-"});
    qsizetype at = 0;
    for (size_t i = 0; i < viewLines.size(); ++i) {
        const qsizetype found = text.indexOf(viewLines[i][1], at);
        ASSERT_GE(found, 0) << "line " << i << " (" << viewLines[i][1].toStdString()
                            << ") on the printed pages";
        at = found;
    }
}

// The operator pauses a test late in the evening and continues it more than a day later: the
// readings taken after the pause are dated on the day they were taken, not on the day after the
// pause, in the running test, its autosave and the file saved and opened again.
TEST_F(MidnightFieldJourney, ReadingsAfterAPauseOfMoreThanADayCarryTheirDay) {
    constexpr unsigned ID_PAUSE_TEST = 32851;
    ASSERT_NO_FATAL_FAILURE(StartBox({}));
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* doc = NewTestEveryMinute("M2", "300", "2");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(StartRunAdvancingByItself(true, true));
    ASSERT_TRUE(RunUntil([doc] { return ScheduledReadingsAt(doc, 100) >= 3; }, 60000));
    ASSERT_TRUE(Command(ID_PAUSE_TEST));
    ASSERT_TRUE(RunUntil([&] { return doc->m_bRunning == 0 && doc->m_nPauseBusy == 0; }, 20000));
    size_t before = 0;
    {
        auto lock = doc->m_TestData.Lock();
        before = doc->m_TestData.m_vData.size() - (doc->m_TestData.HasLiveRow() ? 1 : 0);
    }
    // A day and an hour later.
    const qint64 gap = 25LL * 3600 * 1000;
    const QDateTime then = platform::CurrentClock().Now().addMSecs(gap);
    platform::InstallClock(
        RunClock(kRunScale, then, platform::CurrentClock().TickMs() + gap));
    ASSERT_TRUE(Command(ID_START_TEST)); // 继续实验
    ASSERT_NO_FATAL_FAILURE(WaitForTheEnd(doc));

    std::vector<QDateTime> full = FullTimesOf(doc);
    ASSERT_GT(full.size(), before);
    ASSERT_NO_FATAL_FAILURE(ExpectDatedInOrder(full, doc->m_TestData.m_vData.size(), then.date()));
    EXPECT_GE(full[before - 1].secsTo(full[before]), 25 * 3600 - 120) << "the first reading after the pause";

    const QString autosave = QString::fromStdString(CFileORG::AutosavePath("M2"));
    ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen(QDir(Home()).filePath("paused.QEL")));
    EXPECT_EQ(FullTimesOf(ActiveDoc()), full) << "the saved file";
    ui.Path(autosave);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    EXPECT_EQ(FullTimesOf(ActiveDoc()), full) << "the autosave";
}

// The same transactions and discovery over a pseudo-terminal to the simulator program, on a
// clock that runs ten times faster than real time (both sides keep their own timing).
#include "boxfixture.h"
#include "execution/boxio.h"
#include "execution/networking.h"
#include "scripted.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
constexpr double kScale = 10.0; // waits of 300 ms take 30 ms: room for a busy machine
}

class PtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseScale(kScale);
        if (!g_csNodeIO)
            g_csNodeIO = new std::recursive_mutex;
        SetNodeLinkFactory(nullptr); // the real serial port on the terminal
        std::fill(std::begin(theApp.m_bAlarmBusy), std::end(theApp.m_bAlarmBusy), 0);
        testalarm::TakeSink();
    }
    void TearDown() override {
        NetClose(1);
        if (sim.state() != QProcess::NotRunning) {
            sim.write("quit\n");
            if (!sim.waitForFinished(3000))
                sim.kill();
        }
        platform::InstallClock(nullptr);
        theApp.m_NodeTable.clear();
        g_bNetworked = 0;
        QCoreApplication::processEvents();
        testalarm::TakeSink();
    }
    // Runs this side's clock, and the simulator started next, `s` times faster than real time.
    void UseScale(double s) {
        scale = s;
        clock = std::make_shared<platform::ScaledClock>(s);
        platform::InstallClock(clock);
    }
    // Starts the simulator with `args` and returns the terminal it serves.
    QString Start(QStringList args) {
        args << "--scale" << QString::number(scale);
        sim.start(QStringLiteral(QEL_BOXSIM_EXE), args);
        if (!sim.waitForStarted(30000) || !sim.waitForReadyRead(30000))
            return {};
        const QString line = QString::fromLatin1(sim.readLine()).trimmed();
        return line.startsWith("PTY ") ? line.mid(4) : QString();
    }
    void Command(const char* line) {
        sim.write(line);
        sim.waitForBytesWritten(1000);
        ASSERT_TRUE(sim.waitForReadyRead(30000));
        EXPECT_EQ(sim.readLine().trimmed(), "OK");
    }

    double scale = kScale;
    std::shared_ptr<platform::ScaledClock> clock;
    QProcess sim;
    CQEL_VZIVDoc doc;
};

TEST_F(PtyTest, TransactionsOverATerminal) {
    const QString path = Start({"--box", "05"});
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(NetOpen(path, 4800, 0, 8, 1), 0);
    ASSERT_TRUE(NetIsOpen());
    doc.m_nNodeAddr = 5;
    doc.m_nPressureZero = 456;
    doc.m_nPressureFull = 3716;
    doc.m_fPressureCoef = 1.0f;
    uint8_t present[16];
    float raw[16], pressure = -1;
    {
        boxio::NodeIOLock lock;
        ASSERT_EQ(doc.ReadSensors(present, raw, pressure, 1), 0);
    }
    EXPECT_EQ(present[0], 1);
    EXPECT_EQ(present[4], 0);
    EXPECT_NEAR(raw[0], 30.0f, 0.002f);
    int full = 0, zero = 0;
    ASSERT_EQ(doc.ReadPressureRange(full, zero, 1), 0);
    EXPECT_EQ(full, 3716);
    EXPECT_EQ(zero, 456);
    EXPECT_EQ(doc.SendCommand(4, 0), 0);

    Command("fault silence on\n");
    const qint64 start = clock->TickMs();
    EXPECT_EQ(doc.ReadSensors(present, raw, pressure, 1), -1);
    EXPECT_GE(clock->TickMs() - start, 15000);
    Command("fault silence off\n");
    Command("fault checksum on\n");
    EXPECT_EQ(doc.ReadSensors(present, raw, pressure, 1), -1) << "frames with a wrong checksum are no answer";
    EXPECT_GT(NetDroppedFrames(), 0);
    Command("fault checksum off\n");
    Command("fault garbage on\n");
    EXPECT_EQ(doc.ReadSensors(present, raw, pressure, 1), 0) << "noise before the frames does not hide them";
}

TEST_F(PtyTest, DiscoveryOverATerminal) {
    // Discovery listens for fixed times after each probe: at twice real time a box's answer still
    // has some 750 ms to come, time enough on a crowded machine.
    UseScale(2.0);
    const QString path = Start({"--box", "05", "--box", "1A"});
    ASSERT_FALSE(path.isEmpty());
    netui::SetPortLister([path] {
        platform::SerialPortInfo p;
        p.strPath = path;
        p.strDisplayName = path;
        return QList<platform::SerialPortInfo>{p};
    });
    QTemporaryDir dir;
    QFile f(dir.filePath("Config.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[NetWordInfo]\nPort=") + path.toLatin1() + "\nNodes=05:1A2B3C4D,1A\n");
    f.close();
    CNetworking networking(dir.filePath("Config.ini").toStdString());
    ScriptedUi ui;
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    networking.OnNetWireless();
    ASSERT_TRUE(networking.WaitIdle());
    EXPECT_EQ(ui.Texts(), QStringList{"组网成功,共获取了2个子节点"});
    ASSERT_EQ(theApp.m_NodeTable.size(), 2u);
    EXPECT_EQ(uint32_t(theApp.m_NodeTable[0].m_nDeviceId), 0x1A2B3C4Du);
    EXPECT_EQ(theApp.m_NodeTable[1].m_nAddr, 0x1A);
    netui::SetPortLister(nullptr);
}

TEST_F(PtyTest, OverlongFrameFromTheTerminalIsRefused) {
    const QString path = Start({"--box", "05", "--fault", "longframe"});
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(NetOpen(path, 4800, 0, 8, 1), 0);
    doc.m_nNodeAddr = 5;
    uint8_t present[16];
    float raw[16], pressure = -1;
    {
        boxio::NodeIOLock lock;
        EXPECT_EQ(doc.ReadSensors(present, raw, pressure, 1), 0);
    }
    EXPECT_GE(NetRefusedFrames(), 2);
    EXPECT_EQ(present[0], 1);
}

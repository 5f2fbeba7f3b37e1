// A short test run over a pseudo-terminal to the simulator program on a clock paced by the
// simulator's serving (their time shared): two fixed-duration levels and one unloading step.
#include "boxfixture.h"
#include "execution/testrun.h"
#include "pacedtime.h"
#include "scripted.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// Runs a whole automatic test in this process against a simulator process, joined by a
// pseudo-terminal for the link and a mapped file for the time. The simulator names its terminal on
// its first output line; the shared clock is mapped and installed, and only then is the link
// opened and the test thread started. The main thread pumps events until the run has ended, then
// reduces the recorded rows to their sequence of control loads. The test thread is ended while its
// document still exists; the link, the simulator and the clock follow.
TEST(PtyRun, TwoFixedLevelsAndOneUnloadingStepOverATerminal) {
    if (!g_csNodeIO)
        g_csNodeIO = new std::recursive_mutex;
    SetNodeLinkFactory(nullptr);
    std::fill(std::begin(theApp.m_bAlarmBusy), std::end(theApp.m_bAlarmBusy), 0);
    QTemporaryDir dir;
    const QString clockFile = QDir(dir.path()).filePath("clock");
    QProcess sim;
    sim.start(QStringLiteral(QEL_BOXSIM_EXE), {"--box", "05", "--scale", "20", "--clock", clockFile});
    ASSERT_TRUE(sim.waitForStarted(30000) && sim.waitForReadyRead(30000));
    const QString line = QString::fromLatin1(sim.readLine()).trimmed();
    ASSERT_TRUE(line.startsWith("PTY "));
    // The mapping is left in place: the clock may be read until the process ends.
    boxsim::SharedTime* shared = boxsim::MapSharedTime(clockFile, false);
    ASSERT_NE(shared, nullptr);
    // The factor repeats the --scale 20 given to the simulator, so both processes are told the
    // same pace.
    platform::InstallClock(std::make_shared<boxsim::PacedClock>(shared, 20.0));
    // mid(4) drops the prefix "PTY " checked above and leaves the terminal's name.
    ASSERT_EQ(NetOpen(line.mid(4), 4800, 0, 8, 1), 0);

    runctl::GetHooks() = {};
    runctl::GetHooks().askUnload = [](CQEL_VZIVDoc&, bool& manual) {
        manual = false;
        return true;
    };
    {
        CQEL_VZIVDoc doc;
        doc.m_nNodeAddr = 5;
        doc.m_nPressureZero = 456;
        doc.m_nPressureFull = 3716;
        doc.m_fPressureCoef = 1.0f;
        doc.m_bChannelOn[0] = 1;
        doc.m_SensorSetDlg.m_byDirection[0] = 1;
        doc.m_InitSetDlg.m_strProjectName = "T";
        CDataSetDlg& s = doc.m_DataSetDlg;
        s.m_fFirstLoad = 100;
        s.m_fSingleLoad = 100;
        s.m_fMaxLoad = 200;
        s.m_nFastLoad = 1;
        s.m_nMaintainTime = 1;
        for (int i = 0; i < 9; ++i)
            s.m_nLoadTime[i] = s.m_nUnloadTime[i] = 1;
        s.m_nUnloadGread = 1;
        s.m_nLastTime = 1;
        uint8_t present[16];
        float raw[16], p = 0;
        ASSERT_EQ(doc.ReadSensors(present, raw, p, 0), 0);
        // The present reading becomes the gauge's zero, so the displacement checked at the end is
        // counted from the unloaded state.
        doc.m_fGaugeZero[0] = raw[0];

        ScriptedUi ui;
        ui.Box(IDOK);
        runctl::CreateTestThread(doc);
        ASSERT_TRUE(runctl::StartTest(doc));
        // Events are pumped between the polls because the run lives on another thread and its
        // message box needs this one.
        while (!runctl::HasEnded(doc)) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(runctl::ExitCode(doc), runctl::kExitNormal);
        EXPECT_EQ(ui.Texts(), QStringList{"恭喜,实验:T,IP: 5成功结束"});
        // Neighbouring rows of one control load collapse into one entry: 100, 100, 200, 0 gives
        // 100, 200, 0.
        std::vector<float> loads;
        for (const Data_Struct& r : doc.m_TestData.m_vData)
            if (loads.empty() || loads.back() != r.m_fControlLoad)
                loads.push_back(r.m_fControlLoad);
        EXPECT_EQ(loads, (std::vector<float>{100, 200, 0}));
        EXPECT_GT(doc.m_TestData.m_vData.back().m_fDisp[0], 0.0f);
        runctl::EndThread(doc);
    }
    runctl::GetHooks() = {};
    NetClose(1);
    sim.write("quit\n");
    if (!sim.waitForFinished(3000))
        sim.kill();
    platform::InstallClock(nullptr);
    QCoreApplication::processEvents();
    testalarm::TakeSink();
}

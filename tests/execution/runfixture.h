#pragma once
// Pieces shared by the test-run fixtures: a live slow test on the simulated box, the fixture of
// a run on it, and letting its thread run to its end.
#include "boxfixture.h"
#include "execution/testrun.h"

#include <QThread>
#include <algorithm>

// Makes `doc` a live slow test of project "P1" on the first four gauges of `box` (present,
// settlement direction), the box's pressure counts and factor 1: first load and step 100 kN,
// loading intervals 5, 10, 15, 15, 15, 30, 30, 30, 30 min, unloading intervals 15, 15, 30, ... min,
// 60 min per unloading step, stable below 0.1 mm twice. The zero points come from one reading.
inline void PrepareSlowTest(CQEL_VZIVDoc& doc, boxsim::SimBox& box) {
    for (int c = 0; c < 4; ++c) {
        box.m_gauges[size_t(c)].present = true;
        doc.m_bChannelOn[c] = 1;
        doc.m_SensorSetDlg.m_byDirection[c] = 1;
    }
    doc.m_bLiveTest = 1;
    doc.m_InitSetDlg.m_strProjectName = "P1";
    doc.m_nPressureZero = box.m_zeroCount;
    doc.m_nPressureFull = box.m_fullCount;
    doc.m_fPressureCoef = 1.0f;
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_fFirstLoad = 100;
    s.m_fSingleLoad = 100;
    const int load[9] = {5, 10, 15, 15, 15, 30, 30, 30, 30};
    const int unload[9] = {15, 15, 30, 30, 30, 30, 30, 30, 30};
    std::copy(load, load + 9, s.m_nLoadTime);
    std::copy(unload, unload + 9, s.m_nUnloadTime);
    s.m_nPerUnloadTime = 60;
    s.m_fStopSubside = 0.1f;
    s.m_nDecideTime = 2;
    uint8_t present[16];
    float raw[16];
    float p = 0;
    ASSERT_EQ(doc.ReadSensors(present, raw, p, 0), 0);
    for (int c = 0; c < 4; ++c)
        doc.m_fGaugeZero[c] = raw[c];
}

// Lets the test thread of `doc` run until it has ended, answering the UI meanwhile.
inline void RunUntilEnded(const CQEL_VZIVDoc& doc) {
    while (!runctl::HasEnded(doc)) {
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    QCoreApplication::processEvents();
}

// A run on the simulated box: the run control's box hooks installed and its own hooks cleared,
// unloading answered with "是" (by hand when `manualUnload`), and the thread of `doc` ended and
// the hooks cleared again at the end.
class RunTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        runctl::InstallBoxHooks();
        runctl::GetHooks() = {};
        runctl::GetHooks().askUnload = [this](CQEL_VZIVDoc&, bool& manual) {
            manual = manualUnload;
            return true;
        };
    }
    void TearDown() override {
        runctl::EndThread(doc);
        runctl::GetHooks() = {};
        BoxTest::TearDown();
    }
    bool manualUnload = false;
};

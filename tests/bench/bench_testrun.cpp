// A whole simulated slow-method test (ten levels, five unloading steps) on the in-process box
// and a simulated clock: simulated time over wall time, with the CPU time of all threads beside
// it, and the heap the test keeps per reading the box sent over the bytes of one secondary row
// (run by hand: build/tests/bench/bench_testrun).
#include "document/qel_vzivdoc.h"
#include "execution/nodenet.h"
#include "execution/testrun.h"
#include "platform/core/clock.h"
#include "platform/core/messagebox.h"
#include "shell/qel_vzivapp.h"
#include "simlink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace {
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
// The heap in use, less what the in-process box keeps of every frame it was sent (a log of the
// simulator's, not of the program).
double ProgramHeap(const boxsim::SimNetwork& net, const boxsim::SimBox& box) {
    const struct mallinfo2 m = mallinfo2();
    const double frames = double(net.m_frames.capacity() * sizeof(std::vector<uint8_t>) +
                                 net.m_frameTimes.capacity() * sizeof(qint64) +
                                 box.m_received.capacity() * sizeof(std::vector<uint8_t>) +
                                 (net.m_frames.size() + box.m_received.size()) * 32);
    return double(m.uordblks + m.hblkhd) - frames;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto clock = std::make_shared<platform::SimulatedClock>();
    platform::InstallClock(clock);
    g_csNodeIO = new std::recursive_mutex;
    auto net = std::make_shared<boxsim::SimNetwork>();
    boxsim::SimBox& box = net->Add(0x05);
    for (int c = 0; c < 4; ++c)
        box.m_gauges[size_t(c)].present = true;
    boxsim::SimLink::Install(net);
    if (NetOpen("sim", 4800, 0, 8, 1) != 0)
        return 1;
    runctl::InstallBoxHooks();
    runctl::GetHooks().askUnload = [](CQEL_VZIVDoc&, bool& manual) {
        manual = false;
        return true;
    };
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_nNodeAddr = 5;
    doc->m_nPressureZero = box.m_zeroCount;
    doc->m_nPressureFull = box.m_fullCount;
    doc->m_fPressureCoef = 1.0f;
    for (int c = 0; c < 4; ++c) {
        doc->m_bChannelOn[c] = 1;
        doc->m_SensorSetDlg.m_byDirection[c] = 1;
    }
    CDataSetDlg& s = doc->m_DataSetDlg;
    s.m_fFirstLoad = 100;
    s.m_fSingleLoad = 100;
    s.m_fMaxLoad = 1000;
    const int load[9] = {5, 10, 15, 15, 15, 30, 30, 30, 30};
    const int unload[9] = {15, 15, 30, 30, 30, 30, 30, 30, 30};
    std::copy(load, load + 9, s.m_nLoadTime);
    std::copy(unload, unload + 9, s.m_nUnloadTime);
    s.m_nUnloadGread = 5;
    uint8_t present[16];
    float raw[16], p = 0;
    doc->ReadSensors(present, raw, p, 0);
    for (int c = 0; c < 4; ++c)
        doc->m_fGaugeZero[c] = raw[c];

    // Heap per reading: from the first level's readings on (the program's start-up excluded),
    // measured as the thread ends, so that growth slack of the lists comes in as it is.
    double heapFrom = -1;
    size_t readingsFrom = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = CpuSeconds();
    const qint64 simStart = clock->ElapsedMs();
    runctl::CreateTestThread(*doc);
    runctl::StartTest(*doc);
    while (!runctl::HasEnded(*doc)) {
        QCoreApplication::processEvents();
        QThread::usleep(200);
        if (heapFrom < 0 && clock->ElapsedMs() - simStart > 3600 * 1000) {
            auto lock = doc->m_TestData.Lock();
            heapFrom = ProgramHeap(*net, box);
            readingsFrom = doc->m_TestData.m_vDataTemp.size();
        }
    }
    const double cpuSeconds = CpuSeconds() - cpuStart;
    double bytesPerReading = 0;
    {
        auto lock = doc->m_TestData.Lock();
        const size_t readings = doc->m_TestData.m_vDataTemp.size() - readingsFrom;
        bytesPerReading = (ProgramHeap(*net, box) - heapFrom) / double(std::max<size_t>(readings, 1));
    }
    const double simSeconds = double(clock->ElapsedMs() - simStart) / 1000.0;
    const double wallSeconds = double(wall.elapsed()) / 1000.0;
    std::printf("simulated %.1f h in %.2f s wall, %.2f s CPU of all threads: %.0f x wall (goal at least 2000), "
                "%zu rows, exit %d\n",
                simSeconds / 3600.0, wallSeconds, cpuSeconds, simSeconds / wallSeconds, doc->m_TestData.m_vData.size(),
                runctl::ExitCode(*doc));
    std::printf("heap kept per reading received: %.0f bytes, %.2f x one secondary row of %zu bytes (goal at most 2: "
                "the rows held once, with the growth of their list)\n",
                bytesPerReading, bytesPerReading / double(sizeof(DataTemp_Struct)), sizeof(DataTemp_Struct));
    runctl::EndThread(*doc);
    NetClose(1);
    return 0;
}

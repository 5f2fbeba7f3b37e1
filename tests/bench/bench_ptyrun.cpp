// A 20-level slow-method test (100 to 2000 kN in 100 kN steps, then five unloading steps) run over
// a pseudo-terminal to the box simulator program, its clock paced by the simulator's serving,
// against the same test on the in-process box and a simulated clock measured in the same run (the
// baseline of the simulated hours). Reports for each: the simulated hours to the end, the levels
// with each level's minutes, the failed exchanges by their trace, wall time and the CPU time of all
// threads (the simulator's beside the program's for the terminal run).
// Run by hand: build/tests/bench/bench_ptyrun [--scale N] (N: the simulator's pace, default 1000).
#include "document/qel_vzivdoc.h"
#include "execution/nodenet.h"
#include "execution/testrun.h"
#include "pacedtime.h"
#include "platform/core/clock.h"
#include "shell/qel_vzivapp.h"
#include "simlink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds of all threads of process `pid` so far (user and system), from /proc.
double ProcessCpuSeconds(qint64 pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    char buf[1024] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')'); // "pid (name) state ppid ...": utime and stime are fields 14, 15
    if (!p)
        return -1;
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// The failed exchanges the box transactions trace, by their text, and per level run at the time.
struct Failures {
    std::mutex lock;
    std::map<std::string, int> byTrace;
    std::map<std::pair<int, bool>, int> byLevel; // (level load, unloading)
    std::vector<std::string> first;              // the first ones: time, trace, where, level
    const CQEL_VZIVDoc* doc = nullptr;
    int Total() {
        std::lock_guard<std::mutex> guard(lock);
        int n = 0;
        for (const auto& [trace, count] : byTrace)
            n += count;
        return n;
    }
};
Failures g_failures;
QtMessageHandler g_previousHandler = nullptr;

void CountFailures(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    static const char* const kTraces[] = {"error in getdata", "Error in senddata!", "error  in senddata",
                                          "ERROR in judge"};
    const QString trimmed = text.trimmed().remove('"');
    for (const char* trace : kTraces)
        if (trimmed == QLatin1String(trace)) {
            std::lock_guard<std::mutex> guard(g_failures.lock);
            ++g_failures.byTrace[trace];
            if (const CQEL_VZIVDoc* doc = g_failures.doc)
                ++g_failures.byLevel[{doc->m_nLevelLoad.load(), doc->m_bUnloading.load() != 0}];
            if (g_failures.first.size() < 20)
                g_failures.first.push_back(
                    platform::CurrentClock().Now().toString("d HH:mm:ss.zzz").toStdString() + " " + trace +
                    " in " + (context.function ? context.function : "?") +
                    (g_failures.doc ? " at " + std::to_string(g_failures.doc->m_nLevelLoad.load()) + " kN"
                                    : ""));
            return;
        }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// The slow-method scheme on gauges 1 to 4 (settlement direction) of a box with these pressure
// counts and factor 1: first load and step 100 kN up to 2000 kN, loading intervals 5, 10, 15, 15,
// 15, 30, 30, 30, 30 min, stable below 0.1 mm twice, five unloading steps of 60 min, the last one
// 180 min. The zero points come from one reading of the box.
bool PrepareScheme(CQEL_VZIVDoc& doc, int zeroCount, int fullCount) {
    doc.m_nNodeAddr = 5;
    for (int c = 0; c < 4; ++c) {
        doc.m_bChannelOn[c] = 1;
        doc.m_SensorSetDlg.m_byDirection[c] = 1;
    }
    doc.m_bLiveTest = 1;
    doc.m_InitSetDlg.m_strProjectName = "P1";
    doc.m_nPressureZero = zeroCount;
    doc.m_nPressureFull = fullCount;
    doc.m_fPressureCoef = 1.0f;
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_fFirstLoad = 100;
    s.m_fSingleLoad = 100;
    s.m_fMaxLoad = 2000;
    const int load[9] = {5, 10, 15, 15, 15, 30, 30, 30, 30};
    const int unload[9] = {15, 15, 30, 30, 30, 30, 30, 30, 30};
    std::copy(load, load + 9, s.m_nLoadTime);
    std::copy(unload, unload + 9, s.m_nUnloadTime);
    s.m_nPerUnloadTime = 60;
    s.m_fStopSubside = 0.1f;
    s.m_nDecideTime = 2;
    s.m_nUnloadGread = 5;
    s.m_nLastTime = 180;
    uint8_t present[16];
    float raw[16];
    float p = 0;
    if (doc.ReadSensors(present, raw, p, 0) != 0)
        return false;
    for (int c = 0; c < 4; ++c)
        doc.m_fGaugeZero[c] = raw[c];
    return true;
}

int Seconds(const std::string& text) {
    const QString t = QString::fromStdString(text).right(8);
    return QTime::fromString(t, "HH:mm:ss").msecsSinceStartOfDay() / 1000;
}

struct Level {
    float load;
    double minutes; // from the level's first shown row to its last
};

// The levels of the record in order (the initial row left out).
std::vector<Level> Levels(const CQEL_VZIVDoc& doc) {
    std::vector<Level> out;
    const auto& rows = doc.m_TestData.m_vData;
    size_t i = 1;
    while (i < rows.size()) {
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1].m_fControlLoad == rows[i].m_fControlLoad)
            ++j;
        const int s = (Seconds(rows[j].m_strTime) - Seconds(rows[i].m_strTime) + 86400) % 86400;
        out.push_back({rows[i].m_fControlLoad, s / 60.0});
        i = j + 1;
    }
    return out;
}

struct Result {
    bool ran = false;
    double simHours = 0, wallSeconds = 0, cpuSeconds = 0, simulatorCpuSeconds = -1;
    // Over the terminal: the simulator's serving turns, and the pace the clock kept (lowest, last).
    uint64_t turns = 0;
    double lowestPace = 0, lastPace = 0;
    int exitCode = 0, failures = 0;
    std::map<std::string, int> byTrace;
    std::map<std::pair<int, bool>, int> byLevel;
    std::vector<std::string> first;
    std::vector<Level> levels;
};

// Runs the scheme on `doc` (the link open, the clock installed) to its end; `shared`: the time
// shared with the simulator, if any.
Result Run(CQEL_VZIVDoc& doc, const platform::Clock& clock, const boxsim::SharedTime* shared = nullptr) {
    Result r;
    {
        std::lock_guard<std::mutex> guard(g_failures.lock);
        g_failures.byTrace.clear();
        g_failures.byLevel.clear();
        g_failures.first.clear();
        g_failures.doc = &doc;
    }
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = CpuSeconds();
    const qint64 simStart = clock.TickMs();
    const uint64_t beatStart = shared ? shared->beat.load() : 0;
    auto pace = [shared] { return double(shared->scaleMillionths.load()) / 1e6; };
    if (shared)
        r.lowestPace = pace();
    runctl::CreateTestThread(doc);
    if (!runctl::StartTest(doc))
        return r;
    while (!runctl::HasEnded(doc)) {
        QCoreApplication::processEvents();
        QThread::usleep(200);
        if (shared)
            r.lowestPace = std::min(r.lowestPace, pace());
    }
    QCoreApplication::processEvents();
    r.ran = true;
    if (shared) {
        r.turns = shared->beat.load() - beatStart;
        r.lastPace = pace();
    }
    r.cpuSeconds = CpuSeconds() - cpuStart;
    r.wallSeconds = double(wall.elapsed()) / 1000.0;
    r.simHours = double(clock.TickMs() - simStart) / 3600000.0;
    r.exitCode = runctl::ExitCode(doc);
    r.levels = Levels(doc);
    r.failures = g_failures.Total();
    std::lock_guard<std::mutex> guard(g_failures.lock);
    r.byTrace = g_failures.byTrace;
    r.byLevel = g_failures.byLevel;
    r.first = g_failures.first;
    g_failures.doc = nullptr;
    return r;
}

void InstallRunHooks() {
    runctl::InstallBoxHooks();
    runctl::GetHooks() = {};
    runctl::GetHooks().askUnload = [](CQEL_VZIVDoc&, bool& manual) {
        manual = false;
        return true;
    };
}

Result InProcess() {
    auto clock = std::make_shared<platform::SimulatedClock>();
    platform::InstallClock(clock);
    auto net = std::make_shared<boxsim::SimNetwork>();
    boxsim::SimBox& box = net->Add(0x05);
    for (int c = 0; c < 4; ++c)
        box.m_gauges[size_t(c)].present = true;
    boxsim::SimLink::Install(net);
    Result r;
    if (NetOpen("sim", 4800, 0, 8, 1) != 0)
        return r;
    InstallRunHooks();
    {
        CQEL_VZIVDoc doc;
        if (PrepareScheme(doc, box.m_zeroCount, box.m_fullCount))
            r = Run(doc, *clock);
        runctl::EndThread(doc);
    }
    runctl::GetHooks() = {};
    NetClose(1);
    SetNodeLinkFactory(nullptr);
    platform::InstallClock(nullptr);
    return r;
}

Result OverTerminal(double scale) {
    constexpr int kZero = 456, kFull = 3716;
    Result r;
    QTemporaryDir dir;
    const QString clockFile = QDir(dir.path()).filePath("clock");
    QProcess sim;
    sim.start(QStringLiteral(QEL_BOXSIM_EXE),
              {"--box", "05", "--scale", QString::number(scale), "--range",
               QStringLiteral("%1:%2").arg(kFull).arg(kZero), "--clock", clockFile});
    if (!sim.waitForStarted(30000) || !sim.waitForReadyRead(30000))
        return r;
    const QString line = QString::fromLatin1(sim.readLine()).trimmed();
    if (!line.startsWith("PTY "))
        return r;
    // The mapping stays: the clock may be read until the process ends.
    boxsim::SharedTime* shared = boxsim::MapSharedTime(clockFile, false);
    if (!shared)
        return r;
    auto clock = std::make_shared<boxsim::PacedClock>(shared, scale);
    platform::InstallClock(clock);
    SetNodeLinkFactory(nullptr);
    if (NetOpen(line.mid(4), 4800, 0, 8, 1) != 0)
        return r;
    InstallRunHooks();
    {
        CQEL_VZIVDoc doc;
        if (PrepareScheme(doc, kZero, kFull))
            r = Run(doc, *clock, shared);
        r.simulatorCpuSeconds = ProcessCpuSeconds(sim.processId());
        runctl::EndThread(doc);
    }
    runctl::GetHooks() = {};
    NetClose(1);
    sim.write("quit\n");
    if (!sim.waitForFinished(3000))
        sim.kill();
    platform::InstallClock(nullptr);
    return r;
}

void Print(const char* name, const Result& r) {
    std::printf("%s: %s, simulated %.2f h in %.1f s wall, %.1f s CPU of all threads", name,
                r.ran ? "ran" : "DID NOT RUN", r.simHours, r.wallSeconds, r.cpuSeconds);
    if (r.simulatorCpuSeconds >= 0)
        std::printf(" (+ %.1f s the simulator's)", r.simulatorCpuSeconds);
    std::printf(", %.0f x real time, %zu levels, exit %d, %d failed exchanges",
                r.simHours * 3600 / r.wallSeconds, r.levels.size(), r.exitCode, r.failures);
    for (const auto& [trace, count] : r.byTrace)
        std::printf(" [%s: %d]", trace.c_str(), count);
    std::printf("\n");
    if (r.turns)
        std::printf("  simulator turns %llu (%.1f simulated ms, %.1f real us a turn), clock pace lowest "
                    "%.0f, last %.0f\n",
                    (unsigned long long)r.turns, r.simHours * 3.6e6 / double(r.turns),
                    r.wallSeconds * 1e6 / double(r.turns), r.lowestPace, r.lastPace);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double scale = 1000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--scale") == 0)
            scale = std::atof(argv[++i]);
    g_csNodeIO = new std::recursive_mutex;
    g_previousHandler = qInstallMessageHandler(CountFailures);

    const Result base = InProcess();
    Print("in-process, simulated clock", base);
    const Result pty = OverTerminal(scale);
    char name[96];
    std::snprintf(name, sizeof name, "over the terminal, simulator at scale %g", scale);
    Print(name, pty);
    if (!base.ran || !pty.ran)
        return 1;
    std::printf("simulated hours over the terminal / in-process: %.3f (goal 1, within a reading)\n",
                pty.simHours / base.simHours);

    std::printf("%-6s %8s %12s %12s\n", "level", "load kN", "in-process", "terminal");
    const size_t n = std::max(base.levels.size(), pty.levels.size());
    for (size_t k = 0; k < n; ++k) {
        const Level* b = k < base.levels.size() ? &base.levels[k] : nullptr;
        const Level* p = k < pty.levels.size() ? &pty.levels[k] : nullptr;
        std::printf("%-6zu %8.0f %12.1f %12.1f\n", k + 1, double(p ? p->load : b->load),
                    b ? b->minutes : -1.0, p ? p->minutes : -1.0);
    }
    std::printf("failed exchanges over the terminal by the level run (kN, L loading / U unloading):");
    for (const auto& [level, count] : pty.byLevel)
        std::printf(" %d%c:%d", level.first, level.second ? 'U' : 'L', count);
    std::printf("\n");
    for (const std::string& f : pty.first)
        std::printf("  %s\n", f.c_str());
    return 0;
}

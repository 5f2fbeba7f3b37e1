// The test-control thread of a live test document and the operations that start, pause,
// continue and stop it.
#include "execution/testrun.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "execution/boxframe.h"
#include "execution/boxio.h"
#include "execution/recordsheet.h"
#include "execution/recovery.h"
#include "execution/runcommands.h"
#include "execution/rundialogs2.h"
#include "execution/runtoolbar.h"
#include "execution/warningdlg.h"
#include "platform/core/clock.h"
#include "platform/core/messagebox.h"
#include "platform/core/oledate.h"
#include "platform/core/uithread.h"
#include "record/loadlevels.h"
#include "record/mathoperation.h"
#include "setup/setupui.h"
#include "shell/multidoctemplate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace runctl {

Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

namespace {

// The average of the readings of the gauges that are on; false when none is.
bool AverageOfGauges(const float* readings, const uint8_t* on, float& average) {
    float sum = 0.0f;
    int count = 0;
    for (int c = 0; c < 16; ++c) {
        if (on[c]) {
            sum += readings[c];
            ++count;
        }
    }
    average = count > 0 ? sum / float(count) : 0.0f;
    return count > 0;
}

bool En() {
    return setupui::IsEnglish();
}

// The first step of every end of a test: a correction still being typed into the view is taken
// while the record holds the rows it was typed for. The end rebuilds the tables (a standard that
// leaves each level's minute-0 reading out of them drops rows then) and writes the table anew.
void TakeOpenEdit(CQEL_VZIVDoc& doc) {
    if (GetHooks().takeOpenEdit)
        GetHooks().takeOpenEdit(doc);
}

// The flag block of the sensor frame ('H'): the channels in use, then the first mode flag (1, or
// 0 for the start of a test continued from its file).
std::array<uint8_t, 18> SensorBlock(const CQEL_VZIVDoc& doc, bool continued) {
    std::array<uint8_t, 18> block{};
    for (int c = 0; c < 16; ++c)
        block[c] = doc.m_bChannelOn[c];
    block[16] = continued ? 0 : 1;
    return block;
}

std::string Caption() {
    return En() ? "Warning" : "警告";
}

qint64 Tick() {
    return platform::CurrentClock().TickMs();
}

void Sleep(qint64 ms) {
    platform::CurrentClock().SleepMs(ms);
}

// The hand-over between the UI side and the thread of one document.
struct RunControl {
    std::mutex m;
    std::condition_variable cv;
    int suspend = 1; // pauses asked for; the thread is made parked
    bool parked = false;
    bool ended = false;
    int exitCode = kExitRunning;
    qint64 pauseTick = 0; // monotonic time of the last pause
    std::atomic<int> sensorTarget{-1}; // the load the box's pressure factor was last set for
};

// By the document's serial number, not its address: a document that goes without its close
// leaves its entry, and a later document at the same address must not find it.
std::mutex g_registryLock;
std::map<int, std::shared_ptr<RunControl>> g_registry;

std::shared_ptr<RunControl> Control(const CQEL_VZIVDoc& doc) {
    std::lock_guard lock(g_registryLock);
    auto it = g_registry.find(doc.m_nDocSerial);
    return it == g_registry.end() ? nullptr : it->second;
}

struct ExitThread {
    int code;
};

int Hold(CQEL_VZIVDoc& d) {
    boxio::NodeIOLock lock;
    return d.SendCommand(5, 0);
}

// One run of the thread procedure.
class Runner {
public:
    Runner(CQEL_VZIVDoc& doc, RunControl& rc) : d(doc), m_rc(rc) {}
    void Run();

private:
    CQEL_VZIVDoc& d;
    RunControl& m_rc;
    uint8_t m_flags[16] = {};
    float m_readings[16] = {};
    float m_load = 0.0f;
    Data_Struct m_row;
    bool m_rowKeptAll = false; // m_row went to the secondary rows (every reading)
    bool m_rowKept = false;  // m_row was appended as a scheduled reading
    int m_readCloses = 0;    // the document's level closes when the gauges were last read
    qint64 m_lastScheduled = 0;
    qint64 m_levelStart = 0;
    RowVector m_scheduled; // the level's scheduled readings, oldest first
    bool m_levelEnd = false;
    bool m_unload = false;
    // The last rows of the previous two levels, found once per level.
    int m_baseLevel = std::numeric_limits<int>::min();
    int m_prevLevels = 0;
    Data_Struct m_prev, m_prevPrev;

    void Point();
    void Wait(qint64 ms);
    void StopCheck() {
        if (d.m_bStopThread)
            throw ExitThread{kExitStopped};
    }
    void SelfPause();
    template <class F> int Tx(F f) {
        Point();
        boxio::NodeIOLock lock;
        return f();
    }
    int ReadAll() {
        m_readCloses = d.m_nLevelCloses;
        return Tx([&] { return d.ReadSensors(m_flags, m_readings, m_load, 1); });
    }
    // The gauges were read before the operator closed the level (with the next-level command,
    // which took the level's closing reading itself).
    bool ReadBeforeTheClose() const { return m_readCloses != d.m_nLevelCloses; }
    int ReadLoad(float& p) {
        return Tx([&] { return d.ReadPressure(p); });
    }
    int LoadState(int& s) {
        return Tx([&] { return d.ReadLoadState(s); });
    }
    // Paused meanwhile (the pause's hold went first): nothing is sent; the thread parks at its
    // next transaction and the continue sees to the pump.
    int RunPump() {
        return Tx(
            [&] { return boxio::PumpMayRun(d) ? d.SendCommand(3, d.m_DataSetDlg.m_nNoStress != 0) : 0; });
    }
    int UnloadPump() {
        return Tx([&] { return boxio::PumpMayRun(d) ? d.SendCommand(4, 0) : 0; });
    }
    int HoldPump() {
        Point();
        return Hold(d);
    }
    // Tells the box again the load it is to keep and the sensor settings of the start. A box that
    // has restarted (a power cycle) has forgotten both: it stands on a run command, or stops at a
    // load read by a factor it no longer has, so a box found standing below its load is told
    // them before it is run again. A next level commanded meanwhile has told the box its own
    // load: that one stays.
    int Retell(int target) {
        bool stale = false;
        if (Tx([&] {
                stale = d.m_nNextLevelBusy != 0 || (!d.m_bUnloading && d.m_nLevelLoad != target);
                return stale ? 0 : d.SendLoadMSG(target);
            }) == -1)
            return -1;
        if (stale)
            return 0;
        const auto block = SensorBlock(d, d.m_bRecovery);
        return Tx([&] { return d.SendStartMSG(block.data(), d.m_fPressureCoef); });
    }
    void CheckLost() {
        if (!d.CheckSensorsLost(m_flags, m_readings, m_load, 1, 1, 1)) {
            EndHere();
            throw ExitThread{kExitSensorsLost};
        }
    }
    // The thread ends the test itself (no gauge left, or the operator ended it at a lost one): the
    // test stays as a stopped one does, with the readings kept and the window showing them as its
    // file will.
    void EndHere() {
        TakeOpenEdit(d);
        d.m_bRunning = 0;
        d.m_bTestEnded = 1;
        d.EndLiveRow(false);
        FinishTest(d);
    }
    // Watching a running pump: once the box reports it stopped, the load is read again; at
    // `target` or above the pump has reached it, below it is run again.
    enum class Pump { Failed, Running, Reached };
    Pump WatchPump(float target);
    void BuildRow(float control);
    // The reading of m_row: into the secondary rows once, and into the shown rows as a scheduled
    // reading or as the live row.
    void Append(bool scheduled);
    void Cycle();
    bool LoadingPhase();
    bool HoldingPhase();
    bool ScheduleDue();
    bool Judge();
    void FindPreviousLevels();
    void Fatal(const char* zh, const char* en);
    void LevelDecision(bool scheduled);
    void LevelEnd(bool hasAverage, float average, bool stability);
    void KeepLevelEnd(const float* readings, bool hasAverage, float average);
    void Recover();
    void GoOnToTheLevelOfTheJack(const Data_Struct& last);
    void Unload();
    bool StepLoadRow(int s);
    void StepStartManual(int s, bool last);
    void StepStartElectric(int s);
    void StepHold(int s, bool last, bool manual, bool minuteZeroTaken = false);
    bool HeldItsTime(size_t from, size_t to) const;
    void Complete();
};

void Runner::Point() {
    std::unique_lock lock(m_rc.m);
    if (d.m_bStopThread)
        throw ExitThread{kExitStopped};
    if (m_rc.suspend > 0) {
        m_rc.parked = true;
        m_rc.cv.notify_all();
        // The document's own close sets the stop flag without waking the thread: it is looked at
        // again every 50 ms, so a parked thread (a recovered test before its start) ends at once.
        while (m_rc.suspend > 0 && !d.m_bStopThread)
            m_rc.cv.wait_for(lock, std::chrono::milliseconds(50));
        m_rc.parked = false;
        if (d.m_bStopThread)
            throw ExitThread{kExitStopped};
    }
}

void Runner::Wait(qint64 ms) {
    while (ms > 0) {
        Point();
        const qint64 step = std::min<qint64>(ms, 1000);
        Sleep(step);
        ms -= step;
    }
}

void Runner::SelfPause() {
    {
        std::lock_guard lock(m_rc.m);
        m_rc.suspend = 1;
        m_rc.pauseTick = Tick();
    }
    Point();
}

Runner::Pump Runner::WatchPump(float target) {
    int state = 0;
    if (LoadState(state) == -1) {
        Wait(1000);
        return Pump::Failed;
    }
    if (!state)
        return Pump::Running;
    if (ReadLoad(m_load) == -1) {
        Wait(3000);
        return Pump::Failed;
    }
    if (m_load >= target)
        return Pump::Reached;
    StopCheck();
    if (Retell(int(target)) == -1 || RunPump() == -1) {
        Wait(3000);
        return Pump::Failed;
    }
    return Pump::Running;
}

void Runner::BuildRow(float control) {
    m_row = Data_Struct();
    m_row.m_fControlLoad = control;
    m_row.m_fLoad = m_load;
    m_row.m_fOilPressure = -1.0f; // not measured: the view derives it from the load
    const QTime t = platform::CurrentClock().Now().time();
    m_row.m_strTime = QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second()).toStdString();
    d.DateReading(m_row);
    for (int c = 0; c < 16; ++c)
        m_row.m_fDisp[c] = m_readings[c];
    m_rowKeptAll = m_rowKept = false;
}

void Runner::Append(bool scheduled) {
    if (!m_rowKeptAll) {
        d.AddCycleReading(m_row);
        m_rowKeptAll = true;
    }
    if (!scheduled) {
        if (!m_rowKept)
            d.AddLiveReading(m_row);
        return;
    }
    if (m_rowKept)
        return; // one reading is one row
    bool on[16];
    for (int c = 0; c < 16; ++c)
        on[c] = m_flags[c] != 0;
    d.AddReading(on, m_row, true);
    m_rowKept = true;
}

void Runner::Run() {
    Point(); // parked until the start
    if (d.m_bRecovery)
        Recover();
    for (;;) {
        if (m_unload) {
            Unload();
            return;
        }
        StopCheck();
        Point();
        if (d.StartLevelLoad() == -1) {
            Wait(3000);
            continue;
        }
        d.m_bAddingLoad = 1;
        d.m_nLevelLoad = d.m_nTargetLoad.load();
        m_scheduled.clear();
        if (d.m_bRecovery && d.m_nRecoverLevel) {
            RowVector rows;
            {
                auto lock = d.m_TestData.Lock();
                rows = d.m_TestData.m_vData;
            }
            const size_t n = rows.size();
            // The level was reached before the loss when the record ends with readings of it: two
            // at its load, or its minute-0 reading alone, taken once the jack had reached it (a
            // level held a fixed time has no other reading until it ends). Loaded again, such a
            // level would be read at its minute 0 a second time.
            const bool minuteZeroTaken =
                n >= 2 && rows[n - 1].m_fControlLoad > 0.1f &&
                rows[n - 1].m_fLoad >= rows[n - 1].m_fControlLoad - d.m_DataSetDlg.m_fLoadEmend - 0.5f;
            if (n >= 2 &&
                (std::fabs(rows[n - 1].m_fControlLoad - rows[n - 2].m_fControlLoad) <= 0.5f || minuteZeroTaken)) {
                m_levelStart = Tick();
                d.m_tLevelStart = platform::CurrentClock().Now();
                d.m_bAddingLoad = 0;
                int c = 0;
                for (size_t i = n - 1;
                     i > 0 && std::fabs(rows[i].m_fControlLoad - rows[i - 1].m_fControlLoad) < 0.1f; --i)
                    ++c;
                d.m_nReadingIndex = std::clamp(c - 1, 0, 8);
                d.m_nPauseSeconds = 0;
                m_lastScheduled = Tick();
                // The level's readings recorded before the interruption count towards its
                // stability as if the test had never stopped.
                const float level = float(d.m_nLevelLoad);
                size_t first = n;
                while (first > 0 && std::fabs(rows[first - 1].m_fControlLoad - level) < 0.01f)
                    --first;
                m_scheduled.assign(rows.begin() + long(first), rows.end());
                // A level held a fixed time whose readings already span that time had ended before
                // the loss (its closing reading taken; the next level, or the unloading after the
                // last one, still to come): it is neither held nor read again.
                if (d.m_DataSetDlg.m_nFastLoad == 1 && HeldItsTime(std::max<size_t>(first, 1), n - 1)) {
                    d.m_nRecoverLevel = 0;
                    float average = 0.0f;
                    const bool hasAverage = AverageOfGauges(m_readings, m_flags, average);
                    LevelEnd(hasAverage, average, false);
                    continue;
                }
            }
            d.m_nRecoverLevel = 0;
        }
        m_levelEnd = false;
        while (!m_levelEnd && !m_unload)
            Cycle();
    }
}

// The recorded rows `from` to `to` of the record lie at least the scheme's fixed level time apart.
bool Runner::HeldItsTime(size_t from, size_t to) const {
    platform::OleDateTime a, b;
    {
        auto lock = d.m_TestData.Lock();
        const FullTimes full = d.m_TestData.FullTimeTexts();
        if (from >= to || to >= full.size() || full.size() != d.m_TestData.m_vData.size())
            return false;
        a = platform::OleDateTime::Parse(full[from].str());
        b = platform::OleDateTime::Parse(full[to].str());
    }
    return a.IsValid() && b.IsValid() && b.SecondsSince(a) >= qint64(d.m_DataSetDlg.m_nMaintainTime) * 60 - 5;
}

// Continuing an interrupted test: displacements carry on from the last recorded row.
void Runner::Recover() {
    Data_Struct last;
    {
        auto lock = d.m_TestData.Lock();
        if (d.m_TestData.m_vData.empty())
            throw ExitThread{kExitStopped};
        last = d.m_TestData.m_vData.back();
    }
    while (ReadAll() == -1)
        Wait(3000);
    for (int c = 0; c < 16; ++c) {
        if (!d.m_bChannelOn[c])
            continue;
        if (!m_flags[c]) {
            d.m_bChannelOn[c] = 0;
            continue;
        }
        // CheckSensorsLost adds the correction again: take it out of the carried value.
        const float carried = last.m_fDisp[c] - d.m_SensorSetDlg.m_fCorrection[c];
        if (d.m_SensorSetDlg.m_byDirection[c] == 0)
            d.m_fGaugeZero[c] = m_readings[c] - carried;
        else if (d.m_SensorSetDlg.m_byDirection[c] == 1)
            d.m_fGaugeZero[c] = m_readings[c] + carried;
    }
    // The readings become displacements on the new zero points: an unloading step continued
    // straight away records them as its last readings.
    CheckLost();
    if (d.m_nRecoverUnloading)
        m_unload = true;
    else
        GoOnToTheLevelOfTheJack(last);
}

// How far the jack may stand beyond a level (or unloading step) and still be holding it, with the
// next one `next` away: a quarter of the way, at least the 10 kN the hold's overload guard allows,
// never half of it.
float LeftMargin(int a, int b) {
    const float step = std::fabs(float(b - a));
    return std::min(step / 2.0f, std::max(10.0f, step / 4.0f));
}

// A test lost while the jack was being loaded on to the next level (commanded, or after the
// level's end): the record ends with the level left, but the box has gone on loading to the next
// level by itself. A jack found clearly above the recorded level is on that way: the level left
// is over, and the test goes on by loading the next level from where the jack stands, instead of
// recording readings under the next level's load as the level left.
void Runner::GoOnToTheLevelOfTheJack(const Data_Struct& last) {
    const int level = int(last.m_fControlLoad);
    const CDataSetDlg& scheme = d.m_DataSetDlg;
    if (level <= 0 || level >= int(scheme.m_fMaxLoad))
        return;
    const int next = NextTarget(level, scheme.m_fCustomLoad, scheme.m_fSingleLoad, scheme.m_fMaxLoad, false);
    if (next <= level)
        return;
    if (!(m_load > float(level) + LeftMargin(level, next)))
        return;
    // The level left ended at its last recorded reading.
    float average = 0.0f;
    const bool hasAverage = AverageOfGauges(last.m_fDisp, d.m_bChannelOn, average);
    KeepLevelEnd(last.m_fDisp, hasAverage, average);
    d.m_nTargetLoad = next;
    d.m_nRecoverLevel = 0; // the next level is loaded and read from its minute 0
}

void Runner::Cycle() {
    StopCheck();
    if (ReadAll() == -1) {
        Wait(3000);
        return;
    }
    CheckLost();
    BuildRow(float(d.m_nLevelLoad));
    if (d.m_nNextLevelBusy == 0 && !ReadBeforeTheClose())
        Append(false);
    bool scheduled = false;
    if (d.m_bAddingLoad) {
        if (!LoadingPhase())
            return;
        scheduled = true;
    } else {
        if (!HoldingPhase())
            return;
        // The level was closed meanwhile, by a reading of its own: this one, older, is no
        // reading of it nor of the next level (and takes no place in the level's schedule).
        if (ReadBeforeTheClose())
            return;
        scheduled = ScheduleDue();
    }
    if (ReadBeforeTheClose())
        return;
    if (d.m_nNextLevelBusy == 0) {
        Append(scheduled);
        if (scheduled) {
            // The level's readings only: a level the operator stepped on from leaves its
            // readings behind.
            if (!m_scheduled.empty() &&
                std::fabs(m_scheduled.back().m_fControlLoad - m_row.m_fControlLoad) >= 0.01f)
                m_scheduled.clear();
            m_scheduled.push_back(m_row);
        }
    }
    if (Judge())
        return; // frozen and continued: a new cycle
    LevelDecision(scheduled);
    if (scheduled && GetHooks().autosave)
        GetHooks().autosave(d);
    Wait(1);
}

// Applies the level's load; true with the minute-0 reading taken. The level is read afresh on
// every pass: a next level commanded meanwhile is loaded on from where the jack stands.
bool Runner::LoadingPhase() {
    qint64 lastSensor = Tick(), loadStart = Tick();
    float reachedLevel = 0.0f;
    for (;;) {
        const float level = float(d.m_nLevelLoad);
        StopCheck();
        if (ReadLoad(m_load) == -1) {
            Wait(3000);
            continue;
        }
        BuildRow(level);
        Append(false);
        if (Tick() - lastSensor >= 60000) {
            if (ReadAll() == -1) {
                Wait(3000);
                continue;
            }
            lastSensor = Tick();
            CheckLost();
            BuildRow(level);
            Append(false);
            if (Judge())
                continue;
        }
        bool reached = false;
        if (d.m_nNextLevelBusy != 0) {
            // a next level is being commanded: the jack is left to the command until it is done
        } else if (m_load >= level) {
            HoldPump();
            reached = true;
        } else if (m_load >= level - d.m_DataSetDlg.m_fLoadEmend) {
            const Pump pump = WatchPump(level);
            if (pump == Pump::Failed)
                continue;
            if (pump == Pump::Reached) {
                HoldPump();
                reached = true;
            }
        }
        if (reached) {
            // The level is reached unless a next level was commanded meanwhile: then the jack
            // loads on to that one. The worker of the command changes the level under the same
            // lock, so the level left behind here is the one whose minute-0 reading follows.
            auto lock = d.m_TestData.Lock();
            if (d.m_nNextLevelBusy == 0 && float(d.m_nLevelLoad) == level) {
                d.m_bAddingLoad = 0;
                reachedLevel = level;
                break;
            }
        }
        if (Tick() - loadStart >= qint64(d.m_DataSetDlg.m_nMaxLoadTime) * 1000) {
            d.PostAlarm(2);
            loadStart = Tick();
            StopCheck();
            int state = 0;
            LoadState(state);
            if (state && Retell(int(level)) == 0)
                RunPump();
        }
    }
    d.m_tLevelStart = platform::CurrentClock().Now();
    m_levelStart = Tick();
    // The minute-0 reading, of the level reached. A next level commanded before it is taken has
    // closed the level with a reading of its own: that level is loaded next instead.
    while (ReadAll() == -1)
        Wait(3000);
    CheckLost();
    if (float(d.m_nLevelLoad) != reachedLevel)
        return false;
    BuildRow(reachedLevel);
    d.m_nReadingIndex = 0;
    d.m_nPauseSeconds = 0;
    m_lastScheduled = Tick();
    return true;
}

bool Runner::HoldingPhase() {
    const int level = d.m_nLevelLoad;
    const float L = float(level);
    bool toppedUp = false;
    if (NeedsTopUp(m_load, level, d.m_DataSetDlg.m_fAllowDrop) && !d.m_bPumpOn) {
        StopCheck();
        if (RunPump() == -1) {
            Wait(3000);
            return false;
        }
        d.m_bPumpOn = 1;
        toppedUp = true;
    }
    if (!toppedUp && d.m_bPumpOn) {
        int state = 0;
        if (LoadState(state) == -1) {
            Wait(1000);
            return false;
        }
        if (state) {
            if (ReadLoad(m_load) == -1) {
                Wait(3000);
                return false;
            }
            if (m_load >= L) {
                d.m_bPumpOn = 0;
            } else {
                Wait(3000);
                StopCheck();
                int again = 0;
                LoadState(again);
                if (again && (Retell(level) == -1 || RunPump() == -1)) {
                    Wait(3000);
                    return false;
                }
            }
        }
    }
    if (d.m_bPumpOn && m_load > L) {
        if (HoldPump() == -1) {
            Wait(3000);
            return false;
        }
        d.m_bPumpOn = 0;
    }
    if (OverloadHold(m_load, level, d.m_nOverloadPeak) && HoldPump() == -1) {
        Wait(3000);
        return false;
    }
    return true;
}

bool Runner::ScheduleDue() {
    const int index = std::clamp(d.m_nReadingIndex.load(), 0, 8);
    const qint64 s = (Tick() - m_lastScheduled) / 1000;
    if (s < qint64(std::max(d.m_nPauseSeconds.load(), 0)) + qint64(d.m_DataSetDlg.m_nLoadTime[index]) * 60)
        return false;
    m_lastScheduled = Tick();
    d.m_nPauseSeconds = 0;
    if (d.m_nReadingIndex < 8)
        d.m_nReadingIndex = std::max(d.m_nReadingIndex.load(), -1) + 1;
    return true;
}

void Runner::FindPreviousLevels() {
    if (m_baseLevel == d.m_nLevelLoad)
        return;
    m_baseLevel = d.m_nLevelLoad;
    m_prevLevels = 0;
    auto lock = d.m_TestData.Lock();
    const auto& rows = d.m_TestData.m_vData;
    if (rows.empty())
        return;
    long i = long(rows.size()) - 1;
    for (int found = 0; found < 2; ++found) {
        const float cl = rows[size_t(i)].m_fControlLoad;
        while (i >= 0 && std::fabs(rows[size_t(i)].m_fControlLoad - cl) <= 0.1f)
            --i;
        if (i < 0)
            return;
        (found == 0 ? m_prev : m_prevPrev) = rows[size_t(i)];
        m_prevLevels = found + 1;
    }
}

void Runner::Fatal(const char* zh, const char* en) {
    d.EndLiveRow(false);
    platform::ShowMessageBox(En() ? en : zh, Caption(), MB_ICONWARNING);
    EndHere();
    throw ExitThread{kExitNormal};
}

// The settlement judgments; true when protection froze the test (it has been continued since).
bool Runner::Judge() {
    {
        auto lock = d.m_TestData.Lock();
        if (d.m_TestData.m_vData.empty())
            return false;
    }
    FindPreviousLevels();
    auto freeze = [&] {
        // The reading that froze the test may wait for the operator a long time: it is kept in
        // the autosave file first, so that a program lost meanwhile keeps it.
        if (GetHooks().autosave)
            GetHooks().autosave(d);
        Hold(d);
        d.m_tPauseTime = platform::CurrentClock().Now();
        platform::ShowMessageBox(En() ? "The protecting function is on, the test has been freezing."
                                      : "保护开启,实验已暂停",
                                 Caption(), MB_ICONWARNING);
        d.m_bRunning = 0;
        SelfPause();
    };
    // Uneven settlement.
    float mx = 0.0f, mn = 99999.0f;
    bool counted = false;
    for (int c = 0; c < 16; ++c) {
        if (!m_flags[c] || !d.m_bChannelOn[c])
            continue;
        const float base = m_prevLevels >= 1 ? m_prev.m_fDisp[c] : 0.0f;
        const float dd = m_readings[c] - base;
        mx = std::max(mx, dd);
        mn = std::min(mn, dd);
        counted = true;
    }
    if (counted && UnevenSettlement(mx, mn, d.m_DataSetDlg.m_fSubsideAllow)) {
        qDebug() << (En() ? "Settlement uneven alarm" : "沉降不均报警");
        d.PostAlarm(1);
        if (d.m_bProtection) {
            freeze();
            return true;
        }
    }
    // Settlement multiple between levels.
    if (m_prevLevels >= 1) {
        qDebug() << (En() ? "Start judgment of Settlement exceed Standard" : "进入沉降超值判断");
        int n = 0;
        float inc = 0.0f, total = 0.0f, prevInc = 0.0f;
        for (int c = 0; c < 16; ++c) {
            if (!m_flags[c])
                continue;
            ++n;
            const float pp = m_prevLevels >= 2 ? m_prevPrev.m_fDisp[c] : 0.0f;
            inc += m_readings[c] - m_prev.m_fDisp[c];
            total += m_readings[c];
            prevInc += m_prev.m_fDisp[c] - pp;
        }
        if (n == 0)
            Fatal("所有位移传感器均为F,实验停止",
                  "All displacement sensor are F, and the experiment is stopped");
        inc /= float(n);
        total /= float(n);
        prevInc /= float(n);
        if (SettlementMultiple(inc, prevInc, total, d.m_DataSetDlg.m_fSubsideMultiply,
                               d.m_DataSetDlg.m_fMaxSubside)) {
            qDebug() << (En() ? "Settlement multiples between levels alarm" : "级间沉降倍数报警");
            d.PostAlarm(0);
            if (d.m_bProtection) {
                freeze();
                return true;
            }
        }
    }
    return false;
}

void Runner::LevelDecision(bool scheduled) {
    const CDataSetDlg& set = d.m_DataSetDlg;
    if (set.m_nFastLoad == 1) {
        if ((Tick() - m_levelStart) / 1000 < qint64(set.m_nMaintainTime) * 60)
            return;
        const int index = std::clamp(d.m_nReadingIndex.load(), 0, 8);
        if ((Tick() - m_lastScheduled) / 1000 >=
            qint64(std::max(d.m_nPauseSeconds.load(), 0)) + qint64(set.m_nLoadTime[index]) * 60 - 5)
            Append(true);
        int n = 0;
        float sum = 0.0f;
        for (int c = 0; c < 16; ++c)
            if (m_flags[c]) {
                ++n;
                sum += m_readings[c];
            }
        if (n == 0)
            Fatal("所有位移传感器状态都异常,实验退出!",
                  "All displacement sensor are in abnormal state and the experiment exits!");
        LevelEnd(true, sum / float(n), false);
        return;
    }
    if (!scheduled)
        return;
    {
        auto lock = d.m_TestData.Lock();
        if (d.m_TestData.m_vData.size() <= 2)
            return;
    }
    d.m_LevelRows.assign(m_scheduled.rbegin(), m_scheduled.rend());
    if (!JudgeStable(d.m_LevelRows, m_flags, set.m_fStopSubside, set.m_nDecideTime, false,
                     &d.m_LevelAverages))
        return;
    d.m_nReadingIndex = 0;
    const bool has = !d.m_LevelAverages.empty() && !std::isnan(d.m_LevelAverages.back());
    LevelEnd(has, has ? d.m_LevelAverages.back() : 0.0f, true);
}

// A level's end: its gauges' end readings, and, when it has an average, its increment over the
// level before.
void Runner::KeepLevelEnd(const float* readings, bool hasAverage, float average) {
    for (int c = 0; c < 16; ++c)
        d.m_fLevelEndReading[c] = readings[c];
    if (hasAverage) {
        d.m_fLevelIncrement = average - d.m_fLevelEndAverage;
        d.m_fLevelEndAverage = average;
    }
}

void Runner::LevelEnd(bool hasAverage, float average, bool stability) {
    m_levelEnd = true;
    d.EndLiveRow(true); // the level ended at its last reading
    for (int c = 0; c < 16; ++c)
        d.m_bLevelEndFlags[c] = m_flags[c];
    KeepLevelEnd(m_readings, hasAverage, average);
    if (GetHooks().autosave)
        GetHooks().autosave(d);
    if (d.m_nLevelLoad >= int(d.m_DataSetDlg.m_fMaxLoad)) {
        m_unload = true;
        return;
    }
    d.m_nTargetLoad = NextTarget(d.m_nTargetLoad, d.m_DataSetDlg.m_fCustomLoad, d.m_DataSetDlg.m_fSingleLoad,
                                 d.m_DataSetDlg.m_fMaxLoad, d.m_bNextLoadSet != 0);
    d.m_bNextLoadSet = 0;
    if (d.m_bAutoStart)
        return;
    bool noPrompt = false;
    bool yes = true;
    if (GetHooks().askNextLevel) {
        yes = GetHooks().askNextLevel(d, noPrompt);
    } else {
        yes = platform::ShowMessageBox(En() ? "This level has ended. Go on to the next level?"
                                            : "本级已结束，现在是否进入下一级？",
                                       Caption(), MB_YESNO) == IDYES;
    }
    if (noPrompt)
        d.m_bAutoStart = 1;
    if (yes)
        return;
    const int held = Hold(d);
    if (!stability && held == -1)
        return;
    d.m_bRunning = 0;
    d.m_tPauseTime = platform::CurrentClock().Now();
    SelfPause();
}

void Runner::Unload() {
    bool manual = true;
    bool yes;
    if (GetHooks().askUnload)
        yes = GetHooks().askUnload(d, manual);
    else
        yes = platform::ShowMessageBox(En() ? "Loading has finished. Start unloading?"
                                            : "加载已成功结束,是否进入卸载?",
                                       Caption(), MB_YESNO) == IDYES;
    if (yes) {
        d.m_bUnloading = 1;
        std::vector<int> steps;
        // A step the record already holds readings of (lost in it): its minute-0 reading is taken.
        bool stepRead = false;
        if (d.m_bRecovery && d.m_nRecoverLevel) {
            auto lock = d.m_TestData.Lock();
            steps = recovery::RecoveredUnloadSteps(d.m_TestData.m_vData, d.m_DataSetDlg.m_nUnloadGread);
            // Lost once the step had ended and the jack was being unloaded to the next one (by the
            // pump, or by the operator's release valve): a jack found clearly below the step left
            // is on its way to the next step, which the test goes on with.
            if (steps.size() > 1 && steps[0] > steps[1] &&
                m_load < float(steps[0]) - LeftMargin(steps[1], steps[0]))
                steps.erase(steps.begin());
            const RowVector& rows = d.m_TestData.m_vData;
            stepRead = d.m_nRecoverUnloading && rows.size() >= 2 && !steps.empty() &&
                       int(rows.back().m_fControlLoad) == steps[0];
        } else {
            steps = UnloadSteps(d.m_nLevelLoad, d.m_DataSetDlg.m_nUnloadGread);
        }
        for (size_t k = 0; k < steps.size(); ++k) {
            const bool last = k + 1 == steps.size();
            if (d.m_bRecovery && d.m_nRecoverLevel)
                d.m_nRecoverLevel = 0;
            if (manual)
                StepStartManual(steps[k], last);
            else
                StepStartElectric(steps[k]);
            StepHold(steps[k], last, manual, k == 0 && stepRead);
            d.EndLiveRow(true); // the step ended at its last reading
            if (GetHooks().autosave)
                GetHooks().autosave(d); // with the step's closing reading
        }
    }
    Complete();
}

// A reading of the load while an unloading step is reached, as the live row; false when the
// box did not answer.
bool Runner::StepLoadRow(int s) {
    if (ReadLoad(m_load) == -1)
        return false;
    BuildRow(float(s));
    Append(false);
    return true;
}

void Runner::StepStartManual(int s, bool last) {
    for (;;) {
        if (Tx([&] { return d.SendLoadMSG(s); }) == -1)
            continue;
        if (ReadAll() == -1)
            continue;
        CheckLost();
        break;
    }
    SetSensors(d, s);
    platform::ShowMessageBox(
        (En() ? QString::asprintf("The current controlled load is %d; please manually unloaded to the value!",
                                  s)
              : QString::asprintf("当前控载值为%d,请手动卸载到该值", s))
            .toStdString(),
        Caption(), MB_ICONINFORMATION);
    const float drop = d.m_DataSetDlg.m_fAllowDrop;
    for (;;) {
        if (!StepLoadRow(s))
            continue;
        const float p = last && m_load < 2.1f ? 0.0f : m_load;
        if (p <= float(s) + drop + 0.0001f)
            break;
        Wait(1000);
    }
}

void Runner::StepStartElectric(int s) {
    for (;;) {
        if (Tx([&] { return d.SendLoadMSG(s); }) == -1)
            continue;
        SetSensors(d, s);
        if (UnloadPump() == -1)
            continue;
        break;
    }
    const float drop = d.m_DataSetDlg.m_fAllowDrop;
    for (;;) {
        if (!StepLoadRow(s))
            continue;
        if (m_load <= float(s) + drop + 0.1f)
            break;
        int state = 0;
        if (LoadState(state) == -1 || !state) {
            Wait(1000);
            continue;
        }
        if (ReadLoad(m_load) == -1) {
            Wait(3000);
            continue;
        }
        if (m_load <= float(s) + drop + 0.001f)
            break;
        if (UnloadPump() == -1) {
            Wait(3000);
            continue;
        }
        Wait(1000);
    }
}

void Runner::StepHold(int s, bool last, bool manual, bool minuteZeroTaken) {
    const CDataSetDlg& set = d.m_DataSetDlg;
    const float S = float(s);
    // A step continued after a loss goes on from its minute-0 reading in the record: it is not
    // read at its minute 0 a second time.
    bool keep = true, first = !minuteZeroTaken;
    int index = 1;
    qint64 stepStart = Tick(), lastRead = Tick();
    for (;;) {
        StopCheck();
        if (ReadAll() == -1)
            continue;
        CheckLost();
        if (keep && m_load < S - set.m_fAllowDrop) {
            keep = false;
            StopCheck();
            if (RunPump() == -1 || !SetSensors(d, s))
                continue;
        } else if (!keep) {
            const Pump pump = WatchPump(S);
            if (pump == Pump::Failed)
                continue;
            if (pump == Pump::Reached)
                keep = true;
            if (!keep && m_load >= S) {
                if (HoldPump() == -1)
                    continue;
                keep = true;
            }
        }
        BuildRow(S);
        if (first) {
            if (manual)
                m_row.m_fLoad = S;
            first = false;
            stepStart = lastRead = Tick();
            Append(true);
            if (GetHooks().autosave)
                GetHooks().autosave(d);
            continue;
        }
        if ((Tick() - lastRead) / 1000 >= qint64(set.m_nUnloadTime[index - 1]) * 60) {
            Append(true);
            lastRead = Tick();
            if (index < 9)
                ++index;
            if (GetHooks().autosave)
                GetHooks().autosave(d);
        } else {
            Append(false);
        }
        const qint64 e = (Tick() - stepStart) / 1000;
        const qint64 r = (Tick() - lastRead) / 1000;
        const qint64 interval = qint64(set.m_nUnloadTime[index - 1]) * 60;
        if (!last && e >= qint64(set.m_nPerUnloadTime) * 60) {
            if (manual ? r >= 5 : std::llabs(interval - r) <= 5)
                Append(true);
            return;
        }
        if (last && e >= qint64(set.m_nLastTime) * 60) {
            if (interval - r <= 5)
                Append(true);
            return;
        }
        if (d.m_bNextUnloadStep) {
            d.m_bNextUnloadStep = 0;
            if (!last)
                return;
            platform::ShowMessageBox(En() ? "This is the last level" : "这是最后一级", Caption(),
                                     MB_ICONINFORMATION);
        }
    }
}

void Runner::Complete() {
    TakeOpenEdit(d);
    d.m_bRunning = 0;
    d.EndLiveRow(true); // the test ended at its last reading
    // Ended before the tables are rebuilt for good: they take the durations of a recorded test.
    // (Not before the live row is settled: the upload counts every row of an ended test as taken.)
    d.m_bTestEnded = 1;
    FinishTest(d);
    const QString project = QString::fromStdString(d.m_InitSetDlg.m_strProjectName);
    const QString text =
        En() ? QString::asprintf("Congratulations! Test :%s,IP:%2x is completed successfully!",
                                 project.toUtf8().constData(), unsigned(d.m_nNodeAddr))
             : QString::asprintf("恭喜,实验:%s,IP:%2x成功结束", project.toUtf8().constData(),
                                 unsigned(d.m_nNodeAddr));
    platform::ShowMessageBox(text.toStdString(), Caption(), MB_ICONINFORMATION);
}

} // namespace

// ---- Pure rules ----

RowVector ScheduledLevelRows(const RowVector& rows, const std::vector<uint8_t>& flags, float level) {
    RowVector out;
    const size_t n = std::min(rows.size(), flags.size());
    for (size_t i = n; i-- > 0;) {
        if (std::fabs(rows[i].m_fControlLoad - level) >= 0.01f)
            break;
        if (flags[i])
            out.push_back(rows[i]);
    }
    return out;
}

RowVector AllLevelRows(const RowVector& rows, float level) {
    RowVector out;
    for (size_t i = rows.size(); i-- > 0;) {
        if (std::fabs(rows[i].m_fControlLoad - level) >= 0.01f)
            break;
        out.push_back(rows[i]);
    }
    return out;
}

bool JudgeStable(const RowVector& levelRows, const uint8_t flags[16], float stopSubside, int decideTime,
                 bool skipNewest, std::vector<float>* averages) {
    std::vector<float> local;
    std::vector<float>& avg = averages ? *averages : local;
    avg.clear();
    const size_t n = levelRows.size();
    if (n < 8)
        return false;
    const size_t used = skipNewest ? n - 1 : n;
    for (size_t p = 0; p < used; ++p) {
        if (p != 3 && p < 5)
            continue;
        const Data_Struct& row = levelRows[n - 1 - p];
        float sum = 0.0f;
        int count = 0;
        for (int c = 0; c < 16; ++c)
            if (flags[c] && std::fabs(row.m_fDisp[c]) >= 0.001f) {
                sum += row.m_fDisp[c];
                ++count;
            }
        avg.push_back(count ? sum / float(count) : std::numeric_limits<float>::quiet_NaN());
    }
    if (avg.size() < 3)
        return false;
    int count = 0;
    for (size_t m = 2; m < avg.size() && count < decideTime; ++m) {
        const float diff = std::fabs(avg[m] - avg[m - 2]);
        if (diff < stopSubside) // NaN compares false: the count resets
            ++count;
        else
            count = 0;
    }
    return count >= decideTime;
}

bool NeedsTopUp(float load, int level, float allowDrop) {
    return load <= float(level) - allowDrop + 0.001f;
}

bool UnevenSettlement(float maxInc, float minInc, float allow) {
    if (minInc > -0.002f && minInc < 0.00001f)
        minInc = 0.01f;
    return std::fabs(maxInc / minInc) > allow;
}

bool SettlementMultiple(float avgInc, float avgPrevInc, float avgTotal, float multiply, float maxSubside) {
    return avgInc / avgPrevInc >= multiply && avgTotal > maxSubside;
}

bool OverloadHold(float load, int level, int& peak) {
    if (load > float(level) + 10.0f && load > float(peak)) {
        peak = int(load + 1.0f);
        return true;
    }
    return false;
}

int NextTarget(int target, std::span<const float> levels, float singleLoad, float maxLoad, bool typedNext) {
    if (typedNext)
        return target + int(singleLoad);
    // From a level of the scheme, its next level; from a load the user typed, a step on from it.
    if (loadlevels::IsLevel(target, levels))
        if (const auto level = loadlevels::LevelAbove(target, levels, maxLoad))
            return *level;
    if (target + int(singleLoad) >= int(maxLoad))
        return int(maxLoad);
    return target + int(singleLoad);
}

std::vector<int> UnloadSteps(int level, int steps) {
    return loadlevels::UnloadSteps(level, steps);
}

// ---- Sensor scaling ----

namespace {
// Only a conversion settled on the calibration table reads the load by it: the table of another
// method is what an earlier conversion left behind.
bool ReadsByCalibrationTable(const CConversionDlg& conv) {
    return conv.m_nLength > 0 && conv.m_nMethod == 1;
}
} // namespace

bool SetSensors(CQEL_VZIVDoc& doc, int target) {
    if (const auto rc = Control(doc))
        rc->sensorTarget = target;
    const CConversionDlg& conv = doc.m_DataSetDlg.m_ConversionDlg;
    if (!ReadsByCalibrationTable(conv))
        return true;
    const int n = std::min(conv.m_nLength, 10);
    // The calibration pairs are one jack's; the jacks work in parallel on one oil line, so each
    // carries its share of the load and the load of a count is that many times one jack's force.
    const int jacks = conv.m_iqiannumber >= 1 && conv.m_iqiannumber <= 9 ? conv.m_iqiannumber : 1;
    const float share = float(target) / float(jacks);
    int best = int(std::fabs(share - conv.m_fStress[0]));
    int index = 0;
    for (int i = 1; i < n; ++i) {
        const float dist = std::fabs(share - conv.m_fStress[i]);
        if (dist < float(best)) {
            best = int(dist);
            index = i;
        }
    }
    const int span = doc.m_nPressureFull - doc.m_nPressureZero;
    if (span == 0 || conv.m_fPa[index] == 0.0f)
        return true; // no factor can be derived: keep the one the box has
    const float f =
        conv.m_fSensorStress * conv.m_fStress[index] * float(jacks) / (float(span) * conv.m_fPa[index]);
    if (f == doc.m_fPressureCoef)
        return true;
    return SendPressureCoef(doc, f);
}

bool SendPressureCoef(CQEL_VZIVDoc& doc, float f) {
    const auto block = SensorBlock(doc, false);
    {
        boxio::NodeIOLock lock;
        for (int attempt = 0; attempt < boxio::kAttempts; ++attempt) {
            uint8_t frame[24], buf[boxframe::kMaxFrame];
            int len = 0, count = 0;
            PackMSG(doc.m_nNodeAddr, frame, len, block.data(), f);
            if (IOSend(frame, len, 1) != 0) {
                qDebug() << "error  in senddata";
                continue;
            }
            const int r = IORecv(buf, count, 0);
            uint8_t none[1];
            int unused = 0;
            if (r != 0 && r != 5) {
                qDebug() << "error in getdata";
                Sleep(500);
                IORecv(none, unused, 1);
                continue;
            }
            uint8_t addr = 0;
            // only this box's acknowledgement: another box's late reply on the link is no answer
            if (r == 0 && count > 0 && judge(buf, count, addr) == boxframe::kReplyAck &&
                addr == doc.m_nNodeAddr) {
                doc.m_fPressureCoef = f; // the box took it
                return true;
            }
            qDebug() << "ERROR in judge";
            Sleep(1000);
            IORecv(none, unused, 1);
        }
    }
    platform::ShowMessageBox(En() ? "Setting sensor error!" : "设置传感器错误!", Caption(), MB_ICONSTOP);
    return false;
}

bool FinishTest(CQEL_VZIVDoc& doc) {
    doc.m_SavedData.UpdateTables();
    doc.m_TestData.UpdateTables();
    // The autosave holds the test as it ended, its last readings included.
    if (GetHooks().autosave)
        GetHooks().autosave(doc);
    if (GetHooks().refillView) {
        if (doc.IsHorizontalCyclicTest()) {
            const int answer = platform::ShowMessageBox("是否显示加/卸载第0分钟读数?", Caption(), MB_YESNO);
            doc.m_SensorSetDlg.m_bShowZeroMinute = answer == IDYES ? 1 : 0;
        } else {
            doc.m_SensorSetDlg.m_bShowZeroMinute = 1;
        }
        GetHooks().refillView(doc);
    }
    return true;
}

// ---- The thread ----

void CreateTestThread(CQEL_VZIVDoc& doc) {
    if (doc.m_hTestThread)
        return;
    auto rc = std::make_shared<RunControl>();
    {
        std::lock_guard lock(g_registryLock);
        g_registry[doc.m_nDocSerial] = rc;
    }
    CQEL_VZIVDoc* pDoc = &doc;
    doc.m_hTestThread = QThread::create([pDoc, rc] {
        int code = kExitNormal;
        try {
            Runner(*pDoc, *rc).Run();
        } catch (const ExitThread& e) {
            code = e.code;
        }
        pDoc->m_bRecovery = 0; // a continued test is over
        std::lock_guard lock(rc->m);
        rc->ended = true;
        rc->exitCode = code;
        rc->cv.notify_all();
    });
    doc.m_hTestThread->start();
}

void Resume(CQEL_VZIVDoc& doc) {
    if (auto rc = Control(doc)) {
        std::lock_guard lock(rc->m);
        rc->suspend = 0;
        rc->cv.notify_all();
    }
}

bool Park(CQEL_VZIVDoc& doc) {
    auto rc = Control(doc);
    if (!rc)
        return false;
    std::unique_lock lock(rc->m);
    ++rc->suspend;
    rc->cv.wait(lock, [&] { return rc->parked || rc->ended; });
    return !rc->ended;
}

bool HasEnded(const CQEL_VZIVDoc& doc) {
    auto rc = Control(doc);
    if (!rc)
        return false;
    std::lock_guard lock(rc->m);
    return rc->ended;
}

int ExitCode(const CQEL_VZIVDoc& doc) {
    auto rc = Control(doc);
    if (!rc)
        return kExitRunning;
    std::lock_guard lock(rc->m);
    return rc->exitCode;
}

void EndThread(CQEL_VZIVDoc& doc) {
    auto rc = Control(doc);
    if (!rc)
        return;
    {
        std::lock_guard lock(rc->m);
        doc.m_bStopThread = 1;
        rc->cv.notify_all();
    }
    // The thread may be waiting for a message box of the UI thread: keep answering events.
    for (;;) {
        {
            std::unique_lock lock(rc->m);
            if (rc->cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return rc->ended; }))
                break;
        }
        if (platform::IsUiThread())
            QCoreApplication::processEvents();
    }
    if (doc.m_hTestThread) {
        doc.m_hTestThread->wait();
        delete doc.m_hTestThread;
        doc.m_hTestThread = nullptr;
    }
}

void InstallBoxHooks() {
    boxio::GetHooks().createTestThread = [](CQEL_VZIVDoc& doc) { CreateTestThread(doc); };
    boxio::GetHooks().setSensors = [](CQEL_VZIVDoc& doc, int load) { SetSensors(doc, load); };
    CQEL_VZIVDoc::GetHooks().pressureCoefChanged = [](CQEL_VZIVDoc& doc, float coef) {
        // A conversion settled on the calibration table reads the load by the table's point
        // nearest the load being applied, as each level and step does; the scheme's coefficient
        // comes from the jack's rated values only.
        const auto rc = Control(doc);
        const int target = rc ? rc->sensorTarget.load() : -1;
        if (target >= 0 && ReadsByCalibrationTable(doc.m_DataSetDlg.m_ConversionDlg))
            SetSensors(doc, target);
        else
            SendPressureCoef(doc, coef);
    };
}

void InstallCloseHook() {
    auto& docHooks = CMultiDocTemplate::GetHooks();
    auto previous = docHooks.closeDocument;
    docHooks.closeDocument = [previous](CQEL_VZIVDoc& doc) {
        if (previous && !previous(doc))
            return false;
        EndThread(doc);
        std::lock_guard lock(g_registryLock);
        g_registry.erase(doc.m_nDocSerial); // the document goes: nothing of its run is asked for again
        return true;
    };
}

size_t KeptRunControls() {
    std::lock_guard lock(g_registryLock);
    return g_registry.size();
}

void InstallIntoFrame() {
    InstallAlarmSettingsCommand();
}

void InstallForDocuments() {
    InstallBoxHooks();
    InstallCommands();
    InstallSettingsCommands();
    InstallRunToolBar();
    InstallSheetCommand();
    InstallCloseHook();
}

void InstallIntoProgram() {
    InstallIntoFrame();
    InstallForDocuments();
}

// ---- Run control ----

namespace {

// The initial row of a started test: the first level's load as the box is loaded to it (so that
// the row belongs to that level), no load, zero displacements, and the time of day like every
// reading of the thread. The record knows it by these values and dates it by the test's date.
void AddInitialRow(CQEL_VZIVDoc& doc) {
    Data_Struct row;
    row.m_fControlLoad = float(doc.m_nTargetLoad.load());
    row.m_strTime = platform::CurrentClock().Now().toString("HH:mm:ss").toStdString();
    // the date the file will carry for it
    const std::string date = platform::OleDateTime(doc.m_InitSetDlg.m_Time).Format("%Y-%m-%d");
    for (CTestData* rec : {&doc.m_TestData, &doc.m_SavedData}) {
        auto lock = rec->Lock();
        if (!IsValidDateTime(rec->m_strTestDate + " 00:00:00"))
            rec->m_strTestDate = date;
    }
    bool on[16];
    for (int c = 0; c < 16; ++c)
        on[c] = doc.m_bChannelOn[c] != 0;
    doc.AddReading(on, row, false);
}

} // namespace

bool StartTest(CQEL_VZIVDoc& doc) {
    if (!doc.m_bRecovery) {
        doc.m_nTargetLoad = loadlevels::LevelTarget(doc.m_DataSetDlg.m_fFirstLoad);
        doc.m_nLoadTolerance = int(doc.m_DataSetDlg.m_fLoadEmend);
    }
    const auto block = SensorBlock(doc, doc.m_bRecovery);
    {
        boxio::NodeIOLock lock;
        if (doc.SendStartMSG(block.data(), doc.m_fPressureCoef) == -1)
            return false;
    }
    doc.m_bTestStarted = 1;
    if (!doc.m_bRecovery) {
        for (int c = 0; c < 16; ++c) {
            doc.m_bLevelEndFlags[c] = 1;
            doc.m_fLevelEndReading[c] = 0.0f;
        }
        doc.m_fLevelEndAverage = 0.0f;
        doc.m_fLevelIncrement = -100.0f;
    }
    if (!doc.m_hTestThread)
        platform::ShowMessageBox("no thread");
    Sleep(1000);
    doc.m_bRunning = 1;
    doc.m_bTestEnded = 0;
    // The initial row goes in before the thread is released: the thread may append its first
    // reading at once, and a record whose first row is not the dated initial row gets made-up
    // times for all its rows when its tables are rebuilt.
    if (!doc.m_bRecovery)
        AddInitialRow(doc);
    Resume(doc);
    return true;
}

bool ContinueTest(CQEL_VZIVDoc& doc) {
    if (doc.m_bAddingLoad) {
        boxio::NodeIOLock lock;
        if (doc.SendCommand(3, doc.m_DataSetDlg.m_nNoStress != 0) == -1)
            return false;
    } else if (doc.m_DataSetDlg.m_nNoStress == 0) {
        doc.m_bPumpOn = 1;
    }
    doc.m_bRunning = 1;
    if (auto rc = Control(doc)) {
        qint64 paused;
        {
            std::lock_guard lock(rc->m);
            paused = (Tick() - rc->pauseTick) / 1000;
        }
        doc.m_nPauseSeconds = std::max(doc.m_nPauseSeconds.load(), 0) + int(std::max<qint64>(paused, 0));
    }
    Resume(doc);
    return true;
}

void PauseTest(CQEL_VZIVDoc& doc) {
    Hold(doc);
    doc.m_bRunning = 0;
    doc.m_tPauseTime = platform::CurrentClock().Now();
    if (auto rc = Control(doc)) {
        std::lock_guard lock(rc->m);
        rc->pauseTick = Tick();
    }
    Park(doc);
}

bool StopTest(CQEL_VZIVDoc& doc) {
    TakeOpenEdit(doc);
    const uint8_t wasRunning = doc.m_bRunning, wasEnded = doc.m_bTestEnded;
    doc.m_bRunning = 0;
    doc.m_bTestEnded = 1;
    int result;
    {
        boxio::NodeIOLock lock;
        result = doc.SendCommand(13, 0);
    }
    if (result == -1) {
        platform::ShowMessageBox(En() ? "connect error" : "连接出错", Caption(), MB_ICONSTOP);
        doc.m_bRunning = wasRunning;
        doc.m_bTestEnded = wasEnded;
        return false;
    }
    EndThread(doc);
    // A next level told to the box before the end has appended its rows by now: its live row
    // goes with the thread's below, and nothing is appended once the test is finished.
    WaitForWorkers(doc);
    // The stop flag told the thread to leave; it has. The document stays open and bound to its
    // box, whose transactions (detection, adjustment) must not fail as for a closing document.
    doc.m_bStopThread = 0;
    doc.EndLiveRow(false); // stopped between two scheduled readings: the secondary rows keep the last one
    FinishTest(doc);
    return true;
}

} // namespace runctl

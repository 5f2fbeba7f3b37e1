/*
 * Gives the program its time through one replaceable clock, reached by an atomic pointer that
 * stands for the system clock while null. The simulated clock derives wall time and ticks from one
 * elapsed count under a mutex. The scaled clock stores no progress: it computes both from the real
 * steady clock, so its sleepers share no state that changes.
 */
#include "platform/core/clock.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace platform {

QDateTime SystemClock::Now() const {
    return QDateTime::currentDateTime();
}

qint64 SystemClock::TickMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::SleepMs(qint64 ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

SimulatedClock::SimulatedClock(QDateTime start, qint64 startTickMs)
    : m_start(std::move(start)), m_nStartTick(startTickMs) {}

QDateTime SimulatedClock::Now() const {
    std::lock_guard lock(m_mutex);
    return m_start.addMSecs(m_nElapsed + m_nWallOffset);
}

qint64 SimulatedClock::TickMs() const {
    std::lock_guard lock(m_mutex);
    return m_nStartTick + m_nElapsed;
}

void SimulatedClock::SleepMs(qint64 ms) {
    // No yield here: beside processes that keep the processor busy, a yield gives one of them a
    // whole time slice each time, and a loop of 1 ms sleeps then takes hours instead of seconds.
    Advance(ms);
}

void SimulatedClock::Advance(qint64 ms) {
    if (ms <= 0)
        return;
    std::lock_guard lock(m_mutex);
    m_nElapsed += ms;
}

void SimulatedClock::SetNow(const QDateTime& now) {
    std::lock_guard lock(m_mutex);
    // Chosen so that Now returns `now` at this moment: with 5000 ms elapsed and a time one hour
    // after the start, the offset is 3600000 - 5000 = 3595000.
    m_nWallOffset = m_start.msecsTo(now) - m_nElapsed;
}

qint64 SimulatedClock::ElapsedMs() const {
    std::lock_guard lock(m_mutex);
    return m_nElapsed;
}

// A factor of zero or less becomes 1, because SleepMs divides by it.
ScaledClock::ScaledClock(double factor, QDateTime start, qint64 startTickMs)
    : m_factor(factor > 0 ? factor : 1.0), m_start(std::move(start)), m_nStartTick(startTickMs),
      m_origin(std::chrono::steady_clock::now()) {}

qint64 ScaledClock::TickMs() const {
    using namespace std::chrono;
    const double real = duration<double, std::milli>(steady_clock::now() - m_origin).count();
    return m_nStartTick + qint64(real * m_factor);
}

QDateTime ScaledClock::Now() const {
    return m_start.addMSecs(TickMs() - m_nStartTick);
}

void ScaledClock::SleepMs(qint64 ms) {
    // With factor 60, a sleep of 3000 ms blocks for 50 ms of real time.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(double(ms) / m_factor));
}

namespace {
std::mutex g_clockMutex;
std::atomic<Clock*> g_current{nullptr};

std::vector<std::shared_ptr<Clock>>& InstalledClocks() {
    static auto* clocks = new std::vector<std::shared_ptr<Clock>>(); // lives to the end
    return *clocks;
}

Clock& TheSystemClock() {
    static auto* clock = new SystemClock();
    return *clock;
}
} // namespace

Clock& CurrentClock() {
    Clock* clock = g_current.load(std::memory_order_acquire);
    return clock ? *clock : TheSystemClock();
}

void InstallClock(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(g_clockMutex);
    // Taken before the move below empties `clock`. The pointer is published only after the list
    // owns the clock, and installing the same clock again adds no second entry.
    Clock* raw = clock.get();
    auto& kept = InstalledClocks();
    if (clock && std::find(kept.begin(), kept.end(), clock) == kept.end())
        kept.push_back(std::move(clock));
    g_current.store(raw, std::memory_order_release);
}

} // namespace platform

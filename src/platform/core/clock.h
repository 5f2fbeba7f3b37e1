#pragma once
// One clock for everything that schedules or stamps: timers of views, the test thread, the
// upload thread. Tests and the simulated field test install a SimulatedClock and run hours of
// a test in seconds.
#include <QDateTime>
#include <chrono>
#include <memory>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Local wall-clock time now.
    virtual QDateTime Now() const = 0;
    // Milliseconds on a monotonic scale (GetTickCount-like), never going backwards.
    virtual qint64 TickMs() const = 0;
    // Blocks the calling thread for `ms` of this clock's time (a simulated clock returns at
    // once after advancing, or waits until another thread advances it; see SimulatedClock).
    virtual void SleepMs(qint64 ms) = 0;
};

// The clock in use (the system clock unless one was installed).
Clock& CurrentClock();
// Installs `clock` for the whole program; nullptr restores the system clock.
void InstallClock(std::shared_ptr<Clock> clock);

} // namespace platform

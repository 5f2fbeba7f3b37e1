#pragma once
// One clock for everything that schedules or stamps: timers of views, the test thread, the
// upload thread. Tests and the simulated field test install a SimulatedClock and run hours of
// a test in seconds.
#include <QDateTime>
#include <chrono>
#include <memory>
#include <mutex>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Local wall-clock time now.
    virtual QDateTime Now() const = 0;
    // Milliseconds on a monotonic scale (GetTickCount-like), never going backwards.
    virtual qint64 TickMs() const = 0;
    // Blocks the calling thread for `ms` of this clock's time (a simulated clock advances by
    // `ms` and returns at once; see SimulatedClock).
    virtual void SleepMs(qint64 ms) = 0;
};

// The machine's own clock: local time, a steady tick count and real sleeps.
class SystemClock : public Clock {
public:
    QDateTime Now() const override;
    qint64 TickMs() const override;
    void SleepMs(qint64 ms) override;
};

// A clock that moves only when told. Time starts at the given local date-time and tick count;
// Advance moves both forward. SleepMs advances the clock by the requested amount and returns
// at once, so a loop that sleeps 1000 ms per step runs a whole
// simulated day in a fraction of a second. Every thread that sleeps moves the same clock, so
// two threads sleeping at once both push the time on. All members are thread-safe.
class SimulatedClock : public Clock {
public:
    explicit SimulatedClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0, 0)),
                            qint64 startTickMs = 0);

    QDateTime Now() const override;
    qint64 TickMs() const override;
    void SleepMs(qint64 ms) override;

    // Moves the clock forward by `ms` (a negative amount is ignored: time never runs back).
    void Advance(qint64 ms);
    // Sets the wall-clock time; the tick count is not touched (as when the user changes the
    // machine's date).
    void SetNow(const QDateTime& now);
    // Milliseconds the clock has moved since it was made.
    qint64 ElapsedMs() const;

private:
    mutable std::mutex m_mutex;
    QDateTime m_start;
    qint64 m_nStartTick;
    qint64 m_nElapsed = 0;
    qint64 m_nWallOffset = 0; // wall time minus (start + elapsed), from SetNow
};

// A clock that runs `factor` times faster than real time: a sleep of `ms` takes ms / factor of
// real time, and the tick count and wall time move `factor` times as fast as the real ones.
// Several threads can wait at once without pushing each other's time on, so a test thread and a
// device served on another thread or process keep their relative timing.
class ScaledClock : public Clock {
public:
    explicit ScaledClock(double factor, QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0, 0)),
                         qint64 startTickMs = 0);

    QDateTime Now() const override;
    qint64 TickMs() const override;
    void SleepMs(qint64 ms) override;
    double Factor() const { return m_factor; }

private:
    double m_factor;
    QDateTime m_start;
    qint64 m_nStartTick;
    std::chrono::steady_clock::time_point m_origin;
};

// The clock in use (the system clock unless one was installed).
Clock& CurrentClock();
// Installs `clock` for the whole program; nullptr restores the system clock. A clock that was
// once installed stays alive until the program ends, so a reference taken by another thread
// from CurrentClock() never dangles.
void InstallClock(std::shared_ptr<Clock> clock);

} // namespace platform

#pragma once
// Time shared by the box simulator and the program it serves, through a small file mapped into
// both processes. The simulator moves the time on in its serving loop and never past a reply it
// has not written yet, nor while the program has not read the replies it wrote: however late
// either process gets the processor on a busy machine, a frame is answered at the simulated time
// it was written, and a reply is there when the program's wait for it ends. A loaded machine
// makes the simulated time run slower, never the exchange fail.
#include "platform/core/clock.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace boxsim {

struct SharedTime {
    std::atomic<int64_t> nowMs;      // the simulated time, moved on by the simulator alone
    std::atomic<uint64_t> beat;      // the simulator's turns: it is serving
    std::atomic<int64_t> scaleMillionths; // the pace asked for: simulated time per real time, in millionths
    std::atomic<int32_t> stopped;          // the simulator is held stopped (a silent radio)
    std::atomic<int32_t> pid;              // the simulator's process (0: not known, taken as ended)
};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free &&
              std::atomic<int32_t>::is_always_lock_free);

// Whether the process `pid` has ended (gone, or a zombie not yet reaped).
bool ProcessEnded(int32_t pid);

// Maps the file `path` (made and sized first when `create`); null when that fails. The mapping
// lives as long as the process.
SharedTime* MapSharedTime(const QString& path, bool create);

// The shared time of the simulator this process serves its tests with (null when none is).
SharedTime* PacedTime();
void SetPacedTime(SharedTime* shared);

// A clock that runs up to `factor` times as fast as real time: as fast as the simulator serves, and
// slower while the program's own sleeps end late (a busy machine). While the simulator does not
// serve (marked stopped, or no turn for kStallMs and its process ended), the clock goes on alone at
// the pace it had, so that a silent box is silent in the program's time. A simulator that makes no
// turn while its process lives is only late (starved of the processor, or waiting in the kernel):
// the clock holds for it however long that lasts.
class PacedClock : public platform::Clock {
public:
    PacedClock(SharedTime* shared, double factor, QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(8, 0, 0)),
               qint64 startTickMs = 0);

    QDateTime Now() const override;
    qint64 TickMs() const override;
    void SleepMs(qint64 ms) override;
    double Factor() const { return m_factor; }

    // Real time without a turn of the simulator after which the clock goes on alone, once the
    // simulator's process has ended.
    static constexpr int kStallMs = 2000;
    // A sleep that ends later than this (simulated ms) slows the pace; at most kSlowest times.
    static constexpr qint64 kLateMs = 300;
    static constexpr double kSlowest = 20;

private:
    double Pace() const;
    void Govern(qint64 lateMs);
    // Milliseconds of this clock since it was made.
    qint64 Elapsed() const;

    SharedTime* m_shared;
    double m_factor;
    QDateTime m_start;
    qint64 m_nStartTick;
    mutable std::mutex m_mutex;
    int64_t m_nSharedAtStart;
    mutable uint64_t m_nLastBeat = 0;
    mutable std::chrono::steady_clock::time_point m_lastBeatAt, m_lastSample;
    mutable double m_fAlone = 0; // ms the clock went on alone
    mutable qint64 m_nLast = 0;  // never going back
};

} // namespace boxsim

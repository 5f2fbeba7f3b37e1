#pragma once
// Time shared by the box simulator and the program it serves, through a small file mapped into
// both processes. The simulator moves the time on in its serving loop and never past a reply it
// has not written yet, nor while the program has not read the replies it wrote: however late
// either process gets the processor on a busy machine, a frame is answered at the simulated time
// it was written, and a reply is there when the program's wait for it ends. Nor does it move the
// time past the end of a sleep of the program that has not woken yet (its wake slots): a thread
// the machine wakes late wakes at its time all the same. A loaded machine makes the simulated time
// run slower, never the exchange fail.
#include "platform/core/clock.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace boxsim {

// A sleeping thread's claim on the time: the simulator shows no time later than `wakeMs` while
// `pid` is set (0: a free slot, -1: being taken) and the thread `tid` of that process lives.
struct WakeSlot {
    std::atomic<int64_t> wakeMs;
    std::atomic<int32_t> pid;
    std::atomic<int32_t> tid;
};

struct SharedTime {
    std::atomic<int64_t> nowMs;      // the simulated time, moved on by the simulator alone
    std::atomic<uint64_t> beat;      // the simulator's turns: it is serving
    std::atomic<int64_t> scaleMillionths; // the pace asked for: simulated time per real time, in millionths
    std::atomic<int32_t> stopped;          // the simulator is held stopped (a silent radio)
    std::atomic<int32_t> pid;              // the simulator's process (0: not known, taken as ended)
    // The sleeps of the program's threads in progress; a sleep that finds no free slot waits as
    // if the simulator were free to pass its end.
    static constexpr int kWakeSlots = 32;
    WakeSlot wakes[kWakeSlots];
    // Counts that a wait in the kernel (futex) watches: the simulator has shown the end of a sleep
    // (the sleepers wait on it); a sleeper has set or freed its slot (the simulator held by one
    // waits on it). Each wakes its waiters at once instead of after their next look.
    std::atomic<uint32_t> wakeShown;
    std::atomic<uint32_t> slotsChanged;
};
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

// Waits in the kernel while `word` still holds `seen`, at most `ms` of real time; and wakes every
// process's waiters on `word`.
void WaitWhile(std::atomic<uint32_t>& word, uint32_t seen, double ms);
void WakeWaiters(std::atomic<uint32_t>& word);
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free &&
              std::atomic<int32_t>::is_always_lock_free);

// Whether the process `pid` has ended (gone, or a zombie not yet reaped).
bool ProcessEnded(int32_t pid);

// The wake slot of one sleep: taken (holding the time where it stands), set to the sleep's end,
// and freed when the sleep is over. Without a free slot it holds nothing.
class WakeClaim {
public:
    explicit WakeClaim(SharedTime* shared);
    ~WakeClaim();
    WakeClaim(const WakeClaim&) = delete;
    WakeClaim& operator=(const WakeClaim&) = delete;
    void WakeAt(int64_t sharedMs);
    bool Held() const { return m_slot != nullptr; }

private:
    SharedTime* m_shared;
    WakeSlot* m_slot = nullptr;
};

// The earliest end before `before` of a sleep in progress, in the shared time (INT64_MAX: none).
// Slots of a thread that has ended are freed on the way, and with `thorough` those of a process
// that is a zombie too.
int64_t EarliestWake(SharedTime* shared, int64_t before = INT64_MAX, bool thorough = true);

// Maps the file `path` (made and sized first when `create`); null when that fails. The mapping
// lives as long as the process.
SharedTime* MapSharedTime(const QString& path, bool create);

// The shared time of the simulator this process serves its tests with (null when none is).
SharedTime* PacedTime();
void SetPacedTime(SharedTime* shared);

// A clock that runs up to `factor` times as fast as real time: as fast as the simulator serves, and
// slower while the program's own sleeps end late (a busy machine). A sleep holds the simulator at
// its end through a wake slot until the sleeping thread has woken, so it ends late only while the
// clock goes on alone or finds no free slot. While the simulator does not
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
    static constexpr qint64 kLateMs = 2000;
    static constexpr double kSlowest = 10;

private:
    double Pace() const;
    // The shared time at which this clock shows `elapsed` (or later).
    int64_t SharedAt(qint64 elapsed) const;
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

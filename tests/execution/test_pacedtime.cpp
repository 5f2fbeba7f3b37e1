// The clock the field journeys share with the box simulator: it shows the simulator's time, holds
// still while the simulator holds it or is late, goes on alone while the simulator is stopped or
// has ended, never runs back, and slows its pace while sleeps end late. The simulator never shows
// a time past the end of a sleep whose thread has not woken yet.
#include "pacedtime.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace boxsim;
using namespace std::chrono_literals;

namespace {
// A simulator's side of the shared time, in this process.
struct Simulator {
    SharedTime time{};
    Simulator() {
        time.nowMs = 0;
        time.beat = 0;
        time.scaleMillionths = 1000000;
        time.stopped = 0;
    }
    void MoveTo(int64_t ms) {
        time.nowMs = ms;
        time.beat.fetch_add(1);
    }
};
} // namespace

TEST(PacedClock, ShowsTheSimulatorsTimeHoldsWithItAndGoesOnAloneOnlyWhileItIsStopped) {
    Simulator sim;
    sim.MoveTo(1000);
    PacedClock clock(&sim.time, 100.0);
    EXPECT_EQ(sim.time.scaleMillionths.load(), 100000000) << "the pace asked for";
    EXPECT_EQ(clock.TickMs(), 0);
    sim.MoveTo(6000);
    EXPECT_EQ(clock.TickMs(), 5000);
    EXPECT_EQ(clock.Now(), QDateTime(QDate(2024, 1, 1), QTime(8, 0, 5)));

    // The simulator serves without moving the time on (the program has replies to read): held.
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(5ms);
        sim.time.beat.fetch_add(1);
    }
    EXPECT_EQ(clock.TickMs(), 5000);

    // Stopped (a silent radio): the clock goes on at its pace, 100 ms of real time at least 10 s.
    sim.time.stopped = 1;
    clock.TickMs();
    std::this_thread::sleep_for(100ms);
    const qint64 alone = clock.TickMs();
    EXPECT_GE(alone, 5000 + 9000);
    // Going on again from where the simulator stood, the time alone kept: it never runs back, and
    // follows the simulator again.
    sim.time.stopped = 0;
    sim.MoveTo(6100);
    const qint64 again = clock.TickMs();
    EXPECT_GE(again, alone + 100);
    EXPECT_LT(again, alone + 2000);
    sim.MoveTo(7100);
    EXPECT_EQ(clock.TickMs(), again + 1000);
}

TEST(PacedClock, ASleepEndsOnceTheSimulatorsTimeHasPassedItAndALateOneSlowsThePace) {
    Simulator sim;
    PacedClock clock(&sim.time, 300.0);
    std::atomic<bool> done{false};
    std::thread serving([&] {
        for (int64_t t = 0; !done; t += 50) {
            sim.MoveTo(t);
            std::this_thread::sleep_for(1ms);
        }
    });
    const qint64 from = clock.TickMs();
    clock.SleepMs(1000);
    EXPECT_GE(clock.TickMs() - from, 1000);
    done = true;
    serving.join();

    // A simulator that jumps far past a sleep's end: the sleep ended late, the pace drops.
    Simulator jumpy;
    PacedClock late(&jumpy.time, 300.0);
    std::thread jump([&] {
        std::this_thread::sleep_for(5ms);
        jumpy.MoveTo(10000);
    });
    late.SleepMs(100);
    jump.join();
    EXPECT_LT(jumpy.time.scaleMillionths.load(), 300000000);
}

// The simulator program with its time shared through a file. Without turns while its process lives
// (held here by SIGSTOP without the stopped mark, as the scheduler holds a starved one), it is late,
// not gone: the clock holds for it past kStallMs, and follows it again when it serves. Once its
// process has ended, the clock goes on alone.
TEST(PacedClock, HoldsForALateSimulatorAndGoesOnAloneOnlyOnceItsProcessEnded) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("clock");
    QProcess sim;
    sim.start(QStringLiteral(QEL_BOXSIM_EXE), {"--scale", "100", "--clock", file});
    ASSERT_TRUE(sim.waitForStarted(30000) && sim.waitForReadyRead(30000));
    ASSERT_TRUE(sim.readLine().startsWith("PTY "));
    SharedTime* shared = MapSharedTime(file, false);
    ASSERT_NE(shared, nullptr);
    const pid_t pid = pid_t(sim.processId());
    EXPECT_EQ(shared->pid.load(), pid);
    PacedClock clock(shared, 100.0);
    const auto movesOn = [&clock](qint64 from) {
        for (int i = 0; i < 500 && clock.TickMs() <= from; ++i)
            std::this_thread::sleep_for(10ms);
        return clock.TickMs() > from;
    };
    ASSERT_TRUE(movesOn(clock.TickMs()));

    ::kill(pid, SIGSTOP);
    std::this_thread::sleep_for(100ms);
    const qint64 held = clock.TickMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(PacedClock::kStallMs + 500));
    EXPECT_EQ(clock.TickMs(), held) << "the clock went on without the late simulator";
    ::kill(pid, SIGCONT);
    EXPECT_TRUE(movesOn(held));

    sim.kill();
    ASSERT_TRUE(sim.waitForFinished(5000));
    const qint64 last = clock.TickMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(PacedClock::kStallMs + 300));
    EXPECT_GE(clock.TickMs(), last + 10000) << "an ended simulator holds the clock";
}

// A sleep takes a wake slot at its end in the shared time (whatever this clock's own start) and
// frees it once it has woken; a sleep that finds every slot taken holds nothing.
TEST(PacedClock, ASleepHoldsAWakeSlotAtItsEndUntilItHasWoken) {
    Simulator sim;
    sim.MoveTo(500);
    PacedClock clock(&sim.time, 100.0);
    const auto heldWakes = [&] {
        std::vector<int64_t> wakes;
        for (WakeSlot& slot : sim.time.wakes)
            if (slot.pid.load() == ::getpid())
                wakes.push_back(slot.wakeMs.load());
        return wakes;
    };
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        clock.SleepMs(1000);
        woke = true;
    });
    for (int i = 0; i < 500 && heldWakes() != std::vector<int64_t>{1500}; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(heldWakes(), std::vector<int64_t>{1500});
    EXPECT_EQ(EarliestWake(&sim.time), 1500);
    sim.MoveTo(1499);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(woke);
    sim.MoveTo(1500);
    sleeper.join();
    EXPECT_TRUE(heldWakes().empty());
    EXPECT_EQ(EarliestWake(&sim.time), INT64_MAX);

    std::vector<std::unique_ptr<WakeClaim>> all;
    for (int i = 0; i < SharedTime::kWakeSlots; ++i) {
        all.push_back(std::make_unique<WakeClaim>(&sim.time));
        EXPECT_TRUE(all.back()->Held());
    }
    EXPECT_FALSE(WakeClaim(&sim.time).Held()) << "a 33rd sleep found a slot";
}

// The simulator program at a pace of 1000: however long a sleeper takes to wake (here it holds its
// slot for a second of real time, 1000 s of the pace), the time goes to its wake time and no
// further; once it has woken, or its thread or process has ended without freeing the slot, the
// time goes on.
TEST(PacedClock, TheSimulatorStopsAtAWakeTimeUntilItsSleeperWakesOrIsGone) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("clock");
    QProcess sim;
    sim.start(QStringLiteral(QEL_BOXSIM_EXE), {"--scale", "1000", "--clock", file});
    ASSERT_TRUE(sim.waitForStarted(30000) && sim.waitForReadyRead(30000));
    ASSERT_TRUE(sim.readLine().startsWith("PTY "));
    SharedTime* shared = MapSharedTime(file, false);
    ASSERT_NE(shared, nullptr);
    const auto reaches = [shared](int64_t ms) {
        for (int i = 0; i < 1000 && shared->nowMs.load() < ms; ++i)
            std::this_thread::sleep_for(10ms);
        return shared->nowMs.load() >= ms;
    };
    ASSERT_TRUE(reaches(1000));

    auto sleeper = std::make_unique<WakeClaim>(shared);
    ASSERT_TRUE(sleeper->Held());
    const int64_t wake = shared->nowMs.load() + 5000;
    sleeper->WakeAt(wake);
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(10ms);
        ASSERT_LE(shared->nowMs.load(), wake) << "the time passed a sleep that has not woken";
    }
    EXPECT_EQ(shared->nowMs.load(), wake) << "the time did not go on to the wake time";
    sleeper.reset();
    EXPECT_TRUE(reaches(wake + 5000)) << "the time held after the sleeper woke";

    // Sleepers gone without freeing their slots, each beside one of this thread that holds the time
    // until the gone one's slot is taken.
    std::vector<pid_t> zombies;
    const std::vector<std::pair<const char*, std::function<void(int64_t)>>> gone = {
        {"a thread that ended",
         [shared](int64_t at) {
             std::thread([shared, at] { (new WakeClaim(shared))->WakeAt(at); }).join();
         }},
        {"a process that ended (a zombie, not reaped)",
         [shared, &zombies](int64_t at) {
             const pid_t child = ::fork();
             if (child == 0) {
                 (new WakeClaim(shared))->WakeAt(at);
                 ::_exit(0);
             }
             siginfo_t info{};
             ::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT);
             zombies.push_back(child);
         }},
    };
    for (const auto& [name, leave] : gone) {
        SCOPED_TRACE(name);
        auto holder = std::make_unique<WakeClaim>(shared);
        const int64_t at = shared->nowMs.load() + 1000;
        holder->WakeAt(at);
        leave(at);
        int taken = 0;
        for (WakeSlot& slot : shared->wakes)
            taken += slot.pid.load() > 0 && slot.wakeMs.load() == at;
        EXPECT_EQ(taken, 2) << "the gone sleeper's slot was not taken";
        EXPECT_TRUE(reaches(at));
        holder.reset();
        EXPECT_TRUE(reaches(at + 5000)) << "a gone sleeper holds the time";
    }
    for (pid_t child : zombies)
        ::waitpid(child, nullptr, 0);
    sim.kill();
    sim.waitForFinished(5000);
}

// The clock the field journeys share with the box simulator: it shows the simulator's time, holds
// still while the simulator holds it or is late, goes on alone while the simulator is stopped or
// has ended, never runs back, and slows its pace while sleeps end late.
#include "pacedtime.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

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

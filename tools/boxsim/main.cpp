// qel_boxsim: simulated data boxes served on a pseudo-terminal.
//
//   qel_boxsim [--scale N] [--box AA[:IIIIIIII]]... [--fault NAME]... [--up G]... [--tilt G:F]... [--lose G]
//              [--range FULL:ZERO] [--mount G]... [--unmount G]... [--clock FILE]
//
// Prints "PTY <path of the terminal to open>" on its first line, then answers the frames that
// arrive there. Time runs N times faster than real time (default 1), so a program on a clock of
// the same scale sees the box's latencies as configured. --up G mounts gauge G (1 to 16) of every
// box the other way round (as the upward gauges of a self-balanced pile): its raw reading grows as
// the pile moves; --tilt G:F makes gauge G read F times more than the pile moves on top of that
// (an upper gauge of a horizontal test, above a pile that turns); --lose G names the gauge that the
// fault lostgauge reports absent (none without it); --range FULL:ZERO gives the pressure channel
// of every box these full-scale and zero counts (3716:456 without it); --mount G and --unmount G give every
// box gauge G (1 to 16) or take it away (gauges 1 to 4 are mounted without them). --clock FILE shares
// the simulated time with the program through FILE (see pacedtime.h): the program's clock then
// follows the simulator's serving, at the pace the program asks for there. Commands on standard
// input, one a line:
//   fault NAME on|off [AA] NAME: silence garbage checksum ackonly dataonly foreign truncated lostgauge
//                         pumpstuck pumprunsaway longframe slow runlost
//   reset AA              power-cycles box AA
//   move AA BB            box AA answers at address BB from now on
//   release L             the operator's release valve: the load of every box falls to L kN
//   reseat G D [AA]       gauge G (1 to 16) of every box is set again D mm further out: its raw
//                         reading jumps by D (a gauge re-seated by hand)
//   (fault and reseat are for box AA only when it is given)
//   quit
#include "pacedtime.h"
#include "simbox.h"

#include <QByteArray>
#include <algorithm>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace boxsim;

namespace {
const std::map<std::string, unsigned> kFaults = {
    {"silence", kSilence},           {"garbage", kGarbage},         {"checksum", kWrongChecksum},
    {"ackonly", kAckWithoutData},    {"dataonly", kDataWithoutAck}, {"foreign", kForeignAddress},
    {"truncated", kTruncated},       {"lostgauge", kLostGauge},     {"pumpstuck", kPumpIgnoresStop},
    {"pumprunsaway", kPumpRunsAway}, {"longframe", kLongFrame},     {"slow", kSlow},
    {"runlost", kRunLost},
};

// The simulated time of the serving loop. Alone, it is real time times the scale. With a shared
// time it moves on only in the loop's turns, by at most a step a turn, not at all while the
// program has replies to read or a frame of the program is on its way, and never past the end of
// a sleep of the program's threads that has not woken yet: a frame is stamped with the time the
// program saw when it wrote it (one step later only when it lands in the instant between the
// last look and the showing of the next time), a reply due by a time is written and read by the
// program before that time is shown (a poll of a terminal's end waits for the bytes the kernel
// still holds), and a thread that the machine wakes late still wakes at the time it asked for.
class Pacer {
public:
    // A step is kStepMs, or what kTurnMs of real time makes at a faster pace: a turn is a few
    // system calls, and a shorter one would only load the processor. A step longer than a reply
    // wait still finds every reply in time: the time stops at the end of each sleep of the
    // program (its receive polls among them) and at each frame on its way.
    static constexpr double kStepMs = 200; // well inside the program's shortest wait for a reply
    static constexpr double kTurnMs = 0.25;
    static constexpr int kUnreadHoldMs = 500; // replies left unread for longer: the port is closed
    static constexpr std::chrono::milliseconds kCloseLookAfter{100};

    Pacer(double scale, SharedTime* shared, int master, int slave)
        : m_scale(scale), m_shared(shared), m_master(master), m_slave(slave), m_origin(std::chrono::steady_clock::now()),
          m_last(m_origin), m_unreadSince(m_origin), m_heldSince(m_origin) {}

    qint64 Now() const {
        if (m_shared)
            return m_shared->nowMs.load();
        return qint64(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_origin).count() *
                      m_scale);
    }
    // Real milliseconds to wait for bytes before the next turn (`dueMs` < 0: no reply pending).
    double WaitMs(qint64 dueMs) const {
        const double scale = Scale();
        double simMs = m_shared ? StepMs() : 20.0 * scale;
        if (dueMs >= 0)
            simMs = std::min(simMs, double(dueMs - Now()));
        return std::clamp(simMs / scale, m_shared ? 0.02 : 0.0, 20.0);
    }
    // The time of this turn once it has read what arrived.
    qint64 Advance() {
        if (!m_shared)
            return Now();
        const auto now = std::chrono::steady_clock::now();
        const double real = std::chrono::duration<double, std::milli>(now - m_last).count();
        m_last = now;
        // Real time spent held is owed, up to a step: the step after a hold is taken at once.
        m_fOwed = std::min(m_fOwed + real * Scale(), StepMs());
        if (FrameArriving())
            return m_nNext; // stamped with the time its writer saw, in the next turn
        const double from = m_fNow;
        if (!ProgramHasUnread(now))
            m_fNow += m_fOwed;
        // Held by a sleep for long, its owner is looked at closely (a process that ended as a zombie).
        m_nSlotsSeen = m_shared->slotsChanged.load();
        const int64_t wake = EarliestWake(m_shared, int64_t(m_fNow) + 1, now - m_heldSince > kCloseLookAfter);
        m_bHeld = m_fNow > double(wake);
        if (m_bHeld)
            m_fNow = double(std::max(m_nNext, qint64(wake)));
        else
            m_heldSince = now;
        m_fOwed -= m_fNow - from;
        m_nNext = std::max(m_nNext, qint64(m_fNow));
        return m_nNext;
    }
    // Bytes written to the master reach the program's side of the terminal through the kernel's
    // buffer work, which a busy machine runs late: until then the program cannot see them, nor
    // can FIONREAD. A poll of the terminal's input waits for that work. Waits until the program
    // has read what arrived there (at most kUnreadHoldMs while it stays unread: the port is closed).
    void Deliver() {
        if (!m_shared || m_slave < 0)
            return;
        const auto from = std::chrono::steady_clock::now();
        for (;;) {
            pollfd pfd{m_slave, POLLIN, 0};
            ::poll(&pfd, 1, 0);
            int unread = 0;
            if (ioctl(m_slave, FIONREAD, &unread) != 0 || unread == 0 ||
                std::chrono::steady_clock::now() - from >= std::chrono::milliseconds(kUnreadHoldMs))
                return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    void Publish() {
        if (!m_shared)
            return;
        m_shared->nowMs.store(m_nNext);
        m_shared->beat.fetch_add(1);
        if (m_bHeld)
            WakeWaiters(m_shared->wakeShown); // the sleep that holds the time may end
    }
    // While a sleep holds the time: waits (at most `ms` of real time) for a sleeper to set or free
    // its slot. True when it waited (bytes of the program are then read without waiting).
    bool WaitForSleepers(double ms) {
        if (!m_shared || !m_bHeld)
            return false;
        WaitWhile(m_shared->slotsChanged, m_nSlotsSeen, ms);
        return true;
    }

private:
    double StepMs() const { return std::max(kStepMs, kTurnMs * Scale()); }
    // Bytes of the program at the master, or still in the kernel's buffer work on their way.
    bool FrameArriving() const {
        pollfd pfd{m_master, POLLIN, 0};
        return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN);
    }
    double Scale() const {
        if (!m_shared)
            return m_scale;
        const double s = double(m_shared->scaleMillionths.load()) / 1e6;
        return s > 0 ? s : m_scale;
    }
    bool ProgramHasUnread(std::chrono::steady_clock::time_point now) {
        int unread = 0;
        if (m_slave < 0 || ioctl(m_slave, FIONREAD, &unread) != 0)
            unread = 0;
        if (unread != m_nUnread) {
            m_nUnread = unread;
            m_unreadSince = now;
        }
        return unread > 0 && now - m_unreadSince < std::chrono::milliseconds(kUnreadHoldMs);
    }

    double m_scale;
    SharedTime* m_shared;
    int m_master, m_slave;
    std::chrono::steady_clock::time_point m_origin, m_last, m_unreadSince, m_heldSince;
    double m_fNow = 0;
    double m_fOwed = 0; // simulated ms the pace has given and the time not yet taken
    qint64 m_nNext = 0;
    bool m_bHeld = false;       // the time stands at the end of a sleep
    uint32_t m_nSlotsSeen = 0;  // the sleepers' changes when the slots were last looked at
    int m_nUnread = 0;
};

bool ParseBox(const QString& text, uint8_t& addr, uint32_t& id) {
    const QStringList parts = text.split(':');
    bool ok = true;
    addr = uint8_t(parts[0].toUInt(&ok, 16));
    if (!ok)
        return false;
    id = parts.size() > 1 ? parts[1].toUInt(&ok, 16) : 0;
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    double scale = 1.0;
    SimNetwork net;
    unsigned faults = 0;
    std::vector<int> upward;
    std::vector<std::pair<int, double>> tilts;
    int lost = 0;
    int fullCount = 3716, zeroCount = 456;
    std::vector<std::pair<int, bool>> mounts;
    QString clockFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            scale = std::atof(argv[++i]);
        } else if (arg == "--box" && i + 1 < argc) {
            uint8_t addr;
            uint32_t id;
            if (!ParseBox(QString::fromLatin1(argv[++i]), addr, id)) {
                std::fprintf(stderr, "bad box %s\n", argv[i]);
                return 2;
            }
            net.Add(addr, id);
        } else if (arg == "--up" && i + 1 < argc) {
            const int g = std::atoi(argv[++i]);
            if (g < 1 || g > 16) {
                std::fprintf(stderr, "bad gauge %s\n", argv[i]);
                return 2;
            }
            upward.push_back(g - 1);
        } else if (arg == "--tilt" && i + 1 < argc) {
            const QStringList parts = QString::fromLatin1(argv[++i]).split(':');
            const int g = parts[0].toInt();
            if (parts.size() != 2 || g < 1 || g > 16) {
                std::fprintf(stderr, "bad tilt %s\n", argv[i]);
                return 2;
            }
            tilts.emplace_back(g - 1, parts[1].toDouble());
        } else if (arg == "--lose" && i + 1 < argc) {
            lost = std::atoi(argv[++i]);
            if (lost < 1 || lost > 16) {
                std::fprintf(stderr, "bad gauge %s\n", argv[i]);
                return 2;
            }
        } else if ((arg == "--mount" || arg == "--unmount") && i + 1 < argc) {
            const int g = std::atoi(argv[++i]);
            if (g < 1 || g > 16) {
                std::fprintf(stderr, "bad gauge %s\n", argv[i]);
                return 2;
            }
            mounts.emplace_back(g - 1, arg == "--mount");
        } else if (arg == "--range" && i + 1 < argc) {
            const QStringList parts = QString::fromLatin1(argv[++i]).split(':');
            bool fullOk = false, zeroOk = false;
            if (parts.size() == 2) {
                fullCount = parts[0].toInt(&fullOk);
                zeroCount = parts[1].toInt(&zeroOk);
            }
            if (!fullOk || !zeroOk || zeroCount < 0 || fullCount <= zeroCount || fullCount > 65535) {
                std::fprintf(stderr, "bad range %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--clock" && i + 1 < argc) {
            clockFile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--fault" && i + 1 < argc) {
            auto it = kFaults.find(argv[++i]);
            if (it == kFaults.end()) {
                std::fprintf(stderr, "unknown fault %s\n", argv[i]);
                return 2;
            }
            faults |= it->second;
        } else {
            std::fprintf(stderr,
                         "usage: qel_boxsim [--scale N] [--box AA[:ID]]... [--fault NAME]... [--up G]... "
                         "[--tilt G:F]... [--lose G] [--range FULL:ZERO] [--mount G]... [--unmount G]... [--clock FILE]\n");
            return 2;
        }
    }
    if (scale <= 0)
        scale = 1.0;
    if (net.m_boxes.empty())
        net.Add(0x05);
    for (auto& box : net.m_boxes) {
        box->SetFault(faults, true);
        for (int g : upward)
            box->m_gauges[size_t(g)].settlement = false;
        for (const auto& [g, f] : tilts)
            box->m_gauges[size_t(g)].tilt = f;
        for (const auto& [g, on] : mounts)
            box->m_gauges[size_t(g)].present = on;
        box->m_lostGauge = lost - 1;
        box->m_fullCount = fullCount;
        box->m_zeroCount = zeroCount;
    }

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("pty");
        return 1;
    }
    const char* slaveName = ptsname(master);
    // Keep the terminal open on this side too, raw, so that the line stays up while the program
    // closes and reopens it.
    const int slave = open(slaveName, O_RDWR | O_NOCTTY);
    termios tio{};
    if (slave >= 0 && tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
    }
    SharedTime* shared = nullptr;
    if (!clockFile.isEmpty() && !(shared = MapSharedTime(clockFile, true))) {
        std::perror("clock");
        return 1;
    }
    if (shared) {
        shared->scaleMillionths.store(int64_t(scale * 1e6));
        shared->pid.store(int32_t(getpid()));
    }
    std::printf("PTY %s\n", slaveName);
    std::fflush(stdout);

    Pacer pacer(scale, shared, master, slave);
    auto simNow = [&] { return pacer.Now(); };
    std::mutex lock;
    bool quit = false;
    std::thread input([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList w = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
            std::lock_guard<std::mutex> guard(lock);
            if (w.isEmpty())
                continue;
            if (w[0] == "quit")
                break;
            // A last word names the one box a command is for (every box without it).
            auto addressed = [&](int words, auto&& apply) {
                const int only = w.size() > words ? int(w[words].toUInt(nullptr, 16)) : -1;
                for (auto& box : net.m_boxes)
                    if (only < 0 || box->m_addr == only)
                        apply(*box);
            };
            if (w[0] == "fault" && (w.size() == 3 || w.size() == 4)) {
                auto it = kFaults.find(w[1].toStdString());
                if (it != kFaults.end())
                    addressed(3, [&](SimBox& box) { box.SetFault(it->second, w[2] == "on"); });
            } else if (w[0] == "reset" && w.size() == 2) {
                if (SimBox* box = net.Find(uint8_t(w[1].toUInt(nullptr, 16))))
                    box->Reset();
            } else if (w[0] == "move" && w.size() == 3) {
                if (SimBox* box = net.Find(uint8_t(w[1].toUInt(nullptr, 16))))
                    box->m_addr = uint8_t(w[2].toUInt(nullptr, 16));
            } else if (w[0] == "release" && w.size() == 2) {
                for (auto& box : net.m_boxes) {
                    box->AdvanceTo(simNow());
                    box->ReleaseTo(w[1].toDouble());
                }
            } else if (w[0] == "reseat" && (w.size() == 3 || w.size() == 4)) {
                const int g = w[1].toInt();
                if (g >= 1 && g <= 16)
                    addressed(3, [&](SimBox& box) { box.m_gauges[size_t(g - 1)].baseMm += w[2].toDouble(); });
            }
            std::printf("OK\n");
            std::fflush(stdout);
        }
        std::lock_guard<std::mutex> guard(lock);
        quit = true;
    });

    std::vector<Reply> pending;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (quit)
                break;
        }
        // Wait for bytes, at most until the next reply is due (and 20 ms real to see quit).
        const double waitMs = pacer.WaitMs(pending.empty() ? -1 : pending.front().dueMs);
        const timespec wait{0, pacer.WaitForSleepers(waitMs) ? 0 : long(waitMs * 1e6)};
        pollfd pfd{master, POLLIN, 0};
        const int r = ppoll(&pfd, 1, &wait, nullptr);
        if (r > 0 && (pfd.revents & POLLIN)) {
            uint8_t buf[256];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) {
                std::lock_guard<std::mutex> guard(lock);
                auto replies = net.Feed(buf, int(n), simNow());
                pending.insert(pending.end(), replies.begin(), replies.end());
                std::stable_sort(pending.begin(), pending.end(),
                                 [](const Reply& a, const Reply& b) { return a.dueMs < b.dueMs; });
            }
        } else if (r > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Every reply due by the time the turn moves on to is written, and on the program's side,
        // before that time is shown.
        const qint64 now = pacer.Advance();
        bool wrote = false;
        while (!pending.empty() && pending.front().dueMs <= now) {
            const std::vector<uint8_t>& bytes = pending.front().bytes;
            if (write(master, bytes.data(), bytes.size()) < 0)
                std::perror("write");
            pending.erase(pending.begin());
            wrote = true;
        }
        if (wrote)
            pacer.Deliver();
        pacer.Publish();
    }
    input.detach();
    if (slave >= 0)
        close(slave);
    close(master);
    return 0;
}

#include "pacedtime.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace boxsim {

SharedTime* MapSharedTime(const QString& path, bool create) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR, 0600);
    if (fd < 0)
        return nullptr;
    if (create && ::ftruncate(fd, sizeof(SharedTime)) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* p = ::mmap(nullptr, sizeof(SharedTime), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED)
        return nullptr;
    auto* shared = static_cast<SharedTime*>(p);
    if (create) {
        shared->nowMs.store(0);
        shared->beat.store(0);
        shared->scaleMillionths.store(1000000);
        shared->stopped.store(0);
        shared->pid.store(0);
        for (WakeSlot& slot : shared->wakes) {
            slot.wakeMs.store(0);
            slot.tid.store(0);
            slot.pid.store(0);
        }
        shared->wakeShown.store(0);
        shared->slotsChanged.store(0);
    }
    return shared;
}

bool ProcessEnded(int32_t pid) {
    if (pid <= 0)
        return true;
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    // "pid (name) S ...": the state follows the last ')'
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return true;
    buf[n] = 0;
    const char* paren = std::strrchr(buf, ')');
    return paren && paren[1] == ' ' && (paren[2] == 'Z' || paren[2] == 'X');
}

namespace {
std::atomic<SharedTime*> g_paced{nullptr};
} // namespace

void WaitWhile(std::atomic<uint32_t>& word, uint32_t seen, double ms) {
    const long ns = long(std::max(ms, 0.0) * 1e6);
    const timespec wait{ns / 1000000000, ns % 1000000000};
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, seen, &wait, nullptr, 0);
}

void WakeWaiters(std::atomic<uint32_t>& word) {
    word.fetch_add(1);
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT32_MAX, nullptr, nullptr, 0);
}

WakeClaim::WakeClaim(SharedTime* shared) : m_shared(shared) {
    for (WakeSlot& slot : shared->wakes) {
        int32_t free = 0;
        if (!slot.pid.compare_exchange_strong(free, -1))
            continue;
        // Holds the time where it stands until the sleep's end is known.
        slot.wakeMs.store(shared->nowMs.load());
        slot.tid.store(int32_t(::gettid()));
        slot.pid.store(int32_t(::getpid()));
        m_slot = &slot;
        return;
    }
}

WakeClaim::~WakeClaim() {
    if (m_slot) {
        m_slot->pid.store(0);
        WakeWaiters(m_shared->slotsChanged);
    }
}

void WakeClaim::WakeAt(int64_t sharedMs) {
    if (m_slot) {
        m_slot->wakeMs.store(sharedMs);
        WakeWaiters(m_shared->slotsChanged);
    }
}

int64_t EarliestWake(SharedTime* shared, int64_t before, bool thorough) {
    int64_t earliest = INT64_MAX;
    for (WakeSlot& slot : shared->wakes) {
        int32_t pid = slot.pid.load();
        if (pid <= 0)
            continue;
        const int64_t wake = slot.wakeMs.load();
        if (wake >= before || wake >= earliest)
            continue;
        // tgkill finds a thread that has ended, not a process that is a zombie.
        const bool ended = (::syscall(SYS_tgkill, pid, slot.tid.load(), 0) != 0 && errno == ESRCH) ||
                           (thorough && ProcessEnded(pid));
        if (ended) {
            // a sleeper gone without freeing its slot holds nothing
            slot.pid.compare_exchange_strong(pid, 0);
            continue;
        }
        earliest = wake;
    }
    return earliest;
}

SharedTime* PacedTime() {
    return g_paced.load();
}

void SetPacedTime(SharedTime* shared) {
    g_paced.store(shared);
}

PacedClock::PacedClock(SharedTime* shared, double factor, QDateTime start, qint64 startTickMs)
    : m_shared(shared), m_factor(factor > 0 ? factor : 1.0), m_start(std::move(start)), m_nStartTick(startTickMs),
      m_nSharedAtStart(shared->nowMs.load()), m_nLastBeat(shared->beat.load()),
      m_lastBeatAt(std::chrono::steady_clock::now()), m_lastSample(m_lastBeatAt) {
    shared->scaleMillionths.store(int64_t(m_factor * 1e6));
}

qint64 PacedClock::Elapsed() const {
    using namespace std::chrono;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto now = steady_clock::now();
    const uint64_t beat = m_shared->beat.load();
    const int64_t shared = m_shared->nowMs.load();
    if (m_shared->stopped.load()) {
        m_fAlone += duration<double, std::milli>(now - m_lastSample).count() * Pace();
        m_lastBeatAt = now;
    } else if (beat != m_nLastBeat) {
        m_nLastBeat = beat;
        m_lastBeatAt = now;
    } else {
        const auto stalledFrom = m_lastBeatAt + milliseconds(kStallMs);
        // A simulator without turns whose process lives is late (starved, or waiting in the
        // kernel): the time holds for it.
        if (now > stalledFrom && ProcessEnded(m_shared->pid.load()))
            m_fAlone += duration<double, std::milli>(now - std::max(m_lastSample, stalledFrom)).count() * Pace();
    }
    m_lastSample = now;
    m_nLast = std::max(m_nLast, qint64(shared - m_nSharedAtStart) + qint64(m_fAlone));
    return m_nLast;
}

qint64 PacedClock::TickMs() const {
    return m_nStartTick + Elapsed();
}

QDateTime PacedClock::Now() const {
    return m_start.addMSecs(Elapsed());
}

void PacedClock::SleepMs(qint64 ms) {
    if (ms <= 0)
        return;
    WakeClaim claim(m_shared);
    const qint64 until = Elapsed() + ms;
    claim.WakeAt(SharedAt(until));
    qint64 now = Elapsed();
    for (;;) {
        const uint32_t seen = m_shared->wakeShown.load();
        if ((now = Elapsed()) >= until)
            break;
        // Until the simulator shows the end of a sleep, and a little at a time: the time may go on
        // alone, or faster or slower than real time.
        WaitWhile(m_shared->wakeShown, seen, std::clamp(double(until - now) / Pace(), 0.05, 1.0));
    }
    Govern(now - until);
}

int64_t PacedClock::SharedAt(qint64 elapsed) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return int64_t(elapsed) + m_nSharedAtStart - int64_t(m_fAlone);
}

double PacedClock::Pace() const {
    const double pace = double(m_shared->scaleMillionths.load()) / 1e6;
    return pace > 0 ? pace : m_factor;
}

// A sleep that ends late (without a wake slot, or while the clock went on alone) says that this
// machine does not give the program's threads the processor often enough for the pace: a reading
// taken late drifts from its schedule by as much. The pace is lowered until sleeps end on time
// again, and raised back towards the factor.
void PacedClock::Govern(qint64 lateMs) {
    double pace = Pace();
    if (lateMs > kLateMs)
        pace = std::max(m_factor / kSlowest, pace * 0.7);
    else if (lateMs < kLateMs / 4)
        pace = std::min(m_factor, pace * 1.05);
    else
        return;
    m_shared->scaleMillionths.store(int64_t(pace * 1e6));
}

} // namespace boxsim

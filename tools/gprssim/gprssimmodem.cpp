/*
 * Carries bytes between the program and the simulated server, delaying or dropping replies as the
 * modem's settings demand. Both ends take the same path: a write is recorded, goes through
 * Modem::Pass, and its replies are queued with a due time. InProcessLink runs that queue on the
 * program clock and hands out bytes from Read, while PtyModem serves it in a thread on the steady
 * clock. The settings are atomics, so another thread can change them while traffic runs.
 */
#include "gprssimmodem.h"

#include "platform/core/clock.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace gprssim {

std::vector<std::pair<int, std::vector<uint8_t>>> Modem::Pass(const uint8_t* data, std::size_t n) {
    std::vector<std::pair<int, std::vector<uint8_t>>> out;
    // A dead link stops here, before the server sees the bytes, though both callers have already
    // recorded the write.
    if (m_bDead)
        return out;
    for (auto& reply : m_server->Feed(data, n)) {
        // Loss is decided before lateness, so a lost reply does not use up a late one. With one of
        // each set, the first reply vanishes and the second comes after m_nLateMs.
        if (m_nLostReplies > 0) {
            --m_nLostReplies;
            continue;
        }
        int delay = m_nReplyDelayMs;
        if (m_nLateReplies > 0) {
            --m_nLateReplies;
            delay = m_nLateMs;
        }
        out.emplace_back(delay, std::move(reply));
    }
    return out;
}

void Modem::RecordWrite(qint64 tick, const uint8_t* data, int n) {
    std::lock_guard lock(m_mutex);
    m_written.insert(m_written.end(), data, data + n);
    m_writes.emplace_back(tick, n);
}

std::vector<uint8_t> Modem::Written() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

std::vector<std::pair<qint64, int>> Modem::Writes() const {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

int InProcessLink::Write(const uint8_t* data, int n) {
    if (m_modem->m_bUnplugged)
        return -1;
    const qint64 now = platform::CurrentClock().TickMs();
    m_modem->RecordWrite(now, data, n);
    auto replies = m_modem->Pass(data, static_cast<std::size_t>(n));
    std::lock_guard lock(m_mutex);
    for (auto& [delay, bytes] : replies)
        m_input.push_back({now + delay, std::move(bytes)});
    // Read and PurgeInput look only at the front, so the queue must be in order of arrival. A
    // reply delayed 500 ms can overtake an earlier one delayed 8000 ms.
    std::stable_sort(m_input.begin(), m_input.end(),
                     [](const Chunk& a, const Chunk& b) { return a.at < b.at; });
    return n;
}

int InProcessLink::Read(uint8_t* data, int n, int timeoutMs) {
    if (m_modem->m_bUnplugged)
        return -1;
    platform::Clock& clock = platform::CurrentClock();
    const qint64 deadline = clock.TickMs() + timeoutMs;
    int got = 0;
    // Each pass drains what has arrived, then sleeps until the next chunk or the deadline. With a
    // timeout of 1000 and a reply due in 500, it sleeps 500, copies, and sleeps the other 500 if n
    // is not yet filled. The lock is released before sleeping, so writes can go on.
    for (;;) {
        const qint64 now = clock.TickMs();
        qint64 next = -1;
        {
            std::lock_guard lock(m_mutex);
            if (m_modem->m_bDead) {
                m_input.clear();
            }
            while (got < n && !m_input.empty() && m_input.front().at <= now) {
                Chunk& c = m_input.front();
                const int take = std::min<int>(n - got, static_cast<int>(c.bytes.size()));
                std::memcpy(data + got, c.bytes.data(), static_cast<std::size_t>(take));
                got += take;
                c.bytes.erase(c.bytes.begin(), c.bytes.begin() + take);
                if (c.bytes.empty())
                    m_input.pop_front();
            }
            if (!m_input.empty())
                next = m_input.front().at;
        }
        // Checked after draining, so a zero timeout still returns what has arrived; a count below
        // n means the time ran out.
        if (got >= n || now >= deadline)
            return got;
        const qint64 until = (next >= 0 && next < deadline) ? next : deadline;
        clock.SleepMs(std::max<qint64>(1, until - now));
    }
}

void InProcessLink::PurgeInput() {
    const qint64 now = platform::CurrentClock().TickMs();
    std::lock_guard lock(m_mutex);
    // What has arrived is discarded; what is still on its way arrives later.
    while (!m_input.empty() && m_input.front().at <= now) {
        m_nDiscarded += m_input.front().bytes.size();
        m_input.pop_front();
    }
}

std::size_t InProcessLink::Pending() const {
    std::lock_guard lock(m_mutex);
    return m_input.size();
}

std::size_t InProcessLink::Discarded() const {
    std::lock_guard lock(m_mutex);
    return m_nDiscarded;
}

PtyModem::PtyModem(std::shared_ptr<Modem> modem) : m_modem(std::move(modem)) {}

PtyModem::~PtyModem() {
    // The thread must have ended before the descriptor it polls is closed. After Unplug nothing is
    // joinable and m_nMaster is -1, so both steps are skipped.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_nMaster >= 0)
        ::close(m_nMaster);
}

bool PtyModem::Start() {
    m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_nMaster < 0 || ::grantpt(m_nMaster) != 0 || ::unlockpt(m_nMaster) != 0)
        return false;
    char name[256];
    if (::ptsname_r(m_nMaster, name, sizeof name) != 0)
        return false;
    m_slave = name;
    termios tio{};
    // Raw mode keeps the terminal from echoing or translating bytes, which would alter the binary
    // packets.
    if (::tcgetattr(m_nMaster, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B57600);
        ::cfsetospeed(&tio, B57600);
        ::tcsetattr(m_nMaster, TCSANOW, &tio);
    }
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void PtyModem::Unplug() {
    m_modem->m_bUnplugged = true;
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_nMaster >= 0)
        ::close(m_nMaster);
    m_nMaster = -1;
}

void PtyModem::Serve() {
    struct Due {
        std::chrono::steady_clock::time_point at;
        std::vector<uint8_t> bytes;
    };
    std::deque<Due> due;
    uint8_t buf[2048];
    while (!m_bStop) {
        pollfd pfd{m_nMaster, POLLIN, 0};
        // The 10 ms limit lets the loop notice m_bStop and due replies while the program is quiet.
        const int r = ::poll(&pfd, 1, 10);
        if (r > 0 && (pfd.revents & POLLIN)) {
            const ssize_t n = ::read(m_nMaster, buf, sizeof buf);
            if (n > 0) {
                m_modem->RecordWrite(platform::CurrentClock().TickMs(), buf, static_cast<int>(n));
                for (auto& [delay, bytes] : m_modem->Pass(buf, static_cast<std::size_t>(n)))
                    due.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delay),
                                   std::move(bytes)});
            }
        }
        const auto now = std::chrono::steady_clock::now();
        while (!due.empty() && due.front().at <= now) {
            // The flag is read again at delivery, so replies falling due on a dead link are
            // dropped, not held back.
            if (!m_modem->m_bDead) {
                const auto& b = due.front().bytes;
                [[maybe_unused]] ssize_t w = ::write(m_nMaster, b.data(), b.size());
            }
            due.pop_front();
        }
    }
}

} // namespace gprssim

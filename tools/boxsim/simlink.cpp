/*
 * Holds the simulated network's replies until the program's clock reaches their due times. Write
 * feeds bytes to the network and merges its replies into m_inFlight, which stays sorted by due
 * time; Poll and Purge take out whatever is due. The m_lock mutex guards that queue.
 */
#include "simlink.h"

#include "platform/core/clock.h"

#include <algorithm>

namespace boxsim {

SimLink::SimLink(std::shared_ptr<SimNetwork> net) : m_net(std::move(net)) {}

// Bytes already arrived but not handed over are discarded; replies still travelling are not.
void SimLink::Purge() {
    std::lock_guard<std::mutex> lock(m_lock);
    const qint64 now = platform::CurrentClock().TickMs();
    m_inFlight.erase(
        std::remove_if(m_inFlight.begin(), m_inFlight.end(), [&](const Reply& r) { return r.dueMs <= now; }),
        m_inFlight.end());
}

int SimLink::Write(const uint8_t* bytes, int count) {
    // A forced result returns before anything is fed, so the network does not receive these bytes.
    if (m_nWriteResult != 0)
        return m_nWriteResult;
    std::lock_guard<std::mutex> lock(m_lock);
    auto replies = m_net->Feed(bytes, count, platform::CurrentClock().TickMs());
    m_inFlight.insert(m_inFlight.end(), replies.begin(), replies.end());
    // Poll stops at the first reply not yet due, so the order matters; replies due at the same
    // time keep their order.
    std::stable_sort(m_inFlight.begin(), m_inFlight.end(),
                     [](const Reply& a, const Reply& b) { return a.dueMs < b.dueMs; });
    return 0;
}

void SimLink::Poll(std::vector<uint8_t>& out) {
    std::lock_guard<std::mutex> lock(m_lock);
    const qint64 now = platform::CurrentClock().TickMs();
    m_net->AdvanceTo(now);
    auto it = m_inFlight.begin();
    for (; it != m_inFlight.end() && it->dueMs <= now; ++it)
        out.insert(out.end(), it->bytes.begin(), it->bytes.end());
    m_inFlight.erase(m_inFlight.begin(), it);
}

void SimLink::Install(std::shared_ptr<SimNetwork> net) {
    SetNodeLinkFactory([net](const QString&) { return std::make_unique<SimLink>(net); });
}

} // namespace boxsim

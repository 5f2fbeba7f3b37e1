#pragma once
// The in-process link to simulated boxes: a frame written at clock time T reaches the boxes at T,
// and each reply is handed to the library when the program's clock has reached its due time.
// Under a simulated clock the program's own waits therefore decide what has arrived, exactly.
#include "execution/nodenet.h"
#include "simbox.h"

#include <memory>
#include <mutex>

namespace boxsim {

class SimLink : public NodeLink {
public:
    explicit SimLink(std::shared_ptr<SimNetwork> net);
    bool Open() override { return !m_bFailOpen; }
    void Close() override {}
    void Purge() override;
    int Write(const uint8_t* bytes, int count) override;
    void Poll(std::vector<uint8_t>& out) override;

    // Installs a factory that gives every port this network's link (`failOpen` for ports that
    // cannot be opened).
    static void Install(std::shared_ptr<SimNetwork> net);

    bool m_bFailOpen = false;
    int m_nWriteResult = 0; // 4: unplugged adapter

private:
    std::shared_ptr<SimNetwork> m_net;
    std::mutex m_lock;
    std::vector<Reply> m_inFlight;
};

} // namespace boxsim

#pragma once
// The simulated GPRS modem: passes bytes between the program's port and the simulated server,
// and breaks the link on demand (dead link, late replies, a line error, unplugged).
//
// Two ends for the program's side: an in-process link whose replies arrive on the program clock
// (so a silent server costs no real time in tests), and a pseudo-terminal whose other end the
// program opens as its serial port (at 57600 8N1), served by a thread in real time.
#include "gprssimserver.h"
#include "upload/gprscomm.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gprssim {

class Modem {
public:
    explicit Modem(std::shared_ptr<Server> server) : m_server(std::move(server)) {}

    // Bytes to the server, and its replies each with the delay (ms) after which the modem
    // passes it back. A dead link drops the bytes both ways.
    std::vector<std::pair<int, std::vector<uint8_t>>> Pass(const uint8_t* data, std::size_t n);

    std::atomic<bool> m_bDead{false};
    std::atomic<bool> m_bUnplugged{false};
    std::atomic<bool> m_bLineError{false}; // reported once by the next read or write
    std::atomic<int> m_nReplyDelayMs{500};
    // The next `m_nLateReplies` replies come after `m_nLateMs` instead.
    std::atomic<int> m_nLateReplies{0};
    std::atomic<int> m_nLateMs{8000};
    // The next `m_nLostReplies` replies are lost on the way back.
    std::atomic<int> m_nLostReplies{0};
    // Sent by the program: every byte that reached the modem, in order.
    std::vector<uint8_t> Written() const;
    // Times (program clock, ms) at which the program's writes reached the modem and their sizes.
    std::vector<std::pair<qint64, int>> Writes() const;
    void RecordWrite(qint64 tick, const uint8_t* data, int n);

    Server& GetServer() { return *m_server; }

private:
    std::shared_ptr<Server> m_server;
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_written;
    std::vector<std::pair<qint64, int>> m_writes;
};

// The program's port on the modem in this process.
class InProcessLink : public CGprsLink {
public:
    explicit InProcessLink(std::shared_ptr<Modem> modem) : m_modem(std::move(modem)) {}

    int Write(const uint8_t* data, int n) override;
    int Read(uint8_t* data, int n, int timeoutMs) override;
    void PurgeInput() override;
    void PurgeOutput() override {}
    bool TakeLineError() override { return m_modem->m_bLineError.exchange(false); }

    // Replies waiting in the input (arrived or not yet).
    std::size_t Pending() const;
    // Bytes discarded from the input by purges.
    std::size_t Discarded() const;

private:
    struct Chunk {
        qint64 at; // program clock tick at which the bytes are there
        std::vector<uint8_t> bytes;
    };
    std::shared_ptr<Modem> m_modem;
    mutable std::mutex m_mutex;
    std::deque<Chunk> m_input;
    std::size_t m_nDiscarded = 0;
};

// The modem on a pseudo-terminal: the program opens SlavePath() as its serial port.
class PtyModem {
public:
    explicit PtyModem(std::shared_ptr<Modem> modem);
    ~PtyModem();
    bool Start();
    std::string SlavePath() const { return m_slave; }
    // Unplugging: the terminal goes away.
    void Unplug();

private:
    void Serve();
    std::shared_ptr<Modem> m_modem;
    int m_nMaster = -1;
    std::string m_slave;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

} // namespace gprssim

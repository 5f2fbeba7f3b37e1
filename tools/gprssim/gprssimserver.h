#pragma once
// A simulated supervision server. It frames the packets of the byte stream by "QEL" and their
// total length, checks every byte (magic, both lengths, code, kind, 'F', checksum, GBK texts,
// known device and user) and answers 28 bytes: "QEL", 28 twice, the packet's code and kind, and
// "SOK" or an error code at bytes 18..20. It keeps, per equipment number and pile, the start,
// the completed readings (a repeated one is kept once and counted), the log entries and the end.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace gprssim {

struct Reading {
    float fControlLoad = 0, fDayFraction = 0, fLoad = 0;
    float fGauge[16] = {};
    int nDay = 0; // days after the start packet's date (a reading past midnight wraps)
    std::vector<uint8_t> body;
};

struct LogEntry {
    std::string strText; // GBK bytes without the padding
    float fOld = 0, fNew = 0, fDayFraction = 0;
    std::vector<uint8_t> body;
};

struct TestRecord {
    int nRegistrations = 0;
    int nStarts = 0;
    double dStartDate = 0; // OLE date of the start packet
    std::vector<uint8_t> startPacket;
    std::vector<Reading> rows; // completed readings in order
    int nRowRepeats = 0;       // completed readings received again
    int nProvisional = 0;      // provisional readings received
    std::vector<LogEntry> logs;
    int nLogRepeats = 0;
    int nEnds = 0;
    std::vector<uint8_t> endPacket;
};

class Server {
public:
    enum class Fault {
        None,
        Silent,     // reads, keeps nothing, answers nothing
        ShortReply, // answers only 20 bytes
        Garbage,    // answers 28 bytes of noise
        EndlessE05, // answers "E05" to everything
        LowerOk,    // answers "sOk"
        Busy,       // answers "E10"
    };

    void AddDevice(const std::string& equipmentNo);
    void AddUser(const std::string& user);
    void SetFault(Fault f);
    // Answer provisional readings too (the program does not wait for those replies).
    void SetReplyToProvisional(bool on);
    // The next `count` packets get `code` (e.g. "E03") at bytes 18..20 instead of the outcome;
    // the packet is not kept.
    void QueueReply(const std::string& code, int count = 1);

    // Bytes from the modem; the replies to the packets completed by them, in order.
    std::vector<std::vector<uint8_t>> Feed(const uint8_t* data, std::size_t n);

    // Inspection (copies, under the lock).
    TestRecord Test(const std::string& equipmentNo, const std::string& pile) const;
    int PacketCount() const;
    std::vector<std::string> Answers() const; // bytes 18..20 of every reply sent ("" none)
    std::vector<int> Kinds() const;           // kind of every packet framed, in order
    // What was kept since the last call, one line each: "start <pile>", "reading <pile> <control
    // load> <day fraction> <gauge 1>", "repeat <pile> ..." (a reading received again), "log <pile>
    // <original value> <new value> <day fraction>", "end <pile>" (pile as received, GBK).
    std::vector<std::string> TakeEvents();

private:
    std::vector<uint8_t> Handle(const std::vector<uint8_t>& p, bool& answer);

    mutable std::mutex m_mutex;
    std::set<std::string> m_devices, m_users;
    Fault m_fault = Fault::None;
    bool m_bReplyProvisional = false;
    std::deque<std::string> m_queued;
    std::vector<uint8_t> m_buffer;
    std::map<std::pair<std::string, std::string>, TestRecord> m_tests;
    int m_nPackets = 0;
    std::vector<std::string> m_answers;
    std::vector<int> m_kinds;
    std::vector<std::string> m_events;
};

// A 28-byte reply with `code` at bytes 18..20.
std::vector<uint8_t> MakeReply(const char* code, const char* packetCode, uint8_t kind);

} // namespace gprssim

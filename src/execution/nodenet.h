#pragma once
// The node-network library: the layer between the program and the serial radio link.
//
// C-style interface with one-byte result codes: 0 done, 1 call again, 2 failure, 4 write failed,
// 8 not open, 10 no result, 11 time-out, 12 wrong phase, 13 aborted. The program calls every
// function under g_csNodeIO. The library runs in direct mode: the program's frames go to the
// link as they are, and every whole, checked data-box frame that arrives is queued for NetRecv.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One entry of the library's node list.
struct NodeStat {
    int32_t m_nAddr = 0;
    int32_t m_nDeviceId = 0;
    int32_t m_nStatus = 0;
};

// A byte link to the boxes: the serial port, or a box simulated in the process.
class NodeLink {
public:
    virtual ~NodeLink() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Discards bytes received and not yet handed over, and bytes not yet sent.
    virtual void Purge() = 0;
    // Writes a whole frame: 0 written, 4 write failed, 11 not written in time.
    virtual int Write(const uint8_t* bytes, int count) = 0;
    // Hands over the bytes that have arrived so far (called before each scan of the read buffer).
    virtual void Poll(std::vector<uint8_t>& out) { (void)out; }
    // Links that receive on their own thread call this with the bytes as they arrive.
    using Receiver = std::function<void(const uint8_t* bytes, int count)>;
    virtual void SetReceiver(Receiver receiver) { (void)receiver; }
};

// Makes the link of a port text (a device path). The default opens the serial port; tests and
// the simulated field test install their own.
using NodeLinkFactory = std::function<std::unique_ptr<NodeLink>(const QString& port)>;
void SetNodeLinkFactory(NodeLinkFactory factory);

uint8_t NetOpen(const QString& port, int baud, int parity, int dataBits, int stopBits);
uint8_t NetClose(int code);
// Passes a frame body to the nodes: short body F A P (flag 0, at most 3 bytes) or long body
// F A data (flag 1, at most 50 bytes). Blocks until written.
uint8_t NetSend(const uint8_t* body, int length, int longFlag);
// Takes the oldest received frame into `buffer`, whose size in bytes `count` gives on entry; on
// return `count` is the frame's length. A frame longer than the buffer is refused (dropped,
// counted in NetRefusedFrames, traced) and the next one taken. Count -1 empties the queue.
uint8_t NetRecv(uint8_t* buffer, int& count);
uint8_t NetGetNodeTable(int& count, NodeStat* nodes);
uint8_t NetAddNode(int addr);
uint8_t NetCombo(int expected, int timeLimitMs, int& count, NodeStat* nodes);
uint8_t NetAbort();

// Candidate frames dropped by the scanner (bad structure or checksum) since the library opened.
int NetDroppedFrames();
// Frames NetRecv refused as longer than the caller's buffer since the library opened.
int NetRefusedFrames();
// The library is open on a link.
bool NetIsOpen();

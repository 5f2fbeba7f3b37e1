#include "execution/nodenet.h"

#include "execution/boxframe.h"
#include "execution/serialportlink.h"

#include <QDebug>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

constexpr int kReadBufferSize = 512;
constexpr int kQueueSize = 1024;
constexpr uint8_t kPhaseNetworked = 3;
constexpr int kMaxShortBody = 3;
constexpr int kMaxLongBody = 50;

enum class ComboState { Idle, Running, Finished };

// Library state, one per process. `lock` guards everything below it; the link's receiver runs
// on the link's thread and takes it too.
struct Library {
    std::recursive_mutex lock;
    NodeLinkFactory factory;
    std::unique_ptr<NodeLink> link;
    uint8_t openFlag = 0;
    uint8_t phase = 0;
    std::vector<uint8_t> readBuffer;
    std::deque<std::vector<uint8_t>> queue;
    int queueBytes = 0;
    int dropped = 0;
    int refused = 0;
    std::vector<NodeStat> nodes{NodeStat{0, 0x43000000, 0}};
    ComboState combo = ComboState::Idle;
    uint8_t comboResult = 10;
    int comboExpected = 0;
    uint8_t status = 1;
};

Library& Lib() {
    static Library lib;
    return lib;
}

void Enqueue(Library& lib, const uint8_t* p, int n) {
    if (lib.queueBytes + n > kQueueSize) {
        qDebug() << "inbound queue full: frame dropped";
        return;
    }
    lib.queue.emplace_back(p, p + n);
    lib.queueBytes += n;
}

// Moves every whole, checked frame of the read buffer to the queue (data-box frames) or drops it
// (frames of the radio module). A candidate that fails its check is skipped from its start byte
// on; a candidate still arriving stops the scan until more bytes come.
void Scan(Library& lib) {
    std::vector<uint8_t>& buf = lib.readBuffer;
    size_t i = 0;
    size_t consumedTo = 0; // bytes before this index are gone
    while (i < buf.size()) {
        const uint8_t b = buf[i];
        if (b != boxframe::kShortStart && b != boxframe::kLongStart) {
            ++i;
            continue;
        }
        int len = 0;
        const boxframe::FrameCheck check = boxframe::CheckFrame(buf.data() + i, int(buf.size() - i), len);
        if (check == boxframe::FrameCheck::Incomplete)
            break;
        if (check == boxframe::FrameCheck::Bad) {
            if (i + 5 < buf.size() || b == boxframe::kLongStart) {
                ++lib.dropped;
                qDebug() << "NOT EQUAL! frame candidate dropped at" << int(i);
            }
            ++i;
            continue;
        }
        const uint8_t function = b == boxframe::kShortStart ? buf[i + 1] : buf[i + 4];
        if (function < 0x80)
            Enqueue(lib, buf.data() + i, len);
        // Module frames (status 0x90/0x91, acknowledgement 0x8E and others) are not the program's.
        i += size_t(len);
        consumedTo = i;
    }
    // Bytes that precede a taken frame can no longer start one: they go with it.
    if (consumedTo > 0)
        buf.erase(buf.begin(), buf.begin() + long(consumedTo));
}

void Append(Library& lib, const uint8_t* p, int n) {
    lib.readBuffer.insert(lib.readBuffer.end(), p, p + n);
    if (int(lib.readBuffer.size()) > kReadBufferSize - 1) {
        qDebug() << "read buffer overflow: discarded";
        lib.readBuffer.clear();
    }
}

std::unique_ptr<NodeLink> DefaultLink(const QString& port) {
    platform::SerialSettings settings;
    settings.nBaud = 4800;
    settings.nDataBits = 8;
    settings.cParity = 'N';
    settings.nStopBits = 1;
    return std::make_unique<CSerialPort>(port, settings);
}

bool IsOpen(const Library& lib) {
    return lib.openFlag == 1 && lib.link;
}

} // namespace

void SetNodeLinkFactory(NodeLinkFactory factory) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    lib.factory = std::move(factory);
}

uint8_t NetOpen(const QString& port, int baud, int parity, int dataBits, int stopBits) {
    (void)baud, (void)parity, (void)dataBits, (void)stopBits; // the line is 4800 8N1
    NetClose(0);
    Library& lib = Lib();
    std::unique_ptr<NodeLink> link;
    {
        std::lock_guard<std::recursive_mutex> guard(lib.lock);
        lib.status = 1;
        lib.nodes[0] = NodeStat{0, 0x43000000, 0};
        lib.readBuffer.clear();
        lib.queue.clear();
        lib.queueBytes = 0;
        lib.dropped = 0;
        lib.refused = 0;
        lib.combo = ComboState::Idle;
        lib.comboResult = 10;
        lib.phase = kPhaseNetworked;
        lib.openFlag = 2;
        link = lib.factory ? lib.factory(port) : DefaultLink(port);
    }
    // The open itself runs outside the library lock: the link's thread may already deliver.
    if (!link || !link->Open()) {
        qDebug() << "uart error with port" << port;
        std::lock_guard<std::recursive_mutex> guard(lib.lock);
        lib.openFlag = 0;
        return 0; // the result says nothing about the port: every operation then reports 8
    }
    link->SetReceiver([](const uint8_t* p, int n) {
        Library& l = Lib();
        std::lock_guard<std::recursive_mutex> guard(l.lock);
        Append(l, p, n);
        Scan(l);
    });
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    lib.link = std::move(link);
    lib.openFlag = 1;
    qDebug() << "Master Thread started";
    return 0;
}

uint8_t NetClose(int /*code*/) {
    Library& lib = Lib();
    std::unique_ptr<NodeLink> link;
    {
        std::lock_guard<std::recursive_mutex> guard(lib.lock);
        link = std::move(lib.link);
        lib.phase = 0;
        lib.openFlag = 0;
        lib.combo = ComboState::Idle;
    }
    if (link) {
        link->SetReceiver(nullptr);
        link->Close(); // joins the link's thread, which may wait for the library lock
        qDebug() << "the master thread ended !";
    }
    return 0;
}

uint8_t NetSend(const uint8_t* body, int length, int longFlag) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    if (!IsOpen(lib))
        return 8;
    if (lib.phase != kPhaseNetworked)
        return 12;
    if (length < 0 || (longFlag == 0 && length > kMaxShortBody) || (longFlag != 0 && length > kMaxLongBody))
        return 2;
    uint8_t frame[kMaxLongBody + 6];
    int n = 0;
    if (longFlag) {
        frame[0] = boxframe::kLongStart;
        frame[1] = uint8_t(length);
        frame[2] = uint8_t(length);
        frame[3] = boxframe::kLongStart;
        std::memcpy(frame + 4, body, size_t(length));
        frame[length + 4] = CalcCheckSum(frame + 1, length + 3);
        frame[length + 5] = boxframe::kEnd;
        n = length + 6;
    } else {
        frame[0] = boxframe::kShortStart;
        std::memset(frame + 1, 0, 3);
        std::memcpy(frame + 1, body, size_t(length));
        frame[4] = CalcCheckSum(frame + 1, 3);
        frame[5] = boxframe::kEnd;
        n = 6;
    }
    // Bytes from before a command are never its reply.
    lib.readBuffer.clear();
    lib.link->Purge();
    const int result = lib.link->Write(frame, n);
    lib.status = result == 0 ? 3 : uint8_t(result);
    return uint8_t(result);
}

uint8_t NetRecv(uint8_t* buffer, int& count) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    if (!IsOpen(lib))
        return 8;
    if (lib.phase != kPhaseNetworked)
        return 12;
    if (count == -1) {
        lib.queue.clear();
        lib.queueBytes = 0;
        return 0;
    }
    std::vector<uint8_t> arrived;
    lib.link->Poll(arrived);
    if (!arrived.empty()) {
        Append(lib, arrived.data(), int(arrived.size()));
        Scan(lib);
    }
    // The count on entry is the room in `buffer`: a longer frame is refused, never copied.
    const int capacity = count;
    while (!lib.queue.empty()) {
        std::vector<uint8_t> frame = std::move(lib.queue.front());
        lib.queue.pop_front();
        lib.queueBytes -= int(frame.size());
        if (int(frame.size()) > capacity) {
            ++lib.refused;
            qDebug() << "frame of" << frame.size() << "bytes refused: the buffer holds" << capacity;
            continue;
        }
        std::memcpy(buffer, frame.data(), frame.size());
        count = int(frame.size());
        return 0;
    }
    count = 0;
    return 1;
}

uint8_t NetGetNodeTable(int& count, NodeStat* nodes) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    count = int(lib.nodes.size());
    for (size_t i = 0; i < lib.nodes.size(); ++i)
        nodes[i] = lib.nodes[i];
    return 0;
}

uint8_t NetAddNode(int addr) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    if (addr == 0)
        lib.nodes.resize(1);
    return 0;
}

// Combo networking needs the phases of networking through the radio module; in direct mode the
// library is networked already, so the combo finishes at once with 12 and the list stays.
uint8_t NetCombo(int expected, int /*timeLimitMs*/, int& count, NodeStat* /*nodes*/) {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    if (!IsOpen(lib))
        return 8;
    if (expected == 0) {
        count = 0;
        return 0;
    }
    switch (lib.combo) {
    case ComboState::Idle:
        lib.comboExpected = expected;
        count = 0;
        lib.combo = ComboState::Running;
        lib.comboResult = lib.phase == 1 || lib.phase == 2 ? 10 : 12;
        lib.combo = ComboState::Finished;
        return 1;
    case ComboState::Finished:
        lib.combo = ComboState::Idle;
        return lib.comboResult;
    default:
        qDebug() << "Error in combo state!";
        return 2;
    }
}

uint8_t NetAbort() {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    lib.status = 13;
    qDebug() << "press";
    return 13;
}

int NetDroppedFrames() {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    return lib.dropped;
}

int NetRefusedFrames() {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    return lib.refused;
}

bool NetIsOpen() {
    Library& lib = Lib();
    std::lock_guard<std::recursive_mutex> guard(lib.lock);
    return IsOpen(lib);
}

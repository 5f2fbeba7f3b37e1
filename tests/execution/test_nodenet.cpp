// The node-network library: result codes, the checked frame scanner and the serial port.
#include "boxfixture.h"
#include "execution/boxframe.h"
#include "execution/boxio.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using Bytes = std::vector<uint8_t>;

namespace {
// Takes the next queued frame. n goes in as the room offered and comes back as the frame's length.
// Any nonzero code gives an empty result, so callers can loop until empty, but cannot tell an
// empty queue from a closed library.
Bytes Take() {
    uint8_t buf[256];
    int n = 200;
    if (NetRecv(buf, n) != 0)
        return {};
    return Bytes(buf, buf + n);
}
} // namespace

TEST_F(BoxTest, LibraryResultCodes) {
    NetClose(1);
    uint8_t buf[256];
    int n = 200;
    EXPECT_EQ(NetRecv(buf, n), 8) << "after close";
    ASSERT_EQ(NetOpen("sim", 4800, 0, 8, 1), 0);
    const uint8_t four[4] = {0x4B, 5, 0, 0};
    EXPECT_EQ(NetSend(four, 4, 0), 2);
    EXPECT_TRUE(net->m_frames.empty()) << "a refused body never reaches the port";
    // A length of -1 asks for the queue to be emptied instead of read. Since n is also an output,
    // it is set again before each read.
    n = -1;
    EXPECT_EQ(NetRecv(buf, n), 0) << "emptying an empty queue";
    n = 200;
    EXPECT_EQ(NetRecv(buf, n), 1);
    EXPECT_EQ(n, 0);
    int count = -1;
    NodeStat nodes[4];
    EXPECT_EQ(NetCombo(0, 0, count, nodes), 0);
    EXPECT_EQ(count, 0);
    // The same call gives 1 the first time and 12 the second, so the order of these two lines
    // matters.
    EXPECT_EQ(NetCombo(101, 0, count, nodes), 1);
    EXPECT_EQ(NetCombo(101, 0, count, nodes), 12);
    ASSERT_EQ(NetGetNodeTable(count, nodes), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(nodes[0].m_nAddr, 0);
    EXPECT_EQ(nodes[0].m_nDeviceId, 0x43000000);

    // A port that cannot be opened leaves the library closed: 8 everywhere.
    SetNodeLinkFactory([](const QString&) {
        auto link = std::make_unique<boxsim::SimLink>(std::make_shared<boxsim::SimNetwork>());
        link->m_bFailOpen = true;
        return link;
    });
    // Opening returns 0 even though the link failed, so the result alone does not show that the
    // port is usable; NetIsOpen or a later code 8 does.
    EXPECT_EQ(NetOpen("none", 4800, 0, 8, 1), 0);
    n = 200;
    EXPECT_EQ(NetRecv(buf, n), 8);
    // Three bytes is a length accepted on an open port, so the 8 comes from the closed library and
    // not from the body.
    EXPECT_EQ(NetSend(four, 3, 0), 8);
}

TEST_F(BoxTest, ScannerQueuesOnlyCheckedDataBoxFrames) {
    auto s = UseScript();
    const Bytes ack = Hex("10 01 05 00 06 16");
    // The checksum adds the bytes from the second one up to the checksum itself, length bytes and
    // second 68 included. Here that gives 0x11C, of which 1C is kept; in the short frame 01 + 05 +
    // 00 = 06.
    const Bytes good = Hex("68 0F 0F 68 0B 05 00 0B 00 0F A1 FF FF FD 00 A0 28 08 00 1C 16");
    Bytes badSum = good;
    badSum[19] = 0x1D;
    // A long frame whose data hold a false short frame "10 01 05 00 06 16".
    const Bytes hidden = Hex("68 0A 0A 68 0B 05 00 01 10 01 05 00 06 16 BF 16");
    struct Case {
        const char* name;
        std::vector<Bytes> arriving;
        std::vector<Bytes> queued;
    } cases[] = {
        {"bad checksum", {badSum}, {}},
        {"garbage before a good frame", {Hex("A5 10 5A FF 16 68 01"), ack}, {ack}},
        {"garbage chunks, then a good frame", {Hex("10 33"), good}, {good}},
        {"false short frame inside a long one", {hidden}, {hidden}},
        {"module frames",
         {Hex("10 90 01 02 93 16"), Hex("10 91 01 02 94 16"), Hex("10 8E 05 00 93 16"), ack},
         {ack}},
        {"two frames back to back", {good, ack}, {good, ack}},
        {"long frame of the module", {Hex("68 04 04 68 8B 05 00 00 00 16"), ack}, {ack}},
    };
    for (const Case& c : cases) {
        std::vector<ScriptState::Answer> answers;
        for (const Bytes& b : c.arriving)
            answers.push_back({10, b});
        // One script entry answers one write, so each case needs a send to set its chunks
        // arriving. They are due after 10 ms, and the clock is moved 20.
        s->script.push_back(answers);
        const uint8_t body[3] = {0x4B, 5, 0};
        ASSERT_EQ(NetSend(body, 3, 0), 0);
        clock->Advance(20);
        std::vector<Bytes> got;
        // Reads until nothing is left, so a surplus frame fails its own case and does not leak
        // into the next.
        for (Bytes f = Take(); !f.empty(); f = Take())
            got.push_back(f);
        EXPECT_EQ(got, c.queued) << c.name;
    }
    EXPECT_GE(NetDroppedFrames(), 1);
}

TEST_F(BoxTest, TruncatedFrameIsGoneAfterTheNextWrite) {
    auto s = UseScript();
    const Bytes good = Hex("68 0F 0F 68 0B 05 00 0B 00 0F A1 FF FF FD 00 A0 28 08 00 1C 16");
    // Only 12 of the 21 bytes arrive. If they were kept, the scanner would still want 9 more and
    // would swallow the 6-byte reply to the next write.
    s->script.push_back({{10, Bytes(good.begin(), good.begin() + 12)}});
    s->script.push_back({{10, Hex("10 01 05 00 06 16")}});
    const uint8_t body[3] = {0x4B, 5, 0};
    ASSERT_EQ(NetSend(body, 3, 0), 0);
    clock->Advance(20);
    EXPECT_TRUE(Take().empty());
    ASSERT_EQ(NetSend(body, 3, 0), 0);
    clock->Advance(20);
    EXPECT_EQ(Take(), Hex("10 01 05 00 06 16"))
        << "the rest of the old frame must not glue onto the new reply";
}

TEST_F(BoxTest, SendToATerminalWhoseOtherEndIsClosedFailsAndFreesTheLock) {
    NetClose(1);
    SetNodeLinkFactory(nullptr); // the real serial port
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString path = QString::fromLocal8Bit(ptsname(master));
    ASSERT_EQ(NetOpen(path, 4800, 0, 8, 1), 0);
    ASSERT_TRUE(NetIsOpen());
    // Closing the master end leaves the opened terminal without a partner, so the send below meets
    // a real port error.
    close(master);
    QElapsedTimer timer;
    timer.start();
    uint8_t frame[6];
    int len = 0;
    Pack(5, frame, len, 9);
    int result = 0;
    {
        boxio::NodeIOLock lock;
        result = IOSend(frame, len, 0);
    }
    EXPECT_TRUE(result == 4 || result == 11) << result;
    EXPECT_LT(timer.elapsed(), 2500);
    // The mutex is recursive, so this thread could take it again even if the send had left it
    // locked. A try from another thread is what shows it free.
    std::thread other([] {
        EXPECT_TRUE(g_csNodeIO->try_lock());
        g_csNodeIO->unlock();
    });
    other.join();
}

TEST_F(BoxTest, FrameLongerThanTheReceiveBufferIsRefusedAndNothingWrittenPastIt) {
    auto s = UseScript();
    const Bytes ack = Hex("10 01 05 00 06 16");
    // Whole long frames with a right checksum and a data-box function byte: L from 194 (200 bytes,
    // fits exactly) to 255 (261 bytes).
    const struct {
        int L;
        bool fits;
    } cases[] = {{194, true}, {195, false}, {200, false}, {255, false}};
    int refused = 0;
    for (const auto& c : cases) {
        // L counts the function and address bytes plus the data, hence L - 2 data bytes. The two
        // 68s, the two lengths, the checksum and the 16 add six: L 194 makes 200 bytes and 195
        // makes 201.
        const Bytes big = boxsim::LongFrame(0x0B, 5, Bytes(size_t(c.L - 2), 0x5A));
        ASSERT_EQ(int(big.size()), c.L + 6);
        // The acknowledgement follows each long frame, so after a refusal the read must return it,
        // which shows that the scanner recovered.
        s->script.push_back({{10, big}, {20, ack}});
        const uint8_t body[3] = {0x4B, 5, 0};
        ASSERT_EQ(NetSend(body, 3, 0), 0);
        clock->Advance(30);
        uint8_t guarded[300];
        // The 100 bytes past kMaxFrame hold a known pattern. The longest frame, 261 bytes, would
        // overrun by 61 and still land inside the guard.
        std::fill(std::begin(guarded), std::end(guarded), 0xEE);
        int n = boxframe::kMaxFrame;
        ASSERT_EQ(NetRecv(guarded, n), 0) << c.L;
        EXPECT_TRUE(std::all_of(guarded + boxframe::kMaxFrame, std::end(guarded), [](uint8_t b) { return b == 0xEE; }))
            << "L " << c.L << ": written past the buffer";
        EXPECT_EQ(Bytes(guarded, guarded + n), c.fits ? big : ack) << c.L;
        refused += c.fits ? 0 : 1;
        EXPECT_EQ(NetRefusedFrames(), refused) << c.L;
        // When the long frame fits, the acknowledgement is still queued. Emptying the queue keeps
        // it out of the next case.
        n = -1;
        NetRecv(guarded, n);
    }
}

TEST_F(BoxTest, TransactionReadsPastAnOverlongFrameOfTheBox) {
    Box().SetFault(boxsim::kLongFrame, true);
    Box().m_gauges[0].present = true;
    uint8_t present[16];
    float raw[16], pressure = 0;
    // One reading takes two exchanges, and the overlong frame comes ahead of the real answer in
    // both. The call still succeeds because refused frames are passed over while it waits.
    EXPECT_EQ(doc.ReadSensors(present, raw, pressure, 1), 0);
    EXPECT_EQ(present[0], 1);
    EXPECT_GE(NetRefusedFrames(), 2) << "one before the acknowledgement, one before the readings";
}

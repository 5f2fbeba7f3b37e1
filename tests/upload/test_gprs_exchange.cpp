// The packet exchange with the supervision server through the modem port: chunks, pauses,
// attempts and replies, on the program clock.
#include "document/qel_vzivdoc.h"
#include "gprs_fixture.h"
#include "upload/gprspacket.h"

#include <QProcess>
#include <vector>

namespace {

// Adds a document with enough filled in to pack real packets. The base SetUp comes first, as it
// puts the simulated modem, server and clock in place.
struct Exchange : GprsLinkFixture {
    CQEL_VZIVDoc doc;
    void SetUp() override {
        GprsLinkFixture::SetUp();
        doc.m_InitSetDlg.m_strDeviceId = "0000ABCD";
        doc.m_InitSetDlg.m_strProjectName = "Test";
        doc.m_InitSetDlg.m_strPileNo = "1-1";
        doc.m_GPRSRegister.m_strSiteAddress = "site";
        doc.m_GPRSRegister.m_strPersonnel = "p";
    }
    // The buffer has exactly the packet's size, and the packer's return value must equal it; -1
    // would mean the packet could not be built.
    std::vector<uint8_t> End() {
        std::vector<uint8_t> b(gprs::kEndSize);
        EXPECT_EQ(doc.PackGprsEnd(1, b.data(), "user1", "001", "EQ-01"), gprs::kEndSize);
        return b;
    }
    std::vector<uint8_t> Start() {
        std::vector<uint8_t> b(gprs::kStartSize);
        EXPECT_EQ(doc.PackGprsStart(b.data(), "user1", "001", "EQ-01"), gprs::kStartSize);
        return b;
    }
    // Returns the status of the exchange: 13 for accepted, another positive code for a refusal, -1
    // when no complete reply came.
    int Send(const std::vector<uint8_t>& p, bool reply = true) {
        return theApp.SendGprsPacket(p.data(), int(p.size()), reply);
    }
    // Keeps the byte count of each write and drops its time, so that the chunk pattern can be
    // compared as a plain list.
    std::vector<int> WriteSizes() const {
        std::vector<int> sizes;
        for (auto& w : modem->Writes())
            sizes.push_back(w.second);
        return sizes;
    }
};

// The 1516-byte start packet goes out as 1024 + 492 bytes. A pause of 100 ms follows each chunk,
// the last one included: 100 ms for the one-chunk end packet, 200 ms for the start packet.
TEST_F(Exchange, PacketsGoInChunksOf1024WithPauses) {
    const qint64 t0 = Now();
    EXPECT_EQ(Send(End(), false), 13);
    EXPECT_EQ(Now() - t0, 100);
    const qint64 t1 = Now();
    EXPECT_EQ(Send(Start(), false), 13);
    EXPECT_EQ(Now() - t1, 200);
    auto writes = modem->Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].second, 114);
    EXPECT_EQ(writes[1].second, 1024);
    EXPECT_EQ(writes[2].second, 492);
    EXPECT_EQ(writes[2].first - writes[1].first, 100);
    EXPECT_EQ(modem->Written().size(), 114u + 1516u);
}

// With a dead modem the status is still 13, so here it says only that the packet was written, not
// that the server has it.
TEST_F(Exchange, NoReplyWantedReturnsAcceptedAtOnceWhateverTheModemDoes) {
    modem->m_bDead = true;
    const qint64 t0 = Now();
    EXPECT_EQ(Send(End(), false), 13);
    EXPECT_EQ(Now() - t0, 100);
    EXPECT_EQ(modem->Writes().size(), 1u);
}

TEST_F(Exchange, AcceptedReplyEndsAfterOneWrite) {
    EXPECT_EQ(Send(End()), 13);
    EXPECT_EQ(modem->Writes().size(), 1u);
    EXPECT_EQ(server->Test("EQ-01", "1-1").nEnds, 1);
}

// The chunk pauses of three attempts take 3 x 100 ms for the end packet and 3 x 200 ms for the
// start packet. That leaves the same 27900 ms of waiting in 28200 and 28500.
TEST_F(Exchange, SilentServerGivesNoReplyAfterThreeAttempts) {
    server->SetFault(gprssim::Server::Fault::Silent);
    struct Case {
        bool start;
        qint64 ms;
        std::vector<int> writes;
    };
    const Case cases[] = {{false, 28200, {114, 114, 114}}, {true, 28500, {1024, 492, 1024, 492, 1024, 492}}};
    for (const Case& c : cases) {
        // A second SetUp replaces the server, modem and clock, so the list of writes starts empty
        // for each case. The fault has to be set again because it belonged to the server just
        // replaced.
        SetUp();
        server->SetFault(gprssim::Server::Fault::Silent);
        const auto packet = c.start ? Start() : End();
        const qint64 t0 = Now();
        EXPECT_EQ(Send(packet), -1);
        EXPECT_EQ(Now() - t0, c.ms);
        EXPECT_EQ(WriteSizes(), c.writes);
    }
}

// Status 7 rather than 9 shows that the result comes from the reply to the third write, not from
// those queued ahead of it.
TEST_F(Exchange, ReplyCompleteOnlyInTheThirdAttemptGivesItsStatus) {
    modem->m_nLostReplies = 2;
    server->QueueReply("E09", 2);
    server->QueueReply("E07");
    EXPECT_EQ(Send(End()), 7);
    EXPECT_EQ(modem->Writes().size(), 3u);
}

TEST_F(Exchange, ShortReplyCountsAsNoneAndThePacketIsWrittenAgain) {
    server->SetFault(gprssim::Server::Fault::ShortReply);
    EXPECT_EQ(Send(End()), -1);
    EXPECT_EQ(modem->Writes().size(), 3u);
    // The bytes of the incomplete replies must not stay in the input, where they would be taken
    // for the start of the next reply.
    EXPECT_EQ(link->Pending(), 0u);
}

TEST_F(Exchange, StaleReplyInTheInputIsDiscardedBeforeTheWrite) {
    // A provisional row is sent without waiting; this server answers it anyway.
    server->SetReplyToProvisional(true);
    doc.m_TestData.m_vData.resize(1);
    doc.m_TestData.m_vData[0].m_strTime = "08:00:00";
    std::vector<uint8_t> row(gprs::kReadingSize);
    ASSERT_EQ(doc.PackGprsReading(0, 2, row.data(), "user1", "001", "EQ-01"), gprs::kReadingSize);
    EXPECT_EQ(Send(row, false), 13);
    clock->Advance(3000); // its "SOK" is now in the input
    // The waiting reply would give 13, so the 9 proves that the answer belongs to the end packet.
    server->QueueReply("E09");
    EXPECT_EQ(Send(End()), 9);
    // 28 bytes are one whole reply: the old one went, and nothing of the new one.
    EXPECT_EQ(link->Discarded(), 28u);
}

// The row is written twice because the first reply comes too late. The server then holds one row
// and counts one repeat, so sending a row again does not duplicate the reading.
TEST_F(Exchange, LateReplyIsDiscardedAndTheRepeatIsKeptOnce) {
    modem->m_nLateReplies = 1;
    modem->m_nLateMs = 8000;
    doc.m_TestData.m_vData.resize(1);
    doc.m_TestData.m_vData[0].m_strTime = "08:00:00";
    std::vector<uint8_t> row(gprs::kReadingSize);
    ASSERT_EQ(doc.PackGprsReading(0, 1, row.data(), "user1", "001", "EQ-01"), gprs::kReadingSize);
    EXPECT_EQ(Send(row), 13);
    EXPECT_EQ(modem->Writes().size(), 2u);
    EXPECT_EQ(link->Discarded(), 28u);
    const auto test = server->Test("EQ-01", "1-1");
    EXPECT_EQ(test.rows.size(), 1u);
    EXPECT_EQ(test.nRowRepeats, 1);
}

// A failed write gives -1, but a read on a line error gives 0, the same as when nothing has
// arrived; only a closed port makes the read return -1. Writing zero bytes is not an error.
TEST_F(Exchange, LineErrorDiscardsThatDirection) {
    CGPRSComm& comm = *theApp.m_GprsComm;
    uint8_t b[29];
    modem->m_bLineError = true;
    EXPECT_EQ(comm.Write(b, 10), -1);
    EXPECT_EQ(comm.Write(b, 0), 0);
    modem->m_bLineError = true;
    EXPECT_EQ(comm.Read(b, 28), 0);
    comm.Close();
    EXPECT_EQ(comm.Read(b, 28), -1);
    EXPECT_EQ(comm.Write(b, 10), -1);
}

// Same exchange through a real terminal device opened by path instead of the in-process link.
TEST(GprsPort, ExchangeOverAPseudoTerminalModem) {
    auto clock = std::make_shared<platform::SimulatedClock>();
    platform::InstallClock(clock);
    auto server = std::make_shared<gprssim::Server>();
    server->AddDevice("EQ-01");
    server->AddUser("user1");
    auto modem = std::make_shared<gprssim::Modem>(server);
    modem->m_nReplyDelayMs = 0;
    gprssim::PtyModem pty(modem);
    ASSERT_TRUE(pty.Start());
    theApp.m_GprsComm = std::make_shared<CGPRSComm>();
    ASSERT_TRUE(theApp.m_GprsComm->Open(QString::fromStdString(pty.SlavePath())));
    CGPRSComm second;
    EXPECT_FALSE(second.Open(QString::fromStdString(pty.SlavePath()))); // exclusive
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_strDeviceId = "0000ABCD";
    doc.m_InitSetDlg.m_strPileNo = "1-1";
    std::vector<uint8_t> b(gprs::kEndSize);
    ASSERT_EQ(doc.PackGprsEnd(0, b.data(), "user1", "III", "EQ-01"), 114);
    EXPECT_EQ(theApp.SendGprsPacket(b.data(), 114, true), 13);
    EXPECT_EQ(server->Test("EQ-01", "1-1").nRegistrations, 1);
    // The bytes must arrive unchanged: a terminal that translated line ends or control characters
    // would spoil the binary packet.
    EXPECT_EQ(modem->Written(), b);
    // Unplugged: nothing comes back.
    pty.Unplug();
    EXPECT_EQ(theApp.SendGprsPacket(b.data(), 114, true), -1);
    // theApp and the installed clock outlive the test, so the port and the simulated time are
    // taken away again.
    theApp.m_GprsComm.reset();
    platform::InstallClock(nullptr);
}

} // namespace

namespace {

// The two programs of the simulation over 127.0.0.1: the program's port on the modem's
// terminal, the modem passing the bytes to the server and its reply back.
TEST(GprsSimulationPrograms, RegistrationThroughModemAndServerOverLoopback) {
    // Start order matters: the server must report its address before the modem can be given it,
    // and the modem must report its terminal before the port can open it.
    const QString bin = QStringLiteral(QEL_BINARY_DIR "/tools/gprssim/");
    QProcess server, modem;
    // Port 0 lets the system pick a free port; the real one is the last word of the line the
    // server prints.
    server.start(bin + "qel_gprs_server", {"--port", "0", "--device", "EQ-01", "--user", "user1"});
    ASSERT_TRUE(server.waitForReadyRead(30000));
    const QString listening = QString::fromUtf8(server.readLine()).trimmed();
    const QString address = listening.section(' ', -1);
    ASSERT_TRUE(address.startsWith("127.0.0.1:")) << listening.toStdString();
    modem.start(bin + "qel_gprs_modem", {"--server", address});
    ASSERT_TRUE(modem.waitForReadyRead(30000));
    const QString tty = QString::fromUtf8(modem.readLine()).trimmed();

    platform::InstallClock(std::make_shared<platform::SimulatedClock>());
    theApp.m_GprsComm = std::make_shared<CGPRSComm>();
    ASSERT_TRUE(theApp.m_GprsComm->Open(tty));
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_strDeviceId = "0000ABCD";
    doc.m_InitSetDlg.m_strPileNo = "1-1";
    std::vector<uint8_t> b(gprs::kEndSize);
    ASSERT_EQ(doc.PackGprsEnd(0, b.data(), "user1", "III", "EQ-01"), 114);
    EXPECT_EQ(theApp.SendGprsPacket(b.data(), 114, true), 13);
    // The server was started with only "user1", so this name is refused with status 4, which also
    // shows that the server's own answer travels back.
    ASSERT_EQ(doc.PackGprsEnd(0, b.data(), "nobody", "III", "EQ-01"), 114);
    EXPECT_EQ(theApp.SendGprsPacket(b.data(), 114, true), 4);
    theApp.m_GprsComm.reset();
    platform::InstallClock(nullptr);
    modem.kill();
    server.kill();
    // Waiting lets both processes end before their QProcess objects are destroyed.
    modem.waitForFinished(2000);
    server.waitForFinished(2000);
}

} // namespace

// Data-box transactions of a document against the simulated box, on the simulated clock.
#include "boxfixture.h"
#include "execution/boxframe.h"
#include "execution/boxio.h"
#include "scripted.h"

#include <cstring>
#include <functional>

using Bytes = std::vector<uint8_t>;

namespace {
// The length byte 0F counts the 15 bytes from 0B up to the checksum. The checksum is the low byte
// of the sum that starts at the first length byte: 1308 is 0x51C, so 1C.
const Bytes kReadings = Hex("68 0F 0F 68 0B 05 00 0B 00 0F A1 FF FF FD 00 A0 28 08 00 1C 16");
// In this short frame the checksum covers just the three bytes between 10 and itself: 01 + 05 + 00
// = 06.
const Bytes kAck5 = Hex("10 01 05 00 06 16");
} // namespace

TEST_F(BoxTest, ReadSensorsOfAGoodBoxGivesItsReadings) {
    // With a coefficient of 1 and a zero of 456, the pressure is the plain distance of the box's
    // raw value from 456, so the unloaded box must give exactly 0.
    doc.m_nPressureZero = 456;
    doc.m_nPressureFull = 3716;
    doc.m_fPressureCoef = 1.0f;
    Box().m_gauges[2].present = false;
    uint8_t present[16];
    float raw[16], pressure = -1;
    ASSERT_EQ(doc.ReadSensors(present, raw, pressure, 1), 0);
    // The twelve entries not listed are zero, so channels 4 to 15 are expected to be reported
    // absent, like the gauge removed above.
    const uint8_t expected[16] = {1, 1, 0, 1};
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(present[c], expected[c]) << c;
    EXPECT_NEAR(raw[0], 30.0f, 0.002f);
    EXPECT_EQ(pressure, 0.0f);
    // 300 to the acknowledgement, 500, then the reply due 1500 after the command: 1700.
    EXPECT_EQ(Elapsed(), 300 + 500 + 900);
    EXPECT_EQ(net->m_frames.back(), Hex("10 4B 05 00 50 16"));
}

// One failed ReadSensors costs three attempts, each with 300 + 2700 ms without an acknowledgement
// and a 2000 ms pause, which also follows the last attempt. The alarm depends on failed calls, not
// attempts: m_nReadFailCount goes 1, 2, and the third failure posts the alarm and puts it back to
// 0.
TEST_F(BoxTest, SilentBoxFailsReadSensorsAndTheThirdFailureInARowRaisesTheNodeAlarm) {
    Box().SetFault(boxsim::kSilence, true);
    uint8_t present[16];
    float raw[16], pressure;
    for (int round = 1; round <= 3; ++round) {
        const qint64 start = Elapsed();
        EXPECT_EQ(doc.ReadSensors(present, raw, pressure, 1), -1);
        EXPECT_EQ(Elapsed() - start, 3 * (300 + 2700 + 2000)) << round;
        // Posted() hands over what was posted and empties the list, so each round sees just its
        // own alarms. The check after the loop relies on this too.
        const auto posted = Posted();
        if (round < 3) {
            EXPECT_TRUE(posted.empty()) << round;
            EXPECT_EQ(doc.m_nReadFailCount, round);
        } else {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_TRUE(posted[0].alarm);
            EXPECT_EQ(posted[0].kind, 3);
            EXPECT_EQ(doc.m_nReadFailCount, 0);
        }
    }
    // A lamp still blinking takes no second alarm.
    theApp.m_bAlarmBusy[3] = 1;
    doc.PostAlarm(3);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(BoxTest, BadDataReplyTakesTheReceiveFailurePathAndTheNextAttemptIsUsed) {
    auto s = UseScript();
    Bytes bad = kReadings;
    // Index 19 is the checksum, 1C in the good frame. One more makes the frame fail on its sum
    // alone, with its length and data intact.
    bad[19] = 0x1D;
    // Each script entry answers one command, with times counted from that command. The reply at
    // 700 is already there when the 300 + 500 ms have passed, so a good attempt takes 800 ms.
    s->script.push_back({{150, kAck5}, {700, bad}});
    s->script.push_back({{150, kAck5}, {700, kReadings}});
    doc.m_nPressureZero = 456;
    doc.m_nPressureFull = 3716;
    doc.m_fPressureCoef = 70.0f * 1000.0f / (3260.0f * 20.0f);
    uint8_t present[16];
    float raw[16], pressure = 0;
    ASSERT_EQ(doc.ReadSensors(present, raw, pressure, 1), 0);
    // The failed attempt adds 2700 ms and a 5000 ms pause to its 800, where a missing
    // acknowledgement is followed by a pause of 2000.
    EXPECT_EQ(Elapsed(), (300 + 500 + 2700 + 5000) + (300 + 500));
    // The last two data bytes, 08 00, are 2048, and 2048 - 456 = 1592. The expected value is 1592
    // * 1.074, so the coefficient counts as rounded to three decimals; the unrounded 1.07362 would
    // give about 1709.20, outside the tolerance.
    EXPECT_NEAR(pressure, 1709.81f, 0.01);
    EXPECT_EQ(s->written.size(), 2u);
}

namespace {
// A long frame of box 05 with valid length bytes and checksum.
Bytes LongFrame5(uint8_t function, const Bytes& data) {
    // The two extra bytes are the function and the address. The length has to fit one byte, so
    // data may hold at most 253 bytes.
    const uint8_t L = uint8_t(data.size() + 2);
    Bytes f = {0x68, L, L, 0x68, function, 0x05};
    f.insert(f.end(), data.begin(), data.end());
    unsigned sum = 0;
    // The sum skips the first 68 but takes in both length bytes and the second 68. For function 09
    // with data 08 00 it is 04 + 04 + 68 + 09 + 05 + 08 + 00 = 86 in hex.
    for (std::size_t i = 1; i < f.size(); ++i)
        sum += f[i];
    f.push_back(uint8_t(sum));
    f.push_back(0x16);
    return f;
}
} // namespace

// A reply whose checksum holds but which ends before the fields it must carry is a failed
// receive: the next attempt is made, and after the last one the transaction fails with nothing
// taken from the short frames.
TEST_F(BoxTest, AShortReplyIsAFailedReceiveNeverAValue) {
    doc.m_nPressureZero = 456;
    doc.m_nPressureFull = 3716;
    doc.m_fPressureCoef = 70.0f * 1000.0f / (3260.0f * 20.0f);
    uint8_t present[16] = {}, flags[17] = {};
    float raw[16] = {}, value = -1.0f;
    int full = -1, zero = -1;
    // The lambdas capture the locals above by reference, so the resets in the loop reach them and
    // every case writes into the same variables. A failed readings call counts towards three in a
    // row and posts nothing by itself, while the other transactions post their alarm on the first
    // failure.
    struct Case {
        const char* name;
        Bytes shortReply, goodReply;
        std::function<int()> run;
        std::function<void()> checkGood;
        std::function<bool()> untouched;
        std::size_t alarms; // after three short replies
    } cases[] = {
        {"readings", Hex("68 04 04 68 0B 05 00 0F 8F 16"), kReadings,
         [&] { return doc.ReadSensors(present, raw, value, 1); },
         [&] {
             EXPECT_NEAR(value, 1709.81f, 0.01);
             EXPECT_NEAR(raw[0], 4.96124f, 1e-4);
         },
         [&] { return value == -1.0f; }, 0},
        {"pressure", LongFrame5(0x09, Hex("08")), LongFrame5(0x09, Hex("08 00")),
         [&] { return doc.ReadPressure(value); },
         [&] { EXPECT_NEAR(value, (2048 - 456) * 1.074f, 0.01); }, [&] { return value == -1.0f; }, 1},
        {"pressure range", LongFrame5(0x0A, Hex("00 00 00 01 C8 0E")), LongFrame5(0x0A, Hex("00 00 00 01 C8 0E 84")),
         [&] { return doc.ReadPressureRange(full, zero, 1); },
         [&] {
             EXPECT_EQ(full, 3716);
             EXPECT_EQ(zero, 456);
         },
         [&] { return full == -1 && zero == -1; }, 1},
        {"status", LongFrame5(0x05, Hex("80 01")), LongFrame5(0x05, Hex("80 01 01")),
         [&] { return doc.DetectNode(flags); },
         [&] {
             EXPECT_EQ(flags[0], 1);
             EXPECT_EQ(flags[15], 1);
             EXPECT_EQ(flags[16], 1);
         },
         [&] { return flags[0] == 0xEE; }, 1},
    };
    for (const Case& c : cases) {
        auto s = UseScript();
        s->script.push_back({{150, kAck5}, {700, c.shortReply}});
        s->script.push_back({{150, kAck5}, {700, c.goodReply}});
        value = -1.0f;
        EXPECT_EQ(c.run(), 0) << c.name;
        EXPECT_EQ(s->written.size(), 2u) << c.name;
        c.checkGood();

        // A new script starts with an empty record of written commands, so the count below is 3
        // and not 5.
        s = UseScript();
        for (int i = 0; i < 3; ++i)
            s->script.push_back({{150, kAck5}, {700, c.shortReply}});
        // A real status gives 0 or 1, so 0xEE shows whether a flag was written at all.
        std::memset(flags, 0xEE, sizeof flags);
        value = -1.0f;
        full = zero = -1;
        // Discards whatever was posted so far, so that the count below belongs to the failing run
        // alone.
        Posted();
        EXPECT_EQ(c.run(), -1) << c.name;
        EXPECT_EQ(s->written.size(), 3u) << c.name;
        EXPECT_TRUE(c.untouched()) << c.name;
        EXPECT_EQ(Posted().size(), c.alarms) << c.name;
    }
}

TEST_F(BoxTest, OnlyTheBoxsOwnAcknowledgementCounts) {
    // An acknowledgement from node 06 (another box on the link) fails a reading attempt, a run
    // command (hold) and the sensor settings of box 05; box 05's own is taken.
    auto s = UseScript();
    const Bytes ack6 = Hex("10 01 06 00 07 16");
    for (int i = 0; i < 3; ++i)
        s->script.push_back({{150, ack6}});
    uint8_t present[16];
    float raw[16], pressure;
    EXPECT_EQ(doc.ReadSensors(present, raw, pressure, 0), -1);
    // The wrong acknowledgement ends the attempt as soon as it is read at 300 ms; the further 2700
    // ms spent on a silent box do not occur.
    EXPECT_EQ(Elapsed(), 3 * (300 + 2000));
    for (int i = 0; i < 3; ++i)
        s->script.push_back({{150, ack6}});
    EXPECT_EQ(doc.SendCommand(4, 1), -1);
    EXPECT_EQ(s->written.back(), Hex("10 46 05 02 4D 16"));
    for (int i = 0; i < 3; ++i)
        s->script.push_back({{150, ack6}});
    const uint8_t block[18] = {1, 1, 1, 1};
    EXPECT_EQ(doc.SendStartMSG(block, 0.07f), -1);
    s->script.push_back({{150, kAck5}});
    EXPECT_EQ(doc.SendCommand(4, 1), 0);
    s->script.push_back({{150, kAck5}});
    EXPECT_EQ(doc.SendStartMSG(block, 0.07f), 0);
}

// The second argument suppresses pump on, yet the call still reports success. A silent box costs 3
// * 7000 ms here, because the pause after a failed attempt is 1000 ms and the 3000 ms lead is
// repeated each time.
TEST_F(BoxTest, RunCommands) {
    // Pump on with shielding sends nothing.
    EXPECT_EQ(doc.SendCommand(3, 1), 0);
    EXPECT_TRUE(net->m_frames.empty());
    EXPECT_EQ(Elapsed(), 0);
    // Every attempt of pump on starts with 3000 ms.
    EXPECT_EQ(doc.SendCommand(3, 0), 0);
    EXPECT_EQ(Elapsed(), 3000 + 300);
    Box().SetFault(boxsim::kSilence, true);
    const qint64 start = Elapsed();
    EXPECT_EQ(doc.SendCommand(3, 0), -1);
    EXPECT_EQ(Elapsed() - start, 3 * (3000 + 300 + 2700 + 1000));
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].kind, 3);
    // One command from the successful call and three from the failed one; the shielded call adds
    // none.
    EXPECT_EQ(net->m_frames.size(), 4u);
}

// The steps build on each other: channel settings, then the target, then pump on, and after that
// time has to pass on the simulated clock before the load can arrive.
TEST_F(BoxTest, PumpLoadStatePressureAndSettingsOnTheSimulatedBox) {
    doc.m_nPressureZero = 456;
    doc.m_nPressureFull = 3716;
    doc.m_fPressureCoef = 1.0f;
    doc.m_nLoadTolerance = 20;
    doc.m_nSpeedJiazai = 50;
    uint8_t block[18] = {1, 1, 1, 1};
    block[16] = 1;
    ASSERT_EQ(doc.SendStartMSG(block, 1.0f), 0);
    // A set bit switches a channel off, so four channels in use leave the low four bits clear.
    EXPECT_EQ(Box().m_offMask, 0xFFF0);
    EXPECT_EQ(Box().m_mode, 0x12);
    ASSERT_EQ(doc.SendLoadMSG(200), 0);
    EXPECT_EQ(Box().m_target, 200);
    ASSERT_EQ(doc.SendCommand(3, 0), 0);
    int stopped = -1;
    ASSERT_EQ(doc.ReadLoadState(stopped), 0);
    EXPECT_EQ(stopped, 0) << "pumping";
    // Nothing moves the pump but the simulated clock; without this step the second ReadLoadState
    // would still find it running.
    clock->Advance(60000);
    ASSERT_EQ(doc.ReadLoadState(stopped), 0);
    EXPECT_EQ(stopped, 1) << "target reached";
    float load = 0;
    ASSERT_EQ(doc.ReadPressure(load), 0);
    // With the coefficient at 1, a load of 200 stands for a raw value of 656, that is 456 + 200.
    EXPECT_NEAR(load, 200.0f, 0.5f);
    EXPECT_GT(Box().Settlement(), 200.0 / 100.0 * 0.6);
    int full = 0, zero = 0;
    ASSERT_EQ(doc.ReadPressureRange(full, zero, 1), 0);
    EXPECT_EQ(full, 3716);
    EXPECT_EQ(zero, 456);
    uint8_t flags[17];
    ASSERT_EQ(doc.DetectNode(flags), 0);
    EXPECT_EQ(flags[3], 1);
    EXPECT_EQ(flags[4], 0);
}

// Garbage still leads to a successful read, while the other faults in the table make the whole
// transaction fail. A lost gauge is no failure either: the read succeeds and the channel is
// reported absent.
TEST_F(BoxTest, FaultsOfTheBoxAreNoAnswers) {
    struct Case {
        unsigned fault;
        int result;
    } cases[] = {
        {boxsim::kGarbage, 0},         {boxsim::kWrongChecksum, -1},  {boxsim::kAckWithoutData, -1},
        {boxsim::kDataWithoutAck, -1}, {boxsim::kForeignAddress, -1}, {boxsim::kTruncated, -1},
    };
    for (const Case& c : cases) {
        Box().SetFault(c.fault, true);
        uint8_t present[16];
        float raw[16], pressure;
        EXPECT_EQ(doc.ReadSensors(present, raw, pressure, 0), c.result) << c.fault;
        // Clearing the fault keeps the cases apart, so each result comes from a single fault.
        Box().SetFault(c.fault, false);
    }
    Box().SetFault(boxsim::kLostGauge, true);
    Box().m_lostGauge = 1;
    uint8_t present[16];
    float raw[16], pressure;
    ASSERT_EQ(doc.ReadSensors(present, raw, pressure, 0), 0);
    EXPECT_EQ(present[1], 0);
    EXPECT_EQ(present[0], 1);
}

// ParseHexText stores a value even for text that is not hex: G counts as 16, so G0 gives 16 * 16 +
// 0 = 256. Callers that need valid text have to ask IsHexText, which refuses G0, empty text and
// text of the wrong length.
TEST(ParseHexText, DigitsLettersAndOddLength) {
    ScriptedUi ui;
    ui.Box(IDOK);
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"1A", 26}, {"1a", 26}, {"G0", 256}, {"ABC", 2748}};
    for (const Case& c : cases) {
        int v = -1;
        ParseHexText(QString::fromLatin1(c.text), v);
        EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(ui.Texts(), QStringList{"cs cuowu "});
    EXPECT_TRUE(IsHexText("1a2B3c4D", 8));
    EXPECT_FALSE(IsHexText("G0", 2));
    EXPECT_FALSE(IsHexText("", 2));
    EXPECT_FALSE(IsHexText("123", 2));
}

// Starts from a document whose ID and address match the one node in the table, with all 16
// channels chosen in the dialog but gauges on channels 2 and 4 alone. Binding therefore has to
// switch 14 channels off.
class BindingTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        doc.m_InitSetDlg.m_strProjectName = "Test";
        doc.m_InitSetDlg.m_strDeviceId = "1A2B3C4D";
        doc.m_InitSetDlg.m_strDeviceIp = "05";
        theApp.m_NodeTable = {DocAddrInfo{0x05, 0x1A2B3C4D, 0, nullptr}};
        for (auto& g : Box().m_gauges)
            g.present = false;
        Box().m_gauges[2].present = true;
        Box().m_gauges[4].present = true;
        for (int c = 0; c < 16; ++c)
            doc.m_SensorSetDlg.m_bChannel[c] = 1;
    }
    void TearDown() override {
        // The table belongs to the global theApp and can point to this test's document after a
        // binding, so it must not carry over into the next test.
        theApp.m_NodeTable.clear();
        BoxTest::TearDown();
    }
};

// A binding takes three things from the box: the channels that have a gauge, their first readings
// as zeros, and the pressure range, which goes to both the document and the conversion dialog.
TEST_F(BindingTest, BoxChannelsBecomeTheTestsChannels) {
    ScriptedUi ui;
    ASSERT_EQ(doc.ConnectDataBox(), 1);
    for (int c = 0; c < 16; ++c) {
        const int on = c == 2 || c == 4;
        EXPECT_EQ(doc.m_bChannelOn[c], on) << c;
        EXPECT_EQ(doc.m_bChannelSelected[c], on) << c;
        EXPECT_EQ(doc.m_SensorSetDlg.m_bChannel[c], on) << c;
    }
    EXPECT_NEAR(doc.m_fGaugeZero[2], 30.0f, 0.002f);
    EXPECT_EQ(doc.m_nPressureZero, 456);
    EXPECT_EQ(doc.m_nPressureFull, 3716);
    EXPECT_EQ(doc.m_DataSetDlg.m_ConversionDlg.m_nADL, 456);
    EXPECT_EQ(doc.m_DataSetDlg.m_ConversionDlg.m_nADH, 3716);
    EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, &doc);
    EXPECT_TRUE(ui.Texts().isEmpty());
}

TEST_F(BindingTest, SilentBoxRefusesTheDocument) {
    ScriptedUi ui;
    ui.Box(IDOK);
    Box().SetFault(boxsim::kSilence, true);
    EXPECT_EQ(doc.ConnectDataBox(), 0);
    EXPECT_EQ(ui.Texts(),
              QStringList{"实验:Test,IP: 5与数据盒连接失败，无法创建新文档，若多次出现该现象请尝试重新组网"});
    // The node must stay free after a failed binding, or the table would point to a document that
    // was refused.
    EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, nullptr);
    EXPECT_TRUE(Posted().empty()) << "binding raises no alarm";
}

TEST_F(BindingTest, WrongDeviceIdWarnsAndBindsAndABadAddressIsRefused) {
    ScriptedUi ui;
    ui.Box(IDOK);
    // Differs from the node's ID in the last digit. A mismatch of the ID gives a message but does
    // not stop the binding, unlike a bad address.
    doc.m_InitSetDlg.m_strDeviceId = "1A2B3C4E";
    EXPECT_EQ(doc.ConnectDataBox(), 1);
    EXPECT_EQ(theApp.m_NodeTable[0].m_pDoc, &doc);
    ui.Box(IDOK);
    CQEL_VZIVDoc other;
    other.m_InitSetDlg.m_strDeviceId = "1A2B3C4D";
    // ParseHexText would turn this into 256, so the refusal has to come from checking the text
    // before any command goes out.
    other.m_InitSetDlg.m_strDeviceIp = "G0";
    const size_t framesBefore = net->m_frames.size();
    EXPECT_EQ(other.ConnectDataBox(), 0);
    EXPECT_EQ(net->m_frames.size(), framesBefore) << "nothing is sent for a refused address";
    EXPECT_EQ(ui.Texts(), (QStringList{"ID和IP信息不对", "ID和IP信息不对"}));
}

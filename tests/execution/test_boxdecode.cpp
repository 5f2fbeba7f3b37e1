// Decoding of data-box replies into displacements, pressures and counts.
#include "document/qel_vzivdoc.h"
#include "execution/boxdecode.h"

#include <QByteArray>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
std::vector<uint8_t> Hex(const char* text) {
    const QByteArray raw = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

// A document with the pressure channel of the worked example and the calibration
// F[j] = 900 + 20 j Hz, D[j] = j mm, K = 20 on every channel.
void PrepareDoc(CQEL_VZIVDoc& doc) {
    doc.m_nPressureZero = 456;
    doc.m_nPressureFull = 3716;
    doc.m_fPressureCoef = 70.0f * 1000.0f / (3260.0f * 20.0f);
    CSensorSet& set = doc.m_SensorSetDlg.m_SensorSet;
    for (int c = 0; c < 16; ++c)
        for (int j = 0; j < 21; ++j) {
            set.m_fFrequency[c][j] = 900.0f + 20.0f * float(j);
            set.m_fDisplacement[c][j] = float(j);
        }
    set.m_paraData1 = 20.0f;
}
} // namespace

TEST(BoxDecode, ReadingsReplyGivesPresentChannelsDisplacementsAndLoad) {
    CQEL_VZIVDoc doc;
    PrepareDoc(doc);
    const auto f = Hex("68 0F 0F 68 0B 05 00 0B 00 0F A1 FF FF FD 00 A0 28 08 00 1C 16");
    uint8_t present[16];
    float disp[16], load = 0;
    ASSERT_TRUE(UnpackReadings(f.data(), int(f.size()), present, disp, load, doc));
    const uint8_t expected[16] = {1, 1, 0, 1};
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(present[c], expected[c]) << c;
    EXPECT_NEAR(disp[0], 4.96124f, 1e-4);
    EXPECT_NEAR(disp[1], -0.00248f, 1e-6);
    EXPECT_EQ(disp[2], 0.0f);
    EXPECT_NEAR(disp[3], 3.75f, 1e-5);
    EXPECT_NEAR(load, 1709.81f, 0.01);

    // Shielding adds its value; the readings reply has no upper clamp, only the lower one.
    doc.m_DataSetDlg.m_nNoStress = 1;
    doc.m_DataSetDlg.m_fStressShield = 5.0f;
    auto low = f;
    low[17] = 0x00;
    low[18] = 0x10;
    ASSERT_TRUE(UnpackReadings(low.data(), int(low.size()), present, disp, load, doc));
    EXPECT_FLOAT_EQ(load, 5.0f);

    auto wrong = f;
    wrong[4] = 9;
    load = -1;
    EXPECT_FALSE(UnpackReadings(wrong.data(), int(wrong.size()), present, disp, load, doc));
    EXPECT_EQ(load, -1);
}

TEST(BoxDecode, VibratingWireValueZeroLeavesTheChannelWithoutReading) {
    CQEL_VZIVDoc doc;
    PrepareDoc(doc);
    // Channels 1 and 2 reported; channel 2 carries 0.
    const auto f = Hex("68 0C 0C 68 0B 05 00 03 00 00 01 00 00 00 01 C8 00 16");
    uint8_t present[16];
    float disp[16], load;
    ASSERT_TRUE(UnpackReadings(f.data(), int(f.size()), present, disp, load, doc));
    EXPECT_EQ(present[0], 1);
    EXPECT_EQ(present[1], 0);
    EXPECT_EQ(disp[1], 0.0f);
}

TEST(BoxDecode, DisplacementEncodings) {
    CQEL_VZIVDoc doc;
    PrepareDoc(doc);
    struct Case {
        int value;
        float mm;
    } digital[] = {{0x000001, 0.00124f}, {0xFFFFFF, 0.0f}, {0xFFFFFD, -0.00248f}, {0x800001, -10401.87f}};
    for (const Case& c : digital) {
        const uint8_t b[3] = {uint8_t(c.value >> 16), uint8_t(c.value >> 8), uint8_t(c.value)};
        EXPECT_NEAR(ConvertDisplacement(0, b, doc), c.mm, std::abs(c.mm) * 1e-5 + 1e-6)
            << std::hex << c.value;
    }
    CSensorSet& set = doc.m_SensorSetDlg.m_SensorSet;
    const uint8_t f1000[3] = {0x00, 0x9C, 0x40}; // 40000 -> 1000 Hz
    set.m_fFrequency[1][0] = 1100.0f;            // below the first point
    EXPECT_EQ(ConvertDisplacement(1, f1000, doc), set.m_fDisplacement[1][0]);
    for (int j = 0; j < 21; ++j)
        set.m_fFrequency[2][j] = 800.0f + 5.0f * float(j); // all below: last point
    EXPECT_EQ(ConvertDisplacement(2, f1000, doc), 20.0f);
    set.m_fFrequency[2][20] = 1000.0f; // equal to the last point
    EXPECT_EQ(ConvertDisplacement(2, f1000, doc), 20.0f);
    // 960 Hz equals F[3] of the default calibration, F[4] = 980: D[3].
    const uint8_t f960[3] = {0x00, 0xA2, 0xC2}; // 41666 -> 200000000 / 208330 = 960
    EXPECT_FLOAT_EQ(ConvertDisplacement(3, f960, doc), 3.0f);
}

TEST(BoxDecode, StatusRangePressureAndLoadState) {
    CQEL_VZIVDoc doc;
    PrepareDoc(doc);
    doc.m_bChannelSelected[0] = 1; // selected and off: restored
    doc.m_bChannelSelected[15] = 1;
    doc.m_bChannelOn[15] = 1; // already on: untouched
    const auto status = Hex("68 05 05 68 05 05 80 01 01 F7 16");
    uint8_t flags[17];
    ASSERT_TRUE(UnpackStatus(status.data(), 11, flags, &doc));
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(flags[c], c == 0 || c == 15 ? 1 : 0) << c;
    EXPECT_EQ(flags[16], 1);
    EXPECT_EQ(doc.m_bChannelOn[0], 1);
    EXPECT_EQ(doc.m_bChannelRestored[0], 1);
    EXPECT_EQ(doc.m_bChannelRestored[15], 0);
    EXPECT_FALSE(UnpackStatus(status.data(), 11, nullptr, &doc));

    const auto range = Hex("68 09 09 68 0A 05 00 00 00 01 C8 0E 84 E4 16");
    int full = 0, zero = 0;
    ASSERT_TRUE(UnpackPressureRange(range.data(), 15, full, zero));
    EXPECT_EQ(zero, 456);
    EXPECT_EQ(full, 3716);

    float value = 0;
    const auto under = Hex("68 04 04 68 09 05 00 00 00 16");
    ASSERT_TRUE(UnpackPressure(under.data(), 10, value, doc));
    EXPECT_EQ(value, 0.0f);
    const auto over = Hex("68 04 04 68 09 05 FF FF 00 16");
    ASSERT_TRUE(UnpackPressure(over.data(), 10, value, doc));
    EXPECT_NEAR(value, (3716 - 456) * 1.074f, 0.01);

    int flag = -1;
    const auto state = Hex("10 0F 05 02 16 16");
    EXPECT_TRUE(UnpackLoadState(state.data(), 6, flag));
    EXPECT_EQ(flag, 1);
}

namespace {
// A long frame of box 05 with its length bytes and checksum: 68 L L 68 F 05 data CS 16.
std::vector<uint8_t> LongFrame(uint8_t function, const std::vector<uint8_t>& data) {
    const uint8_t L = uint8_t(data.size() + 2);
    std::vector<uint8_t> f = {0x68, L, L, 0x68, function, 0x05};
    f.insert(f.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::size_t i = 1; i < f.size(); ++i)
        sum += f[i];
    f.push_back(uint8_t(sum));
    f.push_back(0x16);
    return f;
}

// The frame's bytes in a buffer of exactly their size: a decoder that reads past them reads
// outside the buffer (which the sanitizer build reports).
bool DecodeExactly(const std::vector<uint8_t>& frame, const std::function<bool(const uint8_t*, int)>& decode) {
    const std::unique_ptr<uint8_t[]> copy(new uint8_t[frame.size()]);
    std::memcpy(copy.get(), frame.data(), frame.size());
    return decode(copy.get(), int(frame.size()));
}
} // namespace

// A reply decodes only when the frame carries every field the decoder reads: a well-formed frame
// one byte short of the last field, or a frame whose length byte announces more than it holds,
// is no reply and leaves the outputs as they were.
TEST(BoxDecode, EveryReplyKindRefusesAFrameThatEndsBeforeItsFields) {
    CQEL_VZIVDoc doc;
    PrepareDoc(doc);
    uint8_t flags[17], present[16];
    float disp[16], value = -1.0f;
    int full = -1, zero = -1, valid = -1, flag = -1;
    double lon = -1.0, lat = -1.0;
    struct Kind {
        const char* name;
        uint8_t function;
        std::vector<uint8_t> data;
        std::function<bool(const uint8_t*, int)> decode;
        std::function<bool()> untouched;
    } kinds[] = {
        {"status", 0x05, Hex("80 01 01"), [&](const uint8_t* f, int n) { return UnpackStatus(f, n, flags, &doc); },
         [&] { return flags[0] == 0xEE && flags[16] == 0xEE; }},
        {"pressure", 0x09, Hex("0A 00"), [&](const uint8_t* f, int n) { return UnpackPressure(f, n, value, doc); },
         [&] { return value == -1.0f; }},
        {"readings", 0x0B, Hex("00 0B 00 0F A1 FF FF FD 00 A0 28 08 00"),
         [&](const uint8_t* f, int n) { return UnpackReadings(f, n, present, disp, value, doc); },
         [&] { return value == -1.0f && present[0] == 0xEE && disp[0] == -1.0f; }},
        {"pressure range", 0x0A, Hex("00 00 00 01 C8 0E 84"),
         [&](const uint8_t* f, int n) { return UnpackPressureRange(f, n, full, zero); },
         [&] { return full == -1 && zero == -1; }},
        {"gps", 0x0E, Hex("01 3F 80 00 00 3F 00 00 00"),
         [&](const uint8_t* f, int n) { return UnpackGps(f, n, lon, lat, valid); },
         [&] { return lon == -1.0 && lat == -1.0 && valid == -1; }},
    };
    auto reset = [&] {
        std::memset(flags, 0xEE, sizeof flags);
        std::memset(present, 0xEE, sizeof present);
        std::fill(std::begin(disp), std::end(disp), -1.0f);
        value = -1.0f;
        full = zero = valid = -1;
        lon = lat = -1.0;
    };
    for (const Kind& k : kinds) {
        const std::vector<uint8_t> exact = LongFrame(k.function, k.data);
        reset();
        EXPECT_TRUE(DecodeExactly(exact, k.decode)) << k.name;
        EXPECT_FALSE(k.untouched()) << k.name;

        // Well formed, checksum and all, but one data byte short.
        const std::vector<uint8_t> shortData(k.data.begin(), k.data.end() - 1);
        reset();
        EXPECT_FALSE(DecodeExactly(LongFrame(k.function, shortData), k.decode)) << k.name << " one byte short";
        EXPECT_TRUE(k.untouched()) << k.name << " one byte short";

        // The length bytes announce one byte more than the frame holds.
        std::vector<uint8_t> overAnnounced = exact;
        ++overAnnounced[1];
        ++overAnnounced[2];
        reset();
        EXPECT_FALSE(DecodeExactly(overAnnounced, k.decode)) << k.name << " announced longer";
        EXPECT_TRUE(k.untouched()) << k.name << " announced longer";
        // The same frame cut before its end byte.
        reset();
        EXPECT_FALSE(DecodeExactly(std::vector<uint8_t>(exact.begin(), exact.end() - 1), k.decode))
            << k.name << " cut";
        EXPECT_TRUE(k.untouched()) << k.name << " cut";
    }

    // Readings whose mask names four gauges but carry none of them (checksum valid).
    reset();
    EXPECT_FALSE(DecodeExactly(Hex("68 04 04 68 0B 05 00 0F 8F 16"), kinds[2].decode));
    EXPECT_TRUE(kinds[2].untouched());

    // The load state is a short frame: 10 0F A P CS 16.
    const auto state = Hex("10 0F 05 02 16 16");
    EXPECT_TRUE(DecodeExactly(state, [&](const uint8_t* f, int n) { return UnpackLoadState(f, n, flag); }));
    EXPECT_EQ(flag, 1);
    flag = -1;
    EXPECT_FALSE(DecodeExactly(std::vector<uint8_t>(state.begin(), state.begin() + 3),
                               [&](const uint8_t* f, int n) { return UnpackLoadState(f, n, flag); }));
    EXPECT_EQ(flag, -1);
}

TEST(BoxDecode, ClockTimeDifferenceAndSpeedTexts) {
    auto at = [](int h, int m, int s) { return QDateTime(QDate(2024, 5, 1), QTime(h, m, s)); };
    struct Case {
        QDateTime a, b;
        int seconds;
    } times[] = {{at(23, 59, 50), at(0, 0, 10), 20},
                 {at(10, 30, 0), at(10, 20, 0), 0},
                 {at(8, 0, 0), at(9, 0, 30), 3630}};
    for (const Case& c : times) {
        int s = -1;
        EXPECT_TRUE(compareTime(c.a, c.b, s));
        EXPECT_EQ(s, c.seconds);
    }
    struct Speed {
        const char* text;
        int parsed;
        bool accepted;
    } speeds[] = {{"5a", 50, false},   {"", 10, false},    {"0", 10, false},    {"150", 100, false},
                  {"1a5", 100, false}, {"100", 100, true}, {"101", 100, false}, {"30", 30, true}};
    for (const Speed& s : speeds) {
        EXPECT_EQ(ParseSpeedPercent(QString::fromLatin1(s.text)), s.parsed) << s.text;
        EXPECT_EQ(CheckSpeedPercent(QString::fromLatin1(s.text)), s.accepted) << s.text;
    }
}

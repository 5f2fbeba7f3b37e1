// Frames of the data boxes: building, checking and classifying.
#include "execution/boxframe.h"
#include "scripted.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Checks the byte frames exchanged with the data boxes in both directions: what the packers build
// is compared with frames written as hex text, and judge and CheckFrame are given such frames and
// asked for a verdict. Hex and Bytes turn both sides into vectors, so one comparison covers length
// and content. Pack also depends on a global send type, which the cases set through a scope object
// so that it does not carry over.
std::vector<uint8_t> Hex(const char* text) {
    const QByteArray raw = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return std::vector<uint8_t>(raw.begin(), raw.end());
}
std::vector<uint8_t> Bytes(const uint8_t* p, int n) {
    return std::vector<uint8_t>(p, p + n);
}

// Returns the global to 0, not to the value it found, so scopes must not be nested. The destructor
// also runs when an ASSERT leaves the test early.
struct SendTypeScope {
    explicit SendTypeScope(int v) { g_nSendType = v; }
    ~SendTypeScope() { g_nSendType = 0; }
};
} // namespace

// The checksum is the low byte of the sum of function, address and data: 4B + 05 + 00 = 50.
// Commands 3, 4, 5 and 13 share function 46 and differ in the data byte; with send type 2, command
// 13 goes from 08 to 18, while command 9 stays the same under send type 1.
TEST(BoxFrame, ShortCommandsForNode5MatchTheCommandTable) {
    struct Case {
        int command;
        int sendType;
        const char* frame;
    } cases[] = {
        {9, 0, "10 4B 05 00 50 16"},  {6, 0, "10 45 05 00 4A 16"},  {7, 0, "10 44 05 00 49 16"},
        {8, 0, "10 42 05 00 47 16"},  {11, 0, "10 4A 05 00 4F 16"}, {14, 0, "10 4E 05 00 53 16"},
        {10, 0, "10 4D 05 00 52 16"}, {3, 0, "10 46 05 01 4C 16"},  {3, 1, "10 46 05 11 5C 16"},
        {4, 0, "10 46 05 02 4D 16"},  {5, 0, "10 46 05 04 4F 16"},  {13, 0, "10 46 05 08 53 16"},
        {13, 2, "10 46 05 18 63 16"}, {9, 1, "10 4B 05 00 50 16"},
    };
    for (const Case& c : cases) {
        SendTypeScope scope(c.sendType);
        uint8_t out[8] = {};
        int len = 0;
        ASSERT_TRUE(Pack(0x05, out, len, c.command)) << c.command;
        EXPECT_EQ(Bytes(out, len), Hex(c.frame)) << "command " << c.command << " sendType " << c.sendType;
    }
    // The table above accepts 3 to 11, 13 and 14, so these values probe below the range, the gap
    // at 12 and the first number past the end.
    for (int refused : {12, 0, 2, 15}) {
        uint8_t out[8] = {};
        int len = 0;
        EXPECT_FALSE(Pack(0x05, out, len, refused)) << refused;
    }
}

TEST(BoxFrame, LoadCommandFrameCarriesTargetTolerancesAndSpeeds) {
    uint8_t out[20];
    int len = 0;
    ASSERT_TRUE(PackLoadMSG(0x05, out, len, 1000, 20, 20, 30, 20));
    // Numbers go high byte first, 1000 as 03 E8. The checksum starts right after the first 68, so
    // it includes both length bytes and the second 68: the sum is 20D hex, which leaves 0D.
    EXPECT_EQ(Bytes(out, len), Hex("68 0A 0A 68 47 05 03 E8 00 14 00 14 1E 14 0D 16"));
    // Target above 65535 is capped, the current tolerance keeps its low 16 bits.
    ASSERT_TRUE(PackLoadMSG(0x05, out, len, 70000, 20, 70000, 30, 20));
    // 70000 is 11170 hex: as the target it becomes FF FF, as the tolerance it is cut to 11 70. The
    // comparison starts at byte 6, behind the header, function and address.
    EXPECT_EQ(Bytes(out + 6, 10), Hex("FF FF 00 14 11 70 1E 14 8D 16"));
}

TEST(BoxFrame, SensorSettingsFrameHasInvertedMaskModeAndRoundedFactor) {
    uint8_t block[18] = {1, 1, 1, 1};
    block[16] = 1; // fresh start
    // 70000 / 65200 is about 1.0736, sent in thousandths as 1074, or 04 32.
    const float factor = 70.0f * 1000.0f / (3260.0f * 20.0f);
    uint8_t out[20];
    int len = 0;
    ASSERT_TRUE(PackMSG(0x05, out, len, block, factor));
    // Channels 1 to 4 are on, giving 000F, and the inverted mask is FF F0.
    EXPECT_EQ(Bytes(out, len), Hex("68 07 07 68 48 05 FF F0 12 04 32 FA 16"));

    struct Case {
        uint8_t first, second, mode;
    } modes[] = {{1, 1, 0x11}, {0, 1, 0x21}, {0, 0, 0x22}, {1, 0, 0x12}, {2, 0, 0x12}};
    // Byte 16 of the block sets the high digit of the mode and byte 17 the low one: zero gives 2,
    // non-zero gives 1. The block is reused, so both bytes are written each time.
    for (const Case& m : modes) {
        block[16] = m.first;
        block[17] = m.second;
        PackMSG(0x05, out, len, block, 1.0f);
        EXPECT_EQ(out[8], m.mode) << int(m.first) << "," << int(m.second);
        EXPECT_EQ(out[11], CalcCheckSum(out + 1, 10));
    }

    uint8_t twoChannels[18] = {1, 1};
    PackMSG(0x05, out, len, twoChannels, 1.0f);
    EXPECT_EQ(out[6], 0xFF);
    EXPECT_EQ(out[7], 0xFC);
    // Exactly half a unit does not round up.
    EXPECT_EQ(RoundFactorMilli(0.0625f), 62);
    EXPECT_EQ(RoundFactorMilli(0.0626f), 63);
}

TEST(BoxFrame, JudgeGivesReplyKindAndAddress) {
    struct Case {
        const char* frame;
        int kind;
        int addr;
    } cases[] = {
        {"10 01 05 00 06 16", 3, 5},
        {"10 01 05 00 77 16", 3, 5}, // the checksum is the scanner's business, not judge's
        {"10 0F 07 01 17 16", 10, 7},
        {"10 03 07 00 0A 16", 5, 7},
        {"10 0C 07 00 13 16", 8, 7},
        {"68 05 05 68 05 09 00 0B 01 1A 16", 1, 9},
        {"68 04 04 68 09 0A 08 00 1B 16", 7, 10},
        {"68 04 04 68 04 0A 08 00 1B 16", 4, 10},
        {"10 02 05 00 07 16", -1, -1},
        {"68 04 04 68 07 0A 08 00 1B 16", -1, -1},
    };
    for (const Case& c : cases) {
        const auto f = Hex(c.frame);
        // No case frame has address EE, so finding it afterwards proves that judge leaves addr
        // alone when it does not know the frame.
        uint8_t addr = 0xEE;
        EXPECT_EQ(judge(f.data(), int(f.size()), addr), c.kind) << c.frame;
        EXPECT_EQ(addr, c.addr < 0 ? 0xEE : c.addr) << c.frame;
    }
}

TEST(BoxFrame, JudgeOfAForeignStartByteShowsTheMessageOncePerCall) {
    ScriptedUi ui;
    ui.Box(IDOK);
    ui.Box(IDOK);
    const auto f = Hex("55 01 05 00 06 16");
    uint8_t addr = 0;
    EXPECT_EQ(judge(f.data(), 6, addr), -1);
    EXPECT_EQ(judge(f.data(), 6, addr), -1);
    EXPECT_EQ(ui.Texts(), (QStringList{"dfdf", "dfdf"}));
}

// Incomplete means that the bytes so far could still grow into a frame, Bad that no further byte
// can help. Differing length bytes are therefore Bad even though that frame is cut short.
TEST(BoxFrame, CheckFrameAcceptsOnlyWholeFramesWithGoodStructureAndChecksum) {
    using boxframe::FrameCheck;
    struct Case {
        const char* bytes;
        FrameCheck result;
        int length;
    } cases[] = {
        {"10 01 05 00 06 16", FrameCheck::Good, 6},
        {"10 01 05 00 07 16", FrameCheck::Bad, 0},  // checksum
        {"10 01 05 00 06 17", FrameCheck::Bad, 0},  // end byte
        {"10 01 05 00", FrameCheck::Incomplete, 0}, // still arriving
        {"68 0A 0A 68 47 05 03 E8 00 14 00 14 1E 14 0D 16", FrameCheck::Good, 16},
        {"68 0A 0A 68 47 05 03 E8 00 14 00 14 1E 14 0E 16", FrameCheck::Bad, 0},
        {"68 0A 0B 68 47 05", FrameCheck::Bad, 0}, // lengths differ
        {"68 0A 0A 67 47 05", FrameCheck::Bad, 0}, // second start byte
        {"68 0A 0A 68 47 05 03", FrameCheck::Incomplete, 0},
        {"68 00 00 68 16 16", FrameCheck::Bad, 0}, // no room for function and address
        {"41 42", FrameCheck::Bad, 0},
    };
    for (const Case& c : cases) {
        const auto f = Hex(c.bytes);
        int len = 0;
        EXPECT_EQ(boxframe::CheckFrame(f.data(), int(f.size()), len), c.result) << c.bytes;
        // The length counts the whole frame, 0A hex = 10 bytes plus 6 around them = 16, and is
        // compared for Good frames only.
        if (c.result == FrameCheck::Good) {
            EXPECT_EQ(len, c.length) << c.bytes;
        }
    }
}

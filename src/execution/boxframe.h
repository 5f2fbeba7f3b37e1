#pragma once
// Frames of the field data boxes.
//
// Short frame (6 bytes):  10 F A P CS 16, CS = 8-bit sum of F, A, P.
// Long frame (L+6 bytes): 68 L L 68 F A data... CS 16, L = data bytes + 2,
//                         CS = 8-bit sum of bytes 1 .. L+3 (both length bytes and the second 68).
// Multi-byte values are big-endian. Function bytes below 0x80 belong to data boxes; bytes with
// bit 7 set belong to the radio module of the serial link.
#include <atomic>
#include <cstdint>

// The loading scheme's send type, as the run commands use it (refreshed when the scheme is
// edited or restored by undo).
extern std::atomic<int> g_nSendType;

namespace boxframe {
inline constexpr uint8_t kShortStart = 0x10;
inline constexpr uint8_t kLongStart = 0x68;
inline constexpr uint8_t kEnd = 0x16;
inline constexpr int kShortLength = 6;
inline constexpr int kMaxFrame = 200; // receive buffers of the transactions

// Reply kinds given by judge.
enum ReplyKind {
    kReplyNone = -1,
    kReplyStatus = 1,
    kReplyReadings = 2,
    kReplyAck = 3,
    kReplyLong4 = 4,
    kReplyShort3 = 5,
    kReplyRange = 6,
    kReplyPressure = 7,
    kReplyShort12 = 8,
    kReplyGps = 9,
    kReplyLoadState = 10,
};

// What a frame check found at the start of a run of bytes.
enum class FrameCheck {
    Good,       // a whole frame whose structure and checksum hold
    Incomplete, // could become a frame: more bytes are needed
    Bad,        // not a frame (wrong start, length, marker, end byte or checksum)
};
// Checks the bytes at `p` (`count` available) for one whole frame of either format; `length`
// receives the frame's length when it is Good.
FrameCheck CheckFrame(const uint8_t* p, int count, int& length);
} // namespace boxframe

// 8-bit sum of `count` bytes.
uint8_t CalcCheckSum(const uint8_t* bytes, int count);

// Short command frame for command number 3..11, 13 or 14 (see the command table in the .cpp);
// any other number returns false.
bool Pack(uint8_t nodeAddr, uint8_t* out, int& length, int command);
// Sensor-settings frame 'H': `block` holds sixteen channel-in-use flags and the two mode flags.
bool PackMSG(uint8_t nodeAddr, uint8_t* out, int& length, const uint8_t block[18], float factor);
// Load command frame 'G'.
bool PackLoadMSG(uint8_t nodeAddr, uint8_t* out, int& length, int targetLoad, int startTolerance,
                 int currentTolerance, int loadSpeed, int topSpeed);
// Reply kind of a received frame and its node address (unwritten for an unknown function byte).
int judge(const uint8_t* frame, int length, uint8_t& nodeAddr);

// The pressure factor x 1000, truncated, plus one when the rest of the fraction is above 0.5.
int RoundFactorMilli(float factor);

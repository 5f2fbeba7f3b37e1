/*
 * Builds the command frames for the data boxes and recognises what comes back. Pack, PackMSG and
 * PackLoadMSG fill a caller's buffer, closing it with the sum from CalcCheckSum and the end byte.
 * For received bytes, CheckFrame decides whether a whole valid frame is present, and judge then
 * sorts it by format and function without testing the checksum again. The only shared state is the
 * send type, which Pack reads for run commands.
 */
#include "execution/boxframe.h"

#include "platform/core/messagebox.h"
#include "setup/setupui.h"

#include <cmath>

std::atomic<int> g_nSendType{0};

namespace boxframe {

// Incomplete and Bad are kept apart so that a reader can wait for more bytes in the first case and
// give up this start byte in the second. The length is written only for Good.
FrameCheck CheckFrame(const uint8_t* p, int count, int& length) {
    if (count <= 0)
        return FrameCheck::Incomplete;
    if (p[0] == kShortStart) {
        if (count < kShortLength)
            return FrameCheck::Incomplete;
        if (p[5] != kEnd || CalcCheckSum(p + 1, 3) != p[4])
            return FrameCheck::Bad;
        length = kShortLength;
        return FrameCheck::Good;
    }
    if (p[0] == kLongStart) {
        // With three bytes at hand both length bytes are known, so a mismatch is reported at once
        // instead of waiting for a fourth byte.
        if (count < 4)
            return count >= 3 && p[1] != p[2] ? FrameCheck::Bad : FrameCheck::Incomplete;
        const int L = p[1];
        if (L != p[2] || p[3] != kLongStart || L < 2)
            return FrameCheck::Bad;
        if (count < L + 6)
            return FrameCheck::Incomplete;
        // With L = 5 the sum covers bytes 1 to 8, the checksum is byte 9, the end byte is byte 10
        // and the frame is 11 bytes long.
        if (p[L + 5] != kEnd || CalcCheckSum(p + 1, L + 3) != p[L + 4])
            return FrameCheck::Bad;
        length = L + 6;
        return FrameCheck::Good;
    }
    return FrameCheck::Bad;
}

} // namespace boxframe

uint8_t CalcCheckSum(const uint8_t* bytes, int count) {
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return uint8_t(sum & 0xFF);
}

namespace {
// Function byte and parameter of a short command; 0 function for an unknown number.
struct ShortCommand {
    uint8_t function;
    uint8_t parameter;
    bool runCommand; // parameter gains 0x10 while the send type is set
};

// Function 0 marks an unknown number, so no real command may use it. Commands 3, 4, 5 and 13 share
// function 0x46 and differ only in one parameter bit.
ShortCommand LookUp(int command) {
    switch (command) {
    case 3:
        return {0x46, 0x01, true}; // pump on
    case 4:
        return {0x46, 0x02, true}; // unload
    case 5:
        return {0x46, 0x04, true}; // hold
    case 13:
        return {0x46, 0x08, true}; // end of test
    case 6:
        return {0x45, 0, false}; // detect gauges
    case 7:
        return {0x44, 0, false}; // oil pressure
    case 8:
        return {0x42, 0, false}; // load state
    case 9:
        return {0x4B, 0, false}; // gauges and pressure
    case 10:
        return {0x4D, 0, false};
    case 11:
        return {0x4A, 0, false}; // pressure range
    case 14:
        return {0x4E, 0, false}; // GPS position
    default:
        return {0, 0, false};
    }
}
} // namespace

// The buffer must hold 6 bytes. The fixed bytes and the length are written before the command is
// looked up, so after false the buffer holds an unfinished frame that must not be sent.
bool Pack(uint8_t nodeAddr, uint8_t* out, int& length, int command) {
    out[0] = boxframe::kShortStart;
    out[2] = nodeAddr;
    out[5] = boxframe::kEnd;
    length = boxframe::kShortLength;
    const ShortCommand c = LookUp(command);
    if (c.function == 0)
        return false;
    out[1] = c.function;
    // The send type is read at each call, so a change takes effect with the next run command.
    // Command 3 to node 5 is 10 46 05 01 4C 16 with send type 0, and 10 46 05 11 5C 16 otherwise.
    out[3] = uint8_t(c.parameter + (c.runCommand && g_nSendType.load() != 0 ? 0x10 : 0));
    out[4] = CalcCheckSum(out + 1, 3);
    return true;
}

// An exact half stays down: 0.0625 gives 62.5 and so 62, while 0.0627 gives 63. A negative factor
// is only truncated, because its remainder is never above 0.5.
int RoundFactorMilli(float factor) {
    const double scaled = double(factor) * 1000.0;
    int n = int(scaled); // toward zero
    if (scaled - double(n) > 0.5)
        ++n;
    return n;
}

// The buffer must hold 13 bytes. The length byte 7 counts function, address and five data bytes,
// and has to change together with the layout.
bool PackMSG(uint8_t nodeAddr, uint8_t* out, int& length, const uint8_t block[18], float factor) {
    const uint8_t head[] = {0x68, 0x07, 0x07, 0x68, 0x48};
    for (int i = 0; i < 5; ++i)
        out[i] = head[i];
    out[5] = nodeAddr;
    uint8_t off9to16 = 0, off1to8 = 0;
    for (int k = 0; k < 8; ++k) {
        // The frame carries the channels that are off, so the flags are inverted: with only the
        // first four channels in use, the low byte is 0xF0 and the high byte 0xFF.
        if (!block[k])
            off1to8 |= uint8_t(1u << k);
        if (!block[8 + k])
            off9to16 |= uint8_t(1u << k);
    }
    out[6] = off9to16;
    out[7] = off1to8;
    const uint8_t first = block[16], second = block[17];
    // The upper half of the mode byte follows the first flag and the lower half the second, 1 for
    // set and 2 for clear. The starting value 0x12 covers first set and second clear, and also any
    // flag value other than 0 or 1.
    uint8_t mode = 0x12;
    if (first == 1 && second == 1)
        mode = 0x11;
    else if (first == 0 && second == 1)
        mode = 0x21;
    else if (first == 0 && second == 0)
        mode = 0x22;
    out[8] = mode;
    const unsigned n = unsigned(RoundFactorMilli(factor)) & 0xFFFF;
    out[9] = uint8_t(n >> 8);
    out[10] = uint8_t(n & 0xFF);
    out[11] = CalcCheckSum(out + 1, 10);
    out[12] = boxframe::kEnd;
    length = 13;
    return true;
}

// The buffer must hold 16 bytes: length byte 10 covers function, address, three 16-bit values and
// two speeds. Each speed keeps only its low 8 bits.
bool PackLoadMSG(uint8_t nodeAddr, uint8_t* out, int& length, int targetLoad, int startTolerance,
                 int currentTolerance, int loadSpeed, int topSpeed) {
    const uint8_t head[] = {0x68, 0x0A, 0x0A, 0x68, 0x47};
    for (int i = 0; i < 5; ++i)
        out[i] = head[i];
    out[5] = nodeAddr;
    // Without the cap a load of 70000 would wrap to 4464 and order a far smaller load; it is sent
    // as 65535 instead. Negative values are not capped and wrap.
    auto capped = [](int v) { return unsigned(v > 65535 ? 65535 : v) & 0xFFFF; };
    const unsigned target = capped(targetLoad);
    const unsigned start = capped(startTolerance);
    const unsigned current = unsigned(currentTolerance) & 0xFFFF;
    out[6] = uint8_t(target >> 8);
    out[7] = uint8_t(target);
    out[8] = uint8_t(start >> 8);
    out[9] = uint8_t(start);
    out[10] = uint8_t(current >> 8);
    out[11] = uint8_t(current);
    out[12] = uint8_t(loadSpeed);
    out[13] = uint8_t(topSpeed);
    out[14] = CalcCheckSum(out + 1, 13);
    out[15] = boxframe::kEnd;
    length = 16;
    return true;
}

int judge(const uint8_t* frame, int length, uint8_t& nodeAddr) {
    int function = 0;
    uint8_t addr = 0;
    bool longFrame = false;
    // A frame too short to hold its function and address is no reply.
    if (!frame || length < 1)
        return boxframe::kReplyNone;
    // Only the bytes read below are required here, so a kind other than kReplyNone does not prove
    // that the data are complete.
    if ((frame[0] == boxframe::kLongStart && length < 6) || (frame[0] == boxframe::kShortStart && length < 3))
        return boxframe::kReplyNone;
    if (frame[0] == boxframe::kLongStart) {
        function = frame[4];
        addr = frame[5];
        longFrame = true;
    } else if (frame[0] == boxframe::kShortStart) {
        function = frame[1];
        addr = frame[2];
    } else {
        const bool en = setupui::IsEnglish();
        platform::ShowMessageBox("dfdf", en ? "Warning" : "警告", MB_ICONINFORMATION);
        return boxframe::kReplyNone;
    }
    int kind = boxframe::kReplyNone;
    // The format decides which functions count: 5 is a status reply in a long frame but unknown in
    // a short one.
    if (longFrame) {
        switch (function) {
        case 5:
            kind = boxframe::kReplyStatus;
            break;
        case 11:
            kind = boxframe::kReplyReadings;
            break;
        case 4:
            kind = boxframe::kReplyLong4;
            break;
        case 10:
            kind = boxframe::kReplyRange;
            break;
        case 9:
            kind = boxframe::kReplyPressure;
            break;
        case 14:
            kind = boxframe::kReplyGps;
            break;
        default:
            break;
        }
    } else {
        switch (function) {
        case 1:
            kind = boxframe::kReplyAck;
            break;
        case 3:
            kind = boxframe::kReplyShort3;
            break;
        case 12:
            kind = boxframe::kReplyShort12;
            break;
        case 15:
            kind = boxframe::kReplyLoadState;
            break;
        default:
            break;
        }
    }
    if (kind != boxframe::kReplyNone)
        nodeAddr = addr;
    return kind;
}

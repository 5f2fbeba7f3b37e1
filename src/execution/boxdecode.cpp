/*
 * Turns replies of the data boxes into flags, displacements, pressures and positions, using the
 * calibration held by the document. The long-frame decoders first pass through Carries, which
 * checks structure, function and data length, and write their outputs only after that. Checksums
 * are not tested here; CheckFrame in boxframe does that. Apart from UnpackStatus, which may switch
 * channels back on, the decoders only read the document. The last functions compare clock times
 * and read speed texts.
 */
#include "execution/boxdecode.h"

#include "document/qel_vzivdoc.h"
#include "execution/boxframe.h"

#include <cstring>

namespace {
// Data bytes that a long frame of `length` received bytes carries: those its length byte
// announces, when the frame holds them all and its two length bytes agree; -1 otherwise.
int LongFrameData(const uint8_t* frame, int length) {
    constexpr int kHead = 6; // 68 L L 68 F A
    if (!frame || length < kHead + 2 || frame[0] != boxframe::kLongStart || frame[1] != frame[2] ||
        frame[3] != boxframe::kLongStart || frame[1] < 2)
        return -1;
    // A length byte of 5 announces 5 + 6 = 11 bytes in all, of which 5 - 2 = 3 are data, since
    // function and address count towards it.
    const int announced = frame[1] + kHead; // data + checksum + end byte
    if (announced > length)
        return -1;
    return frame[1] - 2;
}

// Whether `frame` is a long frame of `function` carrying at least `needed` data bytes.
bool Carries(const uint8_t* frame, int length, int function, int needed) {
    const int data = LongFrameData(frame, length);
    return data >= 0 && frame[4] == function && data >= needed;
}

// Bit c stands for channel c, with the high byte first: bytes 00 05 name channels 0 and 2.
int Mask16(const uint8_t* frame) {
    return (int(frame[6]) << 8) | frame[7];
}

// The factor is rounded to thousandths exactly as PackMSG rounds the one it packs. With a zero
// count of 200 and a factor of 0.0625, which becomes 0.062, a count of 1200 gives 1000 * 0.062 =
// 62. The stress shield is added after scaling, so it is not multiplied by the factor.
float ScalePressure(int count, const CQEL_VZIVDoc& doc) {
    const float factor = float(RoundFactorMilli(doc.m_fPressureCoef)) / 1000.0f;
    float value = float(count - doc.m_nPressureZero) * factor;
    if (doc.m_DataSetDlg.m_nNoStress != 0)
        value += doc.m_DataSetDlg.m_fStressShield;
    return value;
}
} // namespace

bool UnpackStatus(const uint8_t* frame, int length, uint8_t flags[17], CQEL_VZIVDoc* pDoc) {
    // Presence mask (2 bytes) and the seventeenth flag.
    if (!flags || !Carries(frame, length, 5, 3))
        return false;
    const int mask = Mask16(frame);
    for (int c = 0; c < 16; ++c)
        flags[c] = (mask >> c) & 1 ? 1 : 0;
    flags[16] = frame[8] & 1;
    // A null document skips this step and only the flags are delivered. A channel missing from the
    // reply is not switched off here.
    if (pDoc) {
        for (int c = 0; c < 16; ++c) {
            if (flags[c] && pDoc->m_bChannelSelected[c] && !pDoc->m_bChannelOn[c]) {
                pDoc->m_bChannelOn[c] = 1;
                pDoc->m_bChannelRestored[c] = 1;
            }
        }
    }
    return true;
}

bool UnpackPressure(const uint8_t* frame, int length, float& value, const CQEL_VZIVDoc& doc) {
    if (!Carries(frame, length, 9, 2))
        return false;
    int count = (int(frame[6]) << 8) | frame[7];
    // Limiting the count to the zero..full range keeps the scaled part from going negative through
    // a count below the zero point.
    if (count < doc.m_nPressureZero)
        count = doc.m_nPressureZero;
    if (count > doc.m_nPressureFull)
        count = doc.m_nPressureFull;
    value = ScalePressure(count, doc);
    return true;
}

bool UnpackReadings(const uint8_t* frame, int length, uint8_t present[16], float disp[16],
                    float& pressure, const CQEL_VZIVDoc& doc) {
    // The mask, three bytes for each channel it names, and the pressure count.
    if (!Carries(frame, length, 11, 2))
        return false;
    const int mask = Mask16(frame);
    int channels = 0;
    for (int c = 0; c < 16; ++c)
        channels += (mask >> c) & 1;
    // The frame length depends on the mask, so it is checked a second time before any output is
    // written. Mask 5 names two channels: 2 + 6 + 2 = 10 data bytes, with the pressure count at
    // bytes 14 and 15.
    if (!Carries(frame, length, 11, 2 + 3 * channels + 2))
        return false;
    int pos = 8;
    for (int c = 0; c < 16; ++c) {
        disp[c] = 0.0f;
        present[c] = 0;
        if (!((mask >> c) & 1))
            continue;
        bool valid = true;
        const float d = ConvertDisplacement(c, frame + pos, doc, &valid);
        // The position moves on for an invalid reading too, because its three bytes are still in
        // the frame; otherwise later channels and the pressure would be read from the wrong place.
        pos += 3;
        if (valid) {
            present[c] = 1;
            disp[c] = d;
        }
    }
    int count = (int(frame[pos]) << 8) | frame[pos + 1];
    if (count < doc.m_nPressureZero)
        count = doc.m_nPressureZero;
    pressure = ScalePressure(count, doc);
    return true;
}

bool UnpackPressureRange(const uint8_t* frame, int length, int& full, int& zero) {
    // Three bytes the decoder skips, then the zero and the full count.
    if (!Carries(frame, length, 10, 7))
        return false;
    zero = (int(frame[9]) << 8) | frame[10];
    full = (int(frame[11]) << 8) | frame[12];
    return true;
}

bool UnpackGps(const uint8_t* frame, int length, double& longitude, double& latitude, int& valid) {
    // Validity flag, longitude and latitude (4 bytes each).
    if (!Carries(frame, length, 14, 9))
        return false;
    longitude = 0.0;
    latitude = 0.0;
    auto toFloat = [](const uint8_t* p) {
        const uint32_t bits = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        float f;
        static_assert(sizeof f == sizeof bits);
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    // The return value only says that the frame was decoded. The position is filled in whatever
    // this flag says, so the caller has to look at it.
    valid = frame[6] == 1 ? 1 : 0;
    // The box sends big-endian floats in radians; 1.0 becomes about 57.3 degrees.
    longitude = double(toFloat(frame + 7)) * 180.0 / 3.1415926;
    latitude = double(toFloat(frame + 11)) * 180.0 / 3.1415926;
    return true;
}

bool UnpackLoadState(const uint8_t* frame, int length, int& flag) {
    if (!frame || length < boxframe::kShortLength || frame[0] != boxframe::kShortStart)
        return false;
    flag = frame[3] != 0 ? 1 : 0;
    return true;
}

float ConvertDisplacement(int channel, const uint8_t bytes[3], const CQEL_VZIVDoc& doc, bool* valid) {
    if (valid)
        *valid = true;
    int v = (int(bytes[0]) << 16) | (int(bytes[1]) << 8) | bytes[2];
    // The lowest bit selects the encoding: odd values are digital counts of 0.00124 mm, so 101
    // gives about 0.125 mm, and even values are vibrating-wire periods.
    if (v & 1) {
        if (v > 0x800000)
            v -= 16777215;
        return float(v) * 0.00124f;
    }
    if (v == 0) {
        if (valid)
            *valid = false;
        return 0.0f;
    }
    // Integer division drops the fraction: v = 30000 gives 200000000 / 150000 = 1333. The product
    // 5 * v fits an int for any three-byte value, and zero has already been returned above.
    const float f = float(200000000 / (5 * v));
    const CSensorSet& set = doc.m_SensorSetDlg.m_SensorSet;
    const float* F = set.m_fFrequency[channel];
    const float* D = set.m_fDisplacement[channel];
    int i = 0;
    // The search stops at the first table frequency above f, so the entry before it is the base
    // point. This relies on frequencies in ascending order. Beyond either end of the table the end
    // displacement is returned.
    while (i < 21 && !(F[i] > f))
        ++i;
    if (f > F[20])
        return D[20];
    if (f < F[0])
        return D[0];
    const int j = i > 0 ? i - 1 : 0;
    // The slope is the single divisor m_paraData1 for the whole table, not one taken from the
    // neighbouring entries, so it must not be zero.
    return D[j] + (f - F[j]) / set.m_paraData1;
}

bool compareTime(const QDateTime& first, const QDateTime& second, int& seconds) {
    const QTime a = first.time(), b = second.time();
    const int h1 = a.hour();
    int h2 = b.hour();
    // Dates are ignored. From 23:59:50 to 00:00:10 the second hour becomes 24 and the result is 20
    // seconds; 10:30 to 10:20 stays in one hour and gives 0.
    if (h2 < h1)
        h2 += 24;
    const int t1 = h1 * 3600 + a.minute() * 60 + a.second();
    const int t2 = h2 * 3600 + b.minute() * 60 + b.second();
    seconds = t1 > t2 ? 0 : t2 - t1;
    return true;
}

int ParseSpeedPercent(const QString& text) {
    int n = 0;
    for (QChar ch : text) {
        // Any other character counts as the digit 0, so "4x" reads as 40. Stopping at 100 also
        // keeps n from overflowing on long texts, and a result of 0, as from an empty text,
        // becomes 10.
        const int digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9') ? ch.unicode() - '0' : 0;
        n = n * 10 + digit;
        if (n >= 100)
            return 100;
    }
    return n == 0 ? 10 : n;
}

bool CheckSpeedPercent(const QString& text) {
    int n = 0;
    for (QChar ch : text) {
        if (!(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
            return false;
        n = n * 10 + (ch.unicode() - '0');
        if (n > 100)
            return false;
    }
    // An empty text leaves n at 0 and is refused, where ParseSpeedPercent would give 10.
    return n >= 1 && n <= 100;
}

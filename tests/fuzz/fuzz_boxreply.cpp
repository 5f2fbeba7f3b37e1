// Frame check, reply classification and every reply decoder of the data boxes on received bytes.
// Each frame is handed on in a buffer of exactly its own size, so a decoder that reads a byte the
// frame did not carry reads outside the buffer.
#include "execution/boxdecode.h"
#include "execution/boxframe.h"
#include "fuzz_common.h"

#include <cstring>

namespace {
CQEL_VZIVDoc& Doc() {
    static CQEL_VZIVDoc* doc = [] {
        auto* d = new CQEL_VZIVDoc;
        d->m_nPressureZero = 456;
        d->m_nPressureFull = 3716;
        d->m_fPressureCoef = 1.074f;
        CSensorSet& set = d->m_SensorSetDlg.m_SensorSet;
        for (int c = 0; c < 16; ++c) {
            d->m_bChannelSelected[c] = 1;
            for (int j = 0; j < 21; ++j) {
                set.m_fFrequency[c][j] = 900.0f + 20.0f * float(j);
                set.m_fDisplacement[c][j] = float(j);
            }
        }
        set.m_paraData1 = 20.0f;
        return d;
    }();
    return *doc;
}

void DecodeAll(const uint8_t* bytes, std::size_t size) {
    const std::unique_ptr<uint8_t[]> frame(new uint8_t[size == 0 ? 1 : size]);
    if (size > 0)
        std::memcpy(frame.get(), bytes, size);
    const uint8_t* f = size > 0 ? frame.get() : nullptr;
    const int n = int(size);
    CQEL_VZIVDoc& doc = Doc();
    uint8_t addr = 0;
    (void)judge(f, n, addr);
    uint8_t flags[17], present[16];
    float disp[16], value = 0.0f;
    int full = 0, zero = 0, valid = 0, state = 0;
    double lon = 0.0, lat = 0.0;
    (void)UnpackStatus(f, n, flags, &doc);
    (void)UnpackPressure(f, n, value, doc);
    (void)UnpackReadings(f, n, present, disp, value, doc);
    (void)UnpackPressureRange(f, n, full, zero);
    (void)UnpackGps(f, n, lon, lat, valid);
    (void)UnpackLoadState(f, n, state);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    // The input as one received frame, whatever it holds.
    DecodeAll(data, size);
    // The frames that the receive scan would take from the input as a stream of bytes.
    std::size_t i = 0;
    while (i < size) {
        int length = 0;
        const auto check = boxframe::CheckFrame(data + i, int(size - i), length);
        if (check == boxframe::FrameCheck::Good) {
            DecodeAll(data + i, std::size_t(length));
            i += std::size_t(length);
        } else {
            ++i;
        }
    }
    return 0;
}

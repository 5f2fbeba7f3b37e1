/*
 * Turns frames from a radio link into the timed replies of simulated data boxes, each with a jack
 * pump and a pile settling under its load. Bytes enter at the network, which cuts them into whole
 * frames and passes each to the box at its address. The box first brings pump, load and settlement
 * up to the frame's time, then obeys the command and builds an acknowledgement and, for queries, a
 * data reply. Faults change behaviour along that path. Nothing here sleeps or reads a clock:
 * replies carry due times, and the caller delivers them.
 */
#include "simbox.h"

#include "execution/boxframe.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace boxsim {

std::vector<uint8_t> ShortFrame(uint8_t function, uint8_t addr, uint8_t param) {
    std::vector<uint8_t> f{0x10, function, addr, param, 0, 0x16};
    f[4] = CalcCheckSum(f.data() + 1, 3);
    return f;
}

// L counts function, address and data, so `data` may hold at most 253 bytes. The checksum runs
// over L + 3 bytes: both length bytes, the second 0x68 and the L counted bytes. With 198 data
// bytes, L is 200 and the frame is 206 bytes long.
std::vector<uint8_t> LongFrame(uint8_t function, uint8_t addr, const std::vector<uint8_t>& data) {
    const uint8_t L = uint8_t(data.size() + 2);
    std::vector<uint8_t> f{0x68, L, L, 0x68, function, addr};
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(CalcCheckSum(f.data() + 1, L + 3));
    f.push_back(0x16);
    return f;
}

SimBox::SimBox(uint8_t addr, uint32_t deviceId) : m_addr(addr), m_deviceId(deviceId) {
    for (int c = 0; c < 4; ++c)
        m_gauges[size_t(c)].present = true;
}

// Settlement, remaining creep and the peak load survive, since the pile does not forget a power
// cycle; faults and gauges stay too. The pile is unloaded at the last known time, which does not
// exist before the first AdvanceTo (m_lastMs is -1).
void SimBox::Reset() {
    m_pump = Pump::Stopped;
    m_load = 0.0;
    m_target = m_startTolerance = m_currentTolerance = 0;
    m_speedLoad = 30;
    m_speedTop = 20;
    m_offMask = 0;
    m_factorMilli = 1000;
    m_mode = 0;
    if (m_lastMs >= 0)
        SetPileLoad(0.0, m_lastMs);
}

void SimBox::ReleaseTo(double load) {
    m_pump = Pump::Stopped;
    m_load = std::min(m_load, std::max(load, 0.0));
    if (m_lastMs >= 0)
        SetPileLoad(m_load, m_lastMs);
}

double SimBox::RestSettlement(double q) const {
    if (q <= 0)
        return 0.0;
    // The floor of 1 % of Qu keeps the divisor positive at and beyond the ultimate load. With the
    // default pile, 500 kN gives 5 + 0.5 = 5.5 mm, and 2500 kN gives 25 + 200 = 225 mm.
    const double margin = std::max(m_pile.Qu - q, m_pile.Qu * 0.01);
    return q / m_pile.K0 + m_pile.a * q / margin;
}

// The pile follows the load: the change of the rest settlement (or the elastic rebound when the
// load falls) comes alpha at once and the rest over time.
void SimBox::SetPileLoad(double q, qint64 nowMs) {
    if (q == m_pileLoad)
        return;
    // Example with the default pile, a peak of 500 kN and the load now at 0: going to 1000 kN
    // gives 5 + 11.33 - 5.5 = 10.83 mm, of which 6.5 mm come at once and 4.33 mm as creep.
    double delta;
    if (q > m_maxLoad) {
        // Back to the peak elastically, then along the virgin curve.
        delta = (m_maxLoad - m_pileLoad) / m_pile.K0 + RestSettlement(q) - RestSettlement(m_maxLoad);
        m_maxLoad = q;
    } else {
        delta = (q - m_pileLoad) / m_pile.K0; // reloading below the peak or unloading: elastic
    }
    (void)nowMs;
    m_settlement += m_pile.alpha * delta;
    // Becomes negative when an unloading outweighs the creep still due; the pile then goes on
    // rebounding over time.
    m_creepLeft += (1.0 - m_pile.alpha) * delta;
    m_pileLoad = q;
}

void SimBox::AdvanceTo(qint64 nowMs) {
    // The first call just sets the starting time. Later calls with an earlier or equal time change
    // nothing.
    if (m_lastMs < 0) {
        m_lastMs = nowMs;
        return;
    }
    while (m_lastMs < nowMs) {
        // Steps of at most one second let the pile follow a moving load closely; the last step
        // takes the remainder.
        const qint64 step = std::min<qint64>(1000, nowMs - m_lastMs);
        const double dt = double(step) / 1000.0;
        m_lastMs += step;
        // Set again in each step, so a stop command received in between does not last.
        if (HasFault(kPumpRunsAway))
            m_pump = Pump::Loading;
        switch (m_pump) {
        case Pump::Loading:
            // At the default speed of 30 % this is 6 kN/s. A commanded speed of 0 counts as 1 %,
            // so the pump still moves.
            m_load += m_fullRateKnPerS * std::max(m_speedLoad, 1) / 100.0 * dt;
            if (m_load >= m_target && !HasFault(kPumpRunsAway)) {
                // The box stops on its own pressure reading: at the first whole count that shows
                // the target, so the load it reports is never a fraction of a count below it.
                const double factor = m_factorMilli > 0 ? m_factorMilli / 1000.0 : 1.0;
                // For a target of 1000 and a factor of 0.3, the count is 3334 and the load 1000.2.
                // The loop below covers a product that, rounded to float, still falls short of the
                // target.
                double count = std::ceil(m_target / factor);
                while (float(count) * float(factor) < float(m_target))
                    count += 1.0;
                m_load = count * factor;
                m_pump = Pump::Stopped;
            }
            break;
        case Pump::Unloading:
            m_load -= m_fullRateKnPerS * std::max(m_speedLoad, 1) / 100.0 * dt;
            if (m_load <= m_target) {
                m_load = std::max(0, m_target);
                m_pump = Pump::Stopped;
            }
            break;
        case Pump::Stopped:
            m_load = std::max(0.0, m_load - m_leakKnPerS * dt);
            break;
        }
        // The pile takes the new load before the creep is worked out, so a load change starts
        // creeping within the same step. The exponential gives the exact decay for a constant
        // load, whatever the step length.
        SetPileLoad(m_load, m_lastMs);
        const double creep = m_creepLeft * (1.0 - std::exp(-double(step) / m_pile.tauMs));
        m_settlement += creep;
        m_creepLeft -= creep;
    }
}

// With noise on, each call draws from the box's generator, so an extra call shifts the readings
// that follow. The fixed seed makes a run repeatable for the same sequence of calls.
double SimBox::RawReading(int c) {
    const Gauge& g = m_gauges[size_t(c)];
    const double s = m_settlement * (1.0 + g.tilt);
    double raw = g.settlement ? g.baseMm - s : g.baseMm + s;
    if (g.noiseMm > 0) {
        std::uniform_real_distribution<double> noise(-g.noiseMm, g.noiseMm);
        raw += noise(m_rng);
    }
    return raw;
}

namespace {
void Put24(std::vector<uint8_t>& d, uint32_t v) {
    d.push_back(uint8_t(v >> 16));
    d.push_back(uint8_t(v >> 8));
    d.push_back(uint8_t(v));
}
void Put16(std::vector<uint8_t>& d, int v) {
    d.push_back(uint8_t(unsigned(v) >> 8));
    d.push_back(uint8_t(v));
}
} // namespace

// Builds the data reply to a query; its function code differs from the query's. An empty result
// means that there is none, and Receive then sends at most the acknowledgement.
std::vector<uint8_t> SimBox::DataReply(uint8_t function) {
    uint16_t mask = 0;
    for (int c = 0; c < 16; ++c)
        if (m_gauges[size_t(c)].present && !(HasFault(kLostGauge) && c == m_lostGauge))
            mask |= uint16_t(1u << c);
    const uint8_t addr = HasFault(kForeignAddress) ? uint8_t(m_addr + 1) : m_addr;
    const double factor = m_factorMilli > 0 ? m_factorMilli / 1000.0 : 1.0;
    // The load in counts on top of the zero count, held within 16 bits: 1000 kN at factor 1 gives
    // 456 + 1000 = 1456.
    const int pressureCount = std::clamp(int(std::lround(m_zeroCount + m_load / factor)), 0, 65535);
    std::vector<uint8_t> d;
    switch (function) {
    case 0x45: // detection status
        d = {uint8_t(mask >> 8), uint8_t(mask), 0};
        return LongFrame(5, addr, d);
    case 0x4B: // readings
        // Absent gauges take no space: the mask tells which channels the three-byte values belong
        // to, in rising order, and the pressure count follows the last one.
        d = {uint8_t(mask >> 8), uint8_t(mask)};
        for (int c = 0; c < 16; ++c) {
            if (!(mask & (1u << c)))
                continue;
            const double raw = RawReading(c);
            if (m_gauges[size_t(c)].vibratingWire) {
                const double f = std::max(1.0, m_vwF0 + m_vwK * raw);
                // Wire gauges send even values and the others odd ones. A raw reading of 30 mm
                // gives f = 1500, then 26667, sent as 26666. Zero is replaced by 2.
                uint32_t v = uint32_t(std::lround(40000000.0 / f)) & ~1u;
                Put24(d, v == 0 ? 2 : v);
            } else {
                long long counts = std::llround(raw / 0.00124);
                uint32_t v;
                if (counts >= 0) {
                    v = uint32_t(std::min<long long>(counts, 0x7FFFFF)) | 1u;
                } else {
                    // Negative counts are stored below 16777215, which sets the top bit of the 24,
                    // and are made odd by going one lower: -806 becomes 16776409, and -1 becomes
                    // 16777213. The limits keep the two signs in separate halves of the range.
                    long long enc = counts + 16777215;
                    if (!(enc & 1))
                        --enc;
                    v = uint32_t(std::max<long long>(enc, 0x800001));
                }
                Put24(d, v);
            }
        }
        Put16(d, pressureCount);
        return LongFrame(11, addr, d);
    case 0x44: // oil pressure
        Put16(d, pressureCount);
        return LongFrame(9, addr, d);
    case 0x42: // load state: non-zero while the pump stands
        return ShortFrame(15, addr, m_pump == Pump::Stopped ? 1 : 0);
    case 0x4A: // pressure range
        d = {0, 0, 0};
        Put16(d, m_zeroCount);
        Put16(d, m_fullCount);
        return LongFrame(10, addr, d);
    case 0x4E: { // GPS
        d = {uint8_t(m_gpsValid ? 1 : 0)};
        for (float v : {m_longitudeRad, m_latitudeRad}) {
            // Sent as the bit pattern of a 32-bit float, high byte first, longitude before
            // latitude.
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            d.push_back(uint8_t(bits >> 24));
            d.push_back(uint8_t(bits >> 16));
            d.push_back(uint8_t(bits >> 8));
            d.push_back(uint8_t(bits));
        }
        return LongFrame(14, addr, d);
    }
    default:
        return {};
    }
}

std::vector<Reply> SimBox::Receive(const uint8_t* frame, int length, qint64 nowMs) {
    // The time since the last frame is played out under the old commands and faults, before this
    // frame can change either.
    AdvanceTo(nowMs);
    if (!m_faultSpans.empty()) {
        unsigned spanned = 0, on = 0;
        for (const FaultSpan& span : m_faultSpans) {
            spanned |= span.fault;
            if (nowMs >= span.fromMs && nowMs < span.toMs)
                on |= span.fault;
        }
        // A fault named in a span is ruled by its spans from then on: this overwrites what
        // SetFault chose for it. Overlapping spans add up, and changes take effect when a frame
        // arrives.
        m_faults = (m_faults & ~spanned) | on;
    }
    const bool isLong = frame[0] == 0x68;
    const uint8_t function = isLong ? frame[4] : frame[1];
    const uint8_t* data = isLong ? frame + 6 : frame + 3;
    // Returns before the frame is recorded in m_received, so the pump, the log and the link show
    // no trace of it at this box.
    if (HasFault(kRunLost) && function == 0x46 && (data[0] & 0x0F) == 1)
        return {};
    m_received.emplace_back(frame, frame + length);
    switch (function) {
    case 0x46: { // run commands
        // Loading or unloading starts only if the target lies in that direction; otherwise the
        // pump stops. The load command merely sets the target, so it has to come before the run
        // command.
        const int p = data[0] & 0x0F;
        if (p == 1)
            m_pump = m_load < m_target ? Pump::Loading : Pump::Stopped;
        else if (p == 2)
            m_pump = m_load > m_target ? Pump::Unloading : Pump::Stopped;
        else if ((p == 4 || p == 8) && !HasFault(kPumpIgnoresStop))
            m_pump = Pump::Stopped;
        break;
    }
    case 0x47: // load command
        m_target = (data[0] << 8) | data[1];
        m_startTolerance = (data[2] << 8) | data[3];
        m_currentTolerance = (data[4] << 8) | data[5];
        m_speedLoad = data[6];
        m_speedTop = data[7];
        break;
    case 0x48: // sensor settings
        m_offMask = uint16_t((data[0] << 8) | data[1]);
        m_mode = data[2];
        m_factorMilli = (data[3] << 8) | data[4];
        break;
    default:
        break;
    }
    std::vector<Reply> replies;
    // Silence withholds the replies, but the command above has already been carried out.
    if (HasFault(kSilence))
        return replies;
    const uint8_t addr = HasFault(kForeignAddress) ? uint8_t(m_addr + 1) : m_addr;
    const int slow = HasFault(kSlow) ? 4 : 1;
    if (!HasFault(kDataWithoutAck))
        replies.push_back({nowMs + m_ackLatencyMs * slow, ShortFrame(1, addr, 0)});
    if (!HasFault(kAckWithoutData)) {
        std::vector<uint8_t> data = DataReply(function);
        if (!data.empty()) {
            const int latency = function == 0x42 || function == 0x44 ? m_ackLatencyMs * 2 : m_dataLatencyMs;
            // Cuts off the end byte, the checksum and the byte before it.
            if (HasFault(kTruncated))
                data.resize(data.size() - 3);
            replies.push_back({nowMs + latency * slow, std::move(data)});
        }
    }
    for (Reply& r : replies) {
        // The checksum is found from the end of the reply. The noise goes in front afterwards, and
        // the long frame in front of that.
        if (HasFault(kWrongChecksum) && r.bytes.size() >= 6)
            r.bytes[r.bytes.size() - 2] ^= 0x01;
        if (HasFault(kGarbage)) {
            static const uint8_t noise[] = {0xA5, 0x10, 0x5A, 0xFF, 0x16};
            r.bytes.insert(r.bytes.begin(), std::begin(noise), std::end(noise));
        }
        if (HasFault(kLongFrame)) {
            // L = 200: a readings frame far longer than any reply, its checksum right.
            const std::vector<uint8_t> big = LongFrame(0x0B, addr, std::vector<uint8_t>(198, 0x5A));
            r.bytes.insert(r.bytes.begin(), big.begin(), big.end());
        }
    }
    m_sent.insert(m_sent.end(), replies.begin(), replies.end());
    return replies;
}

// The box is held by pointer, so the returned reference stays valid while more boxes are added,
// until this one is removed. If two boxes share an address, Find returns the one added first.
SimBox& SimNetwork::Add(uint8_t addr, uint32_t deviceId) {
    m_boxes.push_back(std::make_unique<SimBox>(addr, deviceId));
    return *m_boxes.back();
}

SimBox* SimNetwork::Find(uint8_t addr) {
    for (auto& box : m_boxes)
        if (box->m_addr == addr)
            return box.get();
    return nullptr;
}

void SimNetwork::Remove(uint8_t addr) {
    m_boxes.erase(std::remove_if(m_boxes.begin(), m_boxes.end(), [&](auto& b) { return b->m_addr == addr; }),
                  m_boxes.end());
}

void SimNetwork::AdvanceTo(qint64 nowMs) {
    for (auto& box : m_boxes)
        box->AdvanceTo(nowMs);
}

// Input may be split anywhere: an incomplete frame stays in m_buffer for the next call. Only
// addressed boxes are moved on to `nowMs`.
std::vector<Reply> SimNetwork::Feed(const uint8_t* bytes, int count, qint64 nowMs) {
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
    std::vector<Reply> replies;
    size_t i = 0;
    while (i < m_buffer.size()) {
        int len = 0;
        const auto check = boxframe::CheckFrame(m_buffer.data() + i, int(m_buffer.size() - i), len);
        if (check == boxframe::FrameCheck::Incomplete)
            break;
        if (check == boxframe::FrameCheck::Bad) {
            // Skips a single byte, so a good frame that starts inside the rejected bytes is still
            // found.
            ++i;
            continue;
        }
        const uint8_t* f = m_buffer.data() + i;
        // Recorded before the address is looked up, so frames for unknown boxes are kept here too.
        m_frames.emplace_back(f, f + len);
        m_frameTimes.push_back(nowMs);
        const uint8_t addr = f[0] == 0x68 ? f[5] : f[2];
        if (SimBox* box = Find(addr)) {
            auto r = box->Receive(f, len, nowMs);
            replies.insert(replies.end(), r.begin(), r.end());
        }
        i += size_t(len);
    }
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(i));
    // Replies to several frames interleave: an acknowledgement due at 150 ms goes ahead of an
    // earlier frame's data due at 1500 ms. Those due together keep the order of their frames.
    std::stable_sort(replies.begin(), replies.end(),
                     [](const Reply& a, const Reply& b) { return a.dueMs < b.dueMs; });
    return replies;
}

} // namespace boxsim

#pragma once
// A simulated field data box: answers the frames of the radio link, pumps a jack toward the
// commanded load and lets a pile settle under it. Time is given by the caller in milliseconds,
// so one model serves an in-process link on the program's clock and a program on a terminal.
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace boxsim {

// Faults that can be switched on at run time.
enum Fault : unsigned {
    kSilence = 1u << 0,         // answers nothing
    kGarbage = 1u << 1,         // noise bytes before every reply
    kWrongChecksum = 1u << 2,   // every reply with a wrong checksum
    kAckWithoutData = 1u << 3,  // acknowledges, but sends no data reply
    kDataWithoutAck = 1u << 4,  // sends the data reply without acknowledging
    kForeignAddress = 1u << 5,  // replies carry the next address
    kTruncated = 1u << 6,       // data replies lose their last bytes
    kLostGauge = 1u << 7,       // the gauge `lostGauge` is reported absent
    kPumpIgnoresStop = 1u << 8, // hold and end are acknowledged but ignored
    kPumpRunsAway = 1u << 9,    // the pump keeps loading whatever it is told (target, hold, end)
    kLongFrame = 1u << 10,      // a whole, well-formed frame of 206 bytes before every reply
    kSlow = 1u << 11,           // every reply comes four times as late
    kRunLost = 1u << 12,        // run commands (pump on) never reach the box
};

// Settlement of the pile top: s(Q) = Q/K0 + aQ/(Qu - Q) at rest; a new level adds alpha of its
// increase at once and the rest with time constant tau; unloading rebounds elastically.
struct PileParams {
    double K0 = 100.0;  // kN/mm
    double a = 2.0;     // mm
    double Qu = 2500.0; // kN
    double alpha = 0.6;
    double tauMs = 15.0 * 60000.0;
};

struct Gauge {
    bool present = false;
    bool vibratingWire = false;
    bool settlement = true; // raw = base - s; otherwise base + s
    double baseMm = 30.0;
    double tilt = 0.0;    // this gauge reads s * (1 + tilt)
    double noiseMm = 0.0; // uniform noise amplitude
};

struct Reply {
    qint64 dueMs = 0;
    std::vector<uint8_t> bytes;
};

class SimBox {
public:
    explicit SimBox(uint8_t addr, uint32_t deviceId = 0);

    // Handles one whole frame received at `nowMs`; the replies it causes, with their due times.
    std::vector<Reply> Receive(const uint8_t* frame, int length, qint64 nowMs);
    // Moves the pump and the pile on to `nowMs`.
    void AdvanceTo(qint64 nowMs);
    // Power cycle: pump stopped, load released, commanded values and settings forgotten.
    void Reset();
    // The operator's release valve: the load falls to `load` (never rises), the pump stands.
    void ReleaseTo(double load);
    void SetFault(unsigned fault, bool on) { m_faults = on ? (m_faults | fault) : (m_faults & ~fault); }
    // A fault that is on from `fromMs` and off again from `toMs`, as the frames arrive.
    void SetFaultSpan(unsigned fault, qint64 fromMs, qint64 toMs) {
        m_faultSpans.push_back({fault, fromMs, toMs});
    }
    bool HasFault(unsigned fault) const { return (m_faults & fault) != 0; }

    double Load() const { return m_load; }
    double Settlement() const { return m_settlement; }
    bool PumpStopped() const { return m_pump == Pump::Stopped; }
    // The raw reading of gauge c in mm as the box would send it (before quantisation).
    double RawReading(int c);

    uint8_t m_addr;
    uint32_t m_deviceId;
    std::array<Gauge, 16> m_gauges{};
    int m_zeroCount = 456;
    int m_fullCount = 3716;
    double m_fullRateKnPerS = 20.0; // pump at 100 %
    double m_leakKnPerS = 0.0;      // loss while the pump is stopped
    int m_ackLatencyMs = 150;
    int m_dataLatencyMs = 1500;
    double m_vwF0 = 900.0; // vibrating-wire gauges: f = f0 + K * raw mm
    double m_vwK = 20.0;
    PileParams m_pile;
    int m_lostGauge = -1;
    bool m_gpsValid = true;
    float m_longitudeRad = 2.0f, m_latitudeRad = 0.5f;

    // What the box was told.
    int m_target = 0, m_startTolerance = 0, m_currentTolerance = 0, m_speedLoad = 30, m_speedTop = 20;
    uint16_t m_offMask = 0;
    int m_factorMilli = 1000;
    uint8_t m_mode = 0;
    std::vector<std::vector<uint8_t>> m_received; // frames addressed to this box
    std::vector<Reply> m_sent;                    // every reply put on the link, as it went

private:
    enum class Pump { Stopped, Loading, Unloading };
    std::vector<uint8_t> DataReply(uint8_t function);
    void SetPileLoad(double q, qint64 nowMs);
    double RestSettlement(double q) const;

    unsigned m_faults = 0;
    struct FaultSpan {
        unsigned fault;
        qint64 fromMs, toMs;
    };
    std::vector<FaultSpan> m_faultSpans;
    Pump m_pump = Pump::Stopped;
    double m_load = 0.0;
    qint64 m_lastMs = -1;
    // Pile state: settlement now, its value at rest under the present level, and creep left.
    double m_settlement = 0.0;
    double m_pileLoad = 0.0;
    double m_creepLeft = 0.0;
    double m_maxLoad = 0.0;
    std::mt19937 m_rng{12345};
};

// The boxes on one radio link: frames from the program reach the box they address.
class SimNetwork {
public:
    SimBox& Add(uint8_t addr, uint32_t deviceId = 0);
    SimBox* Find(uint8_t addr);
    void Remove(uint8_t addr);
    // Bytes from the program at `nowMs`; the replies of every box, in due order.
    std::vector<Reply> Feed(const uint8_t* bytes, int count, qint64 nowMs);
    void AdvanceTo(qint64 nowMs);

    std::vector<std::unique_ptr<SimBox>> m_boxes;
    std::vector<std::vector<uint8_t>> m_frames; // every whole frame received, in order
    std::vector<qint64> m_frameTimes;           // the time each of them was received, ms

private:
    std::vector<uint8_t> m_buffer;
};

// Frame helpers of the box side.
std::vector<uint8_t> ShortFrame(uint8_t function, uint8_t addr, uint8_t param);
std::vector<uint8_t> LongFrame(uint8_t function, uint8_t addr, const std::vector<uint8_t>& data);

} // namespace boxsim

/*
 * Cuts the byte stream into packets, checks and answers them, and keeps the accepted ones for
 * later inspection. Feed buffers bytes until a packet is complete and passes it to Handle, which
 * applies a fault or queued answer first, then the checks, and then files the packet under
 * equipment number and pile. The public methods take m_mutex, and Handle relies on Feed holding
 * it. Texts are kept and compared as GBK, so names given by callers are converted from UTF-8. Each
 * packet counted adds one entry to both the kinds and the answers, so the two lists line up.
 */
#include "gprssimserver.h"

#include "platform/core/oledate.h"
#include "platform/core/text.h"
#include "upload/gprspacket.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace gprssim {

namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float F32(const uint8_t* p) {
    const uint32_t v = U32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

double F64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

// A blank-padded GBK field: its text without the padding; false when the bytes are not GBK.
bool Field(const uint8_t* p, std::size_t n, std::string& text) {
    std::string raw(reinterpret_cast<const char*>(p), n);
    while (!raw.empty() && raw.back() == ' ')
        raw.pop_back();
    if (raw.find('\0') != std::string::npos)
        return false;
    // The conversion serves only to detect bad bytes, which show up as U+FFFD in its result. The
    // raw GBK is what goes out, and text is left untouched on failure.
    const std::string utf8 = platform::text::GbkToUtf8(raw);
    if (utf8.find("\xEF\xBF\xBD") != std::string::npos)
        return false;
    text = raw;
    return true;
}

std::size_t SizeOfKind(uint8_t kind) {
    switch (kind) {
    case gprs::kStart:
        return gprs::kStartSize;
    case gprs::kReading:
        return gprs::kReadingSize;
    case gprs::kLog:
        return gprs::kLogSize;
    case gprs::kEnd:
    case gprs::kRegister:
        return gprs::kEndSize;
    default:
        // No framed packet has length 0, so an unlisted kind fails the size check in Handle.
        return 0;
    }
}

// Four sizes cover five kinds, since end and register packets share one.
bool KnownLength(uint32_t n) {
    return n == gprs::kStartSize || n == gprs::kReadingSize || n == gprs::kLogSize || n == gprs::kEndSize;
}

} // namespace

std::vector<uint8_t> MakeReply(const char* code, const char* packetCode, uint8_t kind) {
    std::vector<uint8_t> r(gprs::kReplySize, 0);
    std::memcpy(r.data(), "QEL", 3);
    // These are the low bytes of two little-endian 32-bit lengths; the zero fill supplies the
    // rest.
    r[3] = r[7] = gprs::kReplySize;
    std::memcpy(r.data() + 11, packetCode, 3);
    r[14] = kind;
    std::memcpy(r.data() + 18, code, 3);
    return r;
}

void Server::AddDevice(const std::string& equipmentNo) {
    std::lock_guard lock(m_mutex);
    m_devices.insert(platform::text::Utf8ToGbk(equipmentNo));
}

void Server::AddUser(const std::string& user) {
    std::lock_guard lock(m_mutex);
    m_users.insert(platform::text::Utf8ToGbk(user));
}

void Server::SetFault(Fault f) {
    std::lock_guard lock(m_mutex);
    m_fault = f;
}

void Server::SetReplyToProvisional(bool on) {
    std::lock_guard lock(m_mutex);
    m_bReplyProvisional = on;
}

void Server::QueueReply(const std::string& code, int count) {
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < count; ++i)
        m_queued.push_back(code);
}

std::vector<std::vector<uint8_t>> Server::Feed(const uint8_t* data, std::size_t n) {
    std::lock_guard lock(m_mutex);
    std::vector<std::vector<uint8_t>> replies;
    m_buffer.insert(m_buffer.end(), data, data + n);
    for (;;) {
        // Resynchronise on the magic.
        auto it = std::search(m_buffer.begin(), m_buffer.end(), "QEL", "QEL" + 3);
        m_buffer.erase(m_buffer.begin(), it);
        // The magic and two 4-byte lengths make 11 bytes; with fewer, m_buffer keeps them for the
        // next Feed.
        if (m_buffer.size() < 11)
            break;
        const uint32_t total = U32(m_buffer.data() + 3);
        if (!KnownLength(total) || U32(m_buffer.data() + 7) != total) {
            // No packet can be framed: answer "E05" and look for the next magic.
            ++m_nPackets;
            m_kinds.push_back(-1);
            m_answers.push_back("E05");
            replies.push_back(MakeReply("E05", "001", 0));
            // Only the first byte goes, so that the search can find a magic inside the rejected
            // bytes.
            m_buffer.erase(m_buffer.begin());
            continue;
        }
        if (m_buffer.size() < total)
            break;
        std::vector<uint8_t> packet(m_buffer.begin(), m_buffer.begin() + total);
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + total);
        bool answer = true;
        std::vector<uint8_t> reply = Handle(packet, answer);
        if (answer)
            replies.push_back(std::move(reply));
    }
    return replies;
}

std::vector<uint8_t> Server::Handle(const std::vector<uint8_t>& p, bool& answer) {
    ++m_nPackets;
    const uint8_t kind = p[14];
    m_kinds.push_back(kind);
    const char* code = kind == gprs::kRegister ? "III" : "001";
    auto reply = [&](const char* status) {
        m_answers.push_back(status);
        return MakeReply(status, code, kind);
    };
    if (m_fault == Fault::Silent) {
        answer = false;
        m_answers.push_back("");
        return {};
    }
    const bool provisional = kind == gprs::kReading && p.size() == gprs::kReadingSize && p[112] == 2;
    // The packet is still handled and its code recorded; only the sending is suppressed.
    if (provisional && !m_bReplyProvisional)
        answer = false;
    if (m_fault == Fault::ShortReply) {
        auto r = reply("SOK");
        r.resize(20);
        return r;
    }
    if (m_fault == Fault::Garbage) {
        m_answers.push_back("???");
        return std::vector<uint8_t>(gprs::kReplySize, 0x5A);
    }
    if (m_fault == Fault::EndlessE05)
        return reply("E05");
    if (m_fault == Fault::Busy)
        return reply("E10");
    // Faults that returned above leave the queue alone. A provisional reading uses up a code too,
    // even when its answer is not sent.
    if (!m_queued.empty()) {
        const std::string queued = m_queued.front();
        m_queued.pop_front();
        return reply(queued.c_str());
    }
    const char* ok = m_fault == Fault::LowerOk ? "sOk" : "SOK";

    // Head checks.
    if (std::memcmp(p.data(), "QEL", 3) != 0 || kind < gprs::kStart || kind > gprs::kRegister ||
        std::memcmp(p.data() + 11, code, 3) != 0 || p[p.size() - 2] != 'F')
        return reply("E02");
    // The checks run in a fixed order, so a packet wrong in several ways gets the first code that
    // applies: E02 for the head, then E05 for the size, then E01 for the checksum.
    if (SizeOfKind(kind) != p.size())
        return reply("E05");
    if (gprs::CalcCheckSum(p.data(), p.size() - 1) != p.back())
        return reply("E01");
    // Fields of the head (the start head and the log head place them apart).
    std::string device, equip, user, project, pile;
    bool ok1 = true;
    if (kind == gprs::kStart) {
        // These four need only decode; they may be blank and are not looked at again.
        std::string model, company, site, personnel;
        ok1 = Field(&p[16], 16, model) && Field(&p[32], 10, device) && Field(&p[42], 20, equip) &&
              Field(&p[70], 10, user) && Field(&p[80], 40, company) && Field(&p[120], 40, project) &&
              Field(&p[160], 60, site) && Field(&p[220], 20, personnel) && Field(&p[248], 16, pile);
        if (ok1 && (p[280] != 'D' || U32(&p[281]) != gprs::kInfoBlockLength || p[1513] != 'E'))
            return reply("E05");
        // Fourteen lines of 82 bytes start at 285, each ending in CR LF: the first at 365 and 366,
        // the last at 1431 and 1432.
        for (int i = 0; ok1 && i < 14; ++i)
            ok1 = p[285 + 82 * i + 80] == '\r' && p[285 + 82 * i + 81] == '\n';
    } else if (kind == gprs::kLog) {
        ok1 = Field(&p[16], 10, device) && Field(&p[26], 20, equip) && Field(&p[54], 10, user) &&
              Field(&p[64], 40, project) && Field(&p[104], 16, pile);
    } else {
        ok1 = Field(&p[16], 10, device) && Field(&p[26], 20, equip) && Field(&p[46], 10, user) &&
              Field(&p[56], 40, project) && Field(&p[96], 16, pile);
    }
    if (!ok1)
        return reply("E05");
    // The project may be blank. The device field need only be non-empty, as the lookup below goes
    // by equipment number.
    if (device.empty() || equip.empty() || user.empty() || pile.empty())
        return reply("E08");
    if (!m_devices.count(equip))
        return reply("E03");
    if (!m_users.count(user))
        return reply("E04");

    // The lookup creates a missing record, so it must come after the checks above; a packet they
    // refuse leaves no trace in m_tests.
    TestRecord& t = m_tests[{equip, pile}];
    switch (kind) {
    case gprs::kRegister:
        // Only registration is refused once an end is kept; starts, readings and log entries are
        // still taken.
        if (t.nEnds > 0)
            return reply("E09");
        ++t.nRegistrations;
        break;
    case gprs::kStart:
        // A start sent again because its answer came late is the same packet: a repeat.
        if (t.nStarts > 0 && t.startPacket == p) {
            m_events.push_back("repeat start " + pile);
            break;
        }
        // A differing start is counted and replaces the kept date and packet, while the rows stay.
        m_events.push_back("start " + pile);
        ++t.nStarts;
        t.dStartDate = F64(&p[62]);
        t.startPacket = p;
        break;
    case gprs::kReading: {
        if (provisional) {
            ++t.nProvisional;
            break;
        }
        // The body is 77 bytes: the byte at 112 and nineteen 4-byte floats from 113 to 188.
        std::vector<uint8_t> body(p.begin() + 112, p.begin() + 189);
        char line[160];
        std::snprintf(line, sizeof line, "%s %.1f %.7f %.3f", pile.c_str(), double(F32(&p[113])),
                      double(F32(&p[117])), double(F32(&p[125])));
        // Only the last row is compared, so a body that returns after a different one is kept as a
        // new row.
        if (!t.rows.empty() && t.rows.back().body == body) {
            ++t.nRowRepeats;
            m_events.push_back(std::string("repeat ") + line);
            break;
        }
        m_events.push_back(std::string("reading ") + line);
        Reading r;
        r.fControlLoad = F32(&p[113]);
        r.fDayFraction = F32(&p[117]);
        r.fLoad = F32(&p[121]);
        for (int k = 0; k < 16; ++k)
            r.fGauge[k] = F32(&p[125 + 4 * k]);
        const double startFraction = t.dStartDate - std::floor(t.dStartDate);
        const float before = t.rows.empty() ? static_cast<float>(startFraction) : t.rows.back().fDayFraction;
        // A fraction below the previous one means midnight has passed. With a start at 0.99, a
        // first reading at 0.01 gets day 1 and a next one at 0.02 stays there. The margin of 1e-6
        // day, about 0.09 s, absorbs rounding to float. Each reading adds at most one day, so a
        // gap of several days counts as one or none.
        r.nDay = (t.rows.empty() ? 0 : t.rows.back().nDay) + (r.fDayFraction + 1e-6f < before ? 1 : 0);
        r.body = std::move(body);
        t.rows.push_back(std::move(r));
        break;
    }
    case gprs::kLog: {
        std::vector<uint8_t> body(p.begin() + 120, p.begin() + 163);
        // As with readings, only the latest entry is compared, but here a repeat is counted
        // without an event.
        if (!t.logs.empty() && t.logs.back().body == body) {
            ++t.nLogRepeats;
            break;
        }
        LogEntry e;
        e.strText.assign(reinterpret_cast<const char*>(&p[121]), 30);
        while (!e.strText.empty() && e.strText.back() == ' ')
            e.strText.pop_back();
        e.fOld = F32(&p[151]);
        e.fDayFraction = F32(&p[155]);
        e.fNew = F32(&p[159]);
        char line[160];
        // The event gives old, new, fraction, while the packet holds old, fraction, new.
        std::snprintf(line, sizeof line, "log %s %.3f %.3f %.7f", pile.c_str(), double(e.fOld), double(e.fNew),
                      double(e.fDayFraction));
        m_events.push_back(line);
        e.body = std::move(body);
        t.logs.push_back(std::move(e));
        break;
    }
    case gprs::kEnd:
        // An end sent again because its answer came late is the same packet: a repeat.
        if (t.nEnds > 0 && t.endPacket == p) {
            m_events.push_back("repeat end " + pile);
            break;
        }
        m_events.push_back("end " + pile);
        ++t.nEnds;
        t.endPacket = p;
        break;
    default:
        break;
    }
    // Repeats get the ok code too, so a sender that missed the first answer can move on.
    return reply(ok);
}

std::vector<std::string> Server::TakeEvents() {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    // Swapping leaves m_events empty, so each line is handed out once.
    out.swap(m_events);
    return out;
}

TestRecord Server::Test(const std::string& equipmentNo, const std::string& pile) const {
    std::lock_guard lock(m_mutex);
    // Unlike operator[], find adds no record when the test is unknown; the caller then gets an
    // empty one.
    auto it = m_tests.find({platform::text::Utf8ToGbk(equipmentNo), platform::text::Utf8ToGbk(pile)});
    return it == m_tests.end() ? TestRecord{} : it->second;
}

int Server::PacketCount() const {
    std::lock_guard lock(m_mutex);
    return m_nPackets;
}

std::vector<std::string> Server::Answers() const {
    std::lock_guard lock(m_mutex);
    return m_answers;
}

std::vector<int> Server::Kinds() const {
    std::lock_guard lock(m_mutex);
    return m_kinds;
}

} // namespace gprssim

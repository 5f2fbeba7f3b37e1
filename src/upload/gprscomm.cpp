/*
 * Exchanges bytes over a serial link and collects replies of fixed size. CGPRSComm owns one link
 * at a time, opened by path or handed over through Attach, and purges its buffers before use.
 * CGprsSerialLink does the port work, reading in short slices up to a deadline. ReadReply gathers
 * the pieces that Read delivers until a reply is whole or the tries run out.
 */
#include "upload/gprscomm.h"

#include "platform/core/clock.h"
#include "upload/gprspacket.h"

#include <algorithm>
#include <cstring>

bool CGprsSerialLink::Open(const QString& path) {
    platform::SerialSettings settings;
    settings.nBaud = CGPRSComm::kBaud;
    settings.nDataBits = 8;
    settings.cParity = 'N';
    settings.nStopBits = 1;
    settings.bKeepFlowControl = true;
    if (!m_port.Open(path, settings))
        return false;
    m_port.SetTimeouts(CGPRSComm::kReadTimeoutMs, CGPRSComm::kWriteTimeoutMs);
    return true;
}

int CGprsSerialLink::Write(const uint8_t* data, int n) {
    // 1 ms a byte plus 5 s, as the port's write limit.
    return m_port.Write(data, n, n + CGPRSComm::kWriteTimeoutMs);
}

int CGprsSerialLink::Read(uint8_t* data, int n, int timeoutMs) {
    platform::Clock& clock = platform::CurrentClock();
    const qint64 deadline = clock.TickMs() + timeoutMs;
    int got = 0;
    while (got < n) {
        const qint64 before = clock.TickMs();
        if (before >= deadline)
            break;
        // A timeout of 120 ms is waited in slices of 50, 50 and 20.
        const int slice = static_cast<int>(std::min<qint64>(50, deadline - before));
        const int r = m_port.Read(data + got, n - got, slice);
        // Bytes that came before the error are still delivered; -1 means that none did.
        if (r < 0)
            return got > 0 ? got : -1;
        got += r;
        // A clock that does not run by itself (simulated) is moved by the slice waited.
        const qint64 moved = clock.TickMs() - before;
        if (got < n && moved < slice)
            clock.SleepMs(slice - moved);
    }
    return got;
}

bool CGPRSComm::Open(const QString& strPath) {
    // The old link goes first, so a failed open leaves the object without a link.
    Close();
    auto link = std::make_unique<CGprsSerialLink>();
    if (!link->Open(strPath))
        return false;
    link->PurgeInput();
    link->PurgeOutput();
    m_link = std::move(link);
    return true;
}

void CGPRSComm::Attach(std::unique_ptr<CGprsLink> link) {
    Close();
    m_link = std::move(link);
    if (m_link) {
        m_link->PurgeInput();
        m_link->PurgeOutput();
    }
}

bool CGPRSComm::Close() {
    m_link.reset();
    return true;
}

int CGPRSComm::Read(uint8_t* buffer, int count) {
    if (!m_link)
        return -1;
    // The buffer must hold count + 1 bytes, since a terminating zero follows the data.
    std::memset(buffer, 0, static_cast<std::size_t>(count) + 1);
    // After a line error the pending input is dropped and the call reports 0, the same as silence.
    if (m_link->TakeLineError()) {
        m_link->PurgeInput();
        return 0;
    }
    const int n = m_link->Read(buffer, count, kReadTimeoutMs);
    if (n <= 0)
        return 0;
    buffer[n] = 0;
    return n;
}

int CGPRSComm::Write(const uint8_t* buffer, int count) {
    if (count == 0)
        return 0;
    if (!m_link || !buffer)
        return -1;
    if (m_link->TakeLineError()) {
        m_link->PurgeOutput();
        return -1;
    }
    const int n = m_link->Write(buffer, count);
    // A failed link write becomes 0; -1 is kept for a missing link, a null buffer or a line error.
    return n < 0 ? 0 : n;
}

int CGPRSComm::ReadReply(uint8_t* buffer, int tries) {
    int have = 0;
    uint8_t chunk[gprs::kReplySize + 1];
    for (int t = 0; t < tries; ++t) {
        // Asks only for the bytes still missing, so chunk and buffer cannot overrun.
        const int n = Read(chunk, gprs::kReplySize - have);
        if (n > 0) {
            std::memcpy(buffer + have, chunk, static_cast<std::size_t>(n));
            have += n;
        }
        if (have == gprs::kReplySize)
            return gprs::kReplySize;
        // Every unfinished try waits, even without a link: 5 tries take at least 1500 ms.
        platform::CurrentClock().SleepMs(300);
    }
    // Drops what has arrived, so that a late piece is not taken for the start of the next reply.
    // The buffer may still hold a partial one.
    DiscardInput();
    return -1;
}

void CGPRSComm::DiscardInput() {
    if (m_link)
        m_link->PurgeInput();
}

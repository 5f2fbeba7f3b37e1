#pragma once
// The GPRS modem's port. The modem is a transparent pipe to the supervision server: bytes
// written go to the server, the server's replies come back. Under the port lies a link: the
// serial device of the modem, or (tests, the simulated field test) a link to the simulated modem
// in this process. Every wait runs on the program clock.
#include "platform/core/serialport.h"

#include <QString>
#include <cstdint>
#include <memory>

// What the port reads from and writes to.
class CGprsLink {
public:
    virtual ~CGprsLink() = default;
    // Writes the bytes; the count written, -1 when the device failed.
    virtual int Write(const uint8_t* data, int n) = 0;
    // Reads up to n bytes, waiting at most `timeoutMs` of the program clock; returns as soon as
    // n bytes are in, else with what came (0 for nothing); -1 when the device failed.
    virtual int Read(uint8_t* data, int n, int timeoutMs) = 0;
    // Discards what was received and not read (input) and/or written and not sent (output).
    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;
    // A line error (framing, parity, overrun, break) since the last call.
    virtual bool TakeLineError() = 0;
};

// The serial device of the modem. Reads wait in short slices on the device and go by the
// program clock.
class CGprsSerialLink : public CGprsLink {
public:
    // Opens `path` exclusively at 57600 baud, 8 data bits, no parity, 1 stop bit, keeping the
    // flow control the device reports.
    bool Open(const QString& path);
    platform::SerialPort& Port() { return m_port; }

    int Write(const uint8_t* data, int n) override;
    int Read(uint8_t* data, int n, int timeoutMs) override;
    void PurgeInput() override { m_port.PurgePort(platform::SerialPort::PurgeInput); }
    void PurgeOutput() override { m_port.PurgePort(platform::SerialPort::PurgeOutput); }
    bool TakeLineError() override { return m_port.TakeLineErrors() > 0; }

private:
    platform::SerialPort m_port;
};

class CGPRSComm {
public:
    static constexpr int kBaud = 57600;
    static constexpr int kReadTimeoutMs = 5000;
    static constexpr int kWriteTimeoutMs = 5000;

    CGPRSComm() = default;
    ~CGPRSComm() { Close(); }
    CGPRSComm(const CGPRSComm&) = delete;
    CGPRSComm& operator=(const CGPRSComm&) = delete;

    // Opens the modem's serial device (a path); an open port is closed first. Everything
    // pending is discarded. False when the device cannot be opened or set up.
    bool Open(const QString& strPath);
    // Uses `link` as the port (the simulated modem); an open port is closed first.
    void Attach(std::unique_ptr<CGprsLink> link);
    bool Close();
    bool IsOpen() const { return m_link != nullptr; }

    // Zeroes count + 1 bytes, then reads up to count bytes (at most 5 s); the count read. -1
    // when closed; 0 after a line error (the input is discarded) or when the device failed.
    int Read(uint8_t* buffer, int count);
    // Writes count bytes; the count written. 0 for nothing to write; -1 when closed, without
    // data, or after a line error (the output is discarded).
    int Write(const uint8_t* buffer, int count);
    // Collects one 28-byte reply in up to `tries` reads, 300 ms after each read that leaves it
    // incomplete. 28, or -1 (the input is then discarded).
    int ReadReply(uint8_t* buffer, int tries);
    // Discards the bytes received and not read.
    void DiscardInput();

private:
    std::unique_ptr<CGprsLink> m_link;
};

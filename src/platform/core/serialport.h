#pragma once
// A serial port on a POSIX terminal device (/dev/ttyS0, /dev/ttyUSB0, a pseudo-terminal ...).
//
// The port is held exclusively: TIOCEXCL keeps other ordinary users out and an flock on the open
// file keeps out every other opener, this process and root included. The line runs raw: no
// echo, no CR/LF translation, no flow control, no signals. Reads and writes wait with poll() and
// never block longer than their time-out.
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>

namespace platform {

// Line settings. Data bits 5..8, parity 'N', 'O' or 'E', stop bits 1 or 2.
struct SerialSettings {
    int nBaud = 9600;
    int nDataBits = 8;
    char cParity = 'N';
    int nStopBits = 1;
    // Keep the hardware (RTS/CTS) and software (XON/XOFF) flow control the device reports
    // when the line is set, instead of turning both off.
    bool bKeepFlowControl = false;
};

class SerialPort {
public:
    enum Purge { PurgeInput = 1, PurgeOutput = 2, PurgeBoth = 3 };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device at `path` with the given line (8N1 raw by default). A port that is
    // already open in this object is closed first. Fails when the device cannot be opened, is
    // not a terminal, is held by another opener, or the line cannot be set; the port is then
    // closed and LastError()/ErrorString() tell why.
    bool Open(const QString& path, int nBaud = 9600);
    bool Open(const QString& path, const SerialSettings& settings);
    void Close();
    bool IsOpen() const { return m_nFd >= 0; }
    QString Path() const { return m_strPath; }
    int Handle() const { return m_nFd; }

    // Changes the line of an open port. Unsupported speeds or settings return false and leave
    // the line as it was.
    bool SetSettings(const SerialSettings& settings);
    bool SetBaudRate(int nBaud);
    SerialSettings Settings() const { return m_settings; }
    static bool IsSupportedBaudRate(int nBaud);

    // Default time-outs of Read(buf, n) and Write(buf, n), total per call, in ms. A negative
    // value waits without limit; 0 takes only what is there at once.
    void SetTimeouts(int nReadTotalMs, int nWriteTotalMs);
    int ReadTimeout() const { return m_nReadTimeoutMs; }
    int WriteTimeout() const { return m_nWriteTimeoutMs; }

    // Reads up to `nCount` bytes, waiting at most `nTimeoutMs` in all; returns as soon as
    // `nCount` bytes are in, or when the time is up with what arrived by then (0 for nothing).
    // -1 when the port is closed or the device failed (unplugged).
    int Read(void* pBuffer, int nCount, int nTimeoutMs);
    int Read(void* pBuffer, int nCount) { return Read(pBuffer, nCount, m_nReadTimeoutMs); }
    QByteArray Read(int nMaxCount, int nTimeoutMs);

    // Writes all `nCount` bytes, waiting at most `nTimeoutMs` in all for room in the output
    // queue; returns the number written (fewer when the time ran out), -1 when the port is closed
    // or the device failed.
    int Write(const void* pBuffer, int nCount, int nTimeoutMs);
    int Write(const void* pBuffer, int nCount) { return Write(pBuffer, nCount, m_nWriteTimeoutMs); }
    int Write(const QByteArray& data) { return Write(data.constData(), int(data.size())); }

    // Waits until at least one byte can be read (the "character received" event): true when a
    // byte is there, false on time-out, a closed port or a failed device.
    bool WaitForReadyRead(int nTimeoutMs);

    // Bytes received and not yet read; bytes written and not yet sent. -1 when closed.
    int BytesAvailable() const;
    int BytesToWrite() const;

    // Discards bytes received and not read (input) and/or written and not sent (output).
    bool PurgePort(int nWhich = PurgeBoth);
    // Waits until every written byte has left the port.
    bool Drain();

    // Modem control lines. False where the device has none (a pseudo-terminal).
    bool SetDtr(bool bOn);
    bool SetRts(bool bOn);

    // Framing, parity, overrun and break errors counted by the driver since the last call
    // (or since Open). 0 where the driver does not count them.
    int TakeLineErrors();

    // The error of the last failed call. A reader thread may wait on the port while another
    // thread writes or purges it, so the field is atomic.
    int LastError() const { return m_nLastError.load(std::memory_order_relaxed); }
    QString ErrorString() const;

private:
    bool Fail(int nError);
    bool ApplySettings(const SerialSettings& settings);
    bool SetModemLine(int nLine, bool bOn);
    int LineErrorCount() const;

    int m_nFd = -1;
    QString m_strPath;
    SerialSettings m_settings;
    int m_nReadTimeoutMs = 1000;
    int m_nWriteTimeoutMs = 1000;
    std::atomic<int> m_nLastError{0};
    int m_nLineErrorBase = 0;
};

// One serial port of the machine.
struct SerialPortInfo {
    QString strPath;        // device to open, e.g. "/dev/ttyUSB0"
    QString strName;        // kernel name, e.g. "ttyUSB0"
    QString strById;        // link under /dev/serial/by-id naming this device, or empty
    QString strDriver;      // kernel driver, e.g. "ftdi_sio", "serial8250"
    QString strDisplayName; // for lists: "ttyUSB0 (usb-FTDI_FT232R_USB_UART_A1-if00-port0)"
};

// The machine's serial ports: the entries of /sys/class/tty that belong to a device with a
// driver (virtual terminals and pseudo-terminals have none); 8250-style ports only when a UART
// was found behind them. Sorted by name with numbers in numeric order (ttyS2 before ttyS10).
// The folders can be given for tests.
QList<SerialPortInfo> ListSerialPorts(const QString& strSysClassTty = QStringLiteral("/sys/class/tty"),
                                      const QString& strDevDir = QStringLiteral("/dev"),
                                      const QString& strByIdDir = QStringLiteral("/dev/serial/by-id"));

// The machine's serial ports (above) followed by each path of `named` that is a character device
// they do not hold already: a pseudo-terminal served by a simulated device, for instance.
QList<SerialPortInfo> ListSerialPortsAnd(const QStringList& named);

} // namespace platform

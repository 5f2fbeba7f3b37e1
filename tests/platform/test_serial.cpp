/*
 * Runs the serial port class and the port listing without any hardware. For the port, a
 * pseudo-terminal pair stands in for the cable: the port opens the slave path, and the test sends,
 * receives or hangs up on the master side, then compares bytes, termios flags, return values and
 * error codes. Waits are checked on two sides: a lower bound inside each try, and an upper bound
 * on the shortest of several tries, so a busy machine does not fail the test. The listing is run
 * on a sysfs-like tree of folders and links in a temporary directory, and also on the real
 * machine, where only properties that hold for any set of ports are checked.
 */
#include "platform/core/serialport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <unistd.h>

using platform::SerialPort;
using platform::SerialPortInfo;
using platform::SerialSettings;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps a change of the system time out of the measurement. The cast cuts off
// fractions, so 250.9 ms counts as 250.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A pseudo-terminal pair: the port opens the slave path, the test plays the device on the master.
class Pty {
public:
    // The slave can be opened only after grantpt and unlockpt. If a step fails, m_strSlave stays
    // empty, which Ok() reports, and the destructor still closes a master that was opened.
    Pty() {
        m_nMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_nMaster < 0 || ::grantpt(m_nMaster) != 0 || ::unlockpt(m_nMaster) != 0)
            return;
        // ptsname returns a buffer that a later call may overwrite, so the path is copied into the
        // string at once.
        m_strSlave = QString::fromLocal8Bit(::ptsname(m_nMaster));
        // The pair starts raw, so that no echo or newline translation is in force before a port
        // opens the slave.
        termios tio{};
        ::tcgetattr(m_nMaster, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_nMaster, TCSANOW, &tio);
    }
    ~Pty() { CloseMaster(); }
    // Also called by tests to make the device vanish: the slave side then sees a hangup. Setting
    // the descriptor to -1 makes the destructor's later call do nothing, so a number that was
    // reused meanwhile is not closed by mistake.
    void CloseMaster() {
        if (m_nMaster >= 0)
            ::close(m_nMaster);
        m_nMaster = -1;
    }
    // Both parts are needed: after a failed grantpt the master is open but there is no slave path.
    bool Ok() const { return m_nMaster >= 0 && !m_strSlave.isEmpty(); }
    QString SlavePath() const { return m_strSlave; }

    // write may take only part of the data, so the loop goes on from what was accepted. The fatal
    // assertion leaves this function only; the calling test runs on and is marked as failed.
    void Send(const QByteArray& data) const {
        qsizetype done = 0;
        while (done < data.size()) {
            ssize_t n = ::write(m_nMaster, data.constData() + done, size_t(data.size() - done));
            ASSERT_GT(n, 0);
            done += n;
        }
    }
    // Collects `count` bytes from the device side, giving up after `timeoutMs`.
    QByteArray Receive(int count, int timeoutMs) const {
        // May return more than `count` bytes, since one read takes up to 512. Callers that compare
        // the whole result therefore notice surplus bytes too.
        QByteArray got;
        const auto start = Clock::now();
        while (got.size() < count && MsSince(start) < timeoutMs) {
            // Polling in slices of 50 ms lets the loop look at the clock again, so the wait can
            // overrun its limit by about one slice. A poll that times out or is interrupted just
            // starts the next round.
            pollfd pfd{m_nMaster, POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0)
                continue;
            char buf[512];
            ssize_t n = ::read(m_nMaster, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
        }
        return got;
    }

private:
    int m_nMaster = -1;
    QString m_strSlave;
};

// A wait measured on a busy machine can come out long (this thread may be held up for a while)
// but never short. `once` runs one try of an experiment, checks everything else itself, and
// returns the milliseconds it measured; it runs until one try takes at most `limitMs`, five
// tries at most, and the shortest is returned: a wait that is too long every time is a fault.
template <class F> long long ShortestTry(long long limitMs, F once) {
    long long shortest = once();
    // With a limit of 600 and tries of 900, 650 and 310 ms, the loop stops after the third and
    // returns 310. Checks inside `once` count in every try, even one whose time is discarded, and
    // each try must leave things ready for the next.
    for (int i = 1; i < 5 && shortest > limitMs; ++i)
        shortest = std::min(shortest, once());
    return shortest;
}

// Covers the values a terminal may act on instead of passing, such as 3 (interrupt), 10 and 13
// (line ends), 17 and 19 (flow control), as well as 0 and 255.
QByteArray AllByteValues() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

} // namespace

TEST(SerialPort, AllByteValuesPassRawAt4800Baud8N1) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), 4800)) << port.ErrorString().toStdString();

    // The settings are read back through the port's own descriptor, so this checks what the
    // terminal driver holds and not what the port object remembers.
    termios tio{};
    ASSERT_EQ(::tcgetattr(port.Handle(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B4800));
    EXPECT_EQ(::cfgetispeed(&tio), speed_t(B4800));
    // CSIZE is a field of several bits, so it is compared as a whole with CS8.
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    // Each of these flags would change or swallow bytes: ICRNL turns 13 into 10, ISTRIP clears the
    // eighth bit, and IXON takes 17 and 19 for itself.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);

    const QByteArray bytes = AllByteValues();
    // Port to device: every value, CR and LF included, arrives unchanged and in order.
    ASSERT_EQ(port.Write(bytes), 256);
    EXPECT_EQ(pty.Receive(256, 2000), bytes);
    // Device to port: likewise, and nothing is echoed back to the device.
    pty.Send(bytes);
    EXPECT_EQ(port.Read(256, 2000), bytes);
    // Silence can only be shown by waiting it out, so this takes the full 200 ms; an echoed byte
    // would end it early.
    EXPECT_TRUE(pty.Receive(1, 200).isEmpty());
}

TEST(SerialPort, ReadWaitsForItsTotalTimeoutAndReturnsWhatArrived) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), 4800));
    char buf[16];

    EXPECT_LE(ShortestTry(600,
                          [&] {
                              const auto start = Clock::now();
                              EXPECT_EQ(port.Read(buf, 10, 300), 0);
                              const auto elapsed = MsSince(start);
                              // The 50 ms below the requested 300 allow for coarse timing. The
                              // upper limit of 600 is applied outside, to the shortest try.
                              EXPECT_GE(elapsed, 250);
                              return elapsed;
                          }),
              600);

    // A short answer: the three bytes that came, after the full wait.
    pty.Send(QByteArray("\x10\x8e\x16", 3));
    auto start = Clock::now();
    EXPECT_EQ(port.Read(buf, 10, 300), 3);
    EXPECT_GE(MsSince(start), 250);
    EXPECT_EQ(QByteArray(buf, 3), QByteArray("\x10\x8e\x16", 3));

    // A complete answer ends the wait at once; the default time-out is used without one given.
    port.SetTimeouts(5000, 5000);
    // The six bytes come after about 100 ms while the default time-out is 5000, so a result under
    // 2000 shows that the sixth byte ended the read.
    EXPECT_LT(ShortestTry(2000,
                          [&] {
                              // Read blocks this thread, so the device needs its own. It is joined
                              // before the lambda returns, because destroying a joinable thread
                              // ends the program; the time is taken before the join.
                              std::thread device([&] {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                  pty.Send(QByteArray(6, '\x55'));
                              });
                              const auto start = Clock::now();
                              EXPECT_EQ(port.Read(buf, 6), 6);
                              const auto elapsed = MsSince(start);
                              device.join();
                              return elapsed;
                          }),
              2000);

    // Time-out 0 takes only what is there.
    EXPECT_LT(ShortestTry(1000,
                          [&] {
                              const auto start = Clock::now();
                              EXPECT_EQ(port.Read(buf, 4, 0), 0);
                              // This empty wait is part of the measured time, so a good try comes
                              // to a little over 100 ms.
                              EXPECT_FALSE(port.WaitForReadyRead(100));
                              pty.Send("x");
                              EXPECT_TRUE(port.WaitForReadyRead(1000));
                              // Waiting for input does not consume it: the byte is still there to
                              // be counted and read.
                              EXPECT_EQ(port.BytesAvailable(), 1);
                              const auto elapsed = MsSince(start);
                              EXPECT_EQ(port.Read(buf, 1, 1000), 1); // the next try starts empty
                              return elapsed;
                          }),
              1000);
}

TEST(SerialPort, SecondOpenOfTheSamePortIsRefusedUntilClosed) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort first;
    ASSERT_TRUE(first.Open(pty.SlavePath(), 4800));

    SerialPort second;
    // Both objects live in the same process, so the refusal must hold between two ports of one
    // program. A lock that excludes only other processes would not pass here.
    EXPECT_FALSE(second.Open(pty.SlavePath(), 4800));
    EXPECT_EQ(second.LastError(), EBUSY);
    EXPECT_FALSE(second.IsOpen());
    // The refused open leaves the first one working.
    EXPECT_EQ(first.Write("ok", 2), 2);
    EXPECT_EQ(pty.Receive(2, 1000), QByteArray("ok"));

    first.Close();
    EXPECT_TRUE(second.Open(pty.SlavePath(), 4800));
}

TEST(SerialPort, BaudRatesAreSetOrRefusedWithTheLineKept) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), 9600));
    const std::pair<int, speed_t> rates[] = {{1200, B1200},   {2400, B2400},    {4800, B4800},
                                             {9600, B9600},   {19200, B19200},  {38400, B38400},
                                             {57600, B57600}, {115200, B115200}};
    for (const auto& [baud, speed] : rates) {
        EXPECT_TRUE(port.SetBaudRate(baud)) << baud;
        termios tio{};
        ::tcgetattr(port.Handle(), &tio);
        EXPECT_EQ(::cfgetospeed(&tio), speed) << baud;
        EXPECT_EQ(port.Settings().nBaud, baud);
    }
    // A refused rate must leave the settings at the last accepted one, which is 115200 from the
    // end of the table.
    EXPECT_FALSE(port.SetBaudRate(12345));
    EXPECT_EQ(port.LastError(), EINVAL);
    EXPECT_EQ(port.Settings().nBaud, 115200);

    SerialSettings bad;
    bad.nDataBits = 9;
    EXPECT_FALSE(port.SetSettings(bad));
    // The values are speed, data bits, parity and stop bits. The parity letter is given in lower
    // case and reported back below as 'E'.
    SerialSettings even{57600, 7, 'e', 2};
    ASSERT_TRUE(port.SetSettings(even));
    termios tio{};
    ::tcgetattr(port.Handle(), &tio);
    // A pseudo-terminal keeps 8 bits without parity whatever it is told; the stop bits stay.
    EXPECT_EQ(tio.c_cflag & CSTOPB, tcflag_t(CSTOPB));
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B57600));
    EXPECT_EQ(port.Settings().cParity, 'E');

    // An unsupported speed fails the open and leaves the port free.
    SerialPort other;
    // The port is closed first, since otherwise the open below would fail because the line is busy
    // and not because of the speed.
    port.Close();
    EXPECT_FALSE(other.Open(pty.SlavePath(), 1234));
    EXPECT_FALSE(other.IsOpen());
    EXPECT_TRUE(port.Open(pty.SlavePath(), 57600));
}

TEST(SerialPort, OpenFailuresAndClosedPort) {
    QTemporaryDir dir;
    // An ordinary file can be opened but is no terminal, so it gives ENOTTY, where a missing path
    // gives ENOENT.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    SerialPort port;
    EXPECT_FALSE(port.Open(dir.filePath("missing"), 9600));
    EXPECT_EQ(port.LastError(), ENOENT);
    EXPECT_FALSE(port.ErrorString().isEmpty());
    EXPECT_FALSE(port.Open(dir.filePath("plain"), 9600));
    EXPECT_EQ(port.LastError(), ENOTTY);

    char buf[4] = {};
    // A closed port answers -1, which keeps it apart from the 0 of an open port on which nothing
    // arrived in time.
    EXPECT_EQ(port.Read(buf, 4, 10), -1);
    EXPECT_EQ(port.Write(buf, 4, 10), -1);
    EXPECT_EQ(port.BytesAvailable(), -1);
    EXPECT_FALSE(port.PurgePort());
}

TEST(SerialPort, PurgeDiscardsUnreadInput) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), 4800));
    pty.Send("stale bytes");
    // Every stale byte has arrived before the purge.
    const auto start = Clock::now();
    // The 11 is the length of "stale bytes". Purging earlier could let late bytes arrive
    // afterwards and be taken for input the purge had missed.
    while (port.BytesAvailable() < 11 && MsSince(start) < 10000)
        port.WaitForReadyRead(50);
    ASSERT_EQ(port.BytesAvailable(), 11);
    EXPECT_TRUE(port.PurgePort(SerialPort::PurgeInput));
    EXPECT_EQ(port.BytesAvailable(), 0);
    char buf[16];
    EXPECT_EQ(port.Read(buf, 16, 50), 0);
    pty.Send("new");
    EXPECT_EQ(port.Read(3, 1000), QByteArray("new"));
    EXPECT_TRUE(port.PurgePort(SerialPort::PurgeBoth));
    EXPECT_TRUE(port.Drain());
}

TEST(SerialPort, WriteStopsAtItsTimeoutWhenTheLineIsStuck) {
    // The device never reads: the queues fill and the write gives up with what went out.
    const QByteArray big(4 * 1024 * 1024, 'a');
    EXPECT_LE(ShortestTry(1500,
                          [&]() -> long long {
                              // Each try needs a fresh pair: the queues filled by one try would
                              // leave no room for the next, and its write could then send nothing.
                              Pty pty;
                              SerialPort port;
                              if (!pty.Ok() || !port.Open(pty.SlavePath(), 4800)) {
                                  ADD_FAILURE() << "no terminal";
                                  // A fatal assertion cannot be used in a lambda that returns a
                                  // value. Returning 0 is within the limit, so ShortestTry stops
                                  // here and does not repeat the failure.
                                  return 0;
                              }
                              const auto start = Clock::now();
                              int n = port.Write(big.constData(), int(big.size()), 300);
                              const auto elapsed = MsSince(start);
                              EXPECT_GT(n, 0);
                              EXPECT_LT(n, big.size());
                              EXPECT_GE(elapsed, 250);
                              return elapsed;
                          }),
              1500);
}

TEST(SerialPort, VanishedDeviceEndsReadsWithAnError) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), 4800));
    pty.CloseMaster();
    char buf[4];
    // Neither waits for its time-out.
    EXPECT_LT(ShortestTry(999,
                          [&] {
                              const auto start = Clock::now();
                              // The result is -1 and not 0, so a caller can tell a lost device
                              // from a quiet one. The limit of 1000 is below either time-out of
                              // 2000, so neither call may wait its time out.
                              EXPECT_EQ(port.Read(buf, 4, 2000), -1);
                              EXPECT_FALSE(port.WaitForReadyRead(2000));
                              return MsSince(start);
                          }),
              1000);
    EXPECT_FALSE(port.SetDtr(true)); // no modem lines on a pseudo-terminal
    EXPECT_EQ(port.TakeLineErrors(), 0);
}

TEST(SerialPortList, RealPortsFromSysfsWithByIdNames) {
    QTemporaryDir root;
    QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("sys/devices/usb/ttyUSB0/device") && dir.mkpath("sys/drivers/ftdi_sio") &&
                dir.mkpath("sys/devices/pnp/ttyS0/device") && dir.mkpath("sys/devices/pnp/ttyS1/device") &&
                dir.mkpath("sys/devices/pnp/ttyS10/device") && dir.mkpath("sys/drivers/serial8250") &&
                dir.mkpath("sys/devices/virtual/tty1") && dir.mkpath("sys/devices/virtual/ptmx") &&
                dir.mkpath("sys/class/tty") && dir.mkpath("dev/serial/by-id"));
    // The target comes first, the new link's name second, both relative to the temporary root.
    auto link = [&](const QString& target, const QString& name) {
        ASSERT_TRUE(QFile::link(root.filePath(target), root.filePath(name))) << name.toStdString();
    };
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    link("sys/drivers/ftdi_sio", "sys/devices/usb/ttyUSB0/device/driver");
    for (const char* s : {"ttyS0", "ttyS1", "ttyS10"})
        link("sys/drivers/serial8250", QStringLiteral("sys/devices/pnp/%1/device/driver").arg(s));
    write("sys/devices/pnp/ttyS0/type", "4\n"); // a 16550A
    write("sys/devices/pnp/ttyS1/type", "0\n"); // nothing behind it
    write("sys/devices/pnp/ttyS10/type", "4\n");
    link("sys/devices/usb/ttyUSB0", "sys/class/tty/ttyUSB0");
    for (const char* s : {"ttyS0", "ttyS1", "ttyS10"})
        link(QStringLiteral("sys/devices/pnp/%1").arg(s), QStringLiteral("sys/class/tty/%1").arg(s));
    // These two have no `device` entry, unlike the four ports above, and must not be listed.
    link("sys/devices/virtual/tty1", "sys/class/tty/tty1");
    link("sys/devices/virtual/ptmx", "sys/class/tty/ptmx");
    // The by-id link below resolves to this file, which is how the stable name is matched to
    // ttyUSB0.
    write("dev/ttyUSB0", "");
    link("dev/ttyUSB0", "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0");

    const QList<SerialPortInfo> ports = platform::ListSerialPorts(
        root.filePath("sys/class/tty"), root.filePath("dev"), root.filePath("dev/serial/by-id"));
    // Six entries go in and three come out: ttyS1 drops out for its type 0, tty1 and ptmx as
    // virtual. ttyUSB0 has no type file and is still listed. The check is fatal because the lines
    // below index the list.
    ASSERT_EQ(ports.size(), 3);
    EXPECT_EQ(ports[0].strName, "ttyS0");
    EXPECT_EQ(ports[1].strName, "ttyS10");
    EXPECT_EQ(ports[2].strName, "ttyUSB0");
    // No dev/ttyS0 was created in the tree, so the path comes from the folder and the name,
    // without the node having to exist.
    EXPECT_EQ(ports[0].strPath, root.filePath("dev/ttyS0"));
    EXPECT_EQ(ports[0].strDriver, "serial8250");
    EXPECT_EQ(ports[0].strDisplayName, "ttyS0");
    EXPECT_TRUE(ports[0].strById.isEmpty());
    // The driver's name is the last part of the path that the `device/driver` link points to.
    EXPECT_EQ(ports[2].strDriver, "ftdi_sio");
    EXPECT_EQ(ports[2].strById, root.filePath("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0"));
    EXPECT_EQ(ports[2].strDisplayName, "ttyUSB0 (usb-FTDI_FT232R_USB_UART_A1-if00-port0)");

    // The machine's own list never holds pseudo-terminals or virtual consoles.
    for (const SerialPortInfo& info : platform::ListSerialPorts()) {
        EXPECT_FALSE(info.strName.startsWith("pts") || info.strName == "ptmx" || info.strName == "console")
            << info.strName.toStdString();
        EXPECT_TRUE(info.strPath.startsWith("/dev/"));
    }
}

TEST(SerialPortList, NamedTerminalsJoinTheMachinesPortsOnce) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Taken first so that the count below holds on any machine. It relies on no port being plugged
    // in or removed between the two calls.
    const QList<SerialPortInfo> machine = platform::ListSerialPorts();
    const QList<SerialPortInfo> ports = platform::ListSerialPortsAnd(
        {pty.SlavePath(), pty.SlavePath(), dir.filePath("plain"), "/dev/ttyNOSUCH", "NoFound"});
    ASSERT_EQ(ports.size(), machine.size() + 1) << "the terminal once; no file, no missing path";
    // Named terminals follow the machine's own ports and, having no by-id name, are shown by their
    // path.
    EXPECT_EQ(ports.last().strPath, pty.SlavePath());
    EXPECT_EQ(ports.last().strDisplayName, pty.SlavePath());
}

// A reader thread that waits on a port whose device went away fails again and again, while the
// writing side fails too: both record their error (a ThreadSanitizer build sees no race).
TEST(SerialPort, ReaderAndWriterRecordTheirErrorsWithoutARace) {
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    SerialPort port;
    ASSERT_TRUE(port.Open(pty.SlavePath(), 4800));
    pty.CloseMaster();
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop)
            port.WaitForReadyRead(1);
    });
    // The reader never takes this lock, so it orders nothing between the two threads; keeping the
    // error record consistent is left to the port itself.
    std::mutex lock;
    const auto start = Clock::now();
    while (MsSince(start) < 200) {
        std::lock_guard<std::mutex> guard(lock);
        port.PurgePort();
        // A time-out of 0 keeps this side from blocking, so many failures fall within the 200 ms.
        port.Write("x", 1, 0);
    }
    stop = true;
    // The error is read only after the reader has ended, so the checks below see a settled value.
    reader.join();
    EXPECT_NE(port.LastError(), 0);
    EXPECT_FALSE(port.ErrorString().isEmpty());
}

/*
 * Drives a terminal device through one non-blocking descriptor and finds the machine's ports in
 * sysfs. Open takes the locks first and then sets the line through ApplySettings, which later
 * changes of speed or settings also go through. Read and Write try the descriptor first and wait
 * in PollOne only when it has nothing to give or no room, charging each wait to one total
 * time-out. Failures pass through Fail, which keeps the errno value for LastError.
 */
#include "platform/core/serialport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct BaudEntry {
    int nBaud;
    speed_t speed;
};

// POSIX does not promise that B9600 equals 9600, so speeds are looked up here. A rate that is not
// in the table is refused, never rounded to a near one.
constexpr BaudEntry kBaudRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedFor(int nBaud, speed_t& speed) {
    for (const auto& entry : kBaudRates) {
        if (entry.nBaud == nBaud) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

// Milliseconds left of a total time-out started at `start`; -1 stays "no limit".
int Remaining(Clock::time_point start, int nTotalMs) {
    if (nTotalMs < 0)
        return -1;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // With a total of 1000 ms, 300 ms gone leaves 700, and 1200 gone leaves 0. The result must not
    // drop below 0 here, because poll() takes a negative time as no limit.
    return elapsed >= nTotalMs ? 0 : int(nTotalMs - elapsed);
}

// poll() on one descriptor, restarted after signals with the time left. Returns the revents,
// 0 on time-out, -1 on failure.
int PollOne(int nFd, short events, int nTimeoutMs) {
    const auto start = Clock::now();
    for (;;) {
        pollfd pfd{nFd, events, 0};
        int rc = ::poll(&pfd, 1, Remaining(start, nTimeoutMs));
        if (rc > 0)
            return pfd.revents;
        if (rc == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

// A file that cannot be read gives an empty text. Trimming drops the closing newline of sysfs
// values, so "0\n" compares equal to "0".
QString ReadSysText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Orders "ttyS2" before "ttyS10": the text before the trailing number, then the number.
bool NameLess(const QString& a, const QString& b) {
    // "ttyS10" splits into ("ttyS", 10) and "ttyS2" into ("ttyS", 2), so the pairs compare by
    // number. A name with no trailing digits gets -1 and sorts before the same name with 0.
    auto split = [](const QString& s) {
        qsizetype n = s.size();
        while (n > 0 && s.at(n - 1).isDigit())
            --n;
        return std::pair<QString, qlonglong>(s.left(n), n < s.size() ? s.mid(n).toLongLong() : -1);
    };
    return split(a) < split(b);
}

} // namespace

SerialPort::~SerialPort() {
    Close();
}

// Returns false so that bool methods can end with "return Fail(...)"; methods that return a count
// call it and then return -1 or the partial count. Only Open sets the code back to 0, so a later
// success leaves an old error in place.
bool SerialPort::Fail(int nError) {
    m_nLastError.store(nError, std::memory_order_relaxed);
    return false;
}

QString SerialPort::ErrorString() const {
    return QString::fromLocal8Bit(std::strerror(LastError()));
}

bool SerialPort::IsSupportedBaudRate(int nBaud) {
    speed_t speed;
    return SpeedFor(nBaud, speed);
}

bool SerialPort::Open(const QString& path, int nBaud) {
    SerialSettings settings;
    settings.nBaud = nBaud;
    return Open(path, settings);
}

bool SerialPort::Open(const QString& path, const SerialSettings& settings) {
    Close();
    m_nLastError.store(0, std::memory_order_relaxed);
    const QByteArray device = QFile::encodeName(path);
    int fd;
    do {
        // O_NONBLOCK keeps the open from waiting for a carrier and makes read() and write() return
        // at once, which the time-outs depend on. O_NOCTTY stops the device from becoming the
        // controlling terminal, and O_CLOEXEC keeps the descriptor, and the flock with it, out of
        // programs started later.
        fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Fail(errno);
    if (!::isatty(fd)) {
        ::close(fd);
        return Fail(ENOTTY);
    }
    // The flock belongs to this open file: a second open of the same device, by this process,
    // another process or root, is refused while this one holds it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The error is taken before close(), which may overwrite errno. A lock held elsewhere is
        // reported as EBUSY.
        int err = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return Fail(err);
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        int err = errno;
        ::close(fd);
        return Fail(err);
    }
    // ApplySettings works on m_nFd, so the members are set before it runs; if it fails, Close
    // releases the locks and clears them again.
    m_nFd = fd;
    m_strPath = path;
    if (!ApplySettings(settings)) {
        int err = LastError();
        Close();
        return Fail(err);
    }
    ::tcflush(m_nFd, TCIOFLUSH);
    // The driver's counters may already hold errors from before this open, so the current total
    // becomes the zero point for TakeLineErrors.
    m_nLineErrorBase = LineErrorCount();
    return true;
}

// Does nothing on a closed port, so Open and the destructor call it without a check. TIOCNXCL
// comes before close() because the exclusive mark belongs to the terminal, not to this descriptor,
// and can outlast it while another opener has the device. The settings and the last error are
// kept.
void SerialPort::Close() {
    if (m_nFd < 0)
        return;
    ::ioctl(m_nFd, TIOCNXCL);
    ::flock(m_nFd, LOCK_UN);
    ::close(m_nFd);
    m_nFd = -1;
    m_strPath.clear();
}

// Every value is checked before the device is touched, and the new line is built in a local copy
// that a single tcsetattr() hands over. m_settings changes only after that succeeds, so it holds
// the last accepted line.
bool SerialPort::ApplySettings(const SerialSettings& settings) {
    if (m_nFd < 0)
        return Fail(EBADF);
    speed_t speed;
    if (!SpeedFor(settings.nBaud, speed))
        return Fail(EINVAL);
    tcflag_t size;
    switch (settings.nDataBits) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    case 8:
        size = CS8;
        break;
    default:
        return Fail(EINVAL);
    }
    // Lower case is accepted, and 0 counts as 'N' and is stored as such. The cast matters because
    // toupper() is undefined for negative char values.
    const char parity = char(std::toupper(static_cast<unsigned char>(settings.cParity)));
    if ((parity != 'N' && parity != 'O' && parity != 'E' && parity != 0) ||
        (settings.nStopBits != 1 && settings.nStopBits != 2))
        return Fail(EINVAL);

    termios tio{};
    if (::tcgetattr(m_nFd, &tio) != 0)
        return Fail(errno);
    // Read before cfmakeraw() and the masks below clear these bits; afterwards there would be
    // nothing left to restore for bKeepFlowControl.
    const tcflag_t keptHardware = tio.c_cflag & CRTSCTS;
    const tcflag_t keptSoftware = tio.c_iflag & (IXON | IXOFF | IXANY);
    ::cfmakeraw(&tio);
    // CSIZE is a field of several bits, so it must be cleared before a size is put in: CS7 merged
    // into the CS8 that cfmakeraw() sets would still read as CS8.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL makes the driver ignore the carrier line, so a device that does not raise it still
    // works. CREAD enables the receiver.
    tio.c_cflag |= size | CLOCAL | CREAD;
    // PARENB alone means even parity and PARODD turns it to odd; INPCK has the parity of received
    // bytes checked as well.
    if (parity == 'O' || parity == 'E') {
        tio.c_cflag |= PARENB;
        if (parity == 'O')
            tio.c_cflag |= PARODD;
        tio.c_iflag |= INPCK;
    }
    if (settings.nStopBits == 2)
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (settings.bKeepFlowControl) {
        tio.c_cflag |= keptHardware;
        tio.c_iflag |= keptSoftware;
    }
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0)
        return Fail(errno);
    // TCSANOW takes effect at once, without waiting for queued output. Call Drain first when bytes
    // already written must leave at the old speed.
    if (::tcsetattr(m_nFd, TCSANOW, &tio) != 0)
        return Fail(errno);
    m_settings = settings;
    m_settings.cParity = parity == 0 ? 'N' : parity;
    return true;
}

bool SerialPort::SetSettings(const SerialSettings& settings) {
    return ApplySettings(settings);
}

bool SerialPort::SetBaudRate(int nBaud) {
    // Starts from the last accepted settings, so data bits, parity, stop bits and the flow control
    // choice carry over.
    SerialSettings settings = m_settings;
    settings.nBaud = nBaud;
    return ApplySettings(settings);
}

void SerialPort::SetTimeouts(int nReadTotalMs, int nWriteTotalMs) {
    m_nReadTimeoutMs = nReadTotalMs;
    m_nWriteTimeoutMs = nWriteTotalMs;
}

// The time-out covers the whole call: with 10 bytes wanted in 1000 ms and 4 in after 300, the next
// wait is at most 700, and 4 is returned if nothing more comes. A failure after some bytes returns
// their count and sets LastError. A count of 0 or less returns 0 on an open port.
int SerialPort::Read(void* pBuffer, int nCount, int nTimeoutMs) {
    if (m_nFd < 0) {
        Fail(EBADF);
        return -1;
    }
    auto* p = static_cast<char*>(pBuffer);
    int nGot = 0;
    bool bHungUp = false;
    const auto start = Clock::now();
    while (nGot < nCount) {
        // With VMIN = VTIME = 0 an empty line reads as 0 (or EAGAIN); poll() does the waiting.
        ssize_t n = ::read(m_nFd, p + nGot, size_t(nCount - nGot));
        if (n > 0) {
            nGot += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if ((n < 0 && errno != EAGAIN) || bHungUp) {
            // The device went away (unplugged, or the other end of a pseudo-terminal closed):
            // a hung-up terminal polls readable and then reads nothing.
            Fail(n < 0 && errno != EAGAIN ? errno : EIO);
            return nGot > 0 ? nGot : -1;
        }
        int wait = Remaining(start, nTimeoutMs);
        if (wait == 0)
            break;
        int revents = PollOne(m_nFd, POLLIN, wait);
        if (revents < 0) {
            Fail(errno);
            return nGot > 0 ? nGot : -1;
        }
        if (revents == 0)
            break;
        // A hang-up does not end the loop here: one more round of reading collects bytes still
        // queued, and only an empty read after it reports EIO.
        bHungUp = (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }
    return nGot;
}

QByteArray SerialPort::Read(int nMaxCount, int nTimeoutMs) {
    // A negative count becomes an empty buffer. The result is empty both on time-out and on
    // failure; use the overload that returns a count to tell them apart.
    QByteArray data(std::max(nMaxCount, 0), '\0');
    int n = Read(data.data(), nMaxCount, nTimeoutMs);
    data.resize(std::max(n, 0));
    return data;
}

int SerialPort::Write(const void* pBuffer, int nCount, int nTimeoutMs) {
    if (m_nFd < 0) {
        Fail(EBADF);
        return -1;
    }
    const auto* p = static_cast<const char*>(pBuffer);
    int nPut = 0;
    const auto start = Clock::now();
    while (nPut < nCount) {
        ssize_t n = ::write(m_nFd, p + nPut, size_t(nCount - nPut));
        if (n > 0) {
            // Counts bytes the output queue has accepted, which may not have left the port yet;
            // Drain waits for that.
            nPut += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            Fail(errno);
            return nPut > 0 ? nPut : -1;
        }
        int wait = Remaining(start, nTimeoutMs);
        if (wait == 0)
            break;
        int revents = PollOne(m_nFd, POLLOUT, wait);
        if (revents < 0) {
            Fail(errno);
            return nPut > 0 ? nPut : -1;
        }
        if (revents == 0)
            break;
        // A hang-up with no room reported ends the write with EIO. If POLLOUT is set too, the next
        // write() decides.
        if (!(revents & POLLOUT) && (revents & (POLLHUP | POLLERR))) {
            Fail(EIO);
            return nPut > 0 ? nPut : -1;
        }
    }
    return nPut;
}

bool SerialPort::WaitForReadyRead(int nTimeoutMs) {
    if (m_nFd < 0)
        return Fail(EBADF);
    if (BytesAvailable() > 0)
        return true;
    int revents = PollOne(m_nFd, POLLIN, nTimeoutMs);
    if (revents < 0)
        return Fail(errno);
    // A hang-up is a failure only when no bytes are left to read; otherwise the POLLIN bit
    // decides. A time-out has no bits set and returns false without changing LastError.
    if ((revents & (POLLHUP | POLLERR | POLLNVAL)) && BytesAvailable() <= 0)
        return Fail(EIO);
    return (revents & POLLIN) != 0;
}

// Also -1 when the driver refuses the query. Like BytesToWrite, it does not record the error in
// LastError.
int SerialPort::BytesAvailable() const {
    int n = 0;
    if (m_nFd < 0 || ::ioctl(m_nFd, FIONREAD, &n) != 0)
        return -1;
    return n;
}

int SerialPort::BytesToWrite() const {
    int n = 0;
    if (m_nFd < 0 || ::ioctl(m_nFd, TIOCOUTQ, &n) != 0)
        return -1;
    return n;
}

bool SerialPort::PurgePort(int nWhich) {
    if (m_nFd < 0)
        return Fail(EBADF);
    int queue = (nWhich & PurgeBoth) == PurgeBoth ? TCIOFLUSH : (nWhich & PurgeInput) ? TCIFLUSH : TCOFLUSH;
    // With neither bit set, the choice above falls through to TCOFLUSH, so this return must come
    // before the flush or a call with 0 would discard output.
    if ((nWhich & PurgeBoth) == 0)
        return true;
    if (::tcflush(m_nFd, queue) != 0)
        return Fail(errno);
    return true;
}

// tcdrain() has no time-out, so this can block for as long as the output is held up. A signal only
// restarts the wait.
bool SerialPort::Drain() {
    if (m_nFd < 0)
        return Fail(EBADF);
    while (::tcdrain(m_nFd) != 0) {
        if (errno != EINTR)
            return Fail(errno);
    }
    return true;
}

bool SerialPort::SetModemLine(int nLine, bool bOn) {
    if (m_nFd < 0)
        return Fail(EBADF);
    // TIOCMBIS and TIOCMBIC set or clear just the bit given, so changing DTR leaves RTS as it is
    // and the other way round.
    if (::ioctl(m_nFd, bOn ? TIOCMBIS : TIOCMBIC, &nLine) != 0)
        return Fail(errno);
    return true;
}

bool SerialPort::SetDtr(bool bOn) {
    return SetModemLine(TIOCM_DTR, bOn);
}

bool SerialPort::SetRts(bool bOn) {
    return SetModemLine(TIOCM_RTS, bOn);
}

int SerialPort::LineErrorCount() const {
    serial_icounter_struct counts{};
    if (m_nFd < 0 || ::ioctl(m_nFd, TIOCGICOUNT, &counts) != 0)
        return 0;
    return counts.frame + counts.parity + counts.overrun + counts.buf_overrun + counts.brk;
}

// Each call moves the base up to the current total: with a base of 5 and a total of 8 it returns
// 3, and the next call counts from 8. A total below the base gives 0.
int SerialPort::TakeLineErrors() {
    int now = LineErrorCount();
    int errors = now - m_nLineErrorBase;
    m_nLineErrorBase = now;
    return std::max(errors, 0);
}

QList<SerialPortInfo> ListSerialPorts(const QString& strSysClassTty, const QString& strDevDir,
                                      const QString& strByIdDir) {
    // Names under by-id point at the device node; keep the first link for each device.
    QList<std::pair<QString, QString>> byId; // device name, link path
    const QDir idDir(strByIdDir);
    // QDir counts device nodes as System entries, so links to them need that filter. Sorting by
    // name fixes which link comes first when a device has several.
    for (const QFileInfo& link :
         idDir.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!link.isSymLink())
            continue;
        // A link to "../../ttyUSB0" is stored under "ttyUSB0", which is matched against the sysfs
        // name below.
        byId.append({QFileInfo(link.symLinkTarget()).fileName(), link.absoluteFilePath()});
    }

    QList<SerialPortInfo> ports;
    const QDir ttyDir(strSysClassTty);
    for (const QString& name :
         ttyDir.entryList(QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString entry = ttyDir.filePath(name);
        const QFileInfo driver(entry + QStringLiteral("/device/driver"));
        if (!driver.exists())
            continue; // virtual terminals, pseudo-terminals, the console
        // The 8250 driver creates its ports whether or not a UART answers; type 0 is "none".
        if (name.startsWith(QStringLiteral("ttyS"))) {
            // If the type cannot be read the text is empty, not "0", and the port stays in the
            // list.
            const QString type = ReadSysText(entry + QStringLiteral("/type"));
            if (type == QStringLiteral("0"))
                continue;
        }
        SerialPortInfo info;
        info.strName = name;
        info.strPath = QDir(strDevDir).filePath(name);
        info.strDriver = QFileInfo(driver.symLinkTarget()).fileName();
        // The link target is empty when "driver" is not itself a link; the resolved path then
        // supplies the name.
        if (info.strDriver.isEmpty())
            info.strDriver = QFileInfo(driver.canonicalFilePath()).fileName();
        for (const auto& [dev, link] : byId) {
            if (dev == name) {
                info.strById = link;
                break;
            }
        }
        info.strDisplayName = info.strById.isEmpty()
                                  ? name
                                  : QStringLiteral("%1 (%2)").arg(name, QFileInfo(info.strById).fileName());
        ports.append(info);
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPortInfo& a, const SerialPortInfo& b) {
        return NameLess(a.strName, b.strName);
    });
    return ports;
}

QList<SerialPortInfo> ListSerialPortsAnd(const QStringList& named) {
    QList<SerialPortInfo> ports = ListSerialPorts();
    for (const QString& path : named) {
        // Empty when nothing exists at the path, and such a name is skipped.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty())
            continue;
        // Resolved paths are compared, so a by-id link to a listed port adds nothing. Ports
        // appended by earlier rounds are searched too, so a device named twice appears once.
        const bool listed = std::any_of(ports.begin(), ports.end(), [&](const SerialPortInfo& p) {
            return p.strPath == path || QFileInfo(p.strPath).canonicalFilePath() == canonical;
        });
        struct stat st {};
        if (listed || ::stat(QFile::encodeName(canonical).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
            continue;
        // The path stays as the caller gave it while the name comes from the resolved device: a
        // link to "/dev/pts/3" gets the name "3". Driver and by-id link stay empty.
        SerialPortInfo info;
        info.strPath = path;
        info.strName = QFileInfo(canonical).fileName();
        info.strDisplayName = path;
        ports.append(info);
    }
    return ports;
}

} // namespace platform

/*
 * Moves bytes between a serial port and the receiver of the node-network library. Open starts a
 * thread that reads and calls the receiver, while Write runs on the caller's thread. m_portLock
 * guards reading, writing and purging; m_receiverLock guards the receiver and its calls.
 */
#include "execution/serialportlink.h"

#include <QDebug>
#include <chrono>

CSerialPort::CSerialPort(const QString& path, const platform::SerialSettings& settings)
    : m_strPath(path), m_settings(settings) {}

CSerialPort::~CSerialPort() {
    Close();
}

bool CSerialPort::Open() {
    {
        std::lock_guard<std::mutex> lock(m_portLock);
        if (!m_port.Open(m_strPath, m_settings)) {
            qDebug() << "open uart port err:" << m_port.LastError() << m_port.ErrorString();
            return false;
        }
        m_port.PurgePort(platform::SerialPort::PurgeBoth);
    }
    // Cleared before the thread starts; after an earlier Close it is still true and the new thread
    // would end at once.
    m_bShutdown = false;
    m_thread = std::thread([this] { CommThread(); });
    qDebug() << "Initialisation for communication port" << m_strPath << "completed.";
    return true;
}

void CSerialPort::Close() {
    // Flag, join, then lock: the thread takes m_portLock itself, so joining while holding it could
    // wait forever.
    m_bShutdown = true;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_portLock);
    m_port.Close();
}

void CSerialPort::Purge() {
    std::lock_guard<std::mutex> lock(m_portLock);
    m_port.PurgePort(platform::SerialPort::PurgeBoth);
}

int CSerialPort::Write(const uint8_t* bytes, int count) {
    std::lock_guard<std::mutex> lock(m_portLock);
    // A negative count becomes 4, a short write 11, and a complete one 0.
    const int written = m_port.Write(bytes, count, kWriteTimeoutMs);
    if (written < 0)
        return 4;
    if (written < count) {
        qDebug() << "WARNING:Bytes Sent:" << written << "; Message Length:" << count;
        return 11;
    }
    return 0;
}

void CSerialPort::SetReceiver(Receiver receiver) {
    // Waits for a receiver call in progress. A receiver must not call SetReceiver itself, as the
    // mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_receiverLock);
    m_receiver = std::move(receiver);
}

// Waits for received bytes in short real-time slices (so that Close is seen at once) and hands
// them to the library.
void CSerialPort::CommThread() {
    uint8_t buffer[256];
    while (!m_bShutdown) {
        const auto start = std::chrono::steady_clock::now();
        // Waits without m_portLock, so a Write need not sit out the 20 ms slice.
        if (!m_port.WaitForReadyRead(20)) {
            // A failed device answers at once: do not spin on it.
            if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(5))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        int n;
        {
            std::lock_guard<std::mutex> lock(m_portLock);
            n = m_port.Read(buffer, int(sizeof buffer), 0);
        }
        if (n < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // device gone
            continue;
        }
        if (n > 0) {
            // m_portLock is already free here, so a receiver may answer with Write.
            std::lock_guard<std::mutex> lock(m_receiverLock);
            if (m_receiver)
                m_receiver(buffer, n);
        }
    }
    qDebug() << "Comm Thread ended";
}

#pragma once
// The link of the node-network library over a serial port: exclusive, raw, one comm thread
// that moves received bytes to the library as they arrive.
#include "execution/nodenet.h"
#include "platform/core/serialport.h"

#include <atomic>
#include <mutex>
#include <thread>

class CSerialPort : public NodeLink {
public:
    CSerialPort(const QString& path, const platform::SerialSettings& settings);
    ~CSerialPort() override;

    bool Open() override;
    void Close() override;
    void Purge() override;
    int Write(const uint8_t* bytes, int count) override;
    void SetReceiver(Receiver receiver) override;

    // A write that has not completed within this time reports a time-out.
    static constexpr int kWriteTimeoutMs = 2000;

private:
    void CommThread();

    QString m_strPath;
    platform::SerialSettings m_settings;
    platform::SerialPort m_port;
    std::mutex m_portLock;
    std::mutex m_receiverLock;
    Receiver m_receiver;
    std::thread m_thread;
    std::atomic<bool> m_bShutdown{false};
};

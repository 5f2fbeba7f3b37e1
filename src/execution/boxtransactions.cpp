// The data-box transactions of a live test document: command, acknowledgement and data reply,
// three attempts with fixed waits on the program clock, the node alarm after three failures.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "execution/boxdecode.h"
#include "execution/boxframe.h"
#include "execution/boxio.h"
#include "platform/core/clock.h"
#include "platform/core/messagebox.h"
#include "setup/setupui.h"
#include "shell/qel_vzivapp.h"

#include <QDebug>
#include <QString>

using namespace boxio;

namespace {
void Sleep(int ms) {
    platform::CurrentClock().SleepMs(ms);
}

void Drain() {
    uint8_t none[1];
    int unused = 0;
    IORecv(none, unused, 1);
}

// Waits after a failed step, then discards what is queued.
void Fail(int ms, const char* trace) {
    qDebug() << trace;
    Sleep(ms);
    Drain();
}

bool Acknowledged(const uint8_t* buf, int n, int requiredAddr) {
    if (n <= 0)
        return false;
    uint8_t addr = 0;
    const int kind = judge(buf, n, addr);
    return kind == boxframe::kReplyAck && (requiredAddr < 0 || addr == requiredAddr);
}

bool IsReply(const uint8_t* buf, int n, int kind, int requiredAddr) {
    if (n <= 0)
        return false;
    uint8_t addr = 0;
    return judge(buf, n, addr) == kind && (requiredAddr < 0 || addr == requiredAddr);
}

// The attempts of one transaction: `attempt(n)` (n from 1) tries once and says whether it went
// through. After the last failed attempt the queue is emptied and `exhausted` runs.
template <class Attempt, class Exhausted> int Attempts(CQEL_VZIVDoc& doc, Attempt attempt, Exhausted exhausted) {
    for (int n = 1; n <= kAttempts; ++n) {
        if (doc.m_bStopThread)
            return -1; // the document is closing: no further attempt, no alarm
        if (attempt(n))
            return 0;
    }
    Drain();
    exhausted();
    return -1;
}

// The same, raising the node alarm after the last failed attempt.
template <class Attempt> int Attempts(CQEL_VZIVDoc& doc, Attempt attempt) {
    return Attempts(doc, attempt, [&doc] { doc.PostAlarm(3); });
}

// The acknowledgement `wait` ms after a frame was sent, from `requiredAddr` (any node when -1);
// false after the trace and wait of a failure.
bool AcknowledgedAfter(int wait, int requiredAddr) {
    uint8_t buf[boxframe::kMaxFrame];
    int n = 0;
    Sleep(wait);
    if (IORecv(buf, n, 0) == 0 && Acknowledged(buf, n, requiredAddr))
        return true;
    Fail(kWaitLong, "error in getdata");
    return false;
}

void StopBox(const std::string& text, const char* english, const QString& project, int addr) {
    const bool en = setupui::IsEnglish();
    const QString t = en ? QString::asprintf(english, project.toUtf8().constData(), addr)
                         : QString::fromStdString(text).arg(project).arg(addr, 2, 16, QLatin1Char(' '));
    platform::ShowMessageBox(t.toStdString(), g_strWarningCaption, MB_ICONSTOP);
}
} // namespace

int CQEL_VZIVDoc::ReadPressureRange(int& full, int& zero, int alarm) {
    auto attempt = [&](int) {
        uint8_t frame[16], buf[boxframe::kMaxFrame];
        int len = 0, n = 0;
        if (!Pack(m_nNodeAddr, frame, len, 11) || IOSend(frame, len, 0) != 0)
            return false;
        if (!AcknowledgedAfter(kWaitLong, -1))
            return false;
        // A reply that ends before its counts is no reply.
        if (IORecv(buf, n, 0) != 0 || !IsReply(buf, n, boxframe::kReplyRange, -1) ||
            !UnpackPressureRange(buf, n, full, zero)) {
            Fail(kWaitLong, "ERROR in judge");
            return false;
        }
        return true;
    };
    return Attempts(*this, attempt, [&] {
        if (alarm)
            PostAlarm(3);
    });
}

int CQEL_VZIVDoc::SendStartMSG(const uint8_t block[18], float factor) {
    return Attempts(*this, [&](int) {
        uint8_t frame[20];
        int len = 0;
        PackMSG(m_nNodeAddr, frame, len, block, factor);
        // Only this box's acknowledgement: on a link shared with other boxes, a late reply of
        // another must not pass for this box having taken its factor.
        return IOSend(frame, len, 1) == 0 && AcknowledgedAfter(kWaitLong, m_nNodeAddr);
    });
}

int CQEL_VZIVDoc::SendLoadMSG(int targetLoad) {
    return Attempts(*this, [&](int) {
        uint8_t frame[20];
        int len = 0;
        PackLoadMSG(m_nNodeAddr, frame, len, targetLoad, m_nLoadTolerance, int(m_DataSetDlg.m_fLoadEmend),
                    m_nSpeedJiazai, m_nSpeedBuzai);
        if (IOSend(frame, len, 1) != 0) {
            Fail(kWaitLong, "Error in senddata!");
            return false;
        }
        return AcknowledgedAfter(kWaitLong, m_nNodeAddr);
    });
}

bool boxio::PumpMayRun(const CQEL_VZIVDoc& doc) {
    return doc.m_nPauseBusy == 0 && doc.m_bRunning && !doc.m_bTestEnded;
}

int CQEL_VZIVDoc::StartLevelLoad() {
    {
        NodeIOLock lock;
        if (SendLoadMSG(m_nTargetLoad) == -1)
            return -1;
    }
    {
        // Paused meanwhile: the box keeps the level's load and the continue runs the pump.
        NodeIOLock lock;
        if (boxio::PumpMayRun(*this) && SendCommand(3, m_DataSetDlg.m_nNoStress != 0) == -1)
            return -1;
    }
    if (boxio::GetHooks().setSensors)
        boxio::GetHooks().setSensors(*this, m_nTargetLoad);
    return 0;
}

namespace {
// One attempt of the detection and reading transactions: command, acknowledgement from the own
// node after `ackWait` ms, data reply of `kind` after `dataWait` ms more. False: the attempt
// failed (its trace and wait are done).
bool ExchangeAckThenData(CQEL_VZIVDoc& doc, int command, int ackWait, int dataWait, int kind,
                         uint8_t (&buf)[boxframe::kMaxFrame], int& n) {
    uint8_t frame[16];
    int len = 0;
    Drain();
    if (!Pack(doc.m_nNodeAddr, frame, len, command)) {
        qDebug() << "ERROR IN Pack";
        return false;
    }
    if (IOSend(frame, len, 0) != 0) {
        Fail(kWaitShort, "Error in senddata!");
        return false;
    }
    Sleep(ackWait);
    if (IORecv(buf, n, 0) != 0 || !Acknowledged(buf, n, doc.m_nNodeAddr)) {
        Fail(kWaitWrong, "error  in senddata");
        return false;
    }
    Sleep(dataWait);
    if (IORecv(buf, n, 0) != 0) {
        Fail(kWaitNoData, "error in getdata");
        return false;
    }
    if (!IsReply(buf, n, kind, doc.m_nNodeAddr)) {
        Fail(kWaitWrong, "ERROR in judge");
        return false;
    }
    return true;
}
} // namespace

int CQEL_VZIVDoc::DetectNode(uint8_t flags[17]) {
    return Attempts(*this, [&](int) {
        uint8_t buf[boxframe::kMaxFrame];
        int n = 0;
        if (!ExchangeAckThenData(*this, 6, kWaitDetect, kWaitDetectData, boxframe::kReplyStatus, buf, n))
            return false;
        if (!UnpackStatus(buf, n, flags, this)) {
            Fail(kWaitWrong, "ERROR in judge");
            return false;
        }
        return true;
    });
}

int CQEL_VZIVDoc::ReadSensors(uint8_t present[16], float readings[16], float& pressure, int alarm) {
    auto attempt = [&](int) {
        uint8_t buf[boxframe::kMaxFrame];
        int n = 0;
        if (!ExchangeAckThenData(*this, 9, kWaitShort, kWaitDetect, boxframe::kReplyReadings, buf, n))
            return false;
        // A reply that ends before the fields it announces is a failed reading, never a reading.
        if (!UnpackReadings(buf, n, present, readings, pressure, *this)) {
            Fail(kWaitWrong, "ERROR in judge");
            return false;
        }
        m_nReadFailCount = 0;
        return true;
    };
    // The node alarm only after three failed readings in a row.
    return Attempts(*this, attempt, [&] {
        ++m_nReadFailCount;
        if (alarm && m_nReadFailCount >= kAlarmAfterFailures) {
            PostAlarm(3);
            m_nReadFailCount = 0;
        }
    });
}

namespace {
// The pressure and load-state transactions: command, acknowledgement from the own node, data
// reply of `kind`.
template <class Decode> int ReadValue(CQEL_VZIVDoc& doc, int command, int kind, Decode decode) {
    return Attempts(doc, [&](int attempt) {
        uint8_t frame[16], buf[boxframe::kMaxFrame];
        int len = 0, n = 0;
        if (!Pack(doc.m_nNodeAddr, frame, len, command) || IOSend(frame, len, 0) != 0)
            return false;
        if (!AcknowledgedAfter(kWaitPressure, doc.m_nNodeAddr))
            return false;
        if (IORecv(buf, n, 0) != 0) {
            Fail(attempt * 500, "error in getdata");
            return false;
        }
        if (!IsReply(buf, n, kind, doc.m_nNodeAddr) || !decode(buf, n)) {
            Fail(kWaitLong, "ERROR in judge");
            return false;
        }
        Drain();
        return true;
    });
}
} // namespace

int CQEL_VZIVDoc::ReadPressure(float& pressure) {
    return ReadValue(*this, 7, boxframe::kReplyPressure,
                     [&](const uint8_t* buf, int n) { return UnpackPressure(buf, n, pressure, *this); });
}

int CQEL_VZIVDoc::ReadLoadState(int& flag) {
    return ReadValue(*this, 8, boxframe::kReplyLoadState,
                     [&](const uint8_t* buf, int n) { return UnpackLoadState(buf, n, flag); });
}

int CQEL_VZIVDoc::SendCommand(int command, int shielding) {
    if (command == 3 && shielding)
        return 0;
    return Attempts(*this, [&](int) {
        uint8_t frame[16], buf[boxframe::kMaxFrame];
        int len = 0, n = 0;
        if (command == 3)
            Sleep(kWaitPressure);
        if (!Pack(m_nNodeAddr, frame, len, command) || IOSend(frame, len, 0) != 0)
            return false;
        Sleep(kWaitShort);
        if (IORecv(buf, n, 0) != 0) {
            Fail(kWaitLong, "error in getdata");
            return false;
        }
        // Only this box's acknowledgement: on a link shared with other boxes, a late reply of
        // another must not pass for this box having run, held or stopped its pump.
        if (Acknowledged(buf, n, m_nNodeAddr))
            return true;
        Fail(kWaitWrong, "ERROR in judge");
        return false;
    });
}

int CQEL_VZIVDoc::ConnectDataBox() {
    const QString idText = QString::fromStdString(m_InitSetDlg.m_strDeviceId);
    const QString addrText = QString::fromStdString(m_InitSetDlg.m_strDeviceIp);
    const bool en = setupui::IsEnglish();
    auto wrongIdAndIp = [en] {
        platform::ShowMessageBox(en ? "ID and IP is incorrect" : "ID和IP信息不对", g_strWarningCaption,
                                 MB_ICONSTOP);
    };
    // A typing error must not bind another box (or the master): both texts are hexadecimal.
    if (!IsHexText(idText, 8) || !IsHexText(addrText, 2)) {
        wrongIdAndIp();
        return 0;
    }
    int deviceId = 0, addr = 0;
    ParseHexText(idText, deviceId);
    ParseHexText(addrText, addr);
    m_nNodeAddr = uint8_t(addr & 0xFF);
    const QString project = QString::fromStdString(m_InitSetDlg.m_strProjectName);

    platform::CurrentClock().SleepMs(kWaitDetect);
    uint8_t present[16] = {};
    float readings[16] = {}, pressure = 0.0f;
    int result;
    {
        NodeIOLock lock;
        result = ReadSensors(present, readings, pressure, 0);
    }
    if (result == -1) {
        StopBox(
            "实验:%1,IP:%2与数据盒连接失败，无法创建新文档，若多次出现该现象请尝试重新组网",
            "Test:%s, IP:%2x has failed to connect to the data box, unable to create new documents, if this "
            "phenomenon is recurrent, please try to re-networking",
            project, m_nNodeAddr);
        return 0;
    }
    for (int c = 0; c < 16; ++c) {
        m_fGaugeZero[c] = readings[c];
        m_bChannelOn[c] = present[c];
        m_bChannelSelected[c] = present[c];
        m_SensorSetDlg.m_bChannel[c] = present[c];
        m_SensorSetDlg.m_bChannelAvailable[c] = present[c];
    }
    {
        NodeIOLock lock;
        result = ReadPressureRange(m_nPressureFull, m_nPressureZero, 0);
    }
    if (result == -1) {
        StopBox("实验:%1,IP:%2与数据盒连接失败，无法创建新文档",
                "Test:%s, IP:%2x has failed to connect to the data box, unable to create new documents",
                project, m_nNodeAddr);
        return 0;
    }
    // The scheme hands its counts to the load conversion whenever that is opened: both take the
    // box's, or a conversion confirmed later would read the box's pressure by other counts.
    m_DataSetDlg.m_ConversionDlg.m_nADH = m_DataSetDlg.m_nADH = m_nPressureFull;
    m_DataSetDlg.m_ConversionDlg.m_nADL = m_DataSetDlg.m_nADL = m_nPressureZero;

    DocAddrInfo* entry = nullptr;
    for (DocAddrInfo& node : theApp.m_NodeTable)
        if (node.m_nAddr == addr) {
            entry = &node;
            break;
        }
    if (entry)
        entry->m_pDoc = this;
    if (!entry || entry->m_nDeviceId != deviceId)
        wrongIdAndIp();

    if (boxio::GetHooks().createTestThread)
        boxio::GetHooks().createTestThread(*this);
    if (boxio::GetHooks().updateAllViews)
        boxio::GetHooks().updateAllViews(*this);
    return 1;
}

bool CQEL_VZIVDoc::CheckSensorsLost(uint8_t present[16], float readings[16], float /*pressure*/, int check,
                                    int, int) {
    const bool en = setupui::IsEnglish();
    if (check) {
        bool any = false;
        for (int c = 0; c < 16; ++c)
            any = any || present[c];
        if (!any) {
            platform::ShowMessageBox(en ? "All sensors are unavailable and test terminated!"
                                        : "所有传感器均不可用，试验终止!",
                                     en ? "Warning" : "警告", MB_ICONEXCLAMATION);
            m_bRunning = 0;
            m_bTestEnded = 1;
            return false;
        }
        for (int c = 0; c < 16; ++c) {
            if (m_bChannelRestored[c]) {
                m_bChannelRestored[c] = 0;
                continue;
            }
            if (m_bChannelOn[c] && !present[c]) {
                PostSensorStatus(1, c);
                const QString text =
                    en ? QString(
                             "%1 sensor is missing, whether to continue the test, yes continue, no terminate "
                             "the experiment")
                             .arg(c + 1)
                       : QString("%1号传感器丢失,是否继续实验，是继续，否终止实验").arg(c + 1);
                const int answer = platform::ShowMessageBox(
                    text.toStdString(), en ? "sensor missing hints" : "传感器丢失提示", MB_YESNO);
                if (answer == IDNO) {
                    m_bTestEnded = 1;
                    m_bRunning = 0;
                    return false;
                }
                m_bChannelOn[c] = 0;
            }
        }
        for (int c = 0; c < 16; ++c)
            present[c] = present[c] && m_bChannelOn[c] ? 1 : 0;
    }
    for (int c = 0; c < 16; ++c) {
        if (!present[c]) {
            readings[c] = 0.0f;
            continue;
        }
        const uint8_t dir = m_SensorSetDlg.m_byDirection[c];
        if (dir == 0)
            readings[c] = readings[c] - m_fGaugeZero[c] + m_SensorSetDlg.m_fCorrection[c];
        else if (dir == 1)
            readings[c] = m_fGaugeZero[c] - readings[c] + m_SensorSetDlg.m_fCorrection[c];
        if (readings[c] > m_SensorSetDlg.m_fOverThreshold)
            PostSensorStatus(0, c);
    }
    return true;
}

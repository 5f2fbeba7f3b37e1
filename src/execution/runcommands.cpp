#include "execution/runcommands.h"

#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "execution/boxio.h"
#include "execution/rundialogs.h"
#include "execution/testrun.h"
#include "platform/core/clock.h"
#include "platform/core/messagebox.h"
#include "platform/core/uithread.h"
#include "platform/ui/command.h"
#include "setup/setupui.h"
#include "shell/doctargetchain.h"
#include "shell/qel_vzivapp.h"

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <optional>

namespace runctl {
namespace {

bool En() {
    return setupui::IsEnglish();
}

std::string Caption() {
    return En() ? "Warning" : "警告";
}

int Box(const char* zh, const char* en, unsigned style, const std::string& caption = {}) {
    return platform::ShowMessageBox(En() ? en : zh, caption.empty() ? Caption() : caption, style);
}

std::string TimeOfDay() {
    const QTime t = platform::CurrentClock().Now().time();
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second()).toStdString();
}

// The entry goes to both records: the saved record's log is uploaded, and the working record
// is what the next save and the autosave write.
void Log(CQEL_VZIVDoc& doc, const char* zh, const char* en) {
    doc.m_TestData.AppendLog(doc.m_SavedData.AddLog(1, En() ? en : zh, 0.0f, 0.0f));
}

// Starts a worker thread that deletes itself when done.
template <class F> void StartWorker(F fn) {
    QThread* t = QThread::create(std::move(fn));
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start(QThread::HighPriority);
}

bool Adjusting(const CQEL_VZIVDoc& d) {
    return d.m_bAdjusting != 0;
}

class CRunDocTarget : public platform::CCmdTarget {
public:
    explicit CRunDocTarget(CQEL_VZIVDoc* pDoc) : d(*pDoc) {}
    void OnStart() { OnStartTest(d); }
    void OnUpdateStart(platform::CCmdUI* p) {
        p->SetText(QString::fromUtf8(d.m_bTestStarted ? (En() ? "Continue the test" : "继续实验")
                                                      : (En() ? "Start the test" : "开始实验")));
        // Starting or continuing a test needs an operator, as adjusting the gauges does. A pause
        // is continued once it is done (its worker still has the test's thread to stop) and once
        // a next level given before it has been told to the box.
        p->Enable(theApp.m_nUserLevel >= 1 && !Adjusting(d) && d.m_bLiveTest && !d.m_bManualRecordDoc &&
                  (!d.m_bTestStarted ||
                   (!d.m_bRunning && !d.m_bTestEnded && d.m_nPauseBusy == 0 && d.m_nNextLevelBusy == 0)));
    }
    void OnPause() { OnPauseTest(d); }
    void OnUpdatePause(platform::CCmdUI* p) {
        p->Enable(!Adjusting(d) && d.m_bLiveTest && !d.m_bManualRecordDoc && d.m_bTestStarted &&
                  d.m_bRunning);
    }
    void OnStop() { OnStopTest(d); }
    void OnUpdateStop(platform::CCmdUI* p) {
        p->Enable(!d.m_bManualRecordDoc && d.m_bLiveTest && !Adjusting(d) && d.m_bStartConfirmed == 1 &&
                  !d.m_bTestEnded);
    }
    void OnNext() { OnNextLevel(d); }
    void OnUpdateNext(platform::CCmdUI* p) {
        p->Enable(theApp.m_nUserLevel >= 1 && !Adjusting(d) && d.m_bLiveTest && !d.m_bManualRecordDoc &&
                  d.m_bTestStarted && d.m_bRunning);
    }
    void OnAdj() { OnAdjust(d); }
    void OnUpdateAdj(platform::CCmdUI* p) {
        p->SetText(QString::fromUtf8(Adjusting(d) ? (En() ? "Adjusting finished" : "调表结束")
                                                  : (En() ? "Adjusting" : "调表")));
        p->Enable(theApp.m_nUserLevel >= 1 && !d.m_bManualRecordDoc && d.m_bLiveTest);
    }
    void OnDet() { OnDetect(d); }
    // A manual record is bound to no box: there is no node to detect.
    void OnUpdateDet(platform::CCmdUI* p) { p->Enable(d.m_bLiveTest && !d.m_bManualRecordDoc); }
    void OnProtectOn() { d.m_bProtection = 1; }
    void OnUpdateProtectOn(platform::CCmdUI* p) { p->Enable(d.m_bLiveTest && !d.m_bProtection); }
    void OnProtectOff() { d.m_bProtection = 0; }
    void OnUpdateProtectOff(platform::CCmdUI* p) { p->Enable(d.m_bLiveTest && d.m_bProtection); }
    DECLARE_COMMAND_MAP()

private:
    CQEL_VZIVDoc& d;
};

BEGIN_COMMAND_MAP(CRunDocTarget, platform::CCmdTarget)
ON_COMMAND_AND_UPDATE(32887, &CRunDocTarget::OnStart, &CRunDocTarget::OnUpdateStart)
ON_COMMAND_AND_UPDATE(32851, &CRunDocTarget::OnPause, &CRunDocTarget::OnUpdatePause)
ON_COMMAND_AND_UPDATE(32853, &CRunDocTarget::OnStop, &CRunDocTarget::OnUpdateStop)
ON_COMMAND_AND_UPDATE(32857, &CRunDocTarget::OnStop, &CRunDocTarget::OnUpdateStop)
ON_COMMAND_AND_UPDATE(32854, &CRunDocTarget::OnNext, &CRunDocTarget::OnUpdateNext)
ON_COMMAND_AND_UPDATE(32855, &CRunDocTarget::OnAdj, &CRunDocTarget::OnUpdateAdj)
ON_COMMAND_AND_UPDATE(32856, &CRunDocTarget::OnDet, &CRunDocTarget::OnUpdateDet)
ON_COMMAND_AND_UPDATE(32893, &CRunDocTarget::OnProtectOn, &CRunDocTarget::OnUpdateProtectOn)
ON_COMMAND_AND_UPDATE(32894, &CRunDocTarget::OnProtectOff, &CRunDocTarget::OnUpdateProtectOff)
END_COMMAND_MAP()

} // namespace

platform::CCmdTarget* RunCommandTarget(CQEL_VZIVDoc& doc, platform::CCmdTarget* other) {
    return doctarget::ChainInFront<CRunDocTarget>(doc, other);
}

namespace {
// The window's alarm lamps go back to idle when the test starts or goes on.
void ResetAlarmLights(CQEL_VZIVDoc& doc) {
    if (const auto& reset = docui::ViewHooks().resetAlarmLights)
        reset(doc);
}
} // namespace

void OnStartTest(CQEL_VZIVDoc& doc) {
    if (doc.m_bTestStarted) {
        Log(doc, "恢复实验", "Recovery the test");
        // The operator goes on himself: whatever an adjustment that could not begin paused is
        // not left for a later adjustment to continue.
        doc.m_bPausedByAdjust = 0;
        WaitForWorkers(doc);
        ContinueTest(doc);
        ResetAlarmLights(doc);
        return;
    }
    bool any = false;
    for (uint8_t on : doc.m_bChannelOn)
        any = any || on;
    if (!any) {
        Box("未连接传感器，实验无法开始，请连接上至少一个传感器并重新组网开始实验",
            "The sensor is not connected and the test cannot start. Please connect at least one sensor and "
            "restart the network to start the test",
            MB_ICONWARNING);
        doc.m_bTestEnded = 1;
        doc.m_bRunning = 0;
        doc.m_bTestStarted = 1;
        return;
    }
    if (doc.m_bRecovery) {
        uint8_t present[16];
        float readings[16], p = 0;
        boxio::NodeIOLock lock;
        if (doc.ReadSensors(present, readings, p, 1) == -1)
            return;
    }
    CStartExpTypeDlg dlg;
    dlg.m_bAuto = doc.m_bAutoStart;
    dlg.m_nProtect = doc.m_bProtection ? 0 : 1;
    if (dlg.DoModal() != IDOK)
        return; // a cancelled start leaves no log entry and no row
    Log(doc, "开始实验", "Start the test");
    doc.m_bStartConfirmed = 1;
    doc.m_bProtection = dlg.m_nProtect == 0 ? 1 : 0;
    doc.m_bAutoStart = dlg.m_bAuto ? 1 : 0;
    StartTest(doc); // appends the initial row unless a recovered test is continued
    ResetAlarmLights(doc);
}

void OnPauseTest(CQEL_VZIVDoc& doc) {
    int expected = 0;
    if (!doc.m_nPauseBusy.compare_exchange_strong(expected, 1))
        return;
    CQEL_VZIVDoc* p = &doc;
    StartWorker([p] {
        PauseTest(*p);
        p->m_nPauseBusy = 0;
    });
    Log(doc, "暂停实验", "Experimental pause");
}

void OnStopTest(CQEL_VZIVDoc& doc) {
    if (doc.m_bTestEnded == 1) {
        Box("实验已经结束", "The test is end", MB_ICONINFORMATION);
        return;
    }
    if (Box("确定要结束实验吗?", "Sure to end the experiment?", MB_YESNO,
            En() ? "End the test" : "结束实验") != IDYES)
        return;
    if (!StopTest(doc))
        return;
    Box("实验已成功停止!", "The test has been successfully discontinued!", MB_ICONINFORMATION);
}

namespace {
// The level's closing row: the gauges and the load read now, when the operator closed the level,
// appended as the level's reading. None when the box gives no reading of every gauge in use (the
// level then ends at its last reading).
std::optional<Data_Struct> ClosingReading(CQEL_VZIVDoc& doc) {
    uint8_t present[16];
    float readings[16], load = 0.0f;
    {
        boxio::NodeIOLock lock;
        if (doc.ReadSensors(present, readings, load, 1) == -1)
            return std::nullopt;
    }
    bool on[16];
    for (int c = 0; c < 16; ++c) {
        on[c] = doc.m_bChannelOn[c] != 0;
        if (on[c] && !present[c])
            return std::nullopt; // a gauge lost: the test thread asks about it at its next reading
        present[c] = on[c] && present[c] ? 1 : 0;
    }
    doc.CheckSensorsLost(present, readings, load, 0, 0, 0); // to displacements
    Data_Struct row;
    row.m_fControlLoad = float(doc.m_nLevelLoad);
    row.m_fLoad = load;
    row.m_fOilPressure = -1.0f; // not measured: the view derives it from the load
    row.m_strTime = TimeOfDay();
    doc.DateReading(row);
    for (int c = 0; c < 16; ++c)
        row.m_fDisp[c] = readings[c];
    try {
        doc.AddReading(on, row, true);
    } catch (...) {
        return std::nullopt;
    }
    return row;
}

// The next-level worker: hold, load frame, run; on success the next level starts, its first row
// the live row; on failure target and level stay as they were.
int NextLevelWork(CQEL_VZIVDoc& doc, int previousTarget, bool previousTyped, std::optional<Data_Struct> closing) {
    auto fail = [&](const char* zh, const char* en) {
        // A send refused because the test was stopped meanwhile (the stop ends the box's
        // exchanges) is no failure to tell: the stop has ended the test at its level.
        if (zh && doc.m_bTestEnded == 0)
            Box(zh, en, MB_ICONSTOP);
        doc.m_nTargetLoad = previousTarget;
        doc.m_bNextLoadSet = previousTyped ? 1 : 0;
        doc.m_nNextLevelBusy = 0;
        return -1;
    };
    {
        boxio::NodeIOLock lock;
        if (doc.SendCommand(5, 0) == -1)
            return fail("暂停命令发送失败", "Pause command sending failure");
    }
    {
        boxio::NodeIOLock lock;
        if (doc.SendLoadMSG(doc.m_nTargetLoad) == -1)
            return fail("命令发送失败", "Command sending failure");
    }
    bool stopped = false;
    {
        // A pause or stop given while the level was being told has sent its hold or end: the
        // box keeps the new level's load without pumping, and the continue runs the pump.
        boxio::NodeIOLock lock;
        stopped = doc.m_bTestEnded != 0;
        if (!stopped && boxio::PumpMayRun(doc) &&
            doc.SendCommand(3, doc.m_DataSetDlg.m_nNoStress != 0) == -1) {
            // The box has taken the next level's load but the test stays at its level: the box
            // is told the level's load again, or the next top-up would pump it to the next one.
            doc.SendLoadMSG(doc.m_nLevelLoad);
            return fail(nullptr, nullptr);
        }
    }
    // Stopped before the level was run: the test ended at its level, and its record gets no
    // closing reading dated after the end nor a row of a level that was never loaded.
    if (stopped)
        return fail(nullptr, nullptr);
    // The next level's first row, until the thread's first reading of the level: the level's
    // closing reading under the next level's load.
    if (closing) {
        Data_Struct row = *closing;
        row.m_fControlLoad = float(doc.m_nTargetLoad);
        doc.AddLiveReading(row);
    }
    {
        // with the level the test thread compares when it finds its level reached
        auto lock = doc.m_TestData.Lock();
        doc.m_bAddingLoad = 1;
        doc.m_nLevelLoad = doc.m_nTargetLoad.load();
    }
    SetSensors(doc, doc.m_nTargetLoad);
    doc.m_nNextLevelBusy = 0;
    return 0;
}
} // namespace

void OnNextLevel(CQEL_VZIVDoc& doc) {
    if (doc.m_nNextLevelBusy != 0)
        return;
    if (doc.m_bUnloading) {
        doc.m_bNextUnloadStep = 1;
        return;
    }
    if (doc.m_nLevelLoad >= int(doc.m_DataSetDlg.m_fMaxLoad)) {
        Box("这已是最后一级，无法进入下一级!", "This is the last level, unable to enter the next level!",
            MB_ICONINFORMATION);
        return;
    }
    if (Box("确定要进入下级荷载？", "Enter the next loading？", MB_OKCANCEL) != IDOK)
        return;
    const int previousTarget = doc.m_nTargetLoad;
    const bool previousTyped = doc.m_bNextLoadSet != 0;
    doc.m_nTargetLoad = NextTarget(doc.m_nTargetLoad, doc.m_DataSetDlg.m_fCustomLoad, doc.m_DataSetDlg.m_fSingleLoad,
                                   doc.m_DataSetDlg.m_fMaxLoad, previousTyped);
    doc.m_bNextLoadSet = 0;
    // From now on the test thread appends no reading: the level is closed by the reading below.
    doc.m_nNextLevelBusy = 1;
    ++doc.m_nLevelCloses;
    const std::optional<Data_Struct> closing = ClosingReading(doc);
    // The closing reading is kept at once: the next autosave of the test thread comes only when
    // the next level is reached, which may take minutes of pumping.
    if (closing && GetHooks().autosave)
        GetHooks().autosave(doc);
    CQEL_VZIVDoc* p = &doc;
    StartWorker([p, previousTarget, previousTyped, closing] {
        NextLevelWork(*p, previousTarget, previousTyped, closing);
    });
    Log(doc, "下级荷载", "next loading");
    platform::CurrentClock().SleepMs(1000);
}

void OnAdjust(CQEL_VZIVDoc& doc) {
    uint8_t present[16];
    float raw[16], p = 0;
    if (!doc.m_bAdjusting) {
        if (Box("确定进入调表状态?", "Enter adjusting status?", MB_YESNO, En() ? "Sure" : "确认") != IDYES)
            return;
        if (doc.m_bRunning) {
            doc.m_bPausedByAdjust = 1;
            OnPauseTest(doc);
        }
        int r;
        {
            boxio::NodeIOLock lock;
            r = doc.ReadSensors(present, raw, p, 1);
        }
        if (r == -1) {
            platform::ShowMessageBox(En() ? "Connection interrupted, unable to Enter adjusting status"
                                          : "连接中断,无法进入调表状态",
                                     g_strWarningCaption, MB_ICONSTOP);
            return;
        }
        doc.m_bAdjusting = 1;
        std::copy(raw, raw + 16, doc.m_fAdjustBase);
        platform::ShowMessageBox(
            En() ? "Has entered the adjust status, please adjust it manually, After adjusting please click "
                   "“complete”!"
                 : "已进入调表状态,请人工进行调表,调表结束后请点击“调表结束”按钮",
            g_strWarningCaption, MB_ICONWARNING);
        return;
    }
    int r;
    {
        boxio::NodeIOLock lock;
        r = doc.ReadSensors(present, raw, p, 1);
    }
    if (r == -1) {
        platform::ShowMessageBox(En() ? "Connection interrupted, the adjust result may be error."
                                      : "连接中断,调表结果可能出错",
                                 g_strWarningCaption, MB_ICONSTOP);
        return;
    }
    doc.m_bAdjusting = 0;
    for (int c = 0; c < 16; ++c)
        doc.m_fGaugeZero[c] += raw[c] - doc.m_fAdjustBase[c];
    if (doc.m_bPausedByAdjust) {
        doc.m_bPausedByAdjust = 0;
        WaitForWorkers(doc);
        ContinueTest(doc);
    }
    platform::ShowMessageBox(En() ? "Adjusting successfully, please continue the testing!"
                                  : "调表成功,请继续实验!",
                             g_strWarningCaption, MB_ICONINFORMATION);
    doc.PostSensorStatus(2, -1);
}

void OnDetect(CQEL_VZIVDoc& doc) {
    uint8_t flags[17] = {};
    int r;
    {
        boxio::NodeIOLock lock;
        r = doc.DetectNode(flags);
    }
    if (r == -1) {
        const QString text =
            En() ? QString::asprintf("the joint IP is :%02x connection is abnormal!", unsigned(doc.m_nNodeAddr))
                 : QString::asprintf("IP为:%02x的节点连接异常", unsigned(doc.m_nNodeAddr));
        platform::ShowMessageBox(text.toStdString(), Caption(), MB_ICONSTOP);
        return;
    }
    CSenseResult dlg;
    std::copy(flags, flags + 16, dlg.m_bGaugeOk);
    dlg.DoModal();
}

void WaitForWorkers(CQEL_VZIVDoc& doc) {
    while (doc.m_nPauseBusy != 0 || doc.m_nNextLevelBusy != 0) {
        if (platform::IsUiThread())
            QCoreApplication::processEvents();
        QThread::usleep(200);
    }
}

void InstallCommands() {
    doctarget::InstallInFront<CRunDocTarget>();
    Hooks& h = GetHooks();
    h.askNextLevel = [](CQEL_VZIVDoc&, bool& noPrompt) {
        return platform::RunOnUiThread([&] {
            CEnterNextLoad dlg;
            const bool yes = dlg.DoModal() == IDOK;
            noPrompt = dlg.m_bNoPrompt != 0;
            return yes;
        });
    };
    h.askUnload = [](CQEL_VZIVDoc&, bool& manual) {
        return platform::RunOnUiThread([&] {
            CEnterXieZai dlg;
            const bool yes = dlg.DoModal() == IDOK;
            manual = dlg.m_bManualUnload != 0;
            return yes;
        });
    };
}

} // namespace runctl

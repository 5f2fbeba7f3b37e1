// The upload's commands in the main frame and the documents, and its installation.
#include "document/qel_vzivdoc.h"
#include "platform/core/uithread.h"
#include "platform/ui/command.h"
#include "shell/doctargetchain.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/mymbox.h"
#include "shell/mystatusbar.h"
#include "shell/qel_vzivapp.h"
#include "upload/gprscomm.h"
#include "upload/gprshooks.h"
#include "upload/gprsport.h"
#include "upload/gprssender.h"
#include "upload/gprsupload.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <memory>

namespace gprs {

namespace {

// The upload commands of one document.
class CGprsDocTarget : public platform::CCmdTarget {
public:
    explicit CGprsDocTarget(CQEL_VZIVDoc* pDoc) : m_pDoc(pDoc) {}

    void OnGprsRegister() { m_pDoc->OnGprsRegister(); }
    // Needs both g_bGprsOn, which OnGprsPort sets after a successful open, and a document that is
    // not registered yet.
    void OnUpdateGprsRegister(platform::CCmdUI* p) { p->Enable(g_bGprsOn && m_pDoc->m_bGprsRegistered == 0); }
    void OnGprsUploadOn() { m_pDoc->OnGprsUploadOn(); }
    void OnUpdateGprsUploadOn(platform::CCmdUI* p) { p->Enable(m_pDoc->m_bGprsUpload == 0); }
    void OnGprsUploadOff() { m_pDoc->OnGprsUploadOff(); }
    void OnUpdateGprsUploadOff(platform::CCmdUI* p) { p->Enable(m_pDoc->m_bGprsUpload != 0); }
    void OnUploadReport() { m_pDoc->OnUploadReport(); }

    DECLARE_COMMAND_MAP()

private:
    // A plain pointer used without a check, so the target must not receive commands once its
    // document is gone.
    CQEL_VZIVDoc* m_pDoc;
};

BEGIN_COMMAND_MAP(CGprsDocTarget, platform::CCmdTarget)
ON_COMMAND_AND_UPDATE(32921, &CGprsDocTarget::OnGprsRegister, &CGprsDocTarget::OnUpdateGprsRegister)
ON_COMMAND_AND_UPDATE(32913, &CGprsDocTarget::OnGprsUploadOn, &CGprsDocTarget::OnUpdateGprsUploadOn)
ON_COMMAND_AND_UPDATE(32914, &CGprsDocTarget::OnGprsUploadOff, &CGprsDocTarget::OnUpdateGprsUploadOff)
ON_COMMAND(33011, &CGprsDocTarget::OnUploadReport)
END_COMMAND_MAP()

CGprsSendThread* SendThread() {
    // The cast is unchecked. It holds because OnGprsPort stores a CGprsSendThread in this member;
    // before that, and after the quit handler, the result is null and callers must test it.
    return static_cast<CGprsSendThread*>(theApp.m_hGprsThread);
}

} // namespace

platform::CCmdTarget* DocumentTarget(CQEL_VZIVDoc& doc, platform::CCmdTarget* other) {
    return doctarget::ChainInFront<CGprsDocTarget>(doc, other);
}

// Cancelling the dialog changes nothing. After a choice the order is: open the port, set
// g_bGprsOn, then start the thread, so a first send thread starts with the port already open.
void OnGprsPort(CMainFrame& frame) {
    static QString lastPort; // the dialog offers the port chosen last
    CGPRSPort dlg(&frame);
    dlg.m_strPort = lastPort;
    if (dlg.DoModal() != IDOK)
        return;
    // Stored before the port is tried, so a port that failed to open is offered again next time.
    lastPort = dlg.m_strPort;
    if (!theApp.m_GprsComm)
        theApp.m_GprsComm = std::make_shared<CGPRSComm>();
    bool opened;
    {
        // Not while the send thread is in an exchange.
        std::unique_lock<std::recursive_mutex> lock;
        // SendGprsPacket holds this lock through all its attempts, so the open can wait a long
        // time here. A 1516-byte packet goes in two chunks, and three unanswered attempts sleep 3
        // * (200 + 2000 + 2000) = 12600 ms, plus the time spent reading. Without g_csGprs the port
        // is opened with no lock.
        if (g_csGprs)
            lock = std::unique_lock(*g_csGprs);
        opened = theApp.m_GprsComm->Open(dlg.m_strPort);
    }
    // Leaves g_bGprsOn and a running send thread as they were.
    if (!opened) {
        mbox::Warning(QStringLiteral("打开串口失败"), QStringLiteral("Failed to open the serial port"),
                      MB_ICONERROR);
        return;
    }
    g_bGprsOn = 1;
    // One send thread for the program: a second port choice only reopens the port.
    if (!theApp.m_hGprsThread) {
        auto* thread = new CGprsSendThread(ApplicationDocuments());
        // Stored as a raw pointer that this program object keeps until the quit handler in Install
        // deletes it.
        theApp.m_hGprsThread = thread;
        thread->start();
        if (!thread->isRunning() && thread->isFinished())
            mbox::Warning(QStringLiteral("创建GPRS线程失败"), QStringLiteral("Failed to create GPRS thread"),
                          MB_ICONERROR);
    }
}

// The suspended flag and the lamps are reset even when no send thread exists yet; the sender is
// resumed only if there is one.
void OnGprsResume(CMainFrame& frame) {
    theApp.m_bGprsSuspended = 0;
    frame.ShowGprsIcon();
    if (CGprsSendThread* thread = SendThread())
        thread->Sender().Resume();
}

void ShowGprsIcon(CMainFrame& /*frame*/) {
    // Index 4 corresponds to alarm kind 4 of the postAlarm hook. It is cleared even when there is
    // no document template and so no lamp to reset.
    theApp.m_bAlarmBusy[4] = 0; // the GPRS lamp may blink again
    if (!theApp.m_pDocTemplate)
        return;
    for (CQEL_VZIVDoc* doc : theApp.m_pDocTemplate->GetDocuments())
        if (auto& reset = GetHooks().resetGprsLamp)
            reset(*doc);
}

// Needs the application object, because the quit handler is connected to it. The frame's hooks are
// overwritten, while the upload's own hooks are filled only where empty, so whatever was installed
// earlier stays in force.
void Install() {
    if (!theApp.m_GprsComm)
        theApp.m_GprsComm = std::make_shared<CGPRSComm>();
    auto& frameHooks = CMainFrame::GetGprsHooks();
    frameHooks.port = OnGprsPort;
    frameHooks.resume = OnGprsResume;
    frameHooks.showIcon = ShowGprsIcon;

    doctarget::InstallInFront<CGprsDocTarget>();

    Hooks& h = GetHooks();
    // The row is read under the record's lock. A row out of range gives -1, which NextCompletedRow
    // does not skip, since it steps over rows with 0 only.
    if (!h.scheduledRow)
        h.scheduledRow = [](const CQEL_VZIVDoc& doc, int row) {
            auto lock = doc.m_TestData.Lock();
            const auto& rows = doc.m_TestData.m_vData;
            return row >= 0 && row < static_cast<int>(rows.size())
                       ? static_cast<int>(rows[static_cast<std::size_t>(row)].m_nScheduled)
                       : -1;
        };
    if (!h.postAlarm)
        h.postAlarm = [](CQEL_VZIVDoc& doc, int kind) { doc.PostAlarm(kind); };
    if (!h.statusText)
        h.statusText = [](const std::string& text) {
            // Runs on the application object's thread: queued when called from another thread,
            // directly when called from that one. The text is captured by value because a queued
            // call can outlive the caller's string, and the frame is looked up when the call runs.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [text] {
                CMainFrame* frame = theApp.GetMainFrame();
                if (frame && frame->m_wndStatusBar)
                    frame->m_wndStatusBar->SetSensorText(
                        QStringLiteral("GPRS ") + QString::fromStdString(text), QString::fromStdString(text));
            });
        };
    if (!h.clearStatusText)
        h.clearStatusText = [](const std::string& text) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [text] {
                CMainFrame* frame = theApp.GetMainFrame();
                // The key must be built exactly as in statusText: the text "abc" is entered and
                // removed under "GPRS abc".
                if (frame && frame->m_wndStatusBar)
                    frame->m_wndStatusBar->RemoveSensorText(QStringLiteral("GPRS ") + QString::fromStdString(text));
            });
        };

    // The send thread ends with the application.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        // The thread is shut down before it is deleted, and the pointer is cleared so that
        // SendThread gives null from then on. The port is closed last, because the thread's
        // exchanges use it.
        if (CGprsSendThread* thread = SendThread()) {
            thread->Shutdown();
            delete thread;
            theApp.m_hGprsThread = nullptr;
        }
        if (theApp.m_GprsComm)
            theApp.m_GprsComm->Close();
    });
}

} // namespace gprs

// Registration of a document with the supervision server.
#include "document/qel_vzivdoc.h"
#include "shell/mainframe.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"
#include "upload/gprscomm.h"
#include "upload/gprspacket.h"
#include "upload/gprsprogress.h"
#include "upload/gprsupload.h"

#include <QEventLoop>
#include <QTimer>
#include <future>

namespace gprs {

// Status n is found at index n - 1, so 9 gives the text for a repeated pile number; 0, 13 or a
// negative value falls through to the unknown text.
QString StatusText(int status) {
    static const char* const texts[][2] = {
        {"CRC校验失败", "CRC validators fail"},
        {"包头错误", "The package head is error"},
        {"设备不存在", "The equipment is not exist"},
        {"用户名不存在", "The username is not exist"},
        {"数据格式错误", "The data format is error"},
        {"版本异常", "Version is abnormal"},
        {"未找到对应文件", "No corresponding files were found"},
        {"有字段为空", "There is a field blank"},
        {"桩号重复", "Pile number repetition"},
        {"设备正在被使用", "The device is being used"},
        {"数据包异常", "data packet is abnormal"},
        {"服务器未知异常", "Server unknown abnormity"},
    };
    // Serves both as the column of the table (0 Chinese, 1 English) and as the condition for the
    // fallback text.
    const int en = theApp.IsEnglish() ? 1 : 0;
    if (status >= 1 && status <= 12)
        return QString::fromUtf8(texts[status - 1][en]);
    return QString::fromUtf8(en ? "unknown abnormity" : "未知异常");
}

// Must be called on the UI thread, as it disables the main window and runs a nested event loop.
// The packet is not copied: the caller's buffer has to stay valid until the return, which comes
// after the worker has finished.
int ExchangeWithModalWait(const uint8_t* packet, int length, bool bReply) {
    // The exchange may take half a minute without a server: it runs off the UI thread while the
    // window keeps painting and takes no input.
    auto done = std::async(std::launch::async, [packet, length, bReply] {
        return theApp.SendGprsPacket(packet, length, bReply);
    });
    QWidget* frame = theApp.GetMainFrame();
    if (frame)
        frame->setEnabled(false);
    QEventLoop loop;
    QTimer poll;
    // A std::future sends no signal when it is ready, so the timer asks every 20 ms without
    // blocking and ends the loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            loop.quit();
    });
    poll.start(20);
    // An exchange that is already over skips the loop. One that ends just after this test is
    // caught by the next poll.
    if (done.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        loop.exec();
    // The window is enabled before get(), which rethrows an exception of the worker; in the other
    // order the window would stay disabled.
    if (frame)
        frame->setEnabled(true);
    return done.get();
}

} // namespace gprs

// Runs the dialog, then one exchange with the server, and decides from the reply whether the
// document counts as registered. Values confirmed with OK are kept even when the port is closed or
// the server refuses, so the next attempt starts from them.
void CQEL_VZIVDoc::OnGprsRegister() {
    // The dialog works on a copy: the registration data change only with OK. A continued or
    // reopened test starts from the values it was registered with; a new one from the values
    // confirmed last (the dialog's defaults), until the operator confirms others here.
    CGPRSREGISTER& reg = m_GPRSRegister;
    // RecallRegistration writes straight into m_GPRSRegister, so the present values are saved
    // first and put back once the dialog has its copy. Cancel then changes nothing. The indexes
    // follow this list's own order, not that of the keys in the progress file.
    const std::string kept[] = {reg.m_strEquipmentNo, reg.m_strPersonnel, reg.m_strSiteAddress, reg.m_strUserName,
                                reg.m_strModel};
    // Once the operator has confirmed values, the file no longer replaces them.
    if (!reg.m_bConfirmed)
        gprs::RecallRegistration(*this);
    CGPRSREGISTER dlg;
    dlg.m_strEquipmentNo = reg.m_strEquipmentNo;
    dlg.m_strPersonnel = reg.m_strPersonnel;
    dlg.m_strSiteAddress = reg.m_strSiteAddress;
    dlg.m_strUserName = reg.m_strUserName;
    dlg.m_strModel = reg.m_strModel;
    dlg.m_dLongitude = m_dLongitude;
    dlg.m_dLatitude = m_dLatitude;
    reg.m_strEquipmentNo = kept[0];
    reg.m_strPersonnel = kept[1];
    reg.m_strSiteAddress = kept[2];
    reg.m_strUserName = kept[3];
    reg.m_strModel = kept[4];
    if (dlg.DoModal() != IDOK)
        return;
    reg.m_strEquipmentNo = dlg.m_strEquipmentNo;
    reg.m_strPersonnel = dlg.m_strPersonnel;
    reg.m_strSiteAddress = dlg.m_strSiteAddress;
    reg.m_strUserName = dlg.m_strUserName;
    reg.m_strModel = dlg.m_strModel;
    reg.m_dLongitude = m_dLongitude;
    reg.m_dLatitude = m_dLatitude;
    reg.m_bConfirmed = 1;
    // Reads m_GPRSRegister, so it has to follow the assignments above.
    gprs::RememberLastRegistration(*this);
    if (!theApp.m_GprsComm || !theApp.m_GprsComm->IsOpen()) {
        mbox::Warning(QStringLiteral("请先打开GPRS串口号"),
                      QStringLiteral("Please open the GPRS serial number first"), MB_ICONWARNING);
        return;
    }
    uint8_t packet[gprs::kEndSize + 2] = {};
    // Registration uses the packing of the end packet, with 0 and "III" where the send thread
    // passes 1 and "001" for the end of a test. A result below 1 means that nothing was packed,
    // and nothing is sent.
    if (PackGprsEnd(0, packet, m_GPRSRegister.m_strUserName, "III", m_GPRSRegister.m_strEquipmentNo) < 1) {
        mbox::Warning(QStringLiteral("逻辑错误"), QStringLiteral("Logical error"), MB_ICONERROR);
        return;
    }
    const int status = gprs::ExchangeWithModalWait(packet, gprs::kEndSize, true);
    if (status == gprs::kAccepted) {
        // A continued test goes on where the server stands, when it reached the server before.
        if (m_bRecovery)
            gprs::RecallProgress(*this);
        // The result of RecallProgress does not matter here: without a usable file the document
        // keeps its positions and is registered all the same.
        m_bGprsRegistered = 1;
        mbox::Warning(QStringLiteral("注册成功!"), QStringLiteral("login successfully!"), MB_ICONINFORMATION);
        return;
    }
    // No reply is handled apart from a refusal: even a recovered test is not offered to continue.
    if (status == gprs::kNoReply) {
        mbox::Warning(
            QStringLiteral("注册失败,请检查服务器以及通信模块!"),
            QStringLiteral("The registration failed. Please check the server and communication module!"),
            MB_ICONERROR);
        return;
    }
    const bool en = theApp.IsEnglish();
    const QString message =
        QString::fromUtf8(en ? "Registration failure, error message:" : "注册失败,错误信息:") +
        gprs::StatusText(status);
    // A refusal is final for a new test; a recovered one may go on if the operator agrees.
    if (!m_bRecovery) {
        mbox::Warning(message, message, MB_ICONERROR);
        return;
    }
    const QString question =
        message +
        QString::fromUtf8(en ? "。The file is recovery file, whether to continue to send GPRS packets？"
                             : "。该文件是恢复文件，是否仍然继续发送GPRS包？");
    CMyMBox box(question, QString::fromUtf8(en ? "Hint" : "提示"), MB_YESNO | MB_ICONQUESTION);
    if (box.DoModal() != IDYES)
        return;
    // From here the document counts as registered although the server refused it.
    m_bGprsRegistered = 1;
    if (gprs::RecallProgress(*this))
        return;
    {
        // Without a progress file the upload resumes at the newest row: with ten rows the position
        // is 9 and rows 0 to 8 are passed over. An empty record gives 0, the position an accepted
        // start packet also leaves.
        auto lock = m_TestData.Lock();
        m_nGprsRow = m_TestData.m_vData.empty() ? 0 : static_cast<int>(m_TestData.m_vData.size()) - 1;
    }
    {
        // The log position goes to the end, so the existing entries are passed over and later ones
        // are sent.
        auto lock = m_SavedData.Lock();
        m_nGprsLog = static_cast<int>(m_SavedData.m_vLog.size());
    }
}

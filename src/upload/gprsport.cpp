/*
 * Lets the user pick the modem's port and hands the choice back in m_strPort. The caller puts the
 * previous choice there before showing the dialog; it is listed together with the machine's
 * devices and the configured port, and OK replaces it. The port is not opened here.
 */
#include "upload/gprsport.h"

#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/serialport.h"
#include "shell/langfile.h"
#include "shell/mymbox.h"

namespace {
constexpr int IDC_PORT = 1011;
}

CGPRSPort::CGPRSPort(QWidget* pParent) : CDialog(IDD, pParent) {}

bool CGPRSPort::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    FillPortList();
    return true;
}

void CGPRSPort::FillPortList() {
    CDlgItem* list = GetDlgItem(IDC_PORT);
    if (!list)
        return;
    list->ResetContent();
    // The machine's serial devices, and the terminals named in Config.ini or chosen last time.
    QStringList named;
    if (!m_strPort.isEmpty())
        named << m_strPort;
    const std::string config = platform::paths::ProgramDir() + "Config.ini";
    const QString configured =
        QString::fromStdString(platform::GetPrivateProfileString("NetWordInfo", "Port", "", config));
    if (!configured.isEmpty())
        named << configured;
    for (const platform::SerialPortInfo& port : platform::ListSerialPortsAnd(named))
        list->AddString(port.strPath);
    // A last port missing from the list is still shown as text; with no last port the first entry
    // is selected.
    const int last = m_strPort.isEmpty() ? -1 : list->FindStringExact(-1, m_strPort);
    if (last >= 0)
        list->SetCurSel(last);
    else if (!m_strPort.isEmpty())
        list->SetWindowText(m_strPort);
    else if (list->GetCount() > 0)
        list->SetCurSel(0);
}

void CGPRSPort::OnOK() {
    // Takes the text shown, not the list index. An empty text leaves the dialog open.
    m_strPort = GetDlgItemText(IDC_PORT).trimmed();
    if (m_strPort.isEmpty()) {
        mbox::Warning(QStringLiteral("请选择串口号"), QStringLiteral("Please select the COM"),
                      MB_ICONINFORMATION);
        return;
    }
    EndDialog(IDOK);
}

#include "upload/gprsport.h"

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
    for (const platform::SerialPortInfo& port : platform::ListSerialPorts())
        list->AddString(port.strPath);
    if (list->GetCount() > 0)
        list->SetCurSel(0);
}

void CGPRSPort::OnOK() {
    m_strPort = GetDlgItemText(IDC_PORT).trimmed();
    if (m_strPort.isEmpty()) {
        mbox::Warning(QStringLiteral("请选择串口号"), QStringLiteral("Please select the COM"),
                      MB_ICONINFORMATION);
        return;
    }
    EndDialog(IDOK);
}

/*
 * Lets the user pick a node from theApp.m_NodeTable that has no document attached and hands back
 * its address as a number. OnInitDialog fills two lists in the same order, visible device ids and
 * hidden addresses, and OnCommand keeps their selections at the same index. OnOK reads the address
 * from the hidden list, so the two must stay in step.
 */
#include "execution/recovernet.h"

#include "execution/boxio.h"
#include "platform/ui/dialogtemplate.h"
#include "platform/ui/messagebox.h"
#include "setup/setupui.h"
#include "shell/langfile.h"
#include "shell/qel_vzivapp.h"

#include <mutex>

namespace {
constexpr int IDC_PROMPT = 1526;
constexpr int IDC_DEVICE_LABEL = 1448;
constexpr int IDC_DEVICE_ID = 1163;
constexpr int IDC_ADDRESS_LABEL = 1527;
constexpr int IDC_ADDRESS = 1010;
} // namespace

void CRecoverNet::RegisterTemplate() {
    static std::once_flag once;
    // The constructor calls this for every dialog, but the template is registered once per
    // process.
    std::call_once(once, [] {
        using namespace platform;
        using K = CtlKind;
        constexpr unsigned TS = ctl::TabStop;
        DialogTemplates::Register(
            {.id = IDD,
             .caption = "原有节点信息",
             .cx = 186,
             .cy = 96,
             .items = {
                 {K::Static, IDC_PROMPT, "请选择所要恢复的节点:", 10, 8, 160, 10},
                 {K::Static, IDC_DEVICE_LABEL, "设备ID", 14, 28, 44, 10},
                 {K::ComboDropList, IDC_DEVICE_ID, "", 62, 26, 100, 80, TS},
                 {K::Static, IDC_ADDRESS_LABEL, "动态地址IP", 14, 48, 44, 10, ctl::Hidden},
                 {K::ComboDropList, IDC_ADDRESS, "", 62, 46, 100, 80, TS | ctl::Hidden},
                 {K::DefButton, IDOK, "确定", 30, 72, 50, 14, TS},
                 {K::Button, IDCANCEL, "取消", 104, 72, 50, 14, TS},
             }});
    });
}

CRecoverNet::CRecoverNet(QWidget* pParent) : CDialog(IDD, pParent) {
    RegisterTemplate();
}

bool CRecoverNet::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    CDlgItem* ids = GetDlgItem(IDC_DEVICE_ID);
    CDlgItem* addrs = GetDlgItem(IDC_ADDRESS);
    if (!ids || !addrs)
        return true;
    bool any = false;
    for (const DocAddrInfo& node : theApp.m_NodeTable) {
        if (node.m_pDoc)
            continue;
        // Both texts are added in the same pass, which gives a node the same index in both lists.
        // An address of 10 is listed as 0a.
        ids->AddString(QString::asprintf("%08x", unsigned(node.m_nDeviceId)));
        addrs->AddString(QString::asprintf("%02x", unsigned(node.m_nAddr)));
        any = true;
    }
    if (any) {
        ids->SetCurSel(0);
        addrs->SetCurSel(0);
    }
    return true;
}

bool CRecoverNet::OnCommand(int id, int code) {
    // The two lists walk together.
    if (code == CBN_SELCHANGE && (id == IDC_DEVICE_ID || id == IDC_ADDRESS)) {
        CDlgItem* from = GetDlgItem(id);
        CDlgItem* other = GetDlgItem(id == IDC_DEVICE_ID ? IDC_ADDRESS : IDC_DEVICE_ID);
        if (from && other)
            other->SetCurSel(from->GetCurSel());
        return true;
    }
    return CDialog::OnCommand(id, code);
}

void CRecoverNet::OnOK() {
    CDlgItem* addrs = GetDlgItem(IDC_ADDRESS);
    // A missing list or selection gives -1 and so an empty text; the message is then shown and the
    // dialog stays open.
    const int sel = addrs ? addrs->GetCurSel() : -1;
    const QString text = sel >= 0 ? addrs->GetLBText(sel) : QString();
    if (text.isEmpty()) {
        const bool en = setupui::IsEnglish();
        platform::MessageBox(nullptr, QString::fromUtf8(en ? "Please choose joint" : "请选择节点"),
                             QString::fromUtf8(en ? "Warning" : "警告"), MB_ICONINFORMATION);
        return;
    }
    int value = 0;
    // The list holds hexadecimal text, so it must be read back as such: 0a stands for 10.
    ParseHexText(text, value);
    m_nAddress = value;
    EndDialog(IDOK);
}

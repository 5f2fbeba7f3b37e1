#include "execution/recovernet.h"

#include "execution/boxio.h"
#include "platform/ui/dataexchange.h"
#include "platform/ui/dialogtemplate.h"
#include "shell/langfile.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

#include <mutex>

namespace {
void RegisterTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace platform;
        using K = CtlKind;
        constexpr unsigned TS = ctl::TabStop;
        DialogTemplates::Register({.id = 165,
                                   .caption = "原有节点信息",
                                   .cx = 180,
                                   .cy = 84,
                                   .items = {
                                       {K::Static, 1526, "请选择所要恢复的节点:", 10, 8, 160, 10},
                                       {K::Static, 1448, "设备ID", 10, 26, 40, 10},
                                       {K::ComboDropList, 1163, "", 55, 24, 110, 80, TS},
                                       {K::Static, 1527, "动态地址IP", 10, 44, 40, 10, ctl::Hidden},
                                       {K::ComboDropList, 1010, "", 55, 42, 110, 80, TS | ctl::Hidden},
                                       {K::DefButton, IDOK, "确定", 35, 62, 50, 14, TS},
                                       {K::Button, IDCANCEL, "取消", 95, 62, 50, 14, TS},
                                   }});
    });
}
} // namespace

CRecoverNet::CRecoverNet(QWidget* pParent) : CDialog(IDD, pParent) {
    RegisterTemplate();
}

void CRecoverNet::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1163, m_cbDeviceId);
    DDX_Control(pDX, 1010, m_cbAddress);
}

bool CRecoverNet::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    bool any = false;
    for (const DocAddrInfo& node : theApp.m_NodeTable) {
        if (node.m_pDoc)
            continue;
        m_cbDeviceId.AddString(QString::asprintf("%08x", unsigned(node.m_nDeviceId)));
        m_cbAddress.AddString(QString::asprintf("%02x", unsigned(node.m_nAddr)));
        any = true;
    }
    if (any) {
        m_cbDeviceId.SetCurSel(0);
        m_cbAddress.SetCurSel(0);
    }
    return true;
}

bool CRecoverNet::OnCommand(int id, int code) {
    if (code == CBN_SELCHANGE && (id == 1163 || id == 1010)) {
        const int sel = GetDlgItem(id)->GetCurSel();
        (id == 1163 ? m_cbAddress : m_cbDeviceId).SetCurSel(sel);
    }
    return CDialog::OnCommand(id, code);
}

void CRecoverNet::OnOK() {
    const int sel = m_cbAddress.GetCurSel();
    const QString text = sel >= 0 ? m_cbAddress.GetLBText(sel) : QString();
    if (text.isEmpty()) {
        mbox::Warning(QStringLiteral("请选择节点"), QStringLiteral("Please choose joint"),
                      MB_ICONINFORMATION);
        return;
    }
    ParseHexText(text, m_nAddress);
    EndDialog(IDOK);
}

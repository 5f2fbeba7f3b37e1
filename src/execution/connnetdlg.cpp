/*
 * Lets the user choose a serial port in two dialogs and shows a progress window while the link
 * works. Opening a dialog fills its combos; the port combo shows display names while a parallel
 * list keeps the device paths. Reading the values back turns the shown name or typed text into a
 * path, and OnOK refuses an empty port and leaves the dialog open. In touch mode, focus on a combo
 * goes to the numeric keypad first.
 */
#include "execution/connnetdlg.h"

#include "platform/core/profile.h"
#include "platform/ui/dataexchange.h"
#include "platform/ui/dialogtemplate.h"
#include "setup/setupui.h"
#include "shell/langfile.h"
#include "shell/touchinput.h"

#include <QFont>
#include <mutex>

namespace {
constexpr int IDC_NODECOUNT_CHECK = 1035;
constexpr int IDC_LIMITTIME_CHECK = 1036;
constexpr int IDC_POINT = 1161;
constexpr int IDC_LIMITTIME = 1010;
constexpr int IDC_PORT = 1011;
constexpr int IDC_CONDITIONS = 1423;
constexpr int IDC_WIRED_PORT = 1009;
constexpr int IDC_PROGRESS = 1000;
constexpr int IDC_PROGRESS_TEXT = 1001;
constexpr int kProgressTimer = 1;

// The local static is made at first use, so a lister can be set from other start-up code whatever
// the order of static construction. An empty function means the machine's own ports.
netui::PortLister& Lister() {
    static netui::PortLister lister;
    return lister;
}

// Fills a port combo with the ports' display names; `paths` receives the matching device paths.
// Shows `current` when it is given (a listed port, or a path typed earlier), else the first or,
// with `fallbackLast`, the last port.
void FillPorts(CDialog* dlg, int id, QStringList& paths, const QString& current, bool fallbackLast) {
    CDlgItem* combo = dlg->GetDlgItem(id);
    if (!combo)
        return;
    combo->ResetContent();
    // Row i of the combo and paths[i] must belong to the same port; SelectedPath maps one to the
    // other by index.
    paths.clear();
    for (const platform::SerialPortInfo& p : netui::ListPorts(current)) {
        combo->AddString(p.strDisplayName.isEmpty() ? p.strPath : p.strDisplayName);
        paths << p.strPath;
    }
    int sel = current.isEmpty() ? -1 : int(paths.indexOf(current));
    // "NoFound" is what ReadConfig stores for a missing key, so it counts as no port given and
    // falls through to the default row.
    if (sel < 0 && !current.isEmpty() && current != QLatin1String("NoFound")) {
        combo->SetCurSel(-1);
        combo->SetWindowText(current); // a path the list does not hold: shown as typed
        return;
    }
    // With three ports the default is row 2 or row 0. An empty list selects nothing.
    if (sel < 0 && !paths.isEmpty())
        sel = fallbackLast ? int(paths.size()) - 1 : 0;
    if (sel >= 0)
        combo->SetCurSel(sel);
}

// The device path of a port combo: the path of the listed port whose name it shows, or the text
// typed into it.
QString SelectedPath(CDialog* dlg, int id, const QStringList& paths) {
    CDlgItem* combo = dlg->GetDlgItem(id);
    if (!combo)
        return {};
    const QString text = combo->GetWindowText().trimmed();
    const int sel = combo->GetCurSel();
    // The selected row counts only while the field still shows its text, as the user may have
    // typed over it. Trying it first also picks the right path when two ports share a display
    // name.
    if (sel >= 0 && sel < paths.size() && combo->GetLBText(sel) == text)
        return paths[sel];
    // A typed name that equals a listed one still gives that port's path, not the name.
    for (int i = 0; i < combo->GetCount() && i < paths.size(); ++i)
        if (combo->GetLBText(i) == text)
            return paths[i];
    return text;
}

// A text that equals no row leaves the present choice as it is.
void SelectText(CDlgItem* combo, const QString& text) {
    const int i = combo->FindStringExact(-1, text);
    if (i >= 0)
        combo->SetCurSel(i);
}

// Touch mode: a combo that gets the focus opens the numeric keypad; its text becomes the choice.
bool TouchCombo(CDialog* dlg, int id, int code, std::initializer_list<int> combos) {
    if (!touch::IsTouchFocus(code) || std::find(combos.begin(), combos.end(), id) == combos.end())
        return false;
    if (auto v = touch::RunNumPad(dlg, id, QString()))
        if (CDlgItem* combo = dlg->GetDlgItem(id))
            SelectText(combo, *v);
    // Handled even when the keypad gave no value, so the focus event does not also reach the base
    // class.
    return true;
}

int Warn(const char* zh, const char* en, unsigned icon) {
    const bool english = setupui::IsEnglish();
    return platform::MessageBox(nullptr, QString::fromUtf8(english ? en : zh),
                                QString::fromUtf8(english ? "Warning" : "警告"), icon);
}
} // namespace

namespace netui {
// An empty lister brings back the machine's ports. A change shows the next time a dialog opens,
// since the combos are filled in OnInitDialog.
void SetPortLister(PortLister lister) {
    Lister() = std::move(lister);
}

QList<platform::SerialPortInfo> ListPorts(const QString& named) {
    if (Lister())
        return Lister()();
    // A failed enumeration is an empty list; a named terminal (a pseudo-terminal that a
    // simulated box serves, say) joins the machine's ports.
    return platform::ListSerialPortsAnd(named.isEmpty() ? QStringList() : QStringList{named});
}

// Each dialog constructor calls this; call_once lets the first one register and makes a concurrent
// caller wait until the templates are complete.
void RegisterTemplates() {
    static std::once_flag once;
    std::call_once(once, [] {
        using platform::CtlKind;
        namespace ctl = platform::ctl;
        platform::DialogTemplate conn;
        conn.id = IDD_CONNNET;
        conn.caption = "组网";
        conn.cx = 186;
        conn.cy = 104;
        // The port combo is editable, so a path can be typed, while the count and time combos take
        // listed values only. The time controls are created hidden but must exist, because data
        // exchange and EnableCombos address them.
        conn.items = {
            {CtlKind::GroupBox, IDC_CONDITIONS, "条件选择", 7, 7, 172, 66},
            {CtlKind::CheckBox, IDC_NODECOUNT_CHECK, "子节点个数", 16, 22, 64, 10, ctl::TabStop},
            {CtlKind::ComboDropList, IDC_POINT, "", 96, 20, 74, 90, ctl::TabStop},
            {CtlKind::CheckBox, IDC_LIMITTIME_CHECK, "组网限时(秒):", 16, 38, 70, 10,
             ctl::TabStop | ctl::Hidden},
            {CtlKind::ComboDropList, IDC_LIMITTIME, "", 96, 36, 74, 90, ctl::TabStop | ctl::Hidden},
            {CtlKind::Static, -1, "端口：", 16, 55, 40, 10},
            {CtlKind::ComboDropDown, IDC_PORT, "", 56, 53, 114, 90, ctl::TabStop | ctl::AutoHScroll},
            {CtlKind::DefButton, IDOK, "确定", 32, 82, 50, 14, ctl::TabStop},
            {CtlKind::Button, IDCANCEL, "取消", 104, 82, 50, 14, ctl::TabStop},
        };
        platform::DialogTemplates::Register(conn);

        platform::DialogTemplate wire;
        wire.id = IDD_SINGLEWIRE;
        wire.caption = "单个有线连接设置";
        wire.cx = 176;
        wire.cy = 62;
        wire.items = {
            {CtlKind::Static, -1, "串口号:", 12, 14, 36, 10},
            {CtlKind::ComboDropDown, IDC_WIRED_PORT, "", 50, 12, 114, 90, ctl::TabStop | ctl::AutoHScroll},
            {CtlKind::DefButton, IDOK, "确定", 28, 38, 50, 14, ctl::TabStop},
            {CtlKind::Button, IDCANCEL, "取消", 98, 38, 50, 14, ctl::TabStop},
        };
        platform::DialogTemplates::Register(wire);

        platform::DialogTemplate prog;
        prog.id = IDD_PROGRESS;
        prog.caption = "";
        prog.style = platform::dlg::NoCaption;
        prog.cx = 220;
        prog.cy = 52;
        // The window has no button, so the code that shows it must also close it.
        prog.items = {
            {CtlKind::Progress, IDC_PROGRESS, "", 10, 8, 200, 12},
            {CtlKind::Static, IDC_PROGRESS_TEXT, "操作正在进行,请稍候……", 10, 26, 200, 18, ctl::Center},
        };
        platform::DialogTemplates::Register(prog);
    });
}
} // namespace netui

// ---- CConnNetDlg ----

CConnNetDlg::CConnNetDlg(const std::string& configPath, QWidget* pParent) : CDialogExt(IDD_CONNNET, pParent) {
    netui::RegisterTemplates();
    if (!configPath.empty())
        ReadConfig(configPath);
}

// The fallback text matches no row of the count or time combo, so OnInitDialog shows their first
// row for a missing key.
void CConnNetDlg::ReadConfig(const std::string& path) {
    auto read = [&](const char* key) {
        return QString::fromStdString(platform::GetPrivateProfileString("NetWordInfo", key, "NoFound", path));
    };
    m_strPoint = read("Point");
    m_strLimitTime = read("LimitTime");
    m_strPort = read("Port");
    m_strNodes = QString::fromStdString(platform::GetPrivateProfileString("NetWordInfo", "Nodes", "", path));
}

void CConnNetDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogExt::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_NODECOUNT_CHECK, m_bNodeCount);
    DDX_Check(pDX, IDC_LIMITTIME_CHECK, m_bLimitTime);
    DDX_CBStringExact(pDX, IDC_POINT, m_strPoint);
    DDX_CBStringExact(pDX, IDC_LIMITTIME, m_strLimitTime);
    // The port goes one way here, from the combo to the member: the combo shows a name but the
    // member holds a path, so FillPorts does the other direction.
    if (pDX->m_bSaveAndValidate)
        m_strPort = SelectedPath(this, IDC_PORT, m_portPaths);
}

bool CConnNetDlg::OnInitDialog() {
    CDialogExt::OnInitDialog();
    TranslateDialog(this, IDD_CONNNET);
    FillPorts(this, IDC_PORT, m_portPaths, m_strPort, false);
    auto fill = [this](int id, const QStringList& items, const QString& current) {
        CDlgItem* combo = GetDlgItem(id);
        combo->ResetContent();
        for (const QString& item : items)
            combo->AddString(item);
        const int i = int(items.indexOf(current));
        // "4" selects row 3 of the box counts; a value not in the list selects row 0.
        combo->SetCurSel(i >= 0 ? i : 0);
    };
    fill(IDC_LIMITTIME, {"1", "2", "3", "4", "5", "10"}, m_strLimitTime);
    fill(IDC_POINT, {"1", "2", "3", "4", "5", "6", "7", "8"}, m_strPoint);
    CheckDlgButton(IDC_NODECOUNT_CHECK, m_bNodeCount);
    CheckDlgButton(IDC_LIMITTIME_CHECK, m_bLimitTime);
    EnableCombos();
    return true;
}

// Reads the members, not the check boxes, so a click must be stored by UpdateData first.
void CConnNetDlg::EnableCombos() {
    GetDlgItem(IDC_POINT)->EnableWindow(m_bNodeCount != 0);
    GetDlgItem(IDC_LIMITTIME)->EnableWindow(m_bLimitTime != 0);
}

bool CConnNetDlg::OnCommand(int id, int code) {
    if (TouchCombo(this, id, code, {IDC_POINT, IDC_LIMITTIME, IDC_PORT}))
        return true;
    if ((id == IDC_NODECOUNT_CHECK || id == IDC_LIMITTIME_CHECK) && code == BN_CLICKED) {
        UpdateData(true);
        EnableCombos();
        return true;
    }
    return CDialogExt::OnCommand(id, code);
}

void CConnNetDlg::CheckInput(int*, QString*) {
    UpdateData(true); // the values are only stored
}

// A refusal returns before the base class closes the dialog, so CNetworking sees IDOK only with a
// port.
void CConnNetDlg::OnOK() {
    UpdateData(true);
    if (m_strPort.isEmpty()) {
        Warn("请输入串口号", "Please enter the COM", MB_ICONINFORMATION);
        return;
    }
    if (m_strLimitTime.isEmpty() && m_strPoint.isEmpty()) {
        Warn("请输入节点个数或者超时时间", "Please enter joint number or overtime", MB_ICONINFORMATION);
        return;
    }
    CDialogExt::OnOK();
}

// ---- CSingleWire ----

CSingleWire::CSingleWire(QWidget* pParent) : CDialog(IDD_SINGLEWIRE, pParent) {
    netui::RegisterTemplates();
}

void CSingleWire::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate)
        m_strPort = SelectedPath(this, IDC_WIRED_PORT, m_portPaths);
}

bool CSingleWire::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD_SINGLEWIRE);
    // Without a remembered port the last listed one is chosen, unlike CConnNetDlg, which takes the
    // first.
    FillPorts(this, IDC_WIRED_PORT, m_portPaths, m_strPort, true);
    return true;
}

bool CSingleWire::OnCommand(int id, int code) {
    if (TouchCombo(this, id, code, {IDC_WIRED_PORT}))
        return true;
    return CDialog::OnCommand(id, code);
}

void CSingleWire::OnOK() {
    UpdateData(true);
    if (m_strPort.isEmpty()) {
        Warn("请输入串口号", "Please enter the COM", MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}

// ---- CprogressDlg ----

CprogressDlg::CprogressDlg(QWidget* pParent) : CDialog(IDD_PROGRESS, pParent) {
    netui::RegisterTemplates();
}

bool CprogressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD_PROGRESS);
    GetDlgItem(IDC_PROGRESS)->SetRange(0, 100);
    QFont font(setupui::IsEnglish() ? QStringLiteral("Arial") : QStringLiteral("宋体"));
    font.setPointSizeF(15.8);
    GetDlgItem(IDC_PROGRESS_TEXT)->SetFont(font);
    SetTimer(kProgressTimer, 100);
    return true;
}

void CprogressDlg::OnTimer(int id) {
    if (id != kProgressTimer)
        return;
    CDlgItem* bar = GetDlgItem(IDC_PROGRESS);
    // Each tick adds 5: after 95 and 100, 105 is past the range and restarts at 0, a round of 21
    // ticks or about 2.1 s. The bar shows activity, not measured progress.
    const int next = bar->GetPos() + 5;
    bar->SetPos(next > 100 ? 0 : next);
}

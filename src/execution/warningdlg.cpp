/*
 * Runs a modal dialog that picks one of three alarm modes and sets the pitch and duration of two
 * beeps. The frame's command 32863 reaches a static command target, which opens the single dialog
 * instance returned by AlarmSettings. The chosen values live in that instance's members, so they
 * outlast each opening. While the dialog is open the sliders hold the newer numbers:
 * StorePositions copies them into the members and FillSliders copies them back, so code that uses
 * the members stores first.
 */
#include "execution/warningdlg.h"

#include "execution/alarmsound.h"
#include "platform/ui/command.h"
#include "platform/ui/dialogtemplate.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

#include <QSlider>
#include <mutex>

namespace {
// The order is frequency 1, delay 1, frequency 2, delay 2, and must match the arrays in
// StorePositions and FillSliders, which pair with it by index.
constexpr int kSliders[4] = {1201, 1055, 1202, 1056};

// Runs from every constructor, but call_once lets the template with id 166 be registered a single
// time.
void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace platform;
        using K = CtlKind;
        constexpr unsigned TS = ctl::TabStop;
        DialogTemplates::Register({.id = 166,
                                   .caption = "报警设置",
                                   .cx = 250,
                                   .cy = 150,
                                   .items = {
                                       {K::GroupBox, 1542, "报警声音设置", 8, 6, 234, 116},
                                       {K::Radio, 1205, "静音", 16, 20, 50, 10, TS | ctl::Group},
                                       {K::Radio, 1203, "人声报警(需声卡支持)", 70, 20, 100, 10, 0},
                                       {K::Radio, 1204, "主板报警", 176, 20, 60, 10, 0},
                                       {K::Static, -1, "一级", 16, 40, 30, 10},
                                       {K::Static, -1, "频率：", 16, 54, 30, 10},
                                       {K::Custom, 1201, "", 48, 52, 140, 14, TS},
                                       {K::Static, -1, "延时：", 16, 70, 30, 10},
                                       {K::Custom, 1055, "", 48, 68, 140, 14, TS},
                                       {K::Button, 1004, "试听", 194, 60, 40, 14, TS},
                                       {K::Static, -1, "二级", 16, 84, 30, 10},
                                       {K::Static, -1, "频率：", 16, 96, 30, 10},
                                       {K::Custom, 1202, "", 48, 94, 140, 14, TS},
                                       {K::Static, -1, "延时：", 16, 108, 30, 10},
                                       {K::Custom, 1056, "", 48, 106, 140, 14, TS},
                                       {K::Button, 1005, "试听", 194, 100, 40, 14, TS},
                                       {K::DefButton, IDOK, "确定", 60, 128, 50, 14, TS},
                                       {K::Button, IDCANCEL, "取消", 140, 128, 50, 14, TS},
                                   }});
    });
}

class CAlarmSettingsTarget : public platform::CCmdTarget {
public:
    void OnAlarmSettings() { AlarmSettings().DoModal(); }
    DECLARE_COMMAND_MAP()
};
BEGIN_COMMAND_MAP(CAlarmSettingsTarget, platform::CCmdTarget)
ON_COMMAND(32863, &CAlarmSettingsTarget::OnAlarmSettings)
END_COMMAND_MAP()
} // namespace

CWarningDlg::CWarningDlg(QWidget* pParent) : CDialog(IDD, pParent) {
    Register();
}

QWidget* CWarningDlg::CreateCustomControl(const platform::DlgItemTemplate& item, QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::number(item.id));
    // QSlider clamps to this range: a member of 50 shows as 100, and the next StorePositions
    // writes 100 back to it.
    slider->setRange(100, 1000);
    return slider;
}

// Gives null when the control is absent or is no QSlider; callers then leave that value untouched.
QSlider* CWarningDlg::Slider(int id) {
    CDlgItem* item = GetDlgItem(id);
    return item ? qobject_cast<QSlider*>(item->widget()) : nullptr;
}

void CWarningDlg::StorePositions() {
    int* values[4] = {&m_nFreq1, &m_nDelay1, &m_nFreq2, &m_nDelay2};
    for (int i = 0; i < 4; ++i)
        if (QSlider* s = Slider(kSliders[i]))
            *values[i] = s->value();
}

void CWarningDlg::FillSliders() {
    const int values[4] = {m_nFreq1, m_nDelay1, m_nFreq2, m_nDelay2};
    for (int i = 0; i < 4; ++i)
        if (QSlider* s = Slider(kSliders[i]))
            s->setValue(values[i]);
}

// Covers the four sliders and both test buttons. Disabled sliders keep their positions, so
// StorePositions can still read them.
void CWarningDlg::EnableBeeper(bool on) {
    for (int id : {1201, 1055, 1202, 1056, 1004, 1005})
        if (CDlgItem* item = GetDlgItem(id))
            item->EnableWindow(on);
}

bool CWarningDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    EnableBeeper(m_nMode == 2);
    // Mode 0 selects 1205 and mode 1 selects 1203; any other value falls to 1204.
    CheckRadioButton(1203, 1205, m_nMode == 0 ? 1205 : m_nMode == 1 ? 1203 : 1204);
    FillSliders();
    return true;
}

bool CWarningDlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED)
        return CDialog::OnCommand(id, code);
    switch (id) {
    case 1203:
        // Stored first, because FillSliders below would otherwise put the sliders back to older
        // values.
        StorePositions();
        // The mode changes at the click, without waiting for OK.
        m_nMode = 1;
        EnableBeeper(false);
        FillSliders();
        return true;
    case 1204:
        StorePositions();
        m_nMode = 2;
        EnableBeeper(true);
        return true;
    case 1205:
        StorePositions();
        m_nMode = 0;
        EnableBeeper(false);
        return true;
    case 1004:
        // Lets the test beep use the positions now on screen.
        StorePositions();
        alarmsound::Beep(m_nFreq1, m_nDelay1);
        return true;
    case 1005:
        StorePositions();
        alarmsound::Beep(m_nFreq2, m_nDelay2);
        return true;
    default:
        return CDialog::OnCommand(id, code);
    }
}

void CWarningDlg::OnOK() {
    StorePositions();
    EndDialog(IDOK);
}

CWarningDlg& AlarmSettings() {
    // Created at the first call and never deleted, so no destructor runs at program exit.
    static CWarningDlg* dlg = new CWarningDlg;
    return *dlg;
}

void InstallAlarmSettingsCommand() {
    // Static because the frame is handed its address; without a main frame nothing is added.
    static CAlarmSettingsTarget target;
    if (CMainFrame* frame = theApp.GetMainFrame())
        frame->AddCommandTarget(&target);
}

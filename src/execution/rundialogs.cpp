/*
 * Lays out four modal dialogs in code and carries the operator's choices between their controls
 * and public members. Each constructor has the shared table of templates registered, so a dialog
 * can be created without any set-up call elsewhere. A caller sets the members it wants shown, runs
 * DoModal and reads the answers back from the same object. The control ids tie the parts together:
 * an id changed in a template must also be changed in the methods that use it.
 */
#include "execution/rundialogs.h"

#include "platform/ui/dataexchange.h"
#include "platform/ui/dialogtemplate.h"
#include "shell/langfile.h"
#include "shell/qel_vzivapp.h"

#include <QFont>
#include <mutex>

// Every constructor calls this. The once_flag lets one call fill the table while a concurrent
// caller waits for it to finish; later calls do nothing.
void RegisterRunDialogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace platform;
        using K = CtlKind;
        constexpr unsigned TS = ctl::TabStop;
        // The Group style starts a new radio group, so the two pairs are chosen independently. The
        // first pair lists 1008 before 1007, the reverse of dialog 161, where the same ids stand
        // for other choices.
        DialogTemplates::Register({.id = 159,
                                   .caption = "开始实验",
                                   .cx = 180,
                                   .cy = 112,
                                   .items = {
                                       {K::GroupBox, 1535, "请选择实验类型：", 8, 6, 164, 34},
                                       {K::Radio, 1008, "自动", 24, 20, 50, 10, TS | ctl::Group},
                                       {K::Radio, 1007, "手动", 100, 20, 50, 10, 0},
                                       {K::GroupBox, 1536, "是否启用保护功能", 8, 46, 164, 34},
                                       {K::Radio, 1171, "是", 24, 60, 50, 10, TS | ctl::Group},
                                       {K::Radio, 1172, "否", 100, 60, 50, 10, 0},
                                       {K::DefButton, IDOK, "确定", 30, 90, 50, 14, TS},
                                       {K::Button, IDCANCEL, "取消", 100, 90, 50, 14, TS},
                                   }});
        std::vector<DlgItemTemplate> sense = {
            {K::Static, 1529, "节点连接正常", 10, 8, 150, 10},
            {K::GroupBox, 1530, "可用表", 8, 22, 176, 64},
        };
        // Four boxes to a row: g = 6 is labelled 7#, gets id 1012 and sits in column 2, row 1, at
        // x = 16 + 84 = 100 and y = 34 + 12 = 46. The boxes are disabled because they only show a
        // result.
        for (int g = 0; g < 16; ++g)
            sense.push_back({K::CheckBox, CSenseResult::kGaugeIds[g], QString("%1#").arg(g + 1).toStdString(),
                             16 + (g % 4) * 42, 34 + (g / 4) * 12, 36, 10, ctl::Disabled});
        sense.push_back({K::DefButton, IDOK, "确定", 70, 92, 50, 14, TS});
        DialogTemplates::Register({.id = 162, .caption = "侦测结果", .cx = 192, .cy = 112, .items = sense});
        DialogTemplates::Register({.id = 156,
                                   .caption = "",
                                   .cx = 200,
                                   .cy = 80,
                                   .items = {
                                       {K::Static, 1168, "本级已结束，现在是否进入下一级？", 10, 10, 180, 20},
                                       {K::CheckBox, 1035, "不再提示，自动进入下一级", 10, 36, 180, 10, TS},
                                       {K::DefButton, IDOK, "是", 40, 56, 50, 14, TS},
                                       {K::Button, IDCANCEL, "否", 110, 56, 50, 14, TS},
                                   }});
        // 1007 must stay the first radio of its group: its index 0 is what OnOK reads as unloading
        // by hand.
        DialogTemplates::Register({.id = 161,
                                   .caption = "卸载确认",
                                   .cx = 200,
                                   .cy = 80,
                                   .items = {
                                       {K::Static, 1175, "加载已成功结束,是否进入卸载?", 10, 10, 180, 16},
                                       {K::Radio, 1007, "手动", 30, 34, 50, 10, TS | ctl::Group},
                                       {K::Radio, 1008, "电动", 110, 34, 50, 10, 0},
                                       {K::DefButton, IDOK, "是", 40, 56, 50, 14, TS},
                                       {K::Button, IDCANCEL, "否", 110, 56, 50, 14, TS},
                                   }});
    });
}

namespace {
QFont PromptFont(int points) {
    return QFont(theApp.m_nLanguage == 1 ? "Arial" : "宋体", points);
}
} // namespace

// ---- 159 ----

CStartExpTypeDlg::CStartExpTypeDlg(QWidget* pParent) : CDialog(IDD, pParent) {
    RegisterRunDialogs();
}

bool CStartExpTypeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    // The type pair is set here and followed in OnCommand, not in DoDataExchange, so m_bAuto has
    // to be set before DoModal.
    CheckRadioButton(1007, 1008, m_bAuto ? 1008 : 1007);
    return true;
}

void CStartExpTypeDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 1171, m_nProtect);
}

// m_bAuto changes at the click, even if the dialog is then cancelled, so a caller should use it
// only after IDOK. Every command still goes on to the base class.
bool CStartExpTypeDlg::OnCommand(int id, int code) {
    if ((id == 1008 || id == 1007) && code == BN_CLICKED)
        m_bAuto = id == 1008 ? 1 : 0;
    return CDialog::OnCommand(id, code);
}

// ---- 162 ----

const int CSenseResult::kGaugeIds[16] = {1176, 1177, 1009, 1019, 1010, 1011, 1012, 1013,
                                         1016, 1014, 1017, 1020, 1015, 1018, 1021, 1022};

CSenseResult::CSenseResult(QWidget* pParent) : CDialog(IDD, pParent) {
    RegisterRunDialogs();
}

bool CSenseResult::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    // The flags are read once, here: they must be filled in before DoModal, and any nonzero value
    // ticks the box.
    for (int g = 0; g < 16; ++g)
        CheckDlgButton(kGaugeIds[g], m_bGaugeOk[g] ? 1 : 0);
    return true;
}

// ---- 156 ----

CEnterNextLoad::CEnterNextLoad(QWidget* pParent) : CDialog(IDD, pParent) {
    RegisterRunDialogs();
}

bool CEnterNextLoad::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    if (CDlgItem* text = GetDlgItem(1168))
        text->SetFont(PromptFont(14));
    return true;
}

void CEnterNextLoad::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 1035, m_bNoPrompt);
}

// ---- 161 ----

CEnterXieZai::CEnterXieZai(QWidget* pParent) : CDialog(IDD, pParent) {
    RegisterRunDialogs();
}

bool CEnterXieZai::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    if (CDlgItem* text = GetDlgItem(1175))
        text->SetFont(PromptFont(12));
    return true;
}

void CEnterXieZai::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 1007, m_nUnloadMode);
}

// The radio index is current only after UpdateData, so the flag is derived after it: index 0 gives
// 1, index 1 gives 0. A failed exchange leaves the dialog open, and a cancel leaves the flag as it
// was.
void CEnterXieZai::OnOK() {
    if (!UpdateData(true))
        return;
    m_bManualUnload = m_nUnloadMode == 0 ? 1 : 0;
    EndDialog(IDOK);
}

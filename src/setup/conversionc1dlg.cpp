#include "setup/conversionc1dlg.h"

#include "platform/ui/dataexchange.h"
#include "setup/conversionpage.h"
#include "setup/setupui.h"

CConversionC1Dlg::CConversionC1Dlg(QWidget* pParent) : CDialog(IDD, pParent) {
    On(1258, Notify::SelChange, [this] { OnSelchangeJackNum(); });
    On(1267, Notify::Clicked, [this] { OnCheckEquation(); });
    for (int id : {1003, 1004, 1005, 1216, 1217})
        On(id, Notify::KillFocus, [this] { OnKillfocusValue(); });
    On(1216, Notify::Changed, [this] { OnChangeCoef(1216); });
    On(1217, Notify::Changed, [this] { OnChangeCoef(1217); });
}

float CConversionC1Dlg::SimpleA(float fStress, float fB, float fPress, int nJacks) {
    if (nJacks != 0 && fPress != 0.0f)
        return static_cast<float>((double(fStress) - fB) / fPress / nJacks);
    return 0.01f;
}

float CConversionC1Dlg::EquationPressure(int nJacks, float fA, float fPress, float fB) {
    const double p = double(nJacks) * fA * fPress + fB;
    return p < 0.0 ? 0.0f : static_cast<float>(p);
}

void CConversionC1Dlg::DoDataExchange(CDataExchange* pDX) {
    DDX_TextLeading(pDX, 1003, m_fqianstress);
    DDX_TextLeading(pDX, 1004, m_fSensorStress);
    DDX_TextLeading(pDX, 1005, m_fqianpress);
    DDX_TextLeading(pDX, 1173, m_nADH);
    DDX_TextLeading(pDX, 1212, m_nADL);
    DDX_TextLeading(pDX, 1216, m_fA);
    DDX_TextLeading(pDX, 1217, m_fB);
}

bool CConversionC1Dlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    for (int id : {1173, 1212, 1004})
        GetDlgItem(id)->EnableWindow(false);
    conversionpage::FillJackCountCombo(this);
    ShowJackCount();
    CheckDlgButton(1267, m_bEquation ? BST_CHECKED : BST_UNCHECKED);
    UpdateData(false);
    OnCheckEquation();
    return true;
}

void CConversionC1Dlg::ShowJackCount() {
    conversionpage::ShowJackCount(this, m_iqiannumber);
}

float CConversionC1Dlg::Recalculate(bool bEquation) {
    float result;
    if (IsWindow())
        UpdateData(true);
    const int sel = IsWindow() ? GetDlgItem(1258)->GetCurSel() : m_iqiannumber - 1;
    const int n = sel >= 0 ? sel + 1 : 0;
    m_iqiannumber = n;
    if (!bEquation) {
        m_fB = 0.0f;
        m_fA = SimpleA(m_fqianstress, m_fB, m_fqianpress, n);
        result = m_fA;
    } else {
        m_fqianstress = EquationPressure(n, m_fA, m_fqianpress, m_fB);
        result = m_fqianstress;
    }
    if (IsWindow())
        UpdateData(false);
    return result;
}

void CConversionC1Dlg::EnableForMode(bool bEquation) {
    for (int id : {1175, 1268, 1269, 1216, 1217})
        GetDlgItem(id)->EnableWindow(bEquation);
    GetDlgItem(1003)->EnableWindow(!bEquation);
}

void CConversionC1Dlg::OnSelchangeJackNum() {
    m_iqiannumber = GetDlgItem(1258)->GetCurSel() + 1;
    Recalculate(m_bEquation);
}

void CConversionC1Dlg::OnCheckEquation() {
    m_bEquation = IsDlgButtonChecked(1267) == BST_CHECKED;
    EnableForMode(m_bEquation);
    Recalculate(m_bEquation);
}

void CConversionC1Dlg::SetEquationMode(bool bEquation) {
    CheckDlgButton(1267, bEquation ? BST_CHECKED : BST_UNCHECKED);
    EnableForMode(bEquation);
    Recalculate(bEquation);
}

void CConversionC1Dlg::OnKillfocusValue() {
    Recalculate(m_bEquation);
}

void CConversionC1Dlg::OnChangeCoef(int id) {
    conversionpage::GuardSixDecimals(this, id);
}

bool CConversionC1Dlg::FixInputTexts() {
    bool repaired = false;
    repaired |= conversionpage::RepairNumberText(this, 1173, "3716");
    repaired |= conversionpage::RepairNumberText(this, 1212, "456");
    repaired |= conversionpage::RepairNumberText(this, 1003, "63");
    repaired |= conversionpage::RepairNumberText(this, 1004, "70");
    repaired |= conversionpage::RepairNumberText(this, 1005, "200");
    return repaired;
}

bool CConversionC1Dlg::OnCommand(int id, int code) {
    if (conversionpage::JackCountPopup(this, id, code, [this](int n) {
            m_iqiannumber = n;
            OnSelchangeJackNum();
        }))
        return true;
    if (conversionpage::KeypadForEdit(this, id, code, [this] { Recalculate(m_bEquation); }))
        return true;
    return CDialog::OnCommand(id, code);
}

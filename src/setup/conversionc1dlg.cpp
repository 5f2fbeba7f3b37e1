/*
 * Keeps the rated pressure, the rated force of one jack and the jack count in step with a line a,
 * b. Leaving one of three number fields runs Recalculate, which reads the controls, derives either
 * the slope or the pressure by one of the two static formulas, and writes the result back.
 */
#include "setup/conversionc1dlg.h"

#include "platform/ui/dataexchange.h"
#include "setup/conversionpage.h"
#include "setup/setupui.h"

CConversionC1Dlg::CConversionC1Dlg(QWidget* pParent) : CConversionPage(IDD, pParent) {
    for (int id : {1003, 1004, 1005})
        On(id, Notify::KillFocus, [this] { Recalculate(m_bEquation); });
}

float CConversionC1Dlg::SimpleA(float fStress, float fB, float fPress, int nJacks) {
    // With a pressure of 63, b = 0, a force of 6300 and 2 jacks, a is 0.005. EquationPressure
    // turns that a back into 2 x 0.005 x 6300 = 63.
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
    InitPage({1173, 1212, 1004}, false);
    return true;
}

float CConversionC1Dlg::Recalculate(bool bEquation) {
    float result;
    // Controls and members are exchanged only while the window exists; without one the calculation
    // runs on the values already set.
    if (IsWindow())
        UpdateData(true);
    const int n = ChosenJackCount();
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

void CConversionC1Dlg::EnableOwnFields(bool bEquation) {
    GetDlgItem(1003)->EnableWindow(!bEquation);
}

bool CConversionC1Dlg::FixInputTexts() {
    bool repaired = false;
    // |= evaluates its right side in any case, so a repaired field does not stop the checks after
    // it.
    repaired |= conversionpage::RepairNumberText(this, 1173, "3716");
    repaired |= conversionpage::RepairNumberText(this, 1212, "456");
    repaired |= conversionpage::RepairNumberText(this, 1003, "63");
    repaired |= conversionpage::RepairNumberText(this, 1004, "70");
    repaired |= conversionpage::RepairNumberText(this, 1005, "200");
    return repaired;
}

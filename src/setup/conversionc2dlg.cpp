/*
 * Turns up to ten force and pressure pairs into a line and reads from it the pressure for the
 * force in field 1006. The constructor ties field events to Recalculate, which pulls the controls,
 * lets TableLine choose between defaults, a single ratio and FitLine, and pushes the results back.
 * In equation mode the typed a and b are used instead. PreTranslateMessage filters keys before
 * they reach the fields.
 */
#include "setup/conversionc2dlg.h"

#include "platform/ui/dataexchange.h"
#include "setup/conversionpage.h"
#include "setup/setupui.h"

#include <cmath>

// Entry i here and entry i of kPressureIds are the two fields of one pair, exchanged with
// m_fStress[i] and m_fPa[i], so both lists must keep the same order.
const int CConversionC2Dlg::kForceIds[10] = {1178, 1179, 1180, 1181, 1182, 1184, 1020, 1022, 1024, 1026};
const int CConversionC2Dlg::kPressureIds[10] = {1185, 1186, 1187, 1188, 1189, 1183, 1019, 1021, 1023, 1025};

CConversionC2Dlg::CConversionC2Dlg(QWidget* pParent) : CConversionPage(IDD, pParent) {
    for (int i = 0; i < 10; ++i) {
        On(kForceIds[i], Notify::KillFocus, [this] { Recalculate(m_bEquation); });
        On(kPressureIds[i], Notify::KillFocus, [this] { Recalculate(m_bEquation); });
    }
    On(1006, Notify::KillFocus, [this] { Recalculate(m_bEquation); });
    On(1006, Notify::Changed, [this] { Recalculate(m_bEquation); });
}

bool CConversionC2Dlg::FitLine(const float* x, const float* y, int k, float& a, float& b) {
    a = 0.0f;
    b = 0.0f;
    if (k < 2)
        return false;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < k; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += double(x[i]) * x[i];
        sxy += double(x[i]) * y[i];
    }
    // d is 0 when all forces are equal, since no slope exists then. For (100, 11) and (200, 21): d
    // = 90000 - 100000 = -10000, a = (9600 - 10600) / -10000 = 0.1, b = (32 - 30) / 2 = 1.
    const double d = sx * sx - k * sxx;
    if (std::fabs(d) <= 0.001)
        return false;
    a = static_cast<float>((sx * sy - k * sxy) / d);
    b = static_cast<float>((sy - double(a) * sx) / k);
    return true;
}

void CConversionC2Dlg::TableLine(const float fStress[10], const float fPa[10], float& a, float& b) {
    float x[10], y[10];
    int k = 0;
    for (int i = 0; i < 10; ++i) {
        // A pair with a 0 on either side counts as not filled in. The others are packed together,
        // so the table may have gaps.
        if (fPa[i] != 0.0f && fStress[i] != 0.0f) {
            x[k] = fStress[i];
            y[k] = fPa[i];
            ++k;
        }
    }
    if (k == 0) {
        a = 1.0f;
        b = 1.0f;
    } else if (k == 1) {
        a = y[0] / x[0];
        b = 0.0f;
    } else {
        FitLine(x, y, k, a, b);
    }
}

void CConversionC2Dlg::DoDataExchange(CDataExchange* pDX) {
    for (int i = 0; i < 10; ++i)
        DDX_TextLeading(pDX, kForceIds[i], m_fStress[i]);
    for (int i = 0; i < 10; ++i)
        DDX_TextLeading(pDX, kPressureIds[i], m_fPa[i]);
    DDX_TextLeading(pDX, 1257, m_fqianstress);
    DDX_TextLeading(pDX, 1256, m_fSensorStress);
    DDX_TextLeading(pDX, 1006, m_fqianpress);
    DDX_TextLeading(pDX, 1173, m_nADH);
    DDX_TextLeading(pDX, 1212, m_nADL);
    DDX_TextLeading(pDX, 1216, m_fA);
    DDX_TextLeading(pDX, 1217, m_fB);
}

bool CConversionC2Dlg::OnInitDialog() {
    InitPage({1173, 1212, 1256}, true);
    return true;
}

float CConversionC2Dlg::Recalculate(bool bEquation) {
    if (IsWindow())
        UpdateData(true);
    const int n = ChosenJackCount();
    double stress;
    if (!bEquation) {
        float a = 0.0f, b = 0.0f;
        TableLine(m_fStress, m_fPa, a, b);
        // The pressure is taken with the slope of one jack, before the division by n. With a =
        // 0.1, b = 1, force 200 and 2 jacks it is 21; the stored a = 0.05 gives 2 x 0.05 x 200 + 1
        // = 21 in equation mode too.
        stress = double(a) * m_fqianpress + b;
        if (n != 0)
            a = a / n;
        m_fA = a;
        m_fB = b;
    } else {
        stress = double(n) * m_fA * m_fqianpress + m_fB;
    }
    m_fqianstress = stress < 0.0 ? 0.0f : static_cast<float>(stress);
    if (IsWindow())
        UpdateData(false);
    return m_fqianstress;
}

void CConversionC2Dlg::EnableOwnFields(bool bEquation) {
    for (int i = 0; i < 10; ++i) {
        GetDlgItem(kForceIds[i])->EnableWindow(!bEquation);
        GetDlgItem(kPressureIds[i])->EnableWindow(!bEquation);
    }
}

bool CConversionC2Dlg::FixInputTexts() {
    bool repaired = false;
    for (int i = 0; i < 10; ++i)
        repaired |= conversionpage::RepairNumberText(this, kPressureIds[i], "0");
    for (int i = 0; i < 10; ++i)
        repaired |= conversionpage::RepairNumberText(this, kForceIds[i], "0");
    repaired |= conversionpage::RepairNumberText(this, 1173, "3716");
    repaired |= conversionpage::RepairNumberText(this, 1212, "456");
    repaired |= conversionpage::RepairNumberText(this, 1256, "70");
    repaired |= conversionpage::RepairNumberText(this, 1257, "63");
    repaired |= conversionpage::RepairNumberText(this, 1006, "200");
    return repaired;
}

bool CConversionC2Dlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        // Enter is turned into Tab, and Escape is swallowed before the base class sees it.
        if (pMsg->wParam == VK_RETURN)
            pMsg->wParam = VK_TAB;
        else if (pMsg->wParam == VK_ESCAPE)
            return true;
    } else if (pMsg->message == WM_CHAR) {
        // As a signed char, a byte above 127 is negative and is refused with the other characters
        // below '0'.
        const signed char c = static_cast<signed char>(pMsg->wParam & 0xFF);
        if (c == '.' || c == '-' || c == VK_BACK)
            return CDialog::PreTranslateMessage(pMsg);
        if (c < '0' || c > '9')
            return true;
        const int focus = GetFocusId();
        if (CDlgItem* item = focus ? GetDlgItem(focus) : nullptr) {
            int start = 0, end = 0;
            item->GetSel(start, end);
            // Once six decimals are present a further digit is refused, unless text is selected,
            // which the digit would replace.
            if (conversionpage::DecimalPartLength(item->GetWindowText()) >= 6 && start == end)
                return true;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

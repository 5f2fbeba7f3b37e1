/*
 * Lets the user edit copies of a curve's axis settings and checks them before they are stored. The
 * constructor fills the copies, DoDataExchange moves them between members and controls, and the
 * radio handlers update their member at once, so that ApplyEnabling can decide from members alone.
 * Leaving an edit clamps only that edit's text, while OnOK reads everything again and compares it
 * with the data limits. In a reversed view the y copies are negated on the way in and out, so OnOK
 * has two mirrored sets of y checks.
 */
#include "graph/graphxydlg.h"

#include "platform/ui/dataexchange.h"
#include "setup/setupui.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {
constexpr int IDC_XMAX = 1199, IDC_XUNIT = 1200, IDC_YMAX = 1202, IDC_YMIN = 1204;
constexpr int IDC_AUTO = 1270, IDC_USER = 1271;
constexpr int IDC_UP = 1800, IDC_DOWN = 1801;
constexpr int IDC_START_ZERO = 1802, IDC_START_FIRST = 1803;

std::string WithValue(const char* format, double value) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}
} // namespace

CGraphXYDlg::CGraphXYDlg(float* pXMax, float* pYMax, float* pYMin, int* pDirection, int* pBeginPointType,
                         bool* pUserAxis, bool bReversed, float fDataXMax, float fDataYMax, float fDataYMin,
                         QWidget* pParent)
    : CDialog(164, pParent), m_bReversed(bReversed), m_pXMax(pXMax), m_pYMax(pYMax), m_pYMin(pYMin),
      m_pDirection(pDirection), m_pBeginPointType(pBeginPointType), m_pUserAxis(pUserAxis),
      m_fDataXMax(fDataXMax), m_fDataYMax(fDataYMax), m_fDataYMin(fDataYMin) {
    m_fXMax = *pXMax;
    // With bReversed a stored maximum of 30 is shown as -30, and OnOK negates it back.
    m_fYMax = bReversed ? -*pYMax : *pYMax;
    m_fYMin = bReversed ? -*pYMin : *pYMin;
    m_nDirection = *pDirection;
    m_nBeginPointType = *pBeginPointType;
    m_bUserAxis = *pUserAxis ? 1 : 0;
    OnRange(IDC_AUTO, IDC_USER, Notify::Clicked, [this](int id) { OnAxisModeRadio(id); });
    OnRange(IDC_UP, IDC_DOWN, Notify::Clicked, [this](int id) { OnDirectionRadio(id); });
    OnRange(IDC_START_ZERO, IDC_START_FIRST, Notify::Clicked, [this](int id) { OnStartPointRadio(id); });
    for (int id : {IDC_XMAX, IDC_YMAX, IDC_YMIN})
        On(id, Notify::KillFocus, [this, id] { OnKillFocusEdit(id); });
}

void CGraphXYDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_XMAX, m_fXMax);
    DDX_Text(pDX, IDC_YMAX, m_fYMax);
    DDX_Text(pDX, IDC_YMIN, m_fYMin);
    DDX_Radio(pDX, IDC_AUTO, m_bUserAxis);
    // A two-sided curve keeps its mode: its radios show no choice and are not read.
    if (m_nDirection != 2 || !pDX->m_bSaveAndValidate)
        DDX_Radio(pDX, IDC_DOWN, m_nDirection);
    DDX_Radio(pDX, IDC_START_ZERO, m_nBeginPointType);
}

void CGraphXYDlg::ApplyEnabling() {
    const bool bUser = m_bUserAxis == 1;
    const bool bTwoWay = m_nDirection == 2;
    GetDlgItem(IDC_XMAX)->EnableWindow(bUser);
    GetDlgItem(IDC_YMAX)->EnableWindow(bUser);
    CDlgItem* yMin = GetDlgItem(IDC_YMIN);
    yMin->EnableWindow(!bTwoWay && m_nBeginPointType == 1 && bUser);
    // This changes only the text; m_fYMin takes the 0 at the next UpdateData(true).
    if (m_nBeginPointType == 0)
        yMin->SetWindowText("0");
    // No branch enables these again, because OnDirectionRadio never leaves mode 2.
    if (bTwoWay) {
        GetDlgItem(IDC_UP)->EnableWindow(false);
        GetDlgItem(IDC_DOWN)->EnableWindow(false);
    }
}

bool CGraphXYDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, 164);
    if (!m_strXUnit.empty())
        GetDlgItem(IDC_XUNIT)->SetWindowText(QString::fromStdString(m_strXUnit));
    ApplyEnabling();
    bool bFocusSet = false;
    // With the soft keyboard no edit is given the focus here, since OnCommand answers EN_SETFOCUS
    // on these edits by opening the keypad.
    if (!setupui::SoftKeyboard()) {
        CDlgItem* edit = GetDlgItem(IDC_XMAX);
        GotoDlgCtrl(edit);
        edit->SetSel(0, 8);
        bFocusSet = true;
    }
    UpdateData(false);
    // As in MFC, false tells the caller that the focus has already been placed.
    return !bFocusSet;
}

void CGraphXYDlg::OnAxisModeRadio(int id) {
    m_bUserAxis = id == IDC_USER ? 1 : 0;
    ApplyEnabling();
}

void CGraphXYDlg::OnDirectionRadio(int id) {
    if (m_nDirection == 2)
        return;
    // ApplyEnabling is not needed: it only asks whether the mode is 2, and switching between 0 and
    // 1 does not change that.
    m_nDirection = id == IDC_UP ? 1 : 0;
}

void CGraphXYDlg::OnStartPointRadio(int id) {
    m_nBeginPointType = id == IDC_START_FIRST ? 1 : 0;
    ApplyEnabling();
}

void CGraphXYDlg::OnKillFocusEdit(int id) {
    // A separate exchange reads just this control, so the other fields are not validated and the
    // members stay as they were.
    CDataExchange dx(this, true);
    float value = 0.0f;
    try {
        DDX_Text(&dx, id, value);
    } catch (const CDataExchange::Failure&) {
        return; // the exchange has shown its message
    }
    if (id == IDC_XMAX) {
        // A negative maximum becomes 1000 rather than 0, and one above the limit is cut to it: -5
        // gives 1000, 250000 gives 200000, and 0 stays.
        if (value < 0.0f)
            value = 1000.0f;
        else if (value > 200000.0f)
            value = 200000.0f;
    } else if (!m_bReversed) {
        // Both y edits are limited on one side only, the one towards which the view's values grow:
        // 20000000 becomes 10000000 here, and -20000000 becomes -10000000 in a reversed view.
        if (value > 10000000.0f)
            value = 10000000.0f;
    } else if (value < -10000000.0f) {
        value = -10000000.0f;
    }
    CDataExchange out(this, false);
    DDX_Text(&out, id, value);
}

void CGraphXYDlg::Refuse(unsigned style, const char* chinese, const char* english, double value) {
    // Formats without a placeholder ignore the extra argument, so callers may leave value at its
    // default.
    const std::string zh = WithValue(chinese, value), en = WithValue(english, value);
    setupui::Warn(this, zh.c_str(), en.c_str(), style);
}

void CGraphXYDlg::OnOK() {
    // A field that is not a number has shown its message; the members keep their values.
    UpdateData(true);
    // Automatic mode skips these checks and leaves the caller's axis limits untouched. Each
    // refusal returns before any target is written and before EndDialog, so the dialog stays open.
    if (m_bUserAxis == 1) {
        if (m_fDataXMax > m_fXMax)
            return Refuse(
                MB_ICONEXCLAMATION, "横轴坐标的最大值小于数据的最大值%.1f，请重新设定！",
                "The maximum value of the abscissa is less than the maximum value %0.1f of the data, "
                "please reset！",
                m_fDataXMax);
        if (m_fXMax > 200000.0f)
            return Refuse(MB_ICONINFORMATION, "横轴坐标的最大值大于200000kN，请重新设定！",
                          "The maximum value of the abscissa is more than 200000kN. Please reset！");
        if (!m_bReversed) {
            // The typed maximum may be a rounded form of the data's: with 12.346 in the data,
            // 12.34 is within 0.01 and is raised to 12.346 instead of being refused below.
            if (std::fabs(m_fYMax - m_fDataYMax) < 0.01f)
                m_fYMax = m_fDataYMax;
            if (m_fDataYMax > m_fYMax)
                return Refuse(
                    MB_ICONINFORMATION, "纵轴坐标的最大值小于数据的最大值%.1f，请重新设定！",
                    "The maximum value of the ordinate axis is less than the maximum value %.1f of the "
                    "data, please reset！",
                    m_fDataYMax);
            if (m_fYMax > 10000000.0f)
                return Refuse(
                    MB_ICONINFORMATION, "纵轴坐标的最大值大于10000000.0，请重新设定！",
                    "The maximum value of the ordinate axis is more than 10000000.0,Please reset！");
            if (m_fDataYMin < m_fYMin)
                return Refuse(
                    MB_ICONINFORMATION, "纵轴坐标的最小值大于数据的最小值%.1f，请重新设定！",
                    "The minimum value of the ordinate axis is more than the minimum value %0.1f of the "
                    "data, please reset！",
                    m_fDataYMin);
            if (m_fYMax <= m_fYMin)
                return Refuse(
                    MB_ICONINFORMATION, "纵轴坐标的最大值不大于纵轴坐标的最小值，请重新设定！",
                    "The maximum value of the ordinate axis is not more than the minimum value of the "
                    "ordinate axis. Please reset！");
            *m_pYMax = m_fYMax;
            *m_pYMin = m_fYMin;
        } else {
            // Values are negative here: a data maximum of 25 gives the bound -25, so -30 passes
            // and is stored as 30, while -20 is refused because it would cut off data.
            if (-m_fDataYMax < m_fYMax)
                return Refuse(
                    MB_ICONINFORMATION, "纵轴坐标的最大值大于数据的最大值%.1f，请重新设定！",
                    "The maximum value of the ordinate axis is more than the maximum value %0.1f of the "
                    "data, please reset！",
                    -m_fDataYMax);
            if (m_fYMin > 0.0f)
                return Refuse(MB_ICONINFORMATION, "纵轴坐标的最小值大于零，请重新设定！",
                              "The minimum value of the ordinate axis is more than zero. Please reset！");
            if (m_fYMin < -m_fDataYMin)
                return Refuse(
                    MB_ICONINFORMATION, "纵轴坐标的最小值小于数据的最小值%.1f，请重新设定！",
                    " The minimum value of the ordinate axis is less than the minimum value %0.1f of the "
                    "data, please reset！",
                    -m_fDataYMin);
            // The order is mirrored too: a maximum of -30 goes with a minimum of 0. Equal values
            // are refused, as the axis would have no length.
            if (m_fYMax >= m_fYMin)
                return Refuse(
                    MB_ICONINFORMATION, "纵轴坐标的最大值不小于纵轴的最小值%.1f，请重新设定！",
                    "The maximum value of the ordinate axis is not less than the minimum value %0.1f of "
                    "the vertical axis, please reset！",
                    m_fYMin);
            *m_pYMax = -m_fYMax;
            *m_pYMin = -m_fYMin;
        }
        *m_pXMax = m_fXMax;
    }
    // From here on the settings are stored in automatic mode as well.
    if (*m_pDirection != 2)
        *m_pDirection = m_nDirection;
    *m_pBeginPointType = m_nBeginPointType;
    *m_pUserAxis = m_bUserAxis == 1;
    EndDialog(IDOK);
}

bool CGraphXYDlg::OnCommand(int id, int code) {
    // Touch mode: the keypad over the edit writes its value into it.
    if (code == EN_SETFOCUS && setupui::SoftKeyboard() &&
        (id == IDC_XMAX || id == IDC_YMAX || id == IDC_YMIN)) {
        // Taking the focus away from the edit lets the next tap on it raise EN_SETFOCUS again. If
        // the keypad returns no value, the text stays unchanged.
        SetFocus();
        if (auto value = setupui::RunNumPad(this, id))
            SetDlgItemText(id, *value);
    }
    return CDialog::OnCommand(id, code);
}

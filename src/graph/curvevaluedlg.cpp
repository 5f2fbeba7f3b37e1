/*
 * Runs a one-number dialog whose checks come from the Rules its derived class hands in. Start-up
 * shows m_fValue in edit 1003; OK checks the text of that edit first and reads it into m_fValue
 * only when the checks pass, so an entry they refuse leaves the dialog open. With the soft
 * keyboard on, focus on the edit opens a number pad.
 */
#include "graph/curvevaluedlg.h"

#include "platform/ui/dataexchange.h"
#include "record/mathoperation.h"
#include "setup/setupui.h"

CCurveValueDlg::CCurveValueDlg(int nIDTemplate, const Rules& rules, float fValue, QWidget* pParent)
    : CDialog(nIDTemplate, pParent), m_fValue(fValue), m_rules(rules) {}

void CCurveValueDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1003, m_fValue);
}

bool CCurveValueDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, GetTemplateId());
    UpdateData(false);
    if (!setupui::SoftKeyboard()) {
        CDlgItem* edit = GetDlgItem(1003);
        GotoDlgCtrl(edit);
        edit->SetSel(0, m_rules.nSelectEnd);
        // By the MFC convention, false says that the focus has been set here and must not be moved
        // to the first control.
        return false;
    }
    return true;
}

void CCurveValueDlg::OnOK() {
    CDlgItem* edit = GetDlgItem(1003);
    const QString text = edit->GetWindowText().trimmed();
    if (text.isEmpty()) {
        setupui::Warn(this, "输入不能为空！", "Input cannot be blank！",
                      m_rules.bBlankStop ? MB_ICONHAND : MB_ICONINFORMATION);
        edit->SetWindowText("0");
        return;
    }
    bool bRefused = false;
    // The range rule takes the place of the length rule, so nMaxChars plays no part here: 1000
    // passes and 1000.5 is refused.
    if (m_rules.bRange) {
        float f = 0.0f;
        StrToFloat(text.toStdString(), f);
        if (f < -1000.0f || f > 1000.0f) {
            setupui::Warn(this, "输入字符过长，请重新输入(-1000~1000)！",
                          "Input character is too long, please re-enter(-1000~1000)！", MB_ICONINFORMATION);
            bRefused = true;
        }
    } else if (text.size() > m_rules.nMaxChars) {
        setupui::Warn(this, "输入字符过长，请重新输入！", m_rules.tooLongEnglish, MB_ICONINFORMATION);
        bRefused = true;
    }
    // Range and length refusals put "1" back and select it for retyping; the refusals further down
    // leave the text as typed.
    if (bRefused) {
        edit->SetWindowText("1");
        GotoDlgCtrl(edit);
        edit->SetSel(0, m_rules.nSelectEnd);
        return;
    }
    if (text.startsWith('-')) {
        if (m_rules.bNoNegative) {
            setupui::Warn(this, "输入不能为负数！", " The input value cannot be negative,please re-enter！",
                          MB_ICONINFORMATION);
            return;
        }
    } else {
        // The code-point test keeps out full-width and other non-ASCII digits, which isDigit
        // accepts.
        for (QChar c : text)
            if (!(c.isDigit() && c.unicode() < 0x80) && c != '.') {
                setupui::Warn(this, "输入的格式不正确！", "The input format is incorrect！", MB_ICONHAND);
                return;
            }
    }
    if (!UpdateData(true))
        return;
    CDialog::OnOK();
}

bool CCurveValueDlg::OnCommand(int id, int code) {
    if (code == EN_SETFOCUS && setupui::SoftKeyboard()) {
        // Moves the focus off the edit, so that the next tap on it raises EN_SETFOCUS again.
        SetFocus();
        if (auto value = setupui::RunNumPad(this, id)) {
            if (m_rules.nKeypadMaxChars > 0 && value->size() > m_rules.nKeypadMaxChars)
                setupui::Warn(this, "输入值太大!", "The input is too large!", MB_ICONINFORMATION);
            else
                SetDlgItemText(id, *value);
        }
    }
    return CDialog::OnCommand(id, code);
}

/*
 * Fills two small dialogs when they open and lets the name dialog close with IDOK once its field
 * holds text.
 */
#include "print/dlgseldefname.h"

#include "platform/ui/dataexchange.h"
#include "print/printui.h"

CDlgSelDefName::CDlgSelDefName(const QString& strTitle, const QString& strInitText, QWidget* pParent)
    : CDialog(IDD, pParent), m_strTitle(strTitle), m_strInitText(strInitText) {}

void CDlgSelDefName::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, 2044, m_strName);
}

bool CDlgSelDefName::OnInitDialog() {
    printui::TranslateDialog(this, IDD);
    SetWindowText(m_strTitle);
    // The second text goes into the field first; the (empty) name then shows over it.
    SetDlgItemText(2044, m_strInitText);
    UpdateData(false);
    return true;
}

void CDlgSelDefName::OnOK() {
    // The field is read straight into m_strName, where the caller finds the name after DoModal. An
    // empty field leaves the dialog open after the message, so this handler ends with IDOK only
    // for at least one character.
    m_strName = GetDlgItemText(2044);
    if (m_strName.isEmpty()) {
        printui::Box(this, "您的输入为空！", "Your input is blank！", MB_ICONINFORMATION);
        return;
    }
    EndDialog(IDOK);
}

CDlgSelDefTip::CDlgSelDefTip(QWidget* pParent) : CDialog(IDD, pParent) {}

bool CDlgSelDefTip::OnInitDialog() {
    printui::TranslateDialog(this, IDD);
    return CDialog::OnInitDialog();
}

/*
 * Fills the combo box from the caller's m_Choices when the dialog opens and, on OK, leaves the
 * picked row and its text in m_nSel and m_strSel before closing.
 */
#include "shell/dlgselpiledata.h"

#include "platform/ui/dataexchange.h"
#include "shell/langfile.h"

namespace {
constexpr int IDD_SELPILEDATA = 197;
constexpr int IDC_CHOICE = 1334;
} // namespace

CDlgSelPileData::CDlgSelPileData(QWidget* pParent) : CDialog(IDD_SELPILEDATA, pParent) {}

void CDlgSelPileData::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHOICE, m_cboChoice);
}

bool CDlgSelPileData::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD_SELPILEDATA);
    for (int k = 0; k < m_Choices.size(); ++k)
        m_cboChoice.InsertString(k, m_Choices[k]);
    if (!m_Choices.isEmpty())
        m_cboChoice.SetCurSel(0);
    return true;
}

void CDlgSelPileData::OnOK() {
    const int sel = m_cboChoice.GetCurSel();
    // With no selection, GetCurSel is negative; m_nSel passes that on and the text stays empty.
    m_nSel = sel;
    m_strSel = sel >= 0 ? m_cboChoice.GetLBText(sel) : QString();
    EndDialog(IDOK);
}

/*
 * Five rows each compare two loads and hold their ratio. Leaving a load field repairs bad texts,
 * reads the controls, recomputes that row's ratio and shows it, while ticking a row switches its
 * two load fields on or off and leaves the ratio alone. MeanRatio averages the ratios of the
 * ticked rows and works only on the arrays it is given.
 */
#include "setup/conversionc3dlg.h"

#include "platform/ui/dataexchange.h"
#include "setup/conversionpage.h"
#include "setup/setupui.h"

const int CConversionC3Dlg::kCheckIds[5] = {1190, 1191, 1192, 1193, 1194};
const int CConversionC3Dlg::kFactIds[5] = {1195, 1006, 1009, 1012, 1015};
const int CConversionC3Dlg::kShowIds[5] = {1196, 1007, 1010, 1013, 1016};
const int CConversionC3Dlg::kRatioIds[5] = {1197, 1008, 1011, 1014, 1017};

CConversionC3Dlg::CConversionC3Dlg(QWidget* pParent) : CDialog(IDD, pParent) {
    for (int r = 0; r < 5; ++r) {
        On(kCheckIds[r], Notify::Clicked, [this, r] { OnCheckRow(r); });
        On(kFactIds[r], Notify::KillFocus, [this, r] { OnKillfocusRow(r); });
        On(kShowIds[r], Notify::KillFocus, [this, r] { OnKillfocusRow(r); });
    }
}

// 1020 against 1000 gives 1.02; a zero divisor gives 0 rather than an infinity.
float CConversionC3Dlg::Ratio(float fFact, float fShow) {
    return fShow == 0.0f ? 0.0f : fFact / fShow;
}

bool CConversionC3Dlg::MeanRatio(const int bCheck[5], const float fXiShu[5], float& fMean) {
    float sum = 0.0f; // float, as the ratios are
    int count = 0;
    for (int r = 0; r < 5; ++r) {
        if (bCheck[r]) {
            sum += fXiShu[r];
            ++count;
        }
    }
    // With no row ticked fMean is left as the caller set it, so the return value must be checked
    // before fMean is used.
    if (count == 0)
        return false;
    fMean = sum / count;
    return true;
}

void CConversionC3Dlg::DoDataExchange(CDataExchange* pDX) {
    for (int r = 0; r < 5; ++r)
        DDX_Check(pDX, kCheckIds[r], m_bCheck[r]);
    for (int r = 0; r < 5; ++r)
        DDX_TextLeading(pDX, kFactIds[r], m_fFactKN[r]);
    for (int r = 0; r < 5; ++r)
        DDX_TextLeading(pDX, kShowIds[r], m_fShowKN[r]);
    for (int r = 0; r < 5; ++r)
        DDX_TextLeading(pDX, kRatioIds[r], m_fXiShu[r]);
}

bool CConversionC3Dlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    EnableRows();
    return true;
}

void CConversionC3Dlg::EnableRows() {
    for (int r = 0; r < 5; ++r) {
        GetDlgItem(kFactIds[r])->EnableWindow(m_bCheck[r] != 0);
        GetDlgItem(kShowIds[r])->EnableWindow(m_bCheck[r] != 0);
    }
}

bool CConversionC3Dlg::FixInputTexts() {
    bool repaired = false;
    for (int r = 0; r < 5; ++r)
        repaired |= conversionpage::RepairNumberText(this, kFactIds[r], "0");
    for (int r = 0; r < 5; ++r)
        repaired |= conversionpage::RepairNumberText(this, kShowIds[r], "0");
    return repaired;
}

void CConversionC3Dlg::OnCheckRow(int row) {
    // The repair comes before the exchange, so that UpdateData reads the load fields after bad
    // texts have been replaced.
    FixInputTexts();
    UpdateData(true);
    GetDlgItem(kFactIds[row])->EnableWindow(m_bCheck[row] != 0);
    GetDlgItem(kShowIds[row])->EnableWindow(m_bCheck[row] != 0);
}

void CConversionC3Dlg::OnKillfocusRow(int row) {
    FixInputTexts();
    UpdateData(true);
    m_fXiShu[row] = Ratio(m_fFactKN[row], m_fShowKN[row]);
    UpdateData(false);
}

bool CConversionC3Dlg::OnCommand(int id, int code) {
    if (conversionpage::KeypadForEdit(this, id, code, [this] {
            // The callback receives no row number, so the ratios of all five rows are recomputed.
            for (int r = 0; r < 5; ++r)
                OnKillfocusRow(r);
        }))
        return true;
    return CDialog::OnCommand(id, code);
}

/*
 * Gives the load-conversion pages their common controls: the jack-count combo, the check box for a
 * typed line, the guarded coefficient edits and the touch-mode popups. Changes to the count or the
 * mode, and leaving a coefficient edit, end in the derived page's Recalculate. InitPage sets the
 * controls from the members; afterwards the handlers read the controls back into m_iqiannumber and
 * m_bEquation before recalculating. In touch mode OnCommand offers a focus event to the popups
 * first and passes on what they don't take.
 */
#include "setup/conversionpage.h"

#include "platform/ui/dialog.h"
#include "setup/setupui.h"

namespace conversionpage {

bool RepairNumberText(CDialog* dlg, int id, const char* repair) {
    const QString text = dlg->GetDlgItemText(id).trimmed();
    bool bad = text.isEmpty();
    // QChar::isDigit also accepts digits of other scripts, so the code limit keeps to ASCII; a
    // minus sign counts as bad too, so "-5" is replaced.
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            bad = true;
    if (bad)
        dlg->SetDlgItemText(id, QString::fromUtf8(repair));
    return bad;
}

int DecimalPartLength(const QString& text) {
    const QString t = text.trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    return dot < 0 ? int(t.size()) : int(t.size()) - dot - 1;
}

void GuardSixDecimals(CDialog* dlg, int id) {
    const QString text = dlg->GetDlgItemText(id);
    const int dot = text.indexOf(QLatin1Char('.'));
    // "0.1234567" has 9 - 1 - 1 = 7 characters after the point, so the members overwrite it;
    // "0.123456" has 6 and is read.
    if (dot >= 0 && text.size() - dot - 1 >= 7)
        dlg->UpdateData(false);
    else
        dlg->UpdateData(true);
    if (CDlgItem* item = dlg->GetDlgItem(id))
        item->SetSel(int(text.size()), int(text.size()));
}

int RunJackCountChoice(CDialog* dlg) {
    QStringList items;
    for (int i = 1; i <= 9; ++i)
        items << QString::number(i);
    // The combo gives up the focus first, because its getting the focus is what opens this popup.
    dlg->SetFocus();
    const auto choice = setupui::RunChoice(dlg, 1258, items,
                                           QString::fromUtf8(setupui::Text("千斤顶数量", "Number of jack")));
    if (!choice || choice->isEmpty())
        return 0;
    CDlgItem* combo = dlg->GetDlgItem(1258);
    const int index = combo ? combo->FindStringExact(-1, *choice) : -1;
    if (combo)
        combo->SetCurSel(index >= 0 ? index : 0);
    // Entry 0 stands for one jack. A choice not found in the combo selects that entry and returns
    // 1, so combo and result agree.
    return index >= 0 ? index + 1 : 1;
}

void FillJackCountCombo(CDialog* dlg) {
    CDlgItem* combo = dlg->GetDlgItem(1258);
    for (int i = 1; i <= 9; ++i)
        combo->AddString(QString::number(i));
}

void ShowJackCount(CDialog* dlg, int nJacks) {
    if (CDlgItem* combo = dlg->GetDlgItem(1258))
        combo->SetCurSel(nJacks >= 1 && nJacks <= 9 ? nJacks - 1 : -1);
}

bool JackCountPopup(CDialog* dlg, int id, int code, const std::function<void(int)>& onJackCount) {
    if (!setupui::SoftKeyboard() || id != 1258 || code != CBN_SETFOCUS)
        return false;
    // A cancelled popup returns 0 and skips the callback, yet the command still counts as taken.
    if (const int n = RunJackCountChoice(dlg))
        onJackCount(n);
    return true;
}

bool KeypadForEdit(CDialog* dlg, int id, int code, const std::function<void()>& onValue) {
    if (!setupui::SoftKeyboard() || code != EN_SETFOCUS)
        return false;
    dlg->SetFocus();
    if (auto value = setupui::RunNumPad(dlg, id)) {
        dlg->SetDlgItemText(id, *value);
        onValue();
    }
    return true;
}

} // namespace conversionpage

CConversionPage::CConversionPage(int idd, QWidget* pParent) : CDialog(idd, pParent) {
    On(1258, Notify::SelChange, [this] { OnSelchangeJackNum(); });
    On(1267, Notify::Clicked, [this] { OnCheckEquation(); });
    for (int id : {1216, 1217}) {
        On(id, Notify::KillFocus, [this] { Recalculate(m_bEquation); });
        On(id, Notify::Changed, [this, id] { conversionpage::GuardSixDecimals(this, id); });
    }
}

void CConversionPage::InitPage(std::initializer_list<int> readOnly, bool recalculateFirst) {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, GetTemplateId());
    for (int id : readOnly)
        GetDlgItem(id)->EnableWindow(false);
    // The combo needs its entries before one can be selected, and the check box must be set before
    // OnCheckEquation reads it back into m_bEquation.
    conversionpage::FillJackCountCombo(this);
    ShowJackCount();
    CheckDlgButton(1267, m_bEquation ? BST_CHECKED : BST_UNCHECKED);
    UpdateData(false);
    if (recalculateFirst)
        Recalculate(m_bEquation);
    OnCheckEquation();
}

void CConversionPage::ShowJackCount() {
    conversionpage::ShowJackCount(this, m_iqiannumber);
}

int CConversionPage::ChosenJackCount() {
    const int sel = IsWindow() ? GetDlgItem(1258)->GetCurSel() : m_iqiannumber - 1;
    m_iqiannumber = sel >= 0 ? sel + 1 : 0;
    return m_iqiannumber;
}

void CConversionPage::EnableForMode(bool bEquation) {
    for (int id : {1175, 1268, 1269, 1216, 1217})
        GetDlgItem(id)->EnableWindow(bEquation);
    EnableOwnFields(bEquation);
}

void CConversionPage::OnSelchangeJackNum() {
    m_iqiannumber = GetDlgItem(1258)->GetCurSel() + 1;
    Recalculate(m_bEquation);
}

void CConversionPage::OnCheckEquation() {
    m_bEquation = IsDlgButtonChecked(1267) == BST_CHECKED;
    EnableForMode(m_bEquation);
    Recalculate(m_bEquation);
}

void CConversionPage::SetEquationMode(bool bEquation) {
    CheckDlgButton(1267, bEquation ? BST_CHECKED : BST_UNCHECKED);
    EnableForMode(bEquation);
    Recalculate(bEquation);
}

bool CConversionPage::OnCommand(int id, int code) {
    if (conversionpage::JackCountPopup(this, id, code, [this](int n) {
            // OnSelchangeJackNum reads the count from the combo again; RunJackCountChoice has
            // already selected the matching entry there.
            m_iqiannumber = n;
            OnSelchangeJackNum();
        }))
        return true;
    if (conversionpage::KeypadForEdit(this, id, code, [this] { Recalculate(m_bEquation); }))
        return true;
    return CDialog::OnCommand(id, code);
}

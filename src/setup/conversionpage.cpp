#include "setup/conversionpage.h"

#include "platform/ui/dialog.h"
#include "setup/setupui.h"

namespace conversionpage {

bool RepairNumberText(CDialog* dlg, int id, const char* repair) {
    const QString text = dlg->GetDlgItemText(id).trimmed();
    bool bad = text.isEmpty();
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
    dlg->SetFocus();
    const auto choice = setupui::RunChoice(dlg, 1258, items,
                                           QString::fromUtf8(setupui::Text("千斤顶数量", "Number of jack")));
    if (!choice || choice->isEmpty())
        return 0;
    CDlgItem* combo = dlg->GetDlgItem(1258);
    const int index = combo ? combo->FindStringExact(-1, *choice) : -1;
    if (combo)
        combo->SetCurSel(index >= 0 ? index : 0);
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

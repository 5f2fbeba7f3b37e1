#include "setup/numberkeys.h"

namespace setupkeys {

bool FilterNumberKey(CDialog& dlg, MSG& msg, DecimalPoint point) {
    if (msg.message == WM_KEYDOWN) {
        if (msg.wParam == VK_RETURN)
            msg.wParam = VK_TAB;
        return msg.wParam == VK_ESCAPE;
    }
    if (msg.message != WM_CHAR)
        return false;
    const int c = msg.wParam;
    if (c == '.' || c == VK_BACK)
        return false;
    if (c < '0' || c > '9')
        return true;
    CDlgItem* item = msg.ctrlId ? dlg.GetDlgItem(msg.ctrlId) : nullptr;
    if (!item)
        return false;
    int start = 0, end = 0;
    item->GetSel(start, end);
    const QString text = item->GetWindowText().trimmed();
    const auto dot =
        point == DecimalPoint::First ? text.indexOf(QLatin1Char('.')) : text.lastIndexOf(QLatin1Char('.'));
    const auto tail = dot < 0 ? text.size() : text.size() - dot - 1;
    return tail >= 6 && start == end;
}

} // namespace setupkeys

/*
 * Filters keys for numeric dialog fields and keeps load fields in their display format.
 * FilterNumberKey may change the message in place. The load functions format a field's text again
 * through LoadText, so two texts are the same load when they format alike. No state is kept
 * between calls.
 */
#include "setup/numberkeys.h"

#include "platform/core/text.h"
#include "record/mathoperation.h"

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
    // With "1.2345.6" the first "." leaves 8 - 1 - 1 = 6 characters, so a digit is refused; the
    // last "." leaves 8 - 6 - 1 = 1, so it passes.
    const auto dot =
        point == DecimalPoint::First ? text.indexOf(QLatin1Char('.')) : text.lastIndexOf(QLatin1Char('.'));
    const auto tail = dot < 0 ? text.size() : text.size() - dot - 1;
    return tail >= 6 && start == end;
}

std::string LoadText(double value, bool oneDecimal) {
    return platform::text::Format(oneDecimal ? "%.1f" : "%.0f", value);
}

namespace {
// The field's text as a load text.
std::string FieldAsLoad(const CDialog& dlg, int id, bool oneDecimal) {
    float value = 0.0f;
    StrToFloat(dlg.GetDlgItemText(id).toStdString(), value);
    return LoadText(value, oneDecimal);
}
} // namespace

std::string LoadTextToShow(const CDialog& dlg, int id, const std::string& shown, bool oneDecimal) {
    // A typed "12" formats as "12.0" with one decimal; if `shown` is "12.0", the "12" stays.
    if (!dlg.IsWindow() || dlg.GetFocusId() != id || FieldAsLoad(dlg, id, oneDecimal) != shown)
        return shown;
    return dlg.GetDlgItemText(id).toStdString();
}

void ShowLeftLoadField(CDialog& dlg, int id, bool oneDecimal) {
    if (!dlg.IsWindow() || dlg.GetFocusId() == id)
        return;
    const std::string text = FieldAsLoad(dlg, id, oneDecimal);
    // Equal text is not written again, so the change handler stays quiet.
    if (dlg.GetDlgItemText(id).toStdString() != text)
        dlg.SetDlgItemText(id, QString::fromStdString(text));
}

} // namespace setupkeys

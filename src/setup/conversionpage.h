#pragma once
// Helpers shared by the pages of the load conversion.
#include <QString>
#include <functional>

class CDialog;

namespace conversionpage {

// Text repair: trimmed text empty, or holding a character other than a digit or '.', is
// replaced by `repair`. True when the text was replaced.
bool RepairNumberText(CDialog* dlg, int id, const char* repair);
// The six-decimal guard of a coefficient edit: seven or more characters after the first '.'
// put the members back into the fields, otherwise the fields are read; the caret goes to the
// end of the text as it was.
void GuardSixDecimals(CDialog* dlg, int id);
// Digits after the first '.' of the trimmed text (the whole text without a point).
int DecimalPartLength(const QString& text);
// The jack-count popup of touch mode for combo 1258; the chosen count (1..9), or 0 when the
// popup was cancelled.
int RunJackCountChoice(CDialog* dlg);
// Fills combo 1258 with the jack counts 1..9.
void FillJackCountCombo(CDialog* dlg);
// Selects nJacks in combo 1258; nothing selected when it is outside 1..9.
void ShowJackCount(CDialog* dlg, int nJacks);
// Touch mode, combo 1258 getting the focus: the jack-count popup runs and onJackCount gets the
// chosen count. True when the command was taken.
bool JackCountPopup(CDialog* dlg, int id, int code, const std::function<void(int)>& onJackCount);
// Touch mode, an edit getting the focus: the numeric keypad runs and onValue follows a value put
// into the edit. True when the command was taken.
bool KeypadForEdit(CDialog* dlg, int id, int code, const std::function<void()>& onValue);

} // namespace conversionpage

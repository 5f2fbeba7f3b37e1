#pragma once
// Helpers shared by the pages of the load conversion.
#include <QString>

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

} // namespace conversionpage

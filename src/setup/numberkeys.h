#pragma once
// The keystroke filter of the setup dialogs whose fields hold numbers only: the loading scheme
// and the displacement sensors.
#include "platform/ui/dialog.h"

namespace setupkeys {

// The "." after which a field's decimals are counted.
enum class DecimalPoint { First, Last };

// Enter is turned into Tab and Escape is swallowed. Of the typed characters only the digits,
// "." and Backspace pass; a digit is refused while nothing is selected and the trimmed text
// after the chosen "." (the whole text when it has none) already holds 6 or more characters.
// Returns true when the key is used up here; otherwise the dialog goes on with the key (Enter
// then as Tab).
bool FilterNumberKey(CDialog& dlg, MSG& msg, DecimalPoint point);

} // namespace setupkeys

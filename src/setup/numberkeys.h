#pragma once
// The keystroke filter of the setup dialogs whose fields hold numbers only: the loading scheme
// and the displacement sensors; and the texts of the loading scheme's load fields.
#include "platform/ui/dialog.h"

#include <string>

namespace setupkeys {

// The "." after which a field's decimals are counted.
enum class DecimalPoint { First, Last };

// Enter is turned into Tab and Escape is swallowed. Of the typed characters only the digits,
// "." and Backspace pass; a digit is refused while nothing is selected and the trimmed text
// after the chosen "." (the whole text when it has none) already holds 6 or more characters.
// Returns true when the key is used up here; otherwise the dialog goes on with the key (Enter
// then as Tab).
bool FilterNumberKey(CDialog& dlg, MSG& msg, DecimalPoint point);

// A load as its field shows it: one decimal ("%.1f") in one-decimal documents, none ("%.0f")
// otherwise.
std::string LoadText(double value, bool oneDecimal);

// The text for load field `id` that is to show `shown`. The field being typed in (it has the
// focus of its window) keeps its text while that text reads as the same load, so the digits stay
// as typed and the caret where it is; any other field, or a text that reads otherwise (a load
// cut to its ceiling, say), gets `shown`.
std::string LoadTextToShow(const CDialog& dlg, int id, const std::string& shown, bool oneDecimal);

// Load field `id` was left: its text is shown as a load (which raises its change handler when
// that alters the text). Nothing while the field still has the focus of its window (the window
// only went inactive under a message box, say): typing goes on there.
void ShowLeftLoadField(CDialog& dlg, int id, bool oneDecimal);

} // namespace setupkeys

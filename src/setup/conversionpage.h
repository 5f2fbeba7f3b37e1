#pragma once
// Helpers shared by the pages of the load conversion.
#include "platform/ui/dialog.h"

#include <QString>
#include <functional>
#include <initializer_list>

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

// A page of the load conversion that derives its line from the number of jacks (combo 1258) and
// either its own fields or a typed line (check box 1267; coefficient edits 1216 and 1217).
class CConversionPage : public CDialog {
public:
    CConversionPage(int idd, QWidget* pParent);

    // Reads the fields, derives the line's values, shows the fields and returns the derived value.
    virtual float Recalculate(bool bEquation) = 0;
    // Check box, enabling and recalculation for a mode that the container has set.
    void SetEquationMode(bool bEquation);
    // Selects the jack count's entry (none for a count outside 1..9).
    void ShowJackCount();

    int m_iqiannumber = 1;
    bool m_bEquation = false;

protected:
    // The dialog set up: translated, the fields of `readOnly` disabled, the jack counts listed and
    // shown, the check box and the fields set; then recalculated once more when recalculateFirst,
    // and the mode applied.
    void InitPage(std::initializer_list<int> readOnly, bool recalculateFirst);
    // The jack count chosen in the combo (the member while the page has no window), kept in
    // m_iqiannumber; 0 when none is chosen.
    int ChosenJackCount();
    // Enables the typed line's controls in equation mode, then the page's own (EnableOwnFields).
    void EnableForMode(bool bEquation);
    virtual void EnableOwnFields(bool bEquation) = 0;
    bool OnCommand(int id, int code) override;

private:
    void OnSelchangeJackNum();
    void OnCheckEquation();
};

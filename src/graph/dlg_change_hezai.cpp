/*
 * Supplies template 178 and its rules: at most 8 characters, typed or from the keypad, and no
 * minus sign.
 */
#include "graph/dlg_change_hezai.h"

namespace {
CCurveValueDlg::Rules Rules178() {
    return CCurveValueDlg::Rules{.nMaxChars = 8, .bNoNegative = true, .nSelectEnd = 8, .nKeypadMaxChars = 8};
}
} // namespace

CDlg_Change_Hezai::CDlg_Change_Hezai(float fLoad, QWidget* pParent)
    : CCurveValueDlg(178, Rules178(), fLoad, pParent) {}

/*
 * Supplies template 179 and its rules: at most 6 typed characters, a stop icon for a blank entry,
 * and minus signs allowed.
 */
#include "graph/dlg_move_to.h"

namespace {
CCurveValueDlg::Rules Rules179() {
    return CCurveValueDlg::Rules{.nMaxChars = 6,
                                 .bBlankStop = true,
                                 .tooLongEnglish = " Input character is too long, please re-enter！"};
}
} // namespace

CDlg_Move_To::CDlg_Move_To(float fDisp, QWidget* pParent) : CCurveValueDlg(179, Rules179(), fDisp, pParent) {}

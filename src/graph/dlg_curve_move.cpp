/*
 * Supplies template 177 with the range rule, and starts from zero each time the dialog is
 * initialised.
 */
#include "graph/dlg_curve_move.h"

namespace {
CCurveValueDlg::Rules Rules177() {
    return CCurveValueDlg::Rules{.bRange = true};
}
} // namespace

CDlg_curve_move::CDlg_curve_move(QWidget* pParent) : CCurveValueDlg(177, Rules177(), 0.0f, pParent) {}

bool CDlg_curve_move::OnInitDialog() {
    m_fValue = 0.0f;
    return CCurveValueDlg::OnInitDialog();
}

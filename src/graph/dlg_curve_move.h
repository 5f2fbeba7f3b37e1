#pragma once
// Asks for a displacement offset (mm) added to every reading of the curve.
#include "graph/curvevaluedlg.h"

class CDlg_curve_move : public CCurveValueDlg {
public:
    explicit CDlg_curve_move(QWidget* pParent = nullptr);

protected:
    bool OnInitDialog() override;
};

#pragma once
// Asks for the new displacement (mm) of the picked point.
#include "graph/curvevaluedlg.h"

class CDlg_Move_To : public CCurveValueDlg {
public:
    explicit CDlg_Move_To(float fDisp, QWidget* pParent = nullptr);
};

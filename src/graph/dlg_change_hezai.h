#pragma once
// Asks for the new load of the picked load level (kN as the curve shows it).
#include "graph/curvevaluedlg.h"

class CDlg_Change_Hezai : public CCurveValueDlg {
public:
    explicit CDlg_Change_Hezai(float fLoad, QWidget* pParent = nullptr);
};

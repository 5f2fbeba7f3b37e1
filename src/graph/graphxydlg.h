#pragma once
// The axis dialog of a curve: automatic or user-defined axis values, the x maximum, the y maximum
// and minimum, the direction of the displacement axis and the curve start. It edits its targets
// through the pointers given to it and writes them only when OK passes every check.
//
// The view opens it for the curve of the current tab (its coordinate-size command, also reached
// by a double click on a curve's axis band) and copies the result to its curves and document:
//
//     CGraphXYDlg dlg(&g.m_fXMax, &g.m_fYMax, &g.m_fYMin, &g.m_nDirection, &doc.m_nBeginPointType,
//                     &g.m_bUserAxis, view.m_bReversed, g.m_fXDataMax, g.m_fYDataMax, g.m_fYDataMin,
//                     this);
//     if (dlg.DoModal() == IDOK) ...
#include "platform/ui/dialog.h"

#include <string>

class CGraphXYDlg : public CDialog {
public:
    CGraphXYDlg(float* pXMax, float* pYMax, float* pYMin, int* pDirection, int* pBeginPointType,
                bool* pUserAxis, bool bReversed, float fDataXMax, float fDataYMax, float fDataYMin,
                QWidget* pParent = nullptr);

    // The values the controls show (y values negated in a reversed view).
    float m_fXMax = 0.0f;
    float m_fYMax = 0.0f;
    float m_fYMin = 0.0f;
    int m_nDirection = 0;      // 0 downward, 1 upward (2: two-sided, not changeable here)
    int m_bUserAxis = 0;       // 0 automatic, 1 user-defined
    int m_nBeginPointType = 0; // 0 start at (0,0), 1 at the first reading's displacement
    bool m_bReversed = false;
    // The unit after the x maximum when it is not the template's "kN" (the pressure axis of a
    // test in kPa); empty keeps "kN".
    std::string m_strXUnit;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

private:
    void ApplyEnabling();
    void OnAxisModeRadio(int id);
    void OnDirectionRadio(int id);
    void OnStartPointRadio(int id);
    // Reads the edit, clamps its value and writes it back.
    void OnKillFocusEdit(int id);
    // Shows a refusal: style 48 for the first check, 64 for the others.
    void Refuse(unsigned style, const char* chinese, const char* english, double value = 0.0);

    float* m_pXMax;
    float* m_pYMax;
    float* m_pYMin;
    int* m_pDirection;
    int* m_pBeginPointType;
    bool* m_pUserAxis;
    float m_fDataXMax;
    float m_fDataYMax;
    float m_fDataYMin;
};

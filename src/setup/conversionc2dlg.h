#pragma once
// Calibration-table page of the load conversion: up to ten force / oil-pressure pairs measured on
// one jack give its least-squares line; a is divided by the number of jacks so that the line
// holds for the load of all jacks together. A typed line may replace the table.
#include "setup/conversionpage.h"

class CConversionC2Dlg : public CConversionPage {
public:
    static constexpr int IDD = 151;
    static const int kForceIds[10];
    static const int kPressureIds[10];

    explicit CConversionC2Dlg(QWidget* pParent = nullptr);

    // Least-squares line y = a x + b through k points; false (a = b = 0) for fewer than two
    // points or forces (nearly) all equal.
    static bool FitLine(const float* x, const float* y, int k, float& a, float& b);
    // The line of one jack from the table: no filled pair a = b = 1, one pair a = y / x, b = 0,
    // more pairs the fitted line (a = b = 0 when refused).
    static void TableLine(const float fStress[10], const float fPa[10], float& a, float& b);

    float Recalculate(bool bEquation) override;
    bool FixInputTexts();

    float m_fStress[10] = {};
    float m_fPa[10] = {};
    float m_fqianstress = 63.0f;
    float m_fSensorStress = 70.0f;
    float m_fqianpress = 200.0f;
    int m_nADH = 3716;
    int m_nADL = 456;
    float m_fA = 0.0f;
    float m_fB = 1.0f;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableOwnFields(bool bEquation) override;
    bool PreTranslateMessage(MSG* pMsg) override;
};

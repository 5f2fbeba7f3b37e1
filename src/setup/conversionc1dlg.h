#pragma once
// First page of the load conversion: the simple conversion from the rated working pressure and
// rated force of one jack and the number of jacks (a = pressure / (force x jacks), b = 0), or a
// line typed by the operator from which the rated pressure follows.
#include "setup/conversionpage.h"

#include <cstdint>

class CConversionC1Dlg : public CConversionPage {
public:
    static constexpr int IDD = 150;
    explicit CConversionC1Dlg(QWidget* pParent = nullptr);

    // a of the simple mode: (stress - b) / force / jacks, 0.01 without jacks or force.
    static float SimpleA(float fStress, float fB, float fPress, int nJacks);
    // Rated pressure of the equation mode: jacks x a x force + b, not below 0.
    static float EquationPressure(int nJacks, float fA, float fPress, float fB);

    // Derives a (simple mode) or the rated pressure (equation mode).
    float Recalculate(bool bEquation) override;
    // Puts the default text into each AD, pressure and force field whose text is empty or holds
    // a character other than a digit or '.'. True when a field was repaired.
    bool FixInputTexts();

    float m_fqianstress = 63.0f;
    float m_fSensorStress = 70.0f;
    float m_fqianpress = 6300.0f;
    int m_nADH = 3716;
    int m_nADL = 456;
    float m_fA = 0.01f;
    float m_fB = 0.0f;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableOwnFields(bool bEquation) override;
};

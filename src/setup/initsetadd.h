#pragma once
// The six pile values a self-balanced test needs beyond the test information. A data holder
// with dialog 204, shown from the test-information dialog.

#include "platform/ui/dialog.h"

#include <string>

class InitSetAdd : public CDialog {
public:
    static constexpr int IDD = 204;

    InitSetAdd() : CDialog(IDD) {}
    ~InitSetAdd() override = default;

    // Copies the six values.
    void CopyFrom(const InitSetAdd& src);
    // Section "InitAddInfo" of the settings file.
    void SaveToIni(const std::string& path) const;
    void LoadFromIni(const std::string& path);

    float m_fUpPegLength = 10.0f; // upper pile segment length, m
    float m_fPegModulus = 30.0f;  // elastic modulus of the shaft, kN/mm²
    float m_fPegDen = 2500.0f;    // concrete density, kg/m³
    float m_fRes = 0.8f;          // uplift to compression side-resistance ratio
    float m_fAddWeight = 0.0f;    // added weight, kN
    float m_fMidPegLen = 0.0f;    // middle pile segment length, m

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};

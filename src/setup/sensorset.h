#pragma once
// Frequency-displacement calibration table of the sixteen gauge channels and the linear
// parameter used between two calibration points. A data holder; its grid dialog comes with
// the setup dialogs.

#include <string>

class CSensorSet {
public:
    static constexpr int IDD = 183;
    static constexpr int kGauges = 16;
    static constexpr int kPoints = 21;

    // Every gauge gets the same 21 points: displacement 50.0 - 2.5 k mm at rising frequencies.
    CSensorSet();
    virtual ~CSensorSet() = default;

    // Section "SensorSetInfo": the file holds the parameter; the reader takes every key present.
    void SaveToIni(const std::string& path) const;
    void LoadFromIni(const std::string& path);

    float m_fFrequency[kGauges][kPoints];
    float m_fDisplacement[kGauges][kPoints];
    float m_paraData1 = 162.17f;     // frequency change per mm between two points
    double m_dParaData2 = 11594.05; // neither stored nor used
};

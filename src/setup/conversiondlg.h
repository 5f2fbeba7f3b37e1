#pragma once
// The load conversion of a test: one line for all jacks together,
//   oil pressure (MPa) = m_fA x load (kN) + m_fB,
// with the rated values it came from, the AD span of the pressure channel and each
// calibration method's data. A data holder; its pages and window come with the dialog.
#include <cstdint>

class CConversionDlg {
public:
    CConversionDlg();
    virtual ~CConversionDlg() = default;
    CConversionDlg(const CConversionDlg&) = default;
    CConversionDlg& operator=(const CConversionDlg&) = default;

    // Copies the calibration data of another conversion: the nine shared values, the
    // calibration pairs, the measured rows, the per-jack equations and the method. The jack
    // tables that only test files carry, the working copy and the tab state are not copied.
    void CopyFrom(const CConversionDlg& src);

    int m_nActiveTab = 0;           // tab active at the last OK
    int m_nADH = 3716;              // AD count at the sensor's rated pressure
    int m_nADL = 456;               // AD count at zero pressure
    float m_fqianstress = 63.0f;    // jack rated working pressure, MPa
    float m_fSensorStress = 70.0f;  // sensor rated working pressure, MPa
    int m_iqiannumber = 1;          // number of jacks (1..9)
    uint8_t m_bEquation = 1;        // a and b are typed in rather than derived
    float m_fA = 0.01f;             // MPa per kN of all jacks together
    float m_fB = 0.0f;              // MPa

    // Working copy carried from page to page while the window is open.
    int m_nADHWork = 0;
    int m_nADLWork = 0;
    float m_fqianstressWork = 0.0f;
    float m_fSensorStressWork = 0.0f;
    float m_fqianpressWork = 0.0f;
    int m_iqiannumberWork = 0;
    uint8_t m_bEquationWork = 0;
    float m_fAWork = 0.0f;
    float m_fBWork = 0.0f;
    int m_nCurTab = 0;

    float m_fJackTableA[8]; // carried by test files only; NO_READING each
    float m_fJackTableB[8];

    float m_fqianpress = 6300.0f; // jack rated force, kN
    float m_fStress[10] = {};     // forces (kN) of the calibration pairs
    float m_fPa[10] = {};         // pressures (MPa) of the calibration pairs
    int m_nLength = 0;            // number of calibration pairs
    float m_fEvenXiShu = 0.0f;    // mean coefficient of the measured rows
    int m_bCheck[5] = {};         // measured rows in use
    float m_fFactKN[5] = {};      // actual load per measured row
    float m_fShowKN[5] = {};      // shown load per measured row
    float m_fXiShu[5] = {};       // their ratio
    int m_bDlg4Check[8] = {};     // jacks in use on the standard-equation page
    float m_fRatedKN[8];          // rated output of each jack, kN (200)
    float m_fa[8];                // per-jack line: pressure = a_i x force_i + b_i (1)
    float m_fb[8];                // (0)
    int m_nMethod = 0;            // 0 rated values, 1 calibration table, 2 standard equation, 3 measured
    int m_nPrevTab = 0;
};

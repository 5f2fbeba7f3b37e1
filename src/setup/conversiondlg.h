#pragma once
// The load conversion of a test: one line for all jacks together,
//   oil pressure (MPa) = m_fA x load (kN) + m_fB,
// with the rated values it came from, the AD span of the pressure channel and each
// calibration method's data. A data holder first: its window and its four pages (rated values,
// calibration table, standard equation, measured values) exist only while it runs modally.
#include "platform/ui/dialog.h"

#include <cstdint>
#include <memory>
#include <string>

class CConversionC1Dlg;
class CConversionC2Dlg;
class CConversionC3Dlg;
class CConversionC4Dlg;

class CConversionDlg : public CDialog {
public:
    static constexpr int IDD = 149;

    explicit CConversionDlg(QWidget* pParent = nullptr);
    ~CConversionDlg() override;

    // Copies the calibration data of another conversion: the nine shared values, the
    // calibration pairs, the measured rows, the per-jack equations and the method. The jack
    // tables that only test files carry, the working copy and the tab state are not copied.
    void CopyFrom(const CConversionDlg& src);

    // Section "ConversionInfo" of a settings file, key by key through the profile functions.
    void SaveToIni(const std::string& path) const;
    void LoadFromIni(const std::string& path);

    // Shows the page of a tab (0..3, clamped) and carries the shared values over from the page
    // of the previous tab.
    void ShowPage(int nTab, int nPrevTab);
    CConversionC1Dlg* RatedPage() const { return m_pRatedPage.get(); }
    CConversionC2Dlg* TablePage() const { return m_pTablePage.get(); }
    CConversionC3Dlg* MeasuredPage() const { return m_pMeasuredPage.get(); }
    CConversionC4Dlg* EquationPage() const { return m_pEquationPage.get(); }

    int m_nActiveTab = 0; // tab active at the last OK
    std::unique_ptr<CConversionC1Dlg> m_pRatedPage;
    std::unique_ptr<CConversionC2Dlg> m_pTablePage;
    std::unique_ptr<CConversionC3Dlg> m_pMeasuredPage;
    std::unique_ptr<CConversionC4Dlg> m_pEquationPage;
    int m_nADH = 3716;             // AD count at the sensor's rated pressure
    int m_nADL = 456;              // AD count at zero pressure
    float m_fqianstress = 63.0f;   // jack rated working pressure, MPa
    float m_fSensorStress = 70.0f; // sensor rated working pressure, MPa
    int m_iqiannumber = 1;         // number of jacks (1..9)
    uint8_t m_bEquation = 1;       // a and b are typed in rather than derived
    float m_fA = 0.01f;            // MPa per kN of all jacks together
    float m_fB = 0.0f;             // MPa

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

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void OnDestroy() override;

private:
    void OnSelchangeTab();
    bool OkRatedPage();
    bool OkTablePage();
    bool OkEquationPage();
    bool OkMeasuredPage();
    void ReleasePages();
    template <class Page> void FillSharedPage(Page& page);
    // The page's shared values (jack force and pressure, sensor pressure, jack count, line).
    template <class Page> void TakeSharedPage(const Page& page);
    // A table or equation page's jack pressure, sensor pressure and jack force, then its AD
    // limits (taken over); false after the warning of the first that fails. The icons of the
    // jack-pressure and the limit-order warnings are the page's own.
    template <class Page>
    bool CheckPressuresAndLimits(const Page& page, unsigned nPressureIcon, unsigned nOrderIcon);
};

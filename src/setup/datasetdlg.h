#pragma once
// The loading scheme of one test: loads and level counts (or custom levels), reading intervals,
// stability rule, alarm and load-keeping limits, the chosen standard and method, two display
// options and the load conversion. A data holder first: the run control, views, exports and
// file readers and writers use its members directly. The same class backs the document's own
// dialog (resource 134) and a page of the new-test wizard (resource 143); it has no window until
// DoModal or Create.
#include "shell/base/dialogext.h"
#include "setup/conversiondlg.h"
#include "setup/exploadmethod.h"

#include <cstdint>
#include <string>

class CDataSetDlg;
class CExp;
class CInitSetDlg;
class CQEL_VZIVDoc;

// The generated level state kept aside while custom levels are typed.
struct LoadLevels_Struct {
    int m_nValid = 0;   // 0 nothing kept, 1 kept
    uint8_t m_byKp = 0; // unit when the state was kept (never read back)
    int m_nUnloadGread = 0;
    int m_nLoadGread = 0;
    float m_fMaxLoad = 0.0f;    // kN
    float m_fFirstLoad = 0.0f;  // kN
    float m_fSingleLoad = 0.0f; // kN
    float m_fLoad[20];          // kN, -1 empty
    float m_fUnload[10];        // kN, -1 empty

    LoadLevels_Struct();
    // Defaults: unit kN, 5 unloading and 10 loading levels, maximum 1100, first 200, step 100,
    // loads 200, 300, ..., 1100 and unloads 1100, 880, 660, 440, 220; valid stays 0.
    void SetDefaults();
    // Keeps the scheme's generated state (valid becomes 1).
    void Save(const CDataSetDlg& scheme, int kp);
    // Gives the kept state back to the scheme; with nothing kept the defaults are given first.
    void Restore(CDataSetDlg& scheme);
};

class CDataSetDlg : public CDialogExt {
public:
    static constexpr int IDD = 134;        // the document's own dialog
    static constexpr int IDD_WIZARD = 143; // the new-test wizard's page

    // The document's scheme (resource 134) with the defaults.
    CDataSetDlg();
    // A wizard page (resource 143) for `doc`, bound to the wizard's test-information page and
    // filled from `source` (the document's scheme).
    CDataSetDlg(CQEL_VZIVDoc* doc, CInitSetDlg* initPage, const CDataSetDlg& source);
    ~CDataSetDlg() override;

    // Copies the scheme of `src`: every value that the settings file keeps except
    // m_bInXiangdao, and the pressure coefficient, the conversion, the AD span, the readings per
    // level, the custom levels, the standard, the load mode, the custom-standard flag and the
    // test method. Texts, pointers, the resource, the initialisation count, the lowest unload
    // level and the values kept at initialisation stay as they are.
    void CopyFrom(const CDataSetDlg& src);

    // ---- Settings section "DataInfo" (then "ConversionInfo" of the conversion) ----
    void SaveToIni(const std::string& path) const;
    void LoadFromIni(const std::string& path);

    // ---- Load levels ----
    // Equal rule: load level i = first + i x step until a value reaches the maximum, which
    // takes the maximum's place; later levels are -1.
    void BuildLoadSeries();
    // Increasing rule: increments growing by d = (max - first) / ((n - 1) n / 2) from level to
    // level, the last of n levels at the maximum.
    void BuildIncreasingSeries();
    // Unload level k = max - max x (k + 1) / m_nUnloadGread for k below the count, else -1.
    void BuildUnloadSeries();
    // The wizard page's fresh plan: 10 loading and 5 unloading levels, step a tenth of the
    // maximum, first level a tenth (composite foundation) or two tenths of the maximum.
    void ResetPlan(bool compositeFoundation);
    // The first level a plan of m_nLoadGread levels starts with.
    float NominalFirstLoad() const;
    // Texts and values of the custom levels and the three loads: 1 reads the controls into the
    // members, 0 shows the members in the controls (without a window only the members change).
    virtual void UpdateCustomLevels(int nFlag);
    // Load-level handlers; each also runs when its edit's text changes.
    void OnChangeMaxLoad();
    void OnChangeFirstLoad();
    void OnChangeSingleLoad();
    void OnChangeLoadLevels();
    void OnChangeUnloadLevels();
    void OnSelchangeGradeMode();
    void OnCustomLoad();

    // ---- Standard and loading method ----
    // Binds the scheme to a test-information dialog and refills the standard choice.
    void SetTestInfo(CInitSetDlg* pInitSetDlg, int nTestMethod);
    // Copies one method of standard `nIndex` of `entry` into the scheme (never the custom
    // standard's) and, unless quiet, shows it and enables the edits the standard allows.
    void ApplyStandard(const CExp& entry, int nIndex, bool bSecond, bool bQuiet);
    void EnableSchemeEdits(bool bCustom, bool bSecond);
    // The reading intervals and the stability values of the scheme, from or into a method.
    void TakeMethod(const CExpLoadMethod& m);
    CExpLoadMethod MethodValues() const;
    // Shows the reading intervals and the stability values of the scheme in their edits.
    void ShowMethodValues();
    void OnSelchangeStandard();
    void OnFastLoad();
    // With the custom standard chosen, copies the intervals and rule values into its method 0.
    void SyncCustomStandard();
    // The catalogue entry of the bound test type (nullptr without document or test information).
    CExp* CurrentEntry() const;
    // Horizontal test with the cyclic method: the method pair is 2 and 3.
    bool IsCyclicHorizontal(const CExp& entry) const;

    // ---- Field checks and defaults ----
    void FillEmptyFields();
    // Check of a keypad entry for a control; false with the message to show.
    bool CheckKeypadValue(int nCtrlId, std::string& strMessage, const std::string& strValue);
    // Loading intervals (m_nLoadTime 0..7, then the ninth again and again) needed for their sum
    // to reach `minutes`; 20 when twenty or more would be needed or the sum never gets there.
    int IntervalsToReach(int minutes) const;
    void OnKillfocusUnloadLevels();
    void OnKillfocusLoadLevels();
    void OnKillfocusMaintainTime();
    void OnChangeSingleCycle();
    void OnChangeMultiCycle();
    void ShowCycle();

    // ---- Dialog ----
    void SetLoadLabels();
    void OnConversion();
    // Pressure-sensor coefficient (kN per AD count) from a settled conversion and the AD span;
    // false for the measured-value method, which leaves the coefficient as it was.
    static bool PressureCoefficient(const CConversionDlg& conv, int nADH, int nADL, float& fCoef);
    // The wizard page's checks at OK (after filling empty fields); true when they pass.
    bool CheckPage();

    int m_nPerUnloadTime = 60;   // hold of each unloading level
    int m_nFastLoad = 0;         // 1 fast maintained-load method, 0 slow
    int m_nDecideShiJian = 60;   // stability judgement window
    uint8_t m_bAskUnload = 1;    // the test thread asks before unloading
    int m_nMaintainTime = 60;    // load-maintaining time (fast method)
    int m_nDecideTime = 2;       // stable judgements required
    float m_fStopSubside = 0.1f; // stability settlement limit, mm
    int m_nLastTime = 180;       // hold of the last unloading level
    float m_fStressShield = 0.0f;
    int m_bLockLoad = 0;
    float m_fLoadEmend = 20.0f; // tolerance below the level load
    float m_fPressureCoef;      // kN per AD count of the pressure channel
    float m_fSubsideMultiply = 5.0f;
    float m_fSubsideAllow = 10.0f;
    float m_fMaxSubside = 10.0f;
    int m_nMaxLoadTime = 600;
    float m_fMaxLoad = 1000.0f;
    float m_fFirstLoad = 200.0f;
    float m_fSingleLoad = 100.0f;
    int m_nUnloadGread = 5;
    int m_nLoadGread = 10;
    std::string m_strMaxLoad, m_strFirstLoad, m_strSingleLoad; // the three loads as shown
    float m_fAllowDrop = 2.0f;
    int32_t m_nLoadTime[9] = {};   // reading intervals within a loading level, minutes
    int32_t m_nUnloadTime[9] = {}; // the same within an unloading level
    int m_nNoStress = 0;
    int m_nbMaintainTime = 0;
    int m_nSelectType = 0;
    int m_nTestMethod = 0; // copy of the test information's test method
    int m_nIDD = IDD;      // resource this object was built for
    uint8_t m_bInXiangdao = 0;
    int m_nInitCount = 0;           // wizard page initialisations: 0, 1, then 2
    float m_fMinUnloadLoad = -1.0f; // lowest custom unloading load, set by the wizard page's OK
    // m_fMinUnloadLoad from the custom unloading list as a file, the wizard and the sheet
    // generator take it: from the first entry, each later one below it (+0.00005) up to the first
    // empty (negative) entry.
    void UpdateMinUnloadLoad();
    // The highest load (kN) the data box reads with the pressure-sensor coefficient `fCoef` over
    // the AD span of the conversion (the box takes the coefficient in thousandths), the shield
    // added when it counts.
    float SensorFullScale(float fCoef) const;
    // The page says (label kSensorScaleId) when the maximum load is above that full scale: the
    // levels above it cannot be read nor reached. The test can still be set up.
    void ShowSensorScale();
    static constexpr int kSensorScaleId = 1700;
    CConversionDlg m_ConversionDlg;
    CInitSetDlg* m_pInitSetDlg = nullptr;
    int m_nADH = 3716;             // AD count at the sensor's rated pressure
    int m_nADL = 456;              // AD count at zero pressure
    int m_nStandard = 0;           // chosen standard of the test type; below 0 none
    int m_nLoadMode = 1;           // 0 increasing levels, 1 average levels
    uint8_t m_bCustomStandard = 0; // the custom standard is filled from this scheme
    CQEL_VZIVDoc* m_pDoc = nullptr;
    int m_bCustomLoad = 0;     // custom levels instead of maximum, first level and step
    float m_fCustomLoad[20];   // kN, -1 empty
    float m_fCustomUnload[10]; // kN, -1 empty
    std::string m_strCustomLoad[20];
    std::string m_strCustomUnload[10];
    int m_CheckTime = 1; // show the observation-time column
    int m_CheckP = 1;    // show the oil-pressure column
    int sendType = 0;    // run-command variant
    int m_nNoStressAtInit = 0;
    int m_CheckPAtInit = 0;
    int m_CheckTimeAtInit = 0;
    int m_nSendTypeAtInit = 0;
    // The conversion line was changed in this opening of the document's dialog: once the scheme
    // is confirmed, the readings' oil pressures are worked out again by the new line.
    bool m_bConversionMoved = false;
    int m_nReadingsPerLevel = 8;
    int m_iSingleCycle = 1;
    int m_iMultiCycle = 1;
    int m_nScrollPos = 0;
    LoadLevels_Struct m_SavedLevels;
    uint8_t m_CheckFlag3 = 0; // carried by the older test layout; written as 0
    CDlgItem m_cbStandard;    // 1604
    CDlgItem m_cbLoadMode;    // 1339
    CDlgItem m_sbCycle;       // 1614

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    bool PreTranslateMessage(MSG* pMsg) override;
    bool OnCommand(int id, int code) override;
    void OnVScroll(int sbCode, int pos, CDlgItem* scrollBar) override;

private:
    void MapHandlers();
    bool IsKpa() const;
    float UnitFactor() const;
    bool IsVZ6() const;
    // Cuts an edit's text to `maxChars` characters (caret after the last); returns the text.
    std::string CutText(int id, int maxChars);
    void Box(const char* chinese, const char* english, unsigned style);
    // A refused entry: "1" back in the edit, the warning, then the edit focused with its text
    // selected.
    void RefuseEntry(int id, const char* chinese, const char* english, unsigned style);
    // The load series of the grade mode, unless the levels are custom.
    void RebuildLoadSeries();
    // Whether the load levels held are those of the increasing rule and not those of the equal
    // rule: a test read from its file carries its levels but not the grade mode they came from.
    bool LevelsFollowIncreasingRule() const;
    void DeriveFromCustomLoads();
    void TidyCustomUnloads();
    bool TouchEdit(int id);
    void TouchStandard();

    // Level edits (bit i: load level i, bit 20 + k: unload level k) whose text the user typed
    // since the values were last shown in them; set by their change notifications outside
    // UpdateCustomLevels' own writing.
    uint32_t m_nTypedLevels = 0;
    bool m_bShowingLevels = false;
};

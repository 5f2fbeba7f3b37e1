#pragma once
// The descriptive information of one test: type, unit, project, test number, date, capacity,
// pile or plate sizes, instrument numbers, data box and the horizontal test's method, with the
// self-balanced supplement. A data holder with a window only while it is shown: the document
// form 132 (setup command) or the wizard page 142.
#include "platform/ui/dialog.h"
#include "setup/initsetadd.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CQEL_VZIVDoc;

class CInitSetDlg : public CDialog {
public:
    static constexpr int IDD = 132;        // document form
    static constexpr int IDD_WIZARD = 142; // wizard form

    // Document form with the defaults; `english` picks the language of the example project
    // and company names.
    explicit CInitSetDlg(bool english = false);
    // Wizard form: empty texts, type position 0, then a copy of `source`.
    struct WizardForm {};
    CInitSetDlg(WizardForm, const CInitSetDlg& source);
    ~CInitSetDlg() override = default;
    CInitSetDlg(const CInitSetDlg&) = delete;
    CInitSetDlg& operator=(const CInitSetDlg&) = delete;

    void SetDoc(CQEL_VZIVDoc* doc) { m_pDoc = doc; }
    // Copies the test information of `src` (type, texts, sizes, date, unit, supplement, test
    // method); the document pointer, the form and the opening state stay.
    CInitSetDlg& CopyFrom(const CInitSetDlg& src);

    // Section "InitInfo" of the settings file; `defaultExpType` is read when the key is missing.
    void SaveToIni(const std::string& path) const;
    void LoadFromIni(const std::string& path, const std::string& defaultExpType);
    // A date "YYYY-MM-DD" or "YYYY/MM/DD", optionally with a time, as a day number; -1 when none.
    static double ParseDate(const std::string& text);

    // Repairs the numeric edits: empty or bad texts get their stand-ins, a plate area of 0 or
    // less becomes 1 after its message; the test method follows its combo.
    void CheckNumberFields();
    // False, after saying so and putting the caret there, when the capacity holds a text that is
    // not a number (the one numeric edit whose typing is not filtered): a confirm step stops
    // rather than replace what was typed.
    bool CapacityReadable();
    // False, after saying so and putting the caret there, when the test date's text is not a
    // date: a typed date is never dropped without a word.
    bool DateReadable();
    void UpdateTypeControls();
    void LayoutTestMethodRow();

    // Local date and time now as a day number since 1899-12-30 with the time as fraction.
    static double NowAsOleDate();

    CQEL_VZIVDoc* m_pDoc = nullptr;
    std::string m_strComboExpType; // name of the test type
    std::string m_strDeviceId;     // data box device id, eight hex digits
    std::string m_strDeviceIp;     // data box node address, two hex digits
    std::string m_strProjectName;
    float m_fCarryCapacity = 0.0f;   // design bearing capacity, kN or kPa
    std::string m_strPileNo = "101"; // test number
    std::string m_strJackNum = "#1";
    std::string m_strDisplaceSensorNum = "1#,2#,3#,4#,5#,6#,7#,8#";
    std::string m_strStressSensorNum = "#1";
    std::string m_strTestCompany;
    float m_fBoardArea = 1.0f;    // plate area, m²
    float m_fPegLength = 20.0f;   // pile or bolt length, m
    float m_fPegPathway = 300.0f; // pile or bolt diameter, mm; plate tests: shape code
    double m_Time = 0.0;          // test date (day number since 1899-12-30)
    uint8_t m_bFirstTime = 0;     // fill the device lists at the next opening
    int m_nExpType = 0;           // test-type position in the document's type list
    int m_nOpenExpType = -1;      // type position at the end of the last opening
    int m_nPlateShape = 0;        // 0 square, 1 circular, 2 other
    int m_nKp = 0;                // unit of the capacity: 0 kN, 1 kPa
    int m_nUnitChoice = 0;        // 0 unit by test type, else the chosen unit + 1
    int m_nDialogId = IDD;        // 132 document form, 142 wizard form
    std::string m_strDeviceNum;   // instrument number
    int m_nTestMethod = -1;       // horizontal tests: 0 cyclic, 1 maintained load
    std::string m_strStartTime;
    InitSetAdd m_InitSetAdd;
    uint8_t m_bLockExpType = 0; // the type may not change (horizontal test open)
    int m_nExtraInfo = 0;       // carried by test files

    // The device-ID and address lists: the free data boxes of the node table when
    // m_bFirstTime is set (then cleared), otherwise the stored pair, locked.
    void FillDeviceLists();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    bool PreTranslateMessage(MSG* pMsg) override;

private:
    bool OneDecimalDoc() const;
    void OnSelchangeType();
    void SetUnitLabel();
    // A text edit longer than `limit` characters: the message, and the text as it was.
    void LimitText(int id, std::string& member, int limit);
    bool m_bInLimit = false;
    // Text change of the plate area (1013, three decimals refused) or the capacity (1018, two).
    void OnDecimalsChanged(int id, float& member, int refusedDecimals);
    void OnAreaKillFocus();
    // Touch mode: the keypad, keyboard or choice popup of a control that got the focus.
    void OnTouchFocus(int id);
    bool m_bInDecimals = false;

    // The test-method row of the horizontal type: inserted in the date row's place with the
    // rows below moved down one place each, and the places they had before, restored when
    // another type is chosen.
    void InsertTestMethodRow();
    void RemoveTestMethodRow();
    bool m_bMethodRowInserted = false;
    std::vector<std::pair<int, QRect>> m_rcBeforeMethodRow;
};

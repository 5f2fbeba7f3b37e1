#pragma once
// Displacement-gauge settings of one test: channels in use, directions, decimals, gauge
// distance, the minute-0 option, the recording-sheet limits and per-channel corrections, with
// the calibration table. A data holder with a window only while it is shown: the document form
// 135 (setup command) or the wizard page 144.
#include "platform/ui/dialog.h"
#include "setup/sensorset.h"

#include <cstdint>
#include <string>

class CQEL_VZIVDoc;

class CSensorSetDlg : public CDialog {
public:
    static constexpr int IDD = 135;
    static constexpr int IDD_WIZARD = 144;

    CSensorSetDlg();
    // Wizard form: the defaults, then a copy of `source`, bound to `doc`.
    CSensorSetDlg(const CSensorSetDlg& source, CQEL_VZIVDoc* doc);
    ~CSensorSetDlg() override = default;
    CSensorSetDlg(const CSensorSetDlg&) = delete;
    CSensorSetDlg& operator=(const CSensorSetDlg&) = delete;

    // Copies channels, availability, directions, corrections, threshold, limits and decimals.
    CSensorSetDlg& CopyFrom(const CSensorSetDlg& src);

    // Over the channels in use counts pile-top (direction 2), upward (0) and downward (1)
    // channels. No pile-top channel: 0. One to four with an upward or downward channel: the
    // count. Otherwise 5 with the reason in `message` (in English when `english`).
    int CountPileTopChannels(std::string& message, bool english) const;

    // ---- Dialog ----
    // Control ids of channel i (0..15): check box, direction combo, hidden value edit.
    static int CheckId(int channel);
    static int ComboId(int channel);
    static int ValueId(int channel);
    // Repairs the value edits ("0") and the threshold edit ("50") as the number-field check.
    void CheckNumberFields();
    // The direction and limit check of the members after the direction step; false with the
    // message to show.
    bool CheckDirections(std::string& message);
    // Direction combos of the type: self-balanced down/up/pile top, horizontal lower/upper
    // gauge, otherwise settlement/uplift; the gauge-distance row for the horizontal type only.
    void FillDirectionLists(bool selfBalanced, int type);
    // Every direction combo: uplift for the uplift types, settlement otherwise (self-balanced:
    // unchanged). Returns true.
    bool SetDefaultDirections();
    // The decimals row shown or hidden, its choice refilled.
    void ShowDecimals(bool show);
    // Check box 1619 only for a horizontal cyclic test.
    void ShowZeroMinuteOption();
    // The direction combo of a channel into m_nDirection / m_byDirection.
    void DirectionStep(int channel);
    // Hides the minute-0 check box (the wizard does it).
    void HideZeroMinuteOption();

    int m_bChannel[16] = {};              // channel in use
    uint8_t m_bChannelAvailable[16] = {}; // channels the live test allows ("channel on" in files)
    uint8_t m_bChannelHasData[16] = {};   // the channel already has readings
    uint8_t m_byFillSource[16][16] = {};  // sources filling a newly switched-on channel
    uint8_t m_byDirection[16];            // 1 settlement, 0 uplift
    int m_nDirection[16];                 // 1 downward, 0 upward, 2 pile top
    float m_fCorrection[16] = {};         // mm added after the zero offset
    float m_fPrevCorrection[16] = {};     // corrections before the dialog was shown
    CSensorSet m_SensorSet;
    int m_nExpType = -1;                  // type position, set by the caller before showing
    float m_fOverThreshold = 50.0f;       // mm; above it the channel is reported
    int m_nDialogId = IDD;
    float m_fLoadMaxDisp = 30.0f;         // recording sheet: maximum loading displacement, mm
    float m_fUnloadFinalDisp = 15.0f;     // recording sheet: final displacement after unloading
    int m_nDecimals = 2;                  // displacement decimals, 2 or 3
    float m_fGaugeDistance = 500.0f;      // upper to lower gauge of a horizontal test, mm
    int m_bShowZeroMinute = 0;            // show the minute-0 readings of each level
    CQEL_VZIVDoc* m_pDoc = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    bool PreTranslateMessage(MSG* pMsg) override;

private:
    bool OneDecimalDoc() const;
    bool IsHorizontalType(int type) const;
    bool IsRockType(int type) const;
    void OnChannelClicked(int channel);
    void SelectFillSource(int channel);
    void EnableChannelControls(int channel);
    void OnTouchFocus(int ctrlId);
};

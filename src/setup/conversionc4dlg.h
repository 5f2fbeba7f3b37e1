#pragma once
// Standard-equation page of the load conversion: up to eight jacks, each with its calibration
// line pressure = a_i x force_i + b_i, work on one oil line; their lines combine into the one line
// of all jacks together (a = 1 / S1, b = S2 / S1 with S1 = sum 1/a_i, S2 = sum b_i/a_i). In
// equation mode the line is typed in instead.
#include "platform/ui/dialog.h"

#include <QString>
#include <cstdint>

class CConversionC4Dlg : public CDialog {
public:
    static constexpr int IDD = 241;
    static const int kCheckIds[8];
    static const int kRatedIds[8];
    static const int kAIds[8];
    static const int kBIds[8];

    explicit CConversionC4Dlg(QWidget* pParent = nullptr);

    // Combines the jacks in use whose a is not 0. False (a = b = 1, total unchanged) with none.
    static bool CombineJacks(const int bCheck[8], const float fa[8], const float fb[8], const float fRated[8],
                             float& fA, float& fB, float& fTotal);
    // One repair step of a line or coefficient text: a second '.' is removed; else the first
    // character that is not a digit or '.' is removed (a leading '-' stays where `allowSign`);
    // else more than six characters after the point (or in a text without one) are cut.
    // True when the text changed.
    static bool LimitDecimalsText(QString& text, bool allowSign);
    // A line or coefficient value as its edit shows it: six significant digits, always in
    // plain decimal form ("0.00005", never "5e-05"), trailing zeros trimmed.
    static QString PlainDecimalText(float value);
    // True for a keypad text that a coefficient a may not take: zero to four decimals.
    static bool IsZeroCoefficientText(const QString& text);

    void Recalculate();
    void SetEquationMode(bool bEquation);
    void RefreshJackRows();
    bool FixInputTexts();
    void LimitDecimals(int id);

    int m_bDlg4Check[8] = {};
    float m_fRatedKN[8];
    float m_fa[8];
    float m_fb[8];
    float m_fqianstress = 63.0f;
    float m_fSensorStress = 70.0f;
    float m_fqianpress = 200.0f;
    int m_nADH = 3716;
    int m_nADL = 456;
    uint8_t m_bEquation = 0;
    float m_fA = 1.0f;
    float m_fB = 1.0f;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
    bool PreTranslateMessage(MSG* pMsg) override;

private:
    void OnCheckJack(int row);
    void OnKillfocusRow();
    void OnCheckEquation();
    void OnChangeLine(int id);
    static bool IsSignedId(int id);
};

#pragma once
// Measured-value page of the load conversion: up to five rows of an independently measured load
// and the load the system showed; the mean ratio of the ticked rows becomes the coefficient.
#include "platform/ui/dialog.h"

class CConversionC3Dlg : public CDialog {
public:
    static constexpr int IDD = 152;
    static const int kCheckIds[5];
    static const int kFactIds[5];
    static const int kShowIds[5];
    static const int kRatioIds[5];

    explicit CConversionC3Dlg(QWidget* pParent = nullptr);

    // actual / shown, 0 when nothing was shown.
    static float Ratio(float fFact, float fShow);
    // Mean of the ratios of the ticked rows; false when no row is ticked.
    static bool MeanRatio(const int bCheck[5], const float fXiShu[5], float& fMean);

    void EnableRows();
    bool FixInputTexts();
    void OnCheckRow(int row);
    void OnKillfocusRow(int row);

    int m_bCheck[5] = {};
    float m_fFactKN[5] = {};
    float m_fShowKN[5] = {};
    float m_fXiShu[5] = {};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id, int code) override;
};

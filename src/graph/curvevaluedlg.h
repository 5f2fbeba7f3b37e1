#pragma once
// The three one-number dialogs of the curve edit commands share their exchange, checks and
// touch entry; each names its template and its rules.
#include "platform/ui/dialog.h"

class CCurveValueDlg : public CDialog {
public:
    float m_fValue = 0.0f;

    struct Rules {
        int nMaxChars = 0;        // length rule: more characters are refused (0: range rule)
        bool bRange = false;      // value must lie in -1000..1000
        bool bNoNegative = false; // a leading "-" is refused (else it skips the character rule)
        bool bBlankStop = false;  // the blank message carries the stop icon
        int nSelectEnd = 2;       // characters selected after a refusal and at the start
        int nKeypadMaxChars = 0;  // keypad values longer than this are refused (0: none)
        const char* tooLongEnglish = "Input character is too long, please re-enter！";
    };

protected:
    CCurveValueDlg(int nIDTemplate, const Rules& rules, float fValue, QWidget* pParent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    bool OnCommand(int id, int code) override;

    Rules m_rules;
};

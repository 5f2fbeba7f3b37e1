#pragma once
// The number that "以后全加" adds to, or "以后全乘" multiplies, every later value of a table
// column (template 167).
#include "platform/ui/dialog.h"

#include <QString>

class CAddAfterDlg : public CDialog {
public:
    CAddAfterDlg(QWidget* pParent, bool bAdd);

    QString m_strPrompt;
    uint8_t m_bAdd;
    float m_fValue = 0.0f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
};

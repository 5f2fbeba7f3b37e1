#pragma once
// Switch-user login (template 168): a user name and password set the user level.
#include "platform/ui/dialog.h"

#include <QString>

class CLoginDlg : public CDialog {
public:
    explicit CLoginDlg(QWidget* pParent = nullptr);

    QString m_strName;
    QString m_strPassword;
    uint8_t m_bSwitchUser = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
};

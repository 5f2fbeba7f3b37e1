#pragma once
// Switch-user login (template 168): a user name and password set the user level.
#include "platform/core/secret.h"
#include "platform/ui/dialog.h"

#include <QString>

class CLoginDlg : public CDialog {
public:
    explicit CLoginDlg(QWidget* pParent = nullptr);

    // While the dialog lives, a password may be held in its field: no core dump carries it.
    platform::secret::NoDumpScope m_NoDump;
    QString m_strName;
    QString m_strPassword; // overwritten once checked
    uint8_t m_bSwitchUser = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    // The level the typed name and password give, after the messages of a refusal; -1 when the
    // dialog stays open.
    int CheckedLevel();
    // Empties the password field and overwrites the password read from it.
    void ForgetPassword();
};

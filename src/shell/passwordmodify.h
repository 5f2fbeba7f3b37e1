#pragma once
// Password change (template 137 "密码修改"): the login password of the current level's account
// (and optionally its user name), or the unlock password at the administrator level.
#include "platform/core/secret.h"
#include "shell/base/dialogext.h"

#include <QString>

class CPasswordModify : public CDialogExt {
public:
    explicit CPasswordModify(QWidget* pParent = nullptr);

    // While the dialog lives, passwords may be held in its fields: no core dump carries them.
    platform::secret::NoDumpScope m_NoDump;
    QString m_strName;
    QString m_strOldPassword;
    QString m_strStoredPassword; // stored hash of the current level's password
    QString m_strNewPassword;
    QString m_strStoredUnlock; // stored hash of the unlock password
    QString m_strNewUnlock;
    QString m_strOldUnlock;
    uint8_t m_bLoginPart = 1;
    int m_bModifyName = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool PreTranslateMessage(MSG* pMsg) override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    void OnDestroy() override;

private:
    void SelectPart(bool bLogin);
    // Checks the typed passwords and writes the change, with its messages; true when written.
    bool ApplyChange();
    // Overwrites the passwords read from the fields; with `bFields` the four password fields are
    // emptied first.
    void ForgetPasswords(bool bFields);
};

/*
 * Turns a typed user name and password into the user level in theApp.m_nUserLevel: 0 for the
 * default user, 1 for the operator account, 2 for the administrator account. OnOK reads the fields
 * into the members, CheckedLevel compares them with the stored accounts, and the password is wiped
 * before the result is acted on. A refusal leaves the dialog open and the level as it was.
 */
#include "shell/logindlg.h"

#include "platform/ui/dataexchange.h"
#include "shell/encrypt.h"
#include "shell/langfile.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

namespace {
constexpr int IDD_LOGIN = 168;
constexpr int IDC_USERNAME = 1064;
constexpr int IDC_PASSWORD = 1166;

// Checks a password against a stored value; an old scrambled value that matches is replaced
// by a hash at once.
bool checkPassword(const char* key, const QString& typed) {
    bool legacy = false;
    if (!accounts::VerifyPassword(accounts::ReadValue(key), typed, &legacy))
        return false;
    // Reached only after a match, so a wrong password never rewrites the stored value.
    if (legacy)
        accounts::WritePassword(key, typed);
    return true;
}
} // namespace

CLoginDlg::CLoginDlg(QWidget* pParent) : CDialog(IDD_LOGIN, pParent) {}

void CLoginDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_USERNAME, m_strName);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
}

bool CLoginDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD_LOGIN);
    // Set after the translation, so that this title is the one that stays.
    if (m_bSwitchUser)
        SetWindowText(theApp.IsEnglish() ? QStringLiteral("Switch user permissions")
                                         : QStringLiteral("切换用户权限"));
    return true;
}

void CLoginDlg::OnOK() {
    if (!UpdateData(true))
        return;
    const int level = CheckedLevel();
    // Whatever the outcome, the typed password is not kept: a retry types it again.
    ForgetPassword();
    if (level >= 0) {
        theApp.m_nUserLevel = level;
        EndDialog(IDOK);
    }
}

int CLoginDlg::CheckedLevel() {
    // An empty name asks for level 0: OK grants it without a password, anything else gives -1.
    if (m_strName.isEmpty()) {
        if (mbox::Warning("是否切换到默认用户权限?", "Whether to switch to the default user permissions?",
                          MB_OKCANCEL) == IDOK)
            return 0;
        return -1;
    }
    const QString name1 = accounts::ReadValue(accounts::kOperatorName);
    const QString name2 = accounts::ReadValue(accounts::kAdminName);
    int level = -1;
    const char* passwordKey = nullptr;
    // The operator name is tried first and wins if both accounts have the same name. passwordKey
    // is set whenever level is.
    if (accounts::MatchName(name1, m_strName)) {
        level = 1;
        passwordKey = accounts::kOperatorPassword;
    } else if (accounts::MatchName(name2, m_strName)) {
        level = 2;
        passwordKey = accounts::kAdminPassword;
    }
    if (level < 0) {
        mbox::Warning("用户名不存在,请重新输入!", "The user name is not exist, please re-enter!",
                      MB_ICONHAND);
        return -1;
    }
    if (!checkPassword(passwordKey, m_strPassword)) {
        mbox::Warning("密码错误,请重新输入!", "Password error, please re-enter!", MB_ICONHAND);
        return -1;
    }
    return level;
}

void CLoginDlg::ForgetPassword() {
    ForgetSecretField(IDC_PASSWORD, m_strPassword);
}

void CLoginDlg::OnDestroy() {
    // Covers a close that did not go through OnOK, and runs before the base class handles the
    // destruction.
    ForgetPassword();
    CDialog::OnDestroy();
}

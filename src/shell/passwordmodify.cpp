/*
 * Lets the logged-in user change the login password, optionally with the account name, or the
 * unlock password at level 2. OnInitDialog loads the stored values for the user's level, and the
 * edit that has the focus decides which of the two parts OK applies to. OnOK reads the fields,
 * ApplyChange checks and writes them, and ForgetPasswords then clears what was typed. The stored
 * values are read once, when the dialog opens, and the old password is verified against them.
 */
#include "shell/passwordmodify.h"

#include "platform/ui/dataexchange.h"
#include "shell/encrypt.h"
#include "shell/langfile.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

#include <utility>

namespace {
constexpr int IDD_PASSWORD = 137;
constexpr int IDC_USERNAME = 1064;
constexpr int IDC_OLD_LOGIN = 1065;
constexpr int IDC_OLD_UNLOCK = 1066;
constexpr int IDC_NEW_LOGIN = 1067;
constexpr int IDC_MODIFY_NAME = 1068;
constexpr int IDC_NEW_UNLOCK = 1069;
} // namespace

CPasswordModify::CPasswordModify(QWidget* pParent) : CDialogExt(IDD_PASSWORD, pParent) {}

void CPasswordModify::DoDataExchange(CDataExchange* pDX) {
    CDialogExt::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_USERNAME, m_strName);
    DDX_Text(pDX, IDC_OLD_LOGIN, m_strOldPassword);
    DDX_Text(pDX, IDC_NEW_LOGIN, m_strNewPassword);
    DDX_Text(pDX, IDC_OLD_UNLOCK, m_strOldUnlock);
    DDX_Text(pDX, IDC_NEW_UNLOCK, m_strNewUnlock);
    DDX_Check(pDX, IDC_MODIFY_NAME, m_bModifyName);
}

bool CPasswordModify::OnInitDialog() {
    CDialogExt::OnInitDialog();
    TranslateDialog(this, IDD_PASSWORD);
    m_bModifyName = 0;
    CheckDlgButton(IDC_MODIFY_NAME, 0);
    // The name can be edited only while the check box is ticked; OnCommand switches this.
    if (CDlgItem* e = GetDlgItem(IDC_USERNAME))
        e->SetReadOnly(true);
    const int level = theApp.m_nUserLevel;
    // The unlock password belongs to level 2, so lower levels cannot enter its fields, and the
    // focus cannot select that part for them.
    if (level < 2) {
        for (int id : {IDC_OLD_UNLOCK, IDC_NEW_UNLOCK})
            if (CDlgItem* e = GetDlgItem(id))
                e->EnableWindow(false);
    }
    QString storedName;
    if (level == 2) {
        storedName = accounts::ReadValue(accounts::kAdminName);
        m_strStoredPassword = accounts::ReadValue(accounts::kAdminPassword);
        m_strStoredUnlock = accounts::ReadValue(accounts::kUnlockPassword);
    } else if (level == 1) {
        storedName = accounts::ReadValue(accounts::kOperatorName);
        m_strStoredPassword = accounts::ReadValue(accounts::kOperatorPassword);
    } else {
        // Without a login there is no account to load, so the dialog ends here, before the name is
        // filled in.
        mbox::Warning("您未登陆，不可修改密码!", "You can't change password without login!",
                      MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
        return true;
    }
    // An account not yet written (no factory reset) has no name to show.
    m_strName = storedName == QLatin1String(accounts::kMissing) ? QString() : Decrypt(storedName);
    SetDlgItemText(IDC_USERNAME, m_strName);
    // Which part OK changes follows the edit that takes the focus (the login part at first).
    return true;
}

// Only the two edits for new passwords are switched. The edits for the old ones are left alone, so
// that the user can change part by clicking into the other part's old password.
void CPasswordModify::SelectPart(bool bLogin) {
    m_bLoginPart = bLogin ? 1 : 0;
    if (CDlgItem* e = GetDlgItem(IDC_NEW_LOGIN))
        e->EnableWindow(bLogin);
    if (CDlgItem* e = GetDlgItem(IDC_NEW_UNLOCK))
        e->EnableWindow(!bLogin && theApp.m_nUserLevel >= 2);
}

bool CPasswordModify::OnCommand(int id, int code) {
    if (id == IDC_MODIFY_NAME && code == BN_CLICKED) {
        m_bModifyName = IsDlgButtonChecked(IDC_MODIFY_NAME);
        if (CDlgItem* e = GetDlgItem(IDC_USERNAME))
            e->SetReadOnly(!m_bModifyName);
        return true;
    }
    if (code == EN_SETFOCUS) {
        // Any edit other than the two unlock fields selects the login part, the user name
        // included.
        SelectPart(!(id == IDC_OLD_UNLOCK || id == IDC_NEW_UNLOCK));
        return true;
    }
    return CDialogExt::OnCommand(id, code);
}

bool CPasswordModify::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        if (pMsg->wParam == VK_ESCAPE)
            return true; // closes only through its buttons
        // Enter acts as Tab. The base class sees the key first as Enter; the message is then
        // rewritten in place and reported as not handled, so that processing goes on with Tab.
        if (pMsg->wParam == VK_RETURN) {
            CDialogExt::PreTranslateMessage(pMsg);
            pMsg->wParam = VK_TAB;
            return false;
        }
    }
    return CDialogExt::PreTranslateMessage(pMsg);
}

void CPasswordModify::OnOK() {
    if (!UpdateData(true))
        return;
    // The result is held in a variable because the passwords have to be cleared before EndDialog,
    // and how much is cleared depends on it.
    const bool done = ApplyChange();
    // The passwords read from the fields are not kept; the fields keep them while the dialog
    // stays open, for the user to correct what the message names.
    ForgetPasswords(done);
    if (done)
        EndDialog(IDOK);
}

// Returns true once the change is complete, which lets OnOK close the dialog. On false the dialog
// stays open for another try.
bool CPasswordModify::ApplyChange() {
    const int level = theApp.m_nUserLevel;
    if (m_bLoginPart) {
        // The test is made on the canonical form, so an entry that this form reduces to nothing is
        // refused as empty too.
        if (accounts::Canonical(m_strNewPassword).isEmpty()) {
            mbox::Warning("登录新密码不可为空，请重新输入!",
                          "Login new password cannot be empty, please re-enter!", MB_ICONHAND);
            return false;
        }
        // The old password must match before anything is written, the name included.
        if (!accounts::VerifyPassword(m_strStoredPassword, m_strOldPassword)) {
            mbox::Warning("原登录密码错误，请重新输入!",
                          "The original login password is wrong, please re-enter!", MB_ICONHAND);
            return false;
        }
        bool ok = true;
        // The name is written only if the box is ticked, whatever the field holds. It goes first,
        // and the && below skips the password if that write fails.
        if (m_bModifyName)
            ok = accounts::WriteName(level == 2 ? accounts::kAdminName : accounts::kOperatorName, m_strName);
        ok = ok && accounts::WritePassword(
                       level == 2 ? accounts::kAdminPassword : accounts::kOperatorPassword, m_strNewPassword);
        if (!ok)
            return false;
        mbox::Warning("登录密码修改成功!", "Login password modified successfully!", MB_ICONINFORMATION);
        return true;
    }
    // The unlock part follows the same order of checks, with its own stored value and no name to
    // change.
    if (accounts::Canonical(m_strNewUnlock).isEmpty()) {
        mbox::Warning("解锁新密码不可为空，请重新输入!",
                      "The new unlock password cannot be empty, please re-enter!", MB_ICONHAND);
        return false;
    }
    if (!accounts::VerifyPassword(m_strStoredUnlock, m_strOldUnlock)) {
        mbox::Warning("原解锁密码输入错误，请重新输入!",
                      "The original unlock password input errors, please re-enter!", MB_ICONHAND);
        return false;
    }
    if (level >= 2 && !accounts::WritePassword(accounts::kUnlockPassword, m_strNewUnlock))
        return false;
    mbox::Warning("解锁密码修改成功!", "The unlock password modified successfully!", MB_ICONINFORMATION);
    return true;
}

// With bFields true each value is cleared together with its edit; with false only the member
// strings are scrubbed. A new password field in this dialog has to be added to this table as well.
void CPasswordModify::ForgetPasswords(bool bFields) {
    const std::pair<int, QString*> fields[] = {{IDC_OLD_LOGIN, &m_strOldPassword},
                                               {IDC_NEW_LOGIN, &m_strNewPassword},
                                               {IDC_OLD_UNLOCK, &m_strOldUnlock},
                                               {IDC_NEW_UNLOCK, &m_strNewUnlock}};
    for (const auto& [id, value] : fields) {
        if (bFields)
            ForgetSecretField(id, *value);
        else
            platform::secret::Scrub(*value);
    }
}

void CPasswordModify::OnDestroy() {
    // Closing without OK, as with Cancel, does not pass through OnOK, so the passwords are cleared
    // here too. This comes before the base class handles the destruction, because the edits are
    // still needed.
    ForgetPasswords(true);
    CDialogExt::OnDestroy();
}

/*
 * Plays the user in the login, password-change and message-box dialogs and checks what they show,
 * return and store. A script is queued before DoModal runs: a dialog action types and clicks
 * inside the open dialog, while queued box answers close the messages those clicks raise. The
 * number of queued answers therefore has to match the clicks. Accounts are planted in the settings
 * file first, partly as raw values, and read back raw afterwards, so the tests see the stored form
 * as well as the outcome. The user level and language live in the global theApp and carry the
 * login's result out of the dialog.
 */
#include "platform/core/profile.h"
#include "shell/encrypt.h"
#include "shell/logindlg.h"
#include "shell/mymbox.h"
#include "shell/passwordmodify.h"
#include "shell_fixture.h"

#include <QFile>
#include <QPushButton>

namespace {
using platform::ScriptedAnswers;

// Reads the stored text itself, so a test can tell a hash from an old-form value. A missing key
// and an empty value both come back as "".
std::string raw(const char* key) {
    return platform::GetPrivateProfileString("UserInfo", key, "", accounts::SettingsPath());
}
// Stores the value exactly as given, which lets a test plant an empty or old-form password.
void setRaw(const char* key, const QString& value) {
    platform::WritePrivateProfileString("UserInfo", key, value.toStdString(), accounts::SettingsPath());
}

// Name and password are captured by value because the action may run later, inside DoModal. The
// click on Cancel ends a dialog that a refused login leaves open.
ScriptedAnswers::DialogAction loginThenCancel(const QString& name, const QString& password) {
    return [name, password](CDialog& d) {
        d.SetDlgItemText(1064, name);
        d.SetDlgItemText(1166, password);
        d.GetDlgItem(IDOK)->Click();
        d.GetDlgItem(IDCANCEL)->Click();
    };
}
} // namespace

// Checks the verdict and the old-form flag together for damaged, empty and good stored values.
TEST(ReviewPasswordCheck, MalformedOrEmptyStoredValuesLetNothingIn) {
    const QString good = accounts::HashPassword("pw");
    QString shortHash = good;
    shortHash.chop(4);
    // The replacement relies on HashPassword writing 60000 iterations. With another count the text
    // would stay a good hash, "pw" would match, and the zero-iterations row would fail.
    QString zeroIter = good;
    zeroIter.replace("$60000$", "$0$");
    struct Case {
        const char* what;
        QString stored;
        QString typed;
        bool match;
        bool legacy;
    };
    // Blanks around the typed text and its letter case do not count: " PW " matches the hash of
    // "pw", and " old " matches the old form of "OLD". The flag is expected only for an old-form
    // value that also matches.
    const Case cases[] = {
        {"empty stored, empty typed", "", "", false, false},
        {"empty stored, blank typed", "", "   ", false, false},
        {"missing key", "NoNameFound", "NoNameFound", false, false},
        {"bare tag", "$pbkdf2-sha256$", "", false, false},
        {"empty fields", "$pbkdf2-sha256$60000$$", "", false, false},
        {"truncated hash", shortHash, "pw", false, false},
        {"zero iterations", zeroIter, "pw", false, false},
        {"hash, empty typed", good, "", false, false},
        {"hash, right", good, " PW ", true, false},
        {"old form, wrong", Encrypt("OLD"), "old2", false, false},
        {"old form, empty typed", Encrypt("OLD"), "", false, false},
        {"old form, right", Encrypt("OLD"), " old ", true, true},
    };
    for (const Case& c : cases) {
        // Starts as true so that VerifyPassword has to clear it; a call that left it alone would
        // fail every row but the last.
        bool legacy = true;
        EXPECT_EQ(accounts::VerifyPassword(c.stored, c.typed, &legacy), c.match) << c.what;
        EXPECT_EQ(legacy, c.legacy) << c.what;
    }
}

TEST_F(ShellTest, ReviewLoginWithEmptyStoredPasswordOrWrongOldValueIsRefused) {
    accounts::WriteName(accounts::kOperatorName, "op");
    setRaw("Name1", ""); // an empty password value lets no password in
    accounts::WriteName(accounts::kAdminName, "boss");
    setRaw("Name3", Encrypt("OLDPW"));
    ScriptedUi ui;
    // Both attempts run in one dialog action, so a single DoModal raises two messages and needs
    // the two box answers below.
    ui.Dialog([](CDialog& d) {
        loginThenCancel("op", "")(d);
        loginThenCancel("op", "  ")(d);
    });
    ui.Box(IDOK);
    ui.Box(IDOK);
    EXPECT_EQ(CLoginDlg().DoModal(), IDCANCEL);
    EXPECT_EQ(theApp.m_nUserLevel, 0);

    // A wrong password leaves the old value as it was; only a match rewrites it.
    ui.Dialog(loginThenCancel("boss", "newpw"));
    ui.Box(IDOK);
    EXPECT_EQ(CLoginDlg().DoModal(), IDCANCEL);
    EXPECT_EQ(QString::fromStdString(raw("Name3")), Encrypt("OLDPW"));
    EXPECT_EQ(ui.Texts(),
              (QStringList{"密码错误,请重新输入!", "密码错误,请重新输入!", "密码错误,请重新输入!"}));

    // No Cancel click here: IDOK can only come from the login being accepted.
    ui.Dialog([](CDialog& d) {
        d.SetDlgItemText(1064, "boss");
        d.SetDlgItemText(1166, "oldpw");
        d.GetDlgItem(IDOK)->Click();
    });
    EXPECT_EQ(CLoginDlg().DoModal(), IDOK);
    EXPECT_EQ(theApp.m_nUserLevel, 2);
    // Searches the whole settings file, not just Name3, so a copy of the old value left under
    // another key would be found too.
    QFile f(QString::fromStdString(accounts::SettingsPath()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains(Encrypt("OLDPW").toLatin1()));
}

// Each row logs in with "wrong", which is not the password of "op", and expects exactly one
// message in the chosen language.
TEST_F(ShellTest, ReviewLoginMessagesInBothLanguages) {
    accounts::WriteName(accounts::kOperatorName, "op");
    accounts::WritePassword(accounts::kOperatorPassword, "pw");
    struct Case {
        int language;
        QString name;
        QString text;
        QString caption;
    };
    // Only a name left empty asks for the default level; a name of blanks is an unknown name.
    const Case cases[] = {
        {0, "op", "密码错误,请重新输入!", "警告"},
        {1, "op", "Password error, please re-enter!", "Warning"},
        {0, "nobody", "用户名不存在,请重新输入!", "警告"},
        {1, "nobody", "The user name is not exist, please re-enter!", "Warning"},
        {0, "   ", "用户名不存在,请重新输入!", "警告"},
        {0, "", "是否切换到默认用户权限?", "警告"},
        {1, "", "Whether to switch to the default user permissions?", "Warning"},
    };
    for (const Case& c : cases) {
        theApp.m_nLanguage = c.language;
        ScriptedUi ui;
        ui.Dialog(loginThenCancel(c.name, "wrong"));
        // For the empty name this answer declines the switch to the default level, so the level
        // stays 0 and the dialog is left by Cancel.
        ui.Box(IDCANCEL);
        EXPECT_EQ(CLoginDlg().DoModal(), IDCANCEL);
        // The list of shown items also holds dialogs, so only the message boxes are kept for the
        // count.
        std::vector<ScriptedAnswers::Shown> boxes;
        for (const auto& s : ui.Shown())
            if (!s.isDialog)
                boxes.push_back(s);
        ASSERT_EQ(boxes.size(), 1u) << c.name.toStdString();
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].style, c.name.isEmpty() ? unsigned(MB_OKCANCEL) : unsigned(MB_ICONHAND));
        EXPECT_EQ(theApp.m_nUserLevel, 0);
    }
}

// Four clicks on OK raise four messages: three refusals, each for the first check that fails, then
// the success that ends the dialog.
TEST_F(ShellTest, ReviewPasswordChangeOrderOfChecksAndUnlockPart) {
    accounts::WriteName(accounts::kAdminName, "boss");
    accounts::WritePassword(accounts::kAdminPassword, "bosspw");
    setRaw("Name4", Encrypt("UNLOCK")); // the old form is accepted as the old unlock password
    theApp.m_nUserLevel = 2;
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        // Login part: an empty new password is reported before a wrong old one.
        d.SetDlgItemText(1065, "wrong");
        d.SetDlgItemText(1067, "");
        d.GetDlgItem(IDOK)->Click();
        // Unlock part: the same order.
        d.GetDlgItem(1066)->SetFocus();
        // Focus on the old unlock password selects the unlock part: its new-password field opens
        // and the login one is locked.
        EXPECT_TRUE(d.GetDlgItem(1069)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(1067)->IsWindowEnabled());
        // Field 1069 is still empty, so the empty new password is reported although the old one is
        // wrong too. Once "newlock" is in, the same wrong old one is reported.
        d.SetDlgItemText(1066, "wrong");
        d.GetDlgItem(IDOK)->Click();
        d.SetDlgItemText(1069, "newlock");
        d.GetDlgItem(IDOK)->Click();
        d.SetDlgItemText(1066, " unlock ");
        d.GetDlgItem(IDOK)->Click();
    });
    for (int k = 0; k < 4; ++k)
        ui.Box(IDOK);
    EXPECT_EQ(CPasswordModify().DoModal(), IDOK);
    EXPECT_EQ(ui.Texts(), (QStringList{"登录新密码不可为空，请重新输入!", "解锁新密码不可为空，请重新输入!",
                                       "原解锁密码输入错误，请重新输入!", "解锁密码修改成功!"}));
    const QString stored = QString::fromStdString(raw("Name4"));
    EXPECT_TRUE(accounts::IsHash(stored));
    // The dialog was given "newlock"; the upper-case form matches as well, since case does not
    // count.
    EXPECT_TRUE(accounts::VerifyPassword(stored, "NEWLOCK"));
    EXPECT_TRUE(accounts::VerifyPassword(QString::fromStdString(raw("Name3")), "bosspw")); // untouched
}

// IDCANCEL and IDOK are expected even from boxes that have no such button, such as MB_YESNO, so
// callers can get a result outside the button set.
TEST_F(ShellTest, ReviewMessageBoxKeysAndIcons) {
    struct KeyCase {
        unsigned style;
        int key;
        int result;
    };
    // Escape ends every box with 2; Enter with no button focused ends it with 1.
    const KeyCase keys[] = {{MB_OK, VK_ESCAPE, IDCANCEL},
                            {MB_YESNO, VK_ESCAPE, IDCANCEL},
                            {MB_ABORTRETRYIGNORE, VK_ESCAPE, IDCANCEL},
                            {MB_YESNO, VK_RETURN, IDOK}};
    for (const KeyCase& c : keys) {
        ScriptedUi ui;
        ui.Dialog([key = c.key](CDialog& d) {
            // The key message is built by hand and given straight to the dialog's routing, without
            // needing a real key press or focus.
            MSG m;
            m.message = WM_KEYDOWN;
            m.wParam = key;
            d.RouteKey(m);
        });
        CMyMBox box("x", "y", c.style);
        box.m_bScriptAsDialog = true;
        EXPECT_EQ(box.DoModal(), c.result) << c.style << " " << c.key;
    }
    struct IconCase {
        unsigned style;
        bool icon;
    };
    // The icon depends on the bits in 0x70: 0x50 combines 0x40 and 0x10 and still shows one, while
    // MB_OK (0) and MB_ABORTRETRYIGNORE (2) have none of them.
    const IconCase icons[] = {{0x30, true}, {0x40, true}, {0x10, true}, {0x20, true},
                              {0x50, true}, {MB_OK, false}, {MB_ABORTRETRYIGNORE, false}};
    for (const IconCase& c : icons) {
        ScriptedUi ui;
        // Starts as the opposite of the expected value, so the check fails if the script never
        // runs.
        bool has = !c.icon;
        ui.Dialog([&has](CDialog& d) {
            has = static_cast<CMyMBox&>(d).HasIcon();
            static_cast<CMyMBox&>(d).GetButton(0)->click();
        });
        CMyMBox box("x", "y", c.style);
        box.m_bScriptAsDialog = true;
        box.DoModal();
        EXPECT_EQ(has, c.icon) << c.style;
    }
}

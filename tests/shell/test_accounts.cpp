/*
 * Checks how accounts are stored, how logging in and changing a password work on them, and which
 * commands the resulting level opens. Tests with dialogs first write accounts to the settings
 * file, then queue scripted answers, and only then call DoModal, because the answers have to be
 * waiting when the dialog or message box appears. The outcome is read from theApp.m_nUserLevel (0
 * default, 1 operator, 2 administrator), from the messages shown and from the raw stored text. The
 * level is global, so the fixture sets it back to 0 after a test.
 */
#include "../common/cputime.h"
#include "platform/core/profile.h"
#include "platform/core/secret.h"
#include "platform/ui/command.h"
#include "shell/encrypt.h"
#include "shell/logindlg.h"
#include "shell/mainframe.h"
#include "shell/passwordmodify.h"
#include "shell_fixture.h"

#include <QFile>
#include <sys/stat.h>

namespace {
using platform::ScriptedAnswers;

// Returns the stored text undecoded. Name and Name1 hold the operator's name and password, Name2
// and Name3 the administrator's, and Name4 the unlock password. A missing key gives an empty
// string.
std::string raw(const char* key) {
    return platform::GetPrivateProfileString("UserInfo", key, "", accounts::SettingsPath());
}

// Writes the two accounts the way the factory reset does.
void writeAccounts(const QString& op, const QString& opPw, const QString& admin, const QString& adminPw) {
    accounts::WriteName(accounts::kOperatorName, op);
    accounts::WritePassword(accounts::kOperatorPassword, opPw);
    accounts::WriteName(accounts::kAdminName, admin);
    accounts::WritePassword(accounts::kAdminPassword, adminPw);
}

// The returned action runs later, inside DoModal, so it captures both strings by value. It only
// presses OK: after a refusal the dialog is still open, and the caller has to try again or cancel.
ScriptedAnswers::DialogAction login(const QString& name, const QString& password) {
    return [name, password](CDialog& dlg) {
        dlg.SetDlgItemText(1064, name);
        dlg.SetDlgItemText(1166, password);
        dlg.GetDlgItem(IDOK)->Click();
    };
}
} // namespace

TEST(Scrambling, TwoCapitalLettersPerCharacterAndBack) {
    const QString code = Encrypt(QStringLiteral("A"));
    ASSERT_EQ(code.size(), 2);
    // Ten first letters times 26 second letters give 260 pairs, enough for the 256 values of an
    // 8-bit character.
    EXPECT_TRUE(code[0] >= 'A' && code[0] <= 'J' && code[1] >= 'A' && code[1] <= 'Z');
    EXPECT_EQ(Decrypt(Encrypt(QStringLiteral("OPERATOR1"))), QStringLiteral("OPERATOR1"));
    // Only the low 8 bits of a character survive; a last unpaired letter is ignored.
    EXPECT_EQ(Decrypt(Encrypt(QString(QChar(0x4E41)))), QString(QChar(0x41)));
    EXPECT_EQ(Decrypt(Encrypt(QStringLiteral("AB")) + "C"), QStringLiteral("AB"));
}

TEST(PasswordHash, SaltedCaseInsensitiveAndNotReversible) {
    const QString h1 = accounts::HashPassword(QStringLiteral("secret"));
    const QString h2 = accounts::HashPassword(QStringLiteral("secret"));
    EXPECT_NE(h1, h2); // salted
    EXPECT_TRUE(accounts::IsHash(h1));
    EXPECT_FALSE(h1.contains(QStringLiteral("SECRET")));
    // The canonical form is upper case, so both that form and its scrambled version must be absent
    // from the hash.
    EXPECT_FALSE(h1.contains(Encrypt(QStringLiteral("SECRET"))));
    // Blanks around the password and its case do not matter, because the text is brought to the
    // canonical form before it is hashed.
    EXPECT_TRUE(accounts::VerifyPassword(h1, QStringLiteral("  Secret ")));
    EXPECT_FALSE(accounts::VerifyPassword(h1, QStringLiteral("secret2")));
    // Stored and typed text are equal here, yet the stored one is not a hash. Equality alone must
    // not count as a match, or the text of a missing entry would work as a password.
    EXPECT_FALSE(accounts::VerifyPassword(QStringLiteral("NoNameFound"), QStringLiteral("NoNameFound")));
    // The prefix is right, but the count field is not a number.
    EXPECT_FALSE(accounts::VerifyPassword(QStringLiteral("$pbkdf2-sha256$x$y$z"), QStringLiteral("a")));
}

// Hashes stored by earlier versions stay valid: the derivation is the standard PBKDF2-HMAC-SHA256
// (these values come from another implementation of it, for the canonical "PASSWORD"), at the
// one iteration count the program writes.
TEST(PasswordHash, StoredHashesOfTheStandardDerivationVerify) {
    // The two entries have salts of different length, so verification cannot rely on a fixed one.
    for (const char* stored : {"$pbkdf2-sha256$60000$c2FsdA$6ht0nO0d0JnIgHPuVWeMKIkMDtXOLywc/aUBEi3zlkk",
                               "$pbkdf2-sha256$60000$c2FsdHNhbHRzYWx0c2FsdA$rE+cE/fEXmWOQrG/dygDZAXVlbJE2cZ08VqQ1eX04MA"}) {
        EXPECT_TRUE(accounts::VerifyPassword(QString::fromLatin1(stored), QStringLiteral("password"))) << stored;
        EXPECT_FALSE(accounts::VerifyPassword(QString::fromLatin1(stored), QStringLiteral("passwort"))) << stored;
    }
}

// A stored hash with another iteration count than the program writes is refused without being
// computed, even when it is a right hash of the typed password: an edited file cannot make a
// login take minutes.
TEST(PasswordHash, OnlyTheIterationCountTheProgramWritesIsAccepted) {
    // 60001 is off by just one, which shows that the count is compared for equality and not
    // against a lower or upper limit.
    for (const char* stored : {"$pbkdf2-sha256$1$c2FsdA$AHa+277LEIPLRYhmFpoabsNDUhn9uGOeNH6c37HODb8",
                               "$pbkdf2-sha256$4096$c2FsdHNhbHRzYWx0c2FsdA$qwRtTeMeyq5V0toCqOIX5cNdE7BFlemcOufBjN54yaA",
                               "$pbkdf2-sha256$60001$c2FsdA$zknQ/p+S+mEk/AkKc44MyBljlA0sNVkTX0m+Fghh/Eg",
                               "$pbkdf2-sha256$2000000000$c2FsdA$6ht0nO0d0JnIgHPuVWeMKIkMDtXOLywc/aUBEi3zlkk"}) {
        const double t0 = ThreadCpuNanos();
        EXPECT_FALSE(accounts::VerifyPassword(QString::fromLatin1(stored), QStringLiteral("password"))) << stored;
        // The limit of 1e9 nanoseconds is one second. CPU time of this thread is measured, so a
        // busy machine does not fail the test.
        EXPECT_LT(ThreadCpuNanos() - t0, 1e9) << stored;
    }
    // What the program writes carries that count.
    EXPECT_TRUE(accounts::HashPassword(QStringLiteral("x")).startsWith(QStringLiteral("$pbkdf2-sha256$60000$")));
}

TEST_F(ShellTest, ConfigIniIsOwnerOnlyAndHoldsNoPasswordInAnyReadableForm) {
    writeAccounts("op", "opword", "boss", "bossword");
    struct stat st {};
    ASSERT_EQ(::stat(accounts::SettingsPath().c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries; 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile f(QString::fromStdString(accounts::SettingsPath()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    for (const char* word : {"OPWORD", "BOSSWORD", "opword"})
        EXPECT_FALSE(content.contains(word)) << word;
    EXPECT_FALSE(content.contains(Encrypt("OPWORD").toLatin1()));
    EXPECT_FALSE(content.contains(Encrypt("BOSSWORD").toLatin1()));
    // Names, unlike passwords, are stored reversibly, and in upper case: op comes back as OP.
    EXPECT_EQ(Decrypt(QString::fromStdString(raw("Name"))), QStringLiteral("OP"));
}

// A Config.ini of an older installation readable by all becomes owner-only as soon as accounts
// are written into it; its other sections stay.
TEST_F(ShellTest, WritingAccountsMakesAnExistingConfigIniOwnerOnly) {
    const std::string path = accounts::SettingsPath();
    ASSERT_TRUE(platform::WritePrivateProfileString("GPRS", "Port", "5000", path));
    for (const mode_t before : {mode_t(0644), mode_t(0666), mode_t(0640)}) {
        ASSERT_EQ(::chmod(path.c_str(), before), 0);
        ASSERT_TRUE(accounts::WritePassword(accounts::kAdminPassword, "bossword")) << std::oct << before;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << before;
        // The mode is loosened again between the two writes, so that WriteName has to tighten it
        // by itself and does not profit from WritePassword having done so.
        ASSERT_EQ(::chmod(path.c_str(), before), 0);
        ASSERT_TRUE(accounts::WriteName(accounts::kAdminName, "boss")) << std::oct << before;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << before;
    }
    // The unrelated section shows that the file is updated in place of being written anew with
    // accounts only.
    EXPECT_EQ(platform::GetPrivateProfileString("GPRS", "Port", "", path), "5000");
    EXPECT_TRUE(accounts::VerifyPassword(QString::fromStdString(raw("Name3")), "bossword"));
}

TEST_F(ShellTest, LoginSetsLevelsAndGivesDistinctMessages) {
    writeAccounts("op", "opword", "boss", "bossword");
    ScriptedUi ui;
    // Operator, typed in lower case with blanks around.
    ui.Dialog(login("  op ", "OPWORD"));
    CLoginDlg dlg;
    dlg.m_bSwitchUser = 1;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(theApp.m_nUserLevel, 1);
    EXPECT_EQ(ui.Shown().back().caption, QStringLiteral("切换用户权限"));

    // Administrator.
    ui.Dialog(login("BOSS", "bossword"));
    EXPECT_EQ(CLoginDlg().DoModal(), IDOK);
    EXPECT_EQ(theApp.m_nUserLevel, 2);

    // A wrong password and an unknown name: two different messages, the dialog stays open.
    ui.Dialog([](CDialog& d) {
        // login only builds the action; the trailing (d) runs it at once. Both refusals happen in
        // one DoModal call, because a refused OK leaves the dialog open.
        login("op", "wrong")(d);
        d.SetDlgItemText(1064, "nobody");
        d.GetDlgItem(IDOK)->Click();
        d.GetDlgItem(IDCANCEL)->Click();
    });
    ui.Box(IDOK);
    ui.Box(IDOK);
    EXPECT_EQ(CLoginDlg().DoModal(), IDCANCEL);
    // Still the administrator's level from the login before: failed attempts and Cancel do not
    // lower it.
    EXPECT_EQ(theApp.m_nUserLevel, 2);
    EXPECT_EQ(ui.Texts(), (QStringList{"密码错误,请重新输入!", "用户名不存在,请重新输入!"}));

    // An empty name asks to go back to the default level.
    ui.Dialog(login("", ""));
    ui.Box(IDOK);
    EXPECT_EQ(CLoginDlg().DoModal(), IDOK);
    EXPECT_EQ(theApp.m_nUserLevel, 0);
}

TEST_F(ShellTest, SameNameInBothAccountsIsCheckedAgainstTheOperatorPassword) {
    writeAccounts("same", "one", "same", "two");
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        // The password is the administrator's, but the operator name matches first and the second
        // account is not tried. Hence the message about a wrong password and a level of 0.
        login("same", "two")(d);
        d.GetDlgItem(IDCANCEL)->Click();
    });
    ui.Box(IDOK);
    CLoginDlg().DoModal();
    EXPECT_EQ(ui.Texts(), QStringList{"密码错误,请重新输入!"});
    EXPECT_EQ(theApp.m_nUserLevel, 0);
}

TEST_F(ShellTest, OldScrambledPasswordLogsInOnceAndIsRewrittenAsHash) {
    accounts::WriteName(accounts::kOperatorName, "op");
    const std::string path = accounts::SettingsPath();
    // Written straight to the file, because WritePassword would store a hash. The scrambled text
    // is upper case, the form in which passwords are compared, so typing oldpw matches.
    platform::WritePrivateProfileString("UserInfo", "Name1", Encrypt("OLDPW").toStdString(), path);
    ScriptedUi ui;
    ui.Dialog(login("op", "oldpw"));
    EXPECT_EQ(CLoginDlg().DoModal(), IDOK);
    EXPECT_EQ(theApp.m_nUserLevel, 1);
    const QString stored = QString::fromStdString(raw("Name1"));
    EXPECT_TRUE(accounts::IsHash(stored));
    EXPECT_TRUE(accounts::VerifyPassword(stored, "oldpw"));
}

TEST_F(ShellTest, PasswordChangeAtOperatorLevel) {
    writeAccounts("op", "opword", "boss", "bossword");
    theApp.m_nUserLevel = 1;
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        EXPECT_FALSE(d.GetDlgItem(1066)->IsWindowEnabled()); // no unlock part below level 2
        EXPECT_EQ(d.GetDlgItemText(1064), QStringLiteral("OP"));
        EXPECT_TRUE(d.GetDlgItem(1064)->IsReadOnly());
        d.SetDlgItemText(1065, "badold");
        d.SetDlgItemText(1067, "newword");
        d.GetDlgItem(IDOK)->Click(); // wrong old password: stays open
        // Only the old password is typed again. The new one is still in its field from the refused
        // try, and it is the one verified at the end.
        d.SetDlgItemText(1065, "opword");
        // The name field is read-only until this button is pressed; after that, OK stores the name
        // together with the password.
        d.GetDlgItem(1068)->Click(); // change the name too
        EXPECT_FALSE(d.GetDlgItem(1064)->IsReadOnly());
        d.SetDlgItemText(1064, "operator");
        d.GetDlgItem(IDOK)->Click();
    });
    // One answer for the refusal and one for the success message, in that order.
    ui.Box(IDOK);
    ui.Box(IDOK);
    EXPECT_EQ(CPasswordModify().DoModal(), IDOK);
    EXPECT_EQ(ui.Texts(), (QStringList{"原登录密码错误，请重新输入!", "登录密码修改成功!"}));
    EXPECT_TRUE(accounts::MatchName(QString::fromStdString(raw("Name")), "OPERATOR"));
    EXPECT_TRUE(accounts::VerifyPassword(QString::fromStdString(raw("Name1")), "newword"));
}

// A typed password is held only while it is checked: the login field is emptied after every
// OK (a retry types it again), the password dialog's fields once the change is written, the
// values read from them are overwritten, and no core dump is written while either dialog is open.
TEST_F(ShellTest, TypedPasswordsLeaveTheDialogsAndNoDumpCarriesThem) {
    writeAccounts("op", "opword", "boss", "bossword");
    // The unlock password is stored in the older scrambled form, so the second pass of the loop
    // below also covers changing a value that is not yet a hash.
    platform::WritePrivateProfileString("UserInfo", "Name4", Encrypt("UNLOCK1").toStdString(),
                                        accounts::SettingsPath());
    // Without this precondition, finding dumps switched off inside the dialog would prove nothing.
    ASSERT_TRUE(platform::secret::Dumpable());
    ScriptedUi ui;
    {
        QStringList fieldAfterOk;
        // Starts as true, so the test fails if the scripted action never runs.
        bool dumpable = true;
        ui.Dialog([&](CDialog& d) {
            dumpable = platform::secret::Dumpable();
            login("op", "wrong")(d);
            // Read between the two tries: the refused password is already gone, which is why login
            // types both fields again.
            fieldAfterOk << d.GetDlgItemText(1166);
            login("op", "opword")(d);
        });
        ui.Box(IDOK);
        CLoginDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(theApp.m_nUserLevel, 1);
        EXPECT_FALSE(dumpable);
        EXPECT_EQ(fieldAfterOk, QStringList{QString()});
        EXPECT_TRUE(dlg.m_strPassword.isEmpty());
    }
    EXPECT_TRUE(platform::secret::Dumpable());

    theApp.m_nUserLevel = 2;
    for (bool loginPart : {true, false}) {
        // The dialog has two parts with their own old and new fields: 1065 and 1067 for the login
        // password, 1066 and 1069 for the unlock password. At level 2 the first changes the
        // administrator's entry, Name3, and the second Name4.
        const int oldId = loginPart ? 1065 : 1066, newId = loginPart ? 1067 : 1069;
        QString oldAfterRefusal;
        bool dumpable = true;
        ui.Dialog([&](CDialog& d) {
            dumpable = platform::secret::Dumpable();
            d.GetDlgItem(oldId)->SetFocus();
            d.SetDlgItemText(oldId, "badold");
            d.SetDlgItemText(newId, "fresh2");
            d.GetDlgItem(IDOK)->Click(); // refused: the fields stay for the user to correct
            oldAfterRefusal = d.GetDlgItemText(oldId);
            d.SetDlgItemText(oldId, loginPart ? "bossword" : "unlock1");
            d.GetDlgItem(IDOK)->Click();
        });
        ui.Box(IDOK);
        ui.Box(IDOK);
        CPasswordModify dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK) << loginPart;
        EXPECT_FALSE(dumpable);
        EXPECT_EQ(oldAfterRefusal, QStringLiteral("badold"));
        // All four values are checked in both passes, also those of the part that was not used.
        for (const QString* typed :
             {&dlg.m_strOldPassword, &dlg.m_strNewPassword, &dlg.m_strOldUnlock, &dlg.m_strNewUnlock})
            EXPECT_TRUE(typed->isEmpty()) << loginPart;
        EXPECT_TRUE(
            accounts::VerifyPassword(QString::fromStdString(raw(loginPart ? "Name3" : "Name4")), "FRESH2"));
    }
    EXPECT_TRUE(platform::secret::Dumpable());
}

// Before the factory reset has written the accounts, the password dialog shows no user name
// (not the unscrambled missing-key text).
TEST_F(ShellTest, PasswordDialogShowsNoNameForAnAccountNotYetWritten) {
    theApp.m_nUserLevel = 2;
    // Starts with a text that is not empty, so the test cannot pass without the field having been
    // read.
    QString shown = QStringLiteral("not read");
    ScriptedUi ui;
    ui.Dialog([&](CDialog& d) {
        shown = d.GetDlgItemText(1064);
        d.GetDlgItem(IDCANCEL)->Click();
    });
    CPasswordModify().DoModal();
    EXPECT_EQ(shown, QString());
}

TEST_F(ShellTest, PasswordChangeWithoutLoginClosesWithItsMessage) {
    ScriptedUi ui;
    // No dialog action is queued: at level 0 the message is all that appears, and DoModal returns
    // IDCANCEL.
    ui.Box(IDOK);
    EXPECT_EQ(CPasswordModify().DoModal(), IDCANCEL);
    EXPECT_EQ(ui.Texts(), QStringList{"您未登陆，不可修改密码!"});
}

TEST_F(ShellTest, FactoryResetWritesTheConfiguredAccounts) {
    // Each configured name also becomes the first password of its account, which is why fieldop
    // and chief are verified as passwords below.
    WriteFile(Home() + "FactoryAccounts.ini", "[FactoryAccounts]\nOperator=fieldop\nAdministrator=chief\n");
    theApp.m_nUserLevel = 2;
    CMainFrame frame;
    ScriptedUi ui;
    // The first answer confirms the question, the second closes the notice that the reset is done.
    ui.Box(IDOK);
    ui.Box(IDOK);
    frame.OnFactoryReset();
    EXPECT_EQ(ui.Texts(), (QStringList{"你确定恢复到出厂设置吗?", "系统已恢复到出厂设置!"}));
    EXPECT_TRUE(accounts::MatchName(QString::fromStdString(raw("Name")), "fieldop"));
    EXPECT_TRUE(accounts::VerifyPassword(QString::fromStdString(raw("Name1")), "FIELDOP"));
    EXPECT_TRUE(accounts::MatchName(QString::fromStdString(raw("Name2")), "chief"));
    EXPECT_TRUE(accounts::VerifyPassword(QString::fromStdString(raw("Name3")), "chief"));
}

TEST_F(ShellTest, LevelGatedCommandsAreDisabledBelowTheirLevel) {
    CMainFrame frame;
    // Asks for one command's state as the frame and the application would set it. A new CTestCmdUI
    // is built per call, so no state carries over from one id to the next.
    auto enabled = [&](unsigned id) {
        platform::CTestCmdUI ui(id);
        platform::CCmdChain chain;
        chain.pMainFrame = &frame;
        chain.pApp = &theApp;
        platform::DoUpdate(chain, ui);
        return ui.m_bEnabled;
    };
    for (int level : {0, 1, 2}) {
        theApp.m_nUserLevel = level;
        if (level == 0) {
            for (unsigned id : {32815u, 32827u, 32826u, 32868u, 32887u, 32855u})
                EXPECT_FALSE(enabled(id)) << id;
        }
        // 32868 opens at level 1 and 32903 only at level 2; running through all three levels
        // checks both sides of each limit.
        EXPECT_EQ(enabled(32868), level >= 1);
        EXPECT_EQ(enabled(32903), level >= 2);
    }
}

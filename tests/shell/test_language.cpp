/*
 * Checks how a .lng file in the home folder replaces the texts of dialogs, menus and strings, and
 * how the language is chosen and remembered. The tests write small files, then call InitLanguage,
 * which picks one from the stored choice or the system language and sets g_szLangFile and
 * theApp.m_nLanguage. The Translate functions and the string loaders then read from that file, so
 * the files, the stored choice and the system language must be in place before InitLanguage runs.
 * BuildLanguageMenu lists the files in a popup, and SelectLanguage stores a choice and applies it
 * only if the interface language stays the same.
 */
#include "platform/core/profile.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/stringtable.h"
#include "shell/mainframe.h"
#include "shell_fixture.h"

#include <QAction>
#include <QMenu>

namespace {
// Adds only a parentless constructor to CDialog, so the texts read from it come from its resource
// or from TranslateDialog.
class PlainDialog : public CDialog {
public:
    explicit PlainDialog(int id) : CDialog(id, static_cast<QWidget*>(nullptr)) {}
};

// The fallback of -1 tells a missing key from a stored 0, which is what choosing the built-in
// texts writes.
int configuredLanguage() {
    return platform::GetPrivateProfileInt("Main", "Language", -1, language::ChoiceIniPath());
}
} // namespace

TEST_F(ShellTest, LanguageFileRetextsDialogsMenusAndStrings) {
    // Menu keys are either a command id or a path of positions: "|0|9" is item 9 of the first
    // pop-up, "|3" is item 3 of the menu bar itself.
    WriteFile(Home() + "Deutsch.lng", "[Language]\nLanguage=1031\nDescription=Deutsche Texte\n"
                                      "[String]\n32905=Neu starten~Neustart\n"
                                      "[168]\n0=Anmelden\n1064=Benutzer\n1=Gut\n99999=nichts\n"
                                      "[129]\n57601=Oeffnen\n|0|9=Drucken>>\n|3=Diagramm\n");
    // Must precede InitLanguage: the stored 1031 is what selects Deutsch.lng.
    platform::WritePrivateProfileString("Main", "Language", "1031", language::ChoiceIniPath());
    EXPECT_EQ(InitLanguage(), 1031);
    EXPECT_TRUE(g_szLangFile.endsWith("Deutsch.lng"));
    EXPECT_EQ(theApp.m_nLanguage, 0); // another language keeps the program's own literals Chinese

    // A dialog by control id; key 0 is the title; an id the dialog lacks changes nothing.
    PlainDialog dlg(168);
    ASSERT_TRUE(dlg.Create(static_cast<QWidget*>(nullptr)));
    EXPECT_TRUE(TranslateDialog(&dlg, 168));
    EXPECT_EQ(dlg.GetWindowText(), QStringLiteral("Anmelden"));
    EXPECT_EQ(dlg.GetDlgItemText(IDOK), QStringLiteral("Gut"));
    // Section 168 has no key 2 (IDCANCEL), so this button keeps its resource text.
    EXPECT_EQ(dlg.GetDlgItemText(IDCANCEL), QStringLiteral("取消"));
    dlg.DestroyWindow();

    // A menu by command id and by pop-up position key.
    platform::CMenu menu = platform::CMenu::LoadMenu(129, nullptr);
    TranslateMenu(menu, 129);
    EXPECT_EQ(menu.GetMenuString(57601, platform::mf::ByCommand), QStringLiteral("Oeffnen"));
    EXPECT_EQ(menu.GetSubMenu(0).GetMenuString(9, platform::mf::ByPosition), QStringLiteral("Drucken>>"));
    // "|3" names a place on the top level only, so item 3 inside the first pop-up must stay as it
    // was.
    EXPECT_EQ(menu.GetSubMenu(0).GetMenuString(3, platform::mf::ByPosition), QStringLiteral("关闭(&C)"));
    EXPECT_EQ(menu.GetMenuString(3, platform::mf::ByPosition), QStringLiteral("Diagramm"));
    // Without a file the resource texts come back.
    g_szLangFile.clear();
    // The same menu object is translated a second time, so the resource texts must be recoverable
    // after they were overwritten.
    TranslateMenu(menu, 129);
    EXPECT_EQ(menu.GetMenuString(57601, platform::mf::ByCommand), QStringLiteral("打开文件(&O)...\tCtrl+O"));
    EXPECT_EQ(menu.GetMenuString(3, platform::mf::ByPosition), QStringLiteral("图表(&T)"));
    delete menu.GetWidget();

    // A string: "~" is a line break; the status bar shows the first part.
    InitLanguage();
    EXPECT_EQ(LoadLangString(32905), QStringLiteral("Neu starten\nNeustart"));
    // platform::LoadString also answers from the language file but leaves the "~" in; only
    // LoadLangString turns it into a line break.
    EXPECT_EQ(platform::LoadString(32905), QStringLiteral("Neu starten~Neustart"));
    CMainFrame frame;
    EXPECT_EQ(frame.GetMessageString(32905), QStringLiteral("Neu starten"));
}

TEST_F(ShellTest, NoLanguageFileLeavesOnlyDefaultAndChineseInterface) {
    language::SetSystemLanguageIdForTesting(1033);
    EXPECT_EQ(InitLanguage(), 0);
    EXPECT_EQ(theApp.m_nLanguage, 0);
    EXPECT_EQ(configuredLanguage(), -1); // nothing found, nothing written
    platform::CMenu popup = platform::CMenu::CreatePopupMenu(nullptr);
    // The default item is put in by the caller before BuildLanguageMenu, which adds to the popup
    // and returns the id of the item it checks. With no files it adds nothing, not even a
    // separator, so the count stays 1.
    popup.AppendMenu(platform::mf::Radio, ID_LANG_DEFAULT_ITEM, QStringLiteral("默认"));
    EXPECT_EQ(BuildLanguageMenu(popup), ID_LANG_DEFAULT_ITEM);
    EXPECT_EQ(popup.GetMenuItemCount(), 1);
    EXPECT_TRUE(popup.GetMenuState(ID_LANG_DEFAULT_ITEM, platform::mf::ByCommand) & platform::mf::Checked);
    PlainDialog dlg(168);
    ASSERT_TRUE(dlg.Create(static_cast<QWidget*>(nullptr)));
    EXPECT_FALSE(TranslateDialog(&dlg, 168));
    delete popup.GetWidget();
}

TEST_F(ShellTest, EnglishSystemStartsInEnglishAndStoresTheChoice) {
    language::SetSystemLanguageIdForTesting(1033);
    WriteFile(Home() + "English.lng", "[Language]\nLanguage=1033\n");
    WriteFile(Home() + "English2.lng", "[Language]\nLanguage=1033\n");
    EXPECT_EQ(InitLanguage(), 1033);
    EXPECT_EQ(theApp.m_nLanguage, 1);
    EXPECT_EQ(theApp.m_nInitLanguage, 1);
    // Both files carry 1033, so the id alone can't decide between them; the leading slash pins the
    // whole file name.
    EXPECT_TRUE(g_szLangFile.endsWith("/English.lng")); // the first in name order
    // A language found through the system is written back, so the next start finds it as a stored
    // choice.
    EXPECT_EQ(configuredLanguage(), 1033);
}

TEST_F(ShellTest, ChoosingAFileOfTheOtherInterfaceLanguageOnlyStoresIt) {
    WriteFile(Home() + "English.lng", "[Language]\nLanguage=1033\n[168]\n1=OK\n");
    WriteFile(Home() + "简体中文.lng", "[Language]\nLanguage=2052\n[168]\n1=好\n");
    // A Chinese system without a stored choice starts with the Chinese file.
    EXPECT_EQ(InitLanguage(), 2052);
    // Copied because SelectLanguage changes the global, and later checks compare against this
    // path.
    const QString chinese = g_szLangFile;
    EXPECT_TRUE(chinese.endsWith(QStringLiteral("简体中文.lng")));
    platform::CMenu popup = platform::CMenu::CreatePopupMenu(nullptr);
    popup.AppendMenu(platform::mf::Radio, ID_LANG_DEFAULT_ITEM, QStringLiteral("默认"));
    // Item ids run from 33034 in file name order: English.lng gets 33034 and the Chinese file
    // 33035, which is returned because it is the active one.
    EXPECT_EQ(BuildLanguageMenu(popup), 33035u);
    // Separator, "英文" (the English file listed under its Chinese name), "简体中文".
    ASSERT_EQ(popup.GetMenuItemCount(), 4);
    EXPECT_EQ(popup.GetMenuString(33034, platform::mf::ByCommand), QStringLiteral("英文"));

    // The English file: only the stored choice changes until the next start.
    SelectLanguage(&popup, 33034);
    // Storage and running state part here: 1033 is stored, while the active file, the interface
    // language and the check mark stay Chinese.
    EXPECT_EQ(configuredLanguage(), 1033);
    EXPECT_EQ(g_szLangFile, chinese);
    EXPECT_EQ(theApp.m_nLanguage, 0);
    EXPECT_TRUE(popup.GetMenuState(33035, platform::mf::ByCommand) & platform::mf::Checked);
    EXPECT_FALSE(popup.GetMenuState(33034, platform::mf::ByCommand) & platform::mf::Checked);

    // The built-in texts apply at once (same interface language).
    SelectLanguage(&popup, ID_LANG_DEFAULT_ITEM);
    EXPECT_TRUE(g_szLangFile.isEmpty());
    EXPECT_EQ(configuredLanguage(), 0);
    EXPECT_TRUE(popup.GetMenuState(ID_LANG_DEFAULT_ITEM, platform::mf::ByCommand) & platform::mf::Checked);
    // And the Chinese file again.
    SelectLanguage(&popup, 33035);
    EXPECT_EQ(g_szLangFile, chinese);
    EXPECT_EQ(configuredLanguage(), 2052);
    delete popup.GetWidget();
}

TEST_F(ShellTest, OnlyTheFirst49LanguageFilesAreListed) {
    // Three files more than the limit. Their ids, 3000 to 3051, have no known language name, so
    // the menu shows the file name without its extension, as "L00".
    for (int i = 0; i < 52; ++i)
        WriteFile(Home() + QStringLiteral("L%1.lng").arg(i, 2, 10, QLatin1Char('0')),
                  "[Language]\nLanguage=" + std::to_string(3000 + i) + "\n");
    // Sorts ahead of L00, so if a file without a Language key took a place, L00 would no longer
    // have id 33034.
    WriteFile(Home() + "AAA.lng", "[Language]\nDescription=no id\n"); // never listed
    platform::CMenu popup = platform::CMenu::CreatePopupMenu(nullptr);
    popup.AppendMenu(platform::mf::Radio, ID_LANG_DEFAULT_ITEM, QStringLiteral("默认"));
    BuildLanguageMenu(popup);
    // The default item, the separator and 49 files. The last id follows as 33034 + 48 = 33082,
    // which is L48; L49 to L51 are dropped.
    EXPECT_EQ(popup.GetMenuItemCount(), 1 + 1 + 49);
    EXPECT_EQ(popup.GetMenuString(33034, platform::mf::ByCommand), QStringLiteral("L00"));
    EXPECT_EQ(popup.GetMenuString(33082, platform::mf::ByCommand), QStringLiteral("L48"));
    EXPECT_EQ(language::LastItem(), 33082u);
    delete popup.GetWidget();
}

// Chinese system locales map by script: Simplified to 2052, Traditional to 1028.
TEST(SystemLanguage, ChineseByScript) {
    // German gives 0 although a file with Language=1031 can be loaded: the locale mapping covers
    // fewer languages than the files may declare.
    const struct {
        const char* locale;
        int id;
    } cases[] = {{"zh_CN", 2052}, {"zh_SG", 2052}, {"zh_TW", 1028}, {"zh_HK", 1028},
                 {"zh_MO", 1028}, {"en_US", 1033}, {"de_DE", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(language::LanguageIdOfLocale(QLocale(QString::fromLatin1(c.locale))), c.id) << c.locale;
}

#pragma once
// Language files: "*.lng" files in the program folder (GBK initialisation files) that re-text
// dialogs by control id, menus by command id or pop-up position key, and string-table entries.
// The choice is stored in section "Main", key "Language" of the bare "Config.ini" (the per-user
// config folder); the accounts' Config.ini in the program folder is another file.
#include "platform/ui/menu.h"

#include <QLocale>
#include <QString>
#include <QStringList>

class CDialog;

// Full path of the language file in use (empty: the built-in texts), the previous one while a
// menu choice is tried, and the buffer that LoadLangString and GetLanguageDescription return.
extern QString g_szLangFile;
extern QString g_szPrevLangFile;
extern QString g_szLangString;

inline constexpr unsigned ID_LANG_DEFAULT_ITEM = 33033;
inline constexpr unsigned ID_LANG_FIRST_ITEM = 33034;
inline constexpr int kMaxLanguageItems = 49;

// Reads the configured language, picks the first matching file and sets the application's
// interface language. Returns the language identifier found (0 when none).
int InitLanguage();
// Appends one radio item per language file to the language pop-up; returns the marked item id.
unsigned BuildLanguageMenu(platform::CMenu menu);
// A menu choice (item id) or, without a menu, a language identifier to store.
void SelectLanguage(platform::CMenu* pMenu, unsigned nID);
// The Description of an item's file (into g_szLangString).
QString GetLanguageDescription(platform::CMenu menu, unsigned nID);
// A string by id: the file's [String] entry, else the string table; "~" becomes a line break.
// Empty (and *pFound false) when neither has it.
QString LoadLangString(unsigned nID, bool* pFound = nullptr);
// Re-texts a menu from the language file, or restores the resource texts without one.
void TranslateMenu(platform::CMenu menu, unsigned nMenuID);
// Re-texts a dialog and its controls. Returns false when no language file is in use.
bool TranslateDialog(CDialog* pDlg, unsigned nDialogID);
bool SetMenuItemText(platform::CMenu menu, unsigned nItem, const QString& text, bool bByPosition);
void TranslateMenuItems(platform::CMenu menu, const QString& section, const QString& parentKey);
void RestoreMenuTexts(platform::CMenu menu, unsigned nMenuID);

namespace language {
// The identifier of the system's default language (LanguageIdOfLocale of the system locale).
int SystemLanguageId();
// The language identifier of a locale: Chinese by script (Simplified 2052, Traditional 1028),
// English 1033, any other 0.
int LanguageIdOfLocale(const QLocale& locale);
// Overrides SystemLanguageId (tests); a negative value restores the system's.
void SetSystemLanguageIdForTesting(int nLangId);
// Language files of the program folder in file-name order ("*.lng", any case).
QStringList LanguageFiles();
// [Language] Language of a file (0 when missing).
int LanguageIdOf(const QString& path);
// The path of the bare "Config.ini" that holds the language choice.
std::string ChoiceIniPath();
// Id of the item with the radio mark, and the last item id given by BuildLanguageMenu.
unsigned MarkedItem();
unsigned LastItem();
// Forgets the file in use and the menu numbering (tests).
void Reset();
} // namespace language

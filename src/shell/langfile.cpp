/*
 * Chooses a language file and replaces the program's built-in texts with its entries. InitLanguage
 * finds the file for the stored or system language, BuildLanguageMenu lists the files, and
 * SelectLanguage stores a menu choice and applies it at once or leaves it for the next start. The
 * string, menu and dialog functions all look their texts up in g_szLangFile through fileValue, and
 * an empty path or a missing entry falls back to the built-in text. BuildLanguageMenu must run
 * before a menu choice, since it sets the range of valid item ids.
 */
#include "shell/langfile.h"

#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/stringtable.h"
#include "shell/qel_vzivapp.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <optional>

QString g_szLangFile;
QString g_szPrevLangFile;
QString g_szLangString;

namespace {
unsigned g_nLastLangId = ID_LANG_DEFAULT_ITEM; // last item id given
unsigned g_nMarkedLangId = ID_LANG_DEFAULT_ITEM;
// Negative means no override; 0 is a valid override and stands for a language other than Chinese
// or English.
int g_nSystemLangOverride = -1;

// Passed as the default value to tell a missing key from an empty one: an entry that is present
// but empty still counts and blanks the text.
constexpr const char* kAbsent = "\x01";
constexpr std::size_t kValueChars = 1024;

std::string utf8(const QString& s) {
    return s.toStdString();
}

// A value of the language file in use, or nothing when the file, section or key is missing.
std::optional<QString> fileValue(const QString& file, const QString& section, const QString& key) {
    if (file.isEmpty())
        return std::nullopt;
    const std::string v =
        platform::GetPrivateProfileString(utf8(section), utf8(key), kAbsent, utf8(file), kValueChars);
    if (v == kAbsent)
        return std::nullopt;
    return QString::fromStdString(v);
}

// Maps a language identifier to the interface language: 0 for 2052 or no file, 1 for 1033. Any
// other language keeps the current one, so its file only replaces texts on top of it.
int interfaceOf(int nLangId, int nCurrent) {
    if (nLangId == 2052 || nLangId == 0)
        return 0;
    if (nLangId == 1033)
        return 1;
    return nCurrent;
}

void writeChoice(int nValue) {
    platform::WritePrivateProfileString("Main", "Language", std::to_string(nValue),
                                        language::ChoiceIniPath());
}

// The file title behind a menu item text.
QString titleOfItem(const QString& text) {
    // Undoes the renaming in BuildLanguageMenu, because the file path is rebuilt from the menu
    // text. A title renamed there needs its reverse here, or the path would name a file that does
    // not exist.
    if (text == QLatin1String("Chinese"))
        return QStringLiteral("简体中文");
    if (text == QStringLiteral("英文"))
        return QStringLiteral("English");
    return text;
}

// No separator is added, so ProgramDir has to end with one.
QString pathOfTitle(const QString& title) {
    return QString::fromStdString(platform::paths::ProgramDir()) + title + QStringLiteral(".lng");
}

void installStringOverride() {
    // The function reads g_szLangFile at each lookup, so a change of file needs no new
    // installation.
    platform::SetStringOverride([](unsigned nID) -> std::optional<QString> {
        return fileValue(g_szLangFile, QStringLiteral("String"), QString::number(nID));
    });
}
} // namespace

namespace language {

int SystemLanguageId() {
    if (g_nSystemLangOverride >= 0)
        return g_nSystemLangOverride;
    return LanguageIdOfLocale(QLocale::system());
}

int LanguageIdOfLocale(const QLocale& locale) {
    switch (locale.language()) {
    case QLocale::Chinese:
        // By script: Traditional (Taiwan, Hong Kong, Macao) is 1028, Simplified 2052.
        return locale.script() == QLocale::TraditionalHanScript ? 1028 : 2052;
    case QLocale::English:
        return 1033;
    default:
        return 0;
    }
}

void SetSystemLanguageIdForTesting(int nLangId) {
    g_nSystemLangOverride = nLangId;
}

// The order matters: when two files carry the same identifier, InitLanguage takes the first.
QStringList LanguageFiles() {
    QDir dir(QString::fromStdString(platform::paths::ProgramDir()));
    // Picked by their suffix: a name filter would build a pattern matcher at every start.
    const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    QStringList paths;
    for (const QString& n : names)
        if (n.endsWith(QLatin1String(".lng"), Qt::CaseInsensitive))
            paths << dir.filePath(n);
    return paths;
}

int LanguageIdOf(const QString& path) {
    return platform::GetPrivateProfileInt("Language", "Language", 0, utf8(path));
}

std::string ChoiceIniPath() {
    return platform::paths::ResolveIniPath("Config.ini");
}

unsigned MarkedItem() {
    return g_nMarkedLangId;
}
unsigned LastItem() {
    return g_nLastLangId;
}

// The stored choice and the interface language in theApp stay as they are.
void Reset() {
    g_szLangFile.clear();
    g_szPrevLangFile.clear();
    g_nLastLangId = ID_LANG_DEFAULT_ITEM;
    g_nMarkedLangId = ID_LANG_DEFAULT_ITEM;
    installStringOverride();
}

} // namespace language

int InitLanguage() {
    installStringOverride();
    const std::string stored =
        platform::GetPrivateProfileString("Main", "Language", kAbsent, language::ChoiceIniPath());
    // Only a missing entry asks the system. A stored 0 is a choice of the built-in texts and is
    // kept.
    const int configured = stored == kAbsent ? language::SystemLanguageId()
                                             : static_cast<int>(platform::text::LeadingInt(stored));
    int found = 0;
    // A file without an identifier reads as 0, so searching for 0 would pick such a file.
    if (configured != 0) {
        for (const QString& file : language::LanguageFiles()) {
            if (language::LanguageIdOf(file) == configured) {
                g_szLangFile = file;
                found = configured;
                // Without a menu this just stores the identifier, so a language taken from the
                // system becomes the stored choice. When no file matches, nothing is stored and
                // the next start asks the system again.
                SelectLanguage(nullptr, static_cast<unsigned>(configured));
                break;
            }
        }
    }
    const int iface = interfaceOf(found, 0);
    theApp.m_nLanguage = iface;
    // SelectLanguage later compares with this value to decide whether a choice can apply at once.
    theApp.m_nInitLanguage = iface;
    theApp.ApplyLanguage();
    return found;
}

unsigned BuildLanguageMenu(platform::CMenu menu) {
    const int configured = platform::GetPrivateProfileInt("Main", "Language", 0, language::ChoiceIniPath());
    unsigned nextId = ID_LANG_DEFAULT_ITEM;
    unsigned marked = ID_LANG_DEFAULT_ITEM;
    int listed = 0;
    for (const QString& file : language::LanguageFiles()) {
        const int id = language::LanguageIdOf(file);
        if (id == 0)
            continue;
        // Ids run from 33034 to at most 33082; files beyond the limit are not listed.
        if (listed == kMaxLanguageItems)
            break;
        // The separator comes with the first usable file, so a menu without any gets none.
        if (listed == 0)
            menu.AppendMenu(platform::mf::Separator);
        ++listed;
        ++nextId;
        QString title = QFileInfo(file).completeBaseName();
        // With English configured, the Chinese file is listed as "Chinese" unless the system
        // itself is Simplified Chinese; with any other setting the English file is listed as "英文".
        // titleOfItem has to know both names.
        if (configured == 1033) {
            if (title == QStringLiteral("简体中文") && language::SystemLanguageId() != 2052)
                title = QStringLiteral("Chinese");
        } else if (title == QLatin1String("English")) {
            title = QStringLiteral("英文");
        }
        menu.AppendMenu(platform::mf::Radio, nextId, title);
        if (id == configured)
            marked = nextId;
    }
    // SelectLanguage checks ids against this last one, so it must be kept after every rebuild.
    g_nLastLangId = nextId;
    g_nMarkedLangId = marked;
    menu.CheckMenuRadioItem(ID_LANG_DEFAULT_ITEM, nextId, marked, platform::mf::ByCommand);
    return marked;
}

void SelectLanguage(platform::CMenu* pMenu, unsigned nID) {
    if (!pMenu) {
        writeChoice(static_cast<int>(nID));
        return;
    }
    // Both the mark and the file are saved before the choice is tried, so that it can be taken
    // back below.
    const unsigned prevMarked = g_nMarkedLangId;
    g_szPrevLangFile = g_szLangFile;
    int value = 0;
    // The default item, or an id outside the list, means the built-in texts and stores 0.
    if (nID < ID_LANG_FIRST_ITEM || nID > g_nLastLangId) {
        g_szLangFile.clear();
        g_nMarkedLangId = ID_LANG_DEFAULT_ITEM;
    } else {
        g_nMarkedLangId = nID;
        g_szLangFile = pathOfTitle(titleOfItem(pMenu->GetMenuString(nID, platform::mf::ByCommand)));
        value = language::LanguageIdOf(g_szLangFile);
    }
    // A choice applies at once only if it keeps the interface language the program started with.
    // Started with 0, picking an English file gives 1: the old file and mark come back, but 1033
    // is still stored, and the next InitLanguage uses it.
    if (interfaceOf(value, theApp.m_nLanguage) == theApp.m_nInitLanguage) {
        pMenu->CheckMenuRadioItem(ID_LANG_DEFAULT_ITEM, g_nLastLangId, g_nMarkedLangId,
                                  platform::mf::ByCommand);
    } else {
        theApp.m_nLanguage = theApp.m_nInitLanguage;
        g_szLangFile = g_szPrevLangFile;
        g_nMarkedLangId = prevMarked;
    }
    writeChoice(value);
}

QString GetLanguageDescription(platform::CMenu menu, unsigned nID) {
    // Reads the item's own file, not the one in use, so an item can be described without being
    // selected.
    const QString path = pathOfTitle(titleOfItem(menu.GetMenuString(nID, platform::mf::ByCommand)));
    if (auto d = fileValue(path, QStringLiteral("Language"), QStringLiteral("Description")))
        g_szLangString = *d;
    else
        g_szLangString = LoadLangString(ID_LANG_FIRST_ITEM);
    return g_szLangString;
}

QString LoadLangString(unsigned nID, bool* pFound) {
    QString text;
    bool found = false;
    if (auto v = fileValue(g_szLangFile, QStringLiteral("String"), QString::number(nID))) {
        text = *v;
        found = true;
    } else {
        found = platform::LoadResourceString(nID, text);
    }
    if (pFound)
        *pFound = found;
    // The text is cut to 1023 characters. A string that is not found empties the shared buffer, so
    // no earlier text is left in it.
    g_szLangString = found ? text.left(static_cast<int>(kValueChars) - 1).replace('~', '\n') : QString();
    return g_szLangString;
}

bool SetMenuItemText(platform::CMenu menu, unsigned nItem, const QString& text, bool bByPosition) {
    return menu.SetMenuItemText(nItem, text,
                                bByPosition ? platform::mf::ByPosition : platform::mf::ByCommand);
}

void TranslateMenuItems(platform::CMenu menu, const QString& section, const QString& parentKey) {
    const int count = menu.GetMenuItemCount();
    for (int pos = 0; pos < count; ++pos) {
        const unsigned id = menu.GetMenuItemID(pos);
        if (id == 0)
            continue; // separator
        // A pop-up has no command id, so its key is built from the parent's key and its position.
        // Moving a pop-up in the menu therefore changes the key its translation is found under.
        const bool popup = id == platform::kMenuNone;
        const QString key = popup ? platform::MenuItemKey(parentKey, pos) : QString::number(id);
        // Set by position, which works for commands and pop-ups alike; an item without an entry
        // keeps its present text.
        if (auto v = fileValue(g_szLangFile, section, key))
            SetMenuItemText(menu, static_cast<unsigned>(pos), *v, true);
        if (popup)
            TranslateMenuItems(menu.GetSubMenu(pos), section, key);
    }
}

void TranslateMenu(platform::CMenu menu, unsigned nMenuID) {
    if (!menu.IsValid())
        return;
    // The menu may still carry texts of a file used before, so they are put back rather than left.
    if (g_szLangFile.isEmpty()) {
        RestoreMenuTexts(menu, nMenuID);
        return;
    }
    TranslateMenuItems(menu, QString::number(nMenuID), QString());
}

namespace {
// Walks the resource, not the menu, so items appended at run time are not touched. Commands are
// found by id, but pop-ups by position, so they must stand where the resource has them.
void restoreItems(platform::CMenu menu, const std::vector<platform::MenuItemDef>& items) {
    for (std::size_t pos = 0; pos < items.size(); ++pos) {
        const auto& def = items[pos];
        if (def.nFlags & platform::mf::Separator)
            continue;
        const QString text = QString::fromStdString(def.text);
        if (def.nFlags & platform::mf::Popup) {
            SetMenuItemText(menu, static_cast<unsigned>(pos), text, true);
            if (auto sub = menu.GetSubMenu(static_cast<int>(pos)); sub.IsValid())
                restoreItems(sub, def.items);
        } else {
            SetMenuItemText(menu, def.nID, text, false);
        }
    }
}
} // namespace

void RestoreMenuTexts(platform::CMenu menu, unsigned nMenuID) {
    if (const auto* res = platform::FindMenuResource(nMenuID))
        restoreItems(menu, res->items);
}

// Called once the controls exist, as the dialogs do after the base OnInitDialog. The section is
// the template number, for example "133" for the numeric keypad.
bool TranslateDialog(CDialog* pDlg, unsigned nDialogID) {
    if (g_szLangFile.isEmpty() || !pDlg)
        return false;
    const QString section = QString::number(nDialogID);
    if (auto v = fileValue(g_szLangFile, section, QStringLiteral("0")))
        pDlg->SetWindowText(*v);
    for (int id : pDlg->GetControlIds()) {
        // Key "0" holds the window title, so a control with id 0 would wrongly receive it.
        if (id <= 0)
            continue;
        if (auto v = fileValue(g_szLangFile, section, QString::number(static_cast<unsigned>(id))))
            pDlg->SetDlgItemText(id, *v);
    }
    return true;
}

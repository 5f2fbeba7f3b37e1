/*
 * Holds the callbacks through which the setup dialogs reach the shell, and picks message texts by
 * interface language. The shell hands in a function through a setter, it is kept in a file-level
 * variable, and the matching Run or query function forwards to it. Until one is installed the
 * query answers with a fixed fallback, so dialogs work without a shell. Text and Warn build on
 * IsEnglish, which asks for the language anew on each call.
 */
#include "setup/setupui.h"

#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "record/mathoperation.h"

namespace setupui {
namespace {
// These start empty, and calling an empty std::function throws, so each use below tests its
// variable first. There is no lock around them: setters and users belong on one thread. Setting an
// empty function brings the fallback back.
std::function<bool()> g_softKeyboard;
NumPad g_numPad;
Choice g_choice;
Translator g_translator;
std::function<int()> g_sendType;
PileDataChoice g_pileData;
TitledPad g_titledPad;
std::function<std::vector<FreeBox>()> g_freeBoxes;
std::function<CQEL_VZIVDoc*()> g_firstDocument;
} // namespace

void SetTitledPad(TitledPad pad) {
    g_titledPad = std::move(pad);
}
std::optional<QString> RunTitledPad(CDialog* dlg, int ctrlId, const QString& title, bool numeric) {
    if (!g_titledPad)
        return std::nullopt;
    return g_titledPad(dlg, ctrlId, title, numeric);
}

void SetFreeBoxesSource(std::function<std::vector<FreeBox>()> source) {
    g_freeBoxes = std::move(source);
}
std::vector<FreeBox> FreeBoxes() {
    return g_freeBoxes ? g_freeBoxes() : std::vector<FreeBox>{};
}
void SetFirstDocumentSource(std::function<CQEL_VZIVDoc*()> source) {
    g_firstDocument = std::move(source);
}
CQEL_VZIVDoc* FirstDocument() {
    return g_firstDocument ? g_firstDocument() : nullptr;
}

void SetPileDataChoice(PileDataChoice choice) {
    g_pileData = std::move(choice);
}
QString RunPileDataChoice(CDialog* dlg, const QStringList& items) {
    if (g_pileData)
        return g_pileData(dlg, items);
    // Without a chooser the first entry counts as the answer, and an empty list gives an empty
    // text, because front() needs at least one item.
    return items.isEmpty() ? QString() : items.front();
}

bool IsEnglish() {
    return GetInterfaceLanguage() == 1;
}

bool SoftKeyboard() {
    // With touch mode off, CSensorSetDlg::OnTouchFocus returns at once and the controls are edited
    // directly.
    return g_softKeyboard ? g_softKeyboard() : false;
}
void SetSoftKeyboardSource(std::function<bool()> source) {
    g_softKeyboard = std::move(source);
}

void SetNumPad(NumPad pad) {
    g_numPad = std::move(pad);
}
std::optional<QString> RunNumPad(CDialog* dlg, int ctrlId) {
    if (!g_numPad)
        return std::nullopt;
    return g_numPad(dlg, ctrlId);
}

void SetChoice(Choice choice) {
    g_choice = std::move(choice);
}
std::optional<QString> RunChoice(CDialog* dlg, int ctrlId, const QStringList& items, const QString& title) {
    if (!g_choice)
        return std::nullopt;
    return g_choice(dlg, ctrlId, items, title);
}

void SetSendTypeSource(std::function<int()> source) {
    g_sendType = std::move(source);
}
int SendType(int fallback) {
    return g_sendType ? g_sendType() : fallback;
}

void SetTranslator(Translator translator) {
    g_translator = std::move(translator);
}
void TranslateDialog(CDialog* dlg, int resourceId) {
    if (g_translator)
        g_translator(dlg, resourceId);
}

// Returns one of the two pointers without copying, so the result lives only as long as the
// argument; string literals are fine.
const char* Text(const char* chinese, const char* english) {
    return IsEnglish() ? english : chinese;
}

// A null `dlg` gives a box without an owner window. The language is read once, so text and caption
// agree.
int Warn(CDialog* dlg, const char* chinese, const char* english, unsigned style) {
    const bool en = IsEnglish();
    return platform::MessageBox(dlg ? dlg->GetSafeHwnd() : nullptr, QString::fromUtf8(en ? english : chinese),
                                QString::fromUtf8(en ? "Warning" : "警告"), style);
}

} // namespace setupui

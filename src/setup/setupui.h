#pragma once
// What the setup dialogs need of the application's shell: the interface language, the touch mode
// of the main frame, the numeric keypad and the choice popup, the program's message box and the
// re-texting of a dialog from the language file. The shell installs its own services here at
// start; until it does, the language is the record helpers' interface language, touch mode is
// off, the keypad and the popup answer "cancelled", and boxes go through the platform's box.
#include <QString>
#include <QStringList>
#include <functional>
#include <cstdint>
#include <optional>
#include <vector>

class CDialog;
class CQEL_VZIVDoc;

namespace setupui {

bool IsEnglish();

bool SoftKeyboard();
void SetSoftKeyboardSource(std::function<bool()> source);

// The numeric keypad opened beside control `ctrlId` of `dlg` with empty value and title; the
// typed text, or nothing when it was cancelled.
using NumPad = std::function<std::optional<QString>(CDialog* dlg, int ctrlId)>;
void SetNumPad(NumPad pad);
std::optional<QString> RunNumPad(CDialog* dlg, int ctrlId);

// The choice popup at control `ctrlId` with `items` and `title`; the chosen text, or nothing.
using Choice = std::function<std::optional<QString>(CDialog* dlg, int ctrlId, const QStringList& items,
                                                    const QString& title)>;
void SetChoice(Choice choice);
std::optional<QString> RunChoice(CDialog* dlg, int ctrlId, const QStringList& items, const QString& title);

// The channel-data choice (template 197) offering `items`: the chosen text; the first entry
// when it is closed with Escape or when the shell has installed none.
using PileDataChoice = std::function<QString(CDialog* dlg, const QStringList& items)>;
void SetPileDataChoice(PileDataChoice choice);
QString RunPileDataChoice(CDialog* dlg, const QStringList& items);

// The touch keyboard (text) or keypad (numeric) for an edit of `dlg`, with a title and an empty
// value: the typed text, or nothing when it was cancelled or none is installed.
using TitledPad = std::function<std::optional<QString>(CDialog* dlg, int ctrlId, const QString& title, bool numeric)>;
void SetTitledPad(TitledPad pad);
std::optional<QString> RunTitledPad(CDialog* dlg, int ctrlId, const QString& title, bool numeric);

// The data boxes of the node table that no document is bound to (none until the shell installs
// its source), and the first document of the template (nullptr when none).
struct FreeBox {
    uint32_t deviceId = 0;
    int nodeAddr = 0;
};
void SetFreeBoxesSource(std::function<std::vector<FreeBox>()> source);
std::vector<FreeBox> FreeBoxes();
void SetFirstDocumentSource(std::function<CQEL_VZIVDoc*()> source);
CQEL_VZIVDoc* FirstDocument();

// The run control's send type as a dialog opens (`fallback` until the run control installs it).
void SetSendTypeSource(std::function<int()> source);
int SendType(int fallback);

// Re-texts a dialog from the language file under a resource id.
using Translator = std::function<void(CDialog* dlg, int resourceId)>;
void SetTranslator(Translator translator);
void TranslateDialog(CDialog* dlg, int resourceId);

// The program's box with the Chinese text and caption "警告", or in English mode the English
// text and caption "Warning". Returns the answer.
int Warn(CDialog* dlg, const char* chinese, const char* english, unsigned style);
// The message text in the interface language.
const char* Text(const char* chinese, const char* english);

} // namespace setupui

#pragma once
// What the print-settings dialogs need of the rest of the program: the interface language, the
// program's message box and the re-texting of a dialog (the same services as the setup
// dialogs), the desktop's font dialog, the active document, and the main frame's refresh of
// every view after the applied print settings changed. The shell installs the last three at
// start; until then no font is chosen, no document is active and nothing is refreshed.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class CDialog;
class CQEL_VZIVDoc;
class QWidget;

namespace printui {

bool IsEnglish();
// The text of the interface language.
const char* Text(const char* chinese, const char* english);
// A box with the Chinese or English text and the caption "警告" / `englishCaption`.
int Box(CDialog* dlg, const char* chinese, const char* english, unsigned style,
        const char* englishCaption = "Warning");
void TranslateDialog(CDialog* dlg, int resourceId);

// The font dialog (screen fonts, with effects), started from `start` when given. The chosen
// font (face and point size), or nothing when it was cancelled.
using FontChooser = std::function<std::optional<QFont>(QWidget* parent, const std::optional<QFont>& start)>;
void SetFontChooser(FontChooser chooser);
std::optional<QFont> ChooseFont(QWidget* parent, const std::optional<QFont>& start);

// The document of the active child window, or null.
void SetActiveDocumentSource(std::function<CQEL_VZIVDoc*()> source);
CQEL_VZIVDoc* ActiveDocument();

// WM_PRINTSET_APPLY posted to `parent` (the main frame): the views redraw with the applied
// record once the event loop turns.
void SetPrintSetApply(std::function<void(QWidget* parent)> post);
void PostPrintSetApply(QWidget* parent);

// The program's colour button on a page: made by the shell's factory (reporting a choice of the
// user through `onPicked`); without it a plain button that only keeps its colour.
struct ColorButtonHooks {
    std::function<QWidget*(QWidget* parent, std::function<void()> onPicked)> create;
    std::function<QColor(QWidget* button)> get;
    std::function<void(QWidget* button, const QColor& color)> set;
};
void SetColorButtonHooks(ColorButtonHooks hooks);
QWidget* CreateColorButton(QWidget* parent, std::function<void()> onPicked);
QColor GetButtonColor(QWidget* button);
void SetButtonColor(QWidget* button, const QColor& color);

} // namespace printui

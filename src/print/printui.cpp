/*
 * Connects the print-settings dialogs to services that are installed at run time, so they need not
 * know who provides them. Setters store callbacks in file-level state, and the matching calls
 * forward to them or fall back to a harmless default. Language, message box and dialog translation
 * go straight to the setup and platform code.
 */
#include "print/printui.h"

#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "setup/setupui.h"

#include <QFontDialog>
#include <QPushButton>
#include <QVariant>

namespace printui {
namespace {
FontChooser g_fontChooser;
std::function<CQEL_VZIVDoc*()> g_activeDocument;
std::function<void(QWidget*)> g_apply;
} // namespace

bool IsEnglish() {
    return setupui::IsEnglish();
}

const char* Text(const char* chinese, const char* english) {
    return IsEnglish() ? english : chinese;
}

// Only the English caption can be chosen by the caller; the Chinese one is fixed. Without a dialog
// the box has no owner window.
int Box(CDialog* dlg, const char* chinese, const char* english, unsigned style, const char* englishCaption) {
    const bool en = IsEnglish();
    return platform::MessageBox(dlg ? dlg->GetSafeHwnd() : nullptr, QString::fromUtf8(en ? english : chinese),
                                QString::fromUtf8(en ? englishCaption : "警告"), style);
}

void TranslateDialog(CDialog* dlg, int resourceId) {
    setupui::TranslateDialog(dlg, resourceId);
}

void SetFontChooser(FontChooser chooser) {
    g_fontChooser = std::move(chooser);
}

// An installed chooser takes precedence even in scripted runs, which otherwise get no font and
// open no dialog.
std::optional<QFont> ChooseFont(QWidget* parent, const std::optional<QFont>& start) {
    if (g_fontChooser)
        return g_fontChooser(parent, start);
    if (platform::ScriptedAnswers::Enabled())
        return std::nullopt; // tests answer through the chooser
    bool ok = false;
    const QFont font = start ? QFontDialog::getFont(&ok, *start, parent) : QFontDialog::getFont(&ok, parent);
    // On cancel getFont still returns a font, so only ok tells whether the user chose one.
    if (!ok)
        return std::nullopt;
    return font;
}

void SetActiveDocumentSource(std::function<CQEL_VZIVDoc*()> source) {
    g_activeDocument = std::move(source);
}

CQEL_VZIVDoc* ActiveDocument() {
    // The source is asked each time, so no document pointer is kept here.
    return g_activeDocument ? g_activeDocument() : nullptr;
}

void SetPrintSetApply(std::function<void(QWidget*)> post) {
    g_apply = std::move(post);
}

void PostPrintSetApply(QWidget* parent) {
    if (g_apply)
        g_apply(parent);
}

namespace {
ColorButtonHooks& ColorHooks() {
    // A function-local static is built on first use, so hooks can be set even during static
    // initialisation.
    static ColorButtonHooks hooks;
    return hooks;
}
} // namespace

void SetColorButtonHooks(ColorButtonHooks hooks) {
    // Replaces all three hooks at once; each one left empty falls back on its own.
    ColorHooks() = std::move(hooks);
}

QWidget* CreateColorButton(QWidget* parent, std::function<void()> onPicked) {
    if (ColorHooks().create)
        return ColorHooks().create(parent, std::move(onPicked));
    // The plain button drops onPicked, so it reports no choice.
    return new QPushButton(parent);
}

QColor GetButtonColor(QWidget* button) {
    if (ColorHooks().get)
        return ColorHooks().get(button);
    // A null button, or one whose colour was not set, gives an invalid QColor.
    return button ? button->property("qel_color").value<QColor>() : QColor();
}

void SetButtonColor(QWidget* button, const QColor& color) {
    if (ColorHooks().set) {
        ColorHooks().set(button, color);
        return;
    }
    if (!button)
        return;
    // The property is what GetButtonColor reads back; the palette only affects the look.
    button->setProperty("qel_color", color);
    QPalette pal = button->palette();
    pal.setColor(QPalette::Button, color);
    button->setPalette(pal);
}

} // namespace printui

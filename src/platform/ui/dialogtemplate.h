#pragma once
// Dialog templates: a dialog's caption, size in dialog units, font and controls, kept as C++
// tables in resources/ and looked up by the dialog's numeric id when its window is built.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace platform {

enum class CtlKind {
    Static,        // label
    Edit,          // one-line edit (multi-line with ctl::Multiline)
    Button,        // push button
    DefButton,     // default push button (Enter presses it)
    CheckBox,      // auto check box (push-like with ctl::PushLike)
    Radio,         // auto radio button; a group starts at a control with ctl::Group
    GroupBox,      // frame with a title
    ComboDropList, // drop-down list: choose only
    ComboDropDown, // drop-down with an edit part
    ListBox,
    Tab,      // tab control: the tabs only, pages are separate child dialogs
    Picture,  // picture or frame (also the host frame of child pages)
    Progress, // progress bar
    ScrollBar,
    Custom, // a control class of the program, made by CDialog::CreateCustomControl
};

// Control style flags.
namespace ctl {
inline constexpr unsigned ReadOnly = 1u << 0;
inline constexpr unsigned Number = 1u << 1; // edit takes digits only when typed
inline constexpr unsigned Password = 1u << 2;
inline constexpr unsigned Multiline = 1u << 3;
inline constexpr unsigned AutoHScroll = 1u << 4;
inline constexpr unsigned Disabled = 1u << 5;
inline constexpr unsigned Hidden = 1u << 6;
inline constexpr unsigned TabStop = 1u << 7;
inline constexpr unsigned Group = 1u << 8;
inline constexpr unsigned Right = 1u << 9;   // right-aligned text
inline constexpr unsigned Center = 1u << 10; // centred text
inline constexpr unsigned PushLike = 1u << 11;
inline constexpr unsigned Sort = 1u << 12;       // combo/list keep their entries sorted
inline constexpr unsigned Vertical = 1u << 13;   // scroll bar / progress bar orientation
inline constexpr unsigned WantReturn = 1u << 14; // multi-line edit takes Enter
inline constexpr unsigned Border = 1u << 15;
inline constexpr unsigned Sunken = 1u << 16;
} // namespace ctl

// Dialog style flags.
namespace dlg {
inline constexpr unsigned Popup = 0;         // a window of its own (modal or modeless)
inline constexpr unsigned Child = 1u << 0;   // a page inside another window
inline constexpr unsigned Visible = 1u << 1; // shown as soon as Create has built it
inline constexpr unsigned NoCaption = 1u << 2;
} // namespace dlg

struct DlgItemTemplate {
    DlgItemTemplate() = default;
    // {kind, id, text, x, y, cx, cy[, style[, className]]}
    DlgItemTemplate(CtlKind k, int i, std::string t, int x_, int y_, int cx_, int cy_, unsigned s = 0,
                    std::string cls = {})
        : kind(k), id(i), text(std::move(t)), x(x_), y(y_), cx(cx_), cy(cy_), style(s),
          className(std::move(cls)) {}

    CtlKind kind = CtlKind::Static;
    int id = -1;                      // numeric control id (-1: a label nobody addresses)
    std::string text;                 // UTF-8
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    unsigned style = 0;               // ctl:: flags
    std::string className;            // Custom controls: the class that CreateCustomControl makes
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    unsigned style = dlg::Popup;
    std::string fontFace = "宋体";
    int fontPoint = 9;
    std::vector<DlgItemTemplate> items;

    const DlgItemTemplate* Item(int ctlId) const;
};

// Registry of the program's dialog templates. The resource library adds its tables as a source
// (resources::RegisterAll), which runs on the first lookup: a program that shows no dialog never
// builds them. Parts and tests may register templates of their own.
class DialogTemplates {
public:
    // A function that registers templates (with Register).
    using Source = void (*)();

    // Adds or replaces the template with the same id.
    static void Register(DialogTemplate tpl);
    // Adds a source of templates, run once, before the next lookup (Find or Ids). Its templates
    // take only the ids that nobody registered directly, before or after it.
    static void AddSource(Source source);
    // The template, or nullptr when no template has that id.
    static const DialogTemplate* Find(int id);
    static std::vector<int> Ids();
};

} // namespace platform

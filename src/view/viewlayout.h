#pragma once
// Scroll and size codes of the view's layout handlers, and the installation of the view's
// document and template hooks.

class CQEL_VZIVDoc;
class CQEL_VZIVView;
class QWidget;

namespace view {

// Scroll codes of OnHScroll / OnVScroll (left/up and right/down share their values).
enum ScrollCode {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
// Size types of OnSize.
enum SizeType {
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
    SIZE_MAXSHOW = 3,
    SIZE_MAXHIDE = 4
};

// The first view showing the document, or null.
CQEL_VZIVView* FirstViewOf(CQEL_VZIVDoc& doc);
// Installs the view's layout and setup-refresh hooks into the document template and the
// document (part of InstallIntoProgram).
void InstallLayoutHooks();
// Installs the marks of the first curve (undo history) and the curves' style refresh into the
// document's curve hooks (part of InstallLayoutHooks).
void InstallCurveMarkHooks();

} // namespace view

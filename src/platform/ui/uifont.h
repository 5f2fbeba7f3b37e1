#pragma once
// The face of the program's texts. They are Chinese, and the dialog templates and the message
// box name the Chinese system faces ("宋体", "MS Shell Dlg" ...): these stand for the CJK face
// installed here, and the application's font is that face too, so the main window and the
// dialogs show their texts alike.
#include <QString>

class QFont;
class QPainter;
class QRect;

namespace platform {

// Sets on the painter the font, or the same font at the largest smaller pixel size, in which the
// text fits the width of `room` as the painter sets it with `flags` (measured on the painter's
// own device, a printer's metrics differing from the screen's).
void SetFontToFit(QPainter& painter, QFont font, const QRect& room, int flags, const QString& text);

// The installed CJK face; the application's font family when none of the known ones is there.
QString ChineseUiFace();

// Makes the CJK face, fully hinted, the application's font (menus, bars, views). Call once the
// application object exists.
void InstallUiFont();

} // namespace platform

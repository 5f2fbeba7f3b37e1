#pragma once
// Message boxes for code below the widgets (record, files, catalogue, the test thread). The UI
// layer installs the real box at start-up; without one (tests of the core, the command-line report
// mode) the text goes to the log and the box answers as if its default button were pressed.
#include <functional>
#include <string>

// Style bits and answers keep the values of the desktop's message box API; like that API they
// are global names, and the platform namespace sees them too.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
// The program's box shows a default button, the one MB_DEFBUTTON2 or MB_DEFBUTTON3 names or else
// the first, and Enter presses it. Without this flag no button is the default one and Enter ends
// the box with IDOK, whatever its buttons.
inline constexpr unsigned MB_ENTERDEFAULT = 0x10000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace platform {
using ::MB_OK, ::MB_OKCANCEL, ::MB_ABORTRETRYIGNORE, ::MB_YESNOCANCEL, ::MB_YESNO, ::MB_RETRYCANCEL;
using ::MB_ICONHAND, ::MB_ICONSTOP, ::MB_ICONERROR, ::MB_ICONQUESTION, ::MB_ICONEXCLAMATION, ::MB_ICONWARNING;
using ::MB_ICONINFORMATION, ::MB_ICONASTERISK, ::MB_DEFBUTTON2, ::MB_DEFBUTTON3, ::MB_ENTERDEFAULT;
using ::IDOK, ::IDCANCEL, ::IDABORT, ::IDRETRY, ::IDIGNORE, ::IDYES, ::IDNO;

using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, unsigned style)>;

// Installs the box used by ShowMessageBox (nullptr restores the logging default).
void SetMessageBoxHandler(MessageBoxHandler handler);
// Shows a box with UTF-8 texts and returns the answer; callable from any thread.
int ShowMessageBox(const std::string& text, const std::string& caption = {}, unsigned style = MB_OK);
// The answer a box of `style` gives when nobody is asked: its default button.
int DefaultAnswer(unsigned style);

} // namespace platform

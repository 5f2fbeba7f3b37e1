#pragma once
// Message boxes for code below the widgets (record, files, catalogue, the test thread). The UI
// layer installs the real box at start-up; without one (tests of the core, the command-line report
// mode) the text goes to the log and the box answers as if its default button were pressed.
#include <functional>
#include <string>

namespace platform {

// Style bits and answers keep the values of the desktop's message box API.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
};
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, unsigned style)>;

// Installs the box used by ShowMessageBox (nullptr restores the logging default).
void SetMessageBoxHandler(MessageBoxHandler handler);
// Shows a box with UTF-8 texts and returns the answer; callable from any thread.
int ShowMessageBox(const std::string& text, const std::string& caption = {}, unsigned style = MB_OK);
// The answer a box of `style` gives when nobody is asked: its default button.
int DefaultAnswer(unsigned style);

} // namespace platform

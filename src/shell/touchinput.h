#pragma once
// Touch mode: when the main frame's touch mode is on, a dialog does not let the user type into its
// fields. An edit that gets the focus opens a keypad beside it, a drop-down list opens the choice
// popup; the result is written into the control as if it had been typed or chosen.
//
//     bool CMyDlg::OnCommand(int id, int code) {
//         if (touch::IsTouchFocus(code)) {
//             if (auto v = touch::RunNumPad(this, id, QString()))
//                 SetDlgItemText(id, *v);
//         }
//         return CDialog::OnCommand(id, code);
//     }
#include <QString>
#include <functional>
#include <QRect>
#include <optional>

class CDialog;

namespace touch {

// Touch mode of the main frame (CMainFrame::m_bSoftKeyboard).
bool IsSoftKeyboardOn();
// Replaces where the touch mode is read from (tests); an empty function restores the main frame.
void SetSoftKeyboardSource(std::function<bool()> source);

// True for a focus notification of an edit or combo box while touch mode is on.
bool IsTouchFocus(int code);

// Steps 2-4 of the touch pattern for an edit: the focus goes to the dialog, the numeric keypad
// (or the text keyboard) opens beside the control with `title` and an empty value; the result,
// or nothing when the keypad was cancelled.
std::optional<QString> RunNumPad(CDialog* pDlg, int nCtrlId, const QString& title);
// The same, the keypad placed beside the screen rectangle `rcBeside` (above or below it) instead
// of beside the control.
std::optional<QString> RunNumPad(CDialog* pDlg, int nCtrlId, const QString& title, const QRect& rcBeside);
std::optional<QString> RunTextPad(CDialog* pDlg, int nCtrlId, const QString& title);
// For a drop-down list: the choice popup with up to sixteen entries of the list; selects the
// entry whose text was chosen. True when one was chosen.
bool RunChoice(CDialog* pDlg, int nCtrlId, const QString& title);

// Gives the grids the touch mode, the keypads and the program's message box.
void InstallGridHooks();
// Gives the setup dialogs (loading scheme, conversion) the touch mode, the keypad, the choice
// popup and the language file.
void InstallSetupHooks();

} // namespace touch

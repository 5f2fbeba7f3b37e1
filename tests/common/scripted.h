#pragma once
// Scripted answers for message boxes and modal dialogs in tests.
//
//   ScriptedUi ui;                  // checks at the end of the scope that every answer was used
//   ui.Box(IDYES);                  // the next message box answers Yes
//   ui.Dialog([](CDialog& dlg) {    // the next modal dialog: drive it, then press OK
//       dlg.SetDlgItemText(1003, "12");
//       dlg.GetDlgItem(IDOK)->Click();
//   });
//   ... code under test ...
//   EXPECT_EQ(ui.Texts(), QStringList{"..."});   // texts of the boxes shown, in order
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"

#include <gtest/gtest.h>

class ScriptedUi {
public:
    ScriptedUi() { platform::ScriptedAnswers::Reset(); }
    ~ScriptedUi() { EXPECT_EQ(platform::ScriptedAnswers::Pending(), 0u) << "scripted answers left unused"; }
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    void Box(int answer) { platform::ScriptedAnswers::Push(answer); }
    void Dialog(int button) { platform::ScriptedAnswers::Push(button); }
    void Dialog(platform::ScriptedAnswers::DialogAction action) {
        platform::ScriptedAnswers::Push(std::move(action));
    }

    // The next file dialog chooses `path` (an empty path cancels it).
    void Path(const QString& path) { platform::ScriptedAnswers::PushPath(path); }
    void Path(const std::string& path) { Path(QString::fromStdString(path)); }

    std::vector<platform::ScriptedAnswers::Shown> Shown() const { return platform::ScriptedAnswers::Log(); }
    // Texts of the message boxes shown so far, in order.
    QStringList Texts() const {
        QStringList texts;
        for (const auto& s : platform::ScriptedAnswers::Log())
            if (!s.isDialog)
                texts << s.text;
        return texts;
    }
};

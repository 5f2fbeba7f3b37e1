#include "grid/gridctrl.h"
#include "scripted.h"
#include "shell/inputnumdlg.h"
#include "shell/touchinput.h"

#include <QApplication>
#include <gtest/gtest.h>

// With the shell's hooks installed, a grid cell edited in touch mode takes its value from the
// real numeric keypad: the keys pressed there end up in the cell.
TEST(GridTouchHooks, NumericKeypadFillsTheCell) {
    touch::SetSoftKeyboardSource([] { return true; });
    touch::InstallGridHooks();
    CGridCtrl grid(10, 5, 1, 1);
    grid.resize(400, 300);
    grid.show();
    grid.SetItemText(3, 2, "old");

    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) {
        for (int key : {1007, 1002}) // "1", "5"
            dlg.GetDlgItem(key)->Click();
        dlg.GetDlgItem(1213)->Click(); // OK
    });
    grid.OnEditCell(3, 2, CGridCtrl::KeyLButton);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetItemText(3, 2), "15");

    CGridCtrl::SetShellHooks({});
    touch::SetSoftKeyboardSource({});
}

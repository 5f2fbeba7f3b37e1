#include "document/qel_vzivdoc.h"
#include "scripted.h"
#include "setup/datasetdlg.h"
#include "setup/setupui.h"
#include "shell/touchinput.h"

#include <gtest/gtest.h>

// In touch mode the loading-scheme dialog takes a field's value from the shell's numeric keypad:
// focusing the level count opens the keypad, the keys pressed there become the field's text and
// the levels follow as for a typed entry.
TEST(SetupTouchHooks, LoadingSchemeFieldFromTheNumericKeypad) {
    touch::SetSoftKeyboardSource([] { return true; });
    touch::InstallSetupHooks();
    CQEL_VZIVDoc doc;
    CDataSetDlg& s = doc.m_DataSetDlg;
    s.m_pDoc = &doc;
    ASSERT_TRUE(s.Create(static_cast<QWidget*>(nullptr)));

    ScriptedUi ui;
    ui.Dialog([](CDialog& pad) {
        for (int key : {1008, 1004}) // "2", "0"
            pad.GetDlgItem(key)->Click();
        pad.GetDlgItem(1213)->Click(); // OK
    });
    s.SendNotify(1605, EN_SETFOCUS);
    EXPECT_EQ(s.GetDlgItemText(1605).toStdString(), "20");
    EXPECT_EQ(s.m_nLoadGread, 20);
    s.DestroyWindow();

    setupui::SetSoftKeyboardSource({});
    setupui::SetNumPad({});
    setupui::SetChoice({});
    setupui::SetTranslator({});
    touch::SetSoftKeyboardSource({});
}

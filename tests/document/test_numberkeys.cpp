// The keystroke filter shared by the loading-scheme and the displacement-sensor dialogs: the
// scheme counts decimals after the first ".", the sensors after the last.
#include "document/qel_vzivdoc.h"
#include "scripted.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* text; // the field's text, caret at its end unless `selectAll`
    bool selectAll;
    int message, key;
    bool eatenByScheme, eatenBySensors;
};

const KeyCase kCases[] = {
    {"", false, WM_CHAR, 'a', true, true},
    {"12", false, WM_CHAR, '.', false, false},
    {"12", false, WM_CHAR, VK_BACK, false, false},
    {"12345", false, WM_CHAR, '6', false, false},
    {"123456", false, WM_CHAR, '7', true, true},
    {"123456", true, WM_CHAR, '7', false, false},
    {"1.23456", false, WM_CHAR, '7', false, false},
    {"1.234567", false, WM_CHAR, '8', true, true},
    {"1.234567.5", false, WM_CHAR, '8', true, false}, // six after the first point, one after the last
    {"1", false, WM_KEYDOWN, VK_ESCAPE, true, true},
    {"1", false, WM_KEYDOWN, VK_RETURN, true, true}, // moves on as Tab; the dialog stays open
};

void RunCases(CDialog& dlg, int field, bool sensors) {
    for (const KeyCase& c : kCases) {
        SCOPED_TRACE(std::string(c.text) + " key " + std::to_string(c.key));
        dlg.GetDlgItem(field)->SetFocus();
        dlg.SetDlgItemText(field, QString::fromLatin1(c.text));
        const int length = int(qstrlen(c.text));
        dlg.GetDlgItem(field)->SetSel(c.selectAll ? 0 : length, length);
        MSG msg{c.message, c.key, field};
        EXPECT_EQ(dlg.RouteKey(msg), sensors ? c.eatenBySensors : c.eatenByScheme);
        EXPECT_TRUE(dlg.IsWindow());
    }
    dlg.GetDlgItem(IDCANCEL)->Click();
}

} // namespace

TEST(NumberKeys, SchemeAndSensorDialogsFilterTheirFields) {
    QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
    CQEL_VZIVDoc doc;
    doc.BuildStandardCatalogue();
    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) { RunCases(dlg, 1599, false); }); // a field without a text handler
    doc.m_DataSetDlg.DoModal();
    ui.Dialog([](CDialog& dlg) { RunCases(dlg, 1338, true); }); // maximum loading displacement
    doc.m_SensorSetDlg.DoModal();
}

// The test-information dialog (132 / 142), its supplement (204) and the command that shows it.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/oledate.h"
#include "platform/core/text.h"
#include "platform/ui/dialogtemplate.h"
#include "scripted.h"
#include "setup/setupui.h"

#include <QDir>
#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

// Starts a test without saved settings, so that the dialogs show a new document's defaults, and
// can save pictures of them on request.
class InitSetDlgTest : public testing::Test {
protected:
    // Documents save their settings when destroyed and read them when constructed, so a file left
    // by an earlier test would change the defaults checked here, such as type 0 in the list.
    void SetUp() override { QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath())); }
    // Saves a picture if QEL_GRAB_DIR is set and the dialog has a window; otherwise it does
    // nothing, so ordinary runs leave no files behind.
    static void Grab(CDialog& dlg, const char* name) {
        const QString dir = qEnvironmentVariable("QEL_GRAB_DIR");
        if (!dir.isEmpty() && dlg.GetSafeHwnd())
            dlg.GetSafeHwnd()->grab().save(dir + "/" + name);
    }
};

} // namespace

TEST_F(InitSetDlgTest, TemplatesCarryTheirIdsCaptionsAndSizes) {
    struct Case {
        int id;
        const char* caption;
        int cx, cy;
    };
    for (const Case& c :
         {Case{132, "初始设置", 237, 261}, Case{142, "", 310, 290}, Case{204, "", 214, 139}}) {
        const platform::DialogTemplate* t = platform::DialogTemplates::Find(c.id);
        // Stops the test if a template is missing, which also protects the later loops, where the
        // result of Find is used without a check.
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->caption, c.caption);
        EXPECT_EQ(t->cx, c.cx);
        EXPECT_EQ(t->cy, c.cy);
    }
    // CInitSetDlg runs on both templates, as a dialog on 132 and as a wizard page on 142, so a
    // control it uses must exist in both under the same id.
    for (int id : {1375, 1005, 1007, 1000, 1001, 1006, 1018, 1215, 1012, 1244, 1013, 1014, 1015,
                   1016, 1017, 1358, 1356, 1607, 1609, 1010, 1163, 1238, 1326, 1205, 1206})
        for (int dlg : {132, 142})
            EXPECT_NE(platform::DialogTemplates::Find(dlg)->Item(id), nullptr) << dlg << " " << id;
    for (int id : {1021, 1020, 1019, 1022, 1023, 1024, 1175, 1268, 1269, 1346, 1176, 1177, IDOK, IDCANCEL})
        EXPECT_NE(platform::DialogTemplates::Find(204)->Item(id), nullptr) << id;
}

TEST_F(InitSetDlgTest, NumberFieldsAreRepairedAndLongTextsRefused) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.SetDoc(&doc);
    // Exactly 20 characters, the longest test number accepted, so that one more goes over the
    // limit.
    doc.m_InitSetDlg.m_strPileNo = "12345678901234567890";
    ScriptedUi ui;
    // The script is queued here and runs when DoModal shows the dialog, so the document has to be
    // prepared before that call and the checks inside run during it.
    ui.Dialog([&](CDialog& dlg) {
        Grab(dlg, "dialog132.png");
        EXPECT_EQ(dlg.GetWindowText(), "初始设置");
        EXPECT_EQ(dlg.GetDlgItem(1005)->GetCount(), 11);
        EXPECT_EQ(dlg.GetDlgItem(1005)->GetCurSel(), 0);
        EXPECT_EQ(dlg.GetDlgItem(1163)->IsWindowVisible(), false);
        EXPECT_EQ(dlg.GetDlgItem(1609)->IsWindowVisible(), false);
        EXPECT_FALSE(dlg.GetDlgItem(1356)->IsWindowEnabled());
        dlg.SetDlgItemText(1018, "");
        dlg.SetDlgItemText(1215, "");
        dlg.SetDlgItemText(1013, "-1");
        auto& info = static_cast<CInitSetDlg&>(dlg);
        // Called directly to see the repairs while the dialog is open. An empty capacity becomes
        // 1200, an empty length 20.00 and a value of -1 in 1013 becomes 1.
        info.CheckNumberFields();
        EXPECT_EQ(dlg.GetDlgItemText(1018), "1200");
        EXPECT_EQ(dlg.GetDlgItemText(1215), "20.00");
        EXPECT_EQ(dlg.GetDlgItemText(1013), "1");
        dlg.SetDlgItemText(1215, "1a");
        info.CheckNumberFields();
        // A text that is not a number is treated differently from an empty one: "1a" becomes 0,
        // not the default 20.00.
        EXPECT_EQ(dlg.GetDlgItemText(1215), "0");
        // A 21st character of the test number.
        dlg.SetDlgItemText(1001, "12345678901234567890X");
        // The 21st character is refused and the first twenty stay; the refusal shows the message
        // box checked after the dialog.
        EXPECT_EQ(dlg.GetDlgItemText(1001), "12345678901234567890");
        dlg.GetDlgItem(IDOK)->Click();
    });
    // The answer to that message box, queued before DoModal because the box appears while the
    // dialog is still running.
    ui.Box(IDOK);
    EXPECT_EQ(doc.m_InitSetDlg.DoModal(), IDOK);
    // Exactly one message: the number fields were repaired without telling the user.
    EXPECT_EQ(ui.Texts(), QStringList{"输入的字符个数太长，最大可以输入长度为：20！"});
    EXPECT_EQ(doc.m_InitSetDlg.m_fCarryCapacity, 1200.0f);
    EXPECT_EQ(doc.m_InitSetDlg.m_strPileNo, "12345678901234567890");
}

TEST_F(InitSetDlgTest, SupplementAndWizardPageShowTheirValues) {
    CQEL_VZIVDoc doc;
    ScriptedUi ui;
    ui.Dialog([&](CDialog& dlg) {
        Grab(dlg, "dialog204.png");
        EXPECT_EQ(dlg.GetDlgItemText(1019), "2500");
        // The added weight may be negative, unlike the -1 that is repaired in the main dialog.
        dlg.SetDlgItemText(1023, "-3.5");
        dlg.GetDlgItem(IDOK)->Click();
    });
    EXPECT_EQ(doc.m_InitSetDlg.m_InitSetAdd.DoModal(), IDOK);
    EXPECT_EQ(doc.m_InitSetDlg.m_InitSetAdd.m_fAddWeight, -3.5f);

    // A page with its own values, constructed from the document's dialog. The test number is set
    // on the page, and the document pointer is passed separately by SetDoc.
    CInitSetDlg page(CInitSetDlg::WizardForm{}, doc.m_InitSetDlg);
    page.SetDoc(&doc);
    page.m_strPileNo = "102";
    QWidget host;
    host.resize(620, 600);
    ASSERT_TRUE(page.Create(&host));
    page.ShowWindow(true);
    // The wizard has its own buttons, so the page hides the OK button of the template.
    EXPECT_FALSE(page.GetDlgItem(IDOK)->IsWindowVisible());
    EXPECT_EQ(page.GetDlgItemText(1001), "102");
    Grab(page, "page142.png");
    // The host is declared after the page and so is destroyed first. Taking the window down here
    // avoids the page being left with a window that its parent has already deleted.
    page.DestroyWindow();
}

// Follows a change of test type through everything it touches: the dialog's fields, the test data,
// channel codes and directions, log and undo list.
TEST_F(InitSetDlgTest, InitialSettingToUpliftResetsTheChannels) {
    CQEL_VZIVDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(std::string(QEL_FIXTURES_DIR) + "/vz5a/save_429.qel"));
    doc.m_bTestStarted = 1;
    // Emptied so that the entries counted below come from this command and not from the opened
    // file.
    doc.m_TestData.m_vLog.clear();
    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1005)->SetCurSel(1);
        // In Win32, selecting an entry from code sends no CBN_SELCHANGE, so the notification a
        // user's choice would cause is sent by hand.
        dlg.SendNotify(1005, CBN_SELCHANGE);
        dlg.GetDlgItem(IDOK)->Click();
    });
    // The command opens the dialog and afterwards compares and applies its result, which a bare
    // DoModal would not do.
    doc.OnCmdMsg(32815, nullptr);
    EXPECT_EQ(doc.m_InitSetDlg.m_nExpType, 1);
    EXPECT_EQ(doc.m_InitSetDlg.m_strComboExpType, "单桩竖向抗拔");
    EXPECT_EQ(doc.m_TestData.m_strExpType, "单桩竖向抗拔");
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(doc.m_TestData.m_cChannelCode[i], '3') << i;
        EXPECT_EQ(doc.m_SensorSetDlg.m_byDirection[i], 0) << i;
    }
    // Name and index: two entries with one label. The plate area the dialog sets by itself for
    // a kN test is no change of the user's and is not logged.
    ASSERT_EQ(doc.m_TestData.m_vLog.size(), 2u);
    // Log texts are stored in GBK, while the literals here are UTF-8, so they are converted before
    // comparing.
    EXPECT_EQ(platform::text::GbkToUtf8(doc.m_TestData.m_vLog[0].m_szText), "实验类型");
    EXPECT_EQ(platform::text::GbkToUtf8(doc.m_TestData.m_vLog[1].m_szText), "实验类型");
    // The second entry records the index: 1 is the uplift type.
    EXPECT_EQ(doc.m_TestData.m_vLog[1].m_fNew, 1.0f);
    // Two log entries but a single undo step, so one undo takes back the name, the index and the
    // channels together.
    EXPECT_EQ(doc.m_Undo.m_Order, std::vector<int>{UNDO_PROJECT});

    // Confirmed unchanged: no undo entry, no log entry.
    ui.Dialog(IDOK);
    doc.OnCmdMsg(32815, nullptr);
    EXPECT_EQ(doc.m_TestData.m_vLog.size(), 2u);
    EXPECT_EQ(doc.m_Undo.m_Order, std::vector<int>{UNDO_PROJECT});
    // Undoing the change of type gives the channels their settlement groups back.
    doc.OnEditUndo();
    EXPECT_EQ(doc.m_InitSetDlg.m_nExpType, 0);
    // Codes and directions lie outside the dialog's own values, so undo has to bring them back
    // too: '3' and 0 return to '2' and 1.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(doc.m_TestData.m_cChannelCode[i], '2') << i;
        EXPECT_EQ(doc.m_SensorSetDlg.m_byDirection[i], 1) << i;
    }
}

// The picker shows the date; confirming the dialog keeps the test's time of day, with the date
// as shown or as typed. A test without a date gets the present date and time.
TEST_F(InitSetDlgTest, ConfirmedDialogKeepsTheTimeOfDayOfTheTestDate) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.SetDoc(&doc);
    // An OLE date counts days, with the time of day as the fraction: 14:30:15 is 52215 of 86400
    // seconds, about 0.604. Picking another date must change the whole days and keep that
    // fraction.
    const double afternoon = platform::OleDateTime::Parse("2024-05-01 14:30:15").m_dt;
    struct Case {
        double time;
        const char* typed; // nullptr: the date as shown
        const char* expected;
    } cases[] = {
        {afternoon, nullptr, "2024-05-01 14:30:15"},
        {afternoon, "2024-05-03", "2024-05-03 14:30:15"},
    };
    for (const Case& c : cases) {
        // Set again for each case, because the dialog writes its result back into the same field.
        doc.m_InitSetDlg.m_Time = c.time;
        ScriptedUi ui;
        ui.Dialog([&](CDialog& dlg) {
            EXPECT_EQ(dlg.GetDlgItemText(1006), "2024-05-01");
            if (c.typed)
                dlg.SetDlgItemText(1006, c.typed);
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_EQ(doc.m_InitSetDlg.DoModal(), IDOK);
        EXPECT_EQ(platform::OleDateTime(doc.m_InitSetDlg.m_Time).Format("%Y-%m-%d %H:%M:%S"), c.expected);
    }
    // 0 stands for a test without a date.
    doc.m_InitSetDlg.m_Time = 0;
    ScriptedUi ui;
    ui.Dialog(IDOK);
    ASSERT_EQ(doc.m_InitSetDlg.DoModal(), IDOK);
    const double now = platform::OleDateTime::GetCurrentTime().m_dt;
    // The unit is days, so 2.0 / 86400 allows two seconds between confirming the dialog and
    // reading the clock.
    EXPECT_NEAR(doc.m_InitSetDlg.m_Time, now, 2.0 / 86400) << "today at the present time";
}

TEST_F(InitSetDlgTest, DeviceListsDecimalsAndKeys) {
    CQEL_VZIVDoc doc;
    doc.BuildStandardCatalogue();
    doc.m_InitSetDlg.SetDoc(&doc);
    // The free boxes are offered while this flag is set. Confirming clears it, and from then on
    // the dialog shows the stored pair.
    doc.m_InitSetDlg.m_bFirstTime = 1;
    doc.m_InitSetDlg.m_fCarryCapacity = 1200.0f;
    // Two boxes with different ids and addresses. The lists show them in hexadecimal with leading
    // zeros, eight digits for the id and two for the address: 0x1234 becomes "00001234" and 0x05
    // becomes "05".
    setupui::SetFreeBoxesSource([] { return std::vector<setupui::FreeBox>{{0xabcd, 0x12}, {0x1234, 0x05}}; });
    ScriptedUi ui;
    ui.Dialog([&](CDialog& dlg) {
        // The free data boxes of the node table, the same position in both lists.
        ASSERT_EQ(dlg.GetDlgItem(1163)->GetCount(), 2);
        EXPECT_EQ(dlg.GetDlgItem(1163)->GetLBText(0), "0000abcd");
        EXPECT_EQ(dlg.GetDlgItem(1010)->GetLBText(1), "05");
        dlg.GetDlgItem(1010)->SetCurSel(1);
        // Choosing address "05" at position 1 must move the id list to position 1 as well, or the
        // stored id and address would belong to different boxes.
        dlg.SendNotify(1010, CBN_SELCHANGE);
        EXPECT_EQ(dlg.GetDlgItem(1163)->GetCurSel(), 1);
        // At most one decimal in the capacity: a second one brings the last value back.
        dlg.SetDlgItemText(1018, "1250.5");
        // The text before it, "1250.5", is the last one accepted and is what comes back; it is
        // also the value stored on OK.
        dlg.SetDlgItemText(1018, "1250.55");
        EXPECT_EQ(dlg.GetDlgItemText(1018), "1250.5");
        // Only digits, "." and Backspace in the length, and at most five characters.
        MSG letter{WM_CHAR, 'a', 1215};
        // True means that the key was handled here and does not reach the field.
        EXPECT_TRUE(dlg.RouteKey(letter));
        dlg.SetDlgItemText(1215, "12345");
        // Puts the caret at the end with nothing selected, so the next digit would be a sixth
        // character and not replace one.
        dlg.GetDlgItem(1215)->SetSel(5, 5);
        MSG digit{WM_CHAR, '6', 1215};
        EXPECT_TRUE(dlg.RouteKey(digit));
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_EQ(doc.m_InitSetDlg.DoModal(), IDOK);
    EXPECT_EQ(doc.m_InitSetDlg.m_strDeviceId, "00001234");
    EXPECT_EQ(doc.m_InitSetDlg.m_strDeviceIp, "05");
    EXPECT_EQ(doc.m_InitSetDlg.m_fCarryCapacity, 1250.5f);
    EXPECT_EQ(doc.m_InitSetDlg.m_bFirstTime, 0);
    // The source is shared by all dialogs, so it is removed here; the next opening then has no
    // free boxes to list and must take the pair from the document.
    setupui::SetFreeBoxesSource({});

    // The next opening shows the stored pair, locked.
    ui.Dialog([&](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItem(1163)->GetCount(), 1);
        EXPECT_FALSE(dlg.GetDlgItem(1010)->IsWindowEnabled());
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    doc.m_InitSetDlg.DoModal();
}

TEST_F(InitSetDlgTest, TestMethodRowMovesTheRowsBelowAndSwitchingBackRestoresThem) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.SetDoc(&doc);
    doc.m_InitSetDlg.m_nTestMethod = 5; // neither method: the first is selected
    // Label and field of each row that can move, the date row first.
    const std::vector<std::pair<int, int>> rows = {{1367, 1006}, {1326, 1018}, {1205, 1215}, {1206, 1012},
                                                   {1368, 1244}, {1369, 1013}, {1370, 1014}, {1371, 1015},
                                                   {1372, 1016}, {1373, 1017}, {1374, 1358}, {1607, 1609}};
    ScriptedUi ui;
    ui.Dialog([&](CDialog& dlg) {
        dlg.ShowWindow(true);
        // Places are recorded before the first change and later positions are compared with them,
        // so the test does not depend on pixel values, fonts or scaling.
        std::map<int, QRect> home;
        for (auto [label, field] : rows)
            for (int id : {label, field})
                home[id] = dlg.GetDlgItem(id)->GetClientRectInDialog();
        auto top = [&dlg](int id) { return dlg.GetDlgItem(id)->GetClientRectInDialog().top(); };
        auto choose = [&dlg](int type) {
            dlg.GetDlgItem(1005)->SetCurSel(type);
            dlg.SendNotify(1005, CBN_SELCHANGE);
        };
        // Compares whole rectangles, not just the tops, and checks that the method list is hidden
        // and disabled again.
        auto expectHome = [&](const char* when) {
            SCOPED_TRACE(when);
            for (const auto& [id, rc] : home)
                EXPECT_EQ(dlg.GetDlgItem(id)->GetClientRectInDialog(), rc) << id;
            EXPECT_FALSE(dlg.GetDlgItem(1609)->IsWindowVisible());
            EXPECT_FALSE(dlg.GetDlgItem(1609)->IsWindowEnabled());
        };

        choose(10);
        Grab(dlg, "dialog132_method.png");
        EXPECT_EQ(dlg.GetDlgItemText(1607), "试验方式:");
        EXPECT_EQ(dlg.GetDlgItemText(1238), "试验编号:");
        EXPECT_EQ(dlg.GetDlgItem(1609)->GetCount(), 2);
        EXPECT_EQ(dlg.GetDlgItem(1609)->GetCurSel(), 0);
        EXPECT_TRUE(dlg.GetDlgItem(1609)->IsWindowEnabled());
        // Each row takes the place of the next one; the plate and device rows are hidden.
        const std::pair<int, int> moves[] = {{1609, 1006}, {1006, 1018}, {1018, 1215}, {1215, 1012},
                                             {1012, 1244}, {1014, 1013}, {1015, 1014}, {1016, 1015},
                                             {1017, 1016}, {1607, 1367}, {1367, 1326}, {1373, 1372}};
        // The method row takes the date's place, and the rows from 1006 to 1012 move down by one,
        // the last into the place of the hidden 1244. The rows from 1014 to 1017 move up by one,
        // the first into the place of the hidden 1013.
        for (auto [id, place] : moves)
            EXPECT_EQ(top(id), home[place].top()) << id << " into " << place;
        for (int id : {1368, 1244, 1369, 1013, 1374, 1358})
            EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowVisible()) << id;
        // Shown top to bottom in the order of the horizontal test.
        const std::vector<int> order = {1005, 1007, 1000, 1001, 1609, 1006, 1018,
                                        1215, 1012, 1014, 1015, 1016, 1017};
        // Strictly increasing tops also rule out two visible rows sharing one place.
        for (std::size_t i = 1; i < order.size(); ++i)
            EXPECT_LT(top(order[i - 1]), top(order[i])) << order[i];

        // Choosing it again keeps the places; another type puts every row back.
        choose(10);
        // Places must be worked out from the original layout. Shifting from the current one would
        // move 1017 up a second time, into the place of 1015.
        EXPECT_EQ(top(1609), home[1006].top());
        EXPECT_EQ(top(1017), home[1016].top());
        choose(5);
        expectHome("plate type");
        EXPECT_TRUE(dlg.GetDlgItem(1013)->IsWindowVisible());
        choose(10);
        // A second round after the restore must give the same places as the first.
        EXPECT_EQ(top(1006), home[1018].top());
        choose(0);
        expectHome("back to compression");
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    doc.m_InitSetDlg.DoModal();

    // An open horizontal test: the type and the method are locked.
    doc.m_InitSetDlg.m_strComboExpType = doc.m_ExpTypeNames[10];
    // Locks the type, and with it the method, which belongs to the type. Both still show the
    // stored values: 10, found through the name, and method 1, which is valid and so is not
    // replaced by the first.
    doc.m_InitSetDlg.m_bLockExpType = 1;
    doc.m_InitSetDlg.m_nTestMethod = 1;
    ui.Dialog([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItem(1005)->GetCurSel(), 10);
        EXPECT_EQ(dlg.GetDlgItem(1609)->GetCurSel(), 1);
        EXPECT_FALSE(dlg.GetDlgItem(1005)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(1609)->IsWindowEnabled());
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    doc.m_InitSetDlg.DoModal();
}

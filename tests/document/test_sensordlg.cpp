// The displacement-sensor dialog (135 / 144) and the sensor setup command that shows it.
#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "platform/ui/dialogtemplate.h"
#include "scripted.h"
#include "setup/sensorsetdlg.h"
#include "setup/setupui.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Checks the dialog templates, then drives the sensor dialog without a user. A scripted action is
// queued first; command 32826 or DoModal then shows the dialog and runs that action inside the
// modal call, which has to end with an accepted OK or a Cancel. Texts of message boxes gather in
// the ScriptedUi and are compared afterwards. Every test starts without a settings file, so a new
// document does not pick up what an earlier one stored. The hooks outlive a test, so TearDown
// clears them even when an assertion has ended it early.
class SensorDlgTest : public testing::Test {
protected:
    void SetUp() override { QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath())); }
    void TearDown() override {
        docui::ViewHooks() = {};
        docui::ShellHooks() = {};
        setupui::SetPileDataChoice({});
    }
    // Saves a picture only when QEL_GRAB_DIR is set and the dialog has a window, so an ordinary
    // run writes nothing.
    static void Grab(CDialog& dlg, const char* name) {
        const QString dir = qEnvironmentVariable("QEL_GRAB_DIR");
        if (!dir.isEmpty() && dlg.GetSafeHwnd())
            dlg.GetSafeHwnd()->grab().save(dir + "/" + name);
    }
    // Channels on (1-based) with their combo positions.
    static void SetChannels(CDialog& dlg, const std::vector<std::pair<int, int>>& channels) {
        // All 16 boxes are cleared first, so only the listed channels count, whatever the document
        // had ticked. The combos of the other channels keep their positions.
        for (int i = 0; i < 16; ++i)
            dlg.CheckDlgButton(CSensorSetDlg::CheckId(i), 0);
        for (auto [channel, position] : channels) {
            // The id functions count from 0: channel 3 uses CheckId(2) and ComboId(2).
            dlg.CheckDlgButton(CSensorSetDlg::CheckId(channel - 1), 1);
            dlg.GetDlgItem(CSensorSetDlg::ComboId(channel - 1))->SetCurSel(position);
        }
    }
};

} // namespace

TEST_F(SensorDlgTest, TemplatesCarryTheirIdsCaptionsAndSizes) {
    struct Case {
        int id;
        const char* caption;
        int cx, cy;
    };
    for (const Case& c : {Case{135, "位移传感器设置", 295, 154}, Case{144, "", 294, 154},
                          Case{138, "初始化向导", 322, 356}}) {
        const platform::DialogTemplate* t = platform::DialogTemplates::Find(c.id);
        // A missing template ends the test here, before the lines below read through the pointer.
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->caption, c.caption);
        EXPECT_EQ(t->cx, c.cx);
        EXPECT_EQ(t->cy, c.cy);
    }
    // Both templates have to carry the full set of sensor controls.
    for (int dlg : {135, 144}) {
        for (int i = 0; i < 16; ++i)
            for (int id : {CSensorSetDlg::CheckId(i), CSensorSetDlg::ComboId(i), CSensorSetDlg::ValueId(i)})
                EXPECT_NE(platform::DialogTemplates::Find(dlg)->Item(id), nullptr) << dlg << " " << id;
        for (int id : {1338, 1029, 1401, 1402, 1615, 1616, 1351, 1350, 1619, 1198, 1403, 1007, IDOK, IDCANCEL})
            EXPECT_NE(platform::DialogTemplates::Find(dlg)->Item(id), nullptr) << dlg << " " << id;
    }
    for (int id : {1005, 1002, 1003, 1004, 1007})
        EXPECT_NE(platform::DialogTemplates::Find(138)->Item(id), nullptr) << id;
}

TEST_F(SensorDlgTest, ConfirmChecksDirectionsPileTopsAndLimits) {
    struct Case {
        int type;
        std::vector<std::pair<int, int>> channels; // channel, combo position
        const char* finalDisp;
        const char* message; // nullptr: accepted
    };
    // For types 0 and 1 position 0 is settlement and 1 is uplift, so {2, 1} is the wrong entry in
    // a compression test, while type 10 accepts the mix. For type 3 position 2 is the pile top:
    // five exceed the limit of four, and three alone lack an up or down channel. The last two rows
    // pin the unloading limit as inclusive: 30 passes, 31 does not.
    const Case cases[] = {
        {0, {}, "15", "请至少选择一个传感器表！"},
        {0, {{1, 0}, {2, 1}}, "15", "当前试验类型为:单桩竖向抗压,所有传感器的方向应该为:沉降, 请重新设置!"},
        {1, {{1, 1}, {3, 0}}, "15", "当前试验类型为:单桩竖向抗拔,所有传感器的方向应该为:上拔, 请重新设置!"},
        {10, {{1, 0}, {2, 1}}, "15", nullptr},
        {3, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}, "15", "桩顶通道数量不能超过4个！"},
        {3, {{1, 2}, {2, 2}, {3, 2}}, "15", "必须有一个向上位移或向下位移通道！"},
        {3, {{1, 2}, {2, 2}, {3, 0}}, "99", nullptr}, // no limit check for the self-balanced test
        {0, {{1, 0}}, "30", nullptr},
        {0, {{1, 0}}, "31", "卸载最终位移超出范围（0~30.000000），请重新输入!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + (c.message ? c.message : "accepted"));
        CQEL_VZIVDoc doc;
        doc.BuildStandardCatalogue();
        doc.m_InitSetDlg.m_nExpType = c.type;
        if (c.type == 3)
            for (int& d : doc.m_SensorSetDlg.m_nDirection)
                d = 1;
        ScriptedUi ui;
        ui.Dialog([&](CDialog& dlg) {
            if (c.type == 3) {
                EXPECT_EQ(dlg.GetDlgItem(1009)->GetCount(), 3); // down, up, pile top
            }
            SetChannels(dlg, c.channels);
            dlg.SetDlgItemText(1029, c.finalDisp);
            if (c.message)
                ui.Box(IDOK);
            // The box answer has to be queued before this click, because the message box opens and
            // waits inside it.
            dlg.GetDlgItem(IDOK)->Click();
            if (c.message) {
                EXPECT_TRUE(dlg.IsWindow()); // the dialog stays open
                // A refused OK leaves the modal call running, so Cancel is needed to let the
                // command return.
                dlg.GetDlgItem(IDCANCEL)->Click();
            }
        });
        doc.OnCmdMsg(32826, nullptr);
        // An accepted case has to show no box at all, hence the empty list.
        EXPECT_EQ(ui.Texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
}

TEST_F(SensorDlgTest, CommandFillsANewChannelAndRebasesTheGauges) {
    CQEL_VZIVDoc doc;
    doc.BuildStandardCatalogue();
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.m_bTestStarted = 1;
    // Index 1 reads 1, 2, 3 and index 4 reads 3, 4, 5, so in each row the average differs from
    // both sources and a plain copy of either gauge would be noticed.
    for (int i = 0; i < 3; ++i) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = 100.0f * (i + 1);
        row.m_strTime = "2024-03-07 08:00:00";
        row.m_fDisp[1] = 1.0f + i;
        row.m_fDisp[4] = 3.0f + i;
        doc.m_TestData.m_vData.push_back(row);
    }
    // The record and the dialog both have to name indexes 1 and 4 as in use, so that index 6 is
    // the only new channel when the dialog is confirmed.
    for (int ch : {1, 4}) {
        doc.m_TestData.m_bChannelSel[ch] = true;
        doc.m_TestData.m_bChannelUsed[ch] = true;
    }
    for (int i = 0; i < 16; ++i)
        doc.m_SensorSetDlg.m_bChannel[i] = i == 1 || i == 4;
    QStringList offered;
    // Stands in for the question where a new channel's readings come from, and keeps the offered
    // entries for the check below.
    setupui::SetPileDataChoice([&offered](CDialog*, const QStringList& items) {
        offered = items;
        return QStringLiteral("平均");
    });
    docui::ShellHooks().hasView = [](const CQEL_VZIVDoc&) { return true; };
    std::vector<float> rebased;
    docui::ViewHooks().rebaseGauges = [&rebased](CQEL_VZIVDoc&, const float* before, const float* after) {
        rebased = {before[1], after[1]};
    };
    ScriptedUi ui;
    ui.Dialog([&](CDialog& dlg) {
        Grab(dlg, "dialog135.png");
        EXPECT_EQ(dlg.GetWindowText(), "位移传感器设置");
        EXPECT_FALSE(dlg.GetDlgItem(1351)->IsWindowVisible()); // decimals only for rock foundations
        // Setting the box and reporting the click are two steps here; the dialog hears of the new
        // channel through the notification.
        dlg.CheckDlgButton(CSensorSetDlg::CheckId(6), 1);
        dlg.SendNotify(CSensorSetDlg::CheckId(6), BN_CLICKED);
        dlg.SetDlgItemText(CSensorSetDlg::ValueId(1), "0.5");
        dlg.GetDlgItem(IDOK)->Click();
    });
    doc.OnCmdMsg(32826, nullptr);
    // The entries count from 1: indexes 1 and 4 appear as 2 and 5, followed by the average.
    EXPECT_EQ(offered, (QStringList{"表2", "表5", "平均"}));
    // The new channel is filled row by row: (1 + 3) / 2 = 2, then (2 + 4) / 2 = 3, then (3 + 5) /
    // 2 = 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doc.m_TestData.m_vData[i].m_fDisp[6], 2.0f + i) << i;
    EXPECT_EQ(doc.m_SensorSetDlg.m_bChannel[6], 1);
    EXPECT_EQ(doc.m_bChannelOn[6], 1);
    EXPECT_TRUE(doc.m_TestData.m_bChannelSel[6]);
    // The hook receives the corrections from before and after the dialog; index 1 went from 0 to
    // the typed 0.5.
    EXPECT_EQ(rebased, (std::vector<float>{0.0f, 0.5f}));
    EXPECT_EQ(doc.m_Undo.m_Order, std::vector<int>{UNDO_SENSOR});
    EXPECT_FALSE(doc.m_TestData.m_vLog.empty());

    // Confirmed unchanged: no snapshot.
    ui.Dialog(IDOK);
    doc.OnCmdMsg(32826, nullptr);
    EXPECT_EQ(doc.m_Undo.m_Order, std::vector<int>{UNDO_SENSOR});
    // Undo puts the channels back.
    doc.OnCmdMsg(32981, nullptr);
    // One undo step covers the whole confirmation, so both the added channel and the typed
    // correction go back.
    EXPECT_EQ(doc.m_SensorSetDlg.m_bChannel[6], 0);
    EXPECT_EQ(doc.m_SensorSetDlg.m_fCorrection[1], 0.0f);
}

TEST_F(SensorDlgTest, FieldsDirectionsTouchChoiceAndDecimals) {
    CQEL_VZIVDoc doc;
    doc.BuildStandardCatalogue();
    CSensorSetDlg& s = doc.m_SensorSetDlg;
    // The dialog is opened directly here and not through the command, so the test sets its
    // document and test type itself.
    s.m_pDoc = &doc;
    s.m_nDecimals = 3;
    ScriptedUi ui;

    // Number fields, a combo without a selection, and the loading limit.
    s.m_nExpType = 0;
    ui.Dialog([&](CDialog& dlg) {
        auto& d = static_cast<CSensorSetDlg&>(dlg);
        dlg.ShowWindow(true);
        EXPECT_FALSE(dlg.GetDlgItem(1350)->IsWindowVisible()); // decimals only for rock foundations
        struct Field {
            int id;
            const char* typed;
            const char* repaired;
        };
        // Text that fails the check is replaced whole, not trimmed: "1a" becomes 0 and not 1, "5x"
        // becomes 50 and not 5. The fallback depends on the field, 0 for a channel value and 50
        // for 1198.
        for (const Field& f :
             {Field{CSensorSetDlg::ValueId(0), "1a", "0"}, Field{CSensorSetDlg::ValueId(1), " ", "0"},
              Field{CSensorSetDlg::ValueId(2), "-1a", "-1a"}, Field{CSensorSetDlg::ValueId(3), "0.5", "0.5"},
              Field{1198, "5x", "50"}, Field{1198, "", "50"}}) {
            dlg.SetDlgItemText(f.id, f.typed);
            d.CheckNumberFields();
            EXPECT_EQ(dlg.GetDlgItemText(f.id), f.repaired) << f.id << " " << f.typed;
        }
        dlg.SetDlgItemText(CSensorSetDlg::ValueId(2), "0"); // "-1a" would be refused by the float exchange
        // Position -1 means no entry is selected; the step still has to store definite values, 2
        // and 1.
        dlg.GetDlgItem(CSensorSetDlg::ComboId(5))->SetCurSel(-1);
        d.DirectionStep(5);
        EXPECT_EQ(d.m_nDirection[5], 2);
        EXPECT_EQ(d.m_byDirection[5], 1);
        // One settlement channel satisfies the direction checks of type 0, which leaves the
        // loading limit as the only reason for a refusal.
        SetChannels(dlg, {{1, 0}});
        dlg.SetDlgItemText(1338, "1001");
        ui.Box(IDOK);
        dlg.GetDlgItem(IDOK)->Click();
        EXPECT_TRUE(dlg.IsWindow());
        // The limit is inclusive: 1001 was refused, 1000 closes the dialog.
        dlg.SetDlgItemText(1338, "1000");
        dlg.GetDlgItem(IDOK)->Click();
    });
    EXPECT_EQ(s.DoModal(), IDOK);
    EXPECT_EQ(ui.Texts(), QStringList{"加载最大位移超出范围（0~1000），请重新输入!"});
    EXPECT_EQ(s.m_fLoadMaxDisp, 1000.0f);
    EXPECT_EQ(s.m_nDecimals, 3); // kept while the row is hidden

    // Touch mode in a self-balanced test: the popup offers settlement and uplift, and "上拔" is
    // not an entry of the down/up/pile-top list, so the channel ends as "向下".
    s.m_nExpType = 3;
    // Starts at 2 so that the 1 expected at the end can only come from the choice made in the
    // popup.
    s.m_nDirection[0] = 2;
    setupui::SetSoftKeyboardSource([] { return true; });
    QStringList offered;
    setupui::SetChoice([&offered](CDialog*, int, const QStringList& items, const QString&) {
        offered = items;
        return std::optional<QString>(QStringLiteral("上拔"));
    });
    ui.Dialog([&](CDialog& dlg) {
        // Focus on the combo is what opens the popup in touch mode.
        dlg.SendNotify(CSensorSetDlg::ComboId(0), CBN_SETFOCUS);
        EXPECT_EQ(dlg.GetDlgItem(CSensorSetDlg::ComboId(0))->GetCurSel(), 0);
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    s.DoModal();
    // TearDown does not reset these two sources, so they are cleared here before other tests can
    // meet them.
    setupui::SetSoftKeyboardSource({});
    setupui::SetChoice({});
    EXPECT_EQ(offered, (QStringList{"沉降", "上拔"}));
    // The direction was stored at the choice itself, so the Cancel that followed did not take it
    // back.
    EXPECT_EQ(s.m_nDirection[0], 1);

    // A rock-foundation test shows the decimals row with the stored choice.
    s.m_nExpType = 9;
    ui.Dialog([](CDialog& dlg) {
        // A control counts as visible only when its parent is, so the dialog is shown before the
        // row is checked.
        dlg.ShowWindow(true);
        EXPECT_TRUE(dlg.GetDlgItem(1350)->IsWindowVisible());
        // The stored 3 decimals are the second entry, position 1.
        EXPECT_EQ(dlg.GetDlgItem(1350)->GetCurSel(), 1);
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    s.DoModal();
}

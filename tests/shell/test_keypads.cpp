/*
 * Exercises the touch entry dialogs (numeric keypad, text keyboard, time entry, choice popup) and
 * the hooks that open them from grids and edits. Key handling, placement and time checks are
 * tested by direct calls, while the dialogs run through DoModal with scripted answers. A script
 * must be queued before the DoModal or focus notification that uses it, because that call returns
 * only once the script has closed the dialog. Tests that switch the soft keyboard source on clear
 * it again, since later tests share it.
 */
#include "grid/gridctrl.h"
#include "shell/addafterdlg.h"
#include "shell/dlg_select.h"
#include "shell/inputnumdlg.h"
#include "shell/inputstrdlg.h"
#include "shell/inputtimedlg.h"
#include "shell/touchinput.h"
#include "shell_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

namespace {
// Feeds the ids to ApplyKey one by one, carrying the text and the count of points from key to key.
// The count starts at 0 whatever the starting value holds, so pass a starting value without a
// point.
QString keys(std::initializer_list<int> ids, QString value = {}) {
    int dots = 0;
    for (int id : ids)
        CInputNumDlg::ApplyKey(value, dots, id);
    return value;
}
constexpr int K0 = 1004, K1 = 1007, K2 = 1008, K5 = 1002, KDOT = 1005, KSIGN = 1006, KBACK = 1010;
using platform::ScriptedAnswers;
} // namespace

TEST(NumericKeypad, KeyRules) {
    // A lone 0 is replaced by the next digit, whereas a point typed first gets a 0 put before it.
    EXPECT_EQ(keys({K0, K5}), "5");
    EXPECT_EQ(keys({KDOT}), "0.");
    EXPECT_EQ(keys({K0, K0}), "0");
    EXPECT_EQ(keys({K5, KDOT, KDOT}), "5.");
    // The sign key does nothing on an empty text or on "0"; otherwise it toggles, so pressing it
    // twice gives "12" back.
    EXPECT_EQ(keys({KSIGN}), "");
    EXPECT_EQ(keys({KSIGN}, "0"), "0");
    EXPECT_EQ(keys({K1, K2, KSIGN, KSIGN}), "12");
    EXPECT_EQ(keys({K1, K2, KSIGN}), "-12");
    // Erasing the last character leaves "0", not an empty text.
    EXPECT_EQ(keys({KBACK}, "-"), "0");
    EXPECT_EQ(keys({K1, KDOT, K5, KBACK, KBACK}), "1");
    // Traced: "1.5" loses the 5, then the point, leaving "1". Erasing the point must also lower
    // the count, or the next point would be refused as a second one.
    EXPECT_EQ(keys({K1, KDOT, K5, KBACK, KBACK, KDOT, K2}), "1.2"); // the point can be typed again
    const QString nine = keys({K1, K2, K1, K2, K1, K2, K1, K2, K1});
    EXPECT_EQ(nine.size(), 9);
    EXPECT_EQ(keys({K5}, nine), nine);            // a tenth character is ignored
    EXPECT_EQ(keys({KBACK}, nine), nine.left(8)); // BACK still works
}

// Worked through: below the first field the keypad would reach 720 + 150 = 870, past 768, so its
// top is 700 - 150 = 550. In the second case it would reach 950 + 180 = 1130 across, so its left
// is 950 - 180 = 770, and its top is 100 + 40 = 140.
TEST(NumericKeypad, PlacementBesideTheField) {
    // A field at the bottom of the 768-line screen: the keypad opens above it.
    EXPECT_EQ(CInputNumDlg::ComputePlacement(QRect(100, 700, 80, 20), QSize(180, 150), true),
              QRect(100, 550, 180, 180));
    // A field near the right edge: the keypad ends at its left edge; extra height limited to 37.
    EXPECT_EQ(CInputNumDlg::ComputePlacement(QRect(950, 100, 60, 40), QSize(180, 150), true),
              QRect(770, 140, 180, 187));
    // The same field with the last argument false gets 150 + 60 = 210, so the limit of 37 holds
    // only when that argument is true.
    EXPECT_EQ(CInputNumDlg::ComputePlacement(QRect(950, 100, 60, 40), QSize(180, 150), false).height(), 210);
}

TEST_F(ShellTest, NumericKeypadDialogTypesAndRefusesBlank) {
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        d.SetDlgItemText(1017, "");
        d.GetDlgItem(1213)->Click(); // blank: message, stays open
        // The keys are 0, 5, point and 1. The leading 0 gives way to the 5, hence "5.1".
        for (int id : {1004, 1002, 1005, 1007})
            d.GetDlgItem(id)->Click();
        d.GetDlgItem(1213)->Click();
    });
    // Answers the message box that the first, blank OK brings up; it has to be queued before
    // DoModal starts the script.
    ui.Box(IDOK);
    CInputNumDlg dlg;
    dlg.m_strValue.clear();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strValue, QStringLiteral("5.1"));
    EXPECT_EQ(ui.Texts(), QStringList{"输入为空,请重新输入!"});
}

// Shift reverses Caps for one key and is then cleared through the reference argument. On a
// two-sign key the upper sign comes with either Caps or Shift, the lower one with neither.
TEST(TextKeyboard, ShiftCapsAndTwoSignKeys) {
    bool shift = false;
    EXPECT_EQ(CInputStrDlg::KeyText("Q", 1018, true, shift), "Q");
    shift = true;
    EXPECT_EQ(CInputStrDlg::KeyText("Q", 1018, true, shift), "q");
    EXPECT_FALSE(shift);
    shift = true;
    EXPECT_EQ(CInputStrDlg::KeyText(" !\n 1", 1004, false, shift), "!");
    EXPECT_FALSE(shift);
    EXPECT_EQ(CInputStrDlg::KeyText(" !\n 1", 1004, true, shift), "!");
    EXPECT_EQ(CInputStrDlg::KeyText(" !\n 1", 1004, false, shift), "1");
    // The caption doubles the ampersand because a single one would mark a shortcut letter; the
    // typed text has just one.
    EXPECT_EQ(CInputStrDlg::KeyText(" &&\n 7", 1115, true, shift), "&");
    // A command key such as 确定 yields no text.
    EXPECT_EQ(CInputStrDlg::KeyText("确定", 1043, false, shift), "");
}

TEST_F(ShellTest, TextKeyboardDialog) {
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        // Ids belong to their own dialog: here 1017 erases and 1004 is the !/1 key, while on the
        // numeric keypad they are the text field and the 0 key.
        for (int id : {1031, 1018, 1044, 1018, 1059, 1004, 1017, 1005})
            d.GetDlgItem(id)->Click();
        d.GetDlgItem(1043)->Click();
    });
    CInputStrDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Caps on: Q; Shift + Caps: q; space; "!" (Caps selects the upper sign) erased; "@".
    EXPECT_EQ(dlg.m_strValue, QStringLiteral("Qq @"));
    // Shift reversed Caps for one letter without switching it off, and the state can still be read
    // after the dialog has closed.
    EXPECT_TRUE(dlg.m_bCaps);
}

// Each part must have one or two characters, all digits, within its range, and is padded to two on
// success. "6a" passes the length check and fails on the digits, while an empty part fails on the
// length.
TEST(TimeEntry, Checks) {
    QString t, zh, en;
    EXPECT_TRUE(CInputTimeDlg::CheckTime("9", "5", "0", t, zh, en));
    EXPECT_EQ(t, "09:05:00");
    EXPECT_FALSE(CInputTimeDlg::CheckTime("24", "00", "00", t, zh, en));
    EXPECT_EQ(zh, QStringLiteral("小时:输入的数不能大于23！"));
    EXPECT_FALSE(CInputTimeDlg::CheckTime("12", "6a", "00", t, zh, en));
    EXPECT_EQ(zh, QStringLiteral("分钟:只能输入数字！"));
    EXPECT_FALSE(CInputTimeDlg::CheckTime("12", "30", "", t, zh, en));
    EXPECT_EQ(zh, QStringLiteral("秒:输入的长度不正确,个数不能大于2或小于1!"));
    EXPECT_TRUE(CInputTimeDlg::CheckTime("23", "59", "59", t, zh, en));
}

TEST_F(ShellTest, TimeDialogStartsAtZeroAndRefusesHour24) {
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1241), "00");
        d.SetDlgItemText(1241, "24");
        // Hour 24 is refused with a message and the dialog stays open, so the script can correct
        // the fields and press OK again.
        d.GetDlgItem(IDOK)->Click();
        d.SetDlgItemText(1241, "9");
        d.SetDlgItemText(1242, "5");
        d.SetDlgItemText(1243, "0");
        d.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK);
    CInputTimeDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strTime, "09:05:00");
    EXPECT_EQ(ui.Texts(), QStringList{"小时:输入的数不能大于23！"});
}

// A time cell touched in a grid opens 修改时间 at the cell's time; a field of it touched opens the
// numeric keypad clear of the dialog, its 确定 left in sight.
TEST_F(ShellTest, TimeKeypadOpensAtTheCellsTimeWithTheNumberPadClearOfIt) {
    touch::InstallGridHooks();
    ScriptedUi ui;
    QRect okButton, pad;
    ui.Dialog([&](CDialog& d) {
        ASSERT_EQ(d.GetTemplateId(), 184);
        EXPECT_EQ(d.GetDlgItemText(1241), "08");
        EXPECT_EQ(d.GetDlgItemText(1242), "07");
        EXPECT_EQ(d.GetDlgItemText(1243), "06");
        QWidget* ok = d.GetDlgItem(IDOK)->widget();
        okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        touch::SetSoftKeyboardSource([] { return true; });
        // The answer for the nested keypad has to be queued before the focus notification below,
        // which runs the keypad and returns only after it has closed.
        ScriptedAnswers::Push([&](CDialog& keys) {
            ASSERT_EQ(keys.GetTemplateId(), 133);
            pad = keys.GetSafeHwnd()->frameGeometry();
            keys.GetDlgItem(1007)->Click(); // 1
            keys.GetDlgItem(1213)->Click(); // 确定
        });
        d.SendNotify(1241, EN_SETFOCUS);
        touch::SetSoftKeyboardSource({});
        // The single key "1" comes back padded to two digits.
        EXPECT_EQ(d.GetDlgItemText(1241), "01");
        d.GetDlgItem(IDOK)->Click();
    });
    QWidget parent;
    // The cell holds a date as well, but the dialog takes only the time from it and returns only a
    // time, so the date is gone from the result.
    QString value = QStringLiteral("2024-03-07 08:07:06");
    EXPECT_EQ(CGridCtrl::ShellHooks().runKeypad(&parent, QRect(100, 300, 80, 20), true, value), IDOK);
    EXPECT_EQ(value, "01:07:06");
    // Without this check an unset rectangle would pass the next test, as an empty one intersects
    // nothing. Both rectangles are in screen coordinates.
    ASSERT_FALSE(pad.isEmpty());
    EXPECT_FALSE(pad.intersects(okButton)) << "pad " << pad.x() << "," << pad.y() << " " << pad.width() << "x"
                                           << pad.height() << " over 确定 at " << okButton.x() << ","
                                           << okButton.y();
}

TEST_F(ShellTest, ChoicePopupWithSixteenAndWithFiveChoices) {
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        for (int k = 0; k < 16; ++k)
            EXPECT_TRUE(d.GetDlgItem(CDlg_Select::ButtonId(k))->IsWindowEnabled()) << k;
        EXPECT_EQ(d.GetWindowText(), "选择");
        d.GetDlgItem(CDlg_Select::ButtonId(15))->Click();
    });
    CDlg_Select all;
    for (int k = 0; k < 16; ++k)
        all.m_strItem[k] = QStringLiteral("项%1").arg(k);
    all.SetTitle("选择");
    EXPECT_EQ(all.DoModal(), IDOK);
    EXPECT_EQ(all.m_strSelect, QStringLiteral("项15"));

    ui.Dialog([](CDialog& d) {
        // Choices left empty keep their buttons, but disabled.
        for (int k = 5; k < 16; ++k)
            EXPECT_FALSE(d.GetDlgItem(CDlg_Select::ButtonId(k))->IsWindowEnabled()) << k;
        // The fifth choice is at the top of the second column.
        EXPECT_EQ(d.GetDlgItem(CDlg_Select::ButtonId(4))->GetClientRectInDialog().top(),
                  d.GetDlgItem(CDlg_Select::ButtonId(0))->GetClientRectInDialog().top());
        d.SendNotify(IDCANCEL, BN_CLICKED);
    });
    CDlg_Select five;
    for (int k = 0; k < 5; ++k)
        five.m_strItem[k] = QString::number(k);
    // Cancelling leaves the selection empty.
    EXPECT_EQ(five.DoModal(), IDCANCEL);
    EXPECT_TRUE(five.m_strSelect.isEmpty());
}

// The English test-type names are longer than a button of the popup's template: the columns
// grow so that every choice reads whole, still four columns in choice order; short choices
// keep the template's size.
TEST_F(ShellTest, ChoicePopupShowsLongChoicesWhole) {
    const char* const names[] = {"Vertical Bearing Capacity of Single Pile",
                                 "Vertical Resistance Capacity of single pile",
                                 "The uplift resistance of rock bolt",
                                 "Self-balancing",
                                 "Composite foundation",
                                 "Shallow plate",
                                 "Deep plate",
                                 "In situ test-soil",
                                 "In situ test-rock",
                                 "Rock load",
                                 "Horizontal static load"};
    QSize sizes[2];
    ScriptedUi ui;
    // The first pass opens a popup without choices to get the template's size, the second one with
    // two short choices. The script writes through the reference while DoModal runs, so each pass
    // fills its own entry.
    for (QSize& size : sizes) {
        ui.Dialog([&](CDialog& d) {
            size = d.GetClientRect().size();
            d.SendNotify(IDCANCEL, BN_CLICKED);
        });
        CDlg_Select popup;
        if (&size == &sizes[1]) {
            popup.m_strItem[0] = QStringLiteral("kN");
            popup.m_strItem[1] = QStringLiteral("kPa");
        }
        EXPECT_EQ(popup.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(sizes[1], sizes[0]) << "short choices keep the template's size";

    ui.Dialog([&](CDialog& d) {
        QRect screen(0, 0, 1024, 768);
        if (QScreen* s = QGuiApplication::primaryScreen())
            screen = s->geometry();
        EXPECT_TRUE(screen.contains(d.GetWindowRect())) << "the popup stays on the screen";
        for (int k = 0; k < 11; ++k) {
            CDlgItem* b = d.GetDlgItem(CDlg_Select::ButtonId(k));
            const QString text = b->GetWindowText();
            // On a narrow screen a long choice may take two lines of its button.
            const QStringList lines = text.split(QLatin1Char('\n'));
            EXPECT_LE(lines.size(), 2) << names[k];
            // Joining the lines with a space must give the full name back, so a break may only
            // replace a space and nothing may be cut off.
            EXPECT_EQ(lines.join(QLatin1Char(' ')), QString::fromUtf8(names[k]));
            const QFontMetrics fm = b->widget()->fontMetrics();
            for (const QString& line : lines)
                EXPECT_LT(fm.horizontalAdvance(line), b->widget()->width()) << names[k];
            // The lines together must fit the button's height, since a wrapped name could be
            // narrow enough and still be cut off below.
            EXPECT_LE(static_cast<int>(lines.size()) * fm.height(), b->widget()->height()) << names[k];
            EXPECT_TRUE(d.GetClientRect().contains(b->GetClientRectInDialog())) << names[k];
        }
        // Still four columns, filled top to bottom.
        const QRect first = d.GetDlgItem(CDlg_Select::ButtonId(0))->GetClientRectInDialog();
        const QRect second = d.GetDlgItem(CDlg_Select::ButtonId(1))->GetClientRectInDialog();
        const QRect fifth = d.GetDlgItem(CDlg_Select::ButtonId(4))->GetClientRectInDialog();
        EXPECT_EQ(second.left(), first.left());
        EXPECT_GT(second.top(), first.top());
        EXPECT_EQ(fifth.top(), first.top());
        // The second column must start no further left than the right edge of the first, so
        // widened buttons may not overlap.
        EXPECT_GE(fifth.left(), first.right());
        d.GetDlgItem(CDlg_Select::ButtonId(1))->Click();
    });
    CDlg_Select longChoices;
    // The touched list is near the right edge of the screen: the popup opens left of it.
    if (QScreen* s = QGuiApplication::primaryScreen())
        longChoices.m_rcCtrl = QRect(s->geometry().width() - 300, 150, 240, 22);
    for (int k = 0; k < 11; ++k)
        longChoices.m_strItem[k] = QString::fromUtf8(names[k]);
    EXPECT_EQ(longChoices.DoModal(), IDOK);
    // The selection is the choice as it was given, even if its button shows it on two lines.
    EXPECT_EQ(longChoices.m_strSelect, QString::fromUtf8(names[1]));
}

TEST_F(ShellTest, TouchModeOpensTheKeypadWhenAnEditGetsTheFocus) {
    ScriptedUi ui;
    auto keypad = [](CDialog& pad) {
        ASSERT_EQ(pad.GetTemplateId(), 133);
        EXPECT_EQ(pad.GetDlgItemText(1017), ""); // opened with an empty value
        for (int id : {1008, 1005, 1002})
            pad.GetDlgItem(id)->Click();
        pad.GetDlgItem(1213)->Click();
    };
    ui.Dialog([&](CDialog& d) {
        // Touch mode goes on only once the dialog is open and just before the keypad's answer is
        // queued, so focus given to the edit during opening cannot start a keypad that has no
        // script.
        touch::SetSoftKeyboardSource([] { return true; });
        ScriptedAnswers::Push(keypad);
        d.SendNotify(1003, EN_SETFOCUS); // the edit is touched
        EXPECT_EQ(d.GetDlgItemText(1003), "2.5");
        // With the focus moved off the edit, touching it again gives a new focus notification and
        // so can open the keypad again.
        EXPECT_FALSE(d.GetDlgItem(1003)->HasFocus()); // the focus went to the dialog
        d.GetDlgItem(IDOK)->Click();
    });
    CAddAfterDlg dlg(nullptr, true);
    dlg.m_strPrompt = "请输入要加的数(mm):";
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The source outlives this test; left on, it would open keypads on edits focused in later
    // ones.
    touch::SetSoftKeyboardSource({});
    EXPECT_FLOAT_EQ(dlg.m_fValue, 2.5f);
}

// The keypad opens beside a 24-pixel field with its frame at the placement's corner; the
// client keeps the keys' own size, so the lowest key ends at the client's bottom (no blank band).
TEST_F(ShellTest, NumericKeypadBesideAFieldHasNoBlankBand) {
    QWidget host;
    host.setWindowTitle(QStringLiteral("千斤顶额定出力(kN)"));
    host.setGeometry(200, 200, 320, 90);
    QLineEdit field(QStringLiteral("6300"), &host);
    field.setGeometry(20, 30, 120, 24);
    host.show();
    (void)QTest::qWaitForWindowExposed(&host);
    // The keypad is placed on the screen, so the field's rectangle is converted from its parent's
    // coordinates first.
    const QRect r(field.mapToGlobal(QPoint(0, 0)), field.size());
    ScriptedUi ui;
    ui.Dialog([&](CDialog& d) {
        QWidget* w = d.GetSafeHwnd();
        const QRect client = w->rect();
        // Finds the bottom edge of the lowest button; at most 6 pixels of client area may lie
        // below it.
        int lowest = 0;
        for (int id : d.GetControlIds())
            if (d.GetDlgItem(id)->Kind() == platform::CtlKind::Button)
                lowest = std::max(lowest, d.GetDlgItem(id)->GetClientRectInDialog().bottom());
        EXPECT_LE(client.bottom() - lowest, 6);
        EXPECT_EQ(client.size(), d.MapDialogRect(QRect(0, 0, 72, 68)).size());
        // Only the corner is compared with the window: the placement's height includes extra room,
        // like the 180 for a 150 high keypad in the placement test, which the client does not take
        // on.
        const QRect placed = CInputNumDlg::ComputePlacement(r, client.size(), true);
        EXPECT_EQ(w->frameGeometry().topLeft(), placed.topLeft());
        // QRect::bottom() is top + height - 1, so the first row under the field is bottom() + 1.
        EXPECT_EQ(placed.top(), r.bottom() + 1); // right under the field
        QApplication::processEvents();
        // The grab, with a margin of 10 pixels, is saved for viewing and not checked; pending
        // events are handled first so that the keypad is painted.
        const QRect both = QRect(host.frameGeometry()).united(w->frameGeometry()).adjusted(-10, -10, 10, 10);
        if (QScreen* s = QGuiApplication::primaryScreen())
            s->grabWindow(0, both.x(), both.y(), both.width(), both.height())
                .save(QString::fromUtf8(QEL_BINARY_DIR) + "/keypad_beside_field.png");
        d.GetDlgItem(1012)->Click(); // 取消
    });
    CInputNumDlg dlg;
    dlg.m_rcCtrl = r;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Touch mode as the field computer's user meets it: the keypads the program opens instead of
// typing, and what their entries do to the test.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "setup/sensorsetdlg.h"
#include "shell/dlg_select.h"
#include "shell/mainframe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace {

constexpr unsigned ID_SOFT_KEYBOARD = 32929;
constexpr unsigned ID_SENSOR_SETTING = 32826;

using TouchJourney = Journey;

} // namespace

// In touch mode a time of the detail table is changed through the time keypad: hour, minute and
// second entered, the reading takes the time and the table shows it. A time the keypad refuses
// changes nothing.
TEST_F(TouchJourney, TimeEnteredOnTheTimeKeypadBecomesTheReadingsTime) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel", "touch.qel")}));
    ASSERT_TRUE(Command(ID_SOFT_KEYBOARD));
    ASSERT_EQ(CheckOf(ID_SOFT_KEYBOARD), 1);
    CGridCtrl* grid = DetailGrid();
    const int timeCol = ColumnOf(grid, QStringLiteral("观测时间"));
    ASSERT_GT(timeCol, 0);
    ASSERT_EQ(Text(grid, 2, timeCol), QStringLiteral("08:30:00"));

    // The time keypad opens with its hour field touched, which brings the numeric keypad beside
    // it; then hour, minute and second in the time keypad, and its OK.
    ui.Dialog([](CDialog& pad) {
        pad.SetDlgItemText(1017, "8");
        pad.GetDlgItem(1213)->Click(); // 确定
    });
    ui.Dialog([](CDialog& dlg) {
        dlg.SetDlgItemText(1241, "08");
        dlg.SetDlgItemText(1242, "35");
        dlg.SetDlgItemText(1243, "07");
        dlg.GetDlgItem(IDOK)->Click();
    });
    OpenCellEditor(grid, 2, timeCol);
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(Text(grid, 2, timeCol), QStringLiteral("08:35:07"));
    {
        auto lock = ActiveDoc()->m_TestData.Lock();
        const std::string& t = ActiveDoc()->m_TestData.m_vData[0].m_strTime;
        ASSERT_GE(t.size(), 8u);
        EXPECT_EQ(t.substr(t.size() - 8), "08:35:07");
    }
    EXPECT_TRUE(IsEnabled(cmd::ID_EDIT_UNDO));
    // Undone, the reading has its recorded time again.
    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    EXPECT_EQ(Text(grid, 2, timeCol), QStringLiteral("08:30:00"));
    // A time keypad left with Cancel writes nothing.
    ClickCell(grid, 3, timeCol + 1); // another cell first: the next click on the time selects it
    ui.Dialog(IDCANCEL); // the hour's numeric keypad
    ui.Dialog(IDCANCEL);
    OpenCellEditor(grid, 2, timeCol);
    EXPECT_EQ(Text(grid, 2, timeCol), QStringLiteral("08:30:00"));
    EXPECT_FALSE(ActiveDoc()->IsDataChanged());
}

// In touch mode a drop-down list touched with the finger opens the choice popup in its place:
// the choice is taken, and the touch does not drop the list down as well behind the closed popup.
// Without touch mode the same touch drops the list down.
TEST_F(TouchJourney, TouchedDropDownListOpensOnlyTheChoicePopup) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel", "touch.qel")}));
    // Sees the list of a drop-down list shown, however briefly.
    struct ListWatch : QObject {
        bool shown = false;
        bool eventFilter(QObject*, QEvent* e) override {
            shown = shown || e->type() == QEvent::Show;
            return false;
        }
    };
    struct Seen {
        bool popup = false;
        bool listDropped = false;
        QString text;
    };
    const auto touchDirection = [this](Seen& seen, bool touchMode) {
        ui.Dialog([this, &seen, touchMode](CDialog& dlg) {
            auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(CSensorSetDlg::ComboId(1))->widget());
            ASSERT_NE(combo, nullptr);
            if (touchMode)
                ui.Dialog([&seen](CDialog& popup) {
                    seen.popup = true;
                    popup.GetDlgItem(CDlg_Select::ButtonId(1))->Click(); // 上拔
                });
            ListWatch watch;
            QWidget* list = combo->view()->window();
            list->installEventFilter(&watch);
            QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, combo->rect().center());
            QApplication::processEvents();
            list->removeEventFilter(&watch);
            seen.listDropped = watch.shown;
            combo->hidePopup();
            seen.text = combo->currentText();
            dlg.GetDlgItem(IDCANCEL)->Click();
        });
        ASSERT_TRUE(Command(ID_SENSOR_SETTING));
    };

    ASSERT_TRUE(Command(ID_SOFT_KEYBOARD));
    Seen touch;
    touchDirection(touch, true);
    EXPECT_TRUE(touch.popup);
    EXPECT_FALSE(touch.listDropped) << "the list dropped down behind the choice popup";
    EXPECT_EQ(touch.text, QStringLiteral("上拔"));

    ASSERT_TRUE(Command(ID_SOFT_KEYBOARD));
    Seen mouse;
    touchDirection(mouse, false);
    EXPECT_TRUE(mouse.listDropped);
}

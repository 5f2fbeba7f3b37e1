// Touch mode as the field computer's user meets it: the keypads the program opens instead of
// typing, and what their entries do to the test.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "shell/mainframe.h"

#include <QApplication>
#include <QTest>

namespace {

constexpr unsigned ID_SOFT_KEYBOARD = 32929;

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

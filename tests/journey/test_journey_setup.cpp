// The setup of an opened test changed from the Parameters menu as a user does: the test
// information, the loading scheme and the sensors; what the tables show afterwards, what is saved
// and what a cancelled dialog leaves.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"

#include <QLineEdit>
#include <QTest>

namespace {

class SetupJourney : public Journey {
protected:
    // Replaces the text of an edit of the dialog shown as a user does: selects it all and types.
    static void Retype(CDialog& dlg, int id, const QString& text) {
        QWidget* w = dlg.GetDlgItem(id)->widget();
        ASSERT_TRUE(w) << id;
        w->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->selectAll();
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, text);
    }
    // Every row of a grid, its cells joined: one line a row.
    static std::string Rows(CGridCtrl* grid) {
        QStringList rows;
        for (int r = 0; grid && r < grid->GetRowCount(); ++r)
            rows << Row(grid, r).join('|');
        return rows.join('\n').toStdString();
    }
};

} // namespace

// A recorded test whose reading intervals (5, 10, 15, 15, 20, 30, ...) are not its standard's:
// the scheme dialog shows the intervals the test was recorded with, and confirming it unchanged
// leaves the summary's level durations and the detail table as they were, with nothing to undo.
// A column switch confirmed takes its column out of the detail table; one cancelled leaves it.
TEST_F(SetupJourney, LoadingSchemeConfirmedUnchangedKeepsTheRecordedIntervals) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "scheme.qel")}));
    const std::string summary = Rows(SummaryGrid());
    const std::string detail = Rows(DetailGrid());
    ASSERT_GT(SummaryGrid()->GetRowCount(), 3);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));

    QStringList shown;
    ui.Dialog([&](CDialog& dlg) {
        for (int id = 1574; id <= 1582; ++id)
            shown << dlg.GetDlgItemText(id);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    EXPECT_EQ(shown.join(',').toStdString(), "5,10,15,15,20,30,30,30,45");
    EXPECT_EQ(Rows(SummaryGrid()), summary) << "the level durations follow the recorded intervals";
    EXPECT_EQ(Rows(DetailGrid()), detail);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO)) << "nothing changed";

    const QString oil = QStringLiteral("油压\r\n(MPa)");
    const QString time = QStringLiteral("观测时间");
    ASSERT_GE(ColumnOf(DetailGrid(), oil), 0);
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1222)->Click(); // "显示观测时间" off
        dlg.GetDlgItem(IDCANCEL)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    EXPECT_GE(ColumnOf(DetailGrid(), time), 0) << "a cancelled switch leaves its column";
    EXPECT_EQ(Rows(SummaryGrid()), summary);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));

    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1223)->Click(); // "显示油压" off
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_DATA_SETTINGS));
    EXPECT_EQ(ColumnOf(DetailGrid(), oil), -1);
    EXPECT_GE(ColumnOf(DetailGrid(), time), 0);
    EXPECT_EQ(Rows(SummaryGrid()), summary);
    EXPECT_TRUE(IsEnabled(cmd::ID_EDIT_UNDO)) << "the switch can be taken back";
}

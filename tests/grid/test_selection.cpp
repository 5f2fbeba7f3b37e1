#include "gridtestutil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
void Click(CGridCtrl& g, QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(g.viewport(), Qt::LeftButton, mods, pt);
}
} // namespace

TEST(GridSelection, HeadingClickSortsAscendingThenDescending) {
    auto g = MakeShownGrid(5, 3, 1, 1);
    g->SetListMode(true);
    const char* texts[] = {"", "b", "c", "a", "d"};
    for (int r = 1; r < 5; ++r)
        g->SetItemText(r, 1, texts[r]);
    auto column = [&] {
        QString s;
        for (int r = 1; r < 5; ++r)
            s += g->GetItemText(r, 1);
        return s;
    };
    Click(*g, CellCentre(*g, 0, 1));
    EXPECT_EQ(column(), "abcd");
    Click(*g, CellCentre(*g, 0, 1));
    EXPECT_EQ(column(), "dcba");
    Click(*g, CellCentre(*g, 0, 2)); // another heading: ascending again
    EXPECT_TRUE(g->GetSortAscending());
    EXPECT_EQ(g->GetSortColumn(), 2);
}

TEST(GridSelection, SelectedRowSignalCarriesRowLessTwo) {
    // The detail grid: list mode, single-row selection, column 0 left out of the selection.
    auto g = MakeShownGrid(30, 6, 2, 1);
    g->SetListMode(true);
    g->SetSingleRowSelection(true);
    g->SetNoSelectColumn(0);
    QSignalSpy spy(g.get(), &CGridCtrl::GridSelRow);
    Click(*g, CellCentre(*g, 5, 3));
    EXPECT_EQ(spy.count(), 0); // posted
    Pump();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 0);
    EXPECT_EQ(spy[0][1].toInt(), 3);
    EXPECT_EQ(g->GetSelectedCellRange(), CCellRange(5, 1, 5, 5));
    EXPECT_EQ(g->GetFocusCell(), CCellID(5, 3));

    // A grid whose no-select column is -1 sends 1.
    g->SetNoSelectColumn(-1);
    Click(*g, CellCentre(*g, 7, 2));
    Pump();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].toInt(), 1);
    EXPECT_EQ(spy[1][1].toInt(), 5);

    // Keys: Down posts the new row; End the last row; Down on the last row posts nothing.
    g->OnKeyDown(CGridCtrl::KeyDown);
    g->OnKeyDown(CGridCtrl::KeyEnd);
    g->OnKeyDown(CGridCtrl::KeyDown);
    Pump();
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy[2][1].toInt(), 6);
    EXPECT_EQ(spy[3][1].toInt(), 27);
    EXPECT_EQ(g->GetFocusCell().row, 29);
}

// The detail grid with cell selection: a click picks the clicked cell alone and still reports
// its row; a click in the fixed column still picks the row; Down moves the one-cell selection.
TEST(GridSelection, CellSelectionInListModePicksOneCellAndReportsItsRow) {
    auto g = MakeShownGrid(30, 6, 2, 1);
    g->SetListMode(true);
    g->SetSingleRowSelection(true);
    g->SetNoSelectColumn(0);
    g->SetCellSelectionInList(true);
    QSignalSpy spy(g.get(), &CGridCtrl::GridSelRow);
    Click(*g, CellCentre(*g, 5, 3));
    Pump();
    EXPECT_EQ(g->GetSelectedCellRange(), CCellRange(5, 3, 5, 3));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toInt(), 3);
    g->OnKeyDown(CGridCtrl::KeyDown);
    Pump();
    EXPECT_EQ(g->GetSelectedCellRange(), CCellRange(6, 3, 6, 3));
    ASSERT_EQ(spy.count(), 2);
    Click(*g, CellCentre(*g, 9, 0));
    Pump();
    EXPECT_EQ(g->GetSelectedCellRange(), CCellRange(9, 1, 9, 5));
}

TEST(GridSelection, CellClickOutsideListModePostsNoRow) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    QSignalSpy spy(g.get(), &CGridCtrl::GridSelRow);
    QSignalSpy command(g.get(), &CGridCtrl::GridCommand);
    g->SetDlgCtrlID(1234);
    Click(*g, CellCentre(*g, 3, 2));
    Pump();
    EXPECT_EQ(spy.count(), 0);
    ASSERT_EQ(command.count(), 1);
    EXPECT_EQ(command[0][0].toInt(), 1234);
    EXPECT_EQ(g->GetSelectedCellRange(), CCellRange(3, 2, 3, 2));
    // Shift extends from the focus.
    Click(*g, CellCentre(*g, 5, 4), Qt::ShiftModifier);
    EXPECT_EQ(g->GetSelectedCellRange(), CCellRange(3, 2, 5, 4));
    // A click in the fixed column selects rows and posts the row.
    Click(*g, CellCentre(*g, 6, 0));
    Pump();
    EXPECT_EQ(g->GetSelectedCellRange(), CCellRange(6, 1, 6, 4));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toInt(), 4);
    g->ResetSelectedRange();
    EXPECT_FALSE(g->IsValid(g->GetSelectedCellRange()));
}

TEST(GridSelection, KeysStepThroughCoveredCellsOneByOne) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    g->MergeCells(3, 2, 2, 1, 0); // rows 3-5, columns 2-3
    g->SetFocusCell(2, 2);
    g->OnKeyDown(CGridCtrl::KeyDown);
    EXPECT_EQ(g->GetFocusCell(), CCellID(3, 2));
    g->OnKeyDown(CGridCtrl::KeyDown);
    EXPECT_EQ(g->GetFocusCell(), CCellID(4, 2)); // a covered cell takes the focus itself
    g->OnKeyDown(CGridCtrl::KeyRight);
    EXPECT_EQ(g->GetFocusCell(), CCellID(4, 3));
    EXPECT_TRUE(g->GetItemState(4, 3) & CGridCell::StateFocused);
    g->OnKeyDown(CGridCtrl::KeyDown);
    g->OnKeyDown(CGridCtrl::KeyDown);
    EXPECT_EQ(g->GetFocusCell(), CCellID(6, 3)); // out of the block below
    // Left and right stay within the non-fixed columns; Tab wraps to the next row.
    g->OnKeyDown(CGridCtrl::KeyLeft);
    g->OnKeyDown(CGridCtrl::KeyLeft);
    g->OnKeyDown(CGridCtrl::KeyLeft);
    EXPECT_EQ(g->GetFocusCell(), CCellID(6, 1));
    g->SetFocusCell(6, 4);
    g->OnKeyDown(CGridCtrl::KeyTab);
    EXPECT_EQ(g->GetFocusCell(), CCellID(7, 1));
    g->OnKeyDown(CGridCtrl::KeyTab, Qt::ShiftModifier);
    EXPECT_EQ(g->GetFocusCell(), CCellID(6, 4));
}

TEST(GridSelection, PageKeysMoveTheFocusWithTheView) {
    auto g = MakeShownGrid(200, 4, 1, 1, 400, 300);
    g->SetFocusCell(3, 2);
    const int top = g->GetTopleftNonFixedCell().row;
    g->OnKeyDown(CGridCtrl::KeyNext);
    const int moved = g->GetTopleftNonFixedCell().row - top;
    EXPECT_GT(moved, 0);
    EXPECT_EQ(g->GetFocusCell().row, 3 + moved);
    g->OnKeyDown(CGridCtrl::KeyHome);
    EXPECT_EQ(g->GetFocusCell().row, 1);
    EXPECT_EQ(g->GetScrollPos32(true), 0);
    g->OnKeyDown(CGridCtrl::KeyPrior); // nothing moved: first non-fixed row
    EXPECT_EQ(g->GetFocusCell().row, 1);
    g->OnKeyDown(CGridCtrl::KeyEnd);
    EXPECT_EQ(g->GetFocusCell().row, 199);
    EXPECT_TRUE(g->IsCellVisible(199, 2));
}

TEST(GridSelection, DraggingAHeadingEdgeResizesTheColumn) {
    auto g = MakeShownGrid(10, 5, 1, 1, 400, 300, 20, 50);
    QRect head;
    g->GetCellRect(0, 2, &head);
    const QPoint edge(head.right(), head.center().y());
    QTest::mouseMove(g->viewport(), edge);
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(g->viewport(), edge + QPoint(30, 0));
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, edge + QPoint(30, 0));
    EXPECT_EQ(g->GetColumnWidth(2), 49 + 30); // release point minus the left edge
    EXPECT_EQ(g->GetColumnWidth(3), 50);

    // A press just right of a column's left edge resizes the column before it.
    g->GetCellRect(0, 4, &head);
    const QPoint left(head.left() + 2, head.center().y());
    QTest::mouseMove(g->viewport(), left);
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, left);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, left - QPoint(20, 0));
    EXPECT_EQ(g->GetColumnWidth(3), 50 - 20 + 2);
    EXPECT_EQ(g->GetColumnWidth(4), 50);

    // Rows resize by their divider in the fixed column.
    QRect rowHead;
    g->GetCellRect(3, 0, &rowHead);
    const QPoint bottom(rowHead.center().x(), rowHead.bottom());
    QTest::mouseMove(g->viewport(), bottom);
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, bottom);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, bottom + QPoint(0, 15));
    EXPECT_EQ(g->GetRowHeight(3), 19 + 15);
}

TEST(GridSelection, RightButtonReleasePostsScreenPoint) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    QSignalSpy spy(g.get(), &CGridCtrl::GridPopupMenu);
    const QPoint pt = CellCentre(*g, 0, 2); // over a fixed cell too
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, pt);
    Pump();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toPoint(), g->viewport()->mapToGlobal(pt));
}

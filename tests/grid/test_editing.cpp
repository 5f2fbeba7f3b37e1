#include "gridtestutil.h"

#include <QClipboard>
#include <QMimeData>
#include <QShortcut>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Installs touch hooks for one test and removes them again.
struct TouchHooks {
    explicit TouchHooks(int result, QString value = {}) {
        GridShellHooks h;
        h.softKeyboard = [] { return true; };
        h.runKeypad = [this, result, value](QWidget*, const QRect& rc, bool bTime, QString& out) {
            ++calls;
            lastTime = bTime;
            lastRect = rc;
            startedEmpty = out.isEmpty();
            out = value;
            return result;
        };
        CGridCtrl::SetShellHooks(h);
    }
    ~TouchHooks() { CGridCtrl::SetShellHooks({}); }
    int calls = 0;
    bool lastTime = false;
    bool startedEmpty = false;
    QRect lastRect;
};

void TypeChar(QWidget* w, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}
} // namespace

TEST(GridEditing, DigitsAreLimitedAndLettersRefused) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    Activate(*g);
    g->OnEditCell(2, 2, CGridCtrl::KeyLButton);
    CInPlaceEdit* edit = g->GetInPlaceEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(g->IsEditing());
    QTest::keyClicks(edit, "1234567890");
    EXPECT_EQ(edit->text(), "123456789");
    QTest::keyClicks(edit, ".");
    EXPECT_EQ(edit->text(), "123456789.");
    QTest::keyClicks(edit, "a");
    TypeChar(edit, QString::fromUtf8("中"));
    TypeChar(edit, "+");
    EXPECT_EQ(edit->text(), "123456789.");
    QTest::keyClicks(edit, "-:");
    EXPECT_EQ(edit->text(), "123456789.-:");
    edit->selectAll();
    QTest::keyClicks(edit, "7"); // a selection may be replaced
    EXPECT_EQ(edit->text(), "7");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "");
}

TEST(GridEditing, EnterReportsTheEditOnce) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    Activate(*g);
    g->SetItemText(3, 2, "5");
    QSignalSpy ends(g.get(), &CGridCtrl::GridEndEdit);
    QSignalSpy notes(g.get(), &CGridCtrl::GridNotify);
    g->OnEditCell(3, 2, CGridCtrl::KeyLButton);
    QPointer<CInPlaceEdit> edit = g->GetInPlaceEdit();
    ASSERT_TRUE(edit);
    QTest::keyClick(edit, Qt::Key_Escape); // no effect
    QTest::keyClick(edit, Qt::Key_Tab);    // no effect
    EXPECT_TRUE(edit && edit->isVisible());
    QTest::keyClicks(edit, "7");
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
    EXPECT_FALSE(edit);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(ends[0][0].toInt(), 3);
    EXPECT_EQ(ends[0][1].toInt(), 2);
    int endLabel = 0;
    for (const auto& n : notes)
        endLabel += n[2].toInt() == CGridCtrl::NotifyEndLabelEdit;
    EXPECT_EQ(endLabel, 1);
    EXPECT_EQ(g->GetItemText(3, 2), "57");
    EXPECT_TRUE(g->GetModified(3, 2));
    EXPECT_FALSE(g->IsEditing());
    EXPECT_EQ(g->GetInPlaceEdit(), nullptr); // no next edit after Enter

    // An unchanged text is not marked modified.
    g->SetModified(false);
    g->OnEditCell(4, 2, CGridCtrl::KeyLButton);
    ASSERT_NE(g->GetInPlaceEdit(), nullptr);
    QTest::keyClick(g->GetInPlaceEdit(), Qt::Key_Return);
    Pump();
    EXPECT_FALSE(g->GetModified(4, 2));
    EXPECT_EQ(ends.count(), 2);
}

// A shortcut of the window (Ctrl+S) pressed in an open edit: the edit ends, its owner takes the
// value, then the shortcut runs. Ctrl keys the window does not use stay with the edit.
TEST(GridEditing, WindowShortcutEndsTheEditBeforeItRuns) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    Activate(*g);
    QStringList order;
    QObject::connect(g.get(), &CGridCtrl::GridEndEdit, [&] { order << "edit " + g->GetItemText(3, 2); });
    QShortcut save(QKeySequence(QStringLiteral("Ctrl+S")), g.get());
    QObject::connect(&save, &QShortcut::activated, [&] { order << "save"; });
    g->OnEditCell(3, 2, CGridCtrl::KeyLButton);
    QPointer<CInPlaceEdit> edit = g->GetInPlaceEdit();
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "7");
    QTest::keyClick(edit, Qt::Key_K, Qt::ControlModifier); // no command: the edit stays
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); // the edit's own: select all
    ASSERT_TRUE(edit && edit->isVisible());
    EXPECT_TRUE(edit->hasSelectedText());
    QTest::keyClicks(edit, "8");
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    Pump();
    EXPECT_FALSE(edit);
    EXPECT_EQ(order, (QStringList{"edit 8", "save"}));
}

// Before its owner writes the table anew (the rows under it are about to change), an open edit
// is ended as Enter ends it and reported at once with the text typed; so is an edit ended a
// moment ago whose report is still on its way. Nothing open: nothing is reported.
TEST(GridEditing, DeliverOpenEditReportsTheTypedTextAtOnce) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    Activate(*g);
    g->SetItemText(3, 2, "5");
    QStringList reports;
    QObject::connect(g.get(), &CGridCtrl::GridEndEdit, [&](int r, int c) {
        reports << QStringLiteral("%1,%2 %3").arg(r).arg(c).arg(g->GetItemText(r, c));
    });
    g->OnEditCell(3, 2, CGridCtrl::KeyLButton);
    QPointer<CInPlaceEdit> edit = g->GetInPlaceEdit();
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "7");
    g->DeliverOpenEdit();
    EXPECT_EQ(reports, QStringList{"3,2 57"});
    EXPECT_EQ(g->GetInPlaceEdit(), nullptr);
    EXPECT_FALSE(g->IsEndEditPending());
    g->SetItemText(3, 2, "5"); // the owner writes the table again
    Pump();
    EXPECT_EQ(reports.size(), 1) << "reported twice";

    // Ended with Enter, its report not yet delivered.
    g->OnEditCell(4, 2, CGridCtrl::KeyLButton);
    ASSERT_NE(g->GetInPlaceEdit(), nullptr);
    QTest::keyClicks(g->GetInPlaceEdit(), "8");
    QTest::keyClick(g->GetInPlaceEdit(), Qt::Key_Return);
    ASSERT_TRUE(g->IsEndEditPending());
    g->DeliverOpenEdit();
    EXPECT_EQ(reports, (QStringList{"3,2 57", "4,2 8"}));
    EXPECT_FALSE(g->IsEndEditPending());

    g->DeliverOpenEdit();
    Pump();
    EXPECT_EQ(reports.size(), 2);
}

TEST(GridEditing, CtrlArrowMovesOnToTheNextEdit) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    Activate(*g);
    g->SetFocusCell(2, 2);
    g->OnEditCell(2, 2, CGridCtrl::KeyLButton); // opened with the mouse
    CInPlaceEdit* edit = g->GetInPlaceEdit();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Down); // stays inside
    EXPECT_EQ(g->GetInPlaceEdit(), edit);
    QTest::keyClicks(edit, "1");
    QTest::keyClick(edit, Qt::Key_Down, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(g->GetItemText(2, 2), "1");
    EXPECT_EQ(g->GetFocusCell(), CCellID(3, 2));
    CInPlaceEdit* next = g->GetInPlaceEdit();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetRow(), 3);
    EXPECT_TRUE(next->ExitsOnArrows());
    QTest::keyClicks(next, "2");
    QTest::keyClick(next, Qt::Key_Down); // a plain Down moves on now
    Pump();
    EXPECT_EQ(g->GetItemText(3, 2), "2");
    ASSERT_NE(g->GetInPlaceEdit(), nullptr);
    EXPECT_EQ(g->GetInPlaceEdit()->GetRow(), 4);
    QTest::keyClick(g->GetInPlaceEdit(), Qt::Key_Return);
    Pump();
}

TEST(GridEditing, MouseStartsEditsButNotOnLockedCells) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    Activate(*g);
    g->LockColumns(3, 3);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, CellCentre(*g, 4, 3));
    EXPECT_EQ(g->GetInPlaceEdit(), nullptr);
    // A second click on the focus cell edits it.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellCentre(*g, 4, 2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, CellCentre(*g, 4, 2));
    ASSERT_NE(g->GetInPlaceEdit(), nullptr);
    EXPECT_FALSE(g->GetInPlaceEdit()->ExitsOnArrows());
    QTest::keyClick(g->GetInPlaceEdit(), Qt::Key_Return);
    Pump();
}

TEST(GridEditing, BlockEditsItsMaster) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    Activate(*g);
    g->MergeCells(2, 2, 2, 0, 0);
    g->SetItemText(2, 2, "100");
    QSignalSpy ends(g.get(), &CGridCtrl::GridEndEdit);
    g->OnEditCell(3, 2, CGridCtrl::KeyLButton);
    CInPlaceEdit* edit = g->GetInPlaceEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetRow(), 2);
    EXPECT_EQ(edit->text(), "100");
    QRect own, last;
    g->GetCellRect(3, 2, &own);
    g->GetCellRect(4, 2, &last);
    EXPECT_EQ(edit->geometry().top(), own.top() - 1);
    EXPECT_EQ(edit->geometry().bottom(), last.bottom() + 1);
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
    ASSERT_EQ(ends.count(), 1);
    EXPECT_EQ(ends[0][0].toInt(), 2);
}

TEST(GridTouch, KeypadByColumnAndCancel) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    QSignalSpy ends(g.get(), &CGridCtrl::GridEndEdit);
    {
        TouchHooks hooks(2); // Cancel
        g->SetItemText(3, 2, "old");
        g->OnEditCell(3, 2, CGridCtrl::KeyLButton);
        EXPECT_EQ(hooks.calls, 1);
        EXPECT_FALSE(hooks.lastTime);
        EXPECT_TRUE(hooks.startedEmpty);
        QRect cell;
        g->GetCellRect(3, 2, &cell);
        EXPECT_EQ(hooks.lastRect.top(), cell.top() + 100);
        Pump();
        EXPECT_EQ(ends.count(), 0);
        EXPECT_EQ(g->GetItemText(3, 2), "old");
        EXPECT_FALSE(g->IsEditing());
        EXPECT_EQ(g->GetInPlaceEdit(), nullptr);
    }
    {
        TouchHooks hooks(1, "12:30:00");
        g->OnEditCell(4, 1, CGridCtrl::KeyLButton); // column 1: the time keypad
        EXPECT_TRUE(hooks.lastTime);
        Pump();
        EXPECT_EQ(g->GetItemText(4, 1), "12:30:00");
        ASSERT_EQ(ends.count(), 1);
        EXPECT_EQ(ends[0][1].toInt(), 1);
        // Locked cells open no keypad.
        g->LockColumns(3, 3);
        g->OnEditCell(4, 3, CGridCtrl::KeyLButton);
        EXPECT_EQ(hooks.calls, 1);
    }
}

// While the keypad is open the table may be filled again (a running test ends): its lines may
// then stand for other rows, and the value entered is written into none of them.
TEST(GridTouch, KeypadValueIsNotWrittenWhereTheTableWasFilledAgainMeanwhile) {
    auto g = MakeShownGrid(10, 5, 1, 1);
    QSignalSpy ends(g.get(), &CGridCtrl::GridEndEdit);
    g->SetItemText(3, 2, "0.25");
    for (const bool refilled : {true, false}) {
        SCOPED_TRACE(refilled ? "filled again" : "as it was");
        GridShellHooks h;
        h.softKeyboard = [] { return true; };
        h.runKeypad = [&g, refilled](QWidget*, const QRect&, bool, QString& out) {
            if (refilled)
                g->RowsRefilled();
            out = "9.99";
            return 1;
        };
        CGridCtrl::SetShellHooks(h);
        g->OnEditCell(3, 2, CGridCtrl::KeyLButton);
        Pump();
        CGridCtrl::SetShellHooks({});
        EXPECT_EQ(g->GetItemText(3, 2), refilled ? "0.25" : "9.99");
        EXPECT_EQ(ends.count(), refilled ? 0 : 1);
        EXPECT_FALSE(g->IsEditing());
    }
}

TEST(GridClipboard, CopyGivesTabsNewlinesAndBlanks) {
    auto g = MakeShownGrid(10, 6, 1, 1);
    const char* texts[2][3] = {{"a", "", "c"}, {"d", "e", "f"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            g->SetItemText(2 + r, 2 + c, texts[r][c]);
    EXPECT_EQ(g->CopyTextFromGrid(), nullptr); // nothing selected
    EXPECT_FALSE(g->CanEditCopy());
    g->SetSelectedRange(2, 2, 3, 4);
    EXPECT_EQ(g->GetSelectedText(), "a\t \tc\nd\te\tf");
    g->SetFocusCell(2, 2);
    g->OnKeyDown(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "a\t \tc\nd\te\tf");
    // Unselected cells inside the range contribute nothing but keep their tabs.
    g->SetItemState(2, 3, g->GetItemState(2, 3) & ~CGridCell::StateSelected);
    EXPECT_EQ(g->GetSelectedText(), "a\t\tc\nd\te\tf");
}

TEST(GridClipboard, PasteFillsCellsSkipsLockedAndReportsEachCell) {
    auto g = MakeShownGrid(10, 6, 1, 1);
    g->LockColumns(3, 3);
    g->SetItemText(5, 3, "keep");
    QSignalSpy ends(g.get(), &CGridCtrl::GridEndEdit);
    ASSERT_TRUE(g->PasteTextToGrid(CCellID(5, 2), QString("1,2\n3\t4")));
    EXPECT_EQ(g->GetItemText(5, 2), "1");
    EXPECT_EQ(g->GetItemText(5, 3), "keep");
    EXPECT_EQ(g->GetItemText(6, 2), "3");
    EXPECT_EQ(g->GetItemText(6, 3), "");
    Pump();
    ASSERT_EQ(ends.count(), 2); // each unlocked pasted cell goes to the view's check
    EXPECT_EQ(ends[0][0].toInt(), 5);
    EXPECT_EQ(ends[1][0].toInt(), 6);

    g->UnlockColumns(3, 3, 10);
    ASSERT_TRUE(g->PasteTextToGrid(CCellID(5, 2), QString("1,2\n3\t4")));
    EXPECT_EQ(g->GetItemText(5, 3), "2");
    EXPECT_EQ(g->GetItemText(6, 3), "4");
    EXPECT_TRUE(g->GetModified(6, 3));

    // Every separator ends a field: an empty or blank field leaves its cell as it is and the
    // fields after it keep their columns. Blanks are trimmed, the edge of the grid drops fields,
    // and a final newline adds no line.
    g->SetItemText(8, 4, "below");
    g->SetItemText(7, 3, "kept");
    g->SetItemText(7, 4, "kept too");
    ASSERT_TRUE(g->PasteTextToGrid(CCellID(7, 2), QString(" 8 ,,\t \t9,10\n")));
    EXPECT_EQ(g->GetItemText(7, 2), "8");
    EXPECT_EQ(g->GetItemText(7, 3), "kept");
    EXPECT_EQ(g->GetItemText(7, 4), "kept too");
    EXPECT_EQ(g->GetItemText(7, 5), "");
    ASSERT_TRUE(g->PasteTextToGrid(CCellID(7, 4), QString("\t9,10\n")));
    EXPECT_EQ(g->GetItemText(7, 4), "kept too");
    EXPECT_EQ(g->GetItemText(7, 5), "9");
    EXPECT_EQ(g->GetItemText(8, 4), "below");
    // A locked or invalid target cell refuses the paste.
    g->LockColumns(2, 2);
    EXPECT_FALSE(g->PasteTextToGrid(CCellID(5, 2), QString("x")));
    EXPECT_FALSE(g->PasteTextToGrid(CCellID(50, 2), QString("x")));
}

// A paste check that refuses one text refuses the whole paste: no cell is written or reported.
// The check sees every cell the paste would write, locked cells left out.
TEST(GridClipboard, APasteTheCheckRefusesWritesNothing) {
    auto g = MakeShownGrid(10, 6, 1, 1);
    g->LockColumns(3, 3);
    g->SetItemText(5, 2, "old");
    std::vector<GridPasteTarget> seen;
    g->SetPasteCheck([&](const std::vector<GridPasteTarget>& targets) {
        seen = targets;
        for (const GridPasteTarget& t : targets)
            if (t.text == "x")
                return false;
        return true;
    });
    QSignalSpy ends(g.get(), &CGridCtrl::GridEndEdit);
    EXPECT_FALSE(g->PasteTextToGrid(CCellID(5, 2), QString("1\t2\t3\nx")));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].col, 4);
    EXPECT_EQ(g->GetItemText(5, 2), "old");
    EXPECT_EQ(g->GetItemText(5, 4), "");
    EXPECT_EQ(g->GetItemText(6, 2), "");
    Pump();
    EXPECT_EQ(ends.count(), 0);
    ASSERT_TRUE(g->PasteTextToGrid(CCellID(5, 2), QString("1\t2\t3")));
    EXPECT_EQ(g->GetItemText(5, 2), "1");
    EXPECT_EQ(g->GetItemText(5, 4), "3");
}

TEST(GridClipboard, CutEmptiesEditableCellsOnly) {
    auto g = MakeShownGrid(10, 6, 1, 1);
    g->SetItemText(2, 2, "x");
    g->SetItemText(2, 3, "y");
    g->LockColumns(3, 3);
    g->SetSelectedRange(2, 2, 2, 3);
    g->OnEditCut();
    EXPECT_EQ(QApplication::clipboard()->text(), "x\ty");
    EXPECT_EQ(g->GetItemText(2, 2), "");
    EXPECT_EQ(g->GetItemText(2, 3), "y");
    g->SetEditable(false);
    g->SetItemText(2, 2, "z");
    g->SetSelectedRange(2, 2, 2, 2);
    g->OnEditCut();
    EXPECT_EQ(g->GetItemText(2, 2), "z");
    EXPECT_FALSE(g->CanEditCut());
}

TEST(GridClipboard, DropPastesThroughTheSameCheck) {
    auto g = MakeShownGrid(10, 6, 1, 1);
    g->EnableDragAndDrop(true);
    QSignalSpy ends(g.get(), &CGridCtrl::GridEndEdit);
    QMimeData data;
    data.setText("42\t43");
    const QPoint pt = CellCentre(*g, 4, 2);
    QDragEnterEvent enter(pt, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &enter);
    EXPECT_TRUE(g->GetItemState(4, 2) & CGridCell::StateDropTarget);
    QDropEvent drop(QPointF(pt), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &drop);
    EXPECT_FALSE(g->GetItemState(4, 2) & CGridCell::StateDropTarget);
    EXPECT_EQ(g->GetItemText(4, 2), "42");
    EXPECT_EQ(g->GetItemText(4, 3), "43");
    Pump();
    EXPECT_EQ(ends.count(), 2);

    // Over a locked cell there is no drop cell.
    g->LockColumns(2, 2);
    QDragEnterEvent enter2(pt, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &enter2);
    EXPECT_FALSE(g->GetItemState(4, 2) & CGridCell::StateDropTarget);
}

// Scrolling ends an open edit before the table moves: by the scroll handler, by the scroll
// bar's own arrows and by the wheel. Keys typed afterwards never land in a row the user did
// not edit.
TEST(GridEditing, ScrollingEndsTheOpenEditFirst) {
    enum Way { Handler, ScrollBarArrow, Wheel };
    for (Way way : {Handler, ScrollBarArrow, Wheel}) {
        SCOPED_TRACE(int(way));
        auto g = MakeShownGrid(40, 5, 1, 1, 400, 300, 20, 50, true);
        Activate(*g);
        g->SetItemText(4, 3, "5");
        g->SetItemText(6, 3, "9");
        QSignalSpy ends(g.get(), &CGridCtrl::GridEndEdit);
        g->SetFocusCell(4, 3);
        g->OnEditCell(4, 3, CGridCtrl::KeyLButton);
        QPointer<CInPlaceEdit> edit = g->GetInPlaceEdit();
        ASSERT_TRUE(edit);
        QTest::keyClicks(edit, "1");
        switch (way) {
        case Handler:
            g->OnVScroll(CGridCtrl::SB_LINEDOWN);
            g->OnVScroll(CGridCtrl::SB_LINEDOWN);
            break;
        case ScrollBarArrow:
            g->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            g->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            break;
        case Wheel: {
            const QPoint at = CellCentre(*g, 8, 2);
            QWheelEvent wheel(at, g->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(g->viewport(), &wheel);
            break;
        }
        }
        Pump();
        EXPECT_EQ(g->GetInPlaceEdit(), nullptr);
        EXPECT_GT(g->GetScrollPos32(true), 0);
        EXPECT_EQ(ends.count(), 1);
        EXPECT_EQ(g->GetItemText(4, 3), "51"); // the edit kept what was typed before the scroll
        // Typing now goes to the grid: an edit that opens sits over its own cell.
        QTest::keyClicks(g.get(), "77");
        if (CInPlaceEdit* next = g->GetInPlaceEdit()) {
            QRect cell;
            ASSERT_TRUE(g->GetCellRect(next->GetRow(), next->GetColumn(), &cell));
            EXPECT_EQ(next->geometry().topLeft(), cell.topLeft());
            QTest::keyClick(next, Qt::Key_Return);
        }
        Pump();
        EXPECT_EQ(g->GetItemText(6, 3), "9");
    }
}

// Rows added at the end bring the scroll bars while a cell is edited: the area shrinks, the cells
// keep their places, and the edit stays open over its cell with what is typed, reported once when
// it ends. The grid itself resized ends the edit, what was typed taken.
TEST(GridEditing, ScrollBarsComingWithAddedRowsKeepTheOpenEdit) {
    auto g = MakeShownGrid(10, 12, 1, 1, 400, 300, 20, 50, true);
    Activate(*g);
    ASSERT_FALSE(g->verticalScrollBar()->isVisible());
    g->SetItemText(3, 2, "5");
    QSignalSpy ends(g.get(), &CGridCtrl::GridEndEdit);
    g->OnEditCell(3, 2, CGridCtrl::KeyLButton);
    QPointer<CInPlaceEdit> edit = g->GetInPlaceEdit();
    ASSERT_TRUE(edit);
    const QSize area = g->viewport()->size();
    QTest::keyClicks(edit, "1");
    g->GrowRowCount(40);
    Pump();
    ASSERT_TRUE(g->verticalScrollBar()->isVisible());
    ASSERT_LT(g->viewport()->width(), area.width());
    ASSERT_EQ(g->GetInPlaceEdit(), edit.data()) << "the edit closed as the scroll bar came";
    EXPECT_EQ(QApplication::focusWidget(), edit.data());
    QRect cell;
    ASSERT_TRUE(g->GetCellRect(3, 2, &cell));
    EXPECT_EQ(edit->geometry().topLeft(), cell.topLeft());
    EXPECT_EQ(ends.count(), 0);
    EXPECT_EQ(g->GetItemText(3, 2), "5");
    QTest::keyClicks(edit, "2");
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
    EXPECT_FALSE(edit);
    EXPECT_EQ(g->GetItemText(3, 2), "512");
    ASSERT_EQ(ends.count(), 1);
    EXPECT_EQ(ends[0][0].toInt(), 3);

    g->OnEditCell(4, 2, CGridCtrl::KeyLButton);
    edit = g->GetInPlaceEdit();
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, "3");
    g->resize(380, 280);
    Pump();
    EXPECT_FALSE(edit) << "a resized grid keeps the edit open";
    EXPECT_EQ(g->GetItemText(4, 2), "3");
    EXPECT_EQ(ends.count(), 2);
}

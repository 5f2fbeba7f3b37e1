// A correction typed into the detail table of a running test while its readings keep arriving:
// the editor opened with two clicks on a recorded reading's gauge cell, the readings shown by
// the view's clock tick (OnTimer(0), the path by which every reading reaches the table), the
// value ended with Enter.
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "grid/inplaceedit.h"
#include "platform/core/clock.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

struct LiveEdit : ::testing::Test {
    void SetUp() override {
        clock = std::make_shared<platform::SimulatedClock>();
        platform::InstallClock(clock);
        doc = std::make_unique<CQEL_VZIVDoc>();
        doc->m_bLiveTest = 1;
        doc->m_bTestStarted = 1;
        for (CTestData* r : {&doc->m_TestData, &doc->m_SavedData})
            for (int ch = 0; ch < 16; ++ch) {
                r->m_bChannelUsed[ch] = ch < 2;
                r->m_cChannelCode[ch] = ch < 2 ? '2' : '0';
                r->m_cChannelFlag[ch] = ch < 2 ? 'T' : 'F';
            }
        for (int ch = 0; ch < 2; ++ch)
            doc->m_SensorSetDlg.m_bChannel[ch] = 1;
    }
    void TearDown() override {
        v.reset();
        platform::InstallClock(nullptr);
    }
    // The view of the running test, `height` pixels high, shown and active.
    void Show(int height) {
        v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->resize(1000, height);
        v->OnInitialUpdate();
        v->show();
        v->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
        grid = v->m_pGridDetail;
        gauge = v->BaseColumns(); // 表1
        ASSERT_EQ(grid->GetItemText(1, gauge), QStringLiteral("表1"));
    }
    // Reading i: gauges at i / 4 mm, four readings a level.
    static float Reading(int i) { return i * 0.25f; }
    void Append() {
        const bool channels[16] = {true, true};
        const int i = int(doc->m_TestData.m_vData.size());
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = 100.0f * float(1 + i / 4);
        char t[32];
        std::snprintf(t, sizeof t, "2024-05-01 %02d:%02d:00", 8 + i / 60, i % 60);
        row.m_strTime = t;
        row.m_fDisp[0] = row.m_fDisp[1] = Reading(i);
        doc->AddReading(channels, row, true);
        doc->m_TestData.Recalculate();
    }
    // A reading arrives and the view's clock ticks: the table shows it.
    void ReadingArrives() {
        Append();
        clock->Advance(1000);
        v->OnTimer(0);
        Pump();
    }
    static void Pump() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QPoint Centre(int row, int col) const {
        QRect rc;
        EXPECT_TRUE(grid->GetCellRect(row, col, &rc)) << "line " << row << " is not shown";
        return rc.center();
    }
    void Click(QPoint at) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at,
                          QApplication::doubleClickInterval() + 50);
        Pump();
    }
    // The editor opened by two clicks on a line's cell, emptied.
    CInPlaceEdit* OpenEmptied(int row, int col) {
        const QPoint at = Centre(row, col);
        Click(at);
        Click(at);
        CInPlaceEdit* edit = grid->GetInPlaceEdit();
        if (!edit)
            return nullptr;
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        return edit;
    }
    float Stored(int i) {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vData[std::size_t(i)].m_fDisp[0];
    }
    std::shared_ptr<platform::SimulatedClock> clock;
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> v;
    CGridCtrl* grid = nullptr;
    int gauge = 0;
};

} // namespace

// A table that starts shorter than its area: the readings arriving while the correction is
// typed make it longer than the area, and its scroll bar comes. The editor stays open on its
// line with what was typed, nothing is taken before Enter, and Enter stores the value typed in
// the clicked reading and in no other.
TEST_F(LiveEdit, CorrectionTypedAsReadingsArriveStaysInItsEditorUntilEnterAndLandsInItsRow) {
    for (int i = 0; i < 5; ++i)
        Append();
    ASSERT_NO_FATAL_FAILURE(Show(1100));
    v->OnTimer(0);
    Pump();
    ASSERT_FALSE(grid->verticalScrollBar()->isVisible()) << "the table should start shorter than its area";

    const int line = 3; // the second reading
    QPointer<CInPlaceEdit> edit = OpenEmptied(line, gauge);
    ASSERT_TRUE(edit) << "the cell's editor did not open";
    ASSERT_EQ(edit->GetRow(), line);
    ASSERT_EQ(edit->GetColumn(), gauge);
    QTest::keyClicks(edit, "9");
    int arrived = 0;
    while (!grid->verticalScrollBar()->isVisible() && arrived < 60) {
        ReadingArrives();
        ++arrived;
        ASSERT_EQ(grid->GetInPlaceEdit(), edit.data())
            << "the editor closed as reading " << 5 + arrived << " came";
        ASSERT_EQ(QApplication::focusWidget(), edit.data());
        EXPECT_EQ(edit->text(), QStringLiteral("9"));
        EXPECT_EQ(grid->GetFocusCell(), CCellID(line, gauge));
        EXPECT_FLOAT_EQ(Stored(1), Reading(1)) << "the half-typed correction was taken";
    }
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible()) << "the table never outgrew its area";
    ReadingArrives(); // and one more with the bar shown
    ASSERT_EQ(grid->GetInPlaceEdit(), edit.data());
    QRect cell;
    ASSERT_TRUE(grid->GetCellRect(line, gauge, &cell));
    EXPECT_EQ(edit->geometry().topLeft(), cell.topLeft()) << "the editor is no longer over its cell";

    QTest::keyClicks(edit, ".99");
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
    EXPECT_EQ(grid->GetInPlaceEdit(), nullptr);
    const int n = int(doc->m_TestData.m_vData.size());
    ASSERT_EQ(n, 5 + arrived + 1);
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(Stored(i), i == 1 ? 9.99f : Reading(i)) << "reading " << i;
    EXPECT_EQ(grid->GetItemText(line, gauge), QStringLiteral("9.99"));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(line, gauge));
    ASSERT_EQ(doc->m_SavedData.m_vLog.size(), 1u) << "one correction, logged once";
    EXPECT_FLOAT_EQ(doc->m_SavedData.m_vLog[0].m_fNew, 9.99f);
    // The next reading is shown, the correction kept.
    ReadingArrives();
    EXPECT_EQ(grid->GetItemText(line, gauge), QStringLiteral("9.99"));
    EXPECT_FALSE(grid->GetItemText(n + 2, gauge).isEmpty());
}

// A table that follows its newest reading: a reading that arrives between the click that picks
// a recorded reading and the click that opens its editor does not move the table under the
// pointer, so the second click, where the first one was, opens the editor on the reading the
// first one picked (the current cell and the selection stay on it). A moment later the table
// follows the readings again.
TEST_F(LiveEdit, SecondClickAfterAReadingArrivedOpensTheEditorOnTheReadingTheFirstPicked) {
    for (int i = 0; i < 30; ++i)
        Append();
    ASSERT_NO_FATAL_FAILURE(Show(600));
    v->OnTimer(0);
    Pump();
    auto newestInView = [&] {
        const CCellRange whole = grid->GetUnobstructedNonFixedCellRange();
        return v->m_nLiveRowCount + 1 >= whole.GetMinRow() && v->m_nLiveRowCount + 1 <= whole.GetMaxRow();
    };
    // the table follows its readings, and its first lines are above the area
    ReadingArrives();
    ASSERT_TRUE(newestInView());
    ASSERT_GT(grid->GetTopleftNonFixedCell().row, grid->GetFixedRowCount());

    const int line = grid->GetTopleftNonFixedCell().row + 3;
    const int reading = line - 2;
    const QPoint at = Centre(line, gauge);
    Click(at);
    ASSERT_EQ(grid->GetFocusCell(), CCellID(line, gauge));
    const int top = grid->GetTopleftNonFixedCell().row;
    ReadingArrives();
    EXPECT_EQ(grid->GetTopleftNonFixedCell().row, top) << "the table moved under the pointer";
    EXPECT_EQ(grid->GetFocusCell(), CCellID(line, gauge));
    const CCellRange selected = grid->GetSelectedCellRange();
    EXPECT_EQ(selected.GetMinRow(), line);
    EXPECT_EQ(selected.GetMaxRow(), line);
    Click(at);
    CInPlaceEdit* edit = grid->GetInPlaceEdit();
    ASSERT_NE(edit, nullptr) << "the second click opened no editor (the current cell is line "
                             << grid->GetFocusCell().row << ")";
    EXPECT_EQ(edit->GetRow(), line);
    EXPECT_EQ(edit->GetColumn(), gauge);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "7.5");
    ReadingArrives();
    ASSERT_EQ(grid->GetInPlaceEdit(), edit);
    QTest::keyClick(edit, Qt::Key_Return);
    Pump();
    const int n = int(doc->m_TestData.m_vData.size());
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(Stored(i), i == reading ? 7.5f : Reading(i)) << "reading " << i;
    EXPECT_EQ(grid->GetItemText(line, gauge), QStringLiteral("7.50"));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(line, gauge));

    // The edit ended and the moment passed: the newest reading is brought into view again.
    clock->Advance(10000);
    ReadingArrives();
    EXPECT_TRUE(newestInView()) << "the table no longer follows its readings";
    ReadingArrives();
    EXPECT_TRUE(newestInView());
}

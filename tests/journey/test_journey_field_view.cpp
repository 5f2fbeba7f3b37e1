// What the operator does in the view of a running test while its readings keep arriving.
#include "boxjourney.h"

#include "grid/gridctrl.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QThread>

namespace {
class LiveViewJourney : public BoxJourney {
protected:
    LiveViewJourney() : BoxJourney(60.0) {}

    // The gauge reading of row `row` of the running test's record.
    static float GaugeOf(CQEL_VZIVDoc* doc, int row, int channel) {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vData[row].m_fDisp[channel];
    }
    // A run started on the box and shown; its view, its detail table and the column of gauge 1
    // are kept below.
    CQEL_VZIVDoc* StartRun() {
        StartBox({});
        if (!StartNetworked())
            return nullptr;
        CQEL_VZIVDoc* doc = StartCustomRun("P1", "1000", "10", "2", "2", false);
        view = ActiveView();
        detail = DetailGrid();
        gauge = detail ? ColumnOf(detail, QStringLiteral("表1"), 1) : -1;
        return doc && view && gauge > 0 ? doc : nullptr;
    }
    CQEL_VZIVView* view = nullptr;
    CGridCtrl* detail = nullptr;
    int gauge = -1;
};
} // namespace

// A correction typed into an earlier reading stays in its editor while the readings that arrive
// meanwhile make the table grow, and lands whole, in the row and gauge chosen, when the operator
// ends it; the readings that arrived are all there.
TEST_F(LiveViewJourney, CorrectionTypedWhileTheTableGrowsLandsWholeInTheCellChosen) {
    CQEL_VZIVDoc* doc = StartRun();
    ASSERT_NE(doc, nullptr);
    // The table is one line short of growing: the next reading makes it longer.
    ASSERT_TRUE(RunUntil(
        [&] { return view->m_nLiveRowCount >= 4 && detail->GetRowCount() == view->m_nLiveRowCount + 3; },
        120000));
    const int rowsBefore = RowsOf(doc);
    const int gridRows = detail->GetRowCount();
    const float before = GaugeOf(doc, 1, 0);
    TypeIntoCell(detail, 3, gauge, QStringLiteral("9"), false); // the second reading, not ended
    ASSERT_TRUE(RunUntil([&] { return detail->GetRowCount() > gridRows; }, 30000));
    Pump(50);
    EXPECT_FLOAT_EQ(GaugeOf(doc, 1, 0), before) << "the half-typed correction was taken";
    ASSERT_NE(qobject_cast<QLineEdit*>(Focused()), nullptr) << "the editor closed when the table grew";
    Type(QStringLiteral(".99"));
    QTest::keyClick(Focused(), Qt::Key_Return);
    Pump();
    EXPECT_FLOAT_EQ(GaugeOf(doc, 1, 0), 9.99f);
    EXPECT_EQ(Text(detail, 3, gauge), QStringLiteral("9.99"));
    EXPECT_GT(RowsOf(doc), rowsBefore);
    for (int r = 0; r < RowsOf(doc); ++r)
        if (r != 1) {
            EXPECT_NE(GaugeOf(doc, r, 0), 9.99f) << "row " << r;
        }
}

// A correction ended with Enter in the very moment the view writes a newly arrived reading into
// the table (the clock's tick comes before the end of the edit is handled) is not undone by that
// writing: it lands in the cell chosen, and the new reading is in the table too.
TEST_F(LiveViewJourney, CorrectionEndedAsAReadingArrivesIsKept) {
    CQEL_VZIVDoc* doc = StartRun();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(RunUntil([&] { return view->m_nLiveRowCount >= 4; }, 120000));
    TypeIntoCell(detail, 3, gauge, QStringLiteral("9.99"), false); // the second reading
    ASSERT_NE(qobject_cast<QLineEdit*>(Focused()), nullptr);
    // A reading arrives that the table does not show yet ...
    QElapsedTimer wait;
    wait.start();
    while (RowsOf(doc) <= view->m_nLiveRowCount && wait.elapsed() < 30000)
        QThread::msleep(5);
    const int arrived = RowsOf(doc);
    ASSERT_GT(arrived, view->m_nLiveRowCount);
    // ... Enter ends the edit, and the clock's tick is handled before the end of the edit is.
    QTest::keyClick(Focused(), Qt::Key_Return);
    view->OnTimer(0);
    Pump(50);
    EXPECT_FLOAT_EQ(GaugeOf(doc, 1, 0), 9.99f) << "the correction was undone by the reading arriving";
    EXPECT_EQ(Text(detail, 3, gauge), QStringLiteral("9.99"));
    // The reading that arrived is in the table at the next tick.
    EXPECT_TRUE(RunUntil([&] { return view->m_nLiveRowCount >= arrived; }, 5000));
    EXPECT_FALSE(Text(detail, arrived + 1, gauge).isEmpty()) << "the newest reading is not in the table";
}

// The detail table of a running test keeps its newest reading in view, whole, as the readings
// arrive. The operator who scrolls back to the first readings finds them where they were while
// more arrive; scrolled back to the end, the table follows the readings again.
TEST_F(LiveViewJourney, DetailTableFollowsTheReadingsUnlessTheOperatorScrolledAway) {
    CQEL_VZIVDoc* doc = StartRun();
    ASSERT_NE(doc, nullptr);
    const int first = detail->GetFixedRowCount();
    const int fit = detail->GetUnobstructedNonFixedCellRange().GetMaxRow() - first + 1;
    ASSERT_GT(fit, 2);
    auto newestInView = [&] {
        const int newest = view->m_nLiveRowCount + 1;
        const CCellRange whole = detail->GetUnobstructedNonFixedCellRange();
        return newest >= whole.GetMinRow() && newest <= whole.GetMaxRow() &&
               !Text(detail, newest, gauge).isEmpty();
    };
    auto nextReadings = [&](int count) {
        const int seen = view->m_nLiveRowCount;
        return RunUntil([&] { return view->m_nLiveRowCount >= seen + count; }, 60000);
    };
    // More readings than the table shows at once: the newest stays in view at every refresh.
    ASSERT_TRUE(RunUntil([&] { return view->m_nLiveRowCount > fit + 2; }, 120000));
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(nextReadings(1));
        EXPECT_TRUE(newestInView()) << "reading " << view->m_nLiveRowCount << " is out of view";
    }
    // Scrolled to the top: the first readings stay in view while more arrive.
    QScrollBar* bar = detail->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    Pump();
    ASSERT_EQ(detail->GetTopleftNonFixedCell().row, first);
    ASSERT_TRUE(nextReadings(2));
    EXPECT_EQ(detail->GetTopleftNonFixedCell().row, first)
        << "the table moved away from where the operator put it";
    EXPECT_FALSE(newestInView());
    // Scrolled back to the end: the table follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    Pump();
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(nextReadings(1));
        EXPECT_TRUE(newestInView()) << "reading " << view->m_nLiveRowCount << " is out of view";
    }
}

// What the operator does in the view of a running test while its readings keep arriving.
#include "boxjourney.h"

#include "grid/gridctrl.h"

#include <QLineEdit>
#include <QTest>

namespace {
class LiveViewJourney : public BoxJourney {
protected:
    LiveViewJourney() : BoxJourney(60.0) {}

    // The gauge reading of row `row` of the running test's record.
    static float GaugeOf(CQEL_VZIVDoc* doc, int row, int channel) {
        auto lock = doc->m_TestData.Lock();
        return doc->m_TestData.m_vData[row].m_fDisp[channel];
    }
    static int RowsOf(CQEL_VZIVDoc* doc) {
        auto lock = doc->m_TestData.Lock();
        return int(doc->m_TestData.m_vData.size());
    }
};
} // namespace

// A correction typed into an earlier reading stays in its editor while the readings that arrive
// meanwhile make the table grow, and lands whole, in the row and gauge chosen, when the operator
// ends it; the readings that arrived are all there.
TEST_F(LiveViewJourney, CorrectionTypedWhileTheTableGrowsLandsWholeInTheCellChosen) {
    StartBox({});
    ASSERT_TRUE(StartNetworked());
    CQEL_VZIVDoc* doc = StartCustomRun("P1", "1000", "10", "2", "2", false);
    ASSERT_NE(doc, nullptr);
    CQEL_VZIVView* view = ActiveView();
    CGridCtrl* detail = DetailGrid();
    ASSERT_NE(detail, nullptr);
    const int gauge = ColumnOf(detail, QStringLiteral("表1"), 1);
    ASSERT_GT(gauge, 0);
    // The table is one line short of growing: the next reading makes it longer.
    ASSERT_TRUE(RunUntil([&] { return view->m_nLiveRowCount >= 4 && detail->GetRowCount() == view->m_nLiveRowCount + 3; },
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
        if (r != 1)
            EXPECT_NE(GaugeOf(doc, r, 0), 9.99f) << "row " << r;
}

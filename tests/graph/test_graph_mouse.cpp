/*
 * Drives CGraph::OnMouseMove with plot pixels and checks the cursor values, the signal carrying
 * them, the cursor shape and the readings a drag rewrites. A test fills a document, binds it with
 * SetData, then overwrites the plot rectangle and axis lengths so that pixels convert to values by
 * plain arithmetic. A drag is staged by setting m_bPointPicked, m_nPickedIndex and m_bLButtonDown
 * directly, without a press. The pane writes into the document's own record, so tests that check
 * readings take a Snapshot before the move and compare row by row after it.
 */
#include "graph_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
struct Plot {
    // Declared before g, as is the view: members are destroyed in reverse order, so the pane goes
    // first and its pointers to both stay valid for its whole life.
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> g;
    explicit Plot(int slot) {
        MakeR(doc);
        view.doc = &doc;
        g = MakeCurve(view, slot);
        g->m_nDirection = 0;
        g->SetData(&doc.m_TestData);
        // Set after SetData so that these numbers are the ones in force. Nothing is painted here,
        // so the axis lengths the renderer would set are given by hand: 450 x 350 inside a 500 x
        // 400 plot.
        g->m_rcPlot = GraphRect{60, 40, 560, 440};
        g->m_nAxisLenX = 450;
        g->m_nAxisLenY = 350;
    }
};
float Gauge(const CQEL_VZIVDoc& d, int row, int ch) {
    return d.m_TestData.m_vData[row].m_fDisp[ch];
}
} // namespace

TEST(CurveMouse, ValuesUnderTheCursor) {
    Plot p(IDC_CURVE_QS);
    QSignalSpy spy(p.g->Signals(), &CGraphSignals::curveMousePos);
    // Half of each axis: 225 / 450 of 300 kN is 150, and 175 / 350 of 3.5 mm is 1.75.
    p.g->OnMouseMove(0, QPoint(60 + 225, 40 + 175));
    EXPECT_FLOAT_EQ(p.g->m_fCursorX, 150.0f);
    EXPECT_FLOAT_EQ(p.g->m_fCursorY, 1.75f);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FLOAT_EQ(spy.at(0).at(0).toFloat(), 150.0f);
    EXPECT_FLOAT_EQ(spy.at(0).at(1).toFloat(), 1.75f);

    Plot l(IDC_CURVE_SLGQ);
    // The log axis starts at 1, as lg 1 = 0, so the plot's left edge reads 1.0. The right end goes
    // through a power of ten, hence the tolerance.
    l.g->OnMouseMove(0, QPoint(60, 200));
    EXPECT_FLOAT_EQ(l.g->m_fCursorX, 1.0f);
    l.g->OnMouseMove(0, QPoint(60 + 450, 200));
    EXPECT_NEAR(l.g->m_fCursorX, l.g->m_fXMax, 0.01);
}

TEST(CurveMouse, SizingCursorWithinFivePixelsOfThePickedPoint) {
    Plot p(IDC_CURVE_QS);
    p.g->m_bPointPicked = true;
    p.g->m_nPickedIndex = 2; // drawn at (510, 390)
    // 5 px off on both axes, about 7 px in a straight line, still counts: the reach is a square,
    // not a circle. The next move is 6 px off on one axis alone and falls outside.
    p.g->OnMouseMove(0, QPoint(515, 395));
    EXPECT_EQ(p.g->m_hCursor, Qt::SizeVerCursor);
    EXPECT_TRUE(p.g->m_bOverPicked);
    p.g->OnMouseMove(0, QPoint(516, 390));
    EXPECT_EQ(p.g->m_hCursor, Qt::ArrowCursor);
    EXPECT_FALSE(p.g->m_bOverPicked);
}

TEST(CurveMouse, DraggingALevelMovesItsReadingsOnly) {
    Plot p(IDC_CURVE_QS);
    const CTestData before = p.doc.m_TestData.Snapshot();
    p.g->m_bPointPicked = true;
    p.g->m_nPickedIndex = 2;
    p.g->m_bLButtonDown = true;
    p.g->OnMouseMove(0, QPoint(510, 340)); // v = 3.5 x 300 / 350 = 3.0
    const CTestData& r = p.doc.m_TestData;
    // The level's last reading goes from 3.5 to 3.0, so its rows 6 to 8 each shift by -0.5 and
    // keep their spacing. The unloading rows 9 to 14 must stay, although they come later in the
    // record.
    for (int row = 0; row < 15; ++row)
        for (int ch = 0; ch < 2; ++ch) {
            const float want = before.m_vData[row].m_fDisp[ch] - ((row >= 6 && row <= 8) ? 0.5f : 0.0f);
            EXPECT_NEAR(Gauge(p.doc, row, ch), want, 1e-5) << row << " " << ch;
        }
    ASSERT_EQ(r.m_vZtable.size(), before.m_vZtable.size());
    EXPECT_NEAR(r.m_vZtable[2].m_fTotalDisp, 3.0f, 1e-4);
    for (std::size_t i = 0; i < r.m_vZtable.size(); ++i)
        if (i != 2) {
            EXPECT_NEAR(r.m_vZtable[i].m_fTotalDisp, before.m_vZtable[i].m_fTotalDisp, 1e-5) << i;
        }
}

TEST(CurveMouse, DragOfALevelAfterAReleasedPreloadChangesThatLevelsRows) {
    CQEL_VZIVDoc doc;
    FillRecord(doc, {100, 100, 50, 50, 100, 100, 200, 200}, {0.2f, 0.3f, 0.3f, 0.3f, 0.6f, 0.7f, 1.2f, 1.4f},
               {0, 5, 0, 5, 0, 5, 0, 5});
    // Four levels: 100, 50, 100 again, then 200. Index 2 is the second 100, rows 4 and 5; a search
    // by load alone would also catch rows 0 and 1.
    ASSERT_EQ(doc.m_TestData.m_vZtable.size(), 4u);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->m_nDirection = 0;
    g->SetData(&doc.m_TestData);
    g->m_rcPlot = GraphRect{60, 40, 560, 440};
    g->m_nAxisLenX = 450;
    g->m_nAxisLenY = 350;
    const CTestData before = doc.m_TestData.Snapshot();
    g->m_bPointPicked = true;
    g->m_nPickedIndex = 2;
    g->m_bLButtonDown = true;
    g->OnMouseMove(0, QPoint(200, 40 + 175));
    const float v = g->m_fYSpan * 175 / 350;
    const float delta = v - before.m_vZtable[2].m_fTotalDisp;
    // With a delta near zero the loop below would pass even if the drag had moved nothing.
    ASSERT_GT(std::fabs(delta), 0.01f);
    for (int row = 0; row < 8; ++row) {
        const float want = before.m_vData[row].m_fDisp[0] + ((row == 4 || row == 5) ? delta : 0.0f);
        EXPECT_NEAR(doc.m_TestData.m_vData[row].m_fDisp[0], want, 1e-5) << row;
    }
}

TEST(CurveMouse, DragThatRescalesTheViewStopsAutomaticRescaling) {
    Plot p(IDC_CURVE_QS);
    // Stands in for a view whose rescale changes the axis maximum. The pane has to notice the new
    // m_fYMax after the call and switch m_bAutoRescaleY off.
    p.view.onAutoScale = [&] { p.g->m_fYMax += 1.0f; };
    p.g->m_bPointPicked = true;
    p.g->m_nPickedIndex = 0;
    p.g->m_bLButtonDown = true;
    p.g->OnMouseMove(0, QPoint(210, 300));
    EXPECT_EQ(p.view.autoScaleCalls, 1);
    EXPECT_FALSE(p.g->m_bAutoRescaleY);
}

TEST(CurveMouse, PickedIndexOutsideTheRecordChangesNothing) {
    Plot p(IDC_CURVE_ST);
    const CTestData before = p.doc.m_TestData.Snapshot();
    p.g->m_bPointPicked = true;
    p.g->m_bLButtonDown = true;
    // 9 is the edge case: the record has 15 rows, but the loading branch ends at row 8, so row 9
    // exists and still must not be changed.
    for (int index : {-1, 9, 1000}) {
        p.g->m_nPickedIndex = index;
        p.g->OnMouseMove(0, QPoint(300, 300));
    }
    for (int row = 0; row < 15; ++row)
        EXPECT_EQ(p.doc.m_TestData.m_vData[row].m_fDisp[0], before.m_vData[row].m_fDisp[0]);
    // In range, one reading row changes.
    p.g->m_nPickedIndex = 4;
    // The axis end, 350 of 350 px, so the reading becomes the full span.
    p.g->OnMouseMove(0, QPoint(300, 40 + 350));
    int changed = 0;
    for (int row = 0; row < 15; ++row)
        changed += p.doc.m_TestData.m_vData[row].m_fDisp[0] != before.m_vData[row].m_fDisp[0];
    EXPECT_EQ(changed, 1);
    EXPECT_NEAR(p.doc.m_TestData.m_vData[4].m_fDisp[0], p.g->m_fYSpan, 1e-4);
}

// Drags on the two-sided, cyclic horizontal and single-gauge forms: exactly the readings of the
// dragged group and rows move (plot 60, 40, 560, 440; axes 450 x 350; y 0 to 3.5 mm).
TEST(CurveMouse, DragsMoveTheReadingsOfTheirGroupAndRowsOnly) {
    enum Kind { SelfBalanced, Cyclic, RecordR };
    struct Moved {
        int row, ch;
        float value;
    };
    struct Case {
        const char* what;
        Kind kind;
        // direction 2 is the two-sided form. sensor -1 shows no single gauge, while 0 shows gauge
        // 0 alone. index counts levels for IDC_CURVE_QS and reading rows for IDC_CURVE_ST.
        int slot, direction, sensor, index;
        bool second;
        int y;
        // Final values of the readings that change; any other reading must keep its old value. In
        // the case past the centre line, pixel 230 gives 2 x 3.5 x (230 - 240) / 350 = -0.2, which
        // is stored as 0.01. Row 4 lay 0.2 below row 5 and takes the same shift, so it ends at
        // -0.19: the limit holds for the picked value, not for the rows moved with it.
        std::vector<Moved> moved;
    } cases[] = {
        // Two-sided: v = 2 x 3.5 x (y - 240) / 350 below the centre line, mirrored above it.
        {"two-sided level, first group to 2.0",
         SelfBalanced,
         IDC_CURVE_QS,
         2,
         -1,
         2,
         false,
         340,
         {{4, 0, 1.8f}, {4, 1, 1.8f}, {5, 0, 2.0f}, {5, 1, 2.0f}}},
        {"two-sided level, second group to 1.0",
         SelfBalanced,
         IDC_CURVE_QS,
         2,
         -1,
         2,
         true,
         190,
         {{4, 2, 0.88f}, {4, 3, 0.88f}, {5, 2, 1.0f}, {5, 3, 1.0f}}},
        {"two-sided level dragged past the centre line stores 0.01",
         SelfBalanced,
         IDC_CURVE_QS,
         2,
         -1,
         2,
         false,
         230,
         {{4, 0, -0.19f}, {4, 1, -0.19f}, {5, 0, 0.01f}, {5, 1, 0.01f}}},
        {"two-sided reading, first group to 1.0",
         SelfBalanced,
         IDC_CURVE_ST,
         2,
         -1,
         1,
         false,
         290,
         {{1, 0, 1.0f}, {1, 1, 1.0f}}},
        // Cyclic: v = 3.5 x (y - 40 - 40) / 350; the level's last reading row moves.
        {"cyclic level 4 to 3.0", Cyclic, IDC_CURVE_QS, 0, -1, 4, false, 380, {{9, 0, 3.0f}, {9, 1, 3.0f}}},
        // One gauge shown: the level's readings move by the same amount, that gauge only.
        {"one gauge, level 200 kN to 3.0",
         RecordR,
         IDC_CURVE_QS,
         0,
         0,
         1,
         false,
         340,
         {{3, 0, 2.5f}, {4, 0, 2.9f}, {5, 0, 3.0f}}},
        {"one gauge, reading 4 to 3.0", RecordR, IDC_CURVE_ST, 0, 0, 4, false, 340, {{4, 0, 3.0f}}},
    };
    for (const Case& c : cases) {
        CQEL_VZIVDoc doc;
        if (c.kind == SelfBalanced)
            MakeSelfBalanced(doc);
        else if (c.kind == Cyclic)
            MakeCyclic(doc);
        else
            MakeR(doc);
        FakeView view;
        view.doc = &doc;
        auto g = MakeCurve(view, c.slot);
        // Direction and gauge go in before SetData, which builds the plotted series from them.
        g->m_nDirection = c.direction;
        g->m_nSensor = c.sensor;
        g->SetData(&doc.m_TestData);
        g->m_rcPlot = GraphRect{60, 40, 560, 440};
        g->m_nAxisLenX = 450;
        g->m_nAxisLenY = 350;
        // The three records would scale differently; one fixed axis makes the pixel arithmetic of
        // the table hold for all of them.
        g->m_fXMax = 300.0f;
        g->m_fYMin = 0.0f;
        g->m_fYMax = 3.5f;
        g->m_fYSpan = 3.5f;
        const CTestData before = doc.m_TestData.Snapshot();
        g->m_bPointPicked = true;
        g->m_nPickedIndex = c.index;
        g->m_bPickedSecond = c.second;
        g->m_bLButtonDown = true;
        g->OnMouseMove(0, QPoint(300, c.y));
        const auto& rows = doc.m_TestData.m_vData;
        ASSERT_EQ(rows.size(), before.m_vData.size()) << c.what;
        for (std::size_t row = 0; row < rows.size(); ++row)
            for (int ch = 0; ch < 4; ++ch) {
                // Starts from the old value, so a stray change in another row, or in the other
                // group's gauges, fails too.
                float want = before.m_vData[row].m_fDisp[ch];
                for (const Moved& m : c.moved)
                    if (m.row == static_cast<int>(row) && m.ch == ch)
                        want = m.value;
                EXPECT_NEAR(rows[row].m_fDisp[ch], want, 1e-4) << c.what << " row " << row << " gauge " << ch;
            }
    }
}

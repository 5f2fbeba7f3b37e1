// Series kept between paints: a repaint of an unchanged record builds nothing, and every change
// of a reading reaches every curve of the record at its next paint (a stale curve would show a
// wrong number).
#include "document/undostacks.h"
#include "graph_fixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
// Three panes of record R: Q-s and s-t of the group average, s-t of gauge 1 alone.
struct Panes {
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> qs, st, gauge;
    Panes() {
        MakeR(doc);
        view.doc = &doc;
        qs = MakeCurve(view, IDC_CURVE_QS);
        st = MakeCurve(view, IDC_CURVE_ST);
        gauge = MakeCurve(view, IDC_CURVE_ST);
        gauge->m_nSensor = 0;
        for (CGraph* g : All()) {
            g->m_nDirection = 0;
            g->SetData(&doc.m_TestData);
        }
    }
    std::vector<CGraph*> All() { return {qs.get(), st.get(), gauge.get()}; }
    void PaintAll() {
        for (CGraph* g : All())
            g->OnPaint();
    }
    // Both gauges of row 8 (the last reading of the 300 kN level) read v.
    void Type(float v) {
        auto lock = doc.m_TestData.Lock();
        doc.m_TestData.m_vData[8].m_fDisp[0] = doc.m_TestData.m_vData[8].m_fDisp[1] = v;
    }
};

struct Shown {
    float qsLevel2, stRow8, gaugeRow8;
};

Shown ShownAfterPaint(Panes& p) {
    p.PaintAll();
    return {p.qs->m_QsSeries.at(2).y, p.st->m_TimeSeries.at(8).y, p.gauge->m_TimeSeries.at(8).y};
}
} // namespace

TEST(CurveSeriesKept, EveryEditOfAReadingShowsAtTheNextPaint) {
    struct Case {
        const char* name;
        std::function<void(Panes&)> edit;
        Shown want;
    } cases[] = {
        {"reading typed, tables rebuilt (analysis document)",
         [](Panes& p) {
             p.Type(4.0f);
             p.doc.m_TestData.RebuildTables();
         },
         {4.0f, 4.0f, 4.0f}},
        {"reading typed, tables left, change marked: the lone gauge shows it, the averages "
         "show the tables",
         [](Panes& p) {
             p.Type(4.0f);
             p.doc.m_TestData.MarkChanged();
         },
         {3.5f, 3.5f, 4.0f}},
        {"level dragged on the Q-s pane to 3.0",
         [](Panes& p) {
             CGraph& g = *p.qs;
             g.m_rcPlot = GraphRect{60, 40, 560, 440};
             g.m_nAxisLenX = 450;
             g.m_nAxisLenY = 350;
             g.m_bPointPicked = true;
             g.m_nPickedIndex = 2;
             g.m_bLButtonDown = true;
             g.OnMouseMove(0, QPoint(510, 340));
             g.m_bLButtonDown = false;
         },
         {3.0f, 3.0f, 3.0f}},
        {"edit undone through the document",
         [](Panes& p) {
             p.doc.SaveUndo(UNDO_DATA);
             p.Type(4.0f);
             p.doc.m_TestData.RebuildTables();
             p.PaintAll();
             ASSERT_FLOAT_EQ(p.gauge->m_TimeSeries.at(8).y, 4.0f);
             p.doc.OnEditUndo();
         },
         {3.5f, 3.5f, 3.5f}},
        {"record replaced by an edited copy (file read, snapshot put back)",
         [](Panes& p) {
             CTestData copy = p.doc.m_TestData.Snapshot();
             copy.m_vData[8].m_fDisp[0] = copy.m_vData[8].m_fDisp[1] = 4.5f;
             copy.RebuildTables();
             p.doc.m_TestData = copy;
         },
         {4.5f, 4.5f, 4.5f}},
    };
    for (const Case& c : cases) {
        Panes p;
        const Shown before = ShownAfterPaint(p);
        ASSERT_FLOAT_EQ(before.qsLevel2, 3.5f);
        ASSERT_FLOAT_EQ(before.stRow8, 3.5f);
        ASSERT_FLOAT_EQ(before.gaugeRow8, 3.5f);
        c.edit(p);
        const Shown after = ShownAfterPaint(p);
        EXPECT_NEAR(after.qsLevel2, c.want.qsLevel2, 1e-4) << c.name;
        EXPECT_NEAR(after.stRow8, c.want.stRow8, 1e-4) << c.name;
        EXPECT_NEAR(after.gaugeRow8, c.want.gaugeRow8, 1e-4) << c.name;
    }
}

TEST(CurveSeriesKept, RepaintOfAnUnchangedRecordKeepsTheSeriesUntilTheRecordChanges) {
    Panes p;
    p.PaintAll();
    // A write that tells nobody is not seen: the paint kept the series it had.
    p.Type(9.0f);
    p.gauge->OnPaint();
    EXPECT_FLOAT_EQ(p.gauge->m_TimeSeries.at(8).y, 3.5f);
    p.doc.m_TestData.MarkChanged();
    p.gauge->OnPaint();
    EXPECT_FLOAT_EQ(p.gauge->m_TimeSeries.at(8).y, 9.0f);

    // A reading appended by the running test.
    Data_Struct row = p.doc.m_TestData.m_vData.back();
    row.m_fDisp[0] = row.m_fDisp[1] = 1.8f;
    const bool channels[16] = {true, true};
    p.doc.m_TestData.AddReading(channels, row, false);
    p.gauge->OnPaint();
    EXPECT_EQ(p.gauge->m_ReadingTimes.size(), 16u);
    EXPECT_FLOAT_EQ(p.gauge->m_QsSeries.back().y, 1.8f);
}

TEST(CurveSeriesKept, SettingsOutsideTheRecordBuildTheSeriesAgain) {
    Panes p;
    p.PaintAll();
    ASSERT_FLOAT_EQ(p.st->m_TimeSeries.at(2).x, 15.0f);
    ASSERT_GT(p.qs->m_QtSeries.at(1).y, 0.0f);
    // Loading interval 2 of the scheme: row 2 is read at minute 5 + 20.
    p.doc.m_TestData.m_nLoadTime[1] = 20;
    // The view's reversed flag negates the Q-t minutes.
    p.view.reversed = true;
    // Another gauge chosen in the selector.
    {
        auto lock = p.doc.m_TestData.Lock();
        p.doc.m_TestData.m_vData[8].m_fDisp[1] = 7.0f;
    }
    p.gauge->m_nSensor = 1;
    p.PaintAll();
    EXPECT_FLOAT_EQ(p.st->m_TimeSeries.at(2).x, 25.0f);
    EXPECT_LT(p.qs->m_QtSeries.at(1).y, 0.0f);
    EXPECT_FLOAT_EQ(p.gauge->m_TimeSeries.at(8).y, 7.0f);
}

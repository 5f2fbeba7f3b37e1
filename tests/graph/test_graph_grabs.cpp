// Offscreen grabs of the curve panes drawn by the paint handler: the slots of fixture R, the
// two-sided chart of a self-balanced test, and the two horizontal forms.
#include "graph_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {
// Draws curve panes offscreen from made-up records and saves them as PNG files in the binary
// directory, to be looked at rather than compared with a reference. Each test fills a document,
// points a FakeView at it and hands both to Grab, which makes a fresh pane for each picture and
// fails if its image is null. The horizontal ratio chart is built by hand instead, because its
// marks have to be set between loading the data and painting.
void Grab(FakeView& view, int nSlot, int direction, const char* name, int nGraphIndex = -1) {
    auto g = MakeCurve(view, nSlot);
    if (nGraphIndex > 0)
        g->SetGraphIndex(nGraphIndex);
    g->m_nDirection = direction;
    g->m_Style.m_BKColor = MakeColorRef(255, 255, 255);
    g->SetData(&view.doc->m_TestData);
    const QImage& image = g->GetScreenImage();
    ASSERT_FALSE(image.isNull());
    image.save(QString(QEL_BINARY_DIR) + "/" + name);
}
} // namespace

TEST(CurveGrabs, SlotsOfFixtureR) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    const char* names[] = {"graph_r_qs.png", "graph_r_slgq.png",   "graph_r_slgt.png",      "graph_r_st.png",
                           "graph_r_qt.png", "graph_r_lgqlgs.png", "graph_r_equivalent.png"};
    // Counts up from the first slot, so the seven slot ids must be consecutive and the names must
    // stand in the same order.
    for (int n = 0; n < 7; ++n)
        Grab(view, IDC_CURVE_QS + n, 0, names[n]);
}

TEST(CurveGrabs, SelfBalancedTwoSidedWithPileTop) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_nExpType = 3;
    doc.m_InitSetDlg.m_nKp = 0;
    FillRecord(doc, {100, 100, 200, 200, 300, 300, 200, 100, 0},
               {0.5f, 0.7f, 1.2f, 1.5f, 2.4f, 2.6f, 2.4f, 2.0f, 1.5f}, {0, 15, 0, 15, 0, 15, 0, 0, 0});
    CTestData& r = doc.m_TestData;
    r.m_strExpType = "自平衡";
    // Gauges 0-1 downward, 2-3 upward, 4 on the pile top.
    const int dirs[5] = {1, 1, 0, 0, 2};
    // The directions and channel switches go into both the sensor settings and the record, from
    // one table, so that the two agree.
    for (int ch = 0; ch < 5; ++ch) {
        doc.m_SensorSetDlg.m_bChannel[ch] = 1;
        doc.m_SensorSetDlg.m_nDirection[ch] = dirs[ch];
        r.m_bChannelUsed[ch] = true;
        r.m_bChannel[ch] = 1;
        r.m_nDirection[ch] = dirs[ch];
        r.m_cChannelCode[ch] = ch < 2 ? '2' : (ch < 4 ? '3' : '4');
        r.m_cChannelFlag[ch] = 'T';
    }
    // The other gauges follow gauge 0 in proportion: where it reads 2.5, gauges 2 and 3 get 1.5
    // and gauge 4 gets 0.75. This has to precede the rebuild that takes in the new columns.
    for (Data_Struct& row : r.m_vData) {
        row.m_fDisp[2] = row.m_fDisp[3] = row.m_fDisp[0] * 0.6f;
        row.m_fDisp[4] = row.m_fDisp[0] * 0.3f;
    }
    // The type name (from the information strings) decides the two groups.
    r.m_strInfo[12] = "自平衡 JGJ";
    r.m_strExpType = "自平衡";
    r.RebuildTables();
    // Assigned again so that the second rebuild starts from this name whatever the first one left
    // there.
    r.m_strExpType = "自平衡";
    r.RebuildTables();
    // Stops before any picture is saved if the record did not split into two groups, since the
    // grabs below ask for the two-sided form.
    ASSERT_TRUE(r.HasBothGroups());
    FakeView view;
    view.doc = &doc;
    Grab(view, IDC_CURVE_QS, 2, "graph_selfbalanced_qs.png");
    Grab(view, IDC_CURVE_SLGQ, 2, "graph_selfbalanced_slgq.png");
    Grab(view, IDC_CURVE_SLGT, 2, "graph_selfbalanced_slgt.png");
}

TEST(CurveGrabs, HorizontalCyclicAndRatio) {
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_nExpType = 10;
    doc.m_InitSetDlg.m_nTestMethod = 0;
    // Loads of 50 and then 100 are each applied twice with a return to zero after every
    // application, two readings to a step.
    FillRecord(doc, {50, 50, 0, 0, 50, 50, 0, 0, 100, 100, 0, 0, 100, 100, 0, 0},
               {1, 1.2f, 0.5f, 0.4f, 1.3f, 1.4f, 0.5f, 0.5f, 2, 2.2f, 1, 0.9f, 2.3f, 2.4f, 1, 1},
               {0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10});
    // Matches the readings, which come at minutes 0 and 10 of each step; it must follow FillRecord
    // to reach the rows in the table.
    for (Ztable_Struct& z : doc.m_TestData.m_vZtable)
        z.m_nLevelMinutes = 10;
    FakeView view;
    view.doc = &doc;
    Grab(view, IDC_CURVE_QS, 0, "graph_horizontal_cyclic.png");

    CQEL_VZIVDoc hdoc;
    hdoc.m_InitSetDlg.m_nExpType = 10;
    hdoc.m_InitSetDlg.m_nTestMethod = 1;
    FillRecord(hdoc, {50, 50, 100, 100, 150, 150, 200, 200}, {0.4f, 0.5f, 1.1f, 1.2f, 2.2f, 2.4f, 4.0f, 4.4f},
               {0, 10, 0, 10, 0, 10, 0, 10});
    FakeView hview;
    hview.doc = &hdoc;
    // The test method is set on the view as well as in the document, so both describe the same
    // kind of test.
    hview.testMethod = 1;
    auto g = MakeCurve(hview, IDC_CURVE_SLGQ);
    g->m_nDirection = 0;
    g->m_Style.m_BKColor = MakeColorRef(255, 255, 255);
    g->SetData(&hdoc.m_TestData);
    ASSERT_FALSE(g->m_IncrementSeries.empty());
    g->m_Marks = {{120, 0.02f, ""}, {180, 0.03f, ""}};
    // Painted after the marks are set, so that the saved picture comes from a paint that had them.
    g->OnPaint();
    g->GetScreenImage().save(QString(QEL_BINARY_DIR) + "/graph_horizontal_ratio.png");
}

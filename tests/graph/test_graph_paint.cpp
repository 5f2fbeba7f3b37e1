/*
 * Paints panes off screen and checks the pixels, the scaling and the texts that go with them. The
 * painting tests bind a record with SetData, render the pane with grab and convert the result to
 * RGB32, then count dark pixels or compare two renderings. Layout and series exist once the data
 * is bound, but the axis lengths come from painting, so positions along the axes are worked out
 * after a grab or from lengths set by hand. The naming test needs no data, just a document and a
 * view link.
 */
#include "graph_fixture.h"

#include "document/labelstrings.h"

#include <QPixmap>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// The area must lie inside the image. QRect's right() and bottom() are the last pixels within it,
// hence <=: QRect(0, 20, 600, 70) covers columns 0 to 599 and rows 20 to 89.
int DarkPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}
} // namespace

TEST(CurvePaint, PaneShowsBackgroundTitleAndReadout) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->m_nDirection = 0;
    g->m_Style.m_BKColor = MakeColorRef(255, 255, 240);
    g->SetData(&doc.m_TestData);
    // Layout of a 600 x 800 pane: chart from 88 to 712, plot from x 66.
    EXPECT_EQ(g->m_rcChart, (GraphRect{0, 88, 600, 712}));
    EXPECT_EQ(g->m_rcPlot.left, 66);
    // Reference picture without a pick. The readout is found below as the difference between this
    // and the picked rendering, so nothing but the pick may change in between.
    const QImage unpicked = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
    g->m_bPointPicked = true;
    g->m_nPickedIndex = 2;
    const QImage image = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Kept in the build directory for viewing; no check depends on the file.
    image.save(QString(QEL_BINARY_DIR) + "/graph_qs_pane.png");
    ASSERT_EQ(image.size(), QSize(600, 800));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 240));
    EXPECT_GT(DarkPixels(image, QRect(0, 20, 600, 70)), 30); // the title "Q-s曲线" in its band
    // The renderer sets the axis lengths; the dot of (300, 3.5) sits at their ends.
    EXPECT_EQ(g->m_nAxisLenX % 10, 0);
    EXPECT_EQ(g->m_nAxisLenY % 25, 0);
    // Has to follow the grab, which sets the axis lengths. Level 2 holds both the largest load and
    // the largest settlement, so its dot falls on the far end of both axes.
    const int x = g->m_rcPlot.left + g->m_nAxisLenX, y = g->m_rcPlot.top + g->m_nAxisLenY;
    EXPECT_EQ(image.pixelColor(x, y), QColor(255, 0, 0));
    // The readout's two lines beside the dot, where the curve's line leaves them room.
    int written = 0;
    // Searches both sides of the dot, clamped to the 600 x 800 image, because the readout's side
    // depends on the curve. Pixels within 7 of the centre are left out, since the dot itself may
    // change when picked.
    for (int py = std::max(0, y - 60); py < std::min(800, y + 60); ++py)
        for (int px = std::max(0, x - 160); px < std::min(600, x + 160); ++px)
            written += image.pixel(px, py) != unpicked.pixel(px, py) && std::hypot(px - x, py - y) > 7;
    EXPECT_GT(written, 20);
}

TEST(CurvePaint, BadRecordsPaintWithoutFaults) {
    struct Case {
        const char* what;
        std::vector<float> loads, disps;
        std::vector<int> minutes;
    } cases[] = {
        {"empty", {}, {}, {}},
        {"one row", {100}, {0.5f}, {0}},
        {"all loads zero", {0, 0, 0}, {0.5f, 0.6f, 0.7f}, {0, 5, 15}},
    };
    // These records give a zero load range, a single reading at minute 0 or no series at all,
    // where scaling could divide by zero or take the log of zero. The document is shared by the
    // slots of one case, so a drag in one slot can leave its change for the next.
    for (const Case& c : cases) {
        CQEL_VZIVDoc doc;
        FillRecord(doc, c.loads, c.disps, c.minutes);
        FakeView view;
        view.doc = &doc;
        for (int slot = IDC_CURVE_QS; slot <= IDC_CURVE_EQUIVALENT; ++slot) {
            auto g = MakeCurve(view, slot);
            g->SetData(&doc.m_TestData);
            // A pick of index 0 with the button down makes the mouse move a drag, even for the
            // empty record, where index 0 has no point behind it.
            g->m_bPointPicked = true;
            g->m_bLButtonDown = true;
            g->m_nPickedIndex = 0;
            g->OnPaint();
            g->OnMouseMove(0, QPoint(300, 400));
            // isfinite rejects both infinities and NaN, so one bad division in the scaling or the
            // cursor values shows up here.
            for (float v : {g->m_fXMax, g->m_fYMax, g->m_fYSpan, g->m_fCursorX, g->m_fCursorY, g->m_fLgXMin})
                EXPECT_TRUE(std::isfinite(v)) << c.what << " " << slot;
        }
        if (c.loads.size() == 1) {
            auto g = MakeCurve(view, IDC_CURVE_QS);
            g->SetData(&doc.m_TestData);
            EXPECT_EQ(g->m_ReadingTimes.size(), 1u);
            EXPECT_EQ(g->m_QsSeries.size(), 1u);
            EXPECT_EQ(g->m_TimeSeries.size(), 1u);
        }
    }
}

TEST(CurvePaint, SingleGaugeWithoutReadingTakesNoPartInScaling) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    // Must come before SetData, which builds the series from the record.
    doc.m_TestData.m_vData[4].m_fDisp[1] = NO_READING;
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_SLGT);
    g->m_nDirection = 0;
    g->m_nSensor = 1;
    g->SetData(&doc.m_TestData);
    // The row without a reading keeps its place in the series, so picked indexes still match
    // record rows. Scaling has to skip the marker value: the maximum stays 3.5.
    ASSERT_EQ(g->m_TimeSeries.size(), 9u);
    EXPECT_EQ(g->m_TimeSeries[4].y, NO_READING);
    EXPECT_FLOAT_EQ(g->m_fYMax, 3.5f);
    g->m_bPointPicked = true;
    g->m_nPickedIndex = 4;
    // No painting has set the axis lengths yet, and the readout's position needs them.
    g->m_nAxisLenX = 400;
    g->m_nAxisLenY = 400;
    int x, y;
    std::string a, b;
    // Index 4 has no reading and so no readout; its neighbour, index 5, shows that the refusal
    // concerns that one point.
    EXPECT_FALSE(g->GetReadout(&x, &y, &a, &b));
    g->m_nPickedIndex = 5;
    EXPECT_TRUE(g->GetReadout(&x, &y, &a, &b));
}

TEST(CurveNames, NamesAndAxisTitlesByTestKind) {
    CQEL_VZIVDoc doc;
    FakeView view;
    view.doc = &doc;
    CGraph g(IDC_CURVE_QS);
    g.SetViewLink(&view);
    std::string n[7];
    // Takes the names afresh, so it has to run again after each change to the document or the
    // view. Settings pile up through the test: m_nKp set to 1 below still holds when the test kind
    // becomes uplift.
    auto names = [&] { g.GetCurveNames(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6]); };
    names();
    EXPECT_EQ(n[0], "Q-s" + g_strCurve);
    EXPECT_EQ(n[5], "lgQ-lgs" + g_strCurve);
    EXPECT_EQ(n[6], "等效Q-s" + g_strCurve);
    doc.m_InitSetDlg.m_nKp = 1;
    names();
    EXPECT_EQ(n[1], "s-lgp" + g_strCurve);
    EXPECT_EQ(n[4], "p-t" + g_strCurve);
    doc.m_InitSetDlg.m_nExpType = 1; // uplift: no kPa variant
    names();
    EXPECT_EQ(n[0], "U-δ" + g_strCurve);
    g.m_nDirection = 1;
    // The name ignores m_nKp for uplift, but the axis title does not: its unit is kPa while m_nKp
    // is 1.
    EXPECT_EQ(g.GetAxisTitles(IDC_CURVE_QS, false, &doc), "U(kPa)");
    doc.m_InitSetDlg.m_nKp = 0;
    doc.m_InitSetDlg.m_nExpType = 3;
    // With four tabs a self-balanced test shows its equivalent curve in the fourth pane, so the
    // fourth name changes rather than the seventh.
    view.tabs = 4;
    names();
    EXPECT_EQ(n[3], "等效Q-s" + g_strCurve);
    doc.m_InitSetDlg.m_nExpType = 10; // horizontal
    doc.m_DataSetDlg.m_nTestMethod = 0;
    doc.m_DataSetDlg.m_nFastLoad = 1;
    names();
    EXPECT_EQ(n[0], "H-t-Y₀" + g_strCurve);
    EXPECT_EQ(n[1], "H-ΔY₀/ΔH" + g_strCurve);
    doc.m_DataSetDlg.m_nFastLoad = 0;
    names();
    EXPECT_EQ(n[0], "H-Y₀" + g_strCurve);
    g.m_nDirection = 0;
    EXPECT_EQ(g.GetAxisTitles(IDC_CURVE_LGQLGS, false, &doc), "lgH(kN)");
    EXPECT_EQ(g.GetAxisTitles(IDC_CURVE_SLGT, false, &doc), "lgt(min)");
    // 1200 belongs to no curve and gives an empty title.
    EXPECT_EQ(g.GetAxisTitles(1200, false, &doc), "");
}

// A pane too narrow for the margin's share of its width to hold the vertical axis's labels
// ("12.30" for settlements past 10 mm): every label is painted whole inside the pane, none cut at
// its left edge, and a wide pane keeps the usual layout.
TEST(CurvePaint, NarrowPaneKeepsVerticalAxisLabelsWhole) {
    CQEL_VZIVDoc pile, balanced;
    pile.m_InitSetDlg.m_nExpType = 0;
    pile.m_InitSetDlg.m_nKp = 0;
    pile.m_nScale = 1;
    FillRecord(pile, {1000, 1000, 2000, 2000, 3000, 3000, 2000, 1000, 0},
               {2.50f, 3.10f, 6.20f, 7.00f, 11.60f, 12.30f, 12.10f, 11.00f, 9.40f},
               {0, 15, 0, 15, 0, 15, 0, 0, 0});
    MakeSelfBalanced(balanced);
    for (CQEL_VZIVDoc* doc : {&pile, &balanced}) {
        FakeView view;
        view.doc = doc;
        view.tabs = doc == &balanced ? 7 : 6;
        for (int slot = IDC_CURVE_QS; slot <= IDC_CURVE_EQUIVALENT; ++slot) {
            // The pile has six tabs and no pane for this slot; the self-balanced test has seven.
            if (slot == IDC_CURVE_EQUIVALENT && doc != &balanced)
                continue;
            for (int dir : {0, 1, 2}) {
                auto g = MakeCurve(view, slot, 240, 500);
                g->m_nDirection = dir;
                // On pure white, a dark pixel can come only from something drawn.
                g->m_Style.m_BKColor = MakeColorRef(255, 255, 255);
                g->SetData(&doc->m_TestData);
                const QImage image = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QRect chart(0, g->m_rcChart.top, 240, g->m_rcChart.Height());
                const std::string at = std::to_string(slot) + " " + std::to_string(dir);
                // Ink in the pane's first columns is a label running past its edge.
                EXPECT_EQ(DarkPixels(image, QRect(0, chart.top(), 2, chart.height())), 0) << at;
                // Guards the check above, which a pane with no labels at all would also pass. The
                // strip stops 6 px short of the plot to keep the axis line out of the count.
                EXPECT_GT(DarkPixels(image, QRect(0, chart.top(), g->m_rcPlot.left - 6, chart.height())), 20)
                    << at;
            }
            auto wide = MakeCurve(view, slot);
            wide->SetData(&doc->m_TestData);
            // Painted first, so that a margin widened while painting would be caught as well.
            wide->grab();
            EXPECT_EQ(wide->m_rcPlot.left, 66) << slot;
        }
    }
}

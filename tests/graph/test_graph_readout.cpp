/*
 * Checks the two texts and the dot position that CGraph::GetReadout returns for a picked point,
 * and the picture the graph draws of them. One group of tests fixes the plot rectangle and the
 * axis lengths after loading the data, so that expected pixels can be worked out by hand. The last
 * two tests let the graph lay itself out in a small pane instead, and find the drawn text by
 * comparing the picture before and after a pick. The order matters in both: data is set first,
 * then the picked index, and only then is the readout requested or the graph repainted.
 */
#include "graph_fixture.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <optional>
#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <gtest/gtest.h>

namespace {
// R bound to a curve of the slot, with the plot of a 600 x 800 pane and known axis lengths.
struct Picked {
    // The view holds a pointer to this very member and the curve is made from the view, so a
    // Picked must stay where it was built. Members are destroyed in reverse order, which lets the
    // curve go before the view and the document.
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> g;
    Picked(int slot, const std::function<void(CQEL_VZIVDoc&, CGraph&)>& setup = {}) {
        MakeR(doc);
        view.doc = &doc;
        g = MakeCurve(view, slot);
        g->m_nDirection = 0;
        // Runs after the fixture and the default direction, so it can override both, and before
        // SetData, so the series are built from the changed document. An empty function is
        // skipped.
        if (setup)
            setup(doc, *g);
        g->SetData(&doc.m_TestData);
        // Set after SetData, which lays out the axes itself and would replace these lengths. The
        // axes are shorter than the 500 x 400 rectangle: a full-scale point lands at x 60 + 450 =
        // 510 and y 40 + 350 = 390.
        g->m_rcPlot = GraphRect{60, 40, 560, 440};
        g->m_nAxisLenX = 450;
        g->m_nAxisLenY = 350;
        g->m_bPointPicked = true;
    }
    // Picks the point and returns what GetReadout returns. The group is not touched, so a caller
    // wanting the second one sets m_bPickedSecond beforehand. x and y are written even when the
    // result is false, so check the result first.
    bool Read(int index, std::string* a, std::string* b, int* x = nullptr, int* y = nullptr) {
        g->m_nPickedIndex = index;
        int px = 0, py = 0;
        const bool ok = g->GetReadout(&px, &py, a, b);
        if (x)
            *x = px;
        if (y)
            *y = py;
        return ok;
    }
};
} // namespace

// The readout of an H-t-Y0 chart whose levels last no minute stands on its point, one level
// apart: the fifth of eight levels at 5/8 of the 450-pixel axis, not on the load axis.
TEST(CurveReadout, CyclicLevelsWithoutMinutesReadOutOneLevelApart) {
    Picked p(IDC_CURVE_QS, [](CQEL_VZIVDoc& d, CGraph&) {
        MakeCyclic(d);
        // With no minutes in any level the total duration is 0, and a position in proportion to
        // time would divide by it. Here each level has to count as one equal step instead.
        for (Ztable_Struct& z : d.m_TestData.m_vZtable)
            z.m_nLevelMinutes = 0;
    });
    p.g->m_fXMax = 300.0f;
    p.g->m_fYMin = 0.0f;
    p.g->m_fYMax = 3.5f;
    p.g->m_fYSpan = 3.5f;
    std::string a, b;
    int x = 0;
    ASSERT_TRUE(p.Read(4, &a, &b, &x));
    EXPECT_EQ(a, "H:100(kN)");
    // 5 * 450 / 8 is 281 in whole pixels, so the dot is expected at 341, give or take one pixel.
    EXPECT_NEAR(x, 60 + 5 * 450 / 8, 1);
}

TEST(CurveReadout, TextsBySlotUnitAndDirection) {
    // A case names the slot and point to read, an optional change to the fixture, and the two
    // lines expected. In the kPa case the load is divided by the plate area: 300 / 0.5 gives 600.
    struct Case {
        const char* what;
        int slot;
        int index;
        std::function<void(CQEL_VZIVDoc&, CGraph&)> setup;
        const char* first;
        const char* second;
    } cases[] = {
        {"kN", IDC_CURVE_QS, 2, {}, "Q:300(kN)", "s:3.50(mm)"},
        {"kPa 0.5", IDC_CURVE_QS, 2,
         [](CQEL_VZIVDoc& d, CGraph&) {
             d.m_InitSetDlg.m_nKp = 1;
             d.m_InitSetDlg.m_fBoardArea = 0.5f;
         },
         "p:600(kPa)", "s:3.50(mm)"},
        {"one decimal", IDC_CURVE_QS, 2, [](CQEL_VZIVDoc& d, CGraph&) { d.m_nVZ6Mode = 1; }, "Q:300.0(kN)",
         "s:3.50(mm)"},
        {"uplift", IDC_CURVE_QS, 2, [](CQEL_VZIVDoc&, CGraph& g) { g.m_nDirection = 1; }, "U:300(kN)",
         "δ:3.50(mm)"},
        {"three decimals", IDC_CURVE_QS, 2,
         [](CQEL_VZIVDoc& d, CGraph&) {
             d.m_InitSetDlg.m_nExpType = 9;
             d.m_SensorSetDlg.m_nDecimals = 3;
         },
         "Q:300(kN)", "s:3.500(mm)"},
        {"s-lgt minute 5", IDC_CURVE_SLGT, 1, {}, "lgt:5(min)", "s:0.80(mm)"},
    };
    for (const Case& c : cases) {
        // A fresh document and curve for each case, so a unit, decimal or direction change cannot
        // leak into the next one.
        Picked p(c.slot, c.setup);
        std::string a, b;
        ASSERT_TRUE(p.Read(c.index, &a, &b)) << c.what;
        EXPECT_EQ(a, c.first) << c.what;
        EXPECT_EQ(b, c.second) << c.what;
    }
}

TEST(CurveReadout, NoReadoutAtMinuteZeroBelowOneMillimetreOrOutsideTheSeries) {
    std::string a, b;
    Picked t(IDC_CURVE_SLGT);
    // The first point lies at minute 0, which has no logarithm and so no place on the lgt axis.
    // The next two calls try an index past the end and a negative one; both have to be refused
    // rather than read out of bounds.
    EXPECT_FALSE(t.Read(0, &a, &b));
    EXPECT_FALSE(t.Read(9, &a, &b));
    EXPECT_FALSE(t.Read(-1, &a, &b));
    Picked l(IDC_CURVE_LGQLGS);
    // Changed after loading, directly in the series the readout uses. The logarithm of 0.8 is
    // negative, so the point would fall before the start of the lgs axis; the next level is left
    // alone and still reads out.
    l.g->m_LevelSeries[0].y = 0.8f;
    EXPECT_FALSE(l.Read(0, &a, &b));
    EXPECT_TRUE(l.Read(1, &a, &b));
    Picked e(IDC_CURVE_EQUIVALENT);
    EXPECT_FALSE(e.Read(0, &a, &b));
}

TEST(CurveReadout, DotAndTextsAtThePickedPoint) {
    Picked p(IDC_CURVE_QS);
    int x = 0, y = 0;
    std::string a, b;
    ASSERT_TRUE(p.Read(2, &a, &b, &x, &y));
    // The 300 kN level is the largest load and settlement, so it sits at the far end of both axes.
    // The level before it gives 60 + 450 x 200 / 300 = 360.
    EXPECT_EQ(x, 510);
    EXPECT_EQ(y, 390);
    ASSERT_TRUE(p.Read(1, &a, &b, &x, &y));
    EXPECT_EQ(x, 360);
    EXPECT_EQ(y, 240);

    QImage image(600, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    p.g->m_nPickedIndex = 2;
    {
        QPainter dc(&image);
        p.g->DrawReadout(dc);
    }
    EXPECT_EQ(image.pixelColor(510, 390), QColor(255, 0, 0));
    // Eight pixels right of the centre the background must show again, which bounds the size of
    // the dot.
    EXPECT_EQ(image.pixelColor(518, 390), QColor(255, 255, 255));
    // Looks for dark ink in the rows from top up to but not including bottom, in the right part of
    // the pane. Pure red has a qGray of 87 and would count as dark too, so the bands tested below
    // leave out rows 385 to 397 around the dot.
    auto darkIn = [&](int top, int bottom) {
        for (int yy = top; yy < bottom; ++yy)
            for (int xx = 380; xx < 600; ++xx)
                if (qGray(image.pixel(xx, yy)) < 128)
                    return true;
        return false;
    };
    // Two lines above the dot or below it (the pane has no room for them right of it).
    EXPECT_TRUE((darkIn(353, 369) && darkIn(369, 385)) || (darkIn(398, 414) && darkIn(414, 430)));
    // Text placed above the dot may not reach higher than its two 16-pixel lines.
    EXPECT_FALSE(darkIn(300, 350));
}

// With every load 0 the load range is 0 as well, so both directions of the mapping meet a division
// or a product with zero: load to pixel in the readout, pixel to load under the mouse.
TEST(CurveReadout, AllLoadsZeroPutTheDotOnTheYAxis) {
    CQEL_VZIVDoc doc;
    FillRecord(doc, {0, 0, 0}, {0.5f, 0.6f, 0.7f}, {0, 5, 15});
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->m_nDirection = 0;
    g->SetData(&doc.m_TestData);
    EXPECT_FLOAT_EQ(g->m_fXMax, 0.0f);
    g->m_bPointPicked = true;
    g->m_nPickedIndex = 0;
    g->m_rcPlot = GraphRect{60, 40, 560, 440};
    g->m_nAxisLenX = 450;
    g->m_nAxisLenY = 350;
    int x = -1, y = -1;
    std::string a, b;
    ASSERT_TRUE(g->GetReadout(&x, &y, &a, &b));
    EXPECT_EQ(x, 60);
    EXPECT_EQ(a, "Q:0(kN)");
    // The pointer is 240 pixels along a 450-pixel axis whose range is 0, so the load under it has
    // to be 0 and not NaN or infinity.
    g->OnMouseMove(0, QPoint(300, 200));
    EXPECT_TRUE(std::isfinite(g->m_fCursorX));
    EXPECT_FLOAT_EQ(g->m_fCursorX, 0.0f);
}

// Two-sided, horizontal and cyclic horizontal readouts: texts and dot positions on the plot
// (60, 40, 560, 440) with axes 450 x 350, y from 0 over 3.5 mm, loads to 300 kN (s-lgQ to
// 1000, minutes to 100 on the logarithmic time axis).
TEST(CurveReadout, TwoSidedHorizontalAndCyclicForms) {
    enum Kind { SelfBalanced, Horizontal, Cyclic };
    struct Case {
        const char* what;
        Kind kind;
        int slot, direction, index;
        bool second;
        const char* first;
        const char* secondLine;
        int x, y; // -1: not checked
    } cases[] = {
        // Centre line M = 40 + 400 / 2 = 240; h(s) = s x 350 / 7 = 50 s.
        {"two-sided Q-s, first group", SelfBalanced, IDC_CURVE_QS, 2, 2, false, "Q:300(kN)", "s:2.60(mm)",
         510, 240 + 130},
        {"two-sided Q-s, second group", SelfBalanced, IDC_CURVE_QS, 2, 2, true, "Q:300(kN)", "s:1.56(mm)",
         510, 240 - 78},
        {"two-sided s-lgQ, second group", SelfBalanced, IDC_CURVE_SLGQ, 2, 2, true, "lgQ:300(kN)",
         "s:1.56(mm)", 60 + 371, 240 - 78},
        {"two-sided s-lgt, first group", SelfBalanced, IDC_CURVE_SLGT, 2, 1, false, "lgt:5(min)",
         "s:0.70(mm)", 60 + 157, 240 + 35},
        {"two-sided s-lgt, second group", SelfBalanced, IDC_CURVE_SLGT, 2, 1, true, "lgt:5(min)",
         "s:0.42(mm)", 60 + 157, 240 - 21},
        {"two-sided s-t, second group", SelfBalanced, IDC_CURVE_ST, 2, 1, true, "t:5(min)", "s:0.42(mm)", -1,
         240 - 21},
        // Horizontal (maintained) on fixture R: loads always in kN, displacement named Y0.
        {"horizontal H-Y0", Horizontal, IDC_CURVE_QS, 0, 2, false, "H:300(kN)", "Y₀:3.50(mm)", 510, 390},
        {"horizontal s-lgt", Horizontal, IDC_CURVE_SLGT, 0, 1, false, "lgt:5(min)", "Y₀:0.80(mm)", 60 + 157,
         40 + 80},
        {"horizontal lgQ-lgs", Horizontal, IDC_CURVE_LGQLGS, 0, 2, false, "lgQ:300(kN)", "Y₀:3.50(mm)", -1,
         -1},
        // Cyclic: x on the time of the levels (50 of 80 minutes up to level 4), y 40 px lower.
        {"cyclic H-t-Y0", Cyclic, IDC_CURVE_QS, 0, 4, false, "H:100(kN)", "Y₀:2.20(mm)", 60 + 281,
         40 + 40 + 220},
    };
    for (const Case& c : cases) {
        // The setup captures the case by reference, which is fine because Picked calls it inside
        // its constructor and does not keep it.
        Picked p(c.slot, [&](CQEL_VZIVDoc& d, CGraph& g) {
            if (c.kind == SelfBalanced)
                MakeSelfBalanced(d);
            else if (c.kind == Cyclic)
                MakeCyclic(d);
            else {
                d.m_InitSetDlg.m_nExpType = 10;
                d.m_InitSetDlg.m_nTestMethod = 1;
            }
            g.m_nDirection = c.direction;
        });
        // Ranges are pinned after loading so the logarithmic positions can be computed: lg 300 =
        // 2.477 of 3 decades gives 371 of 450 pixels, and lg 5 = 0.699 of 2 decades gives 157.
        p.g->m_fXMax = c.slot == IDC_CURVE_SLGQ || c.slot == IDC_CURVE_LGQLGS ? 1000.0f
                       : c.slot == IDC_CURVE_SLGT || c.slot == IDC_CURVE_ST   ? 100.0f
                                                                              : 300.0f;
        // A logarithmic axis starting at lg 0 begins at the value 1.
        p.g->m_fLgXMin = 0.0f;
        p.g->m_fYMin = 0.0f;
        p.g->m_fYMax = 3.5f;
        p.g->m_fYSpan = 3.5f;
        p.g->m_bPickedSecond = c.second;
        if (c.kind == SelfBalanced) {
            // The second-group cases mean nothing unless the record really holds two groups, so
            // this is checked before reading. A failed ASSERT ends the whole test, including the
            // cases still to come.
            ASSERT_TRUE(p.doc.m_TestData.HasBothGroups()) << c.what;
        }
        std::string a, b;
        int x = 0, y = 0;
        ASSERT_TRUE(p.Read(c.index, &a, &b, &x, &y)) << c.what;
        EXPECT_EQ(a, c.first) << c.what;
        EXPECT_EQ(b, c.secondLine) << c.what;
        if (c.x >= 0) {
            // One pixel of tolerance absorbs the rounding of fractional positions such as 371.6.
            EXPECT_NEAR(x, c.x, 1) << c.what;
        }
        if (c.y >= 0) {
            EXPECT_NEAR(y, c.y, 1) << c.what;
        }
    }
}

TEST(CurveReadout, TheReadoutOfAnyPointOfATimeChartLeavesTheSettlementLabelsReadable) {
    // Every point of the s-t and s-lgt charts picked in turn, in a pane narrow enough that the
    // readout of the points near the time axis's start has no room to their right: what the
    // readout writes stays off the settlement axis's labels, left of the plot.
    for (int slot : {IDC_CURVE_ST, IDC_CURVE_SLGT}) {
        CQEL_VZIVDoc doc;
        MakeR(doc);
        FakeView view;
        view.doc = &doc;
        auto g = MakeCurve(view, slot, 260, 400);
        g->m_nDirection = 0;
        g->SetData(&doc.m_TestData);
        g->OnPaint();
        // A deep copy, taken before any point is picked, so the repaints below cannot alter the
        // picture they are compared with.
        const QImage before = g->GetScreenImage().copy();
        const GraphRect plot = g->m_rcPlot;
        // The band's background: its commonest colour; the labels' ink is any other.
        std::map<QRgb, int> colours;
        for (int py = 0; py < before.height(); ++py)
            for (int px = 0; px < plot.left - 1; ++px)
                ++colours[before.pixel(px, py)];
        const QRgb background =
            std::max_element(colours.begin(), colours.end(), [](auto& l, auto& r) { return l.second < r.second; })
                ->first;
        int readouts = 0;
        for (std::size_t k = 0; k < g->m_TimeSeries.size(); ++k) {
            g->m_bPointPicked = true;
            g->m_nPickedIndex = static_cast<int>(k);
            // The repaint must start from a clean picture: a readout left over from the previous
            // point would be counted against this one.
            g->OnPaint();
            int x = 0, y = 0;
            std::string a, b;
            if (!g->GetReadout(&x, &y, &a, &b))
                continue;
            ++readouts;
            const QImage& after = g->GetScreenImage();
            int overLabels = 0;
            // A pixel counts only if it was label ink before, has changed now and lies more than 7
            // pixels from the dot. The dot of a point on the axis itself may spill into the label
            // band; the text may not.
            for (int py = 0; py < after.height(); ++py)
                for (int px = 0; px < plot.left - 1; ++px)
                    if (before.pixel(px, py) != background && after.pixel(px, py) != before.pixel(px, py) &&
                        std::hypot(px - x, py - y) > 7)
                        ++overLabels;
            EXPECT_EQ(overLabels, 0) << "slot " << slot << ", point " << k << " at " << x << "," << y;
        }
        // Guards against an empty pass: if GetReadout refused the points, the loop would skip them
        // all and find nothing wrong.
        EXPECT_GT(readouts, 3) << "slot " << slot;
    }
}

// Every point of a curve picked in turn: the readout's two lines stand clear of the curve's
// line, as they stand clear of the chart's labels, wherever the pane leaves them room.
TEST(CurveReadout, TextsStandClearOfTheCurvesLine) {
    for (int slot : {IDC_CURVE_QS, IDC_CURVE_SLGQ, IDC_CURVE_SLGT, IDC_CURVE_ST}) {
        SCOPED_TRACE(slot);
        CQEL_VZIVDoc doc;
        MakeR(doc);
        FakeView view;
        view.doc = &doc;
        auto g = MakeCurve(view, slot, 500, 420);
        g->m_nDirection = 0;
        g->SetData(&doc.m_TestData);
        g->OnPaint();
        const QImage before = g->GetScreenImage().copy();
        // The line through the points as the readout places them (a point without one breaks it).
        std::vector<std::optional<QPoint>> points;
        // Indexes past the end of the series give no readout and become empty entries, so the
        // series length need not be known. Keeping those entries makes the position in the list
        // equal the point's index. Points from 200 on would not be examined.
        for (int k = 0; k < 200; ++k) {
            g->m_nPickedIndex = k;
            int x = 0, y = 0;
            std::string a, b;
            if (g->GetReadout(&x, &y, &a, &b))
                points.emplace_back(QPoint(x, y));
            else
                points.emplace_back(std::nullopt);
        }
        int readouts = 0;
        for (int k = 0; k < static_cast<int>(points.size()); ++k) {
            if (!points[k])
                continue;
            g->m_bPointPicked = true;
            g->m_nPickedIndex = k;
            g->OnPaint();
            const QImage& after = g->GetScreenImage();
            const QPoint dot = *points[k];
            QRect text;
            // The text's extent is the bounding rectangle of all pixels changed by the pick,
            // except those within 7 pixels of the dot, which sits on the line by design.
            for (int py = 0; py < after.height(); ++py)
                for (int px = 0; px < after.width(); ++px)
                    if (after.pixel(px, py) != before.pixel(px, py) && std::hypot(px - dot.x(), py - dot.y()) > 7)
                        text |= QRect(px, py, 1, 1);
            if (text.isEmpty())
                continue;
            ++readouts;
            // Shrunk by one pixel on each side, so a line that merely touches the rim of the text
            // is not taken for a crossing.
            const QRectF box = QRectF(text).adjusted(1, 1, -1, -1);
            const QLineF edges[4] = {{box.topLeft(), box.topRight()},
                                     {box.topRight(), box.bottomRight()},
                                     {box.bottomRight(), box.bottomLeft()},
                                     {box.bottomLeft(), box.topLeft()}};
            for (std::size_t i = 1; i < points.size(); ++i) {
                if (!points[i - 1] || !points[i])
                    continue;
                const QLineF segment(*points[i - 1], *points[i]);
                // Both checks are needed: a segment lying wholly inside the box meets none of its
                // edges, while one passing right through has neither end inside. Only a bounded
                // intersection counts, since the others lie on the extensions of the lines.
                bool crosses = box.contains(segment.p1()) || box.contains(segment.p2());
                for (const QLineF& edge : edges)
                    crosses = crosses || segment.intersects(edge, nullptr) == QLineF::BoundedIntersection;
                EXPECT_FALSE(crosses) << "readout of point " << k << " at " << text.x() << "," << text.y() << " "
                                      << text.width() << "x" << text.height() << " crosses the line from "
                                      << segment.p1().x() << "," << segment.p1().y() << " to "
                                      << segment.p2().x() << "," << segment.p2().y();
            }
        }
        EXPECT_GE(readouts, 3);
        g->m_bPointPicked = false;
    }
}

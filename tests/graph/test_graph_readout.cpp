#include "graph_fixture.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {
// R bound to a curve of the slot, with the plot of a 600 x 800 pane and known axis lengths.
struct Picked {
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> g;
    Picked(int slot, const std::function<void(CQEL_VZIVDoc&, CGraph&)>& setup = {}) {
        MakeR(doc);
        view.doc = &doc;
        g = MakeCurve(view, slot);
        g->m_nDirection = 0;
        if (setup)
            setup(doc, *g);
        g->SetData(&doc.m_TestData);
        g->m_rcPlot = GraphRect{60, 40, 560, 440};
        g->m_nAxisLenX = 450;
        g->m_nAxisLenY = 350;
        g->m_bPointPicked = true;
    }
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

TEST(CurveReadout, TextsBySlotUnitAndDirection) {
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
    EXPECT_FALSE(t.Read(0, &a, &b));
    EXPECT_FALSE(t.Read(9, &a, &b));
    EXPECT_FALSE(t.Read(-1, &a, &b));
    Picked l(IDC_CURVE_LGQLGS);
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
    EXPECT_EQ(image.pixelColor(518, 390), QColor(255, 255, 255));
    auto darkIn = [&](int top, int bottom) {
        for (int yy = top; yy < bottom; ++yy)
            for (int xx = 510; xx < 600; ++xx)
                if (qGray(image.pixel(xx, yy)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(darkIn(353, 369)); // first line
    EXPECT_TRUE(darkIn(369, 385)); // second line
    EXPECT_FALSE(darkIn(300, 350));
}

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
    g->OnMouseMove(0, QPoint(300, 200));
    EXPECT_TRUE(std::isfinite(g->m_fCursorX));
    EXPECT_FLOAT_EQ(g->m_fCursorX, 0.0f);
}

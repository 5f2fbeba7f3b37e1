// The renderers of the s-lgQ, s-lgt, s-t, lgQ-lgs and H-t-Y0 charts drawn on a pane with a known
// plot rectangle: pixels on an offscreen image, labels through a text recorder.
#include "graph_fixture.h"
#include "text_recorder.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {
const GraphRect kPlot{60, 60, 560, 470}; // 500 x 410

using Renderer = void (CGraph::*)(QPainter&, CQEL_VZIVDoc*, QWidget*, bool, bool, GraphRect);

// Draws one renderer into an image and into a text recorder.
struct Drawn {
    QImage image{700, 600, QImage::Format_RGB32};
    TextRecorder texts{700, 600};
    bool Dark(int x, int y) const { return qGray(image.pixel(x, y)) < 200; }
    // A dark pixel within one pixel of (x, y) (lines drawn between truncated points).
    bool Near(int x, int y) const {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (Dark(x + dx, y + dy))
                    return true;
        return false;
    }
    bool White(int x, int y) const { return image.pixelColor(x, y) == QColor(Qt::white); }
    QColor At(int x, int y) const { return image.pixelColor(x, y); }
};

std::unique_ptr<Drawn> Draw(CGraph& g, CQEL_VZIVDoc& doc, Renderer r, bool bBoth = false, bool bDBJ = false,
                            GraphRect rc = kPlot) {
    auto d = std::make_unique<Drawn>();
    d->image.fill(Qt::white);
    g.m_rcPlot = rc;
    {
        QPainter dc(&d->image);
        (g.*r)(dc, &doc, nullptr, bBoth, bDBJ, rc);
    }
    {
        QPainter dc(&d->texts);
        (g.*r)(dc, &doc, nullptr, bBoth, bDBJ, rc);
    }
    return d;
}

struct Bound {
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> g;
    explicit Bound(int nSlot, int direction = 0) {
        view.doc = &doc;
        g = MakeCurve(view, nSlot);
        g->m_nDirection = direction;
        g->m_Style.m_GridView = 0;
    }
    void Bind() { g->SetData(&doc.m_TestData); }
};
} // namespace

TEST(CurveLgQlgs, PointsAndReadoutLieOnTheDecadesTheAxisShows) {
    Bound b(IDC_CURVE_LGQLGS);
    MakeR(b.doc);
    b.Bind();
    struct Case {
        float yMax;
        int decades;
        std::vector<const char*> labels;
    } cases[] = {{4.0f, 1, {"1", "10"}}, {100.0f, 2, {"1", "10", "100"}}, {9.5f, 1, {"1", "10"}}};
    for (const Case& c : cases) {
        b.g->m_fYMax = c.yMax;
        auto d = Draw(*b.g, b.doc, &CGraph::DrawLgQlgsCurve);
        EXPECT_EQ(b.g->m_nDivisions, c.decades) << c.yMax;
        EXPECT_EQ(b.g->m_nAxisLenY % (10 * c.decades), 0);
        // The displacement labels: the texts left of the axis, top to bottom.
        std::vector<std::string> left;
        for (const DrawnText& t : d->texts.texts)
            if (t.x + t.width <= kPlot.left)
                left.push_back(t.text.toStdString());
        EXPECT_EQ(left, std::vector<std::string>(c.labels.begin(), c.labels.end())) << c.yMax;
        // The 300 kN level at 3.5 mm: log10(3.5) of the decades drawn below the top.
        const int y = kPlot.top + static_cast<int>(std::log10(3.5f) * b.g->m_nAxisLenY / c.decades);
        const int x = b.g->MapLogLoadX(kPlot, 300.0f);
        EXPECT_TRUE(d->Dark(x, y)) << c.yMax;
        // The readout puts its dot on the same pixel.
        b.g->m_bPointPicked = true;
        b.g->m_nPickedIndex = 2;
        int rx = 0, ry = 0;
        std::string s1, s2;
        ASSERT_TRUE(b.g->GetReadout(&rx, &ry, &s1, &s2));
        EXPECT_EQ(rx, x);
        EXPECT_EQ(ry, y) << c.yMax;
    }
}

TEST(CurveLgQlgs, LevelWithoutSettlementHasNoPointAndTheLineGoesOn) {
    Bound b(IDC_CURVE_LGQLGS);
    MakeR(b.doc);
    b.Bind();
    b.g->m_fYMax = 10.0f;
    // Levels 100, 200, 300 at 0.5, 0 (no place on the logarithmic axis) and 3.5 mm: the scale
    // starts at 0.1 mm, the 0.5 mm level's decade.
    b.g->m_LevelSeries = {{100, 0.5f}, {200, 0.0f}, {300, 3.5f}};
    auto d = Draw(*b.g, b.doc, &CGraph::DrawLgQlgsCurve);
    EXPECT_EQ(b.g->m_nLgYLow, -1);
    EXPECT_TRUE(d->texts.Has("0.1"));
    const QPoint p1(b.g->MapLogLoadX(kPlot, 100), b.g->MapLogDispY(kPlot, 0.5f, false));
    const QPoint p3(b.g->MapLogLoadX(kPlot, 300), b.g->MapLogDispY(kPlot, 3.5f, false));
    EXPECT_GT(p1.y(), kPlot.top + 20) << "the 0.5 mm point a decade into the plot";
    EXPECT_TRUE(d->Dark(p1.x(), p1.y()));
    const QPoint mid = (p1 + p3) / 2;
    EXPECT_TRUE(d->Near(mid.x(), mid.y())) << "line from the 0.5 mm point straight to the 3.5 mm point";
    // Nothing at 200 kN but where that line crosses it.
    const int x2 = b.g->MapLogLoadX(kPlot, 200);
    const int yLine = p1.y() + (p3.y() - p1.y()) * (x2 - p1.x()) / (p3.x() - p1.x());
    for (int y = kPlot.top + 1; y < kPlot.bottom; ++y)
        if (std::abs(y - yLine) > 3)
            EXPECT_TRUE(d->White(x2, y)) << y;
}

namespace {
bool IsBlue(QColor c) {
    return c.blue() > 150 && c.red() < 110 && c.green() < 110;
}
bool IsRed(QColor c) {
    return c.red() > 150 && c.blue() < 110 && c.green() < 110;
}
// A pixel of the colour test within one pixel of (x, y).
bool NearColour(const Drawn& d, int x, int y, bool (*test)(QColor)) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (test(d.At(x + dx, y + dy)))
                return true;
    return false;
}
// Labels left of the y axis beside the plot, top to bottom as drawn (the settlement scale; a
// two-sided chart's lower title stands left of the axis under the plot).
std::vector<std::string> LeftLabels(const Drawn& d, const GraphRect& rc = kPlot) {
    std::vector<std::string> out;
    for (const DrawnText& t : d.texts.texts)
        if (t.x + t.width <= rc.left && t.top < rc.bottom)
            out.push_back(t.text.toStdString());
    return out;
}
// Labels above the top edge (the load or time axis of the downward charts).
std::vector<DrawnText> TopLabels(const Drawn& d, const GraphRect& rc = kPlot) {
    std::vector<DrawnText> out;
    for (const DrawnText& t : d.texts.texts)
        if (t.top < rc.top && t.x + t.width > rc.left && t.x < rc.right)
            out.push_back(t);
    return out;
}
bool Centred(const DrawnText& t, int x) {
    return std::abs(t.x + t.width / 2 - x) <= 1;
}
} // namespace

TEST(CurveFrame, SettlementLabelsPensAndCurveStart) {
    Bound b(IDC_CURVE_QS);
    MakeR(b.doc);
    b.Bind();
    b.g->m_fYMax = 10;
    b.g->m_fYMin = 0;
    b.g->m_fYSpan = 10;
    b.g->m_fXMax = 300;
    // Labels from the top; reversed they read -10.00 at the top and the curve starts at the bottom.
    auto d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
    EXPECT_EQ(LeftLabels(*d), (std::vector<std::string>{"0.00", "2.00", "4.00", "6.00", "8.00", "10.00"}));
    for (int y = kPlot.top; y < kPlot.top + b.g->m_nAxisLenY; y += 7)
        EXPECT_TRUE(d->Dark(kPlot.left, y)) << "y axis " << y;
    for (int x = kPlot.left; x < kPlot.right - 12; x += 7)
        EXPECT_TRUE(d->Dark(x, kPlot.top)) << "x axis " << x;
    b.view.reversed = true;
    d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
    EXPECT_EQ(LeftLabels(*d),
              (std::vector<std::string>{"-10.00", "-8.00", "-6.00", "-4.00", "-2.00", "0.00"}));
    EXPECT_TRUE(NearColour(*d, kPlot.left + 2, kPlot.top + b.g->m_nAxisLenY, IsBlue));
    b.view.reversed = false;

    // Pens: unloading from the segment that reaches the second 200.
    struct PenCase {
        std::vector<float> loads;
        std::vector<bool> red; // per segment from point i to i + 1
    } pens[] = {{{0, 100, 200, 200, 100, 0}, {false, false, true, true, true}},
                {{100, 100, 200}, {false, false}}};
    for (const PenCase& c : pens) {
        b.g->m_QsSeries.clear();
        for (std::size_t i = 0; i < c.loads.size(); ++i)
            b.g->m_QsSeries.push_back({c.loads[i], 1.0f + 1.5f * i});
        d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
        for (std::size_t i = 0; i + 1 < c.loads.size(); ++i) {
            const QPoint p(b.g->MapLoadX(kPlot, c.loads[i]), b.g->MapDispY(kPlot, 1.0f + 1.5f * i, false));
            const QPoint q(b.g->MapLoadX(kPlot, c.loads[i + 1]),
                           b.g->MapDispY(kPlot, 1.0f + 1.5f * (i + 1), false));
            const QPoint m = (p + q) / 2;
            EXPECT_TRUE(NearColour(*d, m.x(), m.y(), c.red[i] ? IsRed : IsBlue))
                << c.loads.size() << " segment " << i;
        }
    }
    b.Bind();

    // Curve start: the first reading's settlement within its level.
    b.doc.m_nBeginPointType = 1;
    d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
    const float s0 = b.doc.m_TestData.m_vXtable[0].m_fLevel;
    EXPECT_GT(s0, 0.0f);
    EXPECT_TRUE(NearColour(*d, kPlot.left + 2, b.g->MapDispY(kPlot, s0, false), IsBlue));
    EXPECT_FALSE(NearColour(*d, kPlot.left + 2, kPlot.top + 1, IsBlue));
    b.doc.m_nBeginPointType = 0;

    // kPa with a plate of 0.5 m2: 100 kN lies at p = 200.
    b.doc.m_InitSetDlg.m_nKp = 1;
    b.g->m_fLoadDivisor = 0.5f;
    b.g->m_fXMax = 800;
    b.g->m_QsSeries = {{100, 2.0f}};
    d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
    EXPECT_TRUE(NearColour(*d, kPlot.left + b.g->m_nAxisLenX / 4, b.g->MapDispY(kPlot, 2.0f, false), IsBlue));
}

TEST(CurveAxes, LoadLabelsThinnedAndClampedLogAxesAndGrid) {
    Bound b(IDC_CURVE_QS);
    b.doc.m_InitSetDlg.m_nKp = 0;
    FillRecord(b.doc, {0, 0, 100, 100, 200, 200, 300, 300}, {0, 0, 1, 1, 2, 2, 3, 3},
               {0, 5, 0, 5, 0, 5, 0, 5});
    b.Bind();
    // "100" would touch "0": left out with its tick kept; the last label ends at right - 15, or at
    // its tick where that is further right.
    b.g->m_fXMax = 3000;
    auto d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
    std::vector<std::string> top;
    for (const DrawnText& t : TopLabels(*d))
        top.push_back(t.text.toStdString());
    EXPECT_EQ(top, (std::vector<std::string>{"0", "300"}));
    EXPECT_TRUE(d->Dark(b.g->MapLoadX(kPlot, 100), kPlot.top - 3)) << "tick of the thinned label";
    b.g->m_fXMax = 300;
    const GraphRect narrow{60, 60, 160, 470};
    d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve, false, false, narrow);
    const auto last = d->texts.Find("300");
    ASSERT_EQ(last.size(), 1u);
    // kept back from the arrow's end (right - 15) only as far as its own tick
    EXPECT_NEAR(last[0].x + last[0].width, std::max(narrow.right - 15, b.g->MapLoadX(narrow, 300.0f)), 1);

    // s-lgQ in coordinate mode 1 with three decades: decade labels, minor ticks, log grid lines.
    // Loads in kN whatever unit the stored settings give a new document.
    Bound s(IDC_CURVE_SLGQ);
    s.doc.m_InitSetDlg.m_nKp = 0;
    FillRecord(s.doc, {0, 0, 200, 200, 400, 400}, {0, 0, 1, 1, 2, 2}, {0, 5, 0, 5, 0, 5});
    s.doc.m_nScale = 1;
    s.Bind();
    s.g->m_nDecades = 3;
    s.g->m_fXMax = 1000;
    s.g->m_Style.m_GridView = 1;
    d = Draw(*s.g, s.doc, &CGraph::DrawSlgQCurve);
    for (const char* l : {"1", "10", "100", "1000"})
        EXPECT_EQ(d->texts.Find(l).size(), 1u) << l;
    const int x2 = kPlot.left + static_cast<int>(std::log10(2.0) * s.g->m_nAxisLenX / 3);
    EXPECT_TRUE(d->Dark(x2, kPlot.top - 3)) << "minor tick at 2";
    int grid = 0;
    for (int y = kPlot.top + 5; y < kPlot.bottom; ++y)
        grid += d->White(x2, y) ? 0 : 1;
    EXPECT_GT(grid, 40) << "grid line at 2";
    s.g->m_Style.m_GridView = 0;
    d = Draw(*s.g, s.doc, &CGraph::DrawSlgQCurve);
    grid = 0;
    for (int y = kPlot.top + 5; y < kPlot.bottom; ++y)
        grid += d->White(x2, y) ? 0 : 1;
    EXPECT_LT(grid, 5) << "no grid";
    // Ten decades, the scale of a record without loads: the last label is the tenth power itself.
    s.g->m_nDecades = 10;
    s.g->m_fXMax = 1e10f;
    d = Draw(*s.g, s.doc, &CGraph::DrawSlgQCurve);
    EXPECT_EQ(d->texts.Find("10000000000").size(), 1u);

    // Coordinate mode 0: values from 1, loads 0/200/400 on W 450.
    s.doc.m_nScale = 0;
    s.g->m_nDecades = 10;
    s.g->m_fXMax = 400;
    d = Draw(*s.g, s.doc, &CGraph::DrawSlgQCurve);
    ASSERT_EQ(s.g->m_nAxisLenX, 450);
    const auto labels = TopLabels(*d);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, "1");
    // the label of 1 stands just clear of the y axis line, its tick, rather than on it
    EXPECT_GT(labels[0].x, kPlot.left);
    EXPECT_LE(labels[0].x, kPlot.left + 3);
    EXPECT_EQ(labels[1].text, "200");
    EXPECT_TRUE(Centred(labels[1], kPlot.left + 397));
    EXPECT_EQ(labels[2].text, "400");
    EXPECT_TRUE(Centred(labels[2], kPlot.left + 450));
    EXPECT_TRUE(d->Dark(kPlot.left + 397, kPlot.top - 3));
    EXPECT_TRUE(d->White(kPlot.left, kPlot.top - 5)) << "no tick at 1 (the marker of load 0 reaches 4 px)";
}

TEST(CurveAxes, MarkIsPlacedFromTheAxisOrigin) {
    Bound b(IDC_CURVE_QS);
    MakeR(b.doc);
    b.Bind();
    b.g->m_fYMax = 10;
    b.g->m_fYMin = 2;
    b.g->m_fYSpan = 8;
    b.g->m_QsSeries = {{200, 5.0f}};
    b.g->m_Marks = {{200, 5.0f, "m"}};
    auto d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
    const int yPoint = b.g->MapDispY(kPlot, 5.0f, false);
    const int yMark = kPlot.top + static_cast<int>(5.0 * b.g->m_nAxisLenY / 8);
    EXPECT_EQ(yMark - yPoint, static_cast<int>(2.0 * b.g->m_nAxisLenY / 8));
    EXPECT_TRUE(d->Dark(kPlot.left + 3, yMark)) << "mark line to the y axis";
    EXPECT_TRUE(d->White(kPlot.left + 3, yPoint + 1));
}

TEST(CurveSlgQ, LogLoadPositionsFirstLevelAndBoltStandard) {
    Bound b(IDC_CURVE_SLGQ);
    MakeR(b.doc);
    b.Bind();
    b.g->m_fXMax = 1000;
    b.g->m_nDecades = 3;
    b.g->m_LevelSeries = {{10, 0.5f}, {100, 1.0f}, {1000, 2.0f}};
    auto d = Draw(*b.g, b.doc, &CGraph::DrawSlgQCurve);
    ASSERT_EQ(b.g->m_nAxisLenX, 450);
    const int xs[] = {150, 300, 450};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.g->MapLogLoadX(kPlot, b.g->m_LevelSeries[i].x), kPlot.left + xs[i]);
        EXPECT_TRUE(
            NearColour(*d, kPlot.left + xs[i], b.g->MapDispY(kPlot, b.g->m_LevelSeries[i].y, false), IsBlue));
    }
    // A first level at 0 kN has no place on the logarithmic axis: it is left out in both modes,
    // and the curve starts at the 100 kN level, not at the y axis nor at the axis corner.
    b.g->m_LevelSeries = {{0, 1.0f}, {100, 2.0f}};
    for (const int direction : {0, 1}) {
        b.g->m_nDirection = direction;
        d = Draw(*b.g, b.doc, &CGraph::DrawSlgQCurve);
        EXPECT_FALSE(NearColour(*d, kPlot.left + 2, b.g->MapDispY(kPlot, 1.0f, direction == 1), IsBlue));
        EXPECT_FALSE(NearColour(*d, kPlot.left + 2, kPlot.bottom - 2, IsBlue));
        EXPECT_TRUE(NearColour(*d, kPlot.left + 300, b.g->MapDispY(kPlot, 2.0f, direction == 1), IsBlue));
    }
    // Bolt uplift under standard 4: an empty slot.
    b.doc.m_InitSetDlg.m_nExpType = 2;
    b.doc.m_DataSetDlg.m_nStandard = 4;
    d = Draw(*b.g, b.doc, &CGraph::DrawSlgQCurve);
    EXPECT_TRUE(d->texts.texts.empty());
    EXPECT_EQ(d->image.pixelColor(kPlot.left, kPlot.top + 50), QColor(Qt::white));
}

namespace {
// One level per load with readings at the nominal minutes 0, 5, 15, 30, 45, 60.
void Levels(CQEL_VZIVDoc& doc, const std::vector<float>& loads, int nReadings = 6) {
    std::vector<float> l, s;
    std::vector<int> m;
    const int minutes[] = {0, 5, 15, 30, 45, 60};
    float disp = 0.2f;
    for (float load : loads)
        for (int k = 0; k < nReadings; ++k) {
            l.push_back(load);
            s.push_back(disp += 0.1f);
            m.push_back(minutes[k]);
        }
    FillRecord(doc, l, s, m);
}
} // namespace

TEST(CurveSlgt, OnePolylinePerLevelWithItsLoad) {
    Bound b(IDC_CURVE_SLGT);
    Levels(b.doc, {1200});
    b.Bind();
    ASSERT_EQ(b.g->m_TimeSeries.size(), 6u);
    auto d = Draw(*b.g, b.doc, &CGraph::DrawSlgtCurve);
    std::vector<QPoint> p;
    for (const Dot_Struct& t : b.g->m_TimeSeries)
        p.push_back(QPoint(b.g->MapLogTimeX(kPlot, t.x), b.g->MapDispY(kPlot, t.y, false)));
    for (int k = 1; k < 6; ++k)
        EXPECT_TRUE(NearColour(*d, p[k].x(), p[k].y(), IsBlue)) << "marker " << k;
    for (int k = 1; k < 5; ++k) {
        const QPoint m = (p[k] + p[k + 1]) / 2;
        EXPECT_TRUE(NearColour(*d, m.x(), m.y(), IsBlue)) << "segment " << k;
    }
    const QPoint m0 = (p[0] + p[1]) / 2;
    EXPECT_FALSE(NearColour(*d, m0.x() + 3, m0.y(), IsBlue)) << "the minute-0 reading is not joined";
    const auto label = d->texts.Find("1200(kN)");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].x, p[5].x() + 10);
    EXPECT_NEAR(label[0].top, p[5].y() - 7, 1);

    // Two levels: no line from the first level's last point to the second level, DBJ rule too.
    Bound two(IDC_CURVE_SLGT);
    Levels(two.doc, {100, 200});
    two.Bind();
    for (bool dbj : {false, true}) {
        auto t = Draw(*two.g, two.doc, &CGraph::DrawSlgtCurve, false, dbj);
        const auto& s = two.g->m_TimeSeries;
        const QPoint a(two.g->MapLogTimeX(kPlot, s[5].x), two.g->MapDispY(kPlot, s[5].y, false));
        const QPoint c(two.g->MapLogTimeX(kPlot, s[7].x), two.g->MapDispY(kPlot, s[7].y, false));
        const QPoint m = (a + c) / 2;
        EXPECT_FALSE(NearColour(*t, m.x(), m.y(), IsBlue)) << dbj;
        EXPECT_EQ(t->texts.Find("100(kN)").size(), 1u) << dbj;
        EXPECT_EQ(t->texts.Find("200(kN)").size(), 1u) << dbj;
    }

    // kPa with a plate of 0.5 m2.
    Bound kpa(IDC_CURVE_SLGT);
    kpa.doc.m_InitSetDlg.m_nKp = 1;
    Levels(kpa.doc, {100});
    kpa.Bind();
    kpa.g->m_fLoadDivisor = 0.5f;
    EXPECT_TRUE(Draw(*kpa.g, kpa.doc, &CGraph::DrawSlgtCurve)->texts.Has("200(kPa)"));

    // A one-reading level draws nothing of its own.
    Bound one(IDC_CURVE_SLGT);
    Levels(one.doc, {100}, 1);
    one.Bind();
    auto o = Draw(*one.g, one.doc, &CGraph::DrawSlgtCurve);
    EXPECT_FALSE(o->texts.Has("100(kN)"));
}

TEST(CurveSlgt, LevelLabelsThatWouldOverlapAreLeftOut) {
    // Twelve levels whose last settlements lie 0.01 mm apart: their labels would stand on top of
    // each other, and in a narrow pane (a report's picture) over the time axis's title. No two
    // written labels overlap, nor one the title; the last level, standing apart, keeps its label.
    // The first level's label would stand beside the ends of the levels after it and is left out.
    const GraphRect narrow{60, 60, 230, 470};
    for (int nSlot : {IDC_CURVE_SLGT, IDC_CURVE_ST})
        for (const GraphRect& rc : {kPlot, narrow}) {
            const bool wide = rc.right == kPlot.right;
            Bound b(nSlot);
            std::vector<float> l, s;
            std::vector<int> m;
            const int minutes[] = {0, 5, 15, 30, 45, 60};
            for (int level = 1; level <= 12; ++level)
                for (int k = 0; k < 6; ++k) {
                    l.push_back(80.0f * level);
                    s.push_back(level == 12 && k == 5 ? 6.0f : 0.01f * (level * 6 + k));
                    m.push_back(minutes[k]);
                }
            FillRecord(b.doc, l, s, m);
            b.Bind();
            const auto d =
                Draw(*b.g, b.doc, nSlot == IDC_CURVE_SLGT ? &CGraph::DrawSlgtCurve : &CGraph::DrawStCurve,
                     false, false, rc);
            const std::string at = std::to_string(nSlot) + (wide ? " wide" : " narrow");
            const int h = QFontMetrics(QFont()).height() / 2;
            std::vector<QRect> boxes;
            for (const DrawnText& t : d->texts.texts)
                if (t.text.endsWith("(kN)") && t.text.front().isDigit())
                    boxes.emplace_back(t.x, t.top, t.width, h);
            EXPECT_FALSE(d->texts.Has("80(kN)")) << at;
            EXPECT_TRUE(d->texts.Has("960(kN)")) << at;
            EXPECT_LT(boxes.size(), 12u) << at;
            for (std::size_t i = 0; i < boxes.size(); ++i)
                for (std::size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(boxes[i].intersects(boxes[j])) << at << ": labels " << i << " and " << j;
            const auto title = d->texts.Find(nSlot == IDC_CURVE_SLGT ? "lgt(min)" : "t(min)");
            ASSERT_EQ(title.size(), 1u) << at;
            const QRect titleBox(title[0].x, title[0].top, title[0].width, h);
            for (const QRect& box : boxes)
                EXPECT_FALSE(box.intersects(titleBox)) << at << ": a label over the axis title";
        }
}

TEST(CurveSlgt, TwoSidedLevelLabelsKeepClearOfEachOtherAndOfTheTimeAxisLabels) {
    // A self-balanced test on a two-sided chart whose settlement axis is wide (every level lies
    // close to the time axis in the middle): the downward and the upward levels' labels stand by
    // the time axis's labels and by each other. No written label overlaps another, an axis label
    // or the axis title, whichever half it belongs to.
    for (int nSlot : {IDC_CURVE_SLGT, IDC_CURVE_ST}) {
        Bound b(nSlot, 2);
        MakeSelfBalanced(b.doc);
        b.Bind();
        b.g->m_fYMax = b.g->m_fYSpan = 60.0f;
        b.g->m_fYMin = 0.0f;
        const auto d =
            Draw(*b.g, b.doc, nSlot == IDC_CURVE_SLGT ? &CGraph::DrawSlgtCurve : &CGraph::DrawStCurve, true);
        const std::string at = std::to_string(nSlot);
        std::vector<QRect> levels, others;
        for (const DrawnText& t : d->texts.texts) {
            const QRect box = t.Box().toAlignedRect().adjusted(1, 1, -1, -1);
            (t.text.endsWith("(kN)") && t.text.front().isDigit() ? levels : others).push_back(box);
        }
        ASSERT_FALSE(levels.empty()) << at;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            for (std::size_t j = i + 1; j < levels.size(); ++j)
                EXPECT_FALSE(levels[i].intersects(levels[j])) << at << ": level labels " << i << " and " << j;
            for (const QRect& o : others)
                EXPECT_FALSE(levels[i].intersects(o)) << at << ": level label " << i << " over an axis text";
        }
    }
}

TEST(CurveSt, LinearTimeLevelsWithoutMinuteZero) {
    Bound b(IDC_CURVE_ST);
    Levels(b.doc, {100, 200});
    b.Bind();
    auto d = Draw(*b.g, b.doc, &CGraph::DrawStCurve);
    std::vector<std::string> top;
    for (const DrawnText& t : TopLabels(*d))
        top.push_back(t.text.toStdString());
    EXPECT_EQ(top, (std::vector<std::string>{"5", "15", "30", "45", "60"})) << "minute 0 has no label";
    EXPECT_TRUE(d->texts.Has("100(kN)"));
    EXPECT_TRUE(d->texts.Has("200(kN)"));
    const auto& s = b.g->m_TimeSeries;
    const QPoint p(b.g->MapTimeX(kPlot, s[1].x), b.g->MapDispY(kPlot, s[1].y, false));
    EXPECT_TRUE(NearColour(*d, p.x(), p.y(), IsBlue));
}

// An H-t-Y0 chart whose levels last no minute (a record without reading intervals) lays its
// eight levels out one level apart instead of stacking them on the load axis: the last level
// ends at the right end of the axis, the fourth half-way, the group loads stand apart, and the
// time axis reads 0.0 at its origin alone.
TEST(CurveOtherForms, CyclicChartWithoutMinutesKeepsItsLevelsApart) {
    Bound b(IDC_CURVE_QS);
    b.doc.m_InitSetDlg.m_nExpType = 10;
    b.doc.m_InitSetDlg.m_nTestMethod = 0;
    FillRecord(b.doc, {50, 50, 0, 0, 50, 50, 0, 0, 100, 100, 0, 0, 100, 100, 0, 0},
               {1, 1.2f, 0.5f, 0.4f, 1.3f, 1.4f, 0.5f, 0.5f, 2, 2.2f, 1, 0.9f, 2.3f, 2.4f, 1, 1},
               {0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10});
    ASSERT_EQ(b.doc.m_TestData.m_vZtable.size(), 8u);
    for (Ztable_Struct& z : b.doc.m_TestData.m_vZtable)
        z.m_nLevelMinutes = 0;
    b.Bind();
    auto d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
    const int W = b.g->m_nAxisLenX;
    auto yOf = [&](float mm) {
        return kPlot.top + 40 + static_cast<int>((mm - b.g->m_fYMin) * b.g->m_nAxisLenY / b.g->m_fYSpan);
    };
    EXPECT_TRUE(d->Near(kPlot.left + W, yOf(1.0f))) << "last level at the end of the axis";
    EXPECT_TRUE(d->Near(kPlot.left + W / 2, yOf(0.5f))) << "fourth level half-way";
    EXPECT_EQ(d->texts.Find("0.0").size(), 1u);
    const auto l50 = d->texts.Find("50"), l100 = d->texts.Find("100");
    ASSERT_EQ(l50.size(), 1u);
    ASSERT_EQ(l100.size(), 1u);
    EXPECT_GT(l100[0].x - l50[0].x, W / 4);
}

TEST(CurveOtherForms, EquivalentQtCyclicRatioAndSelfBalanced) {
    // Equivalent Q-s with an axis minimum of 1 mm: labels from 0.00.
    {
        Bound b(IDC_CURVE_EQUIVALENT);
        MakeR(b.doc);
        b.Bind();
        b.g->m_EquivalentSeries = {{100, 1.5f}, {200, 3.0f}};
        b.g->m_fYMin = 1.0f;
        b.g->m_fYMax = 4.0f;
        b.g->m_fYSpan = 3.0f;
        auto d = Draw(*b.g, b.doc, &CGraph::DrawEquivalentQsCurve);
        const auto left = LeftLabels(*d);
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(left.front(), "0.00");
    }
    // Q-t reversed, mode 0: the curve starts at (left, top + H).
    {
        Bound b(IDC_CURVE_QT);
        MakeR(b.doc);
        b.view.reversed = true;
        b.Bind();
        auto d = Draw(*b.g, b.doc, &CGraph::DrawQtCurve);
        EXPECT_TRUE(NearColour(*d, kPlot.left + 2, kPlot.top + b.g->m_nAxisLenY, IsBlue));
    }
    // H-t-Y0: two groups of 40 minutes.
    {
        Bound b(IDC_CURVE_QS);
        b.doc.m_InitSetDlg.m_nExpType = 10;
        b.doc.m_InitSetDlg.m_nTestMethod = 0;
        FillRecord(b.doc, {50, 50, 0, 0, 50, 50, 0, 0, 100, 100, 0, 0, 100, 100, 0, 0},
                   {1, 1.2f, 0.5f, 0.4f, 1.3f, 1.4f, 0.5f, 0.5f, 2, 2.2f, 1, 0.9f, 2.3f, 2.4f, 1, 1},
                   {0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10, 0, 10});
        ASSERT_EQ(b.doc.m_TestData.m_vZtable.size(), 8u);
        for (Ztable_Struct& z : b.doc.m_TestData.m_vZtable)
            z.m_nLevelMinutes = 10;
        b.Bind();
        auto d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
        for (const char* l : {"0.0", "0.7", "1.3", "50", "100", "t(h)", "H(kN)", "Y₀(mm)"})
            EXPECT_EQ(d->texts.Find(QString::fromUtf8(l)).size(), 1u) << l;
        EXPECT_EQ(b.g->m_nAxisLenX, kPlot.Width() - 40);
        // Group boundary at 40 minutes of 80.
        const auto mid = d->texts.Find("0.7");
        ASSERT_EQ(mid.size(), 1u);
        EXPECT_EQ(mid[0].x, kPlot.left + b.g->m_nAxisLenX / 2);
        // The last level ends at the right end of the time axis.
        EXPECT_TRUE(NearColour(*d, kPlot.left + b.g->m_nAxisLenX,
                               kPlot.top + 40 +
                                   static_cast<int>((1.0f - b.g->m_fYMin) * b.g->m_nAxisLenY / b.g->m_fYSpan),
                               IsBlue));
    }
    // H-dY0/dH: Hcr then Hu with their lines to the load axis.
    {
        Bound b(IDC_CURVE_SLGQ);
        b.doc.m_InitSetDlg.m_nExpType = 10;
        b.doc.m_InitSetDlg.m_nTestMethod = 1;
        MakeR(b.doc);
        b.doc.m_InitSetDlg.m_nExpType = 10;
        b.Bind();
        b.g->m_IncrementSeries = {{50, 0.010f}, {100, 0.012f}, {150, 0.020f}};
        b.g->m_fXMax = 200;
        b.g->m_fYMin = 0;
        b.g->m_fYMax = 0.03f;
        b.g->m_fYSpan = 0.03f;
        b.g->m_Marks = {{140, 0.0184f, ""}, {255 > 200 ? 190.0f : 255.0f, 0.020f, ""}};
        auto d = Draw(*b.g, b.doc, &CGraph::DrawSlgQCurve);
        const auto hcr = d->texts.Find("Hcr"), hu = d->texts.Find("Hu");
        ASSERT_EQ(hcr.size(), 1u);
        ASSERT_EQ(hu.size(), 1u);
        const int x1 = b.g->MapLoadX(kPlot, 140), x2 = b.g->MapLoadX(kPlot, 190);
        EXPECT_TRUE(Centred(hcr[0], x1));
        EXPECT_TRUE(Centred(hu[0], x2));
        EXPECT_LT(hcr[0].x, hu[0].x);
        for (int x : {x1, x2})
            EXPECT_TRUE(d->Dark(x, kPlot.bottom - 3)) << "mark line at " << x;
        EXPECT_TRUE(d->texts.Joined().contains(QString::fromUtf8("ΔY₀/ΔH(mm/kN)")));
        EXPECT_EQ(b.g->m_nAxisLenY % 6, 0);
    }
    // Self-balanced, one gauge of direction 2 shown: axes and titles, no curve.
    {
        Bound b(IDC_CURVE_QS, 2);
        MakeR(b.doc);
        b.doc.m_InitSetDlg.m_nExpType = 3;
        b.doc.m_SensorSetDlg.m_nDirection[0] = 2;
        b.Bind();
        b.g->m_nSensor = 0;
        auto d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve, true);
        EXPECT_TRUE(d->texts.Has("Q(kN)"));
        int coloured = 0;
        for (int y = 0; y < d->image.height(); ++y)
            for (int x = 0; x < d->image.width(); ++x)
                coloured += IsBlue(d->At(x, y)) || IsRed(d->At(x, y));
        EXPECT_EQ(coloured, 0);
    }
}

// A test whose displacements are all 0 so far (its first reading): the scaling gives the axis the
// span of 1 mm that its points are placed over, and the labels read that span, in every direction
// mode and in the equivalent Q-s chart, instead of 0.00 at every division.
TEST(CurveFrame, AxisOfZeroDisplacementsIsLabelledWithTheSpanItsPointsUse) {
    struct Case {
        int slot;
        Renderer r;
        int direction;
    } cases[] = {{IDC_CURVE_QS, &CGraph::DrawQsCurve, 0},
                 {IDC_CURVE_QS, &CGraph::DrawQsCurve, 1},
                 {IDC_CURVE_QS, &CGraph::DrawQsCurve, 2},
                 {IDC_CURVE_SLGQ, &CGraph::DrawSlgQCurve, 0},
                 {IDC_CURVE_SLGT, &CGraph::DrawSlgtCurve, 0},
                 {IDC_CURVE_EQUIVALENT, &CGraph::DrawEquivalentQsCurve, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " direction " << c.direction);
        Bound b(c.slot, c.direction);
        FillRecord(b.doc, {100, 100}, {0, 0}, {0, 5});
        b.Bind();
        b.g->m_bRescale = true;
        b.g->AutoScale();
        ASSERT_FLOAT_EQ(b.g->m_fYSpan, 1.0f);
        auto d = Draw(*b.g, b.doc, c.r);
        std::vector<std::string> labels = LeftLabels(*d);
        std::sort(labels.begin(), labels.end());
        labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
        EXPECT_EQ(labels, (std::vector<std::string>{"0.00", "0.20", "0.40", "0.60", "0.80", "1.00"}));
    }
}

TEST(CurveBadInput, EmptySeriesZeroLoadsAndMissingReadings) {
    // Empty series: s-lgQ, s-lgt and s-t draw nothing at all; Q-t only its marks.
    struct Case {
        int slot;
        Renderer r;
    } empties[] = {{IDC_CURVE_SLGQ, &CGraph::DrawSlgQCurve},
                   {IDC_CURVE_SLGT, &CGraph::DrawSlgtCurve},
                   {IDC_CURVE_ST, &CGraph::DrawStCurve}};
    for (const Case& c : empties) {
        Bound b(c.slot);
        FillRecord(b.doc, {}, {}, {});
        b.Bind();
        auto d = Draw(*b.g, b.doc, c.r);
        EXPECT_TRUE(d->texts.texts.empty()) << c.slot;
        EXPECT_TRUE(d->White(kPlot.left, kPlot.top + 20)) << c.slot;
    }
    {
        Bound b(IDC_CURVE_QT);
        FillRecord(b.doc, {}, {}, {});
        b.Bind();
        b.g->m_fXMax = 300;
        b.g->m_fYSpan = 10;
        b.g->m_Marks = {{100, 2.0f, "m"}};
        auto d = Draw(*b.g, b.doc, &CGraph::DrawQtCurve);
        EXPECT_TRUE(d->texts.Has("m"));
        EXPECT_FALSE(d->texts.Has("t(min)"));
    }
    // All loads 0, and one gauge without values shown alone: every renderer draws without a
    // non-finite coordinate (the sanitizer build checks the conversions).
    Renderer all[] = {&CGraph::DrawQsCurve,          &CGraph::DrawSlgQCurve, &CGraph::DrawSlgtCurve,
                      &CGraph::DrawStCurve,          &CGraph::DrawQtCurve,   &CGraph::DrawLgQlgsCurve,
                      &CGraph::DrawEquivalentQsCurve};
    for (int direction : {0, 1, 2}) {
        Bound b(IDC_CURVE_QS, direction);
        FillRecord(b.doc, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 5, 0, 5});
        b.Bind();
        for (Renderer r : all)
            Draw(*b.g, b.doc, r);
        Bound n(IDC_CURVE_SLGT, direction);
        Levels(n.doc, {100, 200});
        for (Data_Struct& row : n.doc.m_TestData.m_vData)
            row.m_fDisp[1] = NO_READING;
        n.doc.m_TestData.RebuildTables();
        n.Bind();
        n.g->m_nSensor = 1;
        n.g->m_bRescale = true;
        n.Bind();
        for (Renderer r : all)
            Draw(*n.g, n.doc, r);
    }
}

// Whether the curve drawn directly on an image (where the renderer may keep and stamp pixels) has
// the pixels of the same curve drawn through a recording (every primitive kept) played back.
bool DrawnAsRecorded(Bound& b, Renderer r) {
    QImage direct(700, 600, QImage::Format_RGB32), replayed(700, 600, QImage::Format_RGB32);
    direct.fill(Qt::white);
    replayed.fill(Qt::white);
    {
        QPainter dc(&direct);
        (b.g.get()->*r)(dc, &b.doc, nullptr, false, false, kPlot);
    }
    QPicture picture;
    {
        QPainter dc(&picture);
        (b.g.get()->*r)(dc, &b.doc, nullptr, false, false, kPlot);
    }
    {
        QPainter dc(&replayed);
        dc.drawPicture(0, 0, picture);
    }
    return direct == replayed;
}

TEST(CurveLongRecord, RepeatedLevelsDrawTheSamePixelsOnce) {
    // Levels of 11 readings on a long record: every level lies on the same nominal minutes, so
    // most segments and markers repeat. Drawn directly on an image they are drawn once; drawn
    // through a recording (every primitive kept) and played back, the pixels must be the same.
    for (int nSlot : {IDC_CURVE_SLGT, IDC_CURVE_ST}) {
        Bound b(nSlot);
        std::vector<float> loads, disps;
        std::vector<int> minutes;
        const int table[11] = {0, 5, 15, 30, 45, 60, 90, 120, 150, 180, 210};
        for (int i = 0; i < 2200; ++i) {
            loads.push_back(100.0f * (i / 11 + 1));
            disps.push_back(0.0005f * i);
            minutes.push_back(table[i % 11]);
        }
        FillRecord(b.doc, loads, disps, minutes);
        b.Bind();
        ASSERT_EQ(b.g->m_TimeSeries.size(), 2200u);
        EXPECT_TRUE(DrawnAsRecorded(b, nSlot == IDC_CURVE_SLGT ? &CGraph::DrawSlgtCurve : &CGraph::DrawStCurve))
            << nSlot;
    }
}

TEST(CurveLongRecord, MarkersStackedInOneColumnDrawThePixelsOfEachMarker) {
    // Readings taken at one minute, each a little further than the one before: their markers
    // stand on neighbouring pixels of one column, going down in a loading level and up in an
    // unloading one, in stacks of every height. Drawn on an image, where such a stack is drawn
    // as one, and through a recording played back, the pixels must be the same.
    for (int nSlot : {IDC_CURVE_SLGT, IDC_CURVE_ST}) {
        Bound b(nSlot);
        std::vector<float> loads, disps;
        std::vector<int> minutes;
        float disp = 0.0f;
        const float levels[4] = {100.0f, 200.0f, 300.0f, 150.0f};
        for (int level = 0; level < 4; ++level)
            for (int j = 0; j < 180; ++j) {
                loads.push_back(levels[level]);
                minutes.push_back(5 * (j / 60) + (j < 60 ? j / 3 : 0)); // stacks of 60, and of 3
                disp += level == 3 ? -0.004f * float(1 + j % 3) : 0.004f * float(1 + j % 2);
                disps.push_back(std::max(disp, 0.0f));
            }
        FillRecord(b.doc, loads, disps, minutes);
        // no interval tables: each level is timed by its readings' clock times
        CTestData& rec = b.doc.m_TestData;
        std::fill(std::begin(rec.m_nLoadTime), std::end(rec.m_nLoadTime), 0);
        std::fill(std::begin(rec.m_nMaxLevelTime), std::end(rec.m_nMaxLevelTime), 0);
        std::fill(std::begin(rec.m_nUnloadTime), std::end(rec.m_nUnloadTime), 0);
        rec.RebuildTables();
        b.Bind();
        EXPECT_TRUE(DrawnAsRecorded(b, nSlot == IDC_CURVE_SLGT ? &CGraph::DrawSlgtCurve : &CGraph::DrawStCurve))
            << nSlot;
    }
}

TEST(CurveLongRecord, LabelAtItsBaselineMatchesTheLaidOutText) {
    QImage a(200, 60, QImage::Format_RGB32), b(200, 60, QImage::Format_RGB32);
    a.fill(Qt::white);
    b.fill(Qt::white);
    QFont font("Times New Roman");
    font.setPixelSize(15);
    const QString text = "1200(kN)";
    {
        QPainter dc(&a);
        dc.setFont(font);
        dc.drawText(QRect(20, 17, 100000, 100000),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, text);
    }
    {
        QPainter dc(&b);
        dc.setFont(font);
        dc.drawText(QPoint(20, 17 + dc.fontMetrics().ascent()), text);
    }
    EXPECT_TRUE(a == b);
}

// A plate test in kPa (ten levels of 50 to 500 kPa, one decimal) drawn at every width from a
// small report picture to a wide pane: the labels of the load and time axes never overlap or
// touch, and the largest value is always written.
TEST(CurveAxes, AxisLabelsKeepApartAtEveryWidth) {
    struct Chart {
        int nSlot;
        Renderer draw;
        int nScale;
        const char* last;
    } charts[] = {
        {IDC_CURVE_QS, &CGraph::DrawQsCurve, 1, "500.0"},
        {IDC_CURVE_SLGQ, &CGraph::DrawSlgQCurve, 0, "500"},
        {IDC_CURVE_SLGQ, &CGraph::DrawSlgQCurve, 1, nullptr},
        {IDC_CURVE_SLGT, &CGraph::DrawSlgtCurve, 0, "60"},
        {IDC_CURVE_ST, &CGraph::DrawStCurve, 1, "60"},
    };
    for (const Chart& c : charts) {
        Bound b(c.nSlot);
        b.doc.m_nVZ6Mode = 1;
        b.doc.m_nScale = c.nScale;
        b.doc.m_InitSetDlg.m_nKp = 1;
        b.doc.m_InitSetDlg.m_fBoardArea = 0.5f;
        std::vector<float> loads;
        for (int i = 1; i <= 10; ++i)
            loads.push_back(25.0f * i);
        Levels(b.doc, loads);
        b.Bind();
        for (int width = 100; width <= 600; width += 10) {
            const GraphRect rc{60, 60, 60 + width, 470};
            const auto d = Draw(*b.g, b.doc, c.draw, false, false, rc);
            std::vector<DrawnText> top = TopLabels(*d, rc);
            std::sort(top.begin(), top.end(),
                      [](const DrawnText& a, const DrawnText& z) { return a.x < z.x; });
            const std::string at = "slot " + std::to_string(c.nSlot) + " scale " + std::to_string(c.nScale) +
                                   " width " + std::to_string(width);
            ASSERT_FALSE(top.empty()) << at;
            if (c.last) {
                EXPECT_EQ(top.back().text.toStdString(), c.last) << at;
            }
            for (std::size_t i = 1; i < top.size(); ++i)
                EXPECT_GE(top[i].x - (top[i - 1].x + top[i - 1].width), 3)
                    << at << ": " << top[i - 1].text.toStdString() << " | " << top[i].text.toStdString();
        }
    }
}

// The load axis of ten levels 100 kN apart, in panes from a narrow report picture to a wide pane
// and in the one- and two-sided charts: the labels are those of every level, or of every second
// (third, ...) one counted from the first, with the last level's always, so that the scale's step
// reads from any two neighbours; each stands over its own level's tick.
TEST(CurveAxes, LoadLabelsAreEveryKthLevelFromTheFirstWithTheLast) {
    for (int direction : {0, 2}) {
        Bound b(IDC_CURVE_QS, direction);
        b.doc.m_nVZ6Mode = 1;
        b.doc.m_InitSetDlg.m_nKp = 0;
        std::vector<float> loads;
        for (int i = 1; i <= 10; ++i)
            loads.push_back(100.0f * i);
        Levels(b.doc, loads);
        b.Bind();
        for (int width : {120, 160, 220, 300, 400, 600}) {
            const GraphRect rc{60, 60, 60 + width, 470};
            const std::string at = "direction " + std::to_string(direction) + ", width " + std::to_string(width);
            SCOPED_TRACE(at);
            const auto d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve, false, false, rc);
            std::vector<DrawnText> labels;
            std::vector<int> levels; // the index of each label's level
            for (const DrawnText& t : d->texts.texts)
                for (std::size_t i = 0; i < loads.size(); ++i)
                    if (t.text == QString::number(loads[i], 'f', 1)) {
                        labels.push_back(t);
                        levels.push_back(static_cast<int>(i));
                    }
            ASSERT_GE(labels.size(), 2u);
            EXPECT_EQ(levels.back(), 9) << "the last level keeps its label";
            if (width >= 220) {
                EXPECT_EQ(levels.front(), 0) << "the first level keeps its label";
            }
            const int step = levels.size() > 1 ? levels[1] - levels[0] : 1;
            if (width >= 400) {
                EXPECT_LE(step, 2) << "room for every second level";
            }
            for (std::size_t k = 0; k < labels.size(); ++k) {
                const int tick = b.g->MapLoadX(rc, loads[static_cast<std::size_t>(levels[k])]);
                EXPECT_LE(labels[k].x, tick + 1) << labels[k].text.toStdString() << " stands off its tick";
                EXPECT_GE(labels[k].x + labels[k].width, tick - 1) << labels[k].text.toStdString() << " stands off its tick";
                if (k == 0)
                    continue;
                EXPECT_GT(labels[k].x, labels[k - 1].x + labels[k - 1].width) << labels[k].text.toStdString();
                if (k + 1 < labels.size()) {
                    EXPECT_EQ(levels[k] - levels[k - 1], step) << labels[k].text.toStdString() << " breaks the step";
                } else {
                    EXPECT_GE(levels[k] - levels[k - 1], 1);
                    EXPECT_LE(levels[k] - levels[k - 1], 2 * step) << "the last label's place in the step";
                }
            }
        }
    }
}

// A settlement axis the curve does not scale again (typed in the axis dialog, stepped by the zoom
// spinner or given back by an undo, the curve's rescale cleared): after the next paint the points
// stand where the labels of that axis put them, not where the previous axis would.
TEST(CurveFrame, PointsStandOnASettlementAxisThatIsNotScaledAgain) {
    Bound b(IDC_CURVE_QS);
    MakeR(b.doc);
    b.Bind();
    ASSERT_FLOAT_EQ(b.g->m_fYMax, 3.5f) << "the automatic axis of a largest settlement of 3.5 mm";
    b.g->m_fYMax = 10.0f;
    b.g->m_bUserAxis = true;
    b.g->m_bRescale = false;
    b.g->OnPaint();
    auto d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
    const auto zero = d->texts.Find("0.00");
    const auto ten = d->texts.Find("10.00");
    ASSERT_FALSE(zero.empty());
    ASSERT_EQ(ten.size(), 1u);
    const double y0 = zero.front().top + zero.front().height / 2.0;
    const double y10 = ten.front().top + ten.front().height / 2.0;
    // The 300 kN level ends at 3.5 mm: its marker is centred 35 % down the labelled axis.
    const int x = b.g->MapLoadX(kPlot, 300.0f);
    int top = -1, bottom = -1;
    for (int y = kPlot.top; y < kPlot.bottom; ++y)
        if (IsBlue(d->At(x, y))) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    ASSERT_GE(top, 0) << "no point at 300 kN";
    EXPECT_NEAR((top + bottom) / 2.0, y0 + 0.35 * (y10 - y0), 3.0);
}

// A load axis set by hand stays while the loads fit on it; a load beyond it (a running test
// loaded past the axis) has the axes scaled again, so that no point falls beyond the axis.
TEST(CurveFrame, ALoadAxisSetByHandStaysWhileTheLoadsFitOnIt) {
    struct Case {
        float typed;
        float shown;
    } cases[] = {{500.0f, 500.0f}, {300.0f, 300.0f}, {200.0f, 300.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Bound b(IDC_CURVE_QS);
        MakeR(b.doc);
        b.Bind();
        ASSERT_FLOAT_EQ(b.g->m_fXMax, 300.0f);
        b.g->m_fXMax = c.typed;
        b.g->m_bUserAxis = true;
        b.g->m_bRescale = false;
        b.g->OnPaint();
        EXPECT_FLOAT_EQ(b.g->m_fXMax, c.shown);
    }
}

// The time axis of the load-time chart: each label reads the minutes of its own tick, at the
// decimals that value needs (not "0 1 2 4 5 6" for ticks 1.2 minutes apart).
TEST(CurveQt, TimeLabelsReadTheValueOfTheirTicks) {
    struct Case {
        float yMax;
        int divisions;
        std::vector<std::string> labels;
    } cases[] = {
        {6.0f, 5, {"0", "1.2", "2.4", "3.6", "4.8", "6"}},
        {150.0f, 5, {"0", "30", "60", "90", "120", "150"}},
        {1.0f, 4, {"0", "0.25", "0.5", "0.75", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yMax);
        Bound b(IDC_CURVE_QT);
        MakeR(b.doc);
        b.Bind();
        b.g->m_fYMin = 0;
        b.g->m_fYMax = c.yMax;
        b.g->m_fYSpan = c.yMax;
        b.g->m_nDivisions = c.divisions;
        auto d = Draw(*b.g, b.doc, &CGraph::DrawQtCurve);
        std::vector<std::string> labels = LeftLabels(*d);
        labels.erase(std::remove(labels.begin(), labels.end(), "t(min)"), labels.end()); // the axis title
        EXPECT_EQ(labels, c.labels);
    }
}

TEST(CurveSlgQ, EveryDecadeOfTheLogLoadAxisIsLabelledOverItsTick) {
    Bound s(IDC_CURVE_SLGQ);
    s.doc.m_InitSetDlg.m_nKp = 0;
    FillRecord(s.doc, {0, 0, 200, 200, 400, 400}, {0, 0, 1, 1, 2, 2}, {0, 5, 0, 5, 0, 5});
    s.doc.m_nScale = 1;
    s.Bind();
    struct Case {
        int width, decades;
    } cases[] = {{500, 3}, {500, 4}, {260, 4}, {200, 4}, {200, 3}, {320, 5},
                 // narrow pictures, where the last label needs the room the usual margin keeps
                 {180, 4}, {120, 3}};
    for (const Case& c : cases) {
        s.g->m_nDecades = c.decades;
        s.g->m_fXMax = static_cast<float>(std::pow(10.0, c.decades));
        const GraphRect rc{60, 60, 60 + c.width, 470};
        auto d = Draw(*s.g, s.doc, &CGraph::DrawSlgQCurve, false, false, rc);
        std::vector<DrawnText> labels;
        for (const DrawnText& t : TopLabels(*d, rc))
            if (!t.text.startsWith("lg"))
                labels.push_back(t);
        int title = -1; // where the axis title begins
        for (const DrawnText& t : d->texts.texts)
            if (t.text.startsWith("lg"))
                title = t.x;
        std::sort(labels.begin(), labels.end(),
                  [](const DrawnText& a, const DrawnText& b) { return a.x < b.x; });
        const std::string at = std::to_string(c.width) + " px, " + std::to_string(c.decades) + " decades";
        ASSERT_EQ(labels.size(), static_cast<std::size_t>(c.decades + 1)) << at;
        ASSERT_GT(title, 0) << at;
        EXPECT_LT(labels.back().x + labels.back().width, title) << at << " the last label runs into the axis title";
        for (int k = 0; k <= c.decades; ++k) {
            EXPECT_EQ(labels[k].text.toStdString(), std::string("1") + std::string(k, '0')) << at;
            const int tick = rc.left + k * s.g->m_nAxisLenX / c.decades;
            // the first label starts just clear of the y axis line, which is its tick
            EXPECT_LE(labels[k].x, tick + (k == 0 ? 3 : 1)) << at << " label " << k;
            EXPECT_GE(labels[k].x + labels[k].width, tick - 1) << at << " label " << k;
            if (k > 0)
                EXPECT_GT(labels[k].x, labels[k - 1].x + labels[k - 1].width) << at << " labels apart " << k;
        }
    }
}

// The decade labels of the log-time and log-load axes in panes from a full screen down to a
// narrow tile (side-by-side printed curves, a tiled window): no label runs over another or over
// the axis title, each stands over its own tick, none sits on the y axis line, and the first and
// last decades always keep theirs. Where labels must go, they go by a regular step of decades.
TEST(CurveLogAxis, DecadeLabelsStayApartOverTheirTicksAndClearOfTheYAxisInAnyWidth) {
    struct Case {
        int slot, direction, width, decades;
    } cases[] = {
        {IDC_CURVE_SLGT, 0, 600, 4}, {IDC_CURVE_SLGT, 0, 300, 4}, {IDC_CURVE_SLGT, 0, 180, 4},
        {IDC_CURVE_SLGT, 0, 120, 4}, {IDC_CURVE_SLGT, 0, 120, 5}, {IDC_CURVE_SLGT, 0, 90, 6},
        {IDC_CURVE_SLGT, 2, 120, 4}, {IDC_CURVE_SLGQ, 0, 600, 4}, {IDC_CURVE_SLGQ, 0, 120, 5},
        {IDC_CURVE_SLGQ, 1, 180, 4},
    };
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.slot) + "/" + std::to_string(c.direction) + ", " +
                               std::to_string(c.width) + " px, " + std::to_string(c.decades) + " decades";
        SCOPED_TRACE(at);
        Bound b(c.slot, c.direction);
        b.doc.m_InitSetDlg.m_nKp = 0;
        b.doc.m_nScale = 1;
        Levels(b.doc, {200, 400, 600});
        b.Bind();
        b.g->m_nDecades = c.decades;
        b.g->m_fXMax = static_cast<float>(std::pow(10.0, c.decades));
        const GraphRect rc{60, 60, 60 + c.width, 470};
        const auto d = Draw(*b.g, b.doc, c.slot == IDC_CURVE_SLGT ? &CGraph::DrawSlgtCurve : &CGraph::DrawSlgQCurve,
                            false, false, rc);
        std::vector<DrawnText> labels;
        std::vector<QRectF> titles;
        for (const DrawnText& t : d->texts.texts) {
            if (t.text.startsWith("lg"))
                titles.push_back(t.Box());
            bool decade = !t.text.isEmpty() && t.text.front() == '1';
            for (QChar ch : t.text.mid(1))
                decade = decade && ch == '0';
            if (decade && t.x + t.width > rc.left - 1 && t.x < rc.right)
                labels.push_back(t);
        }
        ASSERT_EQ(titles.size(), 1u);
        std::sort(labels.begin(), labels.end(), [](const DrawnText& a, const DrawnText& z) { return a.x < z.x; });
        if (labels.size() < 2) {
            ADD_FAILURE() << "the first and the last decade keep their labels";
            continue;
        }
        EXPECT_EQ(labels.front().text, "1");
        EXPECT_EQ(labels.back().text.size(), c.decades + 1) << "the last decade keeps its label";
        if (c.width >= 300) {
            EXPECT_EQ(labels.size(), static_cast<std::size_t>(c.decades + 1)) << "room for every decade";
        }
        std::vector<int> powers;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const DrawnText& l = labels[i];
            const int k = static_cast<int>(l.text.size()) - 1;
            powers.push_back(k);
            const int tick = rc.left + k * b.g->m_nAxisLenX / c.decades;
            EXPECT_LE(l.x, tick + 4) << l.text.toStdString() << " stands off its tick";
            EXPECT_GE(l.x + l.width, tick - 1) << l.text.toStdString() << " stands off its tick";
            EXPECT_TRUE(l.x > rc.left || l.x + l.width < rc.left) << l.text.toStdString() << " on the y axis line";
            EXPECT_FALSE(l.Box().intersects(titles.front())) << l.text.toStdString() << " over the axis title";
            // a visible gap from its neighbour: a third of a digit at least
            if (i > 0)
                EXPECT_GE(l.x - (labels[i - 1].x + labels[i - 1].width), l.width / l.text.size() / 3)
                    << l.text.toStdString() << " touches its neighbour";
        }
        // The decades kept inside the ends are a regular step apart.
        for (std::size_t i = 2; i + 1 < powers.size(); ++i)
            EXPECT_EQ(powers[i] - powers[i - 1], powers[1] - powers[0]) << "decade " << powers[i];
    }
}

// H-t-Y0 of a cyclic test whose first group lasts no minute and whose second lasts two: group
// boundaries at 0, 0, 2 and 62 min.
TEST(CurveCyclic, TimeLoadAndDisplacementLabelsAreDistinctApartAndTheValuesOfTheirTicks) {
    Bound b(IDC_CURVE_QS);
    b.doc.m_InitSetDlg.m_nExpType = 10;
    b.doc.m_InitSetDlg.m_nTestMethod = 0;
    b.doc.m_InitSetDlg.m_nKp = 0;
    FillRecord(b.doc, {40, 40, 0, 0, 80, 80, 0, 0, 120, 120, 0, 0},
               {0.02f, 0.03f, 0.01f, 0.01f, 0.08f, 0.09f, 0.03f, 0.03f, 0.2f, 0.22f, 0.1f, 0.1f},
               {0, 0, 0, 0, 0, 1, 0, 1, 0, 30, 0, 30});
    ASSERT_TRUE(b.doc.IsHorizontalCyclicTest());
    const int levelMinutes[] = {0, 0, 1, 1, 30, 30};
    ASSERT_EQ(b.doc.m_TestData.m_vZtable.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        b.doc.m_TestData.m_vZtable[i].m_nLevelMinutes = levelMinutes[i];
    b.Bind();
    b.g->m_nDivisions = 2; // displacement labels at 0, 1/2 and all of the span
    b.g->m_fYMin = 0.0f;
    b.g->m_fYMax = b.g->m_fYSpan = 0.25f;
    auto d = Draw(*b.g, b.doc, &CGraph::DrawQsCurve);
    const int band = kPlot.top + 40;
    const double pxPerMin = (kPlot.Width() - 40) / 62.0;
    std::vector<DrawnText> time, load, disp;
    for (const DrawnText& t : d->texts.texts) {
        if (t.x + t.width <= kPlot.left)
            disp.push_back(t);
        else if (t.top + t.height <= kPlot.top + 1)
            time.push_back(t);
        else if (t.top > kPlot.top && t.top < band && t.text != "t(h)" && t.text != "H(kN)")
            load.push_back(t);
    }
    auto byX = [](std::vector<DrawnText>& v) {
        std::sort(v.begin(), v.end(), [](const DrawnText& a, const DrawnText& z) { return a.x < z.x; });
    };
    byX(time);
    byX(load);
    auto apart = [](const std::vector<DrawnText>& v, const char* what) {
        for (std::size_t k = 1; k < v.size(); ++k) {
            EXPECT_NE(v[k].text.toStdString(), v[k - 1].text.toStdString()) << what;
            EXPECT_GT(v[k].x, v[k - 1].x + v[k - 1].width)
                << what << ": " << v[k - 1].text.toStdString() << " / " << v[k].text.toStdString();
        }
    };
    apart(time, "time labels");
    apart(load, "load labels");
    // Each time label is the hour of the boundary it stands on, to the decimals it shows.
    ASSERT_GE(time.size(), 2u);
    EXPECT_EQ(time.back().text, "1.03") << "62 min";
    for (const DrawnText& t : time) {
        const int decimals = static_cast<int>(t.text.size() - t.text.indexOf('.') - 1);
        bool onBoundary = false;
        for (double m : {0.0, 2.0, 62.0})
            if (t.x == static_cast<int>(kPlot.left + m * pxPerMin))
                onBoundary =
                    std::fabs(t.text.toDouble() - m / 60.0) <= 0.5 * std::pow(10.0, -decimals) + 1e-9;
        EXPECT_TRUE(onBoundary) << t.text.toStdString() << " at " << t.x;
    }
    std::vector<std::string> loads;
    for (const DrawnText& t : load)
        loads.push_back(t.text.toStdString());
    EXPECT_NE(std::find(loads.begin(), loads.end(), "120"), loads.end());
    // Displacement labels top to bottom: 0, 0.125 and 0.25 mm written exactly.
    std::sort(disp.begin(), disp.end(), [](const DrawnText& a, const DrawnText& z) { return a.top < z.top; });
    std::vector<double> values;
    for (const DrawnText& t : disp)
        if (t.text != "Y₀(mm)")
            values.push_back(t.text.toDouble());
    EXPECT_EQ(values, (std::vector<double>{0.0, 0.125, 0.25}));
}

TEST(CurveCyclic, RatioLabelsAreTheValuesOfTheirTicks) {
    Bound b(IDC_CURVE_SLGQ);
    b.doc.m_InitSetDlg.m_nExpType = 10;
    b.doc.m_InitSetDlg.m_nKp = 0;
    FillRecord(b.doc, {40, 40, 0, 0}, {0.02f, 0.03f, 0.01f, 0.01f}, {0, 10, 0, 10});
    ASSERT_TRUE(b.doc.IsHorizontalTest());
    b.Bind();
    struct Case {
        int divisions;
        float max;
        std::vector<double> labels;
    } cases[] = {{4, 0.01f, {0.0, 0.0025, 0.005, 0.0075, 0.01}},
                 {2, 0.012f, {0.0, 0.006, 0.012}},
                 {4, 0.05f, {0.0, 0.0125, 0.025, 0.0375, 0.05}}};
    for (const Case& c : cases) {
        b.g->m_nSlgQDivisions = c.divisions;
        b.g->m_fYMin = 0.0f;
        b.g->m_fYMax = b.g->m_fYSpan = c.max;
        auto d = Draw(*b.g, b.doc, &CGraph::DrawSlgQCurve);
        std::vector<DrawnText> left;
        for (const DrawnText& t : d->texts.texts)
            if (t.x + t.width <= kPlot.left)
                left.push_back(t);
        std::sort(left.begin(), left.end(),
                  [](const DrawnText& a, const DrawnText& z) { return a.top > z.top; });
        ASSERT_EQ(left.size(), c.labels.size()) << c.max;
        for (std::size_t k = 0; k < left.size(); ++k)
            EXPECT_NEAR(left[k].text.toDouble(), c.labels[k], 1e-9)
                << c.max << ": " << left[k].text.toStdString();
    }
}

TEST(CurveTimeAxis, TicksOfALongTestThinWithTheirLabels) {
    // One level of 500 readings: 500 distinct minutes on an axis a few hundred pixels long. The
    // ticks left on the time axis go with its labels: no more than the labels the axis has room
    // for, rather than a solid band.
    CQEL_VZIVDoc doc;
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.m_InitSetDlg.m_nKp = 0;
    doc.m_nScale = 1;
    std::vector<float> loads, disps;
    std::vector<int> minutes;
    for (int k = 0; k < 500; ++k) {
        loads.push_back(100.0f);
        disps.push_back(5.0f + 0.002f * static_cast<float>(k));
        minutes.push_back(k == 0 ? 0 : 5 * k);
    }
    FillRecord(doc, loads, disps, minutes);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_ST);
    g->m_nDirection = 0;
    g->SetData(&doc.m_TestData);
    g->OnPaint();
    const QImage image = g->GetScreenImage();
    const GraphRect plot = g->m_rcPlot;
    const int row = plot.top - 3; // through the ticks, below the labels
    const QRgb background = image.pixel(plot.left + 2, plot.top + 2);
    std::vector<QRect> labels;
    for (const QRect& t : g->TimeChartTexts())
        if (t.bottom() < row && t.bottom() > plot.top - 40)
            labels.push_back(t);
    ASSERT_GE(labels.size(), 2u);
    int ticks = 0;
    for (int x = plot.left + 2; x < plot.right; ++x)
        ticks += image.pixel(x, row) != background;
    EXPECT_GT(ticks, 0);
    EXPECT_LE(ticks, static_cast<int>(labels.size()));
}

namespace {
// Whether no pixel of the curve's colour lies along the segment from `from` towards `to`, short
// of the point's marker at `to`.
bool NoCurveFrom(const Drawn& d, QPoint from, QPoint to) {
    const double length = std::hypot(to.x() - from.x(), to.y() - from.y());
    for (double s = 0.0; s + 8.0 < length; s += 1.0) {
        const int x = from.x() + static_cast<int>(std::lround((to.x() - from.x()) * s / length));
        const int y = from.y() + static_cast<int>(std::lround((to.y() - from.y()) * s / length));
        if (NearColour(d, x, y, IsBlue))
            return false;
    }
    return true;
}
} // namespace

// A curve is its readings: it starts at its first point, with no line to it from the axis corner
// (which an axis begun below 0 puts at no displacement of 0) or from the origin, and a reading
// without load has no place on a logarithmic load axis (it is not drawn at its left end).
TEST(CurveOtherForms, CurvesStartAtTheirFirstReadingAndNotAtTheAxis) {
    // H-dY0/dH: the first ratio at 50 kN.
    {
        Bound b(IDC_CURVE_SLGQ);
        b.doc.m_InitSetDlg.m_nExpType = 10;
        b.doc.m_InitSetDlg.m_nTestMethod = 1;
        MakeR(b.doc);
        b.doc.m_InitSetDlg.m_nExpType = 10;
        b.Bind();
        b.g->m_IncrementSeries = {{50, 0.010f}, {100, 0.012f}, {150, 0.020f}};
        b.g->m_fXMax = 200;
        b.g->m_fYMin = 0;
        b.g->m_fYMax = b.g->m_fYSpan = 0.03f;
        auto d = Draw(*b.g, b.doc, &CGraph::DrawSlgQCurve);
        const QPoint first(b.g->MapLoadX(kPlot, 50), b.g->MapRatioY(kPlot, 0.010f));
        EXPECT_TRUE(NearColour(*d, first.x(), first.y(), IsBlue));
        EXPECT_TRUE(NoCurveFrom(*d, QPoint(kPlot.left, kPlot.bottom), first)) << "ratio curve from the origin";
    }
    // Equivalent Q-s: the first point at 100 kN.
    {
        Bound b(IDC_CURVE_EQUIVALENT);
        MakeR(b.doc);
        b.Bind();
        b.g->m_EquivalentSeries = {{100, 1.5f}, {200, 3.0f}};
        b.g->m_fXMax = 250;
        b.g->m_fYMin = 0.0f;
        b.g->m_fYMax = b.g->m_fYSpan = 4.0f;
        auto d = Draw(*b.g, b.doc, &CGraph::DrawEquivalentQsCurve);
        const QPoint first(b.g->MapLoadX(kPlot, 100),
                           kPlot.top + static_cast<int>(1.5f * b.g->m_nAxisLenY / b.g->m_fYSpan));
        EXPECT_TRUE(NearColour(*d, first.x(), first.y(), IsBlue));
        EXPECT_TRUE(NoCurveFrom(*d, QPoint(kPlot.left, kPlot.top), first)) << "equivalent curve from the origin";
    }
    // delta-lgU on an axis kept from -30 mm, and s-lgQ, each with a first level without load.
    for (const int direction : {1, 0}) {
        SCOPED_TRACE(direction == 1 ? "delta-lgU" : "s-lgQ");
        Bound b(IDC_CURVE_SLGQ, direction);
        MakeR(b.doc);
        b.Bind();
        b.g->m_LevelSeries = {{0, 0.0f}, {100, 0.5f}, {200, 1.2f}};
        b.g->m_fXMax = 1000;
        b.g->m_fYMin = direction == 1 ? -30.0f : 0.0f;
        b.g->m_fYMax = 5.0f;
        b.g->m_fYSpan = b.g->m_fYMax - b.g->m_fYMin;
        b.g->m_bUserAxis = true;
        auto d = Draw(*b.g, b.doc, &CGraph::DrawSlgQCurve);
        const bool up = direction == 1;
        const QPoint first(b.g->MapLogLoadX(kPlot, 100), b.g->MapDispY(kPlot, 0.5f, up));
        EXPECT_TRUE(NearColour(*d, first.x(), first.y(), IsBlue));
        EXPECT_TRUE(NoCurveFrom(*d, QPoint(kPlot.left, kPlot.bottom), first)) << "a line from the axis corner";
        EXPECT_TRUE(NoCurveFrom(*d, QPoint(kPlot.left, b.g->MapDispY(kPlot, 0.0f, up)), first))
            << "the load of 0 drawn at the axis's left end";
    }
}

// The ΔY₀/ΔH scale labels read the values of their equally spaced ticks: a scale of 0.004 over
// three labelled divisions ticks 0, 0.001333..., 0.002666... and 0.004, written with the decimals
// they need (not 0.001 and 0.003); a scale whose ticks are exact keeps the fewest decimals.
TEST(CurveOtherForms, RatioScaleLabelsReadTheirTicksValues) {
    const struct {
        float yMax;
        int divisions;
        std::vector<std::string> labels;
    } cases[] = {{0.004f, 3, {"0.000000", "0.001333", "0.002667", "0.004000"}},
                 {0.03f, 3, {"0.000", "0.010", "0.020", "0.030"}},
                 {0.005f, 2, {"0.0000", "0.0025", "0.0050"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yMax);
        Bound b(IDC_CURVE_SLGQ);
        b.doc.m_InitSetDlg.m_nExpType = 10;
        MakeR(b.doc);
        b.doc.m_InitSetDlg.m_nExpType = 10;
        b.Bind();
        b.g->m_IncrementSeries = {{50, c.yMax / 2}, {100, c.yMax}};
        b.g->m_fXMax = 200;
        b.g->m_fYMin = 0;
        b.g->m_fYMax = b.g->m_fYSpan = c.yMax;
        b.g->m_nSlgQDivisions = c.divisions;
        auto d = Draw(*b.g, b.doc, &CGraph::DrawSlgQCurve);
        // the labels left of the axis, bottom to top
        std::vector<DrawnText> left;
        for (const DrawnText& t : d->texts.texts)
            if (t.x + t.width <= kPlot.left)
                left.push_back(t);
        std::sort(left.begin(), left.end(), [](const DrawnText& a, const DrawnText& b) { return a.top > b.top; });
        std::vector<std::string> drawn;
        for (const DrawnText& t : left)
            drawn.push_back(t.text.toStdString());
        EXPECT_EQ(drawn, c.labels);
        const double step = static_cast<double>(c.yMax) / c.divisions;
        for (std::size_t k = 0; k < drawn.size(); ++k)
            EXPECT_NEAR(std::stod(drawn[k]), k * step, step * 1e-3) << drawn[k];
    }
}

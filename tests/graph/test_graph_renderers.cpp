// The renderers of the s-lgQ, s-lgt, s-t, lgQ-lgs and H-t-Y0 charts drawn on a pane with a known
// plot rectangle: pixels on an offscreen image, labels through a text recorder.
#include "graph_fixture.h"
#include "text_recorder.h"

#include <QImage>
#include <QPainter>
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

TEST(CurveLgQlgs, LevelBelowOneMillimetreHasNoPointAndTheLineGoesOn) {
    Bound b(IDC_CURVE_LGQLGS);
    MakeR(b.doc);
    b.Bind();
    b.g->m_fYMax = 10.0f;
    // Levels 100, 200, 300 at 1.0, 0.8 (below the axis) and 3.5 mm.
    b.g->m_LevelSeries = {{100, 1.0f}, {200, 0.8f}, {300, 3.5f}};
    auto d = Draw(*b.g, b.doc, &CGraph::DrawLgQlgsCurve);
    const QPoint p1(b.g->MapLogLoadX(kPlot, 100), b.g->MapLogDispY(kPlot, 1.0f, false));
    const QPoint p3(b.g->MapLogLoadX(kPlot, 300), b.g->MapLogDispY(kPlot, 3.5f, false));
    const QPoint mid = (p1 + p3) / 2;
    EXPECT_TRUE(d->Near(mid.x(), mid.y())) << "line from the 1 mm point straight to the 3.5 mm point";
    EXPECT_TRUE(d->White(b.g->MapLogLoadX(kPlot, 200), kPlot.top + 1));
}

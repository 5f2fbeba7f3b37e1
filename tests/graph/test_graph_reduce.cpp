// Long series drawn per pixel column: the reduced drawing covers the same pixels as drawing
// every segment and marker, and a kept series never outlives a write to its record.
#include "graph_fixture.h"

#include "graph/graph_reduce.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <bit>
#include <functional>
#include <map>
#include <random>

namespace {

QImage Blank() {
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Paths of one column per point, many points per column, steep jumps, flat runs and repeats.
std::vector<QPoint> PathOf(const char* kind) {
    std::vector<QPoint> p;
    std::mt19937 random(7);
    const std::string k = kind;
    if (k == "noisy, 40 points a column") {
        for (int i = 0; i < 8000; ++i)
            p.emplace_back(20 + i / 40, 120 + static_cast<int>(random() % 81) - 40);
    } else if (k == "steep steps") {
        for (int i = 0; i < 600; ++i)
            p.emplace_back(20 + i / 3, (i / 3) % 2 ? 30 + i % 3 : 210 - i % 3);
    } else if (k == "creep: one point a column, then many") {
        for (int i = 0; i < 3000; ++i) {
            const int x = i < 200 ? 20 + i : 220 + static_cast<int>(30 * std::log10(1 + i - 200));
            p.emplace_back(x, 40 + static_cast<int>(150 * std::log1p(i) / std::log1p(3000)));
        }
    } else if (k == "flat runs and repeated points") {
        for (int i = 0; i < 900; ++i)
            p.emplace_back(20 + i / 9, i % 9 < 5 ? 100 : 100 + (i / 9) % 7);
    } else if (k == "back and forth across columns") {
        for (int i = 0; i < 2000; ++i)
            p.emplace_back(150 + static_cast<int>(random() % 5) - 2, 20 + i / 10);
    }
    return p;
}

} // namespace

TEST(ReducedPath, CoversThePixelsOfEverySegment) {
    const char* kinds[] = {"noisy, 40 points a column", "steep steps", "creep: one point a column, then many",
                           "flat runs and repeated points", "back and forth across columns"};
    struct Pen {
        const char* name;
        QPen pen;
    } pens[] = {{"cosmetic", QPen(QColor(0, 0, 255), 0)},
                {"one pixel", QPen(QColor(0, 0, 255), 1)},
                {"three pixels", QPen(QColor(0, 0, 255), 3)}};
    for (const char* kind : kinds) {
        const std::vector<QPoint> path = PathOf(kind);
        std::vector<QLine> all, reduced;
        graphdraw::AppendPath(path.data(), path.size(), all);
        graphdraw::AppendReducedPath(path.data(), path.size(), reduced);
        EXPECT_LE(reduced.size(), all.size()) << kind;
        for (const Pen& pen : pens) {
            QImage a = Blank(), b = Blank();
            {
                QPainter dc(&a);
                dc.setPen(pen.pen);
                ASSERT_TRUE(graphdraw::CanReduce(dc));
                for (const QLine& l : all)
                    dc.drawLine(l);
            }
            {
                QPainter dc(&b);
                dc.setPen(pen.pen);
                dc.drawLines(reduced.data(), static_cast<int>(reduced.size()));
            }
            EXPECT_TRUE(a == b) << kind << ", " << pen.name;
        }
    }
    // Drawing that a repeated stroke would change is not reduced.
    QImage image = Blank();
    QPainter dc(&image);
    dc.setPen(QPen(QColor(0, 0, 255), 0, Qt::DashLine));
    EXPECT_FALSE(graphdraw::CanReduce(dc));
    dc.setPen(QPen(QColor(0, 0, 255, 128), 0));
    EXPECT_FALSE(graphdraw::CanReduce(dc));
    dc.setPen(QPen(QColor(0, 0, 255), 0));
    dc.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(graphdraw::CanReduce(dc));
}

namespace {

// A long noisy record: levels of 400 readings creeping with noise, at loads 100..1000.
void MakeLongNoisy(CQEL_VZIVDoc& doc, int nLevels, int nPerLevel) {
    std::vector<float> loads, disps;
    std::vector<int> minutes;
    std::mt19937 random(11);
    float settled = 0;
    for (int level = 0; level < nLevels; ++level) {
        settled += 0.4f * static_cast<float>(level + 1);
        for (int k = 0; k < nPerLevel; ++k) {
            loads.push_back(100.0f * static_cast<float>(level + 1));
            const float noise = static_cast<float>(random() % 1000) / 1000.0f - 0.5f;
            disps.push_back(settled + 0.3f * std::log1p(static_cast<float>(k)) + 0.4f * noise);
            minutes.push_back(k);
        }
    }
    FillRecord(doc, loads, disps, minutes);
}

QImage Painted(CGraph& g) {
    g.OnPaint();
    return g.GetScreenImage().copy();
}

} // namespace

TEST(ReducedPath, CurvePanesDrawTheSamePixelsAsEveryReadingDrawn) {
    // Filled markers in the line colour (the usual style) and hollow ones; the s-t and s-lgt
    // panes of a steep, noisy record and a two-sided self-balanced test.
    for (int nFill : {1, 0}) {
        for (int nSlot : {IDC_CURVE_ST, IDC_CURVE_SLGT}) {
            CQEL_VZIVDoc doc;
            MakeLongNoisy(doc, 6, 400);
            FakeView view;
            view.doc = &doc;
            auto g = MakeCurve(view, nSlot);
            g->m_nDirection = 0;
            g->m_Style.m_FillPoint = nFill;
            g->SetData(&doc.m_TestData);
            const QImage reduced = Painted(*g);
            CGraph::SetPathReduction(false);
            const QImage every = Painted(*g);
            CGraph::SetPathReduction(true);
            EXPECT_TRUE(reduced == every) << nSlot << " fill " << nFill;
        }
    }
    CQEL_VZIVDoc doc;
    MakeSelfBalanced(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_ST);
    g->m_nDirection = 2;
    g->SetData(&doc.m_TestData);
    const QImage reduced = Painted(*g);
    CGraph::SetPathReduction(false);
    const QImage every = Painted(*g);
    CGraph::SetPathReduction(true);
    EXPECT_TRUE(reduced == every);
}

TEST(ReducedPath, GroupsCoverThePixelsThePainterLeaves) {
    // Vertical, horizontal and slanted lines of every length from none up, in both directions,
    // then markers, in three groups drawn over each other: each group's runs must be the pixels
    // the painter leaves of it, in the pens a curve may have.
    std::vector<graphdraw::DrawGroup> groups(3);
    std::mt19937 random(5);
    for (int i = 0; i < 90; ++i) {
        graphdraw::DrawGroup& g = groups[static_cast<std::size_t>(i % 3)];
        const QPoint a(10 + static_cast<int>(random() % 300), 10 + static_cast<int>(random() % 220));
        const int n = i % 45;
        const int sign = i % 2 ? 1 : -1;
        g.lines.emplace_back(a, a + QPoint(0, sign * n));
        g.lines.emplace_back(a, a + QPoint(sign * n, 0));
        g.lines.emplace_back(a, a + QPoint(n / 3, sign * n));
        g.markers.push_back(a + QPoint(n / 2, 0));
    }
    groups[1].lines.emplace_back(QPoint(5, 2), QPoint(5, 236)); // the whole height
    groups[1].lines.emplace_back(QPoint(300, 8), QPoint(300, 8)); // a point alone
    groups[2].lines.emplace_back(QPoint(2, 120), QPoint(316, 120));
    groups[0].lines.emplace_back(QPoint(0, 30), QPoint(319, 30)); // edge to edge
    groups[2].lines.emplace_back(QPoint(319, 0), QPoint(319, 239));
    struct Pen {
        const char* name;
        QPen pen;
    } pens[] = {{"cosmetic, square cap", QPen(QColor(0, 0, 255), 0)},
                {"cosmetic, flat cap", QPen(QBrush(QColor(0, 0, 255)), 0, Qt::SolidLine, Qt::FlatCap)},
                {"one pixel, square cap", QPen(QColor(0, 0, 255), 1)},
                {"one pixel, flat cap", QPen(QBrush(QColor(0, 0, 255)), 1, Qt::SolidLine, Qt::FlatCap)},
                {"two pixels, round cap", QPen(QBrush(QColor(0, 0, 255)), 2, Qt::SolidLine, Qt::RoundCap)},
                {"three pixels", QPen(QColor(0, 0, 255), 3)},
                {"dashed", QPen(QBrush(QColor(0, 0, 255)), 0, Qt::DashLine)}};
    const QRgb colours[] = {qRgb(200, 0, 0), qRgb(0, 150, 0), qRgb(0, 0, 220)};
    const QRect markerRect(-2, -2, 5, 5);
    for (const Pen& pen : pens) {
        QImage painted = Blank();
        {
            QPainter dc(&painted);
            for (std::size_t i = 0; i < groups.size(); ++i) {
                QPen p = pen.pen;
                p.setColor(QColor(colours[i]));
                dc.setPen(p);
                dc.setBrush(QColor(colours[i]));
                dc.drawLines(groups[i].lines.data(), static_cast<int>(groups[i].lines.size()));
                for (QPoint m : groups[i].markers)
                    dc.drawEllipse(markerRect.translated(m));
            }
        }
        QImage covered = Blank();
        std::vector<graphdraw::PixelRun> runs;
        std::vector<std::size_t> ends;
        graphdraw::PathCoverage coverage;
        bool bCovered = false;
        {
            QPainter dc(&covered);
            dc.setPen(pen.pen);
            ASSERT_TRUE(coverage.Begin(dc, &pen.pen, 1, QBrush(QColor(0, 0, 255)), markerRect)) << pen.name;
            bCovered = coverage.CoverGroups(groups, runs, ends);
            coverage.End();
        }
        if (!bCovered) // a pen whose pixels the runs cannot tell: drawn by the painter instead
            continue;
        std::size_t from = 0;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            graphdraw::FillRuns(covered, runs.data() + from, runs.data() + ends[i], colours[i]);
            from = ends[i];
        }
        EXPECT_TRUE(painted == covered) << pen.name;
    }
}

// The pixels of a long record's values are mapped once per value: whatever the values, each
// gets its own value's pixel, and the map is asked once for each value however many there are.
TEST(MappedValues, GivesEachValueItsOwnPixelAndMapsItOnce) {
    // (a pixel of the value's every bit: two values taken for one give themselves away)
    auto PixelOf = [](float v) { return static_cast<int>(std::bit_cast<uint32_t>(v) ^ 0x5a5a5a5au); };
    std::map<uint32_t, int> asked; // the map's calls by the value's bits
    const std::function<int(float)> map = [&](float v) {
        ++asked[std::bit_cast<uint32_t>(v)];
        return PixelOf(v);
    };
    graphdraw::MappedValues pixels(map);
    // settlements in hundredths, their averages and negatives, whole minutes, -0 and values of
    // neighbouring bits: over ten thousand values, far more than the table first holds, each repeated
    std::vector<float> values;
    for (int k = 0; k < 2500; ++k) {
        const float v = static_cast<float>(k) * 0.01f;
        values.insert(values.end(), {v, -v, v / 3.0f, v + 1.0f, std::nextafter(v + 1.0f, 100.0f)});
    }
    values.insert(values.end(), {0.0f, -0.0f, 65535.0f, 65536.0f, 1e9f});
    for (int round = 0; round < 3; ++round)
        for (float v : values)
            ASSERT_EQ(pixels(v), PixelOf(v)) << v << " in round " << round;
    for (const auto& [bits, calls] : asked)
        EXPECT_EQ(calls, 1) << std::bit_cast<float>(bits);
}

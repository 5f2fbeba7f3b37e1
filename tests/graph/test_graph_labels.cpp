// The load labels of the s-lgt and s-t levels are placed from cells of the levels' lines, points
// and ends and kept between paints: the pictures are the ones that testing every label against
// every line, point, end and text on every paint gives, on the screen, on other devices, in
// both halves of a two-sided chart, and while a running test's readings come in.
#include "graph_fixture.h"

#include "graph/graph_labels.h"
#include "graph/graph_math.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// Levels of `perLevel` readings (minutes 0, 5, 15, 30, ...) whose settlements lie close together,
// so that their labels meet the other levels' lines, ends and labels.
void Levels(int nLevels, int perLevel, std::vector<float>* loads, std::vector<float>* disps, std::vector<int>* minutes) {
    const int table[] = {0, 5, 15, 30, 45, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360};
    std::mt19937 random(5);
    float settled = 0;
    for (int level = 0; level < nLevels; ++level) {
        settled += 0.05f + 0.02f * static_cast<float>(random() % 5);
        for (int k = 0; k < perLevel; ++k) {
            loads->push_back(20.0f * static_cast<float>(level + 1));
            disps->push_back(settled + 0.03f * std::log1p(static_cast<float>(k)) * static_cast<float>(level % 4));
            minutes->push_back(table[std::min(k, 15)]);
        }
    }
}

void MakeManyLevels(CQEL_VZIVDoc& doc, int nLevels, int perLevel) {
    std::vector<float> loads, disps;
    std::vector<int> minutes;
    Levels(nLevels, perLevel, &loads, &disps, &minutes);
    doc.m_InitSetDlg.m_nExpType = 0;
    FillRecord(doc, loads, disps, minutes);
}

QImage Painted(CGraph& g) {
    g.OnPaint();
    return g.GetScreenImage().copy();
}

// The chart drawn straight onto an image (the way of the report pictures and the printer).
QImage Drawn(CGraph& g, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter dc(&image);
    g.m_bRescale = true;
    g.DrawGraphToDC(dc, 60, 0, w, h, -1);
    return image;
}

// The same paint with every label tested against everything, on a pane of its own.
struct ScanAll {
    ScanAll() { graphlabels::SetScanAll(true); }
    ~ScanAll() { graphlabels::SetScanAll(false); }
};

} // namespace

TEST(LevelLabelPlacement, DrawsThePicturesOfEveryLabelTestedAgainstEverything) {
    struct Case {
        const char* name;
        std::function<void(CQEL_VZIVDoc&)> make;
        int direction;
    } cases[] = {{"120 close levels", [](CQEL_VZIVDoc& d) { MakeManyLevels(d, 120, 7); }, 0},
                 {"24 close levels of 12 readings", [](CQEL_VZIVDoc& d) { MakeManyLevels(d, 24, 12); }, 0},
                 {"uplift, 60 levels", [](CQEL_VZIVDoc& d) { MakeManyLevels(d, 60, 5); }, 1},
                 {"self-balanced", [](CQEL_VZIVDoc& d) { MakeSelfBalanced(d); }, 2},
                 {"self-balanced, the upward gauges reading the other way",
                  [](CQEL_VZIVDoc& d) {
                      MakeSelfBalanced(d);
                      for (std::size_t i = 0; i < d.m_TestData.m_vData.size(); ++i) {
                          Data_Struct& row = d.m_TestData.m_vData[i];
                          row.m_fDisp[2] = row.m_fDisp[3] = -0.4f * row.m_fDisp[0];
                      }
                      d.m_TestData.RebuildTables();
                  },
                  2}};
    for (const Case& c : cases)
        for (int nSlot : {IDC_CURVE_SLGT, IDC_CURVE_ST})
            for (QSize size : {QSize(600, 800), QSize(330, 290)}) {
                SCOPED_TRACE(testing::Message() << c.name << ", slot " << nSlot << ", " << size.width() << " x "
                                                << size.height());
                CQEL_VZIVDoc doc;
                c.make(doc);
                FakeView view;
                view.doc = &doc;
                auto g = MakeCurve(view, nSlot, size.width(), size.height());
                g->m_nDirection = c.direction;
                g->SetData(&doc.m_TestData);
                const QImage screen = Painted(*g);
                const QImage again = Painted(*g); // the placement kept
                const QImage drawn = Drawn(*g, size.width(), size.height());
                CGraph::SetPathReduction(false); // every segment and marker drawn: no kept layer
                const QImage direct = Painted(*g);
                CGraph::SetPathReduction(true);
                QImage screenAll, drawnAll, directAll;
                {
                    ScanAll all;
                    auto fresh = MakeCurve(view, nSlot, size.width(), size.height());
                    fresh->m_nDirection = c.direction;
                    fresh->SetData(&doc.m_TestData);
                    screenAll = Painted(*fresh);
                    drawnAll = Drawn(*fresh, size.width(), size.height());
                    CGraph::SetPathReduction(false);
                    directAll = Painted(*fresh);
                    CGraph::SetPathReduction(true);
                }
                EXPECT_TRUE(screen == screenAll) << "screen";
                EXPECT_TRUE(again == screenAll) << "screen, painted again";
                EXPECT_TRUE(drawn == drawnAll) << "drawn onto an image";
                EXPECT_TRUE(direct == directAll) << "every segment drawn";
            }
}

// A running test: readings come in one at a time; after each the pane paints (its kept levels
// extended and the labels near what changed placed again), and the picture is the one a new pane
// draws with every label placed anew against everything. The running level is held long: its
// line runs on through where the labels of the short levels before it stand, and pushes them
// off or out; then the next levels begin.
TEST(LevelLabelPlacement, APaneOfARunningTestDrawsWhatANewPaneDrawsAfterEveryReading) {
    for (int nSlot : {IDC_CURVE_SLGT, IDC_CURVE_ST})
      for (int nFill : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "slot " << nSlot << ", markers filled " << nFill);
        std::vector<float> loads, disps;
        std::vector<int> minutes;
        const int table[] = {0, 5, 15, 30, 45, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360};
        // six short levels a millimetre apart, each labelled beside its end at 30 minutes
        for (int level = 0; level < 6; ++level)
            for (int k = 0; k < 4; ++k) {
                loads.push_back(100.0f * static_cast<float>(level + 1));
                disps.push_back(1.0f + static_cast<float>(level) + 0.05f * static_cast<float>(k));
                minutes.push_back(table[k]);
            }
        const std::size_t start = loads.size();
        // the long level, settling from above the first to below the last, then two more
        for (int k = 0; k < 16; ++k) {
            loads.push_back(700.0f);
            disps.push_back(0.5f + 6.5f * static_cast<float>(k) / 15.0f);
            minutes.push_back(table[k]);
        }
        for (int level = 0; level < 2; ++level)
            for (int k = 0; k < 4; ++k) {
                loads.push_back(800.0f + 100.0f * static_cast<float>(level));
                disps.push_back(7.5f + static_cast<float>(level) + 0.05f * static_cast<float>(k));
                minutes.push_back(table[k]);
            }
        CQEL_VZIVDoc doc;
        doc.m_InitSetDlg.m_nExpType = 0;
        FillRecord(doc, std::vector<float>(loads.begin(), loads.begin() + start),
                   std::vector<float>(disps.begin(), disps.begin() + start),
                   std::vector<int>(minutes.begin(), minutes.begin() + start));
        FakeView view;
        view.doc = &doc;
        auto g = MakeCurve(view, nSlot);
        g->m_nDirection = 0;
        g->m_Style.m_FillPoint = nFill;
        g->SetData(&doc.m_TestData);
        Painted(*g);
        const bool on[16] = {true, true};
        for (std::size_t i = start; i < loads.size(); ++i) {
            Data_Struct row = doc.m_TestData.m_vData[0];
            row.m_fControlLoad = row.m_fLoad = loads[i];
            row.m_nMinute = minutes[i];
            row.m_fDisp[0] = row.m_fDisp[1] = disps[i];
            doc.m_TestData.AddReading(on, row, true);
            doc.m_TestData.RebuildTables();
            const QImage running = Painted(*g);
            ScanAll all;
            auto fresh = MakeCurve(view, nSlot);
            fresh->m_nDirection = 0;
            fresh->m_Style.m_FillPoint = nFill;
            fresh->SetData(&doc.m_TestData);
            const QImage anew = Painted(*fresh);
            EXPECT_TRUE(running == anew) << "after reading " << i;
        }
    }
}

// Two levels: the first ends where the line of the last one, held longer, runs on through its
// label's place, and the room above that is taken by a text; the last level's own place lies
// right of its end, where the first label would go below its own end. On the screen the first
// label moves there and the last one is left out; a report picture places the labels with room
// beside their ends first (the last level's ahead) and moves the first one further down.
TEST(LevelLabelPlacement, AReportPictureKeepsTheLastLevelsLabelBesideItsEnd) {
    graphlabels::LevelIndex levels;
    const QRect area(0, 0, 400, 300);
    levels.Reset(area, 3);
    const QPoint first(100, 100), last(175, 100);
    levels.AddLine(QLine(QPoint(40, 100), first));
    levels.AddLine(QLine(QPoint(90, 98), last));
    for (QPoint end : {first, last}) {
        levels.AddPoint(end);
        levels.AddEnd(end);
    }
    const std::vector<QRect> before{QRect(110, 75, 80, 14)};
    graphlabels::Rules rules;
    rules.labelH = 14;
    rules.topAbove = rules.topBelow = 2;
    rules.bottomAbove = rules.bottomBelow = 284;
    rules.gap = 5;
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report ? "report picture" : "screen");
        rules.bBesideFirst = report;
        graphlabels::Placement placement;
        placement.Push({first, false, 80});
        placement.Push({last, false, 60});
        const std::vector<graphlabels::Placed> placed = placement.Place(rules, levels, before, area);
        ASSERT_EQ(placed.size(), 2u);
        EXPECT_TRUE(placed[0].bDrawn);
        EXPECT_EQ(placed[0].box.left(), first.x() + 10);
        EXPECT_GT(placed[0].box.top(), first.y()) << "below its end, clear of the text above it";
        if (!report) {
            EXPECT_EQ(placed[0].box.top(), first.y() + rules.gap);
            EXPECT_FALSE(placed[1].bDrawn) << "its place taken by the first label";
            continue;
        }
        ASSERT_TRUE(placed[1].bDrawn);
        EXPECT_EQ(placed[1].box, QRect(last.x() + 10, last.y() - 7, 60, 14)) << "right beside its end";
        EXPECT_FALSE(placed[0].box.intersects(placed[1].box));
    }
}

// The index of a long record keeps its points as pixels and leaves out the segments that its
// points' markers cover: every box, inside the area, astride its edge or outside it, is crossed
// exactly when a segment or a marker meets it, for markers of every size.
TEST(LevelLabelPlacement, TheLevelIndexFindsWhatTestingEverySegmentAndMarkerFinds) {
    const QRect area(0, 0, 300, 200);
    std::mt19937 random(11);
    auto coordinate = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1)); };
    for (const int r : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(r);
        // a walk of short and long steps that leaves the area now and then
        std::vector<QPoint> points{QPoint(150, 100)};
        for (int i = 0; i < 400; ++i) {
            const int step = i % 7 == 0 ? 60 : 2 * r;
            QPoint next = points.back() + QPoint(coordinate(-step, step), coordinate(-step, step));
            next.setX(std::clamp(next.x(), -40, 340));
            next.setY(std::clamp(next.y(), -40, 240));
            points.push_back(next);
        }
        graphlabels::LevelIndex index;
        index.Reset(area, r);
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i + 1 < points.size())
                index.AddJoin(QLine(points[i], points[i + 1]));
            index.AddPoint(points[i]);
        }
        auto meets = [&](const QRect& box) {
            for (QPoint p : points)
                if (QRect(p.x() - r, p.y() - r, 2 * r + 1, 2 * r + 1).intersects(box))
                    return true;
            for (std::size_t i = 0; i + 1 < points.size(); ++i)
                if (graphmath::SegmentMeetsRect(QPointF(points[i]), QPointF(points[i + 1]), QRectF(box)))
                    return true;
            return false;
        };
        int crossed = 0;
        for (int k = 0; k < 3000; ++k) {
            const QRect box(coordinate(-60, 330), coordinate(-60, 230), coordinate(1, 40), coordinate(1, 16));
            const bool expected = meets(box);
            crossed += expected ? 1 : 0;
            ASSERT_EQ(index.Crosses(box), expected) << box.x() << "," << box.y() << " " << box.width() << "x"
                                                    << box.height();
        }
        EXPECT_GT(crossed, 300) << "the boxes meet the walk often enough to tell";
        EXPECT_LT(crossed, 2700);
    }
}

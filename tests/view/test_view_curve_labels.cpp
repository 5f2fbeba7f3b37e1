// Where the texts of a test's curve panes go, on the screen in panes from a full window down to a
// small tile and in the report pictures: the axes' labels and titles, and the load label of each
// level, against the points and lines of the curves drawn with them.
#include "../graph/text_recorder.h"
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "record/testdata.h"
#include "view/qel_vzivview.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <gtest/gtest.h>

namespace {

using Renderer = void (CGraph::*)(QPainter&, CQEL_VZIVDoc*, QWidget*, bool, bool, GraphRect);

struct OpenTest;
bool ShowsEquivalent(OpenTest& t, int slot);

struct OpenTest {
    explicit OpenTest(const char* fixture) {
        doc = std::make_unique<CQEL_VZIVDoc>();
        EXPECT_TRUE(doc->OnOpenDocument(std::string(QEL_FIXTURES_DIR "/") + fixture));
        view = std::make_unique<CQEL_VZIVView>(doc.get());
        view->OnInitialUpdate();
    }
    CGraph* Pane(int slot) {
        CGraph* g = view->m_Graph[slot - IDC_CURVE_QS];
        g->SetData(&doc->m_TestData);
        return g;
    }
    bool Both() {
        int a = 0, b = 0;
        return doc->m_TestData.CountChannelGroups(a, b);
    }
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> view;
};

// The renderer of what the pane shows: the s-t pane of a self-balanced test with both groups and
// four curve tabs shows the equivalent Q-s curve.
bool ShowsEquivalent(OpenTest& t, int slot) {
    return slot == IDC_CURVE_ST && t.doc->m_InitSetDlg.m_nExpType == 3 && t.Both() &&
           t.view->GetCurveTabCount() == 4;
}

Renderer RendererOf(OpenTest& t, int slot) {
    if (ShowsEquivalent(t, slot))
        return &CGraph::DrawEquivalentQsCurve;
    switch (slot) {
    case IDC_CURVE_QS:
        return &CGraph::DrawQsCurve;
    case IDC_CURVE_SLGQ:
        return &CGraph::DrawSlgQCurve;
    case IDC_CURVE_SLGT:
        return &CGraph::DrawSlgtCurve;
    case IDC_CURVE_ST:
        return &CGraph::DrawStCurve;
    default:
        return &CGraph::DrawLgQlgsCurve;
    }
}

// What a pane of w x h shows: painted as on the screen, then its curve drawn again on the plot the
// paint laid out, into an image (pixels) and a text recorder (texts).
struct Shown {
    Shown(int w, int h) : image(w, h, QImage::Format_RGB32), texts(w, h) { image.fill(Qt::white); }
    QImage image;
    TextRecorder texts;
    GraphRect plot;
};

std::unique_ptr<Shown> OnScreen(OpenTest& t, int slot, int w, int h) {
    CGraph* g = t.Pane(slot);
    g->resize(w, h);
    g->m_bRescale = true;
    g->m_Style.m_GridView = 0;
    g->OnPaint();
    auto s = std::make_unique<Shown>(w, h);
    s->plot = g->m_rcPlot;
    const Renderer r = RendererOf(t, slot);
    {
        QPainter dc(&s->image);
        (g->*r)(dc, t.doc.get(), nullptr, t.Both(), t.doc->IsDBJ1560Standard(), s->plot);
    }
    {
        QPainter dc(&s->texts);
        (g->*r)(dc, t.doc.get(), nullptr, t.Both(), t.doc->IsDBJ1560Standard(), s->plot);
    }
    return s;
}

// The report picture of the pane, as the exports draw it, into an image and a text recorder.
std::unique_ptr<Shown> InPicture(OpenTest& t, int slot, int w, int h) {
    CGraph* g = t.Pane(slot);
    g->m_bRescale = true;
    auto s = std::make_unique<Shown>(w, h);
    {
        QPainter dc(&s->image);
        g->DrawGraphToDC(dc, 60, 0, w, h, -1);
    }
    s->plot = GraphRect{60, 0, w, h}; // the y axis stands at the left given
    {
        QPainter dc(&s->texts);
        g->DrawGraphToDC(dc, 60, 0, w, h, -1);
    }
    return s;
}

// Whether a drawn line (a curve's segment, a marker's outline, an axis line or tick) runs
// through the box.
bool Crosses(const QLineF& l, const QRectF& box) {
    const int steps = std::max(1, static_cast<int>(l.length()));
    for (int k = 0; k <= steps; ++k)
        if (box.contains(l.pointAt(static_cast<double>(k) / steps)))
            return true;
    return false;
}

// A pixel of a curve's pen or marker (texts and axes are black on white).
bool CurvePixel(QRgb p) {
    return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 80;
}

bool Numeric(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit() && c != '.' && c != '-')
            return false;
    return true;
}

// The pairs of texts that cover each other.
std::string Overlaps(const TextRecorder& page) {
    std::string out;
    const std::vector<DrawnText>& texts = page.texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const DrawnText &a = texts[i], &b = texts[j];
            const QRectF both = a.Box().intersected(b.Box());
            if (both.width() > 1 && both.height() > 1)
                out += "[" + a.text.toStdString() + " / " + b.text.toStdString() + "] ";
            // two numbers on one line need a visible gap, a third of a digit, or they read as one
            const double digit = std::max(a.width / std::max<qsizetype>(1, a.text.size()),
                                          b.width / std::max<qsizetype>(1, b.text.size()));
            const double gap = std::max(b.x - (a.x + a.width), a.x - (b.x + b.width));
            const double rows = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
            if (Numeric(a.text) && Numeric(b.text) && rows > 1 && gap > -1 && gap < digit / 3)
                out += "[" + a.text.toStdString() + " touches " + b.text.toStdString() + "] ";
        }
    return out;
}

const char* const kSelfBalanced = "vz6/vz6_501_self_balanced_jacks.qel";
const char* const kSelfBalancedOneGroup = "vz6/vz6_501_self_balanced.qel";
const char* const kTwelveLevels = "vz6/vz6_501_12_levels.qel";

} // namespace

// The lgQ-lgs chart puts a point at every level whose load and settlement are both positive,
// inside the plot, on a settlement axis whose lowest labelled decade reaches down to the smallest
// of them (levels that settled less than a millimetre among them). A level at zero load or zero
// settlement has no place on logarithmic axes: it gets no point, and no line runs to the axes'
// origin for it. On the screen and in the report pictures alike.
TEST(CurvePanes, LgQlgsDrawsEveryPositiveLevelOnDecadesReachingItsSmallestSettlement) {
    struct Case {
        const char* fixture;
        bool zeroLoad; // the record ends with a level unloaded to 0 kN
    } cases[] = {{kTwelveLevels, false}, {kSelfBalanced, true}};
    for (const Case& c : cases) {
        OpenTest t(c.fixture);
        CGraph* g = t.Pane(IDC_CURVE_LGQLGS);
        g->m_Style.m_GridView = 0;
        struct Medium {
            const char* name;
            std::function<std::unique_ptr<Shown>()> draw;
        } media[] = {{"screen 600 x 800", [&] { return OnScreen(t, IDC_CURVE_LGQLGS, 600, 800); }},
                     {"screen 400 x 500", [&] { return OnScreen(t, IDC_CURVE_LGQLGS, 400, 500); }},
                     {"report picture 600 x 800", [&] { return InPicture(t, IDC_CURVE_LGQLGS, 600, 800); }},
                     {"report picture 400 x 600", [&] { return InPicture(t, IDC_CURVE_LGQLGS, 400, 600); }}};
        for (const Medium& m : media) {
            SCOPED_TRACE(testing::Message() << c.fixture << ", " << m.name);
            const std::unique_ptr<Shown> s = m.draw();
            // The plot as drawn: the y axis is the longest vertical line, the load axis the
            // longest horizontal one (ending short of the plot's right edge at its arrow).
            QLineF yAxis, xAxis;
            for (const QLineF& l : s->texts.lines) {
                if (l.x1() == l.x2() && std::fabs(l.dy()) > std::fabs(yAxis.dy()))
                    yAxis = l;
                if (l.y1() == l.y2() && std::fabs(l.dx()) > std::fabs(xAxis.dx()))
                    xAxis = l;
            }
            const GraphRect rc{static_cast<int>(yAxis.x1()), static_cast<int>(std::min(yAxis.y1(), yAxis.y2())),
                               static_cast<int>(std::max(xAxis.x1(), xAxis.x2())) + 10,
                               static_cast<int>(std::max(yAxis.y1(), yAxis.y2()))};
            ASSERT_GT(rc.Height(), 100);
            // The branches drawn: the first group downward, and in the two-sided chart the
            // second group upward.
            struct Branch {
                std::vector<Dot_Struct> points;
                bool upward;
            };
            std::vector<Branch> branches{{g->m_LevelSeries, false}};
            if (g->m_nDirection == 2 && t.Both())
                branches.push_back({t.doc->m_TestData.m_Group2LevelDots, true});
            float smallest = 1e9f;
            int zeroLoads = 0;
            for (const Branch& b : branches)
                for (const Dot_Struct& d : b.points) {
                    if (d.x <= 0.0f) {
                        ++zeroLoads;
                        continue;
                    }
                    if (d.y == 0.0f || d.y == NO_READING)
                        continue;
                    smallest = std::min(smallest, std::fabs(d.y));
                    const int x = g->MapLogLoadX(rc, d.x), y = g->MapLogDispY(rc, d.y, b.upward);
                    EXPECT_TRUE(x > rc.left && x < rc.right && y >= rc.top && y <= rc.bottom)
                        << d.x << " kN, " << d.y << " mm at " << x << "," << y << " outside the plot";
                    // its marker: a filled disc, not a line passing by (the screen draws in
                    // colour, the pictures in black)
                    bool marked = true;
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 1; ++dy)
                            marked = marked && s->image.valid(x + dx, y + dy) &&
                                     qGray(s->image.pixel(x + dx, y + dy)) < 160;
                    EXPECT_TRUE(marked) << "no point for " << d.x << " kN, " << d.y << " mm at " << x << "," << y;
                }
            EXPECT_EQ(zeroLoads > 0, c.zeroLoad);
            ASSERT_LT(smallest, 1.0f) << "the fixture has levels under a millimetre";
            // The settlement scale, left of the y axis: its lowest decade at or below the
            // smallest settlement, and every decade up from it labelled.
            std::vector<double> decades;
            for (const DrawnText& l : s->texts.texts)
                if (Numeric(l.text) && l.x + l.width <= rc.left)
                    decades.push_back(l.text.toDouble());
            std::sort(decades.begin(), decades.end());
            decades.erase(std::unique(decades.begin(), decades.end()), decades.end());
            ASSERT_FALSE(decades.empty());
            EXPECT_LE(decades.front(), smallest);
            EXPECT_GT(decades.front() * 10, smallest) << "the lowest decade is the smallest settlement's";
            for (std::size_t k = 1; k < decades.size(); ++k)
                EXPECT_NEAR(decades[k], decades[k - 1] * 10, decades[k] * 1e-6) << "decades labelled in turn";
            // Nothing of the curves (a marker's outline, a slanting line) at the y axis, where the
            // origin and a zero load would be: only the axes' lines, their ticks and the arrow
            // heads at the axis ends are drawn there.
            for (const QLineF& l : s->texts.lines) {
                if (l.x1() == l.x2() || l.y1() == l.y2())
                    continue;
                for (const QPointF& end : {l.p1(), l.p2()})
                    EXPECT_FALSE(std::fabs(end.x() - rc.left) <= 2 && end.y() > rc.top + 8 && end.y() < rc.bottom - 8)
                        << "curve drawn at the y axis: " << l.x1() << "," << l.y1() << " - " << l.x2() << ","
                        << l.y2();
            }
        }
    }
}

namespace {

// A text of an axis title: neither a scale label nor a level's load label.
bool TitleText(const DrawnText& t) {
    return !Numeric(t.text) && !t.text.front().isDigit();
}

// The titles of a chart that come nearer than a fifth of a line to a scale label or to a line of
// the axes and their arrows (a title is drawn in pieces, "s", a lowered word and "(mm)").
std::string TitlesTouching(const Shown& s) {
    std::string out;
    for (const DrawnText& t : s.texts.texts) {
        if (!TitleText(t))
            continue;
        const double gap = std::max(2, t.height / 5);
        const QRectF clear = t.Box().adjusted(-gap + 1, -gap + 1, gap - 1, gap - 1);
        for (const DrawnText& l : s.texts.texts)
            if (Numeric(l.text) && l.Box().intersects(clear))
                out += "[" + t.text.toStdString() + " / " + l.text.toStdString() + "] ";
        for (const QLineF& line : s.texts.lines)
            if (Crosses(line, clear)) {
                out += "[" + t.text.toStdString() + " at " + std::to_string(t.x) + "," + std::to_string(t.top) +
                       " / the line " + std::to_string(line.x1()) + "," + std::to_string(line.y1()) + " - " +
                       std::to_string(line.x2()) + "," + std::to_string(line.y2()) + "] ";
                break;
            }
    }
    return out;
}

} // namespace

// A self-balanced test's two-sided charts have their load or time axis in the middle, where the
// upper and the lower branch both begin: the points of the levels that barely moved lie along it.
// The axis's labels stand under the plot, so that no point or line of either branch covers them,
// on the screen in a large and a small pane and in the report pictures (the halved ones of a
// report's four-curve page among them). The titles keep a gap to the scale labels and the axes'
// arrows: the lower title, under the last settlement label, reads apart from it and the arrow.
TEST(CurvePanes, PointsOfTheTwoSidedCurvesLeaveTheAxisLabelsClear) {
    OpenTest t(kSelfBalanced);
    ASSERT_TRUE(t.Both());
    for (int slot : {IDC_CURVE_QS, IDC_CURVE_SLGQ, IDC_CURVE_SLGT, IDC_CURVE_LGQLGS}) {
        CGraph* g = t.Pane(slot);
        ASSERT_EQ(g->m_nDirection, 2);
        g->m_Style.m_GridView = 0;
        struct Medium {
            const char* name;
            std::unique_ptr<Shown> shown;
        } media[] = {{"screen 600 x 800", OnScreen(t, slot, 600, 800)},
                     {"screen 400 x 300", OnScreen(t, slot, 400, 300)},
                     {"report picture", InPicture(t, slot, 600, 800)},
                     {"report picture 400 x 600", InPicture(t, slot, 400, 600)},
                     {"report picture 230 x 320", InPicture(t, slot, 230, 320)}};
        for (const Medium& m : media) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << ", " << m.name);
            const Shown& s = *m.shown;
            ASSERT_GT(s.texts.lines.size(), 20u) << "the branches are drawn";
            int labels = 0;
            for (const DrawnText& l : s.texts.texts) {
                if (!Numeric(l.text) || l.x + l.width <= s.plot.left)
                    continue; // the settlement labels, left of the y axis
                ++labels;
                const QRectF box = l.Box().adjusted(1, 1, -1, -1);
                int crossing = 0;
                for (const QLineF& line : s.texts.lines)
                    crossing += Crosses(line, box);
                EXPECT_EQ(crossing, 0) << "points or lines over the axis label " << l.text.toStdString();
            }
            EXPECT_GE(labels, 2) << "the axis keeps its labels";
            EXPECT_EQ(TitlesTouching(s), "");
            for (const DrawnText& l : s.texts.texts)
                EXPECT_TRUE(l.top >= 0 && l.top + l.height <= s.image.height())
                    << l.text.toStdString() << " cut at the top or bottom " << l.top << "+" << l.height;
        }
    }
}

// The load label of a level stands right of its last reading, inside the plot and on the side of
// the time axis line its points are on: the label of a level that ends at the line (one that
// barely moved) is moved off it, in any pane size.
TEST(CurvePanes, LevelLabelsStayInsideThePlotClearOfTheTimeAxisLine) {
    for (const char* fixture : {kTwelveLevels, kSelfBalanced, kSelfBalancedOneGroup}) {
        OpenTest t(fixture);
        for (int slot : {IDC_CURVE_SLGT, IDC_CURVE_ST})
            for (QSize size : {QSize(600, 800), QSize(330, 290), QSize(300, 200), QSize(200, 150)}) {
                SCOPED_TRACE(testing::Message() << fixture << ", slot " << slot << ", " << size.width() << " x "
                                                << size.height());
                if (ShowsEquivalent(t, slot))
                    continue;
                auto s = OnScreen(t, slot, size.width(), size.height());
                const CGraph* g = t.Pane(slot);
                const int axis = g->m_nDirection == 2 ? s->plot.top + s->plot.Height() / 2
                                                      : (g->m_nDirection == 1 ? s->plot.bottom : s->plot.top);
                int labels = 0;
                for (const DrawnText& l : s->texts.texts) {
                    if (!l.text.endsWith(QStringLiteral("(kN)")))
                        continue;
                    ++labels;
                    const std::string at = l.text.toStdString() + " at " + std::to_string(l.top);
                    EXPECT_GE(l.top, s->plot.top) << at;
                    EXPECT_LE(l.top + l.height, s->plot.bottom) << at;
                    EXPECT_FALSE(l.top <= axis && l.top + l.height >= axis) << at << " across the time axis line";
                }
                if (size.width() >= 600) {
                    EXPECT_GE(labels, 1);
                }
            }
    }
}

// The load labels of a two-sided time chart (a self-balanced test of both groups, its auxiliary
// tabs shown) keep clear of the time axis line in the middle and of its ticks, on the screen and
// in the report pictures.
TEST(CurvePanes, TwoSidedLevelLabelsKeepClearOfTheTimeAxisAndItsTicks) {
    OpenTest t(kSelfBalanced);
    ASSERT_TRUE(t.Both());
    t.view->OnAuxCurve();
    ASSERT_EQ(t.view->GetCurveTabCount(), 7);
    for (int slot : {IDC_CURVE_SLGT, IDC_CURVE_ST}) {
        CGraph* g = t.Pane(slot);
        ASSERT_EQ(g->m_nDirection, 2);
        struct Medium {
            const char* name;
            std::unique_ptr<Shown> shown;
        } media[] = {{"screen 600 x 800", OnScreen(t, slot, 600, 800)},
                     {"screen 330 x 290", OnScreen(t, slot, 330, 290)},
                     {"report picture 600 x 800", InPicture(t, slot, 600, 800)},
                     {"report picture 400 x 600", InPicture(t, slot, 400, 600)},
                     {"report picture 230 x 320", InPicture(t, slot, 230, 320)}};
        for (const Medium& m : media) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << ", " << m.name);
            const Shown& s = *m.shown;
            bool any = false;
            for (const DrawnText& l : s.texts.texts) {
                if (!l.text.endsWith(QStringLiteral("(kN)")))
                    continue;
                any = true;
                const QRectF box = l.Box().adjusted(1, 1, -1, -1);
                for (const QLineF& line : s.texts.lines) {
                    const bool level = std::abs(line.dy()) < 0.5, upright = std::abs(line.dx()) < 0.5;
                    // the axis line runs across the plot; its ticks stand on it
                    const bool axisLine = level && line.length() > s.plot.Width() / 2;
                    const bool tick = upright && line.length() < 12;
                    EXPECT_FALSE((axisLine || tick) && Crosses(line, box))
                        << l.text.toStdString() << " at " << l.x << "," << l.top << " crossed by the line "
                        << line.x1() << "," << line.y1() << " - " << line.x2() << "," << line.y2();
                }
            }
            EXPECT_TRUE(any) << "the levels are labelled";
        }
    }
}

namespace {

// The lines of a time chart's levels (their segments and their points' markers): every drawn line
// but the plot's frame, the time axis line, the axes' ticks and arrows. The frame is found from the
// drawing: the y axis is the longest upright line; the time axis runs along the plot's top, foot
// or middle (a two-sided chart).
std::vector<QLineF> LevelLines(const TextRecorder& page) {
    QLineF yAxis;
    for (const QLineF& l : page.lines)
        if (std::abs(l.dx()) < 0.5 && std::abs(l.dy()) > std::abs(yAxis.dy()))
            yAxis = l;
    const double top = std::min(yAxis.y1(), yAxis.y2()), bottom = std::max(yAxis.y1(), yAxis.y2());
    const double axisYs[] = {top, bottom, (top + bottom) / 2};
    double right = yAxis.x1();
    for (const QLineF& l : page.lines)
        if (std::abs(l.dy()) < 0.5 && l.length() > (bottom - top) / 4)
            right = std::max({right, l.x1(), l.x2()});
    auto onAxisY = [&](double y) {
        return std::any_of(std::begin(axisYs), std::end(axisYs), [&](double a) { return std::abs(y - a) <= 1.5; });
    };
    std::vector<QLineF> out;
    for (const QLineF& l : page.lines) {
        const bool level = std::abs(l.dy()) < 0.5, upright = std::abs(l.dx()) < 0.5;
        if (level && onAxisY(l.y1()) && l.length() > 12)
            continue; // the frame and the time axis line
        if (upright && (std::abs(l.x1() - yAxis.x1()) <= 1.5 || std::abs(l.x1() - right) <= 1.5))
            continue; // the frame's sides
        if (l.length() < 12 && (onAxisY(l.y1()) || onAxisY(l.y2()) || std::abs(l.x1() - yAxis.x1()) <= 8 ||
                                std::abs(l.x2() - yAxis.x1()) <= 8 || std::max(l.x1(), l.x2()) >= right - 1))
            continue; // ticks and arrow heads on the axes
        if (std::max(l.y1(), l.y2()) < top - 1 || std::min(l.y1(), l.y2()) > bottom + 1 ||
            std::max(l.x1(), l.x2()) < yAxis.x1() - 1)
            continue; // outside the plot (the scale's and titles' lines)
        out.push_back(l);
    }
    return out;
}

} // namespace

// The load label of a level stands clear of the levels' lines and points: a level that barely
// moved (its line nearly flat) has other levels' lines running level with its end, and the label
// goes above or below them, whichever side is free, inside the pane. In the one- and two-sided
// s-lgt and s-t charts of tests with many flat levels, on the screen and in the report pictures.
TEST(CurvePanes, LevelLabelsKeepClearOfTheLevelsLines) {
    struct Case {
        const char* fixture;
        bool auxiliary; // the auxiliary tabs shown: the s-t pane draws s-t
        bool flat;      // every level settles a hundredth of a millimetre more than the one before
    } cases[] = {{kTwelveLevels, false, false},
                 {kTwelveLevels, false, true},
                 {"vz6/vz6_501_20_levels.qel", false, true},
                 {kSelfBalanced, true, false},
                 {kSelfBalanced, true, true},
                 {kSelfBalancedOneGroup, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flat ? "flat levels" : "as recorded");
        OpenTest t(c.fixture);
        if (c.auxiliary)
            t.view->OnAuxCurve();
        if (c.flat) {
            // Nearly level lines, the last level's held longer and running on past the others' ends.
            CTestData& r = t.doc->m_TestData;
            int level = 0, reading = 0;
            for (std::size_t i = 0; i < r.m_vData.size(); ++i) {
                Data_Struct& row = r.m_vData[i];
                if (i > 0 && row.m_fControlLoad != r.m_vData[i - 1].m_fControlLoad) {
                    ++level;
                    reading = 0;
                }
                for (float& d : row.m_fDisp)
                    if (d != NO_READING)
                        d = (d < 0 ? -1.0f : 1.0f) * (2.0f + 0.01f * level + 0.002f * reading);
                ++reading;
            }
            r.m_vXtable.clear();
            r.m_vXtableB.clear();
            r.m_vZtable.clear();
            r.m_vZtableB.clear();
            r.RebuildTables();
        }
        for (int slot : {IDC_CURVE_SLGT, IDC_CURVE_ST}) {
            if (ShowsEquivalent(t, slot))
                continue;
            t.Pane(slot)->m_Style.m_GridView = 0;
            struct Medium {
                const char* name;
                std::unique_ptr<Shown> shown;
            } media[] = {{"screen 600 x 800", OnScreen(t, slot, 600, 800)},
                         {"screen 400 x 300", OnScreen(t, slot, 400, 300)},
                         {"screen 330 x 290", OnScreen(t, slot, 330, 290)},
                         {"screen 300 x 200", OnScreen(t, slot, 300, 200)},
                         {"report picture 600 x 800", InPicture(t, slot, 600, 800)},
                         {"report picture 400 x 600", InPicture(t, slot, 400, 600)},
                         {"report picture 400 x 300", InPicture(t, slot, 400, 300)},
                         {"report picture 230 x 320", InPicture(t, slot, 230, 320)}};
            for (const Medium& m : media) {
                SCOPED_TRACE(testing::Message() << c.fixture << ", slot " << slot << ", " << m.name);
                const Shown& s = *m.shown;
                const std::vector<QLineF> lines = LevelLines(s.texts);
                ASSERT_GT(lines.size(), 20u) << "the levels are drawn";
                int labels = 0;
                for (const DrawnText& l : s.texts.texts) {
                    if (!l.text.endsWith(QStringLiteral("(kN)")))
                        continue;
                    ++labels;
                    const QRectF box = l.Box().adjusted(1, 1, -1, -1);
                    for (const QLineF& line : lines)
                        EXPECT_FALSE(Crosses(line, box))
                            << l.text.toStdString() << " at " << l.x << "," << l.top << " crossed by the line "
                            << line.x1() << "," << line.y1() << " - " << line.x2() << "," << line.y2();
                }
                EXPECT_GE(labels, 1) << "the levels are labelled";
            }
        }
    }
}

namespace {

// Where the record puts the end of each level in a drawn s-lgt chart: (lg of the level's minutes,
// its cumulative settlement), mapped to the page by the chart's own scale labels (the time axis's
// decades, the settlement labels left of the y axis). Upper side: the first group; a two-sided
// chart's lower side: the second.
struct LevelEnd {
    float load;
    QPointF at;
};

std::vector<LevelEnd> LevelEndsOnThePage(const TextRecorder& page, const CTestData& rec, bool twoSided) {
    QLineF yAxis;
    for (const QLineF& l : page.lines)
        if (std::abs(l.dx()) < 0.5 && std::abs(l.dy()) > std::abs(yAxis.dy()))
            yAxis = l;
    const double axisX = yAxis.x1();
    std::vector<std::pair<double, double>> ys, xs; // (value, page coordinate)
    for (const DrawnText& d : page.texts) {
        if (!Numeric(d.text))
            continue;
        const double v = d.text.toDouble();
        if (d.x + d.width <= axisX + 1 && d.x < axisX)
            ys.emplace_back(v, d.top + d.height / 2.0);
        else if (d.x + d.width > axisX && v >= 1 && std::abs(std::log10(v) - std::round(std::log10(v))) < 1e-6)
            xs.emplace_back(std::log10(v), d.x + d.width / 2.0);
    }
    std::vector<LevelEnd> out;
    if (ys.size() < 2 || xs.size() < 2)
        return out;
    std::sort(xs.begin(), xs.end());
    const double kx = (xs.back().second - xs.front().second) / (xs.back().first - xs.front().first);
    auto mapX = [&](double minutes) { return xs.front().second + kx * (std::log10(minutes) - xs.front().first); };
    double zeroY = 0, ky = 0;
    int n = 0;
    for (const auto& [v, y] : ys)
        if (v == 0.0)
            zeroY = y;
    for (const auto& [v, y] : ys)
        if (v != 0.0) {
            ky += std::abs(y - zeroY) / v;
            ++n;
        }
    ky /= std::max(1, n);
    auto add = [&](const std::vector<Ztable_Struct>& table, bool upper) {
        for (const Ztable_Struct& z : table)
            if (z.m_nLevelMinutes > 0)
                out.push_back({z.m_fLoad,
                               QPointF(mapX(z.m_nLevelMinutes),
                                       zeroY + (upper && twoSided ? -1 : 1) * ky * std::abs(z.m_fTotalDisp))});
    };
    add(rec.m_vZtable, true);
    if (twoSided)
        add(rec.m_vZtableB, false);
    return out;
}

} // namespace

// A level's load label stands where a reader takes it for that level: nearer its own level's end
// than any other level's end. A label pushed away from its end (out of the axis's ticks, past the
// lines of the levels around it) is left out rather than written beside another level.
TEST(CurvePanes, LevelLabelsStandNearestTheirOwnLevelsEnd) {
    for (const char* fixture : {kSelfBalanced, kSelfBalancedOneGroup, kTwelveLevels}) {
        OpenTest t(fixture);
        const bool twoSided = t.doc->m_InitSetDlg.m_nExpType == 3;
        struct Medium {
            const char* name;
            std::unique_ptr<Shown> shown;
        } media[] = {{"screen 600 x 800", OnScreen(t, IDC_CURVE_SLGT, 600, 800)},
                     {"screen 400 x 300", OnScreen(t, IDC_CURVE_SLGT, 400, 300)},
                     {"report picture 600 x 800", InPicture(t, IDC_CURVE_SLGT, 600, 800)},
                     {"report picture 400 x 600", InPicture(t, IDC_CURVE_SLGT, 400, 600)},
                     {"report picture 400 x 300", InPicture(t, IDC_CURVE_SLGT, 400, 300)},
                     {"report picture 230 x 320", InPicture(t, IDC_CURVE_SLGT, 230, 320)}};
        for (const Medium& m : media) {
            SCOPED_TRACE(testing::Message() << fixture << ", " << m.name);
            const std::vector<LevelEnd> ends = LevelEndsOnThePage(m.shown->texts, t.doc->m_TestData, twoSided);
            ASSERT_GE(ends.size(), 5u) << "the scale labels map the levels onto the page";
            for (const DrawnText& l : m.shown->texts.texts) {
                if (!l.text.endsWith(QStringLiteral("(kN)")))
                    continue;
                const float load = l.text.chopped(4).toFloat();
                const QPointF lead(l.x, l.top + l.height / 2.0);
                double own = 1e9, other = 1e9;
                QPointF nearestOther;
                for (const LevelEnd& e : ends) {
                    const double d = std::hypot(e.at.x() - lead.x(), e.at.y() - lead.y());
                    if (std::abs(e.load - load) < 0.05f)
                        own = std::min(own, d);
                    else if (d < other) {
                        other = d;
                        nearestOther = e.at;
                    }
                }
                EXPECT_LE(own, other + 3) << l.text.toStdString() << " at " << l.x << "," << l.top
                                          << " is nearer the end of another level at " << nearestOther.x() << ","
                                          << nearestOther.y();
            }
        }
    }
}

// A self-balanced test whose upward gauges read the other way (the upper section moving down
// with the jack): that group's levels end below the time axis, beside the lower group's. A
// level's load label stands on the side of the axis its level's end lies on, never on a half
// where no level of that load ends; the last level keeps its label where the pane has room. On
// the screen and in the report pictures of the s-lgt and s-t panes; the axis is where the
// settlement scale reads 0.
TEST(CurvePanes, TwoSidedLevelLabelsStandOnTheSideTheirLevelEndsOn) {
    OpenTest t(kSelfBalanced);
    ASSERT_TRUE(t.Both());
    t.view->OnAuxCurve(); // the s-t pane draws s-t
    CTestData& r = t.doc->m_TestData;
    for (std::size_t i = 0; i < r.m_vData.size(); ++i) {
        Data_Struct& row = r.m_vData[i];
        for (int ch = 0; ch < 16; ++ch)
            if (r.m_bChannelUsed[ch] && t.doc->m_SensorSetDlg.m_nDirection[ch] == 0 && row.m_fDisp[ch] != NO_READING)
                row.m_fDisp[ch] = -0.3f * std::abs(row.m_fDisp[ch]);
    }
    r.m_vXtable.clear();
    r.m_vXtableB.clear();
    r.m_vZtable.clear();
    r.m_vZtableB.clear();
    r.RebuildTables();
    // The sides the levels of each load end on: +1 above the axis, -1 below.
    std::map<float, std::set<int>> sides;
    float lastLoad = 0;
    for (const auto* table : {&r.m_vZtable, &r.m_vZtableB})
        for (std::size_t k = 0; k < table->size(); ++k) {
            const Ztable_Struct& z = (*table)[k];
            if (k > 0 && z.m_fLoad < (*table)[k - 1].m_fLoad)
                break; // the loading part
            const bool upward = table == &r.m_vZtableB;
            if (z.m_fTotalDisp != 0.0f)
                sides[z.m_fLoad].insert((z.m_fTotalDisp > 0) == upward ? 1 : -1);
            lastLoad = z.m_fLoad;
        }
    ASSERT_TRUE(sides.begin()->second == std::set<int>{-1}) << "both groups end below the axis";
    for (int slot : {IDC_CURVE_SLGT, IDC_CURVE_ST}) {
        t.Pane(slot)->m_Style.m_GridView = 0;
        struct Medium {
            const char* name;
            std::unique_ptr<Shown> shown;
        } media[] = {{"screen 600 x 800", OnScreen(t, slot, 600, 800)},
                     {"screen 400 x 300", OnScreen(t, slot, 400, 300)},
                     {"report picture 400 x 600", InPicture(t, slot, 400, 600)},
                     {"report picture 600 x 700", InPicture(t, slot, 600, 700)},
                     {"report picture 230 x 320", InPicture(t, slot, 230, 320)}};
        for (const Medium& m : media) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << ", " << m.name);
            const std::vector<DrawnText>& texts = m.shown->texts.texts;
            const DrawnText* zero = nullptr;
            for (const DrawnText& l : texts)
                if (l.text == QStringLiteral("0.00"))
                    zero = &l;
            ASSERT_TRUE(zero);
            const double axis = zero->top + zero->height / 2.0;
            bool last = false;
            for (const DrawnText& l : texts) {
                if (!l.text.endsWith(QStringLiteral("(kN)")))
                    continue;
                const float load = l.text.chopped(4).toFloat();
                last = last || std::abs(load - lastLoad) < 0.05f;
                const int side = l.top + l.height / 2.0 < axis ? 1 : -1;
                auto it = sides.find(load);
                ASSERT_NE(it, sides.end()) << l.text.toStdString();
                EXPECT_TRUE(it->second.count(side)) << l.text.toStdString() << " at " << l.x << "," << l.top
                                                    << (side > 0 ? " above" : " below") << " the axis at " << axis
                                                    << ", where no level of that load ends";
            }
            if (m.shown->image.width() >= 400) {
                EXPECT_TRUE(last) << "the last level's label";
            }
        }
    }
}

// Panes from a full window down to a small tile of several tests, wide and narrow, tall and short:
// no axis title stands over a scale label or another title and no label over another; where a
// pane is too small for every label, labels are left out, the settlement scale keeping its zero.
// The scale stays inside the plot, so that no point of a curve lies over an axis title.
TEST(CurvePanes, TitlesAndScaleLabelsStandApartInPanesFromWideToSmall) {
    for (const char* fixture : {kSelfBalanced, kSelfBalancedOneGroup, kTwelveLevels}) {
        OpenTest t(fixture);
        for (int slot : {IDC_CURVE_QS, IDC_CURVE_SLGQ, IDC_CURVE_SLGT, IDC_CURVE_ST, IDC_CURVE_LGQLGS})
            for (QSize size : {QSize(600, 800), QSize(400, 300), QSize(300, 200), QSize(200, 150), QSize(150, 400),
                               QSize(250, 130)}) {
                SCOPED_TRACE(testing::Message() << fixture << ", slot " << slot << ", " << size.width() << " x "
                                                << size.height());
                if (ShowsEquivalent(t, slot))
                    continue;
                auto s = OnScreen(t, slot, size.width(), size.height());
                EXPECT_EQ(Overlaps(s->texts), "");
                if (slot != IDC_CURVE_LGQLGS) {
                    EXPECT_TRUE(s->texts.Has(QStringLiteral("0.00")));
                }
                EXPECT_GT(s->plot.Width(), 0);
                for (const DrawnText& l : s->texts.texts) {
                    if (Numeric(l.text) || l.text.front().isDigit())
                        continue; // scale and level labels
                    const QRect box = l.Box().toRect().adjusted(1, 1, -1, -1) & s->image.rect();
                    int covered = 0;
                    for (int y = box.top(); y <= box.bottom(); ++y)
                        for (int x = box.left(); x <= box.right(); ++x)
                            covered += CurvePixel(s->image.pixel(x, y));
                    EXPECT_EQ(covered, 0) << "a curve over the title " << l.text.toStdString();
                }
                for (const DrawnText& l : s->texts.texts)
                    EXPECT_TRUE(l.top >= 0 && l.top + l.height <= size.height())
                        << l.text.toStdString() << " cut at the pane's top or bottom " << l.top << "+" << l.height;
                for (const DrawnText& l : s->texts.texts)
                    EXPECT_TRUE(l.x >= 0 && l.x + l.width <= size.width()) << l.text.toStdString() << " cut at the edge " << l.x << "+" << l.width;
            }
    }
}

// The load labels over a single-sided chart's load axis and the settlement or minute labels left
// of its y axis meet at the origin: the first level's label (a small first step of many levels)
// keeps clear of the zero's label, on the screen and in the report pictures, so that "50.0" never
// reads on with "0.00" or "0".
TEST(CurvePanes, FirstLoadLabelKeepsClearOfTheZeroAtTheOrigin) {
    for (const char* fixture : {kTwelveLevels, "vz6/vz6_501_20_levels.qel"}) {
        OpenTest t(fixture);
        for (int slot : {IDC_CURVE_QS, IDC_CURVE_QT}) {
            t.Pane(slot)->m_Style.m_GridView = 0;
            struct Medium {
                const char* name;
                std::unique_ptr<Shown> shown;
            } media[] = {{"screen 600 x 800", OnScreen(t, slot, 600, 800)},
                         {"screen 300 x 200", OnScreen(t, slot, 300, 200)},
                         {"report picture 400 x 600", InPicture(t, slot, 400, 600)},
                         {"report picture 230 x 320", InPicture(t, slot, 230, 320)}};
            for (const Medium& m : media) {
                SCOPED_TRACE(testing::Message() << fixture << ", slot " << slot << ", " << m.name);
                const std::vector<DrawnText>& texts = m.shown->texts.texts;
                int pairs = 0;
                for (const DrawnText& a : texts)
                    for (const DrawnText& b : texts) {
                        if (&a == &b || !Numeric(a.text) || !Numeric(b.text) || a.x > b.x)
                            continue;
                        const QRectF boxA = a.Box(), boxB = b.Box();
                        if (std::min(boxA.bottom(), boxB.bottom()) - std::max(boxA.top(), boxB.top()) <= 1)
                            continue; // not on one line
                        ++pairs;
                        EXPECT_GE(b.x - (a.x + a.width), 2) << a.text.toStdString() << " reads on with "
                                                            << b.text.toStdString() << " at " << b.x;
                    }
                EXPECT_GE(pairs, 1) << "the origin's labels share a line";
            }
        }
    }
}

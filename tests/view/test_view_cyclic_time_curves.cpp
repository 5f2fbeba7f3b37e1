// The time pictures of a cyclic horizontal test (Y0-t, H-t, lgH-lgY0), as the view, its word
// report and its print draw them, against figures worked out by hand from the record's rows.
//
// The record: two groups of cycles, each level a loaded reading at minute 0 and minute 5 and an
// unloaded one likewise (control loads 40, 40, 0, 0, 40, 40, 0, 0, 80, 80, 0, 0, 80, 80, 0, 0;
// first-group averages 0.37, 0.41, 0.10, 0.11, 0.93, 1.02, 0.28, 0.31, 1.45, 1.61, ...).
#include "../graph/text_recorder.h"
#include "document/docui.h"
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graph_cyclic.h"
#include "record/testdata.h"
#include "view/qel_vzivview.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct CyclicRecord : ::testing::Test {
    void SetUp() override {
        doc = std::make_unique<CQEL_VZIVDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(QEL_FIXTURES_DIR "/vz6/vz6_501_cyclic_two_groups.qel"));
        ASSERT_TRUE(doc->IsHorizontalCyclicTest());
        v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->OnInitialUpdate();
    }
    CGraph* Pane(int i) {
        CGraph* g = v->m_Graph[i];
        g->SetData(&doc->m_TestData);
        g->m_Style.m_GridView = 0;
        return g;
    }
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> v;
};

const GraphRect kPlot{60, 60, 560, 470};

} // namespace

// Y0-t holds the readings of the loading phase within their levels: the 40 kN level, the release
// to 0 that follows it (taken, as at the start of any test, for a released preload) and the next
// 40 kN level, up to the drop of row 6. Each level draws its minute-5 reading, labelled with that
// row's control load: all three points lie at 5 min.
TEST_F(CyclicRecord, LevelTimePictureMarksEachLevelsLastReadingWithItsOwnLoad) {
    CGraph* g = Pane(3);
    struct Point {
        float t, y;
    };
    const Point expected[] = {{0, 0.37f}, {5, 0.41f}, {0, 0.10f}, {5, 0.11f}, {0, 0.93f}, {5, 1.02f}};
    ASSERT_EQ(g->m_TimeSeries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FLOAT_EQ(g->m_TimeSeries[i].x, expected[i].t) << i;
        EXPECT_NEAR(g->m_TimeSeries[i].y, expected[i].y, 0.006) << i;
    }
    TextRecorder texts{700, 600};
    {
        QPainter dc(&texts);
        g->DrawStCurve(dc, doc.get(), nullptr, false, false, kPlot);
    }
    // The labels top to bottom (the chart runs downward): 0.11 mm is row 3's 0 kN, 0.41 mm row 1's
    // 40 kN, 1.02 mm row 5's 40 kN; all three stand at the same minute.
    std::vector<DrawnText> labels;
    for (const DrawnText& t : texts.texts)
        if (t.text.endsWith(QStringLiteral("(kN)")))
            labels.push_back(t);
    std::sort(labels.begin(), labels.end(), [](const DrawnText& a, const DrawnText& b) { return a.top < b.top; });
    ASSERT_EQ(labels.size(), 3u);
    const char* want[] = {"0.0(kN)", "40.0(kN)", "40.0(kN)"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(labels[i].text.toStdString(), want[i]) << i;
        EXPECT_EQ(labels[i].x, labels[0].x) << i;
    }
}

// H-t: every level at its cumulative minutes, the 80 kN levels at 25 and 35 min; the load axis
// ticks the loading levels up to the first drop after the released start (40, 0, 40), so its
// labels read 0.0 and 40.0 while the scale itself reaches past 80.
// lgH-lgY0: a cyclic test builds no loading branch, so the picture has no curve and no axes.
TEST_F(CyclicRecord, LoadTimeHoldsEveryLevelAndTheLogPictureStaysEmpty) {
    CGraph* qt = Pane(4);
    const Dot_Struct expected[] = {{40, 5}, {0, 10}, {40, 15}, {0, 20}, {80, 25}, {0, 30}, {80, 35}, {0, 40}};
    ASSERT_EQ(qt->m_QtSeries.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FLOAT_EQ(qt->m_QtSeries[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(qt->m_QtSeries[i].y, expected[i].y) << i;
    }
    TextRecorder texts{700, 600};
    {
        QPainter dc(&texts);
        qt->DrawQtCurve(dc, doc.get(), nullptr, false, false, kPlot);
    }
    EXPECT_GE(qt->m_fXMax, 80.0f);
    std::vector<std::string> loadLabels; // the texts above the load axis
    for (const DrawnText& t : texts.texts)
        if (t.top + t.height <= kPlot.top && t.text.contains(QLatin1Char('.')))
            loadLabels.push_back(t.text.toStdString());
    std::sort(loadLabels.begin(), loadLabels.end());
    EXPECT_EQ(loadLabels, (std::vector<std::string>{"0.0", "40.0"}));
    EXPECT_TRUE(texts.Has("H(kN)"));

    CGraph* lg = Pane(5);
    EXPECT_TRUE(lg->m_LevelSeries.empty());
    TextRecorder lgTexts{700, 600};
    {
        QPainter dc(&lgTexts);
        lg->DrawLgQlgsCurve(dc, doc.get(), nullptr, false, false, kPlot);
    }
    EXPECT_TRUE(lgTexts.texts.empty());
}

// H-t-Y0 on an axis kept from -5 mm: the curve starts at the first level's end, with no line to
// it from the axis corner (which stands for -5 mm, no reading).
TEST_F(CyclicRecord, LevelCurveStartsAtItsFirstReadingOnAnAxisBegunBelowZero) {
    CGraph* g = Pane(0);
    g->m_fYMin = -5.0f;
    g->m_fYMax = 20.0f;
    g->m_fYSpan = 25.0f;
    g->m_bUserAxis = true;
    QImage image(700, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter dc(&image);
        g->DrawQsCurve(dc, doc.get(), nullptr, false, false, kPlot);
    }
    ASSERT_FALSE(g->m_QsSeries.empty());
    auto blue = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = image.pixelColor(x + dx, y + dy);
                if (c.blue() > 150 && c.red() < 110 && c.green() < 110)
                    return true;
            }
        return false;
    };
    // the first level's end: its minutes along the time axis, its displacement down from -5 mm
    const std::vector<Ztable_Struct>& z = doc->m_TestData.m_vZtable;
    const CyclicAxis axis = BuildCyclicAxis(z, g->m_QsSeries.size());
    const int band = kPlot.top + 40;
    const QPoint first(kPlot.left + static_cast<int>(axis.Span(z[0].m_nLevelMinutes) * g->m_nAxisLenX / axis.total),
                       band + static_cast<int>((g->m_QsSeries[0].y + 5.0f) * g->m_nAxisLenY / 25.0f));
    EXPECT_TRUE(blue(first.x(), first.y()));
    const QPoint corner(kPlot.left, band);
    const double length = std::hypot(first.x() - corner.x(), first.y() - corner.y());
    for (double s = 2.0; s + 8.0 < length; s += 1.0) {
        const int x = corner.x() + static_cast<int>(std::lround((first.x() - corner.x()) * s / length));
        const int y = corner.y() + static_cast<int>(std::lround((first.y() - corner.y()) * s / length));
        EXPECT_FALSE(blue(x, y)) << "a line from the corner at " << x << "," << y;
    }
}

// A cyclic autosave read once per hold under a scheme with reading intervals: its 40 kN level
// lasts from its first reading to its last (16 min), the 80 kN level 4 min, and the time axis
// runs over those minutes: its groups start at 0 h, 16 min and end at 20 min.
TEST(CyclicReadOnce, TimeAxisRunsOverTheMinutesOfTheReadings) {
    docui::ShellHooks().userLevel = [] { return 2; }; // a user allowed to open autosaves
    struct Restore {
        ~Restore() { docui::ShellHooks() = {}; }
    } restore;
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    ASSERT_TRUE(doc->OnOpenDocument(QEL_FIXTURES_DIR "/vz5a/auto_230_cyclic_read_once.org"));
    ASSERT_TRUE(doc->IsHorizontalCyclicTest());
    auto v = std::make_unique<CQEL_VZIVView>(doc.get());
    v->OnInitialUpdate();
    CGraph* g = v->m_Graph[0];
    g->SetData(&doc->m_TestData);
    g->m_Style.m_GridView = 0;
    TextRecorder texts{700, 600};
    {
        QPainter dc(&texts);
        g->DrawQsCurve(dc, doc.get(), nullptr, false, false, kPlot);
    }
    std::vector<std::string> hours; // the labels over the band
    for (const DrawnText& t : texts.texts)
        if (t.top + t.height <= kPlot.top && t.text.contains(QLatin1Char('.')))
            hours.push_back(t.text.toStdString());
    EXPECT_EQ(hours, (std::vector<std::string>{"0.00", "0.27", "0.33"}));
}

// The time pictures of a cyclic horizontal test (Y0-t, H-t, lgH-lgY0), as the view, its word
// report and its print draw them, against figures worked out by hand from the record's rows.
//
// The record: two groups of cycles, each level a loaded reading at minute 0 and minute 5 and an
// unloaded one likewise (control loads 40, 40, 0, 0, 40, 40, 0, 0, 80, 80, 0, 0, 80, 80, 0, 0;
// first-group averages 0.37, 0.41, 0.10, 0.11, 0.93, 1.02, 0.28, 0.31, 1.45, 1.61, ...).
#include "../graph/text_recorder.h"
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "record/testdata.h"
#include "view/qel_vzivview.h"

#include <QPainter>
#include <algorithm>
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

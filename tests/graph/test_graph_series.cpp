#include "graph_fixture.h"

#include <gtest/gtest.h>

namespace {
void ExpectDots(const std::vector<Dot_Struct>& got, const std::vector<Dot_Struct>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << what << " point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << what << " point " << i;
    }
}
} // namespace

TEST(CurveSeries, RecordRAveragedGivesLevelTimeAndQtSeries) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->SetData(&doc.m_TestData);
    const std::vector<float> times{0, 5, 15, 0, 5, 15, 0, 5, 15, 0, 5, 0, 5, 0, 5};
    ASSERT_EQ(g->m_ReadingTimes.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_FLOAT_EQ(g->m_ReadingTimes[i], times[i]) << i;
    ExpectDots(g->m_QsSeries, {{100, 1.0f}, {200, 2.0f}, {300, 3.5f}, {200, 3.3f}, {100, 2.9f}, {0, 2.0f}},
               "Q-s");
    ExpectDots(g->m_LevelSeries, {{100, 1.0f}, {200, 2.0f}, {300, 3.5f}}, "level");
    ExpectDots(g->m_TimeSeries,
               {{0, 0.5f},
                {5, 0.8f},
                {15, 1.0f},
                {0, 1.5f},
                {5, 1.9f},
                {15, 2.0f},
                {0, 3.0f},
                {5, 3.4f},
                {15, 3.5f}},
               "time");
    ASSERT_EQ(g->m_QtSeries.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(g->m_QtSeries[i].y, 15.0f * (i + 1)) << i;
}

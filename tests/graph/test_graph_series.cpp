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

TEST(CurveSeries, ReadingsBeyondFiveHundredOfALevelHaveNoTime) {
    CQEL_VZIVDoc doc;
    const int n = 503;
    FillRecord(doc, std::vector<float>(n, 100.0f), std::vector<float>(n, 1.0f), std::vector<int>(n, 0));
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_SLGT);
    g->SetData(&doc.m_TestData);
    ASSERT_EQ(g->m_ReadingTimes.size(), static_cast<std::size_t>(n));
    EXPECT_FLOAT_EQ(g->m_ReadingTimes[500], 210.0f + 490 * 30.0f);
    EXPECT_FLOAT_EQ(g->m_ReadingTimes[501], -999999.0f);
    EXPECT_EQ(doc.m_bOver500Rows, 1);
}

TEST(CurveSeries, LoadingBranchAndTimeSeriesPassOverAReleasedPreload) {
    CQEL_VZIVDoc doc;
    FillRecord(doc, {100, 100, 50, 50, 100, 100, 200, 200}, {0.2f, 0.3f, 0.3f, 0.3f, 0.6f, 0.7f, 1.2f, 1.4f},
               {0, 5, 0, 5, 0, 5, 0, 5});
    ASSERT_TRUE(doc.IsPreloadRow(-1));
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_SLGQ);
    g->SetData(&doc.m_TestData);
    ASSERT_EQ(g->m_LevelSeries.size(), 4u);
    EXPECT_FLOAT_EQ(g->m_LevelSeries.back().x, 200.0f);
    EXPECT_EQ(g->m_TimeSeries.size(), 8u);
}

TEST(CurveSeries, EquivalentPointByTheLevelLoad) {
    CQEL_VZIVDoc doc;
    FillRecord(doc, {1000, 1000}, {5, 5}, {0, 5});
    doc.m_InitSetDlg.m_fPegPathway = 300;
    InitSetAdd& add = doc.m_InitSetDlg.m_InitSetAdd;
    add.m_fUpPegLength = 10;
    add.m_fPegDen = 2500;
    add.m_fPegModulus = 30;
    add.m_fRes = 0.8f;
    add.m_fAddWeight = 0;
    FakeView view;
    view.doc = &doc;
    view.equivalentLoad = true;
    auto g = MakeCurve(view, IDC_CURVE_EQUIVALENT);
    g->SetData(&doc.m_TestData);
    ASSERT_EQ(g->m_EquivalentSeries.size(), 1u);
    EXPECT_NEAR(g->m_EquivalentSeries[0].x, 2227.92f, 0.01);
    EXPECT_NEAR(g->m_EquivalentSeries[0].y, 12.615f, 0.001);
    // A divisor of zero (no pile section) leaves the point out rather than drawing infinity.
    doc.m_InitSetDlg.m_fPegPathway = 0;
    g->SetData(&doc.m_TestData);
    EXPECT_TRUE(g->m_EquivalentSeries.empty());
}

TEST(CurveSeries, SingleGaugeGivesTheSameLevelPoints) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    for (int ch : {0, 1}) {
        auto g = MakeCurve(view, IDC_CURVE_QS);
        g->m_nSensor = ch;
        g->SetData(&doc.m_TestData);
        ExpectDots(g->m_QsSeries,
                   {{100, 1.0f}, {200, 2.0f}, {300, 3.5f}, {200, 3.3f}, {100, 2.9f}, {0, 2.0f}},
                   "Q-s of one gauge");
        ExpectDots(g->m_LevelSeries, {{100, 1.0f}, {200, 2.0f}, {300, 3.5f}}, "level of one gauge");
        EXPECT_EQ(g->m_TimeSeries.size(), 9u);
    }
}

// Under the DBJ15-60 standards the first shown reading of a loaded level is read at the first
// interval's minute (5), not at 0; an unloaded level still starts at 0, and the 502nd reading
// of a level has no time whatever the standard.
TEST(CurveSeries, DbjStartMinuteAndReadingsBeyondFiveHundred) {
    struct Case {
        int vz6, standard;
        bool dbj;
        std::vector<float> times;
    } cases[] = {
        {0, 2, true, {5, 15, 30, 5, 15, 30, 5, 15, 30, 5, 15, 5, 15, 0, 5}}, // DBJ15-60-2008
        {1, 9, true, {5, 15, 30, 5, 15, 30, 5, 15, 30, 5, 15, 5, 15, 0, 5}}, // DBJ/T15-60-2019
        {0, 29, false, {0, 5, 15, 0, 5, 15, 0, 5, 15, 0, 5, 0, 5, 0, 5}},    // custom
    };
    for (const Case& c : cases) {
        CQEL_VZIVDoc doc;
        doc.m_nVZ6Mode = c.vz6;
        doc.BuildStandardCatalogue();
        MakeR(doc);
        doc.m_DataSetDlg.m_nStandard = c.standard;
        ASSERT_EQ(doc.IsDBJ1560Standard(), c.dbj) << c.standard;
        FakeView view;
        view.doc = &doc;
        auto g = MakeCurve(view, IDC_CURVE_SLGT);
        g->SetData(&doc.m_TestData);
        ASSERT_EQ(g->m_ReadingTimes.size(), c.times.size()) << c.standard;
        for (std::size_t i = 0; i < c.times.size(); ++i)
            EXPECT_FLOAT_EQ(g->m_ReadingTimes[i], c.times[i]) << c.standard << " row " << i;
    }

    // 503 readings of one level under DBJ: the count starts at 1, so the 501st reading (index
    // 500) is the first without a time.
    CQEL_VZIVDoc doc;
    doc.m_nVZ6Mode = 0;
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.BuildStandardCatalogue();
    const int n = 503;
    FillRecord(doc, std::vector<float>(n, 100.0f), std::vector<float>(n, 1.0f), std::vector<int>(n, 0));
    doc.m_DataSetDlg.m_nStandard = 2;
    ASSERT_TRUE(doc.IsDBJ1560Standard());
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_SLGT);
    g->SetData(&doc.m_TestData);
    ASSERT_EQ(g->m_ReadingTimes.size(), static_cast<std::size_t>(n));
    EXPECT_FLOAT_EQ(g->m_ReadingTimes[0], 5.0f);
    EXPECT_FLOAT_EQ(g->m_ReadingTimes[499], 210.0f + 490 * 30.0f);
    EXPECT_FLOAT_EQ(g->m_ReadingTimes[500], -999999.0f);
    EXPECT_EQ(doc.m_bOver500Rows, 1);
}

// A test this program recorded: its time curve starts with the first level's minute-0 reading
// (the starting row before it is the test's baseline) and draws each reading at the minute it was
// taken, a late one included.
TEST(CurveSeries, RecordedTestIsDrawnFromItsFirstReadingAtTheReadingsMinutes) {
    CQEL_VZIVDoc doc;
    FillRecord(doc, {100, 100, 100, 100}, {0.0f, 0.5f, 0.8f, 1.0f}, {0, 0, 5, 15});
    CTestData& r = doc.m_TestData;
    r.m_vData[0].m_fLoad = 0.0f; // the starting row: no load, every gauge at 0, dated in full
    r.m_vData[0].m_strTime = "2024-03-07 08:00:00";
    const char* times[] = {"08:00:10", "08:05:12", "08:20:10"}; // the last 10 minutes late
    for (int i = 1; i < 4; ++i)
        r.m_vData[i].m_strTime = times[i - 1];
    r.RebuildTables();
    ASSERT_TRUE(r.m_bRecordedTest);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_SLGT);
    g->SetData(&doc.m_TestData);
    ExpectDots(g->m_TimeSeries, {{0, 0.5f}, {5, 0.8f}, {20, 1.0f}}, "time");
}

/*
 * Checks the axis ranges a curve pane works out and the text of its tick labels. Some tests assign
 * point series straight to the pane and call AutoScale; others hand over a whole record through
 * SetData or Refresh and read the limits, data extremes and decade count left in the pane's
 * fields. The coordinate mode comes from the document, so a test that needs a particular one sets
 * m_nScale before scaling. Nearly every case builds its own document, view and pane, so no limits
 * carry over between cases.
 */
#include "graph_fixture.h"
#include "graph/graph_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// The view and the pane keep addresses of members here, so an object must stay where it was
// constructed. Members are destroyed in reverse order: the pane goes first, then the view, then
// the document they point into.
struct Bound {
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> g;
    explicit Bound(int slot) {
        MakeR(doc);
        view.doc = &doc;
        g = MakeCurve(view, slot);
        // The record is attached without SetData, so the tests can assign their own series before
        // calling AutoScale.
        g->m_pRecord = &doc.m_TestData;
    }
};
} // namespace

// Rounding may put the maximum slightly below the data: 12.34 and 12.51 both give 12.5. The
// canonical view widens a small settlement axis to 40, while 42.5 gives 45. On the logarithmic
// load axis 2400 goes up to 10000, four decades; in mode 0 it stays 2400 with 10 divisions.
TEST(CurveScale, RoundingOfTheAxisMaxima) {
    struct Case {
        int slot;
        int mode;
        std::vector<Dot_Struct> series;
        bool canonical;
        float xMax, yMax;
        int decades; // -1: not checked
    } cases[] = {
        {IDC_CURVE_QS, 1, {{300, 1}}, false, 300, 1.0f, -1},
        {IDC_CURVE_QS, 1, {{304.5f, 1}}, false, 310.5f, 1.0f, -1},
        {IDC_CURVE_QS, 1, {{100, 12.34f}}, false, 100, 12.5f, -1},
        {IDC_CURVE_QS, 1, {{100, 12.51f}}, false, 100, 12.5f, -1},
        {IDC_CURVE_SLGQ, 1, {{2400, 1}}, false, 10000, 1.0f, 4},
        {IDC_CURVE_SLGQ, 0, {{2400, 1}}, false, 2400, 1.0f, 10},
        {IDC_CURVE_LGQLGS, 1, {{100, 3.2f}}, false, 100, 4.0f, 2},
        {IDC_CURVE_LGQLGS, 1, {{100, 23.0f}}, false, 100, 100.0f, 2},
        {IDC_CURVE_QS, 1, {{100, 12.5f}}, true, 100, 40.0f, -1},
        {IDC_CURVE_QS, 1, {{100, 42.5f}}, true, 100, 45.0f, -1},
        {IDC_CURVE_LGQLGS, 1, {{100, 3.2f}}, true, 100, 4.0f, 2},
        {IDC_CURVE_SLGQ, 1, {{0.5f, 1}}, false, 10, 1.0f, 1}, // at most 1 gives 10
    };
    for (const Case& c : cases) {
        Bound b(c.slot);
        b.doc.m_nScale = c.mode;
        b.g->m_bCanonicalView = c.canonical;
        // Both series get the same points, so one table serves slots that scale from either.
        b.g->m_QsSeries = c.series;
        b.g->m_LevelSeries = c.series;
        EXPECT_TRUE(b.g->AutoScale());
        EXPECT_FLOAT_EQ(b.g->m_fXMax, c.xMax) << c.slot << " " << c.series[0].x;
        EXPECT_FLOAT_EQ(b.g->m_fYMax, c.yMax) << c.slot << " " << c.series[0].y;
        if (c.decades >= 0) {
            EXPECT_EQ(b.g->m_nDecades, c.decades) << c.slot;
        }
    }
}

// A user axis holds only the settlement maximum: 20 stays although the data reach 7, while the
// load axis is still rounded from 304.5 to 310.5. AutoScale returns false here, unlike in the
// other cases.
TEST(CurveScale, UserAxisKeepsTheYMaximum) {
    Bound b(IDC_CURVE_QS);
    b.g->m_QsSeries = {{304.5f, 7.0f}};
    b.g->m_bUserAxis = true;
    b.g->m_fYMax = 20.0f;
    b.g->m_fXMax = 304.5f;
    EXPECT_FALSE(b.g->AutoScale());
    EXPECT_FLOAT_EQ(b.g->m_fYMax, 20.0f);
    EXPECT_FLOAT_EQ(b.g->m_fXMax, 310.5f);
    EXPECT_FLOAT_EQ(b.g->m_fYSpan, 20.0f);
}

TEST(CurveScale, MinuteAxisEndsAtTheLongestLevel) {
    // Default scheme, coordinate mode 1: the nominal minute of the longest level's last reading.
    const std::pair<int, float> cases[] = {{10, 210}, {11, 210}, {5, 60}, {14, 300}};
    for (auto [n, end] : cases) {
        CQEL_VZIVDoc doc;
        // Equal loads and zero minutes throughout: the expected end, such as 210 for 10 readings,
        // cannot come from the stored minutes.
        std::vector<float> loads(n, 100.0f), disps(n, 1.0f);
        std::vector<int> minutes(n, 0);
        FillRecord(doc, loads, disps, minutes);
        doc.m_nScale = 0;
        FakeView view;
        view.doc = &doc;
        auto g = MakeCurve(view, IDC_CURVE_SLGT);
        g->SetData(&doc.m_TestData);
        EXPECT_FLOAT_EQ(g->m_fXMax, end) << n;
        EXPECT_EQ(g->m_nDecades, 10);
    }
}

// On the logarithmic axes the decade count is the power of ten of the maximum, 3 for 1000 and 2
// for 100; -1 skips that check. The test does not assign m_nScale, so the expectations rest on the
// value the document has after MakeR.
TEST(CurveScale, RecordRInCoordinateMode2) {
    struct Case {
        int slot;
        float xMax, yMax;
        int decades;
    } cases[] = {
        {IDC_CURVE_QS, 300, 3.5f, -1}, {IDC_CURVE_SLGQ, 1000, 3.5f, 3}, {IDC_CURVE_SLGT, 100, 3.5f, 2},
        {IDC_CURVE_ST, 45, 3.5f, -1},  {IDC_CURVE_QT, 300, 90, -1},     {IDC_CURVE_LGQLGS, 1000, 4, 3},
    };
    for (const Case& c : cases) {
        CQEL_VZIVDoc doc;
        MakeR(doc);
        FakeView view;
        view.doc = &doc;
        auto g = MakeCurve(view, c.slot);
        g->SetData(&doc.m_TestData);
        EXPECT_FLOAT_EQ(g->m_fXMax, c.xMax) << c.slot;
        EXPECT_FLOAT_EQ(g->m_fYMax, c.yMax) << c.slot;
        if (c.decades >= 0) {
            EXPECT_EQ(g->m_nDecades, c.decades) << c.slot;
        }
        if (c.slot == IDC_CURVE_QS) {
            EXPECT_FLOAT_EQ(g->m_fDispLabelMin, 1.0f);
        }
    }
}

TEST(CurveScale, MinuteAxisOfCoordinateMode3) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    // m_nScale counts from 0, so 2 is coordinate mode 3. The axis then begins at minute 5 instead
    // of a power of ten, and lg 5 is 0.69897.
    doc.m_nScale = 2;
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_SLGT);
    g->SetData(&doc.m_TestData);
    EXPECT_FLOAT_EQ(g->m_fXMin, 5.0f);
    EXPECT_FLOAT_EQ(g->m_fXMax, 45.0f);
    EXPECT_NEAR(g->m_fLgXMin, 0.69897f, 1e-5);
}

TEST(CurveScale, RefreshRescalesOnlyForAPointBeyondTheAxes) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->SetData(&doc.m_TestData); // 300 x 3.5
    // Cleared by hand, so the checks below see only what Refresh sets.
    g->m_bRescale = false;
    g->Refresh();
    EXPECT_FALSE(g->m_bRescale);
    // Both gauges move together, so their mean is 3.6 too, just beyond the 3.5 axis.
    doc.m_TestData.m_vData[8].m_fDisp[0] = doc.m_TestData.m_vData[8].m_fDisp[1] = 3.6f;
    doc.m_TestData.RebuildTables();
    g->Refresh();
    EXPECT_TRUE(g->m_bRescale);
    EXPECT_FLOAT_EQ(g->m_fYMax, 4.0f);
}

// The time and settlement axes take each point wherever it stands in the series (the points are
// taken four at a time, the last ones one by one) and pass over the points without a value.
TEST(CurveScale, TimeAndSettlementAxesTakeEveryPointWhereverItStands) {
    const float inf = std::numeric_limits<float>::infinity();
    // The sizes cover series shorter than four, whole groups of four (4, 8) and remainders of one
    // to three points.
    for (std::size_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 13u})
        for (std::size_t at = 0; at < n; ++at) {
            Bound b(IDC_CURVE_ST);
            b.g->m_nSensor = 0; // a raw gauge: its missing readings are no settlement
            std::vector<Dot_Struct> s(n, Dot_Struct{10.0f, 2.0f});
            s[at] = {-50.0f, 7.5f}; // the longest minute (first of its size) and the largest settlement
            // The places wrap around, so the later point can stand before the extreme: with n = 5
            // and at = 4, next is 0. Four distinct places need n > 3.
            const std::size_t next = (at + 1) % n, after = (at + 2) % n, last = (at + 3) % n;
            if (n > 3) {
                s[next] = {50.0f, 0.25f};      // as long, later: not taken; the least settlement
                s[after] = {kNoReadingMinute, -3.0f}; // no minute: no part in the axis below 0
                s[last] = {20.0f, -1.0f};      // a reading that rose: the axis begins below 0
            }
            // points without a settlement, and one whose minute is not a number, before the extremes
            std::vector<Dot_Struct> noisy = s;
            // These points have minute 5, too short to affect the time extreme.
            for (float bad : {NO_READING, std::nanf(""), inf, -inf})
                noisy.insert(noisy.begin() + static_cast<long>(at), Dot_Struct{5.0f, bad});
            // Inserted last, so it stands before the other bad points, and at = 0 makes it the
            // first of the series. Comparisons with a NaN are false, so no later minute replaces
            // it as the maximum.
            noisy.insert(noisy.begin() + static_cast<long>(at), Dot_Struct{std::nanf(""), 7.5f});
            for (const auto* series : {&s, &noisy}) {
                b.g->m_TimeSeries = *series;
                // The pane is reused for the noisy series, and the first pass may have left the
                // minimum below 0.
                b.g->m_fYMin = 0.0f;
                ASSERT_TRUE(b.g->AutoScale());
                SCOPED_TRACE(testing::Message() << n << " points, extremes at " << at << (series == &s ? "" : ", noisy"));
                if (series == &noisy && at == 0)
                    EXPECT_TRUE(std::isnan(b.g->m_fXDataMax)); // a first minute that is not a number stays
                else if (n > 3 && next < at)
                    EXPECT_FLOAT_EQ(b.g->m_fXDataMax, 50.0f); // the later one of the same size stands first
                else
                    EXPECT_FLOAT_EQ(b.g->m_fXDataMax, -50.0f);
                EXPECT_FLOAT_EQ(b.g->m_fYDataMax, 7.5f);
                // The risen reading of -1 does not count as the least settlement: 0.25 does. Two
                // or three points leave the filler 2.0, and a single point is its own minimum.
                EXPECT_FLOAT_EQ(b.g->m_fYDataMin, n > 3 ? 0.25f : n > 1 ? 2.0f : 7.5f);
                EXPECT_EQ(b.g->m_fYMin < 0.0f, n > 3);
                if (n > 3) {
                    // The axis makes room for -1, but the -3 of the point without a minute must
                    // not pull it that far.
                    EXPECT_GT(b.g->m_fYMin, -3.0f);
                }
            }
        }
}

// Float noise must not reach the text: 3.5999999 gives 3.6 and 1e-12 gives 0. Negative zero loses
// its sign, and a third stops at three decimals.
TEST(AxisTickLabel, WritesTheDecimalsTheValueNeeds) {
    struct Case {
        double value, step;
        const char* text;
    } cases[] = {
        {0, 1.2, "0"},          {3.5999999, 1.2, "3.6"}, {6.0000001, 1.2, "6"},   {2.4, 1.2, "2.4"},
        {0.25, 0.25, "0.25"},   {120, 30, "120"},        {-0.0, 1, "0"},          {-1.2, 1.2, "-1.2"},
        {1.0 / 3, 1.0 / 3, "0.333"}, {1e-12, 0.5, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphmath::TickLabel(c.value, c.step), c.text) << c.value << " step " << c.step;
}

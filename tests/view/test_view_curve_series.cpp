// A reading typed into the detail table reaches the view's curves at their next paint, whether
// the document rebuilds its tables (analysis document) or not, and so does its undo: the curves
// keep their series between paints only while the record is unchanged.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "scripted.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<CQEL_VZIVDoc> GaugeDoc(bool bAnalysis) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = bAnalysis ? 1 : 0;
    CTestData& r = doc->m_TestData;
    for (int ch = 0; ch < 16; ++ch) {
        doc->m_SensorSetDlg.m_bChannel[ch] = ch < 2;
        r.m_bChannelUsed[ch] = ch < 2;
        r.m_cChannelCode[ch] = ch < 2 ? '2' : '0';
        r.m_cChannelFlag[ch] = ch < 2 ? 'T' : 'F';
    }
    const float loads[] = {200, 200, 200, 300, 300, 300};
    for (int i = 0; i < 6; ++i) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = loads[i];
        row.m_strTime = "2024-05-01 14:0" + std::to_string(i) + ":00";
        row.m_fDisp[0] = row.m_fDisp[1] = 1.0f + static_cast<float>(i);
        r.m_vData.push_back(row);
    }
    r.RebuildTables();
    return doc;
}

} // namespace

TEST(ViewCurveSeries, TypedReadingAndItsUndoShowOnTheGaugeCurveAtTheNextPaint) {
    for (bool bAnalysis : {false, true}) {
        SCOPED_TRACE(bAnalysis ? "analysis document" : "document without rebuild");
        auto doc = GaugeDoc(bAnalysis);
        view::GetEditHooks().saveUndo = [](CQEL_VZIVDoc& d, int kind) { return d.SaveUndo(kind); };
        auto v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->OnInitialUpdate();
        CGraph* g = v->m_Graph[3]; // s-t
        ASSERT_NE(g, nullptr);
        g->m_nSensor = 0;
        g->SetData(&doc->m_TestData);
        ASSERT_GE(g->m_TimeSeries.size(), 5u);
        EXPECT_FLOAT_EQ(g->m_TimeSeries[4].y, 5.0f);

        const int gauge = v->BaseColumns();
        v->m_pGridDetail->SetItemText(2 + 4, gauge, QStringLiteral("7.25"));
        v->OnGridEndEdit(2 + 4, gauge);
        ASSERT_FLOAT_EQ(doc->m_TestData.m_vData[4].m_fDisp[0], 7.25f);
        g->OnPaint();
        EXPECT_FLOAT_EQ(g->m_TimeSeries[4].y, 7.25f);

        doc->OnEditUndo();
        ASSERT_FLOAT_EQ(doc->m_TestData.m_vData[4].m_fDisp[0], 5.0f);
        g->OnPaint();
        EXPECT_FLOAT_EQ(g->m_TimeSeries[4].y, 5.0f);
        view::GetEditHooks().saveUndo = nullptr;
    }
}

// Reading the typed table back into the record (as before a save or a refill) renews the record,
// so a curve that kept its series from an earlier paint shows the typed reading.
TEST(ViewCurveSeries, TableReadBackShowsOnACurveThatKeptItsSeries) {
    for (bool bAnalysis : {false, true}) {
        SCOPED_TRACE(bAnalysis ? "analysis document" : "document without rebuild");
        auto doc = GaugeDoc(bAnalysis);
        auto v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->OnInitialUpdate();
        CGraph* g = v->m_Graph[3]; // s-t
        ASSERT_NE(g, nullptr);
        g->m_nSensor = 0;
        g->SetData(&doc->m_TestData);
        g->OnPaint(); // the series are kept from here on
        ASSERT_GE(g->m_TimeSeries.size(), 5u);
        EXPECT_FLOAT_EQ(g->m_TimeSeries[4].y, 5.0f);

        v->m_pGridDetail->SetItemText(2 + 4, v->BaseColumns(), QStringLiteral("7.25"));
        v->RefillTablesReadBack();
        ASSERT_FLOAT_EQ(doc->m_TestData.m_vData[4].m_fDisp[0], 7.25f);
        g->OnPaint();
        EXPECT_FLOAT_EQ(g->m_TimeSeries[4].y, 7.25f);
    }
}

// "Change load" on the Q-s pane: the s-lgQ and Q-t panes of the same view show the new load at
// their next paint, without any other rebuild.
TEST(ViewCurveSeries, ChangedLoadOnOnePaneShowsOnTheOtherPanes) {
    auto doc = GaugeDoc(true);
    view::GetEditHooks().saveUndo = [](CQEL_VZIVDoc& d, int kind) { return d.SaveUndo(kind); };
    auto v = std::make_unique<CQEL_VZIVView>(doc.get());
    v->OnInitialUpdate();
    CGraph* qs = v->m_Graph[0];
    CGraph* slgq = v->m_Graph[1];
    CGraph* qt = v->m_Graph[4];
    ASSERT_TRUE(qs && slgq && qt);
    for (CGraph* g : {qs, slgq, qt}) {
        g->SetData(&doc->m_TestData);
        g->OnPaint(); // each pane keeps its series from here on
    }
    ASSERT_EQ(slgq->m_LevelSeries.size(), 2u);
    ASSERT_FLOAT_EQ(slgq->m_LevelSeries[1].x, 300.0f);
    qs->m_nPickedIndex = 1; // the 300 kN level
    {
        ScriptedUi ui;
        ui.Dialog([](CDialog& d) {
            d.SetDlgItemText(1003, "350");
            d.GetDlgItem(IDOK)->Click();
        });
        qs->OnChangeLoad();
    }
    slgq->OnPaint();
    qt->OnPaint();
    EXPECT_FLOAT_EQ(slgq->m_LevelSeries[1].x, 350.0f);
    bool bShown = false;
    for (const Dot_Struct& d : qt->m_QtSeries)
        bShown = bShown || d.y == 350.0f || d.x == 350.0f;
    EXPECT_TRUE(bShown) << "the Q-t pane still draws the old load";
    view::GetEditHooks().saveUndo = nullptr;
}

// An opened test binds all seven panes. Panes on hidden tabs take the series a sibling built from
// the same inputs instead of reading every row again, and draw when their tab comes up; a pane
// set to another gauge builds its own.
TEST(ViewCurveSeries, PanesOnHiddenTabsHoldTheRecordsSeriesAndDrawWhenShown) {
    auto doc = GaugeDoc(true);
    for (Data_Struct& row : doc->m_TestData.m_vData)
        row.m_fDisp[1] = 3.0f * row.m_fDisp[0];
    doc->m_TestData.RebuildTables();
    auto v = std::make_unique<CQEL_VZIVView>(doc.get());
    v->resize(1200, 800);
    v->OnInitialUpdate();
    v->show();
    const auto same = [](const std::vector<Dot_Struct>& a, const std::vector<Dot_Struct>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](const Dot_Struct& p, const Dot_Struct& q) { return p.x == q.x && p.y == q.y; });
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        CGraph* g = v->m_Graph[i];
        ASSERT_NE(g, nullptr);
        const std::vector<Dot_Struct> qs = g->m_QsSeries, st = g->m_TimeSeries, qt = g->m_QtSeries;
        ASSERT_EQ(st.size(), 6u);
        g->BuildSeries(g->m_pRecord);
        EXPECT_TRUE(same(qs, g->m_QsSeries) && same(st, g->m_TimeSeries) && same(qt, g->m_QtSeries));
        EXPECT_FLOAT_EQ(st[4].y, 10.0f); // the average of 5 and 15
    }

    CGraph* st = v->m_Graph[3];
    st->m_nSensor = 1;
    st->SetData(&doc->m_TestData);
    EXPECT_FLOAT_EQ(st->m_TimeSeries[4].y, 15.0f);
    v->m_Graph[4]->SetData(&doc->m_TestData);
    EXPECT_FLOAT_EQ(v->m_Graph[4]->m_TimeSeries[4].y, 10.0f);

    v->SelectCurveTab(3);
    ASSERT_TRUE(st->isVisible());
    const QImage shown = st->grab().toImage();
    QImage blank(shown.size(), shown.format());
    blank.fill(shown.pixel(2, 2));
    EXPECT_NE(shown, blank);
    EXPECT_FALSE(st->GetScreenImage().isNull());
}

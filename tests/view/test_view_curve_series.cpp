// A reading typed into the detail table reaches the view's curves at their next paint, whether
// the document rebuilds its tables (analysis document) or not, and so does its undo: the curves
// keep their series between paints only while the record is unchanged.
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "scripted.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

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

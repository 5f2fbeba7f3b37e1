// Table rows and curve points selecting each other, the long press that shows full times, and
// edits that go through the document's own undo history.
#include "document/qel_vzivdoc.h"
#include "grid/cellrange.h"
#include "grid/gridctrl.h"
#include "scripted.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// Builds a record whose first nGauges channels are in use, with readings two minutes apart, so up
// to 30 fit in the hour. Reading i shows 0.1 * (i + 1) on each gauge, for example 0.4 for reading
// 3, and 100 kN is stored with a pressure of 1.
std::unique_ptr<CQEL_VZIVDoc> LoadsDoc(const std::vector<float>& loads, int nGauges = 1) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = 1;
    doc->m_DataSetDlg.m_CheckTime = 1;
    doc->m_DataSetDlg.m_CheckP = 1;
    CTestData& r = doc->m_TestData;
    for (int ch = 0; ch < 16; ++ch) {
        const bool on = ch < nGauges;
        doc->m_SensorSetDlg.m_bChannel[ch] = on;
        r.m_bChannelUsed[ch] = on;
        r.m_cChannelCode[ch] = on ? '2' : '0';
        r.m_cChannelFlag[ch] = on ? 'T' : 'F';
    }
    for (size_t i = 0; i < loads.size(); ++i) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = loads[i];
        char t[32];
        std::snprintf(t, sizeof t, "2024-05-01 10:%02d:00", int(i) * 2);
        row.m_strTime = t;
        row.m_fOilPressure = loads[i] / 100.0f;
        for (int ch = 0; ch < nGauges; ++ch)
            row.m_fDisp[ch] = 0.1f * float(i + 1);
        r.m_vData.push_back(row);
    }
    // Derived tables are rebuilt once the readings are complete, since the view opened later shows
    // them.
    r.RebuildTables();
    return doc;
}

struct SelectFixture : ::testing::Test {
    void Open(std::unique_ptr<CQEL_VZIVDoc> d) {
        doc = std::move(d);
        v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->OnInitialUpdate();
    }
    void TearDown() override {
        // The hooks outlive the fixture, so a test's undo hook is removed here. The view is then
        // released before the document it was built on.
        view::GetEditHooks().saveUndo = nullptr;
        v.reset();
        doc.reset();
    }
    // Tests select one line at a time, so the last row of the range is that line, counted with the
    // two head rows.
    int SelectedLine(CGridCtrl* g) const { return g->GetSelectedCellRange().GetMaxRow(); }
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> v;
};

// Readings 0 to 2 are at 100, 3 to 5 at 200 and 6 to 8 at 300; readings 9 and 10 unload through
// 200 and 100.
const std::vector<float> kRising = {100, 100, 100, 200, 200, 200, 300, 300, 300, 200, 100};

} // namespace

TEST_F(SelectFixture, DetailLinePicksItsPointOnTheTimeCurveWhileLoading) {
    Open(LoadsDoc(kRising));
    struct Case {
        int row;
        bool picked;
    } cases[] = {{2, true}, {4, true}, {0, false}, {3, false}, {9, false}, {10, false}, {40, false}};
    // Rows count from the first reading, without the head rows. Rows 0 and 3 open a level, 9 and
    // 10 are unloading and 40 is past the end, so none of them picks a point. The picked index is
    // the reading's place in the whole record, not in its level.
    for (const Case& c : cases) {
        v->OnGridSelRow(0, c.row);
        EXPECT_EQ(v->m_Graph[2]->m_bPointPicked, c.picked) << c.row;
        if (c.picked) {
            EXPECT_EQ(v->m_Graph[2]->m_nPickedIndex, c.row);
        }
    }
    EXPECT_EQ(v->m_tabCurves->currentIndex(), 2);
}

TEST_F(SelectFixture, SummaryLinePicksItsLevelOnTheLoadCurves) {
    Open(LoadsDoc(kRising));
    // Table 1 is the summary, and its row 1 is the second level, 200 kN.
    v->OnGridSelRow(1, 1);
    EXPECT_TRUE(v->m_Graph[0]->m_bPointPicked);
    EXPECT_EQ(v->m_Graph[0]->m_nPickedIndex, 1);
    // The second curve may hold fewer points than there are levels, so a pick is expected only if
    // its series reaches index 1.
    EXPECT_EQ(v->m_Graph[1]->m_bPointPicked, 1 < int(v->m_Graph[1]->m_QsSeries.size()));
    EXPECT_EQ(v->m_tabCurves->currentIndex(), 0);
    // During a started test the newest level shows no point.
    doc->m_bTestStarted = 1;
    v->OnGridSelRow(1, int(doc->m_TestData.m_vZtable.size()) - 1);
    EXPECT_FALSE(v->m_Graph[0]->m_bPointPicked);
    EXPECT_FALSE(v->m_Graph[1]->m_bPointPicked);
}

TEST_F(SelectFixture, PickedCurvePointSelectsItsTableRow) {
    Open(LoadsDoc(kRising));
    v->OnCurveSelPoint(0, 5);
    EXPECT_TRUE(v->m_bTableShown[0]);
    // Point 5 is reading 5, shown two lines lower because of the head rows.
    EXPECT_EQ(SelectedLine(v->m_pGridDetail), 5 + 2);
    // A pick on a curve reaches the view through the curve's signal.
    emit v->m_Graph[0]->Signals()->curveSelPoint(0, 3);
    EXPECT_TRUE(v->m_bTableShown[0]);
    EXPECT_EQ(SelectedLine(v->m_pGridDetail), 3 + 2);
    v->OnCurveSelPoint(1, 2);
    EXPECT_TRUE(v->m_bTableShown[1]);
    EXPECT_EQ(SelectedLine(v->m_pGridSummary), 2 + 2);
    // Not an analysis document: nothing moves.
    doc->m_bAnalysisDoc = 0;
    // The summary was shown last, so if it is still shown, this call for the detail table was
    // ignored.
    v->OnCurveSelPoint(0, 1);
    EXPECT_TRUE(v->m_bTableShown[1]);
}

TEST_F(SelectFixture, HeldButtonShowsFullTimesAfterTenTicks) {
    Open(LoadsDoc(kRising));
    EXPECT_EQ(v->m_pGridDetail->GetItemText(2, 1), QStringLiteral("10:00:00"));
    v->OnLButtonDown();
    // Nine ticks must leave the short times in place; the tenth switches the column to date and
    // time.
    for (int i = 0; i < 9; ++i)
        v->OnTimer(111);
    EXPECT_EQ(v->m_bFullTimes, 0);
    v->OnTimer(111);
    EXPECT_EQ(v->m_bFullTimes, 1);
    EXPECT_EQ(v->m_pGridDetail->GetItemText(2, 1), QStringLiteral("2024-05-01 10:00:00"));
    v->OnLButtonUp();
    EXPECT_EQ(v->m_bButtonHeld, 0);
}

// ---- the document's undo history ----

TEST_F(SelectFixture, EveryEditIsUndoneByOneUndo) {
    // Routes the view's snapshots to the document's own history, so OnEditUndo can restore them.
    // Without a hook that saves, the undo steps below would have nothing to bring back.
    view::GetEditHooks().saveUndo = [](CQEL_VZIVDoc& d, int kind) { return d.SaveUndo(kind); };
    Open(LoadsDoc({0, 100, 100, 100, 200, 200, 200, 300, 300, 200, 200, 0}));
    // Reads the document anew at each call, so the same lambda serves before the edit, after it
    // and after the undo.
    auto loads = [&] {
        std::vector<float> out;
        for (const Data_Struct& r : doc->m_TestData.m_vData)
            out.push_back(r.m_fControlLoad);
        return out;
    };
    const std::vector<float> before = loads();
    // Delete the middle 200 level, then undo.
    v->m_pGridDetail->SetSelectedRange(2 + 5, 0, 2 + 5, 3);
    v->OnEditDeleteLevel();
    EXPECT_EQ(loads().size(), 9u);
    doc->OnEditUndo();
    EXPECT_EQ(loads(), before);
    // A load edit of half a kN moves the pressure by less than 0.01 MPa and still stays.
    doc->m_DataSetDlg.m_ConversionDlg.m_fA = 0.01f;
    doc->m_DataSetDlg.m_ConversionDlg.m_fB = 0.0f;
    // The cells are filled again with the new coefficients before one of them is edited.
    v->RefillTables(true);
    const float load = doc->m_TestData.m_vData[7].m_fLoad;
    // Reading 7 is the first at 300 kN, and column 4 holds the load when both the time and
    // pressure columns are shown. SetItemText only changes the cell; OnGridEndEdit carries the
    // value into the record.
    v->m_pGridDetail->SetItemText(2 + 7, 4, QStringLiteral("300.5"));
    v->OnGridEndEdit(2 + 7, 4);
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[7].m_fLoad, 300.5f);
    doc->OnEditUndo();
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[7].m_fLoad, load);
    // Regularised times come back too.
    const std::string time = doc->m_TestData.m_vData[2].m_strTime;
    v->OnEditRegularizeTimes();
    EXPECT_NE(doc->m_TestData.m_vData[2].m_strTime, time);
    doc->OnEditUndo();
    EXPECT_EQ(doc->m_TestData.m_vData[2].m_strTime, time);
}

TEST_F(SelectFixture, GaugeEditStaysInADocumentWithLoadCells) {
    view::GetEditHooks().saveUndo = [](CQEL_VZIVDoc& d, int kind) { return d.SaveUndo(kind); };
    auto d = LoadsDoc(kRising);
    // Load-cell columns are switched on before Open, because the view lays out its tables when it
    // is opened.
    d->m_bNoExtraPressure = 0;
    d->m_bExtraPressureShown[0] = 1;
    for (Data_Struct& r : d->m_TestData.m_vData)
        r.m_fPressure.Set(0, r.m_fControlLoad);
    Open(std::move(d));
    // The load-cell columns stand before the gauges, so the first gauge column is asked of the
    // view rather than fixed at 5.
    const int gauge = v->BaseColumns();
    v->m_pGridDetail->SetItemText(2 + 3, gauge, QStringLiteral("1.50"));
    v->OnGridEndEdit(2 + 3, gauge);
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[3].m_fDisp[0], 1.5f);
    doc->OnEditUndo();
    // Reading 3 was built with 0.1 * 4 = 0.4.
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[3].m_fDisp[0], 0.4f);
}

// Rows read before the test ("Y" rows) head the detail table: a line and its curve point are
// matched below them, both ways.
TEST_F(SelectFixture, LinesBelowThePreRowsMatchTheirCurvePoints) {
    auto d = LoadsDoc(kRising);
    for (int i = 0; i < 3; ++i) {
        Data_Struct pre = d->m_TestData.m_vData[0];
        pre.m_fControlLoad = pre.m_fLoad = 50.0f;
        d->m_TestData.m_vRawData.push_back(pre);
    }
    Open(std::move(d));
    ASSERT_TRUE(v->m_pGridDetail->GetItemText(2, 0).endsWith('Y'));
    ASSERT_FALSE(v->m_pGridDetail->GetItemText(5, 0).endsWith('Y'));
    // Grid line 2 + 3 + k shows reading k; the grid reports the line less its two head rows.
    struct Case {
        int line;
        bool picked;
        int point;
    } cases[] = {{2 + 3 + 2, true, 2}, {2 + 3 + 4, true, 4}, {2 + 3 + 3, false, 0}, {2 + 1, false, 0}};
    for (const Case& c : cases) {
        // The flag is set to the opposite of what is expected, so a call that does nothing fails
        // the check.
        v->m_Graph[2]->m_bPointPicked = !c.picked;
        v->OnGridSelRow(0, c.line - 2);
        EXPECT_EQ(v->m_Graph[2]->m_bPointPicked, c.picked) << c.line;
        if (c.picked) {
            EXPECT_EQ(v->m_Graph[2]->m_nPickedIndex, c.point) << c.line;
        }
    }
    v->OnCurveSelPoint(0, 4);
    EXPECT_EQ(SelectedLine(v->m_pGridDetail), 2 + 3 + 4);
}

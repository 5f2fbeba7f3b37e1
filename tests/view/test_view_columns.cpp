// Whole-column edits of a recorded test and the read-back of edited cells.
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/ui/menu.h"
#include "record/mathoperation.h"
#include "scripted.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewcolumns.h"
#include "view/xiezai.h"

#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// One reading as the tests state it: `load` fills both the control load and the load, and `gauge`
// is the first gauge's value, from which the others are derived. `time` is a bare pointer, so its
// text must live until ColumnsDoc has built the rows.
struct RowDef {
    float load;
    const char* time;
    float gauge;
};

// A compression test in table mode 3 (columns: control load, time, interval, oil, load, gauges).
std::unique_ptr<CQEL_VZIVDoc> ColumnsDoc(const std::vector<RowDef>& defs, int nGauges = 1) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = 1;
    doc->m_DataSetDlg.m_CheckTime = 1;
    doc->m_DataSetDlg.m_CheckP = 1;
    // The load-to-pressure line is 0.01 * load + 0, so a load of 200 gives 2.00. The rows below
    // store 7.00 instead, which lets a test tell a recomputed pressure from one left alone.
    doc->m_DataSetDlg.m_ConversionDlg.m_bEquation = 1;
    doc->m_DataSetDlg.m_ConversionDlg.m_fA = 0.01f;
    doc->m_DataSetDlg.m_ConversionDlg.m_fB = 0.0f;
    CTestData& r = doc->m_TestData;
    // The channel state is held by the settings, the document and the recorded data. It is set
    // alike in all three so that they agree on which gauges exist.
    for (int ch = 0; ch < 16; ++ch) {
        const bool on = ch < nGauges;
        doc->m_SensorSetDlg.m_bChannel[ch] = on;
        doc->m_bChannelOn[ch] = on;
        r.m_bChannelUsed[ch] = on;
        r.m_cChannelCode[ch] = on ? '2' : '0';
        r.m_cChannelFlag[ch] = on ? 'T' : 'F';
    }
    // Minutes from one reading to the next within a level. Added up they give the offsets 5, 15,
    // 30, 45, 60, 90 and 120 that the schedule tests expect.
    const int loadIv[20] = {5, 10, 15, 15, 15, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
    for (int i = 0; i < 20; ++i)
        r.m_nLoadTime[i] = r.m_nMaxLevelTime[i] = r.m_nUnloadTime[i] = loadIv[i];
    for (const RowDef& d : defs) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = d.load;
        row.m_strTime = d.time;
        row.m_fOilPressure = 7.0f;
        // Gauges get distinct values by scaling: a row with gauge 1.4 gives 1.4 on the first
        // channel and 2.8 on the second.
        for (int ch = 0; ch < nGauges; ++ch)
            row.m_fDisp[ch] = d.gauge * (ch + 1);
        r.m_vData.push_back(row);
    }
    // The level tables are derived from the rows, so this comes after the last push. A test that
    // later changes the test method or the gauge directions has to call it again before opening
    // the view.
    r.RebuildTables();
    return doc;
}

struct ColumnsFixture : ::testing::Test {
    // Takes over the document and builds the view on it. The undo hook is replaced by one that
    // only records the kind it is called with and returns 0, so `snapshots` counts the edits that
    // asked for an undo step. The view gets a raw pointer to the document, so a test that opens
    // several documents runs TearDown and SetUp between them.
    void Open(std::unique_ptr<CQEL_VZIVDoc> d) {
        snapshots.clear();
        view::GetEditHooks().saveUndo = [this](CQEL_VZIVDoc&, int kind) {
            return snapshots.push_back(kind), 0;
        };
        doc = std::move(d);
        v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->OnInitialUpdate();
    }
    // Made before the test's own document, so it holds the settings as they were before the test
    // changed any.
    void SetUp() override { pristine = std::make_unique<CQEL_VZIVDoc>(); }
    // A document keeps its settings in the program's settings when it goes: the next test's
    // documents start from the same ones.
    void TearDown() override {
        // The hook captures this fixture, so it must not outlive the test.
        view::GetEditHooks().saveUndo = nullptr;
        // The view goes first because it was built on a raw pointer to the document.
        v.reset();
        if (doc) {
            // The starting values are copied into the document while it still exists, because it
            // is its destruction that stores them. After doc.reset() the copy would come too late.
            CInitSetDlg& i = doc->m_InitSetDlg;
            const CInitSetDlg& p = pristine->m_InitSetDlg;
            i.m_nKp = p.m_nKp;
            i.m_fBoardArea = p.m_fBoardArea;
            i.m_nExpType = p.m_nExpType;
            i.m_nTestMethod = p.m_nTestMethod;
            i.m_strComboExpType = p.m_strComboExpType;
            CDataSetDlg& d = doc->m_DataSetDlg;
            const CDataSetDlg& q = pristine->m_DataSetDlg;
            d.m_nUnloadGread = q.m_nUnloadGread;
            d.m_nPerUnloadTime = q.m_nPerUnloadTime;
            d.m_nLastTime = q.m_nLastTime;
            for (int k = 0; k < 9; ++k)
                d.m_nUnloadTime[k] = q.m_nUnloadTime[k];
            d.m_CheckTime = q.m_CheckTime;
            d.m_CheckP = q.m_CheckP;
            d.m_ConversionDlg.m_bEquation = q.m_ConversionDlg.m_bEquation;
            d.m_ConversionDlg.m_fA = q.m_ConversionDlg.m_fA;
            d.m_ConversionDlg.m_fB = q.m_ConversionDlg.m_fB;
        }
        doc.reset();
        pristine.reset();
    }
    void Focus(int line, int col) {
        v->m_pGridDetail->SetFocusCell(line, col);
        v->m_pGridDetail->SetSelectedRange(line, 0, line, v->m_pGridDetail->GetColumnCount() - 1);
    }
    // Runs a plus or multiply with the number typed into the dialog.
    void Column(bool add, const char* number) {
        // The answer has to be queued before the command runs, since the command opens its dialog
        // and waits for it. The number goes into field 1003 and OK closes the dialog.
        ScriptedUi ui;
        ui.Dialog([number](CDialog& dlg) {
            dlg.SetDlgItemText(1003, QString::fromUtf8(number));
            dlg.GetDlgItem(IDOK)->Click();
        });
        add ? v->OnEditPlusAfter() : v->OnEditMultiplyAfter();
    }
    // Reads the times from the document rather than from the grid, whose cells normally show the
    // clock without the date.
    std::vector<std::string> Times() const {
        std::vector<std::string> out;
        for (const Data_Struct& r : doc->m_TestData.m_vData)
            out.push_back(r.m_strTime);
        return out;
    }
    // Undo kinds in the order they were requested: the column edits here use 0, inverting the
    // displacements uses 8. Empty means that no edit got as far as saving an undo step.
    std::vector<int> snapshots;
    std::unique_ptr<CQEL_VZIVDoc> pristine;
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> v;
};

// Two levels, three readings at 100 and two at 200, all within the last hour before midnight so
// that a moderate shift changes the date.
const std::vector<RowDef> kLateLevel = {{100, "2024-05-01 23:00:00", 0.5f},
                                        {100, "2024-05-01 23:05:00", 0.6f},
                                        {100, "2024-05-01 23:15:00", 0.7f},
                                        {200, "2024-05-01 23:20:00", 1.2f},
                                        {200, "2024-05-01 23:25:00", 1.4f}};

} // namespace

// The focus is on reading 2 (23:15), so the two readings above it must keep their times. Adding 90
// minutes carries the rest into the next day, and the later -5 shows that a negative number moves
// them back.
TEST_F(ColumnsFixture, PlusOnTheTimeColumnCrossesMidnightAndBack) {
    Open(ColumnsDoc(kLateLevel));
    Focus(2 + 2, 1);
    Column(true, "90");
    EXPECT_EQ(Times(),
              (std::vector<std::string>{"2024-05-01 23:00:00", "2024-05-01 23:05:00", "2024-05-02 00:45:00",
                                        "2024-05-02 00:50:00", "2024-05-02 00:55:00"}));
    // The cell shows only the clock, so the change of date has to be checked in the document as
    // above.
    EXPECT_EQ(v->m_pGridDetail->GetItemText(2 + 2, 1), QStringLiteral("00:45:00"));
    Column(true, "-5");
    EXPECT_EQ(Times()[2], "2024-05-02 00:40:00");
    EXPECT_EQ(Times()[4], "2024-05-02 00:50:00");
    // Each of the two edits asks for its own undo step.
    EXPECT_EQ(snapshots, (std::vector<int>{0, 0}));
}

// The readings lie one minute apart and are spread onto the loading intervals 5, 10, 15 and 15.
// The first reading is the anchor and stays at 09:00, so the others land on 09:05, 09:15, 09:30
// and 09:45.
TEST_F(ColumnsFixture, RegularisedTimesFollowTheLoadingIntervals) {
    Open(ColumnsDoc({{100, "2024-05-01 09:00:00", 0},
                     {100, "2024-05-01 09:01:00", 0},
                     {100, "2024-05-01 09:02:00", 0},
                     {100, "2024-05-01 09:03:00", 0},
                     {100, "2024-05-01 09:04:00", 0}}));
    v->OnEditRegularizeTimes();
    EXPECT_EQ(Times(),
              (std::vector<std::string>{"2024-05-01 09:00:00", "2024-05-01 09:05:00", "2024-05-01 09:15:00",
                                        "2024-05-01 09:30:00", "2024-05-01 09:45:00"}));
    EXPECT_EQ(snapshots.size(), 1u); // the rewrite can be undone
}

TEST_F(ColumnsFixture, MultiplyDoublesAGaugeFromTheFocusRowAndRecomputesThePressures) {
    Open(ColumnsDoc(kLateLevel));
    // Column 5 is the first gauge, after control load, time, interval, oil and load. From reading
    // 1 down the values double, 0.6 to 1.2 and 1.4 to 2.8, while reading 0 keeps its 0.5.
    Focus(2 + 1, 5);
    Column(false, "2");
    const auto& rows = doc->m_TestData.m_vData;
    EXPECT_FLOAT_EQ(rows[0].m_fDisp[0], 0.5f);
    EXPECT_FLOAT_EQ(rows[1].m_fDisp[0], 1.2f);
    EXPECT_FLOAT_EQ(rows[4].m_fDisp[0], 2.8f);
    // The pressures are recomputed for every reading, the one above the focus row included: 100
    // gives 1.00 and 200 gives 2.00.
    for (const Data_Struct& r : rows)
        EXPECT_NEAR(r.m_fOilPressure, r.m_fLoad * 0.01f, 1e-5f); // from the line, not the stored 7.00
    EXPECT_EQ(v->m_pGridDetail->GetItemText(2 + 4, 5), QStringLiteral("2.80"));
}

TEST_F(ColumnsFixture, PlusWritesNothingBelowTheDataRowsAndLeavesFullTimes) {
    Open(ColumnsDoc(kLateLevel));
    ASSERT_EQ(v->m_pGridDetail->GetRowCount(), 23);
    // Full times shown after a long press: the read-back must not glue the date twice.
    v->m_bFullTimes = 1;
    // The tables are refilled after the flag is set, so that the cells hold date and clock
    // together when the plus command works on them.
    v->RefillTables(true);
    const auto before = Times();
    // The focus is on the first reading, so the whole gauge column moves by 1 and the last reading
    // goes from 1.4 to 2.4. The times must come through unchanged although their cells now show
    // the full text.
    Focus(2, 5);
    Column(true, "1");
    EXPECT_EQ(Times(), before);
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[4].m_fDisp[0], 2.4f);
    // A padding line has no reading behind it, so the plus must leave its cell empty instead of
    // writing a 1.00 there. The row count afterwards shows that no reading was created either.
    for (int line = 2 + 5; line < 23; ++line)
        EXPECT_EQ(v->m_pGridDetail->GetItemText(line, 5), QString()) << line;
    EXPECT_EQ(int(doc->m_TestData.m_vData.size()), 5);
}

TEST_F(ColumnsFixture, RefusedColumnsAndNoFocusShowTheirMessages) {
    Open(ColumnsDoc(kLateLevel));
    ScriptedUi ui;
    // One answer for each of the three expected messages, queued ahead because each message waits
    // for its box to be closed.
    ui.Box(IDOK);
    ui.Box(IDOK);
    ui.Box(IDOK);
    // Without a focused cell there is no starting point, so the command asks for one before it
    // looks at any column.
    v->m_pGridDetail->SetFocusCell(-1, -1);
    v->OnEditMultiplyAfter();
    Focus(3, 2); // the interval column
    v->OnEditPlusAfter();
    Focus(3, 1); // time: plus only
    v->OnEditMultiplyAfter();
    EXPECT_EQ(ui.Texts(),
              (QStringList{QStringLiteral("请选择乘入点!"), QStringLiteral("该列不可执行\"以后全加\"操作!"),
                           QStringLiteral("该列不可执行\"以后全乘\"操作!")}));
    // A refused command must stop before it saves an undo step, or the user would get an undo
    // entry that changes nothing.
    EXPECT_TRUE(snapshots.empty());
}

TEST_F(ColumnsFixture, PlusOnALoadCellChangesTheCellAndTheLoadIsTheirSum) {
    auto d = ColumnsDoc(kLateLevel);
    // Showing the first two pressure cells puts two more columns behind the load, so the base
    // columns grow from 5 to 7. This is set before Open, which builds the columns.
    d->m_bNoExtraPressure = 0;
    d->m_bExtraPressureShown[0] = 1;
    d->m_bExtraPressureShown[1] = 1;
    // Each reading's load is split evenly over the two cells, so their sum equals the recorded
    // load before the edit: 200 is 100 + 100.
    for (Data_Struct& r : d->m_TestData.m_vData) {
        r.m_fPressure.Set(0, r.m_fControlLoad / 2);
        r.m_fPressure.Set(1, r.m_fControlLoad / 2);
    }
    Open(std::move(d));
    const int cell1 = 5; // the load column is 4, then the two cells
    ASSERT_EQ(v->BaseColumns(), 7);
    Focus(2 + 3, cell1);
    // Adding 10 to the first cell of reading 3 gives 110, and the load becomes the sum 110 + 100 =
    // 210. Reading 2 lies above the focus and keeps its 100.
    Column(true, "10");
    const Data_Struct& r = doc->m_TestData.m_vData[3];
    EXPECT_FLOAT_EQ(r.m_fPressure[0], 110.0f);
    EXPECT_FLOAT_EQ(r.m_fLoad, 210.0f);
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[2].m_fLoad, 100.0f);
}

TEST_F(ColumnsFixture, ReadBackTakesOnlyChangedCellsInTableUnits) {
    auto d = ColumnsDoc(kLateLevel);
    // With these two settings the table shows the load divided by the board area, so a recorded
    // 100 appears as 100 / 0.5 = 200.
    d->m_InitSetDlg.m_nKp = 1;
    d->m_InitSetDlg.m_fBoardArea = 0.5f;
    d->m_TestData.m_vData[1].m_fDisp[0] = 0.6049f; // shown as 0.60
    Open(std::move(d));
    EXPECT_EQ(v->m_pGridDetail->GetItemText(2, 0), QStringLiteral("200"));
    // The typed 300 is in table units and must be stored as 300 * 0.5 = 150. The cells nobody
    // touched must not be read back: reading 0 would otherwise pick up rounded or converted text.
    v->m_pGridDetail->SetItemText(2 + 3, 4, QStringLiteral("300"));
    // With false the refill first takes edited cells back into the document, and then writes the
    // table anew.
    v->RefillTables(false);
    const auto& rows = doc->m_TestData.m_vData;
    EXPECT_FLOAT_EQ(rows[0].m_fControlLoad, 100.0f);
    EXPECT_FLOAT_EQ(rows[3].m_fLoad, 150.0f);
    // Had the shown 0.60 been read back, the digits behind it would be lost. Comparing the cell
    // with its own text is not enough to see this, so the stored value is checked.
    EXPECT_FLOAT_EQ(rows[1].m_fDisp[0], 0.6049f); // unchanged cell, not rounded
    EXPECT_EQ(rows[1].m_strTime, "2024-05-01 23:05:00");
}

TEST_F(ColumnsFixture, InvertTwiceRestoresRowsDetailAndSummaryOfBothGroups) {
    auto d = ColumnsDoc(kLateLevel, 2);
    // A maintained-load horizontal test: upper and lower gauges are two groups.
    d->m_InitSetDlg.m_strComboExpType = "水平静载";
    d->m_InitSetDlg.m_nTestMethod = 1;
    d->m_InitSetDlg.m_nExpType = 10;
    d->m_TestData.m_strInfo[12] = "水平静载 JGJ106";
    // The directions are set both in the settings and in the recorded data, with different values
    // for the two gauges, which is what makes them two groups.
    d->m_SensorSetDlg.m_nDirection[0] = 1;
    d->m_SensorSetDlg.m_nDirection[1] = 0;
    d->m_TestData.m_nDirection[0] = 1;
    d->m_TestData.m_nDirection[1] = 0;
    d->m_TestData.m_bChannel[0] = d->m_TestData.m_bChannel[1] = 1;
    // ColumnsDoc built the tables before the gauges had their directions, so they are built again
    // to get one for the second group.
    d->m_TestData.RebuildTables();
    ASSERT_TRUE(d->m_TestData.HasBothGroups());
    Open(std::move(d));
    // Flattens a grid to its cell texts, heads and padding included, so that one comparison covers
    // the whole table.
    auto texts = [&](CGridCtrl* g) {
        QStringList out;
        for (int r = 0; r < g->GetRowCount(); ++r)
            for (int c = 0; c < g->GetColumnCount(); ++c)
                out << g->GetItemText(r, c);
        return out;
    };
    const QStringList detail = texts(v->m_pGridDetail), summary = texts(v->m_pGridSummary);
    // A copy, not a reference: the rows themselves are about to be inverted.
    const auto before = doc->m_TestData.m_vData;
    v->OnEditInvertDisplacement();
    // The second gauge of the last reading was 1.4 * 2 = 2.8, so one inversion gives -2.8.
    EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[4].m_fDisp[1], -2.8f);
    EXPECT_NE(texts(v->m_pGridSummary), summary);
    ASSERT_FALSE(doc->m_TestData.m_vZtableB.empty());
    EXPECT_LT(doc->m_TestData.m_vZtableB.back().m_fTotalDisp, 0.0f); // second group negated too
    v->OnEditInvertDisplacement();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[i].m_fDisp[1], before[i].m_fDisp[1]);
    EXPECT_EQ(texts(v->m_pGridDetail), detail);
    EXPECT_EQ(texts(v->m_pGridSummary), summary);
    EXPECT_EQ(snapshots, (std::vector<int>{8, 8}));
}

TEST_F(ColumnsFixture, AddUnloadAppendsTheLevelsAndKeepsTheReboundShare) {
    auto d = ColumnsDoc({{200, "2024-05-01 08:00:00", 0.0f},
                         {200, "2024-05-01 08:30:00", 4.0f},
                         {1000, "2024-05-01 09:00:00", 10.0f},
                         {1000, "2024-05-01 09:30:00", 20.0f}});
    // Five unloading steps from 1000 make steps of 200. Each level lasts 60 minutes and the last
    // one 180, with a reading every 15 minutes.
    d->m_DataSetDlg.m_nUnloadGread = 5;
    d->m_DataSetDlg.m_nPerUnloadTime = 60;
    d->m_DataSetDlg.m_nLastTime = 180;
    for (int i = 0; i < 9; ++i)
        d->m_DataSetDlg.m_nUnloadTime[i] = 15;
    Open(std::move(d));
    // The largest settlement comes from the summary table and is the base for the rebound share
    // below.
    const float smax = doc->m_TestData.m_vZtable.back().m_fTotalDisp;
    ASSERT_NEAR(smax, 20.0f, 0.01f);
    {
        ScriptedUi ui;
        ui.Dialog([](CDialog& dlg) {
            // The largest rebound to generate, 5 of the 20 settled.
            dlg.SetDlgItemText(1003, QStringLiteral("5"));
            dlg.GetDlgItem(IDOK)->Click();
        });
        v->OnEditAddUnloadData();
    }
    std::vector<float> levels;
    const auto& rows = doc->m_TestData.m_vData;
    // Starts behind the four recorded readings and notes a load only when it differs from the one
    // before, which reduces the readings to their sequence of levels.
    for (size_t i = 4; i < rows.size(); ++i)
        if (levels.empty() || levels.back() != rows[i].m_fControlLoad)
            levels.push_back(rows[i].m_fControlLoad);
    EXPECT_EQ(levels, (std::vector<float>{800, 600, 400, 200, 0}));
    // The gauge ends at its last loaded value times the share of settlement that remains: 20 * (20
    // - 5) / 20 = 15.
    EXPECT_NEAR(rows.back().m_fDisp[0], 20.0f * (smax - 5.0f) / smax, 0.01f);
    // A level of 60 minutes has 60 / 15 + 1 = 5 readings, the last has 180 / 15 + 1 = 13, so the
    // total is 4 + 20 + 13 = 37.
    EXPECT_EQ(rows.size(), 4u + 4 * 5 + 13); // five readings a level, thirteen in the last
    EXPECT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(v->m_bUnloadAdded, 0);
    ScriptedUi ui;
    ui.Box(IDOK);
    // A second run meets the unloading levels just added and must report them instead of silently
    // appending another set.
    v->OnEditAddUnloadData();
    ASSERT_EQ(ui.Texts().size(), 1);
    EXPECT_TRUE(ui.Texts()[0].startsWith(QStringLiteral("检测到已存在卸载数据")));
}

// ---- the right-click Edit popup ----

TEST_F(ColumnsFixture, PopupOffersOnlyGenerateDuringARunningTestAndRunsTheChosenCommand) {
    Open(ColumnsDoc(kLateLevel));
    std::vector<std::pair<unsigned, bool>> seen;
    unsigned answer = 0;
    // Stands in for showing the menu: it notes each command with its enabled state and returns
    // `answer` as the user's choice, where 0 means nothing was chosen. The list is cleared on each
    // call, so it describes the latest menu only.
    view::GetPopupHooks().track = [&](platform::CMenu& menu, QPoint) {
        seen.clear();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            const unsigned id = menu.GetMenuItemID(i);
            // Entries with these ids are no commands and have no state of their own to record.
            if (id != 0 && id != platform::kMenuNone)
                seen.push_back(
                    {id, !(menu.GetMenuState(id, platform::mf::ByCommand) & platform::mf::Grayed)});
        }
        return answer;
    };
    doc->m_bLiveTest = 1;
    doc->m_bTestStarted = 1;
    v->OnGridPopupMenu(QPoint(10, 10));
    std::vector<unsigned> enabled;
    for (auto [id, on] : seen)
        if (on)
            enabled.push_back(id);
    EXPECT_EQ(enabled, std::vector<unsigned>{32977});
    // Recorded test: the four insert commands are there and the chosen one runs.
    doc->m_bLiveTest = 0;
    doc->m_bTestStarted = 0;
    Focus(2 + 4, 0);
    // This choice removes the focused last reading, so the five readings become four. That proves
    // the returned id is carried out and not just offered.
    answer = 32819;
    v->OnGridPopupMenu(QPoint(10, 10));
    for (unsigned id : {32828u, 32988u, 32945u, 32989u, 32819u, 32943u})
        EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(id, true)), seen.end()) << id;
    EXPECT_EQ(doc->m_TestData.m_vData.size(), 4u);
    // The summary tab shown: no menu at all.
    seen.clear();
    v->SelectTableTab(1);
    v->OnGridPopupMenu(QPoint(10, 10));
    EXPECT_TRUE(seen.empty());
    // The hook refers to locals of this test, so it is taken out before they go out of scope.
    view::GetPopupHooks().track = nullptr;
}

TEST_F(ColumnsFixture, PopupGreysInvertForSelfBalancedTests) {
    Open(ColumnsDoc(kLateLevel));
    EXPECT_TRUE(v->IsPopupCommandEnabled(32822));
    EXPECT_FALSE(v->IsPopupCommandEnabled(32981)); // nothing to undo
    EXPECT_FALSE(v->IsPopupCommandEnabled(32977));
    EXPECT_TRUE(v->IsPopupCommandEnabled(32979)); // ends in loading
    // The state is worked out from the document at each call, so changing the test type is enough
    // and the view need not be rebuilt.
    doc->m_InitSetDlg.m_nExpType = 3;
    EXPECT_FALSE(v->IsPopupCommandEnabled(32822));
}

// ---- inserting rows and levels ----

namespace {
// Signed distance from `a` to `b`, positive when `b` is later. The date is part of the text, so
// midnight needs no special care. Qt gives 0 when either text does not parse.
int SecondsBetween(const std::string& a, const std::string& b) {
    const QDateTime x =
        QDateTime::fromString(QString::fromStdString(a), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDateTime y =
        QDateTime::fromString(QString::fromStdString(b), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return int(x.secsTo(y));
}
} // namespace

// The clock form wraps at midnight and takes times with both colons or with none; a mixed form
// gives ERROR. The date form takes minutes and seconds, carries into the neighbouring day or
// month, also backwards, and returns text it cannot parse unchanged.
TEST(ViewRowTimes, ClockAndDateTimeArithmetic) {
    EXPECT_EQ(CQEL_VZIVView::AddMinutesToTimeOfDay(QStringLiteral("23:50:10"), 15),
              QStringLiteral("00:05:10"));
    EXPECT_EQ(CQEL_VZIVView::AddMinutesToTimeOfDay(QStringLiteral("235010"), 15), QStringLiteral("00:05:10"));
    EXPECT_EQ(CQEL_VZIVView::AddMinutesToTimeOfDay(QStringLiteral("23:5010"), 15), QStringLiteral("ERROR"));
    EXPECT_EQ(CQEL_VZIVView::AddTime(QStringLiteral("2024-05-01 23:58:00"), 3, 0),
              QStringLiteral("2024-05-02 00:01:00"));
    EXPECT_EQ(CQEL_VZIVView::AddTime(QStringLiteral("2024-05-01 00:00:30"), 0, -45),
              QStringLiteral("2024-04-30 23:59:45"));
    EXPECT_EQ(CQEL_VZIVView::AddTime(QStringLiteral("kein Datum"), 3, 0), QStringLiteral("kein Datum"));
}

TEST_F(ColumnsFixture, InsertLevelBeforeGivesEightRowsOnTheScheduleAndRetimesTheNextLevel) {
    // The gap between levels is drawn at random, so the generator is seeded to make the run
    // repeatable. The checks still accept the whole range of 180 to 359 seconds.
    CTestData::SeedScheduleRandom(7);
    auto d = ColumnsDoc({{200, "2024-05-01 09:00:00", 1.0f},
                         {200, "2024-05-01 09:05:00", 1.1f},
                         {200, "2024-05-01 09:15:00", 1.2f},
                         {200, "2024-05-01 09:30:00", 1.3f},
                         {300, "2024-05-01 09:34:00", 2.0f},
                         {300, "2024-05-01 09:39:00", 2.1f},
                         {300, "2024-05-01 09:49:00", 2.2f}});
    // Pressures of load / 100 replace the stored 7.00, so the new level's expected 2.50 fits
    // between its neighbours' 2.00 and 3.00.
    for (Data_Struct& r : d->m_TestData.m_vData)
        r.m_fOilPressure = r.m_fControlLoad / 100.0f;
    Open(std::move(d));
    const int summary = v->m_pGridSummary->GetRowCount();
    // Reading 5 is the second of its level. The new level must still go before the whole level, at
    // index 4, and not split it.
    Focus(2 + 5, 0); // a line of the 300 level
    v->OnEditInsertLevelBefore();
    const auto& rows = doc->m_TestData.m_vData;
    ASSERT_EQ(rows.size(), 15u);
    // Eight new readings at indexes 4 to 11, with the load halfway between the neighbours: (200 +
    // 300) / 2 = 250.
    for (int i = 4; i < 12; ++i) {
        EXPECT_FLOAT_EQ(rows[i].m_fControlLoad, 250.0f) << i;
        EXPECT_FLOAT_EQ(rows[i].m_fOilPressure, 2.5f) << i;
    }
    EXPECT_EQ(v->m_pGridDetail->GetItemText(2 + 4, 3), QStringLiteral("2.50"));
    const int gap = SecondsBetween("2024-05-01 09:30:00", rows[4].m_strTime);
    EXPECT_GE(gap, 180);
    EXPECT_LE(gap, 359);
    // Offsets from the first reading of the new level, the running sums of the loading intervals.
    // With the first reading itself they account for the eight rows.
    const int minutes[] = {5, 15, 30, 45, 60, 90, 120};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(SecondsBetween(rows[4].m_strTime, rows[5 + k].m_strTime), minutes[k] * 60) << k;
    // The new level lasts two hours, far beyond the old start of the 300 level at 09:34. That
    // level is therefore moved behind it with a fresh gap, while its readings stay five minutes
    // apart.
    const int next = SecondsBetween(rows[11].m_strTime, rows[12].m_strTime);
    EXPECT_GE(next, 180);
    EXPECT_LE(next, 359);
    EXPECT_EQ(SecondsBetween(rows[12].m_strTime, rows[13].m_strTime), 5 * 60);
    EXPECT_EQ(v->m_pGridSummary->GetRowCount(), summary + 1);
    EXPECT_EQ(snapshots.size(), 1u);
}

// A reading inserted before or after the selected one copies it and takes the time halfway
// between its neighbours (a level across midnight included), asking nothing; every recorded
// reading keeps its time.
TEST_F(ColumnsFixture, InsertedRowTakesATimeBetweenItsNeighboursAndNoOtherTimeChanges) {
    const std::vector<RowDef> level = {
        {100, "2024-05-01 08:00:00", 0.1f}, {100, "2024-05-01 08:05:00", 0.2f},
        {100, "2024-05-01 08:15:00", 0.3f}, {100, "2024-05-01 08:30:00", 0.4f},
        {200, "2024-05-01 23:55:00", 0.5f}, {200, "2024-05-02 00:10:00", 0.6f}};
    struct Case {
        int line;   // reading selected
        bool after; // 在此行之后插入一行, else before
        int at;     // where the new reading goes
        const char* time;
    };
    // Before reading 2 the midpoint of 08:05 and 08:15 is 08:10; after it, that of 08:15 and 08:30
    // is 08:22:30. After reading 4 the midpoint crosses midnight. Before the first and after the
    // last reading there is just one neighbour, so the copied time stays.
    for (const Case c : {Case{2, false, 2, "2024-05-01 08:10:00"}, Case{2, true, 3, "2024-05-01 08:22:30"},
                         Case{4, true, 5, "2024-05-02 00:02:30"}, Case{0, false, 0, "2024-05-01 08:00:00"},
                         Case{5, true, 6, "2024-05-02 00:10:00"}}) {
        // Names the failing case as line * 10 plus 1 for an insertion after, so 21 means after
        // reading 2.
        SCOPED_TRACE(c.line * 10 + c.after);
        Open(ColumnsDoc(level));
        std::vector<std::string> expected = Times();
        expected.insert(expected.begin() + c.at, c.time);
        Focus(2 + c.line, 0);
        {
            ScriptedUi ui;
            if (c.after)
                v->OnEditInsertRowAfter();
            else
                v->OnEditInsertRowBefore();
            EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
        }
        EXPECT_EQ(Times(), expected);
        EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[c.at].m_fDisp[0], level[c.line].gauge); // a copy
        EXPECT_EQ(doc->m_TestData.m_vData[c.at].m_fPressure[0], NO_READING);
        EXPECT_EQ(snapshots.size(), 1u);
        // Each case starts from a fresh fixture, with the old view destroyed before its document.
        TearDown();
        SetUp();
    }
}

TEST_F(ColumnsFixture, InsertRefusalsShowTheirMessages) {
    Open(ColumnsDoc(
        {{0, "2024-05-01 08:00:00", 0}, {100, "2024-05-01 08:05:00", 0.1f}, {0, "2024-05-01 08:15:00", 0}}));
    ScriptedUi ui;
    for (int i = 0; i < 4; ++i)
        ui.Box(IDOK);
    // Loads 0, 100, 0 make the first reading the zero level of loading and the last that of
    // unloading. Nothing may be inserted outside these two ends.
    Focus(2, 0); // the zero level at the start of loading
    v->OnEditInsertLevelBefore();
    Focus(2 + 2, 0); // the zero level at the end of unloading
    v->OnEditInsertLevelAfter();
    Focus(15, 0); // a padding line
    v->OnEditInsertRowBefore();
    Focus(1, 0); // a head line
    v->OnEditInsertLevelAfter();
    EXPECT_EQ(ui.Texts(), (QStringList{QStringLiteral("加载的零级之前不能插入级!"),
                                       QStringLiteral("卸载的零级之后不能插入级!"),
                                       QStringLiteral("请选择插入点!"), QStringLiteral("请选择插入点!")}));
    EXPECT_EQ(doc->m_TestData.m_vData.size(), 3u);
    EXPECT_TRUE(snapshots.empty());
}

// ---- cyclic horizontal tests ----

namespace {
// A cyclic horizontal test: each level is five cycles of two loaded and two unloaded readings.
std::unique_ptr<CQEL_VZIVDoc> CyclicDoc(const std::vector<float>& levels, bool unloaded = true) {
    std::vector<RowDef> defs;
    // The rows take bare pointers to these texts, so the texts must outlive the local list of
    // rows. Clearing them on each call keeps two documents from mixing their times.
    static std::vector<std::string> times;
    times.clear();
    int minute = 0;
    for (size_t l = 0; l < levels.size(); ++l)
        for (int k = 0; k < 20; ++k) {
            char t[32];
            std::snprintf(t, sizeof t, "2024-05-01 %02d:%02d:00", 8 + minute / 60, minute % 60);
            times.push_back(t);
            ++minute;
        }
    // A second pass, because a growing vector may move its strings. The pointers are taken only
    // once the last time has been added.
    size_t n = 0;
    for (float level : levels)
        for (int k = 0; k < 20; ++k) {
            // Two loaded readings, then two unloaded, repeated over 20 readings gives five cycles.
            // With `unloaded` false the load never drops, so the level has no cycles to find.
            const bool loaded = !unloaded || k % 4 < 2;
            defs.push_back({loaded ? level : 0.0f, times[n++].c_str(), loaded ? level / 100.0f : 0.05f});
        }
    auto d = ColumnsDoc(defs);
    d->m_InitSetDlg.m_nExpType = 10;
    d->m_InitSetDlg.m_nTestMethod = 0;
    d->m_DataSetDlg.m_iSingleCycle = 5;
    // The tables were first built before the document was made cyclic, so they are built again
    // with these settings.
    d->m_TestData.RebuildTables();
    return d;
}
} // namespace

TEST_F(ColumnsFixture, CyclicLevelInsertedBeforeHasFiveCyclesTwoKilonewtonsLower) {
    Open(CyclicDoc({50, 100}));
    ASSERT_TRUE(doc->IsHorizontalCyclicTest());
    int line = -1;
    // The line is found by its text, because in a cyclic table the grid lines do not follow the
    // readings one to one.
    for (int r = 2; r < v->m_pGridDetail->GetRowCount() && line < 0; ++r)
        if (v->m_pGridDetail->GetItemText(r, 0) == QStringLiteral("100"))
            line = r;
    ASSERT_GT(line, 0);
    Focus(line, 0);
    v->OnEditInsertLevelBefore();
    const auto& rows = doc->m_TestData.m_vData;
    ASSERT_EQ(rows.size(), 60u);
    // The new level takes indexes 20 to 39, between the two recorded ones. Its loaded readings are
    // at 100 - 2 = 98 and not at the midpoint 75 that a maintained-load test would use.
    for (int k = 0; k < 20; ++k) {
        const bool loaded = k % 4 < 2;
        EXPECT_FLOAT_EQ(rows[20 + k].m_fControlLoad, loaded ? 98.0f : 0.0f) << k;
    }
    EXPECT_FLOAT_EQ(rows[40].m_fControlLoad, 100.0f);
    EXPECT_EQ(snapshots.size(), 1u);
}

TEST_F(ColumnsFixture, CyclicLevelInsertWithoutUnloadedSummaryRowsIsRefused) {
    Open(CyclicDoc({50, 100}, false));
    int line = -1;
    for (int r = 2; r < v->m_pGridDetail->GetRowCount() && line < 0; ++r)
        if (v->m_pGridDetail->GetItemText(r, 0) == QStringLiteral("100"))
            line = r;
    ASSERT_GT(line, 0);
    Focus(line, 0);
    ScriptedUi ui;
    ui.Box(IDOK);
    v->OnEditInsertLevelBefore();
    EXPECT_EQ(ui.Texts(), QStringList{QStringLiteral("插入位置错误，请重新选择插入位置!")});
    EXPECT_EQ(doc->m_TestData.m_vData.size(), 40u);
    EXPECT_TRUE(snapshots.empty());
}

TEST(ViewNumberText, FastTextsEqualTheCLibraryFormat) {
    // Values close to a rounding edge, where a quick method could differ from the C library:
    // 2.675, for one, is stored slightly below itself and prints as 2.67. Large magnitudes and
    // both zeros are included.
    std::vector<double> values = {0.0,    -0.0,     0.005,   0.015,      0.125,      -0.125, 1.005,
                                  2.675,  -0.0049,  -0.005,  99.995,     1e7,        -1e7,   1e300,
                                  12.345, 0.000052, -2.5e-7, 123456.785, 9999999.995};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> gauge(-1000.0f, 1000.0f);
    // The tables add this same amount to a reading before formatting it, so the random values are
    // tested in that form.
    for (int i = 0; i < 200000; ++i)
        values.push_back(double(gauge(random)) + 0.000052);
    // The C format but for the sign of a value that rounds to zero.
    auto cFormat = [](double v) {
        const QString text = QString::asprintf("%.2f", v);
        return text == QStringLiteral("-0.00") ? QStringLiteral("0.00") : text;
    };
    for (double v : values)
        ASSERT_EQ(view::FormatTwoDecimals(v), cFormat(v)) << v;
    for (float v : {0.0f, 100.0f, 99.9999f, -0.4f, 1234.55f, 200000.0f})
        for (int d : {0, 1, 3})
            EXPECT_EQ(view::FormatFloatText(v, d), QString::fromStdString(FormatFloat(v, d)))
                << v << " " << d;
}

// Readings, displacements and loads of the tables that round to zero show no sign; a value that
// rounds away from zero keeps it.
TEST(ViewNumberText, ValueRoundingToZeroShowsNoSign) {
    struct TwoDecimals {
        double value; // as the tables give it: the reading + 0.000052
        const char* text;
    } twoDecimals[] = {
        {-0.001 + 0.000052, "0.00"}, {-0.0049 + 0.000052, "0.00"}, {-0.0, "0.00"},
        {-2.5e-7, "0.00"},           {0.001 + 0.000052, "0.00"},   {-0.006 + 0.000052, "-0.01"},
        {-1.234 + 0.000052, "-1.23"}, {-0.005, "-0.01"},
    };
    // The sign depends on the rounded result and not on the value: -0.0049 + 0.000052 rounds to
    // 0.00 and loses it, -0.006 + 0.000052 rounds to -0.01 and keeps it.
    for (const auto& c : twoDecimals)
        EXPECT_EQ(view::FormatTwoDecimals(c.value).toStdString(), c.text) << c.value;
    struct Load {
        float value;
        int decimals;
        const char* text;
    } loads[] = {
        {-0.3f, 0, "0"}, {-0.04f, 1, "0.0"}, {-0.0004f, 3, "0.000"}, {-0.6f, 0, "-1"}, {-0.06f, 1, "-0.1"},
        {0.2f, 0, "0"},
    };
    // Both formatters are held to the same texts, so a load reads alike whichever of them writes
    // it.
    for (const auto& c : loads) {
        EXPECT_EQ(view::FormatFloatText(c.value, c.decimals).toStdString(), c.text) << c.value << " " << c.decimals;
        EXPECT_EQ(FormatFloat(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    }
}

TEST(ViewUnloadSettings, SuggestsHalfTheSettlementAndRefusesALargerRebound) {
    CXieZai dlg;
    // Half the settlement is 10, so the largest settlement, and with it the limit for the rebound,
    // is 20.
    dlg.m_fHalfSettlement = 10.0f;
    dlg.m_nUnloadGread = 5;
    dlg.m_bGreadEditable = 0;
    for (int i = 0; i < 9; ++i)
        dlg.m_nUnloadTime[i] = 15;
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1003).toFloat(), 10.0f); // half the largest settlement
        EXPECT_FALSE(d.GetDlgItem(1235)->IsWindowEnabled());
        // Only digits and a point reach a field, and no more than six digits after the point.
        auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(1233)->widget());
        ASSERT_NE(edit, nullptr);
        edit->setText(QString());
        // The letter and the minus are dropped, which leaves 12.3456789; its seventh digit after
        // the point is then refused.
        QTest::keyClicks(edit, QStringLiteral("1a2.-3456789"));
        EXPECT_EQ(edit->text(), QStringLiteral("12.345678"));
        // Replaces the typed trial text with a usable number before OK is pressed.
        d.SetDlgItemText(1233, QStringLiteral("60"));
        const QString dir = QStringLiteral(QEL_BINARY_DIR "/grabs");
        QDir().mkpath(dir);
        d.ShowWindow(true);
        EXPECT_TRUE(d.GetSafeHwnd()->grab().save(dir + "/dialog181_unloadsettings.png"));
        // The first OK brings up the message and leaves the dialog open, so the value can be
        // corrected. Exactly 20 is accepted, as the limit itself is allowed.
        d.SetDlgItemText(1003, QStringLiteral("20.5"));
        d.GetDlgItem(IDOK)->Click(); // refused: more than the largest settlement of 20
        d.SetDlgItemText(1003, QStringLiteral("20"));
        d.GetDlgItem(IDOK)->Click();
    });
    // Answers the refusal that appears while the dialog is running, so it is queued before
    // DoModal.
    ui.Box(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FLOAT_EQ(dlg.m_fMaxRebound, 20.0f);
    ASSERT_EQ(ui.Texts().size(), 1);
    EXPECT_TRUE(ui.Texts()[0].startsWith(QStringLiteral("最大回弹量不能大于最大沉降量:20")));
}

// The load of a cyclic level typed over its control-load cell (which spans the level's cycles)
// goes to every loaded reading of the level, the hidden first one included; the unloaded
// readings stay unloaded, so the table still shows the level's five cycles, and the level before
// keeps its load.
TEST_F(ColumnsFixture, CyclicLevelLoadTypedKeepsItsUnloadedReadings) {
    ScriptedUi ui;
    Open(CyclicDoc({50, 100}));
    CGridCtrl* g = v->m_pGridDetail;
    int line = -1;
    for (int r = 2; r < g->GetRowCount() && line < 0; ++r)
        if (g->GetItemText(r, 0) == QStringLiteral("100"))
            line = r;
    ASSERT_GT(line, 0);
    QStringList cyclesBefore;
    for (int r = 2; r < g->GetRowCount(); ++r)
        cyclesBefore << g->GetItemText(r, 1);
    // Setting the text and then ending the edit by hand follows the course of typing into the
    // cell.
    g->SetItemText(line, 0, QStringLiteral("110"));
    v->OnGridEndEdit(line, 0);
    EXPECT_TRUE(ui.Texts().isEmpty());
    const auto& rows = doc->m_TestData.m_vData;
    ASSERT_EQ(rows.size(), 40u);
    // Both levels are checked reading by reading: the first keeps 50, the second takes 110, and
    // the unloaded readings of both remain at 0.
    for (int k = 0; k < 20; ++k) {
        const bool loaded = k % 4 < 2;
        EXPECT_FLOAT_EQ(rows[k].m_fControlLoad, loaded ? 50.0f : 0.0f) << k;
        EXPECT_FLOAT_EQ(rows[20 + k].m_fControlLoad, loaded ? 110.0f : 0.0f) << 20 + k;
    }
    QStringList cyclesAfter;
    for (int r = 2; r < g->GetRowCount(); ++r)
        cyclesAfter << g->GetItemText(r, 1);
    // If the unloaded readings had taken the new load, the cycles could no longer be told apart
    // and this column would change.
    EXPECT_EQ(cyclesAfter, cyclesBefore);
    EXPECT_EQ(g->GetItemText(line, 0), QStringLiteral("110"));
    EXPECT_EQ(g->GetItemText(line - 1, 0), QStringLiteral("50"));
    EXPECT_EQ(snapshots.size(), 1u);
}

// Picking, double clicks, the context menu, the curve edit commands and the picture saves,
// driven on curves bound to small records with a fake view.
#include "document/docui.h"
#include "document/undostacks.h"
#include "graph_fixture.h"
#include "scripted.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Curve {
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> g;
    // Leaves the data unbound. A test first fills the document and sets what shapes the series,
    // such as m_nSensor, then calls Bind; a record filled after Bind would not be in the series.
    Curve(int nSlot, int direction = 0) {
        view.doc = &doc;
        g = MakeCurve(view, nSlot);
        g->m_nDirection = direction;
    }
    void Bind() { g->SetData(&doc.m_TestData); }
    // The pixel where the renderer draws point i of the slot's first series.
    QPoint At(const Dot_Struct& d) const {
        const GraphRect& rc = g->m_rcPlot;
        // The s-lgt pane places points by log of time, the others used here by load. Using the
        // pane's own mapping keeps the presses on target whatever the layout.
        switch (g->GetSlot()) {
        case IDC_CURVE_SLGT:
            return {g->MapLogTimeX(rc, d.x), g->MapDispY(rc, d.y, g->m_nDirection == 1)};
        default:
            return {g->MapLoadX(rc, d.x), g->MapDispY(rc, d.y, g->m_nDirection == 1)};
        }
    }
    std::vector<float> Gauge(int ch) {
        std::vector<float> v;
        for (const Data_Struct& r : doc.m_TestData.m_vData)
            v.push_back(r.m_fDisp[ch]);
        return v;
    }
    std::vector<float> ControlLoads() {
        std::vector<float> v;
        for (const Data_Struct& r : doc.m_TestData.m_vData)
            v.push_back(r.m_fControlLoad);
        return v;
    }
};

// Runs a curve command whose dialog gets `text` in edit 1003 and OK.
void WithValue(Curve& c, void (CGraph::*cmd)(), const char* text) {
    // The answer has to be queued before the command runs, because the dialog opens inside it, and
    // ui must live until the command returns.
    ScriptedUi ui;
    ui.Dialog([text](CDialog& d) {
        d.SetDlgItemText(1003, text);
        d.GetDlgItem(IDOK)->Click();
    });
    (c.g.get()->*cmd)();
}
} // namespace

TEST(CurvePicking, SquareOfFivePixelsLowerIndexAndSignal) {
    Curve c(IDC_CURVE_QS);
    MakeR(c.doc);
    c.Bind();
    std::vector<std::pair<int, int>> selected;
    QObject::connect(c.g->Signals(), &CGraphSignals::curveSelPoint, [&](int kind, int index) {
        selected.push_back({kind, index});
    });
    // Point 3 is the 200 kN unloading level, so this also shows that the summary curve can be
    // picked beyond its loading branch.
    const QPoint p = c.At(c.g->m_QsSeries[3]);
    struct Case {
        int dx, dy;
        bool picked;
    } cases[] = {{5, 5, true}, {-5, -5, true}, {5, -5, true}, {6, 0, false}, {0, 6, false}, {-6, 0, false}};
    // The reach is a square: (5, 5) picks although it is about 7 px away, while 6 px on a single
    // axis does not.
    for (const Case& cs : cases) {
        const std::size_t undoBefore = c.doc.m_Undo.m_Data.size();
        c.g->OnLButtonDown(0, p + QPoint(cs.dx, cs.dy));
        // Ends the press, so the next case starts as a new click and not in the middle of a drag.
        c.g->OnLButtonUp(0, p);
        EXPECT_EQ(c.g->m_bPointPicked, cs.picked) << cs.dx << "," << cs.dy;
        if (cs.picked) {
            EXPECT_EQ(c.g->m_nPickedIndex, 3);
            EXPECT_LE(c.doc.m_Undo.m_Data.size(), undoBefore + 1) << "one data snapshot per pick";
        }
    }
    EXPECT_GE(c.doc.m_Undo.m_Data.size(), 1u);
    // Lets queued events run, so that a selection signal sent through the event loop has arrived
    // before it is checked.
    QCoreApplication::processEvents();
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.front(), std::make_pair(1, 3)) << "kind 1: the level's summary row";
    // A press on empty plot clears the pick.
    c.g->OnLButtonDown(0, QPoint(c.g->m_rcPlot.right - 20, c.g->m_rcPlot.bottom - 5));
    EXPECT_FALSE(c.g->m_bPointPicked);

    // Of two points within reach the lower index wins.
    c.g->m_QsSeries = {{100, 1.00f}, {100, 1.02f}};
    c.g->OnLButtonDown(0, c.At(c.g->m_QsSeries[1]));
    EXPECT_EQ(c.g->m_nPickedIndex, 0);

    // s-lgt: kind 0, the reading's detail row.
    Curve t(IDC_CURVE_SLGT);
    MakeR(t.doc);
    t.Bind();
    std::vector<std::pair<int, int>> tsignals;
    QObject::connect(t.g->Signals(), &CGraphSignals::curveSelPoint, [&](int kind, int index) {
        tsignals.push_back({kind, index});
    });
    t.g->OnLButtonDown(0, t.At(t.g->m_TimeSeries[2]));
    QCoreApplication::processEvents();
    // Exactly one signal for one press; a repeat would make the tables select twice.
    ASSERT_EQ(tsignals.size(), 1u);
    EXPECT_EQ(tsignals[0], std::make_pair(0, 2));
}

TEST(CurvePicking, FirstGroupBeatsSecondAndDoubleClicks) {
    Curve c(IDC_CURVE_QS, 2);
    MakeR(c.doc);
    c.Bind();
    // A first-group and a second-group point next to the zero line.
    c.g->m_QsSeries = {{100, 0.01f}};
    // The second group's dots live in the test data, not in the pane like m_QsSeries. The first
    // group is drawn below the centre line and the second mirrored above it, so at 0.01 both lie
    // almost on the line and one press reaches the two.
    c.doc.m_TestData.m_Group2LevelDots = {{100, 0.01f}};
    const QPoint p(c.g->MapLoadX(c.g->m_rcPlot, 100), c.g->MapDispY(c.g->m_rcPlot, 0.01f, false));
    c.g->OnLButtonDown(0, p);
    EXPECT_TRUE(c.g->m_bPointPicked);
    EXPECT_FALSE(c.g->m_bPickedSecond);
    // Moves the first group's point out of reach. The same press now falls through to the second
    // group, which shows that its dot was within reach the first time too.
    c.g->m_QsSeries = {{300, 3.0f}};
    c.g->OnLButtonDown(0, p);
    EXPECT_TRUE(c.g->m_bPointPicked);
    EXPECT_TRUE(c.g->m_bPickedSecond);

    // Double click: the plot asks for a rescale; the y-label strip opens the axis settings.
    Curve d(IDC_CURVE_QS);
    MakeR(d.doc);
    d.Bind();
    d.g->m_bPointPicked = false;
    // Known starting state, so that the double click itself must be what sets the flag.
    d.g->m_bRescale = false;
    d.g->OnLButtonDblClk(0, QPoint(d.g->m_rcPlot.left + 50, d.g->m_rcPlot.top + 50));
    EXPECT_TRUE(d.g->m_bRescale);
    EXPECT_EQ(d.view.coordinateSize, 0);
    // A double click in the label strip opens the settings and also clears the rescale request
    // left by the one before.
    d.g->OnLButtonDblClk(0, QPoint(d.g->m_rcYAxisBand.left + 5, d.g->m_rcYAxisBand.top + 50));
    EXPECT_EQ(d.view.coordinateSize, 1);
    EXPECT_FALSE(d.g->m_bRescale);
    // With a point picked a double click does nothing but repaint.
    d.g->m_bPointPicked = true;
    d.g->OnLButtonDblClk(0, QPoint(d.g->m_rcYAxisBand.left + 5, d.g->m_rcYAxisBand.top + 50));
    EXPECT_EQ(d.view.coordinateSize, 1);
}

TEST(CurveContextMenu, GreyedItemsBySlotAndPictureItem) {
    // Command ids of the edit items. {all, all + 8} in the table builds a vector from this pointer
    // range, that is, all eight greyed; the 8 must follow the length of this array.
    const unsigned all[] = {32971, 32972, 32973, 32974, 32952, 32953, 32954, 32955};
    struct Case {
        int slot;
        int expType; // 0 compression, 3 self-balanced, 10 horizontal
        int method;  // horizontal: 1 maintained load
        int tabs;
        // over is whether the pointer is on the picked point, marks whether the curve carries a
        // mark. The two s-lgt rows of the compression test differ in over alone: 32972 and 32974
        // are grey without it and enabled with it.
        bool over, marks;
        std::vector<unsigned> greyed; // empty with hasMenu false: no menu
        // The same slot can have a menu or none. IDC_CURVE_EQUIVALENT has one with seven tabs but
        // none with four, where IDC_CURVE_ST carries the equivalent curve and offers the same
        // picture item, 33041.
        bool hasMenu;
        unsigned picture;
    } cases[] = {
        {IDC_CURVE_QS, 0, 0, 6, false, false, {32971, 32973, 32974, 32972, 32955}, true, 33038},
        {IDC_CURVE_QS, 0, 0, 6, true, true, {32972}, true, 33038},
        {IDC_CURVE_SLGQ, 0, 0, 6, true, true, {32972, 32954}, true, 33039},
        {IDC_CURVE_SLGQ, 10, 1, 6, true, true, {32972}, true, 33039},
        {IDC_CURVE_SLGT, 0, 0, 6, false, true, {32972, 32974, 32971, 32973, 32954, 32955}, true, 33040},
        {IDC_CURVE_SLGT, 0, 0, 6, true, true, {32971, 32973, 32954, 32955}, true, 33040},
        {IDC_CURVE_QS, 3, 0, 6, true, true, {32972, 32952}, true, 33038},
        {IDC_CURVE_SLGT, 3, 0, 6, true, true, {32971, 32973, 32954, 32955, 32952}, true, 33040},
        {IDC_CURVE_ST, 0, 0, 6, true, true, {}, false, 0},
        {IDC_CURVE_ST, 10, 1, 6, true, true, {all, all + 8}, true, 33045},
        {IDC_CURVE_QT, 10, 1, 6, true, true, {all, all + 8}, true, 33046},
        {IDC_CURVE_LGQLGS, 10, 1, 6, true, true, {all, all + 8}, true, 33047},
        {IDC_CURVE_ST, 3, 0, 4, true, true, {all, all + 8}, true, 33041},
        {IDC_CURVE_EQUIVALENT, 3, 0, 7, true, true, {all, all + 8}, true, 33041},
        {IDC_CURVE_EQUIVALENT, 3, 0, 4, true, true, {}, false, 0},
    };
    QWidget owner;
    for (const Case& cs : cases) {
        Curve c(cs.slot);
        MakeR(c.doc);
        c.doc.m_InitSetDlg.m_nExpType = cs.expType;
        c.doc.m_InitSetDlg.m_nTestMethod = cs.method;
        c.view.tabs = cs.tabs;
        c.Bind();
        // Set after Bind and directly, without a mouse move; the menu reads these states when it
        // is built.
        c.g->m_bOverPicked = cs.over;
        if (cs.marks)
            c.g->m_Marks = {{100, 1, "m"}};
        platform::CMenu menu = c.g->BuildContextMenu(&owner);
        const std::string label = std::to_string(cs.slot) + " type " + std::to_string(cs.expType);
        // Stops the test on a mismatch, since the checks below need a valid menu.
        ASSERT_EQ(menu.IsValid(), cs.hasMenu) << label;
        if (!cs.hasMenu)
            continue;
        // Goes through every edit item and not just the greyed ones, so an item that is grey
        // without reason fails as well.
        for (unsigned id : all) {
            const bool grey = std::find(cs.greyed.begin(), cs.greyed.end(), id) != cs.greyed.end();
            EXPECT_EQ((menu.GetMenuState(id, platform::mf::ByCommand) & platform::mf::Grayed) != 0, grey)
                << label << " item " << id;
        }
        ASSERT_EQ(menu.GetMenuItemCount(), 10) << label;
        // The picture item is the last of the ten, so its position is 9. Its id depends on the
        // slot and test kind, and it stays enabled even where all edit items are grey.
        EXPECT_EQ(menu.GetMenuItemID(9), cs.picture) << label;
        EXPECT_EQ(menu.GetMenuState(9, platform::mf::ByPosition) & platform::mf::Grayed, 0u);
        menu.DestroyMenu();
    }
    // The picture item's text.
    Curve c(IDC_CURVE_QS);
    MakeR(c.doc);
    c.Bind();
    platform::CMenu menu = c.g->BuildContextMenu(&owner);
    EXPECT_EQ(menu.GetMenuString(33038, platform::mf::ByCommand).toStdString(), "保存Q-s曲线到图片");
    EXPECT_EQ(menu.GetMenuString(32971, platform::mf::ByCommand).toStdString(), "删除本级");
    // The language is read while a menu is built, so a second menu is needed. The hook is shared
    // by the whole program and is cleared again below, or later tests would get English texts.
    graphapp::GetHooks().english = [] { return true; };
    platform::CMenu en = c.g->BuildContextMenu(&owner);
    EXPECT_EQ(en.GetMenuString(33038, platform::mf::ByCommand).toStdString(), "Save to picture");
    EXPECT_EQ(en.GetMenuString(32971, platform::mf::ByCommand).toStdString(), "delete current level");
    graphapp::GetHooks().english = {};
}

TEST(CurveEdits, ReverseTranslateAndUndo) {
    Curve c(IDC_CURVE_QS);
    MakeR(c.doc);
    c.Bind();
    auto& view = docui::ViewHooks();
    // The sign flag lives in the view, and the document reaches it through these two hooks. Undo
    // needs both: without them it could put the readings back but not the flag.
    view.signFlag = [&](CQEL_VZIVDoc&) { return static_cast<uint8_t>(c.view.reversed); };
    view.setSignFlag = [&](CQEL_VZIVDoc&, uint8_t f) { c.view.reversed = f != 0; };
    const auto g0 = c.Gauge(0);
    const auto x0 = c.doc.m_TestData.m_vXtable;
    const auto z0 = c.doc.m_TestData.m_vZtable;
    c.g->OnCurveReverse();
    EXPECT_TRUE(c.view.reversed);
    // Row 8 is the last reading at 300 kN, 3.5 before the reverse.
    EXPECT_FLOAT_EQ(c.Gauge(0)[8], -3.5f);
    EXPECT_FLOAT_EQ(c.doc.m_TestData.m_vZtable[2].m_fTotalDisp, -z0[2].m_fTotalDisp);
    c.g->OnCurveReverse();
    EXPECT_FALSE(c.view.reversed);
    // Exact comparison is right here: changing a float's sign twice gives back the same bits. The
    // tables below are compared with a tolerance, as their values are computed again.
    EXPECT_EQ(c.Gauge(0), g0);
    for (std::size_t i = 0; i < x0.size(); ++i)
        EXPECT_FLOAT_EQ(c.doc.m_TestData.m_vXtable[i].m_fTotal, x0[i].m_fTotal);
    for (std::size_t i = 0; i < z0.size(); ++i)
        EXPECT_FLOAT_EQ(c.doc.m_TestData.m_vZtable[i].m_fTotalDisp, z0[i].m_fTotalDisp);
    // Undo of one reverse restores flag and readings.
    c.g->OnCurveReverse();
    ASSERT_TRUE(c.view.reversed);
    // Takes back the third reverse; the first two cancelled each other, so the state is again that
    // of g0.
    c.doc.OnEditUndo();
    EXPECT_FALSE(c.view.reversed);
    EXPECT_EQ(c.Gauge(0), g0);
    // The hooks hold references to locals of this test and must be emptied before those go away.
    view.signFlag = {};
    view.setSignFlag = {};

    // A translation by 0 takes no snapshot but still recomputes and refreshes the view.
    const std::size_t undo = c.doc.m_Undo.m_Data.size();
    WithValue(c, &CGraph::OnCurveTranslate, "0");
    // An edit that changes nothing must not leave a step in the undo history that would seem to do
    // nothing.
    EXPECT_EQ(c.doc.m_Undo.m_Data.size(), undo);
    EXPECT_EQ(c.view.rebuildDetail, 1);
    EXPECT_EQ(c.view.setupChanged, 1);
    EXPECT_EQ(c.view.rescaleAll, 1);
    WithValue(c, &CGraph::OnCurveTranslate, "0.5");
    EXPECT_EQ(c.doc.m_Undo.m_Data.size(), undo + 1);
    // Gauge 1 is compared with gauge 0's old value, which works because the two start equal in
    // this record. It shows that the shift reaches more than the first gauge.
    EXPECT_FLOAT_EQ(c.Gauge(1)[0], g0[0] + 0.5f);
}

TEST(CurveEdits, DeleteChangeLoadAndMoveTo) {
    // Deleting the last reading of the loading branch picks the one before it.
    {
        Curve c(IDC_CURVE_SLGT);
        MakeR(c.doc);
        c.Bind();
        // The series holds the nine loading readings, so last is 8. After the deletion index 8
        // would lie past its end, so the pick has to step back to 7.
        const int last = static_cast<int>(c.g->m_TimeSeries.size()) - 1;
        ASSERT_GT(last, 1);
        c.g->m_nPickedIndex = last;
        c.g->OnDeleteReading();
        EXPECT_EQ(c.g->m_nPickedIndex, last - 1);
        EXPECT_EQ(c.doc.m_TestData.m_vData.size(), 14u);
        EXPECT_EQ(c.view.detailRows, 19);
    }
    // The load of an unloading level: only its rows after the loading branch change.
    {
        Curve c(IDC_CURVE_QS);
        MakeR(c.doc);
        c.Bind();
        // The load 200 occurs twice, in rows 3 to 5 going up and rows 9 and 10 coming down. The
        // level's place in the record, not its load, must decide which rows become 250.
        c.g->m_nPickedIndex = 3; // 200 kN unloading
        WithValue(c, &CGraph::OnChangeLoad, "250");
        EXPECT_EQ(c.ControlLoads(), (std::vector<float>{100, 100, 100, 200, 200, 200, 300, 300, 300, 250, 250,
                                                        100, 100, 0, 0}));
    }
    // One gauge shown: every reading of the level moves by the same amount, its last included.
    {
        Curve c(IDC_CURVE_QS);
        MakeR(c.doc);
        // Before Bind, because the series is built for the gauge shown.
        c.g->m_nSensor = 0;
        c.Bind();
        c.g->m_nPickedIndex = 1; // 200 kN loading, rows 3-5
        ASSERT_FLOAT_EQ(c.g->m_QsSeries[1].y, 2.0f);
        // From 2.0 to 3.0 is a shift of 1.0, added to each reading of the level: 1.5 becomes 2.5,
        // 1.9 becomes 2.9 and 2.0 becomes 3.0.
        WithValue(c, &CGraph::OnMoveTo, "3");
        const auto g0 = c.Gauge(0), g1 = c.Gauge(1);
        EXPECT_NEAR(g0[3], 2.5f, 1e-5);
        EXPECT_NEAR(g0[4], 2.9f, 1e-5);
        EXPECT_NEAR(g0[5], 3.0f, 1e-5);
        EXPECT_NEAR(g0[6], 3.0f, 1e-5) << "the next level is not moved";
        EXPECT_NEAR(g1[5], 2.0f, 1e-5) << "other gauges are not moved";
    }
    // A two-sided point moved below zero stores 0.01.
    {
        Curve c(IDC_CURVE_QS, 2);
        MakeR(c.doc);
        c.Bind();
        c.g->m_nPickedIndex = 0;
        // In the two-sided form a value below zero would cross the centre line into the other
        // group's half, so the entry is held at 0.01.
        WithValue(c, &CGraph::OnMoveTo, "-1");
        ASSERT_FALSE(c.doc.m_TestData.m_vZtable.empty());
        EXPECT_NEAR(c.doc.m_TestData.m_vZtable[0].m_fTotalDisp, 0.01f, 1e-4);
    }
    // Mended: after a released preload, deleting the level that repeats the preload's load takes
    // that level's own rows only.
    {
        Curve c(IDC_CURVE_QS);
        FillRecord(c.doc, {100, 100, 50, 50, 100, 100, 200, 200},
                   {0.1f, 0.2f, 0.1f, 0.1f, 0.5f, 0.6f, 1, 1.2f}, {0, 5, 0, 5, 0, 5, 0, 5});
        c.Bind();
        ASSERT_EQ(c.doc.m_TestData.m_vZtable.size(), 4u);
        // The record must be seen as one with a preload, or the deletion below would not test that
        // case.
        ASSERT_TRUE(c.doc.IsPreloadRow(-1));
        c.g->m_nPickedIndex = 2;
        // Index 2 is the second 100 kN level, rows 4 and 5. Rows 0 and 1 carry the same load and
        // have to stay.
        c.g->OnDeleteLevel();
        EXPECT_EQ(c.ControlLoads(), (std::vector<float>{100, 100, 50, 50, 200, 200}));
        // The summary table's row count must follow the levels that remain, plus two further rows.
        EXPECT_EQ(c.view.summaryRows, static_cast<int>(c.doc.m_TestData.m_vZtable.size()) + 2);
    }
}

TEST(CurveEdits, MarksAndHcrHu) {
    Curve c(IDC_CURVE_QS);
    MakeR(c.doc);
    c.Bind();
    // Fixes the upper limit for the entries below, so 3.5 tests the limit itself: a mark exactly
    // on the axis maximum is accepted.
    c.g->m_fYMax = 3.5f;
    auto mark = [&](const char* disp) {
        // A fresh script for each call, so that one mark's answers cannot be used for the next.
        // The script must be set before OnMark, which opens the dialog.
        ScriptedUi ui;
        ui.Dialog([disp](CDialog& d) {
            d.GetDlgItem(1009)->Click();
            d.SetDlgItemText(1005, disp);
            d.SetDlgItemText(1006, "m");
            d.GetDlgItem(IDOK)->Click();
        });
        c.g->OnMark();
    };
    // Too small a settlement: the dialog is confirmed, yet no mark is added.
    mark("0.005");
    EXPECT_TRUE(c.g->m_Marks.empty());
    mark("3.5");
    ASSERT_EQ(c.g->m_Marks.size(), 1u);
    EXPECT_FLOAT_EQ(c.g->m_Marks[0].fDisp, 3.5f);
    // Adding a mark is an undoable step, kept in a stack apart from the readings' snapshots.
    EXPECT_FALSE(c.doc.m_Undo.m_Mark.empty());
    c.g->OnClearMarks();
    EXPECT_TRUE(c.g->m_Marks.empty());

    // Hcr and Hu on the ratio curve of a horizontal test.
    Curve h(IDC_CURVE_SLGQ);
    MakeR(h.doc);
    h.doc.m_InitSetDlg.m_nExpType = 10;
    h.doc.m_InitSetDlg.m_nTestMethod = 1;
    h.Bind();
    // Set after Bind, which would replace it with a series built from the record. Uneven steps
    // make a wrong interpolation show.
    h.g->m_IncrementSeries = {{50, 0.010f}, {100, 0.012f}, {150, 0.020f}};
    {
        ScriptedUi ui;
        ui.Dialog([](CDialog& d) {
            d.SetDlgItemText(1212, "140");
            d.SetDlgItemText(1216, "255");
            d.GetDlgItem(IDOK)->Click();
        });
        h.g->OnMark();
    }
    // One dialog gives two marks, the value of edit 1212 first and that of 1216 second.
    ASSERT_EQ(h.g->m_Marks.size(), 2u);
    EXPECT_FLOAT_EQ(h.g->m_Marks[0].fLoad, 140);
    // Interpolated between (100, 0.012) and (150, 0.020): 0.012 + 40 / 50 x 0.008 = 0.0184.
    EXPECT_NEAR(h.g->m_Marks[0].fDisp, 0.0184f, 1e-6);
    EXPECT_FLOAT_EQ(h.g->m_Marks[1].fLoad, 255);
    // 255 lies past the last point at 150, so the mark takes that point's height and keeps its own
    // load. Extending the last segment would give 0.0368.
    EXPECT_NEAR(h.g->m_Marks[1].fDisp, 0.020f, 1e-6);
}

// The picture of a test read from a file is proposed in the folder of that file.
TEST(CurvePictureSave, ProposedInTheFolderOfTheTestsFile) {
    QTemporaryDir dir;
    std::string proposed;
    // Records the proposed name and returns nullopt, which stands for a cancelled dialog, so
    // SaveCurvePicture returns 0 and writes nothing.
    docui::ShellHooks().fileDialog = [&](bool, const std::string&, const std::string& name,
                                         const std::string&) -> std::optional<std::string> {
        proposed = name;
        return std::nullopt;
    };
    Curve c(IDC_CURVE_QS);
    MakeR(c.doc);
    // Just the folder part counts; the file itself is not created. The proposal joins the folder
    // and the curve's title, without an extension.
    c.doc.m_strPathName = (dir.path() + "/T1.QEL").toStdString();
    c.Bind();
    EXPECT_EQ(c.g->SaveCurvePicture(0), 0);
    EXPECT_EQ(proposed, (dir.path() + "/Q-s曲线").toStdString());
    docui::ShellHooks().fileDialog = {};
}

TEST(CurvePictureSave, ChosenNameAndProposedNames) {
    QTemporaryDir dir;
    std::vector<std::string> proposed, filters;
    std::string answer;
    // An empty answer stands for a cancelled dialog, any other for the name the user chose. The
    // hook refers to the locals above, so answer can be changed between saves, and the hook is
    // emptied at the end of the test.
    docui::ShellHooks().fileDialog = [&](bool bOpen, const std::string& ext, const std::string& name,
                                         const std::string& filter) -> std::optional<std::string> {
        EXPECT_FALSE(bOpen);
        EXPECT_EQ(ext, "bmp");
        proposed.push_back(name);
        filters.push_back(filter);
        if (answer.empty())
            return std::nullopt;
        return answer;
    };
    Curve c(IDC_CURVE_QS);
    MakeR(c.doc);
    c.Bind();
    answer = (dir.path() + "/x.BMP").toStdString();
    EXPECT_EQ(c.g->SaveCurvePicture(0), 1);
    // The extension test is case-sensitive: .BMP does not count, so .bmp is added after it. A name
    // already ending in .bmp, as below, is left as it is.
    EXPECT_TRUE(QFile::exists(dir.path() + "/x.BMP.bmp"));
    EXPECT_EQ(c.g->m_bUserSave, 0);
    answer = (dir.path() + "/q.bmp").toStdString();
    // The same save by way of the menu: 33038 is the picture item of the Q-s pane.
    EXPECT_TRUE(c.g->OnCommand(33038));
    EXPECT_TRUE(QFile::exists(dir.path() + "/q.bmp"));
    // This document has no path, so the proposal is the bare title with no folder.
    EXPECT_EQ(proposed.back(), "Q-s曲线");
    EXPECT_EQ(filters.back(), "位图文件(*.bmp)|*.bmp|");
    answer.clear();
    EXPECT_EQ(c.g->SaveCurvePicture(0), 0);
    {
        // A place that cannot be written: nothing is saved, and the user is told so.
        ScriptedUi ui;
        platform::RouteCoreMessageBoxes();
        // Queues OK for the message box before the save that brings it up; an unanswered box would
        // hold up the test.
        ui.Box(IDOK);
        answer = (dir.path() + "/no such folder/r.bmp").toStdString();
        EXPECT_EQ(c.g->SaveCurvePicture(0), 0);
        EXPECT_FALSE(QFile::exists(dir.path() + "/no such folder/r.bmp"));
        EXPECT_EQ(ui.Texts(), QStringList{"保存文件失败!"});
        // Cleared while ui still exists, so that no later message box is sent to a script that is
        // gone.
        platform::SetMessageBoxHandler({});
        answer.clear();
    }
    // Slot 2 of a horizontal test proposes the bare suffix.
    Curve h(IDC_CURVE_SLGQ);
    MakeR(h.doc);
    h.doc.m_InitSetDlg.m_nExpType = 10;
    h.doc.m_InitSetDlg.m_nTestMethod = 1;
    h.Bind();
    // The answer is empty here, so the save is cancelled; the name is proposed before that, which
    // is all this checks.
    h.g->SaveCurvePicture(1);
    EXPECT_EQ(proposed.back(), "曲线");
    // Called on the Q-s pane, yet it proposes the equivalent curve's name: this command does not
    // take its title from the pane's slot.
    c.g->OnSaveEquivalentPicture();
    EXPECT_EQ(proposed.back(), "等效Q-s曲线");
    docui::ShellHooks().fileDialog = {};
}

// The view's curve side: command names in the test's terms, the equivalent method, re-basing
// after a sensor change, the automatic settlement scale, zoom, chart modes and the refresh of
// tabs, heads and axes after a setup change.
#include "../common/scripted.h"
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "platform/ui/command.h"
#include "print/printsetdlg.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewlayout.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QScrollBar>
#include <QTabBar>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A recorded test: gauges on the first `nGauges` channels (settlement group), one row per load,
// each level 5 minutes per reading; gauge ch reads load / 100 + 0.1 ch.
std::unique_ptr<CQEL_VZIVDoc> MakeDoc(int nGauges, const std::vector<float>& loads, int nType = 0) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = 1;
    doc->m_InitSetDlg.m_nExpType = nType;
    doc->m_InitSetDlg.m_nKp = 0;
    doc->m_InitSetDlg.m_fBoardArea = 1.0f;
    doc->m_DataSetDlg.m_CheckTime = 1;
    doc->m_DataSetDlg.m_CheckP = 0;
    doc->m_nScale = 0;
    CTestData& r = doc->m_TestData;
    for (int i = 0; i < 20; ++i)
        r.m_nLoadTime[i] = r.m_nMaxLevelTime[i] = r.m_nUnloadTime[i] = 15;
    for (int ch = 0; ch < 16; ++ch) {
        doc->m_SensorSetDlg.m_bChannel[ch] = ch < nGauges ? 1 : 0;
        doc->m_SensorSetDlg.m_nDirection[ch] = 1;
        r.m_bChannelUsed[ch] = ch < nGauges;
        r.m_cChannelCode[ch] = ch < nGauges ? '2' : '0';
        r.m_cChannelFlag[ch] = ch < nGauges ? 'T' : 'F';
    }
    int clock = 0, minute = 0;
    float level = -1.0f;
    for (float load : loads) {
        Data_Struct row;
        minute = load != level ? 0 : minute + 5;
        level = load;
        row.m_fControlLoad = row.m_fLoad = load;
        row.m_nMinute = minute;
        char t[32];
        std::snprintf(t, sizeof t, "2021-03-05 %02d:%02d:00", 8 + clock / 60, clock % 60);
        row.m_strTime = t;
        clock += 5;
        for (int ch = 0; ch < nGauges; ++ch)
            row.m_fDisp[ch] = load / 100.0f + 0.1f * ch;
        r.m_vData.push_back(row);
    }
    r.RebuildTables();
    return doc;
}

// Gauge 0 moves down (settlement group), gauge 1 up: both groups of a self-balanced test.
void MakeSelfBalanced(CQEL_VZIVDoc& doc) {
    doc.m_InitSetDlg.m_nExpType = 3;
    doc.m_InitSetDlg.m_strComboExpType = g_strExpSelfBalanced;
    doc.m_TestData.m_strInfo[12] = g_strExpSelfBalanced + " 静载";
    doc.m_SensorSetDlg.m_nDirection[0] = 1;
    doc.m_SensorSetDlg.m_nDirection[1] = 0;
    doc.m_TestData.RebuildTables();
}

std::unique_ptr<CQEL_VZIVView> MakeView(CQEL_VZIVDoc& doc, int width = 1200) {
    auto v = std::make_unique<CQEL_VZIVView>(&doc);
    v->resize(width, 700);
    v->OnInitialUpdate();
    return v;
}

const std::vector<float> kLevels = {100, 100, 100, 200, 200, 200, 300, 300, 300};

// The view of doc in a window of the given size, laid out as the frame lays it out (its first size,
// then the window's), shown, with its summary table selected.
CQEL_VZIVView* ShowSummary(QWidget& host, CQEL_VZIVDoc* doc, int width, int height) {
    host.resize(width, height);
    auto* v = new CQEL_VZIVView(doc, &host);
    v->resize(200, 100);
    v->OnInitialUpdate();
    host.show();
    v->setGeometry(0, 0, width, height);
    QApplication::processEvents();
    v->SelectTableTab(1);
    QApplication::processEvents();
    return v;
}

struct Item {
    bool enabled;
    QString text; // empty: the handler leaves the text
};

Item Update(CQEL_VZIVView& v, unsigned id) {
    platform::CTestCmdUI ui(id);
    EXPECT_TRUE(v.OnCmdMsg(id, &ui)) << id;
    return {ui.m_bEnabled, ui.m_bTextSet ? ui.m_strText : QString()};
}

} // namespace

// Chart and print items 32832, 32848, 32834 / 32841, 32842, 32843 by test kind.
TEST(ViewCurveNames, CommandItemsNameTheCurvesInTheTestsTerms) {
    struct Case {
        const char* what;
        int type;
        int kp;
        int method; // horizontal tests: 0 cyclic, 1 maintained load
        int manual;
        int english;
        const char* chart[3];
        bool chartOn[3];
        const char* print[3];
        bool printOn[3];
    };
    const Case cases[] = {
        {"pile in kN",
         0,
         0,
         1,
         0,
         0,
         {"Q-s曲线", "s-lgQ曲线", "s-lgt曲线"},
         {1, 1, 1},
         {"Q-s曲线", "s-lgQ曲线", "s-lgt曲线"},
         {1, 1, 1}},
        {"plate in kPa",
         5,
         1,
         1,
         0,
         0,
         {"p-s曲线", "s-lgp曲线", "s-lgt曲线"},
         {1, 0, 1},
         {"p-s曲线", "s-lgp曲线", "s-lgt曲线"},
         {1, 0, 1}},
        {"plate in kPa, English",
         5,
         1,
         1,
         0,
         1,
         {"p-s curve", "s-lgp curve", "s-lgt curve"},
         {1, 0, 1},
         {"p-s curve", "s-lgp curve", "s-lgt curve"},
         {1, 0, 1}},
        {"pile uplift",
         1,
         0,
         1,
         0,
         0,
         {"U -δ曲线", "δ-lgU曲线", "δ-lgt曲线"},
         {1, 1, 1},
         {"U -δ曲线", "δ-lgU曲线", "δ-lgt曲线"},
         {1, 1, 1}},
        {"bolt uplift",
         2,
         0,
         1,
         0,
         0,
         {"U -δ曲线", "s-lgQ曲线", "δ-lgt曲线"},
         {1, 0, 1},
         {"U -δ曲线", "s-lgQ曲线", "δ-lgt曲线"},
         {1, 0, 1}},
        {"horizontal, maintained load",
         10,
         0,
         1,
         0,
         0,
         {"H-t-Y₀曲线", "H-ΔY₀/ΔH曲线", "Y₀-lgt曲线"},
         {1, 1, 1},
         {"H-t-Y₀曲线", "H-ΔY₀/ΔH曲线", "Y₀-lgt曲线"},
         {1, 1, 1}},
        {"horizontal cyclic",
         10,
         0,
         0,
         0,
         0,
         {"H-t-Y₀曲线", "H-ΔY₀/ΔH曲线", ""},
         {1, 1, 0},
         {"H-t-Y₀曲线", "H-ΔY₀/ΔH曲线", "Y₀-lgt曲线"},
         {1, 1, 0}},
        {"manual record",
         0,
         0,
         1,
         1,
         0,
         {"Q-s曲线", "s-lgQ曲线", "s-lgt曲线"},
         {1, 1, 1},
         {"", "", ""},
         {0, 0, 0}},
    };
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc->m_InitSetDlg.m_nExpType = c.type;
        doc->m_InitSetDlg.m_nKp = c.kp;
        doc->m_InitSetDlg.m_nTestMethod = c.method;
        doc->m_bManualRecordDoc = static_cast<uint8_t>(c.manual);
        theApp.m_nLanguage = c.english;
        g_strCurve = c.english ? " curve" : "曲线";
        const unsigned chart[3] = {32832, 32848, 32834};
        const unsigned print[3] = {32841, 32842, 32843};
        for (int i = 0; i < 3; ++i) {
            const Item a = Update(*v, chart[i]);
            EXPECT_EQ(a.text, QString::fromUtf8(c.chart[i])) << chart[i];
            EXPECT_EQ(a.enabled, c.chartOn[i]) << chart[i];
            const Item b = Update(*v, print[i]);
            EXPECT_EQ(b.text, QString::fromUtf8(c.print[i])) << print[i];
            EXPECT_EQ(b.enabled, c.printOn[i]) << print[i];
        }
    }
    theApp.m_nLanguage = 0;
    g_strCurve = "曲线";
}

TEST(ViewCurveNames, SevenSlotNamesEachEndWithTheCurveSuffix) {
    auto doc = MakeDoc(2, kLevels, 5);
    doc->m_InitSetDlg.m_nKp = 1;
    auto v = MakeView(*doc);
    std::string names[7];
    v->GetCurveNames(names);
    const char* expected[7] = {"p-s曲线", "s-lgp曲线",   "s-lgt曲线",  "s-t曲线",
                               "p-t曲线", "lgp-lgs曲线", "等效Q-s曲线"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(names[i], expected[i]) << i;
}

// 33031 switches the equivalent method of a self-balanced test with both groups.
TEST(ViewEquivalentMethod, CommandNamesTheMethodInForceAndTogglesBack) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    Item item = Update(*v, 33031);
    EXPECT_FALSE(item.enabled); // not self-balanced
    EXPECT_EQ(item.text, QStringLiteral("等效荷载法"));

    MakeSelfBalanced(*doc);
    v->OnTestSetupChanged();
    ASSERT_TRUE(doc->m_TestData.HasBothGroups());
    item = Update(*v, 33031);
    EXPECT_TRUE(item.enabled);
    EXPECT_EQ(item.text, QStringLiteral("等效荷载法"));
    EXPECT_TRUE(platform::RouteCommand(platform::CCmdChain::Single(v.get()), 33031));
    EXPECT_EQ(v->m_bEquivalentByDisplacement, 1);
    EXPECT_EQ(Update(*v, 33031).text, QStringLiteral("等效位移法"));
    v->OnEquivalentLoadMethod();
    EXPECT_EQ(v->m_bEquivalentByDisplacement, 0);
    EXPECT_EQ(Update(*v, 33031).text, QStringLiteral("等效荷载法"));

    // One group only: disabled, the text still names the method.
    doc->m_SensorSetDlg.m_nDirection[1] = 1;
    item = Update(*v, 33031);
    EXPECT_FALSE(item.enabled);
    EXPECT_EQ(item.text, QStringLiteral("等效荷载法"));
}

namespace {
bool Shown(QWidget* w) {
    return w && !w->isHidden();
}
QWidget* Item(CQEL_VZIVView& v, int id) {
    return v.GetForm().GetDlgItem(id)->widget();
}
} // namespace

// Zoom bar 1324 in tenths; the offset bar appears above a zoom of 1 with the zoom as its range.
TEST(ViewZoom, ZoomBarShowsTheOffsetBarAboveOneAndOffsetPagesByTheZoom) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    QScrollBar* zoom = v->m_sbZoom;
    QScrollBar* offset = v->m_sbOffset;
    ASSERT_TRUE(zoom && offset);
    v->OnHScroll(view::SB_THUMBTRACK, 11, zoom);
    EXPECT_TRUE(Shown(offset));
    EXPECT_EQ(offset->minimum(), 0);
    EXPECT_EQ(offset->maximum(), 11);
    for (CGraph* g : v->m_Graph)
        EXPECT_FLOAT_EQ(g->m_fZoomY, 1.1f);
    v->OnHScroll(view::SB_LINEUP, 0, zoom);
    EXPECT_EQ(zoom->value(), 10);
    EXPECT_FALSE(Shown(offset));
    // Page steps of 10, clamped to 0..80; other bars are not the zoom.
    zoom->setValue(75);
    v->OnHScroll(view::SB_PAGEDOWN, 0, zoom);
    EXPECT_EQ(zoom->value(), 80);
    v->OnHScroll(view::SB_LINEUP, 0, offset);
    EXPECT_EQ(zoom->value(), 80);

    // Zoom 2: range 0..20, a page is 20 x 10 / 20 = 10.
    v->OnHScroll(view::SB_THUMBTRACK, 20, zoom);
    v->OnVScroll(view::SB_PAGEDOWN, 0, offset);
    EXPECT_EQ(offset->value(), 10);
    EXPECT_FLOAT_EQ(v->m_Graph[3]->m_fScrollY, 0.5f);
    v->OnVScroll(view::SB_LINEDOWN, 0, offset); // not beyond max - min - page
    EXPECT_EQ(offset->value(), 10);
    v->OnVScroll(view::SB_BOTTOM, 0, offset);
    EXPECT_EQ(offset->value(), 20);
    EXPECT_FLOAT_EQ(v->m_Graph[0]->m_fScrollY, 1.0f);
    v->OnVScroll(view::SB_TOP, 0, offset);
    EXPECT_FLOAT_EQ(v->m_Graph[0]->m_fScrollY, 0.0f);
}

// The controls below the curves by the width of the curves area.
TEST(ViewLayout, NarrowCurvesAreaHidesSpinnersThenTheZoomBar) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    struct Case {
        int width;
        bool spinners;
        bool zoom;
    };
    for (const Case c :
         {Case{401, true, true}, Case{400, false, true}, Case{281, false, true}, Case{280, false, false}}) {
        // The curves take the tab's rectangle less 5 on the left.
        v->m_rcCurveTab = QRect(600, 5, c.width + 5, 500);
        v->ArrangeControls();
        for (int id : {1250, 1249})
            EXPECT_EQ(Shown(Item(*v, id)), c.spinners) << c.width << " " << id;
        EXPECT_EQ(Shown(v->m_spinVertZoom), c.spinners) << c.width;
        EXPECT_EQ(Shown(v->m_spinHorzZoom), c.spinners) << c.width;
        EXPECT_EQ(Shown(v->m_sbZoom), c.zoom) << c.width;
        EXPECT_EQ(v->m_Graph[0]->geometry(), QRect(605, 5, c.width, 500 - 25));
    }
}

// Chart switch: tables over the whole width, curves hidden; a chart command brings the split back.
TEST(ViewLayout, ChartCommandInTablesOnlyModeSwitchesBackAndShowsItsCurve) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc, 1000);
    const int splitWidth = v->m_pGridDetail->width();
    EXPECT_TRUE(platform::RouteCommand(platform::CCmdChain::Single(v.get()), 32881));
    EXPECT_EQ(v->m_bTablesOnly, 1);
    EXPECT_GT(v->m_pGridDetail->width(), splitWidth);
    EXPECT_FALSE(Shown(v->m_tabCurves));
    for (CGraph* g : v->m_Graph)
        EXPECT_FALSE(Shown(g));
    EXPECT_FALSE(Shown(v->m_comboGauge));
    EXPECT_FALSE(Update(*v, 32996).enabled);
    EXPECT_FALSE(Update(*v, 33005).enabled);
    // A resize keeps the mode.
    v->resize(1100, 700);
    v->OnSize(view::SIZE_RESTORED, 1100, 700);
    EXPECT_FALSE(Shown(v->m_Graph[2]));
    EXPECT_EQ(v->m_pGridDetail->width(), 1100 - 5);

    EXPECT_TRUE(platform::RouteCommand(platform::CCmdChain::Single(v.get()), 32848));
    EXPECT_EQ(v->m_bTablesOnly, 0);
    EXPECT_EQ(v->m_tabCurves->currentIndex(), 1);
    EXPECT_TRUE(Shown(v->m_Graph[1]));
    EXPECT_FALSE(Shown(v->m_Graph[2]));
    EXPECT_EQ(v->m_pGridDetail->width(), 1100 / 2 - 5);
    EXPECT_TRUE(Update(*v, 32996).enabled);
}

TEST(ViewLayout, CanonicalViewSetsFortyAndBestViewTheDataMaximum) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    for (CGraph* g : v->m_Graph)
        g->m_fYDataMax = 23.5f;
    v->OnChartCanonicalView();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v->m_Graph[i]->m_fYMax, 40.0f);
        EXPECT_TRUE(v->m_Graph[i]->m_bCanonicalView);
    }
    v->OnChartBestView();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v->m_Graph[i]->m_fYMax, 23.5f);
        EXPECT_FALSE(v->m_Graph[i]->m_bCanonicalView);
    }
}

// Spinners: half a millimetre per step, 100 kN per step, and the refusals.
TEST(ViewZoom, SpinnersStepTheAxesAndRefuseBeyondTheData) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    int snapshots = 0;
    view::GetEditHooks().saveUndo = [&](CQEL_VZIVDoc&, int kind) {
        EXPECT_EQ(kind, 16);
        ++snapshots;
        return 0;
    };
    v->SelectCurveTab(0);
    CGraph* g = v->m_Graph[0];
    g->m_fYDataMax = 50.0f;
    g->m_fYMax = 48.5f;
    {
        ScriptedUi ui;
        ui.Box(IDOK);
        v->OnDeltaposVertZoom(-1);
        EXPECT_FLOAT_EQ(g->m_fYMax, 48.0f);
        v->OnDeltaposVertZoom(-1); // 48 is not above 48.0
        EXPECT_FLOAT_EQ(g->m_fYMax, 47.5f);
        v->OnDeltaposVertZoom(-1);
        EXPECT_FLOAT_EQ(g->m_fYMax, 47.5f);
        EXPECT_EQ(ui.Texts(), QStringList{"曲线已放大到最佳可视范围,无法继续执行此操作!"});
        EXPECT_TRUE(g->m_bUserAxis);
    }
    EXPECT_EQ(snapshots, 2);

    g->m_fXDataMax = 500.0f;
    g->m_fXMax = 700.0f;
    v->OnDeltaposHorzZoom(1);
    EXPECT_FLOAT_EQ(g->m_fXMax, 800.0f);
    v->OnDeltaposHorzZoom(-1);
    v->OnDeltaposHorzZoom(-1);
    EXPECT_FLOAT_EQ(g->m_fXMax, 600.0f);
    {
        ScriptedUi ui;
        ui.Box(IDOK);
        ui.Box(IDOK);
        v->OnDeltaposHorzZoom(-1); // 500 > 600 - 100 is false: allowed
        EXPECT_FLOAT_EQ(g->m_fXMax, 500.0f);
        v->OnDeltaposHorzZoom(-1);
        EXPECT_FLOAT_EQ(g->m_fXMax, 500.0f);
        doc->m_nScale = 1;
        v->OnDeltaposHorzZoom(1);
        EXPECT_FLOAT_EQ(g->m_fXMax, 500.0f);
        ASSERT_EQ(ui.Texts().size(), 2);
        EXPECT_EQ(ui.Texts()[1],
                  QStringLiteral("当前坐标方式为\"坐标方式2\",可先切换到\"坐标方式1\"再执行该操作！"));
    }
    // The s-lgQ tab of a pile test zooms the Q-s curve.
    doc->m_nScale = 0;
    v->SelectCurveTab(1);
    v->m_Graph[0]->m_fXMax = 1000.0f;
    v->OnDeltaposHorzZoom(1);
    EXPECT_FLOAT_EQ(v->m_Graph[0]->m_fXMax, 1100.0f);
    view::GetEditHooks().saveUndo = nullptr;
}

// The settlement scale of the first four curves follows the data; the lgQ-lgs decade follows
// the scale. A decade search for small values ends at 10.
TEST(ViewAutoScale, SettlementScaleFollowsTheDataInStepsOfFive) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    v->SelectCurveTab(0);
    struct Case {
        float data;
        float axis;
        bool canonical;
        float scale;
        float decade;
    };
    const Case cases[] = {
        {12.3f, 50.0f, false, 15.0f, 100.0f},    {23.0f, 50.0f, true, 40.0f, 100.0f},
        {41.0f, 40.0f, true, 45.0f, 100.0f},     {40.0f, 40.0f, false, 40.0f, 100.0f},
        {100.0f, 100.0f, false, 100.0f, 100.0f}, {100.5f, 100.5f, false, 100.5f, 1000.0f},
        {0.0f, 0.1f, false, 0.1f, 10.0f}, // data below 0.1 counts as 0.1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        CTestData rec;
        Ztable_Struct z;
        z.m_fTotalDisp = -c.data; // the size counts, not the sign
        rec.m_vZtable = {z};
        for (int i = 0; i < 4; ++i) {
            v->m_Graph[i]->m_fYMax = c.axis;
            v->m_Graph[i]->m_bCanonicalView = c.canonical;
        }
        v->AutoScaleCurves(&rec);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(v->m_Graph[i]->m_fYMax, c.scale) << i;
        EXPECT_FLOAT_EQ(v->m_Graph[5]->m_fXMax, c.decade);
    }
    // One curve not canonical clears the flag of all four.
    v->m_Graph[2]->m_bCanonicalView = false;
    v->AutoScaleCurves(nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(v->m_Graph[i]->m_bCanonicalView);
}

// "表12" shows gauge 12 on every curve; the last entry the group average.
TEST(ViewGauge, SelectorEntryChoosesTheGaugeOfAllCurves) {
    auto doc = MakeDoc(12, kLevels);
    auto v = MakeView(*doc);
    QComboBox* combo = v->m_comboGauge;
    ASSERT_EQ(combo->count(), 13);
    EXPECT_EQ(combo->itemText(11), QString::fromStdString(g_strTable) + "12");
    combo->setCurrentIndex(11);
    v->OnSelchangeGauge();
    for (CGraph* g : v->m_Graph)
        EXPECT_EQ(g->m_nSensor, 11);
    combo->setCurrentIndex(12);
    v->OnSelchangeGauge();
    for (CGraph* g : v->m_Graph)
        EXPECT_EQ(g->m_nSensor, -1);
    // An entry whose number is out of range falls back to the average.
    combo->setItemText(3, QString::fromStdString(g_strTable) + "17");
    combo->setCurrentIndex(3);
    v->OnSelchangeGauge();
    EXPECT_EQ(v->m_Graph[0]->m_nSensor, -1);
    EXPECT_EQ(combo->currentIndex(), 12);
}

// Every entry of the gauge selector reads whole in the closed box ("Average " and "Table12" in
// English, "平均" and "表12" in Chinese), and the zoom bar beside it starts after it.
TEST(ViewGauge, SelectorShowsEveryEntryWholeInBothLanguages) {
    labels::SetUiLanguageSource([] { return theApp.m_nLanguage; });
    for (const int english : {0, 1}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        theApp.m_nLanguage = english;
        auto doc = MakeDoc(12, kLevels);
        auto v = MakeView(*doc);
        v->ArrangeControls();
        QComboBox* combo = v->m_comboGauge;
        ASSERT_EQ(combo->count(), 13);
        EXPECT_EQ(combo->itemText(12), QString::fromStdString(g_strAverage));
        // A box of the same font and entries, as wide as its entries need.
        QComboBox probe;
        probe.setFont(combo->font());
        probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (int i = 0; i < combo->count(); ++i)
            probe.addItem(combo->itemText(i));
        EXPECT_GE(combo->width(), probe.sizeHint().width());
        EXPECT_GE(v->m_sbZoom->x(), combo->geometry().right());
    }
    theApp.m_nLanguage = 0;
    labels::ApplyLanguage(0);
}

// The auxiliary tabs s-t, Q-t and lgQ-lgs come and go; a self-balanced view ends on tab 0.
TEST(ViewAuxCurves, AuxiliaryTabsComeAndGo) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    ASSERT_EQ(v->m_tabCurves->count(), 3);
    v->SelectCurveTab(2);
    v->OnAuxCurve();
    EXPECT_EQ(v->m_bAuxCurves, 1);
    ASSERT_EQ(v->m_tabCurves->count(), 6);
    EXPECT_EQ(v->m_tabCurves->tabText(3), QStringLiteral("s-t曲线"));
    EXPECT_EQ(v->m_tabCurves->tabText(5), QStringLiteral("lgQ-lgs曲线"));
    EXPECT_EQ(v->m_tabCurves->currentIndex(), 2);
    platform::CTestCmdUI ui(33005);
    v->OnCmdMsg(33005, &ui);
    EXPECT_EQ(ui.m_nCheck, 1);
    v->SelectCurveTab(4);
    v->OnAuxCurve();
    EXPECT_EQ(v->m_bAuxCurves, 0);
    EXPECT_EQ(v->m_tabCurves->count(), 3);
    EXPECT_EQ(v->m_tabCurves->currentIndex(), 0);

    MakeSelfBalanced(*doc);
    v->OnTestSetupChanged();
    ASSERT_EQ(v->m_tabCurves->count(), 4);
    v->SelectCurveTab(2);
    v->OnAuxCurve();
    ASSERT_EQ(v->m_tabCurves->count(), 7);
    // The fourth tab is the s-t curve's even though the view showed four tabs when it was named.
    EXPECT_EQ(v->m_tabCurves->tabText(3), QStringLiteral("s-t曲线"));
    EXPECT_EQ(v->m_tabCurves->tabText(6), QStringLiteral("等效Q-s曲线"));
    EXPECT_EQ(v->m_tabCurves->currentIndex(), 0);
    v->SelectCurveTab(1);
    v->OnAuxCurve();
    EXPECT_EQ(v->m_tabCurves->count(), 4);
    EXPECT_EQ(v->m_tabCurves->currentIndex(), 0);
}

// Refresh after a setup change: unit heads, curve tabs by test kind, load axes.
TEST(ViewSetupRefresh, HeadsTabsAndLoadAxesFollowTheSetup) {
    auto doc = MakeDoc(2, kLevels, 5);
    doc->m_DataSetDlg.m_CheckP = 1;
    doc->m_InitSetDlg.m_nKp = 1;
    doc->m_InitSetDlg.m_fBoardArea = 0.7f;
    auto v = MakeView(*doc);
    CGridCtrl* d = v->m_pGridDetail;
    EXPECT_EQ(d->GetItemText(0, 0), QStringLiteral("控载\r\n(kPa)"));
    EXPECT_EQ(d->GetItemText(0, 4), QStringLiteral("荷载\r\n(kPa)"));
    EXPECT_EQ(v->m_pGridSummary->GetItemText(0, 1), QStringLiteral("荷载(kPa)"));
    // 300 kN on 0.7 m² is 428.57 kPa.
    EXPECT_FLOAT_EQ(v->m_Graph[0]->m_fXMax, 428.0f);
    EXPECT_FLOAT_EQ(v->m_Graph[1]->m_fXMax, 428.0f);
    EXPECT_FLOAT_EQ(v->m_Graph[3]->m_fYMax, 428.0f);
    EXPECT_EQ(v->m_tabCurves->count(), 3);
    EXPECT_EQ(v->m_tabCurves->tabText(0), QStringLiteral("p-s曲线"));

    struct Case {
        const char* what;
        int type;
        int standard;
        int method;
        bool self;
        int tabs;
        const char* last;
    };
    const Case cases[] = {
        {"self-balanced, both groups", 3, 0, 1, true, 4, "等效Q-s曲线"},
        {"bolt uplift under standard 4", 2, 4, 1, false, 1, "U-δ曲线"},
        {"horizontal cyclic", 10, 0, 0, false, 2, "H-ΔY₀/ΔH曲线"},
        {"pile compression", 0, 0, 1, false, 3, "s-lgt曲线"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d2 = MakeDoc(2, kLevels, c.type);
        if (c.self)
            MakeSelfBalanced(*d2);
        d2->m_DataSetDlg.m_nStandard = c.standard;
        d2->m_InitSetDlg.m_nTestMethod = c.method;
        auto v2 = MakeView(*d2);
        ASSERT_EQ(v2->m_tabCurves->count(), c.tabs);
        EXPECT_EQ(v2->m_tabCurves->tabText(c.tabs - 1), QString::fromUtf8(c.last));
    }

    // A remembered fifth tab falls back to the first when the auxiliary tabs are off.
    auto d3 = MakeDoc(2, kLevels);
    auto v3 = MakeView(*d3);
    v3->OnAuxCurve();
    v3->SelectCurveTab(4);
    v3->m_bAuxCurves = 0;
    d3->m_InitSetDlg.m_nExpType = 10;
    d3->m_InitSetDlg.m_nTestMethod = 0;
    v3->OnTestSetupChanged();
    EXPECT_EQ(v3->m_tabCurves->count(), 2);
    EXPECT_EQ(v3->m_tabCurves->currentIndex(), 0);
    EXPECT_TRUE(Shown(v3->m_Graph[0]));
}

// A new sensor value moves the readings of its gauge by the difference, nothing else; undo
// moves them back.
TEST(ViewRebase, ChangedSensorValueShiftsOnlyItsGaugeAndUndoShiftsBack) {
    auto doc = MakeDoc(3, kLevels);
    for (Data_Struct& row : doc->m_TestData.m_vData) {
        row.m_fDisp[1] = 1.234f;
        row.m_fDisp[2] = 1.235f;
    }
    doc->m_TestData.m_vData[4].m_fDisp[1] = NO_READING;
    doc->m_TestData.RebuildTables();
    auto v = MakeView(*doc);
    view::InstallLayoutHooks();
    docui::ShellHooks().hasView = [](const CQEL_VZIVDoc&) { return true; };
    CSensorSetDlg& s = doc->m_SensorSetDlg;
    for (int i = 0; i < 16; ++i)
        s.m_fCorrection[i] = s.m_fPrevCorrection[i] = 10.0f;

    // Confirming the dialog without a change keeps every reading as it was.
    v->RebaseGauges(s.m_fPrevCorrection, s.m_fCorrection);
    EXPECT_EQ(doc->m_TestData.m_vData[0].m_fDisp[1], 1.234f);

    doc->SaveUndo(4);
    s.m_fCorrection[1] = 10.5f;
    v->RebaseGauges(s.m_fPrevCorrection, s.m_fCorrection);
    const auto& rows = doc->m_TestData.m_vData;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 4) {
            EXPECT_EQ(rows[i].m_fDisp[1], NO_READING);
            continue;
        }
        EXPECT_NEAR(rows[i].m_fDisp[1], 1.734f, 1e-5f) << i;
        EXPECT_EQ(rows[i].m_fDisp[2], 1.235f) << i;
        EXPECT_EQ(rows[i].m_fDisp[0], kLevels[i] / 100.0f) << i;
    }
    EXPECT_EQ(v->m_pGridDetail->GetItemText(2, 5), QStringLiteral("1.73")); // gauge 2

    doc->OnEditUndo();
    EXPECT_FLOAT_EQ(s.m_fCorrection[1], 10.0f);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i != 4) {
            EXPECT_NEAR(rows[i].m_fDisp[1], 1.234f, 1e-5f) << i;
        }
    }
    EXPECT_EQ(v->m_pGridDetail->GetItemText(2, 5), QStringLiteral("1.23"));
    docui::ViewHooks() = {};
    docui::ShellHooks().hasView = nullptr;
}

// The axis dialog on the current curve: its values go to the first three curves and the document.
TEST(ViewAxisDialog, UserAxesGoToTheFirstThreeCurvesAndTheDocument) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    v->SelectCurveTab(1);
    for (CGraph* g : v->m_Graph) {
        g->m_fXDataMax = 300.0f;
        g->m_fYDataMax = 3.0f;
        g->m_fYDataMin = 0.0f;
    }
    doc->m_nScale = 1;
    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1271)->Click(); // user-defined
        dlg.SetDlgItemText(1199, "350");
        dlg.SetDlgItemText(1202, "20");
        dlg.GetDlgItem(IDOK)->Click();
    });
    EXPECT_TRUE(platform::RouteCommand(platform::CCmdChain::Single(v.get()), 32996));
    // Coordinate mode 2 on the s-lgQ curve: the x axis ends at the next decade.
    EXPECT_FLOAT_EQ(v->m_Graph[1]->m_fXMax, 1000.0f);
    EXPECT_EQ(v->m_Graph[1]->m_nDecades, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(v->m_Graph[i]->m_fYMax, 20.0f) << i;
        EXPECT_TRUE(v->m_Graph[i]->m_bUserAxis) << i;
    }
    EXPECT_FALSE(v->m_Graph[3]->m_bUserAxis);
    EXPECT_EQ(doc->m_AxisSettings.m_bUserYAxis, 1);
    EXPECT_FLOAT_EQ(doc->m_AxisSettings.m_fAxisYMax, 20.0f);
}

// Offscreen pictures of the form in both chart modes.
TEST(ViewGrab, SplitAndTablesOnlyModes) {
    auto doc = MakeDoc(4, kLevels);
    auto v = MakeView(*doc, 1200);
    v->show(); // resizes reach the grids at once, as on screen
    v->LayoutTablesAndCurves();
    v->SelectCurveTab(0);
    const QString dir = QStringLiteral(QEL_BINARY_DIR "/grabs");
    QDir().mkpath(dir);
    v->OnHScroll(view::SB_THUMBTRACK, 15, v->m_sbZoom);
    EXPECT_TRUE(v->grab().save(dir + "/view_layout_split.png"));
    v->OnChartSwitch();
    EXPECT_TRUE(v->grab().save(dir + "/view_layout_tables_only.png"));
}

// After an undo that changed the rows, the tables take the new row and level counts; a curve
// refresh gives the curves the record again and shows the first tab.
TEST(ViewRefresh, ResizedTablesAndRefreshedCurves) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    const int rows = v->m_pGridDetail->GetRowCount();
    v->ResizeTables(-3, 2);
    EXPECT_EQ(v->m_pGridDetail->GetRowCount(), rows - 3);
    EXPECT_EQ(v->m_pGridSummary->GetRowCount(), 2 + 3);
    for (CGraph* g : v->m_Graph)
        g->SetData(nullptr);
    v->SelectCurveTab(2);
    v->RefreshCurves(true);
    EXPECT_EQ(v->m_tabCurves->currentIndex(), 0);
    for (CGraph* g : v->m_Graph)
        EXPECT_EQ(g->m_pRecord, &doc->m_TestData);
}

// A double click on a curve's axis band opens the axis dialog of the current curve.
TEST(ViewAxisDialog, DoubleClickOnTheAxisBandOpensTheDialog) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    v->show();
    v->LayoutTablesAndCurves();
    v->SelectCurveTab(0);
    CGraph* g = v->m_Graph[0];
    g->grab(); // lays out the plot and the axis bands
    const GraphRect band = g->m_rcYAxisBand;
    ASSERT_GT(band.Width(), 0);
    ScriptedUi ui;
    ui.Dialog(IDCANCEL);
    g->OnLButtonDblClk(0, QPoint((band.left + band.right) / 2, (band.top + band.bottom) / 2));
    EXPECT_EQ(ui.Shown().size(), 1u);
    EXPECT_FALSE(g->m_bRescale);
}

// A zoom step goes into the undo history; undo gives the axes back.
TEST(ViewZoom, UndoGivesTheZoomedAxisBack) {
    auto doc = MakeDoc(2, kLevels);
    auto v = MakeView(*doc);
    view::InstallLayoutHooks();
    view::GetEditHooks().saveUndo = [](CQEL_VZIVDoc& d, int kind) { return d.SaveUndo(kind); };
    v->SelectCurveTab(0);
    CGraph* g = v->m_Graph[0];
    g->m_fYDataMax = 10.0f;
    g->m_fYMax = 20.0f;
    g->m_fXMax = 400.0f;
    v->OnDeltaposVertZoom(-1);
    v->OnDeltaposHorzZoom(1);
    EXPECT_FLOAT_EQ(g->m_fYMax, 19.5f);
    EXPECT_FLOAT_EQ(g->m_fXMax, 500.0f);
    doc->OnEditUndo();
    EXPECT_FLOAT_EQ(g->m_fXMax, 400.0f);
    EXPECT_FLOAT_EQ(g->m_fYMax, 19.5f);
    doc->OnEditUndo();
    EXPECT_FLOAT_EQ(g->m_fYMax, 20.0f);
    view::GetEditHooks().saveUndo = nullptr;
    docui::ViewHooks() = {};
    docui::CurveHooks().repaint = nullptr;
    docui::CurveHooks().getExtents = nullptr;
    docui::CurveHooks().setExtents = nullptr;
}

// The document learns its test type while opening, before its view exists: the view's curves
// take the direction mode of the type when the view starts (settlement downward for compression).
TEST(ViewCurveDirection, CurvesTakeTheDirectionModeOfTheTestType) {
    const struct {
        int type;
        int mode;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {5, 0}};
    for (const auto& c : cases) {
        auto doc = MakeDoc(2, kLevels, c.type);
        auto v = MakeView(*doc);
        for (CGraph* g : v->m_Graph)
            EXPECT_EQ(g->m_nDirection, c.mode) << "type " << c.type;
    }
}

// The summary table lies hidden under the detail table while the view is first laid out, small
// and then at its full size: when the user turns to it, its columns share the table's width, and
// they keep sharing it when the tables are filled again after an edit.
TEST(ViewLayout, SummaryColumnsFillTheTableWhenShownAndAfterARefill) {
    auto doc = MakeDoc(2, kLevels);
    QWidget host;
    host.resize(1500, 850);
    auto* v = new CQEL_VZIVView(doc.get(), &host);
    v->resize(200, 100); // the frame's first size
    v->OnInitialUpdate();
    host.show();
    v->setGeometry(0, 0, 1500, 850);
    QApplication::processEvents();
    ASSERT_TRUE(v->m_bTableShown[0]);
    v->SelectTableTab(1);
    QApplication::processEvents();
    CGridCtrl* g = v->m_pGridSummary;
    auto expectFilled = [g](const char* when) {
        int sum = 0;
        for (int c = 0; c < g->GetColumnCount(); ++c) {
            EXPECT_GE(g->GetColumnWidth(c), 60) << when << " " << c;
            sum += g->GetColumnWidth(c);
        }
        EXPECT_EQ(sum, g->viewport()->width()) << when;
    };
    expectFilled("shown");
    std::vector<int> widths;
    for (int c = 0; c < g->GetColumnCount(); ++c)
        widths.push_back(g->GetColumnWidth(c));
    v->RefillTables(true);
    QApplication::processEvents();
    expectFilled("refilled");
    for (int c = 0; c < g->GetColumnCount(); ++c) // the spare pixels may fall to other columns
        EXPECT_NEAR(g->GetColumnWidth(c), widths[c], 1) << c;
}

// The summary of a maintained-load horizontal test with upper and lower gauges has ten columns
// that must share a narrow table: the serial-number column keeps its head whole (the text and the
// cell's margins), the others give up the pixels, and the columns still fill the table exactly.
TEST(ViewLayout, SummarySerialNumberHeadStaysWholeWhenTheColumnsShareANarrowTable) {
    for (int width : {1000, 1280, 1600}) {
        auto doc = MakeDoc(2, kLevels, 10);
        doc->m_InitSetDlg.m_strComboExpType = g_strExpHorizontal;
        doc->m_InitSetDlg.m_nTestMethod = 1;
        doc->m_TestData.m_strInfo[12] = g_strExpHorizontal + " JGJ106";
        doc->m_SensorSetDlg.m_nDirection[1] = 0;
        for (int ch = 0; ch < 2; ++ch) {
            doc->m_TestData.m_nDirection[ch] = doc->m_SensorSetDlg.m_nDirection[ch];
            doc->m_TestData.m_bChannel[ch] = 1;
        }
        doc->m_TestData.RebuildTables();
        ASSERT_TRUE(doc->m_TestData.HasBothGroups());
        QWidget host;
        CQEL_VZIVView* v = ShowSummary(host, doc.get(), width, 850);
        for (int pass = 0; pass < 2; ++pass) { // as laid out, then refilled after an edit
            CGridCtrl* g = v->m_pGridSummary;
            ASSERT_EQ(g->GetColumnCount(), 10);
            ASSERT_EQ(g->GetItemText(0, 0), QString::fromStdString(g_strSerialNo));
            const int head = g->GetCellExtent(0, 0).width() + 2 * g->GetCellMargin();
            EXPECT_GE(g->GetColumnWidth(0), head) << "width " << width << " pass " << pass;
            int sum = 0;
            for (int c = 0; c < g->GetColumnCount(); ++c)
                sum += g->GetColumnWidth(c);
            // the columns fill the table, or, when their heads need more, it scrolls to the last
            EXPECT_GE(sum, g->viewport()->width()) << "width " << width << " pass " << pass;
            EXPECT_EQ(g->horizontalScrollBar()->maximum(), sum - g->viewport()->width())
                << "width " << width << " pass " << pass;
            v->RefillTables(true);
            QApplication::processEvents();
        }
    }
}

// A summary whose numbers grow wider down every column, in a table too narrow for them: each column
// keeps the width of its widest number, the last line's, and the table scrolls sideways.
TEST(ViewLayout, SummaryNumbersThatGrowDownTheirColumnsShowWholeInANarrowTable) {
    const std::vector<float> loads = {8, 8, 96, 96, 972, 972, 9684, 9684, 96852, 96852};
    for (int width : {420, 560}) {
        auto doc = MakeDoc(4, loads);
        QWidget host;
        CQEL_VZIVView* v = ShowSummary(host, doc.get(), width, 700);
        CGridCtrl* g = v->m_pGridSummary;
        const int pad = 2 * g->GetCellMargin() + 1; // the text, the margins and the grid line
        int sum = 0;
        for (int c = 0; c < g->GetColumnCount(); ++c)
            sum += g->GetColumnWidth(c);
        EXPECT_GT(sum, g->viewport()->width()) << "width " << width << ": the texts need more than the table";
        for (int r = g->GetFixedRowCount(); r < g->GetRowCount(); ++r)
            for (int c = 0; c < g->GetColumnCount(); ++c) {
                const CGridCell* cell = g->GetCell(r, c);
                if (!cell || cell->IsTextEmpty() || cell->IsCovered() || cell->HasSpan())
                    continue;
                EXPECT_GE(g->GetColumnWidth(c), g->GetCellExtent(r, c).width() + pad)
                    << "width " << width << ": \"" << g->GetItemText(r, c).toStdString() << "\" at " << r << "," << c;
            }
    }
}

// On a field laptop's screen the summary table gets half of a window 1024 to 1600 pixels wide.
// Whatever its layout, every head and every number shows whole (a head over several columns over
// all of them): the columns that can spare pixels give them, the columns fill the table exactly
// when the texts allow it, and otherwise the table scrolls sideways to its last column.
TEST(ViewLayout, SummaryHeadsAndNumbersShowWholeInATableOfAnyWidth) {
    enum Kind { Plain, Kpa, SelfBalanced, Horizontal, Cyclic, CyclicBoth };
    struct Case {
        const char* what;
        Kind kind;
        int columns;
        bool fillsAt1600; // the texts leave room to fill a table half of 1600 pixels
    };
    const Case cases[] = {
        {"plain compression", Plain, 6, true},
        {"plate in kPa", Kpa, 6, true},
        {"self-balanced, both groups", SelfBalanced, 8, true},
        {"horizontal, upper and lower gauges", Horizontal, 10, true},
        {"cyclic horizontal, one group", Cyclic, 11, false},
        {"cyclic horizontal, both groups", CyclicBoth, 15, false},
    };
    for (const Case& k : cases)
        for (int width : {1000, 1024, 1280, 1366, 1600}) {
            const bool cyclic = k.kind == Cyclic || k.kind == CyclicBoth;
            auto doc = MakeDoc(4, kLevels, k.kind == Kpa ? 4 : 0);
            if (k.kind == Kpa)
                doc->m_InitSetDlg.m_nKp = 1;
            if (k.kind == SelfBalanced)
                MakeSelfBalanced(*doc);
            if (k.kind == Horizontal || cyclic) {
                doc->m_InitSetDlg.m_nExpType = 10;
                doc->m_InitSetDlg.m_strComboExpType = g_strExpHorizontal;
                doc->m_InitSetDlg.m_nTestMethod = cyclic ? 0 : 1;
                doc->m_TestData.m_strInfo[12] = g_strExpHorizontal + " JGJ106";
                for (int ch = 0; ch < 4; ++ch) {
                    doc->m_SensorSetDlg.m_nDirection[ch] = k.kind == Cyclic || ch < 2 ? 1 : 0;
                    doc->m_TestData.m_nDirection[ch] = doc->m_SensorSetDlg.m_nDirection[ch];
                    doc->m_TestData.m_bChannel[ch] = 1;
                }
                doc->m_TestData.RebuildTables();
            }
            const std::string what = std::string(k.what) + ", window " + std::to_string(width);
            QWidget host;
            CQEL_VZIVView* v = ShowSummary(host, doc.get(), width, 768);
            for (int pass = 0; pass < 2; ++pass) { // as laid out, then refilled after an edit
                const std::string when = what + (pass ? ", refilled" : ", laid out");
                CGridCtrl* g = v->m_pGridSummary;
                ASSERT_EQ(g->GetColumnCount(), k.columns) << when;
                // the text, the margins either side and the cell's grid line
                const int pad = 2 * g->GetCellMargin() + 1;
                for (int r = 0; r < g->GetRowCount(); ++r)
                    for (int c = 0; c < g->GetColumnCount(); ++c) {
                        const CGridCell* cell = g->GetCell(r, c);
                        ASSERT_NE(cell, nullptr);
                        if (cell->IsTextEmpty() || (cell->IsCovered() && !cell->HasSpan()))
                            continue;
                        int span = 0;
                        for (int j = c; j <= c + cell->GetColSpan(); ++j)
                            span += g->GetColumnWidth(j);
                        EXPECT_GE(span, g->GetCellExtent(r, c).width() + pad)
                            << when << ": \"" << g->GetItemText(r, c).toStdString() << "\" at " << r << ","
                            << c;
                    }
                int sum = 0;
                for (int c = 0; c < g->GetColumnCount(); ++c)
                    sum += g->GetColumnWidth(c);
                const int shown = g->viewport()->width();
                EXPECT_GE(sum, shown) << when;
                EXPECT_EQ(g->horizontalScrollBar()->maximum(), sum - shown) << when;
                if (width == 1600 && k.fillsAt1600) {
                    EXPECT_EQ(sum, shown) << when;
                }
                v->RefillTables(true);
                QApplication::processEvents();
            }
        }
}

// A cyclic horizontal test with upper and lower gauges heads its summary's fifteen columns in
// three rows: the displacements of each group under loading and unloading, the horizontal
// displacement, the gauges' difference and the rotation, each head over its own columns.
TEST(ViewLayout, CyclicSummaryOfBothGaugeGroupsHeadsEachColumn) {
    auto doc = MakeDoc(4, kLevels, 10);
    doc->m_InitSetDlg.m_strComboExpType = g_strExpHorizontal;
    doc->m_InitSetDlg.m_nTestMethod = 0;
    doc->m_TestData.m_strInfo[12] = g_strExpHorizontal + " JGJ106";
    for (int ch = 0; ch < 4; ++ch) {
        doc->m_SensorSetDlg.m_nDirection[ch] = ch < 2 ? 1 : 0;
        doc->m_TestData.m_nDirection[ch] = doc->m_SensorSetDlg.m_nDirection[ch];
        doc->m_TestData.m_bChannel[ch] = 1;
    }
    doc->m_TestData.RebuildTables();
    ASSERT_TRUE(doc->IsHorizontalCyclicTest());
    ASSERT_TRUE(doc->m_TestData.HasBothGroups());
    auto v = MakeView(*doc);
    CGridCtrl* g = v->m_pGridSummary;
    ASSERT_EQ(g->GetColumnCount(), 15);
    ASSERT_EQ(g->GetFixedRowCount(), 3);
    struct Head {
        int row, col;
        const char* text;
        int rows, cols; // the rows and columns the cell covers
    };
    const Head heads[] = {
        {0, 0, "序号", 3, 1},        {0, 1, "荷载(kN)", 3, 1},    {0, 2, "历时(min)", 1, 2},
        {1, 2, "本级", 2, 1},        {1, 3, "累计", 2, 1},        {0, 4, "循环数", 3, 1},
        {0, 5, "加载位移(mm)", 1, 2}, {1, 5, "上表", 2, 1},        {1, 6, "下表", 2, 1},
        {0, 7, "卸载位移(mm)", 1, 2}, {1, 7, "上表", 2, 1},        {1, 8, "下表", 2, 1},
        {0, 9, "水平位移(mm)", 1, 4}, {1, 9, "加载", 1, 2},        {1, 11, "卸载", 1, 2},
        {2, 9, "本级", 1, 1},        {2, 10, "累计", 1, 1},       {2, 11, "本级", 1, 1},
        {2, 12, "累计", 1, 1},       {0, 13, "加载上下表读数差(mm)", 3, 1}, {0, 14, "转角(°)", 3, 1},
    };
    for (const Head& h : heads) {
        EXPECT_EQ(g->GetItemText(h.row, h.col), QString::fromUtf8(h.text)) << h.row << "," << h.col;
        const CGridCell* cell = g->GetCell(h.row, h.col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetRowSpan() + 1, h.rows) << h.text;
        EXPECT_EQ(cell->GetColSpan() + 1, h.cols) << h.text;
    }
}

// Below the curves the zoom spinners and their captions stand clear of the alarm lamps and their
// captions, and every lamp caption shows its whole text, at the sizes a window takes.
TEST(ViewLayout, SpinnersStandClearOfTheLampsAndLampCaptionsShowWhole) {
    auto doc = MakeDoc(2, kLevels);
    QWidget host;
    host.resize(1600, 900);
    auto* v = new CQEL_VZIVView(doc.get(), &host);
    v->OnInitialUpdate();
    host.show();
    const int lamps[] = {1072, 1154, 1155, 1156, 1157, 1073, 1074, 1079, 1077, 1078};
    const int captions[] = {1072, 1154, 1155, 1156, 1157};
    for (QSize size : {QSize(1000, 700), QSize(1280, 800), QSize(1600, 900)}) {
        v->setGeometry(QRect(QPoint(0, 0), size));
        QApplication::processEvents();
        for (QWidget* w : {Item(*v, 1250), Item(*v, 1249), v->m_spinVertZoom, v->m_spinHorzZoom}) {
            ASSERT_TRUE(Shown(w));
            for (int id : lamps)
                EXPECT_FALSE(w->geometry().intersects(Item(*v, id)->geometry()))
                    << size.width() << " lamp item " << id << " under a spinner row control";
        }
        for (int id : captions) {
            auto* label = qobject_cast<QLabel*>(Item(*v, id));
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << size.width() << " " << label->text().toStdString();
        }
    }
}

// The detail table's heads show whole: every head text, the cell's margins either side and its
// grid line, fits the columns and the rows its cell covers. A cyclic horizontal test with two
// jacks heads each jack's column "荷载(kN)" over "1#荷重" / "2#荷重", in row 0 alone.
TEST(ViewLayout, DetailHeadsShowWholeOverTheJackColumns) {
    const char* fixtures[] = {"vz6/vz6_501_cyclic_two_groups.qel", "vz6/vz6_501_self_balanced_jacks.qel"};
    for (const char* f : fixtures)
        for (int width : {1024, 1600}) {
            const std::string when = std::string(f) + ", window " + std::to_string(width);
            CQEL_VZIVDoc doc;
            // a cyclic test of fast loading asks on opening whether its minute-0 readings are shown
            platform::ScriptedAnswers::Push(IDYES);
            ASSERT_TRUE(doc.OnOpenDocument(std::string(QEL_FIXTURES_DIR "/") + f)) << when;
            platform::ScriptedAnswers::Reset();
            QWidget host;
            host.resize(width, 768);
            CPrintSetDlg settings; // the print choices leave out the detail columns they do not print
            auto* v = new CQEL_VZIVView(&doc, &host);
            v->m_pPrintSet = &settings;
            v->resize(200, 100);
            v->OnInitialUpdate();
            host.show();
            v->setGeometry(0, 0, width, 768);
            QApplication::processEvents();
            v->SelectTableTab(0);
            QApplication::processEvents();
            CGridCtrl* g = v->m_pGridDetail;
            ASSERT_NE(g, nullptr);
            ASSERT_GE(g->GetRowCount(), 2) << when;
            const int pad = 2 * g->GetCellMargin() + 1;
            const std::vector<int>& hidden = g->GetPrintHiddenColumns();
            int jackHeads = 0;
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < g->GetColumnCount(); ++c) {
                    const CGridCell* cell = g->GetCell(r, c);
                    ASSERT_NE(cell, nullptr);
                    if (cell->IsTextEmpty() || cell->IsCovered())
                        continue;
                    int wide = 0, high = 0, shown = 0;
                    bool overJack = false;
                    for (int j = c; j <= c + cell->GetColSpan(); ++j) {
                        wide += g->GetColumnWidth(j);
                        shown += std::count(hidden.begin(), hidden.end(), j) ? 0 : 1;
                        overJack = overJack || (r == 0 && g->GetItemText(1, j).contains("#荷重"));
                    }
                    if (shown == 0)
                        continue; // a head of columns left out: not on the screen
                    jackHeads += overJack ? 1 : 0;
                    for (int j = r; j <= r + cell->GetRowSpan(); ++j)
                        high += g->GetRowHeight(j);
                    const QSize text = g->GetCellExtent(r, c);
                    const std::string at = when + ": \"" + g->GetItemText(r, c).toStdString() + "\" at " +
                                           std::to_string(r) + "," + std::to_string(c);
                    EXPECT_GE(wide, text.width() + pad) << at;
                    EXPECT_GE(high, text.height()) << at;
                }
            EXPECT_GT(jackHeads, 0) << when << ": the jack columns have their heads";
        }
}

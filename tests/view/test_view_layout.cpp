// The view's curve side: command names in the test's terms, the equivalent method, re-basing
// after a sensor change, the automatic settlement scale, zoom, chart modes and the refresh of
// tabs, heads and axes after a setup change.
#include "../common/scripted.h"
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/ui/command.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/viewlayout.h"

#include <QComboBox>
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

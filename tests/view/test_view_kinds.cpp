// The detail and summary tables of each test kind (plain, self-balanced, horizontal, cyclic), the
// heads in English, the first data block and the oil pressure of stored and manual records.
#include "../common/cputime.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gauges by direction: 1 settlement (downward), 0 upward, 2 pile top (self-balanced).
struct Recipe {
    int type = 0;   // test-type index
    int method = 1; // horizontal: 0 cyclic
    std::vector<int> dirs = {1, 1};
    std::vector<float> loads = {100, 100, 100, 200, 200, 200, 300, 300, 200, 100};
};

std::unique_ptr<CQEL_VZIVDoc> MakeDoc(const Recipe& s) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = 1;
    doc->m_InitSetDlg.m_nExpType = s.type;
    doc->m_InitSetDlg.m_nTestMethod = s.method;
    doc->m_DataSetDlg.m_CheckTime = 1;
    doc->m_DataSetDlg.m_CheckP = 1;
    CTestData& r = doc->m_TestData;
    if (s.type == 3) {
        doc->m_InitSetDlg.m_strComboExpType = g_strExpSelfBalanced;
        r.m_strInfo[12] = g_strExpSelfBalanced + " 试验";
    } else if (s.type == 10) {
        r.m_strInfo[12] = g_strExpHorizontal + " 试验";
    }
    for (int i = 0; i < 20; ++i)
        r.m_nLoadTime[i] = r.m_nMaxLevelTime[i] = r.m_nUnloadTime[i] = 15;
    const int n = int(s.dirs.size());
    for (int ch = 0; ch < 16; ++ch) {
        const bool on = ch < n;
        doc->m_SensorSetDlg.m_bChannel[ch] = on ? 1 : 0;
        doc->m_SensorSetDlg.m_nDirection[ch] = on ? s.dirs[size_t(ch)] : 1;
        r.m_bChannelUsed[ch] = on;
        r.m_bChannel[ch] = on ? 1 : 0;
        r.m_nDirection[ch] = on ? s.dirs[size_t(ch)] : 1;
        r.m_cChannelCode[ch] = on ? (s.dirs[size_t(ch)] == 0 ? '3' : '2') : '0';
        r.m_cChannelFlag[ch] = on ? 'T' : 'F';
    }
    int clock = 0;
    for (float load : s.loads) {
        Data_Struct row;
        row.m_fControlLoad = row.m_fLoad = load;
        char t[32];
        std::snprintf(t, sizeof t, "2021-03-05 %02d:%02d:00", 8 + clock / 60, clock % 60);
        row.m_strTime = t;
        clock += 5;
        row.m_fOilPressure = -1.0f;
        for (int ch = 0; ch < n; ++ch)
            row.m_fDisp[ch] = load / 100.0f + 0.1f * float(ch);
        r.m_vData.push_back(row);
    }
    r.RebuildTables();
    return doc;
}

std::unique_ptr<CQEL_VZIVView> MakeView(CQEL_VZIVDoc& doc) {
    auto v = std::make_unique<CQEL_VZIVView>(&doc);
    v->resize(1200, 700);
    v->OnInitialUpdate();
    return v;
}

} // namespace

// Summary layouts A-E and the detail columns of each kind.
TEST(ViewLayouts, ColumnsOfEachTestKind) {
    struct Case {
        const char* name;
        Recipe recipe;
        int detailColumns; // -1: not checked
        int firstGauge;
        int summaryColumns;
    } cases[] = {
        {"compression, four gauges", {0, 1, {1, 1, 1, 1}}, 12, 5, 6},
        // 5 + two upward and two downward gauges and the pile top + three averages blocks.
        {"self-balanced, 2 up, 2 down, 1 pile top", {3, 1, {0, 0, 1, 1, 2}}, 5 + 5 + 9, 5, 8},
        {"horizontal, both groups", {10, 1, {0, 1}}, -1, 5, 10},
        {"cyclic horizontal, one group", {10, 0, {1}, {50, 50, 0, 0, 50, 50, 0, 0, 100, 100}}, -1, 6, 11},
        {"cyclic horizontal, both groups", {10, 0, {0, 1}, {50, 50, 0, 0, 50, 50, 0, 0, 100, 100}}, -1, 6, 15},
    };
    for (const Case& c : cases) {
        auto doc = MakeDoc(c.recipe);
        auto view = MakeView(*doc);
        if (c.detailColumns >= 0) {
            EXPECT_EQ(view->m_pGridDetail->GetColumnCount(), c.detailColumns) << c.name;
        }
        EXPECT_EQ(view->BaseColumns(), c.firstGauge) << c.name;
        EXPECT_EQ(view->m_pGridSummary->GetColumnCount(), c.summaryColumns) << c.name;
    }
}

TEST(ViewLayouts, CyclicDetailShowsTheCycleAndItsDirectionInColumnOne) {
    Recipe recipe;
    recipe.type = 10;
    recipe.method = 0;
    recipe.dirs = {1};
    recipe.loads = {50, 50, 0, 0, 50, 50, 0, 0, 100, 100};
    auto doc = MakeDoc(recipe);
    doc->m_SensorSetDlg.m_bShowZeroMinute = 1;
    auto view = MakeView(*doc);
    CGridCtrl* g = view->m_pGridDetail;
    const char* cycle[10] = {"1↑", "1↑", "1↓", "1↓", "2↑", "2↑", "2↓", "2↓", "1↑", "1↑"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(g->GetItemText(2 + i, 1), QString::fromUtf8(cycle[i])) << i;
    EXPECT_EQ(g->GetItemText(1, 6), QString::fromStdString(g_strTable) + "1") << "the gauge from column 6";
}

TEST(ViewLayouts, EnglishHeadsNameTheGaugesTable1ToTable4) {
    // The program's source of the interface language (the documents apply it).
    labels::SetUiLanguageSource([] { return theApp.m_nLanguage; });
    theApp.m_nLanguage = 1;
    auto doc = MakeDoc(Recipe{0, 1, {1, 1, 1, 1}});
    auto view = MakeView(*doc);
    for (int c = 5; c < 9; ++c)
        EXPECT_EQ(view->m_pGridDetail->GetItemText(1, c), QStringLiteral("Table%1").arg(c - 4));
    view.reset();
    doc.reset();
    theApp.m_nLanguage = 0;
    labels::ApplyLanguage(0);
}

// The first data block above the readings, in a one-decimal document.
TEST(ViewLayouts, FirstBlockRowsCarryTheirMark) {
    auto doc = MakeDoc(Recipe{});
    doc->m_nVZ6Mode = 1;
    Data_Struct raw;
    raw.m_fControlLoad = raw.m_fLoad = 100.0f;
    raw.m_strTime = "2021-03-05 07:50:00";
    raw.m_fDisp[0] = raw.m_fDisp[1] = 0.5f;
    doc->m_TestData.m_vRawData.push_back(raw);
    doc->m_TestData.RebuildTables();
    auto view = MakeView(*doc);
    CGridCtrl* g = view->m_pGridDetail;
    EXPECT_EQ(g->GetItemText(2, 0), QStringLiteral("100.0Y"));
    EXPECT_EQ(g->GetItemText(3, 0), QStringLiteral("100.0"));
    EXPECT_EQ(g->GetRowCount(), 2 + 1 + int(doc->m_TestData.m_vData.size()));
}

// Two jacks of 63 MPa and 6300 kN (1 MPa per 200 kN), the equation switched off, converted by
// `method`.
static void UseTwoJacksOf63MPa(CQEL_VZIVDoc& doc, int method) {
    auto& conv = doc.m_DataSetDlg.m_ConversionDlg;
    conv.m_bEquation = 0;
    conv.m_nMethod = method;
    conv.m_iqiannumber = 2;
    conv.m_fqianstress = 63.0f;
    conv.m_fqianpress = 6300.0f;
    doc.m_DataSetDlg.m_fPressureCoef = 1.0f;
    doc.m_DataSetDlg.m_nADH = 3716;
}

// Two jacks of 63 MPa and 6300 kN, the equation switched off.
TEST(ViewPressure, ARepeatedStoredValueIsRecomputedAndAManualRecordIsNeitherStoredNorClamped) {
    auto setJacks = [](CQEL_VZIVDoc& doc) { UseTwoJacksOf63MPa(doc, 0); };
    {
        auto doc = MakeDoc(Recipe{0, 1, {1, 1}, {1000, 2000}});
        setJacks(*doc);
        for (Data_Struct& row : doc->m_TestData.m_vData)
            row.m_fOilPressure = 7.0f; // one value in every row: never measured
        auto view = MakeView(*doc);
        EXPECT_EQ(view->m_pGridDetail->GetItemText(2, 3), QStringLiteral("5.00"));
        EXPECT_EQ(view->m_pGridDetail->GetItemText(3, 3), QStringLiteral("10.00"));
        EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[1].m_fOilPressure, 10.0f) << "recomputed and stored";
    }
    {
        auto doc = MakeDoc(Recipe{0, 1, {1, 1}, {1000, 13000}});
        doc->m_bManualRecordDoc = 1;
        setJacks(*doc);
        auto view = MakeView(*doc);
        EXPECT_EQ(view->m_pGridDetail->GetItemText(2, 3), QStringLiteral("5.00"));
        EXPECT_EQ(view->m_pGridDetail->GetItemText(3, 3), QStringLiteral("65.00")) << "above 12600 kN, not clamped";
        for (const Data_Struct& row : doc->m_TestData.m_vData)
            EXPECT_EQ(row.m_fOilPressure, -1.0f) << "nothing stored";
    }
}

// A VZ6 file's first data block is the first level: thousands of readings at one load, whose
// stored pressures are one value (never measured) or missing. Each row shows the pressure of its
// load, and a block ten times longer costs about ten times more to refill, not a hundred.
TEST(ViewPressure, FirstBlockOfOneLoadShowsItsPressureAndRefillsInTimeProportionalToItsLength) {
    struct Case {
        const char* what;
        float stored; // every row's stored pressure
        std::vector<float> loads;
        std::vector<const char*> shown; // the pressure column of the rows, in order
    };
    // Two jacks of 63 MPa and 6300 kN: 1 MPa per 200 kN, 63 MPa above 12,600 kN.
    const Case cases[] = {
        {"one stored value", 7.0f, {1000, 1000, 1000, 1000}, {"5.00", "5.00", "5.00", "5.00"}},
        {"missing", -1.0f, {1000, 2000, 13000, 0}, {"5.00", "10.00", "63.00", "0.00"}},
    };
    auto makeDoc = [](const std::vector<float>& loads, float stored) {
        auto doc = MakeDoc(Recipe{});
        doc->m_nVZ6Mode = 1;
        UseTwoJacksOf63MPa(*doc, 0);
        for (std::size_t i = 0; i < loads.size(); ++i) {
            Data_Struct raw;
            raw.m_fControlLoad = raw.m_fLoad = loads[i];
            raw.m_fOilPressure = stored;
            char t[32];
            std::snprintf(t, sizeof t, "2021-03-05 %02d:%02d:00", 1 + int(i / 60 % 6), int(i % 60));
            raw.m_strTime = t;
            doc->m_TestData.m_vRawData.push_back(raw);
        }
        doc->m_TestData.RebuildTables();
        return doc;
    };
    for (const Case& c : cases) {
        auto doc = makeDoc(c.loads, c.stored);
        auto view = MakeView(*doc);
        ASSERT_EQ(view->m_nTableMode, 3) << c.what;
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(view->m_pGridDetail->GetItemText(2 + int(i), 3), QString::fromLatin1(c.shown[i]))
                << c.what << ", row " << i;
            EXPECT_EQ(view->m_pGridDetail->GetItemText(2 + int(i), 3),
                      QString::number(doc->m_TestData.m_vRawData[i].m_fOilPressure, 'f', 2))
                << c.what << ", stored pressure of row " << i;
        }
    }
    // The refill of a block of 1,000 and of 10,000 rows at one load, best of three each (processor
    // time of the thread).
    auto refill = [&](int rows) {
        auto doc = makeDoc(std::vector<float>(std::size_t(rows), 1000.0f), 7.0f);
        auto view = MakeView(*doc);
        double best = 1e30;
        for (int i = 0; i < 3; ++i) {
            for (Data_Struct& raw : doc->m_TestData.m_vRawData)
                raw.m_fOilPressure = 7.0f;
            const double t0 = ThreadCpuNanos();
            view->RefillTables(true);
            best = std::min(best, ThreadCpuNanos() - t0);
        }
        EXPECT_EQ(view->m_pGridDetail->GetItemText(2 + rows - 1, 3), QStringLiteral("5.00"))
            << rows << " rows";
        return best;
    };
    const double small = refill(1000), large = refill(10000);
    EXPECT_LT(large / small, 30.0) << "1,000 rows " << small / 1e6 << " ms, 10,000 rows " << large / 1e6
                                   << " ms";
}

// A one-level test: every reading at one load, their stored pressures one value (never
// measured). Each row shows the pressure of its load, and ten times the readings cost about ten
// times more to refill, not a hundred.
TEST(ViewPressure, ReadingsOfOneLoadShowTheirPressureAndRefillInTimeProportionalToTheirNumber) {
    auto makeDoc = [](int rows) {
        auto doc = MakeDoc(Recipe{0, 1, {1, 1}, std::vector<float>(std::size_t(rows), 1000.0f)});
        UseTwoJacksOf63MPa(*doc, 0);
        for (Data_Struct& row : doc->m_TestData.m_vData)
            row.m_fOilPressure = 7.0f;
        return doc;
    };
    auto refill = [&](int rows) {
        auto doc = makeDoc(rows);
        auto view = MakeView(*doc);
        EXPECT_EQ(view->m_nTableMode, 3);
        double best = 1e30;
        for (int i = 0; i < 3; ++i) {
            for (Data_Struct& row : doc->m_TestData.m_vData)
                row.m_fOilPressure = 7.0f;
            const double t0 = ThreadCpuNanos();
            view->RefillTables(true);
            best = std::min(best, ThreadCpuNanos() - t0);
        }
        // 1000 kN on two jacks of 6300 kN at 63 MPa
        for (int i : {0, 1, rows / 2, rows - 1}) {
            EXPECT_EQ(view->m_pGridDetail->GetItemText(2 + i, 3), QStringLiteral("5.00")) << rows << " rows, row " << i;
            EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[std::size_t(i)].m_fOilPressure, 5.0f) << rows << " rows, row " << i;
        }
        return best;
    };
    const double small = refill(1000), large = refill(10000);
    EXPECT_LT(large / small, 30.0) << "1,000 rows " << small / 1e6 << " ms, 10,000 rows " << large / 1e6
                                   << " ms";
}

// The measured-value method scales every shown load by the mean measured coefficient. Pressures
// worked out again (stored ones missing, or one value in every row) are those of the scaled loads
// in every row, the first data block's and the readings', as shown beside them and as stored.
// Two jacks of 6300 kN at 63 MPa give 1 MPa per 200 kN; the coefficient is 1.05:
// 1000 kN -> 1050 kN, 5.25 MPa; 2000 kN -> 2100 kN, 10.50 MPa; 3000 kN -> 3150 kN, 15.75 MPa.
TEST(ViewPressure, MeasuredFactorGivesEveryRowThePressureOfItsScaledLoad) {
    struct Case {
        const char* what;
        float stored; // every row's stored pressure, in both blocks
    };
    const Case cases[] = {{"missing", -1.0f}, {"one stored value", 7.0f}};
    struct Row {
        const char* load;
        const char* pressure;
    };
    const Row firstBlock[] = {{"1050.0", "5.25"}, {"1050.0", "5.25"}, {"2100.0", "10.50"}};
    const Row readings[] = {{"1050.0", "5.25"}, {"2100.0", "10.50"}, {"3150.0", "15.75"}};
    for (const Case& c : cases) {
        auto doc = MakeDoc(Recipe{0, 1, {1, 1}, {1000, 2000, 3000}});
        doc->m_nVZ6Mode = 1;
        UseTwoJacksOf63MPa(*doc, 3);
        doc->m_DataSetDlg.m_ConversionDlg.m_fEvenXiShu = 1.05f;
        CTestData& rec = doc->m_TestData;
        for (Data_Struct& row : rec.m_vData)
            row.m_fOilPressure = c.stored;
        for (int i = 0; i < 3; ++i) {
            Data_Struct raw;
            raw.m_fControlLoad = raw.m_fLoad = i < 2 ? 1000.0f : 2000.0f;
            raw.m_fOilPressure = c.stored;
            raw.m_strTime = "2021-03-05 07:5" + std::to_string(i) + ":00";
            rec.m_vRawData.push_back(raw);
        }
        rec.RebuildTables();
        auto view = MakeView(*doc);
        ASSERT_EQ(view->m_nTableMode, 3) << c.what;
        CGridCtrl* g = view->m_pGridDetail;
        for (int i = 0; i < 3; ++i) {
            const int r = 2 + i;
            EXPECT_EQ(g->GetItemText(r, 4), QString::fromLatin1(firstBlock[i].load)) << c.what << ", first block " << i;
            EXPECT_EQ(g->GetItemText(r, 3), QString::fromLatin1(firstBlock[i].pressure))
                << c.what << ", first block " << i;
            EXPECT_EQ(QString::number(rec.m_vRawData[std::size_t(i)].m_fOilPressure + 0.000052, 'f', 2),
                      QString::fromLatin1(firstBlock[i].pressure))
                << c.what << ", stored pressure of first block " << i;
        }
        for (int i = 0; i < 3; ++i) {
            const int r = 5 + i;
            EXPECT_EQ(g->GetItemText(r, 4), QString::fromLatin1(readings[i].load)) << c.what << ", reading " << i;
            EXPECT_EQ(g->GetItemText(r, 3), QString::fromLatin1(readings[i].pressure)) << c.what << ", reading " << i;
            EXPECT_EQ(QString::number(rec.m_vData[std::size_t(i)].m_fOilPressure + 0.000052, 'f', 2),
                      QString::fromLatin1(readings[i].pressure))
                << c.what << ", stored pressure of reading " << i;
        }
        // A second fill scales nothing again.
        view->RefillTables(true);
        EXPECT_EQ(g->GetItemText(7, 4), QStringLiteral("3150.0")) << c.what;
        EXPECT_EQ(g->GetItemText(7, 3), QStringLiteral("15.75")) << c.what;
    }
}

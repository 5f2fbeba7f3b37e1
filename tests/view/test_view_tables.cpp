// The test view: layout of the detail and summary tables per test kind, the refill from the
// record, the oil pressure shown for a load, tabs and the clock text.
#include "document/fileorg.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QTabBar>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

std::string TimeText(int minutes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2021-03-05 %02d:%02d:00", 8 + minutes / 60, minutes % 60);
    return buf;
}

// A compression test with gauges on the given channels (group '2', settlement), rows of
// (control load, settlement), three readings per level 0, 5, 15 minutes apart.
void FillRecord(CQEL_VZIVDoc& doc, int nGauges, const std::vector<float>& loads) {
    CTestData& r = doc.m_TestData;
    for (int i = 0; i < 20; ++i)
        r.m_nLoadTime[i] = r.m_nMaxLevelTime[i] = r.m_nUnloadTime[i] = 15;
    for (int ch = 0; ch < 16; ++ch) {
        doc.m_SensorSetDlg.m_bChannel[ch] = ch < nGauges ? 1 : 0;
        doc.m_SensorSetDlg.m_nDirection[ch] = 1;
        r.m_bChannelUsed[ch] = ch < nGauges;
        r.m_cChannelCode[ch] = ch < nGauges ? '2' : '0';
        r.m_cChannelFlag[ch] = ch < nGauges ? 'T' : 'F';
    }
    r.m_vData.clear();
    int clock = 0;
    float level = -1;
    int minute = 0;
    for (size_t i = 0; i < loads.size(); ++i) {
        Data_Struct row;
        if (loads[i] != level) {
            level = loads[i];
            minute = 0;
        } else {
            minute += 5;
        }
        row.m_fControlLoad = row.m_fLoad = loads[i];
        row.m_nMinute = minute;
        row.m_strTime = TimeText(clock);
        clock += 5;
        row.m_fOilPressure = -1.0f;
        for (int ch = 0; ch < nGauges; ++ch)
            row.m_fDisp[ch] = loads[i] / 100.0f + 0.1f * ch;
        r.m_vData.push_back(row);
    }
    r.RebuildTables();
}

std::unique_ptr<CQEL_VZIVDoc> MakeDoc(int nGauges, const std::vector<float>& loads) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = 1;
    doc->m_InitSetDlg.m_nExpType = 0;
    doc->m_DataSetDlg.m_CheckTime = 1;
    doc->m_DataSetDlg.m_CheckP = 1;
    FillRecord(*doc, nGauges, loads);
    return doc;
}

std::unique_ptr<CQEL_VZIVView> MakeView(CQEL_VZIVDoc& doc) {
    auto v = std::make_unique<CQEL_VZIVView>(&doc);
    v->resize(1200, 700);
    v->OnInitialUpdate();
    return v;
}

QString T(CGridCtrl* g, int r, int c) {
    return g->GetItemText(r, c);
}

const std::vector<float> kLevels = {100, 100, 100, 200, 200, 200, 300, 300, 300, 200, 200, 100, 100};

} // namespace

TEST(ViewDetailTable, CompressionTableModeThreeHasTwelveColumnsWithTheirHeads) {
    auto doc = MakeDoc(4, kLevels);
    auto view = MakeView(*doc);
    CGridCtrl* g = view->m_pGridDetail;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetColumnCount(), 12);
    EXPECT_EQ(view->BaseColumns(), 5);
    const char* row0[] = {"控载\r\n(kN)",  "观测时间",     "间隔时间\r\n(min)",
                          "油压\r\n(MPa)", "荷载\r\n(kN)", "沉降(mm)"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(T(g, 0, c), QString::fromUtf8(row0[c])) << c;
    for (int c = 5; c < 9; ++c)
        EXPECT_EQ(T(g, 1, c), QString::fromStdString(g_strTable) + QString::number(c - 4));
    EXPECT_EQ(T(g, 0, 9), QStringLiteral("平均沉降(mm)"));
    EXPECT_EQ(T(g, 1, 9), QStringLiteral("本次"));
    EXPECT_EQ(T(g, 1, 10), QStringLiteral("累计"));
    EXPECT_EQ(T(g, 1, 11), QStringLiteral("本级"));
    // Interval, oil pressure and the averages are not typed into.
    for (int c : {2, 3, 9, 10, 11})
        EXPECT_FALSE(g->IsCellEditable(2, c)) << c;
    for (int c : {0, 1, 4, 5})
        EXPECT_TRUE(g->IsCellEditable(2, c)) << c;
}

TEST(ViewDetailTable, KpaHeadsAndTableModeZeroPutTheIntervalAtColumnOne) {
    auto doc = MakeDoc(2, kLevels);
    doc->m_InitSetDlg.m_nKp = 1;
    doc->m_InitSetDlg.m_fBoardArea = 0.5f;
    doc->m_DataSetDlg.m_CheckTime = 0;
    doc->m_DataSetDlg.m_CheckP = 0;
    auto view = MakeView(*doc);
    CGridCtrl* g = view->m_pGridDetail;
    EXPECT_EQ(view->m_nTableMode, 0);
    EXPECT_EQ(g->GetColumnCount(), 3 + 2 + 3);
    EXPECT_EQ(T(g, 0, 0), QStringLiteral("控载\r\n(kPa)"));
    EXPECT_EQ(T(g, 0, 1), QStringLiteral("间隔时间\r\n(min)"));
    EXPECT_FALSE(g->IsCellEditable(2, 1));
    // 100 kN on 0.5 m² shows 200 kPa.
    EXPECT_EQ(T(g, 2, 0), QStringLiteral("200"));
    EXPECT_EQ(T(g, 2, 2), QStringLiteral("200"));
    // The document leaves its unit and table mode in the program's settings: put them back.
    view.reset();
    doc->m_InitSetDlg.m_nKp = 0;
    doc->m_DataSetDlg.m_CheckTime = 1;
    doc->m_DataSetDlg.m_CheckP = 1;
}

TEST(ViewDetailTable, RowsShowLoadsTimesIntervalsAndUnloadingInRed) {
    auto doc = MakeDoc(2, kLevels);
    auto view = MakeView(*doc);
    CGridCtrl* g = view->m_pGridDetail;
    EXPECT_EQ(g->GetRowCount(), 2 + int(kLevels.size()));
    // First reading: 100 kN at 08:00:00, minute 0.
    EXPECT_EQ(T(g, 2, 0), QStringLiteral("100"));
    EXPECT_EQ(T(g, 2, 1), QStringLiteral("08:00:00"));
    EXPECT_EQ(T(g, 3, 2), QString::number(doc->m_TestData.m_vMinute[1]));
    EXPECT_EQ(T(g, 2, 5), QStringLiteral("1.00"));
    EXPECT_EQ(T(g, 2, 6), QStringLiteral("1.10"));
    const QColor blue(0, 0, 255), red(255, 0, 0);
    for (int i = 6; i <= 8; ++i) // the 300 kN level
        EXPECT_EQ(g->GetItemFgColour(i + 2, 4), blue) << i;
    for (int i = 9; i < int(kLevels.size()); ++i) // unloading levels
        EXPECT_EQ(g->GetItemFgColour(i + 2, 4), red) << i;
    // The summary: one line per level, in the level's colour.
    CGridCtrl* s = view->m_pGridSummary;
    EXPECT_EQ(s->GetColumnCount(), 6);
    EXPECT_EQ(s->GetRowCount(), 2 + 5);
    EXPECT_EQ(T(s, 0, 4), QStringLiteral("沉降(mm)"));
    EXPECT_EQ(T(s, 2, 1), QStringLiteral("100"));
    EXPECT_EQ(T(s, 4, 1), QStringLiteral("300"));
    EXPECT_EQ(s->GetItemFgColour(5, 1), red);
    EXPECT_EQ(s->GetItemFgColour(4, 1), blue);
}

// Gauge readings, their averages and the summary's settlements take the decimals the reports print
// them with: three only for a rock-foundation test (position 9 of an integer-load document, 7 of a
// one-decimal document) whose sensors are set to three decimals, two for any other test whatever
// its stored setting.
TEST(ViewDetailTable, DisplacementsShowTheDecimalsTheReportsPrint) {
    const struct {
        int vz6, type, decimals;
        const char* gauge;
        int shown; // decimals of every displacement cell
    } cases[] = {
        {0, 9, 3, "1.047", 3}, {0, 9, 2, "1.05", 2}, {0, 0, 3, "1.05", 2}, {0, 7, 3, "1.05", 2},
        {1, 7, 3, "1.047", 3}, {1, 7, 2, "1.05", 2}, {1, 0, 3, "1.05", 2}, {1, 5, 3, "1.05", 2},
    };
    auto decimals = [](const QString& s) {
        const int dot = s.indexOf('.');
        return dot < 0 ? 0 : int(s.size()) - dot - 1;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.vz6 ? "one-decimal" : "integer-load") + " type " + std::to_string(c.type) +
                     " with " + std::to_string(c.decimals));
        auto doc = MakeDoc(2, kLevels);
        doc->m_nVZ6Mode = c.vz6;
        doc->m_InitSetDlg.m_nExpType = c.type;
        doc->m_SensorSetDlg.m_nDecimals = c.decimals;
        doc->m_TestData.m_vData[0].m_fDisp[0] = 1.047f;
        doc->m_TestData.RebuildTables();
        auto view = MakeView(*doc);
        CGridCtrl* g = view->m_pGridDetail;
        EXPECT_EQ(T(g, 2, 5), QString::fromLatin1(c.gauge));
        // Gauges and the three averages of every reading line.
        for (int r = 2; r < 2 + int(kLevels.size()); ++r)
            for (int col = 5; col < 10; ++col)
                EXPECT_EQ(decimals(T(g, r, col)), c.shown) << "detail line " << r << " column " << col << ": "
                                                            << T(g, r, col).toStdString();
        // The settlement of each level and the cumulative one.
        CGridCtrl* s = view->m_pGridSummary;
        ASSERT_EQ(s->GetRowCount(), 2 + 5);
        for (int r = 2; r < s->GetRowCount(); ++r)
            for (int col : {4, 5})
                EXPECT_EQ(decimals(T(s, r, col)), c.shown) << "summary line " << r << " column " << col << ": "
                                                                << T(s, r, col).toStdString();
    }
}

// Taking the table back into the record (before a save or a refill) keeps every reading whose
// cell shows what the fill wrote, with the decimals it was written with, and takes a typed one.
TEST(ViewDetailTable, ReadBackKeepsUntouchedReadingsWhateverTheirDecimals) {
    const struct {
        int type, decimals;
    } cases[] = {{9, 3}, {9, 2}, {0, 3}, {0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " with " + std::to_string(c.decimals));
        auto doc = MakeDoc(2, kLevels);
        doc->m_InitSetDlg.m_nExpType = c.type;
        doc->m_SensorSetDlg.m_nDecimals = c.decimals;
        doc->m_TestData.m_vData[0].m_fDisp[0] = 1.0471f;
        doc->m_TestData.m_vData[1].m_fDisp[1] = 1.2349f;
        doc->m_TestData.RebuildTables();
        auto view = MakeView(*doc);
        view->m_pGridDetail->SetItemText(2 + 2, 5, QStringLiteral("2.125"));
        view->RefillTablesReadBack();
        const auto& rows = doc->m_TestData.m_vData;
        EXPECT_EQ(rows[0].m_fDisp[0], 1.0471f);
        EXPECT_EQ(rows[1].m_fDisp[1], 1.2349f);
        EXPECT_EQ(rows[2].m_fDisp[0], 2.125f);
        EXPECT_EQ(rows[5].m_fDisp[0], kLevels[5] / 100.0f);
    }
}

TEST(ViewDetailTable, OneDecimalDocumentAndEmptyRecord) {
    auto doc = MakeDoc(2, kLevels);
    doc->m_nVZ6Mode = 1;
    auto view = MakeView(*doc);
    EXPECT_EQ(T(view->m_pGridDetail, 2, 0), QStringLiteral("100.0"));

    auto empty = MakeDoc(2, {});
    auto v2 = MakeView(*empty);
    EXPECT_EQ(v2->m_pGridDetail->GetRowCount(), 23);
}

TEST(ViewDetailTable, LoadCellColumnsFollowTheLoadColumn) {
    auto doc = MakeDoc(2, kLevels);
    doc->m_bNoExtraPressure = 0;
    doc->m_bExtraPressureShown[1] = 1;
    doc->m_bExtraPressureShown[4] = 1;
    auto view = MakeView(*doc);
    EXPECT_EQ(view->BaseColumns(), 7);
    CGridCtrl* g = view->m_pGridDetail;
    EXPECT_EQ(T(g, 1, 4), QStringLiteral("合力"));
    EXPECT_EQ(T(g, 1, 5), QStringLiteral("2#荷重"));
    EXPECT_EQ(T(g, 1, 6), QStringLiteral("5#荷重"));
    EXPECT_EQ(T(g, 1, 7), QString::fromStdString(g_strTable) + "1");
    // The load head over the load-cell columns stands in row 0 alone: row 0 holds both its lines.
    EXPECT_EQ(T(g, 0, 4), QStringLiteral("荷载\r\n(kN)"));
    QRect head;
    ASSERT_TRUE(g->GetCellRect(0, 4, &head));
    EXPECT_GE(head.height(), 2 * QFontMetrics(g->GetCell(0, 4)->GetFont()).height());
}

// The widths come from the layout alone: long texts in the cells (full times, large readings)
// and a fit to the contents before change none of them.
TEST(ViewDetailTable, ColumnWidthsFollowTheLayoutWhateverTheCellsHold) {
    struct Case {
        const char* name;
        int type, method;
        uint8_t time, pressure;
        std::vector<int> lead; // widths before the 65-pixel columns
        int columns;
    } cases[] = {
        {"compression, mode 3", 0, 0, 1, 1, {85, 90, 120, 85, 85}, 2 + 3},
        {"compression, mode 0", 0, 0, 0, 0, {85, 120, 85}, 2 + 3},
        {"compression, mode 2", 0, 0, 0, 1, {85, 120, 85, 85}, 2 + 3},
        {"cyclic horizontal, mode 3", 10, 0, 1, 1, {85, 120, 90, 120, 85, 85}, 2 + 3},
    };
    for (const Case& c : cases) {
        auto doc = MakeDoc(2, kLevels);
        doc->m_InitSetDlg.m_nExpType = c.type;
        doc->m_InitSetDlg.m_nTestMethod = c.method;
        doc->m_DataSetDlg.m_CheckTime = c.time;
        doc->m_DataSetDlg.m_CheckP = c.pressure;
        for (Data_Struct& row : doc->m_TestData.m_vData)
            row.m_fDisp[0] = 123456.78f;
        doc->m_TestData.RebuildTables();
        auto view = MakeView(*doc);
        view->m_bFullTimes = 1;
        view->RefillTables(true);
        CGridCtrl* g = view->m_pGridDetail;
        ASSERT_EQ(g->GetColumnCount(), int(c.lead.size()) + c.columns) << c.name;
        // The layout's widths: the lead columns, then 65 pixels, except under a head too wide
        // for its 65-pixel columns, which share out what it needs.
        auto expectLayout = [&](const char* when) {
            for (int col = 0; col < g->GetColumnCount(); ++col) {
                int expected = col < int(c.lead.size()) ? c.lead[size_t(col)] : 65;
                int master = col;
                while (master > 0 && g->GetCell(0, master)->IsCovered())
                    --master;
                const int span = g->GetCell(0, master)->GetColSpan() + 1;
                const int need = g->GetCellExtent(0, master).width() + 2 * g->GetCellMargin() + 2;
                if (col >= int(c.lead.size()) && need > 65 * span)
                    expected = 65 + (need - 65 * span + (col - master)) / span;
                EXPECT_EQ(g->GetColumnWidth(col), expected) << c.name << ", " << when << ", column " << col;
            }
        };
        view->SetDetailColumnWidths();
        expectLayout("after a refill with long texts");
        g->AutoSizeColumns();
        view->SetDetailColumnWidths();
        expectLayout("after fitting the contents first");
        view.reset();
        doc->m_DataSetDlg.m_CheckTime = 1;
        doc->m_DataSetDlg.m_CheckP = 1;
    }
}

// A head of the top row wider than the layout's columns under it (a group of one gauge, the long
// horizontal heads) widens them and shows whole; the columns of heads that fit keep their widths.
TEST(ViewDetailTable, EveryHeadShowsWholeOverItsColumns) {
    const struct {
        const char* name;
        int gauges, type;
    } cases[] = {{"compression, one gauge", 1, 0}, {"compression, two gauges", 2, 0}, {"horizontal, one gauge", 1, 10}};
    for (const auto& c : cases) {
        auto doc = MakeDoc(c.gauges, kLevels);
        doc->m_InitSetDlg.m_nExpType = c.type;
        doc->m_TestData.RebuildTables();
        auto view = MakeView(*doc);
        view->RefillTables(true);
        CGridCtrl* g = view->m_pGridDetail;
        for (int col = 0; col < g->GetColumnCount(); ++col) {
            const CGridCell* cell = g->GetCell(0, col);
            if (!cell || cell->IsCovered())
                continue;
            int width = 0;
            for (int k = 0; k <= cell->GetColSpan(); ++k)
                width += g->GetColumnWidth(col + k);
            EXPECT_GE(width, g->GetCellExtent(0, col).width() + 2 * g->GetCellMargin())
                << c.name << ": \"" << g->GetItemText(0, col).toStdString() << "\" at column " << col;
        }
        if (c.gauges == 2) {
            for (int col = g->GetColumnCount() - 5; col < g->GetColumnCount(); ++col)
                EXPECT_EQ(g->GetColumnWidth(col), 65) << c.name << ", column " << col;
        }
    }
}

// Oil pressure from the load with the equation switched off: two jacks of 63 MPa and 6300 kN.
TEST(ViewPressure, RatedJacksClampAndEquation) {
    struct Case {
        uint8_t equation;
        float coef;
        float load;
        float a, b;
        const char* shown;
    } cases[] = {
        {0, 1.0f, 1000, 0, 0, "5.00"},
        {0, 0.0f, 13000, 0, 0, "63.00"},
        {0, 0.0f, 1000, 0, 0, "0.00"},
        {1, 0.0f, 200, 0.05f, 0.333333f, "10.33"},
    };
    for (const Case& c : cases) {
        auto doc = MakeDoc(2, {c.load, c.load});
        auto& conv = doc->m_DataSetDlg.m_ConversionDlg;
        conv.m_bEquation = c.equation;
        conv.m_nMethod = 0;
        conv.m_iqiannumber = 2;
        conv.m_fqianstress = 63.0f;
        conv.m_fqianpress = 6300.0f;
        conv.m_fA = c.a;
        conv.m_fB = c.b;
        doc->m_DataSetDlg.m_fPressureCoef = c.coef;
        doc->m_DataSetDlg.m_nADH = 3716;
        auto view = MakeView(*doc);
        EXPECT_EQ(T(view->m_pGridDetail, 2, 3), QString::fromUtf8(c.shown)) << c.load << " " << c.coef;
    }
}

TEST(ViewPressure, JackCountOfZeroBecomesOneAndTwoDifferentStoredValuesAreTrusted) {
    auto doc = MakeDoc(2, {100, 200});
    doc->m_DataSetDlg.m_ConversionDlg.m_iqiannumber = 0;
    doc->m_TestData.m_vData[0].m_fOilPressure = 1.5f;
    doc->m_TestData.m_vData[1].m_fOilPressure = 2.5f;
    auto view = MakeView(*doc);
    EXPECT_EQ(doc->m_DataSetDlg.m_ConversionDlg.m_iqiannumber, 1);
    EXPECT_EQ(T(view->m_pGridDetail, 2, 3), QStringLiteral("1.50"));
    EXPECT_EQ(T(view->m_pGridDetail, 3, 3), QStringLiteral("2.50"));
}

TEST(ViewPressure, MeasuredValueMethodScalesLoadsOnceAndOtherMethodsNever) {
    for (int method : {2, 3}) {
        auto doc = MakeDoc(2, {100, 200});
        doc->m_DataSetDlg.m_ConversionDlg.m_nMethod = method;
        doc->m_DataSetDlg.m_ConversionDlg.m_fEvenXiShu = 1.05f;
        auto view = MakeView(*doc);
        view->RefillTables(true);
        const float expected = method == 3 ? 210.0f : 200.0f;
        EXPECT_FLOAT_EQ(doc->m_TestData.m_vData[1].m_fLoad, expected) << method;
    }
}

TEST(ViewTabs, TabIndicesAreClampedAndTheClockTextHasTwoLines) {
    auto doc = MakeDoc(2, kLevels);
    auto view = MakeView(*doc);
    view->SelectTableTab(5);
    EXPECT_TRUE(view->m_bTableShown[2]);
    EXPECT_FALSE(view->m_bTableShown[0]);
    view->SelectTableTab(1);
    EXPECT_TRUE(view->m_pGridSummary->isVisibleTo(view.get()));
    EXPECT_FALSE(view->m_pGridDetail->isVisibleTo(view.get()));
    view->SelectCurveTab(-1);
    EXPECT_TRUE(view->m_bCurveShown[0]);
    EXPECT_EQ(view->m_tabTables->count(), 2);
    QString text;
    EXPECT_TRUE(CQEL_VZIVView::FormatClockText(QDateTime(QDate(2021, 3, 5), QTime(8, 5, 9)), text));
    EXPECT_EQ(text, QStringLiteral("2021/03/05\n\r 08:05:09"));
}

TEST(ViewGrab, CompressionTestInItsView) {
    auto doc = MakeDoc(4, kLevels);
    auto view = MakeView(*doc);
    view->show();
    const QString dir = QStringLiteral(QEL_BINARY_DIR "/grabs");
    QDir().mkpath(dir);
    EXPECT_TRUE(view->grab().save(dir + "/view_compression.png"));
    view->SelectTableTab(1);
    EXPECT_TRUE(view->grab().save(dir + "/view_compression_summary.png"));
}

// A recorded test file opened in its view.
TEST(ViewGrab, FixtureFileInItsView) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    CFileORG file;
    file.SetTestData(&doc->m_SavedData);
    ASSERT_EQ(file.ParseORG(QEL_FIXTURES_DIR "/vz6/vz6_501_save.qel", doc.get(), true), 1);
    {
        auto lock = doc->m_SavedData.Lock();
        doc->m_TestData = doc->m_SavedData.Snapshot();
    }
    doc->m_TestData.RebuildTables();
    doc->m_bAnalysisDoc = 1;
    auto view = MakeView(*doc);
    view->show();
    CGridCtrl* g = view->m_pGridDetail;
    EXPECT_GE(g->GetRowCount(), 2 + int(doc->m_TestData.m_vData.size()));
    EXPECT_FALSE(T(g, 2, 0).isEmpty());
    const QString dir = QStringLiteral(QEL_BINARY_DIR "/grabs");
    QDir().mkpath(dir);
    EXPECT_TRUE(view->grab().save(dir + "/view_fixture_vz6_501.png"));
}

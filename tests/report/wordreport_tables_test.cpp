// The report's connection operations, template bookmarks, section heads and table writers,
// checked on the written package.
#include "reportfixture.h"

#include "report/reporttemplate.h"
#include "report/tablefit.h"
#include "platform/core/text.h"

#include <fstream>

// A flag of 2 does not count as selected, so the four flags give 2. The second call passes a
// length of 1 and must leave the later flags out of the count.
TEST(WordOffice, CountSelectedCountsOnlyOnes) {
    const uint8_t flags[4] = {1, 0, 1, 2};
    EXPECT_EQ(CWordOffice::CountSelected(flags, 4), 2);
    EXPECT_EQ(CWordOffice::CountSelected(flags, 1), 1);
}

TEST_F(ReportTest, SetCellBordersSwitchesOnTheRowsAfterTheFirstRow) {
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    w.m_wdTable = w.m_wdDoc->AddTable(w.m_wdDoc->SelectionRange(), 8, 3);
    // Borders are switched off for the whole table first, so any border found in the saved file
    // can only come from the SetCellBorders calls below.
    w.m_wdDoc->SetTableBorders(w.m_wdTable, false);
    // The first argument is the row before the range and the second its last row, both counted
    // from 1: 3 and 7 border rows 4 to 7, which are indexes 3 to 6 in the check. The third
    // argument limits this to the first two columns.
    w.SetCellBorders(3, 7, 2);
    // An equal first and last row leaves no row after the first, so the range is empty. The next
    // call has a proper range but zero columns. Neither may add a border to the count.
    w.SetCellBorders(5, 5, 2); // nothing
    w.SetCellBorders(1, 3, 0); // nothing
    Report r = Save(w, "b.docx");
    const docx::TableInfo& t = *r.Tables().at(0);
    int on = 0;
    for (size_t row = 0; row < 8; ++row)
        for (size_t c = 0; c < 3; ++c) {
            const auto& cell = t.rows[row][c];
            // A cell counts only with all four edges set. A neighbour that merely shares one
            // bordered edge therefore still counts as off.
            bool all = cell.borderTop && cell.borderBottom && cell.borderLeft && cell.borderRight;
            on += all;
            EXPECT_EQ(all, row >= 3 && row <= 6 && c < 2) << row << "," << c;
        }
    // Four rows times two columns.
    EXPECT_EQ(on, 8);
}

TEST_F(ReportTest, TemplateBookmarksTakeTheValueOfTheFirstKeyTheirNameContains) {
    std::string tpl = Path("tpl.docx");
    {
        // The template is built and saved with a document of its own, in a scope that ends before
        // the writer opens the file.
        docx::Document t;
        ASSERT_TRUE(t.Create(""));
        // The names probe the matching rule: a key followed by a digit, the same key in lower
        // case, a name containing more than the ProjectName key, and ZTable0001, which contains no
        // key and belongs to the section heads.
        for (const char* name : {"ProjectName1", "ProjectName2", "projectname", "ProjectNameTestTime",
                                 "TestType", "MaxPower1", "MaxPower2", "ZTable0001"}) {
            // Each bookmark is placed after its own name and a colon, so an inserted value reads
            // as "name:value" and an untouched bookmark leaves a bare colon.
            t.TypeText(std::string(name) + ":");
            t.AddBookmark(name);
            t.TypeParagraph();
        }
        ASSERT_TRUE(t.SaveAs(tpl));
    }
    std::array<std::string, 15> info;
    info[0] = " 测试工程 ";
    info[3] = "2024-05-06";
    info[4] = "1000";
    info[12] = "自平衡     1.23";
    std::vector<BM_valueStruct> values;
    // MakeBookmarkValues changes the array it is given as well as filling the values, which is why
    // info is not const. The order of the values matters, because FillBookmarks stops at the first
    // key that fits.
    CWordOffice::MakeBookmarkValues(values, info, 11);
    ASSERT_EQ(values.size(), 10u);
    EXPECT_EQ(values[1].m_strKey, "ProjectName");
    EXPECT_EQ(info[0], "测试工程"); // trimmed in place
    CWordOffice w;
    ASSERT_EQ(w.Create(tpl), 1);
    w.FillBookmarks(values);
    Report r = Save(w, "filled.docx");
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    auto texts = r.Texts();
    EXPECT_EQ(texts[0], "ProjectName1:测试工程");
    EXPECT_EQ(texts[1], "ProjectName2:测试工程");
    // Matching is case-sensitive, so the lower-case name takes nothing.
    EXPECT_EQ(texts[2], "projectname:");
    // This name contains ProjectName and goes on after it. It gets the project's name and not the
    // date, since the first fitting key decides.
    EXPECT_EQ(texts[3], "ProjectNameTestTime:测试工程");
    EXPECT_EQ(texts[4], "TestType:自平衡") << "the cover shows the type, not the coefficient";
    EXPECT_EQ(texts[5], "MaxPower1:1000");
    EXPECT_EQ(texts[6], "MaxPower2:1000");
    // No key occurs in this name, so filling the cover leaves the section bookmark alone.
    EXPECT_EQ(texts[7], "ZTable0001:");
}

TEST(ReportCover, TheTestTypeValueIsTheTypeNameWithoutThePressureCoefficient) {
    struct Case {
        const char* line;
        const char* value;
    };
    // A run of blanks followed by a number at the end is cut off, with or without a sign and
    // trailing blanks. A single blank before a number is kept, so "Test 2" stays whole.
    const Case cases[] = {
        {"单桩竖向抗压     0.08", "单桩竖向抗压"},
        {"Single pile vertical compression     12.50", "Single pile vertical compression"},
        {"单桩竖向抗压", "单桩竖向抗压"},
        {"Test 2", "Test 2"}, // one blank before a number is part of the name
        {"浅层平板     -0.50  ", "浅层平板"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::array<std::string, 15> info;
        info[12] = c.line;
        std::vector<BM_valueStruct> values;
        CWordOffice::MakeBookmarkValues(values, info, 11);
        // TestType is the first value in the list, ahead of ProjectName at index 1. The check
        // stops the test before a value of another key is compared.
        ASSERT_EQ(values[0].m_strKey, "TestType");
        EXPECT_EQ(values[0].m_strValue, c.value) << c.line;
        EXPECT_EQ(info[12].find(c.value), 0u) << "the record's line keeps its coefficient";
    }
}

TEST_F(ReportTest, ShippedTemplatesCarryTheTenKeysAndEndWithAPageBreak) {
    for (bool english : {false, true}) {
        std::string p = Path(ReportTemplateName(english));
        // WriteReportTemplate writes the file under the name the program expects for that
        // language, and the same path is then opened in two ways: as a document for its bookmarks
        // and as a report for its body.
        ASSERT_TRUE(WriteReportTemplate(p, english));
        EXPECT_TRUE(docx::CheckPackage(p).empty());
        docx::Document d;
        ASSERT_TRUE(d.Create(p));
        auto names = d.BookmarkNames();
        EXPECT_EQ(names.size(), 10u);
        std::vector<BM_valueStruct> values;
        std::array<std::string, 15> info;
        // The array is left blank because only the keys are of interest here. Taking them from
        // MakeBookmarkValues keeps the test in step with the keys that the filling code really
        // searches for.
        CWordOffice::MakeBookmarkValues(values, info, 11);
        for (auto& v : values) {
            // A key is satisfied by any bookmark whose name contains it, the same containment rule
            // FillBookmarks uses. A template bookmark may therefore carry a suffix such as the
            // digit in ProjectName1.
            bool found = false;
            for (auto& n : names)
                found |= n.find(v.m_strKey) != std::string::npos;
            EXPECT_TRUE(found) << v.m_strKey;
        }
        Report r = Read(p);
        ASSERT_FALSE(r.body.empty());
        // The page break may sit in the last body item or in the one before it. Both leave the
        // sections that follow starting on a new page.
        EXPECT_TRUE(r.body.back().pageBreak || r.body[r.body.size() - 2].pageBreak);
    }
}

// ---- Summary ----

namespace {
std::vector<Ztable_Struct> ThreeLevels() {
    return {Level(200, 120, 120, 1.2345f, 1.2345f), Level(400, 120, 240, 2.1f, 3.3345f),
            Level(200, 60, 300, -0.5f, 2.8345f)};
}
} // namespace

TEST_F(ReportTest, SummaryTableRowsHeadsAndReboundRow) {
    // The same levels go into the document's record and into the call below, so the figures agree
    // whichever of the two the writer reads them from.
    m_doc->m_TestData.m_vZtable = ThreeLevels();
    m_view->SetupPrintHead(MakeHead(5)); // two head rows: 3 and 2 items
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    ASSERT_TRUE(w.WriteSummaryTable("汇总表", ThreeLevels(), m_view.get(), m_doc.get()));
    Report r = Save(w, "s.docx");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.Texts().front(), "汇总表");
    const docx::TableInfo& t = *r.Tables().at(0);
    // Two head rows, two column-head rows, one row for each of the three levels, and the closing
    // rebound row.
    ASSERT_EQ(t.rows.size(), 2u + 2 + 3 + 1);
    // The outer parentheses keep the commas of the braced list inside one macro argument.
    EXPECT_EQ(RowTexts(t, 0), (std::vector<std::string>{"K1:  V1", "K2:  V2", "K3:  V3"}));
    EXPECT_EQ(RowTexts(t, 1), (std::vector<std::string>{"K4:  V4", "K5:  V5"}));
    EXPECT_EQ(RowTexts(t, 2), (std::vector<std::string>{"序号", "荷载(kN)", "历时(min)", "沉降(mm)"}));
    // In these checks vmerge 1 starts a vertical merge, 2 continues it and 0 means none. The
    // number heading begins here and covers the blank cell below it.
    EXPECT_EQ(t.rows[2][0].vmerge, 1);
    // The minutes heading spans its two sub-columns, so the upper head row has four cells over a
    // six-column grid.
    EXPECT_EQ(t.rows[2][2].span, 2);
    EXPECT_EQ(RowTexts(t, 3), (std::vector<std::string>{"", "", "本级", "累计", "本级", "累计"}));
    // 1.2345 appears as 1.24, the result of rounding to 1.235 first and then to two decimals.
    // Rounding once would give 1.23. The cumulative 3.3345 becomes 3.34 in the same way.
    EXPECT_EQ(RowTexts(t, 4), (std::vector<std::string>{"1", "200", "120", "120", "1.24", "1.24"}));
    EXPECT_EQ(RowTexts(t, 5), (std::vector<std::string>{"2", "400", "120", "240", "2.10", "3.34"}));
    EXPECT_EQ(RowTexts(t, 6), (std::vector<std::string>{"3", "200", "60", "300", "-0.50", "2.84"}));
    EXPECT_EQ(t.rows[7].size(), 1u);
    // The closing row rounds the maximum once, so 3.3345 reads 3.33 here although the level row
    // shows 3.34. The rate comes from the rounded figures: 0.50 / 3.33 = 15.02%, where the
    // unrounded ones would give 14.99%.
    EXPECT_EQ(t.rows[7][0].text, "最大沉降量:3.33 mm  最大回弹量:0.50 mm  回弹率:15.02%");
    EXPECT_EQ(t.rows[7][0].font, "Calibri");
    EXPECT_EQ(t.rows[4][1].font, "Calibri");
}

// Summary displacements are the level-end averages of the readings rounded half up, a tie
// below zero away from zero. Uplift gauges read -0.09 and -0.10 at 100 kN (average -0.095:
// -0.10) and 0.00 and -0.01 at 200 kN (-0.005: -0.01; the level moved 0.08 by the increment
// rule). A self-balanced test's upward gauges read -0.01 and -0.02 (-0.015: -0.02), its
// downward gauges -1.17 and -1.18 (-1.175: -1.18), in one level.
TEST_F(ReportTest, SummaryDisplacementsAreTheReadingsRoundedHalfUp) {
    // Each case lists the raw readings and the displacement cells expected for each level. Running
    // them through RebuildTables tests the averaging and the printing together, not just the
    // formatting of a ready-made level.
    struct Case {
        const char* what;
        int type;
        std::vector<int> dirs;
        std::string codes;
        std::vector<std::pair<float, std::vector<float>>> readings; // control load, gauges
        std::vector<std::vector<std::string>> cells;                // columns 5.. of each level
    } cases[] = {
        {"uplift", 1, {0, 0}, "33",
         {{100, {-0.09f, -0.10f}}, {100, {-0.09f, -0.10f}}, {200, {0.0f, -0.01f}}, {200, {0.0f, -0.01f}}},
         {{"-0.10", "-0.10"}, {"0.08", "-0.01"}}},
        {"self-balanced", 3, {0, 0, 1, 1}, "3322",
         {{100, {-0.01f, -0.02f, -1.17f, -1.18f}}, {100, {-0.01f, -0.02f, -1.17f, -1.18f}}},
         {{"-0.02", "-0.02", "-1.18", "-1.18"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewDoc();
        m_doc->m_InitSetDlg.m_nExpType = c.type;
        if (c.type == 3)
            m_doc->m_InitSetDlg.m_strComboExpType = m_doc->m_TestData.m_strExpType = g_strExpSelfBalanced;
        UseChannels(c.dirs, c.codes);
        // Channels beyond the gauges of the case are switched off, so only the listed gauges can
        // enter the averages.
        for (size_t ch = c.dirs.size(); ch < 16; ++ch)
            m_doc->m_SensorSetDlg.m_bChannel[ch] = 0;
        CTestData& rec = m_doc->m_TestData;
        rec.m_nSettingsInFile = 1; // the type stays as set, not read from the information lines
        // Every level gets 15-minute marks, matching the spacing of the readings below.
        for (int i = 0; i < 20; ++i)
            rec.m_nLoadTime[i] = rec.m_nMaxLevelTime[i] = rec.m_nUnloadTime[i] = 15;
        int minute = 0;
        for (const auto& [load, gauges] : c.readings) {
            char time[32];
            // The minutes are written straight into the time, so a case can hold four readings,
            // 08:00 to 08:45. A fifth would produce 08:60.
            std::snprintf(time, sizeof time, "2024-03-07 08:%02d:00", minute);
            minute += 15;
            // The control load and the measured load are given the same value, which leaves the
            // displacements as the only thing under test.
            Data_Struct row = Row(load, time, load);
            for (size_t g = 0; g < gauges.size(); ++g)
                row.m_fDisp[g] = gauges[g];
            rec.m_vData.push_back(row);
        }
        // RebuildTables derives the level table from the readings just added, so it has to run
        // before the summary is written.
        ASSERT_EQ(rec.RebuildTables(), 1);
        ASSERT_EQ(rec.m_vZtable.size(), c.cells.size());
        CWordOffice w;
        ASSERT_EQ(w.Create(""), 1);
        ASSERT_TRUE(w.WriteSummaryTable("t", rec.m_vZtable, m_view.get(), m_doc.get()));
        Report r = Save(w, "halfup.docx");
        const docx::TableInfo& t = *r.Tables().at(0);
        for (size_t k = 0; k < c.cells.size(); ++k) {
            // No head items were set up, so the table starts with its two column-head rows and
            // level k stands in row 2 + k.
            const std::vector<std::string> row = RowTexts(t, 2 + k);
            // Four cells come first: number, load, minutes and total minutes. The self-balanced
            // case then has four displacement cells, a pair for each direction, and the uplift
            // case has two.
            ASSERT_EQ(row.size(), 4 + c.cells[k].size());
            EXPECT_EQ(std::vector<std::string>(row.begin() + 4, row.end()), c.cells[k]) << "level " << k + 1;
        }
    }
}

TEST_F(ReportTest, SummaryTableWithThreeDisplacementDecimalsAndLoadUnits) {
    m_doc->m_InitSetDlg.m_nExpType = 9; // rock foundation
    // Three decimals change the level rows and the printed maximum, while the rebound and the rate
    // keep two.
    m_doc->m_SensorSetDlg.m_nDecimals = 3;
    m_doc->m_TestData.m_vZtable = ThreeLevels();
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    w.WriteSummaryTable("t", ThreeLevels(), m_view.get(), m_doc.get());
    Report r = Save(w, "s3.docx");
    const docx::TableInfo& t = *r.Tables().at(0);
    // At three decimals 1.2345 becomes 1.235, the intermediate value behind the 1.24 of the
    // two-decimal table.
    EXPECT_EQ(RowTexts(t, 2), (std::vector<std::string>{"1", "200", "120", "120", "1.235", "1.235"}));
    EXPECT_EQ(RowTexts(t, 3)[4], "2.100");
    EXPECT_EQ(RowTexts(t, 3)[5], "3.335");
    EXPECT_EQ(RowTexts(t, 4)[4], "-0.500");
    EXPECT_EQ(RowTexts(t, 4)[5], "2.835");
    // The maximum is shown as 3.335, yet the rate is still 0.50 / 3.33 = 15.02%. Taken from the
    // printed 3.335 it would be 14.99%.
    EXPECT_EQ(t.rows[5][0].text, "最大沉降量:3.335 mm  最大回弹量:0.50 mm  回弹率:15.02%");

    // In kPa the load is divided by the board area: 300 / 0.5 = 600. An area of zero is replaced
    // by a hundredth, giving 300 / 0.01 = 30000 and no division by zero.
    struct Case {
        float area;
        const char* load;
    } cases[] = {{0.5f, "600"}, {0.0f, "30000"}};
    for (const Case& c : cases) {
        NewDoc();
        // This setting turns the load column from kN to kPa, in the heading as well as in the
        // figures.
        m_doc->m_InitSetDlg.m_nKp = 1;
        m_doc->m_InitSetDlg.m_fBoardArea = c.area;
        std::vector<Ztable_Struct> rows = {Level(300, 60, 60, 1, 1)};
        m_doc->m_TestData.m_vZtable = rows;
        CWordOffice k;
        ASSERT_EQ(k.Create(""), 1);
        k.WriteSummaryTable("t", rows, m_view.get(), m_doc.get());
        Report rk = Save(k, "kpa.docx");
        const docx::TableInfo& tk = *rk.Tables().at(0);
        EXPECT_EQ(tk.rows[0][1].text, "荷载(kPa)");
        EXPECT_EQ(tk.rows[2][1].text, c.load);
    }
}

// The maximum of 0.003 mm rounds to 0.00, so a rate taken from the rounded figures would divide by
// zero. It must read 0.00%, although the unrounded figures would give 100%.
TEST_F(ReportTest, SummaryReboundRateIsZeroForATinyMaximum) {
    std::vector<Ztable_Struct> rows = {Level(100, 60, 60, 0.003f, 0.003f), Level(0, 60, 120, -0.003f, 0.0f)};
    m_doc->m_TestData.m_vZtable = rows;
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    w.WriteSummaryTable("t", rows, m_view.get(), m_doc.get());
    Report r = Save(w, "tiny.docx");
    EXPECT_EQ(r.Tables().at(0)->rows.back()[0].text, "最大沉降量:0.00 mm  最大回弹量:0.00 mm  回弹率:0.00%");
}

TEST_F(ReportTest, EquivalentTableRows) {
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    // The first pair is zero load and zero displacement and still gets a numbered row. The table
    // has a single head row and no rebound row, hence four rows for three pairs.
    w.WriteEquivalentTable("自平衡试验等效数据汇总表", {{0, 0}, {1200, 3.456f}, {2400, 8.9f}}, m_view.get(),
                           m_doc.get());
    Report r = Save(w, "eq.docx");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const docx::TableInfo& t = *r.Tables().at(0);
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(RowTexts(t, 0), (std::vector<std::string>{"序号", "桩顶等效荷载(kN)", "桩顶等效位移(mm)"}));
    EXPECT_EQ(RowTexts(t, 1), (std::vector<std::string>{"1", "0", "0.00"}));
    EXPECT_EQ(RowTexts(t, 2), (std::vector<std::string>{"2", "1200", "3.46"}));
    EXPECT_EQ(RowTexts(t, 3), (std::vector<std::string>{"3", "2400", "8.90"}));
}

// ---- Section heads ----

TEST_F(ReportTest, CurveHeadLevelRowsAndFallingLoads) {
    // Level rows are on, but the row of displacements within each level is off. A head with levels
    // then has the item row, the load row and the cumulative row.
    m_view->m_ps.m_PrintSTotleTable = 1;
    m_view->m_ps.m_PrintPerClassSettlement = 0;
    // The load row follows the loading part of the test and drops the unloading after the peak. An
    // early dip does not end it: 50, 0, 100, 200 keeps all four. A leading zero counts as a level,
    // and a single load is padded with one empty cell.
    struct Case {
        std::vector<float> loads;
        std::vector<std::string> levelRow; // cells of the load row, empty: no level rows
    } cases[] = {
        {{100, 200, 300, 200, 100}, {"荷载(kN)", "100", "200", "300"}},
        {{0, 200, 100}, {"荷载(kN)", "0", "200"}},
        {{50, 0, 100, 200}, {"荷载(kN)", "50", "0", "100", "200"}},
        {{300, 200, 100}, {}}, // three falling loads: no level rows, no endless count
        {{100}, {"荷载(kN)", "100", ""}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The document is shared by all cases, so the levels of the previous one must go first.
        m_doc->m_TestData.m_vZtable.clear();
        for (float l : c.loads)
            m_doc->m_TestData.m_vZtable.push_back(Level(l, 60, 60, 1, 1));
        m_view->SetupPrintHead(MakeHead(2));
        CWordOffice w;
        ASSERT_EQ(w.Create(""), 1);
        // The second argument chooses the kind of section and with it the bookmark's prefix: 3
        // gives QSImage, while 1 gives ZTable in the summary tests. The returned name is what the
        // filling methods later use to find their place.
        std::string bm = w.AddMarkedHead("Q-s曲线", 3, 1, m_view.get(), m_doc.get(), false);
        EXPECT_EQ(bm, "QSImage0001");
        Report r = Save(w, "curve.docx");
        EXPECT_TRUE(r.problems.empty()) << r.problems.front();
        const docx::TableInfo& t = *r.Tables().at(0);
        // Without level rows the head table still exists and consists of the item row alone.
        if (c.levelRow.empty()) {
            EXPECT_EQ(t.rows.size(), 1u);
        } else {
            ASSERT_EQ(t.rows.size(), 3u);
            EXPECT_EQ(RowTexts(t, 1), c.levelRow);
            EXPECT_EQ(RowTexts(t, 2)[0], "累计沉降(mm)");
        }
        EXPECT_EQ(RowTexts(t, 0), (std::vector<std::string>{"K1:  V1", "K2:  V2"}));
    }
}

// The level rows under a curve section's head state the level figures as the summary table does:
// an uplift test whose gauges read -0.09 and -0.10 at 100 kN (-0.095) and 0.00 and -0.01 at
// 200 kN (-0.005) shows -0.10 and -0.01 cumulative, -0.10 and 0.08 in the level, in both.
TEST_F(ReportTest, CurveHeadLevelRowsStateTheSummaryTablesFigures) {
    m_doc->m_InitSetDlg.m_nExpType = 1;
    UseChannels({0, 0}, "33");
    for (size_t ch = 2; ch < 16; ++ch)
        m_doc->m_SensorSetDlg.m_bChannel[ch] = 0;
    CTestData& rec = m_doc->m_TestData;
    // Set before RebuildTables, so the uplift type chosen above is kept and not replaced by one
    // read from the information lines.
    rec.m_nSettingsInFile = 1;
    for (int i = 0; i < 20; ++i)
        rec.m_nLoadTime[i] = rec.m_nMaxLevelTime[i] = rec.m_nUnloadTime[i] = 15;
    const std::pair<float, std::vector<float>> readings[] = {
        {100, {-0.09f, -0.10f}}, {100, {-0.09f, -0.10f}}, {200, {0.0f, -0.01f}}, {200, {0.0f, -0.01f}}};
    // The four readings fall 15 minutes apart, at the marks set above, two for each load.
    int minute = 0;
    for (const auto& [load, gauges] : readings) {
        char time[32];
        std::snprintf(time, sizeof time, "2024-03-07 08:%02d:00", minute);
        minute += 15;
        Data_Struct row = Row(load, time, load);
        for (size_t g = 0; g < gauges.size(); ++g)
            row.m_fDisp[g] = gauges[g];
        rec.m_vData.push_back(row);
    }
    ASSERT_EQ(rec.RebuildTables(), 1);
    ASSERT_EQ(rec.m_vZtable.size(), 2u);
    m_view->m_ps.m_PrintSTotleTable = 1;
    // This adds the row of displacements within each level, so the head has four rows here against
    // three in the test before.
    m_view->m_ps.m_PrintPerClassSettlement = 1;
    m_view->SetupPrintHead(MakeHead(1));
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    // The head and the summary go into one document from one record, so a difference between them
    // can only come from how each prints the figures.
    w.AddMarkedHead("Q-s曲线", 3, 1, m_view.get(), m_doc.get(), false);
    ASSERT_TRUE(w.WriteSummaryTable("t", rec.m_vZtable, m_view.get(), m_doc.get()));
    Report r = Save(w, "curvehead.docx");
    const auto tables = r.Tables();
    // Both tables must be present before they are indexed.
    ASSERT_GE(tables.size(), 2u);
    const docx::TableInfo& head = *tables[0];
    ASSERT_EQ(head.rows.size(), 4u);
    EXPECT_EQ(RowTexts(head, 2), (std::vector<std::string>{"本级上拔(mm)", "-0.10", "0.08"}));
    EXPECT_EQ(RowTexts(head, 3), (std::vector<std::string>{"累计上拔(mm)", "-0.10", "-0.01"}));
    const docx::TableInfo& summary = *tables[1];
    // The two tables are offset differently. The summary's levels start at row 3, after one item
    // row and two column-head rows, with displacements in cells 4 and 5. In the curve head each
    // level is a column, and cell 0 holds the row's name.
    for (size_t k = 0; k < 2; ++k) {
        const std::vector<std::string> row = RowTexts(summary, 3 + k);
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(row[4], RowTexts(head, 2)[1 + k]) << "level " << k + 1;
        EXPECT_EQ(row[5], RowTexts(head, 3)[1 + k]) << "level " << k + 1;
    }
}

// The level rows under a curve section's head keep every figure clear of its cell's edges, as
// the word processor sets it (the tables have no cell margins): a compression test of twelve
// levels, of four and five figure loads and settlements to two decimals, with the figures of the
// level and the cumulative ones, in Chinese and in English.
TEST_F(ReportTest, CurveHeadLevelRowsKeepTheirFiguresClearOfTheCellEdges) {
    m_view->m_ps.m_PrintSTotleTable = 1;
    for (int perClass : {0, 1})
        for (float step : {100.0f, 1200.0f}) {
            m_view->m_ps.m_PrintPerClassSettlement = perClass;
            m_doc->m_TestData.m_vZtable.clear();
            // The level and cumulative displacements are independent formulas and do not add up.
            // They only need to supply figures of growing width.
            for (int k = 1; k <= 12; ++k)
                m_doc->m_TestData.m_vZtable.push_back(
                    Level(step * static_cast<float>(k), 60, 60 * k, 1.37f * k, 3.41f * static_cast<float>(k * k)));
            m_view->SetupPrintHead(MakeHead(3));
            CWordOffice w;
            ASSERT_EQ(w.Create(""), 1);
            w.AddMarkedHead("Q-s曲线", 3, 1, m_view.get(), m_doc.get(), false);
            Report r = Save(w, "levels.docx");
            const docx::TableInfo& t = *r.Tables().at(0);
            const std::string when = "step " + std::to_string(step) + (perClass ? ", per level" : "");
            ASSERT_EQ(t.rows.size(), perClass ? 4u : 3u) << when;
            for (size_t row = 1; row < t.rows.size(); ++row) {
                // One cell for the row's name and twelve for the levels.
                ASSERT_EQ(t.rows[row].size(), 13u) << when;
                for (const docx::CellInfo& c : t.rows[row]) {
                    // Cells that start in the first two grid columns hold the row's name, and
                    // empty cells have no text to measure.
                    if (c.text.empty() || c.gridStart < 2)
                        continue; // the row's name
                    // A cell can span several grid columns, because the item row above divides the
                    // same grid differently. Its width is the sum of those columns, divided by 20
                    // to turn twips into points.
                    double width = 0;
                    for (int g = c.gridStart; g < c.gridStart + c.span; ++g)
                        width += t.grid.at(g) / 20.0;
                    const double text = tablefit::TextWidth(c.text, c.font, c.size);
                    // the borders and the rounding, then the room either side (widths in twips)
                    EXPECT_GE(width + 0.05, text + 2.0 + 2 * tablefit::kLevelRowPadding)
                        << when << ": \"" << c.text << "\" in row " << row << " at " << c.size << " pt";
                }
            }
        }
}

TEST_F(ReportTest, TableSectionWithoutHeadItemsHasNoHeadTable) {
    m_view->SetupPrintHead(TableHead_Struct{});
    m_doc->m_TestData.m_vZtable = ThreeLevels();
    m_doc->m_InitSetDlg.m_nExpType = 10; // horizontal
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    std::string bm = w.AddMarkedHead("汇总表", 1, 1, m_view.get(), m_doc.get(), true);
    EXPECT_EQ(bm, "ZTable0001");
    // No head table was written, so the column of rows taken up by it must be zero. The bookmark
    // is returned all the same, since the summary still has to be placed.
    EXPECT_EQ(w.m_nZBHeadRows, 0);
    // FillSummaryTable takes no view argument, unlike WriteSummaryTable, so the view must be set
    // on the writer beforehand.
    w.SetView(m_view.get());
    w.FillSummaryTable(ThreeLevels(), bm, m_doc.get());
    Report r = Save(w, "nohead.docx");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    auto tables = r.Tables();
    // Exactly one table shows that the missing head did not leave an empty one in front of the
    // summary.
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rows.size(), 5u); // two column-head rows, three levels, no rebound row
    EXPECT_EQ(RowTexts(*tables[0], 2)[0], "1");
}

// ---- Cyclic tables ----

TEST_F(ReportTest, CyclicSummaryBothGroups) {
    m_doc->m_InitSetDlg.m_nExpType = 10;
    m_doc->m_InitSetDlg.m_nTestMethod = 0;
    m_doc->m_TestData.m_strExpType = "水平静载";
    m_doc->m_SensorSetDlg.m_fGaugeDistance = 500;
    m_doc->m_DataSetDlg.m_iSingleCycle = 5; // planned; the levels record two cycles each
    UseChannels({1, 0});
    // Each load is applied and released twice, giving four half cycles per level. The totals below
    // are the running sum of the minutes: 4, 6, 10, 12 and so on.
    float loads[] = {40, 0, 40, 0, 80, 0, 80, 0};
    int minutes[] = {4, 2, 4, 2, 4, 2, 4, 2};
    int totals[] = {4, 6, 10, 12, 16, 18, 22, 24};
    float lower[] = {1.20f, 0.30f, 1.35f, 0.40f, 2.60f, 0.80f, 2.80f, 0.90f};
    float upper[] = {2.00f, 0.50f, 2.20f, 0.60f, 4.10f, 1.20f, 4.40f, 1.40f};
    std::vector<Ztable_Struct> rows;
    for (int i = 0; i < 8; ++i) {
        // The lower gauges go into the main level table and the upper gauges into the B table.
        // Both need the same number of rows in the same order, because the summary pairs them by
        // position.
        rows.push_back(Level(loads[i], minutes[i], totals[i], 0, lower[i]));
        m_doc->m_TestData.m_vZtableB.push_back(Level(loads[i], minutes[i], totals[i], 0, upper[i]));
    }
    m_doc->m_TestData.m_vZtable = rows;
    // the cycle table built with the summary, as the record builds it
    CTestData::BuildCycleTable(rows, m_doc->m_TestData.m_vCZtable, 2);
    m_view->SetupPrintHead(MakeHead(1));
    CWordOffice w;
    w.SetView(m_view.get());
    ASSERT_EQ(w.Create(""), 1);
    std::string bm = w.AddMarkedHead("汇总表", 1, 1, m_view.get(), m_doc.get(), true);
    w.FillCyclicSummaryTable(rows, bm, m_doc.get());
    Report r = Save(w, "cyc.docx");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const docx::TableInfo& t = *r.Tables().at(0);
    ASSERT_EQ(t.rows.size(), 1u + 3 + 2);
    EXPECT_EQ(t.grid.size(), 15u);
    // Minutes are 4 + 2 + 4 + 2 = 12, and the cycle count is the recorded 2, not the planned 5.
    // The displacements come from the last cycle: upper and lower 2.20 and 1.35 loaded, 0.60 and
    // 0.40 unloaded. The difference is 2.20 - 1.35 = 0.85, and the rotation over 500 mm is
    // atan(0.85 / 500) = 0.10 degrees.
    EXPECT_EQ(RowTexts(t, 4),
              (std::vector<std::string>{"1", "40", "12", "12", "2", "2.20", "1.35", "0.60", "0.40", "1.35",
                                        "1.35", "0.40", "0.40", "0.85", "0.10"}));
    // The increments start from the lower gauge's unloaded reading at the end of the previous
    // level, 0.40: loaded 2.80 - 0.40 = 2.40 and unloaded 0.90 - 0.40 = 0.50. The cumulative cells
    // beside them stay 2.80 and 0.90. Rotation is atan(1.60 / 500) = 0.18 degrees.
    EXPECT_EQ(RowTexts(t, 5),
              (std::vector<std::string>{"2", "80", "12", "24", "2", "4.40", "2.80", "1.40", "0.90", "2.40",
                                        "2.80", "0.50", "0.90", "1.60", "0.18"}));
    EXPECT_EQ(RowTexts(t, 1)[0], "序号");
    // The number heading runs through all three column-head rows: it starts in row 1 and is still
    // being continued in row 3.
    EXPECT_EQ(t.rows[1][0].vmerge, 1);
    EXPECT_EQ(t.rows[3][0].vmerge, 2);
    EXPECT_EQ(t.rows[4][0].size, 8);
}

// The cycle summary's gauge difference and rotation, from the readings of a test with upper and
// lower gauges 2 mm apart: at the end of the 40 kN loading the upper gauge reads 1.000 and the
// lower 1.155 mm (shown 1.00 and 1.16: difference -0.16; rotation atan2(-0.155, 2) = -4.43
// degrees), at the end of the 80 kN loading 2.000 and 2.310 (-0.31; atan2(-0.31, 2) = -8.81).
// The cycle detail table gives the same two cells for the last cycle of each level.
TEST_F(ReportTest, CyclicSummaryDifferenceAndRotationAgreeWithTheCycleDetail) {
    m_doc->m_InitSetDlg.m_nExpType = 10;
    m_doc->m_InitSetDlg.m_nTestMethod = 0;
    m_doc->m_SensorSetDlg.m_fGaugeDistance = 2;
    m_doc->m_DataSetDlg.m_iSingleCycle = 1;
    CTestData& rec = m_doc->m_TestData;
    rec.m_strExpType = g_strExpHorizontal;
    rec.m_nSettingsInFile = 1;
    // Direction 0 marks the upper gauge and 1 the lower, matching the order in which the rows
    // below list their displacements.
    UseChannels({0, 1});
    for (int ch = 2; ch < 16; ++ch)
        m_doc->m_SensorSetDlg.m_bChannel[ch] = 0;
    for (int i = 0; i < 20; ++i)
        rec.m_nLoadTime[i] = rec.m_nMaxLevelTime[i] = rec.m_nUnloadTime[i] = 2;
    // Each half cycle has two readings, and the later one is its end value. The earlier ones
    // differ clearly, so picking the wrong reading would show in the cells.
    const struct {
        float load;
        const char* time;
        float upper, lower;
    } readings[] = {{40, "09:00:00", 0.500f, 0.600f}, {40, "09:04:00", 1.000f, 1.155f},
                    {0, "09:04:30", 0.300f, 0.350f},  {0, "09:06:00", 0.200f, 0.250f},
                    {80, "09:06:30", 1.500f, 1.700f}, {80, "09:10:00", 2.000f, 2.310f},
                    {0, "09:10:30", 0.600f, 0.700f},  {0, "09:12:00", 0.500f, 0.600f}};
    for (const auto& x : readings)
        rec.m_vData.push_back(Row(x.load, std::string("2024-01-01 ") + x.time, x.load, {x.upper, x.lower}));
    ASSERT_EQ(rec.RebuildTables(), 1);
    // The difference and rotation columns need an upper and a lower group. A test with one group
    // gets a narrower table without them.
    ASSERT_TRUE(rec.HasBothGroups());
    PrintInfo_Struct& ps = m_view->m_ps;
    // Switching off the load, time, interval and remark columns leaves nine cells in a detail row,
    // on which the cell indexes below depend.
    ps.m_PrintDetailTableKongZai = ps.m_PrintDetailTableDetailTime = ps.m_PrintDetailTableInterval = 0;
    ps.m_PrintDetailTableRemark = 0;
    m_view->SetupPrintHead(TableHead_Struct{});

    CWordOffice s;
    s.SetView(m_view.get());
    ASSERT_EQ(s.Create(""), 1);
    // AddMarkedHead runs first, as an argument, and its bookmark tells the filling method where to
    // put the table. With no head items, only three column-head rows precede the levels.
    s.FillCyclicSummaryTable(rec.m_vZtable, s.AddMarkedHead("汇总表", 1, 1, m_view.get(), m_doc.get(), true),
                             m_doc.get());
    Report summary = Save(s, "cycs.docx");
    const docx::TableInfo& st = *summary.Tables().at(0);
    ASSERT_EQ(st.rows.size(), 3u + 2);

    CWordOffice d;
    d.SetView(m_view.get());
    ASSERT_EQ(d.Create(""), 1);
    d.FillCyclicDetailTable(rec.m_vData, rec.m_vXtable, rec.m_bChannelUsed, rec.m_cChannelCode, 16,
                            d.AddMarkedHead("记录表", 2, 1, m_view.get(), m_doc.get(), true), m_doc.get());
    Report detail = Save(d, "cycd2.docx");
    const docx::TableInfo& dt = *detail.Tables().at(0);
    ASSERT_EQ(dt.rows.size(), 2u + 2);

    // The difference is rounded from the exact readings with the tie going away from zero: 1.000 -
    // 1.155 = -0.155 becomes -0.16.
    const std::vector<std::string> expected[] = {{"1.00", "1.16", "-0.16", "-4.43"},
                                                 {"2.00", "2.31", "-0.31", "-8.81"}};
    for (size_t k = 0; k < 2; ++k) {
        const std::vector<std::string> srow = RowTexts(st, 3 + k), drow = RowTexts(dt, 2 + k);
        ASSERT_EQ(srow.size(), 15u);
        ASSERT_EQ(drow.size(), 9u);
        // In the summary, cells 5 and 6 are the loaded upper and lower displacements and 13 and 14
        // the difference and rotation. In the detail row the same four stand at 1, 2, 7 and 8.
        // With one cycle per level, row k of both tables describes the same cycle.
        EXPECT_EQ((std::vector<std::string>{srow[5], srow[6], srow[13], srow[14]}), expected[k]) << "level " << k;
        EXPECT_EQ((std::vector<std::string>{drow[1], drow[2], drow[7], drow[8]}), expected[k]) << "cycle " << k;
    }
}

TEST_F(ReportTest, CyclicDetailOneGroup) {
    m_doc->m_InitSetDlg.m_nExpType = 10;
    m_doc->m_InitSetDlg.m_nTestMethod = 0;
    m_doc->m_TestData.m_strExpType = "水平静载";
    UseChannels({1});
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintDetailTableKongZai = ps.m_PrintDetailTableDetailTime = ps.m_PrintDetailTableInterval = 1;
    ps.m_PrintDetailTableRemark = 0;
    struct R {
        float c;
        const char* t;
        float a;
    } readings[] = {{40, "09:00:00", 0.80f}, {40, "09:04:00", 1.20f}, {0, "09:04:30", 0.50f},
                    {0, "09:06:00", 0.30f},  {40, "09:06:30", 0.90f}, {40, "09:10:00", 1.35f},
                    {0, "09:10:30", 0.60f},  {0, "09:12:00", 0.40f},  {80, "09:12:30", 1.90f},
                    {80, "09:16:00", 2.60f}, {0, "09:16:30", 1.10f},  {0, "09:18:00", 0.80f}};
    RowVector rows;
    for (auto& x : readings) {
        rows.push_back(Row(x.c, std::string("2024-01-01 ") + x.t, x.c));
        // The averages are stored one per reading and paired with the rows by index, so both lists
        // must grow together.
        Xtable_Struct xt;
        xt.m_fTotal = x.a;
        m_doc->m_TestData.m_vXtable.push_back(xt);
    }
    m_doc->m_TestData.m_vData = rows;
    m_view->SetupPrintHead(MakeHead(2));
    CWordOffice w;
    w.SetView(m_view.get());
    ASSERT_EQ(w.Create(""), 1);
    std::string bm = w.AddMarkedHead("记录表", 2, 1, m_view.get(), m_doc.get(), true);
    w.FillCyclicDetailTable(rows, m_doc->m_TestData.m_vXtable, m_doc->m_TestData.m_bChannelUsed,
                            m_doc->m_TestData.m_cChannelCode, 16, bm, m_doc.get());
    Report r = Save(w, "cycd.docx");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const docx::TableInfo& t = *r.Tables().at(0);
    ASSERT_EQ(t.rows.size(), 1u + 2 + 3);
    EXPECT_EQ(RowTexts(t, 1), (std::vector<std::string>{"控载(kN)", "循环数", "观测时间", "间隔时间(min)",
                                                        "加载(mm)", "卸载(mm)", "水平位移(mm)"}));
    // The time shown is the end of the loading half, 09:04:00, while the interval covers the whole
    // cycle from 09:00:00 to 09:06:00. The first cycle has nothing before it, so its last two
    // cells repeat 1.20 and 0.30.
    EXPECT_EQ(RowTexts(t, 3),
              (std::vector<std::string>{"40", "1", "09:04:00", "6", "1.20", "0.30", "1.20", "0.30"}));
    // The last two cells are measured from the previous cycle's unloaded reading: 1.35 - 0.30 =
    // 1.05 and 0.40 - 0.30 = 0.10. The load cell is blank because it continues the merged 40
    // above.
    EXPECT_EQ(RowTexts(t, 4),
              (std::vector<std::string>{"", "2", "09:10:00", "6", "1.35", "0.40", "1.05", "0.10"}));
    EXPECT_EQ(t.rows[4][0].vmerge, 2);
    // The cycle number restarts at 1 with the new load, but the reference reading carries over
    // from the level before: 2.60 - 0.40 = 2.20 and 0.80 - 0.40 = 0.40.
    EXPECT_EQ(RowTexts(t, 5),
              (std::vector<std::string>{"80", "1", "09:16:00", "6", "2.60", "0.80", "2.20", "0.40"}));
}

TEST_F(ReportTest, CyclicDetailSkipsUnloadingBeforeTheFirstLoading) {
    m_doc->m_InitSetDlg.m_nExpType = 10;
    m_doc->m_InitSetDlg.m_nTestMethod = 0;
    UseChannels({1});
    m_view->m_ps.m_PrintDetailTableKongZai = 1;
    // Two rows at zero load come first and belong to no cycle. Then 40 and 20 are each followed by
    // an unloading, which makes two cycles.
    RowVector rows = {Row(0, "09:00:00", 0), Row(0, "09:01:00", 0),   Row(40, "09:02:00", 40),
                      Row(0, "09:03:00", 0), Row(20, "09:04:00", 20), Row(0, "09:05:00", 0)};
    for (size_t i = 0; i < rows.size(); ++i) {
        Xtable_Struct x;
        x.m_fTotal = 0.1f * static_cast<float>(i);
        m_doc->m_TestData.m_vXtable.push_back(x);
    }
    m_doc->m_TestData.m_vData = rows;
    m_view->SetupPrintHead(TableHead_Struct{});
    CWordOffice w;
    w.SetView(m_view.get());
    ASSERT_EQ(w.Create(""), 1);
    std::string bm = w.AddMarkedHead("记录表", 2, 1, m_view.get(), m_doc.get(), false);
    // The call passes no averages and no channel arrays, and the cycle rows must still come out of
    // the readings alone.
    w.FillCyclicDetailTable(rows, {}, nullptr, nullptr, 16, bm, m_doc.get());
    Report r = Save(w, "cycz.docx");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const docx::TableInfo& t = *r.Tables().at(0);
    ASSERT_EQ(t.rows.size(), 2u + 2); // the 40 and the 20 loading halves
    EXPECT_EQ(RowTexts(t, 0)[0], "控载(kN)");
    EXPECT_EQ(RowTexts(t, 2)[0], "40"); // the step down to 20 stays in the level of 40
    EXPECT_EQ(t.rows[3][0].vmerge, 2);
    // A lower load does not open a new level, so the 20 kN loading is counted as the second cycle
    // under 40.
    EXPECT_EQ(RowTexts(t, 3)[1], "2");
}

// ---- Detail table ----

namespace {
// Three readings at 200 kN, taken 0, 5 and 15 minutes into the level, and a single one at 400 kN.
// This gives a merged load cell, a load without a merge, and a restart of the interval column.
void FourReadings(CQEL_VZIVDoc& doc) {
    CTestData& rec = doc.m_TestData;
    rec.m_vData = {Row(200, "2024-01-01 09:00:00", 201, {1.0f}), Row(200, "2024-01-01 09:05:00", 202, {1.5f}),
                   Row(200, "2024-01-01 09:15:00", 203, {1.75f}),
                   Row(400, "2024-01-01 09:30:00", 401, {3.0f})};
    // The list of times runs parallel to the readings and is rebuilt from them, so a repeated call
    // on the same document does not append to it.
    rec.m_vFullTime.clear();
    for (auto& r : rec.m_vData)
        rec.m_vFullTime.push_back(r.m_strTime);
    rec.m_vXtable.assign(4, Xtable_Struct{});
    // Each level has marks at 5, 10, 15 and so on up to 100 minutes.
    for (int i = 0; i < 20; ++i)
        rec.m_nLoadTime[i] = rec.m_nMaxLevelTime[i] = rec.m_nUnloadTime[i] = 5 * (i + 1);
    // The log texts are stored as GBK bytes, while the report is checked in UTF-8. The fourth
    // event has the text of a resumption but the code of a data edit, so it must not reach the
    // notes.
    rec.m_vLog = {Event("\xBF\xAA\xCA\xBC\xCA\xD4\xD1\xE9", "2024-01-01 08:59:00"),     // 开始试验
                  Event("\xD4\xDD\xCD\xA3\xCA\xD4\xD1\xE9!", "2024-01-01 09:07:00"),    // 暂停试验!
                  Event("\xBC\xCC\xD0\xF8\xCA\xD4\xD1\xE9", "2024-01-01 09:10:00"),     // 继续试验
                  Event("\xBC\xCC\xD0\xF8\xCA\xD4\xD1\xE9", "2024-01-01 09:11:00", 5)}; // a data edit
}
} // namespace

TEST_F(ReportTest, DetailTableIntervalsMergedControlLoadsAndNotes) {
    FourReadings(*m_doc);
    UseChannels({1}, "2");
    m_doc->m_DataSetDlg.m_CheckTime = 0;
    m_doc->m_DataSetDlg.m_CheckP = 0;
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintDetailTableKongZai = ps.m_PrintDetailTableInterval = ps.m_PrintDetailTableRemark = 1;
    ps.m_PrintDetailTableHeZai = 0;
    ps.m_PrintDetailTableTime = ps.m_PrintDetailTableTotle = ps.m_PrintDetailTableLevel = 0;
    m_view->SetupPrintHead(MakeHead(1));
    const CTestData& rec = m_doc->m_TestData;
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    ASSERT_TRUE(w.WriteDetailTable("记录表", rec.m_vData, rec.m_vXtable, rec.m_bChannelUsed,
                                   rec.m_cChannelCode, m_view.get(), m_doc.get()));
    Report r = Save(w, "detail.docx");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const docx::TableInfo& t = *r.Tables().at(0);
    ASSERT_EQ(t.rows.size(), 1u + 2 + 4);
    EXPECT_EQ(RowTexts(t, 1), (std::vector<std::string>{"控载(kN)", "间隔时间(min)", "沉降(mm)", "备注"}));
    EXPECT_EQ(RowTexts(t, 2), (std::vector<std::string>{"", "", "表1", ""}));
    // The start was logged a minute before the first reading, so it is shown with that reading.
    EXPECT_EQ(RowTexts(t, 3), (std::vector<std::string>{"200", "0", "1.00", "开始试验"}));
    EXPECT_EQ(RowTexts(t, 4), (std::vector<std::string>{"", "5", "1.50", ""}));
    // The pause at 09:07 and the resumption at 09:10 both fall between the readings of 09:05 and
    // 09:15. They are joined with a semicolon in the later row, and the exclamation mark in the
    // logged pause is dropped.
    EXPECT_EQ(RowTexts(t, 5), (std::vector<std::string>{"", "15", "1.75", "暂停试验;继续试验"}));
    // The interval starts again at 0 when the load changes.
    EXPECT_EQ(RowTexts(t, 6), (std::vector<std::string>{"400", "0", "3.00", ""}));
    EXPECT_EQ(t.rows[3][0].vmerge, 1);
    EXPECT_EQ(t.rows[5][0].vmerge, 2);
    // Only one reading was taken at 400 kN, so its load cell is not merged at all.
    EXPECT_EQ(t.rows[6][0].vmerge, 0);
}

// The run commands log a start, a pause and a resumption as "开始实验", "暂停实验" and "恢复实验";
// a test recorded with the older words carries "开始试验", "暂停试验" and "继续试验". The notes
// column shows the events of either, each in the reading row that follows it.
TEST_F(ReportTest, DetailTableNotesShowRunEventsInEitherSpelling) {
    struct Spelling {
        const char *start, *pause, *resume;
    };
    for (const Spelling& s : {Spelling{"开始实验", "暂停实验", "恢复实验"}, Spelling{"开始试验", "暂停试验", "继续试验"}}) {
        SCOPED_TRACE(s.start);
        // The readings are set again for each spelling. The log that comes with them is replaced
        // just below.
        FourReadings(*m_doc);
        // The words are written here in UTF-8 and converted, because the log holds GBK. The notes
        // are later compared with the UTF-8 originals.
        const std::string start = platform::text::Utf8ToGbk(s.start), pause = platform::text::Utf8ToGbk(s.pause),
                          resume = platform::text::Utf8ToGbk(s.resume);
        m_doc->m_TestData.m_vLog = {Event(start.c_str(), "2024-01-01 08:59:00", 1),
                                    Event(pause.c_str(), "2024-01-01 09:07:00", 1),
                                    Event(resume.c_str(), "2024-01-01 09:10:00", 1)};
        UseChannels({1}, "2");
        m_doc->m_DataSetDlg.m_CheckTime = 0;
        m_doc->m_DataSetDlg.m_CheckP = 0;
        PrintInfo_Struct& ps = m_view->m_ps;
        ps.m_PrintDetailTableKongZai = ps.m_PrintDetailTableInterval = ps.m_PrintDetailTableRemark = 1;
        ps.m_PrintDetailTableHeZai = 0;
        ps.m_PrintDetailTableTime = ps.m_PrintDetailTableTotle = ps.m_PrintDetailTableLevel = 0;
        m_view->SetupPrintHead(MakeHead(1));
        const CTestData& rec = m_doc->m_TestData;
        CWordOffice w;
        ASSERT_EQ(w.Create(""), 1);
        ASSERT_TRUE(w.WriteDetailTable("记录表", rec.m_vData, rec.m_vXtable, rec.m_bChannelUsed,
                                       rec.m_cChannelCode, m_view.get(), m_doc.get()));
        Report r = Save(w, "notes.docx");
        const docx::TableInfo& t = *r.Tables().at(0);
        ASSERT_EQ(t.rows.size(), 1u + 2 + 4);
        std::vector<std::string> notes;
        for (size_t row = 3; row < t.rows.size(); ++row)
            notes.push_back(RowTexts(t, row).back());
        // The second and fourth readings have no event since the reading before, so their notes
        // are empty.
        EXPECT_EQ(notes, (std::vector<std::string>{s.start, "", std::string(s.pause) + ";" + s.resume, ""}));
    }
}

// A test this program recorded: the interval column counts from the first level's minute-0 reading
// (the starting row before it is the test's baseline) and gives a late reading the minutes it was
// taken at, as the record's marks do.
TEST_F(ReportTest, DetailTableOfARecordedTestGivesTheReadingsMinutes) {
    UseChannels({1}, "2");
    m_doc->m_DataSetDlg.m_CheckTime = 0;
    m_doc->m_DataSetDlg.m_CheckP = 0;
    CTestData& rec = m_doc->m_TestData;
    // The first row carries the date and no load and serves as the baseline. The later rows hold
    // only a clock time. The level's minute 0 is 09:00:10, ten seconds after the baseline.
    rec.m_vData = {Row(200, "2024-01-01 09:00:00", 0, {0.0f}), Row(200, "09:00:10", 201, {1.0f}),
                   Row(200, "09:05:12", 202, {1.5f}), Row(200, "09:20:10", 203, {1.75f}),
                   Row(400, "09:30:00", 401, {3.0f})};
    for (int i = 0; i < 20; ++i)
        rec.m_nLoadTime[i] = rec.m_nMaxLevelTime[i] = rec.m_nUnloadTime[i] = 5 * (i + 1);
    // RebuildTables is what recognises the test as a recorded one, so it must run before the table
    // is written.
    rec.RebuildTables();
    ASSERT_TRUE(rec.m_bRecordedTest);
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintDetailTableKongZai = ps.m_PrintDetailTableInterval = 1;
    ps.m_PrintDetailTableHeZai = ps.m_PrintDetailTableRemark = 0;
    ps.m_PrintDetailTableTime = ps.m_PrintDetailTableTotle = ps.m_PrintDetailTableLevel = 0;
    m_view->SetupPrintHead(MakeHead(1));
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    ASSERT_TRUE(w.WriteDetailTable("记录表", rec.m_vData, rec.m_vXtable, rec.m_bChannelUsed,
                                   rec.m_cChannelCode, m_view.get(), m_doc.get()));
    Report r = Save(w, "recorded.docx");
    const docx::TableInfo& t = *r.Tables().at(0);
    ASSERT_EQ(t.rows.size(), 1u + 2 + 5);
    std::vector<std::string> intervals;
    for (size_t row = 3; row < t.rows.size(); ++row)
        intervals.push_back(RowTexts(t, row).at(1));
    // The baseline and the minute-0 reading both show 0. From 09:00:10, the reading at 09:05:12 is
    // 5 minutes in and the one at 09:20:10 is 20. The late reading keeps its 20 and is not given
    // the 15-minute mark that would have been next.
    EXPECT_EQ(intervals, (std::vector<std::string>{"0", "0", "5", "20", "0"}));
}

// A jack whose load a row does not carry leaves its cell empty, as the view does; a carried load
// reads as always.
TEST_F(ReportTest, DetailTableJackLoadsThatARowLacksStayEmpty) {
    FourReadings(*m_doc);
    UseChannels({1}, "2");
    m_doc->m_DataSetDlg.m_CheckTime = 0;
    m_doc->m_DataSetDlg.m_CheckP = 0;
    m_doc->m_bNoExtraPressure = 0;
    // Two jack columns are shown, so one row can hold a carried load beside a missing one.
    m_doc->m_bExtraPressureShown[0] = m_doc->m_bExtraPressureShown[1] = 1;
    // Clearing marks the jack loads as not carried, which differs from a load of zero. Only the
    // last row then gets one, for the first jack.
    for (Data_Struct& row : m_doc->m_TestData.m_vData)
        row.m_fPressure.Clear();
    m_doc->m_TestData.m_vData[3].m_fPressure.Set(0, 200.0f);
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintDetailTableKongZai = ps.m_PrintDetailTableInterval = ps.m_PrintDetailTableHeZai = 1;
    ps.m_PrintDetailTableRemark = 0;
    ps.m_PrintDetailTableTime = ps.m_PrintDetailTableTotle = ps.m_PrintDetailTableLevel = 0;
    m_view->SetupPrintHead(MakeHead(1));
    const CTestData& rec = m_doc->m_TestData;
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    ASSERT_TRUE(w.WriteDetailTable("记录表", rec.m_vData, rec.m_vXtable, rec.m_bChannelUsed,
                                   rec.m_cChannelCode, m_view.get(), m_doc.get()));
    Report r = Save(w, "jacks.docx");
    const docx::TableInfo& t = *r.Tables().at(0);
    EXPECT_EQ(RowTexts(t, 2), (std::vector<std::string>{"", "", "合力", "1#荷重", "2#荷重", "表1"}));
    // The total of 201 is the row's own measured load and does not depend on the jacks, so it
    // appears even though both jack cells are empty.
    EXPECT_EQ(RowTexts(t, 3), (std::vector<std::string>{"200", "0", "201", "", "", "1.00"}));
    EXPECT_EQ(RowTexts(t, 6), (std::vector<std::string>{"400", "0", "401", "200", "", "3.00"}));
}

TEST_F(ReportTest, DetailTableUnderDbjStandardAndWithRawRowsFirst) {
    FourReadings(*m_doc);
    UseChannels({1}, "2");
    m_doc->m_DataSetDlg.m_CheckTime = 0;
    m_doc->m_DataSetDlg.m_CheckP = 0;
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintDetailTableKongZai = ps.m_PrintDetailTableInterval = 1;
    ps.m_PrintDetailTableHeZai = ps.m_PrintDetailTableRemark = 0;
    ps.m_PrintDetailTableTime = ps.m_PrintDetailTableTotle = ps.m_PrintDetailTableLevel = 0;
    // a DBJ15-60 standard of the pile compression test
    m_doc->m_InitSetDlg.m_nExpType = 0;
    bool found = false;
    // The index of the standard is not fixed in the test. The loop sets each standard of the first
    // test type in turn and leaves m_nStandard on the first one that IsDBJ1560Standard accepts.
    if (!m_doc->m_ExpList.empty())
        for (size_t s = 0; s < m_doc->m_ExpList[0].m_GuiFanList.size() && !found; ++s) {
            m_doc->m_DataSetDlg.m_nStandard = static_cast<int>(s);
            found = m_doc->IsDBJ1560Standard();
        }
    // A catalogue without such a standard makes the test skipped, not failed.
    if (!found)
        GTEST_SKIP() << "no DBJ15-60 standard in the catalogue";
    m_doc->m_SavedData.m_vRawData = {Row(100, "2024-01-01 08:00:00", 100, {0.5f}),
                                     Row(110, "2024-01-01 08:07:00", 100, {0.6f})};
    // The raw rows take their displacements from this list, one average for each raw row.
    m_doc->m_TestData.m_vRawAverage = {0.5f, 0.6f};
    m_view->SetupPrintHead(TableHead_Struct{});
    const CTestData& rec = m_doc->m_TestData;
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    w.WriteDetailTable("记录表", rec.m_vData, rec.m_vXtable, rec.m_bChannelUsed, rec.m_cChannelCode,
                       m_view.get(), m_doc.get());
    Report r = Save(w, "dbj.docx");
    const docx::TableInfo& t = *r.Tables().at(0);
    // The two raw rows come between the column heads and the four readings, so the readings start
    // at row 4.
    ASSERT_EQ(t.rows.size(), 2u + 2 + 4);
    // The load cell shared by the raw rows shows 110, the control load of the last one, and not
    // the 100 of the first. Their interval is counted separately, from 08:00:00 to 08:07:00.
    EXPECT_EQ(RowTexts(t, 2), (std::vector<std::string>{"110", "0", "0.50"}));
    EXPECT_EQ(RowTexts(t, 3), (std::vector<std::string>{"", "7", "0.60"}));
    // Under this standard the same readings show 5, 15 and 30 where the ordinary table shows 0, 5
    // and 15, and the first reading at 400 kN shows 5 in place of 0.
    EXPECT_EQ(RowTexts(t, 4)[1], "5");
    EXPECT_EQ(RowTexts(t, 5)[1], "15");
    EXPECT_EQ(RowTexts(t, 6)[1], "30");
    EXPECT_EQ(RowTexts(t, 7)[1], "5");
}

TEST_F(ReportTest, DetailTablesWithoutReadingRowsWriteTheirHeadsOnly) {
    UseChannels({1, 2}, "22");
    m_doc->m_InitSetDlg.m_nExpType = 3;
    m_doc->m_TestData.m_strExpType = g_strExpSelfBalanced;
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintDetailTableKongZai = ps.m_PrintOriginalTableKongZai = 1;
    ps.m_PrintOriginalTableDetailTime = 1;
    m_view->SetupPrintHead(MakeHead(2));
    const CTestData& rec = m_doc->m_TestData;
    CWordOffice w;
    ASSERT_EQ(w.Create(""), 1);
    // The two used gauges have directions 1 and 2. The remaining entries are filled with zeros by
    // the initialiser.
    const int dirs[16] = {1, 2};
    // Empty rows and averages are passed to all four writers, so none of them may rely on a first
    // reading.
    w.WriteDetailTable("a", {}, {}, rec.m_bChannelUsed, rec.m_cChannelCode, m_view.get(), m_doc.get());
    w.WriteOriginalTable("b", {}, {}, rec.m_bChannelUsed, rec.m_cChannelCode, m_view.get(), m_doc.get());
    w.WriteSelfBalancedDetailTable("c", {}, {}, rec.m_bChannelUsed, rec.m_cChannelCode, dirs, m_view.get(),
                                   m_doc.get());
    w.WriteSelfBalancedOriginalTable("d", {}, {}, rec.m_bChannelUsed, rec.m_cChannelCode, dirs, m_view.get(),
                                     m_doc.get());
    Report r = Save(w, "empty.docx");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    auto tables = r.Tables();
    ASSERT_EQ(tables.size(), 4u);
    // One item row and two column-head rows for each table, with nothing below.
    for (auto* t : tables)
        EXPECT_EQ(t->rows.size(), 1u + 2);
}

TEST_F(ReportTest, OriginalTableBookmarkFormDividesByAtLeastAHundredthAndTimeColumnAlone) {
    m_doc->m_InitSetDlg.m_nExpType = 10;
    // The cyclic tests use method 0 with this test type. With method 1 the readings are printed
    // one row each.
    m_doc->m_InitSetDlg.m_nTestMethod = 1;
    m_doc->m_InitSetDlg.m_nKp = 1;
    m_doc->m_InitSetDlg.m_fBoardArea = 0;
    FourReadings(*m_doc);
    PrintInfo_Struct& ps = m_view->m_ps;
    ps.m_PrintOriginalTableKongZai = 1;
    ps.m_PrintOriginalTableDetailTime = 1;
    ps.m_PrintOriginalTableNormInterval = ps.m_PrintOriginalTableRealInterval =
        ps.m_PrintOriginalTablePressure = 0;
    ps.m_PrintOriginalTableHeZai = ps.m_PrintOriginalTableRemark = 0;
    ps.m_PrintOriginalTableTime = ps.m_PrintOriginalTableTotle = ps.m_PrintOriginalTableLevel = 0;
    UseChannels({1}, "2");
    m_view->SetupPrintHead(MakeHead(2));
    const CTestData& rec = m_doc->m_TestData;
    CWordOffice w;
    w.SetView(m_view.get());
    ASSERT_EQ(w.Create(""), 1);
    std::string bm = w.AddMarkedHead("原始数据表", 8, 1, m_view.get(), m_doc.get(), true);
    w.FillOriginalTable(rec.m_vData, rec.m_vXtable, rec.m_bChannelUsed, rec.m_cChannelCode, 16, bm,
                        m_doc.get());
    Report r = Save(w, "orig.docx");
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    const docx::TableInfo& t = *r.Tables().at(0);
    ASSERT_EQ(t.rows.size(), 1u + 2 + 4);
    EXPECT_EQ(RowTexts(t, 1), (std::vector<std::string>{"控载(kPa)", "观测时间", "沉降(mm)"}));
    // With an area of zero the divisor becomes a hundredth: 200 / 0.01 = 20000 kPa. The time cell
    // keeps the clock time and leaves the date out.
    EXPECT_EQ(RowTexts(t, 3), (std::vector<std::string>{"20000", "09:00:00", "1.00"}));
    EXPECT_EQ(RowTexts(t, 6), (std::vector<std::string>{"40000", "09:30:00", "3.00"}));

    // the time column alone: widths stay as the split made them
    ps.m_PrintOriginalTableKongZai = 0;
    // The gauge is switched off in the record and in the sensor settings, so no displacement
    // column remains. rec refers to the same record, so the second call below sees the change.
    m_doc->m_TestData.m_bChannelUsed[0] = false;
    m_doc->m_SensorSetDlg.m_bChannel[0] = 0;
    CWordOffice w2;
    w2.SetView(m_view.get());
    ASSERT_EQ(w2.Create(""), 1);
    bm = w2.AddMarkedHead("原始数据表", 8, 1, m_view.get(), m_doc.get(), false);
    w2.FillOriginalTable(rec.m_vData, rec.m_vXtable, rec.m_bChannelUsed, rec.m_cChannelCode, 16, bm,
                         m_doc.get());
    Report r2 = Save(w2, "orig2.docx");
    EXPECT_TRUE(r2.problems.empty()) << r2.problems.front();
    // The item row and two column-head rows come first, so row 3 is the first reading and its only
    // cell is the time.
    EXPECT_EQ(RowTexts(*r2.Tables().at(0), 3)[0], "09:00:00");
}

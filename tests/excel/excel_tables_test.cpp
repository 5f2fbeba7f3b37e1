/*
 * Writes each report table into a new workbook, reads the saved file back and compares cell texts,
 * merged blocks and some alignments with values worked out by hand. A test first sets up the
 * channels and the type of test, then either fills the record's tables directly or gives it
 * readings and has RebuildTables derive them, and only then calls the Write method. Rows and
 * columns count from 1. The summary, detail and original tables have a title and two head rows, so
 * their data starts in row 4; the cyclic summary has a third head row and starts in row 5.
 */
#include "excel_fixture.h"

#include "docxcheck.h"
#include "record/testdata.h"

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>

using Texts = std::vector<std::string>;

namespace {
// The values follow the member order of Ztable_Struct: load, minutes of this level, minutes so
// far, displacement of this level, displacement so far. The braces match by position, so a
// reordered struct would mix them up, possibly without a compile error.
Ztable_Struct Level(float load, int level, int total, float dLevel, float dTotal) {
    return {load, level, total, dLevel, dTotal};
}
} // namespace

TEST_F(ExcelTest, SummaryOfACompressionTestWithItsReboundLine) {
    UseChannel(0, '2');
    UseChannel(1, '2');
    const std::vector<Ztable_Struct> table = {Level(200, 120, 120, 1.2345f, 1.2345f),
                                              Level(400, 120, 240, 2.1f, 3.3345f),
                                              Level(200, 60, 300, -0.5f, 2.8345f)};
    OfficeExcel excel;
    ASSERT_EQ(excel.Create(), 1);
    ASSERT_EQ(excel.WriteSummaryTable("sheet1", table, 1, doc.get()), 1);
    const SheetReadBack back = ReadBack(excel);
    EXPECT_EQ(back.Text(1, 1), "数据总表");
    EXPECT_EQ(RowTexts(back, 2, 1, 6), (Texts{"序号", "荷载(kN)", "历时(min)", "", "沉降(mm)", ""}));
    EXPECT_EQ(RowTexts(back, 3, 1, 6), (Texts{"", "", "本级", "累计", "本级", "累计"}));
    EXPECT_EQ(RowTexts(back, 4, 1, 6), (Texts{"1", "200", "120", "120", "1.24", "1.24"}));
    EXPECT_EQ(RowTexts(back, 5, 1, 6), (Texts{"2", "400", "120", "240", "2.10", "3.34"}));
    EXPECT_EQ(RowTexts(back, 6, 1, 6), (Texts{"3", "200", "60", "300", "-0.50", "2.84"}));
    EXPECT_EQ(back.Text(7, 1), "最大沉降量:  3.33 mm 最大回弹量:  0.50 mm 回弹率: 15.02%");
    // A block is first row, first column, last row, last column: {2, 1, 3, 1} joins rows 2 and 3
    // of column 1. The whole list is compared, so an additional merge or another order fails too.
    EXPECT_EQ(back.merges,
              (std::vector<SheetBlock>{
                  {1, 1, 1, 6}, {2, 1, 3, 1}, {2, 2, 3, 2}, {2, 3, 2, 4}, {2, 5, 2, 6}, {7, 1, 7, 6}}));
    EXPECT_EQ(back.AlignmentAt(7, 1), (platform::office::SheetAlignment{2, 2}));
    EXPECT_EQ(back.AlignmentAt(5, 3), (platform::office::SheetAlignment{3, 2}));
    EXPECT_TRUE(back.numberAsTextIgnored);
}

// Summary displacements are the level-end averages of the readings rounded half up, a tie
// below zero away from zero. Uplift gauges read -0.09 and -0.10 at 100 kN (average -0.095:
// -0.10) and 0.00 and -0.01 at 200 kN (-0.005: -0.01; the level moved 0.08 by the increment
// rule). A self-balanced test's upward gauges read -0.01 and -0.02 (-0.015: -0.02), its
// downward gauges -1.17 and -1.18 (-1.175: -1.18), in one level.
TEST_F(ExcelTest, SummaryDisplacementsAreTheReadingsRoundedHalfUp) {
    struct Case {
        const char* what;
        int type;
        std::vector<int> dirs;
        std::vector<std::pair<float, std::vector<float>>> readings; // control load, gauges
        std::vector<Texts> cells;                                   // columns 5.. of each level
    } cases[] = {
        {"uplift", 1, {0, 0},
         {{100, {-0.09f, -0.10f}}, {100, {-0.09f, -0.10f}}, {200, {0.0f, -0.01f}}, {200, {0.0f, -0.01f}}},
         {{"-0.10", "-0.10"}, {"0.08", "-0.01"}}},
        {"self-balanced", 3, {0, 0, 1, 1},
         {{100, {-0.01f, -0.02f, -1.17f, -1.18f}}, {100, {-0.01f, -0.02f, -1.17f, -1.18f}}},
         {{"-0.02", "-0.02", "-1.18", "-1.18"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case, so that the readings, tables and channels of the case
        // before do not carry over. The type has to be set again on it.
        doc = std::make_unique<CQEL_VZIVDoc>();
        if (c.type == 3)
            MakeSelfBalanced();
        else
            doc->m_InitSetDlg.m_nExpType = c.type;
        for (size_t ch = 0; ch < c.dirs.size(); ++ch)
            UseChannel(int(ch), c.dirs[ch] == 0 ? '3' : '2', c.dirs[ch]);
        // Channels the case does not list are switched off explicitly, whatever a new document
        // starts with, so that they cannot enter the averages.
        for (size_t ch = c.dirs.size(); ch < 16; ++ch)
            doc->m_SensorSetDlg.m_bChannel[ch] = 0;
        CTestData& rec = doc->m_TestData;
        rec.m_nSettingsInFile = 1; // the type stays as set, not read from the information lines
        // The intervals and level times of all twenty entries match the 15 minutes between the
        // readings made below.
        for (int i = 0; i < 20; ++i)
            rec.m_nLoadTime[i] = rec.m_nMaxLevelTime[i] = rec.m_nUnloadTime[i] = 15;
        int minute = 0;
        for (const auto& [load, gauges] : c.readings) {
            char time[32];
            // The minutes run 00, 15, 30, 45 over the rows. Four rows are the most a case has; a
            // fifth would need the hour to advance as well.
            std::snprintf(time, sizeof time, "2024-03-07 08:%02d:00", minute);
            minute += 15;
            Data_Struct row = Row(load, time, load);
            for (size_t g = 0; g < gauges.size(); ++g)
                row.m_fDisp[g] = gauges[g];
            rec.m_vData.push_back(row);
        }
        // Derives the summary levels from the readings, so it has to come after the channels, the
        // intervals and the rows are in place. The size check after it keeps the loop over the
        // expected levels from comparing rows that were never written.
        ASSERT_EQ(rec.RebuildTables(), 1);
        ASSERT_EQ(rec.m_vZtable.size(), c.cells.size());
        OfficeExcel excel;
        ASSERT_EQ(excel.Create(), 1);
        ASSERT_EQ(excel.WriteSummaryTable("sheet1", rec.m_vZtable, 1, doc.get()), 1);
        const SheetReadBack back = ReadBack(excel);
        // Level k stands in row 4 + k. The number of expected texts sets the last column: two
        // texts cover columns 5 and 6, four cover 5 to 8, where the second pair belongs to the
        // other gauge group.
        for (size_t k = 0; k < c.cells.size(); ++k)
            EXPECT_EQ(RowTexts(back, 4 + int(k), 5, 4 + int(c.cells[k].size())), c.cells[k]) << "level " << k + 1;
    }
}

// The summary names its displacement column and the maximum under it for the gauges' direction,
// as the word-processor report does: an uplift test's upward gauges (some of them also coded for
// settlement) its up-pull, a compression test's its settlement, a self-balanced test's one group
// its upward or downward displacement.
TEST_F(ExcelTest, SummaryNamesTheMaximumAsTheWordReportDoes) {
    const struct {
        const char* what;
        bool selfBalanced;
        std::vector<char> codes;
        const char* head;
        const char* maximum;
    } cases[] = {
        {"uplift", false, {'3', '3'}, "上拔(mm)", "最大上拔量"},
        {"uplift, a gauge coded for settlement", false, {'3', '2'}, "上拔(mm)", "最大上拔量"},
        {"compression", false, {'2', '2'}, "沉降(mm)", "最大沉降量"},
        {"self-balanced, upward gauges", true, {'3', '3'}, "向上位移(mm)", "最大向上位移"},
        {"self-balanced, downward gauges", true, {'2', '2'}, "向下位移(mm)", "最大向下位移"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases that are not self-balanced leave the type as the new document has it, so the
        // channel codes alone tell uplift from compression, and a single '3' beside a '2' is
        // enough for uplift. In a self-balanced test the first code also sets the direction given
        // to the channels.
        doc = std::make_unique<CQEL_VZIVDoc>();
        if (c.selfBalanced)
            MakeSelfBalanced();
        // one direction in a self-balanced test: one group, named by its codes
        for (std::size_t ch = 0; ch < c.codes.size(); ++ch)
            UseChannel(static_cast<int>(ch), c.codes[ch], c.selfBalanced ? (c.codes[0] == '3' ? 0 : 1) : 1);
        OfficeExcel excel;
        ASSERT_EQ(excel.Create(), 1);
        // With one level in row 4 the closing line falls in row 5. Only its beginning is compared,
        // because the figures that follow are not the subject here.
        ASSERT_EQ(excel.WriteSummaryTable("sheet1", {Level(100, 60, 60, 1, 1)}, 1, doc.get()), 1);
        const SheetReadBack back = ReadBack(excel);
        EXPECT_EQ(back.Text(2, 5), c.head);
        EXPECT_EQ(back.Text(5, 1).substr(0, std::string(c.maximum).size()), c.maximum) << back.Text(5, 1);
    }
}

// Without levels the closing line moves up to row 4, directly under the heads. The rebound rate is
// then expected as 0.00%, although the maximum it would be divided by is zero, and the call still
// returns 1.
TEST_F(ExcelTest, SummaryWithoutLevelsAndInKilopascal) {
    UseChannel(0, '2');
    {
        OfficeExcel excel;
        excel.Create();
        ASSERT_EQ(excel.WriteSummaryTable("sheet1", {}, 1, doc.get()), 1);
        const SheetReadBack back = ReadBack(excel);
        EXPECT_EQ(back.Text(4, 1), "最大沉降量:  0.00 mm 最大回弹量:  0.00 mm 回弹率:  0.00%");
        EXPECT_TRUE(back.IsMerged({4, 1, 4, 6}));
    }
    doc->m_InitSetDlg.m_nKp = 1;
    doc->m_InitSetDlg.m_fBoardArea = 0.5f;
    // In a kPa test the load is divided by the plate area: 100 / 0.5 = 200, with one decimal when
    // m_nVZ6Mode is 1. An area of zero must not divide by zero: a load of 1 is then expected as
    // 100, the same as for an area of 0.01.
    const struct {
        int vz6;
        float area;
        float load;
        const char* text;
    } cases[] = {{0, 0.5f, 100, "200"}, {1, 0.5f, 100, "200.0"}, {0, 0.0f, 1, "100"}};
    for (const auto& c : cases) {
        // The document is shared by the cases, so each one sets both the mode and the area.
        doc->m_nVZ6Mode = c.vz6;
        doc->m_InitSetDlg.m_fBoardArea = c.area;
        OfficeExcel excel;
        excel.Create();
        excel.WriteSummaryTable("sheet1", {Level(c.load, 60, 60, 1, 1)}, 1, doc.get());
        const SheetReadBack back = ReadBack(excel);
        EXPECT_EQ(back.Text(2, 2), "荷载(kPa)");
        EXPECT_EQ(back.Text(4, 2), c.text) << "area " << c.area;
    }
}

// The upward gauges' levels come from m_vZtableB and fill columns 5 and 6; the table passed in
// holds the downward ones and fills columns 7 and 8. The passed table decides the number of rows,
// so the second level, which m_vZtableB lacks, leaves its upward cells empty. Below the two
// levels, rows 6 and 7 are each merged over the full eight columns.
TEST_F(ExcelTest, SummaryOfBothGroupsReadsASecondTableThatIsShorterAsEmptyCells) {
    MakeSelfBalanced();
    UseChannel(0, '0', 0);
    UseChannel(1, '0', 1);
    doc->m_TestData.m_vZtableB = {Level(100, 60, 60, 0.5f, 0.5f)};
    OfficeExcel excel;
    excel.Create();
    excel.WriteSummaryTable("sheet1", {Level(100, 60, 60, 1, 1), Level(200, 60, 120, 1, 2)}, 1, doc.get());
    const SheetReadBack back = ReadBack(excel);
    EXPECT_EQ(back.Text(2, 5), "向上位移(mm)");
    EXPECT_EQ(back.Text(2, 7), "向下位移(mm)");
    EXPECT_EQ(RowTexts(back, 4, 5, 8), (Texts{"0.50", "0.50", "1.00", "1.00"}));
    EXPECT_EQ(RowTexts(back, 5, 5, 8), (Texts{"", "", "1.00", "2.00"}));
    EXPECT_TRUE(back.IsMerged({7, 1, 7, 8}));
    EXPECT_TRUE(back.IsMerged({6, 1, 6, 8}));
}

// The readings all carry the same time, so the minutes can only come from the intervals 5, 5, 10,
// 15. Normally the first reading stands at minute 0 and the sums follow: 0, 5, 10, 20, 35. Under
// the DBJ standard the first reading already stands at the end of the first interval: 5, 10, 20,
// 35.
TEST_F(ExcelTest, DetailMinutesFollowTheLoadIntervalsWithAndWithoutDbj) {
    UseChannel(0, '2');
    const int intervals[] = {5, 5, 10, 15};
    for (int i = 0; i < 20; ++i)
        doc->m_TestData.m_nLoadTime[i] = i < 4 ? intervals[i] : 15;
    RowVector rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back(Row(100, "2023-03-01 08:00:00", 100));
    // A missing gauge reading is expected in the table as the marker value itself, -6666.00, not
    // as an empty cell; rows[1] is sheet row 5.
    rows[1].m_fDisp[0] = NO_READING;
    {
        OfficeExcel excel;
        excel.Create();
        ASSERT_EQ(excel.WriteDetailTable("sheet1", rows, DetailRowList(5), nullptr, nullptr, 1, doc.get()),
                  1);
        const SheetReadBack back = ReadBack(excel);
        EXPECT_EQ(RowTexts(back, 2, 1, 6),
                  (Texts{"控载(kN)", "观测时间", "间隔(min)", "油压(MPa)", "荷载(kN)", "沉降(mm)"}));
        EXPECT_EQ(back.Text(3, 6), "表1");
        Texts minutes;
        for (int r = 4; r <= 8; ++r)
            minutes.push_back(back.Text(r, 3));
        EXPECT_EQ(minutes, (Texts{"0", "5", "10", "20", "35"}));
        EXPECT_EQ(back.Text(5, 6), "-6666.00");
        // The row's time has a date, but the cell shows the time of day alone.
        EXPECT_EQ(back.Text(4, 2), "08:00:00");
        EXPECT_TRUE(back.IsMerged({4, 1, 8, 1})) << "one control-load block";
        EXPECT_EQ(back.Text(4, 1), "100");
    }
    // Asserted, because without the standard the second half would run under the ordinary rule and
    // fail for a misleading reason.
    ASSERT_TRUE(ChooseDbjStandard());
    // Four rows use up the four listed intervals exactly. The detail list below shrinks with them,
    // as it holds one entry per row.
    rows.pop_back();
    OfficeExcel excel;
    excel.Create();
    excel.WriteDetailTable("sheet1", rows, DetailRowList(4), nullptr, nullptr, 1, doc.get());
    const SheetReadBack back = ReadBack(excel);
    Texts minutes;
    for (int r = 4; r <= 7; ++r)
        minutes.push_back(back.Text(r, 3));
    EXPECT_EQ(minutes, (Texts{"5", "10", "20", "35"}));
}

// A test this program recorded: the minutes count from the first level's minute-0 reading (the
// starting row before it is the test's baseline), and a late reading has the minutes it was taken
// at, as the record's marks give them.
TEST_F(ExcelTest, DetailMinutesOfARecordedTestAreTheReadingsMinutes) {
    UseChannel(0, '2');
    const int intervals[] = {5, 5, 10, 15};
    for (int i = 0; i < 20; ++i)
        doc->m_TestData.m_nLoadTime[i] = i < 4 ? intervals[i] : 15;
    // The starting row carries no load and shares minute 0 with the reading at 08:00:10. From
    // there 08:05:12 is minute 5 and 08:25:10 is minute 25, where the intervals alone would have
    // put the last reading at 10.
    RowVector rows{Row(100, "2023-03-01 08:00:00"), Row(100, "08:00:10", 100), Row(100, "08:05:12", 100),
                   Row(100, "08:25:10", 100)};
    for (size_t i = 1; i < rows.size(); ++i)
        rows[i].m_fDisp[0] = 0.5f * float(i);
    // The marks come from the record, so the rows have to be in it and the tables rebuilt before
    // the sheet is written. The assertion after it makes sure the record counts as recorded;
    // otherwise the minutes would not be taken from the marks.
    doc->m_TestData.m_vData = rows;
    doc->m_TestData.RebuildTables();
    ASSERT_TRUE(doc->m_TestData.m_bRecordedTest);
    OfficeExcel excel;
    excel.Create();
    ASSERT_EQ(excel.WriteDetailTable("sheet1", rows, DetailRowList(4), nullptr, nullptr, 1, doc.get()), 1);
    const SheetReadBack back = ReadBack(excel);
    Texts minutes;
    for (int r = 4; r <= 7; ++r)
        minutes.push_back(back.Text(r, 3));
    EXPECT_EQ(minutes, (Texts{"0", "0", "5", "25"}));
}

// A jack whose load a row does not carry leaves its cell empty, as the view does, instead of the
// marker (divided by the plate area in a kPa test); a carried load reads as always.
TEST_F(ExcelTest, DetailJackLoadsThatARowLacksStayEmpty) {
    UseChannel(0, '2');
    doc->m_bNoExtraPressure = 0;
    // Both jacks are switched on so that they get columns 6 and 7 beside the resultant load in
    // column 5.
    doc->m_bExtraPressureShown[0] = doc->m_bExtraPressureShown[1] = 1;
    doc->m_InitSetDlg.m_nKp = 1;
    doc->m_InitSetDlg.m_fBoardArea = 0.5f;
    RowVector rows = {Row(100, "08:00:00", 100), Row(100, "08:05:00", 100)};
    // Two ways of lacking a load are covered: a row with its jack loads cleared, and a jack
    // explicitly set to the marker. In the second row the first jack does carry 50 kN and is
    // expected as 50 / 0.5 = 100 kPa; the resultant reads 100 / 0.5 = 200 in both rows.
    rows[0].m_fPressure.Clear();
    rows[1].m_fPressure.Set(0, 50.0f);
    rows[1].m_fPressure.Set(1, NO_READING);
    OfficeExcel excel;
    excel.Create();
    ASSERT_EQ(excel.WriteDetailTable("sheet1", rows, DetailRowList(2), nullptr, nullptr, 1, doc.get()), 1);
    const SheetReadBack back = ReadBack(excel);
    EXPECT_EQ(RowTexts(back, 3, 5, 7), (Texts{"合力", "1#荷重", "2#荷重"}));
    EXPECT_EQ(RowTexts(back, 4, 5, 7), (Texts{"200", "", ""}));
    EXPECT_EQ(RowTexts(back, 5, 5, 7), (Texts{"200", "100", ""}));
}

TEST_F(ExcelTest, DetailLeadingRowsLeaveAnUnchosenColumnEmptyInPlace) {
    UseChannel(0, '2');
    // The two raw readings come before the test's own row and take sheet rows 4 and 5, with their
    // averages from m_vRawAverage at the same index. Column 8 shows the average itself and column
    // 7 its step from the reading before: 0, then 0.70 - 0.50 = 0.20.
    doc->m_SavedData.m_vRawData = {Row(0, "07:50:00"), Row(0, "07:55:00")};
    doc->m_TestData.m_vRawAverage = {0.5f, 0.7f};
    const RowVector rows = {Row(100, "08:00:00")};
    DetailRowList detail = {{0.1f, 0.2f, 0.3f}};
    OfficeExcel excel;
    // Switches off one of the three average columns for the leading rows. Its cell in column 9
    // stays empty and the others keep their places; if the columns closed up, the figures would
    // stand under the wrong heads.
    excel.m_PrintInfo.m_PrintDetailTableLevel = 0;
    excel.Create();
    excel.WriteDetailTable("sheet1", rows, detail, nullptr, nullptr, 1, doc.get());
    const SheetReadBack back = ReadBack(excel);
    EXPECT_EQ(back.Text(2, 7), "平均沉降(mm)");
    EXPECT_EQ(RowTexts(back, 4, 7, 9), (Texts{"0", "0.50", ""}));
    EXPECT_EQ(RowTexts(back, 5, 7, 9), (Texts{"0.20", "0.70", ""}));
    EXPECT_EQ(RowTexts(back, 6, 7, 9), (Texts{"0.10", "0.20", "0.30"})) << "test rows keep all three";
    EXPECT_TRUE(back.IsMerged({4, 1, 5, 1})) << "the leading rows' equal control loads";
}

TEST_F(ExcelTest, OriginalTableColumnsChannelsAndEnglishHeads) {
    // Channels with gaps between them show that the gauge columns close up while each head keeps
    // its channel's own number: 1, 4 and 8 become 表2, 表5 and 表9 in columns 6 to 8. The averages
    // follow in columns 9 to 11.
    for (int ch : {1, 4, 8})
        UseChannel(ch, '2');
    const RowVector rows = {Row(100, "2023-03-01 08:00:00", 98), Row(100, "2023-03-01 08:05:00", 99)};
    // The full time of the second reading is 40 seconds later than the time in its row. The time
    // cell is expected to show the row's 08:05:00.
    doc->m_TestData.m_vFullTime = {"2023-03-01 08:00:00", "2023-03-01 08:05:40"};
    for (int i = 0; i < 20; ++i)
        doc->m_TestData.m_nLoadTime[i] = 5;
    {
        OfficeExcel excel;
        excel.Create();
        ASSERT_EQ(excel.WriteOriginalTable("sheet1", rows, DetailRowList(2), nullptr, nullptr, 1, doc.get()),
                  1);
        const SheetReadBack back = ReadBack(excel);
        EXPECT_EQ(back.Text(1, 1), "原始数据表");
        EXPECT_EQ(RowTexts(back, 2, 1, 6),
                  (Texts{"控载(kN)", "观测时间", "间隔(实际)(min)", "油压(MPa)", "荷载(kN)", "沉降(mm)"}));
        EXPECT_EQ(RowTexts(back, 3, 6, 8), (Texts{"表2", "表5", "表9"}));
        EXPECT_EQ(back.Text(2, 9), "平均沉降(mm)");
        // The first cell is empty because both rows have the control load 100: it is written once,
        // in row 4, at the top of their block.
        EXPECT_EQ(RowTexts(back, 5, 1, 5), (Texts{"", "08:05:00", "5", "0.00", "99"}));
        EXPECT_TRUE(back.IsMerged({1, 1, 1, 11}));
    }
    // The language stays switched until TearDown puts it back. The channel heads change to
    // English, and the title's merged block is the same as in the first half.
    SetInterfaceLanguage(1);
    OfficeExcel excel;
    excel.Create();
    excel.WriteOriginalTable("sheet1", rows, DetailRowList(2), nullptr, nullptr, 1, doc.get());
    const SheetReadBack back = ReadBack(excel);
    EXPECT_EQ(RowTexts(back, 1, 1, 2), (Texts{"", ""}));
    EXPECT_EQ(RowTexts(back, 2, 1, 6), (Texts{"", "", "", "", "", ""}));
    EXPECT_EQ(RowTexts(back, 3, 6, 8), (Texts{"Table 2", "Table 5", "Table 9"}));
    EXPECT_EQ(back.Text(2, 9), "平均沉降(mm)");
    for (const SheetBlock& b : {SheetBlock{1, 1, 1, 11}, SheetBlock{2, 1, 3, 1}, SheetBlock{2, 6, 2, 8}})
        EXPECT_TRUE(back.IsMerged(b));
}

// Six upward, six downward and four pile-top gauges take columns 7 to 22, and three averages for
// each group take 23 to 31. Column 26 is Z and 27 is AA, so the block of the downward averages, 26
// to 28, crosses from one-letter to two-letter names; naming columns by a single letter would
// break it.
TEST_F(ExcelTest, OriginalTableWiderThanTwentySixColumnsNamesTwoLetterColumns) {
    MakeSelfBalanced();
    for (int ch = 0; ch < 16; ++ch)
        UseChannel(ch, '0', ch < 6 ? 0 : ch < 12 ? 1 : 2);
    OfficeExcel excel;
    // Adds one column before the gauges, which therefore start at column 7 and not at 6.
    excel.m_PrintInfo.m_PrintOriginalTableNormInterval = 1;
    excel.Create();
    excel.WriteOriginalTable("sheet1", {Row(100, "08:00:00")}, DetailRowList(1), nullptr, nullptr, 1,
                             doc.get());
    const SheetReadBack back = ReadBack(excel);
    EXPECT_EQ(back.Text(2, 7), "向上位移(mm)");
    EXPECT_EQ(back.Text(2, 13), "向下位移(mm)");
    EXPECT_EQ(back.Text(2, 19), "桩顶位移(mm)");
    EXPECT_EQ(back.Text(2, 26), "平均向下位移(mm)");
    EXPECT_EQ(back.Text(2, 29), "平均桩顶位移(mm)");
    EXPECT_TRUE(back.IsMerged({2, 26, 2, 28}));
    EXPECT_TRUE(back.IsMerged({2, 29, 2, 31}));
    EXPECT_TRUE(back.IsMerged({1, 1, 1, 30}));
}

// Eight holds become two rows, one per load. For 40 kN the minutes are 4 + 2 + 4 + 2 = 12 and the
// readings are those of the last cycle. At 80 kN the loading displacement counts from what the
// level before left behind, 2.80 - 0.40 = 2.40, and the unloading one likewise, 0.90 - 0.40 =
// 0.50. The gauge difference is 4.40 - 2.80 = 1.60, and over a distance of 500 that is a rotation
// of 0.18 degrees.
TEST_F(ExcelTest, CyclicSummaryFoldsTheHoldsOfALevel) {
    MakeHorizontalCyclic();
    UseChannel(0, '0', 1);
    UseChannel(1, '0', 0);
    doc->m_DataSetDlg.m_iSingleCycle = 5; // planned; the levels record two cycles each
    doc->m_SensorSetDlg.m_fGaugeDistance = 500;
    const float loads[] = {40, 0, 40, 0, 80, 0, 80, 0};
    const int level[] = {4, 2, 4, 2, 4, 2, 4, 2};
    const float lower[] = {1.20f, 0.30f, 1.35f, 0.40f, 2.60f, 0.80f, 2.80f, 0.90f};
    const float upper[] = {2.00f, 0.50f, 2.20f, 0.60f, 4.10f, 1.20f, 4.40f, 1.40f};
    std::vector<Ztable_Struct> table;
    int total = 0;
    for (int i = 0; i < 8; ++i) {
        total += level[i];
        // The displacement of each level is passed as 0, so the expected steps can only come from
        // the totals. Direction 1 is the lower gauge, held in `table`; direction 0 is the upper
        // one, held in m_vZtableB, and both lists need the same levels in the same order.
        table.push_back(Level(loads[i], level[i], total, 0, lower[i]));
        doc->m_TestData.m_vZtableB.push_back(Level(loads[i], level[i], total, 0, upper[i]));
    }
    doc->m_TestData.m_vZtable = table;
    // the cycle table built with the summary, as the record builds it
    CTestData::BuildCycleTable(table, doc->m_TestData.m_vCZtable, 2);
    OfficeExcel excel;
    excel.Create();
    ASSERT_EQ(excel.WriteCyclicSummaryTable("sheet1", table, 1, doc.get()), 1);
    const SheetReadBack back = ReadBack(excel);
    EXPECT_EQ(RowTexts(back, 5, 1, 15), (Texts{"1", "40", "12", "12", "2", "2.20", "1.35", "0.60", "0.40",
                                               "1.35", "1.35", "0.40", "0.40", "0.85", "0.10"}));
    EXPECT_EQ(RowTexts(back, 6, 1, 15), (Texts{"2", "80", "12", "24", "2", "4.40", "2.80", "1.40", "0.90",
                                               "2.40", "2.80", "0.50", "0.90", "1.60", "0.18"}));
    // No third row is expected: the unloading holds and the repeated cycles are folded into the
    // rows of their load.
    EXPECT_EQ(back.Text(7, 1), "");
    EXPECT_TRUE(back.IsMerged({1, 1, 1, 15}));
    EXPECT_TRUE(back.IsMerged({2, 10, 2, 13}));
}

// The cycle summary's head, with upper and lower gauges and with one group: the durations' and
// the displacements' sub-heads (this level, total; the gauges) in the second head row, each
// merged down to the third; the horizontal displacement's loading and unloading in the second
// row over this level and total in the third. As LibreOffice prints it, the title is centred
// over exactly the table's columns.
TEST_F(ExcelTest, CyclicSummaryHeadStandsInTheCycleTableRowsUnderACentredTitle) {
    // The layout of the cells could be checked without these tools, but the whole test is skipped
    // when either is absent.
    if (!docx::HaveLibreOffice() || QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "LibreOffice or poppler is not installed";
    const struct {
        const char* name;
        bool both;
        int columns;
    } cases[] = {{"upper and lower gauges", true, 15}, {"one group", false, 11}};
    // Declared outside the loop because the workbooks must still exist when they are converted
    // after it.
    QTemporaryDir dir;
    std::vector<std::string> files;
    for (const auto& c : cases) {
        doc = std::make_unique<CQEL_VZIVDoc>();
        MakeHorizontalCyclic();
        UseChannel(0, '0', 1);
        if (c.both)
            UseChannel(1, '0', 0);
        const float loads[] = {40, 0, 40, 0};
        std::vector<Ztable_Struct> table;
        for (int i = 0; i < 4; ++i) {
            table.push_back(Level(loads[i], 4, 4 * (i + 1), 0, 1.0f + i));
            if (c.both)
                doc->m_TestData.m_vZtableB.push_back(Level(loads[i], 4, 4 * (i + 1), 0, 2.0f + i));
        }
        doc->m_TestData.m_vZtable = table;
        CTestData::BuildCycleTable(table, doc->m_TestData.m_vCZtable, 2);
        OfficeExcel excel;
        excel.Create();
        ASSERT_EQ(excel.WriteCyclicSummaryTable("sheet1", table, 1, doc.get()), 1);
        const SheetReadBack back = ReadBack(excel);
        // Finds the rightmost column with a cell below the title row. The title is left out
        // because the width of its own merge is what gets compared with this.
        int last = 0;
        for (const auto& [pos, text] : back.cells)
            if (pos.first > 1)
                last = std::max(last, pos.second);
        EXPECT_EQ(last, c.columns) << c.name;
        EXPECT_TRUE(back.IsMerged({1, 1, 1, last})) << c.name << ": the title over exactly the table's columns";
        EXPECT_EQ(RowTexts(back, 2, 1, 5), (Texts{"序号", "荷载(kN)", "历时(min)", "", "循环数"}));
        EXPECT_EQ(RowTexts(back, 3, 3, 4), (Texts{"本级", "累计"}));
        EXPECT_EQ(RowTexts(back, 4, 3, 4), (Texts{"", ""}));
        // These blocks are common to both layouts; each case adds its own below. A head that
        // covers a single cell, such as 加载位移(mm) with one group, needs no merge and is not listed.
        // The count further down adds one for the title, so a stray merge fails as well.
        std::vector<SheetBlock> head{{2, 1, 4, 1}, {2, 2, 4, 2}, {2, 3, 2, 4}, {3, 3, 4, 3}, {3, 4, 4, 4},
                                     {2, 5, 4, 5}};
        if (c.both) {
            EXPECT_EQ(RowTexts(back, 2, 6, 15), (Texts{"加载位移(mm)", "", "卸载位移(mm)", "", "水平位移(mm)", "",
                                                       "", "", "加载上下表读数差(mm)", "转角(°)"}));
            EXPECT_EQ(RowTexts(back, 3, 6, 13), (Texts{"上表", "下表", "上表", "下表", "加载", "", "卸载", ""}));
            EXPECT_EQ(RowTexts(back, 4, 6, 13), (Texts{"", "", "", "", "本级", "累计", "本级", "累计"}));
            head.insert(head.end(), {{2, 6, 2, 7}, {3, 6, 4, 6}, {3, 7, 4, 7}, {2, 8, 2, 9}, {3, 8, 4, 8},
                                     {3, 9, 4, 9}, {2, 10, 2, 13}, {3, 10, 3, 11}, {3, 12, 3, 13}, {2, 14, 4, 14},
                                     {2, 15, 4, 15}});
        } else {
            EXPECT_EQ(RowTexts(back, 2, 6, 8), (Texts{"加载位移(mm)", "卸载位移(mm)", "水平位移(mm)"}));
            EXPECT_EQ(RowTexts(back, 3, 6, 11), (Texts{"下表", "下表", "加载", "", "卸载", ""}));
            EXPECT_EQ(RowTexts(back, 4, 6, 11), (Texts{"", "", "本级", "累计", "本级", "累计"}));
            head.insert(head.end(), {{3, 6, 4, 6}, {3, 7, 4, 7}, {2, 8, 2, 11}, {3, 8, 3, 9}, {3, 10, 3, 11}});
        }
        for (const SheetBlock& b : head)
            EXPECT_TRUE(back.IsMerged(b)) << c.name << ": " << b.row1 << "," << b.col1 << " - " << b.row2 << ","
                                          << b.col2;
        // nothing else merged, and the heads centred
        EXPECT_EQ(back.merges.size(), head.size() + 1) << c.name;
        EXPECT_EQ(back.AlignmentAt(3, 3), (platform::office::SheetAlignment{3, 2})) << c.name;
        // One landscape page wide, the columns at the sheet's one width.
        platform::office::SheetPrintSetup setup;
        setup.paper = 9;
        setup.landscape = true;
        // Keeps the columns together on one page. Were the table split across pages, the
        // horizontal positions read from the PDF would start again on the next page and could not
        // be compared.
        setup.fitToWidth = true;
        excel.Book().FirstSheet().SetPrintSetup(setup);
        // The number of files so far gives each workbook its own name: cycles0.xlsx, then
        // cycles1.xlsx. The order matches `cases`, so index k later finds the PDF of case k.
        files.push_back(dir.filePath(QString("cycles%1.xlsx").arg(files.size())).toStdString());
        ASSERT_TRUE(excel.Book().SaveAs(files.back()));
    }
    const std::vector<std::string> pdfs = docx::ConvertToPdfs(files, dir.path().toStdString());
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].name);
        ASSERT_FALSE(pdfs[k].empty());
        QProcess p;
        // With -bbox, pdftotext prints each word with the corners of its box, and the final "-"
        // sends that to standard output, where the expression below picks out the four coordinates
        // and the text.
        p.start("pdftotext", {"-bbox", QString::fromStdString(pdfs[k]), "-"});
        ASSERT_TRUE(p.waitForFinished(60000));
        static const QRegularExpression re(
            R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
        // A multimap, because heads such as 本级 and 累计 occur more than once on the page.
        std::multimap<std::string, QRectF> words;
        for (auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
            const auto m = it.next();
            words.insert({m.captured(5).toStdString(),
                          QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                 QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        // Gives -1 for a word that is not on the page. The check on 序号 below relies on this, and
        // has to pass before that word's box is used for the centre.
        const auto top = [&](const std::string& w) {
            const auto it = words.find(w);
            return it == words.end() ? -1.0 : it->second.top();
        };
        // The title in the middle between the first and the last column (all of one width here):
        // between the serial number's head and the rightmost text.
        const auto title = words.find("数据总表");
        ASSERT_NE(title, words.end());
        ASSERT_GE(top("序号"), 0);
        // The texts are centred in columns of one width, so the centre of the rightmost text is
        // the middle of the last column. Halfway between it and the middle of the first column
        // lies the middle of the table, where the title is expected to within one point.
        double right = 0;
        for (const auto& [text, box] : words)
            if (text != "数据总表")
                right = std::max(right, box.center().x());
        EXPECT_NEAR(title->second.center().x(), (words.find("序号")->second.center().x() + right) / 2, 1.0);
    }
}

// The cycle summary's gauge difference and rotation, from the readings of a test with upper and
// lower gauges 2 mm apart: at the end of the 40 kN loading the upper gauge reads 1.000 and the
// lower 1.155 mm (shown 1.00 and 1.16: difference -0.16; rotation atan2(-0.155, 2) = -4.43
// degrees), at the end of the 80 kN loading 2.000 and 2.310 (-0.31; atan2(-0.31, 2) = -8.81).
// The cycle detail table gives the same two cells for the last cycle of each level.
TEST_F(ExcelTest, CyclicSummaryDifferenceAndRotationAgreeWithTheCycleDetail) {
    MakeHorizontalCyclic();
    UseChannel(0, '3', 0);
    UseChannel(1, '2', 1);
    for (int ch = 2; ch < 16; ++ch)
        doc->m_SensorSetDlg.m_bChannel[ch] = 0;
    // A distance this small makes the angle large enough to show which difference it was computed
    // from.
    doc->m_SensorSetDlg.m_fGaugeDistance = 2;
    doc->m_DataSetDlg.m_iSingleCycle = 1;
    CTestData& rec = doc->m_TestData;
    rec.m_nSettingsInFile = 1;
    for (int i = 0; i < 20; ++i)
        rec.m_nLoadTime[i] = rec.m_nMaxLevelTime[i] = rec.m_nUnloadTime[i] = 2;
    // Each hold has two readings and the second is the one at its end. The first differs from it,
    // so taking the wrong reading of a hold would change the expected cells.
    const struct {
        float load;
        const char* time;
        float upper, lower;
    } readings[] = {{40, "2024-01-01 09:00:00", 0.500f, 0.600f}, {40, "2024-01-01 09:04:00", 1.000f, 1.155f},
                    {0, "2024-01-01 09:04:30", 0.300f, 0.350f},  {0, "2024-01-01 09:06:00", 0.200f, 0.250f},
                    {80, "2024-01-01 09:06:30", 1.500f, 1.700f}, {80, "2024-01-01 09:10:00", 2.000f, 2.310f},
                    {0, "2024-01-01 09:10:30", 0.600f, 0.700f},  {0, "2024-01-01 09:12:00", 0.500f, 0.600f}};
    for (const auto& x : readings) {
        Data_Struct row = Row(x.load, x.time, x.load);
        row.m_fDisp[0] = x.upper;
        row.m_fDisp[1] = x.lower;
        rec.m_vData.push_back(row);
    }
    // Both reports below draw on this one rebuilt record, which is what makes their cells
    // comparable. The next assertion matters because the difference and rotation columns need
    // upper and lower gauges.
    ASSERT_EQ(rec.RebuildTables(), 1);
    ASSERT_TRUE(rec.HasBothGroups());

    OfficeExcel summary;
    summary.Create();
    ASSERT_EQ(summary.WriteCyclicSummaryTable("sheet1", rec.m_vZtable, 1, doc.get()), 1);
    const SheetReadBack s = ReadBack(summary);
    OfficeExcel detail;
    detail.Create();
    ASSERT_EQ(detail.WriteCyclicDetailTable("sheet1", rec.m_vData, {}, nullptr, nullptr, 1, doc.get()), 1);
    const SheetReadBack d = ReadBack(detail);

    // The rotation uses the unrounded readings: atan2(-0.155, 2) is -4.43 degrees, whereas the
    // printed difference of -0.16 would give -4.57.
    const Texts expected[] = {{"1.00", "1.16", "-0.16", "-4.43"}, {"2.00", "2.31", "-0.31", "-8.81"}};
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ((Texts{s.Text(5 + k, 6), s.Text(5 + k, 7), s.Text(5 + k, 14), s.Text(5 + k, 15)}), expected[k])
            << "level " << k;
        // the detail row of the level's cycle: the readings under load, their difference, the angle
        const Texts row = RowTexts(d, 4 + k, 1, 12);
        // `row` counts from 0, so these are sheet columns 5, 6, 11 and 12. With one cycle planned
        // per level, detail row 4 + k belongs to the same load as summary row 5 + k.
        EXPECT_EQ((Texts{row[4], row[5], row[10], row[11]}), expected[k]) << "cycle " << k;
    }
}

// A row joins a loading hold with the unloading hold after it and shows the last reading of each.
// The displacements count from the reading left by the cycle before, across a change of load too:
// 1.35 - 0.30 = 1.05 in the second cycle, 2.60 - 0.40 = 2.20 in the first one at 80 kN. The cycle
// number starts again at 1 with the new load.
TEST_F(ExcelTest, CyclicDetailWritesOneRowPerCycle) {
    MakeHorizontalCyclic();
    UseChannel(0, '0', 1);
    const struct {
        float load;
        const char* time;
        float avg;
    } readings[] = {{40, "09:00:00", 0.80f}, {40, "09:04:00", 1.20f},
                    {0, "09:04:30", 0.50f},  {0, "09:06:00", 0.30f},
                    {40, "09:06:30", 0.90f}, {40, "09:10:00", 1.35f},
                    {0, "09:10:30", 0.60f},  {0, "09:12:00", 0.40f},
                    {80, "09:12:30", 1.90f}, {80, "2024-01-01 09:16:00", 2.60f},
                    {0, "09:16:30", 1.10f},  {0, "09:18:00", 0.80f}};
    RowVector rows;
    for (const auto& r : readings) {
        // The averages are matched to the rows by index, so one entry is added for each row, and
        // the leading row inserted below gets its own entry at the front as well.
        rows.push_back(Row(r.load, r.time));
        doc->m_TestData.m_vXtable.push_back({0, r.avg, 0});
    }
    // A leading unloading hold has no cycle row to complete: it is skipped.
    rows.insert(rows.begin(), Row(0, "08:59:00"));
    doc->m_TestData.m_vXtable.insert(doc->m_TestData.m_vXtable.begin(), Xtable_Struct{0, 0.05f, 0});
    OfficeExcel excel;
    excel.Create();
    ASSERT_EQ(excel.WriteCyclicDetailTable("sheet1", rows, {}, nullptr, nullptr, 1, doc.get()), 1);
    const SheetReadBack back = ReadBack(excel);
    EXPECT_EQ(RowTexts(back, 2, 1, 7),
              (Texts{"控载(kN)", "循环数", "观测时间", "间隔时间", "加载", "卸载", "水平位移"}));
    EXPECT_EQ(RowTexts(back, 3, 5, 8), (Texts{"下表", "下表", "加载", "卸载"}));
    // The time is that of the last reading under load, while the interval spans loading and
    // unloading: 09:00:00 to 09:06:00 is 6 minutes.
    EXPECT_EQ(RowTexts(back, 4, 1, 8), (Texts{"40", "1", "09:04:00", "6", "1.20", "0.30", "1.20", "0.30"}));
    EXPECT_EQ(RowTexts(back, 5, 1, 8), (Texts{"40", "2", "09:10:00", "6", "1.35", "0.40", "1.05", "0.10"}));
    EXPECT_EQ(RowTexts(back, 6, 1, 8), (Texts{"80", "1", "09:16:00", "6", "2.60", "0.80", "2.20", "0.40"}));
    EXPECT_TRUE(back.IsMerged({1, 1, 1, 10}));

    // Without rows: title and heads, result 1.
    OfficeExcel empty;
    empty.Create();
    EXPECT_EQ(empty.WriteCyclicDetailTable("sheet1", {}, {}, nullptr, nullptr, 1, doc.get()), 1);
    // The last used row is 3: the title and the two head rows.
    EXPECT_EQ(ReadBack(empty).LastUsedRow(), 3);
}

// A cycle's displacements are the differences of the readings the row shows: 0.444 mm under load
// reads 0.44, the 0.105 mm left after the first cycle reads 0.11, so the second cycle moved 0.33
// under load (not the 0.34 of the unrounded difference) and 0.10 after unloading.
TEST_F(ExcelTest, CyclicDetailDisplacementsAreDifferencesOfTheReadingsShown) {
    MakeHorizontalCyclic();
    UseChannel(0, '0', 1);
    // The first reading of each hold appears in no expected cell; only the last one counts. Both
    // loading holds end at 0.444 mm, so the second cycle's displacement differs from the first
    // only by what the first left behind: 0.44 - 0.11 = 0.33. After unloading it is 0.21 - 0.11 =
    // 0.10.
    const struct {
        float load;
        const char* time;
        float avg;
    } readings[] = {{40, "09:00:00", 0.30f}, {40, "09:04:00", 0.444f}, {0, "09:05:00", 0.20f},
                    {0, "09:06:00", 0.105f}, {40, "09:07:00", 0.50f},  {40, "09:10:00", 0.444f},
                    {0, "09:11:00", 0.30f},  {0, "09:12:00", 0.206f}};
    RowVector rows;
    for (const auto& r : readings) {
        rows.push_back(Row(r.load, r.time));
        doc->m_TestData.m_vXtable.push_back({0, r.avg, 0});
    }
    OfficeExcel excel;
    excel.Create();
    ASSERT_EQ(excel.WriteCyclicDetailTable("sheet1", rows, {}, nullptr, nullptr, 1, doc.get()), 1);
    const SheetReadBack back = ReadBack(excel);
    EXPECT_EQ(RowTexts(back, 4, 1, 8), (Texts{"40", "1", "09:04:00", "6", "0.44", "0.11", "0.44", "0.11"}));
    EXPECT_EQ(RowTexts(back, 5, 1, 8), (Texts{"40", "2", "09:10:00", "6", "0.44", "0.21", "0.33", "0.10"}));
}

TEST_F(ExcelTest, EquivalentSummaryLoadsAndHeads) {
    // Loads are rounded half up, to a whole number or, in mode 1, to one decimal. 12.5 and 2.25
    // are exact in binary and so are true ties: rounding half to even would give 12 and 2.2
    // instead of 13 and 2.3. In kPa the load is divided by the area, 2000 / 2 = 1000.
    const struct {
        int vz6, kp;
        float area, load;
        const char* head;
        const char* text;
    } cases[] = {{0, 0, 1, 12.5f, "桩顶等效荷载(kN)", "13"},
                 {1, 0, 1, 2.25f, "桩顶等效荷载(kN)", "2.3"},
                 {0, 1, 2, 2000, "桩顶等效荷载(kPa)", "1000"}};
    for (const auto& c : cases) {
        doc->m_nVZ6Mode = c.vz6;
        doc->m_InitSetDlg.m_nKp = c.kp;
        doc->m_InitSetDlg.m_fBoardArea = c.area;
        OfficeExcel excel;
        excel.Create();
        // The argument 3 is the sheet row the table starts in, so the title stands in row 3, the
        // heads in row 4 and the data from row 5. The empty table at the end starts in row 1 and
        // therefore ends in row 2, after its heads.
        ASSERT_EQ(excel.WriteEquivalentTable("sheet1", {{c.load, 1.234f}}, 3, doc.get()), 1);
        const SheetReadBack back = ReadBack(excel);
        EXPECT_EQ(back.Text(3, 1), "自平衡试验等效数据汇总表");
        EXPECT_EQ(RowTexts(back, 4, 1, 3), (Texts{"序号", c.head, "桩顶等效位移(mm)"}));
        EXPECT_EQ(RowTexts(back, 5, 1, 3), (Texts{"1", c.text, "1.23"}));
    }
    OfficeExcel excel;
    excel.Create();
    EXPECT_EQ(excel.WriteEquivalentTable("sheet1", {}, 1, doc.get()), 1);
    EXPECT_EQ(ReadBack(excel).LastUsedRow(), 2);
}

TEST_F(ExcelTest, AMissingSheetIsReportedAndNothingIsWritten) {
    ScriptedUi ui;
    // The answer to the message box is queued before the call that raises it, so the test runs
    // without anyone to press the button.
    ui.Box(IDOK);
    OfficeExcel excel;
    excel.Create();
    // The new workbook has no sheet of this name. The call returns 0 where the other tests expect
    // 1, and the list compared next holds exactly one message, so a second box would fail the
    // test.
    EXPECT_EQ(excel.WriteSummaryTable("Sheet2", {}, 1, doc.get()), 0);
    EXPECT_EQ(ui.Texts(), QStringList{"获取sheet失败!"});
    // Asks the workbook in memory directly, without saving it first, whether a title or head was
    // written before the sheet was found to be missing.
    EXPECT_EQ(excel.Book().FirstSheet().UsedRowCount(), 0);
}

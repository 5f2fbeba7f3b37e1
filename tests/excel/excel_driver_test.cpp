#include "excel_fixture.h"

#include "platform/core/paths.h"
#include "platform/core/replacefile.h"
#include "record/testdata.h"
#include "report/reportview.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace {

// Curves as the view would paint them: PNG files for the first `count` slots; slots listed in
// `broken` get a file that is no picture.
struct FakeCurves {
    std::string folder;
    std::vector<int> broken;
    int painted = 0;
    int paintingFlag = -1;
    std::vector<std::string> opened;

    void Install(int tabs) {
        ExcelReportHooks& h = GetExcelReportHooks();
        h.curveTabCount = [tabs](CQEL_VZIVDoc&) { return tabs; };
        h.paintCurvePictures = [this](CQEL_VZIVDoc& d, const std::string& dir, int count) {
            folder = dir;
            painted = count;
            paintingFlag = d.m_bReportPainting;
            for (int n = 1; n <= count; ++n) {
                const QString file = QString::fromStdString(dir + "bitmap" + std::to_string(n) + ".png");
                if (std::find(broken.begin(), broken.end(), n) != broken.end()) {
                    QFile f(file);
                    f.open(QIODevice::WriteOnly);
                    f.write("broken");
                    continue;
                }
                QImage image(300, 350, QImage::Format_RGB32);
                image.fill(Qt::white);
                image.save(file, "PNG");
            }
        };
        h.openFile = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
    }
};

} // namespace

class ExcelDriverTest : public ExcelTest {
protected:
    // A compression test whose summary ends in row 5 and whose detail table ends in row 20.
    void FillCompressionTest() {
        UseChannel(0, '2');
        doc->m_InitSetDlg.m_strPileNo = "../x";
        doc->m_TestData.m_vZtable = {{100, 60, 60, 1.0f, 1.0f}};
        for (int i = 0; i < 11; ++i) {
            Data_Struct r;
            r.m_fControlLoad = 100;
            r.m_strTime = "08:00:00";
            doc->m_TestData.m_vData.push_back(r);
            doc->m_TestData.m_vXtable.push_back({});
        }
    }
    SheetReadBack ReadWritten(const FakeCurves& curves) {
        SheetReadBack back;
        EXPECT_EQ(curves.opened.size(), 1u);
        if (curves.opened.empty())
            return back;
        EXPECT_TRUE(platform::office::ReadFirstSheet(curves.opened[0], back));
        return back;
    }
};

TEST_F(ExcelDriverTest, PicturesStandUnderTheirTitlesBelowTheTables) {
    FillCompressionTest();
    FakeCurves curves;
    curves.Install(6);
    ASSERT_TRUE(doc->OutputToExcel());
    EXPECT_EQ(curves.painted, 6);
    EXPECT_EQ(curves.paintingFlag, 1) << "pictures paint at full size";
    EXPECT_EQ(doc->m_bReportPainting, 0);
    EXPECT_FALSE(std::filesystem::exists(curves.folder)) << "the picture folder is removed";

    ASSERT_EQ(curves.opened.size(), 1u);
    const std::filesystem::path written(curves.opened[0]);
    EXPECT_EQ(written.parent_path().string() + "/", platform::paths::TempDir());
    EXPECT_EQ(written.filename().string().rfind("_x_", 0), 0u) << written;
    EXPECT_EQ(written.extension(), ".xlsx");

    const SheetReadBack back = ReadWritten(curves);
    EXPECT_EQ(back.Text(7, 1), "数据详表");
    EXPECT_EQ(back.Text(20, 1), "");
    EXPECT_EQ(back.Text(35, 1), "Q-s曲线");
    ASSERT_EQ(back.pictures.size(), 3u) << "without the time curves";
    // Each picture right under its title, at its own proportions (300 by 350 pixels), larger than
    // the 400-point box it was placed in (the page's fit shrinks it), and over no title below it.
    const char* titles[] = {"Q-s曲线", "s-lgt曲线", "s-lgQ曲线"};
    for (size_t i = 0; i < 3; ++i) {
        const auto& p = back.pictures[i];
        EXPECT_EQ(back.Text(p.row - 1, 1), titles[i]) << "picture " << i;
        EXPECT_NEAR(p.top, (p.row - 1) * 14.25, 0.01);
        EXPECT_NEAR(p.width / p.height, 300.0 / 350, 0.001);
        EXPECT_GT(p.height, 400);
        if (i + 1 < 3)
            EXPECT_LT(p.top + p.height, back.pictures[i + 1].top - 14.25) << "picture " << i << " covers the next title";
    }
    std::filesystem::remove(written);
}

// Printed, the sheet is one page wide on A4, the print area reaches the last picture's bottom,
// and no page break falls inside a picture or between it and its title. A sheet too wide to read
// in portrait prints landscape. The detail table ends on its first page: its head rows are not
// repeated over the picture pages after it.
TEST_F(ExcelDriverTest, TheSheetPrintsOnePageWideWithWholePicturesUnderNoHeadOfAnEndedTable) {
    const struct {
        int gauges;
        bool landscape;
    } cases[] = {{1, false}, {12, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gauges) + " gauges");
        doc = std::make_unique<CQEL_VZIVDoc>();
        FillCompressionTest();
        for (int ch = 1; ch < c.gauges; ++ch)
            UseChannel(ch, '2');
        FakeCurves curves;
        curves.Install(6);
        ASSERT_TRUE(doc->OutputToExcel());
        const SheetReadBack back = ReadWritten(curves);
        std::filesystem::remove(curves.opened.at(0));
        ASSERT_EQ(back.Text(7, 1), "数据详表");
        const platform::office::SheetPrintSetup& print = back.print;
        EXPECT_TRUE(print.fitToWidth);
        EXPECT_TRUE(back.fitToHeightFree);
        EXPECT_EQ(print.paper, 9) << "A4";
        EXPECT_EQ(print.landscape, c.landscape);
        EXPECT_EQ(print.repeatFirstRow, 0);
        EXPECT_EQ(print.repeatLastRow, 0);

        int lastColumn = 0;
        for (const auto& [pos, text] : back.cells)
            lastColumn = std::max(lastColumn, pos.second);
        for (const SheetBlock& m : back.merges)
            lastColumn = std::max(lastColumn, m.col2);
        EXPECT_GE(print.areaLastColumn, lastColumn);
        EXPECT_LE(print.areaLastColumn, lastColumn + 1);
        ASSERT_EQ(back.pictures.size(), 3u);
        EXPECT_EQ(print.areaLastRow, back.pictures.back().lastRow);
        for (const auto& pic : back.pictures) {
            const int title = pic.row - 1;
            EXPECT_NE(back.Text(title, 1), "");
            for (const int brk : print.rowBreaks)
                EXPECT_FALSE(brk > title && brk <= pic.lastRow)
                    << "a page starts in row " << brk << " inside the picture of rows " << title << " to "
                    << pic.lastRow;
        }
        // The pictures go onto pages of their own after the tables.
        ASSERT_FALSE(print.rowBreaks.empty());
        EXPECT_EQ(print.rowBreaks.front(), back.pictures.front().row - 1);
    }
}

// The sheet sets every page break of a long detail table itself, so that no break parts a level:
// a level's load is one block merged down its rows, and a break inside it prints the load across
// two pages, half on each. A level longer than a page is parted, and its rows on the next page
// carry its load again. The table's title stays with its heads and first row, and every page it
// continues on starts with its two head rows, written there again (the host repeats no rows, so
// that no head stands over the pictures after the table).
TEST_F(ExcelDriverTest, PageBreaksKeepEachLevelOfTheTableWhole) {
    UseChannel(0, '2');
    doc->m_InitSetDlg.m_strPileNo = "levels";
    const auto addLevel = [this](float load, int rows) {
        doc->m_TestData.m_vZtable.push_back({load, 60, 60, 1.0f, 1.0f});
        for (int i = 0; i < rows; ++i) {
            Data_Struct r;
            r.m_fControlLoad = load;
            r.m_strTime = "08:00:00";
            doc->m_TestData.m_vData.push_back(r);
            doc->m_TestData.m_vXtable.push_back({});
        }
    };
    // Printed small by the fit to the page's width, a page holds some 90 rows.
    for (int level = 1; level <= 25; ++level)
        addLevel(100.0f * level, 7);
    addLevel(2600.0f, 200); // longer than a page
    FakeCurves curves;
    curves.Install(3);
    ASSERT_TRUE(doc->OutputToExcel());
    const SheetReadBack back = ReadWritten(curves);
    std::filesystem::remove(curves.opened.at(0));
    int title = 0;
    for (const auto& [pos, text] : back.cells)
        if (text == "数据详表")
            title = pos.first;
    ASSERT_GT(title, 0);
    EXPECT_EQ(back.print.repeatFirstRow, 0);
    EXPECT_EQ(back.print.repeatLastRow, 0);
    const std::vector<int>& breaks = back.print.rowBreaks;
    int tableEnd = title; // the row after the table's last
    for (const auto& [pos, text] : back.cells)
        if (pos.second == 2 && text == "08:00:00")
            tableEnd = std::max(tableEnd, pos.first + 1);
    std::vector<int> inside; // the pages the table continues on
    std::copy_if(breaks.begin(), breaks.end(), std::back_inserter(inside),
                 [&](int b) { return b > title && b < tableEnd; });
    EXPECT_GE(inside.size(), 3u) << "the pages of the table are set by the sheet";

    for (const int b : breaks)
        EXPECT_FALSE(b > title && b <= title + 3) << "the table's title, heads and first row are parted";

    // Each continued page starts with the head rows: their texts and their merged blocks.
    const auto mergedAt = [&](int r, int c) {
        for (const SheetBlock& m : back.merges)
            if (m.row1 == r && m.col1 == c)
                return m.row2 - m.row1 + 1 + 100 * (m.col2 - m.col1 + 1);
        return 0;
    };
    for (const int b : inside)
        for (int c = 1; c <= 12; ++c)
            for (int h = 0; h < 2; ++h) {
                EXPECT_EQ(back.Text(b + h, c), back.Text(title + 1 + h, c)) << "page from row " << b << ", column " << c;
                EXPECT_EQ(mergedAt(b + h, c), mergedAt(title + 1 + h, c)) << "page from row " << b << ", column " << c;
            }

    // Levels: a break parts none of them but the long one; the long one's rows on each page carry
    // its load.
    const auto headsAt = [&](int r) {
        return std::any_of(inside.begin(), inside.end(), [&](int b) { return r >= b && r < b + 2; });
    };
    const auto longLevel = [&](int r) { return back.Text(r, 1).rfind("2600", 0) == 0; };
    int levels = 0, longRows = 0;
    for (int r = title + 3; r < tableEnd; ++r) {
        int shown = r; // the row whose text the cell shows
        for (const SheetBlock& m : back.merges)
            if (m.Contains(r, 1))
                shown = m.row1;
        longRows += longLevel(shown) && !headsAt(r) ? 1 : 0;
    }
    for (const SheetBlock& m : back.merges) {
        if (m.col1 != 1 || m.row1 <= title + 2 || m.row1 >= tableEnd || m.row2 == m.row1 || headsAt(m.row1))
            continue;
        if (longLevel(m.row1)) {
            // the part of the long level on one page: its load is the block's own text
            EXPECT_TRUE(m.row1 == title + 3 || headsAt(m.row1 - 1) || !longLevel(m.row1 - 1))
                << "the long level is merged in parts other than its pages";
            continue;
        }
        ++levels;
        for (const int b : breaks)
            EXPECT_FALSE(b > m.row1 && b <= m.row2)
                << "a page starts in row " << b << " inside the level of rows " << m.row1 << " to " << m.row2;
    }
    EXPECT_EQ(levels, 25);
    EXPECT_EQ(longRows, 200) << "the long level's rows on its pages, each part under its load";
}

// A picture is placed at its own proportions, as large as the 400 by 400 point box allows.
TEST_F(ExcelDriverTest, PicturesKeepTheirOwnProportionsInTheirBox) {
    QTemporaryDir dir;
    const struct {
        int width, height;
        double points[2];
    } cases[] = {{600, 700, {400.0 * 600 / 700, 400}}, {800, 400, {400, 200}}, {500, 500, {400, 400}}};
    OfficeExcel excel;
    ASSERT_TRUE(excel.Create());
    for (const auto& c : cases) {
        const std::string file = dir.filePath(QString("p%1x%2.png").arg(c.width).arg(c.height)).toStdString();
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));
        ASSERT_EQ(excel.AddPicture("sheet1", file, 0, 0, 400, 400), 1);
        const platform::office::SheetPicture& p = excel.Book().FirstSheet().Pictures().back();
        EXPECT_NEAR(p.width, c.points[0], 0.01) << c.width << " x " << c.height;
        EXPECT_NEAR(p.height, c.points[1], 0.01) << c.width << " x " << c.height;
    }
}

// A text its cell would cut widens the columns under it until it fits even where the default
// font's digits are narrow (7 pixels a digit, a Chinese character 14.7 pixels): the text of a
// merged block, which is never drawn beyond it, and a centred text whose neighbours are taken or
// that stands at the sheet's left edge. A text that may run into empty neighbours, or that fits,
// leaves its column alone.
TEST(ExcelColumnWidths, TextsTheirCellsWouldCutWidenTheirColumns) {
    const struct {
        const char* name;
        int column;           // of the text, in row 2
        const char* text;
        int mergedTo;         // last row of its merged block, 0: a single cell
        bool neighbours;      // texts in the cells left and right of it
        double minimumPixels; // the column's pixels at least; 0: left at the default width
    } cases[] = {
        {"head merged down three rows", 5, "加载上下表读数差(mm)", 4, false, 8 * 14.67 + 30},
        {"centred between taken cells", 5, "油压(MPa)", 0, true, 2 * 14.67 + 36},
        {"centred with empty neighbours", 5, "油压(MPa)", 0, false, 0},
        {"centred at the left edge", 1, "H-ΔY₀/ΔH曲线", 0, false, 2 * 14.67 + 60},
        {"short enough", 5, "本级", 4, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OfficeExcel excel;
        ASSERT_TRUE(excel.Create());
        platform::office::Sheet& s = excel.Book().FirstSheet();
        s.AlignAll(3, 2);
        s.SetText(2, c.column, c.text);
        if (c.mergedTo > 0)
            s.Merge({2, c.column, c.mergedTo, c.column});
        if (c.neighbours) {
            s.SetText(2, c.column - 1, "1.00");
            s.SetText(2, c.column + 1, "1.00");
        }
        excel.FitColumnsToTexts("Sheet1");
        for (int col = 1; col <= 8; ++col) {
            const double width = s.ColumnWidth(col);
            if (col == c.column && c.minimumPixels > 0)
                EXPECT_GE(width * 7 + 5, c.minimumPixels);
            else
                EXPECT_DOUBLE_EQ(width, platform::office::kDefaultColumnWidth) << "column " << col;
        }
    }
}

// The workbook takes the first name no file has, and takes it whole: until the finished
// workbook is renamed to it, no file of that name exists (a killed export leaves none), and a
// file that already has a name keeps it untouched.
TEST_F(ExcelDriverTest, TheWorkbookTakesAFreeNameOnlyWhenComplete) {
    FillCompressionTest();
    doc->m_InitSetDlg.m_strPileNo = "XLSX-NAME";
    FakeCurves curves;
    curves.Install(6);
    const std::filesystem::path dir(platform::paths::TempDir());
    auto ours = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().find("XLSX-NAME_") != std::string::npos)
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    auto removeOurs = [&] {
        for (const std::string& n : ours())
            std::filesystem::remove(dir / n);
    };
    removeOurs();
    // Every plain name of the next minute is another export's.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 60; ++s) {
        QFile f(QString::fromStdString(dir.string()) + "/XLSX-NAME_" + now.addSecs(s).toString("yyyyMMddhhmmss") +
                ".xlsx");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("another export");
    }
    const std::vector<std::string> before = ours();
    std::vector<std::string> atCommit;
    platform::files::SetCommitFailpoint([&](const std::string&) {
        atCommit = ours();
        return true;
    });
    const bool written = doc->OutputToExcel();
    platform::files::SetCommitFailpoint({});
    ASSERT_TRUE(written);
    ASSERT_EQ(curves.opened.size(), 1u);
    const std::string name = std::filesystem::path(curves.opened[0]).filename().string();
    EXPECT_TRUE(QString::fromStdString(name).contains(QRegularExpression("^XLSX-NAME_\\d{14}_1\\.xlsx$"))) << name;
    // At the rename only the temporary file is new beside the other exports' files.
    std::vector<std::string> added;
    std::set_difference(atCommit.begin(), atCommit.end(), before.begin(), before.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(platform::files::IsTempNameOf(added[0], name)) << added[0];
    for (const std::string& n : before) {
        QFile f(QString::fromStdString((dir / n).string()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("another export")) << n;
    }
    SheetReadBack back;
    EXPECT_TRUE(platform::office::ReadFirstSheet(curves.opened[0], back));
    removeOurs();

    // A workbook that cannot be written leaves nothing.
    {
        ScriptedUi ui;
        ui.Box(IDOK);
        platform::files::SetCommitFailpoint([](const std::string&) { return false; });
        EXPECT_FALSE(doc->OutputToExcel());
        platform::files::SetCommitFailpoint({});
        EXPECT_EQ(ui.Texts(), QStringList{"创建Excel失败!"});
    }
    EXPECT_EQ(ours(), std::vector<std::string>{});
}

TEST_F(ExcelDriverTest, HorizontalMultiCycleTestHasNoTimeLogPictureAndNamesItsCurves) {
    MakeHorizontalCyclic();
    UseChannel(0, '0', 1);
    for (int language : {0, 1}) {
        SetInterfaceLanguage(language);
        ScriptedUi ui;
        ui.Box(IDOK);
        ui.Box(IDOK);
        FakeCurves curves;
        curves.broken = {1};
        curves.Install(6);
        ASSERT_TRUE(doc->OutputToExcel());
        EXPECT_EQ(ui.Texts(),
                  (QStringList{language ? "Failed to add pictures!" : "添加图片失败!", "画H-Y₀曲线失败!"}));
        const SheetReadBack back = ReadWritten(curves);
        EXPECT_EQ(back.pictures.size(), 1u) << "only the H-ΔY₀/ΔH picture: no Y₀-lgt";
        std::filesystem::remove(curves.opened.at(0));
    }
}

// The equivalent summary and curve of a self-balanced test with both groups; a choice of them kept
// from such a test writes neither into a test of another type with two groups of gauges.
TEST_F(ExcelDriverTest, TheEquivalentTableAndCurveBelongToASelfBalancedTestOnly) {
    struct Case {
        const char* name;
        int type; // 3 self-balanced, 10 cyclic horizontal, 0 compression
        bool written;
    } cases[] = {{"self-balanced", 3, true}, {"cyclic horizontal", 10, false}, {"compression", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillCompressionTest();
        if (c.type == 3)
            MakeSelfBalanced();
        else if (c.type == 10)
            MakeHorizontalCyclic();
        UseChannel(1, '3', 0);
        ASSERT_TRUE(doc->m_TestData.HasBothGroups());
        ExcelPrintOptions applied;
        applied.m_pPrintComTable = 1;
        FakeCurves curves;
        curves.Install(7);
        GetExcelReportHooks().printOptions = [&](CQEL_VZIVDoc&) { return applied; };
        GetExcelReportHooks().equivalentPoints = [](CQEL_VZIVDoc&) {
            return std::vector<Dot_Struct>{{0, 0}, {1200, 3.5f}};
        };
        ScriptedUi ui;
        ASSERT_TRUE(doc->OutputToExcel());
        const SheetReadBack back = ReadWritten(curves);
        bool table = false, curve = false;
        for (const auto& [pos, text] : back.cells) {
            table = table || text == "自平衡试验等效数据汇总表";
            curve = curve || text == "等效Q-s曲线";
        }
        EXPECT_EQ(table, c.written);
        EXPECT_EQ(curve, c.written);
        std::filesystem::remove(curves.opened.at(0));
        GetExcelReportHooks().equivalentPoints = nullptr;
        doc->m_TestData.m_vData.clear();
        doc->m_TestData.m_vXtable.clear();
    }
}

// The raw-data table chosen (as kept from another test) is written for a compression test; a
// cyclic horizontal test has none to write, its settings offering none.
TEST_F(ExcelDriverTest, TheRawDataTableIsWrittenForEveryTestButACyclicHorizontalOne) {
    for (const bool cyclic : {false, true}) {
        SCOPED_TRACE(cyclic ? "cyclic horizontal" : "compression");
        FillCompressionTest();
        if (cyclic)
            MakeHorizontalCyclic();
        ExcelPrintOptions applied;
        applied.m_PrintOriginalTable = 1;
        FakeCurves curves;
        curves.Install(7);
        GetExcelReportHooks().printOptions = [&](CQEL_VZIVDoc&) { return applied; };
        ScriptedUi ui;
        ASSERT_TRUE(doc->OutputToExcel());
        const SheetReadBack back = ReadWritten(curves);
        bool raw = false;
        for (const auto& [pos, text] : back.cells)
            raw = raw || text == "原始数据表";
        EXPECT_EQ(raw, !cyclic);
        std::filesystem::remove(curves.opened.at(0));
        doc->m_TestData.m_vData.clear();
        doc->m_TestData.m_vXtable.clear();
    }
}

TEST_F(ExcelDriverTest, DbjStandardLeavesOutTheActualIntervalOfTheOriginalTable) {
    FillCompressionTest();
    ASSERT_TRUE(ChooseDbjStandard());
    ExcelPrintOptions applied;
    applied.m_PrintOriginalTable = 1;
    FakeCurves curves;
    curves.Install(0);
    GetExcelReportHooks().printOptions = [&](CQEL_VZIVDoc&) { return applied; };
    ASSERT_TRUE(doc->OutputToExcel());
    EXPECT_EQ(applied.m_PrintOriginalTableRealInterval, 1) << "the settings in force are untouched";
    const SheetReadBack back = ReadWritten(curves);
    EXPECT_EQ(back.Text(7, 1), "原始数据表");
    EXPECT_EQ(RowTexts(back, 8, 1, 5),
              (std::vector<std::string>{"控载(kN)", "观测时间", "油压(MPa)", "荷载(kN)", "沉降(mm)"}));
    std::filesystem::remove(curves.opened.at(0));
}

TEST_F(ExcelDriverTest, HeadsNotPreparedEndTheExportBeforeAnyWork) {
    FakeCurves curves;
    curves.Install(6);
    GetExcelReportHooks().prepareTableHeads = [](CQEL_VZIVDoc&) { return false; };
    EXPECT_FALSE(doc->OutputToExcel());
    EXPECT_EQ(curves.painted, 0);
    EXPECT_TRUE(curves.opened.empty());
}

namespace {
// The view as the program's adapter gives it to both report exports.
class FakeView : public CReportView {
public:
    PrintInfo_Struct settings;
    int gaugeCalls = 0;
    std::vector<std::string> files;
    int formatWhilePainting = -1;

    PrintInfo_Struct& PrintSettings() override { return settings; }
    void SetupPrintHead(TableHead_Struct) override {}
    void FillCustomHeadValues() override {}
    void FillGaugeCombo() override { ++gaugeCalls; }
    void OnSelchangeGauge() override { ++gaugeCalls; }
    float GetRowPressure(int row) override { return 10.0f + row; }
    int CurveTabCount() override { return 4; }
    void GetCurveNames(std::string names[7]) override {
        for (int i = 0; i < 7; ++i)
            names[i] = "curve" + std::to_string(i + 1);
    }
    bool PaintReportPicture(int, int, const std::string& file, int) override {
        formatWhilePainting = settings.m_bmp_emf;
        files.push_back(file);
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image.save(QString::fromStdString(file), "PNG");
    }
    std::vector<Dot_Struct> EquivalentPoints() override { return {{12.5f, 1.0f}}; }
};
} // namespace

TEST_F(ExcelDriverTest, TheProgramsViewGivesSettingsPressuresNamesAndPictures) {
    FillCompressionTest();
    FakeView view;
    view.settings.m_PrintDetailTableDetailTime = 1;
    view.settings.m_bmp_emf = 1;
    GetWordReportHooks().viewOf = [&](CQEL_VZIVDoc&) { return &view; };
    std::string written;
    GetExcelReportHooks().openFile = [&](const std::string& p) {
        written = p;
        return true;
    };
    ASSERT_TRUE(doc->OutputToExcel());
    GetWordReportHooks().viewOf = {};
    EXPECT_EQ(view.gaugeCalls, 2) << "all gauges shown in the pictures";
    EXPECT_EQ(view.files.size(), 4u);
    EXPECT_EQ(view.formatWhilePainting, 0) << "the sheet takes PNG pictures";
    EXPECT_EQ(view.settings.m_bmp_emf, 1) << "the setting is given back";
    SheetReadBack back;
    ASSERT_TRUE(platform::office::ReadFirstSheet(written, back));
    EXPECT_EQ(back.Text(10, 4), "10.00") << "oil pressure of the first row from the view";
    EXPECT_EQ(back.Text(35, 1), "curve1");
    ASSERT_GE(back.pictures.size(), 2u);
    EXPECT_EQ(back.Text(back.pictures[1].row - 1, 1), "curve3");
    std::filesystem::remove(written);
}

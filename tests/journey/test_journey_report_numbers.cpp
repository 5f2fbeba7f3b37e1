// The numbers a field engineer copies into an acceptance report: the detail and summary tables of
// the view, of the word-processor report and of the spreadsheet report of one opened test. The
// reports carry the view's detail lines, each report's summary agrees with its own detail table,
// and no table writes a signed zero.
#include "journey.h"
#include "reportcatcher.h"
#include "reportlines.h"

#include "docxcheck.h"
#include "document/qel_vzivdoc.h"
#include "record/testdata.h"
#include "grid/gridctrl.h"
#include "platform/ui/dialog.h"
#include "report/tablefit.h"
#include "shell/langfile.h"
#include "shell/qel_vzivapp.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace {

// A table as lines of cell texts.
struct Table {
    std::vector<Line> head; // the lines before the first reading line
    std::vector<Line> lines;
};

bool IsSignedZero(const QString& s) {
    static const QRegularExpression re("^-0\\.0+$");
    return re.match(s).hasMatch();
}
int Decimals(const QString& s) {
    const int dot = s.indexOf('.');
    return dot < 0 ? 0 : int(s.size()) - dot - 1;
}

// What a report carries: its reading lines, its summary lines and every text in it.
struct Reports {
    const char* what;
    std::vector<Line> detail, summary;
    QStringList all;
};
} // namespace

class ReportNumbersJourney : public Journey {
protected:
    // Exports the active test's word-processor report and spreadsheet report (answering the
    // one-decimal question) and reads them back, in that order.
    void ExportBothReports(Reports (&reports)[2]) {
        ReportCatcher desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        ui.Box(IDYES); // "是否显示一位小数?"
        const bool exported = Command(cmd::ID_EXPORT_WORD) && Command(cmd::ID_EXPORT_EXCEL);
        QDesktopServices::unsetUrlHandler("file");
        ASSERT_TRUE(exported);
        ASSERT_FALSE(desktop.docx.isEmpty());
        ASSERT_FALSE(desktop.xlsx.isEmpty());
        reports[0].what = "word-processor report";
        ReadWord(desktop.docx, reports[0].detail, reports[0].summary, reports[0].all);
        reports[1].what = "spreadsheet report";
        ReadSheet(desktop.xlsx, reports[1].detail, reports[1].summary, reports[1].all);
    }

    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        Journey::TearDown();
    }
};

// Per test kind: a plate test in kPa whose zero readings stand below zero (raw readings before the
// first level, averages that round to zero from below), a twelve-level compression test whose
// last unloading level moves back by half a hundredth, and a self-balanced test with both gauge
// groups. The view's detail lines and summary, the report's reading lines and the report's summary
// are compared cell for cell, with as many decimals in the view as in the report; only the reports'
// "0" for the first raw reading's change is the view's 0.00.
TEST_F(ReportNumbersJourney, ReportsCarryTheNumbersOfTheView) {
    const char* fixtures[] = {"vz6/vz6_501_plate_kpa.qel", "vz6/vz6_501_12_levels.qel",
                              "vz6/vz6_501_self_balanced.qel", "vz6/vz6_501_horizontal.qel"};
    ASSERT_TRUE(Start());
    for (const char* fixture : fixtures) {
        SCOPED_TRACE(fixture);
        ui.Path(Copy(fixture));
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        ASSERT_TRUE(ActiveView());
        CGridCtrl* grid = DetailGrid();
        std::vector<Line> view;
        for (int r = 2; r < grid->GetRowCount(); ++r)
            if (IsTime(Text(grid, r, 1)))
                view.push_back(Row(grid, r));
        ASSERT_FALSE(view.empty());
        std::vector<Line> viewSummary;
        {
            CGridCtrl* g = SummaryGrid();
            static const QRegularExpression number("^\\d+$");
            for (int r = 2; r < g->GetRowCount(); ++r)
                if (number.match(Text(g, r, 0)).hasMatch())
                    viewSummary.push_back(Row(g, r));
        }
        for (CGridCtrl* g : {DetailGrid(), SummaryGrid()})
            for (int r = 0; r < g->GetRowCount(); ++r)
                for (const QString& cell : Row(g, r))
                    EXPECT_FALSE(IsSignedZero(cell)) << "view line " << r;

        Reports reports[2];
        ASSERT_NO_FATAL_FAILURE(ExportBothReports(reports));
        for (const Reports& report : reports) {
            SCOPED_TRACE(report.what);
            const std::vector<Line>&detail = report.detail, &summary = report.summary;
            const QStringList& all = report.all;
            for (const QString& text : all)
                EXPECT_FALSE(IsSignedZero(text)) << text.toStdString();

            // Every reading line as the view shows it (the control load merged per level in
            // the report, so from the time on).
            ASSERT_EQ(detail.size(), view.size());
            for (size_t i = 0; i < view.size(); ++i) {
                const Line& v = view[i];
                const Line& d = detail[i];
                ASSERT_EQ(d.size(), v.size()) << "line " << i;
                for (int c = 1; c < v.size(); ++c) {
                    if (v[c].isEmpty() || v[c] == d[c])
                        continue;
                    bool vNumber = false, dNumber = false;
                    const double a = v[c].toDouble(&vNumber), b = d[c].toDouble(&dNumber);
                    const bool same = vNumber && dNumber && a == b &&
                                      (Decimals(v[c]) == Decimals(d[c]) || (v[c] == "0.00" && d[c] == "0"));
                    EXPECT_TRUE(same) << "line " << i << " (" << v[1].toStdString() << ") column " << c
                                      << ": view " << v[c].toStdString() << ", report " << d[c].toStdString();
                }
            }

            // Each level of the summary reads as the last reading line of that level: this
            // level's and the cumulative displacement of each gauge group, in the order both
            // tables give the groups. The summary rounds the level's value half up, so where the
            // value lies half-way below zero (-0.535) it reads one hundredth further from zero
            // (-0.54) than the reading line (-0.53).
            std::vector<size_t> levelEnds;
            for (size_t i = 0; i < view.size(); ++i) {
                if (view[i][0].endsWith('Y'))
                    continue;
                if (i + 1 == view.size() || view[i + 1][0] != view[i][0])
                    levelEnds.push_back(i);
            }
            ASSERT_EQ(summary.size(), levelEnds.size());
            const int groups = (int(summary[0].size()) - 4) / 2;
            const CTestData& rec = ActiveDoc()->m_TestData;
            // The level's value of group g (the upper or upward group first when there are two).
            auto levelValue = [&](size_t k, int g, bool total) {
                const std::vector<Ztable_Struct>& t = groups == 2 && g == 0 ? rec.m_vZtableB : rec.m_vZtable;
                return k < t.size() ? (total ? t[k].m_fTotalDisp : t[k].m_fLevelDisp) : 0.0f;
            };
            // A reading line's text, or the summary's where the value is such a tie.
            auto expected = [](const QString& line, float value) {
                const long thousandths = std::lround(std::fabs(double(value)) * 1000.0);
                if (value >= 0 || thousandths % 10 != 5)
                    return line.toStdString();
                const long hundredths = (thousandths + 5) / 10;
                return QString::asprintf("-%ld.%02ld", hundredths / 100, hundredths % 100).toStdString();
            };
            for (size_t k = 0; k < summary.size(); ++k) {
                const Line& d = detail[levelEnds[k]];
                for (int g = 0; g < groups; ++g) {
                    const int block = int(d.size()) - 3 * (groups - g);
                    EXPECT_EQ(summary[k][4 + 2 * g].toStdString(), expected(d[block + 2], levelValue(k, g, false)))
                        << "level " << k + 1 << " group " << g;
                    EXPECT_EQ(summary[k][5 + 2 * g].toStdString(), expected(d[block + 1], levelValue(k, g, true)))
                        << "level " << k + 1 << " group " << g;
                }
            }
            // And as the view's summary shows it.
            ASSERT_EQ(viewSummary.size(), summary.size());
            for (size_t k = 0; k < summary.size(); ++k)
                for (int c = 4; c < 4 + 2 * groups; ++c) {
                    ASSERT_GT(viewSummary[k].size(), c);
                    EXPECT_EQ(expected(viewSummary[k][c], levelValue(k, (c - 4) / 2, (c - 4) % 2 == 1)),
                              summary[k][c].toStdString())
                        << "level " << k + 1 << " column " << c;
                }
        }
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    }
}

// A number or a clock time of a report table is printed on one line: cut in two ("161." over "5")
// it reads as two values. Per kind of test and in both interface languages, every such cell of
// the word-processor report is at least as wide as its text in its font, also where the heads
// of a wide table cannot all be set whole (the English heads of a self-balanced test).
TEST_F(ReportNumbersJourney, ReportTablesPrintEveryNumberOnOneLine) {
    const char* fixtures[] = {"vz6/vz6_501_self_balanced.qel", "vz6/vz6_501_horizontal.qel",
                              "vz6/vz6_501_plate_kpa.qel", "vz6/vz6_501_12_levels.qel",
                              "vz5a/save_429_channel_groups.qel"};
    static const QRegularExpression number("^-?\\d+(\\.\\d+)?$|^\\d\\d:\\d\\d:\\d\\d$");
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English interface" : "Chinese interface");
        if (english)
            UseEnglish();
        ASSERT_TRUE(Start());
        ASSERT_EQ(theApp.m_nLanguage, english ? 1 : 0);
        for (const char* fixture : fixtures) {
            SCOPED_TRACE(fixture);
            ui.Path(Copy(fixture));
            ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
            ReportCatcher desktop;
            QDesktopServices::setUrlHandler("file", &desktop, "open");
            if (QString(fixture).startsWith("vz6/"))
                ui.Box(IDYES); // "是否显示一位小数?"
            ASSERT_TRUE(Command(cmd::ID_EXPORT_WORD));
            QDesktopServices::unsetUrlHandler("file");
            ASSERT_FALSE(desktop.docx.isEmpty());

            docx::PackageReader package;
            ASSERT_TRUE(package.Open(desktop.docx.toStdString()));
            int numbers = 0;
            for (const docx::BlockInfo& block : docx::ReadBody(package.Part("word/document.xml"))) {
                if (!block.isTable)
                    continue;
                const std::vector<int>& grid = block.table.grid;
                for (size_t r = 0; r < block.table.rows.size(); ++r)
                    for (const docx::CellInfo& cell : block.table.rows[r]) {
                        const QString text = QString::fromStdString(cell.text).trimmed();
                        if (!number.match(text).hasMatch() || cell.size <= 0)
                            continue;
                        double width = 0; // points
                        for (int c = cell.gridStart; c < cell.gridStart + cell.span && c < int(grid.size());
                             ++c)
                            width += grid[c] / 20.0;
                        const double need = tablefit::TextWidth(text.toStdString(), cell.font, cell.size);
                        ++numbers;
                        EXPECT_GE(width + 1e-6, need) << "table row " << r + 1 << " \"" << text.toStdString()
                                                      << "\" at " << cell.size << " pt in " << width << " pt";
                    }
            }
            EXPECT_GT(numbers, 50);
            ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        }
        TearDown();
        SetUp();
    }
}

// The word-processor report of a test in the English interface titles its tables with the report
// title of the test's own kind. A one-decimal test's rock foundation test and an integer-load
// test's rock load test are "Rock load" tests, not in-situ tests; a one-decimal horizontal test is
// not titled an in-situ test either.
TEST_F(ReportNumbersJourney, EnglishReportTitlesNameTheTestsOwnKind) {
    const struct {
        const char* fixture;
        int type;          // chosen in the test information first; -1 keeps the file's
        const char* title; // the summary's title, or null: any title but an in-situ one
    } cases[] = {
        {"vz6/vz6_501_12_levels.qel", 7, "Rock load Static Test Summary sheet"},
        {"vz5a/save_429.qel", 9, "Rock load Static Test Summary sheet"},
        {"vz6/vz6_501_horizontal.qel", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " type " + std::to_string(c.type));
        ASSERT_TRUE(StartInEnglish(c.fixture, c.type));
        ReportCatcher desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        if (QString(c.fixture).startsWith("vz6/"))
            ui.Box(IDYES); // one decimal?
        ASSERT_TRUE(Command(cmd::ID_EXPORT_WORD));
        QDesktopServices::unsetUrlHandler("file");
        ASSERT_FALSE(desktop.docx.isEmpty());
        docx::PackageReader package;
        ASSERT_TRUE(package.Open(desktop.docx.toStdString()));
        QStringList titles;
        for (const docx::BlockInfo& block : docx::ReadBody(package.Part("word/document.xml")))
            if (!block.isTable && QString::fromStdString(block.text).contains(" sheet"))
                titles << QString::fromStdString(block.text).trimmed();
        ASSERT_FALSE(titles.isEmpty());
        if (c.title) {
            EXPECT_EQ(titles.first().toStdString(), c.title);
        }
        for (const QString& title : titles)
            EXPECT_FALSE(title.contains("In situ")) << title.toStdString();
        TearDown();
        SetUp();
    }
}

// A horizontal multi-cycle test with upper and lower gauges: the summary's difference of the two
// gauges under loading, and the rotation it gives, read in both reports as the view shows them.
// At the end of the first level's loading the lower gauges average 1.025 mm and the upper 1.00 mm:
// the view shows 1.03 and 1.00 and their difference -0.03.
TEST_F(ReportNumbersJourney, CyclicGaugeDifferenceReadsAsInTheView) {
    ASSERT_TRUE(Start());
    ui.Path(Copy("vz6/vz6_501_cyclic_two_groups.qel"));
    ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveView());
    CGridCtrl* g = SummaryGrid();
    ASSERT_EQ(g->GetColumnCount(), 15);
    std::vector<Line> view;
    static const QRegularExpression number("^\\d+$");
    for (int r = 3; r < g->GetRowCount(); ++r)
        if (number.match(Text(g, r, 0)).hasMatch())
            view.push_back(Row(g, r));
    ASSERT_EQ(view.size(), 2u);
    EXPECT_EQ(view[0][5].toStdString(), "1.00");
    EXPECT_EQ(view[0][6].toStdString(), "1.03");
    EXPECT_EQ(view[0][13].toStdString(), "-0.03");

    Reports reports[2];
    ASSERT_NO_FATAL_FAILURE(ExportBothReports(reports));
    for (const Reports& report : reports) {
        SCOPED_TRACE(report.what);
        const std::vector<Line>& summary = report.summary;
        ASSERT_EQ(summary.size(), view.size());
        for (size_t k = 0; k < view.size(); ++k) {
            ASSERT_EQ(summary[k].size(), 15);
            for (int c : {5, 6, 7, 8, 13, 14})
                EXPECT_EQ(summary[k][c].toStdString(), view[k][c].toStdString())
                    << "level " << k + 1 << " column " << c + 1;
        }
    }
}

// The lines read before the test ("0.0Y") of a test that ends unloading: every cell of such a
// line, its gauge readings included, is in the loading blue, not in the red of the last
// (unloading) lines below.
TEST_F(ReportNumbersJourney, FirstBlockLinesAreBlueAfterAnUnloadingEnd) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_paused.qel")}));
    ASSERT_TRUE(ActiveView());
    CGridCtrl* grid = DetailGrid();
    const QColor blue(0, 0, 255), red(255, 0, 0);
    int firstBlock = 0;
    bool redBelow = false;
    for (int r = 2; r < grid->GetRowCount(); ++r) {
        if (!IsTime(Text(grid, r, 1)))
            continue;
        if (!Text(grid, r, 0).endsWith('Y')) {
            redBelow = redBelow || grid->GetItemFgColour(r, grid->GetColumnCount() - 1) == red;
            continue;
        }
        ++firstBlock;
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (!Text(grid, r, c).isEmpty()) {
                EXPECT_EQ(grid->GetItemFgColour(r, c), blue)
                    << "line " << r << " column " << c << " (" << Text(grid, r, c).toStdString() << ")";
            }
    }
    EXPECT_EQ(firstBlock, 3);
    EXPECT_TRUE(redBelow) << "the test no longer ends unloading";
}

// Printed grid pages: pagination, page header and footer, signature labels, columns left out.
#include "grid/gridctrl.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/printing.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns the page number of each row, counted from 1, into the number of rows on each page: {1, 1,
// 2} gives {2, 1}. A page number that was skipped shows up as a count of 0.
std::vector<int> RowsPerPage(const std::vector<int>& pages) {
    std::vector<int> counts;
    for (int p : pages) {
        if (p > static_cast<int>(counts.size()))
            counts.resize(p, 0);
        ++counts[p - 1];
    }
    return counts;
}

// A detail table of 2 heading rows, nBody body rows and 6 columns.
std::unique_ptr<CGridCtrl> DetailGrid(int nBody) {
    // Row indexes include the two heading rows, so the body starts at row 2 and 120 body rows end
    // at row 121.
    auto g = std::make_unique<CGridCtrl>(nBody + 2, 6, 2, 0);
    g->resize(600, 400);
    g->SetRowHeight(0, 20);
    g->SetRowHeight(1, 20);
    for (int c = 0; c < 6; ++c) {
        g->SetColumnWidth(c, 70);
        g->SetItemText(0, c, QStringLiteral("列%1").arg(c));
        g->SetItemText(1, c, QStringLiteral("kN"));
        g->SetItemFormat(0, c, gridfmt::DT_CENTER | gridfmt::DT_VCENTER | gridfmt::DT_SINGLELINE);
        g->SetItemFormat(1, c, gridfmt::DT_CENTER | gridfmt::DT_VCENTER | gridfmt::DT_SINGLELINE);
    }
    for (int r = 2; r < nBody + 2; ++r) {
        g->SetRowHeight(r, 20);
        for (int c = 0; c < 6; ++c) {
            // The text names its own row and column, so a search of the PDF text for "121.1" finds
            // row 121, column 1.
            g->SetItemText(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
            g->SetItemFormat(r, c, gridfmt::DT_CENTER | gridfmt::DT_VCENTER | gridfmt::DT_SINGLELINE);
        }
    }
    return g;
}

// The answers the print hooks give in place of a real settings dialog. The total is text, as the
// hook returns a string.
struct PrintSettings {
    int pagenumPrint = 1, begin = 1, lable = 0;
    QString total = QStringLiteral("0");
};

// Prints the grid to a PDF and gives the text of every page.
QStringList PrintPages(CGridCtrl& grid, const GridPrintSet_Struct& set, const PrintSettings& s,
                       const QString& pdf) {
    auto* dlg = reinterpret_cast<CPrintSetDlg*>(&grid); // any non-null dialog: the hooks answer
    grid.SetPrintSetDlg(dlg);
    GridPrintHooks hooks;
    // The hooks ignore the dialog pointer and answer from their own copy of the settings.
    hooks.pagenumPrint = [s](const CPrintSetDlg*) { return s.pagenumPrint; };
    hooks.pagenumBegin = [s](const CPrintSetDlg*) { return s.begin; };
    hooks.printLable = [s](const CPrintSetDlg*) { return s.lable; };
    hooks.pageTotal = [s](const CPrintSetDlg*) { return s.total; };
    hooks.headFontName = [](const CPrintSetDlg*) { return QStringLiteral("WenQuanYi Micro Hei"); };
    // The hooks belong to the class and not to one grid, so they are cleared again after the job.
    // Otherwise they would still answer for grids of later tests.
    CGridCtrl::SetPrintHooks(hooks);
    CPrintInfo info;
    platform::PrintJob job(
        [&](QPainter& painter, QPrinter&, int nPage) {
            info.m_nCurPage = nPage;
            grid.PrintHeader(&painter, &info);
            grid.OnPrint(&painter, &info);
        },
        [&](QPrinter& printer) {
            // The settings go in before printing begins and the page count is read after it,
            // because the count depends on the height this printer's page offers. The count
            // returned here tells the job how many pages to paint.
            grid.SetPrintSet(set);
            grid.OnBeginPrinting(&printer, &info);
            grid.SetFirstPage(1);
            info.SetMaxPage(grid.GetPageCount());
            return grid.GetPageCount();
        });
    job.SetMargins(QMarginsF(0, 0, 0, 0));
    EXPECT_TRUE(job.PrintToPdf(pdf));
    CGridCtrl::SetPrintHooks({});
    QStringList pages;
    // One run of pdftotext per page, with the same first and last page and output to stdout, so
    // entry p - 1 of the list is the text of page p. If the tool cannot run, the entries are empty
    // strings.
    for (int p = 1; p <= grid.GetPageCount(); ++p) {
        QProcess proc;
        proc.start("pdftotext", {"-f", QString::number(p), "-l", QString::number(p), pdf, "-"});
        proc.waitForFinished(20000);
        pages << QString::fromUtf8(proc.readAllStandardOutput());
    }
    return pages;
}

} // namespace

TEST(GridPrintTest, FirstPageHoldsTheHeadReserveLessAndTheLastRowIsOnTheLastPage) {
    // The first page has 400 - 45 = 355 left, which holds 17 rows of 20. Full pages hold 20, and
    // the remaining 83 rows make four full pages and one of 3.
    const std::vector<int> pages = CGridCtrl::PaginateRows(std::vector<int>(100, 20), 400, 45);
    EXPECT_EQ(RowsPerPage(pages), (std::vector<int>{17, 20, 20, 20, 20, 3}));
    EXPECT_EQ(pages.back(), 6);
}

TEST(GridPrintTest, RowTallerThanAPageIsPrintedOnAPageOfItsOwn) {
    // The row of 500 fits no page, so it gets one alone and the row after it starts another. When
    // it is the first row, it stays on page 1 and no empty page is put before it.
    EXPECT_EQ(CGridCtrl::PaginateRows({20, 500, 20}, 400, 45), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(CGridCtrl::PaginateRows({500}, 400, 45), (std::vector<int>{1}));
    // A capacity below zero (huge margins) still gives every row a page.
    EXPECT_EQ(CGridCtrl::PaginateRows({20, 20}, -10, 45), (std::vector<int>{1, 2}));
}

// Rows in blocks (the readings of a load level under its merged first cell), ten rows of 10 to a
// page of 100: a block that fits a page is not broken, the page ends before it; a block longer
// than a page is broken where each page keeps at least three of its rows.
TEST(GridPrintTest, PageBreaksKeepABlocksRowsTogether) {
    struct Case {
        const char* name;
        std::vector<int> blocks; // rows of each block, in order
        int reserve;
        std::vector<int> rowsPerPage;
    };
    // A page holds ten rows. In {4, 18, 5} page 1 takes 4 + 6, leaving 12 of the long block. Ten
    // more would leave two, so page 2 takes 9 and page 3 gets 3 + 5 = 8. In {8, 23} only two rows
    // of the second block would fit on page 1, so it ends at 8. In {9, 2} the reserve of 30 leaves
    // room for seven, but seven would leave two, so the first page takes 6.
    const Case cases[] = {
        {"blocks of six: each page ends before the block it cannot hold", {6, 6, 6}, 0, {6, 6, 6}},
        {"a long block leaves three rows, not two, to its last page", {4, 18, 5}, 0, {10, 9, 8}},
        {"a long block does not end a page with two of its rows", {8, 23}, 0, {8, 10, 10, 3}},
        {"the first page's head reserve", {5, 5, 5, 5}, 30, {5, 10, 5}},
        {"a block that starts the first page and only fits a full one", {9, 2}, 30, {6, 5}},
        {"single rows break where the page is full", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, {10, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> heights, starts;
        for (const int rows : c.blocks) {
            // Each row carries the index of the first row of its block: blocks {6, 6} give six
            // times 0, then six times 6. Rows with equal starts belong together.
            const int first = static_cast<int>(heights.size());
            for (int k = 0; k < rows; ++k) {
                heights.push_back(10);
                starts.push_back(first);
            }
        }
        EXPECT_EQ(RowsPerPage(CGridCtrl::PaginateRows(heights, starts, 100, c.reserve)), c.rowsPerPage);
    }
    // Blocks taller than a page still give every page rows.
    EXPECT_EQ(CGridCtrl::PaginateRows({20, 20, 20}, {0, 0, 0}, 10, 0), (std::vector<int>{1, 2, 3}));
}

TEST(GridPrintTest, HidePrintColumnsListsTheSwitchedOffColumns) {
    CGridCtrl g(5, 16, 2, 0);
    // Puts a merged block into the body, so that the check of cell (4, 1) below has something to
    // dissolve.
    g.MergeCells(3, 1, 1, 0, 0);
    GridPrintColumns_Struct off;
    off.m_PrintDetailTableKongZai = off.m_PrintDetailTableInterval = off.m_PrintDetailTableHeZai = 0;
    off.m_PrintDetailTableTime = off.m_PrintDetailTableTotle = off.m_PrintDetailTableLevel = 0;
    g.HidePrintColumns(off, 1, 6, false, false, 4, 0);
    EXPECT_EQ(g.GetPrintHiddenColumns(), (std::vector<int>{0, 2, 3, 10, 11, 12}));
    EXPECT_EQ(g.GetLeadingColumnCount(), 10);
    // Hidden columns remain in the grid at width 1, so the indexes of the other columns do not
    // shift.
    for (int c : {0, 2, 3, 10, 11, 12})
        EXPECT_EQ(g.GetColumnWidth(c), 1) << c;
    EXPECT_FALSE(g.GetColumnResize());
    EXPECT_EQ(g.GetCell(4, 1)->m_nCovered, 0); // the merged block is dissolved
    EXPECT_EQ(g.GetCell(0, 10)->m_nCovered, 0);
    EXPECT_EQ(g.GetCell(0, 2)->m_nCovered, 1);
}

TEST(GridPrintTest, PagesCarryHeaderFooterPageNumbersAndLabels) {
    QTemporaryDir dir;
    auto g = DetailGrid(120);
    GridPrintSet_Struct set;
    set.m_bHeader = 1;
    set.m_strHeader = QStringLiteral("页眉文字");
    set.m_bFooter = 1;
    set.m_strFooter = QStringLiteral("页脚文字");
    set.m_nPageNumberStyle = 4;
    set.m_nTableKind = 0;
    PrintSettings s;
    // Numbering starts at 3 and the hook reports 12 pages, so the total printed is the last
    // number, 3 + 12 - 1 = 14.
    s.begin = 3;
    s.total = QStringLiteral("12");
    s.lable = 4;
    const QStringList pages = PrintPages(*g, set, s, dir.filePath("a.pdf"));
    // With the variable set, the PDF is also kept for viewing, since the temporary folder goes
    // away with the test.
    if (qEnvironmentVariableIsSet("QEL_GRAB_DIR"))
        QFile::copy(dir.filePath("a.pdf"), qEnvironmentVariable("QEL_GRAB_DIR") + "/detail.pdf");
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("第3页 共14页"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("第4页 共14页")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("页眉文字")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("页脚文字")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("试验:")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("校核:")));
    // The signature labels stand on the first page only.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("试验:")));
    // The last row is printed on the last page.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("121.1")));
    EXPECT_FALSE(pages.first().contains(QStringLiteral("121.1")));

    // Style 7 is not a known one: the page prints an error text and the job still succeeds. The
    // label setting of 1 leaves out the signature labels.
    set.m_nPageNumberStyle = 7;
    s.lable = 1;
    const QStringList styled = PrintPages(*g, set, s, dir.filePath("b.pdf"));
    EXPECT_TRUE(styled[0].contains(QStringLiteral("error page style!")));
    EXPECT_FALSE(styled[0].contains(QStringLiteral("试验:")));

    set.m_nPageNumberStyle = 4;
    // Switching page numbers off takes away the number only; the footer text stays.
    s.pagenumPrint = 0;
    const QStringList plain = PrintPages(*g, set, s, dir.filePath("c.pdf"));
    EXPECT_TRUE(plain[0].contains(QStringLiteral("页脚文字")));
    EXPECT_FALSE(plain[0].contains(QStringLiteral("第3页")));
}

TEST(GridPrintTest, PageCountFollowsTheCapacityOfThePage) {
    QTemporaryDir dir;
    auto g = DetailGrid(100);
    GridPrintSet_Struct set;
    PrintSettings s;
    const QStringList pages = PrintPages(*g, set, s, dir.filePath("d.pdf"));
    // Read after printing, as the page height is known only once a printer has been given to the
    // grid.
    const int cap = g->GetPageHeight();
    ASSERT_GT(cap, 45);
    // Only the 100 body rows are paginated, not the two heading rows. The page of the last row is
    // then the page count.
    std::vector<int> heights(100, 20);
    EXPECT_EQ(g->GetPageCount(), CGridCtrl::PaginateRows(heights, cap, 45).back());
    EXPECT_EQ(pages.size(), g->GetPageCount());
}

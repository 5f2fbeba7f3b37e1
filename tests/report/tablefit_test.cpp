// Column widths of the reading tables: kept where every text fits, sized by the longest
// unbreakable text where not, and a smaller font only where even that cannot fit.
#include "platform/office/docxdocument.h"
#include "report/tablefit.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Half an em a byte: a narrow font, so the widths of the tests are plain to read.
double HalfEm(const std::string& text, const std::string&, double size) {
    return 0.5 * size * static_cast<double>(text.size());
}

// A table of one head row and `rows` body rows, `cols` columns of equal width over `total`
// points, every body cell holding `body`.
int MakeTable(docx::Document& d, int cols, int rows, const std::string& body) {
    const int t = d.AddTable(d.SelectionRange(), rows + 1, 1);
    const double total = d.CellWidth(t, 1, 1);
    for (int r = 1; r <= rows + 1; ++r) {
        d.Split(t, r, 1, cols);
        for (int c = 1; c <= cols; ++c)
            d.SetCellText(t, r, c, r == 1 ? "H" + std::to_string(c) : body);
    }
    EXPECT_NEAR(d.CellWidth(t, 2, 1) * cols, total, 1e-6);
    return t;
}

double RowWidth(docx::Document& d, int t, int r) {
    double w = 0;
    for (int c = 1; c <= d.CellCount(t, r); ++c)
        w += d.CellWidth(t, r, c);
    return w;
}

} // namespace

TEST(TableFit, LinesBreakOnlyAtBlanksBeforeParenthesesAndAfterSemicolons) {
    using V = std::vector<std::string>;
    EXPECT_EQ(tablefit::UnbreakablePieces("间隔时间(min)"), (V{"间隔时间", "(min)"}));
    EXPECT_EQ(tablefit::UnbreakablePieces("Load control(kN)"), (V{"Load", "control", "(kN)"}));
    EXPECT_EQ(tablefit::UnbreakablePieces("暂停试验;继续试验"), (V{"暂停试验;", "继续试验"}));
    EXPECT_EQ(tablefit::UnbreakablePieces("-0.21"), V{"-0.21"});
    EXPECT_EQ(tablefit::UnbreakablePieces("08:12:33"), V{"08:12:33"});
    EXPECT_EQ(tablefit::UnbreakablePieces(""), V{});
}

TEST(TableFit, WidthsFollowTheTextsOnlyWhereTheEqualSplitBreaksOne) {
    struct Case {
        int cols;
        std::string body;
        bool changed;
        double fontSize; // 0: unchanged
        bool fits;
    };
    // A4 portrait text width is about 415 points; at 10.5 pt a byte is 5.25 points here.
    const Case cases[] = {
        {6, "12.68", false, 0, true},      // about 69 points a column: the equal split stays
        {16, "1200.5", true, 7.5, true},   // 26 points each: the texts fit at 7.5 pt only
        {18, "12.68", true, 8.0, true},    // 23 points each: at 8 pt, the first size that fits
        {60, "1200.55", true, 7.5, false}, // not even 7.5 pt holds it: the smallest font
    };
    for (const Case& k : cases) {
        docx::Document d;
        ASSERT_TRUE(d.Create(""));
        const int t = MakeTable(d, k.cols, 3, k.body);
        const double total = RowWidth(d, t, 2);
        // One wide head over the first two columns, as merged heads are.
        d.Merge(t, 1, 1, 1, 2);
        d.SetCellText(t, 1, 1, "HeadOverTwo");
        const tablefit::Result r = tablefit::FitColumns(d, t, 1, 7.5, HalfEm);
        SCOPED_TRACE(k.cols);
        EXPECT_EQ(r.changed, k.changed);
        EXPECT_EQ(r.fontSize, k.fontSize);
        EXPECT_EQ(r.fits, k.fits);
        for (int row = 1; row <= d.RowCount(t); ++row)
            EXPECT_NEAR(RowWidth(d, t, row), total, 0.01) << "the table keeps its width, row " << row;
        const double size = k.fontSize ? k.fontSize : 10.5;
        EXPECT_EQ(d.CellFont(t, 2, 1)->size, size);
        EXPECT_EQ(d.CellFont(t, 1, 1)->size, size);
        if (k.fits) {
            for (int c = 1; c <= k.cols; ++c)
                EXPECT_GE(d.CellWidth(t, 2, c), HalfEm(k.body, "", size)) << "column " << c;
            EXPECT_GE(d.CellWidth(t, 1, 1), HalfEm("HeadOverTwo", "", size)) << "the merged head";
            EXPECT_NEAR(d.CellWidth(t, 1, 1), d.CellWidth(t, 2, 1) + d.CellWidth(t, 2, 2), 0.01);
        }
    }
}

TEST(TableFit, AWideColumnTakesWhatItNeedsAndTheOthersShareTheRest) {
    docx::Document d;
    ASSERT_TRUE(d.Create(""));
    const int t = MakeTable(d, 12, 2, "1.25");
    const double total = RowWidth(d, t, 2);
    d.SetCellText(t, 2, 5, "开始试验;暂停试验;继续试验"); // notes: may break after ";"
    d.SetCellText(t, 3, 3, "12345678901234");             // a long number: may not break
    const tablefit::Result r = tablefit::FitColumns(d, t, 1, 7.5, HalfEm);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.fontSize, 0);
    EXPECT_GE(d.CellWidth(t, 3, 3), HalfEm("12345678901234", "", 10.5));
    EXPECT_GE(d.CellWidth(t, 2, 5), HalfEm("暂停试验;", "", 10.5));
    EXPECT_GT(d.CellWidth(t, 3, 3), d.CellWidth(t, 3, 1));
    EXPECT_NEAR(RowWidth(d, t, 3), total, 0.01);
}

TEST(TableFit, RowsAboveTheFirstKeepTheirCells) {
    docx::Document d;
    ASSERT_TRUE(d.Create(""));
    const int t = MakeTable(d, 20, 2, "123.45");
    d.Merge(t, 1, 1, 1, 20); // a head-block row above the columns
    d.SetCellText(t, 1, 1, "工程名称: 河口大桥");
    const double head = d.CellWidth(t, 1, 1);
    const tablefit::Result r = tablefit::FitColumns(d, t, 2, 7.5, HalfEm);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(d.CellWidth(t, 1, 1), head);
    EXPECT_EQ(d.CellFont(t, 1, 1)->size, 10.5);
}

// Where even the smallest font cannot hold every head word whole, the numbers and clock times of
// the body still get their widths (a number cut in two reads as two values) as long as they all
// fit; the head words share the rest by what they lack. Numbers that cannot all fit are shrunk in
// proportion with everything else.
TEST(TableFit, NumbersStayWholeWhereTheHeadsCannot) {
    struct Case {
        int cols;
        std::string head;  // the head of the even columns (the odd ones read "x")
        std::string body;  // the body of every column but the first, which holds clock times
        bool numbersWhole; // all numbers fit at 7.5 pt
    };
    // At 7.5 pt a byte is 3.75 points here, and every text wants 2 points more; the table is
    // about 415 points wide.
    const Case cases[] = {
        {17, "Observation", "161.5", true},  // heads alone want 32 + 8 x 43.25 + 8 x 20.75 = 544
        {18, "Downward", "-0.22", true},     // 32 + 9 x 32 + 8 x 20.75 = 486
        {24, "Observation", "12.500", false}, // the numbers alone want 32 + 23 x 24.5 = 595.5
    };
    const double time = HalfEm("08:30:00", "", 7.5);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cols);
        docx::Document d;
        ASSERT_TRUE(d.Create(""));
        const int t = MakeTable(d, k.cols, 3, k.body);
        const double total = RowWidth(d, t, 2);
        d.SetCellText(t, 1, 1, "Time");
        for (int c = 2; c <= k.cols; ++c)
            d.SetCellText(t, 1, c, c % 2 == 0 ? k.head : "x");
        for (int r = 2; r <= 4; ++r)
            d.SetCellText(t, r, 1, "08:30:00");
        const double numbers = time + 2 + (k.cols - 1) * (HalfEm(k.body, "", 7.5) + 2);
        ASSERT_EQ(numbers <= total, k.numbersWhole) << numbers << " of " << total;

        const tablefit::Result r = tablefit::FitColumns(d, t, 1, 7.5, HalfEm);
        EXPECT_TRUE(r.changed);
        EXPECT_FALSE(r.fits);
        EXPECT_EQ(r.fontSize, 7.5);
        for (int row = 1; row <= d.RowCount(t); ++row)
            EXPECT_NEAR(RowWidth(d, t, row), total, 0.01) << "the table keeps its width, row " << row;
        if (k.numbersWhole) {
            EXPECT_GE(d.CellWidth(t, 2, 1), time);
            for (int c = 2; c <= k.cols; ++c)
                EXPECT_GE(d.CellWidth(t, 3, c), HalfEm(k.body, "", 7.5)) << "column " << c;
            // What is left goes to the long heads.
            EXPECT_GT(d.CellWidth(t, 1, 2), d.CellWidth(t, 1, 3));
        } else {
            // Every column in proportion to its longest text.
            const double head = HalfEm(k.head, "", 7.5) + 2, body = HalfEm(k.body, "", 7.5) + 2;
            EXPECT_NEAR(d.CellWidth(t, 2, 1) / d.CellWidth(t, 2, 2), (time + 2) / head, 1e-3);
            EXPECT_NEAR(d.CellWidth(t, 2, 3) / d.CellWidth(t, 2, 2), body / head, 1e-3);
        }
    }
}

// Below the usual smallest size, down to the least one allowed: the first size at which every
// head word and number is whole; where none is, the largest size at which the numbers alone are.
TEST(TableFit, ALeastSizeBelowTheUsualKeepsHeadsAndNumbersWhole) {
    struct Case {
        int cols;
        std::string head, body;
        double fontSize; // the size the rows get
        bool fits;       // every piece whole
    };
    // At 6 pt a byte is 3 points here; every text wants 2 points more; about 415 points in all.
    const Case cases[] = {
        {15, "Observation", "161.5", 6.0, true},   // 30 + 60 x 7.5 = 480 at 7.5 pt; 390 at 6 pt
        {18, "Observation", "12.500", 6.5, false}, // the heads never; the numbers from 6.5 pt (393.5)
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.cols);
        docx::Document d;
        ASSERT_TRUE(d.Create(""));
        const int t = MakeTable(d, k.cols, 3, k.body);
        d.SetCellText(t, 1, 1, "Time");
        for (int c = 2; c <= k.cols; ++c)
            d.SetCellText(t, 1, c, c % 2 == 0 ? k.head : "x");
        for (int r = 2; r <= 4; ++r)
            d.SetCellText(t, r, 1, "08:30:00");
        const tablefit::Result r = tablefit::FitColumns(d, t, 1, 7.5, HalfEm, 6.0);
        EXPECT_EQ(r.fontSize, k.fontSize);
        EXPECT_EQ(r.fits, k.fits);
        EXPECT_GE(d.CellWidth(t, 2, 1), HalfEm("08:30:00", "", k.fontSize));
        for (int c = 2; c <= k.cols; ++c) {
            EXPECT_GE(d.CellWidth(t, 3, c), HalfEm(k.body, "", k.fontSize)) << "column " << c;
            if (k.fits && c % 2 == 0) {
                EXPECT_GE(d.CellWidth(t, 1, c), HalfEm(k.head, "", k.fontSize)) << "head " << c;
            }
        }
    }
}

// A head too wide for its cell is set in lines of whole words and bracket groups, as many to a
// line as fit: left to the word processor, "间隔时间(实际)(min)" breaks inside "(实际)", whose two
// full-width characters a line may part. A head whose later groups cannot break that way, or
// that fits, is left as it is.
TEST(TableFit, HeadsTooWideForTheirCellBreakBetweenWholeWordsAndBracketGroups) {
    struct Case {
        std::string text;
        double width; // points; the longest piece fits in each
        std::string set;
    };
    // At 10 pt a byte is 5 points here (a full-width character 15); every line wants 2 more.
    const Case cases[] = {
        {"间隔时间(实际)(min)", 110, "间隔时间(实际)\n(min)"},
        {"间隔时间(实际)(min)", 80, "间隔时间\n(实际)(min)"},
        {"间隔时间(实际)(min)", 64, "间隔时间\n(实际)\n(min)"},
        {"间隔时间(实际)(min)", 130, "间隔时间(实际)(min)"},
        {"间隔时间(min)", 64, "间隔时间(min)"},
        {"平均 向上位移(mm)", 95, "平均\n向上位移(mm)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text + " in " + std::to_string(k.width));
        docx::Document d;
        ASSERT_TRUE(d.Create(""));
        const int t = d.AddTable(d.SelectionRange(), 1, 1);
        ASSERT_TRUE(d.SetCellWidth(t, 1, 1, k.width));
        d.SetCellText(t, 1, 1, k.text);
        d.CellFont(t, 1, 1)->size = 10;
        tablefit::FitColumns(d, t, 1, 7.5, HalfEm);
        EXPECT_EQ(d.CellText(t, 1, 1), k.set);
        EXPECT_EQ(d.CellFont(t, 1, 1)->size, 10);
    }
}

/*
 * Exercises the spreadsheet writer, first through its name helpers and in-memory model, then by
 * saving workbooks into a temporary folder and reading the files back. A round trip fills the
 * first sheet of a Workbook, hands it to SaveAndRead and compares the returned SheetReadBack with
 * what was set. A mismatch there can therefore lie in the writer or in the reader. Rows and
 * columns count from 1, blocks run top row, left column, bottom row, right column, and picture
 * positions and sizes are in points.
 */
#include "platform/office/sheet.h"
#include "platform/office/sheetreader.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace platform::office;

namespace {

// One flat colour will do, because callers look at size and position and not at pixels. The path
// stays usable only while dir lives, since QTemporaryDir deletes its folder when destroyed.
std::string SavePng(const QTemporaryDir& dir, const char* name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path.toStdString();
}

// The checks here do not stop the test: after a failed save the read is still tried, and the
// caller gets whatever back holds. The file name is fixed, so a second call with the same dir
// replaces the first file.
SheetReadBack SaveAndRead(const Workbook& book, const QTemporaryDir& dir) {
    const std::string path = dir.filePath("book.xlsx").toStdString();
    std::string error;
    EXPECT_TRUE(book.SaveAs(path, &error)) << error;
    SheetReadBack back;
    EXPECT_TRUE(ReadFirstSheet(path, back, &error)) << error;
    return back;
}

} // namespace

TEST(SheetNames, ColumnNamesAndCellNamesInA1Form) {
    // The columns sit where the letters carry. There is no zero digit: 52 is 1 * 26 + 26, so AZ,
    // and 53 is 2 * 26 + 1, so BA. 702 is 26 * 26 + 26, the last two-letter name, and 703 starts
    // AAA.
    const std::vector<std::pair<int, std::string>> cases = {{1, "A"},   {2, "B"},    {26, "Z"},
                                                            {27, "AA"}, {28, "AB"},  {52, "AZ"},
                                                            {53, "BA"}, {702, "ZZ"}, {703, "AAA"}};
    for (const auto& [col, name] : cases) {
        EXPECT_EQ(ColumnName(col), name);
        int r = 0, c = 0;
        // The way back: column 28 gives "AB12", which must parse to row 12, column 28.
        ASSERT_TRUE(ParseCellName(name + "12", r, c)) << name;
        EXPECT_EQ(r, 12);
        EXPECT_EQ(c, col);
    }
    int r = 0, c = 0;
    // Refused are an empty name, a missing row or column, row 0, letters after the digits, digits
    // before the letters, and a sign.
    for (const char* bad : {"", "A", "12", "A0", "A1B", "1A", "A-1"})
        EXPECT_FALSE(ParseCellName(bad, r, c)) << bad;
    // The corners come in the wrong order and are sorted: H is column 8, so H5 and A3 give rows 3
    // to 5 and columns 1 to 8.
    EXPECT_EQ(BlockFromNames("H5", "A3"), (SheetBlock{3, 1, 5, 8}));
}

TEST(SheetModel, OneSheetFoundWithoutRegardToCase) {
    Workbook book;
    EXPECT_NE(book.FindSheet("sheet1"), nullptr);
    // Comparing addresses shows that the lookup hands out the workbook's own sheet, so edits
    // through it reach the saved file.
    EXPECT_EQ(book.FindSheet("SHEET1"), &book.FirstSheet());
    EXPECT_EQ(book.FindSheet("Sheet2"), nullptr);
}

TEST(SheetModel, UsedRowsCountTextsAndMergesButNotPicturesOrAlignment) {
    QTemporaryDir dir;
    Workbook book;
    Sheet& s = book.FirstSheet();
    EXPECT_EQ(s.UsedRowCount(), 0);
    s.SetText(3, 2, "x");
    EXPECT_EQ(s.UsedRowCount(), 3);
    // Rows 5 and 6 hold no text; the merge alone raises the count from 3 to 6.
    s.Merge({5, 1, 6, 3});
    EXPECT_EQ(s.UsedRowCount(), 6);
    // The alignment reaches row 40 and the picture starts 40 rows down, at 570 points. Either
    // would push the count past 6 if it were counted.
    s.AlignBlock({1, 1, 40, 4}, 3, 2);
    ASSERT_TRUE(s.AddPicture(SavePng(dir, "p.png", 10, 10), 0, 40 * 14.25, 400, 400));
    EXPECT_EQ(s.UsedRowCount(), 6);
    s.ClearContents({1, 1, 3, 5});
    s.SetText(6, 9, "");
    EXPECT_EQ(s.UsedRowCount(), 6); // the merge still counts
}

TEST(SheetFile, TextsMergesAndAlignmentReadBackFromTheFile) {
    QTemporaryDir dir;
    Workbook book;
    Sheet& s = book.FirstSheet();
    s.SetText(1, 1, "数据总表");
    s.SetText(2, 1, "first");
    s.SetText(2, 1, "007"); // a second write replaces; a number stays text
    // Column 27 is the first that needs two letters in the file's cell name.
    s.SetText(4, 27, "AA");
    s.Merge({1, 1, 1, 6});
    s.Merge({3, 3, 3, 3}); // 1 x 1: no merge
    s.Merge({10, 1, 11, 2});
    // The two blocks share the cell at row 11, column 2, which is enough to drop the earlier one.
    s.Merge({11, 2, 12, 4}); // overlaps the one before: replaces it
    // Row 7 is aligned before AlignAll and row 8 after it, so the same call must end in two
    // results: 3 for row 7, 2 for row 8.
    s.AlignBlock({7, 1, 7, 6}, 2, 2);
    s.AlignAll(3, 2); // reaches every cell, those before included
    s.AlignBlock({8, 1, 8, 6}, 2, 2);
    s.SetText(7, 1, "line 7");
    s.SetText(8, 1, "line 8");
    // Fills rows 20 to 22, then the clear empties 21 and 22. Row 20 is left as the last used row,
    // which the final check relies on.
    s.SetValue({20, 1, 22, 1}, "v");
    s.ClearContents({21, 1, 22, 1});

    const SheetReadBack back = SaveAndRead(book, dir);
    EXPECT_EQ(back.name, "Sheet1");
    EXPECT_EQ(back.Text(1, 1), "数据总表");
    EXPECT_EQ(back.Text(2, 1), "007");
    EXPECT_EQ(back.Text(4, 27), "AA");
    EXPECT_EQ(back.Text(20, 1), "v");
    EXPECT_EQ(back.Text(21, 1), "");
    EXPECT_TRUE(back.numberAsTextIgnored);
    EXPECT_DOUBLE_EQ(back.defaultRowHeight, 14.25);
    EXPECT_EQ(back.merges, (std::vector<SheetBlock>{{1, 1, 1, 6}, {11, 2, 12, 4}}));
    for (size_t i = 0; i < back.merges.size(); ++i)
        for (size_t j = i + 1; j < back.merges.size(); ++j)
            EXPECT_FALSE(back.merges[i].Overlaps(back.merges[j]));
    EXPECT_EQ(back.AlignmentAt(1, 1), (SheetAlignment{3, 2}));
    EXPECT_EQ(back.AlignmentAt(7, 1), (SheetAlignment{3, 2})) << "the later whole-sheet alignment wins";
    EXPECT_EQ(back.AlignmentAt(8, 1), (SheetAlignment{2, 2}));
    EXPECT_EQ(back.columnAlignment, (SheetAlignment{3, 2})) << "empty cells are centred too";
    EXPECT_EQ(back.LastUsedRow(), 20);
}

// Columns given a width keep the sheet-wide alignment, and the file describes every column once:
// a host rejects a sheet whose column ranges overlap.
TEST(SheetFile, ColumnWidthsKeepTheSheetWideAlignmentInRangesThatDoNotOverlap) {
    QTemporaryDir dir;
    Workbook book;
    Sheet& s = book.FirstSheet();
    s.SetText(1, 1, "x");
    s.AlignAll(3, 2);
    // Columns 3 and 4 touch but differ in width, and 9 stands apart, so the writer has to split
    // the sheet-wide column range in several places.
    s.SetColumnWidth(3, 20);
    s.SetColumnWidth(4, 12.5);
    s.SetColumnWidth(9, 30);
    EXPECT_DOUBLE_EQ(s.ColumnWidth(4), 12.5);
    EXPECT_DOUBLE_EQ(s.ColumnWidth(5), kDefaultColumnWidth);
    const SheetReadBack back = SaveAndRead(book, dir);
    ASSERT_FALSE(back.columns.empty());
    // Each range must start where the one before ended plus one, so a gap and an overlap both
    // fail. After the last range next is 16385, one past the 16384 columns an xlsx sheet can have.
    int next = 1;
    std::map<int, double> set;
    for (const SheetReadBack::Columns& c : back.columns) {
        EXPECT_EQ(c.first, next) << "columns described twice or left out";
        EXPECT_EQ(c.align, (SheetAlignment{3, 2})) << "columns " << c.first << "-" << c.last;
        // Spreads the ranges with a set width into single columns; just 3, 4 and 9 may turn up.
        if (c.custom)
            for (int k = c.first; k <= c.last; ++k)
                set[k] = c.width;
        next = c.last + 1;
    }
    EXPECT_EQ(next, 16385);
    ASSERT_EQ(set.size(), 3u);
    // The file's widths carry the host's padding: wider by the same amount, in the same order.
    EXPECT_GT(set[3], 20);
    EXPECT_LT(set[3], 21);
    EXPECT_GT(set[9], set[3]);
    EXPECT_GT(set[3], set[4]);
}

TEST(SheetFile, PicturesTakeTheirSizeInPointsWhateverTheirProportions) {
    QTemporaryDir dir;
    Workbook book;
    Sheet& s = book.FirstSheet();
    // A 3:1 picture is forced into a 400 point square, its top at 35 * 14.25 = 498.75 points. The
    // tall one below gets the same square, so neither keeps its proportions.
    ASSERT_TRUE(s.AddPicture(SavePng(dir, "wide.png", 600, 200), 0, 35 * 14.25, 400, 400));
    ASSERT_TRUE(s.AddPicture(SavePng(dir, "tall.png", 120, 700), 0, 67 * 14.25, 400, 400));
    const SheetReadBack back = SaveAndRead(book, dir);
    ASSERT_EQ(back.pictures.size(), 2u);
    EXPECT_EQ(back.pictures[0].row, 36); // the top of row 36 lies 35 rows down
    EXPECT_NEAR(back.pictures[0].top, 35 * 14.25, 0.01);
    EXPECT_NEAR(back.pictures[1].top, 67 * 14.25, 0.01);
    for (const auto& p : back.pictures) {
        EXPECT_NEAR(p.width, 400.0, 0.01);
        EXPECT_NEAR(p.height, 400.0, 0.01);
    }
}

TEST(SheetFile, AFileThatIsNoPictureIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("not.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing flushes the bytes, so AddPicture finds them on disk.
    f.close();
    Sheet s("Sheet1");
    EXPECT_FALSE(s.AddPicture(path.toStdString(), 0, 0, 400, 400));
    EXPECT_FALSE(s.AddPicture(dir.filePath("missing.png").toStdString(), 0, 0, 400, 400));
    EXPECT_TRUE(s.Pictures().empty());
}

TEST(SheetFile, AWorkbookThatCannotBeWrittenLeavesNoFile) {
    QTemporaryDir dir;
    Workbook book;
    book.FirstSheet().SetText(1, 1, "x");
    std::string error;
    // The parent folders do not exist and the save does not create them; it fails and gives a
    // reason.
    EXPECT_FALSE(book.SaveAs(dir.filePath("missing/folder/book.xlsx").toStdString(), &error));
    EXPECT_FALSE(error.empty());
    // An existing file is replaced only by a complete new one.
    const std::string path = dir.filePath("book.xlsx").toStdString();
    ASSERT_TRUE(book.SaveAs(path));
    // The changed cell tells the second file from the first: reading "y" proves the replacement
    // took place.
    book.FirstSheet().SetText(1, 1, "y");
    ASSERT_TRUE(book.SaveAs(path));
    SheetReadBack back;
    ASSERT_TRUE(ReadFirstSheet(path, back));
    EXPECT_EQ(back.Text(1, 1), "y");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"book.xlsx"}) << "no temporary file left";
}

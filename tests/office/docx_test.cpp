// The .docx document model: tables, merges, splits, borders, bookmarks, pictures, fields and
// saving, checked by reading the written package back.
#include "docxcheck.h"
#include "platform/office/docxdocument.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace docx;

namespace {

// The outcome of one save: the body blocks parsed from word/document.xml, the open package for
// looking at other parts, and what CheckPackage found wrong, which is empty for a good file.
struct Saved {
    std::vector<BlockInfo> body;
    PackageReader pkg;
    std::vector<std::string> problems;
};

// Saves the document and reads it back from disk, so the tests judge the written file and not the
// model in memory. The checks here are EXPECTs, since ASSERT cannot be used in a function that
// returns a value: after a failed save the reading still runs and the caller goes on.
Saved SaveAndRead(Document& doc, const std::string& path) {
    Saved s;
    EXPECT_TRUE(doc.SaveAs(path)) << doc.Error();
    s.problems = CheckPackage(path);
    EXPECT_TRUE(s.pkg.Open(path));
    s.body = ReadBody(s.pkg.Part("word/document.xml"));
    return s;
}

// Picks the tables out of the body in document order. The pointers lead into s.body, so the Saved
// must outlive them and its body must not change meanwhile.
std::vector<const TableInfo*> Tables(const Saved& s) {
    std::vector<const TableInfo*> t;
    for (auto& b : s.body)
        if (b.isTable)
            t.push_back(&b.table);
    return t;
}

// Reads a file byte for byte. A file that cannot be opened gives an empty string, so a comparison
// with the expected content fails.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The model counts rows and cells from 1, the vectors read back count from 0. After a merge the
// cells to the right are renumbered: of six cells the third and fourth become one, and the former
// fifth is then addressed as the fourth.
TEST(DocxTable, HorizontalMergeShiftsLaterCellsLeft) {
    QTemporaryDir dir;
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    int t = doc.AddTable(doc.SelectionRange(), 2, 6);
    ASSERT_GE(t, 0);
    // The arguments are two corners, row and cell each: from row 1 cell 3 to row 1 cell 4.
    ASSERT_TRUE(doc.Merge(t, 1, 3, 1, 4));
    EXPECT_EQ(doc.CellCount(t, 1), 5);
    EXPECT_DOUBLE_EQ(doc.CellWidth(t, 1, 3), 2 * doc.CellWidth(t, 1, 1));
    ASSERT_TRUE(doc.SetCellText(t, 1, 4, "fifth"));
    ASSERT_TRUE(doc.SetCellText(t, 1, 3, "third"));
    Saved s = SaveAndRead(doc, dir.filePath("m.docx").toStdString());
    // The message is evaluated only if the expectation fails, so front() is never called on an
    // empty list. The other tests rely on this too.
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    auto tables = Tables(s);
    ASSERT_EQ(tables.size(), 1u);
    const auto& row = tables[0]->rows[0];
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[3].text, "fifth");
    // Cells 1 and 2 take grid columns 0 and 1, the merged cell takes 2 and 3, so the next one
    // starts at 4.
    EXPECT_EQ(row[3].gridStart, 4); // grid column 5
    EXPECT_EQ(row[2].span, 2);
}

// A table put into the paragraph directly after another one joins it: the call returns the old
// table's index, and the new rows are numbered on from the old ones. Later calls must therefore
// use the shifted row numbers.
TEST(DocxTable, TableAddedAfterATableContinuesIt) {
    QTemporaryDir dir;
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    doc.TypeText("title");
    doc.TypeParagraph();
    int t = doc.AddTable(doc.SelectionRange(), 2, 1);
    ASSERT_TRUE(doc.AddBookmark("Body1")); // in the paragraph right after the table
    Range at;
    at.kind = Range::Bookmark;
    at.bookmark = "Body1";
    int t2 = doc.AddTable(at, 2, 3);
    EXPECT_EQ(t2, t);
    // Two old rows of one cell and two new rows of three cells: row 3 is the first of the added
    // ones.
    EXPECT_EQ(doc.RowCount(t), 4);
    EXPECT_EQ(doc.CellCount(t, 3), 3);
    doc.SetCellText(t, 3, 2, "row3");
    Saved s = SaveAndRead(doc, dir.filePath("c.docx").toStdString());
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    auto tables = Tables(s);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->rows.size(), 4u);
    EXPECT_EQ(tables[0]->rows[2][1].text, "row3");
    // The bookmark that gave the place is still there after the table was added, so it can be used
    // as a place again.
    EXPECT_TRUE(doc.HasBookmark("Body1"));
}

TEST(DocxTable, HeadRowsSplitOverBodyColumnsMakeOneGridThatEveryRowFills) {
    QTemporaryDir dir;
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    int t = doc.AddTable(doc.SelectionRange(), 2, 1);
    // Row 1 becomes three cells and row 2 becomes two, each over the full table width, so their
    // inner edges do not meet: 1/3 and 2/3 against 1/2.
    ASSERT_TRUE(doc.Split(t, 1, 1, 3));
    ASSERT_TRUE(doc.Split(t, 2, 1, 2));
    doc.AddBookmark("B");
    Range at{Range::Bookmark, "B"};
    // The added rows become rows 3 to 5 of the same table, and their sixths contain all edges of
    // the two rows above.
    doc.AddTable(at, 3, 6);
    // a vertical merge over the body's first column, a horizontal one in its head row
    ASSERT_TRUE(doc.Merge(t, 3, 1, 4, 1));
    // Cell numbers in row 3 have not moved after the vertical merge, because a merged cell keeps
    // its place in each row it covers.
    ASSERT_TRUE(doc.Merge(t, 3, 3, 3, 4));
    doc.SetCellText(t, 3, 1, "序号");
    Saved s = SaveAndRead(doc, dir.filePath("g.docx").toStdString());
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    auto tables = Tables(s);
    ASSERT_EQ(tables.size(), 1u);
    const TableInfo& tab = *tables[0];
    // edges of thirds, halves and sixths: 0, 1/6, 1/3, 1/2, 2/3, 5/6, 1
    EXPECT_EQ(tab.grid.size(), 6u);
    // Every row must fill the six grid columns: row 1 as 2+2+2, row 2 as 3+3, row 3 as 1+1+2+1+1
    // and the last two as six single cells.
    for (auto& row : tab.rows) {
        int sum = 0;
        for (auto& c : row)
            sum += c.span;
        EXPECT_EQ(sum, 6);
    }
    // In the reader's result 1 marks the cell that starts a vertical merge and 2 the one below
    // that continues it.
    EXPECT_EQ(tab.rows[2][0].vmerge, 1);
    EXPECT_EQ(tab.rows[3][0].vmerge, 2);
    EXPECT_EQ(tab.rows[2][0].text, "序号");
}

TEST(DocxTable, BordersFollowTheLastCallAndSharedEdgesShowFromEitherSide) {
    QTemporaryDir dir;
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    int t = doc.AddTable(doc.SelectionRange(), 3, 2);
    // The order matters: the whole table is switched off first, then row 3 and cell (1,1) are
    // switched on over it.
    doc.SetTableBorders(t, false);
    doc.SetRowBorders(t, 3, true);
    doc.SetCellBorders(t, 1, 1, true);
    Saved s = SaveAndRead(doc, dir.filePath("b.docx").toStdString());
    // The vector from Tables is gone after this line, but the reference stays valid because the
    // table itself is held by s.
    const TableInfo& tab = *Tables(s)[0];
    EXPECT_TRUE(tab.rows[0][0].borderTop);
    EXPECT_TRUE(tab.rows[0][1].borderLeft); // shared with cell (1,1)
    EXPECT_FALSE(tab.rows[0][1].borderTop);
    EXPECT_TRUE(tab.rows[1][0].borderTop); // shared with cell (1,1)
    // The edge between cells (1,2) and (2,2) belongs to neither row 3 nor cell (1,1), so it stays
    // off.
    EXPECT_FALSE(tab.rows[1][1].borderTop);
    EXPECT_TRUE(tab.rows[1][1].borderBottom); // shared with row 3
    EXPECT_TRUE(tab.rows[2][1].borderRight);
}

// A wrong address is reported by the return value and also remembered in the document. The
// remembered error makes the later SaveAs fail, so a half-filled report is not written.
TEST(DocxTable, BadAddressesFailWithoutThrowingAndStopTheSave) {
    QTemporaryDir dir;
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    int t = doc.AddTable(doc.SelectionRange(), 2, 2);
    EXPECT_FALSE(doc.SetCellText(t, 3, 1, "x"));
    EXPECT_FALSE(doc.Split(t, 1, 1, 0));
    EXPECT_EQ(doc.AddTable(doc.SelectionRange(), 0, 2), -1);
    EXPECT_TRUE(doc.Failed());
    std::string path = dir.filePath("f.docx").toStdString();
    EXPECT_FALSE(doc.SaveAs(path));
    // access gives a value other than 0 when the path does not exist: the refused save has not
    // even made an empty file.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(DocxCursor, TypingFormatsAlignmentBreaksAndDeletion) {
    QTemporaryDir dir;
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    doc.Font().font = "Arial";
    doc.Font().size = 18;
    doc.Font().bold = true;
    doc.SetAlignment(1);
    // The control character must vanish, while the markup characters must survive escaping on
    // writing and parsing on reading.
    doc.TypeText("Title\x01<&>");
    doc.TypeParagraph();
    doc.Font().bold = false;
    doc.SetAlignment(0);
    doc.TypeText("abc");
    // From the end of abc two characters back is the place between a and b.
    doc.MoveLeft(2);
    doc.TypeText("X"); // aXbc
    doc.EndKey();
    doc.InsertPageBreak();
    doc.TypeParagraph();
    // an empty paragraph at the end is removed by deleting the character before the end
    doc.EndKey();
    doc.MoveLeft(1);
    // The page break also opens a paragraph, so four stand here: the title, the text with the
    // break, and two empty ones. Deleting one leaves the three expected below.
    doc.Delete(1);
    Saved s = SaveAndRead(doc, dir.filePath("t.docx").toStdString());
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    ASSERT_EQ(s.body.size(), 3u);
    EXPECT_EQ(s.body[0].text, "Title<&>");
    EXPECT_EQ(s.body[0].align, 1);
    EXPECT_EQ(s.body[1].text, "aXbc");
    EXPECT_TRUE(s.body[1].pageBreak);
    EXPECT_EQ(s.body[2].text, "");
    const std::string& xml = s.pkg.Part("word/document.xml");
    // The font name must be written for East Asian characters as well, otherwise Chinese text
    // would not take it.
    EXPECT_NE(xml.find("w:eastAsia=\"Arial\""), std::string::npos);
    EXPECT_NE(xml.find("<w:b/>"), std::string::npos);
    // w:sz counts half points, so size 18 is written as 36.
    EXPECT_NE(xml.find("<w:sz w:val=\"36\"/>"), std::string::npos);
}

// A document must end in a paragraph, so the one after the table cannot be deleted. With the
// cursor in it there is nothing to step back over, and both calls return false. Unlike a bad
// address this is not recorded as an error, so a later save is not blocked.
TEST(DocxCursor, DeletingBeforeTheEndNeverLeavesATableLast) {
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    doc.AddTable(doc.SelectionRange(), 1, 2);
    doc.EndKey();
    EXPECT_FALSE(doc.MoveLeft(1));
    EXPECT_FALSE(doc.Delete(1));
    EXPECT_FALSE(doc.Failed());
}

TEST(DocxFooter, PageFieldsAndBottomMargin) {
    QTemporaryDir dir;
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    doc.TypeText("body");
    // The margin is given in points and written in twentieths of a point: 1.1356 x 20 = 22.7,
    // rounded to 23.
    doc.SetBottomMargin(1.1356);
    // SeekView chooses where typing goes: 10 is the footer, 9 the header and 0 the body.
    doc.SeekView(10);
    doc.TypeText("第页");
    // Steps back between the two characters so that the page number field (33) lands in the
    // middle.
    doc.MoveLeft(1);
    doc.AddField(33);
    doc.SeekView(9);
    doc.SetAlignment(1);
    doc.TypeText("head");
    doc.SeekView(0);
    Saved s = SaveAndRead(doc, dir.filePath("p.docx").toStdString());
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    auto footer = ReadStoryPart(s.pkg.Part("word/qel_footer1.xml"));
    ASSERT_FALSE(footer.empty());
    EXPECT_EQ(footer[0].text, "第{PAGE}页");
    auto header = ReadStoryPart(s.pkg.Part("word/qel_header1.xml"));
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header[0].text, "head");
    EXPECT_NE(s.pkg.Part("word/document.xml").find("w:bottom=\"23\""), std::string::npos);
}

TEST(DocxBookmarks, TemplateBookmarksInOrderAndInsertAfterTakesTheRunFormat) {
    QTemporaryDir dir;
    // a template made with the model: labels in bold Arial, bookmarks after them
    std::string tpl = dir.filePath("tpl.docx").toStdString();
    {
        Document t;
        ASSERT_TRUE(t.Create(""));
        t.Font().font = "Arial";
        t.Font().bold = true;
        t.TypeText("Project: ");
        t.AddBookmark("ProjectName1");
        t.TypeParagraph();
        // A bookmark of this name is left out of BookmarkNames, as the comparison after loading
        // shows.
        t.AddBookmark("_GoBack");
        t.TypeText("Pile: ");
        t.AddBookmark("Stakeno");
        t.InsertPageBreak();
        ASSERT_TRUE(t.SaveAs(tpl));
    }
    Document doc;
    ASSERT_TRUE(doc.Create(tpl));
    EXPECT_EQ(doc.BookmarkNames(), (std::vector<std::string>{"ProjectName1", "Stakeno"}));
    EXPECT_TRUE(doc.InsertAfterBookmark("ProjectName1", "测试工程"));
    EXPECT_TRUE(doc.InsertAfterBookmark("Stakeno", "S-1"));
    EXPECT_FALSE(doc.InsertAfterBookmark("Missing", "x"));
    // The missing bookmark has left an error in the document, and SaveAs would fail if it were not
    // cleared.
    doc.ClearError();
    doc.TypeText("added");
    Saved s = SaveAndRead(doc, dir.filePath("b.docx").toStdString());
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    ASSERT_GE(s.body.size(), 3u);
    EXPECT_EQ(s.body[0].text, "Project: 测试工程");
    EXPECT_EQ(s.body[1].text, "Pile: S-1");
    EXPECT_TRUE(s.body[1].pageBreak);
    EXPECT_EQ(s.body.back().text, "added");
    const std::string& xml = s.pkg.Part("word/document.xml");
    auto at = xml.find("测试工程");
    ASSERT_NE(at, std::string::npos);
    // Goes back from the inserted text to the start of its own run. Only the part between is
    // searched for bold, since the label's run is bold anyway and would hide a lost format.
    auto run = xml.rfind("<w:r>", at);
    EXPECT_NE(xml.substr(run, at - run).find("<w:b/>"), std::string::npos);
}

TEST(DocxPictures, SizeFromTheFileScaledToTheCellWidth) {
    QTemporaryDir dir;
    QImage img(600, 700, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(3780); // 96 dpi
    img.setDotsPerMeterY(3780);
    std::string png = dir.filePath("p.png").toStdString();
    ASSERT_TRUE(img.save(QString::fromStdString(png)));
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    int t = doc.AddTable(doc.SelectionRange(), 1, 2);
    // Without padding the room for the picture is the full cell width, which the expected size
    // below relies on.
    doc.SetPaddingZero(t);
    ASSERT_TRUE(doc.InsertPicture(Range{Range::Cell, "", t, 1, 2}, png));
    doc.EndKey();
    doc.AddBookmark("Pic");
    QImage small(300, 200, QImage::Format_RGB32);
    small.fill(Qt::red);
    small.setDotsPerMeterX(3780);
    small.setDotsPerMeterY(3780);
    std::string png2 = dir.filePath("s.png").toStdString();
    ASSERT_TRUE(small.save(QString::fromStdString(png2)));
    ASSERT_TRUE(doc.InsertPicture(Range{Range::Bookmark, "Pic"}, png2));
    EXPECT_FALSE(doc.InsertPicture(Range{Range::Bookmark, "Pic"}, dir.filePath("none.png").toStdString()));
    doc.ClearError();
    Saved s = SaveAndRead(doc, dir.filePath("pic.docx").toStdString());
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    const TableInfo& tab = *Tables(s)[0];
    const CellInfo& cell = tab.rows[0][1];
    EXPECT_EQ(cell.pictures, 1);
    // Two equal columns share the text width, and a point is 12700 EMU. The comparison allows 2
    // EMU for rounding.
    long long cellEmu = static_cast<long long>(doc.TextWidth() / 2 * 12700);
    EXPECT_NEAR(cell.pictureCx, cellEmu, 2);
    // The height must shrink by the same factor as the width, so the ratio of 700 to 600 pixels
    // stays.
    EXPECT_NEAR(static_cast<double>(cell.pictureCy) / cell.pictureCx, 700.0 / 600.0, 1e-3);
    // the picture at the bookmark keeps its natural size: 300 px at 96 dpi = 3.125 in
    EXPECT_NE(s.pkg.Part("word/document.xml").find("cx=\"2857"), std::string::npos);
    int media = 0;
    // rfind from position 0 tests for a prefix, and the true or false result is added as 1 or 0.
    // The picture that could not be read must add no media part.
    for (auto& n : s.pkg.Names())
        media += n.rfind("word/media/", 0) == 0;
    EXPECT_EQ(media, 2);
}

TEST(DocxSave, FailuresLeaveNothingAndKeepTheOldFile) {
    QTemporaryDir dir;
    std::string target = dir.filePath("r.docx").toStdString();
    { std::ofstream(target) << "old"; }
    // a damaged template
    std::string bad = dir.filePath("bad.docx").toStdString();
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk before
    // Create reads them.
    std::ofstream(bad) << "PK not really a zip";
    Document doc;
    EXPECT_FALSE(doc.Create(bad));
    EXPECT_TRUE(doc.Failed());
    // an unwritable folder
    ASSERT_TRUE(doc.Create(""));
    doc.TypeText("x");
    EXPECT_FALSE(doc.SaveAs(dir.filePath("no/such/folder/r.docx").toStdString()));
    // Root may write in spite of the permission bits, so for root this case would prove nothing.
    if (geteuid() != 0) {
        QTemporaryDir ro;
        chmod(ro.path().toUtf8().constData(), 0500);
        Document d2;
        d2.Create("");
        EXPECT_FALSE(d2.SaveAs(ro.filePath("r.docx").toStdString()));
        // Gives the write permission back before the folder is removed by its destructor.
        chmod(ro.path().toUtf8().constData(), 0700);
    }
    EXPECT_EQ(ReadFile(target), "old");
    // a good save replaces it and leaves no temporary file
    Document d3;
    d3.Create("");
    d3.TypeText("new");
    ASSERT_TRUE(d3.SaveAs(target));
    EXPECT_TRUE(CheckPackage(target).empty());
    // Hidden files are counted too, so a temporary file whose name starts with a dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // r.docx, bad.docx
}

TEST(DocxText, CharactersXmlCannotHoldAreDropped) {
    // The literal is split because b is a hex digit and would otherwise be read as part of \x1f.
    // Tab and line feed are control characters that XML allows, so they stay.
    EXPECT_EQ(CleanXmlText("a\x01\x1f"
                           "b\tc\n"),
              "ab\tc\n");
    // A byte that is not valid UTF-8 is replaced by U+FFFD, not dropped.
    EXPECT_EQ(CleanXmlText("\xff"
                           "x"),
              "\xEF\xBF\xBD"
              "x");
    EXPECT_EQ(CleanXmlText("桩号"), "桩号");
    // This is well-formed UTF-8, but XML 1.0 excludes the character itself.
    EXPECT_EQ(CleanXmlText("\xEF\xBF\xBF"), ""); // U+FFFF
}

TEST(DocxLibreOffice, PageFieldInTheFooterShowsThePageNumber) {
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice not installed";
    QTemporaryDir dir;
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    doc.TypeText("first page");
    doc.InsertPageBreak();
    doc.TypeText("second page");
    doc.SetBottomMargin(1.1356);
    doc.SeekView(10);
    doc.SetAlignment(2);
    doc.TypeText("第页 共页");
    // The text has five characters, the blank included: four back from the end is just after the
    // first one.
    doc.MoveLeft(4);
    doc.AddField(33);
    // From behind the page field, three steps pass 页, the blank and 共, so the page count field
    // (26) goes before the last character.
    doc.MoveRight(3);
    doc.AddField(26);
    doc.SeekView(0);
    std::string file = dir.filePath("pages.docx").toStdString();
    ASSERT_TRUE(doc.SaveAs(file));
    std::string pdf = ConvertToPdf(file, dir.path().toStdString());
    ASSERT_FALSE(pdf.empty());
    auto pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    // pdftotext drops the blank between CJK characters
    EXPECT_NE(pages[0].find("第1页共2页"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("第2页共2页"), std::string::npos) << pages[1];
    EXPECT_NE(pages[1].find("second page"), std::string::npos);
}

TEST(DocxPictures, EmfSizeComesFromItsFrame) {
    QTemporaryDir dir;
    // an EMF header record: type 1, size 88, bounds, frame 0..10000 x 0..5000 (0.01 mm), " EMF"
    std::string emf(88, '\0');
    // Writes a 32-bit number with its lowest byte first, as EMF stores it: 10000 is 0x2710 and
    // becomes 10 27 00 00.
    auto put32 = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            emf[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    put32(0, 1);
    put32(4, 88);
    // Offsets 32 and 36 are the frame's right and bottom; left and top at 24 and 28 stay 0. The
    // bounds also stay 0, so the size can come only from the frame.
    put32(32, 10000);
    put32(36, 5000);
    emf.replace(40, 4, " EMF");
    std::string file = dir.filePath("bitmap1.emf").toStdString();
    std::ofstream(file, std::ios::binary) << emf;
    Document doc;
    ASSERT_TRUE(doc.Create(""));
    doc.AddBookmark("P");
    ASSERT_TRUE(doc.InsertPicture(Range{Range::Bookmark, "P"}, file));
    Saved s = SaveAndRead(doc, dir.filePath("emf.docx").toStdString());
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    // 100 mm x 50 mm = 3600000 x 1800000 EMU
    EXPECT_NE(s.pkg.Part("word/document.xml").find("cx=\"3600000\" cy=\"1800000\""), std::string::npos);
    EXPECT_TRUE(s.pkg.Has("word/media/qel_image1.emf"));
    // Each kind of part in the package needs a declared content type, or the file would count as
    // damaged.
    EXPECT_NE(s.pkg.Part("[Content_Types].xml").find("image/x-emf"), std::string::npos);
}

// The reports over the real test view: an opened test (document and view) exported from the
// menu to .docx and .xlsx, and the window-less view of the command-line report mode.
#include "reportfixture.h"
#include "scripted.h"

#include "document/qel_vzivdoc.h"
#include "docxcheck.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "platform/office/sheetreader.h"
#include "report/officeexcel.h"
#include "report/outputtoword.h"
#include "report/reportview.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/reportadapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Puts recorded test files through the whole report path and checks the result by reading back the
// exported file or painted picture. Documents come in by two routes. The menu cases open them
// through the document template and find the view there. The report-mode cases own the document
// themselves, clear m_bInteractive, register the document as m_pReportDoc and then call
// PrepareReportView. Both routes share the print settings, which have to be chosen before an
// export starts. Menu exports leave their paths in m_opened. The report-mode cases release the
// view first, then clear m_pReportDoc, while the document still lives.
const QString kFixtures = QStringLiteral(QEL_FIXTURES_DIR);

// Adds the two steps the cases below share to the export fixture. Neither step puts a setting
// back, so a case wanting a different choice sets it after ChooseTablesAndCurves().
class ReportViewTest : public ReportExportFixture {
protected:
    // Summary, detail and the three main curves in layout 0, PNG pictures.
    void ChooseTablesAndCurves() {
        // Bound by reference, because assignments to a copy would never reach the settings
        // themselves.
        PrintInfo_Struct& ps = Settings();
        ps.m_PrintTotleTable = ps.m_PrintDetailTable = 1;
        ps.m_PrintOriginalTable = 0;
        ps.m_PrintQ = ps.m_PrintLgQ = ps.m_PrintLgt = 1;
        ps.m_PrintLayout = 0;
        // The count of .png parts in the Word case depends on this choice.
        ps.m_bmp_emf = 0;
    }
    CQEL_VZIVDoc* Open(const QString& fixture) {
        // The name is relative to kFixtures and needs its subfolder, as in "vz5a/save_429.qel".
        // Callers assert the returned pointer before they use it.
        return theApp.m_pDocTemplate->OpenDocumentFile(kFixtures + "/" + fixture);
    }

};

// Matches a substring, so a label is found even when its paragraph or cell holds more text around
// it. An empty list gives false.
bool Contains(const std::vector<QString>& texts, const QString& what) {
    for (const QString& t : texts)
        if (t.contains(what))
            return true;
    return false;
}

TEST_F(ReportViewTest, MenuExportOfAnOpenedTestWritesTheWordReportFromItsView) {
    CQEL_VZIVDoc* doc = Open("vz5a/save_429.qel");
    ASSERT_TRUE(doc);
    // qobject_cast gives null for a missing view and for one of another class, so the assertion
    // below covers both.
    auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
    ASSERT_TRUE(v) << "the opened test has its form view";
    EXPECT_EQ(v->GetCurveTabCount(), 3);
    // Compares addresses, not contents: a curve holding a copy of the record would fail here even
    // with equal readings.
    for (CGraph* g : v->m_Graph)
        EXPECT_EQ(g->m_pRecord, &doc->m_TestData) << "the curves show the record read";
    EXPECT_EQ(v->m_Graph[0]->m_nDirection, 0) << "a compression test's curves: settlement down";
    ChooseTablesAndCurves();
    {
        // The inner block ends the scripted UI's life with the export, before the written file is
        // examined.
        ScriptedUi ui;
        theApp.OnExportWord();
        EXPECT_FALSE(ui.Texts().contains(QStringLiteral("Word文档创建失败！")))
            << ui.Texts().join('|').toStdString();
    }
    // Has to stop the case on failure, since m_opened[0] is read next and an empty list has no
    // such element.
    ASSERT_EQ(m_opened.size(), 1u) << "the draft is opened in the word processor";
    const std::string path = m_opened[0];
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).fileName().startsWith("P-17_")) << path;
    // Comparing with an empty list, instead of asking whether it is empty, makes a failure print
    // the entries found.
    EXPECT_EQ(docx::CheckPackage(path), std::vector<std::string>{});
    docx::PackageReader pkg;
    ASSERT_TRUE(pkg.Open(path));
    const auto body = docx::ReadBody(pkg.Part("word/document.xml"));
    std::vector<QString> texts;
    int pictures = 0, tables = 0;
    for (const auto& b : body) {
        // Pictures are added up from the blocks here and from the table cells below, so the total
        // holds wherever the layout puts a curve. This relies on a table block's own count leaving
        // out the pictures in its cells, which would otherwise count twice.
        pictures += b.pictures;
        if (!b.isTable) {
            texts.push_back(QString::fromStdString(b.text));
            continue;
        }
        ++tables;
        for (const auto& row : b.table.rows)
            for (const auto& c : row) {
                texts.push_back(QString::fromStdString(c.text));
                pictures += c.pictures;
            }
    }
    EXPECT_TRUE(Contains(texts, "汇总表"));
    EXPECT_TRUE(Contains(texts, "记录表"));
    EXPECT_TRUE(Contains(texts, "最大沉降量"));
    EXPECT_TRUE(Contains(texts, "工程名称")) << "the cover of the shipped template";
    EXPECT_TRUE(Contains(texts, "Harbour bridge")) << "the project name from the test file";
    EXPECT_TRUE(Contains(texts, "试桩编号")) << "the head blocks the view lays out";
    // A lower bound, so the report may gain further tables without breaking the case.
    EXPECT_GE(tables, 3);
    // The three chosen curves, painted by the view's curves.
    EXPECT_EQ(pictures, 3);
    // Counts the picture files stored in the package, apart from the places in the body that show
    // them. Both have to come to three.
    int png = 0;
    for (const std::string& name : pkg.Names())
        if (QString::fromStdString(name).endsWith(".png"))
            ++png;
    EXPECT_EQ(png, 3);
    // The empty string is tested first because QDir takes an empty path for the current directory,
    // which exists.
    EXPECT_TRUE(doc->m_strReportPictureDir.empty() ||
                !QDir(QString::fromStdString(doc->m_strReportPictureDir)).exists())
        << "the export's picture folder is gone";
}

TEST_F(ReportViewTest, MenuExportOfAnOpenedTestWritesTheWorkbookFromItsView) {
    CQEL_VZIVDoc* doc = Open("vz5a/save_429.qel");
    ASSERT_TRUE(doc);
    auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
    ASSERT_TRUE(v);
    ChooseTablesAndCurves();
    {
        ScriptedUi ui;
        theApp.OnExportExcel();
        // Stricter than the Word case, which rules out one particular message: here no text at all
        // may have been shown.
        EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join('|').toStdString();
    }
    ASSERT_EQ(m_opened.size(), 1u);
    platform::office::SheetReadBack sheet;
    std::string error;
    ASSERT_TRUE(platform::office::ReadFirstSheet(m_opened[0], sheet, &error)) << error;
    EXPECT_EQ(sheet.Text(1, 1), "数据总表");
    EXPECT_EQ(sheet.Text(4, 1), "1");
    EXPECT_EQ(sheet.pictures.size(), 3u) << "the three chosen curves under their titles";
    // The view paints 600 by 700 pixels: the picture keeps its proportions, larger than the
    // 400-point box it was placed in (the page's fit shrinks it).
    for (const auto& p : sheet.pictures) {
        // Writing 600.0 keeps the division in floating point, giving about 0.857; in whole numbers
        // it would be 0.
        EXPECT_NEAR(p.width / p.height, 600.0 / 700, 0.001);
        EXPECT_GT(p.height, 400.0);
    }
}

// The window-less view of the report mode: curves draw as slots 1-7 of the report document, the
// pictures measure against a 96-dpi image and go where the export says, in its format.
TEST_F(ReportViewTest, ReportModeViewPaintsPicturesAtTheReferenceResolution) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    ASSERT_TRUE(CMultiDocTemplate::GetHooks().openDocument(*doc, kFixtures + "/vz5a/save_429.qel"));
    theApp.m_bInteractive = 0;
    // Only a raw pointer is registered and the unique_ptr keeps ownership, so the pointer is
    // cleared at the end, before the document is destroyed.
    theApp.m_CommonFunc.m_pReportDoc = doc.get();
    CQEL_VZIVView* v = view::PrepareReportView(*doc);
    ASSERT_TRUE(v);
    EXPECT_EQ(theApp.m_CommonFunc.m_pReportView, v);
    EXPECT_EQ(v->m_pPrintSet, &theApp.GetMainFrame()->m_PrintSetDlg) << "the run's print settings";
    EXPECT_EQ(v->GetCurveTabCount(), 3) << "a vertical test without the time curves: three tabs";
    // Covers all seven slots, not just the three that have tabs. Slots count from 0 and graph
    // indices from 1, so slot 6 carries index 7.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(v->m_Graph[i]->m_nGraphIndex, i + 1);
        EXPECT_EQ(v->m_Graph[i]->m_nDirection, 0);
    }
    const ScreenMetrics m = graphapp::Screen();
    EXPECT_EQ(m.nLogPixelsX, 96);
    // Pixels per inch in whole numbers, with the 25.4 mm of an inch scaled by ten. For example,
    // 1920 pixels over 508 mm give 1920 * 254 / 5080 = 96.
    EXPECT_EQ(m.nHorzRes * 254 / (m.nHorzSizeMm * 10), 96) << "pixels per inch of the reference";

    CReportView* adapter = GetWordReportHooks().viewOf(*doc);
    ASSERT_TRUE(adapter);
    // The addresses must agree, so that the adapter hands out the run's own settings and later
    // changes to them are seen through it.
    EXPECT_EQ(&adapter->PrintSettings(), &theApp.GetMainFrame()->m_PrintSetDlg.m_PrintInfo);
    std::string names[7];
    adapter->GetCurveNames(names);
    EXPECT_EQ(names[0], "Q-s曲线");
    const QString dir = m_dir.path() + "/pics/";
    QDir().mkpath(dir);
    doc->m_bReportPainting = 1; // full size
    ASSERT_TRUE(adapter->PaintReportPicture(0, 1, (dir + "bitmap1.png").toStdString(), 0));
    QImageReader png(dir + "bitmap1.png");
    EXPECT_EQ(png.format(), "png");
    const QImage image = png.read();
    // The expected size follows the ratio setting as it stands, because this case does not choose
    // it.
    const QSize full = Settings().m_PrintLengthWidthRatio != 0 ? QSize(600, 700) : QSize(400, 600);
    EXPECT_EQ(image.size(), full);
    // 96 dots per inch divided by 0.0254 m per inch is 3779.5, stored as the whole number 3780.
    EXPECT_EQ(image.dotsPerMeterX(), 3780) << "96 dpi";
    // The last argument is the same 0 as in the PNG call, so the format can only have followed the
    // file name's extension.
    ASSERT_TRUE(adapter->PaintReportPicture(1, 2, (dir + "bitmap2.emf").toStdString(), 0));
    QFile emf(dir + "bitmap2.emf");
    ASSERT_TRUE(emf.open(QIODevice::ReadOnly));
    // An enhanced metafile header has its signature at byte offset 40, so 44 bytes are just enough
    // to include it.
    const QByteArray head = emf.read(44);
    ASSERT_EQ(head.size(), 44);
    EXPECT_EQ(head.mid(40, 4), QByteArray(" EMF")) << "a metafile when the name asks for one";
    // Painting under picture number 2 must leave the slot's own index as it was.
    EXPECT_EQ(v->m_Graph[1]->m_nGraphIndex, 2);

    view::ReleaseReportView(*doc);
    EXPECT_EQ(theApp.m_CommonFunc.m_pReportView, nullptr);
    theApp.m_CommonFunc.m_pReportDoc = nullptr;
}

// The pictures of the time-curve page, drawn from the record while the view shows only the three
// main curve tabs: in the menu's export and in the command-line report mode alike.
TEST_F(ReportViewTest, TimeCurvePageHasItsPicturesWhileTheTimeCurveTabsAreHidden) {
    // Returns false without touching the total when the package cannot be opened. Rows are walked
    // without asking isTable, so a block that is no table must have none.
    auto countPictures = [](const std::string& path, int* total) {
        docx::PackageReader pkg;
        if (!pkg.Open(path))
            return false;
        *total = 0;
        for (const auto& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
            *total += b.pictures;
            for (const auto& row : b.table.rows)
                for (const auto& c : row)
                    *total += c.pictures;
        }
        return true;
    };
    // The menu run goes first, because the report-mode run clears m_bInteractive and the loop does
    // not set it again.
    for (const bool batch : {false, true}) {
        ChooseTablesAndCurves();
        // Set after ChooseTablesAndCurves(), which leaves this switch alone. It adds three
        // pictures to the three main curves, hence the six expected below.
        Settings().m_PrintT = 1;
        std::string path;
        if (!batch) {
            CQEL_VZIVDoc* doc = Open("vz5a/save_429.qel");
            ASSERT_TRUE(doc);
            auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
            ASSERT_TRUE(v);
            ASSERT_EQ(v->GetCurveTabCount(), 3) << "the time-curve tabs are hidden";
            ScriptedUi ui;
            theApp.OnExportWord();
            ASSERT_EQ(m_opened.size(), 1u);
            path = m_opened[0];
            EXPECT_EQ(v->GetCurveTabCount(), 3) << "the export leaves the tabs as they were";
        } else {
            auto doc = std::make_unique<CQEL_VZIVDoc>();
            ASSERT_TRUE(CMultiDocTemplate::GetHooks().openDocument(*doc, kFixtures + "/vz5a/save_429.qel"));
            theApp.m_bInteractive = 0;
            theApp.m_CommonFunc.m_pReportDoc = doc.get();
            CQEL_VZIVView* v = view::PrepareReportView(*doc);
            ASSERT_TRUE(v);
            ASSERT_EQ(v->GetCurveTabCount(), 3);
            // This route names its own target file, so the path comes from here and not from
            // m_opened.
            path = (m_dir.path() + "/batch.docx").toStdString();
            ASSERT_TRUE(doc->OutputToWord(path));
            view::ReleaseReportView(*doc);
            theApp.m_CommonFunc.m_pReportDoc = nullptr;
        }
        int pictures = 0;
        ASSERT_TRUE(countPictures(path, &pictures)) << path;
        EXPECT_EQ(pictures, 6) << (batch ? "report mode" : "menu")
                               << ": three main curves and s-t, Q-t, lgQ-lgs";
    }
}

// The report mode's curves are never drawn on a screen: every picture still takes its scale
// from the record, also when the curve's axes still hold an empty document's scale.
TEST_F(ReportViewTest, ReportModePicturesAreScaledFromTheRecord) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    ASSERT_TRUE(CMultiDocTemplate::GetHooks().openDocument(*doc, kFixtures + "/vz6/vz6_501_12_levels.qel"));
    theApp.m_bInteractive = 0;
    theApp.m_CommonFunc.m_pReportDoc = doc.get();
    CQEL_VZIVView* v = view::PrepareReportView(*doc);
    ASSERT_TRUE(v);
    CReportView* adapter = GetWordReportHooks().viewOf(*doc);
    ASSERT_TRUE(adapter);
    float maxLoad = 0, maxSettlement = 0;
    for (const Ztable_Struct& z : doc->m_TestData.m_vZtable) {
        // The load is compared as it is, but the displacement by its size, so its sign does not
        // matter.
        maxLoad = std::max(maxLoad, z.m_fLoad);
        maxSettlement = std::max(maxSettlement, std::fabs(z.m_fTotalDisp));
    }
    // Pins the fixture's largest load. It lies far above the 100 planted below as the axis
    // maximum, so the later checks cannot pass unless painting rescales the axis.
    ASSERT_EQ(maxLoad, 960.0f);
    const QString dir = m_dir.path() + "/pics/";
    QDir().mkpath(dir);
    for (int slot : {0, 1}) { // Q-s and s-lgQ
        CGraph* g = v->m_Graph[slot];
        g->m_fXMax = 100.0f; // the scale of a curve that was never drawn
        g->m_fYMax = 40.0f;
        const QString file = dir + QString("bitmap%1.png").arg(slot + 1);
        ASSERT_TRUE(adapter->PaintReportPicture(slot, slot + 1, file.toStdString(), 0));
        // Holds for the s-lgQ slot too: its horizontal maximum is compared as a load, not as a
        // logarithm.
        EXPECT_GE(g->m_fXMax, maxLoad) << "slot " << slot;
        EXPECT_GE(g->m_fYMax, maxSettlement) << "slot " << slot;
        // Guards against an axis far too long for the data: with a largest settlement of 10 mm it
        // must end below 41. The added 1 leaves some room when settlements are tiny.
        EXPECT_LT(g->m_fYMax, 4 * maxSettlement + 1) << "the axis follows the data, slot " << slot;
        for (const Dot_Struct& d : slot == 0 ? g->m_QsSeries : g->m_LevelSeries) {
            EXPECT_LE(d.x, g->m_fXMax) << "a point right of the frame, slot " << slot;
            EXPECT_LE(std::fabs(d.y), g->m_fYMax) << "a point below the frame, slot " << slot;
        }
        EXPECT_FALSE(QImage(file).isNull());
    }
    view::ReleaseReportView(*doc);
    theApp.m_CommonFunc.m_pReportDoc = nullptr;
}

// The interval times of the first data block ("Y" rows): minutes since its first row, the same
// on the screen, in the word-processor record table and in the workbook.
TEST_F(ReportViewTest, FirstBlockIntervalsAgreeOnScreenInTheRecordTableAndInTheWorkbook) {
    CQEL_VZIVDoc* doc = Open("vz6/vz6_501_12_levels.qel");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->m_SavedData.m_vRawData.size(), 3u) << "three rows two minutes apart";
    auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(doc));
    ASSERT_TRUE(v && v->m_pGridDetail);
    // Three raw rows two minutes apart give 0, 2 and 4; the fourth value belongs to the first row
    // of the test proper.
    const std::vector<std::string> expected{"0", "2", "4", "0"}; // the first test row starts anew

    // The screen: the detail table's first rows after its two head rows.
    CGridCtrl* grid = v->m_pGridDetail;
    // The column is found by the start of its heading, so the check does not depend on its
    // position. -1 remains when no heading matches, which the assertion catches.
    int col = -1;
    for (int c = 0; c < grid->GetColumnCount() && col < 0; ++c)
        if (grid->GetItemText(0, c).startsWith(QStringLiteral("间隔")))
            col = c;
    ASSERT_GE(col, 0);
    std::vector<std::string> screen;
    // Rows 0 and 1 are the head, so rows 2 to 5 are the three "Y" rows and the first test row.
    for (int r = 2; r < 6; ++r)
        screen.push_back(grid->GetItemText(r, col).toStdString());
    EXPECT_EQ(screen, expected);
    EXPECT_TRUE(grid->GetItemText(2, 0).endsWith("Y"));

    // The record table of the word-processor report.
    ChooseTablesAndCurves();
    {
        ScriptedUi ui;
        ui.Box(IDYES); // one decimal
        theApp.OnExportWord();
    }
    ASSERT_EQ(m_opened.size(), 1u);
    docx::PackageReader pkg;
    ASSERT_TRUE(pkg.Open(m_opened[0]));
    std::vector<std::string> word;
    for (const auto& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
        if (!b.isTable)
            continue;
        // The column is remembered by its grid position and not its index in the row, because
        // merged cells shift the index between head and body rows.
        int head = -1, grid0 = -1;
        for (size_t r = 0; r < b.table.rows.size() && head < 0; ++r)
            for (const auto& c : b.table.rows[r])
                if (c.text.rfind("间隔时间", 0) == 0) {
                    head = static_cast<int>(r);
                    grid0 = c.gridStart;
                }
        if (head < 0)
            continue;
        // Skips the heading's row and the one after it, then stops once four values are collected.
        for (size_t r = head + 2; r < b.table.rows.size() && word.size() < 4; ++r)
            for (const auto& c : b.table.rows[r])
                if (c.gridStart == grid0)
                    word.push_back(c.text);
        // Only the first table with such a heading is read; later ones would mix their values in.
        break;
    }
    EXPECT_EQ(word, expected);

    // The workbook's detail table.
    m_opened.clear();
    {
        ScriptedUi ui;
        theApp.OnExportExcel();
    }
    ASSERT_EQ(m_opened.size(), 1u);
    platform::office::SheetReadBack sheet;
    ASSERT_TRUE(platform::office::ReadFirstSheet(m_opened[0], sheet));
    std::vector<std::string> book;
    // Cells are keyed by row and column. A heading in row 10 makes the loop read rows 12 to 15,
    // and the book.empty() test keeps a second such heading from adding more.
    for (const auto& [at, text] : sheet.cells)
        if (text == "间隔(min)" && book.empty())
            for (int r = at.first + 2; r < at.first + 6; ++r)
                book.push_back(sheet.Text(r, at.second));
    EXPECT_EQ(book, expected);
}

} // namespace

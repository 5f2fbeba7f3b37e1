// Printing and exporting an opened test as a user does: File > Print preview of the whole job
// and printing from the preview; the word-processor and spreadsheet reports from the menu, and
// what the user is told about where they are.
#include "journey.h"
#include "pdfpages.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/paths.h"
#include "platform/ui/dialog.h"
#include "print/printsetdlg.h"
#include "print/printsetpages.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "view/qel_vzivview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// A word of a PDF page and where it stands, in points (pdftotext's bounding boxes).
struct Word {
    QString text;
    QRectF box;
};

QSizeF PdfPageSize(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+)").match(Poppler({"pdfinfo", pdf}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

std::vector<Word> PdfWords(const QString& pdf, int page) {
    const QString out =
        Poppler({"pdftotext", "-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    static const QRegularExpression re(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({m.captured(5), QRectF(a, b)});
    }
    return words;
}

class PrintExportJourney : public Journey {
protected:
    void TearDown() override {
        view::GetPrintRunners() = {};
        QDesktopServices::unsetUrlHandler("file");
        Journey::TearDown();
    }
};

// Stands in for the desktop's program: every file it is asked to open is noted, with the
// folders the writer has left in the program's temporary folder by then.
class DesktopOpener : public QObject {
    Q_OBJECT
public:
    QStringList opened, leftovers;
public slots:
    void open(const QUrl& url) {
        opened << url.toLocalFile();
        leftovers << QDir(QString::fromStdString(platform::paths::TempDir()))
                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
};

} // namespace

// File > Print preview of a whole job (detail, raw data, summary, curves, time curves), then
// "打印..." in the preview: every page of the printed job is laid out as the first one is: its
// words inside the paper, a title that overlaps nothing, a table or a curve frame with its
// labels.
TEST_F(PrintExportJourney, PreviewOfAWholeJobLaysEveryPageOutLikeTheFirst) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    ASSERT_TRUE(ActiveView());
    // What the output settings' "all" choice applies: every table and every curve.
    PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
    info.m_PrintDetailTable = info.m_PrintOriginalTable = info.m_PrintTotleTable = 1;
    info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 1;
    info.m_PrintLayout = 0;

    const QString pdf = QDir(Home()).filePath("job.pdf");
    int previewPages = 0;
    std::vector<int> previewInk;
    view::GetPrintRunners().printDialog = [&](QPrinter& printer, int) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    view::GetPrintRunners().showPreview = [&](QDialog& window) {
        auto* preview = window.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        window.show();
        preview->updatePreview();
        Pump();
        previewPages = preview->pageCount();
        for (int page = 1; page <= previewPages; ++page) {
            preview->setCurrentPage(page);
            Pump();
            previewInk.push_back(InkPixels(preview->grab().toImage()));
        }
        QAction* print = window.findChild<QAction*>("58116");
        ASSERT_NE(print, nullptr);
        ASSERT_TRUE(print->isVisible());
        print->trigger();
    };
    ASSERT_TRUE(Command(cmd::ID_FILE_PRINT_PREVIEW));
    ASSERT_GE(previewPages, 6) << "detail, raw, summary and curve pages";
    for (int page = 0; page < previewPages; ++page)
        EXPECT_GT(previewInk[page], 2000) << "preview page " << page + 1 << " is blank";

    ASSERT_EQ(PdfPages(pdf), previewPages);
    const QSizeF paper = PdfPageSize(pdf);
    ASSERT_TRUE(paper.isValid());
    const QRectF sheet(QPointF(0, 0), paper);
    double firstTitleHeight = 0;
    bool sawSummary = false, sawCurves = false;
    for (int page = 1; page <= previewPages; ++page) {
        SCOPED_TRACE(page);
        const std::vector<Word> words = PdfWords(pdf, page);
        ASSERT_GT(words.size(), 20u) << "a page without its table or curve labels";
        for (const Word& w : words)
            EXPECT_TRUE(sheet.contains(w.box)) << w.text.toStdString() << " stands outside the paper";
        // The title: the page's tallest words; nothing else stands on it.
        const auto tallest = std::max_element(words.begin(), words.end(), [](const Word& a, const Word& b) {
            return a.box.height() < b.box.height();
        });
        const bool tableTitle = tallest->text.contains("表");
        if (page == 1)
            firstTitleHeight = tallest->box.height();
        else if (tableTitle) {
            EXPECT_LT(tallest->box.height(), firstTitleHeight * 3) << "a title in huge letters";
        }
        // Words on top of each other share most of their height, not just the edge of a line.
        for (const Word& w : words) {
            const QRectF both = w.box.intersected(tallest->box);
            if (&w != &*tallest && !w.text.trimmed().isEmpty()) {
                EXPECT_FALSE(both.width() > 2 &&
                             both.height() > 0.4 * std::min(w.box.height(), tallest->box.height()))
                    << w.text.toStdString() << " stands on the title " << tallest->text.toStdString();
            }
        }
        const QString text =
            Poppler({"pdftotext", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        if (text.contains("汇总表")) {
            sawSummary = true;
            EXPECT_TRUE(text.contains("序号") && text.contains("荷载"))
                << "the summary page has no table" << text.toStdString();
        }
        if (text.contains("曲线") && !text.contains("表")) {
            sawCurves = true;
            // The level table and the axis labels of a curve page.
            EXPECT_TRUE(text.contains("荷载") || text.contains("(kN)")) << text.toStdString();
        }
    }
    EXPECT_TRUE(sawSummary);
    EXPECT_TRUE(sawCurves);
}

// File > Print of the summary table: the rebound rows under it print their labels on their own
// row beside their values, inside the table (none cut to a narrow column, no value cut off at
// its right edge), and no numbered row of the table carries a label. One group (two levels, and sixteen
// levels) and the two groups of a self-balanced test (a row for each).
TEST_F(PrintExportJourney, SummaryReboundRowsPrintReadablyOnTheirOwnRows) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    const struct {
        const char* fixture;
        QStringList labels;
    } cases[] = {
        {"vz5a/save_429.qel", {QStringLiteral("最大沉降量:")}},
        {"vz6/vz6_501_12_levels.qel", {QStringLiteral("最大沉降量:")}},
        {"vz6/vz6_501_self_balanced.qel", {QStringLiteral("最大向上位移:"), QStringLiteral("最大向下位移:")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        ASSERT_TRUE(Start({Copy(c.fixture)}));
        PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
        info.m_PrintDetailTable = info.m_PrintOriginalTable = 0;
        info.m_PrintTotleTable = 1;
        info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 0;
        Frame()->m_PrintSetDlg.m_bTotalReback = 1;
        const QString pdf = PrintToPdf("summary.pdf");
        const int pages = PdfPages(pdf);
        ASSERT_GE(pages, 1);
        const std::vector<Word> words = PdfWords(pdf, pages);
        QStringList all;
        for (const Word& w : words)
            all << w.text;
        // The tester's signature label stands at the table's left edge.
        const auto edge = std::find_if(words.begin(), words.end(),
                                       [](const Word& w) { return w.text == QStringLiteral("试验:"); });
        ASSERT_NE(edge, words.end()) << all.join(' ').toStdString();
        for (const QString& text : c.labels) {
            SCOPED_TRACE(text.toStdString());
            const auto label =
                std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == text; });
            ASSERT_NE(label, words.end()) << all.join(' ').toStdString();
            // The words of the label's row: its value, the rebound and the ratio, side by side.
            std::vector<const Word*> row;
            for (const Word& w : words)
                if (std::abs(w.box.center().y() - label->box.center().y()) < 0.5 * label->box.height())
                    row.push_back(&w);
            QStringList rowText;
            for (const Word* w : row)
                rowText << w->text;
            EXPECT_TRUE(rowText.join(' ').contains(QStringLiteral("最大回弹量")))
                << "the label stands on another row than its values: " << rowText.join(' ').toStdString();
            // It starts inside the table: a label centred in its narrow column would stick out of
            // the table on both sides.
            EXPECT_GE(label->box.left(), edge->box.left() - 1.0) << "the label sticks out of the table";
            for (const Word& w : words) {
                bool number = false;
                w.text.toInt(&number);
                if (number && w.box.intersects(label->box))
                    ADD_FAILURE() << "the label covers the row number " << w.text.toStdString();
            }
            // The row is written as one line across the table: no text over another, and its end
            // inside the table, whose right edge lies half a column right of the centre of its
            // last column's head (the last 累计 beside its 本级).
            for (const Word* a : row)
                for (const Word* b : row)
                    if (a < b && a->box.intersects(b->box))
                        ADD_FAILURE()
                            << a->text.toStdString() << " is printed over " << b->text.toStdString();
            double last = -1, beside = -1;
            for (const Word& w : words)
                if (w.text == QStringLiteral("累计") && w.box.center().y() < label->box.top())
                    last = std::max(last, w.box.center().x());
            for (const Word& w : words)
                if (w.text == QStringLiteral("本级") && w.box.center().x() < last)
                    beside = std::max(beside, w.box.center().x());
            ASSERT_GT(beside, 0) << all.join(' ').toStdString();
            const double right = last + (last - beside) / 2;
            for (const Word* w : row)
                EXPECT_LE(w->box.right(), right + 1.0)
                    << w->text.toStdString() << " is cut off at the table's right edge " << right;
        }
        TearDown();
        SetUp();
    }
}

// File > Print of the summary table in the English interface, whose titles and rebound labels are
// longer than the Chinese ones while the table keeps its width: the title stands whole on the
// paper, and the rebound row ends inside the table. A compression, an uplift and a self-balanced
// test (two rebound rows).
TEST_F(PrintExportJourney, EnglishSummaryPrintsItsTitleAndReboundRowsWhole) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    const struct {
        const char* fixture;
        int type; // the test type chosen in the test information first; -1 keeps the file's
        int rows; // rebound rows
    } cases[] = {
        {"vz6/vz6_501_12_levels.qel", -1, 1},
        {"vz6/vz6_501_12_levels.qel", 1, 1},
        {"vz6/vz6_501_self_balanced.qel", -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " type " + std::to_string(c.type));
        ASSERT_TRUE(StartInEnglish(c.fixture, c.type));
        CQEL_VZIVDoc* doc = ActiveDoc();
        ASSERT_TRUE(doc);
        const QString title =
            QString::fromStdString(doc->m_ExpList.at(doc->m_InitSetDlg.m_nExpType).m_strName) +
            " Summary sheet";
        PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
        info.m_PrintDetailTable = info.m_PrintOriginalTable = 0;
        info.m_PrintTotleTable = 1;
        info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 0;
        info.m_pPrintComTable = 0;
        Frame()->m_PrintSetDlg.m_bTotalReback = 1;
        const QString pdf = PrintToPdf("summary.pdf");
        const int pages = PdfPages(pdf);
        ASSERT_GE(pages, 1);
        const QSizeF paper = PdfPageSize(pdf);
        const std::vector<Word> words = PdfWords(pdf, 1);
        QStringList all;
        for (const Word& w : words)
            all << w.text;

        // The title: the top line of the first page, all of it on the paper.
        ASSERT_FALSE(words.empty());
        const Word& top = *std::min_element(words.begin(), words.end(), [](const Word& a, const Word& b) {
            return a.box.top() < b.box.top();
        });
        QStringList titleWords;
        for (const Word& w : words)
            if (std::abs(w.box.center().y() - top.box.center().y()) < 0.5 * top.box.height()) {
                titleWords << w.text;
                EXPECT_TRUE(w.box.left() >= 0 && w.box.right() <= paper.width())
                    << w.text.toStdString() << " stands off the paper: " << w.box.left() << ".."
                    << w.box.right();
            }
        EXPECT_EQ(titleWords.join(' ').toStdString(), title.toStdString());

        // The table's right edge: half a column right of its last column's head (the last 累计
        // beside its 本级).
        const std::vector<Word> last = PdfWords(pdf, pages);
        double lastTotal = -1, beside = -1;
        for (const Word& w : last)
            if (w.text == QStringLiteral("累计"))
                lastTotal = std::max(lastTotal, w.box.center().x());
        for (const Word& w : last)
            if (w.text == QStringLiteral("本级") && w.box.center().x() < lastTotal)
                beside = std::max(beside, w.box.center().x());
        ASSERT_GT(beside, 0);
        const double right = lastTotal + (lastTotal - beside) / 2;
        // Each rebound row opens with "Maximum" (and names the rebound with it again).
        std::vector<const Word*> labels;
        for (const Word& w : last)
            if (w.text == QStringLiteral("Maximum") &&
                std::none_of(labels.begin(), labels.end(), [&w](const Word* l) {
                    return std::abs(l->box.center().y() - w.box.center().y()) < 0.5 * w.box.height();
                }))
                labels.push_back(&w);
        const int rows = int(labels.size());
        for (const Word* label : labels) {
            for (const Word& w : last)
                if (std::abs(w.box.center().y() - label->box.center().y()) < 0.5 * label->box.height()) {
                    EXPECT_LE(w.box.right(), right + 1.0)
                        << w.text.toStdString() << " is cut off at the table's right edge " << right;
                }
        }
        EXPECT_EQ(rows, c.rows) << all.join(' ').toStdString();
        TearDown();
        SetUp();
    }
}

// File > Print of the summary table in the English interface with a footer text (centred) and
// page numbers "Page 1 ,a total of 1 pages" (right): the table is narrow, so the long page number
// reaches the middle of the footer line. The footer text stands whole beside it, not over it.
TEST_F(PrintExportJourney, EnglishSummaryFooterTextStandsBesideItsPageNumber) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(StartInEnglish("vz6/vz6_501_12_levels.qel"));
    CPrintSetDlg& set = Frame()->m_PrintSetDlg;
    PrintInfo_Struct& info = set.m_PrintInfo;
    info.m_PrintDetailTable = info.m_PrintOriginalTable = 0;
    info.m_PrintTotleTable = 1;
    info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 0;
    info.m_FootPrint = 1;
    info.m_FootStr = "FOOTNOTE";
    info.m_PagenumPrint = 1;
    info.m_PagenumType = 4;
    info.m_PagenumPosition = 2;
    set.m_npfloc = 1;
    const QString pdf = PrintToPdf("summary.pdf");
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 1);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::vector<Word> words = PdfWords(pdf, page);
        const auto footer =
            std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "FOOTNOTE"; });
        ASSERT_NE(footer, words.end()) << "the footer text is not there whole";
        QRectF number;
        for (const Word& w : words)
            if (std::abs(w.box.center().y() - footer->box.center().y()) < footer->box.height() / 2 &&
                &w != &*footer)
                number = number.united(w.box);
        ASSERT_FALSE(number.isEmpty()) << "no page number beside the footer text";
        EXPECT_FALSE(footer->box.intersects(number)) << "the footer text stands on the page number";
    }
}

// File > Print of the detail table of a horizontal test: the averages block's heading
// "水平位移(下表位移)(mm)" is wider than its three columns; it is printed whole inside them (on two
// lines), not centred over them and cut off at both ends.
TEST_F(PrintExportJourney, DetailHeadingWiderThanItsColumnsPrintsWholeInsideThem) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_horizontal.qel")}));
    PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
    info.m_PrintDetailTable = 1;
    info.m_PrintOriginalTable = info.m_PrintTotleTable = 0;
    info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 0;
    const QString pdf = PrintToPdf("detail.pdf");
    ASSERT_GE(PdfPages(pdf), 1);
    const std::vector<Word> words = PdfWords(pdf, 1);
    QStringList all;
    for (const Word& w : words)
        all << w.text;
    const auto find = [&](const QString& text, double below = -1) {
        return std::find_if(words.begin(), words.end(),
                            [&](const Word& w) { return w.text.startsWith(text) && w.box.top() > below; });
    };
    // The block's three columns, from the centres of their sub-heads.
    const auto first = find(QStringLiteral("本次")), middle = find(QStringLiteral("累计")),
               last = find(QStringLiteral("本级"));
    ASSERT_TRUE(first != words.end() && middle != words.end() && last != words.end())
        << all.join(' ').toStdString();
    const double column = middle->box.center().x() - first->box.center().x();
    const double left = first->box.center().x() - column / 2, right = last->box.center().x() + column / 2;
    const auto heading = find(QStringLiteral("水平位移(下表位移)"));
    ASSERT_NE(heading, words.end()) << all.join(' ').toStdString();
    EXPECT_GE(heading->box.left(), left);
    EXPECT_LE(heading->box.right(), right);
    // Whole on its line, or with its unit on the next line, inside the block too.
    if (heading->text == QStringLiteral("水平位移(下表位移)(mm)"))
        return;
    const auto unit = heading->text == QStringLiteral("水平位移(下表位移)")
                          ? find(QStringLiteral("(mm)"), heading->box.top() + 1)
                          : words.end();
    ASSERT_NE(unit, words.end()) << "the heading is cut: " << heading->text.toStdString();
    EXPECT_TRUE(unit->box.center().x() > left && unit->box.center().x() < right);
}

// File > Print with the detailed head format ("详细表头格式": sixteen items on eleven rows) for
// the detail and the summary table, and a page header: the first page of each table carries its
// title and every head row on the paper, below the page header, and its table rows end above the
// signature labels. (Twelve levels, so that the detail table fills its first page.)
TEST_F(PrintExportJourney, DetailedTableHeadsPrintWholeOnTheTablesFirstPages) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
    info.m_PrintDetailTable = info.m_PrintTotleTable = 1;
    info.m_PrintOriginalTable = 0;
    info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 0;
    info.m_nHeadTypeIndex = info.m_nXBHeadTypeIndex = 1;
    info.m_HeadPrint = 1;
    info.m_HeadStr = "PAGEHEAD";
    const QString pdf = PrintToPdf("heads.pdf");
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 2);
    const QRectF sheet(QPointF(0, 0), PdfPageSize(pdf));
    // The summary table follows the detail table's pages; its column heads are on each of its pages.
    int summary = 2;
    while (summary < pages &&
           !Poppler({"pdftotext", "-f", QString::number(summary), "-l", QString::number(summary), pdf, "-"})
                .contains(QStringLiteral("序号")))
        ++summary;
    const struct {
        int page;
        const char* title;
    } firstPages[] = {{1, "记录表"}, {summary, "汇总表"}};
    for (const auto& c : firstPages) {
        SCOPED_TRACE(c.title);
        const std::vector<Word> words = PdfWords(pdf, c.page);
        QStringList all;
        for (const Word& w : words)
            all << w.text;
        const auto find = [&](const QString& text) {
            return std::find_if(words.begin(), words.end(),
                                [&](const Word& w) { return w.text.contains(text); });
        };
        const auto title = find(QString::fromUtf8(c.title));
        ASSERT_NE(title, words.end()) << "the title is not on the paper: " << all.join(' ').toStdString();
        const auto header = find("PAGEHEAD");
        ASSERT_NE(header, words.end()) << all.join(' ').toStdString();
        EXPECT_LE(header->box.bottom(), title->box.top()) << "the title stands on the page header";
        for (const char* key :
             {"工程名称:", "桩长:", "检测标准:", "位移传感器编号:", "千斤顶合方程:", "卸载读数间隔:"}) {
            SCOPED_TRACE(key);
            const auto item = find(QString::fromUtf8(key));
            ASSERT_NE(item, words.end()) << "a head row is not on the paper: " << all.join(' ').toStdString();
            EXPECT_TRUE(sheet.contains(item->box));
            EXPECT_GE(item->box.top(), title->box.bottom()) << "a head row stands on the title";
        }
        const auto sign = find("试验:");
        ASSERT_NE(sign, words.end()) << all.join(' ').toStdString();
        for (const Word& w : words) {
            bool number = false;
            w.text.toDouble(&number);
            if (number && w.text != QString::number(c.page)) { // the page number stands in the footer
                EXPECT_LT(w.box.bottom(), sign->box.top()) << w.text.toStdString() << " runs into the footer";
            }
        }
    }
}

// File > Print of the curves with the detailed head format for the curve pages ("详细表头格式":
// eleven rows) and a page header, in every arrangement of the curves: every head row is on the
// paper, and the level table and the curve titles stand below the head, the titles apart from
// the scale labels of their panes.
TEST_F(PrintExportJourney, DetailedCurveHeadsPrintWholeAboveTheCurves) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
    info.m_PrintDetailTable = info.m_PrintTotleTable = info.m_PrintOriginalTable = 0;
    info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = 1;
    info.m_PrintT = 0;
    info.m_PrintSTotleTable = info.m_PrintPerClassSettlement = 1;
    info.m_nQXHeadTypeIndex = 1;
    info.m_HeadPrint = 1;
    info.m_HeadStr = "PAGEHEAD";
    for (int layout = 0; layout <= 3; ++layout) {
        SCOPED_TRACE("arrangement " + std::to_string(layout));
        info.m_PrintLayout = layout;
        const QString pdf = PrintToPdf(QStringLiteral("curves%1.pdf").arg(layout));
        const int pages = PdfPages(pdf);
        ASSERT_GE(pages, 1);
        const QRectF sheet(QPointF(0, 0), PdfPageSize(pdf));
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(page);
            const std::vector<Word> words = PdfWords(pdf, page);
            QStringList all;
            for (const Word& w : words)
                all << w.text;
            const auto find = [&](const QString& text) {
                return std::find_if(words.begin(), words.end(),
                                    [&](const Word& w) { return w.text.contains(text); });
            };
            for (const Word& w : words)
                EXPECT_TRUE(sheet.contains(w.box)) << w.text.toStdString() << " stands outside the paper";
            double headBottom = 0;
            for (const char* key :
                 {"工程名称:", "桩长:", "检测标准:", "位移传感器编号:", "千斤顶合方程:", "卸载读数间隔:"}) {
                SCOPED_TRACE(key);
                const auto item = find(QString::fromUtf8(key));
                ASSERT_NE(item, words.end())
                    << "a head row is not on the paper: " << all.join(' ').toStdString();
                headBottom = std::max(headBottom, item->box.bottom());
            }
            const auto table = find(QStringLiteral("荷载(k"));
            ASSERT_NE(table, words.end()) << all.join(' ').toStdString();
            EXPECT_GE(table->box.top(), headBottom) << "the level table stands in the head";
            int titles = 0;
            for (const Word& t : words) {
                if (!t.text.contains(QStringLiteral("曲线")))
                    continue;
                ++titles;
                EXPECT_GE(t.box.top(), headBottom) << t.text.toStdString() << " stands in the head";
                // Words on top of each other share most of their height, not just the edge of a line.
                for (const Word& w : words) {
                    const QRectF both = w.box.intersected(t.box);
                    if (&w != &t) {
                        EXPECT_FALSE(both.width() > 1 &&
                                     both.height() > 0.4 * std::min(w.box.height(), t.box.height()))
                            << w.text.toStdString() << " stands on the title " << t.text.toStdString();
                    }
                }
            }
            EXPECT_GE(titles, 1) << all.join(' ').toStdString();
        }
    }
}

// File > Print of the Q-s curve page with the simple summary table and its per-level rows, for a
// test of twenty levels in the English interface: the level columns are narrow and the row
// labels longer than their cell. No text of the level table stands on another: each label and
// each level's value keeps to its own cell.
TEST_F(PrintExportJourney, CurvePageLevelTableTextsKeepToTheirCells) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(StartInEnglish("vz6/vz6_501_20_levels.qel"));
    PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
    info.m_PrintDetailTable = info.m_PrintOriginalTable = info.m_PrintTotleTable = 0;
    info.m_PrintQ = 1;
    info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 0;
    info.m_PrintLayout = 0;
    info.m_PrintSTotleTable = info.m_PrintPerClassSettlement = 1;
    const QString pdf = PrintToPdf("curve.pdf");
    ASSERT_EQ(PdfPages(pdf), 1);
    const std::vector<Word> words = PdfWords(pdf, 1);
    const auto load =
        std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Load(kN)"; });
    ASSERT_NE(load, words.end());
    // The table's three rows: from the load row down three rows of its height.
    const double top = load->box.top(), bottom = top + 3.5 * (load->box.height() + 4);
    std::vector<Word> table;
    for (const Word& w : words)
        if (w.box.center().y() > top && w.box.center().y() < bottom)
            table.push_back(w);
    ASSERT_GE(table.size(), 3u * 21) << "three rows of a label and twenty levels";
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t k = i + 1; k < table.size(); ++k)
            EXPECT_FALSE(table[i].box.intersects(table[k].box))
                << table[i].text.toStdString() << " stands on " << table[k].text.toStdString();
}

// Output settings > 表头: the summary head set to 自定义 and composed in the head editor, both
// dialogs confirmed; the test closed without printing and opened again, as after a restart (a new
// document holds no head of its own): its summary prints with the composed head, and the user is
// not told to compose one first.
TEST_F(PrintExportJourney, ACustomHeadComposedInTheSettingsIsKeptWithoutPrintingFirst) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    const QString path = Copy("vz5a/save_429.qel");
    ASSERT_TRUE(Start({path}));
    ui.Dialog([](CDialog& d) {
        CPrintSetPage* page = static_cast<CPrintSetDlg&>(d).CurrentPage();
        ASSERT_NE(page, nullptr);
        page->GetDlgItem(1332)->SetCurSel(2); // 自定义
        page->SendNotify(1332, CBN_SELCHANGE);
        ASSERT_TRUE(page->GetDlgItem(2045)->IsWindowEnabled());
        page->GetDlgItem(2045)->Click(); // 自定义表头: the editor, as it offers the head
        d.GetDlgItem(IDOK)->Click();
    });
    ui.Dialog(IDOK);
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    EXPECT_EQ(Frame()->m_PrintSetDlg.m_PrintInfo.m_nHeadTypeIndex, 2);

    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveView());
    PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
    info.m_PrintDetailTable = info.m_PrintOriginalTable = 0;
    info.m_PrintTotleTable = 1;
    info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 0;
    const int told = static_cast<int>(ui.Texts().size());
    const QString pdf = PrintToPdf("summary.pdf");
    EXPECT_EQ(static_cast<int>(ui.Texts().size()), told) << ui.Texts().join(' ').toStdString();
    const QString text = Poppler({"pdftotext", pdf, "-"});
    // The editor offers the catalogue's first items; the testing company is not in the common head.
    EXPECT_TRUE(text.contains(QStringLiteral("检测单位:"))) << text.toStdString();
}

// File > word-processor report and > spreadsheet report: the report is written and opened with
// the desktop's program; where nothing can open it, the user is told so with the file's full
// path, and the file is there.
TEST_F(PrintExportJourney, ExportedReportsOpenOrTheUserIsToldWhereTheyAre) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    ASSERT_TRUE(ActiveView());
    for (unsigned id : {cmd::ID_EXPORT_WORD, cmd::ID_EXPORT_EXCEL}) {
        SCOPED_TRACE(id == cmd::ID_EXPORT_WORD ? "word-processor report" : "spreadsheet report");
        const QString ext = id == cmd::ID_EXPORT_WORD ? ".docx" : ".xlsx";

        // A desktop that opens it: the report opens, nothing is said (one test open).
        DesktopOpener desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        const int shownBefore = static_cast<int>(ui.Texts().size());
        ASSERT_TRUE(Command(id));
        ASSERT_EQ(desktop.opened.size(), 1);
        const QString opened = desktop.opened.first();
        EXPECT_TRUE(opened.endsWith(ext)) << opened.toStdString();
        EXPECT_TRUE(QFileInfo(opened).isFile() && QFileInfo(opened).size() > 0);
        EXPECT_EQ(static_cast<int>(ui.Texts().size()), shownBefore);
        // The report's pictures went with their folder before it was handed on; the program's
        // temporary folder keeps the report alone.
        EXPECT_TRUE(desktop.leftovers.isEmpty()) << desktop.leftovers.join(' ').toStdString();

        // No program for it: the message names the report's full path, and it is there.
        // (a desktop without a launcher: nothing on the search path opens files)
        QDesktopServices::unsetUrlHandler("file");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QDir(Home()).filePath("no-programs").toUtf8());
        ui.Box(IDOK);
        const bool ran = Command(id);
        qputenv("PATH", path);
        ASSERT_TRUE(ran);
        ASSERT_EQ(static_cast<int>(ui.Texts().size()), shownBefore + 1);
        const QString told = ui.Texts().last();
        const QRegularExpressionMatch m = QRegularExpression("(/\\S+\\" + ext + ")").match(told);
        ASSERT_TRUE(m.hasMatch()) << told.toStdString();
        EXPECT_TRUE(told.contains("没有能打开它的程序")) << told.toStdString();
        EXPECT_TRUE(QFileInfo(m.captured(1)).isAbsolute());
        EXPECT_TRUE(QFileInfo(m.captured(1)).isFile()) << m.captured(1).toStdString();
        EXPECT_NE(m.captured(1), opened) << "a second export writes a file of its own";
    }
}

// Two tests open, each report exported in one go ("是否批量输出?" answered 是): the export ends with
// one message, "报告导出完成!" with the full paths of both reports. Where nothing can open the
// reports, that same one message says so; the reports are where it says.
TEST_F(PrintExportJourney, ABatchExportEndsWithOneMessageNamingItsReports) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    ui.Path(Copy("vz5a/save_427_short_times.qel"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_EQ(Frames().size(), 2u);
    for (unsigned id : {cmd::ID_EXPORT_WORD, cmd::ID_EXPORT_EXCEL}) {
        const QString ext = id == cmd::ID_EXPORT_WORD ? ".docx" : ".xlsx";
        for (const bool desktopOpens : {true, false}) {
            SCOPED_TRACE((ext + (desktopOpens ? ", opened" : ", nothing opens them")).toStdString());
            DesktopOpener desktop;
            const QByteArray path = qgetenv("PATH");
            if (desktopOpens) {
                QDesktopServices::setUrlHandler("file", &desktop, "open");
            } else { // a desktop without a launcher: nothing on the search path opens files
                QDesktopServices::unsetUrlHandler("file");
                qputenv("PATH", QDir(Home()).filePath("no-programs").toUtf8());
            }
            const int before = static_cast<int>(ui.Texts().size());
            ui.Box(IDYES); // 是否批量输出?
            ui.Box(IDOK);
            const bool ran = Command(id);
            qputenv("PATH", path);
            ASSERT_TRUE(ran);
            const QStringList told = ui.Texts().mid(before);
            ASSERT_EQ(told.size(), 2) << told.join(" | ").toStdString();
            EXPECT_EQ(told[0], QStringLiteral("是否批量输出?"));
            const QString done = told[1];
            EXPECT_TRUE(done.startsWith(QStringLiteral("报告导出完成!"))) << done.toStdString();
            QStringList named;
            for (auto it = QRegularExpression("(/\\S+\\" + ext + ")").globalMatch(done); it.hasNext();)
                named << it.next().captured(1);
            ASSERT_EQ(named.size(), 2) << done.toStdString();
            for (const QString& report : named)
                EXPECT_TRUE(QFileInfo(report).isAbsolute() && QFileInfo(report).isFile())
                    << report.toStdString();
            EXPECT_NE(named[0], named[1]);
            if (desktopOpens) {
                EXPECT_EQ(desktop.opened, named);
                EXPECT_FALSE(done.contains(QStringLiteral("没有能打开它的程序"))) << done.toStdString();
            } else {
                EXPECT_TRUE(done.contains(QStringLiteral("没有能打开它的程序"))) << done.toStdString();
            }
        }
    }
}

// The one-decimal question of a one-decimal test's word-processor report answered with Enter:
// 是 is the box's default button, so the report carries the loads with one decimal, as the
// command-line report does.
TEST_F(PrintExportJourney, EnterInTheOneDecimalQuestionAnswersYes) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    CQEL_VZIVDoc* const doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nVZ6Mode, 1);
    doc->m_bReportOneDecimal = 0;
    DesktopOpener desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    // The real box, with no scripted answer: Enter goes to it as soon as it shows.
    QStringList captions;
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            captions << box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    enter.start(20);
    platform::ScriptedAnswers::Enable(false);
    const bool ran = Command(cmd::ID_EXPORT_WORD);
    platform::ScriptedAnswers::Enable(true);
    enter.stop();
    ASSERT_TRUE(ran);
    EXPECT_EQ(captions, QStringList{QStringLiteral("警告")}) << "the question was not asked once";
    EXPECT_EQ(doc->m_bReportOneDecimal, 1) << "Enter answered 否";
    EXPECT_EQ(desktop.opened.size(), 1);
}

#include "test_journey_print_export.moc"

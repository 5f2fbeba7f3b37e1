// The spreadsheet report as it prints: each exported workbook rendered by LibreOffice page by
// page. The detail table keeps all its columns on one page width and carries its head rows onto
// every page it continues on, the tables take no more pages than their rows need, and every curve
// picture lies whole on one page, drawn at its own proportions.
#include "journey.h"
#include "pdfpages.h"
#include "reportcatcher.h"

#include "docxcheck.h"
#include "platform/office/sheetreader.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <set>

namespace {

// One picture of a PDF as pdfimages lists it.
struct PdfImage {
    int page = 0;
    int object = 0;
    int width = 0, height = 0; // pixels
    double xppi = 0, yppi = 0; // pixels per inch as drawn
};

std::vector<PdfImage> PdfImages(const QString& pdf) {
    std::vector<PdfImage> images;
    const QStringList lines = Poppler({"pdfimages", "-list", pdf}).split('\n');
    for (const QString& line : lines) {
        const QStringList f = line.simplified().split(' ');
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        if (f.size() < 14 || f[2] != "image")
            continue;
        bool ok = false;
        PdfImage im;
        im.page = f[0].toInt(&ok);
        if (!ok)
            continue;
        im.width = f[3].toInt();
        im.height = f[4].toInt();
        im.object = f[10].toInt();
        im.xppi = f[12].toDouble();
        im.yppi = f[13].toDouble();
        images.push_back(im);
    }
    return images;
}

// The pixel sizes of the pictures a workbook embeds, in the order of their media names.
std::vector<QSize> EmbeddedPictureSizes(const std::string& xlsx) {
    std::vector<QSize> sizes;
    docx::PackageReader package;
    if (!package.Open(xlsx))
        return sizes;
    for (const std::string& name : package.Names())
        if (name.rfind("xl/media/", 0) == 0) {
            const std::string& bytes = package.Part(name);
            sizes.push_back(
                QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size())).size());
        }
    return sizes;
}

// A word of a PDF page and its box, in points.
struct PdfWord {
    QString text;
    QRectF box;
};

std::vector<PdfWord> PdfPageWords(const QString& pdf, int page) {
    const QString out =
        Poppler({"pdftotext", "-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    static const QRegularExpression re(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                               QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return words;
}

// The heads and labels of a page (its words with Chinese in them) that are not printed whole: a
// text wider than its cell keeps its whole box in the PDF, but the page shows only the part inside
// the cell, so the ink of its first or of its last glyph is missing at that end of the box. The
// ink of other words reaching into the box does not count.
QStringList CutHeads(const QString& pdf, int page) {
    constexpr double dpi = 144, px = dpi / 72;
    QTemporaryDir dir;
    const QString png = dir.filePath("page");
    QProcess::execute("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", "-singlefile", "-f",
                                   QString::number(page), "-l", QString::number(page), pdf, png});
    const QImage image(png + ".png");
    if (image.isNull())
        return {"(page " + QString::number(page) + " not rendered)"};
    static const QRegularExpression chinese("[\\x{4e00}-\\x{9fff}]");
    const std::vector<PdfWord> words = PdfPageWords(pdf, page);
    QStringList cut;
    for (const PdfWord& w : words) {
        if (!chinese.match(w.text).hasMatch())
            continue;
        const auto inked = [&](double x0, double x1) {
            for (int y = std::max(0, int(w.box.top() * px)); y <= std::min(image.height() - 1, int(w.box.bottom() * px));
                 ++y)
                for (int x = std::max(0, int(x0 * px)); x <= std::min(image.width() - 1, int(x1 * px)); ++x) {
                    const QPointF at(x / px, y / px);
                    const bool other = std::any_of(words.begin(), words.end(), [&](const PdfWord& o) {
                        return &o != &w && o.box.contains(at);
                    });
                    if (!other && qGray(image.pixel(x, y)) < 128)
                        return true;
                }
            return false;
        };
        const double end = std::min(0.3 * w.box.height(), w.box.width() / 3);
        if (!inked(w.box.left(), w.box.left() + end) || !inked(w.box.right() - end, w.box.right()))
            cut << w.text;
    }
    return cut;
}

struct Exported {
    const char* fixture;
    bool asksZeroMinute; // opening it asks whether to show the 0th minute's readings
    std::string xlsx;
    platform::office::SheetReadBack sheet;
};

} // namespace

class SheetPagesJourney : public Journey {
protected:
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("file");
        Journey::TearDown();
    }
};

// A self-balanced test with jacks, a cyclic horizontal test and a twelve-level compression test,
// each exported from the menu and its workbook printed by LibreOffice (one run for the three).
TEST_F(SheetPagesJourney, SpreadsheetReportPrintsWholeTablesAndWholePictures) {
    if (!docx::HaveLibreOffice() || QStandardPaths::findExecutable("pdfimages").isEmpty())
        GTEST_SKIP() << "LibreOffice or poppler is not installed (scripts/setup installs them)";
    std::vector<Exported> exported = {{"vz6/vz6_501_self_balanced.qel", false, {}, {}},
                                      {"vz6/vz6_501_cyclic_two_groups.qel", true, {}, {}},
                                      {"vz6/vz6_501_12_levels.qel", false, {}, {}}};
    ASSERT_TRUE(Start());
    std::vector<std::string> files;
    for (Exported& e : exported) {
        SCOPED_TRACE(e.fixture);
        ui.Path(Copy(e.fixture));
        if (e.asksZeroMinute)
            ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        ReportCatcher desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        ASSERT_TRUE(Command(cmd::ID_EXPORT_EXCEL));
        QDesktopServices::unsetUrlHandler("file");
        ASSERT_FALSE(desktop.xlsx.isEmpty());
        // A copy under the fixture's own name, so that the PDF pages say which test they are.
        const QString copy = QDir(Home()).filePath(QFileInfo(e.fixture).completeBaseName() + ".xlsx");
        ASSERT_TRUE(QFile::copy(desktop.xlsx, copy));
        e.xlsx = copy.toStdString();
        files.push_back(e.xlsx);
        ASSERT_TRUE(platform::office::ReadFirstSheet(e.xlsx, e.sheet));
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    }

    const QString outDir = QDir(Home()).filePath("pdf");
    QDir().mkpath(outDir);
    const std::vector<std::string> pdfs = docx::ConvertToPdfs(files, outDir.toStdString());
    if (const QByteArray keep = qgetenv("QEL_SHEET_PAGES"); !keep.isEmpty()) // to look at them
        for (const std::vector<std::string>& list : {files, pdfs})
            for (const std::string& file : list) {
                const QString target =
                    QString::fromUtf8(keep) + "/" + QFileInfo(QString::fromStdString(file)).fileName();
                QFile::remove(target);
                QFile::copy(QString::fromStdString(file), target);
            }

    static const QRegularExpression clock("\\b\\d\\d:\\d\\d:\\d\\d\\b");
    for (size_t i = 0; i < exported.size(); ++i) {
        const Exported& e = exported[i];
        SCOPED_TRACE(e.fixture);
        ASSERT_FALSE(pdfs[i].empty()) << "LibreOffice did not convert " << e.xlsx;
        const std::vector<std::string> pages = docx::PdfPages(pdfs[i]);
        ASSERT_FALSE(pages.empty());

        // The detail table: its title row, the heads in the two rows below it, its last row.
        int title = 0;
        for (const auto& [pos, text] : e.sheet.cells)
            if (text == "数据详表")
                title = pos.first;
        ASSERT_GT(title, 0);
        std::set<std::string> heads; // every head text of the table, column by column
        int lastRow = title;
        for (const auto& [pos, text] : e.sheet.cells) {
            if (text.empty())
                continue;
            if (pos.first == title + 1 || pos.first == title + 2)
                heads.insert(text);
            if (pos.first > title && pos.first < title + 500 &&
                clock.match(QString::fromStdString(text)).hasMatch())
                lastRow = std::max(lastRow, pos.first);
        }
        ASSERT_GT(lastRow, title + 2) << "the detail table has reading rows";

        // No column of the table is pushed onto a page of its own: every head is on the page
        // where the table starts.
        int first = -1, last = -1;
        for (size_t p = 0; p < pages.size(); ++p) {
            const QString page = QString::fromStdString(pages[p]);
            if (first < 0 && page.contains("数据详表"))
                first = int(p);
            if (clock.match(page).hasMatch())
                last = int(p);
        }
        ASSERT_GE(first, 0);
        for (const std::string& head : heads)
            EXPECT_NE(pages[first].find(head), std::string::npos)
                << "head \"" << head << "\" is not on page " << first + 1 << " with the table's first column";
        // A page the table continues on repeats the heads of its two head rows.
        for (int p = first + 1; p <= last; ++p)
            for (const std::string& head : heads)
                EXPECT_NE(pages[p].find(head), std::string::npos)
                    << "page " << p + 1 << " continues the table without its head \"" << head << "\"";

        // Every head, label and picture title is printed whole, none cut by its cell's edges.
        for (int p = 0; p < int(pages.size()); ++p)
            EXPECT_EQ(CutHeads(QString::fromStdString(pdfs[i]), p + 1).join(' ').toStdString(), "")
                << "heads cut by their cells on page " << p + 1;

        // The tables take the pages their rows need (a page of A4 holds 45 rows at full size, and
        // a narrower print holds more), and each picture at most one more.
        const int tablePages = (lastRow + 44) / 45;
        const int pictures = int(e.sheet.pictures.size());
        EXPECT_LE(int(pages.size()), tablePages + pictures)
            << lastRow << " table rows and " << pictures << " pictures take " << pages.size() << " pages";

        // Every picture is drawn once, whole on its page, at the proportions of its bitmap.
        const std::vector<QSize> bitmaps = EmbeddedPictureSizes(e.xlsx);
        ASSERT_EQ(int(bitmaps.size()), pictures);
        ASSERT_GT(pictures, 0);
        const std::vector<PdfImage> images = PdfImages(QString::fromStdString(pdfs[i]));
        EXPECT_EQ(int(images.size()), pictures) << "a picture cut by a page break is drawn on both pages";
        std::multiset<double> drawn, own;
        for (const PdfImage& im : images) {
            ASSERT_GT(im.xppi, 0);
            ASSERT_GT(im.yppi, 0);
            EXPECT_NEAR(im.xppi / im.yppi, 1.0, 0.03)
                << "picture on page " << im.page << " is stretched: " << im.xppi << " by " << im.yppi
                << " ppi";
            drawn.insert((im.width / im.xppi) / (im.height / im.yppi));
        }
        for (const QSize& s : bitmaps)
            own.insert(double(s.width()) / s.height());
        ASSERT_EQ(drawn.size(), own.size());
        for (auto d = drawn.begin(), o = own.begin(); d != drawn.end(); ++d, ++o)
            EXPECT_NEAR(*d / *o, 1.0, 0.03) << "a picture is drawn at " << *d << " instead of its own " << *o;
    }
}

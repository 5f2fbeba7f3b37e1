// The spreadsheet report as it prints: each exported workbook rendered by LibreOffice page by
// page. The detail table keeps all its columns on one page width and carries its head rows onto
// every page it continues on (a table that ends on its first page onto no page after it), no text
// is cut by its cell or by a page break, the tables take no more pages than their rows need, and
// every curve picture lies whole on one page under its title, drawn at its own proportions.
#include "journey.h"
#include "pdfpages.h"
#include "reportcatcher.h"

#include "docxcheck.h"
#include "platform/office/sheetreader.h"
#include "print/printsetdlg.h"
#include "shell/mainframe.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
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

// The texts of a page that are not printed whole. A text cut by its cell's edges or by the
// page's keeps its whole box in the PDF, but the page shows only the part inside the cell or the
// page: the ink of its first or of its last glyph is missing at that end of the box (a head or
// label with Chinese in it, cut at its side), or its glyphs lack their top or their foot (any
// number or label, cut by a page break across its row). The ink of other words reaching into the
// box does not count; a text with no ink at all is a hidden copy of one printed elsewhere (a
// level's load where its rows go on over a page break): it is not printed.
struct PageTexts {
    std::vector<PdfWord> printed; // the words with ink
    QStringList cut;
};
PageTexts PrintedTexts(const QString& pdf, int page) {
    constexpr double dpi = 144, px = dpi / 72;
    QTemporaryDir dir;
    const QString png = dir.filePath("page");
    QProcess::execute("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", "-singlefile", "-f",
                                   QString::number(page), "-l", QString::number(page), pdf, png});
    const QImage image(png + ".png");
    if (image.isNull())
        return {{}, {"(page " + QString::number(page) + " not rendered)"}};
    static const QRegularExpression chinese("[\\x{4e00}-\\x{9fff}]");
    static const QRegularExpression marked("[0-9\\x{4e00}-\\x{9fff}]");
    const std::vector<PdfWord> words = PdfPageWords(pdf, page);
    // The pixels of each word's box, and how many boxes cover each pixel.
    struct Span {
        int x0, x1, y0, y1;
    };
    const auto spanOf = [&](const QRectF& r) {
        return Span{std::max(0, int(r.left() * px)), std::min(image.width() - 1, int(r.right() * px)),
                    std::max(0, int(r.top() * px)), std::min(image.height() - 1, int(r.bottom() * px))};
    };
    std::vector<uint8_t> cover(size_t(image.width()) * size_t(image.height()), 0);
    for (const PdfWord& w : words) {
        const Span b = spanOf(w.box);
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x)
                if (cover[size_t(y) * image.width() + x] < 255)
                    ++cover[size_t(y) * image.width() + x];
    }
    // Ink of this word alone: pixels of its box that no other box covers.
    const auto ink = [&](int x, int y) {
        return cover[size_t(y) * image.width() + x] == 1 && qGray(image.pixel(x, y)) < 128;
    };
    PageTexts texts;
    QStringList& cut = texts.cut;
    for (const PdfWord& w : words) {
        const Span b = spanOf(w.box);
        const auto inked = [&](int x0, int x1, int y0, int y1) {
            for (int y = std::max(b.y0, y0); y <= std::min(b.y1, y1); ++y)
                for (int x = std::max(b.x0, x0); x <= std::min(b.x1, x1); ++x)
                    if (ink(x, y))
                        return true;
            return false;
        };
        int top = -1, bottom = -1; // the rows of the word's own ink
        for (int y = b.y0; y <= b.y1; ++y)
            if (inked(b.x0, b.x1, y, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        if (top < 0) {
            // No ink of its own: printed under other words, or hidden (no ink in its box).
            bool any = false;
            for (int y = b.y0; y <= b.y1 && !any; ++y)
                for (int x = b.x0; x <= b.x1 && !any; ++x)
                    any = qGray(image.pixel(x, y)) < 128;
            if (any)
                texts.printed.push_back(w);
            continue;
        }
        texts.printed.push_back(w);
        if (!marked.match(w.text).hasMatch())
            continue;
        // Glyphs reach from a fifth of the box's height below its top to a third above its foot
        // (the font's descent).
        const double h = b.y1 - b.y0;
        if (top - b.y0 > 0.35 * h || b.y1 - bottom > 0.45 * h) {
            cut << w.text;
            continue;
        }
        if (!chinese.match(w.text).hasMatch())
            continue;
        const int end = int(std::min(0.3 * w.box.height(), w.box.width() / 3) * px);
        if (!inked(b.x0, b.x0 + end, b.y0, b.y1) || !inked(b.x1 - end, b.x1, b.y0, b.y1))
            cut << w.text;
    }
    return texts;
}

// Pairs of texts of a page drawn over each other.
QStringList OverlappingTexts(const std::vector<PdfWord>& words) {
    QStringList pairs;
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j) {
            const QRectF o = words[i].box.intersected(words[j].box);
            if (o.width() > 0.5 && o.height() > 0.5)
                pairs << words[i].text + " over " + words[j].text;
        }
    return pairs;
}

struct Exported {
    const char* fixture;
    int type;            // the test type chosen in the test information (-1: the file's own)
    bool asksZeroMinute; // opening it asks whether to show the 0th minute's readings
    bool everything;     // original data table, time curves and equivalent summary selected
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

// Every kind of test, each exported from the menu and its workbook printed by LibreOffice (one
// run for all): the one-decimal tests of every type (a self-balanced test with jacks, a cyclic
// horizontal test, a twelve-level compression test also recorded as an uplift, anchor, composite
// foundation and rock test, a horizontal slow test, a shallow and a deep plate test, a 20-level
// test, a test with one level longer than a page), integer-load files of the older layout (a test
// with gauge groups, a cyclic horizontal test, a rock test), a text import, a one-decimal .org
// file and a box file; three of them with every table and curve selected.
TEST_F(SheetPagesJourney, SpreadsheetReportPrintsWholeTablesAndWholePictures) {
    if (!docx::HaveLibreOffice() || QStandardPaths::findExecutable("pdfimages").isEmpty())
        GTEST_SKIP() << "LibreOffice or poppler is not installed (scripts/setup installs them)";
    std::vector<Exported> exported = {
        {"vz6/vz6_501_self_balanced.qel", -1, false, false, {}, {}},
        {"vz6/vz6_501_self_balanced_jacks.qel", -1, false, true, {}, {}},
        {"vz6/vz6_501_cyclic_two_groups.qel", -1, true, false, {}, {}},
        {"vz6/vz6_501_12_levels.qel", -1, false, false, {}, {}},
        {"vz6/vz6_501_12_levels.qel", 1, false, false, {}, {}}, // uplift
        {"vz6/vz6_501_12_levels.qel", 2, false, false, {}, {}}, // anchor
        {"vz6/vz6_501_12_levels.qel", 4, false, false, {}, {}}, // composite foundation
        {"vz6/vz6_501_12_levels.qel", 7, false, true, {}, {}},  // rock foundation
        {"vz6/vz6_501_horizontal.qel", -1, false, true, {}, {}},
        {"vz6/vz6_501_plate_kpa.qel", -1, false, false, {}, {}},
        {"vz6/vz6_501_deep_plate.qel", -1, false, false, {}, {}},
        {"vz6/vz6_501_20_levels.qel", -1, false, false, {}, {}},
        {"vz6/vz6_501_long_level.qel", -1, false, false, {}, {}},
        {"vz5a/save_429_channel_groups.qel", -1, false, false, {}, {}},
        {"vz5a/auto_230_cyclic.org", -1, true, false, {}, {}},
        {"vz5a/save_427_short_times.qel", -1, false, false, {}, {}},
        {"text/text_sample.qel", -1, false, false, {}, {}},
        {"vz6/vz6_203_org.org", -1, false, false, {}, {}},
        {"orgbox/box_3rows.org", -1, false, false, {}, {}},
    };
    ASSERT_TRUE(Start());
    std::vector<std::string> files;
    for (Exported& e : exported) {
        const QString name = QFileInfo(e.fixture).completeBaseName() +
                             (e.type >= 0 ? "_type" + QString::number(e.type) : QString()) +
                             (e.everything ? "_all" : "");
        SCOPED_TRACE(name.toStdString());
        ui.Path(Copy(e.fixture));
        if (e.asksZeroMinute)
            ui.Box(IDYES); // 是否显示加/卸载第0分钟读数?
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        if (e.type >= 0) {
            ASSERT_TRUE(ChooseTestType(e.type));
        }
        PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
        info.m_PrintOriginalTable = info.m_PrintT = info.m_pPrintComTable = e.everything ? 1 : 0;
        ReportCatcher desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        ASSERT_TRUE(Command(cmd::ID_EXPORT_EXCEL));
        QDesktopServices::unsetUrlHandler("file");
        ASSERT_FALSE(desktop.xlsx.isEmpty());
        // A copy under the case's own name, so that the PDF pages say which test they are.
        const QString copy = QDir(Home()).filePath(name + ".xlsx");
        ASSERT_TRUE(QFile::copy(desktop.xlsx, copy));
        e.xlsx = copy.toStdString();
        files.push_back(e.xlsx);
        ASSERT_TRUE(platform::office::ReadFirstSheet(e.xlsx, e.sheet));
        if (e.type >= 0)
            ui.Box(IDNO); // 数据已修改,是否保存...?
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
        SCOPED_TRACE(e.xlsx);
        ASSERT_FALSE(pdfs[i].empty()) << "LibreOffice did not convert " << e.xlsx;
        const QString pdf = QString::fromStdString(pdfs[i]);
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
        // A table that ends on the page it starts on has no head printed over the pages after it.
        if (last == first && heads.count("观测时间"))
            for (size_t p = first + 1; p < pages.size(); ++p)
                EXPECT_EQ(pages[p].find("观测时间"), std::string::npos)
                    << "page " << p + 1 << " prints the heads of the detail table that ended on page " << first + 1;

        // Every head, label, number and picture title is printed whole, none cut by its cell's
        // edges or by a page break, and no text is drawn over another; no page is empty.
        const std::vector<PdfImage> images = PdfImages(pdf);
        std::vector<std::vector<PdfWord>> words(pages.size());
        for (int p = 0; p < int(pages.size()); ++p) {
            const PageTexts texts = PrintedTexts(pdf, p + 1);
            words[p] = texts.printed;
            EXPECT_EQ(texts.cut.join(' ').toStdString(), "") << "texts cut on page " << p + 1;
            EXPECT_EQ(OverlappingTexts(words[p]).join(", ").toStdString(), "")
                << "texts over each other on page " << p + 1;
            const bool picture = std::any_of(images.begin(), images.end(),
                                             [&](const PdfImage& im) { return im.page == p + 1; });
            EXPECT_TRUE(picture || !words[p].empty()) << "page " << p + 1 << " is empty";
        }

        // The tables take the pages their rows need: every page before the last one of the
        // tables is filled at least half-way down. (The pages are laid out for the narrowest usual
        // default font; where the host draws a wider one, the sheet prints smaller and its rows
        // take less of the page.) From the first picture on, every page holds a picture.
        const int pictures = int(e.sheet.pictures.size());
        ASSERT_GT(pictures, 0);
        int firstPicture = int(pages.size()) + 1;
        for (const PdfImage& im : images)
            firstPicture = std::min(firstPicture, im.page);
        for (int p = 1; p + 1 < firstPicture; ++p) {
            double low = 0; // the foot of the page's lowest text
            for (const PdfWord& w : words[p - 1])
                low = std::max(low, w.box.bottom());
            const QString info = Poppler({"pdfinfo", "-f", QString::number(p), "-l", QString::number(p), pdf});
            static const QRegularExpression size("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+)");
            const QRegularExpressionMatch m = size.match(info);
            ASSERT_TRUE(m.hasMatch()) << info.toStdString();
            const double height = m.captured(2).toDouble(), margin = 0.75 * 72;
            EXPECT_GE((low - margin) / (height - 2 * margin), 0.5)
                << "page " << p << " of the tables ends at " << low << " pt of " << height;
        }
        // A page of the tables is filled as far as the fit to the page's width lets its rows go:
        // the break comes after at least 85 % of the page's height unless the rows that start
        // the next page (its heads and first level, kept whole) would not have fitted below.
        const auto pageSize = [&](int p) {
            const QString info = Poppler({"pdfinfo", "-f", QString::number(p), "-l", QString::number(p), pdf});
            static const QRegularExpression size("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+)");
            const QRegularExpressionMatch m = size.match(info);
            return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
        };
        const std::vector<int>& breaks = e.sheet.print.rowBreaks;
        for (int p = 1; p + 1 < firstPicture && p <= int(breaks.size()); ++p) {
            std::vector<double> tops;
            double low = 0;
            for (const PdfWord& w : words[p - 1]) {
                tops.push_back(w.box.top());
                low = std::max(low, w.box.bottom());
            }
            std::sort(tops.begin(), tops.end());
            // The printed height of a row: the usual step between lines of text (a text centred
            // in a block of two rows stands half a row off the lines).
            std::vector<double> steps;
            for (size_t k = 1; k < tops.size(); ++k)
                if (tops[k] - tops[k - 1] > 1)
                    steps.push_back(tops[k] - tops[k - 1]);
            ASSERT_FALSE(steps.empty()) << "page " << p;
            std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
            const double pitch = steps[steps.size() / 2];
            const int next = breaks[p - 1];
            int nextEnd = next; // the last row of the next page's heads and first level
            for (const platform::office::SheetBlock& m : e.sheet.merges)
                if (m.col1 == 1 && m.row1 >= next && m.row1 <= next + 3)
                    nextEnd = std::max(nextEnd, m.row2);
            const double height = pageSize(p).height(), margin = 0.75 * 72, usable = height - 2 * margin;
            // (A page keeps a twentieth of its height free for what the layout cannot know of
            // the host's fonts.)
            const bool nextFits = low + (nextEnd - next + 1) * pitch <= margin + 0.95 * usable;
            EXPECT_TRUE((low - margin) / usable >= 0.85 || !nextFits)
                << "page " << p << " of the tables breaks at " << (low - margin) / usable * 100
                << " % of its height, before rows " << next << " to " << nextEnd << " that fit below";
        }
        // Every curve picture prints at least half as wide as the page's printable width, whole
        // within the page's printable height.
        for (const PdfImage& im : images) {
            const QSizeF page = pageSize(im.page);
            const double width = im.width / im.xppi * 72, height = im.height / im.yppi * 72;
            EXPECT_GE(width, 0.5 * (page.width() - 2 * 0.7 * 72))
                << "picture on page " << im.page << " prints " << width << " pt wide of " << page.width();
            EXPECT_LE(height, page.height() - 2 * 0.75 * 72) << "picture on page " << im.page;
        }
        // The detail table's heads stand over rows of their own table: a page after the table's
        // first one that holds no picture and prints its heads holds some of its readings, or the
        // table after it.
        for (int p = first + 2; p < firstPicture; ++p)
            EXPECT_TRUE(pages[p - 1].find("观测时间") == std::string::npos ||
                        clock.match(QString::fromStdString(pages[p - 1])).hasMatch() ||
                        pages[p - 1].find("自平衡试验等效数据汇总表") != std::string::npos)
                << "page " << p << " prints the detail table's heads over another table";
        for (int p = firstPicture; p <= int(pages.size()); ++p)
            EXPECT_TRUE(std::any_of(images.begin(), images.end(), [&](const PdfImage& im) { return im.page == p; }))
                << "page " << p << " after the tables holds no picture";

        // Every table carries its own heads: a page of the tables starts either with a table's
        // title or with the heads of the table it continues, all of them; the pages of the
        // pictures carry no head of any table.
        struct Table {
            std::string title;
            std::vector<std::string> firstHeads, heads; // the first head row's texts, all head texts
        };
        std::vector<Table> tables;
        for (const auto& [pos, text] : e.sheet.cells) {
            if (pos.second != 1 || (text != "数据总表" && text != "原始数据表" && text != "数据详表" &&
                                    text != "自平衡试验等效数据汇总表"))
                continue;
            int headEnd = pos.first + 1;
            for (const platform::office::SheetBlock& m : e.sheet.merges)
                if (m.row1 == pos.first + 1)
                    headEnd = std::max(headEnd, m.row2);
            Table t{text, {}, {}};
            for (const auto& [at, head] : e.sheet.cells)
                if (at.first > pos.first && at.first <= headEnd && !head.empty()) {
                    t.heads.push_back(head);
                    if (at.first == pos.first + 1)
                        t.firstHeads.push_back(head);
                }
            tables.push_back(t);
        }
        ASSERT_FALSE(tables.empty());
        const auto onPage = [&](int p, const std::string& text) {
            return pages[p - 1].find(text) != std::string::npos;
        };
        for (int p = 2; p < firstPicture; ++p) {
            if (words[p - 1].empty())
                continue;
            double top = 1e9;
            for (const PdfWord& w : words[p - 1])
                top = std::min(top, w.box.top());
            QStringList line; // the page's first line of text
            for (const PdfWord& w : words[p - 1])
                if (w.box.top() < top + 2)
                    line << w.text;
            const bool titled = std::any_of(tables.begin(), tables.end(), [&](const Table& t) {
                return line.contains(QString::fromStdString(t.title));
            });
            const bool headed = std::any_of(tables.begin(), tables.end(), [&](const Table& t) {
                const bool heads = std::all_of(t.heads.begin(), t.heads.end(),
                                               [&](const std::string& h) { return onPage(p, h); });
                return heads && std::all_of(line.begin(), line.end(), [&](const QString& w) {
                           return std::any_of(t.firstHeads.begin(), t.firstHeads.end(), [&](const std::string& h) {
                               return QString::fromStdString(h).contains(w);
                           });
                       });
            });
            EXPECT_TRUE(titled || headed) << "page " << p << " starts with \"" << line.join(' ').toStdString()
                                          << "\", neither a table's title nor its heads";
        }
        for (int p = firstPicture; p <= int(pages.size()); ++p) {
            if (clock.match(QString::fromStdString(pages[p - 1])).hasMatch() ||
                std::any_of(tables.begin(), tables.end(), [&](const Table& t) { return onPage(p, t.title); }))
                continue; // the tables end on the page of the first picture
            for (const Table& t : tables)
                for (const std::string& h : t.heads)
                    EXPECT_FALSE(std::any_of(words[p - 1].begin(), words[p - 1].end(),
                                             [&](const PdfWord& w) { return w.text.toStdString() == h; }))
                        << "picture page " << p << " prints the head \"" << h << "\" of " << t.title;
        }

        // Every picture is drawn once, whole on its page under its title, at the proportions of
        // its bitmap.
        const std::vector<QSize> bitmaps = EmbeddedPictureSizes(e.xlsx);
        ASSERT_EQ(int(bitmaps.size()), pictures);
        EXPECT_EQ(int(images.size()), pictures) << "a picture cut by a page break is drawn on both pages";
        for (int k = 0; k < pictures && k < int(images.size()); ++k) {
            const QString caption = QString::fromStdString(e.sheet.Text(e.sheet.pictures[k].row - 1, 1));
            ASSERT_FALSE(caption.isEmpty());
            const std::vector<PdfWord>& on = words[images[k].page - 1];
            EXPECT_TRUE(std::any_of(on.begin(), on.end(), [&](const PdfWord& w) { return w.text == caption; }))
                << "the title \"" << caption.toStdString() << "\" is not on page " << images[k].page
                << " with its picture";
        }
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

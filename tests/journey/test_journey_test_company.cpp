// The figures of one test do not depend on what was opened before it in the same program: a
// test's tables, curves, reports and printed pages read the same when it is opened first and after
// another test was opened, viewed, reported, printed and closed (whose close leaves its setup and
// the print settings in the settings file).
#include "journey.h"
#include "pdfpages.h"
#include "reportcatcher.h"
#include "reportlines.h"

#include "document/qel_vzivdoc.h"
#include "docxcheck.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "platform/core/text.h"
#include "platform/ui/messagebox.h"
#include "print/printsetdlg.h"
#include "shell/mainframe.h"
#include "view/qel_vzivview.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <ostream>
#include <set>

namespace {

// What a user sees or exports of one test, by part ("grid 1", "curve 3", "word", ...), each part
// as lines of text.
using Figures = std::map<std::string, QStringList>;

// The parts that differ between two takes, with their first differing lines.
std::string Differences(const Figures& a, const Figures& b) {
    std::set<std::string> parts;
    for (const auto& [k, v] : a)
        parts.insert(k);
    for (const auto& [k, v] : b)
        parts.insert(k);
    std::string out;
    for (const std::string& part : parts) {
        const QStringList none;
        const QStringList& x = a.count(part) ? a.at(part) : none;
        const QStringList& y = b.count(part) ? b.at(part) : none;
        if (x == y)
            continue;
        out += part + ":\n";
        int shown = 0;
        for (int i = 0; i < std::max(x.size(), y.size()) && shown < 4; ++i)
            if (x.value(i) != y.value(i)) {
                out += "  line " + std::to_string(i) + ": " + x.value(i).toStdString() +
                       "\n     now: " + y.value(i).toStdString() + "\n";
                ++shown;
            }
    }
    return out;
}

QString Sha1(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// A plain-text test of three levels read by two gauges, of the given type line.
std::string TextTest(const std::string& typeLine) {
    return "工程 A\nP-9\nGB50007\n2024-03-07\n3000\n25.00\n800.00\nJ-1\n1#,2#\n1.00\nCompany\n传感器通道 "
           "2T2T\n" +
           typeLine +
           "\n100 200\nS-1\n"
           "100 08:30:00 100.0 1.00 1.10\n100 08:40:00 100.0 1.25 1.35\n"
           "200 08:50:00 200.0 1.75 1.85\n200 09:00:00 200.0 2.00 2.10\n"
           "300 09:10:00 300.0 2.50 2.60\n300 09:20:00 300.0 3.00 3.10\n";
}

} // namespace

class TestCompanyJourney : public Journey {
protected:
    void TearDown() override {
        view::GetPrintRunners() = {};
        QDesktopServices::unsetUrlHandler("file");
        platform::ScriptedAnswers::Reset();
        platform::ScriptedAnswers::SetFailureHook(
            [](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        Journey::TearDown();
    }

    // A test file of this journey: a fixture's copy, or a text test written from `text`.
    QString File(const std::string& fixture, const std::string& text = {}) {
        if (text.empty())
            return Copy(QString::fromStdString(fixture));
        const QString path = Home() + "../files/" + QString::fromStdString(fixture);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(platform::text::Utf8ToGbk(text)));
        return path;
    }

    // Opens the file through File > Open. Questions that are not scripted answer their default
    // and are noted: they are part of what the user meets.
    bool Open(const QString& path) {
        platform::ScriptedAnswers::Reset();
        platform::ScriptedAnswers::SetFailureHook([](const QString&) {});
        ui.Path(path);
        return Command(cmd::ID_FILE_OPEN) && ActiveView() != nullptr;
    }
    bool Close() {
        return Command(cmd::ID_FILE_CLOSE) && RunUntil([this] { return Frames().empty(); }, 5000);
    }
    // The boxes shown since Open.
    static QStringList Boxes() {
        QStringList texts;
        for (const auto& s : platform::ScriptedAnswers::Log())
            texts << (s.isDialog ? QString("dialog %1").arg(s.templateId) : s.text) +
                         QString(" -> %1").arg(s.answer);
        return texts;
    }

    // Every figure of the active test: the view's tables, its curves' tabs, scales and report
    // pictures, and (with `reports`) the word-processor and spreadsheet reports.
    Figures Take(bool reports) {
        Figures f;
        CQEL_VZIVView* view = ActiveView();
        if (!view)
            return f;
        CGridCtrl* grids[] = {view->m_pGridDetail, view->m_pGridSummary, view->m_pGridLog,
                              view->m_pGridRecord, view->m_pGridEquivalent};
        for (int i = 0; i < 5; ++i) {
            if (!grids[i])
                continue;
            QStringList& lines = f["grid " + std::to_string(i)];
            for (int r = 0; r < grids[i]->GetRowCount(); ++r)
                lines << Row(grids[i], r).join('|');
        }
        f["tabs"] = CurveTabs();
        QTemporaryDir pictures;
        for (int i = 0; i < 7; ++i) {
            CGraph* g = view->m_Graph[i];
            if (!g)
                continue;
            QStringList& lines = f["curve " + std::to_string(i)];
            g->PrepareSeries();
            lines << QString::asprintf("x %g..%g y %g..%g lg %g labels %g %g %g", g->m_fXMin, g->m_fXMax,
                                       g->m_fYMin, g->m_fYMax, g->m_fLgXMin, g->m_fLoadLabelMax,
                                       g->m_fDispLabelMax, g->m_fDispLabelMin);
            const QString png = pictures.filePath(QString::number(i) + ".png");
            if (g->SaveReportPicture(png.toStdString(), false)) {
                const QImage image(png);
                lines << Sha1(
                    QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
            }
        }
        f["boxes on opening"] = Boxes();
        if (!reports)
            return f;
        ReportCatcher desktop;
        QDesktopServices::setUrlHandler("file", &desktop, "open");
        ui.Box(IDYES); // "是否显示一位小数?"
        const bool exported = Command(cmd::ID_EXPORT_WORD) && Command(cmd::ID_EXPORT_EXCEL);
        QDesktopServices::unsetUrlHandler("file");
        EXPECT_TRUE(exported);
        if (!desktop.docx.isEmpty()) {
            docx::PackageReader pkg;
            EXPECT_TRUE(pkg.Open(desktop.docx.toStdString()));
            QStringList& lines = f["word"];
            for (const docx::BlockInfo& b : docx::ReadBody(pkg.Part("word/document.xml"))) {
                if (!b.isTable) {
                    lines << QString::fromStdString(b.text);
                    continue;
                }
                for (const auto& row : b.table.rows) {
                    QStringList cells;
                    for (const docx::CellInfo& c : row)
                        cells << QString::fromStdString(c.text);
                    lines << cells.join('|');
                }
            }
            for (const std::string& name : pkg.Names())
                if (name.rfind("word/media/", 0) == 0)
                    f["word pictures"] << QString::fromStdString(name) + " " +
                                              Sha1(QByteArray::fromStdString(pkg.Part(name)));
        }
        if (!desktop.xlsx.isEmpty()) {
            std::vector<Line> detail, summary;
            ReadSheet(desktop.xlsx, detail, summary, f["sheet"]);
        }
        f["boxes on reporting"] = Boxes();
        return f;
    }

    // The printed pages of the active test's whole job (every table and every curve), previewed
    // and printed: the preview's page count, each page's text as laid out and its picture.
    void TakePrinted(Figures& f) {
        PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
        info.m_PrintDetailTable = info.m_PrintOriginalTable = info.m_PrintTotleTable = 1;
        info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 1;
        int previewPages = -1;
        view::GetPrintRunners().showPreview = [&](QDialog& window) {
            if (auto* preview = window.findChild<QPrintPreviewWidget*>()) {
                preview->updatePreview();
                previewPages = preview->pageCount();
            }
        };
        EXPECT_TRUE(Command(cmd::ID_FILE_PRINT_PREVIEW));
        f["preview"] << QString("pages %1").arg(previewPages);
        const QString pdf = PrintToPdf("printed.pdf");
        view::GetPrintRunners() = {};
        const int pages = PdfPages(pdf);
        f["printed"] << QString("pages %1").arg(pages);
        EXPECT_GT(pages, 0);
        EXPECT_EQ(pages, previewPages) << "the preview shows other pages than are printed";
        QTemporaryDir pictures;
        for (int page = 1; page <= pages; ++page) {
            const QString n = QString::number(page);
            QStringList& lines = f["printed page " + n.toStdString()];
            for (const QString& line :
                 Poppler({"pdftotext", "-layout", "-f", n, "-l", n, pdf, "-"}).split('\n'))
                lines << line.trimmed();
            const QString png = pictures.filePath("p");
            Poppler({"pdftoppm", "-r", "40", "-gray", "-png", "-singlefile", "-f", n, "-l", n, pdf, png});
            const QImage image(png + ".png");
            lines << "picture " + Sha1(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                                  image.sizeInBytes()));
        }
        QFile::remove(pdf);
    }

    // The figures of test B opened first, and opened again after test A was opened, viewed,
    // reported (and printed) and closed: the differences.
    std::string AfterAnother(const QString& b, const QString& a, bool reports, bool printed = false) {
        auto take = [&] {
            Figures f = Take(reports);
            if (printed)
                TakePrinted(f);
            return f;
        };
        if (!Open(b))
            return "B not opened";
        const Figures alone = take();
        if (!Close() || !Open(a))
            return "A not opened";
        take();
        if (!Close() || !Open(b))
            return "B not opened again";
        const Figures after = take();
        EXPECT_TRUE(Close());
        return Differences(alone, after);
    }
};

namespace {
struct CompanyCase {
    const char* name;
    const char* b;
    const char* bText; // a text test written from this type line when given
    const char* a;     // opened, viewed, reported and closed in between
};

const CompanyCase kCompanyCases[] = {
    // The GPS block of an ORG file carries the jack's rated values but no conversion line: its
    // oil pressures were worked out by the line of the VZ5A test opened before (4.01 MPa for
    // 3.01 at 301 kN).
    {"GpsOrgOilPressuresIgnoreTheJackLineOfTheTestBefore", "orgbox/org_gps.org", nullptr,
     "vz5a/save_429.qel"},
    // Files without a curve-axis block: their load-settlement curves started where those of the
    // VZ6 test opened before started (at its first reading instead of the origin).
    {"TextTestCurveStartsAtTheOriginWhateverTheTestBefore", "text/text_sample.qel", nullptr,
     "vz6/vz6_501_save.qel"},
    {"BoxTestCurveStartsAtTheOriginWhateverTheTestBefore", "orgbox/box_plate_levels.org", nullptr,
     "vz6/vz6_501_save.qel"},
    {"Vz6OrgCurveStartsAtTheOriginWhateverTheTestBefore", "vz6/vz6_203_org.org", nullptr,
     "vz6/vz6_501_save.qel"},
    // A horizontal test read from text: after a cyclic horizontal test its first curve, its
    // report's curve caption and its sheet became the timed H-t-Y0 chart of a cyclic test.
    {"HorizontalTextTestStaysUntimedAfterACyclicTest", "horizontal.qel", "水平静载 0.12",
     "vz5a/auto_230_cyclic.org"},
};

void PrintTo(const CompanyCase& c, std::ostream* os) {
    *os << c.b << " after " << c.a;
}

class TestCompanyCase : public TestCompanyJourney, public ::testing::WithParamInterface<CompanyCase> {};
} // namespace

TEST_P(TestCompanyCase, FiguresAreThoseOfTheTestOpenedFirst) {
    const CompanyCase& c = GetParam();
    ASSERT_TRUE(Start());
    const QString b = File(c.b, c.bText ? TextTest(c.bText) : std::string());
    const std::string diff = AfterAnother(b, File(c.a), true);
    EXPECT_TRUE(diff.empty()) << c.b << " after " << c.a << ":\n" << diff;
}

INSTANTIATE_TEST_SUITE_P(TestCompanyJourney, TestCompanyCase, ::testing::ValuesIn(kCompanyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every test of the layouts that carry part of their setup or none (text, ORG, box, the older
// VZ5A and VZ6 files), and text tests of every kind, after every kind of test of every layout:
// each shows the figures it shows opened first in a program folder without settings.
TEST_F(TestCompanyJourney, TestsWithoutTheirWholeSetupShowTheSameFiguresAfterEveryOtherTest) {
    const char* const others[] = {
        "vz5a/save_429.qel",
        "vz5a/save_429_anchor_5min.qel",
        "vz5a/save_427_short_times.qel",
        "vz5a/save_429_rock_in_situ.qel",
        "vz5a/save_429_channel_groups.qel",
        "vz5a/auto_230_cyclic.org",
        "vz6/vz6_201.qel",
        "vz6/vz6_501_save.qel",
        "vz6/vz6_501_plate_kpa.qel",
        "vz6/vz6_501_plate_kn.qel",
        "vz6/vz6_501_horizontal.qel",
        "vz6/vz6_501_self_balanced_jacks.qel",
        "vz6/vz6_501_cyclic_two_groups.qel",
        "vz6/vz6_501_two_jacks.qel",
        "vz6/vz6_501_deep_plate.qel",
        "orgbox/box_3rows.org",
        "orgbox/org_gps.org",
    };
    struct Tested {
        const char* b;
        const char* text;
    };
    const Tested tested[] = {
        {"text/text_sample.qel", nullptr},        {"orgbox/org_gps.org", nullptr},
        {"orgbox/org_plain_levels.org", nullptr}, {"orgbox/box_plate_levels.org", nullptr},
        {"vz5a/auto_230.org", nullptr},           {"vz5a/save_427_short_times.qel", nullptr},
        {"vz6/vz6_203_org.org", nullptr},         {"horizontal.qel", "水平静载 0.12"},
        {"uplift.qel", "单桩竖向抗拔 0.12"},      {"plate.qel", "浅层平板 0.12"},
        {"anchor.qel", "锚杆抗拔 0.12"},          {"self_balanced.qel", "自平衡 0.12"},
    };
    ASSERT_TRUE(Start());
    for (const Tested& t : tested) {
        const QString b = File(t.b, t.text ? TextTest(t.text) : std::string());
        // B first in a program folder without settings.
        QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
        ASSERT_TRUE(Open(b)) << t.b;
        const Figures alone = Take(false);
        ASSERT_TRUE(Close());
        for (const char* a : others) {
            ASSERT_TRUE(Open(File(a))) << a;
            Take(false);
            ASSERT_TRUE(Close());
            ASSERT_TRUE(Open(b)) << t.b;
            const std::string diff = Differences(alone, Take(false));
            ASSERT_TRUE(Close());
            EXPECT_TRUE(diff.empty()) << t.b << " after " << a << ":\n" << diff;
        }
    }
}

// The printed pages of a test (the preview's page count, each page's text and picture) are those
// it prints opened first, after another test was opened, previewed, printed and closed.
TEST_F(TestCompanyJourney, PrintedPagesAreThoseOfTheTestOpenedFirst) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    const struct {
        const char* b;
        const char* bText;
        const char* a;
    } cases[] = {
        {"vz5a/save_429.qel", nullptr, "vz6/vz6_501_horizontal.qel"},
        {"vz6/vz6_501_save.qel", nullptr, "vz5a/auto_230_cyclic.org"},
        {"text/text_sample.qel", nullptr, "vz6/vz6_501_self_balanced_jacks.qel"},
        {"orgbox/org_gps.org", nullptr, "vz5a/save_429.qel"},
        {"horizontal.qel", "水平静载 0.12", "vz5a/auto_230_cyclic.org"},
        {"vz6/vz6_501_horizontal.qel", nullptr, "vz6/vz6_501_plate_kpa.qel"},
        {"vz6/vz6_501_plate_kpa.qel", nullptr, "vz5a/save_429_anchor_5min.qel"},
        {"vz5a/save_429_anchor_5min.qel", nullptr, "vz6/vz6_501_cyclic_two_groups.qel"},
        {"vz6/vz6_501_self_balanced_jacks.qel", nullptr, "vz5a/save_429_rock_in_situ.qel"},
        {"vz5a/save_429_rock_in_situ.qel", nullptr, "vz6/vz6_501_two_jacks.qel"},
        {"vz6/vz6_501_two_jacks.qel", nullptr, "vz5a/save_427_short_times.qel"},
        {"vz5a/auto_230_cyclic.org", nullptr, "vz6/vz6_501_deep_plate.qel"},
        {"orgbox/box_plate_levels.org", nullptr, "vz6/vz6_501_plate_kn.qel"},
        {"uplift.qel", "单桩竖向抗拔 0.12", "vz5a/save_429_channel_groups.qel"},
    };
    ASSERT_TRUE(Start());
    for (const auto& c : cases) {
        const QString b = File(c.b, c.bText ? TextTest(c.bText) : std::string());
        const std::string diff = AfterAnother(b, File(c.a), false, true);
        EXPECT_TRUE(diff.empty()) << c.b << " after " << c.a << ":\n" << diff;
    }
}

// A test under a DBJ15-60 standard prints its raw-data table without the actual-interval column,
// which the standard has not: printing it leaves that column, the user's choice for the other
// tests, as it was. A test printed afterwards (and after the settings file was written at the
// close) keeps its actual intervals on paper.
TEST_F(TestCompanyJourney, PrintingADbjTestKeepsTheActualIntervalsOfTheNextTest) {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(Start());
    const QString b = File("vz5a/save_429.qel");
    ASSERT_TRUE(Open(b));
    Figures alone;
    TakePrinted(alone);
    ASSERT_TRUE(Close());
    EXPECT_TRUE(alone["printed page 2"].join(' ').contains(QStringLiteral("(实际)")))
        << "the raw-data page shows no actual interval";

    ASSERT_TRUE(Open(File("vz6/vz6_501_save.qel")));
    CQEL_VZIVDoc* dbj = ActiveDoc();
    // Its scheme under the first DBJ15-60 standard of its type.
    const auto& standards = dbj->m_ExpList.at(dbj->m_InitSetDlg.m_nExpType).m_GuiFanList;
    for (int i = 0; i < static_cast<int>(standards.size()) && !dbj->IsDBJ1560Standard(); ++i)
        dbj->m_DataSetDlg.m_nStandard = i;
    ASSERT_TRUE(dbj->IsDBJ1560Standard());
    Figures printedBefore;
    TakePrinted(printedBefore);
    ui.Box(IDNO); // "数据已修改,是否保存...?": the standard was changed for this print only
    ASSERT_TRUE(Close());

    ASSERT_TRUE(Open(b));
    Figures after;
    TakePrinted(after);
    ASSERT_TRUE(Close());
    const std::string diff = Differences(alone, after);
    EXPECT_TRUE(diff.empty()) << diff;
}

// Printing a test from its view: the page plan against the grids' page counts, PDF jobs, the
// print choices given back on every way out, the rebound footer, the notes column of run
// events, the raw-data table and the equivalent table, the preview window.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "graph/graphlink.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "grid/griditem_struct.h"
#include "platform/core/messagebox.h"
#include "platform/core/oledate.h"
#include "platform/core/text.h"
#include "platform/ui/command.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/printing.h"
#include "print/printsetdlg.h"
#include "record/mathoperation.h"
#include "record/testdata.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/reportadapter.h"
#include "view/viewlayout.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

std::string TimeText(int minutes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2021-03-05 %02d:%02d:00", 8 + minutes / 60, minutes % 60);
    return buf;
}

// Gauges by direction: 1 settlement (downward), 0 upward.
struct DocRecipe {
    int type = 0;   // test-type index
    int method = 1; // horizontal: 0 cyclic
    std::vector<int> dirs = {1, 1};
    std::vector<float> loads = {100, 100, 100, 200, 200, 200, 300, 300, 300, 200, 200, 100, 100};
};

// Twelve levels of 400 kN steps, `readings` rows a level, on the gauges `dirs` of test type `type`.
DocRecipe TwelveLevels(int type, std::vector<int> dirs, int readings) {
    DocRecipe recipe;
    recipe.type = type;
    recipe.dirs = std::move(dirs);
    recipe.loads.clear();
    for (int level = 1; level <= 12; ++level)
        recipe.loads.insert(recipe.loads.end(), size_t(readings), 400.0f * level);
    return recipe;
}

std::unique_ptr<CQEL_VZIVDoc> MakeDoc(const DocRecipe& s) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    doc->m_bAnalysisDoc = 1;
    doc->m_InitSetDlg.m_nExpType = s.type;
    doc->m_InitSetDlg.m_nTestMethod = s.method;
    doc->m_DataSetDlg.m_CheckTime = 1;
    doc->m_DataSetDlg.m_CheckP = 1;
    doc->BuildStandardCatalogue();
    if (s.type == 3)
        doc->m_InitSetDlg.m_strComboExpType = g_strExpSelfBalanced;
    CTestData& r = doc->m_TestData;
    if (s.type == 3) {
        r.m_strInfo[12] = g_strExpSelfBalanced + " 试验";
        r.m_strExpType = g_strExpSelfBalanced;
    }
    for (int i = 0; i < 20; ++i)
        r.m_nLoadTime[i] = r.m_nMaxLevelTime[i] = r.m_nUnloadTime[i] = 15;
    const int n = int(s.dirs.size());
    for (int ch = 0; ch < 16; ++ch) {
        const bool on = ch < n;
        doc->m_SensorSetDlg.m_bChannel[ch] = on ? 1 : 0;
        doc->m_SensorSetDlg.m_nDirection[ch] = on ? s.dirs[ch] : 1;
        r.m_bChannelUsed[ch] = on;
        r.m_bChannel[ch] = on ? 1 : 0;
        r.m_nDirection[ch] = on ? s.dirs[ch] : 1;
        r.m_cChannelCode[ch] = on ? (s.dirs[ch] == 1 ? '2' : '3') : '0';
        r.m_cChannelFlag[ch] = on ? 'T' : 'F';
    }
    int clock = 0, minute = 0;
    float level = -1;
    for (float load : s.loads) {
        Data_Struct row;
        minute = load != level ? 0 : minute + 5;
        level = load;
        row.m_fControlLoad = row.m_fLoad = load;
        row.m_nMinute = minute;
        row.m_strTime = TimeText(clock);
        clock += 5;
        row.m_fOilPressure = -1.0f;
        for (int ch = 0; ch < n; ++ch)
            row.m_fDisp[ch] = load / 100.0f + 0.1f * ch;
        r.m_vData.push_back(row);
    }
    r.RebuildTables();
    doc->m_SavedData = doc->m_TestData;
    return doc;
}

std::unique_ptr<CQEL_VZIVDoc> OpenDoc(const char* fixture) {
    auto doc = std::make_unique<CQEL_VZIVDoc>();
    EXPECT_TRUE(doc->OnOpenDocument(std::string(QEL_FIXTURES_DIR "/") + fixture));
    return doc;
}

// A view with its own print settings; the curves read them as the applied style.
struct PrintFixture {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> view;
    CPrintSetDlg set;
    PrintInfo_Struct& info = set.m_PrintInfo;

    explicit PrintFixture(const DocRecipe& recipe = DocRecipe{}) : PrintFixture(MakeDoc(recipe)) {}
    // A test read from a saved file of the fixtures.
    explicit PrintFixture(const char* fixture) : PrintFixture(OpenDoc(fixture)) {}
    explicit PrintFixture(std::unique_ptr<CQEL_VZIVDoc> opened) : doc(std::move(opened)) {
        view = std::make_unique<CQEL_VZIVView>(doc.get());
        view->resize(1200, 700);
        view->OnInitialUpdate();
        view->m_pPrintSet = &set;
        auto& h = graphapp::GetHooks();
        h.appliedStyle = [this] { return set.m_PrintInfo; };
        h.curveStartPage = [this] { return set.m_nCurveStartPage; };
        SelectAll(0);
    }
    ~PrintFixture() {
        graphapp::GetHooks() = {};
        view::GetPrintRunners() = {};
    }
    // The print settings of a fresh install, in `layout`: those read from a settings file that
    // stores none yet.
    void Defaults(int layout) {
        QTemporaryDir dir;
        set.LoadPrintSetInfo(dir.filePath("settings.ini").toStdString());
        info.m_PrintLayout = layout;
    }
    void SelectAll(int layout) {
        info.m_PrintDetailTable = info.m_PrintOriginalTable = info.m_PrintTotleTable = 1;
        info.m_PrintQ = info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 1;
        info.m_pPrintComTable = 1;
        info.m_PrintLayout = layout;
        info.m_PrintOriginalTableKongZai = info.m_PrintOriginalTableDetailTime = 1;
        info.m_PrintOriginalTableNormInterval = info.m_PrintOriginalTableRealInterval = 1;
        info.m_PrintOriginalTablePressure = info.m_PrintOriginalTableHeZai = 1;
        info.m_PrintOriginalTableTime = info.m_PrintOriginalTableTotle = info.m_PrintOriginalTableLevel = 1;
    }
    // Runs the preparation and one pass's begin on a PDF printer (the pass stays open).
    bool Begin(QPrinter& printer, CPrintInfo& pinfo, const QString& pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        if (!view->OnPreparePrinting())
            return false;
        view->OnBeginPrinting(printer, pinfo);
        return true;
    }
};

int PdfPages(const QString& pdf) {
    QProcess p;
    p.start("pdfinfo", {pdf});
    p.waitForFinished(20000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QString PdfPageText(const QString& pdf, int page) {
    QProcess p;
    p.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HavePoppler() {
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
           !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

Log_Struct LogEntry(const char* text, const std::string& time, int kind = 0) {
    Log_Struct e;
    e.m_nKind = kind;
    const std::string gbk = platform::text::Utf8ToGbk(text);
    std::strncpy(e.m_szText, gbk.c_str(), sizeof e.m_szText - 1);
    e.m_Time = platform::OleDateTime::Parse(time);
    return e;
}

} // namespace

TEST(ViewPrintPlan, CurvePagesFollowTheLayoutAndTheTimeCurvesComeLast) {
    struct Case {
        const char* name;
        int layout;
        bool q, lgq, lgt, t, equivalent;
        int qs, slgq, slgt, eq, C, time;
    };
    // Tables take T = 2 + 1 + 0 + 1 = 4 pages.
    const Case cases[] = {
        {"layout 0, three curves", 0, true, true, true, false, false, 5, 7, 6, 0, 3, 0},
        {"layout 0 with time curves", 0, true, true, true, true, false, 5, 7, 6, 0, 3, 8},
        {"layout 2, Q-s only", 2, true, false, false, false, false, 5, 0, 0, 0, 1, 0},
        {"layout 2, s-lgQ and s-lgt share", 2, false, true, true, false, false, 0, 5, 5, 0, 1, 0},
        {"layout 1, Q-s with s-lgt", 1, true, true, true, false, false, 5, 6, 5, 0, 2, 0},
        {"layout 3, all and the equivalent", 3, true, true, true, true, true, 5, 5, 5, 5, 1, 6},
        {"layout 0 leaves the equivalent out", 0, true, false, false, false, true, 5, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        PrintInfo_Struct info;
        info.m_PrintLayout = c.layout;
        info.m_PrintQ = c.q;
        info.m_PrintLgQ = c.lgq;
        info.m_PrintLgt = c.lgt;
        info.m_PrintT = c.t;
        const auto plan = CQEL_VZIVView::PlanPrintPages(2, 1, 0, 1, info, c.equivalent);
        EXPECT_EQ(plan.nFirst[0], c.qs) << c.name;
        EXPECT_EQ(plan.nFirst[1], c.slgq) << c.name;
        EXPECT_EQ(plan.nFirst[2], c.slgt) << c.name;
        EXPECT_EQ(plan.nFirst[6], c.eq) << c.name;
        EXPECT_EQ(plan.C, c.C) << c.name;
        for (int k = 3; k < 6; ++k)
            EXPECT_EQ(plan.nFirst[k], c.time) << c.name;
        EXPECT_EQ(plan.Total(), 4 + c.C + (c.t ? 1 : 0)) << c.name;
    }
}

TEST(ViewPrintJob, EveryItemOfACompressionTestPrintsTablesThenCurvesInOrder) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    DocRecipe recipe;
    // Enough rows for more than one detail page.
    recipe.loads.clear();
    for (int level = 1; level <= 10; ++level)
        for (int k = 0; k < 8; ++k)
            recipe.loads.push_back(100.0f * level);
    PrintFixture f(recipe);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("all.pdf");
    int seenDetail = 0, seenRecord = 0, seenSummary = 0;
    view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
    ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
    const auto& plan = f.view->m_PrintPlan;
    seenDetail = f.view->m_pGridDetail->GetPageCount();
    seenSummary = f.view->m_pGridSummary->GetPageCount();
    seenRecord = f.view->m_nRecordPages;
    EXPECT_GE(plan.D, 2);
    EXPECT_EQ(plan.D, seenDetail);
    EXPECT_EQ(plan.R, seenRecord);
    EXPECT_EQ(plan.S, seenSummary);
    EXPECT_EQ(plan.E, 0); // not a self-balanced test
    EXPECT_EQ(plan.C, 3);
    EXPECT_EQ(PdfPages(pdf), plan.D + plan.R + plan.E + plan.S + plan.C + 1);
    const QString name = QString::fromStdString(f.doc->m_ExpList[0].m_strName);
    EXPECT_TRUE(PdfPageText(pdf, 1).contains(name + "记录表"));
    EXPECT_TRUE(PdfPageText(pdf, plan.D + 1).contains(name + "原始数据表"));
    EXPECT_TRUE(PdfPageText(pdf, plan.D + plan.R + 1).contains(name + "汇总表"));
    const int T = plan.T();
    EXPECT_TRUE(PdfPageText(pdf, T + 1).contains("Q-s" + QString::fromStdString(g_strCurve)));
    EXPECT_TRUE(PdfPageText(pdf, T + 2).contains("s-lgt" + QString::fromStdString(g_strCurve)));
    EXPECT_TRUE(PdfPageText(pdf, T + 3).contains("s-lgQ" + QString::fromStdString(g_strCurve)));
    // The job's end: print-only grids released, the first curve page reset.
    EXPECT_EQ(f.view->m_pGridRecord, nullptr);
    EXPECT_EQ(f.set.m_nCurveStartPage, -1);
}

// Where the words of a PDF page stand, in points: pdftotext's bounding boxes.
struct PdfWord {
    QString text;
    double xMin, yMin, xMax, yMax;
};
std::vector<PdfWord> PdfPageWords(const QString& pdf, int page) {
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    p.waitForFinished(20000);
    std::vector<PdfWord> words;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    for (auto it = re.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

// The long straight lines drawn across a PDF page (frames, axes, table rules), in points: the
// stroked paths of pdftocairo's SVG, each segment that runs level or upright for more than
// `longer` points (20: ticks and arrow heads are left out), and the rules a page draws as thin
// filled bars, through their middle. Curve segments are left out.
struct PdfLine {
    double x1, y1, x2, y2;
};
std::vector<PdfLine> PdfPageLines(const QString& pdf, int page, double longer = 20) {
    QTemporaryDir dir;
    const QString svg = dir.filePath("page.svg");
    QProcess p;
    p.start("pdftocairo", {"-svg", "-f", QString::number(page), "-l", QString::number(page), pdf, svg});
    p.waitForFinished(20000);
    QFile file(svg);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression path(R"re(<path style="([^"]*)" d="([^"]*)"(?: transform="matrix\(([^)]*)\)")?)re");
    static const QRegularExpression step(R"re(([MLZC])\s*([-\d.]+)?\s*([-\d.]+)?)re");
    std::vector<PdfLine> lines;
    // The glyphs' outlines are defined before the page's drawing begins.
    const qsizetype body = std::max<qsizetype>(0, text.indexOf(QStringLiteral("<g id=\"surface")));
    for (auto it = path.globalMatch(text, body); it.hasNext();) {
        const auto m = it.next();
        double t[6] = {1, 0, 0, 1, 0, 0};
        if (const QStringList k = m.captured(3).split(','); k.size() == 6)
            for (int i = 0; i < 6; ++i)
                t[i] = k[i].toDouble();
        auto at = [&](double x, double y) {
            return QPointF(t[0] * x + t[2] * y + t[4], t[1] * x + t[3] * y + t[5]);
        };
        if (m.captured(1).contains("stroke:none") && m.captured(1).contains("fill:rgb") &&
            !m.captured(2).contains('C')) {
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            for (auto st = step.globalMatch(m.captured(2)); st.hasNext();) {
                const auto s = st.next();
                if (s.captured(1) == "Z")
                    continue;
                const QPointF q = at(s.captured(2).toDouble(), s.captured(3).toDouble());
                x0 = std::min(x0, q.x());
                x1 = std::max(x1, q.x());
                y0 = std::min(y0, q.y());
                y1 = std::max(y1, q.y());
            }
            const QRectF box(QPointF(x0, y0), QPointF(x1, y1));
            if (box.width() < 1.5 && box.height() > longer)
                lines.push_back({box.center().x(), box.top(), box.center().x(), box.bottom()});
            else if (box.height() < 1.5 && box.width() > longer)
                lines.push_back({box.left(), box.center().y(), box.right(), box.center().y()});
            continue;
        }
        if (!m.captured(1).contains("stroke:rgb"))
            continue;
        QPointF start, cur;
        bool have = false;
        for (auto st = step.globalMatch(m.captured(2)); st.hasNext();) {
            const auto s = st.next();
            const QString op = s.captured(1);
            if (op == "C") {
                have = false; // a curve: no straight segment from here
                continue;
            }
            QPointF next = op == "Z" ? start : at(s.captured(2).toDouble(), s.captured(3).toDouble());
            if (op == "M") {
                start = next;
            } else if (have) {
                const double dx = std::abs(next.x() - cur.x()), dy = std::abs(next.y() - cur.y());
                if ((dx < 0.5 && dy > longer) || (dy < 0.5 && dx > longer))
                    lines.push_back({cur.x(), cur.y(), next.x(), next.y()});
            }
            cur = next;
            have = true;
        }
    }
    return lines;
}

// Whether a line runs through a word: through its letters' middle, not along the edge of the box
// pdftotext gives them (which holds the font's full ascent and descent).
bool LineCrossesWord(const PdfLine& l, const PdfWord& w) {
    const double h = w.yMax - w.yMin;
    const double top = w.yMin + h * 0.3, bottom = w.yMax - h * 0.25;
    const double left = w.xMin + 1, right = w.xMax - 1;
    if (std::abs(l.x1 - l.x2) < 0.5) // upright
        return l.x1 > left && l.x1 < right && std::max(l.y1, l.y2) > top && std::min(l.y1, l.y2) < bottom;
    return l.y1 > top && l.y1 < bottom && std::max(l.x1, l.x2) > left && std::min(l.x1, l.x2) < right;
}

// The time-curve page: each title stands inside the page, above its own pane and below the
// head's level table (s-t top left, Q-t top right, lgQ-lgs bottom left), and the panes keep apart:
// no text of one runs over a text of another. A self-balanced test of both groups shown on four
// curve tabs draws its equivalent Q-s curve in the s-t slot: on the time page that curve takes the
// top left pane, in every layout but that of all curves on one page, whether or not its table is
// printed; in that layout it prints among all curves, and the time page's top left pane prints the
// s-t curve. So too with the print settings of a fresh install.
TEST(ViewPrintJob, TimeCurveTitlesStandAboveTheirPanesInsideThePage) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    struct Case {
        const char* name;
        DocRecipe recipe;
        int layout;
        bool equivalent; // the equivalent table and curve chosen
        const char* topLeft; // the top left pane's title, none without that pane
        bool defaults = false; // the settings of a fresh install with the time page chosen
        const char* fixture = nullptr; // a saved test instead of the recipe
        bool auxiliary = false; // the auxiliary curve tabs shown (s-t, Q-t, lgQ-lgs of their own)
    };
    const std::string suffix = g_strCurve;
    const DocRecipe selfBalanced = TwelveLevels(3, {1, 1, 0, 0}, 4);
    const char* const kJacks = "vz6/vz6_501_self_balanced_jacks.qel";
    const Case cases[] = {
        {"compression", DocRecipe{}, 0, true, "s-t"},
        {"self-balanced, layout 0", selfBalanced, 0, true, "等效Q-s"},
        {"self-balanced, layout 1", selfBalanced, 1, true, "等效Q-s"},
        {"self-balanced, layout 2", selfBalanced, 2, true, "等效Q-s"},
        {"self-balanced without the equivalent table", selfBalanced, 0, false, "等效Q-s"},
        {"self-balanced, layout 3", selfBalanced, 3, true, "s-t"},
        {"compression, default settings, layout 0", DocRecipe{}, 0, false, "s-t", true},
        {"compression, default settings, layout 1", DocRecipe{}, 1, false, "s-t", true},
        {"compression, default settings, layout 2", DocRecipe{}, 2, false, "s-t", true},
        {"compression, default settings, layout 3", DocRecipe{}, 3, false, "s-t", true},
        {"self-balanced, default settings, layout 0", selfBalanced, 0, false, "等效Q-s", true},
        {"self-balanced, default settings, layout 1", selfBalanced, 1, false, "等效Q-s", true},
        {"self-balanced, default settings, layout 2", selfBalanced, 2, false, "等效Q-s", true},
        {"self-balanced, default settings, layout 3", selfBalanced, 3, false, "等效Q-s", true},
        {"self-balanced with jacks, layout 0", {}, 0, true, "等效Q-s", false, kJacks},
        {"self-balanced with jacks, layout 1", {}, 1, true, "等效Q-s", false, kJacks},
        {"self-balanced with jacks, auxiliary tabs, layout 0", {}, 0, true, "s-t", false, kJacks, true},
        {"self-balanced with jacks, auxiliary tabs, layout 1", {}, 1, true, "s-t", false, kJacks, true},
        {"self-balanced with jacks, auxiliary tabs, layout 2", {}, 2, true, "s-t", false, kJacks, true},
        {"self-balanced with jacks, auxiliary tabs, layout 3", {}, 3, true, "s-t", false, kJacks, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintFixture f = c.fixture ? PrintFixture(c.fixture) : PrintFixture(c.recipe);
        if (c.auxiliary)
            f.view->OnAuxCurve();
        if (c.defaults) {
            f.Defaults(c.layout);
            f.info.m_PrintT = 1;
        } else {
            f.SelectAll(c.layout);
        }
        f.info.m_pPrintComTable = c.equivalent ? 1 : 0;
        if (!c.fixture)
            ASSERT_EQ(f.view->GetCurveTabCount(), c.recipe.type == 3 ? 4 : 3);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("time.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int last = PdfPages(pdf);
        const auto words = PdfPageWords(pdf, last);
        auto find = [&](const QString& text) -> const PdfWord* {
            for (const PdfWord& w : words)
                if (w.text == text)
                    return &w;
            return nullptr;
        };
        const PdfWord* st = c.topLeft ? find(QString::fromStdString(c.topLeft + suffix)) : nullptr;
        const PdfWord* qt = find(QString::fromStdString("Q-t" + suffix));
        const PdfWord* lg = find(QString::fromStdString("lgQ-lgs" + suffix));
        ASSERT_TRUE((st || !c.topLeft) && qt && lg) << PdfPageText(pdf, last).toStdString();
        // The level table's last row ("累计 沉降(mm)") ends above every title.
        double tableBottom = 0;
        for (const PdfWord& w : words)
            if (w.text.startsWith("累计"))
                tableBottom = std::max(tableBottom, w.yMax);
        ASSERT_GT(tableBottom, 0);
        const double pageWidth = 595, pageHeight = 842, middle = pageWidth / 2;
        for (const PdfWord* w : {st, qt, lg}) {
            if (!w)
                continue;
            EXPECT_GE(w->xMin, 0) << w->text.toStdString();
            EXPECT_LE(w->xMax, pageWidth) << w->text.toStdString();
            EXPECT_GT(w->yMin, tableBottom) << w->text.toStdString();
            EXPECT_LT(w->yMax, pageHeight) << w->text.toStdString();
        }
        if (st) {
            EXPECT_LT(st->xMax, middle);
            EXPECT_NEAR(qt->yMin, st->yMin, 2); // side by side
            // The top left pane under its title holds its chart: the axes drawn, not a blank slot.
            bool axes = false;
            for (const PdfLine& l : PdfPageLines(pdf, last))
                axes = axes || (std::max(l.x1, l.x2) < middle && std::min(l.y1, l.y2) > st->yMax &&
                                std::max(l.y1, l.y2) < lg->yMin);
            EXPECT_TRUE(axes) << "no chart in the top left pane";
        }
        EXPECT_GT(qt->xMin, middle - 20);
        EXPECT_LT(lg->xMax, middle);
        EXPECT_GT(lg->yMin, qt->yMax + 100); // the lower pane
        // The panes' scale labels and titles: none runs over another.
        for (size_t i = 0; i < words.size(); ++i)
            for (size_t j = i + 1; j < words.size(); ++j) {
                const PdfWord &a = words[i], &b = words[j];
                const double x = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                const double y = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
                EXPECT_FALSE(x > 1 && y > 2) << a.text.toStdString() << " runs over " << b.text.toStdString();
            }
    }
}

// A self-balanced test of both groups shown on four curve tabs, printed with all curves on one page
// and the equivalent curve chosen: the page of all curves prints Q-s, s-lgQ, s-lgt and the
// equivalent Q-s curve, and the time page's top left pane prints the s-t curve drawn from the
// record (its title, its time axis's title, its levels' loads and lines), as the report's pictures
// have it, not a blank quarter. The slot keeps the operator's scale of its equivalent curve.
TEST(ViewPrintJob, TimePageOfFourCurveTabsPrintsTheStCurveBesideAllCurvesOnOnePage) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    const std::string suffix = g_strCurve;
    struct Case {
        const char* name;
        DocRecipe recipe;
        const char* fixture;
    } cases[] = {
        {"self-balanced, 12 levels", TwelveLevels(3, {1, 1, 0, 0}, 4), nullptr},
        {"self-balanced with jacks", {}, "vz6/vz6_501_self_balanced_jacks.qel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintFixture f = c.fixture ? PrintFixture(c.fixture) : PrintFixture(c.recipe);
        ASSERT_EQ(f.view->GetCurveTabCount(), 4);
        f.SelectAll(3);
        f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = f.info.m_PrintTotleTable = 0;
        f.info.m_pPrintComTable = 1;
        // The operator's own scale on the slot's equivalent curve.
        CGraph* st = f.view->m_Graph[3];
        st->m_bRescale = false;
        st->m_fXMax = 12345.0f;
        st->m_fYMax = 321.0f;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("four.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int last = PdfPages(pdf);
        ASSERT_GE(last, 2);
        const QString all = PdfPageText(pdf, last - 1);
        for (const char* name : {"Q-s", "s-lgQ", "s-lgt", "等效Q-s"})
            EXPECT_TRUE(all.contains(QString::fromStdString(name + suffix))) << name << " on the page of all curves";
        const auto words = PdfPageWords(pdf, last);
        auto find = [&](const QString& text) -> const PdfWord* {
            for (const PdfWord& w : words)
                if (w.text == text)
                    return &w;
            return nullptr;
        };
        const PdfWord* title = find(QString::fromStdString("s-t" + suffix));
        const PdfWord* qt = find(QString::fromStdString("Q-t" + suffix));
        const PdfWord* lg = find(QString::fromStdString("lgQ-lgs" + suffix));
        ASSERT_TRUE(title && qt && lg) << PdfPageText(pdf, last).toStdString();
        EXPECT_EQ(find(QString::fromStdString("等效Q-s" + suffix)), nullptr) << "the equivalent curve printed twice";
        const double middle = 595 / 2.0;
        EXPECT_LT(title->xMax, middle);
        EXPECT_NEAR(title->yMin, qt->yMin, 2);
        // The quarter under the title, down to the lower pane's title.
        auto inQuarter = [&](const PdfWord& w) {
            return w.xMax < middle && w.yMin > title->yMax && w.yMax < lg->yMin;
        };
        bool timeTitle = false;
        int loads = 0;
        for (const PdfWord& w : words) {
            if (!inQuarter(w))
                continue;
            timeTitle = timeTitle || w.text == "t(min)";
            loads += w.text.endsWith(QStringLiteral("(kN)"));
        }
        EXPECT_TRUE(timeTitle) << "no time axis in the top left pane";
        EXPECT_GE(loads, 2) << "no level labelled in the top left pane";
        // The levels' lines: straight runs inside the quarter other than the frame and axes.
        int axes = 0;
        for (const PdfLine& l : PdfPageLines(pdf, last))
            axes += std::max(l.x1, l.x2) < middle && std::min(l.y1, l.y2) > title->yMax &&
                    std::max(l.y1, l.y2) < lg->yMin;
        EXPECT_GE(axes, 2) << "no chart in the top left pane";
        // The slot shows its equivalent curve on the operator's scale afterwards.
        EXPECT_EQ(f.view->GetCurveTabCount(), 4);
        EXPECT_FALSE(st->m_bRescale);
        EXPECT_EQ(st->m_fXMax, 12345.0f);
        EXPECT_EQ(st->m_fYMax, 321.0f);
    }
}

// The glyphs of a PDF page drawn more than once at the same spot (text printed over itself, which
// reads as bold), from the page rendered to SVG: one "glyph@x,y" entry per extra copy. The text
// extraction of pdftotext drops such copies, so it cannot see them.
QStringList OverprintedGlyphs(const QString& pdf, int page) {
    QTemporaryDir dir;
    const QString svg = dir.filePath("page.svg");
    QProcess p;
    p.start("pdftocairo", {"-svg", "-f", QString::number(page), "-l", QString::number(page), pdf, svg});
    p.waitForFinished(30000);
    QFile file(svg);
    if (!file.open(QIODevice::ReadOnly))
        return {"no svg"};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression re(R"re(<use xlink:href="#(glyph[^"]*)" x="([^"]*)" y="([^"]*)")re");
    QSet<QString> seen;
    QStringList twice;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString key = m.captured(1) + "@" + m.captured(2) + "," + m.captured(3);
        if (seen.contains(key))
            twice << key;
        seen.insert(key);
    }
    return twice;
}

// The table pages of a cyclic horizontal test (its record and raw-data tables, with the load
// direction column): every head is drawn once, in one weight with the others (no text printed over
// itself), and every rule of the head rows stands within the table's outer frame: none runs out
// left or right of it, none rises above its top. With the chosen tables and with the settings of a
// fresh install.
TEST(ViewPrintJob, CyclicTablePagesDrawEachHeadOnceAndEveryRuleWithinTheFrame) {
    if (!HavePoppler() || QStandardPaths::findExecutable("pdftocairo").isEmpty())
        GTEST_SKIP() << "no poppler";
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "settings of a fresh install" : "chosen tables");
        // a cyclic test of fast loading asks on opening whether its minute-0 readings are shown
        platform::ScriptedAnswers::Push(IDYES);
        PrintFixture f("vz6/vz6_501_cyclic_two_groups.qel");
        platform::ScriptedAnswers::Reset();
        if (fresh)
            f.Defaults(0);
        f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = 1;
        f.info.m_PrintQ = f.info.m_PrintLgQ = f.info.m_PrintLgt = f.info.m_PrintT = 0;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("cyclic.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const auto& plan = f.view->m_PrintPlan;
        ASSERT_GT(plan.D, 0);
        ASSERT_GT(plan.R, 0);
        for (const int page : {1, plan.D + 1}) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            const std::vector<PdfWord> words = PdfPageWords(pdf, page);
            const PdfWord* control = nullptr;
            for (const PdfWord& w : words)
                if (w.text == QStringLiteral("控载"))
                    control = &w;
            ASSERT_NE(control, nullptr) << PdfPageText(pdf, page).toStdString();
            EXPECT_EQ(OverprintedGlyphs(pdf, page).join(' ').toStdString(), "") << "text printed over itself";
            // The table's outer frame: its upright rules from the head row's top down.
            const std::vector<PdfLine> lines = PdfPageLines(pdf, page, 0.3);
            double top = 1e9, left = 1e9, right = -1e9;
            for (const PdfLine& l : lines)
                if (std::abs(l.x1 - l.x2) < 0.5 && std::max(l.y1, l.y2) > control->yMax) {
                    top = std::min({top, l.y1, l.y2});
                    left = std::min(left, l.x1);
                    right = std::max(right, l.x1);
                }
            ASSERT_LT(top, control->yMin);
            for (const PdfLine& l : lines) {
                if (std::max(l.y1, l.y2) < top - 0.6)
                    continue; // the head block over the table
                const std::string at = std::to_string(l.x1) + "," + std::to_string(l.y1) + " - " +
                                       std::to_string(l.x2) + "," + std::to_string(l.y2);
                EXPECT_GE(std::min(l.x1, l.x2), left - 0.6) << "a rule out left of the table: " << at;
                EXPECT_LE(std::max(l.x1, l.x2), right + 0.6) << "a rule out right of the table: " << at;
                EXPECT_GE(std::min(l.y1, l.y2), top - 0.6) << "a rule above the table: " << at;
            }
        }
    }
}

// Curves that share a page (the time curves; all curves of layout 3) draw the page's header,
// signature labels, footer and page number once: drawn once per curve on top of each other they
// print as bold.
TEST(ViewPrintJob, CurvePagesPrintTheirHeaderAndFooterOnce) {
    if (!HavePoppler() || QStandardPaths::findExecutable("pdftocairo").isEmpty())
        GTEST_SKIP() << "no poppler";
    for (const int layout : {0, 3}) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        PrintFixture f;
        f.SelectAll(layout);
        f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = f.info.m_PrintTotleTable = 0;
        f.info.m_HeadPrint = 1;
        f.info.m_HeadStr = "HeadLine";
        f.info.m_FootPrint = 1;
        f.info.m_FootStr = "FootLine";
        f.info.m_PagenumPrint = 1;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("frame.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int pages = PdfPages(pdf);
        ASSERT_GE(pages, 2);
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            int head = 0, foot = 0, check = 0;
            for (const PdfWord& w : PdfPageWords(pdf, page)) {
                head += w.text == "HeadLine";
                foot += w.text == "FootLine";
                check += w.text.startsWith(QStringLiteral("校核"));
            }
            EXPECT_EQ(head, 1);
            EXPECT_EQ(foot, 1);
            EXPECT_EQ(check, 1);
            const QStringList twice = OverprintedGlyphs(pdf, page);
            EXPECT_TRUE(twice.isEmpty()) << "text printed over itself: " << twice.join(' ').toStdString();
        }
    }
}

// The signature labels and the footer line (footer text, page number) stand apart on every page
// of the job, tables and curves, whatever the footer's size; and nothing of the page runs into the
// labels' line: not the table above them, nor a curve of the page's lower half (its axis title or
// load scale under the plot), in the layouts that place one there, nor a rule of the page (the
// frame around the curves, a table's rules, the footer's rule); with the test's own print
// settings and with those of a fresh install, for the saved tests of every kind too.
TEST(ViewPrintJob, SignatureLabelsKeepClearOfTheFooter) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    DocRecipe full; // full detail pages: the table runs down to the labels
    full.loads.clear();
    for (int level = 1; level <= 10; ++level)
        for (int k = 0; k < 8; ++k)
            full.loads.push_back(100.0f * level);
    DocRecipe slow = full; // a horizontal test of the slow method
    slow.type = 10;
    slow.dirs = {1, 1};
    struct Case {
        const char* name;
        DocRecipe recipe;
        int layout;
        int size;
        bool defaults = false; // the settings of a fresh install with the footer line
        const char* fixture = nullptr; // a saved test instead of the recipe
    };
    const DocRecipe selfBalanced = TwelveLevels(3, {1, 1, 0, 0}, 4);
    const DocRecipe fullSelfBalanced = TwelveLevels(3, {1, 1, 0, 0}, 8);
    const Case cases[] = {
        {"footer size 0", full, 0, 0},
        {"footer size 3", full, 0, 3},
        {"footer size 6", full, 0, 6},
        {"layout 1", full, 1, 0},
        {"horizontal, layout 2", slow, 2, 0},
        {"self-balanced, layout 3", selfBalanced, 3, 0},
        {"default settings, layout 0", full, 0, 0, true},
        {"default settings, layout 1", full, 1, 0, true},
        {"default settings, layout 2", full, 2, 0, true},
        {"default settings, layout 3", full, 3, 0, true},
        {"horizontal, default settings, layout 0", slow, 0, 0, true},
        {"horizontal, default settings, layout 1", slow, 1, 0, true},
        {"horizontal, default settings, layout 2", slow, 2, 0, true},
        {"horizontal, default settings, layout 3", slow, 3, 0, true},
        {"self-balanced, default settings, layout 0", fullSelfBalanced, 0, 0, true},
        {"self-balanced, default settings, layout 1", fullSelfBalanced, 1, 0, true},
        {"self-balanced, default settings, layout 2", fullSelfBalanced, 2, 0, true},
        {"self-balanced, default settings, layout 3", fullSelfBalanced, 3, 0, true},
        {"saved self-balanced test, default settings", {}, 0, 0, true, "vz6/vz6_501_self_balanced_jacks.qel"},
        {"saved twelve levels, default settings", {}, 0, 0, true, "vz6/vz6_501_12_levels.qel"},
        {"saved twelve levels, default settings, layout 3", {}, 3, 0, true, "vz6/vz6_501_12_levels.qel"},
        {"saved cyclic test, default settings", {}, 0, 0, true, "vz6/vz6_501_cyclic_two_groups.qel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // a cyclic test of fast loading asks on opening whether its minute-0 readings are shown
        platform::ScriptedAnswers::Push(IDYES);
        PrintFixture f = c.fixture ? PrintFixture(c.fixture) : PrintFixture(c.recipe);
        platform::ScriptedAnswers::Reset();
        if (c.defaults)
            f.Defaults(c.layout);
        else
            f.SelectAll(c.layout);
        f.info.m_FootPrint = 1;
        f.info.m_FootStr = "FootLine";
        f.info.m_PagenumPrint = 1;
        f.set.m_npfhei = c.size;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("footer.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int pages = PdfPages(pdf);
        ASSERT_GE(pages, c.fixture ? 3 : 4);
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            const auto words = PdfPageWords(pdf, page);
            const auto rules = PdfPageLines(pdf, page);
            const PdfWord* footer = nullptr;
            std::vector<const PdfWord*> labels;
            for (const PdfWord& w : words) {
                if (w.text == "FootLine")
                    footer = &w;
                if (w.text.startsWith(QStringLiteral("校核")) || w.text == QStringLiteral("试验:") ||
                    w.text == QStringLiteral("试验："))
                    labels.push_back(&w);
            }
            ASSERT_TRUE(footer);
            ASSERT_FALSE(labels.empty());
            for (const PdfWord* l : labels) {
                EXPECT_LT(l->yMax + 1, footer->yMin)
                    << l->text.toStdString() << " " << l->yMin << "-" << l->yMax << " footer " << footer->yMin << "-"
                    << footer->yMax;
                // Nor does anything above them reach down into their line.
                for (const PdfWord& w : words)
                    if (&w != l && std::find(labels.begin(), labels.end(), &w) == labels.end() && w.yMax < footer->yMin)
                        EXPECT_FALSE(w.yMin < l->yMax - 1 && l->yMin + 1 < w.yMax)
                            << l->text.toStdString() << " meets " << w.text.toStdString();
                // No rule runs through the labels' line: a level rule neither between the top and
                // the foot of its letters, nor an upright one between their ends.
                for (const PdfLine& r : rules) {
                    const bool level = std::abs(r.y1 - r.y2) < 0.5;
                    const bool through =
                        level ? r.y1 > l->yMin && r.y1 < l->yMax && std::max(r.x1, r.x2) > l->xMin &&
                                    std::min(r.x1, r.x2) < l->xMax
                              : r.x1 > l->xMin && r.x1 < l->xMax && std::max(r.y1, r.y2) > l->yMin &&
                                    std::min(r.y1, r.y2) < l->yMax;
                    EXPECT_FALSE(through) << "rule (" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2
                                          << ") runs through " << l->text.toStdString() << " (" << l->xMin
                                          << "," << l->yMin << ")-(" << l->xMax << "," << l->yMax << ")";
                }
            }
        }
    }
}

// Every curve page of a job begins with the test's head block (工程名称, 检测日期 ...): above the
// curves' titles and everything else the page holds; with the settings of a fresh install. (A
// horizontal test's curve pages carry no head items.)
TEST(ViewPrintJob, EveryCurvePageBeginsWithTheHeadBlock) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    struct Case {
        const char* name;
        const char* fixture;
        int layout;
        DocRecipe recipe = {};
    };
    const Case cases[] = {
        {"self-balanced", "vz6/vz6_501_self_balanced_jacks.qel", 0},
        {"twelve levels", "vz6/vz6_501_12_levels.qel", 0},
        {"twelve levels, all curves on one page", "vz6/vz6_501_12_levels.qel", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScriptedAnswers::Push(IDYES);
        PrintFixture f = c.fixture ? PrintFixture(c.fixture) : PrintFixture(c.recipe);
        platform::ScriptedAnswers::Reset();
        f.Defaults(c.layout);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("head.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int pages = PdfPages(pdf);
        const int first = f.view->m_PrintPlan.T() + 1;
        ASSERT_GE(pages, first) << "no curve page";
        for (int page = first; page <= pages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            const auto words = PdfPageWords(pdf, page);
            const PdfWord *name = nullptr, *date = nullptr;
            for (const PdfWord& w : words) {
                if (w.text.startsWith(QStringLiteral("工程名称")))
                    name = &w;
                if (w.text.startsWith(QStringLiteral("检测日期")))
                    date = &w;
            }
            ASSERT_TRUE(name) << "no head block";
            ASSERT_TRUE(date) << "no head block";
            const double headTop = std::min(name->yMin, date->yMin),
                         headBottom = std::max(name->yMax, date->yMax);
            int titles = 0;
            for (const PdfWord& w : words) {
                EXPECT_GE(w.yMin, headTop - 0.5) << w.text.toStdString() << " stands above the head block";
                if (w.text.contains(QString::fromStdString(g_strCurve))) {
                    ++titles;
                    EXPECT_GT(w.yMin, headBottom) << w.text.toStdString() << " stands beside the head block";
                }
            }
            EXPECT_GT(titles, 0);
        }
    }
}

// The rows of the printed record table, page by page, each by the interval of its reading: the
// word right of its clock time. A load level starts at the interval 0.
std::vector<std::vector<QString>> PrintedIntervals(const QString& pdf, int firstPage, int lastPage) {
    static const QRegularExpression clock(R"(^\d\d:\d\d:\d\d$)");
    std::vector<std::vector<QString>> pages;
    for (int page = firstPage; page <= lastPage; ++page) {
        std::vector<PdfWord> words = PdfPageWords(pdf, page);
        std::sort(words.begin(), words.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
        std::vector<QString> rows;
        for (const PdfWord& t : words) {
            if (!clock.match(t.text).hasMatch())
                continue;
            const PdfWord* next = nullptr;
            const double mid = (t.yMin + t.yMax) / 2;
            for (const PdfWord& w : words)
                if (w.xMin > t.xMax && std::abs((w.yMin + w.yMax) / 2 - mid) < 2 &&
                    (!next || w.xMin < next->xMin))
                    next = &w;
            rows.push_back(next ? next->text : QString());
        }
        pages.push_back(rows);
    }
    return pages;
}

// A page break of a printed record table falls between two load levels where the level it would
// cut fits a page; a level longer than a page is broken where each page keeps at least three of
// its rows: no page starts or ends with one or two rows of a level. Checked on the printed pages
// of saved tests and of tests whose levels fall across the breaks, with the settings of a fresh
// install and with every column printed.
TEST(ViewPrintJob, RecordTablePageBreaksKeepALevelsRowsTogether) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    struct Case {
        const char* name;
        const char* fixture;
        DocRecipe recipe = {};
        bool defaults = true;
    };
    DocRecipe longLevel; // one level of more readings than a page holds
    longLevel.loads.clear();
    for (int level = 1; level <= 3; ++level)
        longLevel.loads.insert(longLevel.loads.end(), level == 2 ? 70 : 7, 100.0f * level);
    DocRecipe uneven; // levels of 5 to 11 readings: their ends fall all over the page
    uneven.loads.clear();
    for (int level = 1; level <= 14; ++level)
        uneven.loads.insert(uneven.loads.end(), 5 + level % 7, 100.0f * level);
    const Case cases[] = {
        {"saved twelve levels", "vz6/vz6_501_12_levels.qel"},
        {"saved twenty levels", "vz6/vz6_501_20_levels.qel"},
        {"self-balanced, twelve levels of nine", nullptr, TwelveLevels(3, {1, 1, 0, 0}, 9)},
        {"self-balanced, twelve levels of eleven", nullptr, TwelveLevels(3, {1, 1, 0, 0}, 11)},
        {"levels of five to eleven readings", nullptr, uneven},
        {"levels of five to eleven readings, every column", nullptr, uneven, false},
        {"a level longer than a page", nullptr, longLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintFixture f = c.fixture ? PrintFixture(c.fixture) : PrintFixture(c.recipe);
        if (c.defaults)
            f.Defaults(0);
        f.info.m_PrintDetailTable = 1;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("levels.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int D = f.view->m_PrintPlan.D;
        ASSERT_GE(D, 2) << "the table takes one page";
        const auto pages = PrintedIntervals(pdf, 1, D);
        size_t most = 0; // rows the fullest page holds
        for (const auto& rows : pages)
            most = std::max(most, rows.size());
        // The levels in print order, each as the rows it has on each of its pages.
        std::vector<std::vector<int>> levels;
        for (const auto& rows : pages) {
            bool pageStart = true;
            for (const QString& interval : rows) {
                if (levels.empty() || interval == "0")
                    levels.push_back({});
                if (pageStart || levels.back().empty())
                    levels.back().push_back(0);
                ++levels.back().back();
                pageStart = false;
            }
        }
        ASSERT_GT(levels.size(), 2u);
        for (size_t k = 0; k < levels.size(); ++k) {
            const auto& parts = levels[k];
            if (parts.size() < 2)
                continue;
            int rows = 0;
            std::string shares;
            for (const int n : parts) {
                rows += n;
                shares += std::to_string(n) + " ";
            }
            SCOPED_TRACE(testing::Message()
                         << "level " << k + 1 << " of " << rows << " rows, by page " << shares);
            EXPECT_GT(static_cast<size_t>(rows), most) << "a level that fits a page is broken";
            for (const int n : parts)
                EXPECT_GE(n, 3) << "a page holds only " << n << " rows of the level";
        }
    }
}

// The glyph height (points) most words of a page's table body have: the numbers of its cells.
double BodyGlyphHeight(const std::vector<PdfWord>& words) {
    static const QRegularExpression number(R"(^-?[0-9][0-9.:]*$)");
    std::map<int, int> counts; // in hundredths of a point
    for (const PdfWord& w : words)
        if (number.match(w.text).hasMatch())
            ++counts[static_cast<int>(std::lround((w.yMax - w.yMin) * 100))];
    int best = 0, seen = 0;
    for (const auto& [h, n] : counts)
        if (n > seen)
            best = h, seen = n;
    return best / 100.0;
}

// Each table of a job prints at the largest scale its pages allow, all its pages at that one
// scale: as wide as the paper between the frame's margins, or, narrower (the eight columns of a
// self-balanced test's summary beside its wide record tables), centred with its numbers as large
// as the job's head size. The head over each table (工程名称, 检测日期 ...) is printed at least as
// large as the table's numbers.
TEST(ViewPrintJob, EachTablePrintsAtTheLargestScaleItsPagesAllow) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    DocRecipe recipe;
    recipe.loads.clear();
    for (int level = 1; level <= 12; ++level)
        for (int k = 0; k < 8; ++k)
            recipe.loads.push_back(100.0f * level);
    for (const char* fixture : {static_cast<const char*>(nullptr), "vz6/vz6_501_self_balanced_jacks.qel"}) {
        SCOPED_TRACE(fixture ? fixture : "compression, 12 levels");
        PrintFixture f(fixture ? OpenDoc(fixture) : MakeDoc(recipe));
        f.set.m_bDetailHead = f.set.m_bOriginalHead = f.set.m_bTotalHead = 1;
        f.info.m_pPrintComTable = 0;
        f.info.m_PrintQ = f.info.m_PrintLgQ = f.info.m_PrintLgt = f.info.m_PrintT = 0;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("scale.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const auto& plan = f.view->m_PrintPlan;
        ASSERT_GT(plan.D, 0);
        ASSERT_GT(plan.R, 0);
        ASSERT_GT(plan.S, 0);
        // A4 between the frame's margins, in points.
        const double left = f.info.m_nMarginLeft * 72 / 25.4, right = 595.28 - f.info.m_nMarginRight * 72 / 25.4;
        const double headPoints = f.info.m_npheadhei;
        std::map<std::string, double> bodies;
        for (const auto& [name, first, count] : {std::tuple{"detail", 1, plan.D}, std::tuple{"raw", plan.D + 1, plan.R},
                                                 std::tuple{"summary", plan.D + plan.R + 1, plan.S}}) {
            double reference = 0;
            for (int page = first; page < first + count; ++page) {
                SCOPED_TRACE(testing::Message() << name << " table, page " << page);
                const auto words = PdfPageWords(pdf, page);
                const double body = BodyGlyphHeight(words);
                ASSERT_GT(body, 0);
                if (reference == 0)
                    reference = body;
                EXPECT_NEAR(body, reference, 0.02 * reference) << "a page of the table printed at another scale";
                double x0 = 1e9, x1 = -1e9;
                for (const PdfLine& l : PdfPageLines(pdf, page, 3))
                    if (std::abs(l.x1 - l.x2) < 0.5)
                        x0 = std::min(x0, l.x1), x1 = std::max(x1, l.x1);
                ASSERT_LT(x0, x1) << "no table rules";
                if (x0 > left + 1.5 || x1 < right - 1.5) {
                    EXPECT_NEAR(x0 - left, right - x1, 1.5) << "a narrower table stands centred";
                    EXPECT_GE(body, headPoints) << "a table narrower than the page (" << x0 << "-" << x1
                                                << ") printed smaller than the page allows";
                }
                if (page == first)
                    for (const PdfWord& w : words)
                        if (w.text.startsWith(QStringLiteral("工程名称")) || w.text.startsWith(QStringLiteral("检测日期")))
                            EXPECT_GE(w.yMax - w.yMin, body - 0.05) << "the head is smaller than the table";
            }
            bodies[name] = reference;
        }
        // The summary, narrower than the record tables, prints larger than they do.
        EXPECT_GT(bodies["summary"], bodies["raw"]);
    }
}

// A job of tables and curves sets its head blocks (工程名称, 试桩编号, 检测日期 ...) in one size on
// every page, table pages of different scales and curve pages alike, and signs every page with
// the same labels, "试验:" and "校核:".
TEST(ViewPrintJob, HeadBlocksAndSignatureLabelsReadAlikeOnEveryPageOfAJob) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    for (const char* fixture : {"vz6/vz6_501_self_balanced_jacks.qel", "vz6/vz6_501_plate_kpa.qel"}) {
        SCOPED_TRACE(fixture);
        PrintFixture f(fixture);
        f.set.m_bDetailHead = f.set.m_bOriginalHead = f.set.m_bTotalHead = 1;
        f.info.m_PrintLable = 0; // the labels on every page
        QTemporaryDir dir;
        const QString pdf = dir.filePath("heads.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int pages = PdfPages(pdf);
        ASSERT_GT(pages, f.view->m_PrintPlan.T() + 1) << "tables and curves";
        double size = 0;
        double pitch = 0; // from the head's first line (工程名称) to its second (检测日期)
        int headPages = 0;
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            QStringList labels;
            bool head = false;
            double nameTop = -1, dateTop = -1;
            for (const PdfWord& w : PdfPageWords(pdf, page)) {
                if (w.text.startsWith(QStringLiteral("试验")) || w.text.startsWith(QStringLiteral("校核")))
                    labels << w.text;
                if (!w.text.startsWith(QStringLiteral("工程名称")) && !w.text.startsWith(QStringLiteral("试桩编号")) &&
                    !w.text.startsWith(QStringLiteral("检测日期")))
                    continue;
                head = true;
                if (size == 0)
                    size = w.yMax - w.yMin;
                EXPECT_NEAR(w.yMax - w.yMin, size, 0.3) << w.text.toStdString() << " in another size";
                if (w.text.startsWith(QStringLiteral("工程名称")) && nameTop < 0)
                    nameTop = w.yMin;
                if (w.text.startsWith(QStringLiteral("检测日期")) && dateTop < 0)
                    dateTop = w.yMin;
            }
            // the head's rows are as tall on every page: the lines stand as far apart
            if (nameTop >= 0 && dateTop > nameTop) {
                if (pitch == 0)
                    pitch = dateTop - nameTop;
                EXPECT_NEAR(dateTop - nameTop, pitch, 0.1 * pitch) << "the head's rows at another height";
            }
            headPages += head;
            EXPECT_EQ(labels.join(' ').toStdString(), "试验: 校核:");
        }
        EXPECT_GT(headPages, 2) << "head blocks over the tables and on the curve pages";
    }
}

// The printed scale of a job does not follow the window: the same test printed from a narrow and
// from a wide window, its tables over the whole form or beside the curves, prints every table
// page with the same text heights; the window's tables keep their own widths.
TEST(ViewPrintJob, TablePagesPrintAtTheSameScaleWhateverTheWindowsWidth) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    DocRecipe recipe;
    recipe.loads.clear();
    for (int level = 1; level <= 12; ++level)
        for (int k = 0; k < 8; ++k)
            recipe.loads.push_back(100.0f * level);
    for (const bool tablesOnly : {false, true}) {
        SCOPED_TRACE(tablesOnly ? "tables over the whole form" : "tables beside the curves");
        std::map<int, double> reference; // page -> body glyph height at the first width
        for (const int width : {900, 1900}) {
            SCOPED_TRACE(testing::Message() << "window " << width << " px wide");
            PrintFixture f(recipe);
            f.view->show();
            f.view->resize(width, 700);
            f.view->OnSize(view::SIZE_RESTORED, width, 700);
            if (tablesOnly)
                f.view->OnChartSwitch();
            f.info.m_PrintQ = f.info.m_PrintLgQ = f.info.m_PrintLgt = f.info.m_PrintT = 0;
            QTemporaryDir dir;
            const QString pdf = dir.filePath("window.pdf");
            view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
            auto widths = [&] {
                std::vector<int> w;
                for (CGridCtrl* g : {f.view->m_pGridDetail, f.view->m_pGridSummary})
                    for (int c = 0; c < g->GetColumnCount(); ++c)
                        w.push_back(g->GetColumnWidth(c));
                return w;
            };
            const std::vector<int> screen = widths();
            ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
            EXPECT_EQ(widths(), screen) << "the window's tables keep their widths after the job";
            const auto& plan = f.view->m_PrintPlan;
            for (const int page : {1, plan.D + 1, plan.D + plan.R + 1}) {
                const double body = BodyGlyphHeight(PdfPageWords(pdf, page));
                ASSERT_GT(body, 0) << "page " << page;
                if (!reference.count(page))
                    reference[page] = body;
                EXPECT_NEAR(body, reference[page], 0.02 * reference[page]) << "page " << page;
            }
        }
    }
}

// Every page of a job, table pages printed at the scale of a wide table and curve pages alike,
// carries its frame at one size and in one place: the page header, the signature labels, the
// footer text and the page number, the footer no smaller than the tables' numbers.
TEST(ViewPrintJob, PageFrameIsOneSizeAndPlaceOnEveryPageOfAJob) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    struct Case {
        const char* name;
        int type;
        std::vector<int> dirs;
    };
    for (const Case& c : {Case{"compression", 0, {1, 1}}, Case{"self-balanced", 3, {1, 1, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        PrintFixture f(TwelveLevels(c.type, c.dirs, 8));
        f.set.m_bDetailHead = f.set.m_bOriginalHead = f.set.m_bTotalHead = 1;
        f.info.m_HeadPrint = 1;
        f.info.m_HeadStr = "HeadLine";
        f.info.m_FootPrint = 1;
        f.info.m_FootStr = "页脚文字 FOOTER";
        f.info.m_PagenumPrint = 1;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("frame.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int pages = PdfPages(pdf);
        ASSERT_GT(f.view->m_PrintPlan.T(), 0);
        ASSERT_GT(pages, f.view->m_PrintPlan.T());
        const double body = BodyGlyphHeight(PdfPageWords(pdf, 1));
        ASSERT_GT(body, 0);
        std::map<QString, PdfWord> first; // the frame's words on page 1
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            std::map<QString, PdfWord> frame;
            for (const PdfWord& w : PdfPageWords(pdf, page))
                if (w.text == "HeadLine" || w.text == "FOOTER" || w.text.startsWith(QStringLiteral("试验")) ||
                    w.text.startsWith(QStringLiteral("校核")))
                    frame[w.text.left(2)] = w;
                else if (w.text == QString::number(page) && w.yMin > 842 - 60)
                    frame["page"] = w;
            ASSERT_EQ(frame.size(), 5u) << "header, labels, footer and page number";
            EXPECT_GE(frame["page"].yMax - frame["page"].yMin, body - 0.05)
                << "the page number is smaller than a table's numbers";
            if (page == 1) {
                first = frame;
                continue;
            }
            for (const auto& [key, w] : frame) {
                const PdfWord& w1 = first[key];
                EXPECT_NEAR(w.yMax - w.yMin, w1.yMax - w1.yMin, 0.2)
                    << key.toStdString() << " at another size";
                EXPECT_NEAR(w.yMin, w1.yMin, 0.5) << key.toStdString() << " at another height";
                // The page number's digits differ: it keeps its right end; the others their left.
                if (key == "page")
                    EXPECT_NEAR(w.xMax, w1.xMax, 0.5) << "the page number moves";
                else
                    EXPECT_NEAR(w.xMin, w1.xMin, 0.5) << key.toStdString() << " moves";
            }
        }
    }
}

// The head block above a table (工程名称, 试桩编号, ...) and the table itself stand between the
// margins of the page frame on every table page: from the left end of the signature labels to
// the right end of a page number set at the right margin. A narrower table centred under the
// job's widest keeps its head block to the same bounds.
TEST(ViewPrintJob, HeadBlockAndTableStayWithinThePageFrameMargins) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    struct Case {
        const char* name;
        int type;
        std::vector<int> dirs;
    };
    for (const Case& c : {Case{"compression", 0, {1, 1}}, Case{"self-balanced", 3, {1, 1, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        PrintFixture f(TwelveLevels(c.type, c.dirs, 8));
        f.set.m_bDetailHead = f.set.m_bOriginalHead = f.set.m_bTotalHead = 1;
        f.info.m_HeadPrint = 1;
        f.info.m_HeadStr = "HeadLine";
        f.info.m_PagenumPrint = 1;
        f.info.m_PagenumPosition = 2; // right
        QTemporaryDir dir;
        const QString pdf = dir.filePath("margins.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int tablePages = f.view->m_PrintPlan.T();
        ASSERT_GT(tablePages, 0);
        for (int page = 1; page <= tablePages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            const std::vector<PdfWord> words = PdfPageWords(pdf, page);
            double left = -1, right = -1, footTop = 1e9, headBottom = -1;
            for (const PdfWord& w : words) {
                if (w.text.startsWith(QStringLiteral("试验")))
                    left = w.xMin, footTop = std::min(footTop, w.yMin);
                else if (w.text == QString::number(page) && w.yMin > 842 - 60)
                    right = w.xMax, footTop = std::min(footTop, w.yMin);
                else if (w.text == "HeadLine")
                    headBottom = w.yMax;
            }
            ASSERT_GT(left, 0) << "no signature label";
            ASSERT_GT(right, left) << "no page number";
            ASSERT_GT(headBottom, 0) << "no header";
            bool head = false;
            for (const PdfWord& w : words) {
                if (w.yMin <= headBottom || w.yMin >= footTop)
                    continue; // the frame itself
                head = head || w.text.startsWith(QStringLiteral("工程名称"));
                EXPECT_GE(w.xMin, left - 0.5) << w.text.toStdString() << " runs past the left margin";
                EXPECT_LE(w.xMax, right + 0.5) << w.text.toStdString() << " runs past the right margin";
            }
            if (page == 1) {
                EXPECT_TRUE(head) << "no head block on the first table page";
            }
        }
    }
}

// The head block over the first page of every printed table (工程名称, 试桩编号, 检测日期, 桩长 ...)
// of every test type, with the print choices of the tests above and with the default ones (the
// equivalent table chosen), and the equivalent table printed alone at the large scale of its
// three columns: all its lines are set in one size, no smaller than the table's numbers; it
// starts at the table's left edge, a narrower table's too; and no text of the table, its heads
// included, touches the rules of its cell.
TEST(ViewPrintJob, TableHeadBlocksPrintInOneSizeAlignedWithTheirTables) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    enum Choices { Chosen, Defaults, FreshInstall, EquivalentAlone };
    struct Case {
        const char* name;
        const char* fixture; // else the recipe
        DocRecipe recipe;
        std::vector<Choices> choices;
        const char* project = nullptr; // the project's name, when not the test's own
    };
    const Case cases[] = {
        {"compression, 12 levels", nullptr, TwelveLevels(0, {1, 1}, 8), {Chosen, Defaults, FreshInstall}},
        {"uplift, 12 levels", nullptr, TwelveLevels(1, {0, 0}, 8), {Chosen, Defaults, FreshInstall}},
        {"plate", "vz6/vz6_501_plate_kpa.qel", {}, {Chosen, Defaults, FreshInstall}},
        {"horizontal, slow", "vz6/vz6_501_horizontal.qel", {}, {Chosen, Defaults, FreshInstall}},
        {"horizontal, cyclic", "vz6/vz6_501_cyclic_two_groups.qel", {}, {Chosen, Defaults, FreshInstall}},
        {"self-balanced", "vz6/vz6_501_self_balanced.qel", {}, {Chosen, Defaults, FreshInstall, EquivalentAlone}},
        {"self-balanced with jacks", "vz6/vz6_501_self_balanced_jacks.qel", {}, {Chosen, Defaults, FreshInstall}},
        {"self-balanced, 12 levels",
         nullptr,
         TwelveLevels(3, {1, 1, 0, 0}, 8),
         {Chosen, Defaults, FreshInstall, EquivalentAlone}},
        // a name longer than the narrow table is wide breaks onto a second line
        {"self-balanced, a long project name",
         "vz6/vz6_501_self_balanced.qel",
         {},
         {Chosen, EquivalentAlone},
         "滨江新区综合交通枢纽配套工程北区二期桩基础静载试验检测项目"},
    };
    for (const Case& c : cases)
        for (const Choices choices : c.choices) {
            SCOPED_TRACE(testing::Message() << c.name << ", "
                                            << (choices == Chosen     ? "chosen tables"
                                                : choices == Defaults     ? "default settings"
                                                : choices == FreshInstall ? "settings of a fresh install"
                                                                          : "equivalent table alone"));
            // a cyclic test of fast loading asks on opening whether its minute-0 readings are shown
            platform::ScriptedAnswers::Push(IDYES);
            PrintFixture f(c.fixture ? OpenDoc(c.fixture) : MakeDoc(c.recipe));
            platform::ScriptedAnswers::Reset();
            if (c.project)
                f.doc->m_InitSetDlg.m_strProjectName = c.project;
            if (choices == Defaults)
                CPrintSetDlg::SetLanguageDefaults(f.info);
            if (choices == FreshInstall)
                f.Defaults(f.info.m_PrintLayout);
            f.info.m_pPrintComTable = 1;
            if (choices == EquivalentAlone)
                f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = f.info.m_PrintTotleTable = 0;
            f.info.m_PrintQ = f.info.m_PrintLgQ = f.info.m_PrintLgt = f.info.m_PrintT = 0;
            QTemporaryDir dir;
            const QString pdf = dir.filePath("heads.pdf");
            view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
            ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
            const auto& plan = f.view->m_PrintPlan;
            std::vector<int> firstPages;
            for (const auto& [first, count] :
                 {std::pair{1, plan.D}, std::pair{plan.D + 1, plan.R}, std::pair{plan.D + plan.R + 1, plan.E},
                  std::pair{plan.D + plan.R + plan.E + 1, plan.S}})
                if (count > 0)
                    firstPages.push_back(first);
            ASSERT_FALSE(firstPages.empty());
            if (choices != Chosen && c.recipe.type == 3) {
                EXPECT_EQ(plan.E, 1) << "the equivalent table is printed";
            }
            for (const int page : firstPages) {
                SCOPED_TRACE(testing::Message() << "page " << page);
                const std::vector<PdfWord> words = PdfPageWords(pdf, page);
                const std::vector<PdfLine> lines = PdfPageLines(pdf, page, 3);
                const double body = BodyGlyphHeight(words);
                ASSERT_GT(body, 0);
                // The head block: the lines under the title whose items read "key:  value", one
                // after the other; then the table, whose rules all start below the block.
                const PdfWord* title = nullptr;
                for (const PdfWord& w : words)
                    if (w.text.endsWith(QStringLiteral("表")) && (!title || w.yMin < title->yMin))
                        title = &w;
                ASSERT_NE(title, nullptr) << "no title";
                std::vector<const PdfWord*> keys;
                for (const PdfWord& w : words)
                    if (w.yMin > title->yMax - 1 &&
                        (w.text.endsWith(':') || w.text.endsWith(QStringLiteral("："))))
                        keys.push_back(&w);
                std::sort(keys.begin(), keys.end(),
                          [](const PdfWord* a, const PdfWord* b) { return a->yMin < b->yMin; });
                double headBottom = title->yMax;
                for (const PdfWord* k : keys)
                    if (k->yMin < headBottom + 2.5 * (k->yMax - k->yMin))
                        headBottom = std::max(headBottom, k->yMax);
                ASSERT_GT(headBottom, title->yMax) << "no head block";
                double tableTop = 1e9, tableLeft = 1e9, tableRight = -1e9, frameLeft = 1e9;
                for (const PdfLine& l : lines) {
                    if (std::abs(l.x1 - l.x2) >= 0.5)
                        continue;
                    const double top = std::min(l.y1, l.y2), bottom = std::max(l.y1, l.y2);
                    if (top > headBottom - 2) {
                        tableTop = std::min(tableTop, top);
                        tableLeft = std::min(tableLeft, l.x1);
                        tableRight = std::max(tableRight, l.x1);
                    } else if (bottom > title->yMax) {
                        frameLeft = std::min(frameLeft, l.x1); // the head block's own frame
                    }
                }
                ASSERT_LT(tableLeft, 1e9) << "no table rules ";
                std::vector<const PdfWord*> head;
                for (const PdfWord& w : words)
                    if (&w != title && w.yMin > title->yMax - 1 && w.yMax < tableTop + 1)
                        head.push_back(&w);
                ASSERT_TRUE(std::any_of(head.begin(), head.end(), [](const PdfWord* w) {
                    return w->text.startsWith(QStringLiteral("工程名称"));
                })) << "no 工程名称 in the head block";
                double low = 1e9, high = 0, left = frameLeft;
                const PdfWord *lowest = nullptr, *highest = nullptr;
                for (const PdfWord* w : head) {
                    EXPECT_LE(w->xMax, tableRight + 0.5)
                        << w->text.toStdString() << " runs past the table's right rule";
                    const double h = w->yMax - w->yMin;
                    if (h < low)
                        low = h, lowest = w;
                    if (h > high)
                        high = h, highest = w;
                    left = std::min(left, w->xMin);
                }
                EXPECT_LE(high, low * 1.05)
                    << "head lines in more than one size: " << highest->text.toStdString() << " " << high
                    << " pt high, " << lowest->text.toStdString() << " " << low;
                EXPECT_GE(low, body - 0.05)
                    << lowest->text.toStdString() << " is smaller than the table's numbers";
                // The block's last line keeps clear of the table's top rule.
                for (const PdfWord* w : head)
                    EXPECT_LE(w->yMax, tableTop - 0.15 * (w->yMax - w->yMin))
                        << w->text.toStdString() << " (foot at " << w->yMax << ") touches the table's top rule at "
                        << tableTop;
                // The block (its frame, else its first letters) starts at the table's left rule.
                EXPECT_GE(left, tableLeft - 0.5) << "the head block starts left of its table";
                EXPECT_LE(left, tableLeft + body) << "the head block starts right of its table (at " << left
                                                  << ", the table at " << tableLeft << ")";
                // No word of the block or the table meets an upright rule beside it: a cell keeps
                // room on both sides.
                for (const PdfWord& w : words) {
                    if (w.yMin < title->yMax - 1)
                        continue;
                    const double middle = (w.yMin + w.yMax) / 2, pad = 0.15 * (w.yMax - w.yMin);
                    for (const PdfLine& l : lines)
                        if (std::abs(l.x1 - l.x2) < 0.5 && std::min(l.y1, l.y2) < middle &&
                            std::max(l.y1, l.y2) > middle) {
                            EXPECT_FALSE(l.x1 > w.xMin - pad && l.x1 < w.xMax + pad)
                                << w.text.toStdString() << " (" << w.xMin << "-" << w.xMax
                                << ") meets the rule at " << l.x1;
                        }
                }
            }
        }
}

// The level labels of the printed s-lgt curve ("4800(kN)") stand inside the curve's frame, whose
// right edge runs just short of where the time axis's title "lgt(min)" begins: the frame's line
// crosses none of them.
TEST(ViewPrintJob, LevelLabelsOfThePrintedTimeCurveStayInsideItsFrame) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    struct Case {
        const char* name;
        int type;
        std::vector<int> dirs;
    };
    for (const Case& c : {Case{"compression", 0, {1, 1}}, Case{"self-balanced", 3, {1, 1, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        // Levels of 95 minutes: their last points stand near the end of the time axis.
        PrintFixture f(TwelveLevels(c.type, c.dirs, 20));
        f.SelectAll(3); // the curves side by side on one page: the s-lgt curve in a half-wide pane
        f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = f.info.m_PrintTotleTable = 0;
        f.info.m_PrintT = 0;
        f.info.m_pPrintComTable = 0;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("slgt.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        ASSERT_EQ(PdfPages(pdf), 1);
        const auto words = PdfPageWords(pdf, 1);
        const PdfWord* title = nullptr;
        std::vector<const PdfWord*> labels;
        for (const PdfWord& w : words) {
            if (w.text == "lgt(min)")
                title = &w;
            if (w.text.endsWith("(kN)") && w.text.front().isDigit())
                labels.push_back(&w);
        }
        ASSERT_TRUE(title);
        ASSERT_GE(labels.size(), 3u);
        for (const PdfWord* l : labels)
            EXPECT_LT(l->xMax, title->xMin - 4) << l->text.toStdString() << " ends at " << l->xMax
                                                << ", the frame at about " << title->xMin - 4;
    }
}

// The printed curves of a self-balanced test: the labels of the load and time axes, whose line
// lies in the middle of the two-sided charts where both branches begin, are printed under the
// plot, below its lowest settlement label, where no branch reaches; and no level's load label is
// printed across the middle line.
TEST(ViewPrintJob, PrintedTwoSidedCurvesWriteTheirAxisLabelsUnderThePlot) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    PrintFixture f(TwelveLevels(3, {1, 1, 0, 0}, 8));
    f.SelectAll(0); // one curve a page
    f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = f.info.m_PrintTotleTable = 0;
    f.info.m_PrintT = 0;
    f.info.m_pPrintComTable = 0;
    f.info.m_PrintSTotleTable = 0;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("two-sided.pdf");
    view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
    ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 3);
    int curves = 0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const std::vector<PdfWord> words = PdfPageWords(pdf, page);
        // The settlement labels ("9.70") left of the y axis, the axis labels ("400", "10") right
        // of them, the level labels ("400(kN)").
        std::vector<const PdfWord*> scale, axis, levels;
        double column = 0, zero = -1;
        for (const PdfWord& w : words) {
            bool number = !w.text.isEmpty();
            for (QChar c : w.text)
                number = number && (c.isDigit() || c == '.');
            if (number && w.text.contains('.')) {
                scale.push_back(&w);
                column = std::max(column, w.xMax);
                if (w.text == "0.00")
                    zero = (w.yMin + w.yMax) / 2;
            } else if (number) {
                axis.push_back(&w);
            } else if (w.text.endsWith("(kN)") && w.text.front().isDigit()) {
                levels.push_back(&w);
            }
        }
        if (scale.empty() || zero < 0)
            continue; // no two-sided chart on this page
        ++curves;
        double lowest = 0, highest = 1e9;
        for (const PdfWord* w : scale) {
            lowest = std::max(lowest, w->yMax);
            highest = std::min(highest, w->yMin);
        }
        int written = 0;
        for (const PdfWord* w : axis) {
            if (w->xMin <= column || w->yMax < highest)
                continue; // the head's numbers above the chart
            ++written;
            EXPECT_GE(w->yMin, lowest) << "the axis label " << w->text.toStdString() << " at " << w->yMin
                                       << " inside the plot, whose lowest settlement label ends at " << lowest;
        }
        EXPECT_GE(written, 2) << "the axis keeps its labels";
        for (const PdfWord* w : levels)
            EXPECT_FALSE(w->yMin < zero && w->yMax > zero)
                << w->text.toStdString() << " across the middle line at " << zero;
    }
    EXPECT_GE(curves, 3);
}

bool IsNumber(const QString& text) {
    static const QRegularExpression re(R"(^-?\d+(\.\d+)?$)");
    return re.match(text).hasMatch();
}

// Every printed curve page of tests whose labels crowd the axes: a self-balanced test's equivalent
// Q-s curve (its last load label at the end of the load axis, by the axis title) and a test of
// twenty levels (its first load label near the origin's zero labels), one curve a page and all
// curves on one page: no word runs over another, and no two numbers stand so close that they read
// as one. Nor does a frame, an axis or a table rule run through a word: the cyclic chart's axis
// titles stand right of its frame, the s-t curve's greatest level label inside it. The same holds
// with the print settings of a fresh install, whose plots keep a 3:2 shape: a plot of that shape in
// a pane of the page's upper half leaves the level table, the pane's title and the lower pane alone.
TEST(ViewPrintJob, PrintedCurvePagesRunNoWordOverAnother) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    struct Case {
        const char* fixture;
        int layout;
        const char* label; // a crowded load label that is still printed
        int times;         // on that many pages
        bool lines = true; // no drawn line runs through a word
        int scaleFont = 0; // the scale font's height, 0 for the style's own
        bool defaults = false; // the settings of a fresh install in this layout, tables and head included
        DocRecipe recipe = {}; // the test printed when there is no fixture
    };
    // Ratios of twelve even levels: the ΔY₀/ΔH scale is labelled with six decimals.
    const DocRecipe slow = TwelveLevels(10, {1, 1}, 8);
    const Case cases[] = {
        // the two-sided curves' lower titles left of the y axis, inside the page frame
        {"vz6/vz6_501_self_balanced_jacks.qel", 0, "9380.8", 2},
        {"vz6/vz6_501_self_balanced_jacks.qel", 3, "9380.8", 2},
        // the equivalent curve's greatest load, at the end of its axis beside the title (and in
        // the equivalent table)
        {"vz6/vz6_501_self_balanced.qel", 0, "1622.8", 2},
        {"vz6/vz6_501_self_balanced.qel", 3, "1622.8", 2},
        // the first level, near the origin on the Q-s and the Q-t axes
        {"vz6/vz6_501_20_levels.qel", 0, "50.0", 2},
        {"vz6/vz6_501_20_levels.qel", 3, "50.0", 2},
        // the axis titles of the cyclic chart, right of its frame
        {"vz6/vz6_501_cyclic_two_groups.qel", 0, "t(h)", 1},
        {"vz6/vz6_501_cyclic_two_groups.qel", 3, "t(h)", 1},
        // the greatest level's label at the end of the s-t curve, inside the frame
        {"vz6/vz6_501_12_levels.qel", 0, "960.0(kN)", 2},
        {"vz6/vz6_501_12_levels.qel", 3, "960.0(kN)", 2},
        // in a small scale font the time axis, raised to whole divisions, runs further right
        {"vz6/vz6_501_12_levels.qel", 0, "960.0(kN)", 2, true, 12},
        {"vz6/vz6_501_12_levels.qel", 3, "960.0(kN)", 2, true, 12},
        // the settings a fresh install prints with (plots of 3:2, the level table and head over
        // the curves, the tables before them), in every layout the test's type offers (a cyclic
        // test only that of all curves on one page); the first level's label is left out: it ends
        // by the time axis among the other levels' ends, and written beside them it would name one
        // of those
        {"vz6/vz6_501_self_balanced_jacks.qel", 0, "400.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_self_balanced_jacks.qel", 1, "400.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_self_balanced_jacks.qel", 2, "400.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_self_balanced_jacks.qel", 3, "400.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_self_balanced.qel", 0, "80.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_self_balanced.qel", 1, "80.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_self_balanced.qel", 2, "80.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_self_balanced.qel", 3, "80.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_20_levels.qel", 0, "50.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_20_levels.qel", 1, "50.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_20_levels.qel", 2, "50.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_20_levels.qel", 3, "50.0(kN)", 0, true, 0, true},
        {"vz6/vz6_501_cyclic_two_groups.qel", 3, "t(h)", 1, true, 0, true},
        {"vz6/vz6_501_12_levels.qel", 0, "960.0(kN)", 1, true, 0, true},
        {"vz6/vz6_501_12_levels.qel", 1, "960.0(kN)", 1, true, 0, true},
        {"vz6/vz6_501_12_levels.qel", 2, "960.0(kN)", 1, true, 0, true},
        {"vz6/vz6_501_12_levels.qel", 3, "960.0(kN)", 1, true, 0, true},
        // the widest label of the ratio curve's scale, left of its y axis inside the page frame
        {nullptr, 0, "0.010125", 1, true, 0, true, slow},
        {nullptr, 1, "0.010125", 1, true, 0, true, slow},
        {nullptr, 2, "0.010125", 1, true, 0, true, slow},
        {nullptr, 3, "0.010125", 1, true, 0, true, slow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fixture ? c.fixture : "a slow horizontal test") << ", layout "
                                        << c.layout << ", scale font " << c.scaleFont
                                        << (c.defaults ? ", default settings" : ""));
        // a cyclic test of fast loading asks on opening whether its minute-0 readings are shown
        platform::ScriptedAnswers::Push(IDYES);
        PrintFixture f = c.fixture ? PrintFixture(c.fixture) : PrintFixture(c.recipe);
        platform::ScriptedAnswers::Reset();
        if (c.defaults) {
            f.Defaults(c.layout);
        } else {
            f.SelectAll(c.layout);
            f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = f.info.m_PrintTotleTable = 0;
            f.info.m_PrintSTotleTable = 0;
        }
        if (c.scaleFont > 0)
            f.info.m_ScaleFontHeight = c.scaleFont;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("curves.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const int pages = PdfPages(pdf);
        ASSERT_GE(pages, 1);
        int shown = 0;
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            const auto words = PdfPageWords(pdf, page);
            shown += std::any_of(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == c.label; });
            for (size_t i = 0; i < words.size(); ++i)
                for (size_t j = i + 1; j < words.size(); ++j) {
                    const PdfWord &a = words[i], &b = words[j];
                    const double x = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
                    const double y = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
                    // two numbers on one line closer than a thin space (2 points, and a third of
                    // a digit of the larger) read as one
                    const bool numbers = IsNumber(a.text) && IsNumber(b.text);
                    const double digit = std::max((a.xMax - a.xMin) / std::max<qsizetype>(1, a.text.size()),
                                                  (b.xMax - b.xMin) / std::max<qsizetype>(1, b.text.size()));
                    EXPECT_FALSE((x > 1 || (numbers && x > -std::max(2.0, digit / 3))) && y > 2)
                        << a.text.toStdString() << " (" << a.xMin << "," << a.yMin << ")-("
                                                 << a.xMax << "," << a.yMax << ") runs over " << b.text.toStdString()
                                                 << " (" << b.xMin << "," << b.yMin << ")-(" << b.xMax << ","
                                                 << b.yMax << ")";
                }
            // nor does a frame, an axis or a table rule run through a word
            for (const PdfLine& l : c.lines ? PdfPageLines(pdf, page) : std::vector<PdfLine>{})
                for (const PdfWord& w : words)
                    EXPECT_FALSE(LineCrossesWord(l, w))
                        << "line (" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") runs through "
                        << w.text.toStdString() << " (" << w.xMin << "," << w.yMin << ")-(" << w.xMax << ","
                        << w.yMax << ")";
            // nor a tick of the time axis into a level's load label, its brackets' feet included
            for (const PdfLine& l : PdfPageLines(pdf, page, 2))
                for (const PdfWord& w : words) {
                    const double h = w.yMax - w.yMin;
                    const bool tick = std::abs(l.x1 - l.x2) < 0.5 && std::abs(l.y1 - l.y2) < 8;
                    EXPECT_FALSE(tick && w.text.endsWith("(kN)") && l.x1 > w.xMin + 1 && l.x1 < w.xMax - 1 &&
                                 std::min(l.y1, l.y2) < w.yMax - h * 0.1 && std::max(l.y1, l.y2) > w.yMin + h * 0.3)
                        << "tick (" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ") runs through "
                        << w.text.toStdString() << " (" << w.xMin << "," << w.yMin << ")-(" << w.xMax << ","
                        << w.yMax << ")";
                }
        }
        EXPECT_EQ(shown, c.times) << c.label;
    }
}

// The rebound line under the printed summary is as large as the table's numbers: its values are
// as high as the numbers in the table above them, for one group and for both groups of a
// self-balanced test (two lines).
TEST(ViewPrintJob, ReboundLinePrintsAtTheSizeOfTheSummaryTable) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    DocRecipe one;
    DocRecipe two;
    two.type = 3;
    two.dirs = {0, 0, 1, 1};
    const struct {
        const char* name;
        DocRecipe recipe;
        QStringList labels;
    } cases[] = {
        {"one group", one, {QString::fromStdString(g_strMaxSettlement + ":")}},
        {"both groups", two,
         {QString::fromStdString(g_strMaxUpward + ":"), QString::fromStdString(g_strMaxDownward + ":")}},
    };
    static const QRegularExpression value(R"(^-?\d+\.\d\d$)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintFixture f(c.recipe);
        f.set.m_bTotalReback = 1;
        f.info.m_PrintOriginalTable = 0;
        f.info.m_PrintQ = f.info.m_PrintLgQ = f.info.m_PrintLgt = f.info.m_PrintT = 0;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("rebound.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const auto words = PdfPageWords(pdf, PdfPages(pdf));
        const double body = BodyGlyphHeight(words);
        ASSERT_GT(body, 0);
        for (const QString& text : c.labels) {
            SCOPED_TRACE(text.toStdString());
            const auto label =
                std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; });
            ASSERT_NE(label, words.end());
            const double middle = (label->yMin + label->yMax) / 2;
            int values = 0;
            for (const PdfWord& w : words)
                if (w.yMin < middle && middle < w.yMax && value.match(w.text).hasMatch()) {
                    ++values;
                    EXPECT_GE(w.yMax - w.yMin, 0.95 * body)
                        << w.text.toStdString() << " printed smaller than the table";
                }
            EXPECT_EQ(values, 3) << "the maximum, the rebound and its ratio on the label's line";
        }
    }
}

// The lowest horizontal rule of a rendered PDF page above `belowY` (points from the top): a pixel
// row at 72 dpi dark over more than a third of the page's width. -1 when there is none.
int LowestRule(const QString& pdf, int page, double belowY) {
    QTemporaryDir dir;
    QProcess p;
    p.start("pdftoppm", {"-r", "72", "-gray", "-png", "-f", QString::number(page), "-l", QString::number(page),
                         pdf, dir.filePath("p")});
    p.waitForFinished(30000);
    const QStringList files = QDir(dir.path()).entryList({"p*.png"});
    if (files.isEmpty())
        return -1;
    const QImage image(dir.filePath(files.first()));
    int lowest = -1;
    for (int y = 0; y < std::min<int>(image.height(), static_cast<int>(belowY)); ++y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
        if (dark > image.width() / 3)
            lowest = y;
    }
    return lowest;
}

// A short record (fewer rows than the screen's table keeps) prints its detail and raw-data
// tables down to the last reading: the table's bottom rule lies just under the last reading's
// text, with no empty ruled rows after it.
TEST(ViewPrintJob, ShortTablesEndAtTheirLastReading) {
    if (!HavePoppler() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "no poppler";
    DocRecipe recipe;
    recipe.loads = {100, 100, 200, 200, 300};
    PrintFixture f(recipe);
    f.info.m_PrintTotleTable = 0;
    f.info.m_PrintQ = f.info.m_PrintLgQ = f.info.m_PrintLgt = f.info.m_PrintT = 0;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("short.pdf");
    view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
    ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
    ASSERT_EQ(PdfPages(pdf), 2);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const auto words = PdfPageWords(pdf, page);
        double labels = 1e9;
        for (const PdfWord& w : words)
            if (w.text.startsWith(QStringLiteral("试验")) && w.text.size() <= 3)
                labels = std::min(labels, w.yMin);
        ASSERT_LT(labels, 1e9);
        double lastText = 0; // the lowest text of the table
        for (const PdfWord& w : words)
            if (w.yMax < labels)
                lastText = std::max(lastText, w.yMax);
        const int rule = LowestRule(pdf, page, labels);
        ASSERT_GT(rule, 0);
        EXPECT_GT(rule, lastText);
        EXPECT_LT(rule - lastText, 15) << "rule at " << rule << ", last reading at " << lastText;
    }
}

// A self-balanced test with both groups printed with all curves on one page and its equivalent
// table chosen: the equivalent Q-s curve joins the Q-s, s-lgQ and s-lgt curves on that page,
// whether the view shows four curve tabs (the equivalent curve in the fourth) or seven, and
// whether the time curves are printed on a page of their own or not; that page has its s-t curve.
TEST(ViewPrintJob, TheEquivalentCurveJoinsThePageOfAllCurves) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    const struct {
        bool auxCurves, timeCurves;
        int tabs;
    } cases[] = {{false, false, 4}, {false, true, 4}, {true, false, 7}, {true, true, 7}};
    const QString equivalent = QStringLiteral("等效Q-s") + QString::fromStdString(g_strCurve);
    const QString st = QStringLiteral("s-t") + QString::fromStdString(g_strCurve);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs, time curves " << c.timeCurves);
        DocRecipe recipe;
        recipe.type = 3;
        recipe.dirs = {0, 0, 1, 1};
        PrintFixture f(recipe);
        if (c.auxCurves)
            f.view->OnAuxCurve();
        ASSERT_EQ(f.view->GetCurveTabCount(), c.tabs);
        f.SelectAll(3);
        f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = f.info.m_PrintTotleTable = 0;
        f.info.m_PrintT = c.timeCurves ? 1 : 0;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("sb.pdf");
        view::GetPrintRunners().setupPrinter = [&](QPrinter&) {};
        ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
        const auto& plan = f.view->m_PrintPlan;
        const int T = plan.T();
        ASSERT_EQ(plan.C, 1);
        ASSERT_EQ(PdfPages(pdf), T + 1 + (c.timeCurves ? 1 : 0));
        const QString curves = PdfPageText(pdf, T + 1);
        for (const char* name : {"Q-s", "s-lgQ", "s-lgt"})
            EXPECT_TRUE(curves.contains(name + QString::fromStdString(g_strCurve))) << name;
        EXPECT_TRUE(curves.contains(equivalent)) << curves.toStdString();
        if (c.timeCurves) {
            const QString time = PdfPageText(pdf, T + 2);
            EXPECT_FALSE(time.contains(equivalent)) << time.toStdString();
            EXPECT_TRUE(time.contains(QStringLiteral("Q-t") + QString::fromStdString(g_strCurve))) << time.toStdString();
            // The time page prints the s-t curve from the record, whichever tabs are shown.
            EXPECT_TRUE(time.contains(st)) << time.toStdString();
        }
    }
}

TEST(ViewPrintJob, SummaryCommandPrintsOnlyTheSummaryAndKeepsThatChoice) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    PrintFixture f;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("summary.pdf");
    auto& runners = view::GetPrintRunners();
    runners.setupPrinter = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    int asked = 0;
    runners.printDialog = [&](QPrinter&, int nMaxPage) {
        ++asked;
        EXPECT_GE(nMaxPage, 1);
        return true;
    };
    f.info.m_PrintT = 0;
    EXPECT_TRUE(f.view->OnCmdMsg(32844, nullptr));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.info.m_PrintTotleTable, 1);
    EXPECT_EQ(f.info.m_PrintDetailTable, 0);
    EXPECT_EQ(f.info.m_PrintQ + f.info.m_PrintLgQ + f.info.m_PrintLgt, 0);
    EXPECT_EQ(f.info.m_PrintOriginalTable, 1); // untouched by the item
    EXPECT_EQ(f.view->m_PrintPlan.D, 0);
    EXPECT_EQ(PdfPages(pdf), f.view->m_PrintPlan.R + f.view->m_PrintPlan.S);
    EXPECT_TRUE(f.view->HasCommandHandler(57609));
}

TEST(ViewPrintJob, FailedHeadCheckAndCancelledDialogGiveTheChoicesBack) {
    DocRecipe recipe;
    recipe.type = 10; // horizontal, cyclic
    recipe.method = 0;
    recipe.dirs = {1, 0};
    PrintFixture f(recipe);
    ASSERT_TRUE(f.doc->IsHorizontalCyclicTest());
    f.info.m_PrintSTotleTable = 1;
    auto check = [&](const char* when) {
        EXPECT_EQ(f.info.m_PrintLgt, 1) << when;
        EXPECT_EQ(f.info.m_PrintSTotleTable, 1) << when;
        EXPECT_EQ(f.info.m_pPrintComTable, 1) << when;
        EXPECT_EQ(f.view->m_pGridRecord, nullptr) << when;
    };
    // A custom head that does not exist fails the head check with its warning. The warning is
    // taken here, whatever message-box handler an earlier test of this process left installed.
    CQEL_VZIVDoc::GetHeadHooks().headTypes = [](CQEL_VZIVDoc&, int types[4]) { types[0] = 5; };
    f.doc->m_HeadZB = TableHead_Struct{};
    QTemporaryDir programDir;
    std::vector<std::string> warnings;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        warnings.push_back(text);
        return IDOK;
    });
    EXPECT_FALSE(f.view->RunPrintJob(CQEL_VZIVView::kPrintWithDialog));
    platform::SetMessageBoxHandler(nullptr);
    CQEL_VZIVDoc::GetHeadHooks().headTypes = nullptr;
    EXPECT_EQ(warnings, std::vector<std::string>{"您选择的是自定义表头模式，请先自定义一个总表表头!"});
    check("head check failed");

    // The dialog cancelled: the job's own choices were in force while it was asked.
    int lgtAsked = -1, simpleAsked = -1, comAsked = -1;
    view::GetPrintRunners().printDialog = [&](QPrinter&, int) {
        lgtAsked = f.info.m_PrintLgt;
        simpleAsked = f.info.m_PrintSTotleTable;
        comAsked = f.info.m_pPrintComTable;
        return false;
    };
    EXPECT_FALSE(f.view->RunPrintJob(CQEL_VZIVView::kPrintWithDialog));
    EXPECT_EQ(lgtAsked, 0);    // a cyclic test never prints s-lgt
    EXPECT_EQ(simpleAsked, 0); // a horizontal test never prints the simple summary
    EXPECT_EQ(comAsked, 0);    // no equivalent table without a self-balanced test
    check("dialog cancelled");
}

TEST(ViewPrintJob, HorizontalTestGetsNoReboundFooterAndCyclicNoSlgtOrTimeCurvePage) {
    DocRecipe recipe;
    recipe.type = 10;
    recipe.method = 0;
    recipe.dirs = {1, 0};
    PrintFixture f(recipe);
    f.set.m_bTotalReback = 1;
    const int rows = f.view->m_pGridSummary->GetRowCount();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    CPrintInfo pinfo;
    ASSERT_TRUE(f.Begin(printer, pinfo, dir.filePath("h.pdf")));
    EXPECT_EQ(f.view->m_pGridSummary->GetRowCount(), rows);
    EXPECT_EQ(f.view->m_PrintPlan.nFirst[2], 0);
    // nor the time-curve page the settings page hides for it, whatever choice was kept
    EXPECT_FALSE(f.view->m_PrintPlan.bTimePage);
    EXPECT_EQ(f.view->m_PrintPlan.nFirst[3], 0);
    f.view->OnEndPrinting();
    f.view->EndPrintJob();
    EXPECT_EQ(f.info.m_PrintLgt, 1);
    EXPECT_EQ(f.info.m_PrintT, 1);
}

TEST(ViewPrintJob, DbjStandardNeverPrintsTheActualInterval) {
    PrintFixture f;
    const auto& list = f.doc->m_ExpList[0].m_GuiFanList;
    int dbj = -1;
    for (int s = 0; s < int(list.size()) && dbj < 0; ++s) {
        f.doc->m_DataSetDlg.m_nStandard = s;
        if (f.doc->IsDBJ1560Standard())
            dbj = s;
    }
    if (dbj < 0)
        GTEST_SKIP() << "no DBJ15-60 standard for compression tests";
    ASSERT_TRUE(f.view->OnPreparePrinting());
    ASSERT_NE(f.view->m_pGridRecord, nullptr);
    CGridCtrl* g = f.view->m_pGridRecord;
    for (int c = 0; c < g->GetColumnCount(); ++c)
        EXPECT_NE(g->GetItemText(0, c), QStringLiteral("间隔时间\r\n(实际)(min)")) << c;
    f.view->EndPrintJob();
    // The column stays chosen for the tests printed after this one.
    EXPECT_EQ(f.info.m_PrintOriginalTableRealInterval, 1);
}

// The footer's figures follow the reports' rebound row: the largest cumulative displacement above
// 0 (0 when there is none), the rebound to the last level, both rounded to hundredths, and no
// ratio without a maximum; no figure reads -0.00.
TEST(ViewPrintFooter, ReboundRoundsAtTheSecondDecimalAndRatioUsesTheRoundedValues) {
    struct Case {
        std::vector<float> totals;
        const char *max, *rebound, *ratio;
    };
    const Case cases[] = {
        {{5.0f, 12.345f, 11.0f, 10.0f}, "12.35", "2.35", "19.03"},
        {{1.0f, 2.0f}, "2.00", "0.00", "0.00"},
        {{}, "0.00", "0.00", "0.00"},
        {{0.0f, 0.0f}, "0.00", "0.00", "0.00"},
        {{2.5f, 5.0f, 3.0f}, "5.00", "2.00", "40.00"},
        // an uplift test whose gauges only ever rose a little: no maximum, nothing negative
        {{-0.001f, -0.002f}, "0.00", "0.00", "0.00"},
        // a group that only moved the other way: the rebound to its last level, no ratio
        {{-0.01f, -0.30f, -0.59f}, "0.00", "0.59", "0.00"},
    };
    for (const Case& c : cases) {
        std::vector<Ztable_Struct> table;
        for (float t : c.totals) {
            Ztable_Struct z;
            z.m_fTotalDisp = t;
            table.push_back(z);
        }
        const auto r = CQEL_VZIVView::ComputeRebound(table);
        auto text = [](double v) {
            std::string t = QString::asprintf("%-.2f", v).toStdString();
            DropNegativeZero(t);
            return t;
        };
        EXPECT_EQ(text(r.fMax), c.max) << testing::PrintToString(c.totals);
        EXPECT_EQ(text(r.fRebound), c.rebound) << testing::PrintToString(c.totals);
        EXPECT_EQ(text(r.fRatio), c.ratio) << testing::PrintToString(c.totals);
    }
}

// The printed footer of a settlement test whose gauges average 5.00 mm at the highest level and
// 3.00 mm at the last (gauges 4.95 and 5.05, 2.95 and 3.05 mm): 5.00 mm, 2.00 mm and 40.00 %, the
// figures of the readings and of the reports.
TEST(ViewPrintFooter, PrintedFooterReadsTheFiguresOfTheReadings) {
    DocRecipe recipe;
    recipe.loads = {100, 100, 250, 250, 495, 495, 295, 295};
    PrintFixture f(recipe);
    f.set.m_bTotalReback = 1;
    f.SelectAll(0);
    f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = 0;
    f.info.m_PrintQ = f.info.m_PrintLgQ = f.info.m_PrintLgt = f.info.m_PrintT = 0;
    CGridCtrl* g = f.view->m_pGridSummary;
    const int rows = g->GetRowCount();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    CPrintInfo pinfo;
    ASSERT_TRUE(f.Begin(printer, pinfo, dir.filePath("r.pdf")));
    ASSERT_EQ(g->GetRowCount(), rows + 1);
    EXPECT_EQ(g->GetItemText(rows, 1).toStdString(), "5.00 mm");
    EXPECT_EQ(g->GetItemText(rows, 3).toStdString(), "2.00 mm");
    EXPECT_EQ(g->GetItemText(rows, 5).toStdString(), "40.00 %");
    f.view->OnEndPrinting();
    f.view->EndPrintJob();
}

TEST(ViewPrintFooter, FooterRowsLiveOnlyDuringAPass) {
    struct Case {
        DocRecipe recipe;
        int rows;
        std::string label;
    };
    DocRecipe one;
    one.dirs = {1};
    one.loads = {100, 100, 200, 200, 1234.5f, 1234.5f, 1000, 1000};
    DocRecipe two;
    two.type = 3;
    two.dirs = {0, 0, 1, 1};
    const Case cases[] = {{one, 1, g_strMaxSettlement}, {two, 3, g_strMaxUpward}};
    for (const Case& c : cases) {
        PrintFixture f(c.recipe);
        f.set.m_bTotalReback = 1;
        f.SelectAll(0);
        f.info.m_PrintDetailTable = f.info.m_PrintOriginalTable = 0;
        f.info.m_PrintQ = f.info.m_PrintLgQ = f.info.m_PrintLgt = f.info.m_PrintT = 0;
        CGridCtrl* g = f.view->m_pGridSummary;
        const int rows = g->GetRowCount();
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        CPrintInfo pinfo;
        ASSERT_TRUE(f.Begin(printer, pinfo, dir.filePath("f.pdf")));
        ASSERT_EQ(g->GetRowCount(), rows + c.rows) << c.label;
        const int first = rows;
        EXPECT_EQ(g->GetItemText(first, 0), QString::fromStdString(c.label + ":"));
        EXPECT_EQ(g->GetItemText(first, 2), QString::fromStdString(g_strMaxRebound + ":"));
        EXPECT_EQ(g->GetItemText(first, 4), QString::fromStdString(g_strReboundRate + ":"));
        if (c.rows == 1) {
            // 12.345 mm at most, 10.00 mm at the last level.
            EXPECT_EQ(g->GetItemText(first, 1), QStringLiteral("12.35 mm"));
            EXPECT_EQ(g->GetItemText(first, 3), QStringLiteral("2.35 mm"));
            EXPECT_EQ(g->GetItemText(first, 5), QStringLiteral("19.03 %"));
        } else {
            EXPECT_EQ(g->GetItemText(first + 1, 0), QString::fromStdString(g_strMaxDownward + ":"));
            for (int col = 0; col < g->GetColumnCount(); ++col)
                EXPECT_TRUE(g->GetCell(first + 2, col)->IsCovered()) << col;
        }
        // A second pass does not add them again.
        f.view->OnEndPrinting();
        EXPECT_EQ(g->GetRowCount(), rows);
        f.view->OnBeginPrinting(printer, pinfo);
        EXPECT_EQ(g->GetRowCount(), rows + c.rows);
        f.view->OnEndPrinting();
        f.view->EndPrintJob();
        EXPECT_EQ(g->GetRowCount(), rows) << c.label;
    }
}

// The rebound rows printed under the summary of a test with both gauge groups give each group's
// largest displacement as the summary above them shows it, and the rebound and its ratio from
// that: the downward gauges end the highest level at 3.90 and 4.01 mm (3.96 in the summary, a
// mean that a float holds a little below 3.955) and the test at 2.86 and 2.95 mm (2.91).
TEST(ViewPrintFooter, BothGroupsPrintTheMaximaTheSummaryShows) {
    DocRecipe two;
    two.type = 3;
    two.dirs = {0, 0, 1, 1};
    PrintFixture f(two);
    {
        CTestData& r = f.doc->m_TestData;
        auto& rows = r.m_vData;
        ASSERT_EQ(rows.size(), 13u);
        rows[8].m_fDisp[2] = 3.90f; // the last reading at 300 kN
        rows[8].m_fDisp[3] = 4.01f;
        rows[12].m_fDisp[2] = 2.86f; // the last reading of the test
        rows[12].m_fDisp[3] = 2.95f;
        r.RebuildTables();
        f.doc->m_SavedData = r;
        f.view->RefillTables(true);
    }
    // The downward group's cumulative column of the summary: its largest and its last value.
    CGridCtrl* g = f.view->m_pGridSummary;
    int downward = -1;
    for (int c = 0; c < g->GetColumnCount(); ++c)
        if (g->GetItemText(0, c) == QString::fromStdString(g_strDownward + "(mm)"))
            downward = c + 1;
    ASSERT_GE(downward, 0);
    double largest = 0, last = 0;
    const int rows = g->GetRowCount();
    for (int r = 2; r < rows; ++r) {
        last = g->GetItemText(r, downward).toDouble();
        largest = std::max(largest, last);
    }
    ASSERT_EQ(QString::number(largest, 'f', 2), QStringLiteral("3.96"));
    ASSERT_EQ(QString::number(last, 'f', 2), QStringLiteral("2.91"));

    f.set.m_bTotalReback = 1;
    f.SelectAll(0);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    CPrintInfo pinfo;
    ASSERT_TRUE(f.Begin(printer, pinfo, dir.filePath("b.pdf")));
    ASSERT_EQ(g->GetRowCount(), rows + 3);
    EXPECT_EQ(g->GetItemText(rows + 1, 0), QString::fromStdString(g_strMaxDownward + ":"));
    EXPECT_EQ(g->GetItemText(rows + 1, 1).toStdString(), "3.96 mm");
    EXPECT_EQ(g->GetItemText(rows + 1, 3).toStdString(), "1.05 mm");
    EXPECT_EQ(g->GetItemText(rows + 1, 5).toStdString(), "26.52 %");
    f.view->OnEndPrinting();
    f.view->EndPrintJob();
}

TEST(ViewPrintNotes, RunEventsGoToTheRowTheyHappenedBefore) {
    PrintFixture f;
    // Rows are read at 08:00, 08:05, 08:10 ...
    auto& log = f.doc->m_SavedData.m_vLog;
    log.push_back(LogEntry("开始试验", "2021-03-05 07:59:00"));
    log.push_back(LogEntry("暂停试验!", "2021-03-05 08:12:00"));
    log.push_back(LogEntry("数据修改", "2021-03-05 08:13:00"));
    log.push_back(LogEntry("暂停试验", "2021-03-05 08:21:00"));
    log.push_back(LogEntry("继续试验.", "2021-03-05 08:22:00"));
    log.push_back(LogEntry("暂停试验", "2021-03-05 08:23:00", 5)); // not a run category
    const auto notes = f.view->RowNotes(8);
    EXPECT_EQ(notes[0], QStringLiteral("开始试验"));
    EXPECT_EQ(notes[1], QString());
    EXPECT_EQ(notes[3], QStringLiteral("暂停试验!"));
    EXPECT_EQ(notes[5], QStringLiteral("暂停试验;继续试验."));
    EXPECT_EQ(notes[4], QString());

    // Through a pass: the Chinese detail notes column is filled; the English one is empty.
    f.info.m_PrintDetailTableRemark = 1;
    for (int language : {0, 1}) {
        theApp.m_nLanguage = language;
        CGridCtrl* g = f.view->m_pGridDetail;
        const int cols = g->GetColumnCount();
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        CPrintInfo pinfo;
        ASSERT_TRUE(f.Begin(printer, pinfo, dir.filePath("n.pdf")));
        ASSERT_EQ(g->GetColumnCount(), cols + 1);
        EXPECT_EQ(g->GetItemText(0, cols), language ? QStringLiteral("notes") : QStringLiteral("备注"));
        EXPECT_EQ(g->GetItemText(5, cols), language ? QString() : QStringLiteral("暂停试验!"));
        EXPECT_EQ(g->GetColumnWidth(cols), 120);
        f.view->OnEndPrinting();
        f.view->EndPrintJob();
        EXPECT_EQ(g->GetColumnCount(), cols);
    }
    theApp.m_nLanguage = 0;
}

// The run commands log a start, a pause and a resumption as "开始实验", "暂停实验" and "恢复实验";
// a test recorded with the older words carries "开始试验", "暂停试验" and "继续试验". Either
// spelling's events print in the notes of the printed detail table, each in the reading row that
// follows it.
TEST(ViewPrintNotes, RunEventsShowInEitherSpelling) {
    struct Spelling {
        const char *start, *pause, *resume;
    };
    for (const Spelling& s : {Spelling{"开始实验", "暂停实验", "恢复实验"}, Spelling{"开始试验", "暂停试验", "继续试验"}}) {
        SCOPED_TRACE(s.start);
        PrintFixture f;
        // Rows are read at 08:00, 08:05, 08:10 ...
        auto& log = f.doc->m_SavedData.m_vLog;
        log.push_back(LogEntry(s.start, "2021-03-05 07:59:00", 1));
        log.push_back(LogEntry(s.pause, "2021-03-05 08:12:00", 1));
        log.push_back(LogEntry(s.resume, "2021-03-05 08:13:00", 1));
        f.info.m_PrintDetailTableRemark = 1;
        CGridCtrl* g = f.view->m_pGridDetail;
        const int cols = g->GetColumnCount();
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        CPrintInfo pinfo;
        ASSERT_TRUE(f.Begin(printer, pinfo, dir.filePath("n.pdf")));
        ASSERT_EQ(g->GetColumnCount(), cols + 1);
        QStringList notes;
        for (int row = 2; row < 2 + 5; ++row)
            notes << g->GetItemText(row, cols);
        EXPECT_EQ(notes.join('|').toStdString(),
                  std::string(s.start) + "|||" + s.pause + ";" + s.resume + "|");
        f.view->OnEndPrinting();
        f.view->EndPrintJob();
    }
}

// The printed raw-data table writes gauges and averages with the decimals of the view and the
// reports: three only for a rock-foundation test set to three decimals.
TEST(ViewPrintTables, RawTableDisplacementsTakeTheDecimalsTheReportsPrint) {
    const struct {
        int type, decimals, shown;
    } cases[] = {{9, 3, 3}, {9, 2, 2}, {0, 3, 2}, {5, 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " with " + std::to_string(c.decimals));
        DocRecipe recipe;
        recipe.type = c.type;
        recipe.loads = {100, 100, 200, 200, 200};
        PrintFixture f(recipe);
        f.doc->m_SensorSetDlg.m_nDecimals = c.decimals;
        ASSERT_TRUE(f.view->OnPreparePrinting());
        CGridCtrl* g = f.view->m_pGridRecord;
        ASSERT_NE(g, nullptr);
        // Control load, time, standard, actual, pressure, load, 2 gauges, 3 averages.
        ASSERT_EQ(g->GetColumnCount(), 11);
        for (int r = 2; r < 2 + int(recipe.loads.size()); ++r)
            for (int col = 6; col < 11; ++col) {
                const QString text = g->GetItemText(r, col);
                const int dot = text.indexOf('.');
                EXPECT_EQ(dot < 0 ? 0 : int(text.size()) - dot - 1, c.shown)
                    << "line " << r << " column " << col << ": " << text.toStdString();
            }
        f.view->EndPrintJob();
    }
}

TEST(ViewPrintTables, RawTableHasOneRowPerReadingAndNoNegativeIntervals) {
    DocRecipe recipe;
    recipe.loads = {100, 100, 200, 200, 200};
    PrintFixture f(recipe);
    ASSERT_TRUE(f.view->OnPreparePrinting());
    CGridCtrl* g = f.view->m_pGridRecord;
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(g->GetRowCount(), 23);
    // Control load, time, standard, actual, pressure, load, 2 gauges, 3 averages.
    ASSERT_EQ(g->GetColumnCount(), 11);
    EXPECT_EQ(g->GetItemText(0, 3), QStringLiteral("间隔时间\r\n(实际)(min)"));
    EXPECT_EQ(g->GetItemText(1, 6), QString::fromStdString(g_strTable) + "1");
    // Readings every 5 minutes: the actual interval counts from each level's first reading.
    const char* actual[5] = {"0", "5", "0", "5", "10"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g->GetItemText(2 + i, 3), QString::fromLatin1(actual[i])) << i;
    // Gauge cells are on the rows of their readings.
    EXPECT_EQ(g->GetItemText(4, 6), QStringLiteral("2.00"));
    EXPECT_EQ(g->GetItemText(4, 7), QStringLiteral("2.10"));
    // The columns under one joined head are equally wide (the head does not widen the first).
    EXPECT_EQ(g->GetColumnWidth(6), g->GetColumnWidth(7));
    EXPECT_EQ(g->GetColumnWidth(8), g->GetColumnWidth(10));
    f.view->EndPrintJob();
    EXPECT_EQ(f.view->m_pGridRecord, nullptr);
}

// The unloading to zero is a level of its own: its readings count their actual minutes from its
// first reading, as the word-processor and spreadsheet reports count them, not on from the start
// of the level before it. Per kind, readings every 5 minutes.
TEST(ViewPrintTables, RawTableCountsTheUnloadingToZeroFromItsOwnFirstReading) {
    const struct {
        const char* name;
        int type, method;
        std::vector<int> dirs;
        std::vector<float> loads;
        std::vector<int> actual;
    } cases[] = {
        {"compression", 0, 1, {1, 1}, {100, 100, 200, 200, 200, 100, 100, 0, 0, 0}, {0, 5, 0, 5, 10, 0, 5, 0, 5, 10}},
        {"uplift", 1, 1, {0, 0}, {100, 100, 200, 200, 0, 0, 0}, {0, 5, 0, 5, 0, 5, 10}},
        {"anchor", 2, 1, {0, 0}, {100, 100, 200, 200, 0, 0}, {0, 5, 0, 5, 0, 5}},
        {"rock", 9, 1, {1, 1}, {100, 100, 200, 200, 0, 0}, {0, 5, 0, 5, 0, 5}},
        {"horizontal", 10, 1, {1, 1}, {100, 100, 200, 200, 0, 0, 0}, {0, 5, 0, 5, 0, 5, 10}},
        {"horizontal_two_groups", 10, 1, {1, 0}, {100, 100, 200, 200, 0, 0}, {0, 5, 0, 5, 0, 5}},
        {"horizontal_cyclic", 10, 0, {1}, {50, 50, 0, 0, 50, 50, 0, 0, 100, 100}, {0, 5, 0, 5, 0, 5, 0, 5, 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocRecipe recipe;
        recipe.type = c.type;
        recipe.method = c.method;
        recipe.dirs = c.dirs;
        recipe.loads = c.loads;
        PrintFixture f(recipe);
        f.doc->m_SensorSetDlg.m_bShowZeroMinute = 1;
        ASSERT_TRUE(f.view->OnPreparePrinting());
        CGridCtrl* g = f.view->m_pGridRecord;
        ASSERT_NE(g, nullptr);
        int actual = -1;
        for (int col = 0; col < g->GetColumnCount() && actual < 0; ++col)
            if (g->GetItemText(0, col) == QStringLiteral("间隔时间\r\n(实际)(min)"))
                actual = col;
        ASSERT_GE(actual, 0);
        QStringList shown, expected;
        for (size_t i = 0; i < c.actual.size(); ++i) {
            shown << g->GetItemText(2 + int(i), actual);
            expected << QString::number(c.actual[i]);
        }
        EXPECT_EQ(shown.join(' ').toStdString(), expected.join(' ').toStdString());
        f.view->EndPrintJob();
    }
}

// A test timed by its readings' own times (no reading intervals): a reading 20 seconds after its
// level's first one, on the next minute of the clock, is 0 minutes into its level in the actual
// interval column as in the standard one, as the word-processor and spreadsheet reports write
// it; later readings count the whole minutes of their clock times.
TEST(ViewPrintTables, RawTableActualIntervalIsZeroWhereTheReadingsMinuteIsZero) {
    DocRecipe recipe;
    recipe.loads = {100, 100, 100, 200, 200, 200};
    std::unique_ptr<CQEL_VZIVDoc> doc = MakeDoc(recipe);
    CTestData& r = doc->m_TestData;
    for (int i = 0; i < 20; ++i)
        r.m_nLoadTime[i] = r.m_nMaxLevelTime[i] = r.m_nUnloadTime[i] = 0;
    const char* times[] = {"2024-03-07 09:00:50", "2024-03-07 09:01:10", "2024-03-07 09:10:59",
                           "2024-03-07 09:11:00", "2024-03-07 09:41:29", "2024-03-07 09:41:31"};
    for (int i = 0; i < 6; ++i)
        r.m_vData[i].m_strTime = times[i];
    r.RebuildTables();
    ASSERT_TRUE(r.m_bTimedByReadings);
    doc->m_SavedData = doc->m_TestData;
    PrintFixture f(std::move(doc));
    ASSERT_TRUE(f.view->OnPreparePrinting());
    CGridCtrl* g = f.view->m_pGridRecord;
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GetItemText(0, 2), QStringLiteral("间隔时间\r\n(规范)(min)"));
    ASSERT_EQ(g->GetItemText(0, 3), QStringLiteral("间隔时间\r\n(实际)(min)"));
    QStringList standard, actual;
    for (int row = 2; row < 2 + 6; ++row) {
        standard << g->GetItemText(row, 2);
        actual << g->GetItemText(row, 3);
    }
    EXPECT_EQ(standard.join(' ').toStdString(), "0 0 10 0 30 31");
    EXPECT_EQ(actual.join(' ').toStdString(), "0 0 10 0 30 30");
    f.view->EndPrintJob();
}

TEST(ViewPrintTables, RawTableFormatsTwoGroupsAndPrintsOnlyTheSelectedAverages) {
    DocRecipe recipe;
    recipe.type = 3;
    recipe.dirs = {1, 0};
    recipe.loads = {100, 100};
    PrintFixture f(recipe);
    for (CTestData* r : {&f.doc->m_TestData, &f.doc->m_SavedData}) {
        r->m_vData[1].m_fDisp[0] = 1.23499f;
        r->m_vData[1].m_fDisp[1] = 1.23499f;
        r->RebuildTables();
    }
    f.info.m_PrintOriginalTableTime = 0; // cumulative and this level only
    ASSERT_TRUE(f.view->OnPreparePrinting());
    CGridCtrl* g = f.view->m_pGridRecord;
    ASSERT_NE(g, nullptr);
    const int fixed = 6;
    // Class 0 (upward, channel 2) first, then class 1 (channel 1).
    EXPECT_EQ(g->GetItemText(1, fixed), QString::fromStdString(g_strTable) + "2");
    EXPECT_EQ(g->GetItemText(1, fixed + 1), QString::fromStdString(g_strTable) + "1");
    EXPECT_EQ(g->GetItemText(3, fixed), QStringLiteral("1.24"));
    EXPECT_EQ(g->GetItemText(3, fixed + 1), QStringLiteral("1.23"));
    // Two blocks of two kinds.
    ASSERT_EQ(g->GetColumnCount(), fixed + 2 + 4);
    EXPECT_EQ(g->GetItemText(0, fixed + 2), QStringLiteral("平均向上位移(mm)"));
    EXPECT_EQ(g->GetItemText(1, fixed + 2), QStringLiteral("累计"));
    EXPECT_EQ(g->GetItemText(1, fixed + 3), QStringLiteral("本级"));
    EXPECT_EQ(g->GetItemText(0, fixed + 4), QStringLiteral("平均向下位移(mm)"));
    f.view->EndPrintJob();
}

TEST(ViewPrintTables, EquivalentTableListsTheCurvePointsInThePrintedUnit) {
    DocRecipe recipe;
    recipe.type = 3;
    recipe.dirs = {0, 1};
    PrintFixture f(recipe);
    f.doc->m_InitSetDlg.m_nKp = 1;
    f.doc->m_InitSetDlg.m_fBoardArea = 2.0f;
    CGraph* curve = f.view->m_Graph[6];
    curve->m_pRecord = nullptr; // no record and nothing computed: no points
    curve->m_EquivalentSeries.clear();
    f.view->BuildEquivalentTable();
    CGridCtrl* g = f.view->m_pGridEquivalent;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetRowCount(), 1);
    EXPECT_EQ(g->GetItemText(0, 0), QStringLiteral("序号"));
    EXPECT_EQ(g->GetItemText(0, 1), QStringLiteral("桩顶等效荷载\r\n(kPa)"));
    EXPECT_EQ(g->GetItemText(0, 2), QStringLiteral("桩顶等效位移(mm)"));
    f.view->EndPrintJob();

    // With points (as the curve last computed them) a 500 kN point prints as 250 kPa.
    curve->m_EquivalentSeries = {{500.0f, 3.456f}, {1000.0f, 7.0f}};
    f.view->BuildEquivalentTable();
    g = f.view->m_pGridEquivalent;
    ASSERT_EQ(g->GetRowCount(), 3);
    EXPECT_EQ(g->GetItemText(1, 0), QStringLiteral("1"));
    EXPECT_EQ(g->GetItemText(1, 1), QStringLiteral("250"));
    EXPECT_EQ(g->GetItemText(1, 2), QStringLiteral("3.46"));
    EXPECT_EQ(g->GetItemText(2, 1), QStringLiteral("500"));
    f.view->EndPrintJob();
}

// Printed, then the equivalent conversion switched to the other method (or a reading edited),
// then printed again: the printed equivalent table lists the points the reports write and the
// curve shows now, not those of the first print.
TEST(ViewPrintTables, EquivalentTableFollowsTheMethodAndTheReadingsAtEachPrint) {
    DocRecipe recipe;
    recipe.type = 3;
    recipe.dirs = {0, 0, 1, 1};
    PrintFixture f(recipe);
    ASSERT_EQ(f.view->GetCurveTabCount(), 4);
    CViewReportAdapter reports(f.view.get());
    // The printed table's rows, each checked against the point the reports write in its place.
    auto printAndCompare = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<Dot_Struct> printed;
        EXPECT_TRUE(f.view->OnPreparePrinting());
        CGridCtrl* g = f.view->m_pGridEquivalent;
        EXPECT_NE(g, nullptr);
        for (int r = 1; g && r < g->GetRowCount(); ++r)
            printed.push_back({g->GetItemText(r, 1).toFloat(), g->GetItemText(r, 2).toFloat()});
        f.view->EndPrintJob();
        const std::vector<Dot_Struct> points = reports.EquivalentPoints();
        EXPECT_EQ(printed.size(), points.size());
        for (size_t k = 0; k < std::min(printed.size(), points.size()); ++k) {
            EXPECT_NEAR(printed[k].x, points[k].x, 0.51) << "point " << k + 1;
            EXPECT_NEAR(printed[k].y, points[k].y, 0.0051) << "point " << k + 1;
        }
        return printed;
    };
    const auto first = printAndCompare("first print");
    ASSERT_FALSE(first.empty());

    f.view->OnEquivalentLoadMethod();
    const auto switched = printAndCompare("after the method was switched");
    EXPECT_NE(switched.size(), first.size()) << "the load method converts the unloading levels too";

    {
        CTestData& r = f.doc->m_TestData;
        for (Data_Struct& row : r.m_vData)
            row.m_fDisp[2] += 0.5f; // a downward gauge reads half a millimetre more throughout
        r.RebuildTables();
        f.view->RefillTables(true);
    }
    const auto edited = printAndCompare("after the readings changed");
    ASSERT_FALSE(edited.empty());
    EXPECT_GT(edited.back().y, switched.back().y + 0.2);
}

// What the preview shows: the first detail page and the first curve page rendered to PNG, and
// the preview window with its tool bar.
TEST(ViewPrintGrab, PreviewFirstDetailPageAndFirstCurvePage) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "no pdftoppm";
    DocRecipe recipe;
    recipe.dirs = {1, 1, 1, 1};
    PrintFixture f(recipe);
    f.doc->m_InitSetDlg.m_strProjectName = "滨江大桥桩基检测";
    f.doc->m_InitSetDlg.m_strPileNo = "S-12";
    f.set.m_bTotalReback = 1;
    f.info.m_PrintDetailTableRemark = 1;
    f.doc->m_SavedData.m_vLog.push_back(LogEntry("暂停试验", "2021-03-05 08:12:00"));
    const QString dir = QStringLiteral(QEL_BINARY_DIR "/grabs");
    QDir().mkpath(dir);
    const QString pdf = dir + "/print_job.pdf";
    ASSERT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPdf, pdf));
    const int curvePage = f.view->m_PrintPlan.T() + 1;
    for (int page : {1, curvePage}) {
        QProcess p;
        p.start("pdftoppm", {"-png", "-r", "60", "-f", QString::number(page), "-l", QString::number(page),
                             "-singlefile", pdf, dir + QString("/print_page%1").arg(page)});
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_TRUE(QFile::exists(dir + QString("/print_page%1.png").arg(page)));
    }

    // The preview window: relabelled actions, "两页" hidden, the pages painted in a pass.
    view::GetPrintRunners().showPreview = [&](QDialog& window) {
        auto* bar = window.findChild<QToolBar*>("59394");
        ASSERT_NE(bar, nullptr);
        QStringList texts;
        for (QAction* a : bar->actions())
            if (a->isVisible())
                texts << a->text();
        EXPECT_EQ(texts, (QStringList{"打印...", "下一页", "上一页", "放大", "缩小", "关闭"}));
        auto* preview = window.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        window.show();
        preview->updatePreview();
        EXPECT_EQ(preview->pageCount(), f.view->m_PrintPlan.Total());
        EXPECT_TRUE(window.grab().save(dir + "/print_preview.png"));
        window.reject();
    };
    EXPECT_FALSE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPreview));
    // The pass is over: no footer row or notes column is left behind.
    EXPECT_EQ(f.view->m_nFooterRows, 0);
    EXPECT_EQ(f.view->m_nNotesCols[0], -1);
}

TEST(ViewPrintTables, CyclicRawTableKeepsThePhaseOnRowsWithoutALoadStep) {
    DocRecipe recipe;
    recipe.type = 10;
    recipe.method = 0;
    recipe.dirs = {1};
    recipe.loads = {50, 50, 0, 0, 50, 50, 0, 0, 100, 100};
    PrintFixture f(recipe);
    f.doc->m_SensorSetDlg.m_bShowZeroMinute = 1;
    ASSERT_TRUE(f.doc->IsHorizontalCyclicTest());
    ASSERT_TRUE(f.view->OnPreparePrinting());
    CGridCtrl* g = f.view->m_pGridRecord;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetItemText(0, 1), QStringLiteral("加载(↑)\r\n/卸载(↓)"));
    const char* cycle[10] = {"1↑", "1↑", "1↓", "1↓", "2↑", "2↑", "2↓", "2↓", "1↑", "1↑"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(g->GetItemText(2 + i, 1), QString::fromUtf8(cycle[i])) << i;
    f.view->EndPrintJob();

    // Without the minute-0 readings each level's first row is left out, gauges included.
    f.doc->m_SensorSetDlg.m_bShowZeroMinute = 0;
    ASSERT_TRUE(f.view->OnPreparePrinting());
    g = f.view->m_pGridRecord;
    const int gaugeCol = g->GetColumnCount() - 4; // one gauge, then three averages
    const auto& rows = f.doc->m_TestData.m_vData;
    const int kept[5] = {1, 3, 5, 7, 9};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(g->GetItemText(2 + k, gaugeCol),
                  QString::fromStdString(FormatFloat(rows[kept[k]].m_fDisp[0] + 0.000052f, 2)))
            << k;
    EXPECT_EQ(g->GetItemText(2 + 5, gaugeCol), QString());
    f.view->EndPrintJob();
}

TEST(ViewPrintTables, SummarySettlementsStartAtZeroAndShowTheSecondGroupFirst) {
    DocRecipe recipe;
    recipe.type = 3;
    recipe.dirs = {1, 0};
    PrintFixture f(recipe);
    CGridCtrl grid(3, 8, 0, 0);
    GridItem_Struct item;
    item.mask = GridItem_Struct::MaskText;
    const auto& ends = f.doc->m_TestData.m_vLevelEndAvg;
    const auto& endsB = f.doc->m_TestData.m_vLevelEndAvgB;
    ASSERT_GE(ends.size(), 2u);
    ASSERT_GE(endsB.size(), 2u);
    int col = 0;
    item.row = 0;
    f.view->FillSummarySettlements(&grid, item, 0, 0, &col, 0, true);
    EXPECT_EQ(col, 6);
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("0"));
    EXPECT_EQ(grid.GetItemText(0, 1), QString::asprintf("%.2f", endsB[0] + 0.000052));
    EXPECT_EQ(grid.GetItemText(0, 4), QString::asprintf("%.2f", ends[0] + 0.000052));
    item.row = 1;
    f.view->FillSummarySettlements(&grid, item, 1, 0, nullptr, 0, true);
    EXPECT_EQ(grid.GetItemText(1, 0),
              QString::fromStdString(FormatFloat(endsB[1] - endsB[0] + 0.000052f, 2)));
    EXPECT_EQ(grid.GetItemText(1, 2), grid.GetItemText(1, 1));
}

TEST(ViewPrintTables, DetailRebuildHandsTheGridTheColumnsPrintLeavesOut) {
    PrintFixture f;
    f.info.m_PrintDetailTableKongZai = 0;
    f.info.m_PrintDetailTableLevel = 0;
    f.view->RebuildDetailTable();
    const std::vector<int>& hidden = f.view->m_pGridDetail->GetPrintHiddenColumns();
    // Control load, and "this level" of the one averages block after the gauges.
    const int level = f.view->BaseColumns() + f.view->m_nGaugeCols + 2;
    EXPECT_EQ(hidden, (std::vector<int>{0, level}));
}

TEST(ViewPrintJob, PrintCommandsAnswerBesideTheViewsOwnCommandMap) {
    PrintFixture f;
    for (unsigned id : {57607u, 57608u, 57609u, 32841u, 32842u, 32843u, 32844u, 32845u})
        EXPECT_TRUE(f.view->HasCommandHandler(id)) << id;
    // The class's own handlers are still reached: the update handler of a print item and a
    // chart command.
    platform::CTestCmdUI ui(32841);
    EXPECT_TRUE(f.view->OnCmdMsg(32841, &ui));
    EXPECT_TRUE(f.view->HasCommandHandler(33031));
    EXPECT_FALSE(f.view->HasCommandHandler(57610));
}

TEST(ViewPrintJob, PreviewPrintActionPrintsThroughTheDialogAndClosesTheWindow) {
    if (!HavePoppler())
        GTEST_SKIP() << "no poppler";
    PrintFixture f;
    f.info.m_PrintOriginalTable = 0;
    f.info.m_PrintT = 0;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("preview.pdf");
    auto& runners = view::GetPrintRunners();
    runners.setupPrinter = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    runners.printDialog = [](QPrinter&, int) { return true; };
    runners.showPreview = [](QDialog& window) {
        auto* bar = window.findChild<QToolBar*>("59394");
        ASSERT_NE(bar, nullptr);
        for (QAction* a : bar->actions())
            if (a->objectName() == "58116")
                a->trigger();
    };
    EXPECT_TRUE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPreview));
    EXPECT_EQ(PdfPages(pdf), f.view->m_PrintPlan.Total());
    EXPECT_EQ(f.info.m_PrintLgt, 1);
}

// The preview window opens 900 x 1000 where the screen holds it; on a lower or narrower screen
// (a field laptop's 1366 x 768 or 1024 x 768, less a task bar and the window's title) it keeps
// within the screen, so that the last lines of a page and the window's scroll bars can be reached.
TEST(ViewPrintJob, PreviewWindowKeepsWithinTheScreen) {
    struct Case {
        QSize room; // the screen's free area less the window's frame
        QSize window;
    };
    const Case cases[] = {
        {{1920, 1050}, {900, 1000}},
        {{1280, 1000}, {900, 1000}},
        {{1366, 738}, {900, 738}},
        {{1366, 710}, {900, 710}},
        {{1024, 738}, {900, 738}},
        {{800, 570}, {800, 570}},
        {{0, 0}, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view::PreviewWindowSize(c.room), c.window) << c.room.width() << " x " << c.room.height();

    // The window the view opens, on the screen the tests run on, from a view on the screen (its
    // window's frame stands for the preview's).
    PrintFixture f;
    f.info.m_PrintOriginalTable = 0;
    f.info.m_PrintT = 0;
    f.view->show();
    QApplication::processEvents();
    QRect shown, screen;
    view::GetPrintRunners().showPreview = [&](QDialog& window) {
        window.show();
        QApplication::processEvents();
        shown = window.frameGeometry();
        screen = window.screen()->availableGeometry();
        window.reject();
    };
    EXPECT_FALSE(f.view->RunPrintJob(CQEL_VZIVView::kPrintPreview));
    ASSERT_TRUE(shown.isValid());
    EXPECT_TRUE(screen.contains(shown))
        << "window " << shown.width() << " x " << shown.height() << " at " << shown.x() << "," << shown.y()
        << "; screen " << screen.width() << " x " << screen.height();
    const QSize frame = f.view->frameGeometry().size() - f.view->geometry().size();
    EXPECT_EQ(shown.size() - frame, view::PreviewWindowSize(screen.size() - frame));
}

#include "graph_fixture.h"

#include "document/labelstrings.h"
#include "platform/ui/printinfo.h"
#include "text_recorder.h"

#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace {
struct PrintRun {
    CQEL_VZIVDoc doc;
    FakeView view;
    std::unique_ptr<CGraph> g;
    PrintRun() {
        MakeR(doc);
        view.doc = &doc;
        g = MakeCurve(view, IDC_CURVE_QS, 600, 800);
        g->m_nDirection = 0;
        GraphPrintSet_Struct set;
        set.m_bHeader = true;
        set.m_strHeader = "header";
        set.m_nMarginLeft = 25;
        set.m_nMarginTop = 15;
        set.m_nMarginRight = 25;
        set.m_nMarginBottom = 25;
        g->SetPrintSet(set);
        g->SetFirstPage(1);
    }
};
} // namespace

TEST(CurvePrint, PreparationAndHeaderRuleOnThePaper) {
    PrintRun r;
    QImage page(1576, 2230, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter dc(&page);
    CPrintInfo info;
    r.g->PreparePrinting(&dc, &info);
    EXPECT_EQ(r.g->m_PrintSet.m_nMarginLeft, 94);
    EXPECT_EQ(r.g->m_PrintSet.m_nMarginTop, 56);
    EXPECT_EQ(r.g->m_PrintSet.m_nMarginRight, 94);
    EXPECT_EQ(r.g->m_PrintSet.m_nMarginBottom, 94);
    EXPECT_EQ(r.g->m_nPageWidth, 788);
    EXPECT_EQ(r.g->m_nPageHeight, 1115);
    EXPECT_EQ(r.g->m_pRecord, &r.doc.m_TestData);
    EXPECT_EQ(r.doc.m_TestData.m_vZtable.size(), 6u); // rebuilt before printing
    ASSERT_EQ(r.g->PrintPageHeader(&dc, &info), 1);
    dc.end();
    // The header's rule stands on the paper, not at the curves' scale: between the margins
    // (25 mm: 94.5 of the image's 96 per inch) and 4 units above the top margin (15 mm: 56.7).
    EXPECT_LT(qGray(page.pixel(96, 52)), 128);
    EXPECT_LT(qGray(page.pixel(1479, 52)), 128);
    EXPECT_EQ(page.pixelColor(1484, 52), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(92, 52), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(600, 112), QColor(Qt::white));

    // Another curve's page: no rule.
    QImage other(1576, 2230, QImage::Format_RGB32);
    other.fill(Qt::white);
    QPainter dc2(&other);
    info.m_nCurPage = 2;
    r.g->PrintPageHeader(&dc2, &info);
    dc2.end();
    EXPECT_EQ(other.pixelColor(600, 52), QColor(Qt::white));
}

TEST(CurvePrint, PageNumbersByModeAndStyle) {
    PrintRun r;
    graphapp::GetHooks().english = [] { return true; };
    graphapp::GetHooks().curveStartPage = [] { return 5; };
    CPrintInfo info;
    info.m_nCurPage = 3;
    info.SetMaxPage(7);
    r.g->m_Style.m_PagenumBegin = 1;
    r.g->m_Style.m_PagenumPrint = 1;
    r.g->m_PrintSet.m_nPageNumberStyle = 4;
    EXPECT_EQ(r.g->GetPageNumberText(info), "Page 3  a total of 7 pages");
    r.g->m_PrintSet.m_nPageNumberStyle = 9;
    EXPECT_EQ(r.g->GetPageNumberText(info), "error page style!");
    r.g->m_PrintSet.m_nPageNumberStyle = 0;
    r.g->m_Style.m_PagenumPrint = 2; // table pages only
    EXPECT_EQ(r.g->GetPageNumberText(info), "");
    r.g->m_Style.m_PagenumPrint = 3; // curve pages, counted from the first curve page
    info.m_nCurPage = 6;
    EXPECT_EQ(r.g->GetPageNumberText(info), "2");
    r.g->m_Style.m_PagenumPrint = 0;
    EXPECT_EQ(r.g->GetPageNumberText(info), "");
    graphapp::GetHooks() = {};
    EXPECT_EQ(GraphPrintFontSize(16), 8);
    EXPECT_EQ(GraphPrintFontSize(6), 16);
    EXPECT_EQ(AlignToDrawText(1), Qt::AlignHCenter);
    EXPECT_EQ(AlignToDrawText(2), Qt::AlignRight);
    EXPECT_EQ(AlignToDrawText(7), Qt::AlignLeft);
}

// The page-of-total style on the curve pages of a ten-page job whose curves start on page 7:
// the settings' total text "0" (what the settings file holds unless a total was given) or
// nothing means the job's own count, counted on from the first page number as the table pages
// count it; a given total counts on likewise.
TEST(CurvePrint, PageOfTotalCountsTheJobsOwnPagesUnlessATotalIsGiven) {
    PrintRun r;
    graphapp::GetHooks().english = [] { return false; };
    graphapp::GetHooks().curveStartPage = [] { return 7; };
    std::string totalText;
    graphapp::GetHooks().pageTotalText = [&totalText] { return totalText; };
    r.g->m_PrintSet.m_nPageNumberStyle = 4;
    CPrintInfo info;
    info.SetMaxPage(10);
    info.m_nCurPage = 7;
    const struct {
        int numbered; // 1 every page, 3 the curve pages counted from the first curve page
        int begin;
        const char* total;
        const char* printed;
    } cases[] = {
        {1, 1, "0", "第7页 共10页"},   {1, 3, "0", "第9页 共12页"}, {1, 3, "", "第9页 共12页"},
        {1, 3, "12", "第9页 共14页"},  {1, 1, "12abc", "第7页 共12页"}, {3, 1, "0", "第1页 共4页"},
        {3, 3, "0", "第3页 共6页"},    {3, 1, "5", "第1页 共5页"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.total) + " from " + std::to_string(c.begin));
        r.g->m_Style.m_PagenumPrint = c.numbered;
        r.g->m_Style.m_PagenumBegin = c.begin;
        totalText = c.total;
        EXPECT_EQ(r.g->GetPageNumberText(info), c.printed);
    }
    graphapp::GetHooks() = {};
}

TEST(CurvePrint, CurvePageCarriesTitleLevelTableAndFooter) {
    PrintRun r;
    QTemporaryDir dir;
    const QString pdf = QString(QEL_BINARY_DIR) + "/graph_curve_page.pdf";
    PrintInfo_Struct style;
    style.m_PrintLayout = 0;
    style.m_PrintLengthWidthRatio = 0;
    graphapp::GetHooks().appliedStyle = [style] { return style; };
    r.g->UpdateStyle();
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter dc(&printer);
        CPrintInfo info;
        r.g->PreparePrinting(&dc, &info);
        r.g->PrintPageHeader(&dc, &info);
        r.g->PrintCurvePage(&dc, &info, 0, true, true, true);
        // A 600-wide client takes the 3:2 shape.
        EXPECT_EQ(r.g->m_rcClient.Width(), 600);
        EXPECT_EQ(r.g->m_rcClient.Height(), 400);
    }
    graphapp::GetHooks() = {};
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "no pdftotext";
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("header"));
    EXPECT_TRUE(text.contains(QString::fromStdString("Q-s" + g_strCurve)));
    EXPECT_TRUE(text.contains("荷载(kN)"));
    EXPECT_TRUE(text.contains("本级沉降(mm)"));
    EXPECT_TRUE(text.contains("300"));
    EXPECT_TRUE(text.contains("3.50"));
    EXPECT_TRUE(text.contains("试验:"));
    EXPECT_TRUE(text.contains("校核:"));
}

// A self-balanced test with both groups and per-level rows: five rows (loads, second group per
// level and cumulative, first group per level and cumulative) under the loading levels.
TEST(CurvePrint, SelfBalancedLevelTableHasFiveRows) {
    CQEL_VZIVDoc doc;
    MakeSelfBalanced(doc);
    doc.m_InitSetDlg.m_strComboExpType = g_strExpSelfBalanced;
    ASSERT_TRUE(doc.m_TestData.HasBothGroups());
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->m_nDirection = 2;
    g->SetData(&doc.m_TestData);
    g->m_Style.m_PrintSTotleTable = 1;
    g->m_Style.m_PrintPerClassSettlement = 1;
    g->m_nPageWidth = 1000;
    g->m_nPageHeight = 1400;
    TextRecorder page(1000, 1400);
    {
        QPainter dc(&page);
        CPrintInfo info;
        g->PrintLoadTable(&dc, &info);
    }
    const std::vector<std::vector<std::string>> want = {
        {"荷载(kN)", "100", "200", "300"},
        {"本级向上位移(mm)", "0.42", "0.48", "0.66"},
        {g_strTotal + " " + g_strUpward + "(mm)", "0.42", "0.90", "1.56"},
        {"本级向下位移(mm)", "0.70", "0.80", "1.10"},
        {g_strTotal + " " + g_strDownward + "(mm)", "0.70", "1.50", "2.60"},
    };
    for (std::size_t row = 0; row < want.size(); ++row) {
        const int y = 40 + 20 * static_cast<int>(row);
        std::vector<DrawnText> cells;
        for (const DrawnText& t : page.texts)
            if (t.top >= y - 4 && t.top < y + 16)
                cells.push_back(t);
        std::sort(cells.begin(), cells.end(),
                  [](const DrawnText& a, const DrawnText& b) { return a.x < b.x; });
        // The label cell ends at 1000 - 3 x 200 (three level columns of a fifth of the width);
        // a label may be written in several runs of different fonts.
        std::vector<std::string> got(1);
        for (const DrawnText& t : cells)
            if (t.x < 400)
                got[0] += t.text.toStdString();
            else
                got.push_back(t.text.toStdString());
        EXPECT_EQ(got, want[row]) << "row " << row;
    }
}

namespace {
// One printed curve page as the view prints it: every curve of the page prepares its printing,
// then each prints the page header and its part of the page on the same device.
struct CurvePage {
    TextRecorder page{1576, 2230};
    QRectF frame; // the page frame around the curves, in device pixels
    double scale = 1;
};

// A view that writes the head as the program's view does: each laid-out row of the head, 20 high,
// from the top of the band the curve gives it.
struct HeadView : FakeView {
    void DrawHeadItems(QPainter& dc, const QRect& rcHead, int) override {
        int k = 0;
        for (const auto& row : doc->m_PrintHeadLayout)
            if (row[0] > 0) {
                dc.drawText(QRect(rcHead.left(), rcHead.top() + 20 * k, rcHead.width(), 20),
                            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                            QStringLiteral("head row %1").arg(k));
                ++k;
            }
    }
};

void PrintCurves(CurvePage& out, const PrintInfo_Struct& style, const std::vector<int>& kinds, bool bQs,
                 bool bSlgQ, bool bSlgt, const std::function<void(CQEL_VZIVDoc&)>& setUp = {},
                 const char* header = nullptr) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    if (setUp)
        setUp(doc);
    HeadView view;
    view.doc = &doc;
    graphapp::GetHooks().appliedStyle = [style] { return style; };
    std::vector<std::unique_ptr<CGraph>> curves;
    for (int slot : kinds) {
        curves.push_back(MakeCurve(view, slot, 900, 700)); // a curve window of the program's size
        CGraph& g = *curves.back();
        g.m_nDirection = 0;
        GraphPrintSet_Struct set;
        set.m_nMarginLeft = set.m_nMarginRight = set.m_nMarginTop = 25; // the settings' margins
        set.m_nMarginBottom = 15;
        if (header) {
            set.m_bHeader = true;
            set.m_strHeader = header;
        }
        g.SetPrintSet(set);
        g.SetFirstPage(1);
        g.UpdateStyle();
    }
    {
        QPainter dc(&out.page);
        CPrintInfo info;
        for (auto& g : curves) {
            dc.save();
            g->PreparePrinting(&dc, &info);
            dc.restore();
        }
        for (auto& g : curves) {
            dc.save();
            g->PrintPageHeader(&dc, &info);
            g->PrintCurvePage(&dc, &info, 3, bQs, bSlgQ, bSlgt);
            dc.restore();
        }
    }
    graphapp::GetHooks() = {};
    const CGraph& g = *curves.front();
    out.scale =
        std::min(double(out.page.width()) / g.m_nPageWidth, double(out.page.height()) / g.m_nPageHeight);
    const int left = g.m_PrintSet.m_nMarginLeft;
    const int width = g.m_nPageWidth - left - g.m_PrintSet.m_nMarginRight;
    out.frame = QRectF(left * out.scale, 0, width * out.scale, out.page.height());
}
} // namespace

// The printed curve pages: every axis title stays inside the page frame, no text runs into
// another (a pane's axis title into the next pane's scale), and a plot's frame and its axes are
// drawn as one line, not as two lines side by side.
TEST(CurvePrint, PrintedCurvePagesKeepTitlesInsideAndLabelsApart) {
    struct Case {
        const char* name;
        int layout, ratio, timeCurves;
        bool bQs, bSlgQ, bSlgt;
        std::vector<int> kinds;
        std::vector<QString> axisTitles;
    } cases[] = {
        {"s-lgt alone", 0, 1, 0, false, false, true, {IDC_CURVE_SLGT}, {"lgt(min)"}},
        {"s-lgt alone, 3:2 plot", 0, 0, 0, false, false, true, {IDC_CURVE_SLGT}, {"lgt(min)"}},
        {"time curves", 0, 1, 1, false, false, false,
         {IDC_CURVE_ST, IDC_CURVE_QT, IDC_CURVE_LGQLGS}, {"t(min)", "Q(kN)", "lgQ(kN)"}},
        {"three level curves on one page", 3, 1, 0, true, true, true,
         {IDC_CURVE_QS, IDC_CURVE_SLGQ, IDC_CURVE_SLGT}, {"Q(kN)", "lgQ(kN)", "lgt(min)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintInfo_Struct style;
        style.m_PrintLayout = c.layout;
        style.m_PrintLengthWidthRatio = c.ratio;
        style.m_PrintT = c.timeCurves;
        CurvePage p;
        PrintCurves(p, style, c.kinds, c.bQs, c.bSlgQ, c.bSlgt);
        const std::vector<DrawnText>& texts = p.page.texts;

        for (const QString& title : c.axisTitles) {
            const std::vector<DrawnText> found = p.page.Find(title);
            EXPECT_FALSE(found.empty()) << title.toStdString();
            for (const DrawnText& t : found)
                EXPECT_TRUE(t.x >= p.frame.left() - 1 && t.x + t.width <= p.frame.right() + 1)
                    << title.toStdString() << " at " << t.x << ".." << t.x + t.width << ", page frame "
                    << p.frame.left() << ".." << p.frame.right();
        }
        // Runs of one text written in several fonts touch; texts that cover each other overlap
        // (a text written again in the same place, like the footer of every curve of the page,
        // leaves the page as it is).
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                if (texts[i].text == texts[j].text && texts[i].Box() == texts[j].Box())
                    continue;
                const QRectF both = texts[i].Box().intersected(texts[j].Box());
                EXPECT_FALSE(both.width() > 2 && both.height() > 2)
                    << texts[i].text.toStdString() << " and " << texts[j].text.toStdString() << " overlap at "
                    << both.x() << "," << both.y();
            }
        // No long vertical line (a plot's frame, the page frame) runs through or along an axis
        // title: its first letter is not written on the plot frame's right edge, nor its last
        // against the page frame.
        for (const QString& title : c.axisTitles)
            for (const DrawnText& t : p.page.Find(title))
                for (const QLineF& l : p.page.lines) {
                    if (!(std::abs(l.dx()) < 0.5 && std::abs(l.dy()) > 100 * p.scale))
                        continue;
                    const bool across = std::min(l.y1(), l.y2()) < t.top + t.height - 1 &&
                                        std::max(l.y1(), l.y2()) > t.top + 1;
                    EXPECT_FALSE(across && l.x1() >= t.x - 1 && l.x1() <= t.x + t.width + 1)
                        << t.text.toStdString() << " at " << t.x << ".." << t.x + t.width << " on a line at x "
                        << l.x1();
                }
        // A plot's y axis is its frame's left edge: long vertical lines of one height (a plot's
        // frame and its axis, the frames of two panes side by side) coincide or stand well apart,
        // never as a second line just beside the axis.
        std::vector<QLineF> upright;
        for (const QLineF& l : p.page.lines)
            if (std::abs(l.dx()) < 0.5 && std::abs(l.dy()) > 100 * p.scale)
                upright.push_back(l);
        for (const QLineF& a : upright)
            for (const QLineF& b : upright) {
                const bool sameSpan = std::abs(std::min(a.y1(), a.y2()) - std::min(b.y1(), b.y2())) < 1.5 &&
                                      std::abs(std::max(a.y1(), a.y2()) - std::max(b.y1(), b.y2())) < 1.5;
                const double gap = std::abs(a.x1() - b.x1());
                EXPECT_FALSE(sameSpan && gap > 0.5 && gap < 60 * p.scale)
                    << "vertical lines " << gap / p.scale << " apart at x " << a.x1() << " and " << b.x1();
            }
    }
}

namespace {
// The pairs of texts of a page that cover each other (a text written again in the same place,
// like the footer of every curve of the page, leaves the page as it is).
std::set<std::pair<QString, QString>> Overlapping(const TextRecorder& page) {
    std::set<std::pair<QString, QString>> out;
    const std::vector<DrawnText>& texts = page.texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[i].text == texts[j].text && texts[i].Box() == texts[j].Box())
                continue;
            const QRectF both = texts[i].Box().intersected(texts[j].Box());
            if (both.width() > 2 && both.height() > 2)
                out.insert(std::minmax(texts[i].text, texts[j].text));
        }
    return out;
}
} // namespace

// A curve page under a head of many rows (the detailed head has eleven): the head starts where the
// common head of two rows starts, every text is on the paper, and the head, the level table, the curve
// titles and the scale labels of every pane stand apart, in every arrangement, with and without
// the level table and for both plot shapes; a head of up to three rows leaves the page as it is
// without a head.
TEST(CurvePrint, TallHeadsPrintOnThePaperAndPushTheCurvesDown) {
    struct Page {
        const char* name;
        int layout, timeCurves;
        bool bQs, bSlgQ, bSlgt;
        std::vector<int> kinds; // the curves that share the page
    } pages[] = {
        {"arrangement 0, Q-s", 0, 0, true, true, true, {IDC_CURVE_QS}},
        {"arrangement 0, s-lgt", 0, 0, true, true, true, {IDC_CURVE_SLGT}},
        {"arrangement 1, Q-s", 1, 0, true, true, true, {IDC_CURVE_QS}},
        {"arrangement 1, s-lgQ over s-lgt", 1, 0, true, true, true, {IDC_CURVE_SLGQ, IDC_CURVE_SLGT}},
        {"arrangement 2, Q-s over s-lgQ", 2, 0, true, true, true, {IDC_CURVE_QS, IDC_CURVE_SLGQ}},
        {"arrangement 2, s-lgt", 2, 0, true, true, true, {IDC_CURVE_SLGT}},
        {"arrangement 3, three curves", 3, 0, true, true, true, {IDC_CURVE_QS, IDC_CURVE_SLGQ, IDC_CURVE_SLGT}},
        {"arrangement 3, Q-s over s-lgQ", 3, 0, true, true, false, {IDC_CURVE_QS, IDC_CURVE_SLGQ}},
        {"arrangement 3, s-lgQ over s-lgt", 3, 0, false, true, true, {IDC_CURVE_SLGQ, IDC_CURVE_SLGT}},
        {"arrangement 3, s-lgt alone", 3, 0, false, false, true, {IDC_CURVE_SLGT}},
        {"time curves", 0, 1, false, false, false, {IDC_CURVE_ST, IDC_CURVE_QT, IDC_CURVE_LGQLGS}},
    };
    const auto head = [](int rows) {
        return [rows](CQEL_VZIVDoc& doc) {
            for (int i = 0; i < rows; ++i)
                doc.m_PrintHeadLayout[i][0] = doc.m_PrintHeadLayout[i][3] = 1;
        };
    };
    for (const Page& c : pages)
        for (int table : {1, 0})
            for (int ratio : {0, 1}) {
                SCOPED_TRACE(std::string(c.name) + (table ? ", level table" : ", no level table") +
                             (ratio ? ", free plot" : ", 3:2 plot"));
                PrintInfo_Struct style;
                style.m_PrintLayout = c.layout;
                style.m_PrintT = c.timeCurves;
                style.m_PrintSTotleTable = table;
                style.m_PrintPerClassSettlement = 1;
                style.m_PrintLengthWidthRatio = ratio;
                CurvePage none, common, usual, tall;
                PrintCurves(none, style, c.kinds, c.bQs, c.bSlgQ, c.bSlgt, head(0));
                PrintCurves(common, style, c.kinds, c.bQs, c.bSlgQ, c.bSlgt, head(2));
                PrintCurves(usual, style, c.kinds, c.bQs, c.bSlgQ, c.bSlgt, head(3));
                PrintCurves(tall, style, c.kinds, c.bQs, c.bSlgQ, c.bSlgt, head(11));

                // Up to three rows: the page is the page without a head, and the head.
                for (const CurvePage* p : {&common, &usual}) {
                    std::vector<DrawnText> rest;
                    for (const DrawnText& t : p->page.texts)
                        if (!t.text.startsWith("head row"))
                            rest.push_back(t);
                    ASSERT_EQ(rest.size(), none.page.texts.size());
                    for (std::size_t i = 0; i < rest.size(); ++i)
                        EXPECT_TRUE(rest[i].text == none.page.texts[i].text &&
                                    rest[i].Box() == none.page.texts[i].Box())
                            << rest[i].text.toStdString() << " moved under a small head";
                }

                // Eleven rows: all on the paper, from where the common two-row head starts.
                const std::vector<DrawnText>& texts = tall.page.texts;
                const DrawnText first = common.page.Find("head row 0").front();
                const int pitch = common.page.Find("head row 1").front().top - first.top;
                for (int k = 0; k < 11; ++k) {
                    const std::vector<DrawnText> row = tall.page.Find(QStringLiteral("head row %1").arg(k));
                    ASSERT_EQ(row.size(), 1u) << "head row " << k;
                    EXPECT_NEAR(row[0].top, first.top + k * pitch, 1) << "head row " << k;
                }
                for (const DrawnText& t : texts)
                    EXPECT_TRUE(t.top >= 0 && t.top + t.height <= tall.page.height())
                        << t.text.toStdString() << " at " << t.top << ".." << t.top + t.height << " off the paper";
                // No text runs into another that does not already on the page without a head (a
                // lower pane's axis title into its scale is not the head's doing).
                const std::set<std::pair<QString, QString>> before = Overlapping(none.page);
                for (const auto& pair : Overlapping(tall.page))
                    EXPECT_TRUE(before.count(pair))
                        << pair.first.toStdString() << " and " << pair.second.toStdString() << " overlap";
                // The head stands above the level table and the titles, and the curves' panes
                // keep below them: the last head row ends above every other text, and no long
                // horizontal line (a table rule, a plot frame) runs through a head row or a title.
                const DrawnText last = tall.page.Find("head row 10").front();
                for (const DrawnText& t : texts)
                    if (!t.text.startsWith("head row") && t.top < last.top + last.height) {
                        ADD_FAILURE() << t.text.toStdString() << " at " << t.top << " stands beside the head";
                    }
                std::vector<DrawnText> crossed; // the head rows and the curves' titles
                for (const DrawnText& t : texts)
                    if (t.text.startsWith("head row") || t.text.endsWith(QString::fromStdString(g_strCurve)))
                        crossed.push_back(t);
                for (const DrawnText& t : crossed) {
                    for (const QLineF& l : tall.page.lines)
                        if (std::abs(l.dy()) < 0.5 && std::abs(l.dx()) > 100 * tall.scale) {
                            EXPECT_FALSE(l.y1() > t.top + 2 && l.y1() < t.top + t.height - 2)
                                << "a line at y " << l.y1() << " through " << t.text.toStdString();
                        }
                }
            }
}

// A printed curve carries the name its tab shows for the test kind: the pressure names of a kPa
// plate test, the uplift names, the horizontal names.
TEST(CurvePrint, PrintedCurveTitleIsTheTabNameOfTheTestKind) {
    struct Case {
        const char* name;
        int type, kp, slot;
        const char* title;
    } cases[] = {
        {"compression", 0, 0, IDC_CURVE_QS, "Q-s"},   {"plate in kPa", 5, 1, IDC_CURVE_QS, "p-s"},
        {"plate in kPa", 5, 1, IDC_CURVE_SLGQ, "s-lgp"}, {"uplift", 1, 0, IDC_CURVE_QS, "U-δ"},
        {"uplift", 1, 0, IDC_CURVE_SLGT, "δ-lgt"},   {"horizontal", 10, 0, IDC_CURVE_QS, "H-Y₀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.title);
        PrintInfo_Struct style;
        style.m_PrintLayout = 0;
        style.m_PrintLengthWidthRatio = 1;
        CurvePage p;
        PrintCurves(p, style, {c.slot}, c.slot == IDC_CURVE_QS, c.slot == IDC_CURVE_SLGQ, c.slot == IDC_CURVE_SLGT,
                    [&](CQEL_VZIVDoc& doc) {
                        doc.m_InitSetDlg.m_nExpType = c.type;
                        doc.m_InitSetDlg.m_nKp = c.kp;
                        doc.m_InitSetDlg.m_fBoardArea = 0.5f;
                    });
        QString drawn; // the page's texts in drawing order (a title comes in runs per script)
        for (const DrawnText& t : p.page.texts)
            drawn += t.text;
        EXPECT_TRUE(drawn.contains(QString::fromStdString(c.title + g_strCurve))) << drawn.toStdString();
    }
}

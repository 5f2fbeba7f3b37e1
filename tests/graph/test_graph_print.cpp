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
#include <gtest/gtest.h>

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

TEST(CurvePrint, PreparationAndHeaderRuleOnTheLogicalPage) {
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
    EXPECT_LT(qGray(page.pixel(188, 112)), 128);
    EXPECT_LT(qGray(page.pixel(1387, 112)), 128);
    EXPECT_EQ(page.pixelColor(1400, 112), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(180, 112), QColor(Qt::white));

    // Another curve's page: no rule.
    QImage other(1576, 2230, QImage::Format_RGB32);
    other.fill(Qt::white);
    QPainter dc2(&other);
    info.m_nCurPage = 2;
    r.g->PrintPageHeader(&dc2, &info);
    dc2.end();
    EXPECT_EQ(other.pixelColor(600, 112), QColor(Qt::white));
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
    EXPECT_TRUE(text.contains("试验："));
    EXPECT_TRUE(text.contains("校核："));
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

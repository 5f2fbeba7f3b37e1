// Output settings as a user sets them in the dialog: what each choice does to the printed job and
// to the view, and that it is kept for the next time the test is opened.
#include "journey.h"
#include "pdfpages.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "grid/gridctrl.h"
#include "print/printsetdlg.h"
#include "print/printsetpages.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace {

QString PdfPageText(const QString& pdf, int page) {
    return Poppler({"pdftotext", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

class PrintSettingsJourney : public Journey {
protected:
    void TearDown() override {
        view::GetPrintRunners() = {};
        Journey::TearDown();
    }
    static bool HavePoppler() {
        return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
               !QStandardPaths::findExecutable("pdfinfo").isEmpty();
    }
};

} // namespace

// Output settings > 页码: style "第1页 共1页" from page 3, the tables and the curves each curve on
// a page of its own (表格部分, 曲线部分), confirmed with 确定. Every page of the printed job, table
// page or curve page, counts to the same total, the number its last page carries; and so it is
// again when the test is opened anew, as after a restart.
TEST_F(PrintSettingsJourney, EveryPageOfAJobCountsToTheSameTotal) {
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    const QString path = Copy("vz6/vz6_501_12_levels.qel");
    ASSERT_TRUE(Start({path}));
    ui.Dialog([](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("页码")));
        CPrintSetPage* page = dlg.CurrentPage();
        ASSERT_NE(page, nullptr);
        page->GetDlgItem(1124)->SetCurSel(4); // 第1页 共1页
        page->SetDlgItemText(1247, QStringLiteral("3"));
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("曲线部分")));
        page = dlg.CurrentPage();
        page->GetDlgItem(1240)->Click(); // each curve on a page of its own
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("表格部分")));
        page = dlg.CurrentPage();
        for (int table : {1101, 1100}) // detail and summary table
            page->CheckDlgButton(table, BST_CHECKED);
        d.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    ASSERT_EQ(Frame()->m_PrintSetDlg.m_PrintInfo.m_PagenumType, 4);

    for (const char* run : {"job.pdf", "again.pdf"}) {
        SCOPED_TRACE(run);
        const QString pdf = PrintToPdf(run);
        const int pages = PdfPages(pdf);
        ASSERT_GE(pages, 5) << "table pages and three curve pages";
        const QString total = QStringLiteral("共%1页").arg(pages + 2);
        int curvePages = 0;
        for (int page = 1; page <= pages; ++page) {
            SCOPED_TRACE(page);
            const QString text = PdfPageText(pdf, page);
            curvePages += text.contains(QStringLiteral("曲线")) ? 1 : 0;
            EXPECT_TRUE(text.contains(QStringLiteral("第%1页 ").arg(page + 2) + total)) << text.toStdString();
        }
        EXPECT_GE(curvePages, 3);
        // Closed and opened again: the settings come back from the settings file.
        ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
        Frame()->m_PrintSetDlg.m_PrintInfo.SetChineseDefaults(0);
        ui.Path(path);
        ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
        ASSERT_TRUE(ActiveView());
        ASSERT_EQ(Frame()->m_PrintSetDlg.m_PrintInfo.m_PagenumBegin, 3);
    }
}

// Output settings > 表格部分: a detail column switched off (and on again) — the oil pressure, the
// observation time, the load of jack 1 — confirmed with 确定. The view's detail table loses
// (regains) the column and shows every other cell as the test opened anew with that choice shows
// it (the jack columns are the test's own choice: the test is saved first): the first block's
// rows keep their jack-load cells empty, no text of a neighbouring column moves into them.
TEST_F(PrintSettingsJourney, DetailColumnsSwitchedInTheSettingsLeaveNoCellOfAnotherColumnBehind) {
    const QString path = Copy("vz6/vz6_501_12_levels.qel");
    ASSERT_TRUE(Start({path}));
    const auto table = [this] {
        QStringList rows;
        for (int r = 0; r < DetailGrid()->GetRowCount(); ++r)
            rows << Row(DetailGrid(), r).join('|');
        return rows;
    };
    const struct {
        int box;
        const char* head;
        int headRow;
        bool savedWithTheTest;
    } columns[] = {
        {1323, "油压\r\n(MPa)", 0, false},
        {1322, "观测时间", 0, false},
        {1035, "1#荷重", 1, true},
    };
    for (const auto& column : columns)
        for (int shown : {BST_UNCHECKED, BST_CHECKED}) {
            SCOPED_TRACE(std::string(column.head) + (shown == BST_CHECKED ? " on again" : " off"));
            ui.Dialog([&column, shown](CDialog& d) {
                auto& dlg = static_cast<CPrintSetDlg&>(d);
                ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("表格部分")));
                dlg.CurrentPage()->CheckDlgButton(column.box, shown);
                d.GetDlgItem(IDOK)->Click();
            });
            ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
            Pump(50);
            EXPECT_EQ(ColumnOf(DetailGrid(), QString::fromUtf8(column.head), column.headRow) >= 0,
                      shown == BST_CHECKED);
            const QStringList changed = table();
            if (column.savedWithTheTest) {
                ui.Box(IDYES); // 是否要覆盖文件
                ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
            }
            ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
            ui.Path(path);
            ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
            ASSERT_TRUE(ActiveView());
            const QStringList opened = table();
            ASSERT_EQ(changed.size(), opened.size());
            for (int r = 0; r < opened.size(); ++r)
                EXPECT_EQ(changed[r].toStdString(), opened[r].toStdString()) << "row " << r;
        }
}

// Output settings > 标题和坐标: grid lines switched on and 预览 pressed: the open test's curve
// shows them at once, with the dialog still open; 取消 then takes them away again.
TEST_F(PrintSettingsJourney, PreviewShowsACurveStyleInTheViewAndCancelTakesItBack) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    ASSERT_NE(ShownCurve(), nullptr);
    Pump(50);
    const int plain = InkPixels(ShownCurve());
    ASSERT_GT(plain, 0);
    ASSERT_EQ(ShownCurve()->m_Style.m_GridView, 0);
    int previewed = 0, gridShown = 0;
    ui.Dialog([&](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("标题和坐标")));
        dlg.CurrentPage()->CheckDlgButton(1297, BST_CHECKED); // 显示网格线
        ASSERT_TRUE(d.GetDlgItem(1284)->IsWindowEnabled());
        d.GetDlgItem(1284)->Click(); // 预览
        Pump(50);
        gridShown = ShownCurve()->m_Style.m_GridView;
        previewed = InkPixels(ShownCurve());
        d.GetDlgItem(IDCANCEL)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    Pump(50);
    EXPECT_EQ(gridShown, 1);
    EXPECT_GT(previewed, plain + 200) << "the grid lines are not drawn";
    EXPECT_EQ(ShownCurve()->m_Style.m_GridView, 0);
    EXPECT_EQ(InkPixels(ShownCurve()), plain);
}

// Output settings > 表格部分: the notes column (备注) of the detail table and of the raw-data
// table, confirmed with 确定, then File > Print of a test paused and continued between two
// readings. Both events stand whole in the notes of the reading that followed them, on both
// tables, inside the notes column (clear of the value before it, and no further right of the
// column's heading than that value is left of it), although together they are wider than the
// column.
TEST_F(PrintSettingsJourney, RunEventsPrintWholeInTheNotesColumn) {
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_paused.qel")}));
    ui.Dialog([](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("表格部分")));
        CPrintSetPage* page = dlg.CurrentPage();
        for (int box : {1101, 1321, 1103, 1329}) // detail table and its notes, raw table and its notes
            page->CheckDlgButton(box, BST_CHECKED);
        page->CheckDlgButton(1100, BST_UNCHECKED); // no summary table
        d.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    const QString pdf = PrintToPdf("notes.pdf");
    const int pages = PdfPages(pdf);
    ASSERT_GT(pages, 1);
    static const QRegularExpression re(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    int found = 0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        struct Word {
            QString text;
            QRectF box;
        };
        std::vector<Word> words;
        const QString out =
            Poppler({"pdftotext", "-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        for (auto it = re.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            words.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
        }
        const auto note = std::find_if(words.begin(), words.end(),
                                       [](const Word& w) { return w.text.contains(QStringLiteral("继续")); });
        if (note == words.end())
            continue;
        ++found;
        EXPECT_EQ(note->text.toStdString(), "暂停试验;继续试验");
        const auto head = std::find_if(words.begin(), words.end(),
                                       [](const Word& w) { return w.text == QStringLiteral("备注"); });
        ASSERT_NE(head, words.end());
        // The words of the note's row, and the one left of the note.
        const double y = note->box.center().y();
        bool timeOnRow = false;
        double before = 0;
        for (const Word& w : words)
            if (std::abs(w.box.center().y() - y) < note->box.height() / 2) {
                timeOnRow = timeOnRow || w.text == QStringLiteral("08:30:00");
                if (w.box.right() <= note->box.center().x())
                    before = std::max(before, w.box.right());
            }
        EXPECT_TRUE(timeOnRow) << "the events belong to the 08:30:00 reading";
        ASSERT_GT(before, 0);
        EXPECT_GT(note->box.left(), before);
        EXPECT_LT(note->box.right(), 2 * head->box.center().x() - before);
    }
    EXPECT_EQ(found, 2) << "the detail table's and the raw table's reading";
}

// Output settings > 页边距 with the narrowest bottom margin the spin offers (8 mm), 页码 "第1页" and
// 页眉页脚 with a footer text, confirmed with 确定; File > Print of the curves, each on a page of
// its own. Every curve page carries its number and the footer text whole on the paper.
TEST_F(PrintSettingsJourney, CurvePageFooterStaysOnThePaperWithANarrowBottomMargin) {
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    ui.Dialog([](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("页边距")));
        dlg.CurrentPage()->SetDlgItemText(1116, QStringLiteral("8")); // 底部
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("页码")));
        CPrintSetPage* page = dlg.CurrentPage();
        page->GetDlgItem(1008)->Click();      // 全部打印
        page->GetDlgItem(1124)->SetCurSel(3); // 第1页
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("页眉页脚")));
        page = dlg.CurrentPage();
        page->GetDlgItem(1308)->Click(); // 打印页脚
        page->SetDlgItemText(1310, QStringLiteral("FOOTNOTE"));
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("曲线部分")));
        dlg.CurrentPage()->GetDlgItem(1240)->Click(); // each curve on a page of its own
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("表格部分")));
        page = dlg.CurrentPage();
        for (int table : {1101, 1100, 1103})
            page->CheckDlgButton(table, BST_UNCHECKED);
        d.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    ASSERT_EQ(Frame()->m_PrintSetDlg.m_PrintInfo.m_nMarginBottom, 8);
    const QString pdf = PrintToPdf("curves.pdf");
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 3);
    const QRegularExpression size(R"(Page size:\s+([\d.]+) x ([\d.]+))");
    const QRegularExpressionMatch m = size.match(Poppler({"pdfinfo", pdf}));
    ASSERT_TRUE(m.hasMatch());
    const QRectF sheet(0, 0, m.captured(1).toDouble(), m.captured(2).toDouble());
    static const QRegularExpression re(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString out =
            Poppler({"pdftotext", "-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
        QStringList seen;
        for (auto it = re.globalMatch(out); it.hasNext();) {
            const auto w = it.next();
            const QRectF box(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                             QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()));
            seen << w.captured(5);
            EXPECT_TRUE(sheet.contains(box)) << w.captured(5).toStdString() << " runs off the paper";
        }
        EXPECT_TRUE(seen.contains(QStringLiteral("第%1页").arg(page))) << seen.join(' ').toStdString();
        EXPECT_TRUE(seen.contains(QStringLiteral("FOOTNOTE"))) << seen.join(' ').toStdString();
    }
}

// Output settings > 页边距 with a wide top margin (40 mm, room for binding) over a narrow bottom
// one (10 mm), confirmed with 确定; File > Print of the Q-s curve on a page of its own. The frame
// around the curve page closes on the paper: its bottom line is printed above the paper's edge.
TEST_F(PrintSettingsJourney, CurvePageFrameClosesOnThePaperUnderAWideTopMargin) {
    if (!HavePoppler() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    ui.Dialog([](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("页边距")));
        dlg.CurrentPage()->SetDlgItemText(1115, QStringLiteral("40")); // 顶部
        dlg.CurrentPage()->SetDlgItemText(1116, QStringLiteral("10")); // 底部
        d.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
    ASSERT_EQ(info.m_nMarginTop, 40);
    info.m_PrintDetailTable = info.m_PrintOriginalTable = info.m_PrintTotleTable = 0;
    info.m_PrintQ = 1;
    info.m_PrintLgQ = info.m_PrintLgt = info.m_PrintT = 0;
    info.m_PrintLayout = 0;
    info.m_FootPrint = 0; // no rule under the signature labels
    const QString pdf = PrintToPdf("curve.pdf");
    ASSERT_EQ(PdfPages(pdf), 1);
    const QString png = QDir(Home()).filePath("curve");
    QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    // The longest dark run across a row of the page's lowest 60 points.
    int longest = 0;
    for (int y = page.height() - 60; y < page.height(); ++y) {
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = qGray(page.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GT(longest, page.width() * 6 / 10) << "the frame's bottom line is not on the paper";
}

// A compression test and a cyclic horizontal test open together. Output settings > 表格部分 is
// set for the compression test (油压 and the raw-data table chosen), then opened on the cyclic
// test, whose type greys the load, pressure, settlement and notes columns and the raw-data table,
// and confirmed with 确定 as it stands. What the cyclic test's type forces stays its own: the
// compression test keeps its detail table column for column, the ones left out of print (and
// narrowed on the screen) as before, its pressure column and its raw-data table; and printed, it
// carries its own report title. The cyclic test's table shows the columns of its type.
TEST_F(PrintSettingsJourney, ChoicesACyclicTestsTypeForcesLeaveAnotherOpenTestAsItWas) {
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    CQEL_VZIVDoc* const compression = ActiveDoc();
    ASSERT_TRUE(compression && !compression->IsHorizontalTest());
    ui.Dialog([](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("表格部分")));
        dlg.CurrentPage()->CheckDlgButton(1323, BST_CHECKED); // 油压
        dlg.CurrentPage()->CheckDlgButton(1103, BST_CHECKED); // 原始数据表
        d.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    Pump(50);
    CGridCtrl* const detail = DetailGrid();
    const auto table = [detail] {
        return std::pair{Row(detail, 0) + Row(detail, 1), detail->GetPrintHiddenColumns()};
    };
    const auto before = table();
    // The columns the cyclic test's type leaves out are shown and printed here.
    for (const char* head : {"间隔时间", "油压", "荷载", "平均沉降"}) {
        SCOPED_TRACE(head);
        int at = -1;
        for (int c = 0; c < detail->GetColumnCount() && at < 0; ++c)
            if (Text(detail, 0, c).startsWith(QString::fromUtf8(head)))
                at = c;
        ASSERT_GE(at, 0);
        ASSERT_EQ(std::count(before.second.begin(), before.second.end(), at), 0) << "left out of print already";
    }

    ui.Path(Copy("vz6/vz6_501_cyclic_two_groups.qel"));
    ui.Box(IDNO); // 是否显示加/卸载第0分钟读数?
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_NE(ActiveDoc(), compression);
    ASSERT_TRUE(ActiveDoc()->IsHorizontalCyclicTest());
    bool rawGreyed = false, pressureGreyed = false;
    ui.Dialog([&](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("表格部分")));
        CPrintSetPage* page = dlg.CurrentPage();
        rawGreyed = !page->GetDlgItem(1103)->IsWindowEnabled() && !page->IsDlgButtonChecked(1103);
        pressureGreyed = !page->GetDlgItem(1323)->IsWindowEnabled() && !page->IsDlgButtonChecked(1323);
        d.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    Pump(50);
    EXPECT_TRUE(rawGreyed);
    EXPECT_TRUE(pressureGreyed);
    // The cyclic test's own table leaves out of print what its type does not print.
    const std::vector<int> cyclicHidden = DetailGrid()->GetPrintHiddenColumns();
    EXPECT_FALSE(cyclicHidden.empty());

    const auto after = table();
    EXPECT_EQ(after.first.join('|').toStdString(), before.first.join('|').toStdString());
    EXPECT_EQ(after.second, before.second);
    EXPECT_EQ(compression->m_DataSetDlg.m_CheckP, 1);
    EXPECT_EQ(theApp.GetMainFrame()->m_PrintSetDlg.m_PrintInfo.m_PrintOriginalTable, 1);

    ASSERT_TRUE(Command(CMainFrame::ID_WINDOW_FIRST_CHILD));
    Pump(50);
    ASSERT_EQ(ActiveDoc(), compression);
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    const QString pdf = PrintToPdf("compression.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString text = Poppler({"pdftotext", pdf, "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("单桩竖向抗压")));
    EXPECT_FALSE(text.contains(QStringLiteral("水平")));
    EXPECT_TRUE(text.contains(QStringLiteral("原始数据表")));
}

// A compression test and a cyclic horizontal test open together. Output settings > 曲线部分 is
// set for the compression test (each curve on a page of its own, the time curves too), then
// opened on the cyclic test, whose type shows its curves checked and greyed on one page, and
// confirmed with 确定 as it stands. What the cyclic test's type forces stays its own: the
// compression test keeps its layout and curves and prints the same curve pages as before; the
// cyclic test still prints its curves together on one page.
TEST_F(PrintSettingsJourney, CurveChoicesACyclicTestsTypeForcesLeaveAnotherOpenTestAsItWas) {
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel")}));
    CQEL_VZIVDoc* const compression = ActiveDoc();
    ASSERT_TRUE(compression && !compression->IsHorizontalTest());
    ui.Dialog([](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("曲线部分")));
        CPrintSetPage* page = dlg.CurrentPage();
        page->GetDlgItem(1240)->Click();           // each curve on a page of its own
        for (int curve : {1541, 1098, 1099, 1101}) // Q-s, s-lgQ, s-lgt, the time curves
            page->CheckDlgButton(curve, BST_CHECKED);
        d.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    const PrintInfo_Struct& info = Frame()->m_PrintSetDlg.m_PrintInfo;
    const auto choices = [&info] {
        return std::vector<int>{info.m_PrintLayout,
                                info.m_PrintQ,
                                info.m_PrintLgQ,
                                info.m_PrintLgt,
                                info.m_PrintT,
                                info.m_PrintSTotleTable,
                                info.m_PrintPerClassSettlement};
    };
    const std::vector<int> own = choices();
    ASSERT_EQ(own[0], 0);
    ASSERT_EQ(own[4], 1);
    // The curve pages of a job: the text of every page that names a curve.
    const auto curvePages = [this](const char* name) {
        const QString pdf = PrintToPdf(name);
        QStringList pages;
        for (int page = 1; page <= PdfPages(pdf); ++page)
            if (const QString text = PdfPageText(pdf, page); text.contains(QStringLiteral("曲线")))
                pages << text;
        return pages;
    };
    const QStringList before = curvePages("before.pdf");
    ASSERT_GE(before.size(), 4) << "three curve pages and the time page";

    ui.Path(Copy("vz6/vz6_501_cyclic_two_groups.qel"));
    ui.Box(IDNO); // 是否显示加/卸载第0分钟读数?
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveDoc()->IsHorizontalCyclicTest());
    // Printed before the settings are opened on it, the test shows its curves as its type does.
    const QStringList cyclicBefore = curvePages("cyclic_before.pdf");
    bool shownForced = false;
    ui.Dialog([&](CDialog& d) {
        auto& dlg = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(dlg.SelectTreeItem(QStringLiteral("曲线部分")));
        CPrintSetPage* page = dlg.CurrentPage();
        const auto greyed = [page](int id) { return !page->GetDlgItem(id)->IsWindowEnabled(); };
        shownForced = page->IsDlgButtonChecked(1313) && greyed(1313) && !page->IsDlgButtonChecked(1240) &&
                      page->IsDlgButtonChecked(1541) && greyed(1541) && page->IsDlgButtonChecked(1098) &&
                      greyed(1098) && !page->IsDlgButtonChecked(1101);
        d.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_OUTPUT_SETTINGS));
    Pump(50);
    EXPECT_TRUE(shownForced) << "the cyclic test's curves on one page, checked and greyed";
    EXPECT_EQ(choices(), own);
    const QStringList cyclic = curvePages("cyclic.pdf");
    ASSERT_EQ(cyclic.size(), 1) << cyclic.join("\f").toStdString();
    EXPECT_TRUE(cyclic[0].contains(QStringLiteral("H-t-Y₀曲线")));
    EXPECT_TRUE(cyclic[0].contains(QStringLiteral("H-ΔY₀/ΔH曲线")));
    EXPECT_EQ(cyclicBefore.join("\f").toStdString(), cyclic[0].toStdString());
    EXPECT_EQ(choices(), own) << "the cyclic test's job gives the choices back";

    ASSERT_TRUE(Command(CMainFrame::ID_WINDOW_FIRST_CHILD));
    Pump(50);
    ASSERT_EQ(ActiveDoc(), compression);
    EXPECT_EQ(curvePages("after.pdf").join("\f").toStdString(), before.join("\f").toStdString());
}

#include "gridtestutil.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <gtest/gtest.h>

using namespace gridfmt;

// A report-like table: two fixed head rows with a joined head block, locked columns and 100
// body rows. The picture is written next to the build for a look.
TEST(GridLook, TwoHeadRowsMergedHeadLockedCellsAndBody) {
    auto g = MakeShownGrid(102, 6, 2, 1, 480, 320, 20, 70, true);
    g->SetTextBkColor(Qt::white);
    g->SetTextColor(Qt::black);
    g->SetFixedBkColor(QColor(212, 208, 200));
    g->SetGridColor(QColor(128, 128, 128));
    const char* heads[] = {"No.", "Load (kN)", "", "Displacement (mm)", "", "Time"};
    for (int c = 0; c < 6; ++c)
        g->SetItemText(0, c, heads[c]);
    const char* sub[] = {"", "", "", "Level", "Total", ""};
    for (int c = 0; c < 6; ++c)
        g->SetItemText(1, c, sub[c]);
    g->JoinCells(0, 1, 1, 1); // "Load (kN)" over rows 0-1, columns 1-2
    g->JoinCells(0, 3, 0, 1); // "Displacement (mm)" over columns 3-4
    g->JoinCells(0, 5, 1, 0);
    g->JoinCells(0, 0, 1, 0);
    for (int r = 2; r < 102; ++r) {
        g->SetItemText(r, 0, QString::number(r - 1));
        g->SetItemText(r, 1, QString::number(((r - 2) / 5 + 1) * 100));
        g->SetItemText(r, 3, QString::number((r - 2) * 0.013, 'f', 2));
        g->SetItemText(r, 4, QString::number((r - 2) * 0.021, 'f', 2));
        g->SetItemText(r, 5, QString("%1:00").arg(r % 60, 2, 10, QChar('0')));
        for (int c = 1; c < 6; ++c)
            g->SetItemFormat(r, c, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    for (int r = 2; r + 4 < 102; r += 5)
        g->MergeCells(r, 1, 4, 1, 1); // one load level over its five readings, locked
    g->LockColumns(5, 5);
    g->SetItemBkColour(2, 5, QColor(255, 255, 200));
    g->SetFocusCell(4, 3);
    g->SetSelectedRange(6, 3, 7, 4);

    const QImage img = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.save(QString(QEL_BINARY_DIR) + "/grid_look.png");
    QRect head, level;
    g->GetCellRect(0, 1, &head);
    g->GetCellRect(2, 1, &level);
    // The joined head block has no black line between its two columns.
    EXPECT_NE(img.pixel(head.right(), head.top() + 5), qRgb(0, 0, 0));
    // The merged level block has no grid line between its rows.
    EXPECT_NE(img.pixel(level.left() + 3, level.bottom()), qRgb(128, 128, 128));
    EXPECT_FALSE(g->IsCellEditable(3, 1));
    EXPECT_FALSE(g->IsCellEditable(3, 5));
    EXPECT_TRUE(g->IsCellEditable(3, 3));
}

namespace {
struct PaintFigures {
    int rows = 0, cols = 0;
    double firstMs = 0; // the first repaint after scrolling to the middle
    double meanMs = 0;  // mean repaint over the following pages
};

// Scrolls a shown grid to the middle and repaints a full screen there, then page by page below.
PaintFigures MeasureRepaint(CGridCtrl& g) {
    g.resize(1280, 900);
    g.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.ResetScrollBars();
    g.OnVScroll(CGridCtrl::SB_THUMBPOSITION, g.verticalScrollBar()->maximum() / 2);
    // The picture stands for the window's back buffer, which exists before a repaint.
    QImage img(g.viewport()->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    PaintFigures f;
    const CCellRange vis = g.GetVisibleNonFixedCellRange();
    f.rows = vis.GetMaxRow() - vis.GetMinRow() + 1;
    f.cols = vis.GetMaxCol() - vis.GetMinCol() + 1;
    EXPECT_GT(vis.GetMinRow(), 9000);
    QElapsedTimer t;
    t.start();
    {
        QPainter p(&img);
        g.OnDraw(p, img.rect());
    }
    f.firstMs = double(t.nsecsElapsed()) / 1e6;
    const int pages = 20;
    qint64 ns = 0;
    for (int i = 0; i < pages; ++i) {
        g.OnVScroll(CGridCtrl::SB_PAGEDOWN);
        t.restart();
        QPainter p(&img);
        g.OnDraw(p, img.rect());
        ns += t.nsecsElapsed();
    }
    f.meanMs = double(ns) / 1e6 / pages;
    return f;
}
} // namespace

// Figures for the closing note: filling 20,000 x 30 cells and repainting a full screen in the
// middle of the table, with the grid's initial sizes (rows of 10 pixels, texts clipped) and with
// rows sized for the font and right-aligned single-line numbers as the data tables show them. No
// time limit is checked here.
TEST(GridBenchmark, FillAndRepaintLargeTable) {
    QElapsedTimer t;
    t.start();
    CGridCtrl g(20000, 30, 1, 1);
    const qint64 createMs = t.elapsed();
    for (int r = 0; r < 20000; ++r)
        for (int c = 0; c < 30; ++c)
            g.SetItemText(r, c, QString::number(r * 30 + c));
    const qint64 fillMs = t.elapsed();
    const PaintFigures small = MeasureRepaint(g);

    CGridCtrl data;
    data.OnSetFont(QApplication::font());
    data.SetRowCount(20000);
    data.SetColumnCount(30);
    data.SetFixedRowCount(1);
    data.SetFixedColumnCount(1);
    for (int c = 0; c < 30; ++c)
        data.SetItemFormat(1, c, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    for (int r = 1; r < 20000; ++r)
        for (int c = 0; c < 30; ++c) {
            data.SetItemFormat(r, c, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            data.SetItemText(r, c, QString::number((r * 30 + c) * 0.001, 'f', 3));
        }
    const PaintFigures sized = MeasureRepaint(data);

    std::printf("grid benchmark: cells made in %lld ms, fill 20000 x 30 in %lld ms\n"
                "grid benchmark: initial sizes, repaint %d x %d cells: first after scrolling %.2f ms, "
                "mean over 20 pages %.2f ms\n"
                "grid benchmark: font-sized rows, repaint %d x %d cells: first after scrolling %.2f ms, "
                "mean over 20 pages %.2f ms\n",
                static_cast<long long>(createMs), static_cast<long long>(fillMs), small.rows, small.cols,
                small.firstMs, small.meanMs, sized.rows, sized.cols, sized.firstMs, sized.meanMs);
}

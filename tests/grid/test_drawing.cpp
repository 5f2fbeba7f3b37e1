#include "gridtestutil.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Counts the cells the paint pass draws.
class CountingGrid : public CGridCtrl {
public:
    using CGridCtrl::CGridCtrl;
    bool DrawCell(QPainter& p, int r, int c, QRect rect, bool erase) override {
        ++m_nDrawn;
        m_nMaxRow = std::max(m_nMaxRow, r);
        return CGridCtrl::DrawCell(p, r, c, rect, erase);
    }
    int m_nDrawn = 0;
    int m_nMaxRow = -1;
};

QImage Paint(CGridCtrl& g) {
    QImage img(g.viewport()->size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    g.OnDraw(p, img.rect());
    return img;
}
} // namespace

TEST(GridScroll, AllRowsVisibleGivesNoVerticalRange) {
    auto g = MakeShownGrid(10, 4, 1, 1, 400, 300); // 10 x 20 px fits in 300
    EXPECT_EQ(g->GetVScrollMax(), 0);
    EXPECT_EQ(g->verticalScrollBar()->maximum(), 0);
    g->ScrollToRow(8); // nothing to scroll
    Pump();
    EXPECT_EQ(g->GetScrollPos32(true), 0);

    g->SetRowCount(40); // 39 non-fixed rows of 20 px against 280 visible
    for (int r = 10; r < 40; ++r)
        g->SetRowHeight(r, 20);
    g->ResetScrollBars();
    EXPECT_EQ(g->GetVScrollMax(), 39 * 20 - 1);
    EXPECT_EQ(g->verticalScrollBar()->maximum(), 39 * 20 - 280);
}

TEST(GridScroll, LineStepsAtTheEndsChangeNothing) {
    auto g = MakeShownGrid(100, 4, 1, 1, 400, 300);
    g->OnVScroll(CGridCtrl::SB_LINEUP);
    EXPECT_EQ(g->GetScrollPos32(true), 0);
    g->OnVScroll(CGridCtrl::SB_LINEDOWN);
    EXPECT_EQ(g->GetScrollPos32(true), 20);
    EXPECT_EQ(g->GetTopleftNonFixedCell().row, 2);
    g->OnVScroll(CGridCtrl::SB_BOTTOM);
    const int bottom = g->GetScrollPos32(true);
    g->OnVScroll(CGridCtrl::SB_LINEDOWN);
    EXPECT_EQ(g->GetScrollPos32(true), bottom);
    g->OnVScroll(CGridCtrl::SB_PAGEUP);
    EXPECT_EQ(g->GetScrollPos32(true), bottom - 300);
    g->OnVScroll(CGridCtrl::SB_TOP);
    EXPECT_EQ(g->GetScrollPos32(true), 0);
}

TEST(GridScroll, ScrollToRowPostsLineSteps) {
    auto g = MakeShownGrid(1000, 30, 1, 1, 400, 300);
    g->OnHScroll(CGridCtrl::SB_THUMBPOSITION, 200);
    ASSERT_EQ(g->GetScrollPos32(false), 200);
    const int vmax = g->GetVScrollMax();
    ASSERT_EQ(vmax, 999 * 20 - 1);
    // current = 0 * 1000 / vmax + 5 = 5; n = (500 - 5) * vmax / 1000 / 20 line-downs.
    const int n = (500 - 5) * vmax / 1000 / 20;
    g->ScrollToRow(500);
    EXPECT_EQ(g->GetScrollPos32(false), 0); // 16 line-lefts are sent at once
    EXPECT_EQ(g->GetScrollPos32(true), 0);  // the line steps are posted
    Pump();
    EXPECT_EQ(g->GetTopleftNonFixedCell().row, 1 + n);
    EXPECT_EQ(g->GetScrollPos32(true), n * 20);

    // Back up: negative steps.
    const int pos = g->GetScrollPos32(true);
    const long long current = std::min<long long>(1LL * pos * 1000 / vmax + 5, 1000);
    const long long back = (100 - current) * vmax / 1000 / 20;
    g->ScrollToRow(100);
    Pump();
    EXPECT_EQ(g->GetTopleftNonFixedCell().row, 1 + n + back);
}

TEST(GridScroll, ScrollToRowWithEmptyFirstRowIsGuarded) {
    auto g = MakeShownGrid(1000, 30, 1, 0, 400, 300, 10); // rows of the default height
    ASSERT_EQ(g->GetDefaultRowHeight(), 10);
    g->SetRowHeight(1, 0);
    g->ResetScrollBars();
    ASSERT_GT(g->GetVScrollMax(), 0);
    g->OnHScroll(CGridCtrl::SB_THUMBPOSITION, 100);
    g->ScrollToRow(600); // divided by the height of row 1 before
    Pump();
    EXPECT_EQ(g->GetScrollPos32(false), 0);
    // Starting below the empty row the steps take the grid to the row.
    g->OnVScroll(CGridCtrl::SB_THUMBPOSITION, 10);
    const int vmax = g->GetVScrollMax();
    const int current = 10 * 1000 / vmax + 5;
    const int n = (600 - current) * vmax / 1000 / g->GetDefaultRowHeight();
    const int before = g->GetTopleftNonFixedCell().row;
    g->ScrollToRow(600);
    Pump();
    EXPECT_EQ(g->GetTopleftNonFixedCell().row, before + n);
}

TEST(GridPaint, MergedBlockHasNoInnerLine) {
    auto g = MakeShownGrid(10, 6, 1, 1, 400, 300);
    g->SetGridColor(QColor(255, 0, 0));
    g->SetTextBkColor(Qt::white);
    g->MergeCells(2, 2, 1, 1, 0); // rows 2-3, columns 2-3
    const QImage img = Paint(*g);
    QRect c22, c23, c33, c24;
    g->GetCellRect(2, 2, &c22);
    g->GetCellRect(2, 3, &c23);
    g->GetCellRect(3, 3, &c33);
    g->GetCellRect(2, 4, &c24);
    const QRgb red = qRgb(255, 0, 0);
    // Inside the block: no vertical line between its columns, no horizontal line between rows.
    EXPECT_NE(img.pixel(c22.right(), c22.center().y()), red);
    EXPECT_NE(img.pixel(c22.center().x(), c22.bottom()), red);
    EXPECT_NE(img.pixel(c33.center().x(), c23.bottom()), red);
    // Its outer edges and the neighbours keep their lines.
    EXPECT_EQ(img.pixel(c23.right(), c23.center().y()), red);
    EXPECT_EQ(img.pixel(c24.right(), c24.center().y()), red);
    EXPECT_EQ(img.pixel(c33.center().x(), c33.bottom()), red);
    EXPECT_EQ(img.pixel(c24.center().x(), c24.bottom()), red);
}

// Rows and columns inserted or deleted before a merged block move it whole: every covered cell
// still paints as part of its master's block, in the master's colour.
TEST(GridPaint, MergedBlockMovesWholeWithInsertedAndDeletedLines) {
    auto g = MakeShownGrid(12, 10, 1, 1, 600, 400);
    g->SetTextBkColor(Qt::white);
    g->MergeCells(3, 3, 1, 2, 0); // rows 3-4, columns 3-5
    g->SetItemBkColour(3, 3, QColor(0, 200, 0));
    const QRgb green = qRgb(0, 200, 0);
    struct Step {
        const char* what;
        std::function<void(CGridCtrl&)> apply;
        int row, col; // the master afterwards
    };
    const Step steps[] = {
        {"row inserted above", [](CGridCtrl& grid) { grid.InsertRow(QString(), 1); }, 4, 3},
        {"column inserted left", [](CGridCtrl& grid) { grid.InsertColumn(QString(), 0, 2); }, 4, 4},
        {"row deleted above", [](CGridCtrl& grid) { grid.DeleteRow(2); }, 3, 4},
        {"column deleted left", [](CGridCtrl& grid) { grid.DeleteColumn(1); }, 3, 3},
        {"row and column after it", [](CGridCtrl& grid) {
             grid.InsertRow(QString(), 6);
             grid.DeleteColumn(7);
         }, 3, 3},
    };
    for (const Step& step : steps) {
        step.apply(*g);
        const QImage img = Paint(*g);
        for (int i = 0; i <= 1; ++i)
            for (int j = 0; j <= 2; ++j) {
                const int r = step.row + i, c = step.col + j;
                QRect rect;
                g->GetCellRect(r, c, &rect);
                EXPECT_EQ(img.pixel(rect.center()), green) << step.what << ": " << r << "," << c;
                if (i + j > 0) {
                    EXPECT_EQ(g->GetCellMaster(r, c), CCellID(step.row, step.col)) << step.what;
                }
            }
        QRect outside;
        g->GetCellRect(step.row + 2, step.col, &outside);
        EXPECT_NE(img.pixel(outside.center()), green) << step.what;
    }
}

TEST(GridPaint, HeadingCellsFollowTheFocus) {
    auto g = MakeShownGrid(10, 6, 1, 1, 400, 300);
    g->SetFixedBkColor(QColor(200, 200, 200));
    g->SetColumnWidth(5, 1); // a sliver: no lines, no text
    g->SetFocusCell(3, 2);
    const QImage img = Paint(*g);
    QRect head2, head4, head5;
    g->GetCellRect(0, 2, &head2);
    g->GetCellRect(0, 4, &head4);
    g->GetCellRect(0, 5, &head5);
    // A heading away from the focus gets black lines on its right and bottom.
    EXPECT_EQ(img.pixel(head4.right(), head4.center().y()), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(head4.center().x(), head4.bottom()), qRgb(0, 0, 0));
    // The heading of the focus column is drawn sunken: no black line on its right.
    EXPECT_NE(img.pixel(head2.right(), head2.center().y()), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(head5.left(), head5.center().y()), qRgb(200, 200, 200));
    // The focus cell has a black frame.
    QRect focus;
    g->GetCellRect(3, 2, &focus);
    EXPECT_EQ(img.pixel(focus.left(), focus.center().y()), qRgb(0, 0, 0));
}

TEST(GridPaint, BlockScrolledPastItsMasterShowsMasterText) {
    auto g = MakeShownGrid(100, 3, 1, 1, 300, 200);
    g->MergeCells(1, 1, 9, 0, 0);
    g->SetItemText(1, 1, "level");
    g->OnVScroll(CGridCtrl::SB_LINEDOWN);
    g->OnVScroll(CGridCtrl::SB_LINEDOWN);
    ASSERT_EQ(g->GetTopleftNonFixedCell().row, 3);
    QRect block;
    ASSERT_FALSE(g->GetCellRect(1, 1, &block)); // the master is scrolled out
    g->SetTextBkColor(Qt::white);
    g->SetTextColor(Qt::black);
    const QImage img = Paint(*g);
    // The block's text is painted, centred over the visible part of the block (rows 3..10).
    QRect first, last;
    g->GetCellRect(3, 1, &first);
    g->GetCellRect(10, 1, &last);
    bool ink = false;
    for (int y = first.top(); y <= std::min(last.bottom(), img.height() - 1) && !ink; ++y)
        for (int x = first.left() + 1; x < first.right() - 1 && !ink; ++x)
            ink = qGray(img.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
}

TEST(GridPaint, LargeTablePaintsOnlyVisibleCells) {
    CountingGrid g(50000, 20, 1, 1);
    g.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < 50000; ++r)
        g.SetItemText(r, 3, QString::number(r));
    g.resize(600, 400);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.ResetScrollBars();
    g.OnVScroll(CGridCtrl::SB_THUMBPOSITION, g.verticalScrollBar()->maximum() / 2);
    const CCellRange vis = g.GetVisibleNonFixedCellRange();
    ASSERT_GT(vis.GetMinRow(), 20000);
    g.m_nDrawn = 0;
    g.grab();
    const int visible = (vis.GetMaxRow() - vis.GetMinRow() + 1) * (vis.GetMaxCol() - vis.GetMinCol() + 1);
    EXPECT_GT(g.m_nDrawn, 0);
    EXPECT_LE(g.m_nDrawn, visible);
    EXPECT_LE(g.m_nMaxRow, vis.GetMaxRow());
}

// A grid asked to repaint (as a view does after writing new rows into it) repaints its cells, not
// only its frame: the new texts appear without any other event.
TEST(GridPaint, RepaintAskedOfTheGridRedrawsItsCells) {
    CountingGrid g(10, 4, 1, 1);
    g.resize(400, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QCoreApplication::processEvents();
    g.m_nDrawn = 0;
    g.SetItemText(2, 1, "100");
    CGridCtrl* grid = &g;
    grid->update();
    QTest::qWait(50);
    EXPECT_GT(g.m_nDrawn, 0) << "the cells were not painted again";
}

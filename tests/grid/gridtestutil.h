#pragma once
// Helpers for driving a grid offscreen.
#include "grid/gridctrl.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <memory>

// A grid of the given size, shown in its own window without scroll bars (so the client area is
// exactly w x h) and with every row and column the given size.
inline std::unique_ptr<CGridCtrl> MakeShownGrid(int rows, int cols, int fixedRows, int fixedCols, int w = 400,
                                                int h = 300, int rowHeight = 20, int colWidth = 50,
                                                bool scrollBars = false) {
    auto g = std::make_unique<CGridCtrl>(rows, cols, fixedRows, fixedCols);
    if (!scrollBars) {
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    g->SetRedraw(false);
    for (int r = 0; r < rows; ++r)
        g->SetRowHeight(r, rowHeight);
    for (int c = 0; c < cols; ++c)
        g->SetColumnWidth(c, colWidth);
    g->SetRedraw(true);
    g->resize(w, h);
    g->show();
    (void)QTest::qWaitForWindowExposed(g.get());
    g->ResetScrollBars();
    return g;
}

inline void Activate(CGridCtrl& g) {
    g.activateWindow();
    (void)QTest::qWaitForWindowActive(&g);
    g.setFocus();
}

// Centre of a cell in client coordinates.
inline QPoint CellCentre(const CGridCtrl& g, int row, int col) {
    QRect r;
    g.GetCellRect(row, col, &r);
    return r.center();
}

inline void Pump() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

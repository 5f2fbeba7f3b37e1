// Rows whose cells are made, and whose texts are written, when something first asks for them:
// a grid that leaves its rows to be written when needed holds what a grid that writes them at
// once holds, whatever is done to both in between.
#include "grid/gridctrl.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace gridfmt;

namespace {

constexpr int kCols = 6;

// Writes rows [first, last) of a table: texts, colours and formats that differ from row to row.
void WriteRows(CGridCtrl& g, int first, int last, int pass, int* written = nullptr) {
    GridItem_Struct item;
    item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskFgClr | GridItem_Struct::MaskFormat;
    for (int r = first; r < last; ++r) {
        if (written)
            ++*written;
        for (int c = 0; c < kCols; ++c) {
            item.row = r;
            item.col = c;
            item.crFgClr = (r / 7 + pass) % 2 ? QColor(255, 0, 0) : QColor(0, 0, 255);
            item.nFormat = DT_CENTER | DT_VCENTER | (c == 2 ? DT_END_ELLIPSIS : 0u);
            if (c == 0) {
                // a level's load: equal over runs of rows
                item.szText = QString::number(100 * (r / 10 + pass));
                g.SetItem(&item);
            } else {
                const std::string text = std::to_string(r * 10 + c + pass);
                g.SetItemLatin1(&item, text.data(), int(text.size()));
            }
        }
    }
}

// A grid with two head rows and the given rows below them.
std::unique_ptr<CGridCtrl> Table(bool onDemand, int rows) {
    auto g = std::make_unique<CGridCtrl>(0, 0, 0, 0);
    g->SetCellsOnDemand(onDemand);
    g->SetRowCount(3);
    g->SetColumnCount(kCols);
    g->SetFixedRowCount(2);
    for (int c = 0; c < kCols; ++c) {
        g->SetItemText(0, c, QString("head %1").arg(c));
        g->SetItemFormat(1, c, DT_CENTER);
        g->SetItemFormat(2, c, DT_RIGHT); // the rows added below take the formats of this one
    }
    g->JoinCells(0, 0, 1, 0);
    g->SetRowCount(rows);
    return g;
}

// Every cell of both grids alike: text, look, state, block and lock.
void ExpectSameCells(CGridCtrl& eager, CGridCtrl& lazy, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(eager.GetRowCount(), lazy.GetRowCount());
    ASSERT_EQ(eager.GetColumnCount(), lazy.GetColumnCount());
    for (int r = 0; r < eager.GetRowCount(); ++r)
        for (int c = 0; c < eager.GetColumnCount(); ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            const CGridCell* a = eager.GetCell(r, c);
            const CGridCell* b = lazy.GetCell(r, c);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->GetText(), b->GetText());
            EXPECT_TRUE(a->Style() == b->Style());
            EXPECT_EQ(a->m_nState, b->m_nState);
            EXPECT_EQ(a->m_nLock, b->m_nLock);
            EXPECT_EQ(a->m_nCovered, b->m_nCovered);
            EXPECT_EQ(a->m_nMergeDown, b->m_nMergeDown);
            EXPECT_EQ(a->m_nMergeRight, b->m_nMergeRight);
            EXPECT_EQ(a->GetRowSpan(), b->GetRowSpan());
            EXPECT_EQ(a->GetColSpan(), b->GetColSpan());
            EXPECT_EQ(eager.GetCellMaster(r, c), lazy.GetCellMaster(r, c));
            EXPECT_EQ(eager.IsCellEditable(r, c), lazy.IsCellEditable(r, c));
        }
}

} // namespace

TEST(GridRowsOnDemand, HoldWhatRowsWrittenAtOnceHoldThroughTheGridsOperations) {
    constexpr int kRows = 203;
    auto eager = Table(false, kRows);
    auto lazy = Table(true, kRows);
    int written = 0;
    WriteRows(*eager, 3, kRows, 0);
    CGridCtrl* g = lazy.get();
    lazy->SetRowsOnDemand(3, kRows,
                          [g, &written](int first, int last) { WriteRows(*g, first, last, 0, &written); });
    EXPECT_EQ(written, 0); // nothing is written before it is asked for
    EXPECT_EQ(lazy->GetItemText(40, 3), eager->GetItemText(40, 3));
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 100);

    // The same operations on both, each kind of them while rows still wait.
    const std::function<void(CGridCtrl&)> steps[] = {
        [](CGridCtrl& t) { t.LockColumns(3, 4); },
        [](CGridCtrl& t) {
            for (int r = 3; r + 9 < t.GetRowCount(); r += 10)
                t.MergeCells(r, 0, 9, 0, r % 20 == 3 ? 1 : 0);
        },
        [](CGridCtrl& t) { t.MergeCells(60, 1, 2, 1, 0); },
        [](CGridCtrl& t) {
            GridPrintColumns_Struct hide;
            hide.m_PrintDetailTableInterval = 0;
            hide.m_PrintDetailTableTotle = 0;
            t.HidePrintColumns(hide, 0, 1, false, false, 2, 0);
        },
        [](CGridCtrl& t) {
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(15);
            t.OnSetFont(font);
        },
        [](CGridCtrl& t) { t.UnlockColumns(4, 4, 50); },
        [](CGridCtrl& t) { t.UnmergeCells(23, 0); },
        [](CGridCtrl& t) { t.SetItemText(120, 2, QStringLiteral("edited")); },
        [](CGridCtrl& t) { t.SetItemFgColour(130, 1, QColor(1, 2, 3)); },
        [](CGridCtrl& t) { t.SetSelectedRange(140, 1, 143, 3); },
        [](CGridCtrl& t) { t.SetRowCount(150); },
        [](CGridCtrl& t) { t.SetRowCount(180); },
        [](CGridCtrl& t) { // rows made with their cells below the rows on demand
            t.SetCellsOnDemand(false);
            t.SetRowCount(190);
            t.SetCellsOnDemand(true);
        },
        [](CGridCtrl& t) { t.LockColumns(5, 5); },
        [](CGridCtrl& t) { t.UnlockColumns(3, 3, 1000); },
        [](CGridCtrl& t) { t.SetModified(true, 170, 2); },
        [](CGridCtrl& t) { t.SetModified(false); },
    };
    for (const auto& step : steps) {
        step(*eager);
        step(*lazy);
    }
    // a second fill of the first rows: the rows the first one left waiting below them are its
    WriteRows(*eager, 3, 100, 1);
    lazy->SetRowsOnDemand(3, 100, [g](int first, int last) { WriteRows(*g, first, last, 1); });
    lazy->GetCell(5, 0); // one stretch of the new fill written, the others wait
    ExpectSameCells(*eager, *lazy, "after the operations");

    // What needs every row (insertion, deletion, sorting, a new column count) finds them written.
    auto lazy2 = Table(true, kRows);
    auto eager2 = Table(false, kRows);
    WriteRows(*eager2, 3, kRows, 2);
    CGridCtrl* g2 = lazy2.get();
    lazy2->SetRowsOnDemand(3, kRows, [g2](int first, int last) { WriteRows(*g2, first, last, 2); });
    const std::function<void(CGridCtrl&)> structure[] = {
        [](CGridCtrl& t) { t.InsertRow(QStringLiteral("new"), 50); },
        [](CGridCtrl& t) { t.DeleteRow(10); },
        [](CGridCtrl& t) { t.SortTextItems(3, false); },
        [](CGridCtrl& t) { t.SetColumnCount(kCols + 1); },
    };
    for (const auto& step : structure) {
        step(*eager2);
        step(*lazy2);
    }
    ExpectSameCells(*eager2, *lazy2, "after the structure changed");
}

// Rows added below rows waiting for their fill take the formats of the row above as it is
// written, and a grid that makes its cells on demand makes none it is not asked for.
TEST(GridRowsOnDemand, CellsAreMadeOnlyWhenAskedFor) {
    auto lazy = Table(true, 3 + 10000);
    auto eager = Table(false, 3 + 10000);
    CGridCtrl* g = lazy.get();
    lazy->SetRowsOnDemand(3, 3 + 10000, [g](int first, int last) { WriteRows(*g, first, last, 0); });
    WriteRows(*eager, 3, 3 + 10000, 0);
    // structure and locks over every row, one row read
    for (CGridCtrl* t : {eager.get(), lazy.get()}) {
        t->LockColumns(4, 5);
        for (int r = 0; r < t->GetRowCount(); ++r)
            for (int c = 0; c < t->GetColumnCount(); ++c)
                t->UnmergeCells(r, c);
        t->SetRowCount(3 + 10000 + 5);
    }
    EXPECT_EQ(lazy->GetItemText(9000, 4), eager->GetItemText(9000, 4));
    EXPECT_TRUE(lazy->IsRowWaiting(9100));
    EXPECT_TRUE(lazy->IsRowWaiting(3));
    ExpectSameCells(*eager, *lazy, "every row read");
    EXPECT_FALSE(lazy->IsRowWaiting(9100));
}

// Texts placed glyph by glyph and texts shaping changes (a kerned pair, a text outside Latin-1,
// lines), short enough to be kept in their cells and longer.
const QString kMeasuredTexts[] = {QStringLiteral("1"),
                                  QStringLiteral("11"),
                                  QStringLiteral("8334"),
                                  QStringLiteral("1111.11"),
                                  QStringLiteral("-0.01"),
                                  QStringLiteral("荷载(kN)"),
                                  QStringLiteral("AVAVA"),
                                  QStringLiteral("a\nbbb"),
                                  QStringLiteral("123456789012"),
                                  QStringLiteral("AV11.11AV11.11"),
                                  QString(),
                                  QStringLiteral("Ta 11 fi"),
                                  QStringLiteral("0.50")};

// The widths of all the cells measured at once are the cells' own widths: each kind of text, in
// the fixed rows' font and the others', a text many cells hold.
TEST(GridRowsOnDemand, EveryCellsWidthMeasuredAtOnceIsItsOwn) {
    CGridCtrl g(40, 4, 2, 1);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    g.OnSetFont(font);
    const auto& texts = kMeasuredTexts;
    int k = 0;
    for (int r = 0; r < g.GetRowCount(); ++r)
        for (int c = 0; c < g.GetColumnCount(); ++c)
            g.SetItemText(r, c, texts[(k++ * 7) % std::size(texts)]);
    int cells = 0;
    g.ForEachCellExtentWidth([&](int r, int c, const CGridCell&, int width) {
        EXPECT_EQ(width, g.GetCellExtentWidth(r, c))
            << r << "," << c << " " << g.GetItemText(r, c).toStdString();
        ++cells;
    });
    EXPECT_EQ(cells, 40 * 4);
}

// A text measured for a cell before its row is written is as wide as the cell measures once it
// holds it: in rows waiting for their fill (cells not made yet, and cells of a row written before
// and set waiting again), in the fixed column's bolder font, written as Latin-1 characters or as
// a string; the measuring writes no row. The rows left out of the walk over the cells are the
// waiting ones.
TEST(GridRowsOnDemand, TextsMeasuredBeforeTheirRowsAreWrittenAreAsWideAsTheirCells) {
    constexpr int kRows = 3 + 60;
    auto lazy = Table(true, kRows);
    lazy->SetFixedColumnCount(1);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(18);
    lazy->OnSetFont(font);
    CGridCtrl* g = lazy.get();
    // rows 3..32 written once, then every row set waiting for a fill that writes the texts
    WriteRows(*g, 3, 33, 0);
    auto textOf = [](int r, int c) {
        return kMeasuredTexts[std::size_t(r * kCols + c) % std::size(kMeasuredTexts)];
    };
    lazy->SetRowsOnDemand(3, kRows, [g, textOf](int first, int last) {
        for (int r = first; r < last; ++r)
            for (int c = 0; c < kCols; ++c) {
                const QString t = textOf(r, c);
                const QByteArray latin1 = t.toLatin1();
                GridItem_Struct item;
                item.row = r;
                item.col = c;
                item.mask = GridItem_Struct::MaskText;
                if (c % 2 == 0 && QString::fromLatin1(latin1) == t) {
                    g->SetItemLatin1(&item, latin1.constData(), int(latin1.size()));
                } else {
                    item.szText = t;
                    g->SetItem(&item);
                }
            }
    });
    std::vector<int> measured;
    CGridCtrl::ExtentMeasure measure(*g);
    for (int r = 3; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const QString t = textOf(r, c);
            const QByteArray latin1 = t.toLatin1();
            measured.push_back(c % 2 == 0 && QString::fromLatin1(latin1) == t
                                   ? measure.Latin1(r, c, latin1.constData(), int(latin1.size()))
                                   : measure.Text(r, c, t));
        }
    int visited = 0;
    lazy->ForEachCellExtentWidth([&](int, int, const CGridCell&, int) { ++visited; });
    EXPECT_EQ(visited, 3 * kCols);
    for (int r = 3; r < kRows; ++r)
        ASSERT_TRUE(lazy->IsRowWaiting(r)) << r;
    std::size_t k = 0;
    for (int r = 3; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c, ++k)
            EXPECT_EQ(measured[k], lazy->GetCellExtentWidth(r, c))
                << r << "," << c << " \"" << lazy->GetItemText(r, c).toStdString() << "\"";
}

// Rows taken off a table and added again, or moved by an insertion and a deletion, hold no cell
// of before: in a short table and in one long enough for its table of cells to be a block of
// its own, written at once and on demand alike.
TEST(GridRowsOnDemand, RowsAddedAgainHoldNoCellsOfBefore) {
    for (int rows : {203, 3 + 60000}) {
        SCOPED_TRACE(rows);
        auto eager = Table(false, rows);
        auto lazy = Table(true, rows);
        WriteRows(*eager, 3, rows, 0);
        CGridCtrl* g = lazy.get();
        lazy->SetRowsOnDemand(3, rows, [g](int first, int last) { WriteRows(*g, first, last, 0); });
        for (int r = 3; r < rows; r += 97) // every stretch written
            lazy->GetCell(r, 1);
        for (CGridCtrl* t : {eager.get(), lazy.get()}) {
            t->SetRowCount(rows / 2);
            t->SetRowCount(rows);
            t->DeleteRow(rows / 4);
            t->InsertRow(QStringLiteral("new"), rows - 10);
            t->SetRowCount(rows + 20);
        }
        for (int r = rows / 2 - 2; r < rows + 20; ++r) {
            SCOPED_TRACE(r);
            for (int c = 0; c < kCols; ++c)
                ASSERT_EQ(lazy->GetItemText(r, c), eager->GetItemText(r, c)) << c;
        }
        EXPECT_EQ(lazy->GetItemText(rows / 4, 2), eager->GetItemText(rows / 4, 2));
    }
}

// Every cell a grid made is dropped when its items are deleted: the cells of the rows above the
// rows on demand, of rows read, edited, inserted and added below them, whichever rows wait.
TEST(GridRowsOnDemand, DeletingTheItemsDropsEveryCellMade) {
    const std::size_t before = CGridCell::LiveCount();
    for (bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand);
        constexpr int kRows = 3 + 60000;
        auto g = Table(onDemand, kRows);
        CGridCtrl* t = g.get();
        if (onDemand)
            g->SetRowsOnDemand(3, kRows, [t](int first, int last) { WriteRows(*t, first, last, 0); });
        else
            WriteRows(*g, 3, kRows, 0);
        g->GetCell(kRows - 1, 2);
        g->GetCell(kRows / 2, 5);
        g->SetItemText(kRows / 3, 1, QStringLiteral("edited"));
        g->SetModified(true, kRows / 3, 1);
        g->SetModified(false);
        g->SetCellsOnDemand(false);
        g->SetRowCount(kRows + 7);
        EXPECT_GT(CGridCell::LiveCount(), before);
        g->DeleteAllItems();
        EXPECT_EQ(CGridCell::LiveCount(), before);
    }
}

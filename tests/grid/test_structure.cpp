#include "gridtestutil.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace gridfmt;

TEST(GridStructure, InsertColumnOnEmptyGridCreatesOneRow) {
    CGridCtrl g;
    g.OnSetFont(QApplication::font());
    EXPECT_EQ(g.InsertColumn("Load"), 0);
    EXPECT_EQ(g.GetRowCount(), 1);
    EXPECT_EQ(g.GetColumnCount(), 1);
    EXPECT_EQ(g.GetItemText(0, 0), "Load");
    QFont bold = QApplication::font();
    bold.setWeight(QFont::DemiBold);
    EXPECT_EQ(g.GetColumnWidth(0), QFontMetrics(bold).horizontalAdvance("Load") + 2 * g.GetCellMargin());
    // Inserting before an existing column moves it; an index past the end is refused.
    EXPECT_EQ(g.InsertColumn("First", DT_RIGHT, 0), 0);
    EXPECT_EQ(g.GetItemText(0, 1), "Load");
    EXPECT_EQ(g.GetItemFormat(0, 0), DT_RIGHT);
    EXPECT_EQ(g.InsertColumn("X", 0, 5), -1);

    CGridCtrl rows;
    EXPECT_EQ(rows.InsertRow("r"), 0);
    EXPECT_EQ(rows.GetColumnCount(), 1);
    EXPECT_EQ(rows.GetItemText(0, 0), "r");
}

// Rows and columns inserted or deleted inside the grid move the other cells whole, in a model
// of the texts kept beside the grid.
TEST(GridStructure, InsertAndDeleteInsideKeepEveryOtherCell) {
    CGridCtrl g(4, 3);
    QList<QStringList> model;
    for (int r = 0; r < 4; ++r) {
        model.append(QStringList());
        for (int c = 0; c < 3; ++c) {
            const QString t = QString::number(r) + QString::number(c);
            g.SetItemText(r, c, t);
            model[r].append(t);
        }
    }
    auto same = [&](const char* step) {
        ASSERT_EQ(g.GetRowCount(), model.size()) << step;
        ASSERT_EQ(g.GetColumnCount(), model[0].size()) << step;
        for (int r = 0; r < g.GetRowCount(); ++r)
            for (int c = 0; c < g.GetColumnCount(); ++c)
                EXPECT_EQ(g.GetItemText(r, c), model[r][c]) << step << " " << r << "," << c;
    };
    EXPECT_EQ(g.InsertRow("new row", 2), 2);
    model.insert(2, QStringList{"new row", "", ""});
    same("insert row");
    EXPECT_EQ(g.InsertColumn("new col", DT_LEFT, 1), 1);
    for (int r = 0; r < model.size(); ++r)
        model[r].insert(1, r == 0 ? "new col" : "");
    same("insert column");
    EXPECT_TRUE(g.DeleteRow(0));
    model.removeAt(0);
    same("delete row");
    EXPECT_TRUE(g.DeleteColumn(2));
    for (QStringList& row : model)
        row.removeAt(2);
    same("delete column");
    g.SetColumnCount(4);
    g.SetRowCount(6);
    for (QStringList& row : model)
        row.append("");
    model.append(QStringList(4, ""));
    model.append(QStringList(4, ""));
    same("grown");
}

// A column fits its widest text: fixed cells are measured at weight 600, the others in their font.
TEST(GridStructure, AutoSizeMeasuresFixedCellsDemiBold) {
    CGridCtrl g(3, 2, 1, 0);
    g.OnSetFont(QApplication::font());
    QFont demi = QApplication::font();
    demi.setWeight(QFont::DemiBold);
    const QString head = "WWWWWWWW", wide = "MMMMMMMMMM";
    g.SetItemText(0, 0, head);
    g.SetItemText(2, 1, wide);
    g.SetItemText(0, 1, "i");
    g.AutoSizeColumns();
    const int margin = 2 * g.GetCellMargin();
    EXPECT_EQ(g.GetColumnWidth(0), QFontMetrics(demi).horizontalAdvance(head));
    EXPECT_EQ(g.GetColumnWidth(1), QFontMetrics(QApplication::font()).horizontalAdvance(wide));
    g.AutoSizeRow(0);
    EXPECT_EQ(g.GetRowHeight(0), QFontMetrics(demi).height() + margin);
}

// A cell's width is the width the font's metrics give its text, whether it is measured from the
// glyph table (the numbers of a data table), in pieces or laid out: the tables' fonts, fixed and
// plain cells, numbers with pairs a font may kern ("11", "-1", "7.", "1/") alone or among pairs it
// does not ("11850", "0.11"), long texts kept as strings, Chinese heads and texts of several lines.
TEST(GridStructure, CellWidthIsTheFontsMeasureOfItsText) {
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(18);
    arial.setStyleHint(QFont::SansSerif);
    QFont small = arial;
    small.setPixelSize(12);
    QStringList texts = {"",
                         "0",
                         "1",
                         "11",
                         "111",
                         "-1",
                         "-0.01",
                         "1.11",
                         "7.",
                         "1/",
                         "1111.11",
                         "-11.17",
                         "11850",
                         "71130",
                         "0.11",
                         "1111",
                         "T11.7Y",
                         "2024-03-07 08:00:00",
                         "100.0Y",
                         "AVAV To Ty",
                         "荷载(kN)",
                         "本级",
                         "a\nbb",
                         "WWWW\ni"};
    for (int i = 0; i < 400; ++i)
        texts << QString::number(i * 37 - 3000) << QString::number(float(i) * 0.0137f - 1.5f, 'f', 2);
    for (const QFont& font : {QApplication::font(), arial, small}) {
        const int rows = int(texts.size()) + 1;
        CGridCtrl g(rows, 1, 1, 0);
        g.OnSetFont(font);
        QFont demi = font;
        demi.setWeight(QFont::DemiBold);
        for (int r = 0; r < rows; ++r) {
            const QString text = r == 0 ? texts.value(1) : texts[r - 1];
            g.SetItemText(r, 0, text);
            int expected = 0;
            for (const QString& line : text.split('\n'))
                expected = std::max(expected, QFontMetrics(r == 0 ? demi : font).horizontalAdvance(line));
            EXPECT_EQ(g.GetCellExtentWidth(r, 0), expected)
                << font.family().toStdString() << " " << font.pixelSize() << ": \"" << text.toStdString()
                << "\"";
            EXPECT_EQ(g.GetCellExtent(r, 0).width(), expected);
        }
    }
}

// Sizing the rows alone gives them the heights the full sizing gives, lines of short texts kept in
// the cell counted like those of long ones, and leaves the column widths alone.
TEST(GridStructure, AutoSizeRowsGivesTheHeightsOfAutoSizeOnly) {
    const QString texts[][3] = {{"head", "", "x"},
                                {"a\nb", "1", ""},                      // a short text of two lines
                                {"", "one\ntwo\nthree lines", "z"},    // a long one of three
                                {"", "", ""}};
    CGridCtrl full(4, 3, 1, 0), rows(4, 3, 1, 0);
    for (CGridCtrl* g : {&full, &rows}) {
        g->OnSetFont(QApplication::font());
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                g->SetItemText(r, c, texts[r][c]);
        g->SetColumnWidth(1, 7);
    }
    full.AutoSize();
    rows.AutoSizeRows();
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(rows.GetRowHeight(r), full.GetRowHeight(r)) << r;
    EXPECT_GT(rows.GetRowHeight(2), rows.GetRowHeight(1));
    EXPECT_GT(rows.GetRowHeight(1), rows.GetRowHeight(3));
    EXPECT_EQ(rows.GetColumnWidth(1), 7);
}

TEST(GridStructure, NewCellTakesFormatFromCellAbove) {
    CGridCtrl g(3, 2, 1, 0);
    g.SetItemFormat(2, 1, DT_RIGHT | DT_SINGLELINE);
    g.SetItemFormat(0, 0, DT_CENTER);
    ASSERT_TRUE(g.SetRowCount(5));
    EXPECT_EQ(g.GetItemFormat(3, 1), DT_RIGHT | DT_SINGLELINE);
    EXPECT_EQ(g.GetItemFormat(4, 1), DT_RIGHT | DT_SINGLELINE);
    EXPECT_EQ(g.GetItemFormat(3, 0), 0u);
    // New cells in row 0 of a new column keep format 0; those below follow them.
    ASSERT_TRUE(g.SetColumnCount(3));
    EXPECT_EQ(g.GetItemFormat(0, 2), 0u);
    EXPECT_EQ(g.GetItemFormat(4, 2), 0u);
}

TEST(GridStructure, CountsSizesAndOutOfRange) {
    CGridCtrl g(2, 2);
    EXPECT_TRUE(g.SetFixedRowCount(4));
    EXPECT_EQ(g.GetRowCount(), 4);
    EXPECT_EQ(g.GetFixedRowCount(), 4);
    EXPECT_TRUE(g.SetRowCount(3));
    EXPECT_EQ(g.GetFixedRowCount(), 3);
    EXPECT_EQ(g.GetCell(3, 0), nullptr);
    EXPECT_EQ(g.GetCell(0, -1), nullptr);
    EXPECT_EQ(g.GetItemText(7, 7), QString());
    EXPECT_FALSE(g.SetItemText(7, 7, "x"));
    EXPECT_FALSE(g.SetRowHeight(0, -1));
    EXPECT_FALSE(g.SetColumnWidth(2, 5));
    EXPECT_EQ(g.GetRowHeight(9), -1);

    EXPECT_TRUE(g.DeleteRow(0));
    EXPECT_EQ(g.GetRowCount(), 2);
    EXPECT_EQ(g.GetFixedRowCount(), 2);
    EXPECT_FALSE(g.DeleteColumn(5));
    EXPECT_TRUE(g.DeleteAllItems());
    EXPECT_EQ(g.GetRowCount() + g.GetColumnCount() + g.GetFixedRowCount() + g.GetFixedColumnCount(), 0);
}

TEST(GridStructure, ModifiedFlags) {
    CGridCtrl g(6, 6, 1, 1);
    g.SetModified(true, 0, 5);
    EXPECT_TRUE(g.GetModified());
    EXPECT_FALSE(g.GetItemState(0, 5) & CGridCell::StateModified);
    g.SetModified(true, 2, 3);
    EXPECT_TRUE(g.GetItemState(2, 3) & CGridCell::StateModified);
    g.SetModified(false);
    EXPECT_FALSE(g.GetModified());
    EXPECT_FALSE(g.GetItemState(2, 3) & CGridCell::StateModified);
}

TEST(GridStructure, ExpandColumnsToFitSpreadsTheRemainder) {
    struct Case {
        int cols, width, client;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {5, 10, 53, {11, 11, 11, 10, 10}}, // +3 over 5: the first three get one more
        {3, 30, 83, {27, 28, 28}},         // -7 over 3: -2 each and column 0 one less
        {4, 10, 40, {10, 10, 10, 10}},     // exact fit
    };
    for (const Case& c : cases) {
        auto g = MakeShownGrid(2, c.cols, 1, 0, c.client, 100, 20, c.width);
        ASSERT_EQ(g->viewport()->width(), c.client);
        g->ExpandColumnsToFit();
        for (int i = 0; i < c.cols; ++i)
            EXPECT_EQ(g->GetColumnWidth(i), c.expected[i]) << "client " << c.client << " column " << i;
    }
}

TEST(GridStructure, SetItemAndGetItemCopyMaskedMembers) {
    CGridCtrl g(3, 3);
    GridItem_Struct item;
    item.row = 1;
    item.col = 2;
    item.mask = GridItem_Struct::MaskText | GridItem_Struct::MaskBkClr;
    item.szText = "12.5";
    item.crBkClr = QColor(Qt::yellow);
    item.nFormat = DT_RIGHT; // not in the mask
    ASSERT_TRUE(g.SetItem(&item));
    EXPECT_EQ(g.GetItemText(1, 2), "12.5");
    EXPECT_EQ(g.GetItemBkColour(1, 2), QColor(Qt::yellow));
    EXPECT_EQ(g.GetItemFormat(1, 2), 0u);
    EXPECT_FALSE(g.SetItem(nullptr));
    item.row = 3;
    EXPECT_FALSE(g.SetItem(&item));

    GridItem_Struct out;
    out.row = 1;
    out.col = 2;
    out.mask = GridItem_Struct::MaskText;
    ASSERT_TRUE(g.GetItem(&out));
    EXPECT_EQ(out.szText, "12.5");
    // The state setter keeps the selection in step.
    g.SetItemState(1, 1, CGridCell::StateSelected);
    EXPECT_EQ(g.GetSelectedCellRange(), CCellRange(1, 1, 1, 1));
    g.SetItemState(1, 1, 0);
    EXPECT_FALSE(g.IsValid(g.GetSelectedCellRange()));
}

TEST(GridStructure, SortTextItemsByPlainCharacterCodes) {
    CGridCtrl g(6, 2, 1, 0);
    const char* texts[] = {"head", "b", "B", "a", "c", "a"};
    for (int r = 0; r < 6; ++r) {
        g.SetItemText(r, 0, texts[r]);
        g.SetItemText(r, 1, QString::number(r));
        g.SetRowHeight(r, 10 + r);
    }
    g.SortTextItems(0, true);
    QStringList order;
    for (int r = 0; r < 6; ++r)
        order << g.GetItemText(r, 0);
    EXPECT_EQ(order, (QStringList{"head", "B", "a", "a", "b", "c"}));
    // Rows move whole, with their heights.
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(g.GetRowHeight(r), 10 + g.GetItemText(r, 1).toInt());
    g.SortTextItems(0, false);
    order.clear();
    for (int r = 0; r < 6; ++r)
        order << g.GetItemText(r, 0);
    EXPECT_EQ(order, (QStringList{"head", "c", "b", "a", "a", "B"}));
}

// --- merged, joined and locked cells ----------------------------------------------------------

TEST(GridBlocks, MergeInFixedRowsIsRefusedJoinJoins) {
    CGridCtrl g(10, 8, 2, 1);
    g.MergeCells(0, 3, 1, 0, 1);
    for (int r = 0; r < 2; ++r) {
        const CGridCell* c = g.GetCell(r, 3);
        EXPECT_EQ(c->m_nCovered + c->GetRowSpan() + c->GetColSpan() + c->m_nLock + c->m_nMergeDown, 0);
    }
    EXPECT_TRUE(g.JoinCells(0, 3, 1, 0));
    EXPECT_EQ(g.GetCell(0, 3)->GetRowSpan(), 1);
    EXPECT_EQ(g.GetCell(0, 3)->GetColSpan(), 0);
    EXPECT_EQ(g.GetCell(1, 3)->m_nCovered, 1);
    EXPECT_EQ(g.GetCellMaster(1, 3), CCellID(0, 3));
    EXPECT_EQ(g.GetCell(0, 3)->m_nMergeDown + g.GetCell(1, 3)->m_nLock, 0);

    // A join whose bottom-right cell lies in a fixed column.
    EXPECT_TRUE(g.JoinCells(2, 0, 3, 0));
    for (int r = 3; r <= 5; ++r)
        EXPECT_EQ(g.GetCell(r, 0)->m_nCovered, 1);
    // A join that ends in the scrolling cells is refused.
    EXPECT_FALSE(g.JoinCells(1, 5, 2, 0));
    EXPECT_EQ(g.GetCell(2, 5)->m_nCovered, 0);
}

TEST(GridBlocks, MergeFlagsOverlapAndUnmerge) {
    CGridCtrl g(10, 8, 1, 1);
    g.MergeCells(2, 2, 0, 2, 1); // one row, three columns
    EXPECT_EQ(g.GetCell(2, 2)->m_nMergeRight, 1);
    EXPECT_EQ(g.GetCell(2, 3)->m_nMergeRight, 1);
    EXPECT_EQ(g.GetCell(2, 4)->m_nMergeRight, 0);
    for (int c = 2; c <= 4; ++c) {
        EXPECT_EQ(g.GetCell(2, c)->m_nMergeDown, 0);
        EXPECT_EQ(g.GetCell(2, c)->m_nLock, 1);
    }
    EXPECT_EQ(g.GetCell(2, 2)->GetColSpan(), 2);

    // Overlapping in one cell: refused as a whole.
    g.MergeCells(1, 4, 2, 1, 0);
    EXPECT_EQ(g.GetCell(1, 4)->GetRowSpan(), 0);
    EXPECT_EQ(g.GetCell(3, 5)->m_nCovered, 0);
    EXPECT_EQ(g.GetCellMaster(2, 4), CCellID(2, 2));
    // Out of the grid: refused.
    g.MergeCells(8, 6, 2, 0, 0);
    EXPECT_EQ(g.GetCell(8, 6)->GetRowSpan(), 0);

    g.UnmergeCells(2, 3); // a covered cell: nothing
    EXPECT_EQ(g.GetCell(2, 3)->m_nCovered, 1);
    g.UnmergeCells(2, 2);
    for (int c = 2; c <= 4; ++c) {
        const CGridCell* cell = g.GetCell(2, c);
        EXPECT_EQ(cell->m_nCovered + cell->m_nLock + cell->m_nMergeRight + cell->GetColSpan(), 0);
    }
}

TEST(GridBlocks, CoveredCellsLoseTheirMasterWithItsLineOrTheirBlock) {
    CGridCtrl g(10, 8, 1, 1);
    g.MergeCells(3, 3, 1, 1, 0); // rows 3-4, columns 3-4
    g.InsertRow(QString(), 1);   // now rows 4-5
    g.UnmergeCells(4, 3);
    for (int r = 3; r <= 6; ++r)
        for (int c = 2; c <= 5; ++c) {
            EXPECT_EQ(g.GetCell(r, c)->m_nCovered, 0) << r << "," << c;
            EXPECT_EQ(g.GetCellMaster(r, c), CCellID(0, 0)) << r << "," << c;
        }

    // The master's row deleted: the block's other cells have no master.
    g.MergeCells(4, 3, 1, 1, 0);
    g.DeleteRow(4);
    EXPECT_EQ(g.GetCellMaster(4, 3), CCellID(0, 0));
    EXPECT_EQ(g.GetCellMaster(4, 4), CCellID(0, 0));
    // Cells taken away with the rows and made again have none either.
    g.MergeCells(6, 5, 2, 0, 0);
    g.SetRowCount(7);
    g.SetRowCount(10);
    EXPECT_EQ(g.GetCellMaster(7, 5), CCellID(0, 0));
    EXPECT_EQ(g.GetCellMaster(8, 5), CCellID(0, 0));
    g.MergeCells(2, 2, 1, 1, 0);
    g.DeleteAllItems();
    g.SetRowCount(10);
    g.SetColumnCount(8);
    EXPECT_EQ(g.GetCellMaster(3, 3), CCellID(0, 0));
}

TEST(GridBlocks, UnlockColumnsOnlyTheFirstRows) {
    CGridCtrl g(6, 8, 2, 1);
    g.LockColumns(4, 6);
    g.UnlockColumns(4, 6, 2);
    for (int r = 0; r < 6; ++r)
        for (int c = 4; c <= 6; ++c)
            EXPECT_EQ(g.GetCell(r, c)->m_nLock != 0, r >= 2) << r << "," << c;
    EXPECT_EQ(g.GetCell(3, 3)->m_nLock, 0);
    EXPECT_FALSE(g.IsCellEditable(3, 5));
    EXPECT_TRUE(g.IsCellEditable(3, 3));
    g.SetItemState(3, 3, CGridCell::StateReadOnly);
    EXPECT_FALSE(g.IsCellEditable(3, 3));
    // Columns past the grid and more rows than the grid has are cut to the grid.
    g.LockColumns(7, 20);
    g.UnlockColumns(7, 20, 100);
    EXPECT_EQ(g.GetCell(5, 7)->m_nLock, 0);
}

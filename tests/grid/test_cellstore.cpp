#include "gridtestutil.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

using namespace gridfmt;

// Texts keep what was written whether the cell holds them in place or as a string, including
// the switch from one form to the other and back.
TEST(GridCellStore, TextsRoundTripInBothForms) {
    CGridCtrl g(2, 2);
    const QString texts[] = {
        "",
        "12.345",
        QString(CGridCell::kInlineText, QChar('x')),     // longest kept in place
        QString(CGridCell::kInlineText + 1, QChar('y')), // one more: a string
        QString::fromUtf8("\xC2\xB0"
                          "C \xC2\xB1"
                          "0.5"),            // Latin-1 beyond ASCII
        QString::fromUtf8("\xCE\xA9 (Ohm)"), // outside Latin-1
        "a\nb\tc",
        "",
        "in place",
    };
    for (const QString& t : texts) {
        ASSERT_TRUE(g.SetItemText(1, 1, t));
        EXPECT_EQ(g.GetItemText(1, 1), t);
        EXPECT_EQ(g.GetCell(1, 1)->IsTextEmpty(), t.isEmpty());
    }
    GridItem_Struct item;
    item.row = 0;
    item.col = 1;
    item.mask = GridItem_Struct::MaskText;
    item.szText = QString::fromUtf8("\xE2\x82\xAC 12");
    ASSERT_TRUE(g.SetItem(&item));
    item.szText.clear();
    ASSERT_TRUE(g.GetItem(&item));
    EXPECT_EQ(item.szText, QString::fromUtf8("\xE2\x82\xAC 12"));
}

// A cell's own colours and font come back as they were set; an invalid colour stands for the
// grid's own, and cells of equal fonts share one font entry.
TEST(GridCellStore, ColoursAndFontsRoundTrip) {
    CGridCtrl g(3, 3);
    EXPECT_FALSE(g.GetItemBkColour(1, 1).isValid());
    EXPECT_FALSE(g.GetItemFgColour(1, 1).isValid());
    EXPECT_EQ(g.GetItemFgColour(9, 9), QColor(0, 0, 0)); // no cell
    const QColor colours[] = {QColor(0, 0, 0), QColor(255, 255, 200), QColor(10, 20, 30, 128),
                              QColor(0, 0, 0, 0)};
    for (const QColor& c : colours) {
        g.SetItemBkColour(1, 1, c);
        g.SetItemFgColour(1, 2, c);
        EXPECT_EQ(g.GetItemBkColour(1, 1), c);
        EXPECT_EQ(g.GetItemFgColour(1, 2), c);
    }
    g.SetItemBkColour(1, 1);
    EXPECT_FALSE(g.GetItemBkColour(1, 1).isValid());
    EXPECT_EQ(g.GetItemFgColour(1, 2), QColor(0, 0, 0, 0));

    QFont bold = QApplication::font();
    bold.setBold(true);
    bold.setUnderline(true);
    g.SetItemFont(0, 0, bold);
    g.SetItemFont(2, 2, bold);
    EXPECT_EQ(g.GetItemFont(0, 0), bold);
    EXPECT_EQ(g.GetCell(0, 0)->GetFontIndex(), g.GetCell(2, 2)->GetFontIndex());
    EXPECT_EQ(g.GetItemFont(1, 1), QApplication::font());
    QFont other = QApplication::font();
    other.setPointSize(other.pointSize() + 3);
    g.OnSetFont(other);
    EXPECT_EQ(g.GetItemFont(0, 0), other); // the font handler gives every cell the new font
    EXPECT_EQ(g.GetItemFont(2, 1), other);
}

// Cells of one look share it: a new format or colour on one cell changes no other, and every
// cell keeps its look when the grid grows.
TEST(GridCellStore, LookOfOneCellLeavesTheOthersAlone) {
    CGridCtrl g(4, 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            g.SetItemFormat(r, c, DT_CENTER | DT_SINGLELINE);
            g.SetItemFgColour(r, c, QColor(0, 0, 255));
        }
    g.SetItemFgColour(2, 1, QColor(255, 0, 0));
    g.SetItemFormat(2, 1, DT_RIGHT);
    g.SetItemBkColour(3, 2, QColor(250, 250, 200));
    g.SetColumnCount(5);
    g.SetRowCount(6);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const bool red = r == 2 && c == 1;
            EXPECT_EQ(g.GetItemFgColour(r, c), red ? QColor(255, 0, 0) : QColor(0, 0, 255)) << r << "," << c;
            EXPECT_EQ(g.GetItemFormat(r, c), red ? DT_RIGHT : DT_CENTER | DT_SINGLELINE) << r << "," << c;
            EXPECT_EQ(g.GetItemBkColour(r, c).isValid(), r == 3 && c == 2) << r << "," << c;
        }
    // A new column has no colour of its own; a new row takes the format above.
    EXPECT_FALSE(g.GetItemFgColour(1, 4).isValid());
    EXPECT_EQ(g.GetItemFormat(5, 0), DT_CENTER | DT_SINGLELINE);
}

// Item data, images and spans belong to their cell: a cell made after one was dropped (cells are
// reused from a pool) starts without them, however the first cell went.
TEST(GridCellStore, RareMembersLeaveWithTheirCell) {
    const std::function<void(CGridCtrl&)> drops[] = {
        [](CGridCtrl& g) { g.SetRowCount(2); },
        [](CGridCtrl& g) { g.SetColumnCount(1); },
        [](CGridCtrl& g) { g.DeleteRow(3), g.DeleteRow(2); },
        [](CGridCtrl& g) { g.DeleteColumn(2), g.DeleteColumn(1); },
        [](CGridCtrl& g) { g.DeleteAllItems(); },
    };
    int nDrop = 0;
    for (const auto& drop : drops) {
        CGridCtrl g(4, 3, 1, 0);
        g.SetItemData(2, 1, 1234);
        g.SetItemImage(3, 1, 2);
        g.MergeCells(2, 2, 1, 0, 1);
        EXPECT_EQ(g.GetItemData(2, 1), 1234);
        EXPECT_EQ(g.GetItemImage(3, 1), 2);
        EXPECT_EQ(g.GetCell(2, 2)->GetRowSpan(), 1);
        drop(g);
        ++nDrop;
        g.SetRowCount(6);
        g.SetColumnCount(4);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) {
                const CGridCell* cell = g.GetCell(r, c);
                EXPECT_EQ(cell->GetParam(), 0) << nDrop << ": " << r << "," << c;
                EXPECT_EQ(cell->GetImage(), -1) << nDrop << ": " << r << "," << c;
                EXPECT_FALSE(cell->InBlock()) << nDrop << ": " << r << "," << c;
            }
    }
    // Unmerging gives the master its plain state back, and the data set on a cell stays.
    CGridCtrl g(4, 3, 1, 0);
    g.SetItemData(2, 2, 7);
    g.MergeCells(2, 2, 1, 0, 1);
    g.UnmergeCells(2, 2);
    EXPECT_FALSE(g.GetCell(2, 2)->HasSpan());
    EXPECT_EQ(g.GetItemData(2, 2), 7);
}

namespace {
struct TextGrid : CGridCtrl {
    using CGridCtrl::DrawCellText;
};

// The cell text painter as it draws with the full text layout: a single line that fits placed
// at whole pixels, everything else laid out in the rectangle.
void ReferenceText(QPainter& p, const QRect& rect, const QString& text, unsigned nFormat) {
    if (text.isEmpty() || rect.width() <= 0)
        return;
    int flags = (nFormat & DT_RIGHT)    ? Qt::AlignRight
                : (nFormat & DT_CENTER) ? Qt::AlignHCenter
                                        : Qt::AlignLeft;
    const bool single = nFormat & DT_SINGLELINE;
    if (single) {
        flags |= Qt::TextSingleLine;
        flags |= (nFormat & DT_VCENTER)  ? Qt::AlignVCenter
                 : (nFormat & DT_BOTTOM) ? Qt::AlignBottom
                                         : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (nFormat & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    const QFontMetrics fm = p.fontMetrics();
    const int textWidth = fm.horizontalAdvance(text);
    if (single && textWidth <= rect.width() && fm.height() <= rect.height() && !text.contains('\n')) {
        int x = rect.left();
        if (flags & Qt::AlignRight)
            x = rect.right() + 1 - textWidth;
        else if (flags & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - textWidth) / 2;
        int y = rect.top() + fm.ascent();
        if (flags & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - fm.height()) / 2 + fm.ascent();
        else if (flags & Qt::AlignBottom)
            y = rect.bottom() + 1 - fm.descent();
        p.drawText(QPoint(x, y), text);
        return;
    }
    QString shown = text;
    if ((nFormat & DT_END_ELLIPSIS) && textWidth > rect.width())
        shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    if (nFormat & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    p.drawText(rect, flags, shown);
}
} // namespace

// Plain texts drawn from the font's glyph table give the same pixels as the full text layout:
// every alignment, fitting and clipped, with kerning pairs, Latin-1 signs and decorated fonts.
TEST(GridCellStore, PlainTextDrawingMatchesTextLayout) {
    TextGrid g;
    QFont decorated = QApplication::font();
    decorated.setBold(true);
    decorated.setItalic(true);
    decorated.setUnderline(true);
    const QFont fonts[] = {QApplication::font(), decorated};
    const QString texts[] = {"0",
                             "12.345",
                             "-0.013",
                             "99999999",
                             "Load (kN)",
                             "AVAWAT To",
                             "office fi",
                             "a&b",
                             "11:05:00",
                             QString::fromUtf8("\xC2\xB0"
                                               "C \xC2\xB1"
                                               "0.5 \xC2\xB5m"),
                             "Displacement of the pile head (mm)"};
    const unsigned formats[] = {0,
                                DT_RIGHT,
                                DT_CENTER,
                                DT_WORDBREAK,
                                DT_NOCLIP | DT_RIGHT,
                                DT_SINGLELINE,
                                DT_SINGLELINE | DT_VCENTER,
                                DT_SINGLELINE | DT_VCENTER | DT_RIGHT,
                                DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                                DT_SINGLELINE | DT_BOTTOM | DT_RIGHT,
                                DT_SINGLELINE | DT_END_ELLIPSIS | DT_CENTER,
                                DT_END_ELLIPSIS | DT_RIGHT};
    const QRect rects[] = {QRect(3, 2, 150, 22), QRect(5, 4, 30, 10), QRect(2, 3, 61, 15)};
    for (const QFont& font : fonts) {
        const quint32 nFont = CGridFont::Intern(font);
        for (const QString& text : texts) {
            CGridCell cell(nFont);
            cell.SetText(text);
            for (unsigned nFormat : formats) {
                for (const QRect& rect : rects) {
                    for (const bool clipped : {false, true}) {
                        QImage fast(170, 40, QImage::Format_RGB32), ref(170, 40, QImage::Format_RGB32);
                        fast.fill(Qt::white);
                        ref.fill(Qt::white);
                        {
                            QPainter p(&fast);
                            if (clipped)
                                p.setClipRect(QRect(0, 0, 40, 40));
                            p.setPen(Qt::black);
                            g.DrawCellText(p, rect, cell, nFormat, nFont);
                            p.drawPoint(0, 39); // the painter is left usable
                        }
                        {
                            QPainter p(&ref);
                            if (clipped)
                                p.setClipRect(QRect(0, 0, 40, 40));
                            p.setPen(Qt::black);
                            p.setFont(font);
                            ReferenceText(p, rect, text, nFormat);
                            p.drawPoint(0, 39);
                        }
                        EXPECT_TRUE(fast == ref)
                            << qPrintable(text) << " format " << std::hex << nFormat << std::dec << " rect "
                            << rect.width() << "x" << rect.height() << " bold " << font.bold() << " clipped "
                            << clipped;
                    }
                }
            }
        }
    }
}

// A font change that the grid inherits from its parent keeps the cells' own fonts and only
// recomputes the default sizes; a font set on the grid itself gives every cell that font.
TEST(GridCellStore, InheritedFontChangeKeepsCellFonts) {
    QWidget parent;
    auto* g = new CGridCtrl(5, 4, 1, 1, &parent);
    QFont bold = QApplication::font();
    bold.setBold(true);
    g->SetItemFont(2, 2, bold);
    const int defHeight = g->GetDefaultRowHeight();

    QFont bigger = QApplication::font();
    bigger.setPointSize(bigger.pointSize() + 6);
    parent.setFont(bigger);
    EXPECT_EQ(g->font(), bigger);
    EXPECT_EQ(g->GetItemFont(2, 2), bold);
    EXPECT_EQ(g->GetItemFont(1, 1), QApplication::font());
    EXPECT_GT(g->GetDefaultRowHeight(), defHeight);

    QFont own = QApplication::font();
    own.setItalic(true);
    g->setFont(own);
    EXPECT_EQ(g->GetItemFont(2, 2).italic(), true);
    EXPECT_EQ(g->GetItemFont(2, 2).bold(), false);
    EXPECT_EQ(g->GetItemFont(1, 1).italic(), true);
}

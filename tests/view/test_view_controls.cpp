// The scrolling picture window and the edit whose bars follow its text.
#include "view/scrollbitmapwnd.h"
#include "view/scrolledit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

// Puts a scrolling picture window and a text edit through changes of size and content, and checks
// which scroll bars show, how far the picture is scrolled and which picture point a click reports.
// Each check follows an explicit UpdateBars or CheckText call, made after the resize or new text
// it has to take into account.
TEST(ScrollBitmapWnd, BarsAppearOnlyWhereThePictureDoesNotFit) {
    CScrollBitmapWnd w;
    // Taken from the widget's style so that the border cases below hold for any bar thickness.
    const int t = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &w);
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    struct Case {
        int width, height;
        bool horz, vert;
    };
    // In the third case the width 250 < 300 calls for a horizontal bar, which leaves 200 + t - 1 -
    // t = 199 rows for 200, so the vertical bar is needed too.
    const Case cases[] = {
        {400, 300, false, false},       // fits
        {250, 300, true, false},        // too narrow only
        {250, 200 + t - 1, true, true}, // the horizontal bar takes the room the height needed
        {300 + t - 1, 150, true, true}, // the vertical bar takes the room the width needed
        {300, 200, false, false},       // exactly the picture
    };
    // One window serves all cases, so bars shown for one size must also go away again for the
    // next.
    w.LoadBitmap(image);
    for (const Case& c : cases) {
        w.resize(c.width, c.height);
        w.UpdateBars();
        EXPECT_EQ(w.IsHorzBarShown(), c.horz) << c.width << "x" << c.height;
        EXPECT_EQ(w.IsVertBarShown(), c.vert) << c.width << "x" << c.height;
    }
}

TEST(ScrollBitmapWnd, OffsetsStayInsideThePictureAndClicksCountFromIt) {
    CScrollBitmapWnd w;
    QImage image(1000, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    w.LoadBitmap(image);
    w.resize(400, 300);
    w.show();
    w.UpdateBars();
    ASSERT_TRUE(w.IsHorzBarShown());
    ASSERT_FALSE(w.IsVertBarShown());
    QScrollBar* hb = w.horizontalScrollBar();
    // 1000 picture columns less 400 visible ones.
    EXPECT_EQ(hb->maximum(), 600);
    hb->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.ScrollOffset(), QPoint(5, 0));
    hb->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(w.ScrollOffset(), QPoint(600, 0));
    // A wider window clamps the offset to what still lies outside.
    w.resize(900, 300);
    w.UpdateBars();
    // The old offset of 600 exceeds the new limit, 1000 - 900 = 100.
    EXPECT_EQ(w.ScrollOffset(), QPoint(100, 0));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(850, 50), QPointF(850, 50), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &press);
    // 850 in the viewport plus the offset of 100.
    EXPECT_EQ(w.ClickedPoint(), QPoint(950, 50));
    QMouseEvent below(QEvent::MouseButtonPress, QPointF(10, 250), QPointF(10, 250), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.viewport(), &below);
    EXPECT_EQ(w.ClickedPoint(), QPoint(110, 100)); // clamped to the picture
}

TEST(ScrollEdit, BarsFollowTheWidestLineAndTheLineCount) {
    CScrollEdit e;
    e.resize(200, 100);
    e.show();
    e.setPlainText("short");
    e.CheckText();
    EXPECT_FALSE(e.IsHorzBarShown());
    EXPECT_FALSE(e.IsVertBarShown());
    e.setPlainText(QString(200, QLatin1Char('W')));
    e.CheckText();
    EXPECT_TRUE(e.IsHorzBarShown());
    // The bar is forced on by policy, not left to Qt's as-needed rule.
    EXPECT_EQ(e.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QString lines;
    for (int i = 0; i < 20; ++i)
        lines += QStringLiteral("line\r\n");
    // The same edit now holds short lines, so the horizontal bar must be withdrawn as the vertical
    // one appears.
    e.setPlainText(lines);
    e.CheckText();
    EXPECT_FALSE(e.IsHorzBarShown());
    EXPECT_TRUE(e.IsVertBarShown());
}

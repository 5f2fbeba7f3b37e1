// Numbers written with their glyphs: the size and the pixels are those the text layout gives.
#include "graph/graph_numbertext.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CurveNumberTexts, NumbersWrittenWithTheirGlyphsAreWhatTheTextLayoutWrites) {
    // Kerned pairs ("11" in the metric-compatible faces), signs, points, long and short numbers.
    const char* texts[] = {"0", "1", "11", "111", "-0.25", "1234.5", "+7", "10.11", "-", ".", "9876543210", "1.1-1"};
    const struct {
        const char* face;
        int pixels;
    } fonts[] = {{"Times New Roman", 18}, {"Arial", 13}, {"DejaVu Sans", 23}};
    int written = 0;
    for (const auto& f : fonts) {
        graphdraw::NumberTexts numbers;
        for (const char* t : texts) {
            const QString text = QString::fromLatin1(t);
            QImage byLayout(220, 60, QImage::Format_RGB32), byGlyphs(220, 60, QImage::Format_RGB32);
            byLayout.fill(Qt::white);
            byGlyphs.fill(Qt::white);
            const QRect rect(7, 9, 100000, 100000);
            QPainter a(&byLayout), b(&byGlyphs);
            QFont font(QString::fromLatin1(f.face));
            font.setPixelSize(f.pixels);
            a.setFont(font);
            b.setFont(font);
            a.setPen(QColor(160, 0, 0));
            b.setPen(QColor(160, 0, 0));
            a.drawText(rect, graphdraw::NumberTexts::kFlags, text);
            const bool bDrawn = numbers.Draw(b, rect, graphdraw::NumberTexts::kFlags, text);
            QSize size;
            const bool bSized = numbers.Size(b.font(), text, &size);
            a.end();
            b.end();
            EXPECT_EQ(bDrawn, bSized) << f.face << " " << t;
            if (bSized)
                EXPECT_EQ(size, QFontMetrics(font, &byLayout)
                                    .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text)
                                    .size())
                    << f.face << " " << t;
            if (bDrawn)
                EXPECT_TRUE(byGlyphs == byLayout) << f.face << " " << t;
            written += bDrawn ? 1 : 0;
        }
        // Texts of other characters, and other placements, are left to the text layout.
        QImage image(100, 40, QImage::Format_RGB32);
        QPainter dc(&image);
        QSize size;
        EXPECT_FALSE(numbers.Size(dc.font(), QStringLiteral("12 kN"), &size));
        EXPECT_FALSE(numbers.Draw(dc, QRect(0, 0, 100, 40), graphdraw::NumberTexts::kFlags, QStringLiteral("1e5")));
        EXPECT_FALSE(numbers.Draw(dc, QRect(0, 0, 100, 40), Qt::AlignCenter, QStringLiteral("15")));
    }
    EXPECT_GT(written, 0); // the fonts here write their numbers with their glyphs
}

// Every pane writes its numbers from the tables its font was first checked with, on the main
// thread and on any other; a font of another size has tables of its own.
TEST(CurveNumberTexts, APaneMadeLaterOrOnAnotherThreadMeasuresAsTheFontDoes) {
    const QString texts[] = {QStringLiteral("11"), QStringLiteral("-0.25"), QStringLiteral("1234.5")};
    auto sizesBy = [&](int pixels) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixels);
        graphdraw::NumberTexts numbers;
        std::vector<QSize> sizes;
        for (const QString& text : texts) {
            QSize size;
            sizes.push_back(numbers.Size(font, text, &size) ? size : QSize(-1, -1));
        }
        return sizes;
    };
    auto fontSizes = [&](int pixels) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(pixels);
        std::vector<QSize> sizes;
        for (const QString& text : texts)
            sizes.push_back(QFontMetrics(font)
                                .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text)
                                .size());
        return sizes;
    };
    for (int pixels : {13, 23}) {
        const std::vector<QSize> expected = fontSizes(pixels);
        EXPECT_EQ(sizesBy(pixels), expected) << pixels; // the first pane
        EXPECT_EQ(sizesBy(pixels), expected) << pixels; // a later one
        std::vector<QSize> onThread;
        std::thread worker([&] { onThread = sizesBy(pixels); });
        worker.join();
        EXPECT_EQ(onThread, expected) << pixels;
    }
}

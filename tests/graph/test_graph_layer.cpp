// The layer of a screen chart painted again where it changed: an image showing one list, its
// damaged places restored from the frame and the next list replayed there, is the frame with
// each item of the next list painted over it in turn.
#include "graph/graph_frame.h"
#include "graph/graph_numbertext.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kW = 240, kH = 160;

// A frame that is not one colour: a place left unrestored, or painted twice, shows.
QImage Frame() {
    QImage frame(kW, kH, QImage::Format_RGB32);
    frame.fill(QColor(250, 245, 230));
    QPainter dc(&frame);
    dc.setPen(QColor(200, 200, 200));
    for (int x = 0; x < kW; x += 7)
        dc.drawLine(x, 0, x, kH - 1);
    return frame;
}

QFont Font(const char* face, int pixels) {
    QFont font(QString::fromLatin1(face));
    font.setPixelSize(pixels);
    return font;
}

// Lists the items of a layer as a chart lists them, with dc's pen, brush and hints.
struct Lister {
    QImage device{kW, kH, QImage::Format_RGB32};
    QPainter dc{&device};
    graphdraw::LayerList list;
    void Line(QColor colour, QPoint a, QPoint b) {
        dc.setPen(QPen(colour, 2));
        const QLine line(a, b);
        list.Lines(dc, &line, 1);
    }
    void Marker(QColor colour, QPoint at) {
        dc.setPen(colour);
        dc.setBrush(colour);
        list.Ellipse(dc, QRect(at - QPoint(5, 5), QSize(10, 10)));
    }
    void Number(const QFont& font, QColor colour, QPoint at, const char* text) {
        const QSize size = QFontMetrics(font)
                               .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop,
                                             QString::fromLatin1(text))
                               .size();
        list.Text(QRect(at, QSize(100000, 100000)), graphdraw::NumberTexts::kFlags, QString::fromLatin1(text), font,
                  colour, Qt::TransparentMode, QBrush(), QPainter::RenderHints(), QTransform(),
                  QRect(at, size).adjusted(-2, -2, 3, 3));
    }
};

} // namespace

TEST(CurveLayer, RepaintedWhereItChangedIsTheLayerPaintedWhole) {
    const QFont arial = Font("Arial", 15), times = Font("Times New Roman", 19);
    const QColor red(220, 0, 0), blue(0, 0, 230), green(0, 140, 0);
    struct Case {
        const char* name;
        std::function<void(Lister&, bool)> list; // the list shown (false) and the next (true)
    } cases[] = {
        // The moved marker lies wholly in its places and is drawn without a clip; the lines
        // that cross its new place are not: the one drawn after it must keep inside the places
        // and not cover the marker drawn over it further on.
        {"a marker moved onto two lines, one drawn under another marker",
         [&](Lister& l, bool next) {
             l.Line(red, QPoint(20, 100), QPoint(200, 100));
             l.Marker(green, next ? QPoint(60, 96) : QPoint(50, 40));
             l.Line(blue, QPoint(60, 20), QPoint(60, 150));
             l.Marker(red, QPoint(60, 140));
             l.Marker(blue, QPoint(150, 100));
         }},
        // Labels of a scale that follows the readings: new digits in their places, one after
        // another in one font (drawn as one run), another font and colour between them.
        {"numbers written again with other digits",
         [&](Lister& l, bool next) {
             l.Number(arial, Qt::black, QPoint(4, 10), next ? "55728" : "55722");
             l.Number(arial, Qt::black, QPoint(4, 40), next ? "111456" : "111444");
             l.Number(times, red, QPoint(4, 70), next ? "9.99" : "10.02");
             l.Number(arial, Qt::black, QPoint(4, 100), next ? "167184" : "167166");
             l.Number(arial, Qt::black, QPoint(4, 130), "0");
         }},
        // A number grown over a line: the line's part inside the number's places is drawn
        // again, under the number; a marker wholly inside them between the two.
        {"a number grown over a line and a marker",
         [&](Lister& l, bool next) {
             l.Line(blue, QPoint(70, 5), QPoint(70, 60));
             l.Marker(green, QPoint(60, 30));
             l.Number(arial, Qt::black, QPoint(40, 20), next ? "1234.5" : "12.3");
             l.Line(red, QPoint(0, 35), QPoint(239, 35));
         }},
        {"items taken away and added at the end",
         [&](Lister& l, bool next) {
             l.Line(red, QPoint(20, 20), QPoint(200, 140));
             if (!next)
                 l.Marker(blue, QPoint(110, 80));
             l.Number(times, blue, QPoint(150, 10), "250");
             if (next) {
                 l.Marker(green, QPoint(40, 120));
                 l.Line(blue, QPoint(0, 118), QPoint(239, 118));
             }
         }},
    };
    const QImage frame = Frame();
    for (const Case& c : cases) {
        Lister shown, next;
        c.list(shown, false);
        c.list(next, true);
        graphdraw::NumberTexts numbers;
        QImage image = frame.copy();
        shown.list.Replay(image, nullptr, &numbers);
        const std::vector<QRect> damage = graphdraw::LayerList::Damage(shown.list, next.list);
        const QRegion region = graphdraw::LayerList::Union(damage, image.rect());
        graphdraw::LayerPlaces places;
        places.rects.assign(region.begin(), region.end());
        graphdraw::RestorePlaces(image, frame, places);
        next.list.Replay(image, &damage, &numbers);
        // (each item painted alone, its texts by the text layout)
        QImage whole = frame.copy();
        for (const graphdraw::LayerItem& item : next.list.items) {
            graphdraw::LayerList alone;
            alone.items.push_back(item);
            alone.Replay(whole, nullptr);
        }
        EXPECT_FALSE(damage.empty()) << c.name;
        EXPECT_TRUE(image == whole) << c.name;
    }
}

// Pictures drawn at run time: the toolbar strips (normal, hot, disabled), the lamps of the view
// and the background of the document area.
#include "platform/ui/bitmapresource.h"
#include "resource.h"
#include "resources.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace resources {

namespace {
constexpr int kButtons = 14;
constexpr int kSize = 32;

enum class Look { Normal, Hot, Disabled };

QColor tone(QColor c, Look look) {
    if (look == Look::Hot)
        return c.lighter(130);
    if (look == Look::Disabled) {
        const int g = qGray(c.rgb());
        return QColor(150 + g / 5, 150 + g / 5, 150 + g / 5);
    }
    return c;
}

// One 32 x 32 button picture on a white (mask) background.
void drawButton(QPainter& p, int index, Look look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = tone(QColor(40, 40, 40), look);
    auto pen = [&](QColor c, qreal w = 2) { p.setPen(QPen(tone(c, look), w)); };
    auto brush = [&](QColor c) { p.setBrush(tone(c, look)); };
    switch (index) {
    case 0: // manual record: sheet and pencil
        pen(ink, 1.5);
        brush(QColor(255, 255, 230));
        p.drawRect(6, 4, 16, 22);
        for (int y = 9; y < 24; y += 4)
            p.drawLine(9, y, 19, y);
        pen(QColor(200, 120, 20), 3);
        p.drawLine(16, 27, 27, 12);
        break;
    case 1: // open: folder
        pen(QColor(150, 110, 20), 1.5);
        brush(QColor(240, 200, 80));
        p.drawRect(4, 10, 24, 16);
        p.drawRect(4, 7, 10, 4);
        break;
    case 2: // save: disk
        pen(QColor(20, 40, 120), 1.5);
        brush(QColor(60, 90, 200));
        p.drawRect(5, 5, 22, 22);
        brush(Qt::white);
        p.drawRect(9, 5, 14, 8);
        brush(QColor(200, 200, 200));
        p.drawRect(9, 18, 14, 9);
        break;
    case 3: // recover project: circular arrow
        pen(QColor(20, 140, 60), 3);
        p.setBrush(Qt::NoBrush);
        p.drawArc(7, 7, 18, 18, 30 * 16, 300 * 16);
        p.drawLine(24, 8, 24, 14);
        p.drawLine(24, 14, 18, 14);
        break;
    case 4: // output settings: gear
        pen(ink, 1.5);
        brush(QColor(120, 120, 140));
        for (int k = 0; k < 8; ++k) {
            p.save();
            p.translate(16, 16);
            p.rotate(k * 45);
            p.drawRect(-2, -13, 4, 6);
            p.restore();
        }
        p.drawEllipse(QPointF(16, 16), 8, 8);
        brush(Qt::white);
        p.drawEllipse(QPointF(16, 16), 3, 3);
        break;
    case 5: // print preview: page and magnifier
        pen(ink, 1.5);
        brush(Qt::white);
        p.drawRect(5, 4, 16, 22);
        pen(QColor(30, 30, 160), 2.5);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(18, 17), 6, 6);
        p.drawLine(22, 21, 28, 28);
        break;
    case 6: { // export to the word processor: blue page with W
        pen(QColor(20, 60, 150), 1.5);
        brush(QColor(40, 90, 190));
        p.drawRect(5, 4, 22, 24);
        pen(Qt::white, 2);
        p.drawPolyline(
            QPolygonF({QPointF(9, 10), QPointF(12, 22), QPointF(16, 14), QPointF(20, 22), QPointF(23, 10)}));
        break;
    }
    case 7: // print: printer
        pen(ink, 1.5);
        brush(Qt::white);
        p.drawRect(9, 4, 14, 10);
        brush(QColor(110, 110, 110));
        p.drawRect(4, 13, 24, 10);
        brush(Qt::white);
        p.drawRect(9, 20, 14, 8);
        break;
    case 8: // initial settings: info sheet
        pen(QColor(20, 90, 160), 2);
        brush(QColor(220, 235, 255));
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.drawLine(16, 14, 16, 23);
        p.drawPoint(16, 10);
        break;
    case 9: // data settings: table
        pen(ink, 1.2);
        brush(Qt::white);
        p.drawRect(4, 6, 24, 20);
        for (int y = 11; y < 26; y += 5)
            p.drawLine(4, y, 28, y);
        p.drawLine(12, 6, 12, 26);
        p.drawLine(20, 6, 20, 26);
        break;
    case 10: // displacement sensors: dial gauge
        pen(ink, 1.5);
        brush(QColor(230, 230, 230));
        p.drawEllipse(QPointF(16, 15), 11, 11);
        pen(QColor(200, 30, 30), 2);
        p.drawLine(16, 15, 22, 9);
        pen(ink, 2);
        p.drawLine(16, 26, 16, 30);
        break;
    case 11: // next document: two pages and an arrow
        pen(ink, 1.2);
        brush(Qt::white);
        p.drawRect(4, 4, 14, 18);
        p.drawRect(12, 10, 14, 18);
        pen(QColor(20, 140, 60), 2.5);
        p.drawLine(15, 19, 24, 19);
        p.drawLine(21, 16, 24, 19);
        p.drawLine(21, 22, 24, 19);
        break;
    case 12: // chart switch: curve on axes
        pen(ink, 1.5);
        p.drawLine(5, 4, 5, 27);
        p.drawLine(5, 27, 28, 27);
        pen(QColor(200, 30, 30), 2);
        p.setBrush(Qt::NoBrush);
        {
            QPainterPath path(QPointF(6, 8));
            path.cubicTo(14, 10, 18, 16, 27, 24);
            p.drawPath(path);
        }
        break;
    case 13: // undo: curved arrow to the left
        pen(QColor(30, 60, 170), 3);
        p.setBrush(Qt::NoBrush);
        p.drawArc(8, 9, 18, 16, 270 * 16, 180 * 16);
        p.drawLine(17, 9, 9, 9);
        p.drawLine(9, 9, 13, 5);
        p.drawLine(9, 9, 13, 13);
        break;
    default:
        break;
    }
    p.restore();
}

QImage toolbarStrip(Look look) {
    QImage img(kButtons * kSize, kSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int k = 0; k < kButtons; ++k) {
        p.save();
        p.translate(k * kSize, 0);
        drawButton(p, k, look);
        p.restore();
    }
    return img;
}

// A round lamp of radius 10 lit from the upper left: its colour brightens from the core colour
// towards (9, 9), under a rim 1.5 pixels wide, the edges smoothed. Each pixel is worked out
// from its distances to the centres: the lamps are made when the first view opens, and this
// costs a small part of what the painter's gradient and antialiased outlines cost on their
// first use.
QImage lamp(QColor core, QColor rim) {
    QImage img(24, 24, QImage::Format_ARGB32);
    const QColor light = core.lighter(170);
    auto coverage = [](double radius, double d) { return std::clamp(radius + 0.5 - d, 0.0, 1.0); };
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double d = std::hypot(px - 12.0, py - 12.0);
            const double fill = coverage(9.25, d);
            const double edge = coverage(10.75, d) - fill;
            const double alpha = fill + edge;
            if (alpha <= 0.0) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            const double t = std::min(std::hypot(px - 9.0, py - 9.0) / 12.0, 1.0);
            auto channel = [&](int lit, int base, int outline) {
                const double inner = lit + (base - lit) * t;
                return int(std::lround((inner * fill + outline * edge) / alpha));
            };
            line[x] = qRgba(channel(light.red(), core.red(), rim.red()),
                            channel(light.green(), core.green(), rim.green()),
                            channel(light.blue(), core.blue(), rim.blue()), int(std::lround(alpha * 255.0)));
        }
    }
    return img;
}

QImage background() {
    QImage img(640, 400, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 400);
    g.setColorAt(0, QColor(70, 110, 160));
    g.setColorAt(1, QColor(170, 195, 225));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    // A settlement curve over a grid, the emblem of the program.
    p.setPen(QPen(QColor(255, 255, 255, 50), 1));
    for (int x = 40; x < 640; x += 40)
        p.drawLine(x, 0, x, 400);
    for (int y = 40; y < 400; y += 40)
        p.drawLine(0, y, 640, y);
    p.setPen(QPen(QColor(255, 255, 255, 160), 4));
    QPainterPath path(QPointF(60, 80));
    path.cubicTo(250, 95, 420, 160, 580, 340);
    p.drawPath(path);
    return img;
}
// The program's icon: the settlement curve of the background on a blue tile.
QImage programIcon() {
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, QColor(70, 110, 160));
    g.setColorAt(1, QColor(40, 70, 120));
    p.setBrush(g);
    p.setPen(QPen(QColor(30, 50, 90), 1.5));
    p.drawRoundedRect(QRectF(1.5, 1.5, 45, 45), 7, 7);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.5));
    p.drawLine(QPointF(10, 9), QPointF(10, 39));
    p.drawLine(QPointF(10, 9), QPointF(40, 9));
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath path(QPointF(11, 12));
    path.cubicTo(22, 13, 31, 19, 38, 37);
    p.drawPath(path);
    return img;
}
} // namespace

void RegisterBitmaps_Shell() {
    using platform::RegisterBitmap;
    RegisterBitmap(IDB_TOOLBAR_NORMAL, [] { return toolbarStrip(Look::Normal); });
    RegisterBitmap(IDB_TOOLBAR_HOT, [] { return toolbarStrip(Look::Hot); });
    RegisterBitmap(IDB_TOOLBAR_DISABLED, [] { return toolbarStrip(Look::Disabled); });
    RegisterBitmap(IDB_LAMP_DARK, [] { return lamp(QColor(90, 90, 90), QColor(40, 40, 40)); });
    RegisterBitmap(IDB_LAMP_LIT, [] { return lamp(QColor(230, 30, 30), QColor(120, 0, 0)); });
    RegisterBitmap(IDB_MDI_BACKGROUND, background);
    RegisterBitmap(IDI_PROGRAM, programIcon);
}

} // namespace resources

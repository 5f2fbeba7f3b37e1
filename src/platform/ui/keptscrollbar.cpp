#include "platform/ui/keptscrollbar.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::ui {

namespace {
constexpr int kBand = 64; // rows of device pixels
// Columns of device pixels: the engine keeps a fill of fewer than 96 spans on its own thread, and
// a bar's line drawn across a band gives a span per column, up to three at a column.
constexpr int kColumnBand = 31;
} // namespace

KeptScrollBar::KeptScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

bool KeptScrollBar::Same(const QStyleOptionSlider& o, qreal dpr) const {
    const QStyleOptionSlider& k = m_option;
    return !m_picture.isNull() && m_pStyle == style() && m_dpr == dpr &&
           m_paletteKey == o.palette.cacheKey() && k.rect == o.rect && k.state == o.state &&
           k.direction == o.direction && k.subControls == o.subControls &&
           k.activeSubControls == o.activeSubControls && k.orientation == o.orientation &&
           k.minimum == o.minimum && k.maximum == o.maximum && k.sliderPosition == o.sliderPosition &&
           k.sliderValue == o.sliderValue && k.singleStep == o.singleStep && k.pageStep == o.pageStep &&
           k.upsideDown == o.upsideDown && k.tickPosition == o.tickPosition &&
           k.tickInterval == o.tickInterval && k.notchTarget == o.notchTarget &&
           k.dialWrapping == o.dialWrapping;
}

void KeptScrollBar::paintEvent(QPaintEvent* event) {
    // Under the mouse or held, a part of the bar may be lit or sunk: the style paints it directly.
    // So it does at a scale of a fraction of a pixel (150 %): the bar then starts inside a device
    // pixel, where a picture lands on other pixels than the style's own drawing.
    const qreal dpr = devicePixelRatioF();
    if (m_bHeld || isSliderDown() || underMouse() || width() <= 0 || height() <= 0 ||
        dpr != std::floor(dpr)) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    if (!Same(opt, dpr)) {
        QImage picture(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        // A vertical bar is made a band of rows at a time. The raster engine hands a fill of
        // many spans to the GUI thread pool, and a tall bar's fills are long and thin (a span of
        // a few pixels per row), so that starting and waking the pool costs several times drawing
        // the pixels. Each band is drawn whole into an image of the band's height, moved up by
        // whole rows, so that no fill holds more than a band's rows and it stays on this thread;
        // its pixels are the rows of the whole picture.
        if (orientation() == Qt::Vertical) {
            const int width = picture.width(), height = picture.height();
            QImage band(width, std::min(kBand, height), picture.format());
            band.setDevicePixelRatio(dpr);
            for (int at = 0; at < height; at += kBand) {
                band.fill(Qt::transparent);
                {
                    QPainter p(&band);
                    p.translate(0, -at / dpr);
                    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
                }
                for (int y = 0; y < std::min(kBand, height - at); ++y)
                    std::memcpy(picture.scanLine(at + y), band.constScanLine(y),
                                static_cast<std::size_t>(band.bytesPerLine()));
            }
        } else {
            // A wide bar's lines come to the engine as a span per pixel of their length, so it
            // is drawn a band of columns at a time, into the whole picture: the engine's own clip
            // (which the style's clips cannot widen) holds each drawing to its band. An image of
            // the band's width would not do: a few of the bar's edge pixels come out otherwise
            // drawn into a narrower image.
            picture.fill(Qt::transparent);
            const int width = picture.width(), height = picture.height();
            QPaintEngine* engine = picture.paintEngine();
            for (int at = 0; at < width; at += kColumnBand) {
                engine->setSystemClip(QRegion(at, 0, std::min(kColumnBand, width - at), height));
                QPainter p(&picture);
                style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
            }
            engine->setSystemClip(QRegion());
        }
        m_picture = std::move(picture);
        m_option = opt;
        m_pStyle = style();
        m_paletteKey = opt.palette.cacheKey();
        m_dpr = dpr;
        ++m_nMade;
    }
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_picture);
}

void KeptScrollBar::mousePressEvent(QMouseEvent* event) {
    m_bHeld = true;
    QScrollBar::mousePressEvent(event);
}

void KeptScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    m_bHeld = event->buttons() != Qt::NoButton;
}

} // namespace platform::ui

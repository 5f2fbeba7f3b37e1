#include "platform/ui/keptscrollbar.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// Bands of device pixels: the engine keeps a fill of fewer than 96 spans on its own thread; a tall
// bar's fill gives a span a row, a wide bar's line drawn across a band a span per column, up to
// three at a column.
constexpr int kRowBand = 64;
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
        // The raster engine hands a fill of many spans to the GUI thread pool, whose start and
        // wake cost several times drawing a bar's few pixels: a tall bar's fills are long and
        // thin (a span of a few pixels per row), and a wide bar's lines come as a span per pixel
        // of their length. So the bar is drawn into its whole picture a band of rows (a tall
        // bar) or of columns (a wide one) at a time, each drawing held to its band by the
        // engine's own clip, which the style's clips cannot widen: no fill holds more than a
        // band's spans, and each pixel is drawn once, as the whole drawing draws it. (Drawn into
        // images of a band's size, a few of a wide bar's edge pixels come out otherwise.)
        picture.fill(Qt::transparent);
        const bool tall = orientation() == Qt::Vertical;
        const int length = tall ? picture.height() : picture.width();
        const int band = tall ? kRowBand : kColumnBand;
        QPaintEngine* engine = picture.paintEngine();
        for (int at = 0; at < length; at += band) {
            const int n = std::min(band, length - at);
            engine->setSystemClip(tall ? QRegion(0, at, picture.width(), n)
                                       : QRegion(at, 0, n, picture.height()));
            QPainter p(&picture);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
        }
        engine->setSystemClip(QRegion());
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

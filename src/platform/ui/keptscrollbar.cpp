#include "platform/ui/keptscrollbar.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace platform::ui {

KeptScrollBar::KeptScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

bool KeptScrollBar::Same(const QStyleOptionSlider& o, qreal dpr) const {
    const QStyleOptionSlider& k = m_option;
    return !m_picture.isNull() && m_pStyle == style() && m_dpr == dpr && m_paletteKey == o.palette.cacheKey() &&
           k.rect == o.rect && k.state == o.state && k.direction == o.direction && k.subControls == o.subControls &&
           k.activeSubControls == o.activeSubControls && k.orientation == o.orientation &&
           k.minimum == o.minimum && k.maximum == o.maximum && k.sliderPosition == o.sliderPosition &&
           k.sliderValue == o.sliderValue && k.singleStep == o.singleStep && k.pageStep == o.pageStep &&
           k.upsideDown == o.upsideDown && k.tickPosition == o.tickPosition && k.tickInterval == o.tickInterval &&
           k.notchTarget == o.notchTarget && k.dialWrapping == o.dialWrapping;
}

void KeptScrollBar::paintEvent(QPaintEvent* event) {
    // Under the mouse or held, a part of the bar may be lit or sunk: the style paints it directly.
    if (m_bHeld || isSliderDown() || underMouse() || width() <= 0 || height() <= 0) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_All;
    opt.activeSubControls = QStyle::SC_None;
    const qreal dpr = devicePixelRatioF();
    if (!Same(opt, dpr)) {
        QImage picture(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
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
    update();
}

} // namespace platform::ui

/*
 * Shows a window onto a picture and keeps the scroll position as its own pixel offsets. Loading a
 * picture or resizing runs UpdateBars, which picks the bars, limits the offsets and pushes them
 * into the scroll bars. When the user scrolls, the values go the other way, from the bars into the
 * offsets. Painting and click mapping then work from those offsets.
 */
#include "view/scrollbitmapwnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace {
const QColor kBackground(192, 192, 192);
constexpr int kLineStep = 5;
} // namespace

CScrollBitmapWnd::CScrollBitmapWnd(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);
    // The square between two shown bars takes the background colour.
    auto* corner = new QWidget(this);
    corner->setAutoFillBackground(true);
    QPalette pal = corner->palette();
    pal.setColor(QPalette::Window, kBackground);
    corner->setPalette(pal);
    setCornerWidget(corner);
}

// A null image has size 0 x 0, so both bars hide and painting fills only the background.
void CScrollBitmapWnd::LoadBitmap(const QImage& image) {
    m_image = image;
    m_szBitmap = image.size();
    m_bLoaded = !image.isNull();
    m_nOffsetX = m_nOffsetY = 0;
    UpdateBars();
}

void CScrollBitmapWnd::UpdateBars() {
    // Changing a policy can resize the viewport, and changing a range or value calls
    // scrollContentsBy. Without this flag the layout would re-enter itself, and offsets not yet
    // pushed would be overwritten by old bar values.
    if (m_bLayingOut)
        return;
    m_bLayingOut = true;
    const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The full widget size, not the viewport's, so the result does not depend on which bars are
    // shown now.
    const int w = width();
    const int h = height();
    bool needH = w < m_szBitmap.width();
    bool needV = h < m_szBitmap.height();
    // Each bar takes room from the other direction.
    if (needH && !needV)
        needV = h - thickness < m_szBitmap.height();
    // With 16-pixel bars, a 210 x 90 picture in a 200 x 100 widget needs the horizontal bar; that
    // leaves 84 rows for 90, so the vertical one follows. maxX is then 210 - 184 = 26 and maxY is
    // 6.
    if (needV && !needH)
        needH = w - thickness < m_szBitmap.width();
    m_bHorzShown = needH;
    m_bVertShown = needV;
    setHorizontalScrollBarPolicy(needH ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(needV ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int visibleW = std::max(0, w - (needV ? thickness : 0));
    const int visibleH = std::max(0, h - (needH ? thickness : 0));
    const int maxX = std::max(0, m_szBitmap.width() - visibleW);
    const int maxY = std::max(0, m_szBitmap.height() - visibleH);
    // Enlarging the window lowers the maximum, so the offset is pulled back and no gap opens past
    // the picture's edge.
    m_nOffsetX = needH ? std::clamp(m_nOffsetX, 0, maxX) : 0;
    m_nOffsetY = needV ? std::clamp(m_nOffsetY, 0, maxY) : 0;
    QScrollBar* hb = horizontalScrollBar();
    QScrollBar* vb = verticalScrollBar();
    hb->setRange(0, needH ? maxX : 0);
    hb->setPageStep(std::max(1, visibleW));
    hb->setValue(m_nOffsetX);
    vb->setRange(0, needV ? maxY : 0);
    vb->setPageStep(std::max(1, visibleH));
    vb->setValue(m_nOffsetY);
    m_bLayingOut = false;
    viewport()->update();
}

void CScrollBitmapWnd::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
}

void CScrollBitmapWnd::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(viewport());
    const QRect client = viewport()->rect();
    const QRect picture(QPoint(0, 0), m_szBitmap);
    // Outside the picture: the background colour.
    QRegion outside(client);
    if (m_bLoaded)
        outside -= QRegion(picture.intersected(client));
    for (const QRect& r : outside)
        p.fillRect(r, kBackground);
    if (m_bLoaded)
        p.drawImage(QPoint(0, 0), m_image, QRect(QPoint(m_nOffsetX, m_nOffsetY), client.size()));
}

// Nothing is shifted on screen; the whole viewport is redrawn from the new offsets.
void CScrollBitmapWnd::scrollContentsBy(int /*dx*/, int /*dy*/) {
    if (m_bLayingOut)
        return;
    m_nOffsetX = m_bHorzShown ? horizontalScrollBar()->value() : 0;
    m_nOffsetY = m_bVertShown ? verticalScrollBar()->value() : 0;
    viewport()->update();
}

void CScrollBitmapWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QPoint pt = event->position().toPoint();
        if (m_bHorzShown)
            pt.rx() += m_nOffsetX;
        if (m_bVertShown)
            pt.ry() += m_nOffsetY;
        // The upper limits are inclusive: a click beyond the picture gives its width or height,
        // one past the last pixel index.
        m_ptClicked =
            QPoint(std::clamp(pt.x(), 0, m_szBitmap.width()), std::clamp(pt.y(), 0, m_szBitmap.height()));
    }
    QAbstractScrollArea::mousePressEvent(event);
}

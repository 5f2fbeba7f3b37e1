#include "graph/graph_reduce.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

namespace graphdraw {

bool CanReduce(const QPainter& dc) {
    const QPen pen = dc.pen();
    return !dc.testRenderHint(QPainter::Antialiasing) && pen.style() == Qt::SolidLine &&
           pen.capStyle() == Qt::SquareCap && pen.brush().style() == Qt::SolidPattern &&
           pen.color().alpha() == 255 && dc.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void AppendPath(const QPoint* pts, std::size_t n, std::vector<QLine>& lines) {
    for (std::size_t i = 0; i + 1 < n; ++i)
        lines.emplace_back(pts[i], pts[i + 1]);
}

void AppendReducedPath(const QPoint* pts, std::size_t n, std::vector<QLine>& lines) {
    if (n == 0)
        return;
    bool bHavePrev = false;
    QPoint prev;
    auto to = [&](QPoint p) {
        if (bHavePrev)
            lines.emplace_back(prev, p);
        prev = p;
        bHavePrev = true;
    };
    std::size_t i = 0;
    while (i < n) {
        // The run of points in the column of point i.
        const int x = pts[i].x();
        std::size_t lo = i, hi = i, j = i + 1;
        for (; j < n && pts[j].x() == x; ++j) {
            if (pts[j].y() < pts[lo].y())
                lo = j;
            else if (pts[j].y() > pts[hi].y())
                hi = j;
        }
        const std::size_t last = j - 1;
        // first, then the lowest and highest in path order, then the last (each point once)
        to(pts[i]);
        const std::size_t a = lo < hi ? lo : hi, b = lo < hi ? hi : lo;
        if (a != i && a != last)
            to(pts[a]);
        if (b != i && b != last && b != a)
            to(pts[b]);
        if (last != i)
            to(pts[last]);
        i = j;
    }
}

// Devices larger than this (printer pages) keep no set: their markers are all drawn.
constexpr long long kMaxPixelSetArea = 16LL * 1024 * 1024;

PixelSet::PixelSet(const QRect& area)
    : m_area(area.isValid() && static_cast<long long>(area.width()) * area.height() <= kMaxPixelSetArea ? area
                                                                                                        : QRect()),
      m_bits((static_cast<std::size_t>(m_area.width()) * static_cast<std::size_t>(m_area.height()) + 63) / 64) {}

bool PixelSet::Insert(QPoint p) {
    if (!m_area.contains(p))
        return true;
    const std::size_t k = static_cast<std::size_t>(p.y() - m_area.top()) * static_cast<std::size_t>(m_area.width()) +
                          static_cast<std::size_t>(p.x() - m_area.left());
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    std::uint64_t& word = m_bits[k / 64];
    if (word & bit)
        return false;
    if (word == 0)
        m_touched.push_back(k / 64);
    word |= bit;
    return true;
}

void PixelSet::Clear() {
    for (std::size_t w : m_touched)
        m_bits[w] = 0;
    m_touched.clear();
}

MarkerStamp::MarkerStamp(QPainter& dc, const QRect& rect) : m_rect(rect) {
    QPaintDevice* device = dc.device();
    if (!device || device->devType() != QInternal::Image || dc.hasClipping() ||
        dc.testRenderHint(QPainter::Antialiasing) || dc.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        !image->isDetached() || image->devicePixelRatio() != 1.0)
        return;
    const QTransform t = dc.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return;
    const QPen pen = dc.pen();
    const QBrush brush = dc.brush();
    if (pen.style() != Qt::NoPen && (pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255))
        return;
    if (brush.style() != Qt::NoBrush && (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255))
        return;
    // The marker drawn by the painter on a transparent image, with room for the pen around it.
    const int margin = 4 + static_cast<int>(std::ceil(pen.widthF()));
    const QRect area = rect.adjusted(-margin, -margin, margin, margin);
    QImage sprite(area.size(), QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setPen(pen);
        p.setBrush(brush);
        p.drawEllipse(rect.translated(-area.topLeft()));
    }
    for (int y = 0; y < sprite.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(sprite.constScanLine(y));
        for (int x = 0; x < sprite.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha == 0)
                continue;
            if (alpha != 255)
                return; // a blended pixel: not copied
            m_pixels.push_back({x + area.left(), y + area.top(), line[x] | 0xff000000u});
        }
    }
    m_target = image;
    m_bits = image->bits(); // unshared: the painter's own buffer
    m_stride = image->bytesPerLine();
    m_offset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
}

void MarkerStamp::Draw(QPainter& dc, QPoint p) {
    if (!m_target) {
        dc.drawEllipse(m_rect.translated(p));
        return;
    }
    const int w = m_target->width(), h = m_target->height();
    const QPoint at = p + m_offset;
    for (const Pixel& px : m_pixels) {
        const int x = at.x() + px.dx, y = at.y() + px.dy;
        if (x >= 0 && y >= 0 && x < w && y < h)
            reinterpret_cast<QRgb*>(m_bits + y * m_stride)[x] = px.rgb;
    }
}

} // namespace graphdraw

/*
 * Replaces repeated painter work on long paths and markers with fewer lines, copied marker pixels
 * and filled pixel runs. RasterTarget decides whether a painter's image may be written directly,
 * and the faster routes depend on its answer; where they do not apply, callers get false or
 * MarkerStamp draws through the painter. The coverage code paints shapes in id colours on a
 * transparent scratch image, so that the id left in a pixel tells which shape was drawn there
 * last, and reads them back as horizontal runs. PathCoverage keeps its scratch, marker sprites and
 * line rules between uses: Begin must succeed before Cover or CoverGroups, and End releases the
 * painter. Both readers clear the scratch as they go, which the next call relies on.
 */
#include "graph/graph_reduce.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace graphdraw {

// True when drawing a pixel twice gives the same result as drawing it once, so lines that retrace
// covered pixels can be left out. Antialiasing, a translucent colour or another composition mode
// would make the result depend on how often a pixel is drawn; dashes would shift with the length
// of the path.
bool CanReduce(const QPainter& dc) {
    const QPen pen = dc.pen();
    return !dc.testRenderHint(QPainter::Antialiasing) && pen.style() == Qt::SolidLine &&
           pen.capStyle() == Qt::SquareCap && pen.brush().style() == Qt::SolidPattern &&
           pen.color().alpha() == 255 && dc.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Adds n - 1 lines for n points. The test is written as i + 1 < n because n is unsigned: n - 1
// would wrap round for an empty path.
void AppendPath(const QPoint* pts, std::size_t n, std::vector<QLine>& lines) {
    for (std::size_t i = 0; i + 1 < n; ++i)
        lines.emplace_back(pts[i], pts[i + 1]);
}

// Keeps at most four points of each run of points sharing an x: first, last and the two extremes.
// For one column with y = 3, 7, 5, 1, 2, 4 the kept points are 3, 7, 1, 4, so three lines replace
// five and still span 1 to 7. The x values need not be sorted; a column visited again later simply
// forms a new run.
void AppendReducedPath(const QPoint* pts, std::size_t n, std::vector<QLine>& lines) {
    if (n == 0)
        return;
    bool bHavePrev = false;
    QPoint prev;
    // The first call just stores its point, so a path of one point adds no line. Later calls join
    // the last point of one column to the first of the next, which keeps the reduced path
    // connected.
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
        // Both extremes start at the run's first point and move on strict comparisons, so among
        // equal y values the earliest index wins. A flat column leaves lo and hi at i, and its
        // first and last points alone remain.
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
        // The extremes are put back in index order, so the reduced path goes up and down in the
        // same order as the full one.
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

// One bit per pixel, rounded up to whole 64-bit words: an area of 100 by 50 needs 5000 bits and
// gets (5000 + 63) / 64 = 79 words. The product is taken in long long so that a huge area cannot
// overflow int before the limit is tested. A refused area becomes the null rectangle, with zero
// words. The word count reads m_area, so that member has to be declared before m_bits.
PixelSet::PixelSet(const QRect& area)
    : m_area(area.isValid() && static_cast<long long>(area.width()) * area.height() <= kMaxPixelSetArea ? area
                                                                                                        : QRect()),
      m_bits((static_cast<std::size_t>(m_area.width()) * static_cast<std::size_t>(m_area.height()) + 63) / 64) {}

// Zeroes the words listed in m_touched instead of the whole bitmap, so the cost follows what was
// marked and not the size of the area. This holds as long as the index of a word is recorded there
// when a bit in it is set.
void PixelSet::Clear() {
    for (std::size_t w : m_touched)
        m_bits[w] = 0;
    m_touched.clear();
}

// Returns the image behind the painter if plain 32-bit writes can stand in for its drawing, else
// null. pOffset is written on success alone and is the whole-pixel shift from the painter's
// coordinates to the image's.
QImage* RasterTarget(const QPainter& dc, QPoint* pOffset) {
    QPaintDevice* device = dc.device();
    if (!device || device->devType() != QInternal::Image || dc.hasClipping() ||
        dc.testRenderHint(QPainter::Antialiasing) || dc.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    // In these three formats an opaque pixel has the same 32-bit value, so one QRgb can be stored
    // without conversion. The image must also be detached: asking a shared one for writable bits
    // would make a copy, and the painter would go on drawing into the old buffer.
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        !image->isDetached() || image->devicePixelRatio() != 1.0)
        return nullptr;
    const QTransform t = dc.deviceTransform();
    // The transform types are ordered, so this rejects scaling, rotation and anything beyond. A
    // shift of 10.0 passes and 10.5 does not, since a fractional shift could round lines and
    // markers differently from place to place.
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
        return nullptr;
    *pOffset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    return image;
}

// The corners of the box around every line end and marker of the groups: false when they draw
// nothing.
static bool GroupsBounds(const std::vector<DrawGroup>& groups, int& x0, int& y0, int& x1, int& y1) {
    // The box starts inside out, so the first point sets all four sides. If no point arrives, x0
    // stays above x1 and the result is false; the corners then hold these extreme values and must
    // not be used in arithmetic.
    x0 = y0 = INT_MAX;
    x1 = y1 = INT_MIN;
    auto grow = [&](QPoint p) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    };
    for (const DrawGroup& g : groups) {
        for (const QLine& l : g.lines) {
            grow(l.p1());
            grow(l.p2());
        }
        for (QPoint p : g.markers)
            grow(p);
    }
    return x0 <= x1;
}

// Finds the pixels that stay visible for each group when later groups are drawn over earlier ones.
// Group i owns the runs from ends[i - 1] (0 for the first) up to ends[i]. True with no runs means
// nothing shows; false means the coverage could not be worked out exactly and the caller has to
// draw another way.
bool CoverageRuns(const QPainter& dc, const QRect& markerRect, const std::vector<DrawGroup>& groups,
                  std::vector<PixelRun>& runs, std::vector<std::size_t>& ends) {
    runs.clear();
    ends.assign(groups.size(), 0);
    QPoint offset;
    const QImage* target = RasterTarget(dc, &offset);
    // Group numbers are stored as i + 1 in the 24 colour bits, with 0 left unused, which limits
    // how many groups can be told apart.
    if (!target || groups.size() >= 0xffffff)
        return false;
    const QPen pen = dc.pen();
    const QBrush brush = dc.brush();
    // The area the groups can reach, in device pixels.
    const int reach = 4 + static_cast<int>(std::ceil(pen.widthF())) +
                      std::max(std::abs(markerRect.left()), std::abs(markerRect.right())) +
                      std::max(std::abs(markerRect.top()), std::abs(markerRect.bottom()));
    int x0, y0, x1, y1;
    if (!GroupsBounds(groups, x0, y0, x1, y1))
        return true; // nothing drawn
    // Grown by the reach, moved to device pixels and cut to the target. With a pen of width 1 and
    // a marker rectangle from -3 to 2 both ways, the reach is 4 + 1 + 3 + 3 = 11 pixels on each
    // side.
    const QRect area = QRect(QPoint(x0 - reach, y0 - reach) + offset, QPoint(x1 + reach, y1 + reach) + offset)
                           .intersected(target->rect());
    if (area.isEmpty())
        return true;

    // Each group drawn in its own colour (its number) over the last, on an image of the area
    // only: its edges clip where the target's do (the area reaches them) or where nothing is
    // drawn, and a whole-pixel translation rasterises alike.
    QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        QPainter p(&scratch);
        p.setRenderHints(dc.renderHints());
        // The painter's own shift comes first and then the move to the corner of the area, so a
        // point lands on the scratch at its device position minus the top left of the area.
        p.setTransform(dc.deviceTransform() * QTransform::fromTranslate(-area.left(), -area.top()));
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const QColor colour = QColor::fromRgb(static_cast<QRgb>(i + 1) | 0xff000000u);
            QPen groupPen = pen;
            groupPen.setColor(colour);
            p.setPen(groupPen);
            // Outline and fill take the same number, since runs are told apart by group and not by
            // part of the marker. A missing brush stays missing, or the inside of hollow markers
            // would be claimed as covered.
            p.setBrush(brush.style() == Qt::NoBrush ? QBrush() : QBrush(colour));
            const DrawGroup& g = groups[i];
            if (!g.lines.empty())
                p.drawLines(g.lines.data(), static_cast<int>(g.lines.size()));
            if (!g.markers.empty()) {
                // Built after the pen, brush and transform are set, because the stamp takes them
                // over when it is constructed. The colour is part of its pixels, so each group
                // needs its own.
                MarkerStamp stamp(p, markerRect);
                for (QPoint m : g.markers)
                    stamp.Draw(p, m);
            }
        }
    }
    // The scan goes row by row and meets the groups mixed together; collecting per group first
    // lets the runs of one group lie side by side in the result. Groups with 3 and 2 runs give
    // ends of 3 and 5.
    std::vector<std::vector<PixelRun>> byGroup(groups.size());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y - area.top()));
        const int left = area.left();
        auto at = [&](int x) { return line[x - left]; };
        int x = area.left();
        while (x <= area.right()) {
            const QRgb px = at(x);
            if (qAlpha(px) == 0) {
                ++x;
                continue;
            }
            // A partly transparent pixel carries a mixed colour that names no single group, so the
            // whole result is refused. The output vector is still empty here, as runs are copied
            // to it after the scan.
            if (qAlpha(px) != 255)
                return false;
            const int start = x;
            while (x + 1 <= area.right() && at(x + 1) == px)
                ++x;
            // An id of 0 wraps to a very large number when 1 is taken off, so the range check
            // below catches it together with ids that are too high.
            const std::size_t g = (px & 0xffffffu) - 1;
            if (g >= groups.size())
                return false;
            byGroup[g].push_back({y, start, x});
            ++x;
        }
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
        runs.insert(runs.end(), byGroup[i].begin(), byGroup[i].end());
        ends[i] = runs.size();
    }
    return true;
}

// Sets the pixels of the runs from first up to, not including, last, with the alpha forced to
// opaque. There is no clipping: the image must be 32-bit and the runs must lie inside it. Both x0
// and x1 belong to a run, hence the + 1 in the fill.
void FillRuns(QImage& image, const PixelRun* first, const PixelRun* last, QRgb colour) {
    colour |= 0xff000000u;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const PixelRun* r = first; r != last; ++r) {
        auto* row = reinterpret_cast<QRgb*>(bits + r->y * stride);
        std::fill(row + r->x0, row + r->x1 + 1, colour);
    }
}

// Draws the marker once and remembers its opaque pixels relative to the marker's point, for Draw
// to copy. An early return leaves m_target unset, and Draw then uses the painter. The pen, brush
// and shift are taken here, so changing them on the painter later does not affect the copied
// pixels.
MarkerStamp::MarkerStamp(QPainter& dc, const QRect& rect) : m_rect(rect) {
    QPoint offset;
    QImage* image = RasterTarget(dc, &offset);
    if (!image)
        return;
    const QPen pen = dc.pen();
    const QBrush brush = dc.brush();
    if (pen.style() != Qt::NoPen && (pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255))
        return;
    if (brush.style() != Qt::NoBrush && (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255))
        return;
    // The marker drawn by the painter on a transparent image, with room for the pen around it.
    const int margin = 4 + static_cast<int>(std::ceil(pen.widthF()));
    // With a pen of width 1 the margin is 5, so a rectangle from -3 to 2 gives an area from -8 to
    // 7. The ellipse is drawn shifted by 8, and sprite column 8 is stored below as dx = 0.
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
    // Set last, once the whole sprite has proved opaque, because Draw takes a target as the sign
    // that m_pixels is complete. The target and its buffer are held as bare pointers: the image
    // must outlive the stamp and keep the same buffer.
    m_target = image;
    m_bits = image->bits(); // unshared: the painter's own buffer
    m_stride = image->bytesPerLine();
    m_offset = offset;
}

// Copies the stored pixels to p plus the shift, testing each against the image because direct
// writes are not clipped by the painter.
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

namespace graphdraw {

namespace {
bool OpaqueSolid(const QBrush& b) {
    return b.style() == Qt::SolidPattern && b.color().alpha() == 255;
}
} // namespace

// Prepares, for each pen, the marker as horizontal runs in several forms: with outline and fill
// apart, joined into one colour, and as the columns it covers. The vectors are filled in pen
// order, so a pen's index finds its entry in each. m_bSprites is false until the end; after a
// false return Begin will not take the half-made sprites for usable ones.
bool PathCoverage::MakeSprites(const QPen* pens, int nPens, const QBrush& brush, const QRect& markerRect) {
    m_bSprites = false;
    m_bFill = brush.style() != Qt::NoBrush;
    m_brushColour = m_bFill ? brush.color().rgb() : 0;
    m_brush = brush;
    m_markerRect = markerRect;
    m_givenPens.assign(pens, pens + nPens);
    m_penColours.clear();
    m_sprites.clear();
    m_solidSprites.clear();
    m_spriteColumns.clear();
    m_spriteBounds.clear();
    m_axisLines.clear();
    int widest = 0;
    for (int k = 0; k < nPens; ++k) {
        const QPen& pen = pens[k];
        m_penColours.push_back(pen.color().rgb());
        ProbeAxisLines(pen);
        widest = std::max(widest, static_cast<int>(std::ceil(pen.widthF())));
        // The marker drawn in two stand-in colours (outline 1, fill 2) around the point (0, 0).
        const int margin = 4 + static_cast<int>(std::ceil(pen.widthF()));
        const QRect area = markerRect.adjusted(-margin, -margin, margin, margin);
        QImage sprite(area.size(), QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        {
            QPainter p(&sprite);
            QPen outline = pen;
            outline.setColor(QColor::fromRgb(0xff000001u));
            p.setPen(outline);
            p.setBrush(m_bFill ? QBrush(QColor::fromRgb(0xff000002u)) : QBrush());
            p.drawEllipse(markerRect.translated(-area.topLeft()));
        }
        std::vector<Pixel> pixels;
        for (int y = 0; y < sprite.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(sprite.constScanLine(y));
            for (int x = 0; x < sprite.width(); ++x) {
                if (qAlpha(line[x]) == 0)
                    continue;
                if (qAlpha(line[x]) != 255)
                    return false;
                const bool bFill = (line[x] & 0xffffffu) == 2;
                Pixel* last = pixels.empty() ? nullptr : &pixels.back();
                // A run grows by one when the pixel follows on the same row and plays the same
                // part. A row with one outline pixel, four fill pixels and one outline pixel gives
                // three runs, which the solid form below joins into one of six.
                if (last && last->dy == y + area.top() && last->dx + last->n == x + area.left() && last->bFill == bFill)
                    ++last->n;
                else
                    pixels.push_back({x + area.left(), y + area.top(), 1, bFill});
            }
        }
        QRect bounds;
        std::vector<Pixel> solid;
        for (const Pixel& px : pixels) {
            bounds |= QRect(px.dx, px.dy, px.n, 1);
            if (!solid.empty() && solid.back().dy == px.dy && solid.back().dx + solid.back().n == px.dx)
                solid.back().n += px.n;
            else
                solid.push_back({px.dx, px.dy, px.n, false});
        }
        // the columns any row of the marker covers, as runs along one row
        std::vector<Pixel> columns = solid;
        // Sorted by left edge, the runs can be merged in one pass, joining those that overlap or
        // touch. A run from -3 to 2 followed by one from -1 to 0 stays at six columns, because the
        // larger width is kept.
        std::sort(columns.begin(), columns.end(), [](const Pixel& a, const Pixel& b) { return a.dx < b.dx; });
        std::vector<Pixel> covered;
        for (const Pixel& px : columns) {
            if (!covered.empty() && px.dx <= covered.back().dx + covered.back().n)
                covered.back().n = std::max(covered.back().n, px.dx + px.n - covered.back().dx);
            else
                covered.push_back({px.dx, 0, px.n, false});
        }
        m_spriteBounds.push_back(bounds);
        m_sprites.push_back(std::move(pixels));
        m_solidSprites.push_back(std::move(solid));
        m_spriteColumns.push_back(std::move(covered));
    }
    m_reach = 4 + widest + std::max(std::abs(markerRect.left()), std::abs(markerRect.right())) +
              std::max(std::abs(markerRect.top()), std::abs(markerRect.bottom()));
    m_bSprites = true;
    return true;
}

// Adds one pair of rules to m_axisLines for the given pen, from the shared list or by probing. It
// has to add an entry even when no rule is found, since FillAxisLine looks the pair up by the
// pen's index.
void PathCoverage::ProbeAxisLines(const QPen& given) {
    // A pen's colour does not change where its lines go, nor does the painter that draws them:
    // the rules of the pens probed so far serve every coverage the program makes (under a lock,
    // as a coverage is not tied to one thread).
    struct ProbedPen {
        QPen pen;
        std::array<AxisLine, 2> rules;
    };
    static std::mutex s_busy;
    static std::vector<ProbedPen> s_probed;
    QPen pen = given;
    pen.setColor(QColor::fromRgb(0xff000001u));
    {
        const std::lock_guard<std::mutex> lock(s_busy);
        for (const ProbedPen& probed : s_probed)
            if (probed.pen == pen) {
                m_axisLines.push_back(probed.rules);
                return;
            }
    }
    // Probing runs outside the lock so that other threads need not wait for it. Two threads may
    // then probe the same pen and both store it, which costs a place in the list but gives the
    // same rules. The list holds at most 16 pens, the oldest leaving first.
    std::array<AxisLine, 2> rules{};
    ProbeRules(pen, rules);
    m_axisLines.push_back(rules);
    const std::lock_guard<std::mutex> lock(s_busy);
    if (s_probed.size() >= 16)
        s_probed.erase(s_probed.begin());
    s_probed.push_back({pen, rules});
}

// Learns from the painter itself which rectangle a vertical (rules[0]) or horizontal (rules[1])
// line fills. A direction that gives no consistent rectangle keeps its default entry, and its
// lines go on through the painter.
void PathCoverage::ProbeRules(const QPen& pen, std::array<AxisLine, 2>& rules) {
    // Only a thin pen's lines end where they are drawn, whatever else one call draws; a flat
    // cap's last pixel and a wide pen's edges can differ with the lines drawn alongside.
    if (pen.style() != Qt::SolidLine || pen.capStyle() != Qt::SquareCap || pen.widthF() > 1.0)
        return;
    // Lines of every length up to past what a cap can add, and a few long ones, in both
    // directions, each drawn alone on a clear image in a stand-in colour.
    constexpr int kLongest = 600;
    const int margin = 8 + static_cast<int>(std::ceil(pen.widthF()));
    for (int o = 0; o < 2; ++o) {
        const bool bVertical = o == 0;
        QImage probe(bVertical ? QSize(2 * margin + 1, kLongest + 2 * margin + 1)
                               : QSize(kLongest + 2 * margin + 1, 2 * margin + 1),
                     QImage::Format_ARGB32_Premultiplied);
        probe.fill(Qt::transparent);
        uchar* const bits = probe.bits(); // written by the painter, read and cleared here
        const qsizetype stride = probe.bytesPerLine();
        QPainter p(&probe);
        p.setPen(pen);
        // The rectangle a line of length n leaves around its ends, if it leaves one.
        auto shape = [&](int n, bool bDown) -> std::optional<AxisLine> {
            const int low = margin, high = margin + n;
            const QPoint lo = bVertical ? QPoint(margin, low) : QPoint(low, margin);
            const QPoint hi = bVertical ? QPoint(margin, high) : QPoint(high, margin);
            p.drawLine(bDown ? lo : hi, bDown ? hi : lo);
            // what it left, up to a margin beyond the line's ends
            const QRect reach = (bVertical ? QRect(0, 0, probe.width(), high + margin + 1)
                                           : QRect(0, 0, high + margin + 1, probe.height()))
                                    .intersected(probe.rect());
            QRect box;
            int count = 0;
            bool bOpaque = true;
            for (int y = reach.top(); y <= reach.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
                for (int x = reach.left(); x <= reach.right(); ++x) {
                    if (qAlpha(line[x]) == 0)
                        continue;
                    bOpaque = bOpaque && qAlpha(line[x]) == 255;
                    box |= QRect(x, y, 1, 1);
                    ++count;
                    // Wiping the pixels while they are read leaves the image clear for the next
                    // length, so one image and one painter serve the whole series.
                    line[x] = 0;
                }
            }
            // the pixels must make a rectangle clear of the edges of what was looked at
            if (box.isEmpty() || !bOpaque || count != box.width() * box.height() ||
                !reach.adjusted(1, 1, -1, -1).contains(box))
                return std::nullopt;
            AxisLine got;
            // The sides are kept relative to the line's two ends, which makes them independent of
            // its length. If a line from (9, 9) to (9, 14) fills exactly those six pixels, the
            // four numbers are 0; one more column on the left would make x0 = -1.
            got.x0 = box.left() - lo.x();
            got.y0 = box.top() - lo.y();
            got.x1 = box.right() - hi.x();
            got.y1 = box.bottom() - hi.y();
            return got;
        };
        auto same = [](const AxisLine& a, const AxisLine& b) {
            return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
        };
        // one rectangle for the lines of every length; a point keeps it only if it fits it
        std::optional<AxisLine> rule;
        bool bSame = true;
        for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 31, 32, 33, 97, 256, 511, kLongest})
            for (bool bDown : {true, false}) {
                // After the first mismatch nothing more is drawn and the rule stays empty for the
                // rest of the loop. If bSame is still true at the end, rule therefore holds a
                // value and can be read below.
                const std::optional<AxisLine> got = bSame ? shape(n, bDown) : std::nullopt;
                bSame = got && (!rule || same(*got, *rule));
                rule = got;
            }
        if (!bSame)
            continue;
        const std::optional<AxisLine> point = shape(0, true);
        // A line of length 0 is checked apart, because a painter may treat a point differently; a
        // mismatch bars points alone and leaves the rule for longer lines.
        rule->bPoint = point && same(*point, *rule);
        rule->bKnown = true;
        rules[static_cast<std::size_t>(o)] = *rule;
    }
}

// Fills a vertical or horizontal line by its probed rule; false means nothing was written and the
// painter must draw it. The smaller and larger ends are used, so direction does not matter: with a
// rule of zeros, (10, 20) to (10, 5) fills column 10 from row 5 to 20. A point counts as vertical.
bool PathCoverage::FillAxisLine(int pen, const QLine& l, QRgb colour, const QRect& area) {
    const bool bVertical = l.x1() == l.x2();
    if (!bVertical && l.y1() != l.y2())
        return false;
    const AxisLine& rule = m_axisLines[static_cast<std::size_t>(pen)][bVertical ? 0 : 1];
    if (!rule.bKnown || (l.p1() == l.p2() && !rule.bPoint))
        return false;
    QRect box = QRect(QPoint(std::min(l.x1(), l.x2()) + rule.x0, std::min(l.y1(), l.y2()) + rule.y0),
                      QPoint(std::max(l.x1(), l.x2()) + rule.x1, std::max(l.y1(), l.y2()) + rule.y1))
                    .translated(m_offset);
    // the painter clips a line at the image's edge, where a wide pen's rounding can differ
    if (!m_scratch.rect().adjusted(1, 1, -1, -1).contains(box))
        return false;
    // The cut to the area comes after the edge test, which has to see the full rectangle the
    // painter would fill.
    box &= area;
    for (int y = box.top(); y <= box.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(m_bits + y * m_stride) + box.left(), box.width(), colour);
    return true;
}

// Lines without a usable rule are collected and drawn in one painter call after the filled ones.
// That changes their order, which leaves no trace because the whole call uses one colour.
void PathCoverage::DrawLines(int pen, const QLine* lines, std::size_t n, QRgb colour, const QRect& area) {
    m_otherLines.clear();
    for (std::size_t i = 0; i < n; ++i)
        if (!FillAxisLine(pen, lines[i], colour, area))
            m_otherLines.push_back(lines[i]);
    if (m_otherLines.empty())
        return;
    QPen& drawn = m_pens[static_cast<std::size_t>(pen)];
    drawn.setColor(QColor::fromRgb(colour));
    m_painter->setPen(drawn);
    m_painter->drawLines(m_otherLines.data(), static_cast<int>(m_otherLines.size()));
}

// Readies the scratch for the painter dc and a set of pens, which later calls name by index. On
// false no painter is held, so Cover and CoverGroups refuse as well.
bool PathCoverage::Begin(const QPainter& dc, const QPen* pens, int nPens, const QBrush& brush,
                         const QRect& markerRect) {
    // The old painter must go before m_scratch can be replaced below, as it still draws on that
    // image.
    End();
    QPoint offset;
    const QImage* target = RasterTarget(dc, &offset);
    if (!target || nPens <= 0)
        return false;
    for (int k = 0; k < nPens; ++k)
        if (pens[k].style() != Qt::NoPen && !OpaqueSolid(pens[k].brush()))
            return false;
    if (brush.style() != Qt::NoBrush && !OpaqueSolid(brush))
        return false;
    m_pens.assign(pens, pens + nPens);
    // The sprites are kept if pens, brush and marker rectangle are unchanged. The comparison
    // includes the number of pens and their colours, so a new colour means new sprites, though the
    // line rules may still come from the shared list.
    const bool bSprites = m_bSprites && m_markerRect == markerRect && m_brush == brush &&
                          std::equal(pens, pens + nPens, m_givenPens.begin(), m_givenPens.end());
    if (!bSprites && !MakeSprites(pens, nPens, brush, markerRect))
        return false;
    // A scratch of the same size is reused without being filled, which relies on the earlier calls
    // having cleared what they drew.
    if (m_scratch.size() != target->size() || m_scratch.format() != QImage::Format_ARGB32_Premultiplied) {
        m_scratch = QImage(target->size(), QImage::Format_ARGB32_Premultiplied);
        m_scratch.fill(Qt::transparent);
    }
    m_bits = m_scratch.bits();
    m_stride = m_scratch.bytesPerLine();
    m_offset = offset;
    m_painter = std::make_unique<QPainter>(&m_scratch);
    m_painter->setRenderHints(dc.renderHints());
    // Turns off the hints dc does not have, so the scratch painter rasterises under the same
    // settings.
    m_painter->setRenderHints(~dc.renderHints(), false);
    m_painter->setTransform(dc.deviceTransform());
    return true;
}

// Ends the use of the scratch but keeps the image and the sprites for the next Begin.
void PathCoverage::End() {
    m_painter.reset();
    m_bits = nullptr;
}

void PathCoverage::Stamp(int pen, QPoint p, QRgb outline, QRgb fill, const QRect& area) {
    // outline and fill of one colour: the same pixels written in fewer runs
    const std::vector<Pixel>& sprite =
        (outline == fill ? m_solidSprites : m_sprites)[static_cast<std::size_t>(pen)];
    const QPoint at = p + m_offset;
    // When the whole marker fits, its runs are written without clipping. Otherwise each run is cut
    // to the area: six pixels from column 98 with a right edge of 100 become the three from 98 to
    // 100.
    if (area.contains(m_spriteBounds[static_cast<std::size_t>(pen)].translated(at))) {
        for (const Pixel& px : sprite)
            std::fill_n(reinterpret_cast<QRgb*>(m_bits + (at.y() + px.dy) * m_stride) + at.x() + px.dx, px.n,
                        px.bFill ? fill : outline);
        return;
    }
    const int left = area.left(), right = area.right(), top = area.top(), bottom = area.bottom();
    for (const Pixel& px : sprite) {
        const int y = at.y() + px.dy;
        const int x0 = std::max(left, at.x() + px.dx), x1 = std::min(right, at.x() + px.dx + px.n - 1);
        if (y >= top && y <= bottom && x0 <= x1)
            std::fill_n(reinterpret_cast<QRgb*>(m_bits + y * m_stride) + x0, x1 - x0 + 1, px.bFill ? fill : outline);
    }
}

// Gives the same pixels as stamping the marker at each point from y0 to y1 in column x, without
// writing most of them repeatedly. Needs y0 <= y1.
void PathCoverage::StampColumn(int pen, int x, int y0, int y1, QRgb colour, const QRect& area) {
    const std::vector<Pixel>& sprite = m_solidSprites[static_cast<std::size_t>(pen)];
    const std::vector<Pixel>& columns = m_spriteColumns[static_cast<std::size_t>(pen)];
    const QRect& bounds = m_spriteBounds[static_cast<std::size_t>(pen)];
    const int ax = x + m_offset.x(), a0 = y0 + m_offset.y(), a1 = y1 + m_offset.y();
    const int left = area.left(), right = area.right();
    auto fill = [&](int y, int from, int n) {
        const int x0 = std::max(left, from), x1 = std::min(right, from + n - 1);
        if (x0 <= x1)
            std::fill_n(reinterpret_cast<QRgb*>(m_bits + y * m_stride) + x0, x1 - x0 + 1, colour);
    };
    // Rows that every row of the marker reaches take the columns the marker covers; the rows
    // above and below them, the runs of the marker rows whose points lie in the column.
    const int whole0 = std::max(area.top(), a0 + bounds.bottom()), whole1 = std::min(area.bottom(), a1 + bounds.top());
    // For a marker from -3 to 3 and points from 10 to 20, the rows touched are 7 to 23. Rows 13 to
    // 17 are reached by each marker row; 7 to 12 and 18 to 23 by some of them.
    const int first = std::max(area.top(), a0 + bounds.top()), last = std::min(area.bottom(), a1 + bounds.bottom());
    // Marker row dy falls on y if the point y - dy lies in the column. In the example, row 8 takes
    // the marker rows -3 and -2, from the points 11 and 10.
    auto edge = [&](int y) {
        for (const Pixel& px : sprite)
            if (y - px.dy >= a0 && y - px.dy <= a1)
                fill(y, ax + px.dx, px.n);
    };
    for (int y = first; y <= std::min(last, whole0 - 1); ++y)
        edge(y);
    // the whole rows: the same pixels of each row, clipped once
    for (const Pixel& px : columns) {
        const int x0 = std::max(left, ax + px.dx), x1 = std::min(right, ax + px.dx + px.n - 1);
        if (x0 > x1 || whole0 > whole1)
            continue;
        QRgb* at = reinterpret_cast<QRgb*>(m_bits + whole0 * m_stride) + x0;
        for (int y = whole0; y <= whole1; ++y, at = reinterpret_cast<QRgb*>(reinterpret_cast<uchar*>(at) + m_stride))
            for (int i = 0; i <= x1 - x0; ++i)
                at[i] = colour;
    }
    for (int y = std::max(first, whole1 + 1); y <= last; ++y)
        edge(y);
}

// Device pixels that shapes within the given corners can touch, cut to the scratch. Drawing and
// reading back use this same area; pixels left outside it would stay behind for the next call.
QRect PathCoverage::AreaOf(int x0, int y0, int x1, int y1) const {
    return QRect(QPoint(x0 - m_reach, y0 - m_reach) + m_offset, QPoint(x1 + m_reach, y1 + m_reach) + m_offset)
        .intersected(m_scratch.rect());
}

// Gives the same kind of result as CoverageRuns, but on the kept scratch, with the sprites and
// line rules of pen 0. Later groups overwrite earlier ones, so each pixel ends with the number of
// the last group covering it.
bool PathCoverage::CoverGroups(const std::vector<DrawGroup>& groups, std::vector<PixelRun>& runs,
                               std::vector<std::size_t>& ends) {
    runs.clear();
    ends.assign(groups.size(), 0);
    if (!m_painter || groups.size() >= 0xffffff)
        return false;
    int x0, y0, x1, y1;
    if (!GroupsBounds(groups, x0, y0, x1, y1))
        return true; // nothing drawn
    const QRect area = AreaOf(x0, y0, x1, y1);
    if (area.isEmpty())
        return true;
    // Each group in its own colour (its number) over the ones before it.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const QRgb id = 0xff000000u | static_cast<QRgb>(i + 1);
        const DrawGroup& g = groups[i];
        DrawLines(0, g.lines.data(), g.lines.size(), id, area);
        // markers on neighbouring pixels of one column, each a pixel above or below the one
        // before, are stamped as one column once it is as tall as a marker
        const std::vector<QPoint>& markers = g.markers;
        const std::size_t tall = static_cast<std::size_t>(std::max(1, m_spriteBounds[0].height()));
        for (std::size_t k = 0; k < markers.size();) {
            std::size_t end = k + 1;
            // A step other than 1 or -1, including a repeated point, is not followed, so such
            // markers are stamped singly. Ten markers going from y = 20 to 11 have step -1; with a
            // marker 7 pixels high they become one column from 11 to 20.
            const int step = end < markers.size() && markers[end].x() == markers[k].x()
                                 ? markers[end].y() - markers[k].y()
                                 : 0;
            if (step == 1 || step == -1)
                while (end < markers.size() && markers[end].x() == markers[k].x() &&
                       markers[end].y() - markers[end - 1].y() == step)
                    ++end;
            if (end - k >= tall) {
                const int ya = markers[k].y(), yb = markers[end - 1].y();
                StampColumn(0, markers[k].x(), std::min(ya, yb), std::max(ya, yb), id, area);
            } else {
                for (std::size_t j = k; j < end; ++j)
                    Stamp(0, markers[j], id, id, area);
            }
            k = end;
        }
    }
    // The runs of each group, the scratch cleared behind.
    std::vector<std::vector<PixelRun>> byGroup(groups.size());
    // A bad pixel is noted and the scan goes on, because the rest of the area still has to be
    // cleared for the next call.
    bool bExact = true;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_bits + y * m_stride);
        int x = area.left();
        while (x <= area.right()) {
            const QRgb px = row[x];
            if (qAlpha(px) == 0) {
                ++x;
                continue;
            }
            row[x] = 0;
            const std::size_t g = (px & 0xffffffu) - 1;
            if (qAlpha(px) != 255 || g >= groups.size()) {
                bExact = false;
                ++x;
                continue;
            }
            const int start = x;
            while (x + 1 <= area.right() && row[x + 1] == px)
                row[++x] = 0;
            byGroup[g].push_back({y, start, x});
            ++x;
        }
    }
    if (!bExact)
        return false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        runs.insert(runs.end(), byGroup[i].begin(), byGroup[i].end());
        ends[i] = runs.size();
    }
    return true;
}

// Works out the final colour of each pixel of a path drawn point by point, line first and then
// marker. The runs in out do not overlap, so they can be filled in any order. False leaves out
// empty and means no exact answer; true with nothing in out means nothing shows.
bool PathCoverage::Cover(QPoint from, const PathPoint* points, std::size_t n, std::vector<ColourRuns>& out) {
    out.clear();
    // The ids go up to 2n and must fit in the 24 colour bits, hence the limit near half of that
    // range.
    if (!m_painter || n >= 0x7fffff)
        return false;
    if (n == 0)
        return true;
    int x0 = from.x(), x1 = from.x(), y0 = from.y(), y1 = from.y();
    for (std::size_t j = 0; j < n; ++j) {
        x0 = std::min(x0, points[j].at.x());
        x1 = std::max(x1, points[j].at.x());
        y0 = std::min(y0, points[j].at.y());
        y1 = std::max(y1, points[j].at.y());
    }
    const QRect area = AreaOf(x0, y0, x1, y1);
    if (area.isEmpty())
        return true;
    // Lines and markers all of one colour leave the same pixels in any order: drawn together.
    bool bOneColour = !m_bFill || m_brushColour == m_penColours[static_cast<std::size_t>(points[0].pen)];
    for (std::size_t j = 1; j < n && bOneColour; ++j)
        bOneColour = m_penColours[static_cast<std::size_t>(points[j].pen)] ==
                     m_penColours[static_cast<std::size_t>(points[0].pen)];
    if (bOneColour) {
        // Only id 1 is drawn in this case; entry 0 fills the unused place so that ids index the
        // table directly.
        m_colours.assign(2, m_penColours[static_cast<std::size_t>(points[0].pen)]);
        m_lines.clear();
        QPoint prev = from;
        for (std::size_t j = 0; j < n; ++j) {
            m_lines.emplace_back(prev, points[j].at);
            prev = points[j].at;
        }
        // each pen's lines in one call, then its markers
        std::size_t j = 0;
        // Consecutive points with the same pen are taken as one batch, so pens 0, 0, 1 make two
        // batches. m_lines[j] ends at point j, which lets the same indices select lines and
        // markers.
        while (j < n) {
            const int kind = points[j].pen;
            std::size_t k = j;
            while (k < n && points[k].pen == kind)
                ++k;
            DrawLines(kind, m_lines.data() + j, k - j, 0xff000001u, area);
            for (std::size_t i = j; i < k; ++i)
                Stamp(kind, points[i].at, 0xff000001u, 0xff000001u, area);
            j = k;
        }
    }
    // Else point j draws its line and outline in 2j + 1 and its fill in 2j + 2.
    if (!bOneColour)
        m_colours.assign(2 * n + 1, 0);
    QPoint prev = from;
    for (std::size_t j = 0; j < n && !bOneColour; ++j) {
        const PathPoint& pt = points[j];
        // Point 0 uses ids 1 and 2, point 1 uses 3 and 4. The order in this loop matters: the next
        // line starts at this marker's centre and is drawn over it, so lines and markers cannot be
        // batched here.
        const QRgb line = static_cast<QRgb>(2 * j + 1), fill = static_cast<QRgb>(2 * j + 2);
        m_colours[line] = m_penColours[static_cast<std::size_t>(pt.pen)];
        m_colours[fill] = m_brushColour;
        const QLine segment(prev, pt.at);
        DrawLines(pt.pen, &segment, 1, 0xff000000u | line, area);
        prev = pt.at;
        // the marker over it, its pixels as the painter leaves them at any whole-pixel place
        Stamp(pt.pen, pt.at, 0xff000000u | line, 0xff000000u | fill, area);
    }
    // The pixels by colour, each row's runs of one colour; the scratch cleared behind. A pixel
    // partly covered would depend on what lies under it: no runs then.
    bool bExact = true;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(m_bits + y * m_stride);
        int x = area.left();
        while (x <= area.right()) {
            if (qAlpha(row[x]) == 0) {
                ++x;
                continue;
            }
            if (qAlpha(row[x]) != 255) {
                bExact = false;
                row[x++] = 0;
                continue;
            }
            const std::size_t id = row[x] & 0xffffffu;
            const QRgb colour = id < m_colours.size() ? m_colours[id] : 0;
            const int start = x;
            row[x] = 0;
            // Neighbours are compared by final colour, not by id: ids 1 and 3 from two points with
            // the same pen colour continue one run. A partly covered neighbour ends the run and is
            // dealt with by the outer loop.
            while (x + 1 <= area.right() && qAlpha(row[x + 1]) == 255) {
                const std::size_t next = row[x + 1] & 0xffffffu;
                if ((next < m_colours.size() ? m_colours[next] : 0) != colour)
                    break;
                row[++x] = 0;
            }
            // A linear search is enough, as the list holds one entry per distinct colour and not
            // one per point.
            auto it = std::find_if(out.begin(), out.end(), [&](const ColourRuns& c) { return c.colour == colour; });
            if (it == out.end()) {
                out.push_back({colour, {}});
                it = out.end() - 1;
            }
            it->runs.push_back({y, start, x});
            ++x;
        }
    }
    if (!bExact)
        out.clear();
    return bExact;
}

} // namespace graphdraw

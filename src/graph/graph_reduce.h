#pragma once
// Long point paths drawn at the cost of the pixels they cover, not of their points.
//
// A path of many points is reduced per pixel column before it is drawn: of each run of
// consecutive points in one column only the first, the lowest, the highest and the last are kept
// (in path order). Inside one column the segments of the run stroke the column from its lowest to
// its highest point whichever points lie between, and the segments between columns are kept, so
// with a solid opaque aliased pen the reduced path covers exactly the pixels of the whole one.
//
// Markers of the same shape are drawn once per pixel they sit on: an opaque marker drawn again
// at the same place changes nothing.
#include <QBrush>
#include <QImage>
#include <QLine>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QPainter>
#include <QRgb>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace graphdraw {

// True when drawing a segment over pixels that other segments of the same pen covered changes
// nothing and the reduction keeps every pixel: a solid, opaque pen with square caps, no
// antialiasing, the painter's own composition.
bool CanReduce(const QPainter& dc);

// Appends to `lines` the segments of the path pts[0..n), reduced per pixel column as above.
void AppendReducedPath(const QPoint* pts, std::size_t n, std::vector<QLine>& lines);

// Appends the segments between consecutive points of pts[0..n) unreduced.
void AppendPath(const QPoint* pts, std::size_t n, std::vector<QLine>& lines);

// The image a painter draws on, when its pixels may be written directly: an unshared 32-bit
// image at scale 1, no clipping, a whole-pixel translation, no antialiasing, the painter's own
// composition. *pOffset: the device position of logical (0, 0).
QImage* RasterTarget(const QPainter& dc, QPoint* pOffset);

// Device pixels x0..x1 of row y.
struct PixelRun {
    int y, x0, x1;
};

// Lines and markers (ellipses in `markerRect` around each point) drawn with one pen and brush.
struct DrawGroup {
    std::vector<QLine> lines;
    std::vector<QPoint> markers;
};

// The device pixels that the groups leave when drawn in order with dc's transform, pen and
// brush (a pixel belongs to the last group that covers it), as runs in group order; ends[i] is
// the end of group i's runs. False when a pixel would be partly covered (the pixels then depend
// on what lies under them) or dc's target is not a raster image (RasterTarget).
bool CoverageRuns(const QPainter& dc, const QRect& markerRect, const std::vector<DrawGroup>& groups,
                  std::vector<PixelRun>& runs, std::vector<std::size_t>& ends);

// A path of points drawn one after the other, each as a line from the point before it (or the
// path's start) and a marker (an ellipse in `markerRect` around it), with the pen of its kind and
// the markers' brush: what the pixels of any stretch of it are, by the colour each pixel is left
// in. Drawn on a scratch image of the target's size, in stand-in colours that tell the lines,
// outlines and fills of each point apart, so that each pixel is found with the colour of the
// last item that covers it: the pixels the painter would leave.
struct PathPoint {
    QPoint at;
    int pen = 0; // the pen's index
    bool operator==(const PathPoint&) const = default;
};
struct ColourRuns {
    QRgb colour = 0;
    std::vector<PixelRun> runs;
};
class PathCoverage {
public:
    PathCoverage() = default;
    PathCoverage(const PathCoverage&) = delete;
    PathCoverage& operator=(const PathCoverage&) = delete;
    ~PathCoverage() { End(); }
    // False when the pixels cannot be found so: dc's target is not a raster image (RasterTarget)
    // or a pen or the brush is not one opaque colour.
    bool Begin(const QPainter& dc, const QPen* pens, int nPens, const QBrush& brush, const QRect& markerRect);
    // The pixels points[0..n) leave, drawn in order after `from`, by colour (each pixel once);
    // false when a pixel would be partly covered.
    bool Cover(QPoint from, const PathPoint* points, std::size_t n, std::vector<ColourRuns>& out);
    // As CoverageRuns: the pixels `groups` leave drawn in order with the first pen and the brush
    // (a pixel belongs to the last group that covers it), as runs in group order; ends[i] is the
    // end of group i's runs. False when a pixel would be partly covered.
    bool CoverGroups(const std::vector<DrawGroup>& groups, std::vector<PixelRun>& runs,
                     std::vector<std::size_t>& ends);
    void End();

private:
    bool MakeSprites(const QPen* pens, int nPens, const QBrush& brush, const QRect& markerRect);
    // The area the points (and a reach around them) cover on the scratch, in device pixels.
    QRect AreaOf(int x0, int y0, int x1, int y1) const;
    QImage m_scratch; // all clear between stretches
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    QPoint m_offset; // device position of logical (0, 0)
    std::unique_ptr<QPainter> m_painter;
    std::vector<QPen> m_pens;      // drawn with (in stand-in colours)
    std::vector<QPen> m_givenPens; // as given, with the brush and marker the sprites are of
    QBrush m_brush;
    bool m_bSprites = false;
    std::vector<QRgb> m_penColours;
    QRgb m_brushColour = 0;
    bool m_bFill = false;
    QRect m_markerRect;
    int m_reach = 0;
    // the marker's pixels around its point, in runs along its rows: n pixels from (dx, dy) on,
    // drawn by the pen's outline (false) or the brush
    struct Pixel {
        int dx, dy, n;
        bool bFill;
    };
    std::vector<std::vector<Pixel>> m_sprites; // per pen
    std::vector<std::vector<Pixel>> m_solidSprites; // the same pixels in longer runs, for one colour
    std::vector<std::vector<Pixel>> m_spriteColumns; // the columns any row of a marker covers (dy 0)
    std::vector<QRect> m_spriteBounds;
    // The pixels a vertical or horizontal line of a pen leaves: the rectangle from its lower end
    // moved by (x0, y0) to its upper end moved by (x1, y1); a line of no length as the point
    // itself moved so when bPoint. Unknown (lines drawn by the painter) when the pen's lines of
    // some length leave anything else.
    struct AxisLine {
        bool bKnown = false, bPoint = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    std::vector<std::array<AxisLine, 2>> m_axisLines; // per pen: vertical, horizontal
    void ProbeAxisLines(const QPen& pen);
    static void ProbeRules(const QPen& pen, std::array<AxisLine, 2>& rules);
    // Sets the pixels of line l of the pen to the colour (device pixels inside area only) when
    // it is vertical or horizontal and its pixels are known; false when the painter must draw it.
    bool FillAxisLine(int pen, const QLine& l, QRgb colour, const QRect& area);
    // Draws lines[0..n) of the pen in the colour: the axis-aligned ones filled, the others drawn
    // by the painter (with its pen set in that colour) in one call.
    void DrawLines(int pen, const QLine* lines, std::size_t n, QRgb colour, const QRect& area);
    std::vector<QLine> m_otherLines;
    // A marker of the pen at point p: its outline's pixels set to `outline`, its fill's to `fill`
    // (device pixels inside area only).
    void Stamp(int pen, QPoint p, QRgb outline, QRgb fill, const QRect& area);
    // The markers of the pen at (x, y0) .. (x, y1), all in one colour (device pixels inside area
    // only): what stamping each of them leaves.
    void StampColumn(int pen, int x, int y0, int y1, QRgb colour, const QRect& area);
    std::vector<QRgb> m_colours;               // of the stand-in colours of one stretch
    std::vector<QLine> m_lines;
};

// Sets the pixels of runs [first, last) of the image to the opaque colour.
void FillRuns(QImage& image, const PixelRun* first, const PixelRun* last, QRgb colour);

// Remembers which pixels of a device rectangle a marker has been drawn on.
class PixelSet {
public:
    explicit PixelSet(const QRect& area);
    // True the first time p is inserted; points outside the area are always new.
    bool Insert(QPoint p) {
        const int64_t x = int64_t{p.x()} - m_area.left(), y = int64_t{p.y()} - m_area.top();
        if (x < 0 || y < 0 || x >= m_area.width() || y >= m_area.height())
            return true;
        const std::size_t k = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_area.width()) +
                              static_cast<std::size_t>(x);
        const std::uint64_t bit = std::uint64_t{1} << (k % 64);
        std::uint64_t& word = m_bits[k / 64];
        if (word & bit)
            return false;
        if (word == 0)
            m_touched.push_back(k / 64);
        word |= bit;
        return true;
    }
    // Forgets every pixel inserted.
    void Clear();

private:
    QRect m_area;
    std::vector<std::uint64_t> m_bits;
    std::vector<std::size_t> m_touched; // words of m_bits that hold a pixel

};

// A marker of one shape, pen and brush drawn many times on a raster image: drawn once by the
// painter into a small image, its pixels are then copied to every place it is drawn at (the
// painter's rasterisation does not change with a whole-pixel offset, so the pixels are those the
// painter would give). Usable only where that copy is exact: an unshared 32-bit image without
// clipping or scaling, opaque pen and brush, no antialiasing; otherwise Draw paints each marker
// with the painter.
class MarkerStamp {
public:
    // rect: the marker's rectangle around the point (0, 0).
    MarkerStamp(QPainter& dc, const QRect& rect);
    void Draw(QPainter& dc, QPoint p);

private:
    QRect m_rect;
    QImage* m_target = nullptr;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    QPoint m_offset; // device position of logical (0, 0)
    struct Pixel {
        int dx, dy;
        QRgb rgb;
    };
    std::vector<Pixel> m_pixels;
};

// The pixels of one axis's values, mapped once per value (a value's bits decide its pixel): the
// whole numbers up to kWholes (the minutes of levels timed by their readings) by their number,
// other values in an open table by their bits, which grows with the values so that each is
// mapped once however the values fall on the table.
class MappedValues {
public:
    explicit MappedValues(const std::function<int(float)>& map) : m_map(map) {}
    int operator()(float v) {
        // (a float in [0, kWholes) is whole when converting it to an integer loses nothing)
        if (v >= 0.0f && v < static_cast<float>(kWholes) && v == static_cast<float>(static_cast<int>(v)) &&
            !(v == 0.0f && std::signbit(v))) {
            const auto k = static_cast<std::size_t>(v);
            if (k >= m_wholes.size())
                m_wholes.resize(std::min(kWholes, std::max<std::size_t>(2 * k + 1, 1024)), kUnmapped);
            int& pixel = m_wholes[k];
            if (pixel == kUnmapped)
                pixel = m_map(v);
            return pixel;
        }
        const uint32_t bits = std::bit_cast<uint32_t>(v);
        if (m_slots.empty())
            m_slots.resize(kFirstSlots); // (made at the first such value: a kept paint maps none)
        std::size_t i = Home(bits);
        for (; m_slots[i].bUsed; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].bits == bits)
                return m_slots[i].pixel;
        const int pixel = m_map(v);
        m_slots[i] = Slot{bits, pixel, true};
        // at most half full: a value's run of taken slots stays short
        if (++m_nUsed * 2 > m_slots.size())
            Grow();
        return pixel;
    }

private:
    static constexpr std::size_t kWholes = std::size_t{1} << 16;
    static constexpr int kUnmapped = INT_MIN;
    static constexpr std::size_t kFirstSlots = std::size_t{1} << 12;
    struct Slot {
        uint32_t bits = 0;
        int pixel = 0;
        bool bUsed = false;
    };
    std::size_t Home(uint32_t bits) const {
        // the high bits of the product: every bit of the value moves them
        return static_cast<std::size_t>((uint64_t{bits} * 0x9E3779B97F4A7C15ull) >> 32) &
               (m_slots.size() - 1);
    }
    void Grow() {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        for (const Slot& s : old) {
            if (!s.bUsed)
                continue;
            std::size_t i = Home(s.bits);
            while (m_slots[i].bUsed)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = s;
        }
    }
    const std::function<int(float)>& m_map;
    std::vector<int> m_wholes;
    std::vector<Slot> m_slots;
    std::size_t m_nUsed = 0;
};

} // namespace graphdraw

#pragma once
// The frame of a screen chart (background, axes, grid, tick labels, titles) painted once and
// kept in an image while what it is painted from stays the same, and the chart's layer (what is
// drawn above the frame) as a list.
//
// Which frame a paint gives is learnt without painting it: the chart is drawn on a FrameRecorder,
// a device whose engine rasterises nothing but folds every call it is given (with the pen, brush,
// transform and the other painter state the pixels depend on) into a hash, and whose texts are
// hashed by their string, place, flags and font without being laid out. Two frames with the same
// hash, drawn on images of the same size and format, have the same pixels.
#include "graph/graph_numbertext.h"
#include "graph/graph_reduce.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <QString>
#include <QTransform>
#include <QVarLengthArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintEngine;

namespace graphdraw {

class FrameRecorder : public QPaintDevice {
public:
    // The fingerprints of fonts, kept from one recording to the next by their owner.
    using FontHashes = std::vector<std::pair<QFont, uint64_t>>;
    // A device with the size and the metrics (resolution, pixel ratio) of `like`; fontHashes:
    // where the fonts' fingerprints are kept (by the recorder itself when null).
    explicit FrameRecorder(const QImage& like, FontHashes* fontHashes = nullptr);
    ~FrameRecorder() override;
    QPaintEngine* paintEngine() const override;

    uint64_t Hash() const { return m_hash; }
    // False once something was drawn that the hash cannot stand for (a clip, a gradient, a
    // pixmap) or that lies above the chart's layer (drawn after the layer has begun).
    bool Eligible() const { return m_bEligible; }
    void MarkIneligible() { m_bEligible = false; }
    // The layer of the chart has begun: frame drawing from here on would lie above it.
    void SetLayerBegun() { m_bLayerBegun = true; }
    // The chart is drawn again from its background: what was recorded goes.
    void Restart();
    // A text the frame writes with dc (painting on this device): rect and flags as
    // QPainter::drawText(QRect, int, QString) takes them.
    // extent: where its glyphs stand (logical, before a margin), null when not known.
    void Text(const QPainter& dc, const QRect& rect, int flags, const QString& text, const QRect& extent);

    // Lines the frame draws with dc (painting on this device) known by a fingerprint of their
    // points made once (a long axis's thousands of ticks), within `bounds` (logical).
    void HashedLines(const QPainter& dc, uint64_t fingerprint, const QRect& bounds);

    // A text of the frame is left to the layer (drawn above the frame as the layer begins): the
    // frame drawn after it must not reach its device bounds, or the frame is not kept.
    void Defer(const QRect& deviceBounds) { m_deferred.push_back(deviceBounds); }
    // What a call of the frame drawn after a deferred text reaches (logical bounds, painter dc).
    void Reaches(const QPainter* dc, const QRectF& logical, double margin);
    bool HasDeferred() const { return !m_deferred.empty(); }

    // The hash of one drawing call: a kind, then the state of the painter that draws it.
    void Call(const QPainter* dc, int kind);
    void Mix(uint64_t v) { m_hash = (m_hash ^ v) * 0x100000001b3ull + (m_hash >> 29); }
    void MixReal(double v);

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
    int m_metrics[16] = {};
    uint64_t m_hash = 0xcbf29ce484222325ull;
    uint64_t m_startHash = 0; // of the device alone
    bool m_bEligible = true;
    bool m_bLayerBegun = false;
    std::vector<QRect> m_deferred;
    // The painter's state at the last call and its digest (and whether the hash stands for it).
    struct StateMemo {
        bool valid = false;
        QPen pen;
        QBrush brush;
        QPointF origin;
        Qt::BGMode mode = Qt::TransparentMode;
        QBrush background;
        QPainter::RenderHints hints;
        QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
        qreal opacity = 1;
        QTransform transform;
        uint64_t digest = 0;
        bool eligible = true;
    } m_state;
    // the fonts of the texts hashed so far and the hashes of their keys
    FontHashes m_ownFonts;
    FontHashes* m_textFonts = &m_ownFonts;
};

// Places of a screen image to be made equal to its kept frame again.
struct LayerPlaces {
    bool all = false; // the whole image
    std::vector<QRect> rects;
    std::vector<PixelRun> runs;
    void Clear() {
        all = false;
        rects.clear();
        runs.clear();
    }
};

// Copies the pixels of the places from `frame` to `image` (same size and format, 32 bits a pixel).
void RestorePlaces(QImage& image, const QImage& frame, const LayerPlaces& places);

// Runs of pixels listed in a layer as they are: made once, shared by every list that paints
// them, with their bounds and fingerprint.
struct RunChunk;
// Chunks of runs, each with its colour, in the order they are painted.
using RunParts = std::vector<std::pair<std::shared_ptr<const RunChunk>, QRgb>>;
struct RunChunk {
    std::vector<PixelRun> runs;
    // or, in place of runs of its own: chunks of runs painted one after the other in their colours
    RunParts parts;
    QRect bounds;
    uint64_t hash = 0;
};
std::shared_ptr<const RunChunk> MakeRunChunk(const PixelRun* first, const PixelRun* last);
// Chunks of runs of their own in their colours, in that order, as one chunk that paints them so
// (their runs are shared, not copied; chunks without runs are left out).
std::shared_ptr<const RunChunk> JoinRunChunks(const RunParts& parts);

// The layer of a screen chart as a list of what it draws, in order: painted from the list, and
// painted again only where it differs from the list the image shows.
struct LayerItem {
    enum class Kind { Runs, Lines, Ellipses, StaticText, Text };
    Kind kind = Kind::Runs;
    QRect bounds; // device pixels the item may reach
    std::shared_ptr<const RunChunk> runs;
    QRgb colour = 0; // of the runs
    // (most items of a chart's layer draw one line or one marker: kept in the item)
    QVarLengthArray<QLine, 1> lines;
    QVarLengthArray<QRect, 1> ellipses;
    // the painter's state the item is drawn with (the font: of the texts only)
    QPen pen;
    QBrush brush;
    std::optional<QFont> font;
    uint64_t fontHash = 0;
    QTransform transform;
    QPainter::RenderHints hints;
    Qt::BGMode mode = Qt::TransparentMode;
    QBrush background;
    QPoint at;
    std::optional<QStaticText> staticText;
    QRect rect;
    int flags = 0;
    QString text;
    // the item's fingerprint, once asked for
    mutable uint64_t hash = 0;
    mutable bool bHashed = false;
};

class LayerList {
public:
    std::vector<LayerItem> items;
    void Clear() { items.clear(); }
    // Lines and ellipses as dc would draw them now.
    void Lines(const QPainter& dc, const QLine* lines, int n);
    void Ellipse(const QPainter& dc, const QRect& rect);
    void Runs(std::shared_ptr<const RunChunk> runs, QRgb colour);
    // A laid-out text at its top-left corner; box: its advance and line height there (logical).
    void StaticText(const QPainter& dc, QPoint at, const QStaticText& text, const QRect& box);
    // A text as QPainter::drawText(QRect, int, QString) draws it, with the state given; bounds:
    // the device pixels it may reach.
    void Text(const QRect& rect, int flags, const QString& text, const QFont& font, const QColor& colour,
              Qt::BGMode mode, const QBrush& background, QPainter::RenderHints hints, const QTransform& transform,
              const QRect& bounds);

    // The places where the two lists differ: the bounds of every item of one that the other does
    // not have at the same place in its order.
    static std::vector<QRect> Damage(const LayerList& shown, const LayerList& next);
    // Draws the items on the image (a 32-bit raster image), inside clip only when given.
    // numbers: writes the texts that are numbers (see NumberTexts) when given; region: the union
    // of the clip's rectangles inside the image (Union), when made already.
    void Replay(QImage& image, const std::vector<QRect>* clip, NumberTexts* numbers = nullptr,
                const QRegion* region = nullptr) const;
    // The union of the rectangles' parts inside area (joined in pairs, then pairs of pairs: a
    // region grown by one rectangle at a time is made again for each).
    static QRegion Union(const std::vector<QRect>& rects, const QRect& area);
    // True when no two of the rectangles overlap (asked of a few only: false for many).
    static bool Apart(const std::vector<QRect>& rects);

private:
    void State(const QPainter& dc, LayerItem& item);
    uint64_t FontHash(const QFont& font);
    static uint64_t Hash(const LayerItem& item); // kept in the item once made
    static uint64_t HashOf(const LayerItem& item);
    std::vector<std::pair<QFont, uint64_t>> m_fonts; // the fonts hashed lately
};

} // namespace graphdraw

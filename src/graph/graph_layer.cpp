// The layer of a screen chart listed, compared and painted (see graph_frame.h).
#include "graph/graph_frame.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace graphdraw {

namespace {

// Order-dependent 64-bit hash: h starts from a fixed value and takes in one 64-bit word per call,
// so the same words in another order normally end in another value. Values that belong together
// are packed into one word first.
struct Mixer {
    uint64_t h = 0x84222325cbf29ce4ull;
    void operator()(uint64_t v) { h = (h ^ v) * 0x100000001b3ull + (h >> 31); }
    // Adding 0.0 turns -0.0 into +0.0: the two compare equal but have different bits, and would
    // otherwise give different hashes.
    void Real(double v) { (*this)(std::bit_cast<uint64_t>(v + 0.0)); }
    // Each coordinate passes through uint32_t before it is widened, so a negative one such as -1
    // fills only its own 32 bits and leaves the other half of the word alone.
    void Rect(const QRect& r) {
        (*this)(static_cast<uint32_t>(r.left()) | (static_cast<uint64_t>(static_cast<uint32_t>(r.top())) << 32));
        (*this)(static_cast<uint32_t>(r.width()) | (static_cast<uint64_t>(static_cast<uint32_t>(r.height())) << 32));
    }
    void Brush(const QBrush& b) {
        (*this)(static_cast<uint64_t>(b.style()));
        (*this)(b.color().rgba64());
    }
};

// Two items drawn with the same painter's state and font.
bool SameTextState(const LayerItem& a, const LayerItem& b) {
    // An item without a font matches nothing. The font hashes are compared before the fonts
    // themselves, so the full comparison runs only when the hashes agree.
    return a.pen == b.pen && a.brush == b.brush && a.transform == b.transform && a.hints == b.hints &&
           a.mode == b.mode && a.background == b.background && a.font && b.font &&
           (&*a.font == &*b.font || (a.fontHash == b.fontHash && *a.font == *b.font));
}

QRect Grown(const QRect& r, int margin) {
    return r.adjusted(-margin, -margin, margin, margin);
}

// How far a stroke may reach beyond its geometry, rounded up generously. A pen of width 0 is
// counted as 1 pixel wide and gives 3; a width of 2.5 gives 2 + 3 = 5.
int PenReach(const QPen& pen) {
    return 2 + static_cast<int>(std::ceil(std::max<qreal>(pen.widthF(), 1.0)));
}

} // namespace

// Looks the font up among the last few hashed, because building its key is far dearer than
// comparing a handful of fonts. The style strategy and hinting preference are mixed in on top of
// the key, as they change how the glyphs look.
uint64_t LayerList::FontHash(const QFont& font) {
    for (const auto& [f, h] : m_fonts)
        if (f == font)
            return h;
    const uint64_t h = qHash(font.key()) ^ (static_cast<uint64_t>(font.styleStrategy()) << 20) ^
                       (static_cast<uint64_t>(font.hintingPreference()) << 40);
    // At most 8 fonts are kept. The one added first goes first, however often it was found since.
    if (m_fonts.size() >= 8)
        m_fonts.erase(m_fonts.begin());
    m_fonts.emplace_back(font, h);
    return h;
}

// Copies the painter's state except its font, which only the text items need and StaticText sets
// itself.
void LayerList::State(const QPainter& dc, LayerItem& item) {
    item.pen = dc.pen();
    item.brush = dc.brush();
    item.transform = dc.worldTransform();
    item.hints = dc.renderHints();
    item.mode = dc.backgroundMode();
    item.background = dc.background();
}

// Appends to the last item while the pen, transform and hints stay the same, so a run of calls
// becomes one drawLines in Replay. The brush is not compared, since lines are not filled. Only the
// last item is considered, which keeps the painting order.
void LayerList::Lines(const QPainter& dc, const QLine* lines, int n) {
    if (n <= 0)
        return;
    LayerItem* item = items.empty() ? nullptr : &items.back();
    if (!item || item->kind != LayerItem::Kind::Lines || item->pen != dc.pen() ||
        item->transform != dc.worldTransform() || item->hints != dc.renderHints()) {
        items.emplace_back();
        item = &items.back();
        item->kind = LayerItem::Kind::Lines;
        State(dc, *item);
    }
    // The lines are stored in the caller's coordinates with the world transform, but the bounds
    // are in device pixels, which is what Damage and Replay compare with places on the image.
    const QTransform t = dc.deviceTransform();
    const int reach = PenReach(dc.pen());
    for (int i = 0; i < n; ++i) {
        item->lines.push_back(lines[i]);
        // normalized() takes care of lines drawn leftwards or upwards. Untransformed, a line from
        // (10, 20) to (50, 20) with a pen 1 wide has a reach of 3 and covers x 7 to 53, y 17 to
        // 23.
        const QRect r = Grown(t.mapRect(QRect(lines[i].p1(), lines[i].p2()).normalized()), reach);
        item->bounds = item->bounds.isNull() ? r : item->bounds.united(r);
    }
}

void LayerList::Ellipse(const QPainter& dc, const QRect& rect) {
    LayerItem* item = items.empty() ? nullptr : &items.back();
    // Unlike for lines, the brush has to match too, because it fills the ellipses.
    if (!item || item->kind != LayerItem::Kind::Ellipses || item->pen != dc.pen() || item->brush != dc.brush() ||
        item->transform != dc.worldTransform() || item->hints != dc.renderHints()) {
        items.emplace_back();
        item = &items.back();
        item->kind = LayerItem::Kind::Ellipses;
        State(dc, *item);
    }
    item->ellipses.push_back(rect);
    const QRect r = Grown(dc.deviceTransform().mapRect(rect.normalized()), PenReach(dc.pen()));
    item->bounds = item->bounds.isNull() ? r : item->bounds.united(r);
}

// Copies the runs and takes their bounds and hash in the same pass, so later comparisons need not
// walk the runs. Both x0 and x1 belong to a run. The hash depends on the order of the runs.
std::shared_ptr<const RunChunk> MakeRunChunk(const PixelRun* first, const PixelRun* last) {
    auto chunk = std::make_shared<RunChunk>();
    chunk->runs.assign(first, last);
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    Mixer m;
    for (const PixelRun* r = first; r != last; ++r) {
        x0 = std::min(x0, r->x0);
        x1 = std::max(x1, r->x1);
        y0 = std::min(y0, r->y);
        y1 = std::max(y1, r->y);
        m(static_cast<uint32_t>(r->y) | (static_cast<uint64_t>(static_cast<uint32_t>(r->x0)) << 32));
        m(static_cast<uint32_t>(r->x1));
    }
    // With no runs the bounds stay null; the starting limits would otherwise make a reversed
    // rectangle.
    if (first != last)
        chunk->bounds = QRect(QPoint(x0, y0), QPoint(x1, y1));
    chunk->hash = m.h;
    return chunk;
}

// Shares the parts instead of copying their runs, and hashes only their hashes and colours, so
// joining costs little however long the parts are. Joining goes one level deep: a part counts by
// its own runs, so a chunk that is itself joined would be dropped as empty.
std::shared_ptr<const RunChunk> JoinRunChunks(const RunParts& parts) {
    auto joined = std::make_shared<RunChunk>();
    Mixer m;
    for (const auto& [part, colour] : parts) {
        if (!part || part->runs.empty())
            continue;
        joined->parts.emplace_back(part, colour);
        joined->bounds |= part->bounds;
        m(part->hash);
        m(colour);
    }
    // Parts left out above are not counted, so a list with an empty part hashes like the same list
    // without it.
    m(joined->parts.size());
    joined->hash = m.h;
    return joined;
}

void LayerList::Runs(std::shared_ptr<const RunChunk> runs, QRgb colour) {
    // Empty chunks make no item, so Damage and Replay can use an item's runs without testing for
    // null.
    if (!runs || (runs->runs.empty() && runs->parts.empty()))
        return;
    LayerItem& item = items.emplace_back();
    item.kind = LayerItem::Kind::Runs;
    item.colour = colour;
    // The bounds have to be read before the pointer is moved away on the next line.
    item.bounds = runs->bounds;
    item.runs = std::move(runs);
}

void LayerList::StaticText(const QPainter& dc, QPoint at, const QStaticText& text, const QRect& box) {
    LayerItem item;
    item.kind = LayerItem::Kind::StaticText;
    State(dc, item);
    item.font = dc.font();
    item.fontHash = FontHash(*item.font);
    item.at = at;
    item.staticText = text;
    // The plain text is kept beside the prepared one because HashOf mixes it in.
    item.text = text.text();
    // a glyph may reach a little beyond the text's advance and line height
    item.bounds = Grown(dc.deviceTransform().mapRect(box), 2 + box.height() / 4);
    items.push_back(std::move(item));
}

// Takes the whole state as arguments instead of from a painter. The bounds are stored as given,
// with no margin added, so they must already be in image pixels and include any overhang of the
// glyphs.
void LayerList::Text(const QRect& rect, int flags, const QString& text, const QFont& font, const QColor& colour,
                     Qt::BGMode mode, const QBrush& background, QPainter::RenderHints hints,
                     const QTransform& transform, const QRect& bounds) {
    LayerItem item;
    item.kind = LayerItem::Kind::Text;
    item.rect = rect;
    item.flags = flags;
    item.text = text;
    item.font = font;
    item.fontHash = FontHash(font);
    item.pen = QPen(colour);
    item.mode = mode;
    item.background = background;
    item.hints = hints;
    item.transform = transform;
    item.bounds = bounds;
    items.push_back(std::move(item));
}

// Computes the hash on first use and keeps it in the item. Lines and Ellipse extend the last item
// without clearing bHashed, so a list must be complete before its items are hashed.
uint64_t LayerList::Hash(const LayerItem& item) {
    if (item.bHashed)
        return item.hash;
    item.hash = HashOf(item);
    item.bHashed = true;
    return item.hash;
}

uint64_t LayerList::HashOf(const LayerItem& item) {
    Mixer m;
    m(static_cast<uint64_t>(item.kind));
    m.Rect(item.bounds);
    // Runs are painted from their chunk and colour alone, so the pen, brush and transform do not
    // count for them.
    if (item.kind == LayerItem::Kind::Runs) {
        m(item.colour);
        m(item.runs ? item.runs->hash : 0);
        return m.h;
    }
    const QPen& pen = item.pen;
    m(static_cast<uint64_t>(pen.style()) | (static_cast<uint64_t>(pen.capStyle()) << 8) |
      (static_cast<uint64_t>(pen.joinStyle()) << 16) | (static_cast<uint64_t>(pen.isCosmetic()) << 32));
    m.Real(pen.widthF());
    m.Brush(pen.brush());
    m.Brush(item.brush);
    m(static_cast<uint64_t>(item.hints) | (static_cast<uint64_t>(item.mode) << 32));
    m.Brush(item.background);
    const QTransform& t = item.transform;
    for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
        m.Real(v);
    switch (item.kind) {
    case LayerItem::Kind::Lines:
        for (const QLine& l : item.lines) {
            // A point is mixed in as a rectangle of one pixel, so that Rect serves for it too.
            m.Rect(QRect(l.p1(), QSize(1, 1)));
            m.Rect(QRect(l.p2(), QSize(1, 1)));
        }
        break;
    case LayerItem::Kind::Ellipses:
        for (const QRect& r : item.ellipses)
            m.Rect(r);
        break;
    case LayerItem::Kind::StaticText:
    case LayerItem::Kind::Text:
        m(item.fontHash);
        m(qHash(item.text));
        m(static_cast<uint64_t>(item.text.size()));
        m.Rect(item.rect);
        m.Rect(QRect(item.at, QSize(1, 1)));
        m(static_cast<uint64_t>(item.flags));
        break;
    default:
        break;
    }
    return m.h;
}

// Compares the lists position by position and returns the places to repaint, old and new; they may
// overlap. An item inserted in the middle shifts the later ones against other partners, which can
// only add places, not lose any.
std::vector<QRect> LayerList::Damage(const LayerList& shown, const LayerList& next) {
    std::vector<QRect> damage;
    const std::size_t n = std::max(shown.items.size(), next.items.size());
    for (std::size_t i = 0; i < n; ++i) {
        const LayerItem* a = i < shown.items.size() ? &shown.items[i] : nullptr;
        const LayerItem* b = i < next.items.size() ? &next.items[i] : nullptr;
        // Kind and bounds are compared first, so the hash is computed only for items that could be
        // equal.
        if (a && b && a->kind == b->kind && a->bounds == b->bounds && Hash(*a) == Hash(*b))
            continue;
        if (a && b && a->kind == LayerItem::Kind::Runs && b->kind == LayerItem::Kind::Runs &&
            !a->runs->parts.empty() && !b->runs->parts.empty()) {
            // runs joined from parts: the places of the parts that differ
            const RunParts& pa = a->runs->parts;
            const RunParts& pb = b->runs->parts;
            for (std::size_t k = 0; k < std::max(pa.size(), pb.size()); ++k) {
                const RunChunk* x = k < pa.size() ? pa[k].first.get() : nullptr;
                const RunChunk* y = k < pb.size() ? pb[k].first.get() : nullptr;
                // A part shared by both lists is recognised by its pointer alone. The colour is
                // compared separately, as it belongs to the list of parts and not to the chunk.
                if (x && y && pa[k].second == pb[k].second &&
                    (x == y || (x->hash == y->hash && x->bounds == y->bounds)))
                    continue;
                if (x && !x->bounds.isEmpty())
                    damage.push_back(x->bounds);
                if (y && !y->bounds.isEmpty() && !(x && x->bounds == y->bounds))
                    damage.push_back(y->bounds);
            }
            continue;
        }
        if (a && !a->bounds.isEmpty())
            damage.push_back(a->bounds);
        // (an item drawn anew in the same place damages that place once)
        if (b && !b->bounds.isEmpty() && !(a && a->bounds == b->bounds))
            damage.push_back(b->bounds);
    }
    return damage;
}

QRegion LayerList::Union(const std::vector<QRect>& rects, const QRect& area) {
    std::vector<QRegion> parts;
    for (const QRect& r : rects)
        if (QRect c = r & area; !c.isEmpty())
            parts.emplace_back(c);
    if (parts.empty())
        return QRegion();
    // Joins neighbours in pairs, round by round, instead of adding each rectangle to one growing
    // region: 5 parts become 3, then 2, then 1. An odd last part is carried over unchanged.
    while (parts.size() > 1) {
        std::vector<QRegion> joined;
        for (std::size_t i = 0; i < parts.size(); i += 2)
            joined.push_back(i + 1 < parts.size() ? parts[i].united(parts[i + 1]) : parts[i]);
        parts.swap(joined);
    }
    return parts.front();
}

// False means only that the rectangles are not known to be apart: beyond 32 the pairwise test, at
// most 496 comparisons, is not tried.
bool LayerList::Apart(const std::vector<QRect>& rects) {
    if (rects.size() > 32)
        return false;
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j]))
                return false;
    return true;
}

// Paints the items in order. A null clip means the whole image, an empty one nothing. A region
// passed as `given` replaces the union of the places as it stands, so it must cover the same
// places.
void LayerList::Replay(QImage& image, const std::vector<QRect>* clip, NumberTexts* numbers,
                       const QRegion* given) const {
    if (clip && clip->empty())
        return;
    const QRect area = image.rect();
    std::vector<QRect> rects;
    if (clip)
        for (const QRect& r : *clip)
            if (QRect c = r & area; !c.isEmpty())
                rects.push_back(c);
    if (clip && rects.empty())
        return;
    QPainter dc(&image);
    // An item wholly inside one of the places is drawn whole (what it writes lies there); one
    // reaching beyond them is drawn inside their union, made when first needed.
    // (Clipping is turned off and on again, never set anew while off: a raster painter keeps a
    // region set while its clipping is off as off.)
    QRegion region;
    bool bClipSet = false, bClipOn = false;
    auto clipFor = [&](bool bWhole) {
        if (bWhole) {
            if (bClipOn)
                dc.setClipping(false);
            bClipOn = false;
        } else if (!bClipSet) {
            if (!given)
                region = Union(rects, area);
            dc.setClipRegion(given ? *given : region);
            bClipSet = bClipOn = true;
        } else if (!bClipOn) {
            dc.setClipping(true);
            bClipOn = true;
        }
    };
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    // Writes both ends of the run, x0 and x1, after cutting it to the image. It stores whole QRgb
    // values, so the image must have 32 bits per pixel.
    auto fill = [&](int y, int x0, int x1, QRgb colour) {
        if (y < 0 || y >= area.height())
            return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, area.width() - 1);
        if (x0 > x1)
            return;
        auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(row + x0, row + x1 + 1, colour);
    };
    std::vector<QRect> meeting;  // the places an item's runs reach
    const QFont* font = nullptr; // the font last given to the painter
    // Numbers written one after the other with the same state are drawn as one run of glyphs:
    // the last of them and whether it was drawn whole.
    const LayerItem* joined = nullptr;
    bool bJoinedWhole = false;
    auto flush = [&] {
        if (joined)
            numbers->Flush(dc);
        joined = nullptr;
    };
    for (const LayerItem& item : items) {
        // Items are skipped by their bounds alone, so bounds smaller than what an item draws would
        // leave stale pixels behind.
        if (clip && std::none_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.intersects(item.bounds); }))
            continue;
        // One single place must contain the item. An item spanning x 0 to 20 over places 0 to 10
        // and 11 to 20 is drawn clipped, as is one reaching past the image's edge.
        const bool bWhole =
            clip && std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.contains(item.bounds); });
        // Pending numbers are drawn before anything that differs in state or clipping. This has to
        // come before clipFor, so that they get their own clipping, and before runs are filled,
        // which would otherwise end up beneath them.
        if (joined && !(item.kind == LayerItem::Kind::Text && bWhole == bJoinedWhole && SameTextState(*joined, item)))
            flush();
        if (clip && item.kind != LayerItem::Kind::Runs)
            clipFor(bWhole);
        switch (item.kind) {
        case LayerItem::Kind::Runs: {
            const bool bAll = !clip || bWhole;
            if (!bAll) {
                // only the places the runs reach
                meeting.clear();
                for (const QRect& r : rects)
                    if (r.intersects(item.bounds))
                        meeting.push_back(r);
            }
            auto paint = [&](const RunChunk& chunk, QRgb colour) {
                colour |= 0xff000000u;
                if (bAll) {
                    for (const PixelRun& run : chunk.runs)
                        fill(run.y, run.x0, run.x1, colour);
                    return;
                }
                if (std::none_of(meeting.begin(), meeting.end(),
                                 [&](const QRect& r) { return r.intersects(chunk.bounds); }))
                    return;
                // Runs bypass the painter, so its clipping does not apply and each is cut by hand.
                // A run from 5 to 40 in a place from 20 to 30 fills 20 to 30; a run from 5 to 10
                // gives 20 to 10, which fill drops.
                for (const PixelRun& run : chunk.runs)
                    for (const QRect& r : meeting)
                        if (run.y >= r.top() && run.y <= r.bottom())
                            fill(run.y, std::max(run.x0, r.left()), std::min(run.x1, r.right()), colour);
            };
            if (item.runs->parts.empty())
                paint(*item.runs, item.colour);
            for (const auto& [part, colour] : item.runs->parts)
                paint(*part, colour);
            break;
        }
        case LayerItem::Kind::Lines:
        case LayerItem::Kind::Ellipses:
        case LayerItem::Kind::StaticText:
        case LayerItem::Kind::Text:
            dc.setWorldTransform(item.transform);
            dc.setRenderHints(item.hints);
            // setRenderHints only adds hints, so those the item lacks are turned off here;
            // otherwise they would carry over from the item before.
            dc.setRenderHints(~item.hints, false);
            dc.setBackgroundMode(item.mode);
            dc.setBackground(item.background);
            dc.setPen(item.pen);
            dc.setBrush(item.brush);
            if (item.kind == LayerItem::Kind::Lines) {
                dc.drawLines(item.lines.data(), static_cast<int>(item.lines.size()));
            } else if (item.kind == LayerItem::Kind::Ellipses) {
                for (const QRect& r : item.ellipses)
                    dc.drawEllipse(r);
            } else {
                // (a font given again would be resolved again, its glyphs' engine looked up anew)
                if (item.font && (!font || !(*font == *item.font))) {
                    dc.setFont(*item.font);
                    font = &*item.font;
                }
                if (item.kind == LayerItem::Kind::StaticText) {
                    dc.drawStaticText(item.at, *item.staticText);
                } else if (numbers && numbers->Add(dc, item.rect, item.flags, item.text)) {
                    joined = &item;
                    bJoinedWhole = bWhole;
                } else {
                    dc.drawText(item.rect, item.flags, item.text);
                }
            }
            break;
        }
    }
    // The last numbers have no item after them to trigger their drawing, and the painter must
    // still be open for it.
    flush();
}

} // namespace graphdraw

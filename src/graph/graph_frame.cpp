/*
 * Turns a chart's drawing into a hash instead of pixels, and copies pixels from a kept frame back
 * onto an image. Primitives painted on a FrameRecorder arrive at its nested Engine, while texts
 * and prehashed lines are handed to the recorder directly; all of them pass through
 * FrameRecorder::Call, which folds in the painter's state before their own data is mixed. The hash
 * depends on the order of calls. Beside it runs m_bEligible, which drops to false when the hash
 * cannot vouch for the pixels or when a call reaches a deferred text. RestorePlaces works apart
 * from the recorder, on two images of 32 bits a pixel.
 */
#include "graph/graph_frame.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <algorithm>
#include <bit>
#include <cstring>

namespace graphdraw {

// Each draw method starts with Call, which resets the bounds, then mixes its geometry, which also
// grows them. Those that test the deferred texts do so through Reach, once the bounds cover the
// whole call. A new draw method must keep this order, or it would test the bounds of an earlier
// call.
class FrameRecorder::Engine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating transforms or brushes itself, so points
    // arrive in logical coordinates and the transform is hashed separately as part of the state.
    explicit Engine(FrameRecorder& owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing to track here: FrameRecorder::Call reads the state from the painter itself at each
    // call.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawRects(const QRect* r, int n) override {
        Call(1);
        for (int i = 0; i < n; ++i)
            MixRect(QRectF(r[i]));
        Reach();
    }
    void drawRects(const QRectF* r, int n) override {
        Call(1);
        for (int i = 0; i < n; ++i)
            MixRect(r[i]);
        Reach();
    }
    void drawLines(const QLine* l, int n) override {
        Call(2);
        for (int i = 0; i < n; ++i)
            MixLine(QLineF(l[i]));
        Reach();
    }
    void drawLines(const QLineF* l, int n) override {
        Call(2);
        for (int i = 0; i < n; ++i)
            MixLine(l[i]);
        Reach();
    }
    void drawEllipse(const QRectF& r) override {
        Call(3);
        MixRect(r);
        Reach();
    }
    void drawEllipse(const QRect& r) override {
        Call(3);
        MixRect(QRectF(r));
        Reach();
    }
    // The control point rectangle encloses every curve of the path, if sometimes loosely, so
    // testing it can reject a frame needlessly but does not miss an overlap. The test is finished
    // before the elements are mixed.
    void drawPath(const QPainterPath& path) override {
        Call(4);
        Grow(path.controlPointRect());
        Reach();
        m_owner.Mix(static_cast<uint64_t>(path.fillRule()));
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            m_owner.Mix(static_cast<uint64_t>(e.type));
            MixPoint(QPointF(e.x, e.y));
        }
    }
    void drawPoints(const QPointF* p, int n) override {
        Call(5);
        for (int i = 0; i < n; ++i)
            MixPoint(p[i]);
        Reach();
    }
    void drawPoints(const QPoint* p, int n) override {
        Call(5);
        for (int i = 0; i < n; ++i)
            MixPoint(QPointF(p[i]));
        Reach();
    }
    // The mode is hashed because the same points give different pixels as an open polyline and as
    // a filled polygon, or under another fill rule.
    void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override {
        Call(6);
        m_owner.Mix(static_cast<uint64_t>(mode));
        for (int i = 0; i < n; ++i)
            MixPoint(p[i]);
        Reach();
    }
    void drawPolygon(const QPoint* p, int n, PolygonDrawMode mode) override {
        Call(6);
        m_owner.Mix(static_cast<uint64_t>(mode));
        for (int i = 0; i < n; ++i)
            MixPoint(QPointF(p[i]));
        Reach();
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        Call(7);
        MixRect(r);
        MixRect(sr);
        m_owner.Mix(static_cast<uint64_t>(pm.cacheKey()));
        // a pixmap's key names it, not its pixels: a pixmap changed in place keeps its key
        m_owner.MarkIneligible();
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
        Call(8);
        MixRect(r);
        MixRect(sr);
        m_owner.Mix(static_cast<uint64_t>(image.cacheKey()));
        m_owner.MarkIneligible();
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& p) override {
        Call(9);
        MixRect(r);
        MixPoint(p);
        m_owner.Mix(static_cast<uint64_t>(pm.cacheKey()));
        m_owner.MarkIneligible();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        Call(10);
        MixPoint(p);
        m_owner.Mix(qHash(item.text()));
        m_owner.Mix(qHash(item.font().key()));
        m_owner.Mix(static_cast<uint64_t>(item.renderFlags()));
        // a text item's extent is not known here
        if (m_owner.HasDeferred())
            m_owner.MarkIneligible();
    }

private:
    void Call(int kind) {
        m_owner.Call(painter(), kind);
        m_bGrown = false;
    }
    // The logical bounds of the call's points, checked against the deferred texts.
    void Grow(const QRectF& r) {
        // The first rectangle replaces the old bounds instead of joining them; otherwise the
        // initial zeros or the previous call's extent would be counted in.
        if (!m_bGrown) {
            m_x0 = r.left(), m_y0 = r.top(), m_x1 = r.right(), m_y1 = r.bottom();
            m_bGrown = true;
            return;
        }
        m_x0 = std::min(m_x0, r.left());
        m_y0 = std::min(m_y0, r.top());
        m_x1 = std::max(m_x1, r.right());
        m_y1 = std::max(m_y1, r.bottom());
    }
    void Reach() {
        // Half the pen's width lies on each side of a line, and one more is added for edges: a pen
        // 3 wide gives a margin of 2.5.
        if (m_bGrown && m_owner.HasDeferred() && painter())
            m_owner.Reaches(painter(), QRectF(QPointF(m_x0, m_y0), QPointF(m_x1, m_y1)),
                            painter()->pen().widthF() / 2 + 1);
    }
    void MixPoint(QPointF p) {
        m_owner.MixReal(p.x());
        m_owner.MixReal(p.y());
        Grow(QRectF(p, QSizeF(0, 0)));
    }
    void MixRect(const QRectF& r) {
        MixPoint(r.topLeft());
        MixPoint(r.bottomRight());
    }
    void MixLine(const QLineF& l) {
        MixPoint(l.p1());
        MixPoint(l.p2());
    }
    FrameRecorder& m_owner;
    double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    bool m_bGrown = false;
};

// The metrics are copied, so `like` need not outlive the recorder. A fontHashes passed in is only
// borrowed and must stay alive as long as texts are recorded.
FrameRecorder::FrameRecorder(const QImage& like, FontHashes* fontHashes)
    : m_engine(std::make_unique<Engine>(*this)), m_textFonts(fontHashes ? fontHashes : &m_ownFonts) {
    m_metrics[PdmWidth] = like.width();
    m_metrics[PdmHeight] = like.height();
    m_metrics[PdmWidthMM] = like.widthMM();
    m_metrics[PdmHeightMM] = like.heightMM();
    m_metrics[PdmNumColors] = like.colorCount();
    m_metrics[PdmDepth] = like.depth();
    m_metrics[PdmDpiX] = like.logicalDpiX();
    m_metrics[PdmDpiY] = like.logicalDpiY();
    m_metrics[PdmPhysicalDpiX] = like.physicalDpiX();
    m_metrics[PdmPhysicalDpiY] = like.physicalDpiY();
    m_metrics[PdmDevicePixelRatio] = static_cast<int>(like.devicePixelRatio());
    m_metrics[PdmDevicePixelRatioScaled] =
        static_cast<int>(like.devicePixelRatio() * QPaintDevice::devicePixelRatioFScale());
    // the image the frame is painted on: its size and format
    Mix(static_cast<uint64_t>(like.width()));
    Mix(static_cast<uint64_t>(like.height()));
    Mix(static_cast<uint64_t>(like.format()));
    MixReal(like.devicePixelRatio());
    Mix(static_cast<uint64_t>(like.logicalDpiX()));
    Mix(static_cast<uint64_t>(like.logicalDpiY()));
    // Kept so that Restart can return to a hash that already covers the device but no drawing.
    m_startHash = m_hash;
}

// The state memo may stay, since its digest does not depend on m_hash. m_bEligible is not touched,
// so a recorder that has become ineligible remains so.
void FrameRecorder::Restart() {
    m_hash = m_startHash;
    m_deferred.clear();
    m_bLayerBegun = false;
}

// Defined here because Engine is complete only in this file, and unique_ptr needs the complete
// type to delete it.
FrameRecorder::~FrameRecorder() = default;

QPaintEngine* FrameRecorder::paintEngine() const {
    return m_engine.get();
}

int FrameRecorder::metric(PaintDeviceMetric m) const {
    const int i = static_cast<int>(m);
    return i >= 0 && i < 16 ? m_metrics[i] : 0;
}

// Adding 0.0 turns -0.0 into +0.0. The two compare equal but differ in their bits, and would
// otherwise give different hashes for the same place.
void FrameRecorder::MixReal(double v) {
    Mix(std::bit_cast<uint64_t>(v + 0.0));
}

void FrameRecorder::Call(const QPainter* dc, int kind) {
    if (m_bLayerBegun)
        m_bEligible = false;
    Mix(static_cast<uint64_t>(kind) * 0x9e3779b97f4a7c15ull);
    if (!dc) {
        m_bEligible = false;
        return;
    }
    // The clip is neither hashed nor part of the memo, so it has to be tested before the memo can
    // end the call early.
    if (dc->hasClipping())
        m_bEligible = false;
    // The state of consecutive calls is mostly the same: its digest is kept with it.
    const QPen pen = dc->pen();
    StateMemo& memo = m_state;
    if (memo.valid && memo.pen == pen && memo.brush == dc->brush() && memo.origin == dc->brushOrigin() &&
        memo.mode == dc->backgroundMode() && memo.background == dc->background() &&
        memo.hints == dc->renderHints() && memo.composition == dc->compositionMode() &&
        memo.opacity == dc->opacity() && memo.transform == dc->deviceTransform()) {
        Mix(memo.digest);
        if (!memo.eligible)
            m_bEligible = false;
        return;
    }
    // The state is digested from a fixed seed, apart from the running hash, so that the digest
    // depends on the state alone and can be reused later. The eligibility is set aside likewise,
    // to learn whether this state by itself is hashable.
    const uint64_t outer = m_hash;
    const bool bWasEligible = m_bEligible;
    m_hash = 0x9ae16a3b2f90404full;
    m_bEligible = true;
    // Only style and colour are mixed, which does not describe a texture, a gradient or a
    // transformed brush; these make the state ineligible.
    auto mixBrush = [&](const QBrush& b) {
        const Qt::BrushStyle style = b.style();
        Mix(static_cast<uint64_t>(style));
        Mix(b.color().rgba64());
        if (style == Qt::TexturePattern || style == Qt::LinearGradientPattern ||
            style == Qt::RadialGradientPattern || style == Qt::ConicalGradientPattern || !b.transform().isIdentity())
            m_bEligible = false;
    };
    Mix(static_cast<uint64_t>(pen.style()));
    MixReal(pen.widthF());
    // Cap, join and cosmetic flag occupy separate bits of one value, so different combinations
    // cannot coincide.
    Mix(static_cast<uint64_t>(pen.capStyle()) | (static_cast<uint64_t>(pen.joinStyle()) << 16) |
        (static_cast<uint64_t>(pen.isCosmetic()) << 32));
    MixReal(pen.miterLimit());
    // The built-in dash styles are already told apart by pen.style(); only a custom pattern needs
    // its lengths mixed.
    if (pen.style() == Qt::CustomDashLine) {
        for (qreal d : pen.dashPattern())
            MixReal(d);
        MixReal(pen.dashOffset());
    }
    mixBrush(pen.brush());
    mixBrush(dc->brush());
    MixReal(dc->brushOrigin().x());
    MixReal(dc->brushOrigin().y());
    Mix(static_cast<uint64_t>(dc->backgroundMode()));
    mixBrush(dc->background());
    Mix(static_cast<uint64_t>(dc->renderHints()));
    Mix(static_cast<uint64_t>(dc->compositionMode()));
    MixReal(dc->opacity());
    const QTransform t = dc->deviceTransform();
    const double m[9] = {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()};
    for (double v : m)
        MixReal(v);
    memo = StateMemo{true,
                     pen,
                     dc->brush(),
                     dc->brushOrigin(),
                     dc->backgroundMode(),
                     dc->background(),
                     dc->renderHints(),
                     dc->compositionMode(),
                     dc->opacity(),
                     t,
                     m_hash,
                     m_bEligible};
    // The running hash comes back before the digest is mixed in, so a computed state and a
    // remembered one leave the same hash. Mixing anything else on only one of the two paths would
    // make equal frames hash differently.
    m_hash = outer;
    m_bEligible = bWasEligible && memo.eligible;
    Mix(memo.digest);
}

// Kind 12, like 11 for Text, differs from the kinds 1 to 10 the Engine uses, so the ways of
// drawing stay distinct in the hash.
void FrameRecorder::HashedLines(const QPainter& dc, uint64_t fingerprint, const QRect& bounds) {
    Call(&dc, 12);
    Mix(fingerprint);
    if (HasDeferred())
        Reaches(&dc, QRectF(bounds), dc.pen().widthF() / 2 + 1);
}

void FrameRecorder::Reaches(const QPainter* dc, const QRectF& logical, double margin) {
    // The margin is added in device pixels after the mapping, and gives area to flat shapes, which
    // intersects() would otherwise ignore. A horizontal line at device y 10 with margin 1.5 covers
    // 8.5 to 12.5.
    const QRectF device =
        dc->deviceTransform().mapRect(logical).adjusted(-margin, -margin, margin + 1, margin + 1);
    for (const QRect& text : m_deferred)
        if (device.intersects(QRectF(text)))
            m_bEligible = false;
}

void FrameRecorder::Text(const QPainter& dc, const QRect& rect, int flags, const QString& text, const QRect& extent) {
    Call(&dc, 11);
    if (HasDeferred()) {
        // Without a known extent an overlap with a deferred text cannot be ruled out, so the frame
        // is given up.
        if (extent.isNull())
            m_bEligible = false;
        else
            Reaches(&dc, QRectF(extent), 2.0);
    }
    Mix(static_cast<uint64_t>(rect.left()) | (static_cast<uint64_t>(static_cast<uint32_t>(rect.top())) << 32));
    Mix(static_cast<uint64_t>(rect.width()) | (static_cast<uint64_t>(static_cast<uint32_t>(rect.height())) << 32));
    Mix(static_cast<uint64_t>(flags));
    Mix(qHash(text));
    Mix(static_cast<uint64_t>(text.size()));
    const QFont& font = dc.font();
    FontHashes& fonts = *m_textFonts;
    auto known = std::find_if(fonts.begin(), fonts.end(), [&](const auto& f) { return f.first == font; });
    if (known == fonts.end()) {
        const uint64_t h = qHash(font.key()) ^ (static_cast<uint64_t>(font.styleStrategy()) << 20) ^
                           (static_cast<uint64_t>(font.hintingPreference()) << 40);
        // The list holds at most 16 fonts and drops the one added first. Erasing invalidates
        // iterators, so `known` is taken anew from insert.
        if (fonts.size() >= 16)
            fonts.erase(fonts.begin());
        known = fonts.insert(fonts.end(), {font, h});
    }
    Mix(known->second);
    // The layout direction can swap left and right alignment, so the same string in the same
    // rectangle may land elsewhere.
    Mix(static_cast<uint64_t>(dc.layoutDirection()));
}

void RestorePlaces(QImage& image, const QImage& frame, const LayerPlaces& places) {
    // On a mismatch the image is left unchanged. Null images stop here too, as their depth is 0.
    if (image.size() != frame.size() || image.depth() != 32 || frame.depth() != 32)
        return;
    // bits() detaches the image if it shares its pixels, so the writes below cannot reach the
    // frame.
    uchar* dst = image.bits();
    const uchar* src = frame.constBits();
    const qsizetype stride = image.bytesPerLine();
    // The partial copies use one stride for both images. When the strides differ, the whole image
    // is copied row by row, whatever places were asked for.
    if (places.all || stride != frame.bytesPerLine()) {
        if (stride == frame.bytesPerLine())
            std::memcpy(dst, src, static_cast<std::size_t>(image.sizeInBytes()));
        else
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(image.scanLine(y), frame.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
        return;
    }
    const QRect bounds = image.rect();
    for (const QRect& place : places.rects) {
        const QRect r = place & bounds;
        if (r.isEmpty())
            continue;
        // Four bytes a pixel: a rectangle with left 10 and width 5 copies 20 bytes from byte 40 of
        // each row.
        const std::size_t offset = static_cast<std::size_t>(r.left()) * 4, bytes = static_cast<std::size_t>(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(dst + y * stride + offset, src + y * stride + offset, bytes);
    }
    const int W = image.width(), H = image.height();
    for (const PixelRun& run : places.runs) {
        if (run.y < 0 || run.y >= H)
            continue;
        // Both ends of a run are inclusive, hence W - 1 here and the + 1 in the copy: a run from
        // -3 to 4 is cut to 0 to 4 and copies five pixels.
        const int x0 = std::max(run.x0, 0), x1 = std::min(run.x1, W - 1);
        if (x0 > x1)
            continue;
        const auto* from = reinterpret_cast<const QRgb*>(src + run.y * stride);
        auto* to = reinterpret_cast<QRgb*>(dst + run.y * stride);
        std::copy(from + x0, from + x1 + 1, to + x0);
    }
}

} // namespace graphdraw

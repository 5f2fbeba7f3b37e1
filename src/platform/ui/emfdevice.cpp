/*
 * Turns QPainter calls into the bytes of an EMF file held in memory. The device hands out one
 * engine for its whole life; QPainter reports state changes and shapes to it, and the engine
 * appends a binary record for each shape, preceded by the pen, brush or font records that the
 * shape needs. Text is held back so that neighbouring runs can be joined, and goes out before the
 * next other record or when painting ends. The header holds totals, so it is built only when the
 * file is asked for and is put in front of the collected records. End the painter before taking
 * the bytes, or the last text may still be waiting.
 */
#include "platform/ui/emfdevice.h"

#include "platform/core/replacefile.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QSet>
#include <QTextItem>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Record types of the EMF format; the values go into the file as they are.
enum : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_EOF = 14,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_MOVETOEX = 27,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_LINETO = 54,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
};
// Stock objects have the top bit set. They exist without being created and must not be deleted, so
// the code tests that bit before it writes a delete record.
constexpr uint32_t STOCK_NULL_BRUSH = 0x80000005;
constexpr uint32_t STOCK_NULL_PEN = 0x80000008;

// Builds one record: type, byte size, then the fields in the order of the chained calls. The size
// is unknown at the start, so the constructor leaves a zero that Bytes() fills in.
class Record {
public:
    explicit Record(uint32_t type) { U32(type).U32(0); }
    // Copies the value in the machine's byte order, which is the file's order on a little-endian
    // machine.
    Record& U32(uint32_t v) {
        char b[4];
        std::memcpy(b, &v, 4);
        m_data.append(b, 4);
        return *this;
    }
    Record& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Record& F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return U32(u);
    }
    Record& U16(uint16_t v) {
        char b[2];
        std::memcpy(b, &v, 2);
        m_data.append(b, 2);
        return *this;
    }
    Record& U8(uint8_t v) {
        m_data.append(static_cast<char>(v));
        return *this;
    }
    Record& Rect(int l, int t, int r, int b) { return I32(l).I32(t).I32(r).I32(b); }
    Record& Pad() {
        while (m_data.size() % 4)
            m_data.append('\0');
        return *this;
    }
    int Size() const { return static_cast<int>(m_data.size()); }
    // Pads to a multiple of 4 first, because the size field must count the padding, then writes
    // the size at offset 4. A record with one 32-bit field comes to 4 + 4 + 4 = 12 bytes.
    QByteArray Bytes() {
        Pad();
        const uint32_t n = static_cast<uint32_t>(m_data.size());
        std::memcpy(m_data.data() + 4, &n, 4);
        return m_data;
    }

private:
    QByteArray m_data;
};

// Packs the colour with red in the lowest byte and drops alpha: (255, 128, 0) becomes 0x80FF.
uint32_t ColorRef(const QColor& c) {
    return static_cast<uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Halves go away from zero (2.5 to 3, -2.5 to -3). Infinity and NaN become 0, since lround has no
// defined result for them.
int Round(double v) {
    return std::isfinite(v) ? static_cast<int>(std::lround(v)) : 0;
}

} // namespace

// Declares all features, so QPainter does not emulate any and passes shapes on untransformed; the
// engine therefore maps coordinates itself. The device owns it, and its records outlive a single
// QPainter.
class EmfPaintEngine : public QPaintEngine {
public:
    explicit EmfPaintEngine(const EmfPaintDevice::Reference& ref)
        : QPaintEngine(QPaintEngine::AllFeatures), m_ref(ref) {}

    bool begin(QPaintDevice* pdev) override {
        m_size = QSize(pdev->width(), pdev->height());
        // Only the first painter writes the setup records; a later painter on the same device
        // continues the same picture.
        if (m_records.isEmpty()) {
            Add(Record(EMR_SETMAPMODE).U32(1));
            Add(Record(EMR_SETBKMODE).U32(1));
            Add(Record(EMR_SETTEXTALIGN).U32(0));
        }
        setActive(true);
        return true;
    }
    bool end() override {
        // Finish() is const and reads only the stored records, so a run still pending here would
        // be missing from the file.
        FlushText();
        setActive(false);
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    // Only remembers the new state. The records for it are written when a shape needs them, so a
    // pen that is set but never used leaves nothing in the file.
    void updateState(const QPaintEngineState& state) override {
        const QPaintEngine::DirtyFlags f = state.state();
        if (f & DirtyPen)
            m_pen = state.pen();
        if (f & DirtyBrush)
            m_brush = state.brush();
        if (f & DirtyFont)
            m_font = state.font();
        if (f & DirtyTransform)
            m_transform = state.transform();
    }

    void drawLines(const QLineF* lines, int n) override {
        // With no pen a line has nothing to show, so no line records follow.
        if (!SyncPen())
            return;
        for (int i = 0; i < n; ++i) {
            const QPoint a = Map(lines[i].p1()), b = Map(lines[i].p2());
            Add(Record(EMR_MOVETOEX).I32(a.x()).I32(a.y()));
            Add(Record(EMR_LINETO).I32(b.x()).I32(b.y()));
        }
    }
    void drawLines(const QLine* lines, int n) override {
        for (int i = 0; i < n; ++i) {
            const QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    // The result of SyncPen() is ignored on purpose: a polygon without an outline still has its
    // fill. A polyline gets the hollow brush, as it encloses nothing.
    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override {
        if (n <= 0)
            return;
        const bool bLine = mode == PolylineMode;
        SyncPen();
        SyncBrush(bLine);
        QPolygon poly;
        for (int i = 0; i < n; ++i)
            poly << Map(pts[i]);
        const QRect b = poly.boundingRect();
        Record r(bLine ? EMR_POLYLINE : EMR_POLYGON);
        // The bounds come from the mapped points, and the count must equal the pairs that follow.
        // A triangle makes 8 + 16 + 4 + 3 * 8 = 52 bytes.
        r.Rect(b.left(), b.top(), b.right(), b.bottom()).U32(static_cast<uint32_t>(n));
        for (const QPoint& p : poly)
            r.I32(p.x()).I32(p.y());
        Add(r);
    }
    void drawPolygon(const QPoint* pts, int n, PolygonDrawMode mode) override {
        QVector<QPointF> f;
        for (int i = 0; i < n; ++i)
            f << QPointF(pts[i]);
        drawPolygon(f.constData(), n, mode);
    }
    void drawRects(const QRectF* rects, int n) override {
        SyncPen();
        SyncBrush(false);
        for (int i = 0; i < n; ++i) {
            const QRect r = m_transform.mapRect(rects[i]).toRect();
            // Adds the width instead of using right(), which in QRect is one less, because the
            // record's right and bottom edges lie outside the shape. Left 10 and width 5 give 15,
            // not 14.
            Add(Record(EMR_RECTANGLE).Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
        }
    }
    void drawRects(const QRect* rects, int n) override {
        for (int i = 0; i < n; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawEllipse(const QRectF& rect) override {
        SyncPen();
        SyncBrush(false);
        const QRect r = m_transform.mapRect(rect).toRect();
        Add(Record(EMR_ELLIPSE).Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()));
    }
    void drawEllipse(const QRect& rect) override { drawEllipse(QRectF(rect)); }
    // Curves arrive here flattened to points. They are still in painter coordinates, so
    // drawPolygon() maps them, once.
    void drawPath(const QPainterPath& path) override {
        for (const QPolygonF& poly : path.toSubpathPolygons())
            drawPolygon(poly.constData(), static_cast<int>(poly.size()),
                        m_brush.style() == Qt::NoBrush ? PolylineMode : OddEvenMode);
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Collects text instead of writing it. The point is the left end of the baseline, and the
    // colour is the pen's, as QPainter draws text with the pen.
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QString text = item.text();
        if (text.isEmpty())
            return;
        const QPoint at = Map(p);
        const QFontMetricsF fm(item.font());
        // Qt hands over one run per script; runs that continue each other on one baseline in one
        // font and colour become one text record, as the text was drawn.
        if (m_pending.active && m_pending.font == item.font() && m_pending.colour == m_pen.color() &&
            m_pending.at.y() == at.y() && std::abs(m_pending.endX - at.x()) <= 1) {
            m_pending.text += text;
            // One advance per UTF-16 unit, so the array stays as long as the text, which the
            // record requires.
            for (QChar c : text)
                m_pending.advances.push_back(Round(fm.horizontalAdvance(c)));
            // Measured on the whole run, as Qt places the next one. A run at 10 that is 20.4 wide
            // ends at 30, so a run starting at 31 still joins, and one at 32 starts a new record.
            m_pending.endX = at.x() + Round(fm.horizontalAdvance(text));
            return;
        }
        FlushText();
        m_pending.active = true;
        m_pending.font = item.font();
        m_pending.colour = m_pen.color();
        m_pending.at = at;
        m_pending.text = text;
        m_pending.advances.clear();
        for (QChar c : text)
            m_pending.advances.push_back(Round(fm.horizontalAdvance(c)));
        m_pending.endX = at.x() + Round(fm.horizontalAdvance(text));
        m_pending.ascent = Round(fm.ascent());
        m_pending.descent = Round(fm.descent());
    }

    void FlushText() {
        if (!m_pending.active)
            return;
        // Cleared before anything is written: the records below go through Add(), which calls
        // FlushText() again and must find nothing pending.
        m_pending.active = false;
        SyncFont(m_pending.font);
        // The colour is written only when it differs from the last one recorded; the flag covers
        // the first text, when there is no last one.
        if (!m_bTextColour || m_pending.colour != m_textColour) {
            Add(Record(EMR_SETTEXTCOLOR).U32(ColorRef(m_pending.colour)));
            m_textColour = m_pending.colour;
            m_bTextColour = true;
        }
        if (!m_bBaseline) {
            Add(Record(EMR_SETTEXTALIGN).U32(24)); // TA_BASELINE
            m_bBaseline = true;
        }
        const QPoint at = m_pending.at;
        const std::u16string utf16 = m_pending.text.toStdU16String();
        const uint32_t nChars = static_cast<uint32_t>(utf16.size());
        // Bytes before the string: 8 type and size, 16 bounds, 12 mode and scales, 8 reference
        // point, 12 count, string offset and options, 16 rectangle, 4 advance offset. A change to
        // the fields below must change this number too.
        const uint32_t offString = 76;
        // Rounded up to 4 so that the advances start aligned, matching the Pad() after the
        // characters. Three characters take 6 bytes, rounded to 8, so the advances start at 76 + 8
        // = 84.
        const uint32_t strBytes = (nChars * 2 + 3) / 4 * 4;
        const uint32_t offDx = offString + strBytes;
        Record r(EMR_EXTTEXTOUTW);
        r.Rect(at.x(), at.y() - m_pending.ascent, m_pending.endX, at.y() + m_pending.descent);
        r.U32(1).F32(0.0f).F32(0.0f); // compatible graphics mode, no scaling
        r.I32(at.x()).I32(at.y()).U32(nChars).U32(offString).U32(0).Rect(0, 0, -1, -1).U32(offDx);
        for (char16_t c : utf16)
            r.U16(static_cast<uint16_t>(c));
        r.Pad();
        for (int a : m_pending.advances)
            r.I32(a);
        AddRecord(r);
    }

    // Puts header, records and end record together without changing the engine, so it can be
    // called repeatedly, and again after more drawing.
    QByteArray Finish(int nWidth, int nHeight) const {
        Record eof(EMR_EOF);
        // The last field repeats the record's own size: 8 + 3 * 4 = 20 bytes.
        eof.U32(0).U32(16).U32(20);
        QByteArray eofBytes = eof.Bytes();

        const QString desc =
            QStringLiteral("AppName") + QChar(0) + QStringLiteral("Image Description") + QChar(0) + QChar(0);
        const std::u16string d16 = desc.toStdU16String();
        // Bytes of all header fields up to the description, which starts at this offset; it must
        // follow any change to the fields below.
        const int headerFixed = 108;
        // Whole millimetres, rounded down, as metric() reports them: with the default reference
        // 960 pixels give 960 * 508 / 1920 = 254, written as 25400 hundredths. The wide type keeps
        // the product from overflowing.
        const int frameX = static_cast<int>(static_cast<long long>(nWidth) * m_ref.nHorzSizeMm /
                                            std::max(1, m_ref.nHorzRes));
        const int frameY = static_cast<int>(static_cast<long long>(nHeight) * m_ref.nVertSizeMm /
                                            std::max(1, m_ref.nVertRes));
        Record h(EMR_HEADER);
        h.Rect(0, 0, nWidth - 1, nHeight - 1);
        h.Rect(0, 0, frameX * 100, frameY * 100);
        h.U32(0x464D4520).U32(0x10000);
        const int descBytes = static_cast<int>(d16.size()) * 2;
        // Worked out ahead because the total size is a field inside the header. It must agree with
        // the padding in Bytes(): 27 characters give 108 + 54 = 162, rounded up to 164.
        const int headerSize = (headerFixed + descBytes + 3) / 4 * 4;
        const uint32_t total = static_cast<uint32_t>(headerSize + m_records.size() + eofBytes.size());
        // The two extra records are the header and the end record, which m_nRecords does not
        // count.
        h.U32(total).U32(static_cast<uint32_t>(m_nRecords + 2));
        // Counts handle 0 as well, hence one more than the highest handle ever used.
        h.U16(static_cast<uint16_t>(m_nMaxHandle + 1)).U16(0);
        h.U32(static_cast<uint32_t>(d16.size())).U32(headerFixed).U32(0);
        h.I32(m_ref.nHorzRes).I32(m_ref.nVertRes).I32(m_ref.nHorzSizeMm).I32(m_ref.nVertSizeMm);
        h.U32(0).U32(0).U32(0);                                        // no pixel format, not OpenGL
        h.I32(m_ref.nHorzSizeMm * 1000).I32(m_ref.nVertSizeMm * 1000); // micrometres
        for (char16_t c : d16)
            h.U16(static_cast<uint16_t>(c));
        return h.Bytes() + m_records + eofBytes;
    }

private:
    // The way in for everything but the text record itself. Waiting text goes out first, so what
    // was drawn later also comes later in the file and covers it.
    void Add(Record r) {
        FlushText();
        AddRecord(r);
    }
    void AddRecord(Record& r) {
        m_records += r.Bytes();
        ++m_nRecords;
    }
    QPoint Map(const QPointF& p) const {
        const QPointF q = m_transform.map(p);
        return QPoint(Round(q.x()), Round(q.y()));
    }
    // Takes the lowest free number. The first pen gets 1, the second 2, since 1 is deleted only
    // after 2 is selected; a third gets 1 again if nothing else took it. The highest number is
    // kept for the header.
    uint32_t NewHandle() {
        // Handle 0 is the metafile itself; deleted handles are reused.
        for (uint32_t i = 1;; ++i)
            if (!m_used.contains(i)) {
                m_used.insert(i);
                m_nMaxHandle = std::max(m_nMaxHandle, i);
                return i;
            }
    }
    // Selects the new object before deleting the old one, because an object must not be deleted
    // while it is selected. Zero means nothing was selected yet, and stock objects are left alone.
    void Replace(uint32_t& current, uint32_t created) {
        Add(Record(EMR_SELECTOBJECT).U32(created));
        if (current && !(current & 0x80000000u)) {
            Add(Record(EMR_DELETEOBJECT).U32(current));
            m_used.remove(current);
        }
        current = created;
    }
    // Brings the file's pen in line with the painter's and returns whether it draws at all. An
    // unchanged pen writes nothing; the flag makes the first call write even if the pen equals a
    // default QPen.
    bool SyncPen() {
        const bool bNone = m_pen.style() == Qt::NoPen;
        if (m_bPenSet && m_pen == m_lastPen)
            return !bNone;
        m_lastPen = m_pen;
        m_bPenSet = true;
        if (bNone) {
            Add(Record(EMR_SELECTOBJECT).U32(STOCK_NULL_PEN));
            if (m_hPen && !(m_hPen & 0x80000000u)) {
                Add(Record(EMR_DELETEOBJECT).U32(m_hPen));
                m_used.remove(m_hPen);
            }
            // Remembering the stock handle makes the next Replace() skip the delete record.
            m_hPen = STOCK_NULL_PEN;
            return false;
        }
        uint32_t style = 0; // solid
        switch (m_pen.style()) {
        case Qt::DashLine:
            style = 1;
            break;
        case Qt::DotLine:
            style = 2;
            break;
        case Qt::DashDotLine:
            style = 3;
            break;
        case Qt::DashDotDotLine:
            style = 4;
            break;
        // Any other style, custom dashes included, is written as solid.
        default:
            break;
        }
        const uint32_t h = NewHandle();
        Add(Record(EMR_CREATEPEN)
                .U32(h)
                .U32(style)
                .I32(Round(m_pen.widthF()))
                .I32(0)
                .U32(ColorRef(m_pen.color())));
        Replace(m_hPen, h);
        return true;
    }
    // Same scheme as SyncPen(). It compares the brush actually in effect, so a polyline between
    // two filled shapes selects the hollow brush and the next filled shape creates its brush anew.
    void SyncBrush(bool bHollow) {
        const QBrush b = bHollow ? QBrush(Qt::NoBrush) : m_brush;
        if (m_bBrushSet && b == m_lastBrush)
            return;
        m_lastBrush = b;
        m_bBrushSet = true;
        if (b.style() == Qt::NoBrush) {
            Add(Record(EMR_SELECTOBJECT).U32(STOCK_NULL_BRUSH));
            if (m_hBrush && !(m_hBrush & 0x80000000u)) {
                Add(Record(EMR_DELETEOBJECT).U32(m_hBrush));
                m_used.remove(m_hBrush);
            }
            m_hBrush = STOCK_NULL_BRUSH;
            return;
        }
        const uint32_t h = NewHandle();
        // Only the brush's colour is recorded; a pattern or gradient is written like a plain
        // brush.
        Add(Record(EMR_CREATEBRUSHINDIRECT).U32(h).U32(0).U32(ColorRef(b.color())).U32(0));
        Replace(m_hBrush, h);
    }
    // Called only from FlushText(), when no text is pending any more, so its records come directly
    // before the text that needs them.
    void SyncFont(const QFont& font) {
        if (m_bFontSet && font == m_lastFont)
            return;
        m_lastFont = font;
        m_bFontSet = true;
        const uint32_t h = NewHandle();
        // pixelSize() is -1 for a font set in points. Points are then converted at the 96 dpi that
        // metric() reports: 9 pt gives 12 pixels.
        int height = font.pixelSize();
        if (height <= 0)
            height = Round(font.pointSizeF() * 96.0 / 72.0);
        Record r(EMR_EXTCREATEFONTINDIRECTW);
        // A negative height asks for the character height, without the internal leading. Weight is
        // reduced to two steps, bold or normal.
        r.U32(h).I32(-height).I32(0).I32(0).I32(0).I32(font.weight() >= QFont::Bold ? 700 : 400);
        r.U8(font.italic() ? 1 : 0).U8(font.underline() ? 1 : 0).U8(font.strikeOut() ? 1 : 0);
        // Character set: GB2312 for a Chinese face, else the default set.
        const QString face = font.family();
        bool bWide = false;
        for (QChar c : face)
            if (c.unicode() > 0x7F)
                bWide = true;
        r.U8(bWide ? 134 : 1).U8(0).U8(0).U8(0).U8(0);
        // The name field is always 32 units, zero-filled; cutting at 31 leaves room for the
        // closing zero.
        const std::u16string f16 = face.left(31).toStdU16String();
        for (int i = 0; i < 32; ++i)
            r.U16(i < static_cast<int>(f16.size()) ? static_cast<uint16_t>(f16[i]) : 0);
        Add(r);
        Replace(m_hFont, h);
    }

    EmfPaintDevice::Reference m_ref;
    QSize m_size;
    // Finished records, without header and end record.
    QByteArray m_records;
    int m_nRecords = 0;
    uint32_t m_nMaxHandle = 0;
    // Handles of objects created and not yet deleted.
    QSet<uint32_t> m_used;
    // The first is what the painter wants now, the second what the file last selected; brush and
    // font follow the same pattern.
    QPen m_pen, m_lastPen;
    QBrush m_brush, m_lastBrush;
    QFont m_font, m_lastFont;
    QTransform m_transform;
    bool m_bPenSet = false, m_bBrushSet = false, m_bFontSet = false;
    // Handles now selected in the file: 0 before the first use, a stock value for no pen or no
    // brush.
    uint32_t m_hPen = 0, m_hBrush = 0, m_hFont = 0;
    QColor m_textColour;
    bool m_bTextColour = false;
    // The text run being collected. The position is on the baseline in device pixels, and endX is
    // where a continuing run is expected to start.
    struct PendingText {
        bool active = false;
        QFont font;
        QColor colour;
        QPoint at;
        QString text;
        std::vector<int> advances;
        int endX = 0;
        int ascent = 0;
        int descent = 0;
    } m_pending;
    bool m_bBaseline = false;
};

// Sizes below 1 are raised to 1, so the picture's bounds are never empty.
EmfPaintDevice::EmfPaintDevice(int nWidth, int nHeight, const Reference& ref)
    : m_nWidth(std::max(1, nWidth)), m_nHeight(std::max(1, nHeight)), m_ref(ref),
      m_engine(std::make_unique<EmfPaintEngine>(ref)) {}

// Defined here because the header only declares the engine class, and unique_ptr needs the full
// type to delete it.
EmfPaintDevice::~EmfPaintDevice() = default;

QPaintEngine* EmfPaintDevice::paintEngine() const {
    return m_engine.get();
}

QByteArray EmfPaintDevice::Finish() const {
    return m_engine->Finish(m_nWidth, m_nHeight);
}

// Returns the result of the file write. An empty drawing still gives a complete file with header
// and end record.
bool EmfPaintDevice::Save(const QString& path) const {
    const QByteArray bytes = Finish();
    return platform::files::WriteFileReplacing(path.toStdString(),
                                               std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

int EmfPaintDevice::metric(PaintDeviceMetric m) const {
    switch (m) {
    case PdmWidth:
        return m_nWidth;
    case PdmHeight:
        return m_nHeight;
    case PdmWidthMM:
        // The reference resolution is held to at least 1, so a zero there cannot divide by zero.
        return m_nWidth * m_ref.nHorzSizeMm / std::max(1, m_ref.nHorzRes);
    case PdmHeightMM:
        return m_nHeight * m_ref.nVertSizeMm / std::max(1, m_ref.nVertRes);
    case PdmNumColors:
        return 0x7FFFFFFF;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmPhysicalDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiY:
        // Qt sizes point fonts by this value, so it must stay equal to the 96 in SyncFont();
        // otherwise the recorded height and the measured advances would no longer match.
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(m);
    }
}

} // namespace platform

/*
 * Interns cell fonts and places plain Latin-1 text from cached glyphs and advances, so repeated
 * paints and measurements skip shaping. The first Prepare on a font builds its glyph table; after
 * that a text is checked by character and by pair, and the text layout's verdict on a pair is
 * remembered. PreparePlain leaves its result in buffers of the font entry and DrawPrepared draws
 * from them, so the two calls belong together, with no other PreparePlain on that entry between
 * them. The mutex covers only Intern; the lazy caches have no lock and rely on the single GUI
 * thread.
 */
#include "grid/gridfont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <deque>
#include <mutex>

Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

struct CGridFontTable {
    std::mutex mutex;
    std::deque<CGridFont> fonts; // entries never move
    QHash<QFont, quint32> index;

    quint32 Intern(const QFont& font) {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = index.constFind(font);
        if (it != index.constEnd())
            return it.value();
        const auto n = static_cast<quint32>(fonts.size());
        // Growing a deque at its end keeps references to its elements valid, so one obtained from
        // At survives later Intern calls. The temporary is built here because the constructor is
        // private: this friend may call it, the deque may not.
        fonts.emplace_back(CGridFont(font));
        index.insert(font, n);
        return n;
    }
};

namespace {
CGridFontTable& Table() {
    // Never destroyed: cells may outlive static objects.
    static CGridFontTable* table = [] {
        auto* t = new CGridFontTable;
        // Fills index 0, which At falls back on. It goes through t because CGridFont::Intern would
        // enter Table() again while its static is still being initialised.
        t->Intern(QApplication::font());
        return t;
    }();
    return *table;
}

// Characters drawn from the glyph table: printable Latin-1 without the soft hyphen.
bool IsTableChar(ushort c) {
    return c < 256 && ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c != 0xAD));
}
} // namespace

CGridFont::CGridFont(const QFont& font) : m_Font(font), m_Metrics(font), m_MetricsF(font) {
    m_bPlainFont = font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
                   font.capitalization() == QFont::MixedCase &&
                   (font.stretch() == QFont::AnyStretch || font.stretch() == QFont::Unstretched) &&
                   !font.underline() && !font.overline() && !font.strikeOut();
}

quint32 CGridFont::Intern(const QFont& font) {
    return Table().Intern(font);
}

const CGridFont& CGridFont::At(quint32 index) {
    CGridFontTable& t = Table();
    return index < t.fonts.size() ? t.fonts[index] : t.fonts[0];
}

quint32 CGridFont::DemiBoldIndex() const {
    // All bits set means not looked up yet; the index found is then kept for good, as entries are
    // not removed.
    if (m_nDemiBold == 0xFFFFFFFFu) {
        QFont f = m_Font;
        f.setWeight(QFont::DemiBold);
        m_nDemiBold = Intern(f);
    }
    return m_nDemiBold;
}

bool CGridFont::PainterFits(const QPainter& p) {
    const QPaintDevice* dev = p.device();
    return dev && dev->devicePixelRatio() == 1 && dev->logicalDpiY() == qt_defaultDpiY() &&
           dev->logicalDpiX() == qt_defaultDpiX() && p.deviceTransform().type() <= QTransform::TxTranslate &&
           p.layoutDirection() != Qt::RightToLeft;
}

void CGridFont::BuildGlyphs() const {
    // Set before the early returns, so a font that cannot have a table is tried only once. Such a
    // font is left with a null m_pPairs, on which Prepare gives up.
    m_bGlyphsBuilt = true;
    if (!m_bPlainFont)
        return;
    m_Raw = QRawFont::fromFont(m_Font, QFontDatabase::Latin);
    if (!m_Raw.isValid())
        return;
    QString chars;
    // Excluded codes become spaces to keep the string at 256 characters, so that the position in
    // the glyph list equals the character code.
    for (ushort c = 0; c < 256; ++c)
        chars.append(QChar(IsTableChar(c) ? c : ushort(' ')));
    const QList<quint32> glyphs = m_Raw.glyphIndexesForString(chars);
    if (glyphs.size() != 256)
        return;
    const QList<QPointF> advances = m_Raw.advancesForGlyphIndexes(glyphs);
    for (int c = 0; c < 256; ++c) {
        if (!IsTableChar(static_cast<ushort>(c)))
            continue;
        m_arGlyph[c] = glyphs[c];
        m_arAdvance[c] = advances[c].x();
    }
    // Allocated last, so a non-null pointer also means that glyphs and advances are filled in. The
    // array starts zeroed, which marks each pair as unchecked.
    m_pPairs = std::make_unique<quint8[]>(256 * 256);
    m_Run.setRawFont(m_Raw);
}

// Whether the text layout places the pair (or the single character a when b is 0) glyph by
// glyph with the table's glyphs and advances.
bool CGridFont::PairIsPlain(ushort a, ushort b) const {
    // One byte per ordered pair: "AV" is at 65 * 256 + 86 = 16726. Column 0 is free for the
    // single-character verdict because code 0 is not a table character.
    quint8& known = m_pPairs[a * 256 + b];
    if (known)
        return known == 1;
    QString s{QChar(a)};
    if (b)
        s.append(QChar(b));
    QTextLayout layout(s, m_Font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    bool plain = false;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (line.isValid() && runs.size() == 1 && runs[0].rawFont() == m_Raw) {
        const QList<quint32> g = runs[0].glyphIndexes();
        const QList<QPointF> pos = runs[0].positions();
        const qreal width = m_arAdvance[a] + (b ? m_arAdvance[b] : 0);
        if (b)
            plain = g.size() == 2 && g[0] == m_arGlyph[a] && g[1] == m_arGlyph[b] &&
                    pos[1].x() - pos[0].x() == m_arAdvance[a] && pos[1].y() == pos[0].y();
        else
            plain = g.size() == 1 && g[0] == m_arGlyph[a];
        // The positions only show where the second glyph starts; comparing the total width also
        // catches a changed advance of the last glyph.
        plain = plain && line.naturalTextWidth() == width;
    }
    known = plain ? 1 : 2;
    return plain;
}

namespace {
inline ushort Code(QChar c) {
    return c.unicode();
}
inline ushort Code(char c) {
    // Without the cast a signed char such as 0xE9 would widen to 0xFFE9 and fall outside the
    // 256-entry tables.
    return static_cast<uchar>(c);
}
} // namespace

// Every check runs before anything is written, so on false the buffers and *pWidth keep their
// former values. Checking neighbours is enough to cover the text: "abc" needs the verdicts for
// "ab" and "bc", and its glyphs then go at 0, a's advance, and the sum of a's and b's.
template <bool Draw, typename Ch> bool CGridFont::Prepare(const Ch* s, int n, qreal* pWidth) const {
    if (!m_bGlyphsBuilt)
        BuildGlyphs();
    if (!m_pPairs || n <= 0)
        return false;
    for (int i = 0; i < n; ++i) {
        const ushort c = Code(s[i]);
        if (c >= 256 || !m_arGlyph[c])
            return false;
    }
    if (n == 1) {
        if (!PairIsPlain(Code(s[0]), 0))
            return false;
    } else {
        for (int i = 0; i + 1 < n; ++i)
            if (!PairIsPlain(Code(s[i]), Code(s[i + 1])))
                return false;
    }
    if constexpr (Draw) {
        m_vGlyphs.resize(n);
        m_vPositions.resize(n);
    }
    qreal x = 0;
    for (int i = 0; i < n; ++i) {
        const ushort c = Code(s[i]);
        if constexpr (Draw) {
            m_vGlyphs[i] = m_arGlyph[c];
            m_vPositions[i] = QPointF(x, 0);
        }
        x += m_arAdvance[c];
    }
    *pWidth = x;
    return true;
}

bool CGridFont::PreparePlain(const QString& text, qreal* pWidth) const {
    return Prepare<true>(text.constData(), static_cast<int>(text.size()), pWidth);
}

bool CGridFont::PreparePlain(const char* pLatin1, int nLength, qreal* pWidth) const {
    return Prepare<true>(pLatin1, nLength, pWidth);
}

bool CGridFont::MeasurePlain(const QString& text, qreal* pWidth) const {
    return Prepare<false>(text.constData(), static_cast<int>(text.size()), pWidth);
}

bool CGridFont::MeasureLatin1(const char* pLatin1, int nLength, qreal* pWidth) const {
    if (Prepare<false>(pLatin1, nLength, pWidth))
        return true;
    // A single character has no place to cut, so Prepare's refusal is final.
    if (!m_pPairs || nLength <= 1) // (Prepare built the glyph table)
        return false;
    for (int i = 0; i < nLength; ++i)
        if (!m_arGlyph[Code(pLatin1[i])])
            return false;
    constexpr qsizetype kMostPieces = 4096; // pieces kept; more are measured each time
    qreal x = 0;
    int start = 0; // of the piece being read
    for (int i = 0; i < nLength; ++i) {
        // The last character has no right neighbour and therefore closes the last piece. If only
        // "11" is changed by shaping, "A11B" splits into "A", "11" and "B".
        if (i + 1 < nLength && !PairIsPlain(Code(pLatin1[i]), Code(pLatin1[i + 1])))
            continue; // shaping joins the two: one piece
        const int length = i + 1 - start;
        if (length == 1) {
            if (!PairIsPlain(Code(pLatin1[i]), 0))
                return false;
            x += m_arAdvance[Code(pLatin1[i])];
        } else {
            // The lookup key borrows the caller's bytes to avoid an allocation; the insert below
            // makes a real copy, since the stored key outlives the caller's buffer.
            const QByteArray piece = QByteArray::fromRawData(pLatin1 + start, length);
            auto it = m_Pieces.constFind(piece);
            if (it != m_Pieces.constEnd()) {
                x += it.value();
            } else {
                const qreal width = m_MetricsF.horizontalAdvance(QString::fromLatin1(pLatin1 + start, length));
                if (m_Pieces.size() < kMostPieces)
                    m_Pieces.insert(QByteArray(pLatin1 + start, length), width);
                x += width;
            }
        }
        start = i + 1;
    }
    *pWidth = x;
    return true;
}

void CGridFont::DrawPrepared(QPainter& p, QPointF origin) const {
    // The run refers to the vectors' memory without copying it, and a resize in Prepare may move
    // that memory, so the pointers are set again for each draw.
    m_Run.setRawData(m_vGlyphs.data(), m_vPositions.data(), static_cast<int>(m_vGlyphs.size()));
    p.drawGlyphRun(origin, m_Run);
}

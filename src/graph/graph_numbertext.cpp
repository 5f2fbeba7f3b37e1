/*
 * Measures and draws numbers (digits, sign, decimal point) from tables of glyphs and kerned
 * advances held for each font, without laying out each text. Size, Draw and Add first get the
 * font's tables through Of, which finds them or has TablesOf build and test them; they go on only
 * when bExact is set, and otherwise return false so that the caller can use the ordinary text
 * route. Draw paints at once. Add only gathers glyphs in m_run, so a batch appears when Flush is
 * called, and the last Add must be followed by one.
 */
#include "graph/graph_numbertext.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPointer>
#include <QTextLayout>
#include <QThread>
#include <cmath>

namespace graphdraw {

namespace {
// A character's place here is its index in all the tables of Font, so order and count must agree
// with kChars: '7' is 7, '.' is 10, '-' is 11 and '+' is 12.
const char kCharacters[] = "0123456789.-+";

// The glyphs and positions the text layout gives a single line of the text in the font.
bool Shaped(const QFont& font, const QString& text, QList<quint32>* pGlyphs, QList<QPointF>* pPositions) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid())
        return false;
    // The line is made far wider than the short texts checked here, so that none of them wraps.
    line.setLineWidth(100000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // The text can be split into several runs, for instance when a character comes from a
    // substitute font. One raw font could not reproduce that, so the font is then refused.
    if (runs.size() != 1)
        return false;
    *pGlyphs = runs.front().glyphIndexes();
    // The layout measures y from the top of the line. Taking off the ascent puts the glyphs at y =
    // 0 on the baseline, the form in which Layout gives its positions, so that the two lists can
    // be compared.
    const qreal base = line.ascent();
    QList<QPointF> positions = runs.front().positions();
    for (QPointF& p : positions)
        p.ry() -= base;
    *pPositions = positions;
    return true;
}
} // namespace

int NumberTexts::IndexOf(QChar c) {
    for (int i = 0; i < kChars; ++i)
        if (c == QLatin1Char(kCharacters[i]))
            return i;
    return -1;
}

// Refuses an empty text, one over 64 characters or one with a foreign character before it touches
// any output. Each glyph stands at the sum of the advances before it: advances of 7, 7 and 4 give
// positions 0, 7 and 14 and a total advance of 18.
bool NumberTexts::Layout(const Font& f, const QString& text, QList<quint32>* pGlyphs,
                         QList<QPointF>* pPositions, qreal* pAdvance, bool bTables) {
    if (text.isEmpty())
        return false;
    std::array<int, 64> chars{};
    if (text.size() > static_cast<qsizetype>(chars.size()))
        return false;
    for (qsizetype k = 0; k < text.size(); ++k)
        if ((chars[static_cast<std::size_t>(k)] = IndexOf(text[k])) < 0)
            return false;
    const std::size_t n = static_cast<std::size_t>(text.size());
    std::array<qreal, 64> advances{};
    if (bTables) {
        // a character's kerned advance depends on the one after it alone
        for (std::size_t k = 0; k < n; ++k) {
            const auto c = static_cast<std::size_t>(chars[k]);
            // For "1.5" this takes the advance of '1' before '.', of '.' before '5', and of '5' at
            // the end.
            advances[k] = k + 1 < n ? f.before[c][static_cast<std::size_t>(chars[k + 1])] : f.last[c];
        }
    } else {
        // Here the font itself is asked about the whole text at once. TablesOf compares this
        // answer with the table sums.
        QList<quint32> glyphs;
        for (std::size_t k = 0; k < n; ++k)
            glyphs.push_back(f.glyphs[static_cast<std::size_t>(chars[k])]);
        const QList<QPointF> kerned = f.raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
        for (std::size_t k = 0; k < n && k < static_cast<std::size_t>(kerned.size()); ++k)
            advances[k] = kerned[static_cast<qsizetype>(k)].x();
    }
    qreal x = 0;
    if (pPositions) {
        pPositions->clear();
        pPositions->reserve(static_cast<qsizetype>(n));
    }
    if (pGlyphs) {
        pGlyphs->clear();
        pGlyphs->reserve(static_cast<qsizetype>(n));
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (pPositions)
            pPositions->push_back(QPointF(x, 0));
        if (pGlyphs)
            pGlyphs->push_back(f.glyphs[static_cast<std::size_t>(chars[k])]);
        x += advances[k];
    }
    *pAdvance = x;
    return true;
}

// The tables kept on the main thread: every chart pane writes its numbers in the same few fonts,
// and working a font's tables out shapes a few hundred texts, which each new pane (each test
// opened) would otherwise do again at its first paint. They go with the application object (a
// font's glyphs are not to outlive it).
class NumberTexts::Kept : public QObject {
public:
    using QObject::QObject;
    static constexpr std::size_t kFonts = 16;
    std::vector<std::shared_ptr<const Font>> fonts;

    // The store of the calling thread when it is the application's, else none.
    static Kept* OfThisThread() {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return nullptr;
        // The store is a child of the application object and is deleted with it. The QPointer then
        // turns null, so a later application object gets a new store instead of a dangling
        // pointer. Only the application's thread gets this far, so no lock is needed.
        static QPointer<Kept> kept;
        if (!kept)
            kept = new Kept(app);
        return kept.data();
    }
};

// Tables that fail the checks are kept and returned too, with bExact false, so that an unsuitable
// font is not tested again at each request.
std::shared_ptr<const NumberTexts::Font> NumberTexts::TablesOf(const QFont& font) {
    // (a font sized in points has other pixels on a screen of another resolution)
    const qreal metricsHeight = QFontMetricsF(font).height();
    Kept* kept = Kept::OfThisThread();
    if (kept)
        for (const std::shared_ptr<const Font>& f : kept->fonts)
            if (f->font == font && f->metricsHeight == metricsHeight)
                return f;
    Font f;
    f.metricsHeight = metricsHeight;
    f.font = font;
    f.raw = QRawFont::fromFont(font);
    const QFontMetrics metrics(font);
    bool bExact = f.raw.isValid();
    for (int i = 0; bExact && i < kChars; ++i) {
        const QList<quint32> g = f.raw.glyphIndexesForString(QString(QLatin1Char(kCharacters[i])));
        // Exactly one glyph is required for each character, and glyph 0 is refused because it
        // stands for a character the font lacks.
        bExact = g.size() == 1 && g.front() != 0;
        if (bExact)
            f.glyphs[static_cast<std::size_t>(i)] = g.front();
    }
    if (bExact) {
        f.height = static_cast<int>(std::ceil(f.raw.ascent() + f.raw.descent()));
        for (int a = 0; a < kChars; ++a) {
            const auto i = static_cast<std::size_t>(a);
            f.last[i] = f.raw.advancesForGlyphIndexes({f.glyphs[i]}, QRawFont::KernedAdvances).front().x();
            for (int b = 0; b < kChars; ++b) {
                const auto j = static_cast<std::size_t>(b);
                // The first of the two advances is the one wanted: that of character a, kerned
                // against b.
                f.before[i][j] =
                    f.raw.advancesForGlyphIndexes({f.glyphs[i], f.glyphs[j]}, QRawFont::KernedAdvances).front().x();
            }
        }
    }
    // Every character and every pair: the glyphs and positions the layout gives, and the size
    // the font's metrics give; and the tables give what the font gives for longer texts.
    for (int a = 0; bExact && a < kChars; ++a)
        for (int b = -1; bExact && b < kChars; ++b) {
            // With b = -1 the character stands alone, so 13 single characters and 169 pairs are
            // compared, 182 texts in all.
            QString text = QString(QLatin1Char(kCharacters[a]));
            if (b >= 0)
                text += QLatin1Char(kCharacters[b]);
            QList<quint32> glyphs, shapedGlyphs;
            QList<QPointF> positions, shapedPositions;
            qreal advance = 0;
            bExact = Layout(f, text, &glyphs, &positions, &advance) &&
                     Shaped(font, text, &shapedGlyphs, &shapedPositions) && glyphs == shapedGlyphs &&
                     positions == shapedPositions &&
                     metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size() ==
                         QSize(static_cast<int>(std::ceil(advance)), f.height);
        }
    for (const char* text : {"-1234567890.+", "11.11", "0.01", "-+.", "9876543210"}) {
        QList<quint32> glyphs, fontGlyphs;
        QList<QPointF> positions, fontPositions;
        qreal advance = 0, fontAdvance = 0;
        bExact = bExact && Layout(f, QString::fromLatin1(text), &glyphs, &positions, &advance) &&
                 Layout(f, QString::fromLatin1(text), &fontGlyphs, &fontPositions, &fontAdvance, false) &&
                 glyphs == fontGlyphs && positions == fontPositions && advance == fontAdvance;
    }
    f.bExact = bExact;
    auto made = std::make_shared<const Font>(std::move(f));
    if (kept) {
        // The entry made first goes, not the one least used. Whoever still holds its shared
        // pointer can go on using it.
        if (kept->fonts.size() >= Kept::kFonts)
            kept->fonts.erase(kept->fonts.begin());
        kept->fonts.push_back(made);
    }
    return made;
}

// Searches from cheap to costly: the last four requests by shared font data, then this object's
// tables by font equality, then TablesOf. The pointer returned belongs to m_fonts and may end when
// a later call drops the oldest of eight entries, so callers use it at once and do not store it.
const NumberTexts::Font* NumberTexts::Of(const QFont& font) {
    for (const Asked& asked : m_asked)
        if (asked.valid && asked.font.isCopyOf(font))
            return m_fonts[asked.index].get();
    auto remember = [&](std::size_t index) {
        m_asked[m_nextAsked] = Asked{font, index, true};
        m_nextAsked = (m_nextAsked + 1) % m_asked.size();
        return m_fonts[index].get();
    };
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i]->font == font)
            return remember(i);
    if (m_fonts.size() >= 8) {
        m_fonts.erase(m_fonts.begin());
        m_asked = {}; // (their entries moved)
    }
    m_fonts.push_back(TablesOf(font));
    return remember(m_fonts.size() - 1);
}

bool NumberTexts::Size(const QFont& font, const QString& text, QSize* pSize) {
    // Looking at the first character turns away words and titles before Of would build tables for
    // their font.
    if (text.isEmpty() || IndexOf(text.front()) < 0)
        return false;
    const Font* f = Of(font);
    qreal advance = 0;
    if (!f->bExact || !Layout(*f, text, nullptr, nullptr, &advance))
        return false;
    *pSize = QSize(static_cast<int>(std::ceil(advance)), f->height);
    return true;
}

bool NumberTexts::Size(const QFont& font, std::string_view text, QSize* pSize) {
    // The length has to be checked before the loop, which writes into an array of 64 entries.
    if (text.empty() || text.size() > 64 || IndexOf(QLatin1Char(text.front())) < 0)
        return false;
    std::array<std::size_t, 64> chars{};
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int c = IndexOf(QLatin1Char(text[k]));
        if (c < 0)
            return false;
        chars[k] = static_cast<std::size_t>(c);
    }
    const Font* f = Of(font);
    if (!f->bExact)
        return false;
    // (the advances summed as Layout sums them)
    qreal advance = 0;
    for (std::size_t k = 0; k < text.size(); ++k)
        advance += k + 1 < text.size() ? f->before[chars[k]][chars[k + 1]] : f->last[chars[k]];
    *pSize = QSize(static_cast<int>(std::ceil(advance)), f->height);
    return true;
}

const NumberTexts::Font* NumberTexts::Laid(QPainter& dc, int flags, const QString& text, QList<quint32>* pGlyphs,
                                          QList<QPointF>* pPositions) {
    // The tables were checked in plain pixels for one exact set of flags, so scaled or rotated
    // painters, other devices and other alignments are left to the ordinary route.
    if (flags != kFlags || text.isEmpty() || IndexOf(text.front()) < 0 || !dc.device() ||
        dc.device()->devType() != QInternal::Image || dc.backgroundMode() != Qt::TransparentMode ||
        dc.deviceTransform().type() > QTransform::TxTranslate || dc.layoutDirection() == Qt::RightToLeft)
        return nullptr;
    const Font* f = Of(dc.font());
    qreal advance = 0;
    if (!f->bExact || !Layout(*f, text, pGlyphs, pPositions, &advance))
        return nullptr;
    return f;
}

bool NumberTexts::Add(QPainter& dc, const QRect& rect, int flags, const QString& text) {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    const Font* f = Laid(dc, flags, text, &glyphs, &positions);
    if (!f)
        return false;
    // A run has a single raw font, so the glyphs waiting in another font are painted first. This
    // means that Add itself may draw.
    if (!m_run.glyphs.isEmpty() && m_run.raw != f->raw)
        Flush(dc);
    m_run.raw = f->raw;
    // (the sums QPainter::drawGlyphRun makes of Draw's start and each position)
    const QPointF start(rect.left(), rect.top() + f->raw.ascent());
    // Positions are stored ready for the painter's origin: with left 10, top 20 and ascent 11, a
    // glyph at offset 7 is kept at (17, 31).
    for (qsizetype k = 0; k < glyphs.size(); ++k) {
        m_run.glyphs.push_back(glyphs[k]);
        m_run.positions.push_back(start + positions[k]);
    }
    return true;
}

void NumberTexts::Flush(QPainter& dc) {
    if (m_run.glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_run.raw);
    run.setGlyphIndexes(m_run.glyphs);
    run.setPositions(m_run.positions);
    dc.drawGlyphRun(QPointF(0, 0), run);
    m_run.glyphs.clear();
    m_run.positions.clear();
}

// Draws without touching m_run: glyphs added earlier and not yet flushed are painted later, over
// this text.
bool NumberTexts::Draw(QPainter& dc, const QRect& rect, int flags, const QString& text) {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    const Font* f = Laid(dc, flags, text, &glyphs, &positions);
    if (!f)
        return false;
    QGlyphRun run;
    run.setRawFont(f->raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    dc.drawGlyphRun(QPointF(rect.left(), rect.top() + f->raw.ascent()), run);
    return true;
}

} // namespace graphdraw

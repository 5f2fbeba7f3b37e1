#include "graph/graph_numbertext.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QTextLayout>
#include <cmath>

namespace graphdraw {

namespace {
const char kCharacters[] = "0123456789.-+";

// The glyphs and positions the text layout gives a single line of the text in the font.
bool Shaped(const QFont& font, const QString& text, QList<quint32>* pGlyphs, QList<QPointF>* pPositions) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid())
        return false;
    line.setLineWidth(100000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1)
        return false;
    *pGlyphs = runs.front().glyphIndexes();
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

bool NumberTexts::Layout(const Font& f, const QString& text, QList<quint32>* pGlyphs, QList<QPointF>* pPositions,
                         qreal* pAdvance) const {
    if (text.isEmpty())
        return false;
    QList<quint32> glyphs;
    glyphs.reserve(text.size());
    for (QChar c : text) {
        const int i = IndexOf(c);
        if (i < 0)
            return false;
        glyphs.push_back(f.glyphs[static_cast<std::size_t>(i)]);
    }
    const QList<QPointF> advances = f.raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = 0;
    for (const QPointF& a : advances) {
        positions.push_back(QPointF(x, 0));
        x += a.x();
    }
    *pGlyphs = std::move(glyphs);
    *pPositions = std::move(positions);
    *pAdvance = x;
    return true;
}

NumberTexts::Font* NumberTexts::Of(const QFont& font) {
    for (Font& f : m_fonts)
        if (f.font == font)
            return &f;
    if (m_fonts.size() >= 8)
        m_fonts.erase(m_fonts.begin());
    Font f;
    f.font = font;
    f.raw = QRawFont::fromFont(font);
    const QFontMetrics metrics(font);
    bool bExact = f.raw.isValid();
    for (int i = 0; bExact && i < kChars; ++i) {
        const QList<quint32> g = f.raw.glyphIndexesForString(QString(QLatin1Char(kCharacters[i])));
        bExact = g.size() == 1 && g.front() != 0;
        if (bExact)
            f.glyphs[static_cast<std::size_t>(i)] = g.front();
    }
    if (bExact)
        f.height = static_cast<int>(std::ceil(f.raw.ascent() + f.raw.descent()));
    // Every character and every pair: the glyphs and positions the layout gives, and the size
    // the font's metrics give.
    for (int a = 0; bExact && a < kChars; ++a)
        for (int b = -1; bExact && b < kChars; ++b) {
            QString text(QLatin1Char(kCharacters[a]));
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
    f.bExact = bExact;
    m_fonts.push_back(std::move(f));
    return &m_fonts.back();
}

bool NumberTexts::Size(const QFont& font, const QString& text, QSize* pSize) {
    if (text.isEmpty() || IndexOf(text.front()) < 0)
        return false;
    const Font* f = Of(font);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal advance = 0;
    if (!f->bExact || !Layout(*f, text, &glyphs, &positions, &advance))
        return false;
    *pSize = QSize(static_cast<int>(std::ceil(advance)), f->height);
    return true;
}

bool NumberTexts::Draw(QPainter& dc, const QRect& rect, int flags, const QString& text) {
    if (flags != kFlags || text.isEmpty() || IndexOf(text.front()) < 0 || !dc.device() ||
        dc.device()->devType() != QInternal::Image || dc.backgroundMode() != Qt::TransparentMode ||
        dc.deviceTransform().type() > QTransform::TxTranslate || dc.layoutDirection() == Qt::RightToLeft)
        return false;
    const Font* f = Of(dc.font());
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal advance = 0;
    if (!f->bExact || !Layout(*f, text, &glyphs, &positions, &advance))
        return false;
    QGlyphRun run;
    run.setRawFont(f->raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    dc.drawGlyphRun(QPointF(rect.left(), rect.top() + f->raw.ascent()), run);
    return true;
}

} // namespace graphdraw

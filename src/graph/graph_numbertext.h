#pragma once
// Numbers written on a raster image with their glyphs directly: the axis labels of a chart whose
// scale follows the newest reading are new texts at every paint, and laying each out (shaping
// it) to measure and again to draw it is most of what such a paint costs.
//
// A text of digits, signs and decimal points in one font is its characters' glyphs side by side,
// each advanced by the font's (kerned) advance: measured and drawn so, it gives the size that
// QFontMetrics::boundingRect gives and the pixels that QPainter::drawText writes. That is checked
// once for each font against the text layout, on every character and every pair of them (on the
// main thread once for all the panes there); a font whose numbers the layout shapes otherwise is
// measured and drawn by the layout as before.
#include <QFont>
#include <QPainter>
#include <QRawFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace graphdraw {

class NumberTexts {
public:
    // The size QFontMetrics(font).boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft |
    // Qt::AlignTop, text) gives; false when the text is not one this class writes.
    bool Size(const QFont& font, const QString& text, QSize* pSize);
    // The same for a text of single-byte characters.
    bool Size(const QFont& font, std::string_view text, QSize* pSize);
    // Draws the text as dc.drawText(rect, flags, text) draws it on a raster image, for the flags
    // of a single line at its top-left corner, left to right (as numbers are in an automatic
    // direction); false (nothing drawn) when it cannot.
    bool Draw(QPainter& dc, const QRect& rect, int flags, const QString& text);
    // Numbers drawn together: Add takes the text as Draw would draw it with dc (false, nothing
    // taken, where Draw would not draw it); Flush draws the glyphs taken since the last Flush in
    // one run, as Draw would have drawn them one text after the other. The texts taken between
    // two Flush calls share dc's state (font, pen, transform, clip).
    bool Add(QPainter& dc, const QRect& rect, int flags, const QString& text);
    void Flush(QPainter& dc);

    // The flags of the texts drawn.
    static constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine;

private:
    static constexpr int kChars = 13; // "0123456789.-+"
    struct Font {
        QFont font;
        bool bExact = false; // its numbers are written exactly so
        QRawFont raw;
        std::array<quint32, kChars> glyphs{};
        // the (kerned) advance of each character, alone at the end and followed by each other
        std::array<qreal, kChars> last{};
        std::array<std::array<qreal, kChars>, kChars> before{};
        int height = 0; // of the line
        qreal metricsHeight = 0; // QFontMetricsF's line height when the tables were made
    };
    std::vector<std::shared_ptr<const Font>> m_fonts;
    const Font* Of(const QFont& font);
    // A font's tables worked out and checked; on the main thread they are kept for all the
    // number texts there while the application lives (see Of).
    static std::shared_ptr<const Font> TablesOf(const QFont& font);
    class Kept;
    // The fonts last asked for and the entries found for them: a copy of one of them (a
    // painter's font, a kept font) is found without comparing the fonts' attributes.
    struct Asked {
        QFont font;
        std::size_t index = 0;
        bool valid = false;
    };
    std::array<Asked, 4> m_asked;
    std::size_t m_nextAsked = 0;
    // the glyphs taken by Add, at their positions on the device's logical plane
    struct Run {
        QRawFont raw;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    } m_run;
    // Where Draw writes the text with dc: its font's tables, glyphs and their positions from
    // the text's baseline start; null when it does not.
    const Font* Laid(QPainter& dc, int flags, const QString& text, QList<quint32>* pGlyphs,
                     QList<QPointF>* pPositions);
    static int IndexOf(QChar c);
    // The glyphs of the text and their positions from the start of its baseline (when asked
    // for); its advance. From the tables when bTables, else from the font.
    static bool Layout(const Font& f, const QString& text, QList<quint32>* pGlyphs,
                       QList<QPointF>* pPositions, qreal* pAdvance, bool bTables = true);
};

} // namespace graphdraw

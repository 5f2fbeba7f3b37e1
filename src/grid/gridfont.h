#pragma once
// The fonts of grid cells. A cell keeps the index of an interned font instead of a font of its
// own: a table of tens of thousands of cells normally shares one or two fonts. Each entry also
// keeps what painting needs to place plain single-line texts without shaping them on every
// repaint: its metrics and a glyph table for the Latin-1 characters.
//
// Fonts are interned and painted from the GUI thread, like the grids that use them.
#include <QFont>
#include <QFontMetrics>
#include <QByteArray>
#include <QGlyphRun>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <vector>

class QPainter;

class CGridFont {
public:
    // Index of the font in the table, adding it when it is new. Index 0 is the application's
    // default font at the time of the first call.
    static quint32 Intern(const QFont& font);
    static const CGridFont& At(quint32 index);

    const QFont& Font() const { return m_Font; }
    // The same font with weight 600 (fixed cells of the focus row and column).
    quint32 DemiBoldIndex() const;
    // Metrics on the screen.
    const QFontMetrics& Metrics() const { return m_Metrics; }
    const QFontMetricsF& MetricsF() const { return m_MetricsF; }

    // Whether the painter draws this font as the table was built: a screen-resolution device
    // without scaling or rotation, not right to left.
    static bool PainterFits(const QPainter& p);
    // Lays out a text from the glyph table and gives its width in pixels (as the text layout
    // gives it; QFontMetrics::horizontalAdvance is that width rounded). False when the text needs the full
    // text layout: characters outside Latin-1 or controls, a missing glyph, or a pair of characters that
    // shaping changes (kerning, ligatures).
    bool PreparePlain(const QString& text, qreal* pWidth) const;
    bool PreparePlain(const char* pLatin1, int nLength, qreal* pWidth) const;
    // The width PreparePlain gives, when it can give one, without preparing the text to draw.
    bool MeasurePlain(const QString& text, qreal* pWidth) const;
    // The width of a Latin-1 text as MeasurePlain gives it, or, where only pairs of neighbours that
    // shaping changes stop that (a kerned pair, as "11" is in many fonts), in pieces: the text is
    // cut between every two neighbours placed glyph by glyph, a piece of one character takes its
    // advance and a longer one the width the text layout gives it (found once per piece and font).
    // False where MeasurePlain is false for any other reason.
    bool MeasureLatin1(const char* pLatin1, int nLength, qreal* pWidth) const;
    // Draws the text last prepared with its baseline origin at the point, in the painter's pen.
    void DrawPrepared(QPainter& p, QPointF origin) const;

private:
    explicit CGridFont(const QFont& font);
    void BuildGlyphs() const;
    bool PairIsPlain(ushort a, ushort b) const;
    template <bool Draw, typename Ch> bool Prepare(const Ch* s, int n, qreal* pWidth) const;

    QFont m_Font;
    QFontMetrics m_Metrics;
    QFontMetricsF m_MetricsF;
    bool m_bPlainFont = false; // no spacing, capitalization, stretch or lines (underline...)
    mutable quint32 m_nDemiBold = 0xFFFFFFFFu;
    mutable bool m_bGlyphsBuilt = false;
    mutable QRawFont m_Raw;
    mutable std::array<quint32, 256> m_arGlyph{}; // 0: not drawn from the table
    mutable std::array<qreal, 256> m_arAdvance{};
    // Character pairs: 0 not yet checked, 1 placed glyph by glyph, 2 changed by shaping.
    mutable std::unique_ptr<quint8[]> m_pPairs;
    mutable QGlyphRun m_Run; // reused for every plain text drawn
    mutable std::vector<quint32> m_vGlyphs;
    mutable std::vector<QPointF> m_vPositions;
    mutable QHash<QByteArray, qreal> m_Pieces; // widths of the pieces MeasureLatin1 laid out

    friend struct CGridFontTable;
};

#pragma once
// One cell of the grid, owned by its grid.
//
// A cell keeps what nearly every cell of a data table has: its text, the index of its style
// (format, own colours and font, interned: a table of tens of thousands of cells shares a few
// styles), its state and its block flags. What few cells have (item data, an image, the spans of
// a block's master) lives in a side table keyed by the cell, and the grid keeps where a covered
// cell's master is, so a large table touches far less memory. Longer texts are kept as strings
// of their own.
//
// Styles and the side table are used from the GUI thread, like the grids that own the cells.
#include "grid/gridfont.h"

#include <QColor>
#include <QFont>
#include <QRgb>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstring>

// Text drawing flags of a cell's format (the values of the system's text-drawing call).
namespace gridfmt {
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;
inline constexpr unsigned DT_BOTTOM = 0x0008;
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_NOCLIP = 0x0100;
inline constexpr unsigned DT_NOPREFIX = 0x0800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;
} // namespace gridfmt

// A cell's look: text format, own colours (an unset colour means "use the grid's") and font.
struct CGridCellStyle {
    unsigned nFormat = 0;
    QRgb crBk = 0;
    QRgb crFg = 0;
    quint32 nFont = 0;
    quint8 nOwn = 0; // OwnBk, OwnFg
    static constexpr quint8 OwnBk = 0x01;
    static constexpr quint8 OwnFg = 0x02;
    bool operator==(const CGridCellStyle& o) const {
        return nFormat == o.nFormat && crBk == o.crBk && crFg == o.crFg && nFont == o.nFont && nOwn == o.nOwn;
    }
    // Index of the style in the table, adding it when it is new (taken by value: it may be one
    // of the table's own entries, which adding moves).
    static quint32 Intern(CGridCellStyle style);
    static const CGridCellStyle& At(quint32 index);
};

class CGridCell {
public:
    // State bits.
    static constexpr unsigned StateFocused = 0x01;
    static constexpr unsigned StateSelected = 0x02;
    static constexpr unsigned StateDropTarget = 0x04;
    static constexpr unsigned StateReadOnly = 0x08;
    static constexpr unsigned StateModified = 0x20;

    CGridCell() = default;
    ~CGridCell() {
        if (m_nFlags & TextIsString)
            delete m_Text.str;
        if (m_nFlags & HasExtra)
            DropExtra();
    }
    CGridCell(const CGridCell&) = delete;
    CGridCell& operator=(const CGridCell&) = delete;
    explicit CGridCell(const QFont& font) : CGridCell() { SetFont(font); }
    // A cell in an interned font (CGridFont::Intern).
    explicit CGridCell(quint32 nFont) : CGridCell() { SetFontIndex(nFont); }
    // A cell in an interned style (CGridCellStyle::Intern).
    struct StyleIndex {
        quint32 n;
    };
    explicit CGridCell(StyleIndex style) : CGridCell() { m_nStyle = style.n; }

    // The cells of grids come from a pool, which knows each by a number (0 for none): large
    // tables make and drop hundreds of thousands of cells, and a table of cell numbers is half
    // the size of a table of addresses.
    using Id = quint32;
    static Id Make(StyleIndex style);
    static void Drop(Id id);
    // Cells made and dropped a row at a time: ids[i] takes a new cell of styles[i]; ids[0..n)
    // (no 0 among them) are dropped.
    static void Make(const quint32* styles, std::size_t n, Id* ids);
    static void Drop(const Id* ids, std::size_t n);
    // The cells made and not dropped, of every grid.
    static std::size_t LiveCount();
    static CGridCell* At(Id id) {
        return id ? reinterpret_cast<CGridCell*>(s_Slabs[id / kPerSlab] + (id % kPerSlab) * kSlot) : nullptr;
    }
    // The pool's slabs: 2 MB each, as many as 32-bit numbers reach.
    static constexpr std::size_t kSlab = std::size_t(2) << 20;
    static constexpr std::size_t kSlot = 16;
    static constexpr std::size_t kPerSlab = kSlab / kSlot;
    static constexpr std::size_t kMaxSlabs = (std::size_t(1) << 32) / kPerSlab;

    // The cell's text. Short Latin-1 texts (most cells of a data table) are kept inside the cell,
    // others as a string.
    QString GetText() const {
        return (m_nFlags & TextIsString) ? *m_Text.str : QString::fromLatin1(m_Text.chars, m_nTextLen);
    }
    void SetText(const QString& text);
    // The same for a Latin-1 text given by its characters (no string is made when it fits).
    void SetLatin1Text(const char* text, int nLength);
    void ClearText();
    // Whether the cell holds this text.
    bool HasText(const QString& text) const {
        return (m_nFlags & TextIsString) ? *m_Text.str == text
                                         : QLatin1String(m_Text.chars, m_nTextLen) == text;
    }
    bool HasText(const char* text, int nLength) const {
        if (nLength < 0)
            return false;
        return (m_nFlags & TextIsString)
                   ? *m_Text.str == QLatin1String(text, nLength)
                   : nLength == m_nTextLen && std::memcmp(m_Text.chars, text, std::size_t(nLength)) == 0;
    }
    bool IsTextEmpty() const {
        return (m_nFlags & TextIsString) ? m_Text.str->isEmpty() : m_nTextLen == 0;
    }
    // The text when it is kept inside the cell (else null), with its length.
    const char* InlineText(int* pLength) const {
        if (m_nFlags & TextIsString)
            return nullptr;
        *pLength = m_nTextLen;
        return m_Text.chars;
    }
    // The text when it is kept as a string, else null.
    const QString* StringText() const { return (m_nFlags & TextIsString) ? m_Text.str : nullptr; }
    // Eight characters: a time of day, and the numbers of a data table.
    static constexpr int kInlineText = 8;

    bool IsCovered() const { return m_nCovered != 0; }
    bool HasSpan() const { return (m_nFlags & HasExtra) && (GetRowSpan() > 0 || GetColSpan() > 0); }
    // Part of a merged or joined block (covered cell with a master, or a master).
    bool InBlock() const { return HasSpan() || m_nCovered != 0; }

    // The style: format, own colours and font.
    quint32 GetStyleIndex() const { return m_nStyle; }
    const CGridCellStyle& Style() const { return CGridCellStyle::At(m_nStyle); }
    void SetStyle(const CGridCellStyle& style) {
        if (!(style == Style()))
            m_nStyle = CGridCellStyle::Intern(style);
    }
    unsigned GetFormat() const { return Style().nFormat; }
    void SetFormat(unsigned nFormat) {
        CGridCellStyle s = Style();
        s.nFormat = nFormat;
        SetStyle(s);
    }

    // The cell's font.
    const QFont& GetFont() const { return CGridFont::At(GetFontIndex()).Font(); }
    void SetFont(const QFont& font) { SetFontIndex(CGridFont::Intern(font)); }
    quint32 GetFontIndex() const { return Style().nFont; }
    void SetFontIndex(quint32 nFont) {
        CGridCellStyle s = Style();
        s.nFont = nFont;
        SetStyle(s);
    }

    // The cell's own colours; an invalid colour means "use the grid's".
    bool HasBkClr() const { return Style().nOwn & CGridCellStyle::OwnBk; }
    bool HasFgClr() const { return Style().nOwn & CGridCellStyle::OwnFg; }
    QColor GetBkClr() const { return HasBkClr() ? QColor::fromRgba(Style().crBk) : QColor(); }
    QColor GetFgClr() const { return HasFgClr() ? QColor::fromRgba(Style().crFg) : QColor(); }
    void SetBkClr(const QColor& cr) {
        CGridCellStyle s = Style();
        SetOwn(s, cr, CGridCellStyle::OwnBk, s.crBk);
        SetStyle(s);
    }
    void SetFgClr(const QColor& cr) {
        CGridCellStyle s = Style();
        SetOwn(s, cr, CGridCellStyle::OwnFg, s.crFg);
        SetStyle(s);
    }
    // The colour to paint with: the cell's own or the given one.
    QRgb BkRgb(QRgb crDefault) const {
        const CGridCellStyle& s = Style();
        return (s.nOwn & CGridCellStyle::OwnBk) ? s.crBk : crDefault;
    }
    QRgb FgRgb(QRgb crDefault) const {
        const CGridCellStyle& s = Style();
        return (s.nOwn & CGridCellStyle::OwnFg) ? s.crFg : crDefault;
    }
    // Sets the own colour of the bit in the style, or clears it for an invalid colour.
    static void SetOwn(CGridCellStyle& s, const QColor& cr, quint8 bit, QRgb& value) {
        if (cr.isValid()) {
            value = cr.rgba();
            s.nOwn |= bit;
        } else {
            value = 0;
            s.nOwn &= ~bit;
        }
    }

    // Members the side table keeps; a cell without an entry has the defaults.
    qintptr GetParam() const { return (m_nFlags & HasExtra) ? ExtraOf().lParam : 0; }
    void SetParam(qintptr lParam);
    int GetImage() const { return (m_nFlags & HasExtra) ? ExtraOf().nImage : -1; }
    void SetImage(int nImage);
    // On a master: further rows and columns of the block (side table).
    int GetRowSpan() const { return (m_nFlags & HasExtra) ? ExtraOf().nRowSpan : 0; }
    int GetColSpan() const { return (m_nFlags & HasExtra) ? ExtraOf().nColSpan : 0; }
    void SetRowSpan(int n);
    void SetColSpan(int n);

    quint8 m_nState = 0;
    qint8 m_nLock = 0;            // nonzero: not editable, cut, pasted or dropped into
    qint8 m_nCovered = 0;         // 1: inside a block and not its master (the grid keeps the
                                  // master: CGridCtrl::GetCellMaster), or in a print-hidden column
    quint8 m_nMergeRight : 1 = 0; // 1: a neighbour to the right inside the same merged block
    quint8 m_nMergeDown : 1 = 0;  // 1: a neighbour below inside the same merged block

    struct Extra {
        qintptr lParam = 0;
        int nImage = -1;
        int nRowSpan = 0;
        int nColSpan = 0;
        bool IsDefault() const { return lParam == 0 && nImage == -1 && nRowSpan == 0 && nColSpan == 0; }
    };

private:
    static constexpr quint8 TextIsString = 0x01;
    static constexpr quint8 HasExtra = 0x02;

    const Extra& ExtraOf() const;
    // Changes the cell's side entry, made when needed and dropped when back to the defaults.
    template <typename Fn> void EditExtra(Fn fn);
    void DropExtra();

    // These share the byte of the merge bits: a cell is 16 bytes, so a table of 20,000 rows
    // of 16 columns is 5.1 MB of cells.
    quint8 m_nFlags : 2 = 0;   // text kept as a string, an entry in the side table
    quint8 m_nTextLen : 4 = 0; // length of a text kept inside the cell
    quint32 m_nStyle = 0;
    union Text {
        QString* str;
        char chars[kInlineText];
    } m_Text;

    friend class CGridCellPool;
    static char* s_Slabs[kMaxSlabs];
};

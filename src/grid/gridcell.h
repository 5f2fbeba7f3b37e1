#pragma once
// One cell of the grid, owned by its row.
#include "grid/gridfont.h"

#include <QColor>
#include <QFont>
#include <QRgb>
#include <QString>
#include <QtGlobal>
#include <cstddef>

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

class CGridCell {
public:
    // State bits.
    static constexpr unsigned StateFocused = 0x01;
    static constexpr unsigned StateSelected = 0x02;
    static constexpr unsigned StateDropTarget = 0x04;
    static constexpr unsigned StateReadOnly = 0x08;
    static constexpr unsigned StateModified = 0x20;

    CGridCell() { m_Text.inl.len = 0; }
    ~CGridCell() {
        if (m_nFlags & TextIsString)
            m_Text.str.~QString();
    }
    CGridCell(const CGridCell&) = delete;
    CGridCell& operator=(const CGridCell&) = delete;
    // Cells come from a pool: large tables make and drop hundreds of thousands of them.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    explicit CGridCell(const QFont& font) : CGridCell() { m_nFont = CGridFont::Intern(font); }
    // A cell in an interned font (CGridFont::Intern).
    explicit CGridCell(quint32 nFont) : CGridCell() { m_nFont = nFont; }

    // The cell's text. Short Latin-1 texts (most cells of a data table) are kept inside the cell,
    // others as a string.
    QString GetText() const {
        return (m_nFlags & TextIsString) ? m_Text.str : QString::fromLatin1(m_Text.inl.chars, m_Text.inl.len);
    }
    void SetText(const QString& text);
    // The same for a Latin-1 text given by its characters (no string is made when it fits).
    void SetLatin1Text(const char* text, int nLength);
    void ClearText();
    bool IsTextEmpty() const {
        return (m_nFlags & TextIsString) ? m_Text.str.isEmpty() : m_Text.inl.len == 0;
    }
    // The text when it is kept inside the cell (else null), with its length.
    const char* InlineText(int* pLength) const {
        if (m_nFlags & TextIsString)
            return nullptr;
        *pLength = m_Text.inl.len;
        return m_Text.inl.chars;
    }
    // The text when it is kept as a string, else null.
    const QString* StringText() const { return (m_nFlags & TextIsString) ? &m_Text.str : nullptr; }
    static constexpr int kInlineText = 23;

    bool IsCovered() const { return m_nCovered != 0; }
    bool HasSpan() const { return m_nRowSpan > 0 || m_nColSpan > 0; }
    // Part of a merged or joined block (covered cell with a master, or a master).
    bool InBlock() const { return HasSpan() || m_nCovered != 0; }

    // The cell's font.
    const QFont& GetFont() const { return CGridFont::At(m_nFont).Font(); }
    void SetFont(const QFont& font) { m_nFont = CGridFont::Intern(font); }
    quint32 GetFontIndex() const { return m_nFont; }
    void SetFontIndex(quint32 nFont) { m_nFont = nFont; }

    // The cell's own colours; an invalid colour means "use the grid's".
    bool HasBkClr() const { return m_nFlags & OwnBk; }
    bool HasFgClr() const { return m_nFlags & OwnFg; }
    QColor GetBkClr() const { return HasBkClr() ? QColor::fromRgba(m_crBkClr) : QColor(); }
    QColor GetFgClr() const { return HasFgClr() ? QColor::fromRgba(m_crFgClr) : QColor(); }
    void SetBkClr(const QColor& cr) { SetOwn(cr, OwnBk, m_crBkClr); }
    void SetFgClr(const QColor& cr) { SetOwn(cr, OwnFg, m_crFgClr); }
    // The colour to paint with: the cell's own or the given one.
    QRgb BkRgb(QRgb crDefault) const { return HasBkClr() ? m_crBkClr : crDefault; }
    QRgb FgRgb(QRgb crDefault) const { return HasFgClr() ? m_crFgClr : crDefault; }

    qintptr m_lParam = 0;
    int m_nRowSpan = 0;   // on a master: further rows of the block
    int m_nColSpan = 0;   // on a master: further columns of the block
    int m_nMasterRow = 0; // on a covered cell: its block's master
    int m_nMasterCol = 0;
    unsigned m_nState = 0;
    unsigned m_nFormat = 0;
    int m_nLock = 0; // nonzero: not editable, cut, pasted or dropped into
    int m_nImage = -1;
    qint8 m_nMergeRight = 0; // 1: a neighbour to the right inside the same merged block
    qint8 m_nMergeDown = 0;  // 1: a neighbour below inside the same merged block
    qint8 m_nCovered = 0;    // 1: inside a block and not its master, or in a print-hidden column

private:
    static constexpr quint8 OwnBk = 0x01;
    static constexpr quint8 OwnFg = 0x02;
    static constexpr quint8 TextIsString = 0x04;
    void SetOwn(const QColor& cr, quint8 bit, QRgb& value) {
        if (cr.isValid()) {
            value = cr.rgba();
            m_nFlags |= bit;
        } else {
            value = 0;
            m_nFlags &= ~bit;
        }
    }

    quint8 m_nFlags = 0; // own colours, text kept as a string
    QRgb m_crBkClr = 0;
    QRgb m_crFgClr = 0;
    quint32 m_nFont = 0;
    union Text {
        Text() {}
        ~Text() {}
        QString str;
        struct {
            char chars[kInlineText];
            quint8 len;
        } inl;
    } m_Text;
    static_assert(sizeof(QString) <= kInlineText + 1);
};

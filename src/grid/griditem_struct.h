#pragma once
// Cell description that callers fill for CGridCtrl::SetItem and that the grid fills in GetItem.
#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>

struct GridItem_Struct {
    // Mask bits: which members are copied.
    static constexpr unsigned MaskText = 0x01;
    static constexpr unsigned MaskImage = 0x02;
    static constexpr unsigned MaskParam = 0x04;
    static constexpr unsigned MaskState = 0x08;
    static constexpr unsigned MaskBkClr = 0x10;
    static constexpr unsigned MaskFgClr = 0x20;
    static constexpr unsigned MaskFormat = 0x40;
    static constexpr unsigned MaskFont = 0x80;

    int row = 0;
    int col = 0;
    unsigned mask = 0;
    unsigned state = 0;
    unsigned nFormat = 0;
    QString szText;
    int iImage = -1;
    QColor crBkClr; // invalid: the grid's colour
    QColor crFgClr;
    qintptr lParam = 0;
    QFont lfFont;
};

// A cell a paste would write: its position and the text it would get.
struct GridPasteTarget {
    int row = 0, col = 0;
    QString text;
};

#pragma once
// Page layout of a printed grid: header, footer, page numbers, margins and table kind.
#include <QString>

struct GridPrintSet_Struct {
    GridPrintSet_Struct() = default;
    GridPrintSet_Struct(const GridPrintSet_Struct& other) = default;
    // Copies every field except the first-page reserve, which stays the grid's own.
    GridPrintSet_Struct& operator=(const GridPrintSet_Struct& other);

    unsigned char m_bHeader = 0;
    QString m_strHeader;
    int m_nHeaderAlign = 1; // 0 left, 1 centre, 2 right
    int m_nHeaderSize = 0;  // index into the font-size table
    unsigned char m_bFooter = 0;
    QString m_strFooter;
    int m_nFooterAlign = 2;
    int m_nFooterSize = 0;
    unsigned char m_bPageNumber = 1;
    int m_nPageNumberStyle = 4;
    int m_nPageNumberAlign = 0;
    int m_nMarginLeft = 20; // millimetres; grid units once printing has begun
    int m_nMarginTop = 20;
    int m_nMarginRight = 15;
    int m_nMarginBottom = 15;
    int m_nFirstPageReserve = 45; // grid units kept free on the table's first page
    unsigned char m_bRemarkRows = 0;
    int m_nTableKind = 0; // 0 detail, 1 summary, 3 record, 4 equivalent table
};

/*
 * Assigns page layouts field by field, so a field added to the struct must be added here too or
 * assignment drops it. The defaulted copy constructor does carry the first-page reserve, so
 * initialising from another object and assigning to one give different results.
 */
#include "grid/gridprintset_struct.h"

GridPrintSet_Struct& GridPrintSet_Struct::operator=(const GridPrintSet_Struct& other) {
    if (this == &other)
        return *this;
    m_bHeader = other.m_bHeader;
    m_strHeader = other.m_strHeader;
    m_nHeaderAlign = other.m_nHeaderAlign;
    m_nHeaderSize = other.m_nHeaderSize;
    m_bFooter = other.m_bFooter;
    m_strFooter = other.m_strFooter;
    m_nFooterAlign = other.m_nFooterAlign;
    m_nFooterSize = other.m_nFooterSize;
    m_bPageNumber = other.m_bPageNumber;
    m_nPageNumberStyle = other.m_nPageNumberStyle;
    m_nPageNumberAlign = other.m_nPageNumberAlign;
    m_nMarginLeft = other.m_nMarginLeft;
    m_nMarginTop = other.m_nMarginTop;
    m_nMarginRight = other.m_nMarginRight;
    m_nMarginBottom = other.m_nMarginBottom;
    m_bRemarkRows = other.m_bRemarkRows;
    m_nTableKind = other.m_nTableKind;
    return *this;
}

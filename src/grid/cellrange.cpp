/*
 * Stores the inclusive bounds of a cell block and tests validity and membership; Set accepts any
 * numbers, and only IsValid judges them.
 */
#include "grid/cellrange.h"

void CCellRange::Set(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol) {
    m_nMinRow = nMinRow;
    m_nMinCol = nMinCol;
    m_nMaxRow = nMaxRow;
    m_nMaxCol = nMaxCol;
}

bool CCellRange::IsValid() const {
    return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0 && m_nMinRow <= m_nMaxRow &&
           m_nMinCol <= m_nMaxCol;
}

bool CCellRange::IsValid(int nRowCount, int nColCount) const {
    return IsValid() && m_nMaxRow < nRowCount && m_nMaxCol < nColCount;
}

bool CCellRange::InRange(int row, int col) const {
    // A default block, with all bounds -1, contains the cell (-1, -1).
    return row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
}

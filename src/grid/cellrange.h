#pragma once
// A block of cells: minimum row, minimum column, maximum row, maximum column.
#include "grid/cellid.h"

class CCellRange {
public:
    explicit CCellRange(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1)
        : m_nMinRow(nMinRow), m_nMinCol(nMinCol), m_nMaxRow(nMaxRow), m_nMaxCol(nMaxCol) {}

    void Set(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol);

    // Valid inside a grid of the given size: all bounds at least 0, the maxima inside the grid
    // and each minimum not above its maximum.
    bool IsValid(int nRowCount, int nColCount) const;
    // The same without the grid's size (only the signs and the order of the bounds).
    bool IsValid() const;
    bool InRange(int row, int col) const;
    bool InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
    int Count() const { return (m_nMaxRow - m_nMinRow + 1) * (m_nMaxCol - m_nMinCol + 1); }

    CCellID GetTopLeft() const { return CCellID(m_nMinRow, m_nMinCol); }
    int GetMinRow() const { return m_nMinRow; }
    int GetMinCol() const { return m_nMinCol; }
    int GetMaxRow() const { return m_nMaxRow; }
    int GetMaxCol() const { return m_nMaxCol; }
    CCellRange& SetMinRow(int n) {
        m_nMinRow = n;
        return *this;
    }
    CCellRange& SetMinCol(int n) {
        m_nMinCol = n;
        return *this;
    }
    CCellRange& SetMaxRow(int n) {
        m_nMaxRow = n;
        return *this;
    }
    CCellRange& SetMaxCol(int n) {
        m_nMaxCol = n;
        return *this;
    }

    bool operator==(const CCellRange& o) const {
        return m_nMinRow == o.m_nMinRow && m_nMinCol == o.m_nMinCol && m_nMaxRow == o.m_nMaxRow &&
               m_nMaxCol == o.m_nMaxCol;
    }
    bool operator!=(const CCellRange& o) const { return !(*this == o); }

private:
    int m_nMinRow;
    int m_nMinCol;
    int m_nMaxRow;
    int m_nMaxCol;
};

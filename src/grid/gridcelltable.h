#pragma once
// The cells of a grid, row after row in one block of cell numbers (CGridCell::Id): the cell at
// (row, column) is found without a block per row, and a large table is one allocation of 4 bytes
// a cell.
#include "grid/gridcell.h"

#include <QtGlobal>
#include <cstddef>

class CGridCellTable {
public:
    // The cells of one row.
    class Row {
    public:
        CGridCell* operator[](int nCol) const { return CGridCell::At(m_p[nCol]); }
        CGridCell::Id Id(int nCol) const { return m_p[nCol]; }
        void Set(int nCol, CGridCell::Id id) const { m_p[nCol] = id; }

    private:
        friend class CGridCellTable;
        explicit Row(CGridCell::Id* p) : m_p(p) {}
        CGridCell::Id* m_p;
    };

    CGridCellTable() = default;
    CGridCellTable(const CGridCellTable&) = delete;
    CGridCellTable& operator=(const CGridCellTable&) = delete;
    ~CGridCellTable();

    int Rows() const { return m_nRows; }
    int Cols() const { return m_nCols; }
    // The cells of a row; no cell (number 0) until the grid makes it.
    Row operator[](int nRow) const { return Row(m_p + std::size_t(nRow) * std::size_t(m_nCols)); }

    // Rows or columns added at the end get no cells; those taken away must have been emptied.
    void SetRows(int nRows);
    void SetCols(int nCols);
    // One row or column without cells inserted before nAt, or the numbers of one taken out.
    void InsertRow(int nAt);
    void EraseRow(int nAt);
    void InsertCol(int nAt);
    void EraseCol(int nAt);
    void SwapRows(int a, int b);
    void Clear();

private:
    std::size_t Count() const { return std::size_t(m_nRows) * std::size_t(m_nCols); }
    CGridCell::Id* RowAt(int nRow) const { return m_p + std::size_t(nRow) * std::size_t(m_nCols); }
    // Makes room for n numbers, keeping the first Count().
    void Reserve(std::size_t n);
    // Takes a block for `capacity` numbers (see Allocate) and gives back the one held.
    void Replace(CGridCell::Id* p, std::size_t capacity, bool bMapped);

    CGridCell::Id* m_p = nullptr;
    std::size_t m_nCapacity = 0;
    bool m_bMapped = false; // m_p was mapped from the system, not taken from the heap
    // Every number from here to the capacity is 0 (a mapped block's pages that no row has
    // reached); never below Count().
    std::size_t m_nClean = 0;
    int m_nRows = 0;
    int m_nCols = 0;
};

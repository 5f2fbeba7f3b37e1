#pragma once
// The cells of a grid, row after row in one block: the address of the cell at (row, column) is
// found without a block per row, and a large table is one allocation.
#include <QtGlobal>
#include <cstddef>

class CGridCell;

class CGridCellTable {
public:
    CGridCellTable() = default;
    CGridCellTable(const CGridCellTable&) = delete;
    CGridCellTable& operator=(const CGridCellTable&) = delete;
    ~CGridCellTable();

    int Rows() const { return m_nRows; }
    int Cols() const { return m_nCols; }
    // The cells of a row; null slots until the grid makes their cells.
    CGridCell** operator[](int nRow) { return m_p + std::size_t(nRow) * std::size_t(m_nCols); }
    CGridCell* const* operator[](int nRow) const { return m_p + std::size_t(nRow) * std::size_t(m_nCols); }
    CGridCell** begin() { return m_p; }
    CGridCell** end() { return m_p + Count(); }

    // Rows or columns added at the end get null slots; those taken away must have been emptied.
    void SetRows(int nRows);
    void SetCols(int nCols);
    // One row or column of null slots inserted before nAt, or the slots of one taken out.
    void InsertRow(int nAt);
    void EraseRow(int nAt);
    void InsertCol(int nAt);
    void EraseCol(int nAt);
    void SwapRows(int a, int b);
    void Clear();

private:
    std::size_t Count() const { return std::size_t(m_nRows) * std::size_t(m_nCols); }
    // Makes room for n slots, keeping the first Count().
    void Reserve(std::size_t n);

    CGridCell** m_p = nullptr;
    std::size_t m_nCapacity = 0;
    int m_nRows = 0;
    int m_nCols = 0;
};

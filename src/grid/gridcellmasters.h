#pragma once
// Where the covered cells of a grid's merged and joined blocks have their masters.
//
// A block covers a whole rectangle, and a table has few blocks in most columns (its headings) but
// may have one block per load level down the first column, tens of thousands in a long test, and
// many more covered cells. So the masters are kept per column as runs of rows with one master,
// ordered by their first row: finding the master of a cell, and setting the master of some rows,
// costs a search in its column (logarithmic in its runs), however many runs the column holds and
// in whatever order the blocks are made or undone.
//
// Each cell keeps its own master, as if it were stored in the cell: rows and columns inserted or
// deleted move the cells and the masters with them, setting the master of some rows splits the
// runs they were in, and a cell whose master is deleted has none.
#include "grid/cellid.h"

#include <map>
#include <vector>

class CGridCellMasters {
public:
    // The master of the cell at (nRow, nCol), or null when it has none.
    const CCellID* Find(int nRow, int nCol) const;
    // The cells of rows nFirst to nLast of column nCol get the master, or none.
    void Set(int nCol, int nFirst, int nLast, const CCellID& master);
    void Clear(int nCol, int nFirst, int nLast) { Set(nCol, nFirst, nLast, CCellID()); }

    // A row or column inserted before nAt, or the one at nAt deleted.
    void InsertRow(int nAt);
    void EraseRow(int nAt);
    void InsertCol(int nAt);
    void EraseCol(int nAt);
    // The rows or columns from nFrom on deleted.
    void TruncateRows(int nFrom);
    void TruncateCols(int nFrom);
    // Two rows exchange their cells.
    void SwapRows(int a, int b);
    void Clear() { m_Cols.clear(); }
    // Every master there is, once each, in order of rows and then columns.
    std::vector<CCellID> Masters() const;
    bool IsEmpty() const { return m_Cols.empty(); }

private:
    struct Run {
        int first;
        int last;
        CCellID master;
    };
    using Runs = std::map<int, Run>; // by first row

    const Run* FindRun(int nRow, int nCol) const;
    // Drops the runs of every column whose master is matched by gone, then applies move to the
    // rows and masters of the rest.
    template <typename Gone, typename Move> void Rework(Gone gone, Move move);
    void Trim();

    std::vector<Runs> m_Cols; // by column; columns past the end have no covered cells
};

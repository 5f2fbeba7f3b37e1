/*
 * Holds for every column a map of disjoint runs of rows, each with one master, and answers which
 * master a cell has. Set writes one range: it cuts the old runs out, puts their outer ends back
 * and joins equal neighbours. The edits of whole rows and columns go through Rework, which
 * rebuilds each column from its changed runs. Both finish with Trim, so the last stored column has
 * runs and an empty vector means that no cell has a master. The pointers Find gives point into the
 * maps and may dangle after the next change.
 */
#include "grid/gridcellmasters.h"

#include <algorithm>
#include <iterator>
#include <utility>

// With runs 2-5 and 9-12, row 7 steps back from the run at 9 to the one at 2, which ends at 5:
// null, as the row lies in the gap.
const CGridCellMasters::Run* CGridCellMasters::FindRun(int nRow, int nCol) const {
    if (nCol < 0 || nCol >= int(m_Cols.size()))
        return nullptr;
    const Runs& runs = m_Cols[std::size_t(nCol)];
    // The last run starting at or before the row.
    auto it = runs.upper_bound(nRow);
    if (it == runs.begin())
        return nullptr;
    --it;
    return nRow <= it->second.last ? &it->second : nullptr;
}

const CCellID* CGridCellMasters::Find(int nRow, int nCol) const {
    const Run* run = FindRun(nRow, nCol);
    return run ? &run->master : nullptr;
}

std::vector<CCellID> CGridCellMasters::Masters() const {
    std::vector<CCellID> masters;
    for (const Runs& runs : m_Cols)
        for (const auto& entry : runs)
            masters.push_back(entry.second.master);
    // A block over several columns has a run in each of them with the same master. Sorting brings
    // these together, which std::unique needs.
    std::sort(masters.begin(), masters.end(), [](const CCellID& a, const CCellID& b) {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    masters.erase(std::unique(masters.begin(), masters.end()), masters.end());
    return masters;
}

// With rows 1-9 of master A, setting 4-5 to B leaves 1-3 A, 4-5 B and 6-9 A: three pieces at most,
// the size of kept. A master that is not valid only cuts the range out.
void CGridCellMasters::Set(int nCol, int nFirst, int nLast, const CCellID& master) {
    if (nCol < 0 || nFirst > nLast)
        return;
    if (nCol >= int(m_Cols.size())) {
        // Clearing a column past the stored ones changes nothing, so the vector does not grow for
        // it.
        if (!master.IsValid())
            return;
        m_Cols.resize(std::size_t(nCol) + 1);
    }
    Runs& runs = m_Cols[std::size_t(nCol)];
    // The runs from the first one reaching nFirst to the last one starting by nLast overlap.
    auto from = runs.upper_bound(nFirst);
    if (from != runs.begin() && std::prev(from)->second.last >= nFirst)
        --from;
    const auto to = runs.upper_bound(nLast);
    Run kept[3];
    int nKept = 0;
    // The outer ends are copied before the erase below, which destroys the runs they come from.
    if (from != to && from->second.first < nFirst)
        kept[nKept++] = {from->second.first, nFirst - 1, from->second.master};
    if (master.IsValid())
        kept[nKept++] = {nFirst, nLast, master};
    if (from != to && std::prev(to)->second.last > nLast)
        kept[nKept++] = {nLast + 1, std::prev(to)->second.last, std::prev(to)->second.master};
    auto at = runs.erase(from, to);
    // Neighbouring runs of one master become one: the kept runs with each other and with the
    // runs on either side of them, the only ones that may have become neighbours.
    auto before = at == runs.begin() ? runs.end() : std::prev(at);
    for (int k = 0; k < nKept; ++k) {
        const Run& r = kept[k];
        // Setting 4-6 to A behind a run 1-3 of A stretches that run to 1-6.
        if (before != runs.end() && before->second.last + 1 == r.first && before->second.master == r.master)
            before->second.last = r.last;
        else
            before = runs.emplace_hint(at, r.first, r);
    }
    if (before != runs.end() && at != runs.end() && before->second.last + 1 == at->second.first &&
        before->second.master == at->second.master) {
        before->second.last = at->second.last;
        runs.erase(at);
    }
    Trim();
}

// gone sees the masters as they were before the edit. move gets the runs in rising order and must
// append its results in rising order without overlap, since they go into the map as they come.
// Shifting the columns themselves is left to the caller.
template <typename Gone, typename Move> void CGridCellMasters::Rework(Gone gone, Move move) {
    for (Runs& runs : m_Cols) {
        std::erase_if(runs, [&](const auto& entry) { return gone(entry.second.master); });
        std::vector<Run> moved;
        moved.reserve(runs.size());
        for (const auto& entry : runs)
            move(entry.second, moved);
        runs.clear();
        for (const Run& r : moved)
            runs.emplace_hint(runs.end(), r.first, r);
    }
    Trim();
}

void CGridCellMasters::Trim() {
    while (!m_Cols.empty() && m_Cols.back().empty())
        m_Cols.pop_back();
}

void CGridCellMasters::InsertRow(int nAt) {
    Rework([](const CCellID&) { return false; },
           [nAt](Run r, std::vector<Run>& out) {
               if (r.master.row >= nAt)
                   ++r.master.row;
               // Inserting at 5 turns a run 3-6 into 3-4 and 6-7, and moves a run 5-8 whole to
               // 6-9.
               if (r.first >= nAt) {
                   out.push_back({r.first + 1, r.last + 1, r.master});
               } else if (r.last >= nAt) {
                   // The new row splits the run: its cell has no master.
                   out.push_back({r.first, nAt - 1, r.master});
                   out.push_back({nAt + 1, r.last + 1, r.master});
               } else {
                   out.push_back(r);
               }
           });
}

void CGridCellMasters::EraseRow(int nAt) {
    Rework([nAt](const CCellID& m) { return m.row == nAt; },
           [nAt](Run r, std::vector<Run>& out) {
               if (r.master.row > nAt)
                   --r.master.row;
               if (r.first > nAt) {
                   --r.first;
                   --r.last;
               } else if (r.last >= nAt) {
                   --r.last;
               }
               // A run of just the deleted row has shrunk to nothing: 4-4 became 4-3.
               if (r.first > r.last)
                   return;
               // With 1-2 and 4-5 of one master, deleting row 3 makes the second run 3-4, and the
               // two become 1-4.
               if (!out.empty() && out.back().last + 1 == r.first && out.back().master == r.master)
                   out.back().last = r.last;
               else
                   out.push_back(r);
           });
}

// A column past the stored ones needs no entry, but the masters at or right of nAt still move.
void CGridCellMasters::InsertCol(int nAt) {
    if (nAt < int(m_Cols.size()))
        m_Cols.insert(m_Cols.begin() + nAt, Runs());
    Rework([](const CCellID&) { return false; },
           [nAt](Run r, std::vector<Run>& out) {
               if (r.master.col >= nAt)
                   ++r.master.col;
               out.push_back(r);
           });
}

void CGridCellMasters::EraseCol(int nAt) {
    if (nAt < int(m_Cols.size()))
        m_Cols.erase(m_Cols.begin() + nAt);
    Rework([nAt](const CCellID& m) { return m.col == nAt; },
           [nAt](Run r, std::vector<Run>& out) {
               if (r.master.col > nAt)
                   --r.master.col;
               out.push_back(r);
           });
}

void CGridCellMasters::TruncateRows(int nFrom) {
    Rework([nFrom](const CCellID& m) { return m.row >= nFrom; },
           [nFrom](Run r, std::vector<Run>& out) {
               // From row 5 on, a run 3-8 is cut to 3-4, and a run 6-8 becomes 6-4 and is left
               // out.
               r.last = std::min(r.last, nFrom - 1);
               if (r.first <= r.last)
                   out.push_back(r);
           });
}

void CGridCellMasters::TruncateCols(int nFrom) {
    if (nFrom < int(m_Cols.size()))
        m_Cols.resize(std::size_t(std::max(nFrom, 0)));
    Rework([nFrom](const CCellID& m) { return m.col >= nFrom; }, [](Run r, std::vector<Run>& out) { out.push_back(r); });
}

void CGridCellMasters::SwapRows(int a, int b) {
    for (int c = 0; c < int(m_Cols.size()); ++c) {
        const Run* ra = FindRun(a, c);
        const Run* rb = FindRun(b, c);
        if (!ra && !rb)
            continue;
        // The masters are copied because the first Set may erase the runs that ra and rb point to.
        // It may also empty the last column, which Trim then drops; the second Set grows the
        // vector again.
        const CCellID ma = ra ? ra->master : CCellID();
        const CCellID mb = rb ? rb->master : CCellID();
        if (ma == mb)
            continue;
        Set(c, a, a, mb);
        Set(c, b, b, ma);
    }
}

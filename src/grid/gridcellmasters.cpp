#include "grid/gridcellmasters.h"

#include <algorithm>
#include <iterator>
#include <utility>

const CGridCellMasters::Run* CGridCellMasters::FindRun(int nRow, int nCol) const {
    if (nCol < 0 || nCol >= int(m_Cols.size()))
        return nullptr;
    const Runs& runs = m_Cols[std::size_t(nCol)];
    // The last run starting at or before the row.
    auto it = std::upper_bound(runs.begin(), runs.end(), nRow, [](int row, const Run& r) { return row < r.first; });
    if (it == runs.begin())
        return nullptr;
    --it;
    return nRow <= it->last ? &*it : nullptr;
}

const CCellID* CGridCellMasters::Find(int nRow, int nCol) const {
    const Run* run = FindRun(nRow, nCol);
    return run ? &run->master : nullptr;
}

void CGridCellMasters::Set(int nCol, int nFirst, int nLast, const CCellID& master) {
    if (nCol < 0 || nFirst > nLast)
        return;
    if (nCol >= int(m_Cols.size())) {
        if (!master.IsValid())
            return;
        m_Cols.resize(std::size_t(nCol) + 1);
    }
    Runs& runs = m_Cols[std::size_t(nCol)];
    // The runs from the first one reaching nFirst to the last one starting by nLast overlap.
    auto from = std::lower_bound(runs.begin(), runs.end(), nFirst, [](const Run& r, int row) { return r.last < row; });
    auto to = std::upper_bound(from, runs.end(), nLast, [](int row, const Run& r) { return row < r.first; });
    Runs kept;
    if (from != to && from->first < nFirst)
        kept.push_back({from->first, nFirst - 1, from->master});
    if (master.IsValid())
        kept.push_back({nFirst, nLast, master});
    if (from != to && std::prev(to)->last > nLast)
        kept.push_back({nLast + 1, std::prev(to)->last, std::prev(to)->master});
    const auto at = runs.erase(from, to);
    runs.insert(at, kept.begin(), kept.end());
    // Neighbouring runs of one master become one.
    auto same = [](const Run& a, const Run& b) { return a.last + 1 == b.first && a.master == b.master; };
    for (std::size_t i = 1; i < runs.size();) {
        if (same(runs[i - 1], runs[i])) {
            runs[i - 1].last = runs[i].last;
            runs.erase(runs.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    Trim();
}

template <typename Gone, typename Move> void CGridCellMasters::Rework(Gone gone, Move move) {
    for (Runs& runs : m_Cols) {
        std::erase_if(runs, [&](const Run& r) { return gone(r.master); });
        Runs moved;
        moved.reserve(runs.size());
        for (Run r : runs)
            move(r, moved);
        runs = std::move(moved);
    }
    Trim();
}

void CGridCellMasters::Trim() {
    while (!m_Cols.empty() && m_Cols.back().empty())
        m_Cols.pop_back();
}

void CGridCellMasters::InsertRow(int nAt) {
    Rework([](const CCellID&) { return false; },
           [nAt](Run r, Runs& out) {
               if (r.master.row >= nAt)
                   ++r.master.row;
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
           [nAt](Run r, Runs& out) {
               if (r.master.row > nAt)
                   --r.master.row;
               if (r.first > nAt) {
                   --r.first;
                   --r.last;
               } else if (r.last >= nAt) {
                   --r.last;
               }
               if (r.first > r.last)
                   return;
               if (!out.empty() && out.back().last + 1 == r.first && out.back().master == r.master)
                   out.back().last = r.last;
               else
                   out.push_back(r);
           });
}

void CGridCellMasters::InsertCol(int nAt) {
    if (nAt < int(m_Cols.size()))
        m_Cols.insert(m_Cols.begin() + nAt, Runs());
    Rework([](const CCellID&) { return false; },
           [nAt](Run r, Runs& out) {
               if (r.master.col >= nAt)
                   ++r.master.col;
               out.push_back(r);
           });
}

void CGridCellMasters::EraseCol(int nAt) {
    if (nAt < int(m_Cols.size()))
        m_Cols.erase(m_Cols.begin() + nAt);
    Rework([nAt](const CCellID& m) { return m.col == nAt; },
           [nAt](Run r, Runs& out) {
               if (r.master.col > nAt)
                   --r.master.col;
               out.push_back(r);
           });
}

void CGridCellMasters::TruncateRows(int nFrom) {
    Rework([nFrom](const CCellID& m) { return m.row >= nFrom; },
           [nFrom](Run r, Runs& out) {
               r.last = std::min(r.last, nFrom - 1);
               if (r.first <= r.last)
                   out.push_back(r);
           });
}

void CGridCellMasters::TruncateCols(int nFrom) {
    if (nFrom < int(m_Cols.size()))
        m_Cols.resize(std::size_t(std::max(nFrom, 0)));
    Rework([nFrom](const CCellID& m) { return m.col >= nFrom; }, [](Run r, Runs& out) { out.push_back(r); });
}

void CGridCellMasters::SwapRows(int a, int b) {
    for (int c = 0; c < int(m_Cols.size()); ++c) {
        const Run* ra = FindRun(a, c);
        const Run* rb = FindRun(b, c);
        if (!ra && !rb)
            continue;
        const CCellID ma = ra ? ra->master : CCellID();
        const CCellID mb = rb ? rb->master : CCellID();
        if (ma == mb)
            continue;
        Set(c, a, a, mb);
        Set(c, b, b, ma);
    }
}

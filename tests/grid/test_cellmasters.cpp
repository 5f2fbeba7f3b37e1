// The runs of masters against a plain table holding each cell's master, through random edits.
#include "../common/cputime.h"
#include "grid/gridcellmasters.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {
// Each cell's master in a plain table, moved as the grid moves its cells.
struct Model {
    // An entry that is not valid means the cell has no master. Entries hold master addresses as
    // row and column numbers, so an edit that shifts rows or columns has to renumber them as well
    // as move the cells.
    std::vector<std::vector<CCellID>> cells; // [row][col]
    int cols = 0;

    Model(int rows, int nCols) : cells(rows, std::vector<CCellID>(nCols)), cols(nCols) {}
    int Rows() const { return int(cells.size()); }
    template <typename Fn> void ForEach(Fn fn) {
        for (auto& row : cells)
            for (CCellID& m : row)
                fn(m);
    }
    // Clears entries by the address they hold, not by the position of the cell holding them: the
    // master's row counts if bRows is set, else its column. With bFrom, masters beyond n go too,
    // which truncation needs.
    void Forget(bool bRows, int n, bool bFrom) {
        ForEach([&](CCellID& m) {
            const int v = bRows ? m.row : m.col;
            if (m.IsValid() && (v == n || (bFrom && v > n)))
                m = CCellID();
        });
    }
    // The reference v changes the stored entry itself. Cells without a master are skipped, so
    // their empty value is never shifted into something that looks like an address.
    void Move(bool bRows, int nAt, int nBy) {
        ForEach([&](CCellID& m) {
            int& v = bRows ? m.row : m.col;
            if (m.IsValid() && v >= nAt)
                v += nBy;
        });
    }
    void InsertRow(int at) {
        Move(true, at, 1);
        cells.insert(cells.begin() + at, std::vector<CCellID>(cols));
    }
    // Masters in the erased row must be forgotten before the rest move up. With at = 3, a master
    // in row 4 becomes row 3; forgetting after that would wrongly drop it.
    void EraseRow(int at) {
        Forget(true, at, false);
        cells.erase(cells.begin() + at);
        Move(true, at + 1, -1);
    }
    void InsertCol(int at) {
        Move(false, at, 1);
        for (auto& row : cells)
            row.insert(row.begin() + at, CCellID());
        ++cols;
    }
    void EraseCol(int at) {
        Forget(false, at, false);
        for (auto& row : cells)
            row.erase(row.begin() + at);
        --cols;
        Move(false, at + 1, -1);
    }
    // Cells that stay also lose a master that lay in the cut part: with n = 12, a cell in row 5
    // whose master is in row 12 ends up with none.
    void TruncateRows(int n) {
        Forget(true, n, true);
        cells.resize(n, std::vector<CCellID>(cols));
    }
    void TruncateCols(int n) {
        Forget(false, n, true);
        for (auto& row : cells)
            row.resize(n);
        cols = n;
    }
};
} // namespace

TEST(GridCellMasters, RunsKeepEachCellsMasterThroughEdits) {
    // The fixed seed repeats the same edits on every run, so a failure's round and step can be
    // reached again.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 40; ++round) {
        Model model(14, 7);
        CGridCellMasters masters;
        for (int step = 0; step < 60; ++step) {
            const int op = pick(10);
            const int rows = model.Rows(), cols = model.cols;
            // The guards on size keep pick from a zero argument and the table from running empty.
            // A step whose guard fails edits nothing but is still compared.
            if (op <= 3 && rows > 0 && cols > 0) {
                // A block's cells in one column get a master (or lose theirs).
                const int c = pick(cols), first = pick(rows), last = first + pick(std::min(5, rows - first));
                // One draw in four of this branch passes an invalid master, which must act as a
                // removal. A valid one may be any cell, even one inside the block.
                const CCellID m = op == 3 ? CCellID() : CCellID(pick(rows), pick(cols));
                masters.Set(c, first, last, m);
                for (int r = first; r <= last; ++r)
                    model.cells[r][c] = m;
            } else if (op == 4) {
                // The extra value allows an insert after the last row.
                const int at = pick(rows + 1);
                masters.InsertRow(at);
                model.InsertRow(at);
            } else if (op == 5 && rows > 1) {
                const int at = pick(rows);
                masters.EraseRow(at);
                model.EraseRow(at);
            } else if (op == 6) {
                const int at = pick(cols + 1);
                masters.InsertCol(at);
                model.InsertCol(at);
            } else if (op == 7 && cols > 1) {
                const int at = pick(cols);
                masters.EraseCol(at);
                model.EraseCol(at);
            } else if (op == 8 && rows > 1) {
                const int a = pick(rows), b = pick(rows);
                // A swap exchanges what the two rows hold but renumbers no master: an entry naming
                // row a still names row a afterwards.
                masters.SwapRows(a, b);
                std::swap(model.cells[a], model.cells[b]);
            } else if (op == 9 && rows > 4 && cols > 2) {
                if (pick(2)) {
                    const int n = rows - 1 - pick(2);
                    masters.TruncateRows(n);
                    model.TruncateRows(n);
                } else {
                    masters.TruncateCols(cols - 1);
                    model.TruncateCols(cols - 1);
                }
            }
            for (int r = 0; r < model.Rows(); ++r)
                for (int c = 0; c < model.cols; ++c) {
                    // Null stands for no master, so presence is compared before the pointer is
                    // read.
                    const CCellID* got = masters.Find(r, c);
                    const CCellID want = model.cells[r][c];
                    ASSERT_EQ(got != nullptr, want.IsValid()) << round << "/" << step << " at " << r << "," << c;
                    if (got) {
                        ASSERT_EQ(*got, want) << round << "/" << step << " at " << r << "," << c;
                    }
                }
        }
    }
}

// A long test's detail table has a block per level down its first column: a refill undoes them
// top to bottom and makes them again. Ten times the blocks cost about ten times more, not a
// hundred.
TEST(GridCellMasters, BlocksMadeAndUndoneDownAColumnCostTimeProportionalToTheirNumber) {
    auto run = [](int blocks) {
        // The same object serves all three rounds, so each later round starts from what the
        // clearing left.
        CGridCellMasters masters;
        double best = 1e30;
        for (int round = 0; round < 3; ++round) {
            const double t0 = ThreadCpuNanos();
            for (int b = 0; b < blocks; ++b)
                masters.Set(0, 2 + 12 * b + 1, 2 + 12 * b + 11, CCellID(2 + 12 * b, 0));
            // These rows are the first master, its first and last covered cells, and the last
            // covered cell of the final block. For row 13, (13 - 2) / 12 * 12 is 0, giving master
            // row 2.
            for (int r : {2, 3, 13, 12 * blocks + 1}) {
                const CCellID* m = masters.Find(r, 0);
                const int master = 2 + (r - 2) / 12 * 12;
                EXPECT_EQ(m ? *m : CCellID(), r == master ? CCellID() : CCellID(master, 0)) << blocks << " at " << r;
            }
            for (int b = 0; b < blocks; ++b)
                masters.Clear(0, 2 + 12 * b + 1, 2 + 12 * b + 11);
            // Keeping the fastest round lessens the effect of disturbances on the ratio.
            best = std::min(best, ThreadCpuNanos() - t0);
            EXPECT_TRUE(masters.IsEmpty()) << blocks;
        }
        return best;
    };
    const double small = run(2000), large = run(20000);
    // Linear cost gives a ratio near 10 and quadratic cost one near 100; 30 leaves room for noise
    // while still telling them apart.
    EXPECT_LT(large / small, 30.0) << "2,000 blocks " << small / 1e6 << " ms, 20,000 blocks " << large / 1e6
                                   << " ms";
}

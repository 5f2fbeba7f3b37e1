#pragma once
// Rows of a large file read in ranges on several cores.
#include "platform/core/parallel.h"
#include "record/rowalloc.h"

#include <cstddef>
#include <vector>

namespace orgfile {

// Rows read on one core at least.
inline constexpr std::size_t kRowsPerRange = 4096;

// Appends n default rows to v, fills them in ranges of rows on several cores, and returns the
// first new row. fill(row, k) fills the new row k = 0 .. n - 1, writes that row only and does not
// throw.
template <class Row, class Fill>
Row* AppendFilledRows(std::vector<Row, RowAllocator<Row>>& v, std::size_t n, Fill fill) {
    const std::size_t base = v.size();
    v.resize(base + n);
    Row* const first = v.data() + base;
    platform::ParallelFor(n, kRowsPerRange, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k)
            fill(first[k], k);
    });
    return first;
}

} // namespace orgfile

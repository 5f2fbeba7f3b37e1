#pragma once
// Rows of a large file read in ranges on several cores.
#include "platform/core/parallel.h"
#include "record/rowalloc.h"

#include <cstddef>
#include <new>
#include <vector>

namespace orgfile {

// Rows read on one core at least.
inline constexpr std::size_t kRowsPerRange = 4096;

// Appends n rows to v, filled in ranges of rows on several cores, and returns the first new row.
// Each row is made as a default row and at once filled by fill(row, k), k = 0 .. n - 1 its place
// among the new rows; fill writes that row only and does not throw. No
// row is made on this thread alone, and the new memory is first written by the ranges: memory the
// process has never used is made present on several cores. (It is not made present ahead: that
// costs time even where the memory is present already.)
template <class Row, class Fill>
Row* AppendFilledRows(std::vector<Row, RowAllocator<Row>>& v, std::size_t n, Fill fill) {
    const std::size_t base = v.size();
    v.reserve(base + n);
    {
        // within the capacity: nothing is allocated, nothing throws, no row is made here
        LeaveRowsUnmade unmade;
        v.resize(base + n);
    }
    Row* const first = v.data() + base;
    // Every new row is made below before this returns: no other code sees the list before.
    platform::ParallelFor(n, kRowsPerRange, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k)
            fill(*::new (static_cast<void*>(first + k)) Row(), k);
    });
    return first;
}

} // namespace orgfile

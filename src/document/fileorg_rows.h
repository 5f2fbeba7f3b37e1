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

// Makes the memory of [p, p + bytes) present for writing, in ranges on several cores: a large
// block the process has never used is then not made present page by page on one core. Changes
// no byte; does nothing where the system cannot.
void PrepareForWrite(void* p, std::size_t bytes);

// Appends n rows to v, filled in ranges of rows on several cores, and returns the first new row.
// Each row is made as a default row and at once filled by fill(row, k), k = 0 .. n - 1 its place
// among the new rows; fill writes that row only and does not throw. The new memory is made
// present in parallel first; no row is made on this thread alone.
template <class Row, class Fill>
Row* AppendFilledRows(std::vector<Row, RowAllocator<Row>>& v, std::size_t n, Fill fill) {
    const std::size_t base = v.size();
    v.reserve(base + n);
    PrepareForWrite(v.data() + base, (v.capacity() - base) * sizeof(Row));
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

#pragma once
// Rows of a large file read in ranges on several cores.
#include "platform/core/parallel.h"
#include "record/rowalloc.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace orgfile {

// Rows read on one core at least.
inline constexpr std::size_t kRowsPerRange = 4096;

// New rows of a block at least this large are written past the caches (see StoreRows): the block
// is larger than the cache a core has, so its lines would be read from memory first only to be
// overwritten, and would push out the bytes the rows are being read from.
inline constexpr std::size_t kStoreRowsPastCacheBytes = std::size_t{4} << 20;

// Rows made and filled on the stack at once before they are stored (see AppendFilledRows).
inline constexpr std::size_t kRowsPerBatch = 32;

// Copies [src, src + bytes) to dst. The 64-byte lines of memory that dst's range covers whole are
// written past the caches, without being read first; the lines at its ends are written as usual.
// The copy is complete for other threads only after StoreRowsDone on the same thread.
void StoreRows(void* dst, const void* src, std::size_t bytes);
void StoreRowsDone();

// Appends n rows to v, filled in ranges of rows on several cores, and returns the first new row.
// Each row is made as a default row and at once filled by fill(row, k), k = 0 .. n - 1 its place
// among the new rows; fill writes that row only, does not keep its address (a large block's rows
// are made and filled on the stack and then stored whole in their place) and does not throw. No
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
    if (n * sizeof(Row) < kStoreRowsPastCacheBytes) {
        platform::ParallelFor(n, kRowsPerRange, [&](std::size_t begin, std::size_t end) {
            for (std::size_t k = begin; k < end; ++k)
                fill(*::new (static_cast<void*>(first + k)) Row(), k);
        });
        return first;
    }
    platform::ParallelFor(n, kRowsPerRange, [&](std::size_t begin, std::size_t end) {
        alignas(64) unsigned char batch[kRowsPerBatch * sizeof(Row)];
        for (std::size_t k = begin; k < end; k += kRowsPerBatch) {
            const std::size_t m = std::min(kRowsPerBatch, end - k);
            for (std::size_t j = 0; j < m; ++j)
                fill(*::new (static_cast<void*>(batch + j * sizeof(Row))) Row(), k + j);
            StoreRows(first + k, batch, m * sizeof(Row)); // the rows are trivially copyable
        }
        StoreRowsDone();
    });
    return first;
}

} // namespace orgfile

#pragma once
// Rows of a large file read in ranges on several cores.
#include "platform/core/parallel.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace orgfile {

// Rows read on one core at least.
inline constexpr std::size_t kRowsPerRange = 4096;

// Makes the memory of [p, p + bytes) present for writing, in ranges on several cores: a large
// block the process has never used is then not made present page by page on one core. Changes
// no byte; does nothing where the system cannot.
void PrepareForWrite(void* p, std::size_t bytes);

// Appends n default rows to v and returns the first, for a fill in ranges on several cores that
// follows. The new memory is made present in parallel before the rows are made in it.
template <class Row> Row* AppendRowsForFill(std::vector<Row>& v, std::size_t n) {
    const std::size_t base = v.size();
    v.reserve(base + n);
    PrepareForWrite(v.data() + base, (v.capacity() - base) * sizeof(Row));
    v.resize(base + n);
    return v.data() + base;
}

// The same for two lists at once: both arrays are made on this thread, their rows on two cores.
template <class Row>
std::pair<Row*, Row*> AppendRowsForFill(std::vector<Row>& a, std::size_t na, std::vector<Row>& b,
                                        std::size_t nb) {
    const std::size_t baseA = a.size(), baseB = b.size();
    a.reserve(baseA + na);
    b.reserve(baseB + nb);
    PrepareForWrite(a.data() + baseA, (a.capacity() - baseA) * sizeof(Row));
    PrepareForWrite(b.data() + baseB, (b.capacity() - baseB) * sizeof(Row));
    // within the capacities: nothing is allocated here, so nothing throws
    platform::ParallelFor(2, 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            if (k == 0)
                a.resize(baseA + na);
            else
                b.resize(baseB + nb);
        }
    });
    return {a.data() + baseA, b.data() + baseB};
}

} // namespace orgfile

#pragma once
// Rows of a large file read in ranges on several cores.
#include <cstddef>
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

} // namespace orgfile

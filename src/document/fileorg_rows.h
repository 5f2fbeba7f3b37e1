#pragma once
// Rows of a file appended to a row list and filled from the file's columns.
#include "record/rowalloc.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orgfile {

// Rows made and filled together: a stretch this long is still in the core's cache when the
// fill writes it, so the rows go out to memory once.
inline constexpr std::size_t kRowsPerStretch = 2048;

// Appends n rows to v, each made as the row's constructor says, and returns the first new row.
// The new rows are filled a stretch at a time by fill(first, begin, end), which fills the new
// rows first[begin] .. first[end - 1] (0 <= begin < end <= n).
template <class Row, class Fill>
Row* AppendFilledRows(std::vector<Row, RowAllocator<Row>>& v, std::size_t n, Fill fill) {
    const std::size_t base = v.size();
    v.reserve(base + n);
    for (std::size_t begin = 0; begin < n;) {
        const std::size_t end = std::min(n, begin + kRowsPerStretch);
        v.resize(base + end);
        fill(v.data() + base, begin, end);
        begin = end;
    }
    return v.data() + base;
}

} // namespace orgfile

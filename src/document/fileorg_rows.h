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

// Appends n rows to v and returns the first new row. The new rows are filled a stretch at a time
// by fill(first, begin, end), which fills the new rows first[begin] .. first[end - 1]
// (0 <= begin < end <= n). A row type that can be made unfilled (Row::Unfilled) is, and the fill
// writes every field of its rows; other rows are made as their constructor says first.
template <class Row, class Fill>
Row* AppendFilledRows(std::vector<Row, RowAllocator<Row>>& v, std::size_t n, Fill fill) {
    const std::size_t base = v.size();
    v.reserve(base + n);
    for (std::size_t begin = 0; begin < n;) {
        const std::size_t end = std::min(n, begin + kRowsPerStretch);
        if constexpr (requires { typename Row::Unfilled; }) {
            for (std::size_t i = begin; i < end; ++i)
                v.emplace_back(typename Row::Unfilled{});
        } else {
            v.resize(base + end);
        }
        fill(v.data() + base, begin, end);
        begin = end;
    }
    return v.data() + base;
}

} // namespace orgfile

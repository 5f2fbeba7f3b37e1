#include "grid/gridcelltable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Tables that fill at least half a large page are asked for as huge pages where the system
// offers them, like the cells: one large page is faulted in at a fraction of the cost of the
// 4 KB pages it stands for.
CGridCell::Id* Allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(CGridCell::Id);
    void* p = nullptr;
    if (bytes >= kHugePage / 2) {
        // The whole block is advised, its last large page too: advised only as far as the
        // table reaches, the part of it beyond the last whole large page was faulted 4 KB at
        // a time.
        const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        p = std::aligned_alloc(kHugePage, whole);
#ifdef MADV_HUGEPAGE
        if (p)
            madvise(p, whole, MADV_HUGEPAGE);
#endif
    } else {
        p = std::malloc(bytes);
    }
    if (!p)
        throw std::bad_alloc();
    return static_cast<CGridCell::Id*>(p);
}
} // namespace

CGridCellTable::~CGridCellTable() {
    std::free(m_p);
}

void CGridCellTable::Reserve(std::size_t n) {
    if (n <= m_nCapacity)
        return;
    const std::size_t capacity = std::max(n, m_nCapacity + m_nCapacity / 2);
    CGridCell::Id* p = Allocate(capacity);
    if (m_p)
        std::memcpy(p, m_p, Count() * sizeof(CGridCell::Id));
    std::free(m_p);
    m_p = p;
    m_nCapacity = capacity;
}

void CGridCellTable::SetRows(int nRows) {
    const std::size_t old = Count();
    const std::size_t n = std::size_t(nRows) * std::size_t(m_nCols);
    Reserve(n);
    if (n > old)
        std::fill(m_p + old, m_p + n, CGridCell::Id(0));
    m_nRows = nRows;
}

void CGridCellTable::SetCols(int nCols) {
    if (nCols == m_nCols)
        return;
    const std::size_t n = std::size_t(m_nRows) * std::size_t(nCols);
    CGridCell::Id* p = Allocate(std::max<std::size_t>(n, 1));
    const int keep = std::min(nCols, m_nCols);
    for (int r = 0; r < m_nRows; ++r) {
        CGridCell::Id* to = p + std::size_t(r) * std::size_t(nCols);
        CGridCell::Id* from = m_p + std::size_t(r) * std::size_t(m_nCols);
        std::copy(from, from + keep, to);
        std::fill(to + keep, to + nCols, CGridCell::Id(0));
    }
    std::free(m_p);
    m_p = p;
    m_nCapacity = std::max<std::size_t>(n, 1);
    m_nCols = nCols;
}

void CGridCellTable::InsertRow(int nAt) {
    Reserve(Count() + std::size_t(m_nCols));
    CGridCell::Id* at = RowAt(nAt);
    std::memmove(at + m_nCols, at, (Count() - std::size_t(nAt) * std::size_t(m_nCols)) * sizeof(CGridCell::Id));
    std::fill(at, at + m_nCols, CGridCell::Id(0));
    ++m_nRows;
}

void CGridCellTable::EraseRow(int nAt) {
    CGridCell::Id* at = RowAt(nAt);
    std::memmove(at, at + m_nCols,
                 (Count() - std::size_t(nAt + 1) * std::size_t(m_nCols)) * sizeof(CGridCell::Id));
    --m_nRows;
}

void CGridCellTable::InsertCol(int nAt) {
    const int nOld = m_nCols;
    SetCols(nOld + 1);
    for (int r = 0; r < m_nRows; ++r) {
        CGridCell::Id* row = RowAt(r);
        std::copy_backward(row + nAt, row + nOld, row + nOld + 1);
        row[nAt] = 0;
    }
}

void CGridCellTable::EraseCol(int nAt) {
    for (int r = 0; r < m_nRows; ++r) {
        CGridCell::Id* row = RowAt(r);
        std::copy(row + nAt + 1, row + m_nCols, row + nAt);
    }
    SetCols(m_nCols - 1);
}

void CGridCellTable::SwapRows(int a, int b) {
    std::swap_ranges(RowAt(a), RowAt(a) + m_nCols, RowAt(b));
}

void CGridCellTable::Clear() {
    std::free(m_p);
    m_p = nullptr;
    m_nCapacity = 0;
    m_nRows = m_nCols = 0;
}

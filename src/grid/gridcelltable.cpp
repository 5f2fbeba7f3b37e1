/*
 * Manages the raw memory of one array of cell numbers and reshapes it when rows or columns come
 * and go. Large blocks are mapped and small ones come from the heap; m_nClean tells from where on
 * a block still reads 0, so that growing clears no more than it must. A new block is filled before
 * Replace takes it, because Replace frees the old one. Only numbers are moved here: making and
 * dropping the cells behind them is the caller's part.
 */
#include "grid/gridcelltable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kPage = std::size_t(4) << 10;
constexpr std::size_t kMappedBytes = std::size_t(1) << 20;

// A table of a megabyte or more (a long test's rows) is mapped from the system: its pages read
// as 0 until a row's cells are written to them, so a table whose rows get their cells as they
// are shown costs the pages of those rows only, not the clearing of the whole table. A smaller
// one comes from the heap, its numbers unset. *pMapped: which of the two.
CGridCell::Id* Allocate(std::size_t n, bool* pMapped) {
    // At least one number is asked for, since malloc(0) may return null, which would look like a
    // failure.
    const std::size_t bytes = std::max<std::size_t>(n, 1) * sizeof(CGridCell::Id);
    *pMapped = false;
#ifdef __linux__
    if (bytes >= kMappedBytes) {
        // The length is rounded up to whole pages: 1048580 bytes take 257 pages of 4096.
        void* p = mmap(nullptr, (bytes + kPage - 1) / kPage * kPage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        *pMapped = true;
        return static_cast<CGridCell::Id*>(p);
    }
#endif
    void* p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    return static_cast<CGridCell::Id*>(p);
}

// Needs the n and bMapped of the allocation, as the mapped length is worked out again from n.
void Release(CGridCell::Id* p, std::size_t n, bool bMapped) {
    if (!p)
        return;
#ifdef __linux__
    if (bMapped) {
        const std::size_t bytes = std::max<std::size_t>(n, 1) * sizeof(CGridCell::Id);
        munmap(p, (bytes + kPage - 1) / kPage * kPage);
        return;
    }
#endif
    static_cast<void>(n);
    static_cast<void>(bMapped);
    std::free(p);
}
} // namespace

CGridCellTable::~CGridCellTable() {
    Release(m_p, m_nCapacity, m_bMapped);
}

void CGridCellTable::Replace(CGridCell::Id* p, std::size_t capacity, bool bMapped) {
    Release(m_p, m_nCapacity, m_bMapped);
    m_p = p;
    m_nCapacity = capacity;
    m_bMapped = bMapped;
}

void CGridCellTable::Reserve(std::size_t n) {
    if (n <= m_nCapacity)
        return;
    // Growing by at least half keeps many small additions cheap: a full 1000 asked for 1001 gets
    // 1500.
    const std::size_t capacity = std::max(n, m_nCapacity + m_nCapacity / 2);
    bool bMapped = false;
    CGridCell::Id* p = Allocate(capacity, &bMapped);
    if (m_p)
        std::memcpy(p, m_p, Count() * sizeof(CGridCell::Id));
    Replace(p, capacity, bMapped);
    // In a mapped block only the copied numbers were written. A heap block has no part known to be
    // 0, so its clean part starts at its end.
    m_nClean = bMapped ? Count() : capacity;
}

// Going from 100 to 500 numbers with m_nClean at 300 clears 100-299 and relies on the rest being
// 0. Shrinking leaves old numbers behind, and m_nClean stays above them for the next growth.
void CGridCellTable::SetRows(int nRows) {
    const std::size_t old = Count();
    const std::size_t n = std::size_t(nRows) * std::size_t(m_nCols);
    Reserve(n);
    if (n > old) {
        // (the numbers from m_nClean on are 0 already)
        std::fill(m_p + old, m_p + std::max(old, std::min(n, m_nClean)), CGridCell::Id(0));
        m_nClean = std::max(m_nClean, n);
    }
    m_nRows = nRows;
}

void CGridCellTable::SetCols(int nCols) {
    if (nCols == m_nCols)
        return;
    // The distance between rows changes with the columns, so every row is copied to its new place
    // in a new block.
    const std::size_t n = std::size_t(m_nRows) * std::size_t(nCols);
    bool bMapped = false;
    CGridCell::Id* p = Allocate(n, &bMapped);
    const int keep = std::min(nCols, m_nCols);
    for (int r = 0; r < m_nRows; ++r) {
        CGridCell::Id* to = p + std::size_t(r) * std::size_t(nCols);
        CGridCell::Id* from = m_p + std::size_t(r) * std::size_t(m_nCols);
        std::copy(from, from + keep, to);
        std::fill(to + keep, to + nCols, CGridCell::Id(0));
    }
    Replace(p, std::max<std::size_t>(n, 1), bMapped);
    m_nCols = nCols;
    m_nClean = bMapped ? n : m_nCapacity;
}

void CGridCellTable::InsertRow(int nAt) {
    // Comes before RowAt, because making room may move the block.
    Reserve(Count() + std::size_t(m_nCols));
    CGridCell::Id* at = RowAt(nAt);
    std::memmove(at + m_nCols, at, (Count() - std::size_t(nAt) * std::size_t(m_nCols)) * sizeof(CGridCell::Id));
    std::fill(at, at + m_nCols, CGridCell::Id(0));
    ++m_nRows;
    // The rows pushed down may have been written into the part that was still 0.
    m_nClean = std::max(m_nClean, Count());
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
        // Copied from the back since the ranges overlap: a b c 0 with nAt 1 becomes a b b c, then
        // a 0 b c.
        std::copy_backward(row + nAt, row + nOld, row + nOld + 1);
        row[nAt] = 0;
    }
}

void CGridCellTable::EraseCol(int nAt) {
    for (int r = 0; r < m_nRows; ++r) {
        CGridCell::Id* row = RowAt(r);
        // With nAt 0, a b c becomes b c c, and SetCols then leaves out the doubled last number.
        std::copy(row + nAt + 1, row + m_nCols, row + nAt);
    }
    SetCols(m_nCols - 1);
}

void CGridCellTable::SwapRows(int a, int b) {
    std::swap_ranges(RowAt(a), RowAt(a) + m_nCols, RowAt(b));
}

void CGridCellTable::Clear() {
    Replace(nullptr, 0, false);
    m_nRows = m_nCols = 0;
    m_nClean = 0;
}

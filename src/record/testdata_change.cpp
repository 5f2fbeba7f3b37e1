/*
 * Tells readers that cache results derived from a record whether those are stale, and how many
 * leading rows are still good. Both answers rest on the write counts the row lists keep
 * themselves: a sum that differs from the one last noted means something was written. The change
 * count notes its sum separately from the row epochs, so asking one question never hides a write
 * from the other. The scan for the first three loads builds on the epochs to resume where it
 * stopped.
 */
#include "record/testdata.h"

#include <algorithm>
#include <utility>

namespace {
std::atomic<uint64_t> g_nLastChange{0};
} // namespace

void CTestData::TakeNewChangeNumber() const {
    // Adding 1 makes the first number 1, so it differs from the 0 a record starts with.
    m_nChangeCount.store(g_nLastChange.fetch_add(1, std::memory_order_relaxed) + 1,
                         std::memory_order_release);
}

void CTestData::MarkChanged() {
    TakeNewChangeNumber();
    NewRowsEpoch(0);
}

// The assertion covers only the 16 lists of CTestDataRowSeries; m_vDataTemp is not in the sum, so
// a write to it alone moves neither the change number nor the epoch.
uint64_t CTestData::ListWrites() const {
    // every row list of the record (a list added to the record goes here too)
    static_assert(sizeof(CTestDataRowSeries) == 16 * sizeof(SeriesList));
    uint64_t n = m_vMinute.Writes() + m_vXtable.Writes() + m_vXtableB.Writes() + m_vXtableTop.Writes();
    for (const SeriesList* list :
         {&m_vIncrement, &m_vIncrementB, &m_vIncrementTop, &m_vLevelDisp, &m_vLevelDispB, &m_vLevelDispTop,
          &m_vAverage, &m_vAverageB, &m_vAverageTop, &m_vRawAverage, &m_vRawAverageB, &m_vRawAverageTop})
        n += list->Writes();
    for (const RowList* rows : {&m_vData, &m_vRawData, &m_vAllData, &m_vFilteredRows, &m_vOrgData, &m_vSavedRows})
        n += rows->Writes();
    return n + m_vFullTime.Writes();
}

uint64_t CTestData::ChangeCount() const {
    std::lock_guard lock(m_mutex);
    const uint64_t writes = ListWrites();
    if (writes != m_nSeenListWrites) {
        m_nSeenListWrites = writes;
        TakeNewChangeNumber();
    }
    return m_nChangeCount.load(std::memory_order_acquire);
}

namespace {
std::atomic<uint64_t> g_nLastRowsEpoch{0};
constexpr std::size_t kKeptRowsEpochs = 64;
} // namespace

// Once the oldest epoch is dropped, a state taken in it is no longer found and counts as no rows
// kept, which costs a re-read but never gives stale results.
void CTestData::NewRowsEpoch(std::size_t carried) const {
    if (carried == 0)
        m_vRowsEpochs.clear(); // nothing before it is kept
    else if (m_vRowsEpochs.size() >= kKeptRowsEpochs)
        m_vRowsEpochs.erase(m_vRowsEpochs.begin());
    m_vRowsEpochs.push_back({g_nLastRowsEpoch.fetch_add(1, std::memory_order_relaxed) + 1, carried});
    AcceptRowWrites();
}

void CTestData::CheckRowWrites() const {
    // An empty list also gets an epoch here, so callers may use back() afterwards.
    if (m_vRowsEpochs.empty() || ListWrites() != m_nKnownListWrites)
        NewRowsEpoch(0);
}

CTestData::RowsState CTestData::CurrentRowsState() const {
    std::lock_guard lock(m_mutex);
    CheckRowWrites();
    return {m_vRowsEpochs.back().epoch, std::as_const(m_vData).size()};
}

std::size_t CTestData::RowsKeptSince(const RowsState& state) const {
    std::lock_guard lock(m_mutex);
    CheckRowWrites();
    auto it = std::find_if(m_vRowsEpochs.begin(), m_vRowsEpochs.end(),
                           [&](const RowsEpoch& e) { return e.epoch == state.epoch; });
    if (it == m_vRowsEpochs.end())
        return 0;
    std::size_t kept = std::min(state.rows, std::as_const(m_vData).size());
    // The state's own epoch is skipped because its carried count concerns the epoch before it. A
    // state of 100 rows followed by an epoch carrying 99 keeps 99, however many rows were appended
    // since.
    for (++it; it != m_vRowsEpochs.end(); ++it)
        kept = std::min(kept, it->carried);
    return kept;
}

std::size_t CTestData::RowsWithTables() const {
    std::lock_guard lock(m_mutex);
    return m_TablesRows.epoch == 0 ? 0 : RowsKeptSince(m_TablesRows);
}

CTestData::FirstLoads CTestData::FirstThreeLoads() const {
    std::lock_guard lock(m_mutex);
    const RowList& rows = std::as_const(m_vData);
    FirstLoadsScan& scan = m_FirstLoads;
    // The rows read before and still as they were: the scan goes on after them (nothing to read
    // once the third load is found).
    if (!scan.valid || RowsKeptSince(scan.rows) < scan.read)
        scan = FirstLoadsScan{};
    FirstLoads& f = scan.loads;
    std::size_t i = scan.read;
    if (i == 0 && !rows.empty()) {
        f.loads[f.found++] = rows[0].m_fControlLoad;
        i = 1;
    }
    for (; i < rows.size() && f.found < 3; ++i) {
        const float load = rows[i].m_fControlLoad;
        const float last = f.loads[f.found - 1];
        // Compared with the last load found, not the row before, so slow drift adds up: after
        // 50.0, 50.06 is passed over but 50.12 counts as new.
        if (load > last + 0.1 || load < last - 0.1) {
            if (f.found == 1)
                f.secondRow = static_cast<int>(i);
            else {
                f.secondLast = static_cast<int>(i) - 1;
                f.thirdRow = i;
            }
            f.loads[f.found++] = load;
        }
    }
    // With loads 0, 50, 50, 100 the second load spans rows 1 to 2, the third is row 3 and read
    // ends at 4; later rows are then not looked at.
    scan.read = i;
    scan.rows = CurrentRowsState();
    scan.valid = true;
    return f;
}

#include "record/testdata.h"

namespace {
std::atomic<uint64_t> g_nLastChange{0};
} // namespace

void CTestData::TakeNewChangeNumber() const {
    m_nChangeCount.store(g_nLastChange.fetch_add(1, std::memory_order_relaxed) + 1,
                         std::memory_order_release);
}

void CTestData::MarkChanged() {
    TakeNewChangeNumber();
}

uint64_t CTestData::ListWrites() const {
    // every row list of the record (a list added to the record goes here too)
    static_assert(sizeof(CTestDataRowSeries) == 16 * sizeof(SeriesList));
    uint64_t n = m_vMinute.Writes() + m_vXtable.Writes() + m_vXtableB.Writes() + m_vXtableTop.Writes();
    for (const SeriesList* list :
         {&m_vIncrement, &m_vIncrementB, &m_vIncrementTop, &m_vLevelDisp, &m_vLevelDispB, &m_vLevelDispTop,
          &m_vAverage, &m_vAverageB, &m_vAverageTop, &m_vRawAverage, &m_vRawAverageB, &m_vRawAverageTop})
        n += list->Writes();
    for (const RowList* rows : {&m_vData, &m_vRawData, &m_vAllData, &m_vOrgData, &m_vSavedRows})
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

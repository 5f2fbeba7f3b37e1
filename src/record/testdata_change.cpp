#include "record/testdata.h"

namespace {
std::atomic<uint64_t> g_nLastChange{0};
} // namespace

void CTestData::MarkChanged() {
    m_nChangeCount.store(g_nLastChange.fetch_add(1, std::memory_order_relaxed) + 1,
                         std::memory_order_release);
}

#include "record/furtherpressures.h"

#include "record/recordtypes.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

using Values8 = std::array<float, FurtherPressures::kCount>;
// The bytes of a set, which decide whether two sets are one.
using Key = std::array<uint32_t, FurtherPressures::kCount>;

static_assert(std::bit_cast<uint32_t>(NO_READING) == 0xC5D05000u, "the marker AllNoReading looks for");

constexpr Values8 kNone = {NO_READING, NO_READING, NO_READING, NO_READING,
                       NO_READING, NO_READING, NO_READING, NO_READING};

Key KeyOf(const float* values) {
    Key k;
    std::memcpy(k.data(), values, sizeof k);
    return k;
}

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        for (uint32_t w : k)
            h = (h ^ w) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// The sets, in chunks that never move once made, so that a set is read without a lock: a set
// is made (under the lock) before its number can reach any row.
constexpr uint32_t kChunkBits = 12;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kChunks = 1u << 16;

struct Table {
    std::mutex lock;
    std::unordered_map<Key, uint32_t, KeyHash> ids;
    uint32_t next = 1;
    std::atomic<Values8*> chunks[kChunks] = {};
};

Table& TheTable() {
    static Table* table = new Table; // lives as long as the program: rows may outlive any owner
    return *table;
}

} // namespace

uint32_t FurtherPressures::IdOf(const float* values) {
    const Key key = KeyOf(values);
    Table& t = TheTable();
    std::lock_guard guard(t.lock);
    const auto [at, made] = t.ids.try_emplace(key, t.next);
    if (!made)
        return at->second;
    const uint32_t id = t.next;
    if ((id >> kChunkBits) >= kChunks) // 268 million distinct sets: more than any memory holds
        std::abort();
    Values8* chunk = t.chunks[id >> kChunkBits].load(std::memory_order_relaxed); // made under the lock only
    if (!chunk) {
        chunk = new Values8[kChunkSize];
        t.chunks[id >> kChunkBits].store(chunk, std::memory_order_release);
    }
    std::memcpy(chunk[id & (kChunkSize - 1)].data(), values, sizeof(Values8));
    ++t.next;
    return id;
}

const float* FurtherPressures::Values() const {
    if (m_id == 0)
        return kNone.data();
    const uint32_t c = m_id >> kChunkBits;
    const Values8* chunk = c < kChunks ? TheTable().chunks[c].load(std::memory_order_acquire) : nullptr;
    if (!chunk) // a number no set was made for: a row whose pressures were never written
        std::abort();
    return chunk[m_id & (kChunkSize - 1)].data();
}

void FurtherPressures::Set(std::size_t k, float v) {
    Values8 values;
    std::memcpy(values.data(), Values(), sizeof values);
    values[k] = v;
    Assign(values.data());
}

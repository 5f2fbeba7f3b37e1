// Large blocks: from 2 MB on whole large pages (aligned and rounded), smaller ones plain; a size
// the system cannot give is refused with bad_alloc, not handed out short.
#include "platform/core/heap.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <new>

TEST(LargeBlocks, LargeOnesLieOnLargePagesAndEveryByteIsUsable) {
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    for (std::size_t bytes : {std::size_t{0}, std::size_t{100}, kLargePage - 1, kLargePage, kLargePage + 1,
                              std::size_t{12701985}}) {
        SCOPED_TRACE(bytes);
        auto* p = static_cast<unsigned char*>(platform::AllocateLargeBlock(bytes));
        ASSERT_NE(p, nullptr);
        if (bytes >= kLargePage) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kLargePage, 0u);
        }
        std::memset(p, 0x5a, bytes);
        if (bytes) {
            EXPECT_EQ(p[bytes - 1], 0x5a);
        }
        platform::FreeLargeBlock(p);
    }
    EXPECT_THROW(platform::AllocateLargeBlock(SIZE_MAX - 100), std::bad_alloc);
    EXPECT_THROW(platform::AllocateLargeBlock(SIZE_MAX / 2), std::bad_alloc);
}

// Large blocks freed by one open of a long test and taken over by the next.
#include "platform/core/heap.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(Heap, LargeBlocksFreedAreTakenOverByTheNextOfTheirSize) {
    platform::KeepFreedHeapForReuse();
    platform::ReturnFreedHeap();
    constexpr std::size_t kMB = std::size_t(1) << 20;
    void* const block = platform::AllocateBlock(60 * kMB);
    platform::FreeBlock(block, 60 * kMB);
    // while the block is kept: a request of its size, or a smaller one of at least two thirds of
    // it, takes it; any other gets a block of its own
    struct Case {
        const char* what;
        std::size_t bytes;
        bool takesIt;
    } cases[] = {
        {"the same size", 60 * kMB, true},
        {"a quarter less", 45 * kMB, true},
        {"the same size after a smaller request had it", 60 * kMB, true},
        {"two thirds of it", 40 * kMB, true},
        {"more than it holds", 61 * kMB, false},
        {"less than two thirds of it", 39 * kMB, false},
        {"a block the heap keeps itself", kMB, false},
    };
    for (const Case& c : cases) {
        void* p = platform::AllocateBlock(c.bytes);
        EXPECT_EQ(p == block, c.takesIt) << c.what;
        platform::FreeBlock(p, c.bytes); // a block taken over is kept again at its own size
    }
    // the freed memory goes back: what was kept is the system's again
    platform::ReturnFreedHeap();
    void* fresh = platform::AllocateBlock(40 * kMB);
    platform::FreeBlock(fresh, 40 * kMB);
    platform::ReturnFreedHeap();
}

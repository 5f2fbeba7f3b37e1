#include "platform/core/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Every item visited exactly once, ranges within [0, n) and at least minChunk long (but the last).
void ExpectCoveredOnce(std::size_t n, std::size_t minChunk) {
    std::vector<std::atomic<int>> visits(n);
    std::atomic<bool> shortRange{false};
    platform::ParallelFor(n, minChunk, [&](std::size_t begin, std::size_t end) {
        ASSERT_LT(begin, end);
        ASSERT_LE(end, n);
        if (end - begin < minChunk && end != n)
            shortRange = true;
        for (std::size_t i = begin; i < end; ++i)
            visits[i].fetch_add(1);
    });
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(visits[i].load(), 1) << "item " << i << " of " << n;
    EXPECT_FALSE(shortRange);
}

} // namespace

TEST(ParallelFor, VisitsEveryItemOnceWhateverTheSplit) {
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 10},  {1, 10},   {19, 10},       {20, 10},
                                                         {21, 10}, {1000, 1}, {100003, 4096}, {100000, 0}};
    for (const auto& [n, minChunk] : cases)
        ExpectCoveredOnce(n, minChunk);
    EXPECT_GE(platform::ParallelThreads(), 1);
}

TEST(ParallelFor, NestedAndConcurrentCallsStillCoverEverything) {
    // A body that itself splits work, on two threads at once: inner and competing calls fall
    // back to the calling thread instead of waiting for the busy helpers.
    auto run = [](std::atomic<long>& sum) {
        platform::ParallelFor(64, 4, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i)
                platform::ParallelFor(
                    1000, 10, [&](std::size_t b, std::size_t e) { sum.fetch_add(static_cast<long>(e - b)); });
        });
    };
    std::atomic<long> a{0}, b{0};
    std::thread other([&] {
        for (int k = 0; k < 20; ++k)
            run(b);
    });
    for (int k = 0; k < 20; ++k)
        run(a);
    other.join();
    EXPECT_EQ(a.load(), 20L * 64 * 1000);
    EXPECT_EQ(b.load(), 20L * 64 * 1000);
}

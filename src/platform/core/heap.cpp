#include "platform/core/heap.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib> // defines __GLIBC__ on the GNU C library
#include <mutex>
#include <new>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

namespace {

// The large blocks freed while the heap keeps freed memory: kept ones wait for a block of their
// size; lent ones were taken over by a smaller request (their own size is the one to keep).
struct LargeBlocks {
    struct Block {
        void* p;
        std::size_t bytes;
    };
    std::mutex mutex;
    std::vector<Block> kept; // oldest first
    std::vector<Block> lent;
    std::size_t keptBytes = 0;
};

std::atomic<bool> g_keepLargeBlocks{false};

LargeBlocks& Large() {
    static LargeBlocks* blocks = new LargeBlocks; // never destroyed: blocks may be freed at exit
    return *blocks;
}

} // namespace

void KeepFreedHeapForReuse() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes));
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
    g_keepLargeBlocks = true;
}

void* AllocateBlock(std::size_t bytes) {
    if (bytes >= kLargeBlockBytes && g_keepLargeBlocks) {
        LargeBlocks& large = Large();
        std::lock_guard lock(large.mutex);
        // the smallest kept block that holds the request, half as large again at most
        auto best = large.kept.end();
        for (auto it = large.kept.begin(); it != large.kept.end(); ++it)
            if (it->bytes >= bytes && it->bytes - bytes <= bytes / 2 &&
                (best == large.kept.end() || it->bytes < best->bytes))
                best = it;
        if (best != large.kept.end()) {
            const LargeBlocks::Block block = *best;
            large.kept.erase(best);
            large.keptBytes -= block.bytes;
            if (block.bytes != bytes)
                large.lent.push_back(block);
            return block.p;
        }
    }
    return ::operator new(bytes);
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
    if (!block)
        return;
    if (bytes >= kLargeBlockBytes && g_keepLargeBlocks) {
        LargeBlocks& large = Large();
        std::lock_guard lock(large.mutex);
        const auto lent = std::find_if(large.lent.begin(), large.lent.end(),
                                       [block](const LargeBlocks::Block& b) { return b.p == block; });
        if (lent != large.lent.end()) {
            bytes = lent->bytes;
            large.lent.erase(lent);
        }
        if (bytes <= kKeptLargeBytes) {
            try {
                large.kept.push_back({block, bytes});
            } catch (const std::bad_alloc&) {
                ::operator delete(block);
                return;
            }
            large.keptBytes += bytes;
            while (large.keptBytes > kKeptLargeBytes) { // the oldest go first
                large.keptBytes -= large.kept.front().bytes;
                ::operator delete(large.kept.front().p);
                large.kept.erase(large.kept.begin());
            }
            return;
        }
    }
    ::operator delete(block);
}

void ReturnFreedHeap() {
    {
        LargeBlocks& large = Large();
        std::lock_guard lock(large.mutex);
        for (const LargeBlocks::Block& b : large.kept)
            ::operator delete(b.p);
        large.kept.clear();
        large.keptBytes = 0;
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ReturnFreedHeapLater(int delayMs) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        ReturnFreedHeap();
        return;
    }
    // One timer, made at the first close and owned by the application.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { ReturnFreedHeap(); });
    }
    timer->start(delayMs);
}

void AdviseLargePages(void* block, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = 2 * 1024 * 1024;
    if (!block || bytes < 2 * kLargePage)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t begin = (at + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (at + bytes) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // failure is harmless
#else
    static_cast<void>(block);
    static_cast<void>(bytes);
#endif
}

} // namespace platform

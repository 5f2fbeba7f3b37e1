#include "platform/core/heap.h"

#include <cstdint>
#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

#if defined(__GLIBC__)
constexpr std::size_t kMB = 1024 * 1024;
// The part of the heap set aside at start for large pages: address space only, a page of it
// costs memory once it is touched.
constexpr std::size_t kLargePageHeap = 512 * kMB;

// Grows the heap by kLargePageHeap at once and asks the system to back that part with large
// pages. The grown part stays in the heap, as the trim threshold is above it.
void GrowHeapWithLargePages() {
    auto* const before = static_cast<char*>(sbrk(0));
    mallopt(M_TOP_PAD, static_cast<int>(kLargePageHeap));
    void* const probe = std::malloc(16 * kMB); // below the mmap threshold: makes the heap grow
    mallopt(M_TOP_PAD, 128 * 1024);            // the C library's default again
    auto* const after = static_cast<char*>(sbrk(0));
    // The block starts at the old top of the heap, which may lie below the old break. Freed, it
    // goes back to the heap's free top, which then starts there.
    const bool grown =
        probe && before != reinterpret_cast<char*>(-1) && after > before && static_cast<char*>(probe) < after;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(probe) + page - 1) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(after) & ~(page - 1);
    std::free(probe);
    if (!grown || end <= begin)
        return; // the heap is not one contiguous break (another allocator, or no room)
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure is harmless
}
#endif

} // namespace

void KeepFreedHeapForReuse() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    GrowHeapWithLargePages();
#endif
}

} // namespace platform

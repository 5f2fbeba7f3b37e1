#include "platform/core/heap.h"

#include "platform/core/parallel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib> // defines __GLIBC__ on the GNU C library

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// 0: no backing started, 1: running, 2: done. Atomics only: the backing thread may still run
// while the program exits, after static objects are gone.
std::atomic<int> g_warmState{0};
std::atomic<std::size_t> g_warmBytes{0};
std::atomic<std::int64_t> g_warmNs{0};
// The part of the heap to back, found at start.
std::atomic<std::uintptr_t> g_warmBegin{0};
std::atomic<std::uintptr_t> g_warmEnd{0};

#if defined(__GLIBC__)
constexpr std::size_t kMB = 1024 * 1024;
// The part of the heap set aside at start for large pages: address space only, a page of it
// costs memory once it is touched.
constexpr std::size_t kLargePageHeap = 512 * kMB;
// The backing goes in slices of one large page: while the system backs a slice, the program's
// other changes of its memory map (a library loaded, a thread started, a large block mapped)
// wait for it. For the same reason the backing thread keeps the normal priority (at the lowest
// one, on a busy machine, it was held off in the middle of a slice, and whatever waited for the
// slice waited with it) and starts only after the program's start-up (see StartHeapWarmUp).
constexpr std::uintptr_t kSlice = 2 * kMB;

#if !defined(MADV_POPULATE_WRITE)
constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14
#endif

// Reads one byte of every page of [begin, end) and drops it. A virtual machine may map a page
// backed by its guest system for the program only on the program's first access to it, at a
// cost per page (measured on a guest here: the first open after the backing alone took about
// twice as long as after the backing and this read). Reading changes nothing the heap sees, even
// while it hands out or uses the same memory; the values read are never used. The pages stay
// mapped: the heap gives back its top only beyond the 1 GB trim threshold, and nothing here
// calls malloc_trim.
// (A checked build reads only here what the heap has not handed out; its checks are off for it.)
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QEL_HEAP_NO_SANITIZE __attribute__((no_sanitize("address", "thread")))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QEL_HEAP_NO_SANITIZE __attribute__((no_sanitize("address", "thread")))
#endif
#endif
#if !defined(QEL_HEAP_NO_SANITIZE)
#define QEL_HEAP_NO_SANITIZE
#endif
QEL_HEAP_NO_SANITIZE void TouchPages(std::uintptr_t begin, std::uintptr_t end, std::uintptr_t page) {
    for (std::uintptr_t at = begin; at < end; at += page)
        static_cast<void>(*reinterpret_cast<const volatile unsigned char*>(at));
}

// Has the system read one byte of every page of [begin, end) on the program's behalf, as it
// reads and writes a buffer the program hands to it (a file read into memory). A virtual machine
// may map a page for the system's accesses apart from the program's own, again at a cost per
// page on the first access: measured on a guest here, the first file read into memory that the
// program had touched itself took 2-3 times as long (a 12 MB read: 1-2 ms more; some 2 MB stretches
// 15 ms) as into memory the system had read once, and a later read as long as after this pass.
// The bytes go to a scratch file that is dropped (one page: each call writes from offset 0);
// nothing in [begin, end) changes. Does nothing where the system has no such file.
void TouchPagesForSystem(int scratch, std::uintptr_t begin, std::uintptr_t end, std::uintptr_t page) {
    constexpr int kPerCall = 512; // below the system's limit of 1024 pieces per call
    iovec pieces[kPerCall];
    for (std::uintptr_t at = begin; at < end;) {
        int n = 0;
        for (; n < kPerCall && at < end; ++n, at += page)
            pieces[n] = {reinterpret_cast<void*>(at), 1};
        if (pwritev(scratch, pieces, n, 0) < 0)
            return; // a hint only: the pages come on the first real access instead
    }
}

// Reads one byte of every page of the code and constant data (the read-only segments) of the
// program and of the libraries its computations run in (the C and C++ runtime, Qt Core), so that
// the first open does not pay for mapping the pages of the code it runs for the first time (the
// reader's, the tables', number formatting, file access): on a virtual machine every page the
// program touches the first time costs some microseconds, present in memory or not (measured on
// a guest here: a 100,000-row open 0.3 ms shorter with the program's own code read, which took
// 1 ms, and 0.2 ms more with the libraries', some 3 ms). Runs no code, and changes nothing. The
// other libraries (the windows, printing, reports) are left out.
QEL_HEAP_NO_SANITIZE void TouchProgramCode(std::uintptr_t page) {
    // The segments are gathered first and read after the walk, which holds the system's lock of
    // loading libraries (a library loaded meanwhile would wait for the reading). The program and
    // these libraries stay loaded while it runs.
    struct Walk {
        bool program = true; // the next object is the program itself (the system reports it first)
        std::pair<std::uintptr_t, std::uintptr_t> segments[32];
        int count = 0;
    } walk;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            static constexpr std::string_view kLibraries[] = {"libc.so", "libm.so", "libstdc++.so",
                                                              "libQt6Core.so"};
            auto& walk = *static_cast<Walk*>(data);
            const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
            const std::string_view file = path.substr(path.find_last_of('/') + 1);
            bool wanted = std::exchange(walk.program, false);
            for (std::string_view library : kLibraries)
                wanted = wanted || file.starts_with(library);
            for (int i = 0; wanted && i < info->dlpi_phnum && walk.count < std::ssize(walk.segments); ++i) {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_R) != 0 &&
                    (segment.p_flags & PF_W) == 0)
                    walk.segments[walk.count++] = {info->dlpi_addr + segment.p_vaddr,
                                                   info->dlpi_addr + segment.p_vaddr + segment.p_memsz};
            }
            return 0;
        },
        &walk);
    for (int i = 0; i < walk.count; ++i)
        TouchPages(walk.segments[i].first & ~(page - 1), walk.segments[i].second, page);
}

// Backs [begin, end) with memory without writing to it: the pages read as zero, as fresh pages
// of the heap do, and a page the heap already uses keeps its contents. So it cannot disturb the
// heap handing out or using the same memory at the same time. An older system refuses the
// request (EINVAL); then nothing is backed and the heap's pages come on first use as before.
// Then starts the threads of the parallel passes, which the first open would otherwise wait
// for (some 1-1.5 ms here).
void BackHeap(std::uintptr_t begin, std::uintptr_t end) {
    const auto started = std::chrono::steady_clock::now();
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const int scratch = memfd_create("heap-warm-up", MFD_CLOEXEC);
    std::size_t backed = 0;
    for (std::uintptr_t at = begin; at < end;) {
        const std::uintptr_t next = std::min(end, (at + kSlice) & ~(kSlice - 1));
        if (madvise(reinterpret_cast<void*>(at), next - at, MADV_POPULATE_WRITE) != 0)
            break;
        TouchPages(at, next, page);
        if (scratch >= 0)
            TouchPagesForSystem(scratch, at, next, page);
        backed += next - at;
        at = next;
    }
    if (scratch >= 0)
        close(scratch);
    TouchProgramCode(page);
    ParallelFor(static_cast<std::size_t>(4 * ParallelThreads()), 1, [](std::size_t, std::size_t) {});
    g_warmBytes.store(backed, std::memory_order_relaxed);
    g_warmNs.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
            .count(),
        std::memory_order_relaxed);
    g_warmState.store(2, std::memory_order_release);
    g_warmState.notify_all();
}

// Grows the heap by kLargePageHeap at once and asks the system to back that part with large
// pages. The grown part stays in the heap, as the trim threshold is above it. Returns the part's
// page-aligned range, empty if the heap did not grow.
std::pair<std::uintptr_t, std::uintptr_t> GrowHeapWithLargePages() {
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
        return {}; // the heap is not one contiguous break (another allocator, or no room)
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure is harmless
    return {begin, end};
}
#endif

} // namespace

void KeepFreedHeapForReuse() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    const auto [begin, end] = GrowHeapWithLargePages();
    if (end > begin) {
        // The free top of the heap starts at begin: the first blocks handed out after this come
        // from there upwards.
        g_warmBegin.store(begin);
        g_warmEnd.store(std::min(end, begin + kHeapWarmUpBytes));
    }
#endif
}

void StartHeapWarmUp() {
#if defined(__GLIBC__)
    const std::uintptr_t begin = g_warmBegin.load();
    const std::uintptr_t end = g_warmEnd.load();
    int none = 0;
    if (end > begin && g_warmState.compare_exchange_strong(none, 1)) {
        try {
            std::thread([begin, end] { BackHeap(begin, end); }).detach();
        } catch (...) { // no thread: the pages come on first use
            g_warmState.store(0);
        }
    }
#endif
}

HeapWarmUp WaitForHeapWarmUp() {
    for (int state = g_warmState.load(std::memory_order_acquire); state == 1;
         state = g_warmState.load(std::memory_order_acquire))
        g_warmState.wait(1, std::memory_order_acquire);
    return {g_warmBytes.load(std::memory_order_relaxed),
            static_cast<double>(g_warmNs.load(std::memory_order_relaxed)) / 1e6};
}

} // namespace platform

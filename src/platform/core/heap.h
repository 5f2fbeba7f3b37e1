#pragma once
// How the program's heap treats large blocks.

#include <cstddef>

namespace platform {

// Keeps freed memory of large blocks (the row lists of a long test, tens of megabytes) in the
// heap for the next document instead of handing it back to the system at once: on some machines
// every fresh page costs tens of microseconds, so an open after a close would otherwise pay
// again for every page. Blocks of up to 32 MB come from the heap; the heap gives back its free
// top only beyond 1 GB. The heap is grown by 512 MB of address space at once, and the system is
// asked to back that part with large pages, so that the first open of a long test takes one
// page fault per 2 MB instead of one per 4 KB.
// Called once at program start, before anything else.
void KeepFreedHeapForReuse();

// Backs the first kHeapWarmUpBytes of the part set aside by KeepFreedHeapForReuse with memory,
// on a background thread, so that the first open of a long test (a 100,000-row file needs some
// 30-55 MB of heap at once for its file buffer, rows and derived tables) finds its pages backed
// as a later open does: backed, and read once by the program and once by the system for it (see
// TouchPages and TouchPagesForSystem in heap.cpp). The program's own allocations since its start
// come from the same part first. That memory belongs to the program from then on, whether a
// file is opened or not. The same thread then reads the code of the program and of its runtime
// libraries once (see TouchProgramCode), and starts the threads of ParallelFor, which a first
// open would otherwise wait for.
// Called once the program has started (its main window shown): while the system backs a page,
// the program's other changes of its memory map wait, and a start-up makes many of them (a busy
// machine started the program 4-10 times slower with the backing running alongside). Does
// nothing without KeepFreedHeapForReuse, or when called again.
void StartHeapWarmUp();

// The heap memory StartHeapWarmUp backs: the program's window (some 5 MB of heap) and a
// 100,000-row test opened, with room to spare.
inline constexpr std::size_t kHeapWarmUpBytes = std::size_t{96} * 1024 * 1024;

// Returns when the backing started by StartHeapWarmUp is done, at once if none was started.
// The bytes backed (0 if the system cannot back memory ahead of use) and the time it took.
struct HeapWarmUp {
    std::size_t bytes = 0;
    double ms = 0.0;
};
HeapWarmUp WaitForHeapWarmUp();

} // namespace platform

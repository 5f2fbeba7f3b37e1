#pragma once
// How the program's heap treats large blocks.

#include <cstddef>

namespace platform {

// Keeps large blocks (the row lists of a long test, tens of megabytes) and the memory they free
// in the heap while a document is open: blocks of up to 32 MB come from the heap instead of
// being mapped and unmapped one by one (every fresh page costs a fault), and the heap gives
// back its free top only beyond 1 GB. Called once at program start, before anything else.
void KeepFreedHeapForReuse();

// Gives the heap's free memory back to the system now: its free top and the free pages inside
// it.
void ReturnFreedHeap();

// How long after the last close the heap's free memory goes back. A test opened again (or
// another one opened) within that time reuses the pages the closed one left, instead of having
// each of them faulted in again; once the program has stayed that long without a close, the
// memory is the system's again.
constexpr int kFreedHeapReturnDelayMs = 5000;

// Gives the heap's free memory back `delayMs` after the last call (each call starts the wait
// again), from the event loop of the program's main thread. Without one (no application object,
// or called on another thread), it is given back at once.
void ReturnFreedHeapLater(int delayMs = kFreedHeapReturnDelayMs);

// A block for large data (a file's bytes, a row list, a grid's cells) of at least `bytes`. From
// 2 MB on it starts and ends on a large-page boundary and the system is asked to back it with
// large pages where it has them: a fault per 2 MB instead of per 4 KB as it is first written.
// Freed with FreeLargeBlock; throws std::bad_alloc when there is no memory.
void* AllocateLargeBlock(std::size_t bytes);
void FreeLargeBlock(void* block) noexcept;

// A member that an owner of large blocks declares first: it goes after the owner's other
// members, and then has the heap's free memory given back (ReturnFreedHeapLater).
struct FreedHeapReturner {
    FreedHeapReturner() = default;
    FreedHeapReturner(const FreedHeapReturner&) = delete;
    FreedHeapReturner& operator=(const FreedHeapReturner&) = delete;
    ~FreedHeapReturner() { ReturnFreedHeapLater(); }
};

} // namespace platform

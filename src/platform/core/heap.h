#pragma once
// How the program's heap treats large blocks.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// Keeps large blocks (the row lists of a long test, tens of megabytes) and the memory they free
// in the heap while a document is open: blocks of up to 32 MB come from the heap instead of
// being mapped and unmapped one by one (every fresh page costs a fault), and the heap gives
// back its free top only beyond 1 GB. Called once at program start, before anything else.
void KeepFreedHeapForReuse();

// Gives the heap's free memory back to the system now: its free top, the free pages inside it,
// and the large blocks kept for reuse (AllocateBlock).
void ReturnFreedHeap();

// A block of memory (aligned as operator new aligns) and its release, for the large lists of a
// test. Blocks above the size the heap keeps itself (kLargeBlockBytes) are mapped from the system
// one by one, every page of them faulted in and cleared again at each open of a long test: once
// the heap is set up for reuse (KeepFreedHeapForReuse), such a block is kept when it is freed
// (up to kKeptLargeBytes in all), and a later block of its size or a little smaller (two thirds
// of it at least) takes it over, until the freed memory goes back (ReturnFreedHeap). Throws
// std::bad_alloc when there is no memory. FreeBlock takes the size the block was asked for.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(32) << 20;
inline constexpr std::size_t kKeptLargeBytes = std::size_t(1) << 30;
void* AllocateBlock(std::size_t bytes);
void FreeBlock(void* block, std::size_t bytes) noexcept;

// A block of bytes from AllocateBlock, freed as it goes.
struct BlockDeleter {
    std::size_t bytes = 0;
    void operator()(uint8_t* block) const noexcept { FreeBlock(block, bytes); }
};
using ByteBlock = std::unique_ptr<uint8_t[], BlockDeleter>;
inline ByteBlock AllocateBytes(std::size_t bytes) {
    return ByteBlock(static_cast<uint8_t*>(AllocateBlock(bytes)), BlockDeleter{bytes});
}

// How long after the last close the heap's free memory goes back. A test opened again (or
// another one opened) within that time reuses the pages the closed one left, instead of having
// each of them faulted in again; once the program has stayed that long without a close, the
// memory is the system's again.
constexpr int kFreedHeapReturnDelayMs = 5000;

// Gives the heap's free memory back `delayMs` after the last call (each call starts the wait
// again), from the event loop of the program's main thread. Without one (no application object,
// or called on another thread), it is given back at once.
void ReturnFreedHeapLater(int delayMs = kFreedHeapReturnDelayMs);

// Asks the system to back the large pages that lie whole inside a block of at least 4 MB with
// one page each (a fault per 2 MB instead of per 4 KB as the block is first written). A hint:
// nothing happens where the system has no such pages.
void AdviseLargePages(void* block, std::size_t bytes);

// A member that an owner of large blocks declares first: it goes after the owner's other
// members, and then has the heap's free memory given back (ReturnFreedHeapLater).
struct FreedHeapReturner {
    FreedHeapReturner() = default;
    FreedHeapReturner(const FreedHeapReturner&) = delete;
    FreedHeapReturner& operator=(const FreedHeapReturner&) = delete;
    ~FreedHeapReturner() { ReturnFreedHeapLater(); }
};

} // namespace platform

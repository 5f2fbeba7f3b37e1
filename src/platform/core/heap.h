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

} // namespace platform

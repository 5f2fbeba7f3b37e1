#pragma once
// Splitting one long pass over many independent items (rows of a large test) across a few of the
// machine's cores.

#include <cstddef>
#include <functional>

namespace platform {

// Calls body(begin, end) for consecutive ranges that together cover [0, n) exactly once, on the
// calling thread and on up to three helper threads, and returns when every range is done. Ranges
// hold at least minChunk items; n below 2 * minChunk, a single core, a call while another is
// running, or a call from inside a body runs body(0, n) on the calling thread alone. The ranges
// must be independent of one another (each writes only its own items), and body must not throw.
void ParallelFor(std::size_t n, std::size_t minChunk,
                 const std::function<void(std::size_t, std::size_t)>& body);

// The threads ParallelFor uses at most, the calling thread included (1 on a single core).
int ParallelThreads();

// Lets later calls of ParallelFor use at most `threads` threads (1: the calling thread alone);
// 0 goes back to the default. For measurements.
void LimitParallelThreads(int threads);

} // namespace platform

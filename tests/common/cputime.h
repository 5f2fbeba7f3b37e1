#pragma once
// Processor time of the calling thread, in nanoseconds: what a piece of work costs, unchanged by
// other processes sharing the cores (a busy machine stretches wall time, not this).
#include <ctime>

inline double ThreadCpuNanos() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

#include "platform/core/vectorstate.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

// Built for AVX: called only where the processor and the system have it.
__attribute__((target("avx"))) void ZeroUpperHalves() {
    _mm256_zeroupper();
}

bool HasAvx() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}

} // namespace

void platform::CleanVectorState() {
    if (HasAvx())
        ZeroUpperHalves();
}

#else

void platform::CleanVectorState() {}

#endif

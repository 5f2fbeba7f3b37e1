/*
 * Copies row bytes to memory with SSE2 streaming stores that bypass the caches, or with a plain
 * memcpy where SSE2 is absent. Call StoreRowsDone after the last StoreRows and before publishing
 * the rows to another thread, as streamed lines are weakly ordered until the fence.
 */
#include "document/fileorg_rows.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void orgfile::StoreRows(void* dst, const void* src, std::size_t bytes) {
#if defined(__SSE2__)
    auto* to = static_cast<unsigned char*>(dst);
    const auto* from = static_cast<const unsigned char*>(src);
    constexpr std::uintptr_t kLine = 64;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(to);
    const std::uintptr_t a = (at + kLine - 1) & ~(kLine - 1);
    const std::uintptr_t b = (at + bytes) & ~(kLine - 1);
    // No whole 64-byte line lies inside the target. Going on could make the head longer than the
    // copy itself.
    if (b <= a) {
        std::memcpy(to, from, bytes);
        return;
    }
    // For a target at 0x1010 and 200 bytes, the head is 48 bytes up to 0x1040, two lines are
    // streamed up to 0x10C0, and the tail is 24.
    const std::size_t head = a - at;
    std::memcpy(to, from, head);
    to += head;
    from += head;
    for (; reinterpret_cast<std::uintptr_t>(to) < b; to += kLine, from += kLine) {
        // The source may have any alignment, while the streaming stores need the aligned target
        // that the head copy provides.
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
        const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), x0);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), x1);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), x2);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), x3);
    }
    std::memcpy(to, from, at + bytes - b);
#else
    std::memcpy(dst, src, bytes);
#endif
}

void orgfile::StoreRowsDone() {
#if defined(__SSE2__)
    _mm_sfence(); // the lines written past the caches are ordered before what follows
#endif
}

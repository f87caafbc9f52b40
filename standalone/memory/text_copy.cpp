// Measuring and copying texts that end at a zero byte, fast where the C
// library is not.
#include "memory/text_copy.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(__i386__)
#include <emmintrin.h>
#endif

namespace tarvex::standalone {

// The length of a NUL-terminated text. The GNU C library's strlen is fast;
// elsewhere (the Windows C library) it goes a byte at a time, so the scan goes
// 16 bytes at a time once the text is aligned to 16. An aligned group never
// runs into the next page, so the bytes read past the zero are always there.
size_t textLength(const char* text) {
#if defined(__GLIBC__)
    return std::strlen(text);
#else
    const char* p = text;
    for (; reinterpret_cast<uintptr_t>(p) % 16 != 0; ++p)
        if (*p == '\0') return static_cast<size_t>(p - text);
    const auto zeroIn = [](uint32_t word) { return (word - 0x01010101u) & ~word & 0x80808080u; };
    for (;; p += 16) {
        uint32_t w[4];
        std::memcpy(w, p, sizeof w);
        if (zeroIn(w[0]) | zeroIn(w[1]) | zeroIn(w[2]) | zeroIn(w[3])) break;
    }
    while (*p != '\0') ++p;
    return static_cast<size_t>(p - text);
#endif
}

// The bytes of a text up to its first zero byte or `bound`, whichever comes
// first, copied in the same pass that finds its end (a long text is then read
// once, not once to measure and again to copy). Gives the number of bytes
// copied; no byte at or past `bound` is read. With 16-byte vectors it goes 64
// bytes a step.
#if defined(__SSE2__) || defined(__i386__)
__attribute__((target("sse2"))) size_t copyTextUpTo(char* to, const char* from, size_t bound) {
    size_t i = 0;
    for (; i < bound && reinterpret_cast<uintptr_t>(to + i) % 16 != 0; ++i) {
        if (from[i] == '\0') return i;
        to[i] = from[i];
    }
    const __m128i zero = _mm_setzero_si128();
    for (; bound - i >= 64; i += 64) {
        const auto* in = reinterpret_cast<const __m128i*>(from + i);
        const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
        const __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) break;
        auto* out = reinterpret_cast<__m128i*>(to + i);
        _mm_store_si128(out, a);
        _mm_store_si128(out + 1, b);
        _mm_store_si128(out + 2, c);
        _mm_store_si128(out + 3, d);
    }
    for (; i < bound && from[i] != '\0'; ++i) to[i] = from[i];
    return i;
}
#else
size_t copyTextUpTo(char* to, const char* from, size_t bound) {
    const void* zero = std::memchr(from, 0, bound);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - from) : bound;
    std::memcpy(to, from, length);
    return length;
}
#endif

}  // namespace tarvex::standalone

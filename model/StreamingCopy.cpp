#include "model/StreamingCopy.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool StreamingCopy::pays(std::size_t pixels) {
#if defined(__SSE2__)
    // Beyond about half of a large last-level cache: smaller copies are read again while still cached.
    constexpr std::size_t cached = (16u << 20) / sizeof(QRgb);
    return pixels > cached;
#else
    (void)pixels;
    return false;
#endif
}

void StreamingCopy::row(QRgb* to, const QRgb* from, std::size_t count, bool streaming) {
#if defined(__SSE2__)
    if (streaming) {
        // Up to the first 16-byte boundary of the destination, then four pixels a store.
        while (count > 0 && (reinterpret_cast<std::uintptr_t>(to) & 15) != 0) {
            *to++ = *from++;
            --count;
        }
        for (; count >= 4; count -= 4, to += 4, from += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        for (; count > 0; --count)
            *to++ = *from++;
        return;
    }
#endif
    (void)streaming;
    std::memcpy(to, from, count * sizeof(QRgb));
}

void StreamingCopy::done(bool streaming) {
#if defined(__SSE2__)
    if (streaming)
        _mm_sfence();
#else
    (void)streaming;
#endif
}

#include "files/formats/BmpRows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace formats {

namespace {

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big)
        v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    return v;
}

inline std::uint32_t widen(std::uint32_t pixel, const BmpRows::Channel& c) {
    return ((pixel >> c.shift) & c.mask) * c.mul >> c.down;
}

} // namespace

BmpRows::Channel BmpRows::channel(std::uint32_t mask) {
    Channel c;
    if (mask == 0)
        return c;
    c.shift = std::uint32_t(std::countr_zero(mask));
    c.mask = mask >> c.shift;
    const auto bits = std::uint32_t(std::bit_width(c.mask));
    if (bits >= 8) {
        c.mul = 1;
        c.down = bits - 8;
        return c;
    }
    // Enough copies of the value side by side to fill 8 bits, then the top 8 of them.
    const std::uint32_t copies = (8 + bits - 1) / bits;
    for (std::uint32_t i = 0; i < copies; ++i)
        c.mul |= 1u << (i * bits);
    c.down = copies * bits - 8;
    return c;
}

BmpRows::Fields BmpRows::fields(std::uint32_t red, std::uint32_t green, std::uint32_t blue,
                                std::uint32_t alpha, bool keepAlpha) {
    Fields f;
    f.red = channel(red);
    f.green = channel(green);
    f.blue = channel(blue);
    if (keepAlpha && alpha != 0) {
        f.alpha = channel(alpha);
        f.alphaOr = 0;
    }
    return f;
}

void BmpRows::buildLut1(const std::uint32_t* palette, std::uint32_t (*lut1)[8]) {
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            lut1[b][i] = palette[(b >> (7 - i)) & 1];
}

void BmpRows::buildPairs4(const std::uint32_t* palette, std::uint64_t* pairs4) {
    // Stored in memory order: the high nibble is the left pixel.
    for (int b = 0; b < 256; ++b) {
        const std::uint32_t pair[2] = {palette[b >> 4], palette[b & 15]};
        std::memcpy(&pairs4[b], pair, 8);
    }
}

void BmpRows::expand1(const std::uint8_t* src, std::uint32_t* dst, int width,
                      const std::uint32_t (*lut1)[8]) {
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i)
        std::memcpy(dst + 8 * i, lut1[src[i]], 32);
    if (const int rest = width % 8)
        std::memcpy(dst + 8 * whole, lut1[src[whole]], std::size_t(rest) * 4);
}

VALDRINE_ROW_LOOP void BmpRows::expand4(const std::uint8_t* __restrict src, std::uint32_t* __restrict dst,
                                        int width, const std::uint64_t* __restrict pairs4) {
    const int whole = width / 2;
    for (int i = 0; i < whole; ++i)
        std::memcpy(dst + 2 * i, &pairs4[src[i]], 8);
    if (width % 2)
        std::memcpy(dst + 2 * whole, &pairs4[src[whole]], 4);
}

VALDRINE_ROW_LOOP void BmpRows::expand8(const std::uint8_t* __restrict src, std::uint32_t* __restrict dst,
                                        int width, const std::uint32_t* __restrict palette) {
    for (int x = 0; x < width; ++x)
        dst[x] = palette[src[x]];
}

VALDRINE_ROW_LOOP void BmpRows::bgr24(const std::uint8_t* src, std::uint32_t* dst, int width) {
    // Four pixels from three words, then opaque alpha; the last pixels of the row bytewise, since a word
    // load there could reach past the data.
    const int groups = width / 4;
    for (int i = 0; i < groups; ++i) {
        const std::uint8_t* s = src + 12 * i;
        const std::uint32_t w0 = load32(s), w1 = load32(s + 4), w2 = load32(s + 8);
        std::uint32_t* d = dst + 4 * i;
        d[0] = w0 | 0xFF000000u;
        d[1] = (w0 >> 24) | (w1 << 8) | 0xFF000000u;
        d[2] = (w1 >> 16) | (w2 << 16) | 0xFF000000u;
        d[3] = (w2 >> 8) | 0xFF000000u;
    }
    for (int x = 4 * groups; x < width; ++x) {
        const std::uint8_t* p = src + 3 * x;
        dst[x] = 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }
}

VALDRINE_ROW_LOOP void BmpRows::bgrx32(const std::uint8_t* src, std::uint32_t* dst, int width,
                                       std::uint32_t alphaOr) {
    for (int x = 0; x < width; ++x)
        dst[x] = load32(src + 4 * x) | alphaOr;
}

VALDRINE_ROW_LOOP void BmpRows::fields16(const std::uint8_t* src, std::uint32_t* dst, int width,
                                         const Fields& f) {
    const Channel r = f.red, g = f.green, b = f.blue, a = f.alpha;
    const std::uint32_t alphaOr = f.alphaOr;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = std::uint32_t(src[2 * x]) | (std::uint32_t(src[2 * x + 1]) << 8);
        dst[x] = alphaOr | (widen(v, a) << 24) | (widen(v, r) << 16) | (widen(v, g) << 8) | widen(v, b);
    }
}

VALDRINE_ROW_LOOP void BmpRows::rgb555(const std::uint8_t* src, std::uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = std::uint32_t(src[2 * x]) | (std::uint32_t(src[2 * x + 1]) << 8);
        const std::uint32_t r = ((v >> 10) & 31) * 33 >> 2, g = ((v >> 5) & 31) * 33 >> 2,
                            b = (v & 31) * 33 >> 2;
        dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

VALDRINE_ROW_LOOP void BmpRows::rgb565(const std::uint8_t* src, std::uint32_t* dst, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = std::uint32_t(src[2 * x]) | (std::uint32_t(src[2 * x + 1]) << 8);
        const std::uint32_t r = ((v >> 11) & 31) * 33 >> 2, g = ((v >> 5) & 63) * 65 >> 4,
                            b = (v & 31) * 33 >> 2;
        dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

VALDRINE_ROW_LOOP void BmpRows::fields32(const std::uint8_t* src, std::uint32_t* dst, int width,
                                         const Fields& f) {
    const Channel r = f.red, g = f.green, b = f.blue, a = f.alpha;
    const std::uint32_t alphaOr = f.alphaOr;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = load32(src + 4 * x);
        dst[x] = alphaOr | (widen(v, a) << 24) | (widen(v, r) << 16) | (widen(v, g) << 8) | widen(v, b);
    }
}

VALDRINE_ROW_LOOP void BmpRows::fill(std::uint32_t* dst, int count, std::uint32_t value) {
    for (int x = 0; x < count; ++x)
        dst[x] = value;
}

void BmpRows::stream(std::uint32_t* dst, const std::uint32_t* src, int count) {
#if defined(__SSE2__)
    // Plain stores up to the destination's first 16-byte boundary, streaming stores from there.
    int x = 0;
    for (; x < count && (reinterpret_cast<std::uintptr_t>(dst + x) & 15) != 0; ++x)
        dst[x] = src[x];
    for (; x + 16 <= count; x += 16)
        for (int k = 0; k < 16; k += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x + k)));
    for (; x + 4 <= count; x += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + x),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)));
    for (; x < count; ++x)
        dst[x] = src[x];
#else
    std::memcpy(dst, src, std::size_t(count) * 4);
#endif
}

void BmpRows::streamDone() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace formats

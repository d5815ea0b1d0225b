#include "files/formats/BmpUnpack512.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(VALDRINE_NO_ROW_CLONES)
#define VALDRINE_UNPACK512 1
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstddef>

namespace formats {

bool BmpUnpack512::available() {
#ifdef VALDRINE_UNPACK512
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
                            __builtin_cpu_supports("gfni");
    return has;
#else
    return false;
#endif
}

void BmpUnpack512::planes(const std::uint32_t* palette, Planes& out) {
    for (int i = 0; i < 256; ++i) {
        out.blue[i] = std::uint8_t(palette[i]);
        out.green[i] = std::uint8_t(palette[i] >> 8);
        out.red[i] = std::uint8_t(palette[i] >> 16);
    }
}

#ifdef VALDRINE_UNPACK512

#define VALDRINE_TARGET512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni")))

// GCC 12 takes the deliberately undefined registers inside its own AVX-512 intrinsics for uninitialised
// values.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// The low n bits set, n in [0, 64].
constexpr std::uint64_t low64(int n) {
    return n >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1;
}
// The store mask of the j-th 16 words of a part block of `rest` words.
constexpr __mmask16 part16(int rest, int j) {
    const int n = rest - 16 * j;
    return __mmask16(n >= 16 ? 0xFFFF : n <= 0 ? 0 : (1u << n) - 1);
}

// expand8's byte order: index k * 16 + j * 4 + t takes pixel j * 16 + k * 4 + t, so that the in-lane
// unpacks that follow the lookups leave pixels 16j..16j+15 in the j-th register, in order.
constexpr std::array<std::uint8_t, 64> expandOrder = [] {
    std::array<std::uint8_t, 64> order{};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            for (int t = 0; t < 4; ++t)
                order[std::size_t(k * 16 + j * 4 + t)] = std::uint8_t(j * 16 + k * 4 + t);
    return order;
}();

// A 256-byte table in four registers, looked up by 64 indices: two 128-entry permutations, then the
// index's top bit chooses.
struct Table256 {
    __m512i a, b, c, d;
    VALDRINE_TARGET512 explicit Table256(const std::uint8_t* t)
        : a(_mm512_load_si512(t))
        , b(_mm512_load_si512(t + 64))
        , c(_mm512_load_si512(t + 128))
        , d(_mm512_load_si512(t + 192)) {}
    VALDRINE_TARGET512 __m512i operator()(__m512i index, __mmask64 top) const {
        return _mm512_mask_blend_epi8(top, _mm512_permutex2var_epi8(a, index, b),
                                      _mm512_permutex2var_epi8(c, index, d));
    }
};

// The 16 lookups of BmpRows::Channel in 32-bit lanes, moved to bits `at` to `at` + 7.
struct Lane32 {
    __m128i shift;
    __m512i mask, mul, rotate, keep;
    VALDRINE_TARGET512 Lane32(const BmpRows::Channel& c, int at)
        : shift(_mm_cvtsi32_si128(int(c.shift)))
        , mask(_mm512_set1_epi32(int(c.mask)))
        , mul(_mm512_set1_epi32(int(c.mul)))
        // The product has the channel's 8 bits at `down`: a rotation brings them to `at` (nothing of the
        // product's other bits lands there, see fields32).
        , rotate(_mm512_set1_epi32(int((std::uint32_t(at) - c.down) & 31)))
        , keep(_mm512_set1_epi32(c.mask ? int(0xFFu << at) : 0)) {}
    VALDRINE_TARGET512 __m512i operator()(__m512i pixel) const {
        const __m512i value = _mm512_mullo_epi32(_mm512_and_si512(_mm512_srl_epi32(pixel, shift), mask), mul);
        return _mm512_and_si512(_mm512_rolv_epi32(value, rotate), keep);
    }
};

// The same in 16-bit lanes, the 8-bit value left at bits 0 to 7.
struct Lane16 {
    __m128i shift, down;
    __m512i mask, mul;
    VALDRINE_TARGET512 explicit Lane16(const BmpRows::Channel& c)
        : shift(_mm_cvtsi32_si128(int(c.shift)))
        , down(_mm_cvtsi32_si128(int(c.down)))
        , mask(_mm512_set1_epi16(short(c.mask & 0xFFFF)))
        , mul(_mm512_set1_epi16(short(c.mul & 0xFFFF))) {}
    VALDRINE_TARGET512 __m512i operator()(__m512i pixel) const {
        return _mm512_srl_epi16(
            _mm512_mullo_epi16(_mm512_and_si512(_mm512_srl_epi16(pixel, shift), mask), mul), down);
    }
};

} // namespace

VALDRINE_TARGET512 void BmpUnpack512::expand1(const std::uint8_t* src, std::uint32_t* dst, int width,
                                              const std::uint32_t* palette) {
    const __m512i zero = _mm512_set1_epi32(int(palette[0])), one = _mm512_set1_epi32(int(palette[1]));
    // Reverses the bits of each byte, so that bit k of the word is pixel k (the left pixel is the high bit).
    const __m128i reverse = _mm_set1_epi64x(0x8040201008040201);
    const auto block = [&](std::uint32_t* d, __m128i bytes, int rest) VALDRINE_TARGET512 {
        const std::uint64_t bits =
            std::uint64_t(_mm_cvtsi128_si64(_mm_gf2p8affine_epi64_epi8(bytes, reverse, 0)));
        for (int j = 0; j < 4; ++j)
            _mm512_mask_storeu_epi32(d + 16 * j, part16(rest, j),
                                     _mm512_mask_blend_epi32(__mmask16(bits >> (16 * j)), zero, one));
    };
    int x = 0;
    for (; x + 64 <= width; x += 64)
        block(dst + x, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x / 8)), 64);
    if (const int rest = width - x)
        block(dst + x, _mm_maskz_loadu_epi8(__mmask16(low64((rest + 7) / 8)), src + x / 8), rest);
}

namespace {

// 4-bit indices through a 16-word table in one register, 64 pixels a block.
struct Expand4 {
    __m512i table, pick, eight, high;
    VALDRINE_TARGET512 explicit Expand4(const std::uint32_t* palette)
        : table(_mm512_loadu_si512(palette))
        // Word k of the j-th 16 takes byte 8j + k / 2 and keeps its high nibble when k is even.
        , pick(_mm512_set_epi32(7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1, 0, 0))
        , eight(_mm512_set1_epi32(8))
        , high(_mm512_set_epi32(0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4)) {}
    // `rest` pixels (up to 64) of the 32 bytes in `bytes`.
    VALDRINE_TARGET512 void block(std::uint32_t* d, __m512i bytes, int rest) const {
        __m512i index = pick;
        for (int j = 0; j < 4; ++j) {
            const __m512i nibble = _mm512_srlv_epi32(_mm512_permutexvar_epi8(index, bytes), high);
            _mm512_mask_storeu_epi32(d + 16 * j, part16(rest, j), _mm512_permutexvar_epi32(nibble, table));
            index = _mm512_add_epi32(index, eight);
        }
    }
    VALDRINE_TARGET512 void row(const std::uint8_t* src, std::uint32_t* dst, int width) const {
        int x = 0;
        for (; x + 64 <= width; x += 64)
            block(dst + x,
                  _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x / 2))),
                  64);
        if (const int rest = width - x)
            block(dst + x, _mm512_maskz_loadu_epi8(low64((rest + 1) / 2), src + x / 2), rest);
    }
};

// 8-bit indices through the palette's byte planes, 64 pixels a block.
struct Expand8 {
    Table256 blue, green, red;
    __m512i order, opaque;
    VALDRINE_TARGET512 explicit Expand8(const BmpUnpack512::Planes& planes)
        : blue(planes.blue)
        , green(planes.green)
        , red(planes.red)
        , order(_mm512_loadu_si512(expandOrder.data()))
        , opaque(_mm512_set1_epi8(-1)) {}
    VALDRINE_TARGET512 void block(std::uint32_t* d, __m512i index, int rest) const {
        index = _mm512_permutexvar_epi8(order, index);
        const __mmask64 top = _mm512_movepi8_mask(index);
        const __m512i b = blue(index, top), g = green(index, top), r = red(index, top);
        const __m512i bg0 = _mm512_unpacklo_epi8(b, g), bg1 = _mm512_unpackhi_epi8(b, g);
        const __m512i ra0 = _mm512_unpacklo_epi8(r, opaque), ra1 = _mm512_unpackhi_epi8(r, opaque);
        _mm512_mask_storeu_epi32(d, part16(rest, 0), _mm512_unpacklo_epi16(bg0, ra0));
        _mm512_mask_storeu_epi32(d + 16, part16(rest, 1), _mm512_unpackhi_epi16(bg0, ra0));
        _mm512_mask_storeu_epi32(d + 32, part16(rest, 2), _mm512_unpacklo_epi16(bg1, ra1));
        _mm512_mask_storeu_epi32(d + 48, part16(rest, 3), _mm512_unpackhi_epi16(bg1, ra1));
    }
    VALDRINE_TARGET512 void row(const std::uint8_t* src, std::uint32_t* dst, int width) const {
        int x = 0;
        for (; x + 64 <= width; x += 64)
            block(dst + x, _mm512_loadu_si512(src + x), 64);
        if (const int rest = width - x)
            block(dst + x, _mm512_maskz_loadu_epi8(low64(rest), src + x), rest);
    }
};

// `count` copies of a pattern of one or two words at pixel `at` of a row `width` wide. Whole stores of 16
// may run past the run up to the row's end: the decoder writes those pixels later (a run-length row is
// written from left to right to its end), and a branch on each run's exact length would mispredict.
VALDRINE_TARGET512 inline void fillRun(std::uint32_t* row, int at, int count, int width, __m512i pattern) {
    std::uint32_t* d = row + at;
    const int room = width - at;
    if (room < 32) {
        const std::uint64_t bits = low64(count);
        _mm512_mask_storeu_epi32(d, __mmask16(bits), pattern);
        if (count > 16)
            _mm512_mask_storeu_epi32(d + 16, __mmask16(bits >> 16), pattern);
        return;
    }
    _mm512_storeu_si512(d, pattern);
    if (count <= 16) // a stroke's run: the store queue, not the branch, limits drawings
        return;
    _mm512_storeu_si512(d + 16, pattern);
    for (int k = 32; k < count; k += 16) {
        if (room - k >= 16)
            _mm512_storeu_si512(d + k, pattern);
        else
            _mm512_mask_storeu_epi32(d + k, part16(room - k, 0), pattern);
    }
}

// The common codes of run-length data, encoded runs and absolute runs, into one row; see
// BmpUnpack512::runLength.
template <bool fourBits, typename Expand>
VALDRINE_TARGET512 inline void runLengthRow(const std::uint8_t* d, std::size_t& p, std::size_t size,
                                            std::uint32_t* row, int& x, int width,
                                            const std::uint32_t* palette, const Expand& expand) {
    std::size_t q = p;
    int at = x;
    while (size - q >= 2) {
        const int count = d[q];
        const int value = d[q + 1];
        if (count > 0) {
            const int n = std::min(count, width - at);
            // RLE4 alternates the two indices, the high nibble first.
            const __m512i pattern =
                fourBits ? _mm512_set1_epi64(std::int64_t(palette[value >> 4]) |
                                             std::int64_t(std::uint64_t(palette[value & 15]) << 32))
                         : _mm512_set1_epi32(int(palette[value]));
            fillRun(row, at, n, width, pattern);
            at += n;
            q += 2;
            continue;
        }
        if (value < 3)
            break;
        // An absolute run, padded to 16 bits; left to the caller when the data does not hold it all.
        const std::size_t bytes = fourBits ? (std::size_t(value) + 1) / 2 : std::size_t(value);
        const std::size_t padded = (bytes + 1) & ~std::size_t(1);
        if (size - q - 2 < padded)
            break;
        const int n = std::min(value, width - at);
        const std::uint8_t* src = d + q + 2;
        if (n <= 64) {
            // As for encoded runs, a whole block where the row has room for it.
            const __m512i indices = _mm512_maskz_loadu_epi8(low64(fourBits ? (n + 1) / 2 : n), src);
            if (width - at >= 64)
                expand.block(row + at, indices, 64);
            else
                expand.block(row + at, indices, n);
        } else {
            expand.row(src, row + at, n);
        }
        at += n;
        q += 2 + padded;
    }
    p = q;
    x = at;
}

} // namespace

VALDRINE_TARGET512 void BmpUnpack512::expand4(const std::uint8_t* src, std::uint32_t* dst, int width,
                                              const std::uint32_t* palette) {
    Expand4(palette).row(src, dst, width);
}

VALDRINE_TARGET512 void BmpUnpack512::expand8(const std::uint8_t* src, std::uint32_t* dst, int width,
                                              const Planes& planes) {
    Expand8(planes).row(src, dst, width);
}

VALDRINE_TARGET512 void BmpUnpack512::runLength4(const std::uint8_t* data, std::size_t& p, std::size_t size,
                                                 std::uint32_t* row, int& x, int width,
                                                 const std::uint32_t* palette) {
    runLengthRow<true>(data, p, size, row, x, width, palette, Expand4(palette));
}

VALDRINE_TARGET512 void BmpUnpack512::runLength8(const std::uint8_t* data, std::size_t& p, std::size_t size,
                                                 std::uint32_t* row, int& x, int width,
                                                 const std::uint32_t* palette, const Planes& planes) {
    runLengthRow<false>(data, p, size, row, x, width, palette, Expand8(planes));
}

VALDRINE_TARGET512 void BmpUnpack512::bgr24(const std::uint8_t* src, std::uint32_t* dst, int width) {
    // Word k takes bytes 3k to 3k + 2; the fourth byte of each word is opaque alpha.
    const __m512i order =
        _mm512_set_epi8(0, 47, 46, 45, 0, 44, 43, 42, 0, 41, 40, 39, 0, 38, 37, 36, 0, 35, 34, 33, 0, 32, 31,
                        30, 0, 29, 28, 27, 0, 26, 25, 24, 0, 23, 22, 21, 0, 20, 19, 18, 0, 17, 16, 15, 0, 14,
                        13, 12, 0, 11, 10, 9, 0, 8, 7, 6, 0, 5, 4, 3, 0, 2, 1, 0);
    const __m512i opaque = _mm512_set1_epi32(int(0xFF000000u));
    constexpr __mmask64 colour = 0x7777777777777777u;
    int x = 0;
    // Whole 64-byte loads while they stay inside the row, then masked ones.
    for (; width - x >= 22; x += 16)
        _mm512_storeu_si512(
            dst + x, _mm512_mask_permutexvar_epi8(opaque, colour, order, _mm512_loadu_si512(src + 3 * x)));
    for (; x < width; x += 16) {
        const int rest = width - x;
        const __m512i bytes = _mm512_maskz_loadu_epi8(low64(3 * (rest < 16 ? rest : 16)), src + 3 * x);
        _mm512_mask_storeu_epi32(dst + x, part16(rest, 0),
                                 _mm512_mask_permutexvar_epi8(opaque, colour, order, bytes));
    }
}

VALDRINE_TARGET512 void BmpUnpack512::fields16(const std::uint8_t* src, std::uint32_t* dst, int width,
                                               const BmpRows::Fields& f) {
    // 32 pixels in 16-bit lanes: blue | green << 8 and red | alpha << 8 side by side, then interleaved
    // into words. The in-lane interleave takes the lanes' halves, so the quarters are reordered first.
    const Lane16 red(f.red), green(f.green), blue(f.blue), alpha(f.alpha);
    const bool hasAlpha = f.alpha.mask != 0;
    const __m512i alphaOr = _mm512_set1_epi16(short(f.alphaOr >> 16));
    const __m512i order = _mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0);
    const auto block = [&](std::uint32_t* d, __m512i pixel, int rest) VALDRINE_TARGET512 {
        pixel = _mm512_permutexvar_epi64(order, pixel);
        const __m512i bg = _mm512_or_si512(blue(pixel), _mm512_slli_epi16(green(pixel), 8));
        __m512i ra = _mm512_or_si512(red(pixel), alphaOr);
        if (hasAlpha)
            ra = _mm512_or_si512(ra, _mm512_slli_epi16(alpha(pixel), 8));
        _mm512_mask_storeu_epi32(d, part16(rest, 0), _mm512_unpacklo_epi16(bg, ra));
        _mm512_mask_storeu_epi32(d + 16, part16(rest, 1), _mm512_unpackhi_epi16(bg, ra));
    };
    int x = 0;
    for (; x + 32 <= width; x += 32)
        block(dst + x, _mm512_loadu_si512(src + 2 * x), 32);
    if (const int rest = width - x)
        block(dst + x, _mm512_maskz_loadu_epi16(__mmask32(low64(rest)), src + 2 * x), rest);
}

VALDRINE_TARGET512 void BmpUnpack512::fields32(const std::uint8_t* src, std::uint32_t* dst, int width,
                                               const BmpRows::Fields& f) {
    const BmpRows::Channel* channels[4] = {&f.blue, &f.green, &f.red, &f.alpha};
    const __m512i alphaOr = _mm512_set1_epi32(int(f.alphaOr));
    bool whole = true;
    for (const BmpRows::Channel* c : channels)
        whole &= c->mask == 0 || c->mul == 1;
    if (whole) {
        // Channels of 8 bits or more: value = bits shift + down to shift + down + 7, so one rotation
        // brings them to their place (they end at or below bit 31) and a mask keeps them.
        __m512i rotate[4], keep[4];
        for (int k = 0; k < 4; ++k) {
            const BmpRows::Channel& c = *channels[k];
            rotate[k] = _mm512_set1_epi32(int((std::uint32_t(8 * k) - c.shift - c.down) & 31));
            keep[k] = _mm512_set1_epi32(c.mask ? int(0xFFu << (8 * k)) : 0);
        }
        const auto convert = [&](__m512i pixel) VALDRINE_TARGET512 {
            __m512i out = alphaOr;
            // out | (rotated & keep)
            for (int k = 0; k < 4; ++k)
                out = _mm512_ternarylogic_epi32(out, _mm512_rolv_epi32(pixel, rotate[k]), keep[k], 0xF8);
            return out;
        };
        int x = 0;
        for (; x + 16 <= width; x += 16)
            _mm512_storeu_si512(dst + x, convert(_mm512_loadu_si512(src + 4 * x)));
        if (const int rest = width - x)
            _mm512_mask_storeu_epi32(dst + x, part16(rest, 0),
                                     convert(_mm512_maskz_loadu_epi32(part16(rest, 0), src + 4 * x)));
        return;
    }
    // Narrower channels are widened by their multiplier: the product holds the 8 bits at `down` and
    // nothing above them, so the rotation to bit 8k puts nothing else under the mask.
    const Lane32 lanes[4] = {Lane32(f.blue, 0), Lane32(f.green, 8), Lane32(f.red, 16), Lane32(f.alpha, 24)};
    const auto convert = [&](__m512i pixel) VALDRINE_TARGET512 {
        return _mm512_ternarylogic_epi32(_mm512_or_si512(lanes[0](pixel), lanes[1](pixel)), lanes[2](pixel),
                                         _mm512_or_si512(lanes[3](pixel), alphaOr), 0xFE);
    };
    int x = 0;
    for (; x + 16 <= width; x += 16)
        _mm512_storeu_si512(dst + x, convert(_mm512_loadu_si512(src + 4 * x)));
    if (const int rest = width - x)
        _mm512_mask_storeu_epi32(dst + x, part16(rest, 0),
                                 convert(_mm512_maskz_loadu_epi32(part16(rest, 0), src + 4 * x)));
}

VALDRINE_TARGET512 void BmpUnpack512::stream(std::uint32_t* dst, const std::uint32_t* src, int count) {
    // Plain stores up to the destination's first cache line boundary, streaming stores from there.
    const int head = std::min(count, int((64 - (reinterpret_cast<std::uintptr_t>(dst) & 63)) & 63) / 4);
    int x = 0;
    for (; x < head; ++x)
        dst[x] = src[x];
    for (; x + 16 <= count; x += 16)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(dst + x), _mm512_loadu_si512(src + x));
    for (; x < count; ++x)
        dst[x] = src[x];
}

#pragma GCC diagnostic pop

#else

// Without the kernels the callers keep to BmpRows (available() is false).
void BmpUnpack512::expand1(const std::uint8_t*, std::uint32_t*, int, const std::uint32_t*) {}
void BmpUnpack512::expand4(const std::uint8_t*, std::uint32_t*, int, const std::uint32_t*) {}
void BmpUnpack512::expand8(const std::uint8_t*, std::uint32_t*, int, const Planes&) {}
void BmpUnpack512::bgr24(const std::uint8_t*, std::uint32_t*, int) {}
void BmpUnpack512::fields16(const std::uint8_t*, std::uint32_t*, int, const BmpRows::Fields&) {}
void BmpUnpack512::fields32(const std::uint8_t*, std::uint32_t*, int, const BmpRows::Fields&) {}
void BmpUnpack512::stream(std::uint32_t*, const std::uint32_t*, int) {}
void BmpUnpack512::runLength4(const std::uint8_t*, std::size_t&, std::size_t, std::uint32_t*, int&, int,
                              const std::uint32_t*) {}
void BmpUnpack512::runLength8(const std::uint8_t*, std::size_t&, std::size_t, std::uint32_t*, int&, int,
                              const std::uint32_t*, const Planes&) {}

#endif

} // namespace formats

#include "files/formats/BmpPack512.h"

#ifdef VALDRINE_PACK512

#include <array>
#include <bit>
#include <immintrin.h>

// GCC 12 takes the intrinsics' deliberately undefined sources (_mm512_undefined_epi32) for uninitialised
// values once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#define VALDRINE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))
#define VALDRINE_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace formats {

namespace {

// The first n of 16 lanes (n <= 16).
inline __mmask16 first16(int n) {
    return __mmask16((1u << n) - 1);
}

inline __mmask64 firstBytes(int n) {
    return n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
}

// The three 48-byte outputs of 64 pixels, byte o of output j being byte o % 3 of pixel (64 j + o) / 3, as
// indices into two registers of 16 pixels each: pixels 16 j to 16 j + 31.
constexpr std::array<std::array<std::uint8_t, 64>, 3> bgrIndices = [] {
    std::array<std::array<std::uint8_t, 64>, 3> t{};
    for (int j = 0; j < 3; ++j)
        for (int o = 0; o < 64; ++o) {
            const int p = (64 * j + o) / 3, k = (64 * j + o) % 3;
            t[std::size_t(j)][std::size_t(o)] = std::uint8_t(4 * (p - 16 * j) + k);
        }
    return t;
}();

// Page words to 32-bit stored words, or to 16-bit ones (the low half of each word), through `words`.
template <typename Words>
VALDRINE_AVX512 inline void store32(const std::uint32_t* src, std::uint8_t* dst, int width,
                                    const Words& words) {
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        for (int k = 0; k < 64; k += 16)
            _mm512_storeu_si512(dst + 4 * (x + k), words(_mm512_loadu_si512(src + x + k)));
    }
    for (; x + 16 <= width; x += 16)
        _mm512_storeu_si512(dst + 4 * x, words(_mm512_loadu_si512(src + x)));
    if (x < width) {
        const __mmask16 m = first16(width - x);
        _mm512_mask_storeu_epi32(dst + 4 * x, m, words(_mm512_maskz_loadu_epi32(m, src + x)));
    }
}

template <typename Words>
VALDRINE_AVX512 inline void store16(const std::uint32_t* src, std::uint8_t* dst, int width,
                                    const Words& words) {
    // The low halves of two registers' words, in order.
    const __m512i low = _mm512_set_epi16(62, 60, 58, 56, 54, 52, 50, 48, 46, 44, 42, 40, 38, 36, 34, 32, 30,
                                         28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m512i a = words(_mm512_loadu_si512(src + x)), b = words(_mm512_loadu_si512(src + x + 16));
        _mm512_storeu_si512(dst + 2 * x, _mm512_permutex2var_epi16(a, low, b));
    }
    if (x < width) {
        const int n = width - x;
        const __m512i a = words(_mm512_maskz_loadu_epi32(first16(n < 16 ? n : 16), src + x));
        const __m512i b = words(_mm512_maskz_loadu_epi32(first16(n > 16 ? n - 16 : 0), src + x + 16));
        _mm512_mask_storeu_epi16(dst + 2 * x, __mmask32((std::uint64_t(1) << n) - 1),
                                 _mm512_permutex2var_epi16(a, low, b));
    }
}

struct Opaque {
    __m512i alpha;
    VALDRINE_AVX512 Opaque()
        : alpha(_mm512_set1_epi32(int(0xFF000000u))) {}
    VALDRINE_AVX512 __m512i operator()(__m512i v) const { return _mm512_or_si512(v, alpha); }
};

// The usual 16-bit layouts: each channel's top bits kept by a mask, then the stored word shifted left by 3
// put together by two multiply-adds (byte pairs into 16 bits, then word pairs into 32), exactly since the
// fields do not overlap and each channel's dropped bits are zero.
struct Fixed16 {
    __m512i keep, bytes, words;
    VALDRINE_AVX512 Fixed16(std::uint32_t kept, std::uint32_t greenUp, std::uint32_t redUp)
        : keep(_mm512_set1_epi32(int(kept)))
        , bytes(_mm512_set1_epi32(int(redUp << 16 | greenUp << 8 | 1)))
        , words(_mm512_set1_epi32(256 << 16 | 1)) {}
    VALDRINE_AVX512 __m512i operator()(__m512i v) const {
        const __m512i pairs = _mm512_maddubs_epi16(_mm512_and_si512(v, keep), bytes);
        return _mm512_srli_epi32(_mm512_madd_epi16(pairs, words), 3);
    }
};

// A | (B & C) for _mm512_ternarylogic_epi32.
constexpr int orAnd = 0xF8;

// (c * mul) >> down << shift, masked, for the channel's byte c: c * mul is c in the word's low `copies`
// bytes (one byte shuffle), and the two shifts one rotation by shift - down, whose bits turned past either
// end fall outside the mask (below its lowest bit, or above its highest since down + its width <= 32).
struct Placed {
    __m512i pick, turn, mask;
    VALDRINE_AVX512 Placed(const BmpPack512::Channel& c, int byte) {
        const int copies = std::popcount(c.mul);
        alignas(16) std::array<std::uint8_t, 16> p{};
        for (int i = 0; i < 16; ++i)
            p[std::size_t(i)] = c.mask != 0 && i % 4 < copies ? std::uint8_t(i / 4 * 4 + byte) : 0x80;
        pick = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(p.data())));
        turn = _mm512_set1_epi32(int((c.shift - c.down) & 31));
        mask = _mm512_set1_epi32(int(c.mask));
    }
    VALDRINE_AVX512 __m512i into(__m512i w, __m512i v) const {
        return _mm512_ternarylogic_epi32(w, _mm512_rolv_epi32(_mm512_shuffle_epi8(v, pick), turn), mask,
                                         orAnd);
    }
};

struct Fields {
    Placed red, green, blue;
    __m512i alpha;
    VALDRINE_AVX512 Fields(const BmpPack512::Channel& r, const BmpPack512::Channel& g,
                           const BmpPack512::Channel& b, std::uint32_t a)
        : red(r, 2)
        , green(g, 1)
        , blue(b, 0)
        , alpha(_mm512_set1_epi32(int(a))) {}
    VALDRINE_AVX512 __m512i operator()(__m512i v) const {
        return blue.into(green.into(red.into(alpha, v), v), v);
    }
};

// Masks of whole bytes, each channel's in its own byte (the usual 32-bit layouts in any order): the words
// are the pixels' bytes moved, one byte shuffle and the alpha bits.
struct Moved {
    __m512i pick, alpha;
    VALDRINE_AVX512 Moved(const std::array<int, 4>& from, std::uint32_t a) {
        alignas(16) std::array<std::uint8_t, 16> p{};
        for (int i = 0; i < 16; ++i)
            p[std::size_t(i)] =
                from[std::size_t(i % 4)] < 0 ? 0x80 : std::uint8_t(i / 4 * 4 + from[std::size_t(i % 4)]);
        pick = _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(p.data())));
        alpha = _mm512_set1_epi32(int(a));
    }
    VALDRINE_AVX512 __m512i operator()(__m512i v) const {
        return _mm512_or_si512(_mm512_shuffle_epi8(v, pick), alpha);
    }

    // For each byte of the stored word, the pixel's byte that fills it (-1: none), when the masks are such.
    static bool wholeBytes(const BmpPack512::Channel& r, const BmpPack512::Channel& g,
                           const BmpPack512::Channel& b, std::array<int, 4>& from) {
        from.fill(-1);
        const BmpPack512::Channel* channels[3] = {&b, &g, &r}; // the pixel's bytes 0, 1, 2
        for (int k = 0; k < 3; ++k) {
            const BmpPack512::Channel& c = *channels[k];
            if (c.mask == 0)
                continue;
            if (c.mask != 0xFFu << c.shift || c.shift % 8 != 0 || from[c.shift / 8] >= 0)
                return false;
            from[c.shift / 8] = k;
        }
        return true;
    }
};

} // namespace

bool BmpPack512::supported(int bits) {
    static const bool words = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                              __builtin_cpu_supports("avx512vl");
    static const bool bytes = words && __builtin_cpu_supports("avx512vbmi");
    return bits == 24 ? bytes : words;
}

// 64 pixels into three full registers of bytes, each permuted from two registers of pixels; the last pixels
// sixteen (48 bytes) at a time, then under masks.
VALDRINE_AVX512_VBMI void BmpPack512::bgr24(const std::uint32_t* src, std::uint8_t* dst, int width) {
    const __m512i i0 = _mm512_loadu_si512(bgrIndices[0].data()),
                  i1 = _mm512_loadu_si512(bgrIndices[1].data()),
                  i2 = _mm512_loadu_si512(bgrIndices[2].data());
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        const __m512i a = _mm512_loadu_si512(src + x), b = _mm512_loadu_si512(src + x + 16),
                      c = _mm512_loadu_si512(src + x + 32), d = _mm512_loadu_si512(src + x + 48);
        std::uint8_t* out = dst + 3 * x;
        _mm512_storeu_si512(out, _mm512_permutex2var_epi8(a, i0, b));
        _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi8(b, i1, c));
        _mm512_storeu_si512(out + 128, _mm512_permutex2var_epi8(c, i2, d));
    }
    for (; x + 16 <= width; x += 16)
        _mm512_mask_storeu_epi8(dst + 3 * x, firstBytes(48),
                                _mm512_permutexvar_epi8(i0, _mm512_loadu_si512(src + x)));
    if (x < width) {
        const int n = width - x;
        _mm512_mask_storeu_epi8(dst + 3 * x, firstBytes(3 * n),
                                _mm512_permutexvar_epi8(i0, _mm512_maskz_loadu_epi32(first16(n), src + x)));
    }
}

VALDRINE_AVX512 void BmpPack512::bgrx32(const std::uint32_t* src, std::uint8_t* dst, int width) {
    store32(src, dst, width, Opaque());
}

VALDRINE_AVX512 void BmpPack512::rgb555(const std::uint32_t* src, std::uint8_t* dst, int width) {
    store16(src, dst, width, Fixed16(0xF8F8F8, 32, 4));
}

VALDRINE_AVX512 void BmpPack512::rgb565(const std::uint32_t* src, std::uint8_t* dst, int width) {
    store16(src, dst, width, Fixed16(0xF8FCF8, 64, 8));
}

VALDRINE_AVX512 void BmpPack512::fields16(const std::uint32_t* src, std::uint8_t* dst, int width,
                                          const Channel& r, const Channel& g, const Channel& b,
                                          std::uint32_t alpha) {
    store16(src, dst, width, Fields(r, g, b, alpha));
}

VALDRINE_AVX512 void BmpPack512::fields32(const std::uint32_t* src, std::uint8_t* dst, int width,
                                          const Channel& r, const Channel& g, const Channel& b,
                                          std::uint32_t alpha) {
    std::array<int, 4> from;
    if (Moved::wholeBytes(r, g, b, from))
        return store32(src, dst, width, Moved(from, alpha));
    store32(src, dst, width, Fields(r, g, b, alpha));
}

} // namespace formats

#endif

#include "files/formats/BmpPaletteMap512.h"

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(VALDRINE_NO_ROW_CLONES)
#define VALDRINE_PALETTE_512 1
#include <immintrin.h>
#define VALDRINE_512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni")))
#define VALDRINE_512_INLINE                                                                                  \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,gfni"), always_inline))
#endif

namespace formats {

#ifdef VALDRINE_PALETTE_512
// GCC 12 takes the intrinsics' deliberately undefined pass-through operands for uninitialised values.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

// The table's slots, in BmpPaletteMap512's order of tables.
enum Table { displaceTable, indexTable, redTable, greenTable, blueTable };

// Whether the bit matrix maps bytes one to one: its rows independent (Gaussian elimination).
bool invertible(std::uint64_t matrix) {
    std::array<std::uint8_t, 8> rows;
    for (std::size_t i = 0; i < 8; ++i)
        rows[i] = std::uint8_t(matrix >> (8 * i));
    for (std::size_t bit = 0; bit < 8; ++bit) {
        std::size_t pivot = bit;
        while (pivot < 8 && !(rows[pivot] >> bit & 1))
            ++pivot;
        if (pivot == 8)
            return false;
        std::swap(rows[bit], rows[pivot]);
        for (std::size_t i = 0; i < 8; ++i)
            if (i != bit && (rows[i] >> bit & 1))
                rows[i] = std::uint8_t(rows[i] ^ rows[bit]);
    }
    return true;
}

// The hashes' matrices, the same sequence for every table (the output does not depend on them).
struct Random {
    std::uint64_t state = 0x243F6A8885A308D3u;
    std::uint64_t operator()() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
};

// A slot that no colour hashes to holds the first colour, which hashes to its own slot: a pixel that
// reaches an empty slot differs from it.
void fillSlots(std::uint8_t (*tables)[256], std::size_t slots, const std::uint32_t* keys,
               const std::uint8_t* indices, const std::int16_t* keyAt) {
    for (std::size_t s = 0; s < slots; ++s) {
        const std::size_t k = keyAt[s] < 0 ? 0 : std::size_t(keyAt[s]);
        tables[indexTable][s] = indices[k];
        tables[redTable][s] = std::uint8_t(keys[k] >> 16);
        tables[greenTable][s] = std::uint8_t(keys[k] >> 8);
        tables[blueTable][s] = std::uint8_t(keys[k]);
    }
}

struct Rgb {
    __m512i r, g, b;
};

// Which byte of a pixel (0 blue, 1 green, 2 red) each of the vectors r, g and b takes, by order: the
// hash of 256 slots may leave out b (see Large).
constexpr int orders[3][3] = {{2, 1, 0}, {2, 0, 1}, {1, 0, 2}};

// The bytes of 64 pixels regrouped, per order: b then g of 32 pixels, and r of 32 pixels (twice).
struct SplitBytes {
    std::array<std::uint8_t, 64> bg, r;
};
constexpr auto splitBytes = [] {
    std::array<SplitBytes, 3> t{};
    for (std::size_t o = 0; o < 3; ++o)
        for (int j = 0; j < 64; ++j) {
            t[o].bg[std::size_t(j)] = std::uint8_t(4 * (j % 32) + (j < 32 ? orders[o][2] : orders[o][1]));
            t[o].r[std::size_t(j)] = std::uint8_t(4 * (j % 32) + orders[o][0]);
        }
    return t;
}();

struct Split {
    __m512i bg, r;
};

VALDRINE_512_INLINE inline Split splitFor(int order) {
    return {_mm512_loadu_si512(splitBytes[std::size_t(order)].bg.data()),
            _mm512_loadu_si512(splitBytes[std::size_t(order)].r.data())};
}

VALDRINE_512_INLINE inline Rgb split(const Split& s, __m512i v0, __m512i v1, __m512i v2, __m512i v3) {
    const __m512i bg01 = _mm512_permutex2var_epi8(v0, s.bg, v1),
                  bg23 = _mm512_permutex2var_epi8(v2, s.bg, v3);
    const __m512i r01 = _mm512_permutex2var_epi8(v0, s.r, v1), r23 = _mm512_permutex2var_epi8(v2, s.r, v3);
    return {_mm512_shuffle_i64x2(r01, r23, 0x44), _mm512_shuffle_i64x2(bg01, bg23, 0xEE),
            _mm512_shuffle_i64x2(bg01, bg23, 0x44)};
}

VALDRINE_512_INLINE inline Rgb loadAll(const Split& s, const std::uint32_t* p) {
    return split(s, _mm512_loadu_si512(p), _mm512_loadu_si512(p + 16), _mm512_loadu_si512(p + 32),
                 _mm512_loadu_si512(p + 48));
}

// The first n pixels (0 < n < 64), the others zero: nothing past them is read.
inline __mmask16 part(int n, int k) {
    const int left = std::clamp(n - 16 * k, 0, 16);
    return __mmask16((1u << left) - 1);
}

VALDRINE_512_INLINE inline Rgb loadPart(const Split& s, const std::uint32_t* p, int n) {
    return split(s, _mm512_maskz_loadu_epi32(part(n, 0), p), _mm512_maskz_loadu_epi32(part(n, 1), p + 16),
                 _mm512_maskz_loadu_epi32(part(n, 2), p + 32), _mm512_maskz_loadu_epi32(part(n, 3), p + 48));
}

inline __mmask64 firstBytes(int n) {
    return n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
}

struct Matrices {
    __m512i r, g, b;
};

VALDRINE_512_INLINE inline Matrices matrices(const std::uint64_t* m) {
    return {_mm512_set1_epi64(std::int64_t(m[0])), _mm512_set1_epi64(std::int64_t(m[1])),
            _mm512_set1_epi64(std::int64_t(m[2]))};
}

VALDRINE_512_INLINE inline __m512i hash(const Rgb& p, const Matrices& m) {
    return _mm512_ternarylogic_epi32(_mm512_gf2p8affine_epi64_epi8(p.r, m.r, 0),
                                     _mm512_gf2p8affine_epi64_epi8(p.g, m.g, 0),
                                     _mm512_gf2p8affine_epi64_epi8(p.b, m.b, 0), 0x96); // a ^ b ^ c
}

// The bytes of the slots' colours that differ from the pixels', or-ed into `diff`.
VALDRINE_512_INLINE inline __m512i differ(__m512i diff, const Rgb& p, __m512i r, __m512i g, __m512i b) {
    diff = _mm512_ternarylogic_epi32(diff, p.r, r, 0xF6); // a | (b ^ c)
    diff = _mm512_ternarylogic_epi32(diff, p.g, g, 0xF6);
    return _mm512_ternarylogic_epi32(diff, p.b, b, 0xF6);
}

// 256 bytes in four registers, looked up with two permutations and a blend on the index's high bit.
struct Lut {
    __m512i t0, t1, t2, t3;
};

VALDRINE_512_INLINE inline Lut lut(const std::uint8_t* p) {
    return {_mm512_loadu_si512(p), _mm512_loadu_si512(p + 64), _mm512_loadu_si512(p + 128),
            _mm512_loadu_si512(p + 192)};
}

VALDRINE_512_INLINE inline __m512i look(const Lut& t, __m512i i, __mmask64 high) {
    return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(t.t0, i, t.t1),
                                  _mm512_permutex2var_epi8(t.t2, i, t.t3));
}

// 256 slots: bucket = hash A, slot = hash B ^ displacement[bucket]. Where the table fills all 256, the
// bucket hash leaves b out and hash B maps b one to one (for given r and g): a pixel whose r and g equal
// those of its slot's colour then has its b too, so b needs no comparison (TwoChecks).
template <bool TwoChecks> struct Large {
    Matrices bucket, slot;
    Lut displace, index, red, green, blue;
};

template <bool TwoChecks>
VALDRINE_512_INLINE inline Large<TwoChecks> large(const std::uint8_t (*tables)[256], const std::uint64_t* m) {
    return {
        matrices(m),           matrices(m + 3),         lut(tables[displaceTable]), lut(tables[indexTable]),
        lut(tables[redTable]), lut(tables[greenTable]), lut(tables[blueTable])};
}

template <bool TwoChecks>
VALDRINE_512_INLINE inline __m512i indices(const Large<TwoChecks>& t, const Rgb& p, __m512i& diff) {
    const __m512i bucket = TwoChecks ? _mm512_xor_si512(_mm512_gf2p8affine_epi64_epi8(p.r, t.bucket.r, 0),
                                                        _mm512_gf2p8affine_epi64_epi8(p.g, t.bucket.g, 0))
                                     : hash(p, t.bucket);
    const __m512i slot =
        _mm512_xor_si512(hash(p, t.slot), look(t.displace, bucket, _mm512_movepi8_mask(bucket)));
    const __mmask64 high = _mm512_movepi8_mask(slot);
    if constexpr (TwoChecks) {
        diff = _mm512_ternarylogic_epi32(diff, p.r, look(t.red, slot, high), 0xF6);
        diff = _mm512_ternarylogic_epi32(diff, p.g, look(t.green, slot, high), 0xF6);
    } else {
        diff = differ(diff, p, look(t.red, slot, high), look(t.green, slot, high), look(t.blue, slot, high));
    }
    return look(t.index, slot, high);
}

// 64 slots: one permutation a lookup (it reads the slot's low six bits).
struct Small {
    Matrices slot;
    __m512i index, red, green, blue;
};

VALDRINE_512_INLINE inline Small small(const std::uint8_t (*tables)[256], const std::uint64_t* m) {
    return {matrices(m + 3), _mm512_loadu_si512(tables[indexTable]), _mm512_loadu_si512(tables[redTable]),
            _mm512_loadu_si512(tables[greenTable]), _mm512_loadu_si512(tables[blueTable])};
}

VALDRINE_512_INLINE inline __m512i indices(const Small& t, const Rgb& p, __m512i& diff) {
    const __m512i slot = hash(p, t.slot);
    diff = differ(diff, p, _mm512_permutexvar_epi8(slot, t.red), _mm512_permutexvar_epi8(slot, t.green),
                  _mm512_permutexvar_epi8(slot, t.blue));
    return _mm512_permutexvar_epi8(slot, t.index);
}

// Two indices (below 16) to a byte, the left one in the high bits: 32 bytes.
VALDRINE_512_INLINE inline __m256i pairs(__m512i ix) {
    return _mm512_cvtepi16_epi8(_mm512_maddubs_epi16(ix, _mm512_set1_epi16(0x0110)));
}

template <typename Hash, bool Four>
VALDRINE_512 bool mapRow(const std::uint8_t (*tables)[256], const std::uint64_t* m, int order,
                         const std::uint32_t* src, std::uint8_t* dst, int width) {
    Hash t;
    if constexpr (std::is_same_v<Hash, Small>)
        t = small(tables, m);
    else
        t = large<std::is_same_v<Hash, Large<true>>>(tables, m);
    const Split bytes = splitFor(order);
    // Left to right: the writer takes the page's rows top down, so the walk goes up through memory.
    __m512i diff = _mm512_setzero_si512();
    const int whole = width / 64 * 64;
    for (int x = 0; x < whole; x += 64) {
        const __m512i ix = indices(t, loadAll(bytes, src + x), diff);
        if constexpr (Four)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x / 2), pairs(ix));
        else
            _mm512_storeu_si512(dst + x, ix);
    }
    if (whole < width) {
        const int n = width - whole;
        __m512i tail = _mm512_setzero_si512();
        const __m512i ix =
            _mm512_maskz_mov_epi8(firstBytes(n), indices(t, loadPart(bytes, src + whole, n), tail));
        diff = _mm512_or_si512(diff, _mm512_maskz_mov_epi8(firstBytes(n), tail));
        if constexpr (Four)
            _mm256_mask_storeu_epi8(dst + whole / 2, __mmask32(firstBytes((n + 1) / 2)), pairs(ix));
        else
            _mm512_mask_storeu_epi8(dst + whole, firstBytes(n), ix);
    }
    return _mm512_test_epi8_mask(diff, diff) == 0;
}

VALDRINE_512 bool twoBits(const std::uint32_t* src, std::uint8_t* dst, int width,
                          const std::uint32_t* colours, const std::uint8_t* indices) {
    const __m512i low = _mm512_set1_epi32(0xFFFFFF);
    const __m512i first = _mm512_set1_epi32(int(colours[0])), second = _mm512_set1_epi32(int(colours[1]));
    const std::uint64_t firstBits = indices[0] & 1 ? ~0ull : 0, secondBits = indices[1] & 1 ? ~0ull : 0;
    // Reverses the bits of each byte: the mask's first pixel is its low bit, the file's the high bit.
    const __m128i reverse = _mm_set1_epi64x(std::int64_t(0x8040201008040201u));
    std::uint64_t missed = 0;
    // Left to right, as mapRow.
    for (int x = 0; x < width; x += 64) {
        const int n = std::min(64, width - x);
        std::uint64_t isFirst = 0, isSecond = 0;
        for (int k = 0; k < 4; ++k) {
            const __m512i key =
                _mm512_and_si512(n == 64 ? _mm512_loadu_si512(src + x + 16 * k)
                                         : _mm512_maskz_loadu_epi32(part(n, k), src + x + 16 * k),
                                 low);
            isFirst |= std::uint64_t(_mm512_cmpeq_epi32_mask(key, first)) << (16 * k);
            isSecond |= std::uint64_t(_mm512_cmpeq_epi32_mask(key, second)) << (16 * k);
        }
        const std::uint64_t valid = firstBytes(n);
        missed |= ~(isFirst | isSecond) & valid;
        const std::uint64_t bits = ((isFirst & firstBits) | (isSecond & secondBits)) & valid;
        const __m128i bytes = _mm_gf2p8affine_epi64_epi8(_mm_cvtsi64_si128(std::int64_t(bits)), reverse, 0);
        if (n == 64)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x / 8), bytes);
        else
            _mm_mask_storeu_epi8(dst + x / 8, __mmask16((1u << ((n + 7) / 8)) - 1), bytes);
    }
    return missed == 0;
}

// The hash of each key, 64 a step.
VALDRINE_512 void hashKeys(const std::uint64_t* m, const std::uint32_t* keys, std::size_t count,
                           std::uint8_t* out) {
    const Matrices matrix = matrices(m);
    const Split bytes = splitFor(0);
    for (std::size_t k = 0; k < count; k += 64) {
        const int n = int(std::min<std::size_t>(64, count - k));
        _mm512_mask_storeu_epi8(out + k, firstBytes(n), hash(loadPart(bytes, keys + k, n), matrix));
    }
}

} // namespace

bool BmpPaletteMap512::supported() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
                            __builtin_cpu_supports("gfni");
    return has;
}

bool BmpPaletteMap512::build(const std::uint32_t* colours, std::size_t entries) {
    m_slots = 0;
    if (!supported() || entries == 0 || entries > 256)
        return false;
    // The distinct colours, each with its lowest index: colour << 8 | index sorted.
    std::array<std::uint32_t, 256> sorted;
    for (std::size_t i = 0; i < entries; ++i)
        sorted[i] = (colours[i] & 0xFFFFFF) << 8 | std::uint32_t(i);
    std::sort(sorted.begin(), sorted.begin() + std::ptrdiff_t(entries));
    std::array<std::uint32_t, 256> keys;
    std::array<std::uint8_t, 256> indices;
    std::size_t count = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        if (count > 0 && keys[count - 1] == sorted[i] >> 8)
            continue;
        keys[count] = sorted[i] >> 8;
        indices[count] = std::uint8_t(sorted[i]);
        ++count;
    }
    m_built4 = false;
    m_order = 0;
    m_twoChecks = false;
    if (count <= 16 && seekSmall(keys.data(), indices.data(), count)) {
        m_slots = 64;
        m_built4 = entries <= 16;
        return true;
    }
    // A full table: each order in turn leaves one channel out of the comparison.
    for (int order = 0; order < 3 && count == 256; ++order) {
        std::array<std::uint32_t, 256> ordered;
        for (std::size_t k = 0; k < count; ++k) {
            ordered[k] = 0;
            for (int c = 0; c < 3; ++c)
                ordered[k] |= (keys[k] >> (8 * orders[order][c]) & 0xFF) << (16 - 8 * c);
        }
        if (seekLarge(ordered.data(), indices.data(), count, true)) {
            m_slots = 256;
            m_order = order;
            m_twoChecks = true;
            return true;
        }
    }
    if (seekLarge(keys.data(), indices.data(), count, false)) {
        m_slots = 256;
        return true;
    }
    return false;
}

bool BmpPaletteMap512::seekSmall(const std::uint32_t* keys, const std::uint8_t* indices, std::size_t count) {
    // Sixteen colours or fewer fall in distinct slots of 64 under one random linear map in a few tries.
    Random random;
    for (int attempt = 0; attempt < 256; ++attempt) {
        for (std::size_t i = 3; i < 6; ++i)
            m_matrices[i] = random();
        std::array<std::uint8_t, 256> slotOf;
        hashKeys(m_matrices + 3, keys, count, slotOf.data());
        std::array<std::int16_t, 256> keyAt;
        keyAt.fill(-1);
        bool clash = false;
        for (std::size_t k = 0; k < count && !clash; ++k) {
            const std::size_t s = slotOf[k] & 63;
            clash = keyAt[s] >= 0;
            keyAt[s] = std::int16_t(k);
        }
        if (clash)
            continue;
        fillSlots(m_tables, 64, keys, indices, keyAt.data());
        return true;
    }
    return false;
}

bool BmpPaletteMap512::seekLarge(const std::uint32_t* keys, const std::uint8_t* indices, std::size_t count,
                                 bool twoChecks) {
    // Hash and displace: the colours go into 256 buckets by one hash, then bucket by bucket, the largest
    // first, each is given the displacement (xor-ed into a second hash) that puts all its colours in free
    // slots. A bucket of one colour always finds one; the larger ones come while most slots are free.
    Random random;
    std::array<std::uint8_t, 256> bucketOf, slotOf;
    for (int attempt = 0; attempt < (twoChecks ? 12 : 32); ++attempt) {
        for (std::uint64_t& m : m_matrices)
            m = random();
        if (twoChecks) {
            // The bucket without b, the slot one to one in b.
            m_matrices[2] = 0;
            while (!invertible(m_matrices[5]))
                m_matrices[5] = random();
        }
        hashKeys(m_matrices, keys, count, bucketOf.data());
        hashKeys(m_matrices + 3, keys, count, slotOf.data());
        // Each bucket's colours as a list: its first, then each one's next.
        std::array<std::int16_t, 256> first, next, size{};
        first.fill(-1);
        for (std::size_t k = 0; k < count; ++k) {
            next[k] = first[bucketOf[k]];
            first[bucketOf[k]] = std::int16_t(k);
            ++size[bucketOf[k]];
        }
        // The buckets of two colours or more, largest first.
        std::array<std::uint8_t, 256> shared;
        std::size_t sharedCount = 0;
        for (std::size_t b = 0; b < 256; ++b) {
            shared[sharedCount] = std::uint8_t(b);
            sharedCount += size[b] >= 2;
        }
        std::sort(shared.begin(), shared.begin() + std::ptrdiff_t(sharedCount),
                  [&size](std::uint8_t a, std::uint8_t b) { return size[a] > size[b]; });

        std::array<std::uint64_t, 4> used{};
        std::array<std::int16_t, 256> keyAt;
        keyAt.fill(-1);
        const auto take = [&](std::size_t b, std::uint32_t d) {
            m_tables[displaceTable][b] = std::uint8_t(d);
            for (std::int16_t k = first[b]; k >= 0; k = next[std::size_t(k)]) {
                const std::uint32_t s = slotOf[std::size_t(k)] ^ d;
                used[s / 64] |= std::uint64_t(1) << (s % 64);
                keyAt[s] = k;
            }
        };
        bool placed = true;
        for (std::size_t i = 0; i < sharedCount && placed; ++i) {
            const std::size_t b = shared[i];
            std::array<std::uint8_t, 256> h;
            std::size_t n = 0;
            for (std::int16_t k = first[b]; k >= 0; k = next[std::size_t(k)])
                h[n++] = slotOf[std::size_t(k)];
            // Two colours with one slot hash never part.
            for (std::size_t a = 0; a < n && placed; ++a)
                for (std::size_t c = a + 1; c < n; ++c)
                    placed &= h[a] != h[c];
            std::uint32_t d = 0;
            for (; d < 256 && placed; ++d) {
                bool free = true;
                for (std::size_t j = 0; j < n; ++j) {
                    const std::uint32_t s = h[j] ^ d;
                    free &= (used[s / 64] >> (s % 64) & 1) == 0;
                }
                if (free)
                    break;
            }
            placed = placed && d < 256;
            if (placed)
                take(b, d);
        }
        if (!placed)
            continue;
        // The buckets of one colour: any free slot, the first one.
        for (std::size_t b = 0; b < 256; ++b) {
            if (size[b] == 0)
                m_tables[displaceTable][b] = 0;
            if (size[b] != 1)
                continue;
            std::size_t w = 0;
            while (used[w] == ~0ull)
                ++w;
            const auto s = std::uint32_t(64 * w + std::size_t(std::countr_one(used[w])));
            take(b, s ^ slotOf[std::size_t(first[b])]);
        }
        fillSlots(m_tables, 256, keys, indices, keyAt.data());
        return true;
    }
    return false;
}

bool BmpPaletteMap512::map8(const std::uint32_t* src, std::uint8_t* dst, int width) const {
    if (m_slots == 64)
        return mapRow<Small, false>(m_tables, m_matrices, m_order, src, dst, width);
    if (m_twoChecks)
        return mapRow<Large<true>, false>(m_tables, m_matrices, m_order, src, dst, width);
    return mapRow<Large<false>, false>(m_tables, m_matrices, m_order, src, dst, width);
}

bool BmpPaletteMap512::map4(const std::uint32_t* src, std::uint8_t* dst, int width) const {
    return m_built4 && mapRow<Small, true>(m_tables, m_matrices, m_order, src, dst, width);
}

bool BmpPaletteMap512::mapTwoBits(const std::uint32_t* src, std::uint8_t* dst, int width,
                                  const std::uint32_t* colours, const std::uint8_t* indices) {
    return twoBits(src, dst, width, colours, indices);
}

#pragma GCC diagnostic pop

#else

bool BmpPaletteMap512::supported() {
    return false;
}

bool BmpPaletteMap512::build(const std::uint32_t*, std::size_t) {
    return false;
}

bool BmpPaletteMap512::map8(const std::uint32_t*, std::uint8_t*, int) const {
    return false;
}

bool BmpPaletteMap512::map4(const std::uint32_t*, std::uint8_t*, int) const {
    return false;
}

bool BmpPaletteMap512::mapTwoBits(const std::uint32_t*, std::uint8_t*, int, const std::uint32_t*,
                                  const std::uint8_t*) {
    return false;
}

#endif

} // namespace formats

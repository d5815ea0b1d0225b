#include "files/formats/BmpRowEncoder.h"

#include "files/formats/BmpPack512.h"
#include "files/formats/BmpPaletteMap512.h"
#include "files/formats/BmpRows.h" // VALDRINE_ROW_LOOP
#include "files/formats/BmpWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace formats {

namespace {

inline void store32(std::uint8_t* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::big)
        v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    std::memcpy(p, &v, 4);
}

VALDRINE_ROW_LOOP void rowBgr24(const std::uint32_t* src, std::uint8_t* dst, int width) {
    // Four pixels into three words; the last pixels of the row bytewise.
    const int groups = width / 4;
    for (int i = 0; i < groups; ++i) {
        const std::uint32_t* p = src + 4 * i;
        std::uint8_t* d = dst + 12 * i;
        store32(d, (p[0] & 0xFFFFFF) | (p[1] << 24));
        store32(d + 4, ((p[1] >> 8) & 0xFFFF) | (p[2] << 16));
        store32(d + 8, ((p[2] >> 16) & 0xFF) | (p[3] << 8));
    }
    for (int x = 4 * groups; x < width; ++x) {
        dst[3 * x] = std::uint8_t(src[x]);
        dst[3 * x + 1] = std::uint8_t(src[x] >> 8);
        dst[3 * x + 2] = std::uint8_t(src[x] >> 16);
    }
}

VALDRINE_ROW_LOOP void rowBgrx32(const std::uint32_t* src, std::uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x)
        store32(dst + 4 * x, src[x] | 0xFF000000u);
}

using Channel = BmpRowEncoder::Channel;

// The next row's pixels are fetched while this one is encoded, a few cache lines ahead of each block of
// pixels (the writer goes top down, which the hardware prefetcher follows too, so this matters less).
template <typename Body>
[[gnu::always_inline]] inline void inBlocks(const std::uint32_t* next, int width, Body body) {
    constexpr int block = 64;
    for (int from = 0; from < width; from += block) {
        const int to = std::min(width, from + block);
        for (int k = from; k < to; k += 16)
            __builtin_prefetch(next + k);
        body(from, to);
    }
}

inline std::uint32_t place(std::uint32_t v8, const Channel& n) {
    return ((v8 * n.mul) >> n.down << n.shift) & n.mask;
}

VALDRINE_ROW_LOOP void rowFields16(const std::uint32_t* __restrict src, std::uint8_t* __restrict dst,
                                   int width, const std::uint32_t* next, Channel r, Channel g, Channel b,
                                   std::uint32_t a) {
    inBlocks(next, width, [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const std::uint32_t v = src[x];
            const std::uint32_t w =
                a | place((v >> 16) & 0xFF, r) | place((v >> 8) & 0xFF, g) | place(v & 0xFF, b);
            dst[2 * x] = std::uint8_t(w);
            dst[2 * x + 1] = std::uint8_t(w >> 8);
        }
    });
}

// The two usual 16-bit layouts with their masks as constants: each channel's high bits.
VALDRINE_ROW_LOOP void rowRgb555(const std::uint32_t* __restrict src, std::uint8_t* __restrict dst, int width,
                                 const std::uint32_t* next) {
    inBlocks(next, width, [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const std::uint32_t v = src[x];
            const std::uint32_t w = ((v >> 9) & 0x7C00) | ((v >> 6) & 0x03E0) | ((v >> 3) & 0x001F);
            dst[2 * x] = std::uint8_t(w);
            dst[2 * x + 1] = std::uint8_t(w >> 8);
        }
    });
}

VALDRINE_ROW_LOOP void rowRgb565(const std::uint32_t* __restrict src, std::uint8_t* __restrict dst, int width,
                                 const std::uint32_t* next) {
    inBlocks(next, width, [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const std::uint32_t v = src[x];
            const std::uint32_t w = ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x001F);
            dst[2 * x] = std::uint8_t(w);
            dst[2 * x + 1] = std::uint8_t(w >> 8);
        }
    });
}

VALDRINE_ROW_LOOP void rowFields32(const std::uint32_t* src, std::uint8_t* dst, int width, Channel r,
                                   Channel g, Channel b, std::uint32_t a) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = src[x];
        store32(dst + 4 * x, a | place((v >> 16) & 0xFF, r) | place((v >> 8) & 0xFF, g) | place(v & 0xFF, b));
    }
}

// Indices packed two or eight to a byte, the left pixel in the high bits.
VALDRINE_ROW_LOOP void pack4(const std::uint8_t* ix, std::uint8_t* dst, int width) {
    const int whole = width / 2;
    for (int j = 0; j < whole; ++j)
        dst[j] = std::uint8_t((ix[2 * j] << 4) | (ix[2 * j + 1] & 15));
    if (width % 2)
        dst[whole] = std::uint8_t(ix[width - 1] << 4);
}

VALDRINE_ROW_LOOP void pack1(const std::uint8_t* ix, std::uint8_t* dst, int width) {
    const int whole = width / 8;
    for (int j = 0; j < whole; ++j) {
        const std::uint8_t* q = ix + 8 * j;
        dst[j] = std::uint8_t(((q[0] & 1) << 7) | ((q[1] & 1) << 6) | ((q[2] & 1) << 5) | ((q[3] & 1) << 4) |
                              ((q[4] & 1) << 3) | ((q[5] & 1) << 2) | ((q[6] & 1) << 1) | (q[7] & 1));
    }
    if (const int rest = width % 8) {
        std::uint8_t v = 0;
        for (int k = 0; k < rest; ++k)
            v = std::uint8_t(v | ((ix[8 * whole + k] & 1) << (7 - k)));
        dst[whole] = v;
    }
}

// Pixels to table indices by a perfect hash: a multiplier is sought under which the table's distinct
// colours (as page words, 0xFFRRGGBB) fall in distinct slots, so each pixel takes one lookup and one
// comparison with the colour found there, without a branch; a row with a colour outside the table is
// mapped again pixel by pixel to the nearest entries.
constexpr std::uint32_t maxHashBits = 14;
constexpr std::uint32_t minHashBits = 6;
constexpr std::uint32_t noSlot = 0xFFFF;

// Each slot holds colour << 8 | index. The pointers are restrict so that the compiler knows the index
// bytes written do not change the slots, and gathers the lookups (AVX2) instead of a scalar loop.
VALDRINE_ROW_LOOP bool mapRow(const std::uint32_t* __restrict src, std::uint8_t* __restrict ix, int width,
                              const std::uint32_t* next, std::uint32_t multiplier, std::uint32_t shift,
                              const std::uint32_t* __restrict slots) {
    std::uint32_t wrong = 0;
    inBlocks(next, width, [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const std::uint32_t pixel = src[x];
            const std::uint32_t entry = slots[(pixel * multiplier) >> shift];
            ix[x] = std::uint8_t(entry);
            wrong |= (entry >> 8) ^ (pixel & 0xFFFFFF);
        }
    });
    return wrong == 0;
}

// Two-colour tables (1 bit, mostly): each pixel compared with both colours, which vectorises across pixels
// (a table of 16 compared so takes more work than the hash below). `colours` holds `N` distinct colours
// (unused ones 0xFFFFFFFF, which no key equals) and `indices` their lowest table index.
template <int N>
[[gnu::always_inline]] inline bool mapFew(const std::uint32_t* __restrict src, std::uint8_t* __restrict ix,
                                          int width, const std::uint32_t* next, const std::uint32_t* colours,
                                          const std::uint8_t* indices) {
    std::uint32_t missed = 0;
    inBlocks(next, width, [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            const std::uint32_t key = src[x] & 0xFFFFFF;
            std::uint32_t index = 0, hit = 0;
            for (int j = 0; j < N; ++j) {
                const std::uint32_t same = 0u - std::uint32_t(key == colours[j]);
                index |= same & indices[j];
                hit |= same;
            }
            ix[x] = std::uint8_t(index);
            missed |= ~hit;
        }
    });
    return missed == 0;
}

VALDRINE_ROW_LOOP bool mapTwo(const std::uint32_t* src, std::uint8_t* ix, int width,
                              const std::uint32_t* next, const std::uint32_t* colours,
                              const std::uint8_t* indices) {
    return mapFew<2>(src, ix, width, next, colours, indices);
}

#if defined(__SSE2__) && !defined(VALDRINE_NO_ROW_CLONES)
#define VALDRINE_TWO_BITS 1
// Bit k of a byte moved to bit 7 - k.
constexpr std::array<std::uint8_t, 256> reversedBits = [] {
    std::array<std::uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 8; ++k)
            if (v & (1 << k))
                t[std::size_t(v)] = std::uint8_t(t[std::size_t(v)] | (0x80 >> k));
    return t;
}();

// A 1-bit row of a two-colour table straight from the comparisons, eight pixels to a byte (the left one in
// the high bit), without the row of indices: the comparisons' masks give the bits.
bool mapTwoBits(const std::uint32_t* src, std::uint8_t* dst, int width, const std::uint32_t* next,
                const std::uint32_t* colours, const std::uint8_t* indices) {
    const __m128i colour = _mm_set1_epi32(0xFFFFFF);
    const __m128i first = _mm_set1_epi32(int(colours[0])), second = _mm_set1_epi32(int(colours[1]));
    const __m128i firstBit = _mm_set1_epi32(-int(indices[0] & 1)),
                  secondBit = _mm_set1_epi32(-int(indices[1] & 1));
    __m128i hit = _mm_set1_epi32(-1);
    const int whole = width / 8;
    for (int j = 0; j < whole; ++j) {
        __builtin_prefetch(next + 8 * j);
        int bits = 0;
        for (int half = 0; half < 2; ++half) {
            const __m128i key = _mm_and_si128(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 8 * j + 4 * half)), colour);
            const __m128i isFirst = _mm_cmpeq_epi32(key, first), isSecond = _mm_cmpeq_epi32(key, second);
            hit = _mm_and_si128(hit, _mm_or_si128(isFirst, isSecond));
            const __m128i set =
                _mm_or_si128(_mm_and_si128(isFirst, firstBit), _mm_and_si128(isSecond, secondBit));
            bits |= _mm_movemask_ps(_mm_castsi128_ps(set)) << (4 * half);
        }
        dst[j] = reversedBits[std::size_t(bits)];
    }
    bool missed = _mm_movemask_epi8(hit) != 0xFFFF;
    if (const int rest = width % 8) {
        std::uint32_t v = 0;
        for (int k = 0; k < rest; ++k) {
            const std::uint32_t key = src[8 * whole + k] & 0xFFFFFF;
            missed |= key != colours[0] && key != colours[1];
            v |= std::uint32_t(key == colours[1] ? indices[1] & 1 : indices[0] & 1) << (7 - k);
        }
        dst[whole] = std::uint8_t(v);
    }
    return !missed;
}
#endif

} // namespace

class BmpRowEncoder::PaletteMapper {
public:
    PaletteMapper(const std::vector<std::uint32_t>& table, std::size_t entries)
        : m_table(table.begin(), table.begin() + std::ptrdiff_t(entries)) {
        m_colours.fill(0xFFFFFFFFu);
        for (std::size_t i = 0; i < entries; ++i)
            m_colours[i] = m_table[i] & 0xFFFFFF;
        // The lowest index of each distinct colour, as nearestIndex gives it: two or fewer colours are
        // compared with each pixel, more go into the hash.
        std::size_t few = 0;            // distinct colours, counted up to three
        m_fewColours.fill(0xFFFFFFFFu); // no colour: no key equals it
        for (std::size_t i = 0; i < entries && few <= 2; ++i) {
            if (m_colours[i] == m_fewColours[0] || m_colours[i] == m_fewColours[1])
                continue;
            if (few < 2) {
                m_fewColours[few] = m_colours[i];
                m_fewIndices[few] = std::uint8_t(i);
            }
            ++few;
        }
        m_few = few <= 2;
        // The AVX-512 kernels' hash where the processor has them, else the one below.
        if (m_fast.build(m_colours.data(), entries) || m_few)
            return;
        // The smallest table (16 slots per colour squared, where most multipliers separate them) that
        // keeps the lookups in the nearest cache, the largest for 256 colours.
        std::uint32_t bits = minHashBits;
        while (bits < maxHashBits && (std::size_t(1) << bits) < 16 * entries * entries)
            ++bits;
        m_perfect = seek(entries, bits, 64);
    }

    // A 1-bit row straight from the pixels where the table has two colours and the row no other.
    bool mapBits(const std::uint32_t* src, std::uint8_t* dst, int width, const std::uint32_t* next) {
        if (BmpPaletteMap512::supported())
            return m_few &&
                   BmpPaletteMap512::mapTwoBits(src, dst, width, m_fewColours.data(), m_fewIndices.data());
#ifdef VALDRINE_TWO_BITS
        return m_few && mapTwoBits(src, dst, width, next, m_fewColours.data(), m_fewIndices.data());
#else
        (void)src, (void)dst, (void)width, (void)next;
        return false;
#endif
    }

    // A 4-bit row straight from the pixels where the AVX-512 kernels apply and the row has table colours
    // only.
    bool mapNibbles(const std::uint32_t* src, std::uint8_t* dst, int width) {
        return m_fast.built() && m_fast.nibbles() && m_fast.map4(src, dst, width);
    }

    void map(const std::uint32_t* src, std::uint8_t* ix, int width, const std::uint32_t* next) {
        if (m_fast.built() && m_fast.map8(src, ix, width))
            return;
        if (m_few && mapTwo(src, ix, width, next, m_fewColours.data(), m_fewIndices.data()))
            return;
        if (m_perfect && mapRow(src, ix, width, next, m_multiplier, m_shift, m_slots.data()))
            return;
        // Colours outside the table: each pixel to its nearest entry, runs of one colour looked up once.
        std::uint32_t last = 0xFFFFFFFFu;
        std::uint8_t lastIndex = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t key = src[x] & 0xFFFFFF;
            if (key != last) {
                last = key;
                lastIndex = std::uint8_t(BmpWriter::nearestIndex(m_table, key));
            }
            ix[x] = lastIndex;
        }
    }

private:
    // Seeks a multiplier that puts the table's distinct colours in distinct slots of a table of 2^bits.
    bool seek(std::size_t entries, std::uint32_t bits, int attempts) {
        const std::uint32_t shift = 32 - bits;
        std::vector<std::uint16_t> used(std::size_t(1) << bits, std::uint16_t(noSlot));
        std::vector<std::uint32_t> filled; // the slots one attempt took, emptied after a clash
        filled.reserve(entries);
        std::uint32_t m = 0x9E3779B1u;
        for (int attempt = 0; attempt < attempts; ++attempt, m = m * 0x2C1B3C6Du + 0x68E31DA4u) {
            const std::uint32_t multiplier = m | 1;
            for (std::uint32_t s : filled)
                used[s] = noSlot;
            filled.clear();
            bool clash = false;
            for (std::size_t i = 0; i < entries && !clash; ++i) {
                const std::uint32_t s = ((0xFF000000u | m_colours[i]) * multiplier) >> shift;
                if (used[s] == noSlot) {
                    used[s] = std::uint16_t(i);
                    filled.push_back(s);
                } else {
                    clash = m_colours[used[s]] != m_colours[i]; // else a repeat: the lower index stays
                }
            }
            if (clash)
                continue;
            m_multiplier = multiplier;
            m_shift = shift;
            // An empty slot holds the first colour's entry: that colour hashes to its own slot, so no
            // pixel of it reaches this one, and any pixel that does fails the comparison.
            const auto entry = [this](std::uint32_t i) { return m_colours[i] << 8 | i; };
            m_slots.resize(used.size());
            for (std::size_t s = 0; s < used.size(); ++s)
                m_slots[s] = entry(used[s] == noSlot ? 0 : used[s]);
            return true;
        }
        return false;
    }

    std::vector<std::uint32_t> m_table;
    BmpPaletteMap512 m_fast; // built where the processor has the instructions
    std::array<std::uint32_t, 256> m_colours;
    std::vector<std::uint32_t> m_slots;
    std::uint32_t m_multiplier = 0;
    std::uint32_t m_shift = 32;
    bool m_perfect = false;
    bool m_few = false;
    std::array<std::uint32_t, 2> m_fewColours;
    std::array<std::uint8_t, 2> m_fewIndices{};
};

BmpRowEncoder::BmpRowEncoder(const BmpFormat& format, std::uint16_t bits, std::size_t maskCount,
                             std::size_t tableEntries, int width)
    : m_bits(bits)
    , m_width(width)
    , m_rowBytes((std::size_t(width) * bits + 31) / 32 * 4) {
    if (bits <= 8) {
        m_palette = std::make_unique<PaletteMapper>(format.colorTable, tableEntries);
        m_indices = std::make_unique<std::uint8_t[]>(std::size_t(width));
    } else if (bits == 16 || bits == 32) {
        const bool masks = maskCount != 0;
        // A channel narrowed into its mask keeps its high bits; a mask wider than 8 bits gets them
        // replicated.
        const auto narrow = [](std::uint32_t mask) {
            Channel n;
            if (mask == 0)
                return n;
            n.shift = std::uint32_t(std::countr_zero(mask));
            n.mask = mask;
            const auto maskBits = std::uint32_t(std::bit_width(mask >> n.shift));
            const std::uint32_t copies = (maskBits + 7) / 8;
            for (std::uint32_t i = 0; i < copies; ++i)
                n.mul |= 1u << (8 * i);
            n.down = copies * 8 - maskBits;
            return n;
        };
        m_red = narrow(masks ? format.redMask : (bits == 16 ? 0x7C00 : 0xFF0000));
        m_green = narrow(masks ? format.greenMask : (bits == 16 ? 0x03E0 : 0xFF00));
        m_blue = narrow(masks ? format.blueMask : (bits == 16 ? 0x001F : 0xFF));
        m_alphaBits = maskCount == 4 ? format.alphaMask : 0;
        const std::uint32_t r = masks ? format.redMask : 0x7C00, g = masks ? format.greenMask : 0x03E0,
                            b = masks ? format.blueMask : 0x001F;
        if (bits == 16 && m_alphaBits == 0 && b == 0x001F)
            m_layout16 = (r == 0x7C00 && g == 0x03E0) ? 555 : (r == 0xF800 && g == 0x07E0) ? 565 : 0;
        m_standard32 =
            bits == 32 &&
            (!masks || (format.redMask == 0xFF0000 && format.greenMask == 0xFF00 && format.blueMask == 0xFF));
    }
}

BmpRowEncoder::~BmpRowEncoder() = default;

#ifdef VALDRINE_PACK512
void BmpRowEncoder::encode512(const std::uint32_t* src, std::uint8_t* dst) {
    const int width = m_width;
    if (m_bits == 24)
        return BmpPack512::bgr24(src, dst, width);
    if (m_bits == 32 && m_standard32)
        return BmpPack512::bgrx32(src, dst, width);
    if (m_bits == 32)
        return BmpPack512::fields32(src, dst, width, m_red, m_green, m_blue, m_alphaBits);
    if (m_layout16 == 555)
        return BmpPack512::rgb555(src, dst, width);
    if (m_layout16 == 565)
        return BmpPack512::rgb565(src, dst, width);
    BmpPack512::fields16(src, dst, width, m_red, m_green, m_blue, m_alphaBits);
}
#endif

void BmpRowEncoder::encode(const std::uint32_t* src, std::uint8_t* dst, const std::uint32_t* next) {
    const int width = m_width;
    std::memset(dst + m_rowBytes - 4, 0, 4); // the padding lies within the last word
#ifdef VALDRINE_PACK512
    if (m_bits >= 16 && BmpPack512::supported(m_bits))
        return encode512(src, dst);
#endif
    switch (m_bits) {
    case 24:
        return rowBgr24(src, dst, width);
    case 32:
        if (m_standard32)
            return rowBgrx32(src, dst, width);
        return rowFields32(src, dst, width, m_red, m_green, m_blue, m_alphaBits);
    case 16:
        if (m_layout16 == 555)
            return rowRgb555(src, dst, width, next);
        if (m_layout16 == 565)
            return rowRgb565(src, dst, width, next);
        return rowFields16(src, dst, width, next, m_red, m_green, m_blue, m_alphaBits);
    default:
        break;
    }
    // Palette depths: indices first, then packed.
    if (m_bits == 8) {
        m_palette->map(src, dst, width, next);
        return;
    }
    if (m_bits == 1 && m_palette->mapBits(src, dst, width, next))
        return;
    if (m_bits == 4 && m_palette->mapNibbles(src, dst, width))
        return;
    std::uint8_t* ix = m_indices.get();
    m_palette->map(src, ix, width, next);
    if (m_bits == 4)
        pack4(ix, dst, width);
    else
        pack1(ix, dst, width);
}

} // namespace formats

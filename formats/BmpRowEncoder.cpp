#include "formats/BmpRowEncoder.h"

#include "formats/BmpRows.h" // VALDRINE_ROW_LOOP
#include "formats/BmpWriter.h"

#include <bit>
#include <cstring>

namespace formats {

namespace {

using Masks = BmpRowEncoder::Masks;

inline void store32(std::uint8_t* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::big)
        v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    std::memcpy(p, &v, 4);
}

inline std::uint32_t place(std::uint32_t v8, const BmpRowEncoder::Channel& n) {
    return ((v8 * n.mul) >> n.down << n.shift) & n.mask;
}

inline std::uint32_t fields(std::uint32_t v, const Masks& m) {
    return m.alpha | place((v >> 16) & 0xFF, m.red) | place((v >> 8) & 0xFF, m.green) |
           place(v & 0xFF, m.blue);
}

VALDRINE_ROW_LOOP void bgr24(const std::uint32_t* src, std::uint8_t* dst, int width, const Masks&) {
    for (int x = 0; x < width; ++x) {
        dst[3 * x] = std::uint8_t(src[x]);
        dst[3 * x + 1] = std::uint8_t(src[x] >> 8);
        dst[3 * x + 2] = std::uint8_t(src[x] >> 16);
    }
}

// The standard 8-8-8 masks: the page word with its spare byte set.
VALDRINE_ROW_LOOP void bgrx32(const std::uint32_t* src, std::uint8_t* dst, int width, const Masks&) {
    for (int x = 0; x < width; ++x)
        store32(dst + 4 * x, src[x] | 0xFF000000u);
}

VALDRINE_ROW_LOOP void fields16(const std::uint32_t* src, std::uint8_t* dst, int width, const Masks& masks) {
    const Masks m = masks;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t w = fields(src[x], m);
        dst[2 * x] = std::uint8_t(w);
        dst[2 * x + 1] = std::uint8_t(w >> 8);
    }
}

VALDRINE_ROW_LOOP void fields32(const std::uint32_t* src, std::uint8_t* dst, int width, const Masks& masks) {
    const Masks m = masks;
    for (int x = 0; x < width; ++x)
        store32(dst + 4 * x, fields(src[x], m));
}

// Indices packed two to a byte (the left pixel in the high nibble) or eight (the left in the high bit).
VALDRINE_ROW_LOOP void pack4(const std::uint8_t* ix, std::uint8_t* dst, int width) {
    for (int j = 0; j < (width + 1) / 2; ++j)
        dst[j] = std::uint8_t((ix[2 * j] << 4) | (ix[2 * j + 1] & 15));
}

VALDRINE_ROW_LOOP void pack1(const std::uint8_t* ix, std::uint8_t* dst, int width) {
    for (int j = 0; j < (width + 7) / 8; ++j) {
        const std::uint8_t* q = ix + 8 * j;
        dst[j] = std::uint8_t(((q[0] & 1) << 7) | ((q[1] & 1) << 6) | ((q[2] & 1) << 5) | ((q[3] & 1) << 4) |
                              ((q[4] & 1) << 3) | ((q[5] & 1) << 2) | ((q[6] & 1) << 1) | (q[7] & 1));
    }
}

// A row of indices by the perfect hash of BmpRowEncoder::seekHash; false when a pixel's colour is not the
// one in its slot. The pointers are restrict so that the compiler knows the index bytes written do not
// change the slots, and gathers the lookups.
VALDRINE_ROW_LOOP bool hashRow(const std::uint32_t* __restrict src, std::uint8_t* __restrict ix, int width,
                               std::uint32_t multiplier, std::uint32_t shift,
                               const std::uint32_t* __restrict slots) {
    std::uint32_t wrong = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t entry = slots[(src[x] * multiplier) >> shift];
        ix[x] = std::uint8_t(entry);
        wrong |= (entry >> 8) ^ (src[x] & 0xFFFFFF);
    }
    return wrong == 0;
}

// A row of a two-colour table (the 1-bit depth, black and white pages): each pixel compared with both
// colours, a loop without lookups that the compiler vectorises whole, where the hash's lookups are
// assembled one by one (the 1-bit write took 1.7 times as long). A pixel of the first colour takes index
// 0 also when both are the same, as the hash gives it.
VALDRINE_ROW_LOOP bool twoColourRow(const std::uint32_t* __restrict src, std::uint8_t* __restrict ix,
                                    int width, std::uint32_t first, std::uint32_t second) {
    std::uint32_t wrong = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t colour = src[x] & 0xFFFFFF;
        ix[x] = colour != first;
        wrong |= colour != first && colour != second;
    }
    return wrong == 0;
}

// A channel narrowed into its mask keeps its high bits; a mask wider than 8 bits gets them replicated.
BmpRowEncoder::Channel narrow(std::uint32_t mask) {
    BmpRowEncoder::Channel n;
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
}

} // namespace

BmpRowEncoder::BmpRowEncoder(const BmpFormat& format, std::uint16_t bits, std::size_t maskCount,
                             std::size_t tableEntries, int width)
    : m_width(width)
    , m_rowBytes((std::size_t(width) * bits + 31) / 32 * 4) {
    if (bits <= 8) {
        m_table.assign(format.colorTable.begin(), format.colorTable.begin() + std::ptrdiff_t(tableEntries));
        // Packed depths map a row to indices first, with room for the last byte's unused pixels.
        m_indices.assign(std::size_t(width) + 8, 0);
        if (m_table.size() != 2)
            seekHash();
        m_layout = bits == 1 ? Layout::Palette1 : bits == 4 ? Layout::Palette4 : Layout::Palette8;
        return;
    }
    if (bits == 24)
        return;
    const bool masks = maskCount != 0;
    const std::uint32_t red = masks ? format.redMask : (bits == 16 ? 0x7C00 : 0xFF0000);
    const std::uint32_t green = masks ? format.greenMask : (bits == 16 ? 0x03E0 : 0xFF00);
    const std::uint32_t blue = masks ? format.blueMask : (bits == 16 ? 0x001F : 0xFF);
    m_masks = {narrow(red), narrow(green), narrow(blue), maskCount == 4 ? format.alphaMask : 0};
    const bool standard32 = red == 0xFF0000 && green == 0xFF00 && blue == 0xFF;
    m_layout = bits == 16 ? Layout::Fields16 : standard32 ? Layout::Bgrx32 : Layout::Fields32;
}

// Pixels to table indices by a perfect hash: a multiplier is sought under which the table's distinct
// colours (as page words, 0xFFRRGGBB) fall in distinct slots of colour << 8 | index, so each pixel takes one
// lookup and one comparison with the colour found there. The smallest table (16 slots per colour squared,
// where most multipliers separate them) that keeps the lookups in the nearest cache, the largest for 256.
bool BmpRowEncoder::seekHash() {
    constexpr std::uint32_t noSlot = 0xFFFF;
    const std::size_t entries = m_table.size();
    std::uint32_t bits = 6;
    while (bits < 14 && (std::size_t(1) << bits) < 16 * entries * entries)
        ++bits;
    const std::uint32_t shift = 32 - bits;
    const auto colour = [this](std::size_t i) { return m_table[i] & 0xFFFFFF; };
    std::vector<std::uint16_t> used;
    std::uint32_t m = 0x9E3779B1u;
    for (int attempt = 0; attempt < 64; ++attempt, m = m * 0x2C1B3C6Du + 0x68E31DA4u) {
        const std::uint32_t multiplier = m | 1;
        used.assign(std::size_t(1) << bits, std::uint16_t(noSlot));
        bool clash = false;
        for (std::size_t i = 0; i < entries && !clash; ++i) {
            const std::uint32_t s = ((0xFF000000u | colour(i)) * multiplier) >> shift;
            if (used[s] == noSlot)
                used[s] = std::uint16_t(i);
            else
                clash = colour(used[s]) != colour(i); // else a repeat: the lower index stays
        }
        if (clash)
            continue;
        m_multiplier = multiplier;
        m_shift = shift;
        // An empty slot holds the first colour's entry: that colour hashes to its own slot, so no pixel of
        // it reaches this one, and any pixel that does fails the comparison.
        m_slots.resize(used.size());
        for (std::size_t s = 0; s < used.size(); ++s) {
            const std::size_t i = used[s] == noSlot ? 0 : used[s];
            m_slots[s] = colour(i) << 8 | std::uint32_t(i);
        }
        return true;
    }
    return false;
}

void BmpRowEncoder::mapToIndices(const std::uint32_t* src, std::uint8_t* ix) {
    const int width = m_width;
    const bool mapped =
        m_table.size() == 2
            ? twoColourRow(src, ix, width, m_table[0] & 0xFFFFFF, m_table[1] & 0xFFFFFF)
            : !m_slots.empty() && hashRow(src, ix, width, m_multiplier, m_shift, m_slots.data());
    if (mapped)
        return;
    // Colours outside the table (or a page word with another top byte): each pixel to its nearest entry,
    // runs of one colour looked up once.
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

void BmpRowEncoder::encode(const std::uint32_t* src, std::uint8_t* dst) {
    std::memset(dst + m_rowBytes - 4, 0, 4); // the padding lies within the last word
    const int width = m_width;
    switch (m_layout) {
    case Layout::Palette1:
        mapToIndices(src, m_indices.data());
        return pack1(m_indices.data(), dst, width);
    case Layout::Palette4:
        mapToIndices(src, m_indices.data());
        return pack4(m_indices.data(), dst, width);
    case Layout::Palette8:
        return mapToIndices(src, dst);
    case Layout::Bgr24:
        return bgr24(src, dst, width, m_masks);
    case Layout::Bgrx32:
        return bgrx32(src, dst, width, m_masks);
    case Layout::Fields16:
        return fields16(src, dst, width, m_masks);
    case Layout::Fields32:
        return fields32(src, dst, width, m_masks);
    }
}

} // namespace formats

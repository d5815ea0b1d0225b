#include "formats/BmpRows.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace formats {

namespace {

using Tables = BmpRows::Tables;
using Layout = BmpRows::Layout;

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

// Each pixel is the first colour with the bits in which the second differs where its bit is set: plain
// arithmetic that the compiler vectorises, where a table of the pixels of each byte cost twice as long.
VALDRINE_ROW_LOOP void expand1(const std::uint8_t* __restrict src, std::uint32_t* __restrict dst, int width,
                               const Tables& t) {
    const std::uint32_t first = t.palette[0];
    const std::uint32_t differ = first ^ t.palette[1];
    auto pixel = [=](std::uint32_t byte, int bit) {
        return first ^ (differ & (0u - ((byte >> (7 - bit)) & 1u)));
    };
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i)
        for (int bit = 0; bit < 8; ++bit)
            dst[8 * i + bit] = pixel(src[i], bit);
    for (int x = 8 * whole; x < width; ++x)
        dst[x] = pixel(src[whole], x % 8);
}

// 4 bits: the two pixels of each whole byte copied from its table entry, then the one of a last half byte.
VALDRINE_ROW_LOOP void expand4(const std::uint8_t* src, std::uint32_t* dst, int width, const Tables& t) {
    const int whole = width / 2;
    for (int i = 0; i < whole; ++i)
        std::memcpy(dst + 2 * i, t.bytePixels[src[i]].data(), 8);
    if (width % 2)
        dst[width - 1] = t.bytePixels[src[whole]][0];
}

// The pointers do not overlap (restrict: the compiler then gathers the lookups).
VALDRINE_ROW_LOOP void expand8(const std::uint8_t* __restrict src, std::uint32_t* __restrict dst, int width,
                               const Tables& t) {
    const std::uint32_t* __restrict palette = t.palette.data();
    for (int x = 0; x < width; ++x)
        dst[x] = palette[src[x]];
}

VALDRINE_ROW_LOOP void bgr24(const std::uint8_t* src, std::uint32_t* dst, int width, const Tables&) {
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

// The standard 8-8-8 masks: the stored word with alphaOr or-ed in.
VALDRINE_ROW_LOOP void bgrx32(const std::uint8_t* src, std::uint32_t* dst, int width, const Tables& t) {
    for (int x = 0; x < width; ++x)
        dst[x] = load32(src + 4 * x) | t.alphaOr;
}

// 16-bit pixels through the given channels. Inlined with constant channels (the usual layouts, below), it
// becomes constant shifts and multiplies, which take half the time of variable ones.
[[gnu::always_inline]] inline void fields16With(const std::uint8_t* src, std::uint32_t* dst, int width,
                                                std::uint32_t alphaOr, BmpRows::Channel r, BmpRows::Channel g,
                                                BmpRows::Channel b, BmpRows::Channel a) {
    for (int x = 0; x < width; ++x) {
        std::uint16_t stored;
        std::memcpy(&stored, src + 2 * x, 2);
        if constexpr (std::endian::native == std::endian::big)
            stored = std::uint16_t(stored >> 8 | stored << 8);
        const std::uint32_t v = stored;
        dst[x] = alphaOr | (widen(v, a) << 24) | (widen(v, r) << 16) | (widen(v, g) << 8) | widen(v, b);
    }
}

VALDRINE_ROW_LOOP void fields16(const std::uint8_t* src, std::uint32_t* dst, int width, const Tables& t) {
    fields16With(src, dst, width, t.alphaOr, t.red, t.green, t.blue, t.alpha);
}

template <std::uint32_t red, std::uint32_t green, std::uint32_t blue>
[[gnu::always_inline]] inline void opaque16(const std::uint8_t* src, std::uint32_t* dst, int width) {
    constexpr BmpRows::Channel r = BmpRows::channel(red), g = BmpRows::channel(green),
                               b = BmpRows::channel(blue);
    fields16With(src, dst, width, 0xFF000000u, r, g, b, {});
}

VALDRINE_ROW_LOOP void rgb555(const std::uint8_t* src, std::uint32_t* dst, int width, const Tables&) {
    opaque16<0x7C00, 0x3E0, 0x1F>(src, dst, width);
}

VALDRINE_ROW_LOOP void rgb565(const std::uint8_t* src, std::uint32_t* dst, int width, const Tables&) {
    opaque16<0xF800, 0x7E0, 0x1F>(src, dst, width);
}

VALDRINE_ROW_LOOP void fields32(const std::uint8_t* src, std::uint32_t* dst, int width, const Tables& t) {
    const BmpRows::Channel r = t.red, g = t.green, b = t.blue, a = t.alpha;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = load32(src + 4 * x);
        dst[x] = t.alphaOr | (widen(v, a) << 24) | (widen(v, r) << 16) | (widen(v, g) << 8) | widen(v, b);
    }
}

} // namespace

std::array<std::uint32_t, 256> BmpRows::paletteOf(const BmpFormat& f) {
    std::array<std::uint32_t, 256> palette;
    palette.fill(0xFF000000u);
    const std::size_t n = std::min<std::size_t>(f.colorTable.size(), 256);
    for (std::size_t i = 0; i < n; ++i)
        palette[i] = 0xFF000000u | f.colorTable[i];
    return palette;
}

// The one place that chooses the loop for a format.
BmpRows::Decoder BmpRows::decoderFor(const BmpFormat& f, bool keepAlpha) {
    Decoder d;
    if (f.bitCount <= 8) {
        const auto palette = paletteOf(f);
        d.tables.palette = palette;
        const int bits = f.bitCount;
        for (int b = 0; b < 256 && bits == 4; ++b)
            d.tables.bytePixels[b] = {palette[std::size_t(b >> 4)], palette[std::size_t(b & 15)]};
        d.layout = bits == 1 ? Layout::Bytes1 : bits == 4 ? Layout::Bytes4 : Layout::Palette8;
        return d;
    }
    if (f.bitCount == 24) {
        d.layout = Layout::Bgr24;
        return d;
    }
    // Uncompressed 32-bit data has its alpha, if any, in the fourth byte.
    const std::uint32_t alphaMask =
        (f.compression == BmpFormat::rgb && f.bitCount == 32) ? 0xFF000000u : f.alphaMask;
    d.tables.red = channel(f.redMask);
    d.tables.green = channel(f.greenMask);
    d.tables.blue = channel(f.blueMask);
    if (keepAlpha && alphaMask != 0) {
        d.tables.alpha = channel(alphaMask);
        d.tables.alphaOr = 0;
    }
    const bool standard32 = f.bitCount == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 &&
                            f.blueMask == 0xFF && (alphaMask == 0xFF000000u || d.tables.alphaOr != 0);
    d.layout = f.bitCount == 16 ? Layout::Fields16 : standard32 ? Layout::Bgrx32 : Layout::Fields32;
    if (f.bitCount == 16 && d.tables.alphaOr != 0 && f.blueMask == 0x1F) {
        if (f.redMask == 0x7C00 && f.greenMask == 0x3E0)
            d.layout = Layout::Rgb555;
        else if (f.redMask == 0xF800 && f.greenMask == 0x7E0)
            d.layout = Layout::Rgb565;
    }
    return d;
}

void BmpRows::Decoder::row(const std::uint8_t* src, std::uint32_t* dst, int width) const {
    switch (layout) {
    case Layout::Bytes1:
        return expand1(src, dst, width, tables);
    case Layout::Bytes4:
        return expand4(src, dst, width, tables);
    case Layout::Palette8:
        return expand8(src, dst, width, tables);
    case Layout::Bgr24:
        return bgr24(src, dst, width, tables);
    case Layout::Bgrx32:
        return bgrx32(src, dst, width, tables);
    case Layout::Fields16:
        return fields16(src, dst, width, tables);
    case Layout::Rgb555:
        return rgb555(src, dst, width, tables);
    case Layout::Rgb565:
        return rgb565(src, dst, width, tables);
    case Layout::Fields32:
        return fields32(src, dst, width, tables);
    }
}

} // namespace formats

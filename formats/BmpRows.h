#pragma once

#include "formats/BmpFormat.h"

#include <array>
#include <bit>
#include <cstdint>

// The row loops are plain loops that the compiler vectorises; with GCC on Linux it also builds an AVX2
// version of each (gathers for the lookups, 32-bit multiplies), picked when the program loads on a
// processor that has it. The tests run both (the plain ones under an emulated processor without AVX2).
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define VALDRINE_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VALDRINE_ROW_LOOP
#endif

namespace formats {

// The row loops of the BMP reader: one stored row in, 0xAARRGGBB words out, one plain loop per pixel
// layout, without branches or calls in its body so that the compiler vectorises it. The caller checks
// that the source holds the pixels it asks for; rows start on a byte.
struct BmpRows {
    // One colour channel of a bit-field pixel, widened to 8 bits by replicating its high bits so that full
    // scale stays 255: value = ((pixel >> shift) & mask) * mul >> down.
    struct Channel {
        std::uint32_t shift = 0;
        std::uint32_t mask = 0;
        std::uint32_t mul = 0;
        std::uint32_t down = 0;
    };

    // What a row loop reads besides the row: the palette (256 opaque words, black past the file's table),
    // or the channels of the masks and the bits or-ed into every word (0xFF000000 for opaque output).
    struct Tables {
        std::array<std::uint32_t, 256> palette{};
        // 4 bits: the two pixels of each byte value, looked up a byte at a time.
        std::array<std::uint32_t, 2> bytePixels[256];
        Channel red, green, blue, alpha;
        std::uint32_t alphaOr = 0xFF000000u;
    };

    // The stored pixel layouts, each with its loop.
    // Rgb555 and Rgb565: 16-bit fields in the two usual layouts, without alpha.
    enum class Layout { Bytes1, Bytes4, Palette8, Bgr24, Bgrx32, Fields16, Rgb555, Rgb565, Fields32 };

    // The layout and tables for uncompressed or bit-field pixels of `format`. keepAlpha: 32-bit pixels keep
    // their fourth byte (uncompressed) or their alpha mask's bits (bit fields), as BmpReader::decodeDib.
    struct Decoder {
        Layout layout = Layout::Bgr24;
        Tables tables;
        // Decodes the first `width` pixels of a row through the layout's loop.
        void row(const std::uint8_t* src, std::uint32_t* dst, int width) const;
    };
    static Decoder decoderFor(const BmpFormat& format, bool keepAlpha);

    // The 256 opaque words of a palette depth: the table, then black.
    static std::array<std::uint32_t, 256> paletteOf(const BmpFormat& format);
    static constexpr Channel channel(std::uint32_t mask) {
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
};

} // namespace formats

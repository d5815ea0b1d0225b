#pragma once

#include <cstdint>
#include <vector>

namespace formats {

// The stored format of a bitmap, kept beside the page's pixels so that saving writes the page back in its
// own kind: header kind, depth, compression, masks, colour table and resolution.
struct BmpFormat {
    // Compression codes as stored in the information header.
    static constexpr std::uint32_t rgb = 0;
    static constexpr std::uint32_t rle8 = 1;
    static constexpr std::uint32_t rle4 = 2;
    static constexpr std::uint32_t bitFields = 3;
    static constexpr std::uint32_t alphaBitFields = 6;

    // The information header's size as read: 12 is the core header; 40, 52, 56, 108, 124... the longer
    // ones. The writer writes 12 as the core header and any other as the 40-byte header.
    std::uint32_t headerSize = 40;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = rgb;
    // True when the file stores colour masks (bit-field compressions); the masks are then those stored,
    // otherwise the implied ones of the depth (16 bits: 5-5-5, 32 bits: 8-8-8), alpha 0.
    bool hasMasks = false;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    // The colour table, 0x00RRGGBB, as many entries as the file has (depths up to 8 bits; empty above).
    std::vector<std::uint32_t> colorTable;
    // At 16, 24 and 32 bits, the optional colour table a file may carry (a hint for palette displays that
    // the pixels do not use), 0x00RRGGBB: the page keeps it and is written back with it.
    std::vector<std::uint32_t> hintTable;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    // The whole file as read, kept only for a run-length file so that an unchanged page is written back
    // byte for byte; the page clears it when it is drawn on.
    std::vector<std::uint8_t> original;
};

} // namespace formats

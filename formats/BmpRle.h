#pragma once

#include "formats/PixelBuffer.h"

#include <cstdint>
#include <span>

namespace formats {

// The run-length decoder of the BMP reader (RLE8 and RLE4).
struct BmpRle {
    // Decodes run-length data into `out` (width x height, top row first; `topDown` tells the stored row
    // order). `palette` has 256 opaque words. Every escape is followed: end of line, end of bitmap, delta,
    // absolute runs (padded to 16 bits). Pixels an escape skips take palette[0]; runs past the end of a row
    // are cut there; pixels after the data runs out without an end of bitmap are white. Never fails.
    static void decode(std::span<const std::uint8_t> data, bool fourBits, bool topDown,
                       const std::uint32_t* palette, PixelBuffer out);
};

} // namespace formats

#pragma once

#include "formats/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

    // How far into `data` decode reads for a picture of `width` x `height`: to its end of bitmap, or to the
    // end of its last row's codes. std::nullopt when the codes run out first: decode would read on, were
    // there more. No bound by the pixels holds: runs cut at the end of their row may follow one another
    // there without end.
    static std::optional<std::size_t> codesEnd(std::span<const std::uint8_t> data, bool fourBits, int width,
                                               int height);
};

} // namespace formats

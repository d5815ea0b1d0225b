#pragma once

#include <cstdint>

// The raster operation by which a picture drawn on the page is combined with it; the values are the
// platform's raster operation codes.
enum class CopyMode : std::uint32_t {
    SourceCopy = 0x00CC0020,
    And = 0x008800C6,
};

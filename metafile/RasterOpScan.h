#pragma once

#include "formats/EmfReader.h"
#include "formats/WmfReader.h"

#include <cstdint>

// Whether a metafile combines its drawings with the pixels beneath by a raster operation other than a
// plain copy (a line mode such as XOR, a bitmap drawn with AND or OR). Such a picture is drawn the way GDI
// draws every metafile, without anti-aliasing: a partly covered edge pixel would be combined twice (the
// XOR strips of an office program's gradient would cancel, tiles drawn as mask and colours would leave
// seams), where GDI covers each pixel once or not at all.
class RasterOpScan {
public:
    static bool combinesPixels(const formats::EmfReader& emf);
    static bool combinesPixels(const formats::WmfReader& wmf);

    // Line modes (R2_*) and three-operand raster operations that combine with the destination; the
    // constant ones (black, white, the pen or pattern copied, nothing) do not.
    static bool combines(int rop2);
    static bool combinesRop(std::uint32_t rop);
};

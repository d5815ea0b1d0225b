#pragma once

#include "formats/DibHeader.h"

#include <cstddef>

namespace formats {

// The findings of BmpReader::readHeader on a whole BMP file.
struct BmpHeader {
    // The information header, masks and colour table; for a run-length file, dib.format.original holds a
    // copy of the whole file.
    DibHeader dib;
    // Where the pixel data begins in the file: the file header's offset, or the end of the colour table
    // when that offset is 0. May be at or past the end of the file (no pixel data: a white picture).
    std::size_t pixelOffset = 0;

    int width() const { return dib.width; }
    int height() const { return dib.height; }
};

} // namespace formats

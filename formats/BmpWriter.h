#pragma once

#include "formats/BmpFormat.h"
#include "formats/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

// Writes a page as a complete Windows BMP file in its own stored format.
class BmpWriter {
public:
    // The whole file, sized exactly up front: the 14-byte file header, the information header (the core
    // header when format.headerSize is 12, else the 40-byte header), the masks when format.hasMasks
    // (12 bytes, 16 for alphaBitFields), the colour table, then the rows bottom-up, padded to 4 bytes.
    // - format.original not empty: returns it unchanged (an unchanged run-length page).
    // - An empty picture (width or height 0) gives an empty vector.
    // - Palette depths (1, 4, 8 bits) map each pixel to its colour table entry, the nearest one when the
    //   colour is not in the table.
    // - 16, 24 and 32 bits are written with format.hintTable after the masks, unless the header is the
    //   core one, which cannot hold it.
    // - Written as 24 bits instead: a run-length format without its original bytes (a changed page:
    //   it is written uncompressed at the display's depth), a palette depth with an empty table, or a
    //   format that the header cannot hold. A core header that cannot hold the picture (a depth other
    //   than 1, 4, 8, 24, or a side over 65535) is written as the 40-byte header.
    // Pixels are 0xFFRRGGBB words; their top byte is ignored. 16 and 32-bit channels are narrowed to their
    // masks by keeping their high bits; alpha bits are written full (opaque).
    static std::vector<std::uint8_t> write(ConstPixelBuffer pixels, const BmpFormat& format);

    // The exact size of what write() gives for a width x height page in `format` (0 for an empty page).
    static std::size_t fileSize(int width, int height, const BmpFormat& format);
    // Writes the same bytes as write() into `out`, which must be exactly fileSize() bytes (else throws
    // std::invalid_argument, a programming error): for a caller that owns uninitialised storage (a
    // QByteArray made with Qt::Uninitialized, a mapped file), so the file is written in one pass.
    static void writeTo(ConstPixelBuffer pixels, const BmpFormat& format, std::span<std::uint8_t> out);

    // The colour table entry nearest to `rgb` (0x..RRGGBB, top byte ignored) by squared distance in RGB,
    // the lowest index among equals; 0 for an empty table.
    static std::size_t nearestIndex(const std::vector<std::uint32_t>& table, std::uint32_t rgb);
};

} // namespace formats

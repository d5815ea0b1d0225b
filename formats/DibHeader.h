#pragma once

#include "formats/BmpFormat.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace formats {

// What a device-independent bitmap (information header, masks, colour table, then pixels) is used as.
enum class DibUse {
    // A bitmap on its own (a BMP file's body, a metafile's bitmap record).
    Plain,
    // An icon entry: the stored height is twice the picture's, and a 1-bit AND mask follows the colour
    // pixels. Bad fields fail with Messages::invalidIcon instead of Messages::invalidBitmap.
    IconWithMask,
};

// The findings of BmpReader::readDib: everything needed to decode the pixels, validated.
struct DibHeader {
    int width = 0;
    // The picture's height in pixels, positive (for an icon: half the stored height).
    int height = 0;
    // Rows are stored top row first (negative stored height); otherwise bottom row first.
    bool topDown = false;
    DibUse use = DibUse::Plain;
    // Header kind, depth, compression, masks (the implied ones when none are stored), colour table and
    // resolution; `original` stays empty here.
    BmpFormat format;
    // Bytes of information header + stored masks + colour table (above 8 bits, the optional table that
    // the header may announce, as far as the given bytes go): where the pixels begin when they follow
    // the colour table directly.
    std::size_t tableEnd = 0;
    // Bytes of one stored row of colour pixels, padded to 4 (uncompressed and bit-field data).
    std::size_t rowBytes = 0;
    // Icons: bytes of one row of the AND mask, padded to 4; the mask begins rowBytes * height bytes after
    // the first colour pixel. 0 for a plain bitmap.
    std::size_t maskRowBytes = 0;
    // The information header's image size field as stored (may be 0 for uncompressed data).
    std::uint32_t imageSize = 0;
};

// The findings of BmpReader::checkDib: the header, valid when `failure` is empty; else the text that
// readDib throws (Messages::streamRead, invalidBitmap or invalidIcon), the header then being partial.
struct DibCheck {
    DibHeader header;
    std::string_view failure;
};

} // namespace formats

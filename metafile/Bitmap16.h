#pragma once

#include <QImage>
#include <cstdint>
#include <span>

// The device-dependent bitmaps of Windows metafiles (Bitmap16: type, width, height, bytes a row, planes,
// bits a pixel), as META_CREATEPATTERNBRUSH, META_BITBLT and META_STRETCHBLT hold them. Rows run from
// the top down.
class Bitmap16 {
public:
    struct Decoded {
        QImage image;
        // One bit a pixel: `image` holds indices 0 and 1 (MonochromePattern), which GDI draws in the text
        // and background colours.
        bool monochrome = false;
    };

    // Decodes the bitmap whose header starts `header` and whose rows are `bits`: one bit a pixel, or 24
    // or 32 (blue, green, red) in RGB32. Any other depth, or rows that are not all there, give a null
    // image; so does a bitmap of more pixels than `budget` holds, which otherwise gives them up.
    static Decoded decode(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits,
                          std::uint64_t& budget);
};

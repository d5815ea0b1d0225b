#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Bitmaps inside metafile records, through the BMP codec's device-independent-bitmap path.
class MetafileBitmap {
public:
    // One bitmap of a metafile is not decoded past this many pixels.
    static constexpr std::uint64_t maxPixels = std::uint64_t{1} << 24;

    // Decodes a bitmap whose information header and colour table are `info` and whose pixels are `bits`
    // (a colour table shorter than the header announces is what `info` holds).
    // Gives a null image, and leaves `budget` alone, for a bitmap that the codec would refuse, that has
    // more than maxPixels pixels or more than `budget` left, or whose uncompressed pixels are not all
    // there: a metafile record that cannot be drawn is skipped. Otherwise takes its pixels from `budget`.
    // The image is RGB32, or ARGB32_Premultiplied with `keepAlpha` for 32-bit bitmaps.
    static QImage decode(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                         std::uint64_t& budget, bool keepAlpha = false);
    // The same for a bitmap whose pixels follow its colour table.
    static QImage decodePacked(std::span<const std::uint8_t> dib, std::uint64_t& budget);

    // A 24-bit device-independent bitmap of `image` (information header and pixels, no file header).
    static std::vector<std::uint8_t> encode(const QImage& image);
};

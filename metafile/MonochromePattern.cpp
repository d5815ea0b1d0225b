#include "metafile/MonochromePattern.h"

#include "formats/ByteReader.h"

#include <cstdlib>

QImage MonochromePattern::bits(std::span<const std::uint8_t> info, std::span<const std::uint8_t> rows) {
    if (info.size() < 40)
        return {};
    formats::ByteReader in(info);
    const std::uint32_t headerSize = in.u32();
    const std::int32_t width = in.i32();
    const std::int32_t height = in.i32();
    in.skip(2); // planes
    const std::uint16_t bitCount = in.u16();
    const std::uint32_t compression = in.u32();
    if (headerSize < 40 || bitCount != 1 || compression != 0) // 1 bit a pixel, uncompressed
        return {};
    if (width <= 0 || width > maxSide || height == 0 || height < -maxSide || height > maxSide)
        return {};
    const int rowsUp = std::abs(height);
    const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    if (rows.size() < stride * static_cast<std::size_t>(rowsUp))
        return {};
    QImage image(width, rowsUp, QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < rowsUp; ++y) {
        // Rows run from the bottom up unless the height is negative.
        const std::size_t from = static_cast<std::size_t>(height > 0 ? rowsUp - 1 - y : y) * stride;
        std::uint8_t* out = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = (rows[from + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
    }
    return image;
}

QImage MonochromePattern::coloured(const QImage& pattern, const QColor& text, const QColor& background) {
    QImage image = pattern;
    image.setColorTable({text.rgb(), background.rgb()});
    return image.convertToFormat(QImage::Format_RGB32);
}

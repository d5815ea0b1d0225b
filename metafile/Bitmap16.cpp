#include "metafile/Bitmap16.h"

#include "formats/ByteReader.h"

Bitmap16::Decoded Bitmap16::decode(std::span<const std::uint8_t> header, std::span<const std::uint8_t> bits,
                                   std::uint64_t& budget) {
    Decoded decoded;
    if (header.size() < 10)
        return decoded;
    formats::ByteReader in(header);
    in.skip(2); // the type
    const std::int16_t width = in.i16();
    const std::int16_t height = in.i16();
    const std::size_t stride = in.u16();
    const int planes = in.u8();
    const int depth = in.u8();
    if (width <= 0 || height <= 0 || planes != 1 || (depth != 1 && depth != 24 && depth != 32))
        return decoded;
    // The rows must all be there: a bitmap costs what its bytes can fill.
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (stride < (static_cast<std::size_t>(width) * depth + 7) / 8 ||
        bits.size() / stride < static_cast<std::size_t>(height) || pixels > budget)
        return decoded;
    QImage image(width, height, depth == 1 ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return decoded;
    budget -= pixels;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits.data() + static_cast<std::size_t>(y) * stride;
        if (depth == 1) {
            std::uint8_t* out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = (row[x / 8] >> (7 - x % 8)) & 1;
        } else {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            const int step = depth / 8;
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(row[x * step + 2], row[x * step + 1], row[x * step]);
        }
    }
    if (depth == 1)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    decoded.image = image;
    decoded.monochrome = depth == 1;
    return decoded;
}

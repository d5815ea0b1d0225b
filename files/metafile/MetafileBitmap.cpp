#include "files/metafile/MetafileBitmap.h"

#include "files/formats/BmpFormat.h"
#include "files/formats/BmpReader.h"
#include "files/formats/BmpWriter.h"
#include "files/formats/MetafileRecord.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct DibShape {
    bool ok = false;
    std::size_t tableEnd = 0;
    std::uint64_t pixels = 0;
    std::uint64_t uncompressedBytes = 0; // 0 for run-length data
};

// The checks of the codec's DIB path, made beforehand so that a record the codec would refuse is
// skipped rather than failing the whole picture.
DibShape shapeOf(std::span<const std::uint8_t> info) {
    DibShape shape;
    if (info.size() < 12)
        return shape;
    const std::uint32_t headerSize = formats::readU32(info, 0);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint64_t colours = 0;
    std::size_t entrySize = 4;
    std::size_t masks = 0;
    if (headerSize == 12) {
        width = formats::readU16(info, 4);
        height = formats::readU16(info, 6);
        planes = formats::readU16(info, 8);
        bitCount = formats::readU16(info, 10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= info.size()) {
        width = static_cast<std::int32_t>(formats::readU32(info, 4));
        height = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(formats::readU32(info, 8))));
        planes = formats::readU16(info, 12);
        bitCount = formats::readU16(info, 14);
        compression = formats::readU32(info, 16);
        colours = formats::readU32(info, 32);
        // The masks that the header does not hold follow it (four bytes each).
        if (compression == 3 || compression == 6) {
            const std::size_t wanted = compression == 6 ? 4 : 3;
            masks = 4 * (wanted - std::min<std::size_t>(wanted, (headerSize - 40) / 4));
        }
    } else {
        return shape;
    }
    const bool core = headerSize == 12;
    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    const bool depthOk =
        core ? paletted || bitCount == 24 : paletted || bitCount == 16 || bitCount == 24 || bitCount == 32;
    const bool compressionOk = compression == 0 || (compression == 1 && bitCount == 8) ||
                               (compression == 2 && bitCount == 4) ||
                               ((compression == 3 || compression == 6) && (bitCount == 16 || bitCount == 32));
    if (width <= 0 || height <= 0 || planes != 1 || !depthOk || !compressionOk)
        return shape;
    if (bitCount <= 8 && (colours == 0 || colours > (1u << bitCount)))
        colours = 1u << bitCount;
    if (colours > 256)
        return shape;
    shape.tableEnd = headerSize + masks + colours * entrySize;
    if (shape.tableEnd > info.size())
        return shape;
    shape.pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (compression == 0 || compression == 3 || compression == 6)
        shape.uncompressedBytes = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4 * height;
    shape.ok = shape.pixels <= MetafileBitmap::maxPixels;
    return shape;
}

} // namespace

QImage MetafileBitmap::decode(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                              std::uint64_t& budget, bool keepAlpha) {
    const DibShape shape = shapeOf(info);
    if (!shape.ok || shape.pixels > budget || shape.uncompressedBytes > bits.size())
        return {};
    const formats::DibHeader header = formats::BmpReader::readDib(info, formats::DibUse::Plain);
    const bool alpha = keepAlpha && header.format.bitCount == 32;
    QImage image(header.width, header.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    budget -= shape.pixels;
    formats::PixelBuffer out{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                             image.bytesPerLine()};
    formats::BmpReader::decodeDib(header, bits, out, alpha);
    if (alpha)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage MetafileBitmap::decodePacked(std::span<const std::uint8_t> dib, std::uint64_t& budget) {
    const DibShape shape = shapeOf(dib);
    if (!shape.ok)
        return {};
    return decode(dib, dib.subspan(shape.tableEnd), budget);
}

std::vector<std::uint8_t> MetafileBitmap::encode(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    formats::BmpFormat format;
    format.headerSize = 40;
    format.bitCount = 24;
    const formats::ConstPixelBuffer pixels{reinterpret_cast<const std::uint32_t*>(rgb.constBits()),
                                           rgb.width(), rgb.height(), rgb.bytesPerLine()};
    std::vector<std::uint8_t> file = formats::BmpWriter::write(pixels, format);
    constexpr std::size_t fileHeader = 14;
    if (file.size() <= fileHeader)
        return {};
    return std::vector<std::uint8_t>(file.begin() + fileHeader, file.end());
}

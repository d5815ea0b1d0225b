#include "metafile/MetafileBitmap.h"

#include "formats/BmpFormat.h"
#include "formats/BmpReader.h"
#include "formats/BmpWriter.h"

namespace {

// A bitmap that the codec accepts, of at least one pixel, within the limits and with its uncompressed
// pixels all there; the codec's own checks, so that a record it would refuse is skipped rather than
// failing the whole picture.
QImage decodeChecked(const formats::DibCheck& check, std::span<const std::uint8_t> bits,
                     std::uint64_t& budget, bool keepAlpha) {
    const formats::DibHeader& header = check.header;
    if (!check.failure.empty() || header.width == 0 || header.height == 0)
        return {};
    const std::uint32_t compression = header.format.compression;
    const bool runLength = compression == formats::BmpFormat::rle8 || compression == formats::BmpFormat::rle4;
    const std::uint64_t pixels = std::uint64_t(header.width) * std::uint64_t(header.height);
    const std::uint64_t uncompressedBytes = runLength ? 0 : std::uint64_t(header.rowBytes) * header.height;
    if (pixels > MetafileBitmap::maxPixels || pixels > budget || uncompressedBytes > bits.size())
        return {};
    const bool alpha = keepAlpha && header.format.bitCount == 32;
    QImage image(header.width, header.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    budget -= pixels;
    formats::PixelBuffer out{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                             image.bytesPerLine()};
    formats::BmpReader::decodeDib(header, bits, out, alpha);
    if (alpha)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

QImage MetafileBitmap::decode(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                              std::uint64_t& budget, bool keepAlpha) {
    return decodeChecked(formats::BmpReader::checkDibInfo(info, formats::DibUse::Plain), bits, budget,
                         keepAlpha);
}

QImage MetafileBitmap::decodePacked(std::span<const std::uint8_t> dib, std::uint64_t& budget) {
    const formats::DibCheck check = formats::BmpReader::checkDib(dib, formats::DibUse::Plain);
    if (!check.failure.empty())
        return {};
    return decodeChecked(check, dib.subspan(check.header.tableEnd), budget, false);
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

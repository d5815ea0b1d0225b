// Fuzz target of the BMP codec: reads a file as "Ouvrir" does (headers, then the pixels, an uncompressed
// one's rows in bands too), writes the picture back as "Sauver" does, and reads what it wrote. The same
// bytes also go through the icon entry's DIB path (doubled height, AND mask, alpha kept), which icons and
// metafile bitmaps use.
#include "base/Messages.h"
#include "formats/BmpReader.h"
#include "formats/BmpWriter.h"
#include "fuzz/FuzzSupport.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using formats::BmpReader;
using formats::BmpWriter;

struct Decoded {
    formats::BmpHeader header;
    std::vector<std::uint32_t> pixels;
};

// Masks that a write and a read keep exactly: each one contiguous, within the pixel and apart from the
// others. Other masks (holes, overlaps, bits past a 16-bit pixel) lose bits at every write by design.
bool exactMasks(const formats::BmpFormat& f) {
    if (!f.hasMasks)
        return true;
    const std::uint64_t pixel = (std::uint64_t(1) << f.bitCount) - 1;
    std::uint64_t seen = 0;
    for (const std::uint64_t mask : {f.redMask, f.greenMask, f.blueMask, f.alphaMask}) {
        const std::uint64_t run = mask >> std::countr_zero(mask | (std::uint64_t(1) << 32));
        if ((run & (run + 1)) != 0 || (mask & ~pixel) != 0 || (mask & seen) != 0)
            return false;
        seen |= mask;
    }
    return true;
}

bool small(int width, int height) {
    return std::int64_t{width} * height <= fuzz::maxDecodedPixels;
}

// Returns false when the picture is too large to decode here.
bool decodeBmp(std::span<const std::uint8_t> file, Decoded& out) {
    out.header = BmpReader::readHeader(file);
    const int width = out.header.width();
    const int height = out.header.height();
    fuzz::require(width >= 0 && height >= 0 &&
                      std::uint64_t(width) * std::uint64_t(height) <= formats::maxPicturePixels,
                  "accepted picture within the pixel limit");
    if (!small(width, height))
        return false;
    out.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    BmpReader::decode(out.header, file, {out.pixels.data(), width, height, std::ptrdiff_t(width) * 4});
    return true;
}

std::vector<std::uint8_t> encode(const Decoded& d) {
    return BmpWriter::write(
        {d.pixels.data(), d.header.width(), d.header.height(), std::ptrdiff_t(d.header.width()) * 4},
        d.header.dib.format);
}

void bmpFile(std::span<const std::uint8_t> file) {
    Decoded first;
    try {
        if (!decodeBmp(file, first))
            return;
    } catch (const Failure& failure) {
        fuzz::expectFailure(failure, {Messages::invalidBitmap, Messages::streamRead});
        return;
    }
    // An unchanged run-length page is written back as it was read; any other picture without pixels
    // writes nothing.
    const std::vector<std::uint8_t>& original = first.header.dib.format.original;
    const std::vector<std::uint8_t> written = encode(first);
    fuzz::require(original.empty() || written == original, "run-length file written back unchanged");
    if (first.header.width() == 0 || first.header.height() == 0) {
        fuzz::require(!original.empty() || written.empty(), "a picture without pixels writes nothing");
        return;
    }
    // What the writer makes, the reader must take back, at the same size; writing that again gives the
    // same bytes (what the first write had to approximate, such as an index past the colour table, is
    // exact the second time).
    Decoded second;
    fuzz::require(decodeBmp(written, second), "written picture readable");
    fuzz::require(second.header.width() == first.header.width() &&
                      second.header.height() == first.header.height(),
                  "written picture has the size read");
    fuzz::require(!exactMasks(first.header.dib.format) || encode(second) == written,
                  "writing a written picture again gives the same bytes");
}

// The stored format, but for the run-length file's copy, which is the bytes read, and the hint table beside
// direct colours when the pixels begin past the file: opening reads neither past the headers then.
bool sameFormat(const formats::BmpHeader& whole, const formats::BmpHeader& staged, std::size_t fileSize) {
    const formats::BmpFormat& a = whole.dib.format;
    const formats::BmpFormat& b = staged.dib.format;
    return a.headerSize == b.headerSize && a.bitCount == b.bitCount && a.compression == b.compression &&
           a.hasMasks == b.hasMasks && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask && a.alphaMask == b.alphaMask && a.colorTable == b.colorTable &&
           a.xPelsPerMeter == b.xPelsPerMeter && a.yPelsPerMeter == b.yPelsPerMeter &&
           (whole.pixelOffset >= fileSize || a.hintTable == b.hintTable);
}

// Opening reads a file in stages, as far as the reader asks: what it reads opens as the whole file does,
// with the same failure or the same picture.
void stagedBmp(std::span<const std::uint8_t> file) {
    const std::span<const std::uint8_t> staged = fuzz::stagedBytes(file, BmpReader::bytesNeeded);
    Decoded whole;
    Decoded part;
    const std::string failure = fuzz::failureOf([&] { decodeBmp(file, whole); });
    fuzz::require(fuzz::failureOf([&] { decodeBmp(staged, part); }) == failure,
                  "the bytes that opening reads fail as the whole file does");
    if (!failure.empty())
        return;
    fuzz::require(whole.header.width() == part.header.width() &&
                      whole.header.height() == part.header.height() &&
                      sameFormat(whole.header, part.header, file.size()),
                  "the bytes that opening reads hold the headers of the whole file");
    fuzz::require(whole.pixels == part.pixels,
                  "the bytes that opening reads hold the pixels of the whole file");
}

// Opening reads an uncompressed bitmap's headers in stages and then its rows in bands: decoded so, a
// few rows a band, it shows as the whole file does.
void bandedBmp(std::span<const std::uint8_t> file) {
    const std::span<const std::uint8_t> headers = fuzz::stagedBytes(file, BmpReader::headerBytesNeeded);
    Decoded whole;
    formats::BmpHeader header;
    try {
        if (!decodeBmp(file, whole))
            return;
        header = BmpReader::readHeader(headers);
    } catch (const Failure&) {
        return; // stagedBmp holds the failures to those of the whole file
    }
    const std::uint32_t c = header.dib.format.compression;
    if (c == formats::BmpFormat::rle8 || c == formats::BmpFormat::rle4 || header.width() == 0 ||
        header.height() == 0)
        return;
    const std::optional<formats::BytesNeeded> rows = BmpReader::bytesNeeded(headers);
    fuzz::require(rows.has_value(), "the headers that opening reads ask for the rows");
    const int width = header.width();
    const int height = header.height();
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height), 0);
    const formats::PixelBuffer out{pixels.data(), width, height, std::ptrdiff_t(width) * 4};
    const std::size_t end = std::size_t(std::min<std::uint64_t>(rows->upTo, file.size()));
    const std::size_t band = header.dib.rowBytes * (1 + file.size() % 3);
    int row = 0;
    if (rows->ifReaching <= file.size())
        for (std::size_t at = header.pixelOffset; at < end; at += band)
            row =
                BmpReader::decodeStoredRows(header.dib, file.subspan(at, std::min(band, end - at)), row, out);
    BmpReader::whiteStoredRows(header.dib, row, out);
    fuzz::require(pixels == whole.pixels, "the rows read in bands show as the whole file does");
}

void iconDib(std::span<const std::uint8_t> file) {
    if (file.size() < 14)
        return;
    const auto dib = file.subspan(14);
    formats::DibHeader header;
    try {
        header = BmpReader::readDib(dib, formats::DibUse::IconWithMask);
    } catch (const Failure& failure) {
        fuzz::expectFailure(failure, {Messages::invalidIcon, Messages::streamRead});
        return;
    }
    if (!small(header.width, header.height))
        return;
    const auto pixels =
        header.tableEnd < dib.size() ? dib.subspan(header.tableEnd) : std::span<const std::uint8_t>();
    std::vector<std::uint32_t> out(std::size_t(header.width) * std::size_t(header.height));
    BmpReader::decodeDib(header, pixels,
                         {out.data(), header.width, header.height, std::ptrdiff_t(header.width) * 4}, true);
    const std::vector<std::uint8_t> mask = BmpReader::iconMask(header, pixels);
    fuzz::require(mask.size() == out.size(), "one mask byte per pixel");
    for (const std::uint8_t bit : mask)
        fuzz::require(bit <= 1, "mask bytes are 0 or 1");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    bmpFile(file);
    stagedBmp(file);
    bandedBmp(file);
    iconDib(file);
    return 0;
}

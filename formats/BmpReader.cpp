#include "formats/BmpReader.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/BmpRle.h"
#include "formats/BmpRows.h"
#include "formats/ByteReader.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <string>

namespace formats {

namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t coreHeaderSize = 12;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max();

bool depthAllowed(std::uint32_t compression, std::uint16_t bits, bool core) {
    if (core)
        return compression == BmpFormat::rgb && (bits == 1 || bits == 4 || bits == 8 || bits == 24);
    switch (compression) {
    case BmpFormat::rgb:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case BmpFormat::rle8:
        return bits == 8;
    case BmpFormat::rle4:
        return bits == 4;
    case BmpFormat::bitFields:
    case BmpFormat::alphaBitFields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// Little-endian fields at an offset the caller has checked.
std::uint16_t le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(le16(p)) | std::uint32_t(le16(p + 2)) << 16;
}

// The DIB header, masks and colour table, checked without throwing. `tableLimit` is where the pixels begin
// according to a file header (relative to the DIB): a colour table that would run past it is cut there.
// `tableStart` receives the end of the header and masks.
DibCheck checkDibHeader(std::span<const std::uint8_t> dib, DibUse use, std::size_t tableLimit,
                        std::size_t& tableStart) {
    DibCheck check;
    DibHeader& h = check.header;
    h.use = use;
    BmpFormat& f = h.format;
    const auto fail = [&check](std::string_view text) {
        check.failure = text;
        return check;
    };
    const auto invalid = [&] {
        return fail(use == DibUse::IconWithMask ? Messages::invalidIcon : Messages::invalidBitmap);
    };

    if (dib.size() < 4)
        return fail(Messages::streamRead);
    const std::uint8_t* d = dib.data();
    const std::uint32_t headerSize = le32(d);
    if (headerSize != coreHeaderSize && headerSize < infoHeaderSize)
        return invalid();
    // The header is read whole: a file that ends inside it fails with the stream text.
    if (dib.size() < headerSize)
        return fail(Messages::streamRead);
    f.headerSize = headerSize;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t planes = 0;
    std::uint32_t colorsUsed = 0;
    const bool core = headerSize == coreHeaderSize;
    if (core) {
        width = le16(d + 4);
        height = le16(d + 6);
        planes = le16(d + 8);
        f.bitCount = le16(d + 10);
        f.compression = BmpFormat::rgb;
    } else {
        width = std::int32_t(le32(d + 4));
        height = std::int32_t(le32(d + 8));
        planes = le16(d + 12);
        f.bitCount = le16(d + 14);
        f.compression = le32(d + 16);
        h.imageSize = le32(d + 20);
        f.xPelsPerMeter = std::int32_t(le32(d + 24));
        f.yPelsPerMeter = std::int32_t(le32(d + 28));
        colorsUsed = le32(d + 32);
    }
    if (planes != 1 || !depthAllowed(f.compression, f.bitCount, core))
        return invalid();
    const bool runLength = f.compression == BmpFormat::rle8 || f.compression == BmpFormat::rle4;
    if (width < 0 || height == INT_MIN || (use == DibUse::IconWithMask && runLength))
        return invalid();
    h.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (use == DibUse::IconWithMask)
        height /= 2;
    // The size check comes before anything is allocated; 64-bit products of 31-bit sides cannot overflow.
    if (std::uint64_t(width) * std::uint64_t(height) > BmpReader::maxPixels)
        return invalid();
    h.width = int(width);
    h.height = int(height);
    h.rowBytes = std::size_t((std::uint64_t(width) * f.bitCount + 31) / 32 * 4);
    if (use == DibUse::IconWithMask)
        h.maskRowBytes = std::size_t((std::uint64_t(width) + 31) / 32 * 4);

    std::size_t at = headerSize;
    if (f.compression == BmpFormat::bitFields || f.compression == BmpFormat::alphaBitFields) {
        // Colour masks: inside a header of 52 bytes or more, else right after the header.
        f.hasMasks = true;
        const std::size_t wanted = f.compression == BmpFormat::alphaBitFields ? 4 : 3;
        const std::size_t inHeader = std::min<std::size_t>(4, (headerSize - infoHeaderSize) / 4);
        if (wanted > inHeader && dib.size() - at < 4 * (wanted - inHeader))
            return fail(Messages::streamRead);
        std::uint32_t masks[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < std::max(wanted, inHeader); ++i)
            masks[i] = le32(i < inHeader ? d + infoHeaderSize + 4 * i : d + at + 4 * (i - inHeader));
        at += 4 * (wanted > inHeader ? wanted - inHeader : 0);
        f.redMask = masks[0];
        f.greenMask = masks[1];
        f.blueMask = masks[2];
        f.alphaMask = masks[3];
    } else if (f.bitCount == 16) {
        f.redMask = 0x7C00;
        f.greenMask = 0x03E0;
        f.blueMask = 0x001F;
    } else if (f.bitCount == 32) {
        f.redMask = 0xFF0000;
        f.greenMask = 0x00FF00;
        f.blueMask = 0x0000FF;
    }

    tableStart = at;
    // Colour table: as many entries as announced, all of the depth when none are; only up to 8 bits.
    const std::size_t entryBytes = core ? 3 : 4;
    if (f.bitCount <= 8) {
        const std::uint32_t full = 1u << f.bitCount;
        std::size_t entries = (colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
        if (tableLimit >= at && tableLimit < at + entries * entryBytes)
            entries = (tableLimit - at) / entryBytes;
        if (dib.size() - at < entries * entryBytes)
            return fail(Messages::streamRead);
        f.colorTable.resize(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = d + at + i * entryBytes;
            f.colorTable[i] = (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
        }
        h.tableEnd = at + entries * entryBytes;
    } else {
        // A table beside direct colours is only a hint for displays; the pixels follow it. Kept as far as
        // the bytes hold it, so that the page is written back with it.
        h.tableEnd =
            std::size_t(std::min<std::uint64_t>(at + std::uint64_t(colorsUsed) * entryBytes, dib.size()));
        const std::size_t hintEnd = tableLimit >= at && tableLimit < h.tableEnd ? tableLimit : h.tableEnd;
        f.hintTable.resize((hintEnd - at) / entryBytes);
        for (std::size_t i = 0; i < f.hintTable.size(); ++i) {
            const std::uint8_t* e = d + at + i * entryBytes;
            f.hintTable[i] = (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
        }
    }
    return check;
}

DibHeader validated(DibCheck check) {
    if (!check.failure.empty())
        throw Failure(std::string(check.failure));
    return std::move(check.header);
}

} // namespace

BmpHeader BmpReader::readHeader(std::span<const std::uint8_t> file) {
    BmpHeader header;
    if (file.empty())
        return header;
    ByteReader in(file);
    const auto fileHeader = in.bytes(fileHeaderSize);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        throw Failure(std::string(Messages::invalidBitmap));
    const std::size_t offBits = std::size_t(fileHeader[10]) | (std::size_t(fileHeader[11]) << 8) |
                                (std::size_t(fileHeader[12]) << 16) | (std::size_t(fileHeader[13]) << 24);
    std::size_t tableStart = 0;
    header.dib =
        validated(checkDibHeader(file.subspan(fileHeaderSize), DibUse::Plain,
                                 offBits >= fileHeaderSize ? offBits - fileHeaderSize : noLimit, tableStart));
    // An offset inside the headers is taken as unset (some writers leave it 0): the pixels then follow
    // the colour table.
    header.pixelOffset =
        offBits >= fileHeaderSize + tableStart ? offBits : fileHeaderSize + header.dib.tableEnd;
    const std::uint32_t c = header.dib.format.compression;
    if (c == BmpFormat::rle8 || c == BmpFormat::rle4)
        header.dib.format.original.assign(file.begin(), file.end());
    return header;
}

void BmpReader::decode(const BmpHeader& header, std::span<const std::uint8_t> file, PixelBuffer out) {
    const auto pixels =
        header.pixelOffset < file.size() ? file.subspan(header.pixelOffset) : std::span<const std::uint8_t>();
    decodeDib(header.dib, pixels, out);
}

DibCheck BmpReader::checkDib(std::span<const std::uint8_t> dib, DibUse use) {
    std::size_t tableStart = 0;
    return checkDibHeader(dib, use, noLimit, tableStart);
}

DibCheck BmpReader::checkDibInfo(std::span<const std::uint8_t> info, DibUse use) {
    std::size_t tableStart = 0;
    return checkDibHeader(info, use, info.size(), tableStart);
}

DibHeader BmpReader::readDib(std::span<const std::uint8_t> dib, DibUse use) {
    return validated(checkDib(dib, use));
}

void BmpReader::decodeDib(const DibHeader& h, std::span<const std::uint8_t> pixels, PixelBuffer out,
                          bool keepAlpha) {
    const BmpFormat& f = h.format;
    out.width = std::min(h.width, out.width);
    out.height = std::min(h.height, out.height);
    if (out.width <= 0 || out.height <= 0)
        return;

    if (f.compression == BmpFormat::rle8 || f.compression == BmpFormat::rle4) {
        const auto palette = BmpRows::paletteOf(f);
        BmpRle::decode(pixels, f.compression == BmpFormat::rle4, h.topDown, palette.data(), out);
        return;
    }

    // Whole rows while the data lasts, then the pixels of a part row, then white. The page is walked top
    // down, at rising addresses, whatever the stored order: writing rows at falling addresses took twice
    // as long.
    const BmpRows::Decoder decoder = BmpRows::decoderFor(f, keepAlpha);
    const std::size_t wholeRows = std::min<std::size_t>(pixels.size() / h.rowBytes, std::size_t(out.height));
    for (int y = 0; y < out.height; ++y) {
        std::uint32_t* dst = out.row(y);
        const int i = h.topDown ? y : out.height - 1 - y; // the stored row
        int given = 0;
        if (std::size_t(i) < wholeRows)
            given = out.width;
        else if (std::size_t(i) == wholeRows)
            given = int(std::min<std::uint64_t>((pixels.size() - wholeRows * h.rowBytes) * 8 / f.bitCount,
                                                std::uint64_t(out.width)));
        if (given > 0)
            decoder.row(pixels.data() + std::size_t(i) * h.rowBytes, dst, given);
        std::fill(dst + given, dst + out.width, white);
    }
}

std::vector<std::uint8_t> BmpReader::iconMask(const DibHeader& h, std::span<const std::uint8_t> pixels) {
    const std::size_t count = std::size_t(h.width) * std::size_t(h.height);
    std::vector<std::uint8_t> mask(count, 0);
    if (h.maskRowBytes == 0 || h.width <= 0)
        return mask;
    const std::uint64_t start = std::uint64_t(h.rowBytes) * std::uint64_t(h.height);
    if (start >= pixels.size())
        return mask;
    const auto bits = pixels.subspan(std::size_t(start));
    for (int i = 0; i < h.height; ++i) {
        const std::size_t from = std::size_t(i) * h.maskRowBytes;
        if (from >= bits.size())
            break;
        const std::size_t have = std::min(h.maskRowBytes, bits.size() - from);
        const int given = int(std::min<std::uint64_t>(std::uint64_t(have) * 8, std::uint64_t(h.width)));
        std::uint8_t* dst =
            mask.data() + std::size_t(h.topDown ? i : h.height - 1 - i) * std::size_t(h.width);
        const std::uint8_t* src = bits.data() + from;
        for (int x = 0; x < given; ++x)
            dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return mask;
}

} // namespace formats

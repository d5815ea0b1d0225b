#include "formats/BmpReader.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/BmpRle.h"
#include "formats/BmpRows.h"
#include "formats/ByteReader.h"
#include "formats/PictureLimits.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <optional>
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

// A DIB's headers as its stages find them: the check that readDib's callers see, and what a staged read
// of a file needs besides.
struct DibParse {
    DibCheck check;
    bool core = false;
    std::uint32_t colorsUsed = 0;
    // The end of the information header and of the masks stored after it: where the colour table begins.
    std::size_t tableStart = 0;
    // Where the colour table ends as announced; above 8 bits it may lie past the bytes given.
    std::uint64_t announcedTableEnd = 0;
    // When the bytes end inside a part that is read whole: the stream text, and what that part needs,
    // counted from the DIB's first byte.
    std::optional<BytesNeeded> needed;

    // Each stage stops the parse by returning false, with the failure that readDib throws.
    bool stop(std::string_view text) {
        check.failure = text;
        return false;
    }
    bool invalid() {
        return stop(check.header.use == DibUse::IconWithMask ? Messages::invalidIcon
                                                             : Messages::invalidBitmap);
    }
    bool cut(BytesNeeded part) {
        needed = part;
        return stop(Messages::streamRead);
    }
};

// The information header: its size, then the picture's size, depth and compression. Read whole, and
// past the file only in vain: a staged read does not read towards its end when that lies past the file.
bool readInformationHeader(ByteReader& in, DibParse& p) {
    DibHeader& h = p.check.header;
    BmpFormat& f = h.format;
    if (!in.has(4))
        return p.cut(BytesNeeded::asFarAsThere(4));
    const std::uint32_t headerSize = in.u32();
    if (headerSize != coreHeaderSize && headerSize < infoHeaderSize)
        return p.invalid();
    if (!in.has(headerSize - 4))
        return p.cut(BytesNeeded::whole(headerSize));
    f.headerSize = headerSize;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t planes = 0;
    p.core = headerSize == coreHeaderSize;
    if (p.core) {
        width = in.u16();
        height = in.u16();
        planes = in.u16();
        f.bitCount = in.u16();
        f.compression = BmpFormat::rgb;
    } else {
        width = in.i32();
        height = in.i32();
        planes = in.u16();
        f.bitCount = in.u16();
        f.compression = in.u32();
        h.imageSize = in.u32();
        f.xPelsPerMeter = in.i32();
        f.yPelsPerMeter = in.i32();
        p.colorsUsed = in.u32();
    }
    in.seek(headerSize);
    if (planes != 1 || !depthAllowed(f.compression, f.bitCount, p.core))
        return p.invalid();
    const bool runLength = f.compression == BmpFormat::rle8 || f.compression == BmpFormat::rle4;
    if (width < 0 || height == INT_MIN || (h.use == DibUse::IconWithMask && runLength))
        return p.invalid();
    h.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (h.use == DibUse::IconWithMask)
        height /= 2;
    // The size check comes before anything is allocated; 64-bit products of 31-bit sides cannot overflow.
    if (std::uint64_t(width) * std::uint64_t(height) > maxPicturePixels)
        return p.invalid();
    h.width = int(width);
    h.height = int(height);
    h.rowBytes = std::size_t((std::uint64_t(width) * f.bitCount + 31) / 32 * 4);
    if (h.use == DibUse::IconWithMask)
        h.maskRowBytes = std::size_t((std::uint64_t(width) + 31) / 32 * 4);
    return true;
}

// The colour masks: those of the bit-field compressions inside a header of 52 bytes or more, else right
// after the header, read whole; the implied ones of the depth otherwise.
bool readMasks(ByteReader& in, DibParse& p) {
    BmpFormat& f = p.check.header.format;
    if (f.compression != BmpFormat::bitFields && f.compression != BmpFormat::alphaBitFields) {
        if (f.bitCount == 16) {
            f.redMask = 0x7C00;
            f.greenMask = 0x03E0;
            f.blueMask = 0x001F;
        } else if (f.bitCount == 32) {
            f.redMask = 0xFF0000;
            f.greenMask = 0x00FF00;
            f.blueMask = 0x0000FF;
        }
        return true;
    }
    f.hasMasks = true;
    const std::size_t wanted = f.compression == BmpFormat::alphaBitFields ? 4 : 3;
    const std::size_t inHeader = std::min<std::size_t>(4, (f.headerSize - infoHeaderSize) / 4);
    const std::size_t after = wanted > inHeader ? wanted - inHeader : 0;
    if (!in.has(4 * after))
        return p.cut(BytesNeeded::asFarAsThere(in.position() + 4 * after));
    std::uint32_t masks[4] = {0, 0, 0, 0};
    in.seek(infoHeaderSize);
    for (std::size_t i = 0; i < inHeader; ++i)
        masks[i] = in.u32();
    in.seek(f.headerSize);
    for (std::size_t i = inHeader; i < wanted; ++i)
        masks[i] = in.u32();
    f.redMask = masks[0];
    f.greenMask = masks[1];
    f.blueMask = masks[2];
    f.alphaMask = masks[3];
    return true;
}

// `count` entries of a colour table as 0x00RRGGBB: the little-endian field of an entry's blue, green and
// red bytes, and the reserved fourth byte of the longer headers' entries.
std::vector<std::uint32_t> readColors(ByteReader& in, std::size_t count, std::size_t entryBytes) {
    std::vector<std::uint32_t> colors(count);
    for (std::uint32_t& color : colors) {
        const std::uint32_t blueGreen = in.u16();
        const std::uint32_t red = in.u8();
        in.skip(entryBytes - 3);
        color = red << 16 | blueGreen;
    }
    return colors;
}

// The colour table. Up to 8 bits, as many entries as announced up to the depth's, all of them when none
// are, cut at `tableLimit`, read whole. Above, a hint for palette displays that the pixels follow: kept as
// far as the bytes hold it and cut at `tableLimit`, so that the page is written back with it.
// `tableLimit` is where the pixels begin according to a file header (from the DIB's first byte).
bool readColorTable(ByteReader& in, DibParse& p, std::size_t tableLimit) {
    DibHeader& h = p.check.header;
    BmpFormat& f = h.format;
    const std::size_t at = in.position();
    const std::size_t entryBytes = p.core ? 3 : 4;
    p.tableStart = at;
    if (f.bitCount <= 8) {
        const std::uint32_t full = 1u << f.bitCount;
        std::size_t entries = (p.colorsUsed == 0 || p.colorsUsed > full) ? full : p.colorsUsed;
        if (tableLimit >= at && tableLimit < at + entries * entryBytes)
            entries = (tableLimit - at) / entryBytes;
        p.announcedTableEnd = at + entries * entryBytes;
        if (!in.has(entries * entryBytes))
            return p.cut(BytesNeeded::asFarAsThere(p.announcedTableEnd));
        f.colorTable = readColors(in, entries, entryBytes);
        h.tableEnd = in.position();
        return true;
    }
    p.announcedTableEnd = at + std::uint64_t{p.colorsUsed} * entryBytes;
    h.tableEnd = std::size_t(std::min<std::uint64_t>(p.announcedTableEnd, in.size()));
    const std::size_t hintEnd = tableLimit >= at && tableLimit < h.tableEnd ? tableLimit : h.tableEnd;
    f.hintTable = readColors(in, (hintEnd - at) / entryBytes, entryBytes);
    return true;
}

// The DIB's headers in their stages, checked without throwing.
DibParse parseDib(std::span<const std::uint8_t> dib, DibUse use, std::size_t tableLimit) {
    DibParse p;
    p.check.header.use = use;
    ByteReader in(dib);
    if (readInformationHeader(in, p) && readMasks(in, p))
        readColorTable(in, p, tableLimit);
    return p;
}

DibHeader validated(DibCheck check) {
    if (!check.failure.empty())
        throw Failure(std::string(check.failure));
    return std::move(check.header);
}

// The headers of a BMP file: the file header, then the DIB's, with `needed` counted from the file's first
// byte; the pixel offset in `offBits`.
DibParse parseFile(std::span<const std::uint8_t> file, std::uint32_t& offBits) {
    ByteReader in(file);
    if (!in.has(fileHeaderSize)) {
        DibParse p;
        p.cut(BytesNeeded::asFarAsThere(fileHeaderSize));
        return p;
    }
    if (in.u8() != 'B' || in.u8() != 'M') {
        DibParse p;
        p.stop(Messages::invalidBitmap);
        return p;
    }
    in.skip(8); // the file's size, reserved
    offBits = in.u32();
    DibParse p = parseDib(file.subspan(fileHeaderSize), DibUse::Plain,
                          offBits >= fileHeaderSize ? offBits - fileHeaderSize : noLimit);
    if (p.needed) // counted from the file's first byte
        p.needed = BytesNeeded{fileHeaderSize + p.needed->upTo,
                               p.needed->ifReaching == 0 ? 0 : fileHeaderSize + p.needed->ifReaching};
    return p;
}

// An offset inside the headers is taken as unset (some writers leave it 0): the pixels then follow the
// colour table.
std::uint64_t pixelOffset(std::uint32_t offBits, const DibParse& p, std::uint64_t tableEnd) {
    return offBits >= fileHeaderSize + p.tableStart ? offBits : fileHeaderSize + tableEnd;
}

// What opening asks next of a BMP file; `withRows`: the uncompressed rows too, else only the run-length
// codes past the headers (a caller that reads rows in bands asks nothing past the headers).
std::optional<BytesNeeded> stagesOf(std::span<const std::uint8_t> file, bool withRows) {
    std::uint32_t offBits = 0;
    const DibParse p = parseFile(file, offBits);
    if (!p.check.failure.empty())
        return p.needed; // the part that the bytes cut short, or nothing once the headers are refused
    // The pixels, worth reading when they begin inside the file. Unset, the pixel offset is that of the
    // colour table's announced end: pixels after a hint table past the file are white.
    const DibHeader& h = p.check.header;
    const std::uint64_t pixels = pixelOffset(offBits, p, p.announcedTableEnd);
    const std::uint64_t height = std::uint64_t(h.height);
    const std::uint32_t c = h.format.compression;
    if (c != BmpFormat::rle8 && c != BmpFormat::rle4) {
        if (withRows)
            return BytesNeeded{pixels + std::uint64_t{h.rowBytes} * height, pixels + 1};
        // Without the rows, a colour table that the pixels follow is still read as far as they begin.
        const std::uint64_t headersEnd = std::min(pixels, fileHeaderSize + p.announcedTableEnd);
        if (file.size() < headersEnd)
            return BytesNeeded{headersEnd, pixels + 1};
        return std::nullopt;
    }
    // Run-length codes as writers make them take at most 4 bytes a pixel (a delta over each) and an end of
    // line a row: that much first. Past it, as long as the codes go on, as much again as is held at a time.
    const std::uint64_t made = pixels + 4 * std::uint64_t(h.width) * height + 2 * height + 2;
    if (file.size() < made)
        return BytesNeeded{made, pixels + 1};
    if (BmpRle::codesEnd(file.subspan(std::size_t(pixels)), c == BmpFormat::rle4, h.width, h.height))
        return std::nullopt;
    return BytesNeeded{2 * std::uint64_t{file.size()}, pixels + 1};
}

} // namespace

BmpHeader BmpReader::readHeader(std::span<const std::uint8_t> file) {
    BmpHeader header;
    if (file.empty())
        return header;
    std::uint32_t offBits = 0;
    DibParse p = parseFile(file, offBits);
    header.dib = validated(std::move(p.check));
    header.pixelOffset = std::size_t(pixelOffset(offBits, p, header.dib.tableEnd));
    const std::uint32_t c = header.dib.format.compression;
    if (c == BmpFormat::rle8 || c == BmpFormat::rle4)
        header.dib.format.original.assign(file.begin(), file.end());
    return header;
}

std::optional<BytesNeeded> BmpReader::bytesNeeded(std::span<const std::uint8_t> file) {
    return stagesOf(file, true);
}

std::optional<BytesNeeded> BmpReader::headerBytesNeeded(std::span<const std::uint8_t> file) {
    return stagesOf(file, false);
}

void BmpReader::decode(const BmpHeader& header, std::span<const std::uint8_t> file, PixelBuffer out) {
    const auto pixels =
        header.pixelOffset < file.size() ? file.subspan(header.pixelOffset) : std::span<const std::uint8_t>();
    decodeDib(header.dib, pixels, out);
}

DibCheck BmpReader::checkDib(std::span<const std::uint8_t> dib, DibUse use) {
    return parseDib(dib, use, noLimit).check;
}

DibCheck BmpReader::checkDibInfo(std::span<const std::uint8_t> info, DibUse use) {
    return parseDib(info, use, info.size()).check;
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

    const int reached = decodeStoredRows(h, pixels, 0, out, keepAlpha);
    whiteStoredRows(h, reached, out);
}

int BmpReader::decodeStoredRows(const DibHeader& h, std::span<const std::uint8_t> rows, int first,
                                PixelBuffer out, bool keepAlpha) {
    out.width = std::min(h.width, out.width);
    out.height = std::min(h.height, out.height);
    if (out.width <= 0 || first < 0 || first >= out.height)
        return first;
    // Whole rows while the data lasts, then the pixels of a part row. The band is walked top down, at
    // rising addresses, whatever the stored order: writing rows at falling addresses took twice as long.
    const BmpRows::Decoder decoder = BmpRows::decoderFor(h.format, keepAlpha);
    const int whole = int(std::min<std::size_t>(rows.size() / h.rowBytes, std::size_t(out.height - first)));
    const std::size_t rest = rows.size() - std::size_t(whole) * h.rowBytes;
    const int part =
        first + whole < out.height
            ? int(std::min<std::uint64_t>(rest * 8 / h.format.bitCount, std::uint64_t(out.width)))
            : 0;
    const int stored = whole + (part > 0 ? 1 : 0);
    for (int k = 0; k < stored; ++k) {
        const int i = h.topDown ? k : stored - 1 - k; // the stored row within the band
        const int y = h.topDown ? first + i : out.height - 1 - (first + i);
        std::uint32_t* dst = out.row(y);
        const int given = i < whole ? out.width : part;
        decoder.row(rows.data() + std::size_t(i) * h.rowBytes, dst, given);
        std::fill(dst + given, dst + out.width, white);
    }
    return first + stored;
}

void BmpReader::whiteStoredRows(const DibHeader& h, int from, PixelBuffer out) {
    out.width = std::min(h.width, out.width);
    out.height = std::min(h.height, out.height);
    for (int i = std::max(from, 0); i < out.height; ++i) {
        std::uint32_t* dst = out.row(h.topDown ? i : out.height - 1 - i);
        std::fill(dst, dst + out.width, white);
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

#include "files/formats/BmpReader.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "files/formats/BmpRle.h"
#include "files/formats/BmpRows.h"
#include "files/formats/BmpUnpack512.h"
#include "files/formats/ByteReader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <memory>
#include <string>

namespace formats {

namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::uint32_t coreHeaderSize = 12;
constexpr std::uint32_t infoHeaderSize = 40;
constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::size_t noLimit = std::numeric_limits<std::size_t>::max();

[[noreturn]] void invalid(DibUse use) {
    throw Failure(std::string(use == DibUse::IconWithMask ? Messages::invalidIcon : Messages::invalidBitmap));
}

// Later arithmetic leans on this table: a depth of 0 is refused under every compression, so the
// division by `bitCount` in decodeDib and the shift that sizes the colour table get usable values.
// The 12-byte header has no compression field; the caller passes `rgb` for it.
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

// The DIB header, masks and colour table. `tableLimit` is where the pixels begin according to a file
// header (relative to the DIB): a colour table that would run past it is cut there. `tableStart` receives
// the end of the header and masks.
DibHeader readDibHeader(std::span<const std::uint8_t> dib, DibUse use, std::size_t tableLimit,
                        std::size_t& tableStart) {
    ByteReader in(dib);
    DibHeader h;
    h.use = use;
    BmpFormat& f = h.format;

    const std::uint32_t headerSize = in.u32();
    if (headerSize != coreHeaderSize && headerSize < infoHeaderSize)
        invalid(use);
    // The header is read whole: a file that ends inside it fails with the stream text.
    if (!in.has(headerSize - 4))
        throw Failure(std::string(Messages::streamRead));
    f.headerSize = headerSize;

    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t planes = 0;
    std::uint32_t colorsUsed = 0;
    const bool core = headerSize == coreHeaderSize;
    if (core) {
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
        colorsUsed = in.u32();
        in.skip(4); // colours important
    }
    if (planes != 1 || !depthAllowed(f.compression, f.bitCount, core))
        invalid(use);
    const bool runLength = f.compression == BmpFormat::rle8 || f.compression == BmpFormat::rle4;
    if (width < 0 || height == INT_MIN || (use == DibUse::IconWithMask && runLength))
        invalid(use);
    h.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (use == DibUse::IconWithMask)
        height /= 2;
    // The size check comes before anything is allocated; 64-bit products of 31-bit sides cannot overflow.
    if (std::uint64_t(width) * std::uint64_t(height) > BmpReader::maxPixels)
        invalid(use);
    h.width = int(width);
    h.height = int(height);
    h.rowBytes = std::size_t((std::uint64_t(width) * f.bitCount + 31) / 32 * 4);
    if (use == DibUse::IconWithMask)
        h.maskRowBytes = std::size_t((std::uint64_t(width) + 31) / 32 * 4);

    // Colour masks: inside a header of 52 bytes or more, else right after the header.
    if (f.compression == BmpFormat::bitFields || f.compression == BmpFormat::alphaBitFields) {
        f.hasMasks = true;
        const int wanted = f.compression == BmpFormat::alphaBitFields ? 4 : 3;
        std::uint32_t masks[4] = {0, 0, 0, 0};
        in.seek(infoHeaderSize);
        const int inHeader = std::min<int>(4, int((headerSize - infoHeaderSize) / 4));
        for (int i = 0; i < inHeader; ++i)
            masks[i] = in.u32();
        in.seek(headerSize);
        for (int i = inHeader; i < wanted; ++i)
            masks[i] = in.u32();
        f.redMask = masks[0];
        f.greenMask = masks[1];
        f.blueMask = masks[2];
        f.alphaMask = masks[3];
    } else {
        in.seek(headerSize);
        if (f.bitCount == 16) {
            f.redMask = 0x7C00;
            f.greenMask = 0x03E0;
            f.blueMask = 0x001F;
        } else if (f.bitCount == 32) {
            f.redMask = 0xFF0000;
            f.greenMask = 0x00FF00;
            f.blueMask = 0x0000FF;
        }
    }

    tableStart = in.position();
    // Colour table: as many entries as announced, all of the depth when none are; only up to 8 bits.
    const std::size_t entryBytes = core ? 3 : 4;
    if (f.bitCount <= 8) {
        const std::uint32_t full = 1u << f.bitCount;
        std::size_t entries = (colorsUsed == 0 || colorsUsed > full) ? full : colorsUsed;
        if (tableLimit >= in.position() && tableLimit < in.position() + entries * entryBytes)
            entries = (tableLimit - in.position()) / entryBytes;
        const auto table = in.bytes(entries * entryBytes);
        f.colorTable.resize(entries);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = table.data() + i * entryBytes;
            f.colorTable[i] = (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
        }
        h.tableEnd = in.position();
    } else {
        // A table beside direct colours is only a hint for displays; the pixels follow it.
        h.tableEnd = std::size_t(
            std::min<std::uint64_t>(in.position() + std::uint64_t(colorsUsed) * entryBytes, dib.size()));
    }
    return h;
}

// 256 opaque words: the table, then black for indices past it.
std::array<std::uint32_t, 256> paletteOf(const BmpFormat& f) {
    std::array<std::uint32_t, 256> palette;
    palette.fill(0xFF000000u);
    const std::size_t n = std::min<std::size_t>(f.colorTable.size(), 256);
    for (std::size_t i = 0; i < n; ++i)
        palette[i] = 0xFF000000u | f.colorTable[i];
    return palette;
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
    header.dib = readDibHeader(file.subspan(fileHeaderSize), DibUse::Plain,
                               offBits >= fileHeaderSize ? offBits - fileHeaderSize : noLimit, tableStart);
    // An offset inside the headers is taken as unset (some writers leave it 0): the pixels then follow
    // the colour table.
    header.pixelOffset =
        offBits >= fileHeaderSize + tableStart ? offBits : fileHeaderSize + header.dib.tableEnd;
    const std::uint32_t c = header.dib.format.compression;
    if (c == BmpFormat::rle8 || c == BmpFormat::rle4)
        header.dib.format.original.assign(file.begin(), file.end());
    return header;
}

// An offset at or past the end of the file is no error here: the decoder is handed an empty span.
void BmpReader::decode(const BmpHeader& header, std::span<const std::uint8_t> file, PixelBuffer out) {
    const auto pixels =
        header.pixelOffset < file.size() ? file.subspan(header.pixelOffset) : std::span<const std::uint8_t>();
    decodeDib(header.dib, pixels, out);
}

DibHeader BmpReader::readDib(std::span<const std::uint8_t> dib, DibUse use) {
    std::size_t tableStart = 0;
    return readDibHeader(dib, use, noLimit, tableStart);
}

void BmpReader::decodeDib(const DibHeader& h, std::span<const std::uint8_t> pixels, PixelBuffer out,
                          bool keepAlpha) {
    const BmpFormat& f = h.format;
    const int width = std::min(h.width, out.width);
    const int height = std::min(h.height, out.height);
    if (width <= 0 || height <= 0)
        return;
    out.width = width;
    out.height = height;

    if (f.compression == BmpFormat::rle8 || f.compression == BmpFormat::rle4) {
        const auto palette = paletteOf(f);
        BmpRle::decode(pixels, f.compression == BmpFormat::rle4, h.topDown, palette.data(), out);
        return;
    }

    // The converter of this depth, with its tables, chosen once for all rows.
    const std::uint64_t pixelCount = std::uint64_t(width) * std::uint64_t(height);
    std::array<std::uint32_t, 256> palette{};
    std::unique_ptr<std::uint32_t[][8]> lut1;
    std::unique_ptr<std::uint64_t[]> pairs;
    // The AVX-512 kernels, where the processor has them, take the palette itself (or its byte planes).
    const bool wide = BmpUnpack512::available();
    BmpUnpack512::Planes planes;
    BmpRows::Fields fields;
    enum class Kind { Lut1, Pairs4, Palette8, Bgr24, Bgrx32, Rgb555, Rgb565, Fields16, Fields32 };
    Kind kind = Kind::Bgr24;
    std::uint32_t alphaOr = 0xFF000000u;
    if (f.bitCount <= 8) {
        palette = paletteOf(f);
        if (f.bitCount == 1) {
            kind = Kind::Lut1;
            if (!wide) {
                lut1.reset(new std::uint32_t[256][8]);
                BmpRows::buildLut1(palette.data(), lut1.get());
            }
        } else if (f.bitCount == 4) {
            kind = Kind::Pairs4;
            if (!wide) {
                pairs.reset(new std::uint64_t[256]);
                BmpRows::buildPairs4(palette.data(), pairs.get());
            }
        } else {
            kind = Kind::Palette8;
            if (wide)
                BmpUnpack512::planes(palette.data(), planes);
        }
    } else if (f.bitCount == 16 || f.bitCount == 32) {
        // Uncompressed 32-bit data has its alpha, if any, in the fourth byte.
        const std::uint32_t alphaMask =
            (f.compression == BmpFormat::rgb && f.bitCount == 32) ? 0xFF000000u : f.alphaMask;
        fields = BmpRows::fields(f.redMask, f.greenMask, f.blueMask, alphaMask, keepAlpha);
        alphaOr = fields.alphaOr;
        const bool opaque = alphaOr != 0;
        if (f.bitCount == 16) {
            const bool is555 = f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F;
            const bool is565 = f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F;
            kind = opaque && is555 ? Kind::Rgb555 : opaque && is565 ? Kind::Rgb565 : Kind::Fields16;
        } else {
            const bool standard = f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF &&
                                  (alphaMask == 0xFF000000u || alphaMask == 0 || opaque);
            kind = standard ? Kind::Bgrx32 : Kind::Fields32;
        }
    }

    const auto convert = [&](const std::uint8_t* src, std::uint32_t* dst, int count) {
        if (wide)
            switch (kind) {
            case Kind::Lut1:
                return BmpUnpack512::expand1(src, dst, count, palette.data());
            case Kind::Pairs4:
                return BmpUnpack512::expand4(src, dst, count, palette.data());
            case Kind::Palette8:
                return BmpUnpack512::expand8(src, dst, count, planes);
            case Kind::Bgr24:
                return BmpUnpack512::bgr24(src, dst, count);
            case Kind::Rgb555:
            case Kind::Rgb565:
            case Kind::Fields16:
                return BmpUnpack512::fields16(src, dst, count, fields);
            case Kind::Fields32:
                return BmpUnpack512::fields32(src, dst, count, fields);
            case Kind::Bgrx32:
                break;
            }
        switch (kind) {
        case Kind::Lut1:
            return BmpRows::expand1(src, dst, count, lut1.get());
        case Kind::Pairs4:
            return BmpRows::expand4(src, dst, count, pairs.get());
        case Kind::Palette8:
            return BmpRows::expand8(src, dst, count, palette.data());
        case Kind::Bgr24:
            return BmpRows::bgr24(src, dst, count);
        case Kind::Bgrx32:
            return BmpRows::bgrx32(src, dst, count, alphaOr);
        case Kind::Rgb555:
            return BmpRows::rgb555(src, dst, count);
        case Kind::Rgb565:
            return BmpRows::rgb565(src, dst, count);
        case Kind::Fields16:
            return BmpRows::fields16(src, dst, count, fields);
        case Kind::Fields32:
            return BmpRows::fields32(src, dst, count, fields);
        }
    };

    // A large picture's rows go through a small buffer and are streamed out (see BmpRows::stream).
    const bool streaming = pixelCount * 4 >= BmpRows::streamFrom;
    std::unique_ptr<std::uint32_t[]> buffer(streaming ? new std::uint32_t[BmpRows::chunk] : nullptr);
    const auto convertRow = [&](const std::uint8_t* src, std::uint32_t* dst) {
        if (!streaming)
            return convert(src, dst, width);
        // Chunks are a multiple of 8 pixels wide, so each starts on a byte of the source.
        for (int x = 0; x < width; x += BmpRows::chunk) {
            const int n = std::min(BmpRows::chunk, width - x);
            convert(src + std::size_t(x) * f.bitCount / 8, buffer.get(), n);
            BmpRows::stream(dst + x, buffer.get(), n);
        }
    };

    // Whole rows while the data lasts, then the pixels of a part row, then white.
    const std::size_t rowBytes = h.rowBytes;
    const std::size_t wholeRows = std::min<std::size_t>(pixels.size() / rowBytes, std::size_t(height));
    for (int i = 0; i < height; ++i) {
        std::uint32_t* dst = out.row(h.topDown ? i : height - 1 - i);
        if (std::size_t(i) < wholeRows) {
            convertRow(pixels.data() + std::size_t(i) * rowBytes, dst);
        } else if (std::size_t(i) == wholeRows) {
            const std::size_t have = pixels.size() - wholeRows * rowBytes;
            const int given = int(std::min<std::uint64_t>(have * 8 / f.bitCount, std::uint64_t(width)));
            if (given > 0)
                convert(pixels.data() + std::size_t(i) * rowBytes, dst, given);
            BmpRows::fill(dst + given, width - given, white);
        } else {
            BmpRows::fill(dst, width, white);
        }
    }
    if (streaming)
        BmpRows::streamDone();
}

// Gives one byte per pixel, 0 or 1, rows top down whatever the stored order. Bits absent from the
// data stay 0, and a header checked for a use without a mask gives all zeros.
std::vector<std::uint8_t> BmpReader::iconMask(const DibHeader& h, std::span<const std::uint8_t> pixels) {
    const std::size_t count = std::size_t(h.width) * std::size_t(h.height);
    std::vector<std::uint8_t> mask(count, 0);
    if (h.maskRowBytes == 0 || h.width <= 0)
        return mask;
    // The mask begins right after the colour rows: at 32 by 32 pixels of 32 bits, 128 * 32 = 4096
    // bytes in.
    const std::uint64_t start = std::uint64_t(h.rowBytes) * std::uint64_t(h.height);
    if (start >= pixels.size())
        return mask;
    const auto bits = pixels.subspan(std::size_t(start));
    for (int i = 0; i < h.height; ++i) {
        const std::size_t from = std::size_t(i) * h.maskRowBytes;
        if (from >= bits.size())
            break;
        // The last row may be cut short; its remaining whole bytes still give 8 pixels each, up to
        // the width, which leaves out the padding bits.
        const std::size_t have = std::min(h.maskRowBytes, bits.size() - from);
        const int given = int(std::min<std::uint64_t>(std::uint64_t(have) * 8, std::uint64_t(h.width)));
        std::uint8_t* dst =
            mask.data() + std::size_t(h.topDown ? i : h.height - 1 - i) * std::size_t(h.width);
        const std::uint8_t* src = bits.data() + from;
        // The leftmost pixel is the high bit: x = 10 reads byte 1, shifted right by 5.
        for (int x = 0; x < given; ++x)
            dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return mask;
}

} // namespace formats

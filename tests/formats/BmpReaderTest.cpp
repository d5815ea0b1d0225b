// The BMP reader on hand-made files: the failure texts, truncation at every boundary, run-length escapes,
// bit fields, the size limit and the device-independent-bitmap path of icons and metafiles.
#include "formats/BmpReader.h"

#include "BmpTestSupport.h"
#include "base/Failure.h"
#include "base/Messages.h"

#include <bit>
#include <climits>
#include <gtest/gtest.h>
#include <random>
#include <string>

using namespace bmptest;
using formats::BmpFormat;
using formats::BmpReader;
using formats::DibUse;

namespace {

const std::string invalidBitmap(Messages::invalidBitmap);
const std::string invalidIcon(Messages::invalidIcon);
const std::string streamRead(Messages::streamRead);

// A valid 3 x 2, 8-bit file with a 4-entry table.
Bytes small8() {
    InfoHeader h;
    h.width = 3;
    h.height = 2;
    h.bitCount = 8;
    h.colorsUsed = 4;
    return bmpFile(h, {}, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {1, 2, 3, 0, 3, 2, 1, 0});
}

Bytes withByte(Bytes b, std::size_t at, std::uint8_t value) {
    b[at] = value;
    return b;
}

Bytes with32(Bytes b, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    return b;
}

Bytes withSize(const InfoHeader& base, int width, int height) {
    InfoHeader h = base;
    h.width = width;
    h.height = height;
    return bmpFile(h, {}, {}, {});
}

} // namespace

TEST(BmpReader, EmptyFileIsAnEmptyBitmap) {
    const Picture p = decode({});
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
}

TEST(BmpReader, FailureTable) {
    InfoHeader h24;
    h24.width = 2;
    h24.height = 2;
    const Bytes valid = small8();
    Bytes core = concat({fileHeader(0, 26), {12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 24, 0}, Bytes(16, 0)});

    struct Case {
        const char* name;
        Bytes file;
        std::string text;
    };
    const auto header = [](auto change) {
        InfoHeader h;
        h.width = 2;
        h.height = 2;
        change(h);
        return bmpFile(h, {}, {}, Bytes(16, 0));
    };
    const Case cases[] = {
        {"no BM", withByte(valid, 1, 'A'), invalidBitmap},
        {"lower-case bm", withByte(withByte(valid, 0, 'b'), 1, 'm'), invalidBitmap},
        {"planes 0", header([](InfoHeader& h) { h.planes = 0; }), invalidBitmap},
        {"planes 2", header([](InfoHeader& h) { h.planes = 2; }), invalidBitmap},
        {"core planes 2", withByte(core, 22, 2), invalidBitmap},
        {"header size 0", with32(valid, 14, 0), invalidBitmap},
        {"header size 16", with32(valid, 14, 16), invalidBitmap},
        {"header size 39", with32(valid, 14, 39), invalidBitmap},
        {"bit count 0", header([](InfoHeader& h) { h.bitCount = 0; }), invalidBitmap},
        {"bit count 2", header([](InfoHeader& h) { h.bitCount = 2; }), invalidBitmap},
        {"bit count 48", header([](InfoHeader& h) { h.bitCount = 48; }), invalidBitmap},
        {"core 16 bits", withByte(core, 24, 16), invalidBitmap},
        {"core 32 bits", withByte(core, 24, 32), invalidBitmap},
        {"jpeg", header([](InfoHeader& h) { h.compression = 4; }), invalidBitmap},
        {"png", header([](InfoHeader& h) { h.compression = 5; }), invalidBitmap},
        {"compression 7", header([](InfoHeader& h) { h.compression = 7; }), invalidBitmap},
        {"rle8 at 24 bits", header([](InfoHeader& h) { h.compression = 1; }), invalidBitmap},
        {"rle4 at 8 bits", header([](InfoHeader& h) { h.compression = 2, h.bitCount = 8; }), invalidBitmap},
        {"rle8 at 4 bits", header([](InfoHeader& h) { h.compression = 1, h.bitCount = 4; }), invalidBitmap},
        {"bit fields at 24 bits", header([](InfoHeader& h) { h.compression = 3; }), invalidBitmap},
        {"bit fields at 8 bits", header([](InfoHeader& h) { h.compression = 3, h.bitCount = 8; }),
         invalidBitmap},
        {"negative width", withSize(h24, -2, 2), invalidBitmap},
        {"height INT_MIN", withSize(h24, 2, INT_MIN), invalidBitmap},
        {"2^28 + 1 pixels", withSize(h24, 16385, 16384), invalidBitmap},
        {"2^31 - 1 square", withSize(h24, INT_MAX, INT_MAX), invalidBitmap},
        {"top-down over 2^28", withSize(h24, 65536, -4097), invalidBitmap},
        {"one byte", {'B'}, streamRead},
        {"ends in the file header", Bytes(valid.begin(), valid.begin() + 13), streamRead},
        {"no information header", Bytes(valid.begin(), valid.begin() + 14), streamRead},
        {"ends in the header size", Bytes(valid.begin(), valid.begin() + 16), streamRead},
        {"header longer than the file", with32(valid, 14, 4000), streamRead},
        {"ends in the colour table", Bytes(valid.begin(), valid.begin() + 14 + 40 + 15), streamRead},
        {"ends in the masks", Bytes(valid.begin(), valid.begin() + 14 + 40 + 7), streamRead},
        {"short file without BM", Bytes{'X', 'Y', 0, 0}, streamRead},
    };
    // The masks case needs a bit-field file: make it one.
    for (const Case& c : cases) {
        Bytes file = c.file;
        if (std::string(c.name) == "ends in the masks") {
            InfoHeader h;
            h.bitCount = 16;
            h.compression = BmpFormat::bitFields;
            const Bytes full = bmpFile(h, {0xF800, 0x07E0, 0x001F}, {}, {0, 0, 0, 0});
            file.assign(full.begin(), full.begin() + 14 + 40 + 7);
        }
        EXPECT_EQ(failureOf(file), c.text) << c.name;
        // The same finding from the validator that does not throw, for the faults of the DIB itself.
        if (file.size() >= 14 && file[0] == 'B' && file[1] == 'M') {
            const auto dib = std::span<const std::uint8_t>(file).subspan(14);
            EXPECT_EQ(BmpReader::checkDib(dib, DibUse::Plain).failure, c.text) << c.name;
        }
    }
}

TEST(BmpReader, LargestPictureHeaderIsAccepted) {
    // Exactly 2^28 pixels: the header is accepted without allocating anything.
    InfoHeader h;
    h.width = 16384;
    h.height = -16384;
    const auto header = BmpReader::readHeader(bmpFile(h, {}, {}, {}));
    EXPECT_EQ(header.width(), 16384);
    EXPECT_EQ(header.height(), 16384);
    EXPECT_TRUE(header.dib.topDown);
}

// Every cut of a file before its pixels fails with the stream text; every cut inside them decodes the
// whole pixels that are there and leaves the rest white.
TEST(BmpReader, TruncatedAtEveryBoundary) {
    struct Variant {
        const char* name;
        Bytes file;
        std::size_t pixelsAt;
        int bits;
    };
    InfoHeader h24;
    h24.width = 3;
    h24.height = 3;
    InfoHeader h1;
    h1.width = 11;
    h1.height = 2;
    h1.bitCount = 1;
    InfoHeader h4 = h1;
    h4.bitCount = 4;
    h4.colorsUsed = 3;
    InfoHeader h16;
    h16.width = 3;
    h16.height = 2;
    h16.bitCount = 16;
    h16.compression = BmpFormat::bitFields;
    Bytes pixels24(3 * 12);
    for (std::size_t i = 0; i < pixels24.size(); ++i)
        pixels24[i] = std::uint8_t(17 * i + 5);
    const Bytes core = concat({fileHeader(26 + 6 + 8, 26 + 6),
                               {12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 1, 0},
                               {0, 0, 0xFF, 0xFF, 0xFF, 0},
                               {0xA0, 0, 0, 0, 0x40, 0, 0, 0}});
    const Variant variants[] = {
        {"8 bits", small8(), 14 + 40 + 16, 8},
        {"24 bits", bmpFile(h24, {}, {}, pixels24), 54, 24},
        {"1 bit", bmpFile(h1, {}, {0x102030, 0xFFEEDD}, {0xA5, 0x5A, 0, 0, 0xF0, 0x0F, 0, 0}), 62, 1},
        {"4 bits",
         bmpFile(h4, {}, {0x102030, 0xFFEEDD, 0x00FF00},
                 {0x01, 0x20, 0x12, 0x01, 0x20, 0x10, 0, 0, 0x21, 0x02, 0x10, 0x21, 0x02, 0x10, 0, 0}),
         66, 4},
        {"16 bits, masks",
         bmpFile(h16, {0xF800, 0x07E0, 0x001F}, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}), 66,
         16},
        {"core header, 1 bit", core, 32, 1},
    };
    for (const Variant& v : variants) {
        const Picture full = decode(v.file);
        const std::size_t rowBytes = (std::size_t(full.width) * std::size_t(v.bits) + 31) / 32 * 4;
        for (std::size_t n = 1; n < v.file.size(); ++n) {
            const Bytes cut(v.file.begin(), v.file.begin() + std::ptrdiff_t(n));
            if (n < v.pixelsAt) {
                EXPECT_EQ(failureOf(cut), streamRead) << v.name << " cut at " << n;
                continue;
            }
            const Picture p = decode(cut);
            ASSERT_EQ(p.width, full.width);
            ASSERT_EQ(p.height, full.height);
            const std::size_t have = n - v.pixelsAt;
            for (int y = 0; y < p.height; ++y) {
                const std::size_t stored = std::size_t(p.height - 1 - y);
                for (int x = 0; x < p.width; ++x) {
                    const bool there =
                        stored * rowBytes * 8 + std::size_t(x + 1) * std::size_t(v.bits) <= have * 8;
                    EXPECT_EQ(p.at(x, y), there ? full.at(x, y) : 0xFFFFFFFFu)
                        << v.name << " cut at " << n << ", pixel " << x << "," << y;
                }
            }
        }
    }
}

TEST(BmpReader, PixelOffsetPastTheEndGivesWhite) {
    Bytes file = with32(small8(), 10, 5000);
    const Picture p = decode(file);
    for (std::uint32_t px : p.pixels)
        EXPECT_EQ(px, 0xFFFFFFFFu);
}

TEST(BmpReader, PixelOffsetZeroMeansAfterTheTable) {
    const Picture expected = decode(small8());
    const Picture p = decode(with32(small8(), 10, 0));
    EXPECT_EQ(p.pixels, expected.pixels);
}

TEST(BmpReader, TableCutShortByThePixelOffset) {
    // Announces 4 entries but the pixels start after 2: the table is the 2 entries before the pixels.
    InfoHeader h;
    h.width = 2;
    h.height = 1;
    h.bitCount = 8;
    h.colorsUsed = 4;
    const Bytes file = concat({fileHeader(0, 14 + 40 + 8),
                               infoHeader(h),
                               {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0},
                               {1, 0, 0, 0}});
    const Picture p = decode(file);
    ASSERT_EQ(p.format.colorTable.size(), 2u);
    EXPECT_EQ(p.at(0, 0), 0xFF405060u);
    EXPECT_EQ(p.at(1, 0), 0xFF102030u);
}

TEST(BmpReader, IndexPastTheTableIsBlack) {
    InfoHeader h;
    h.width = 3;
    h.height = 1;
    h.bitCount = 8;
    h.colorsUsed = 2;
    const Picture p = decode(bmpFile(h, {}, {0xFFFFFF, 0x808080}, {1, 2, 255, 0}));
    EXPECT_EQ(p.at(0, 0), 0xFF808080u);
    EXPECT_EQ(p.at(1, 0), 0xFF000000u);
    EXPECT_EQ(p.at(2, 0), 0xFF000000u);
}

TEST(BmpReader, TopDownRows) {
    InfoHeader h;
    h.width = 1;
    h.height = -2;
    const Picture p = decode(bmpFile(h, {}, {}, {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0}));
    EXPECT_EQ(p.at(0, 0), 0xFF030201u);
    EXPECT_EQ(p.at(0, 1), 0xFF060504u);
}

// Bit-field channels widen by replicating their high bits: full scale is 255, zero stays 0.
TEST(BmpReader, BitFieldChannelsWiden) {
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::uint32_t compression;
        std::vector<std::uint32_t> masks;
        std::uint32_t pixel;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"565 white", 16, 3, {0xF800, 0x07E0, 0x001F}, 0xFFFF, 0xFFFFFFFF},
        {"565 red", 16, 3, {0xF800, 0x07E0, 0x001F}, 0xF800, 0xFFFF0000},
        {"565 mid", 16, 3, {0xF800, 0x07E0, 0x001F}, (0x10 << 11) | (0x20 << 5) | 0x01, 0xFF848208},
        {"555 by default", 16, 0, {}, 0x7FFF, 0xFFFFFFFF},
        {"555 one step", 16, 0, {}, 0x0421, 0xFF080808},
        {"444 with alpha bits", 16, 3, {0x0F00, 0x00F0, 0x000F}, 0x0A5F, 0xFFAA55FF},
        {"1-bit channels", 16, 3, {0x4, 0x2, 0x1}, 0x5, 0xFFFF00FF},
        {"3-bit channel", 16, 3, {0x7, 0, 0}, 0x5, 0xFFB60000},
        {"10-10-10", 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF}, 0x3FF003FF, 0xFFFF00FF},
        {"10-10-10 top bits",
         32,
         3,
         {0x3FF00000, 0x000FFC00, 0x000003FF},
         (0x201u << 20) | (0x0FFu << 10) | 3,
         0xFF803F00},
        {"swapped 8-8-8", 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}, 0x00112233, 0xFF332211},
        {"alpha-bit-fields", 32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 0x00ABCDEF, 0xFFABCDEF},
        {"standard 32 ignores byte 4", 32, 0, {}, 0x00ABCDEF, 0xFFABCDEF},
        {"empty mask", 32, 3, {0, 0x0000FF00, 0x000000FF}, 0x00FFFFFF, 0xFF00FFFF},
    };
    for (const Case& c : cases) {
        InfoHeader h;
        h.bitCount = c.bits;
        h.compression = c.compression;
        Bytes data;
        put32(data, c.pixel);
        const Picture p = decode(bmpFile(h, c.masks, {}, data));
        EXPECT_EQ(p.at(0, 0), c.expected) << c.name;
        EXPECT_EQ(p.format.hasMasks, !c.masks.empty()) << c.name;
    }
}

// Every 16-bit value, in the usual layouts (read by loops with the masks built in) and in others (the
// general loop), on rows of an odd width: each channel widened by repeating its bits from the top.
TEST(BmpReader, SixteenBitPixelsOfEveryValue) {
    auto widened = [](std::uint32_t pixel, std::uint32_t mask) {
        const int low = std::countr_zero(mask);
        const int width = std::bit_width(mask >> low);
        const std::uint32_t value = (pixel & mask) >> low;
        std::uint32_t out = 0;
        for (int j = 0; j < 8; ++j)
            out = out << 1 | ((value >> (width - 1 - j % width)) & 1);
        return out;
    };
    struct Case {
        const char* name;
        std::uint32_t compression;
        std::vector<std::uint32_t> masks; // stored after the header; none: 5-5-5
    };
    const Case cases[] = {
        {"555 by default", 0, {}},
        {"555 masks", 3, {0x7C00, 0x03E0, 0x001F}},
        {"565", 3, {0xF800, 0x07E0, 0x001F}},
        {"565 blue on top", 3, {0x001F, 0x07E0, 0xF800}},
        {"4-4-4", 3, {0x0F00, 0x00F0, 0x000F}},
    };
    const int width = 263;
    const int height = (65536 + width - 1) / width;
    const int rowBytes = (width * 2 + 3) / 4 * 4;
    for (const Case& c : cases) {
        InfoHeader h;
        h.width = width;
        h.height = -height;
        h.bitCount = 16;
        h.compression = c.compression;
        Bytes data(std::size_t(rowBytes) * std::size_t(height), 0);
        for (int i = 0; i < width * height; ++i) {
            const std::size_t at =
                std::size_t(i / width) * std::size_t(rowBytes) + std::size_t(i % width) * 2;
            data[at] = std::uint8_t(i);
            data[at + 1] = std::uint8_t(i >> 8);
        }
        const Picture p = decode(bmpFile(h, c.masks, {}, data));
        const std::vector<std::uint32_t> masks =
            c.masks.empty() ? std::vector<std::uint32_t>{0x7C00, 0x03E0, 0x001F} : c.masks;
        int wrong = 0;
        for (int i = 0; i < width * height; ++i) {
            const std::uint32_t v = std::uint32_t(i) & 0xFFFF;
            const std::uint32_t expected =
                0xFF000000u | widened(v, masks[0]) << 16 | widened(v, masks[1]) << 8 | widened(v, masks[2]);
            wrong += p.at(i % width, i / width) != expected;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(BmpReader, MasksInsideLongerHeaders) {
    struct Case {
        std::uint32_t size;
        std::uint32_t compression;
        std::vector<std::uint32_t> inHeader;
        std::vector<std::uint32_t> after;
    };
    const Case cases[] = {
        {52, 3, {0x7C00, 0x03E0, 0x001F}, {}},          {56, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}},
        {108, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}}, {124, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, {}},
        {40, 6, {}, {0x7C00, 0x03E0, 0x001F, 0x8000}},
    };
    for (const Case& c : cases) {
        InfoHeader h;
        h.size = c.size;
        h.bitCount = 16;
        h.compression = c.compression;
        h.inHeaderMasks = c.inHeader;
        const Picture p = decode(bmpFile(h, c.after, {}, {0xFF, 0xFF, 0, 0}));
        EXPECT_EQ(p.at(0, 0), 0xFFFFFFFFu) << c.size;
        EXPECT_EQ(p.format.headerSize, c.size);
        EXPECT_EQ(p.format.redMask, 0x7C00u) << c.size;
        EXPECT_EQ(p.format.blueMask, 0x001Fu) << c.size;
        EXPECT_EQ(p.format.alphaMask, c.size == 52 ? 0u : 0x8000u) << c.size;
    }
}

// Run-length data with every escape; index 0 (what skipped pixels show) is a colour of its own here.
namespace {

const std::vector<std::uint32_t> rlePalette{0x112233, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr std::uint32_t S = 0xFF112233, R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF;

Bytes rleFile(int width, int height, std::uint32_t compression, const Bytes& data) {
    InfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = compression == 1 ? 8 : 4;
    h.compression = compression;
    h.colorsUsed = 4;
    h.imageSize = std::uint32_t(data.size());
    return bmpFile(h, {}, rlePalette, data);
}

} // namespace

TEST(BmpReader, RunLengthEscapes) {
    const Bytes rle8 = {
        0x02, 0x01, 0x00, 0x03, 0x02, 0x03,
        0x02, 0x00, 0x00, 0x00,             // row 0: run, absolute 3 + pad, end of line
        0x01, 0x03, 0x00, 0x02, 0x02, 0x01, // row 1: one pixel, delta (+2, +1)
        0x02, 0x02, 0x00, 0x00,             // row 2: run from x 3, end of line
        0x07, 0x01, 0x00, 0x01,             // row 3: run cut at the edge, end
    };
    const Bytes rle4 = {
        0x05, 0x12, 0x00, 0x00,                         // row 0: alternating run 1 2 1 2 1
        0x00, 0x05, 0x12, 0x31, 0x20, 0x00,             // row 1: absolute 5 (3 bytes + pad)
        0x00, 0x00,                                     // end of line
        0x00, 0x02, 0x01, 0x00, 0x02, 0x33, 0x00, 0x01, // row 2: delta (+1, 0), run, end of bitmap
    };
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::uint32_t> expected; // top row first
    };
    const Case cases[] = {
        {"rle8", rleFile(5, 4, 1, rle8), {R, R, R, R, R, S, S, S, G, G, B, S, S, S, S, R, R, G, B, G}},
        {"rle8 top-down", rleFile(5, -4, 1, rle8), {R, R, G, B, G, B, S, S, S, S,
                                                    S, S, S, G, G, R, R, R, R, R}},
        {"rle4", rleFile(5, 3, 2, rle4), {S, B, B, S, S, R, G, B, R, G, R, G, R, G, R}},
        {"rle8 end of bitmap first", rleFile(2, 2, 1, {0x01, 0x02, 0x00, 0x01}), {S, S, G, S}},
        {"rle8 delta past the bottom",
         rleFile(2, 2, 1, {0x01, 0x02, 0x00, 0x02, 0x00, 0x05, 0x02, 0x03}),
         {S, S, G, S}},
        {"rle8 data ends", rleFile(2, 2, 1, {0x01, 0x02}), {W, W, G, W}},
        // Whole rows passed over at once, in both row orders.
        {"rle8 end of bitmap after a pixel", rleFile(2, 3, 1, {0x01, 0x02, 0x00, 0x01}), {S, S, S, S, G, S}},
        {"rle8 top-down end of bitmap after a pixel",
         rleFile(2, -3, 1, {0x01, 0x02, 0x00, 0x01}),
         {G, S, S, S, S, S}},
        {"rle8 top-down data ends after a pixel", rleFile(2, -3, 1, {0x01, 0x02}), {G, W, W, W, W, W}},
        {"rle8 data ends in an escape", rleFile(2, 2, 1, {0x01, 0x02, 0x00}), {W, W, G, W}},
        {"rle8 data ends in a delta", rleFile(2, 2, 1, {0x01, 0x02, 0x00, 0x02, 0x01}), {W, W, G, W}},
        {"rle8 absolute run cut short", rleFile(4, 1, 1, {0x00, 0x04, 0x01, 0x02}), {R, G, W, W}},
        {"rle4 absolute run cut short", rleFile(4, 1, 2, {0x00, 0x04, 0x12}), {R, G, W, W}},
        {"rle8 absolute run past the edge",
         rleFile(2, 2, 1, {0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01}),
         {R, R, R, G}},
        {"rle8 runs after the edge dropped", rleFile(2, 1, 1, {0x02, 0x01, 0x02, 0x02, 0x00, 0x01}), {R, R}},
        {"rle8 empty lines", rleFile(1, 3, 1, {0x00, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00, 0x01}), {B, S, S}},
    };
    for (const Case& c : cases) {
        const Picture p = decode(c.file);
        EXPECT_EQ(p.pixels, c.expected) << c.name;
        EXPECT_EQ(p.format.original, c.file) << c.name;
    }
}

// Encoded runs of every length from 1 to 80 one after another, so that they start and end at every
// offset, with the last run of each row cut at its edge, in both row orders and both depths; rows of
// delta-skipped pixels in between. Each pixel is checked against the plain meaning of the codes.
TEST(BmpReader, RunLengthRunsOfEveryLength) {
    const std::uint32_t colours[] = {S, R, G, B};
    for (const int width : {1, 7, 33, 100, 301}) {
        for (const std::uint32_t compression : {1u, 2u}) {
            const int height = 6;
            Bytes data;
            std::vector<std::uint32_t> stored(std::size_t(width) * height, S);
            int length = 1;
            for (int row = 0; row < height; ++row) {
                if (row == 2) { // a delta straight down: this row is skipped
                    data.insert(data.end(), {0x00, 0x02, 0x00, 0x01});
                    continue;
                }
                for (int x = 0; x < width;) {
                    const int index = (row + x + length) % 4;
                    const int count = std::min(length, 255);
                    data.push_back(std::uint8_t(count));
                    data.push_back(std::uint8_t(compression == 2 ? index << 4 | index : index));
                    for (int i = x; i < std::min(x + count, width); ++i)
                        stored[std::size_t(row) * std::size_t(width) + std::size_t(i)] = colours[index];
                    x += count;
                    length = length % 80 + 1;
                }
                data.insert(data.end(), {0x00, 0x00});
            }
            data.insert(data.end(), {0x00, 0x01});
            for (const bool topDown : {false, true}) {
                const Picture p = decode(rleFile(width, topDown ? -height : height, compression, data));
                int wrong = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        wrong += p.at(x, y) !=
                                 stored[std::size_t(topDown ? y : height - 1 - y) * std::size_t(width) +
                                        std::size_t(x)];
                EXPECT_EQ(wrong, 0) << width << " " << compression << " " << topDown;
            }
        }
    }
}

// Whichever order the rows are stored in, the same codes give the same rows: the bottom-up page is the
// top-down one upside down. Wide bottom-up pages are decoded from a first pass that finds where each row
// starts, narrow ones as they are stored; seeded streams of every escape, cut anywhere, cover both.
TEST(BmpReader, RunLengthRowOrderOnlyTurnsThePage) {
    std::mt19937 random(17);
    auto next = [&](int below) { return std::uint8_t(random() % std::uint32_t(below)); };
    int differ = 0;
    for (int stream = 0; stream < 600; ++stream) {
        Bytes data;
        for (int code = next(120); code > 0; --code) {
            switch (next(8)) {
            case 0:
                data.insert(data.end(), {0x00, 0x00});
                break;
            case 1:
                data.insert(data.end(), {0x00, 0x02, next(40), next(4)});
                break;
            case 2: {
                const std::uint8_t count = 3 + next(30);
                data.insert(data.end(), {0x00, count});
                for (int i = 0; i < (count + 1) / 2 * 2; ++i)
                    data.push_back(next(4) * 0x11);
                break;
            }
            case 3:
                if (next(6) == 0)
                    data.insert(data.end(), {0x00, 0x01});
                break;
            default:
                data.insert(data.end(), {std::uint8_t(1 + next(50)), std::uint8_t(next(4) * 0x11)});
            }
        }
        data.resize(data.size() - std::min<std::size_t>(data.size(), next(3)));
        const int width = 50 + next(30);
        const int height = 1 + next(12);
        for (const std::uint32_t compression : {1u, 2u}) {
            const Picture bottomUp = decode(rleFile(width, height, compression, data));
            const Picture topDown = decode(rleFile(width, -height, compression, data));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    differ += bottomUp.at(x, y) != topDown.at(x, height - 1 - y);
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(BmpReader, UncompressedFilesKeepNoOriginal) {
    EXPECT_TRUE(decode(small8()).format.original.empty());
}

// The DIB path that icons use: doubled height, AND mask, alpha kept on request, icon failure texts.
TEST(BmpReader, IconDib) {
    InfoHeader h;
    h.width = 3;
    h.height = 4; // two rows of colour, two of mask
    h.bitCount = 1;
    const Bytes dib = concat({infoHeader(h),
                              {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}, // table: black, white
                              {0x40, 0, 0, 0, 0xA0, 0, 0, 0},    // colour rows, bottom first
                              {0x80, 0, 0, 0, 0x60, 0, 0, 0}});  // mask rows, bottom first
    const auto header = BmpReader::readDib(dib, DibUse::IconWithMask);
    EXPECT_EQ(header.width, 3);
    EXPECT_EQ(header.height, 2);
    EXPECT_EQ(header.tableEnd, 48u);
    std::vector<std::uint32_t> pixels(6);
    BmpReader::decodeDib(header, std::span(dib).subspan(header.tableEnd), {pixels.data(), 3, 2, 12});
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{W, 0xFF000000, W, 0xFF000000, W, 0xFF000000}));
    const auto mask = BmpReader::iconMask(header, std::span(dib).subspan(header.tableEnd));
    EXPECT_EQ(mask, (std::vector<std::uint8_t>{0, 1, 1, 1, 0, 0}));

    // The mask cut short: the missing rows are opaque.
    const auto shortMask = BmpReader::iconMask(header, std::span(dib).subspan(header.tableEnd, 9));
    EXPECT_EQ(shortMask, (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0}));
}

TEST(BmpReader, IconDibKeepsAlphaOnRequest) {
    InfoHeader h;
    h.width = 1;
    h.height = 2;
    h.bitCount = 32;
    const Bytes dib = concat({infoHeader(h), {0x30, 0x20, 0x10, 0x80}, {0, 0, 0, 0}});
    const auto header = BmpReader::readDib(dib, DibUse::IconWithMask);
    std::uint32_t pixel = 0;
    BmpReader::decodeDib(header, std::span(dib).subspan(40), {&pixel, 1, 1, 4}, true);
    EXPECT_EQ(pixel, 0x80102030u);
    BmpReader::decodeDib(header, std::span(dib).subspan(40), {&pixel, 1, 1, 4}, false);
    EXPECT_EQ(pixel, 0xFF102030u);
}

TEST(BmpReader, IconDibFailures) {
    InfoHeader planes;
    planes.planes = 3;
    InfoHeader rle;
    rle.bitCount = 8;
    rle.compression = 1;
    InfoHeader huge;
    huge.width = 32768;
    huge.height = 2 * 32768;
    struct Case {
        const char* name;
        Bytes dib;
        DibUse use;
        std::string text;
    };
    const Case cases[] = {
        {"planes", infoHeader(planes), DibUse::IconWithMask, invalidIcon},
        {"planes, plain", infoHeader(planes), DibUse::Plain, invalidBitmap},
        {"run-length icon", concat({infoHeader(rle), Bytes(1024, 0)}), DibUse::IconWithMask, invalidIcon},
        {"too large", infoHeader(huge), DibUse::IconWithMask, invalidIcon},
        {"short header", Bytes(30, 40), DibUse::IconWithMask, streamRead},
        {"short table", concat({infoHeader(rle), Bytes(10, 0)}), DibUse::Plain, streamRead},
    };
    for (const Case& c : cases) {
        std::string text;
        try {
            BmpReader::readDib(c.dib, c.use);
        } catch (const Failure& failure) {
            text = failure.what();
        }
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(BmpReader::checkDib(c.dib, c.use).failure, c.text) << c.name;
    }
}

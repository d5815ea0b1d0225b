// The BMP writer: exact layout, round trips that keep the stored format, run-length pass-through,
// the fallbacks, and the nearest-colour mapping of palette pages.
#include "formats/BmpWriter.h"

#include "BmpTestSupport.h"
#include "formats/BmpReader.h"

#include <gtest/gtest.h>
#include <string>

using namespace bmptest;
using formats::BmpFormat;
using formats::BmpWriter;
using formats::ConstPixelBuffer;

namespace {

std::string path(const char* name) {
    return std::string(VALDRINE_BMP_DATA) + "/" + name + ".bmp";
}

Bytes write(const Picture& p, const BmpFormat& format) {
    return BmpWriter::write(ConstPixelBuffer{p.pixels.data(), p.width, p.height, std::ptrdiff_t(p.width) * 4},
                            format);
}

// A black (0) or white (1) pixel.
constexpr std::uint32_t bw(int white) {
    return white ? 0xFFFFFFFFu : 0xFF000000u;
}

Picture picture(int width, int height, std::vector<std::uint32_t> pixels) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels = std::move(pixels);
    return p;
}

BmpFormat format(std::uint16_t bits, std::vector<std::uint32_t> table = {}) {
    BmpFormat f;
    f.bitCount = bits;
    f.colorTable = std::move(table);
    return f;
}

} // namespace

TEST(BmpWriter, ExactLayout) {
    BmpFormat f24 = format(24);
    f24.xPelsPerMeter = 3780;
    f24.yPelsPerMeter = 2835;
    struct Case {
        const char* name;
        Picture picture;
        BmpFormat format;
        Bytes expected;
    };
    BmpFormat core1 = format(1, {0x000000, 0xFFFFFF});
    core1.headerSize = 12;
    BmpFormat f565 = format(16);
    f565.compression = BmpFormat::bitFields;
    f565.hasMasks = true;
    f565.redMask = 0xF800;
    f565.greenMask = 0x07E0;
    f565.blueMask = 0x001F;
    const Case cases[] = {
        {"24 bits, 2 x 2, bottom-up, padded",
         picture(2, 2, {0xFF010203, 0xFF040506, 0xFF0A0B0C, 0xFF0D0E0F}),
         f24,
         {'B',  'M',  70,   0,    0,    0,    0, 0, 0,    0,    54, 0, 0, 0,                    // file header
          40,   0,    0,    0,    2,    0,    0, 0, 2,    0,    0,  0, 1, 0, 24, 0, 0, 0, 0, 0, // info header
          16,   0,    0,    0,    0xC4, 0x0E, 0, 0, 0x13, 0x0B, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0,
          0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0, 0, // bottom row first
          0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0, 0}},
        {"core header, 1 bit, 10 x 1",
         picture(10, 1, {bw(0), bw(1), bw(0), bw(1), bw(1), bw(1), bw(0), bw(0), bw(1), bw(0)}),
         core1,
         {'B', 'M', 36, 0, 0, 0, 0, 0, 0, 0, 32, 0,    0,    0,    12,   0,    0, 0,
          10,  0,   1,  0, 1, 0, 1, 0, 0, 0, 0,  0xFF, 0xFF, 0xFF, 0x5C, 0x80, 0, 0}},
        {"565 masks after the header",
         picture(1, 1, {0xFFFFFFFF}),
         f565,
         {'B', 'M', 70, 0, 0,  0, 0,    0,    0, 0, 66,   0,    0, 0, 40,   0, 0, 0, 1,    0,    0, 0, 1, 0,
          0,   0,   1,  0, 16, 0, 3,    0,    0, 0, 4,    0,    0, 0, 0,    0, 0, 0, 0,    0,    0, 0, 0, 0,
          0,   0,   0,  0, 0,  0, 0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0xFF, 0xFF, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write(c.picture, c.format), c.expected) << c.name;
}

// Reading a file and writing it back keeps its depth, compression, masks, table and header kind; the
// written file reads back to the same pixels, and writing that again gives the same bytes.
TEST(BmpWriter, RoundTripsKeepTheFormat) {
    const char* names[] = {"core-1",
                           "core-4",
                           "core-8",
                           "core-24",
                           "info-1",
                           "info-4",
                           "info-8",
                           "info-8-short-table",
                           "info-16-555",
                           "info-16-565-masks",
                           "info-24",
                           "info-32",
                           "info-32-rgb-order",
                           "info-32-high-bytes",
                           "info52-16-565",
                           "info56-16-1555",
                           "v4-32-alpha",
                           "v5-16-565",
                           "v5-16-4444",
                           "v5-24",
                           "topdown-8"};
    for (const char* name : names) {
        const Picture original = decode(readFile(path(name)));
        const Bytes written = write(original, original.format);
        const Picture again = decode(written);
        EXPECT_EQ(again.pixels, original.pixels) << name;
        const BmpFormat& a = original.format;
        const BmpFormat& b = again.format;
        EXPECT_EQ(b.headerSize, a.headerSize == 12 ? 12u : 40u) << name;
        EXPECT_EQ(b.bitCount, a.bitCount) << name;
        EXPECT_EQ(b.compression, a.compression) << name;
        EXPECT_EQ(b.hasMasks, a.hasMasks) << name;
        EXPECT_EQ(b.redMask, a.redMask) << name;
        EXPECT_EQ(b.greenMask, a.greenMask) << name;
        EXPECT_EQ(b.blueMask, a.blueMask) << name;
        EXPECT_EQ(b.colorTable, a.colorTable) << name;
        EXPECT_EQ(b.xPelsPerMeter, a.xPelsPerMeter) << name;
        EXPECT_EQ(write(again, again.format), written) << name;
    }
}

TEST(BmpWriter, UnchangedRunLengthPageIsWrittenBackByteForByte) {
    for (const char* name : {"rle8-im", "rle8-escapes", "rle4-escapes"}) {
        const Bytes file = readFile(path(name));
        const Picture p = decode(file);
        EXPECT_EQ(write(p, p.format), file) << name;

        // Drawn on (the page clears the original): written uncompressed at 24 bits, same pixels.
        BmpFormat changed = p.format;
        changed.original.clear();
        const Picture again = decode(write(p, changed));
        EXPECT_EQ(again.format.bitCount, 24) << name;
        EXPECT_EQ(again.format.compression, BmpFormat::rgb) << name;
        EXPECT_TRUE(again.format.colorTable.empty()) << name;
        EXPECT_EQ(again.pixels, p.pixels) << name;
    }
}

TEST(BmpWriter, EmptyPictureWritesNothing) {
    const std::uint32_t pixel = 0;
    EXPECT_TRUE(BmpWriter::write(ConstPixelBuffer{&pixel, 0, 5, 0}, format(24)).empty());
    EXPECT_TRUE(BmpWriter::write(ConstPixelBuffer{&pixel, 5, 0, 20}, format(8, {0})).empty());
    EXPECT_TRUE(BmpWriter::write(ConstPixelBuffer{}, BmpFormat{}).empty());
}

TEST(BmpWriter, Fallbacks) {
    // Colours that 5-5-5 holds exactly, so every fallback keeps them.
    const Picture p = picture(2, 1, {0xFF102131, 0xFFFFFFFF});
    BmpFormat core16 = format(16);
    core16.headerSize = 12;
    BmpFormat bitFields24 = format(24);
    bitFields24.compression = BmpFormat::bitFields;
    BmpFormat v5 = format(24);
    v5.headerSize = 124;
    struct Case {
        const char* name;
        BmpFormat format;
        std::uint32_t headerSize;
        std::uint16_t bits;
    };
    const Case cases[] = {
        {"palette without a table", format(8), 40, 24},
        {"core header at 16 bits", core16, 40, 16},
        {"bit fields at 24 bits", bitFields24, 40, 24},
        {"unknown depth", format(7), 40, 24},
        {"124-byte header", v5, 40, 24},
    };
    for (const Case& c : cases) {
        const Picture again = decode(write(p, c.format));
        EXPECT_EQ(again.format.headerSize, c.headerSize) << c.name;
        EXPECT_EQ(again.format.bitCount, c.bits) << c.name;
        EXPECT_EQ(again.pixels, p.pixels) << c.name;
    }
    // A core header cannot hold a side over 65535.
    Picture wide = picture(70000, 1, std::vector<std::uint32_t>(70000, 0xFF000000));
    BmpFormat core24 = format(24);
    core24.headerSize = 12;
    EXPECT_EQ(decode(write(wide, core24)).format.headerSize, 40u);
}

TEST(BmpWriter, NearestIndex) {
    const std::vector<std::uint32_t> table{0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0xFF0000};
    struct Case {
        std::uint32_t rgb;
        std::size_t expected;
    };
    const Case cases[] = {
        {0x000000, 0},
        {0xFFFFFF, 1},
        {0xFF0000, 2} /* the lowest of equal entries */,
        {0x10F010, 3},
        {0x7F7F7F, 0},
        {0x808080, 1},
        {0xC01010, 2},
        {0xFF000000, 0} /* top byte ignored */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(BmpWriter::nearestIndex(table, c.rgb), c.expected) << std::hex << c.rgb;
    EXPECT_EQ(BmpWriter::nearestIndex({}, 0x123456), 0u);
}

TEST(BmpWriter, PaletteDepthsMapColoursToTheTable) {
    // Exact table colours keep their index even where a later entry repeats them; other colours take
    // the nearest entry.
    const std::vector<std::uint32_t> table{0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF, 0xFF0000};
    const Picture p = picture(5, 1, {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000F0, 0xFFEEEEEE});
    for (std::uint16_t bits : {4, 8}) {
        const Bytes file = write(p, format(bits, table));
        const std::size_t pixelsAt = 14 + 40 + 4 * table.size();
        const Bytes expected8{0, 1, 2, 3, 1, 0, 0, 0};
        const Bytes expected4{0x01, 0x23, 0x10, 0};
        EXPECT_EQ(Bytes(file.begin() + std::ptrdiff_t(pixelsAt), file.end()),
                  bits == 8 ? expected8 : expected4);
    }
    const Picture two =
        picture(9, 1, {bw(0), bw(1), 0xFF202020, 0xFFE0E0E0, bw(1), bw(1), bw(0), bw(0), bw(1)});
    const Bytes file = write(two, format(1, {0x000000, 0xFFFFFF}));
    EXPECT_EQ(Bytes(file.begin() + 62, file.end()), (Bytes{0x5C, 0x80, 0, 0}));
}

TEST(BmpWriter, PaletteRowsOfEveryWidthMatchThePerPixelMapping) {
    // Rows long enough for the vector loops and their remainders, of table colours only and with one
    // colour outside the table (first, inside, last pixel): every index is the nearest entry's, packed
    // with the left pixel in the high bits, rows bottom up.
    struct Case {
        std::uint16_t bits;
        std::vector<std::uint32_t> table;
    };
    const std::vector<Case> cases{
        {1, {0x000000, 0xFFFFFF}},
        {1, {0xFFFFFF, 0x000000}},
        {1, {0x336699, 0x336699}},
        {1, {0x102030}},
        {4, {0x000000, 0xFFFFFF, 0x000000}},
        {4,
         {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0xFF0000,
          0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF}},
        {8, {0x000000, 0xFFFFFF}},
        {8,
         [] {
             std::vector<std::uint32_t> t(256);
             for (std::uint32_t i = 0; i < 256; ++i)
                 t[i] = ((i * 53) & 255) << 16 | ((i * 97 + 40) & 255) << 8 | ((i * 31 + 90) & 255);
             t[200] = t[7]; // a repeat keeps the lower index
             return t;
         }()},
    };
    for (const Case& c : cases) {
        for (int width : {1, 7, 8, 15, 16, 17, 37, 64, 100}) {
            for (int stray : {-1, 0, width / 2, width - 1}) {
                const int height = 2;
                std::vector<std::uint32_t> pixels(std::size_t(width) * height);
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = 0xFF000000u | c.table[(i * 7 + i / 3) % c.table.size()];
                if (stray >= 0)
                    pixels[std::size_t(width + stray)] = 0xFF7F7F7Fu; // in the top row, stored second
                const Bytes file = write(picture(width, height, pixels), format(c.bits, c.table));
                const std::size_t rowBytes = (std::size_t(width) * c.bits + 31) / 32 * 4;
                Bytes expected(rowBytes * height, 0);
                for (int stored = 0; stored < height; ++stored)
                    for (int x = 0; x < width; ++x) {
                        const std::uint32_t pixel = pixels[std::size_t((height - 1 - stored) * width + x)];
                        const auto index = BmpWriter::nearestIndex(c.table, pixel & 0xFFFFFF);
                        const std::size_t bit = std::size_t(x) * c.bits;
                        expected[std::size_t(stored) * rowBytes + bit / 8] |=
                            std::uint8_t(index << (8 - c.bits - bit % 8));
                    }
                const std::size_t pixelsAt = 14 + 40 + 4 * c.table.size();
                ASSERT_EQ(file.size(), pixelsAt + expected.size());
                EXPECT_EQ(Bytes(file.begin() + std::ptrdiff_t(pixelsAt), file.end()), expected)
                    << c.bits << " bits, " << c.table.size() << " entries, width " << width << ", stray "
                    << stray;
            }
        }
    }
}

namespace {

// A direct-colour information header announcing `colorsUsed` table entries.
InfoHeader directHeader(std::int32_t width, std::int32_t height, std::uint16_t bits,
                        std::uint32_t compression, std::uint32_t imageSize, std::uint32_t colorsUsed) {
    InfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = bits;
    h.compression = compression;
    h.imageSize = imageSize;
    h.colorsUsed = colorsUsed;
    return h;
}

} // namespace

TEST(BmpWriter, DirectColourFilesWithAColourTableAreWrittenBackByteForByte) {
    std::vector<std::uint32_t> grey(256);
    for (std::uint32_t i = 0; i < grey.size(); ++i)
        grey[i] = i * 0x010101u;
    struct Case {
        const char* row;
        InfoHeader header;
        std::vector<std::uint32_t> masks;
        std::vector<std::uint32_t> table;
        Bytes pixels;
    };
    const Case cases[] = {
        {"24 bits, 256 entries",
         directHeader(2, 2, 24, 0, 16, 256),
         {},
         grey,
         {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
        {"24 bits, 2 entries", directHeader(1, 1, 24, 0, 4, 2), {}, {0xFF0000, 0x00FF00}, {9, 8, 7, 0}},
        {"16 bits 5-6-5 with masks",
         directHeader(2, 1, 16, 3, 4, 3),
         {0xF800, 0x07E0, 0x001F},
         {0x123456, 0x654321, 0xABCDEF},
         {0x34, 0x12, 0xFF, 0xFF}},
        {"32 bits",
         directHeader(1, 1, 32, 0, 4, 1),
         {},
         {0x808080},
         {1, 2, 3, 255}}, // the unused byte as written
    };
    for (const Case& c : cases) {
        const Bytes file = bmpFile(c.header, c.masks, c.table, c.pixels);
        const Picture read = decode(file);
        EXPECT_EQ(read.format.hintTable, c.table) << c.row;
        EXPECT_TRUE(read.format.colorTable.empty()) << c.row << ": the pixels are not held to the table";
        EXPECT_EQ(write(read, read.format), file) << c.row;
    }
}

TEST(BmpWriter, AColourTableBesideDirectColoursStopsWhereThePixelsBegin) {
    // The header announces 300 entries, the pixels begin after 2 of them.
    Bytes file = bmpFile(directHeader(1, 1, 24, 0, 4, 300), {}, {0x111111, 0x222222}, {9, 8, 7, 0});
    const Picture read = decode(file);
    EXPECT_EQ(read.format.hintTable, (std::vector<std::uint32_t>{0x111111, 0x222222}));
    EXPECT_EQ(read.at(0, 0), 0xFF070809u);
}

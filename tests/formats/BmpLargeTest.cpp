// Large pictures: rows of every depth over 8 MiB of pixels, wide and tall run-length pictures, and the
// palette mapping of long rows; plus writeTo and fileSize.
#include "BmpTestSupport.h"
#include "formats/BmpReader.h"
#include "formats/BmpWriter.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace bmptest;
using formats::BmpFormat;
using formats::BmpReader;
using formats::BmpWriter;
using formats::ConstPixelBuffer;
using formats::PixelBuffer;

namespace {

// 2051 x 1031: 2.1 million pixels, 8.5 MB of output, odd sides.
constexpr int bigWidth = 2051;
constexpr int bigHeight = 1031;

std::uint32_t mix(int x, int y) {
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 13;
    return h * 0x2C1B3C6Du;
}

// A channel of `bits` bits widened as the reader widens it (its bits repeated), so the depth keeps it.
std::uint32_t widen(std::uint32_t v, int bits) {
    v &= (1u << bits) - 1;
    std::uint32_t out = 0;
    for (int have = 0; have < 8; have += bits)
        out = (out << bits) | v;
    return (out >> ((8 + bits - 1) / bits * bits - 8)) & 0xFF;
}

struct ChannelBits {
    int red = 0, green = 0, blue = 0; // 0: the picture takes table colours
};

std::uint32_t representable(std::uint32_t h, ChannelBits bits) {
    return 0xFF000000u | widen(h, bits.red) << 16 | widen(h >> 8, bits.green) << 8 |
           widen(h >> 16, bits.blue);
}

std::vector<std::uint32_t> tableOf(std::size_t n) {
    std::vector<std::uint32_t> t(n);
    for (std::size_t i = 0; i < n; ++i)
        t[i] = mix(int(i), 77) & 0xFFFFFF;
    return t;
}

struct Variant {
    const char* name;
    BmpFormat format;
    ChannelBits channelBits;
};

BmpFormat masked(std::uint16_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    BmpFormat f;
    f.bitCount = bits;
    f.compression = BmpFormat::bitFields;
    f.hasMasks = true;
    f.redMask = r;
    f.greenMask = g;
    f.blueMask = b;
    return f;
}

BmpFormat plain(std::uint16_t bits, std::size_t tableSize = 0) {
    BmpFormat f;
    f.bitCount = bits;
    f.colorTable = tableOf(tableSize);
    return f;
}

Picture picture(const Variant& v, int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(std::size_t(width) * std::size_t(height));
    const auto& table = v.format.colorTable;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t h = mix(x, y);
            p.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                v.channelBits.red ? representable(h, v.channelBits) : 0xFF000000u | table[h % table.size()];
        }
    return p;
}

ConstPixelBuffer view(const Picture& p) {
    return {p.pixels.data(), p.width, p.height, std::ptrdiff_t(p.width) * 4};
}

} // namespace

TEST(BmpLarge, RoundTripsThroughTheStreamedPaths) {
    const Variant variants[] = {
        {"1 bit", plain(1, 2), {}},
        {"4 bits", plain(4, 16), {}},
        {"8 bits", plain(8, 256), {}},
        {"8 bits, 40 colours", plain(8, 40), {}},
        {"16 bits 5-5-5", plain(16), {5, 5, 5}},
        {"16 bits 5-6-5", masked(16, 0xF800, 0x07E0, 0x001F), {5, 6, 5}},
        {"16 bits 4-4-4", masked(16, 0x0F00, 0x00F0, 0x000F), {4, 4, 4}},
        {"24 bits", plain(24), {8, 8, 8}},
        {"32 bits", plain(32), {8, 8, 8}},
        {"32 bits, swapped masks", masked(32, 0x000000FF, 0x0000FF00, 0x00FF0000), {8, 8, 8}},
        {"32 bits, 10-bit masks", masked(32, 0x3FF00000, 0x000FFC00, 0x000003FF), {8, 8, 8}},
    };
    for (const Variant& v : variants) {
        const Picture original = picture(v, bigWidth, bigHeight);
        const Bytes file = BmpWriter::write(view(original), v.format);
        ASSERT_EQ(file.size(), BmpWriter::fileSize(bigWidth, bigHeight, v.format)) << v.name;

        Bytes into(file.size(), 0xAB);
        BmpWriter::writeTo(view(original), v.format, into);
        EXPECT_EQ(into, file) << v.name;

        EXPECT_EQ(decode(file).pixels, original.pixels) << v.name;

        // Into rows that start off any 16-byte boundary: the streamed stores begin and end bytewise.
        const auto header = BmpReader::readHeader(file);
        const std::ptrdiff_t stride = std::ptrdiff_t(bigWidth) * 4 + 4;
        std::vector<std::uint32_t> bits(std::size_t(stride / 4) * bigHeight + 1, 0x12345678u);
        BmpReader::decode(header, file, PixelBuffer{bits.data() + 1, bigWidth, bigHeight, stride});
        int wrong = 0;
        for (int y = 0; y < bigHeight; ++y)
            for (int x = 0; x < bigWidth; ++x)
                wrong +=
                    bits[1 + std::size_t(y) * std::size_t(stride / 4) + std::size_t(x)] != original.at(x, y);
        EXPECT_EQ(wrong, 0) << v.name;
        EXPECT_EQ(bits[0], 0x12345678u) << v.name;
    }
}

// A small run-length encoder of the test's own: runs of up to 255, end of line, end of bitmap.
namespace {

Bytes encodeRle8(const std::vector<std::uint8_t>& indices, int width, int height) {
    Bytes data;
    for (int stored = 0; stored < height; ++stored) {
        const std::uint8_t* row = indices.data() + std::size_t(height - 1 - stored) * std::size_t(width);
        for (int x = 0; x < width;) {
            int n = 1;
            while (x + n < width && n < 255 && row[x + n] == row[x])
                ++n;
            data.push_back(std::uint8_t(n));
            data.push_back(row[x]);
            x += n;
        }
        data.push_back(0);
        data.push_back(0);
    }
    data.push_back(0);
    data.push_back(1);
    return data;
}

} // namespace

TEST(BmpLarge, RunLengthRowsBufferedAndDirect) {
    // A tall picture over 8 MiB of pixels, and a very wide one.
    for (const auto& [width, height] : {std::pair{bigWidth, bigHeight}, std::pair{20000, 3}}) {
        const auto table = tableOf(256);
        std::vector<std::uint8_t> indices(std::size_t(width) * std::size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                indices[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                    std::uint8_t((x / 37 + y / 5) % 3 == 0 ? mix(x, y) : (x / 61 + y) & 255);
        InfoHeader h;
        h.width = width;
        h.height = height;
        h.bitCount = 8;
        h.compression = BmpFormat::rle8;
        const Picture p = decode(bmpFile(h, {}, table, encodeRle8(indices, width, height)));
        int wrong = 0;
        for (std::size_t i = 0; i < indices.size(); ++i)
            wrong += p.pixels[i] != (0xFF000000u | table[indices[i]]);
        EXPECT_EQ(wrong, 0) << width;
    }
}

// Long rows with colours outside the table, and a table that repeats colours: each pixel takes the lowest
// index of its colour, or of the nearest one.
TEST(BmpLarge, PaletteMappingOfLongRows) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> table;
        std::uint16_t bits;
    };
    const Case cases[] = {
        {"two colours, repeated", {0xFFFFFF, 0xFFFFFF}, 1},
        {"two colours", {0x000000, 0xFFFFFF}, 1},
        {"sixteen with repeats",
         {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0xFF0000,
          0x00FF00, 0xFFFF00, 0x0000FF, 0x800000, 0x00FFFF, 0xFFFFFF},
         4},
        {"256", tableOf(256), 8},
    };
    for (const Case& c : cases) {
        BmpFormat f;
        f.bitCount = c.bits;
        f.colorTable = c.table;
        Picture p;
        p.width = 5003;
        p.height = 3;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t h = mix(x, y);
                // Row 1 holds colours off the table; rows 0 and 2 only table colours.
                p.pixels.push_back(0xFF000000u |
                                   (y == 1 && x % 7 == 3 ? h & 0xFFFFFF : c.table[h % c.table.size()]));
            }
        const Picture back = decode(BmpWriter::write(view(p), f));
        int wrong = 0;
        for (std::size_t i = 0; i < p.pixels.size(); ++i) {
            const std::size_t index = BmpWriter::nearestIndex(c.table, p.pixels[i]);
            wrong += back.pixels[i] != (0xFF000000u | c.table[index]);
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(BmpWriter, FileSizeAndWriteTo) {
    Picture p;
    p.width = 3;
    p.height = 2;
    p.pixels.assign(6, 0xFF102030);
    BmpFormat rle;
    rle.bitCount = 8;
    rle.compression = BmpFormat::rle8;
    rle.original = {'B', 'M', 1, 2, 3};
    struct Case {
        const char* name;
        BmpFormat format;
        int width, height;
        std::size_t expected;
    };
    BmpFormat core;
    core.headerSize = 12;
    const Case cases[] = {
        {"24 bits", BmpFormat{}, 3, 2, 14 + 40 + 2 * 12},
        {"core header", core, 3, 2, 14 + 12 + 2 * 12},
        {"empty", BmpFormat{}, 0, 2, 0},
        {"original kept", rle, 3, 2, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BmpWriter::fileSize(c.width, c.height, c.format), c.expected) << c.name;
        const ConstPixelBuffer pixels{p.pixels.data(), c.width, c.height, 12};
        EXPECT_EQ(BmpWriter::write(pixels, c.format).size(), c.expected) << c.name;
        Bytes out(c.expected);
        BmpWriter::writeTo(pixels, c.format, out);
        EXPECT_EQ(out, BmpWriter::write(pixels, c.format)) << c.name;
        Bytes wrong(c.expected + 1);
        EXPECT_THROW(BmpWriter::writeTo(pixels, c.format, wrong), std::invalid_argument) << c.name;
    }
}

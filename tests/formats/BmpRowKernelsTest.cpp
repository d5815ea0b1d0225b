// The reader's row conversions and run-length decoding against per-pixel references written here, on
// random data of every width up to 130 (every tail shorter than a vector) and a few long odd ones. Pages
// are decoded with a stride wider than the row, so that a loop writing past a row shows.
#include "BmpTestSupport.h"
#include "formats/BmpReader.h"

#include <algorithm>
#include <bit>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace bmptest;
using formats::BmpFormat;
using formats::BmpReader;

namespace {

constexpr std::uint32_t guard = 0x12345678u;
constexpr int pad = 3; // words after each row of the page

std::vector<int> widths() {
    std::vector<int> w;
    for (int i = 1; i <= 130; ++i)
        w.push_back(i);
    for (int i : {255, 1001, 2049, 4099})
        w.push_back(i);
    return w;
}

// A channel widened to 8 bits: its bits repeated from the top down until 8 are filled (full scale stays
// 255), or its top 8 bits.
std::uint32_t widened(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t v = (pixel & mask) >> shift;
    const int bits = std::bit_width(mask >> shift);
    if (bits >= 8)
        return v >> (bits - 8);
    std::uint32_t r = 0;
    int filled = 0;
    while (filled < 8) {
        r = (r << bits) | v;
        filled += bits;
    }
    return r >> (filled - 8);
}

struct Decoded {
    std::vector<std::uint32_t> page; // width + pad words a row
    int width = 0;
    int height = 0;
    std::uint32_t at(int x, int y) const {
        return page[std::size_t(y) * std::size_t(width + pad) + std::size_t(x)];
    }
    bool guardsIntact() const {
        for (int y = 0; y < height; ++y)
            for (int k = 0; k < pad; ++k)
                if (at(width + k, y) != guard)
                    return false;
        return true;
    }
};

// Decodes a whole file as a DIB (so that keepAlpha can be asked) into a page with guard words.
Decoded decodeWide(const Bytes& file, bool keepAlpha) {
    const auto dib = std::span<const std::uint8_t>(file).subspan(14);
    const auto header = BmpReader::readDib(dib, formats::DibUse::Plain);
    Decoded d;
    d.width = header.width;
    d.height = header.height;
    d.page.assign(std::size_t(d.width + pad) * std::size_t(d.height), guard);
    BmpReader::decodeDib(header, dib.subspan(header.tableEnd),
                         {d.page.data(), d.width, d.height, std::ptrdiff_t(d.width + pad) * 4}, keepAlpha);
    return d;
}

struct RowCase {
    const char* name;
    std::uint16_t bits;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks; // after the header: red, green, blue (, alpha)
    std::uint32_t tableSize;          // colours announced (and stored) for 8 bits or less
};

} // namespace

TEST(BmpRowKernels, EveryDepthAndWidthMatchesPerPixelReference) {
    const RowCase cases[] = {
        {"1-bit", 1, BmpFormat::rgb, {}, 2},
        {"1-bit, one colour", 1, BmpFormat::rgb, {}, 1},
        {"4-bit", 4, BmpFormat::rgb, {}, 16},
        {"4-bit, five colours", 4, BmpFormat::rgb, {}, 5},
        {"8-bit", 8, BmpFormat::rgb, {}, 256},
        {"8-bit, 130 colours", 8, BmpFormat::rgb, {}, 130},
        {"8-bit, 3 colours", 8, BmpFormat::rgb, {}, 3},
        {"24-bit", 24, BmpFormat::rgb, {}, 0},
        {"32-bit", 32, BmpFormat::rgb, {}, 0},
        {"32 bgr masks", 32, BmpFormat::bitFields, {0xFF, 0xFF00, 0xFF0000}, 0},
        {"32 10-bit masks", 32, BmpFormat::bitFields, {0x3FF00000, 0xFFC00, 0x3FF}, 0},
        {"32 3/6/23 bits", 32, BmpFormat::bitFields, {0x7, 0x1F8, 0xFFFFFE00}, 0},
        {"32 gapped and 1-bit", 32, BmpFormat::bitFields, {0x80000000, 0x00F0F000, 0x5}, 0},
        {"32 no green", 32, BmpFormat::bitFields, {0xFF0000, 0, 0xFF}, 0},
        {"32 with alpha", 32, BmpFormat::alphaBitFields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0},
        {"32 2-bit alpha", 32, BmpFormat::alphaBitFields, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, 0},
        {"16-bit 555", 16, BmpFormat::rgb, {}, 0},
        {"16 565 masks", 16, BmpFormat::bitFields, {0xF800, 0x7E0, 0x1F}, 0},
        {"16 555 masks", 16, BmpFormat::bitFields, {0x7C00, 0x3E0, 0x1F}, 0},
        {"16 4444 with alpha", 16, BmpFormat::alphaBitFields, {0xF00, 0xF0, 0xF, 0xF000}, 0},
        {"16 1/14/1 bits", 16, BmpFormat::bitFields, {0x1, 0x7FFE, 0x8000}, 0},
        {"16 16-bit green", 16, BmpFormat::bitFields, {0, 0xFFFF, 0}, 0},
        {"16 masks past 16 bits", 16, BmpFormat::bitFields, {0x000F0000, 0xFF, 0x0001FF00}, 0},
    };
    std::mt19937 random(20261221);
    std::vector<std::uint32_t> table(256);
    for (std::uint32_t& c : table)
        c = random() & 0xFFFFFF;
    constexpr int height = 2;
    for (const RowCase& c : cases) {
        const std::uint32_t red = c.masks.size() > 0 ? c.masks[0] : c.bits == 16 ? 0x7C00u : 0xFF0000u;
        const std::uint32_t green = c.masks.size() > 1 ? c.masks[1] : c.bits == 16 ? 0x3E0u : 0xFF00u;
        const std::uint32_t blue = c.masks.size() > 2 ? c.masks[2] : c.bits == 16 ? 0x1Fu : 0xFFu;
        const std::uint32_t alpha = c.masks.size() > 3                ? c.masks[3]
                                    : c.bits == 32 && c.masks.empty() ? 0xFF000000u
                                                                      : 0;
        const std::vector<std::uint32_t> stored(table.begin(), table.begin() + c.tableSize);
        for (const int width : widths()) {
            const std::size_t rowBytes = (std::size_t(width) * c.bits + 31) / 32 * 4;
            Bytes data(rowBytes * height);
            for (std::uint8_t& b : data)
                b = std::uint8_t(random());
            InfoHeader h;
            h.width = width;
            h.height = height;
            h.bitCount = c.bits;
            h.compression = c.compression;
            h.colorsUsed = c.tableSize;
            const Bytes file = bmpFile(h, c.masks, stored, data);
            for (const bool keepAlpha : {false, true}) {
                const Decoded d = decodeWide(file, keepAlpha);
                int wrong = 0;
                for (int y = 0; y < height; ++y) {
                    const std::uint8_t* row = data.data() + std::size_t(height - 1 - y) * rowBytes;
                    for (int x = 0; x < width; ++x) {
                        std::uint32_t expected = 0;
                        if (c.bits <= 8) {
                            const int bit = x * c.bits;
                            const std::uint32_t index =
                                (row[bit / 8] >> (8 - c.bits - bit % 8)) & ((1u << c.bits) - 1);
                            expected = 0xFF000000u | (index < c.tableSize ? table[index] : 0);
                        } else {
                            std::uint32_t pixel = 0;
                            for (int k = 0; k < c.bits / 8; ++k)
                                pixel |= std::uint32_t(row[std::size_t(x) * (c.bits / 8) + std::size_t(k)])
                                         << (8 * k);
                            if (c.bits == 24)
                                expected = 0xFF000000u | pixel;
                            else
                                expected = (widened(pixel, red) << 16) | (widened(pixel, green) << 8) |
                                           widened(pixel, blue) |
                                           (keepAlpha && alpha ? widened(pixel, alpha) << 24 : 0xFF000000u);
                        }
                        wrong += d.at(x, y) != expected;
                    }
                }
                EXPECT_EQ(wrong, 0) << c.name << ", width " << width << (keepAlpha ? ", alpha kept" : "");
                EXPECT_TRUE(d.guardsIntact()) << c.name << ", width " << width;
            }
        }
    }
}

TEST(BmpRowKernels, ShortDataStopsAtTheLastWholePixel) {
    // The last row has only part of its bytes: the pixels they hold, then white.
    std::mt19937 random(7);
    for (const std::uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        for (const int width : {1, 13, 64, 100, 129}) {
            const std::size_t rowBytes = (std::size_t(width) * bits + 31) / 32 * 4;
            for (const std::size_t cut : {std::size_t(1), rowBytes / 2, rowBytes - 1}) {
                Bytes data(rowBytes + cut);
                for (std::uint8_t& b : data)
                    b = std::uint8_t(random());
                InfoHeader h;
                h.width = width;
                h.height = -2; // top-down: the short row is the second
                h.bitCount = bits;
                std::vector<std::uint32_t> table;
                if (bits <= 8)
                    for (int i = 0; i < (1 << bits); ++i)
                        table.push_back(std::uint32_t(random()) & 0xFFFFFF);
                const Decoded d = decodeWide(bmpFile(h, {}, table, data), false);
                const int given = int(std::min<std::size_t>(cut * 8 / bits, std::size_t(width)));
                const Decoded whole =
                    decodeWide(bmpFile(h, {}, table, concat({data, Bytes(rowBytes - cut, 0)})), false);
                int wrong = 0;
                for (int x = 0; x < width; ++x)
                    wrong += d.at(x, 1) != (x < given ? whole.at(x, 1) : 0xFFFFFFFFu);
                EXPECT_EQ(wrong, 0) << bits << " bits, width " << width << ", " << cut << " bytes";
                EXPECT_TRUE(d.guardsIntact());
            }
        }
    }
}

namespace {

// Run-length decoding, one escape at a time, into a white page (stored rows; row 0 is the bottom).
std::vector<std::uint32_t> referenceRle(const Bytes& data, bool fourBits, int width, int height,
                                        const std::vector<std::uint32_t>& palette) {
    std::vector<std::uint32_t> page(std::size_t(width) * std::size_t(height), 0xFFFFFFFFu);
    int x = 0, y = 0;
    const auto set = [&](std::uint32_t colour) {
        if (y < height && x < width)
            page[std::size_t(height - 1 - y) * std::size_t(width) + std::size_t(x)] = colour;
    };
    const auto skipTo = [&](int toRow, int toX) {
        while (y < std::min(toRow, height)) {
            for (; x < width; ++x)
                set(palette[0]);
            ++y;
            x = 0;
        }
        for (; y < height && x < toX; ++x)
            set(palette[0]);
    };
    std::size_t p = 0;
    while (y < height && data.size() - p >= 2) {
        const int count = data[p], value = data[p + 1];
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < width; ++i, ++x)
                set(palette[fourBits ? (i % 2 ? value & 15 : value >> 4) : value]);
        } else if (value == 0) {
            skipTo(y + 1, 0);
        } else if (value == 1) {
            skipTo(height, 0);
            break;
        } else if (value == 2) {
            if (data.size() - p < 2)
                break;
            const int right = data[p], down = data[p + 1];
            p += 2;
            skipTo(y + down, std::min(x + right, width));
        } else {
            const std::size_t bytes = fourBits ? std::size_t(value + 1) / 2 : std::size_t(value);
            for (int i = 0; i < value && x < width; ++i, ++x) {
                const std::size_t at = fourBits ? std::size_t(i) / 2 : std::size_t(i);
                if (p + at >= data.size())
                    return page;
                set(palette[fourBits ? (data[p + at] >> (i % 2 ? 0 : 4)) & 15 : data[p + at]]);
            }
            if (data.size() - p < bytes)
                break;
            p += std::min((bytes + 1) & ~std::size_t(1), data.size() - p);
        }
    }
    return page;
}

// Random codes: mostly absolute runs of every length (some cut at the row's end) and encoded runs, with
// ends of line, deltas and, at times, an end of bitmap or data cut short.
Bytes randomRle(std::mt19937& random, bool fourBits, int width, int height, int absoluteLength) {
    Bytes d;
    int x = 0, y = 0;
    while (y < height) {
        const int pick = int(random() % 16);
        if (pick < 8 || absoluteLength > 0) {
            int n = absoluteLength > 0 ? absoluteLength : 3 + int(random() % 253);
            absoluteLength = 0;
            d.push_back(0);
            d.push_back(std::uint8_t(n));
            const int bytes = fourBits ? (n + 1) / 2 : n;
            for (int i = 0; i < bytes; ++i)
                d.push_back(std::uint8_t(random()));
            if (bytes % 2)
                d.push_back(0);
            x += n;
        } else if (pick < 13) {
            const int n = 1 + int(random() % 40);
            d.push_back(std::uint8_t(n));
            d.push_back(std::uint8_t(random()));
            x += n;
        } else if (pick < 15 || x >= width) {
            d.push_back(0);
            d.push_back(0);
            x = 0;
            ++y;
        } else {
            const int right = int(random() % 8), down = int(random() % 2);
            d.insert(d.end(), {0, 2, std::uint8_t(right), std::uint8_t(down)});
            x += right;
            y += down;
        }
    }
    d.push_back(0);
    d.push_back(1);
    return d;
}

} // namespace

TEST(BmpRowKernels, RunLengthAbsoluteRunsOfEveryLength) {
    std::mt19937 random(481505);
    std::vector<std::uint32_t> table(256);
    for (std::uint32_t& c : table)
        c = random() & 0xFFFFFF;
    for (const bool fourBits : {false, true}) {
        // A short table: indices past it are black.
        const std::uint32_t colours = fourBits ? 11 : 200;
        std::vector<std::uint32_t> palette(256, 0xFF000000u);
        for (std::uint32_t i = 0; i < colours; ++i)
            palette[i] = 0xFF000000u | table[i];
        const std::vector<std::uint32_t> stored(table.begin(), table.begin() + colours);
        // 17000 wide is decoded in place; 2051 x 1031 is large enough to be streamed out.
        for (const int width : {1, 5, 63, 64, 65, 130, 257, 481, 17000, 2051}) {
            for (int length = 3; length <= (width == 2051 ? 5 : 255); ++length) {
                const int height = width == 2051 ? 1031 : width > 1000 ? 1 : 3;
                Bytes data = randomRle(random, fourBits, width, height, length);
                // Now and then the data stops inside a run.
                if (length % 17 == 0)
                    data.resize(data.size() * (5 + length % 3) / 8);
                InfoHeader h;
                h.width = width;
                h.height = height;
                h.bitCount = fourBits ? 4 : 8;
                h.compression = fourBits ? BmpFormat::rle4 : BmpFormat::rle8;
                h.colorsUsed = colours;
                const Decoded d = decodeWide(bmpFile(h, {}, stored, data), false);
                const auto expected = referenceRle(data, fourBits, width, height, palette);
                int wrong = 0;
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        wrong += d.at(x, y) != expected[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                ASSERT_EQ(wrong, 0) << (fourBits ? "RLE4" : "RLE8") << ", width " << width << ", run "
                                    << length;
                ASSERT_TRUE(d.guardsIntact()) << width;
            }
        }
    }
}

// Files made by independent writers (tests/data/bmp/make-fixtures.sh), decoded pixel for pixel as another
// program decodes them (the .ppm beside each file).
#include "BmpTestSupport.h"
#include "formats/BmpReader.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <span>
#include <string>

using namespace bmptest;
using formats::BmpFormat;

namespace {

struct Fixture {
    const char* name;
    std::uint32_t headerSize;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::size_t tableSize;
    // The bits of each channel compared: all, but where the reference widens channels otherwise than
    // by replicating their high bits (ImageMagick fills 4-bit channels with zeros: full scale 240).
    std::uint32_t compared = 0xFFFFFFFF;
};

// One row per file: the variant it must be (so a regenerated file cannot silently change kind).
const Fixture fixtures[] = {
    {"core-1", 12, 1, 0, 2},
    {"core-4", 12, 4, 0, 16},
    {"core-8", 12, 8, 0, 256},
    {"core-24", 12, 24, 0, 0},
    {"info-1", 40, 1, 0, 2},
    {"info-1-im", 40, 1, 0, 2},
    {"info-4", 40, 4, 0, 16},
    {"info-4-full-table", 40, 4, 0, 16},
    {"info-8", 40, 8, 0, 256},
    {"info-8-grey", 40, 8, 0, 256},
    {"info-8-short-table", 40, 8, 0, 38},
    {"info-16-555", 40, 16, 0, 0},
    {"info-16-565-masks", 40, 16, 3, 0},
    {"info-24", 40, 24, 0, 0},
    {"info-32", 40, 32, 0, 0},
    {"info-32-masks", 40, 32, 3, 0},
    {"info-32-rgb-order", 40, 32, 3, 0},
    {"info-32-high-bytes", 40, 32, 3, 0},
    {"info52-16-565", 52, 16, 3, 0},
    {"info56-16-1555", 56, 16, 3, 0},
    {"v4-24", 108, 24, 0, 0},
    {"v4-32-alpha", 108, 32, 3, 0},
    {"v5-24", 124, 24, 0, 0},
    {"v5-32-alpha", 124, 32, 3, 0},
    {"v5-16-555", 124, 16, 3, 0},
    {"v5-16-565", 124, 16, 3, 0},
    {"v5-16-1555", 124, 16, 3, 0},
    {"v5-16-4444", 124, 16, 3, 0, 0xFFF0F0F0},
    {"topdown-24", 40, 24, 0, 0},
    {"topdown-8", 40, 8, 0, 256},
    {"rle8-im", 40, 8, 1, 256},
    {"rle8-im-photo", 40, 8, 1, 256},
    {"rle8-runs", 40, 8, 1, 8},
    {"rle8-escapes", 40, 8, 1, 8},
    {"rle4-escapes", 40, 4, 2, 16},
};

std::string path(const char* name, const char* extension) {
    return std::string(VALDRINE_BMP_DATA) + "/" + name + extension;
}

void expectSamePixels(const Picture& got, const Picture& expected, const std::string& what,
                      std::uint32_t compared = 0xFFFFFFFF) {
    ASSERT_EQ(got.width, expected.width) << what;
    ASSERT_EQ(got.height, expected.height) << what;
    int wrong = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            if ((got.at(x, y) & compared) != (expected.at(x, y) & compared) && ++wrong <= 5)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << got.at(x, y)
                              << ", reference " << expected.at(x, y);
    EXPECT_EQ(wrong, 0) << what;
}

} // namespace

TEST(BmpFixtures, DecodeLikeTheReference) {
    for (const Fixture& f : fixtures) {
        const Picture got = decode(readFile(path(f.name, ".bmp")));
        EXPECT_EQ(got.format.headerSize, f.headerSize) << f.name;
        EXPECT_EQ(got.format.bitCount, f.bitCount) << f.name;
        EXPECT_EQ(got.format.compression, f.compression) << f.name;
        EXPECT_EQ(got.format.colorTable.size(), f.tableSize) << f.name;
        expectSamePixels(got, readPpm(path(f.name, ".ppm")), f.name, f.compared);
    }
}

// Pixel data shorter than announced: the whole pixels that are there as the reference shows them, white
// after them.
TEST(BmpFixtures, ShortPixelData) {
    for (const Fixture& f : fixtures) {
        if (f.compression == BmpFormat::rle8 || f.compression == BmpFormat::rle4)
            continue;
        const Bytes file = readFile(path(f.name, ".bmp"));
        const auto header = formats::BmpReader::readHeader(file);
        const Picture reference = readPpm(path(f.name, ".ppm"));
        const std::size_t rowBytes = header.dib.rowBytes;
        const std::size_t pixelBytes = file.size() - header.pixelOffset;
        for (const std::size_t keep : {std::size_t(0), rowBytes / 2 + 1, pixelBytes / 2, pixelBytes - 1}) {
            const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(header.pixelOffset + keep));
            Picture expected = reference;
            for (int y = 0; y < expected.height; ++y) {
                const std::size_t stored =
                    header.dib.topDown ? std::size_t(y) : std::size_t(expected.height - 1 - y);
                for (int x = 0; x < expected.width; ++x)
                    if (stored * rowBytes * 8 + std::size_t(x + 1) * f.bitCount > keep * 8)
                        expected.pixels[std::size_t(y) * std::size_t(expected.width) + std::size_t(x)] =
                            0xFFFFFFFF;
            }
            expectSamePixels(decode(cut), expected, std::string(f.name) + " cut to " + std::to_string(keep),
                             f.compared);
        }
    }
}

// The stored rows given a band at a time, as opening reads them from the file, of one to three rows and
// with the last band cut inside its row: the same pixels as the whole data.
TEST(BmpFixtures, RowsInBandsDecodeLikeTheWholeData) {
    for (const Fixture& f : fixtures) {
        if (f.compression == BmpFormat::rle8 || f.compression == BmpFormat::rle4)
            continue;
        const Bytes file = readFile(path(f.name, ".bmp"));
        const auto header = formats::BmpReader::readHeader(file);
        const std::size_t rowBytes = header.dib.rowBytes;
        const std::size_t pixelBytes = file.size() - header.pixelOffset;
        for (const std::size_t given : {pixelBytes, pixelBytes - rowBytes / 2}) {
            const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(header.pixelOffset + given));
            const Picture whole = decode(cut);
            for (const std::size_t rows : {1, 2, 3}) {
                const std::string what = std::string(f.name) + ", " + std::to_string(given) +
                                         " bytes in bands of " + std::to_string(rows) + " rows";
                Picture banded = whole;
                std::fill(banded.pixels.begin(), banded.pixels.end(), 0u);
                const formats::PixelBuffer out{banded.pixels.data(), banded.width, banded.height,
                                               std::ptrdiff_t(banded.width) * 4};
                int next = 0;
                for (std::size_t at = 0; at < given; at += rows * rowBytes) {
                    const std::span<const std::uint8_t> band(cut.data() + header.pixelOffset + at,
                                                             std::min(rows * rowBytes, given - at));
                    next = formats::BmpReader::decodeStoredRows(header.dib, band, next, out);
                }
                formats::BmpReader::whiteStoredRows(header.dib, next, out);
                expectSamePixels(banded, whole, what);
            }
        }
    }
}

// Run-length data cut short: what was decoded stays, the pixels after the cut are white.
TEST(BmpFixtures, ShortRunLengthData) {
    for (const char* name : {"rle8-im-photo", "rle4-escapes"}) {
        const Bytes file = readFile(path(name, ".bmp"));
        const Picture full = decode(file);
        const auto header = formats::BmpReader::readHeader(file);
        for (std::size_t keep = 0; header.pixelOffset + keep < file.size(); keep += 7) {
            const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(header.pixelOffset + keep));
            const Picture p = decode(cut);
            // Stored order is bottom row first: once a pixel is white that was not, all after it are.
            bool ended = false;
            for (int y = p.height - 1; y >= 0; --y)
                for (int x = 0; x < p.width; ++x) {
                    const std::uint32_t px = p.at(x, y);
                    if (!ended && px != full.at(x, y))
                        ended = true;
                    if (ended) {
                        ASSERT_EQ(px, 0xFFFFFFFFu) << name << " cut to " << keep << " at " << x << "," << y;
                    }
                }
        }
    }
}

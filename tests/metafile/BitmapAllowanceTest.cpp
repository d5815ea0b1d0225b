// A bitmap of a metafile record costs what its data can fill, whatever its header claims: a run-length
// bitmap announcing 4096 x 4096 pixels with no data is not decoded (it would take 64 MiB, and a file of
// such pattern brushes kept a gigabyte), while one whose runs fill it is.
#include "metafile/BitmapAllowance.h"

#include "../formats/BmpTestSupport.h"

#include <gtest/gtest.h>

namespace {

using bmptest::Bytes;

// An 8-bit run-length bitmap's header and two-colour table, `width` x `height`.
Bytes runLengthInfo(int width, int height) {
    bmptest::InfoHeader h;
    h.width = width;
    h.height = height;
    h.bitCount = 8;
    h.compression = 1;
    h.colorsUsed = 2;
    Bytes info = bmptest::infoHeader(h);
    bmptest::put32(info, 0x000000);
    bmptest::put32(info, 0xFFFFFF);
    return info;
}

// Rows of colour 1 in runs of 255 pixels (the last one shorter), each ended, then the bitmap's end.
Bytes filledRows(int width, int height) {
    Bytes bits;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255) {
            bits.push_back(static_cast<std::uint8_t>(std::min(left, 255)));
            bits.push_back(1);
        }
        bits.insert(bits.end(), {0, 0});
    }
    bits.insert(bits.end(), {0, 1});
    return bits;
}

TEST(BitmapAllowance, ARunLengthBitmapCostsWhatItsDataCanFill) {
    struct Row {
        const char* name;
        int width, height;
        Bytes bits;
        bool decoded;
    };
    const Row rows[] = {
        {"4096 x 4096 pixels, no data", 4096, 4096, {}, false},
        {"4096 x 4096 pixels, only the end of the bitmap", 4096, 4096, {0, 1}, false},
        {"4096 x 16 pixels, every row filled", 4096, 16, filledRows(4096, 16), true},
    };
    for (const Row& row : rows) {
        std::uint64_t budget = std::uint64_t{1} << 28;
        const QImage image = BitmapAllowance::decode(runLengthInfo(row.width, row.height), row.bits, budget);
        EXPECT_EQ(!image.isNull(), row.decoded) << row.name;
        const std::uint64_t pixels = std::uint64_t(row.width) * std::uint64_t(row.height);
        EXPECT_EQ(budget, (std::uint64_t{1} << 28) - (row.decoded ? pixels : 0)) << row.name;
        if (row.decoded) {
            EXPECT_EQ(image.pixel(4095, 15), 0xFFFFFFFFu) << row.name;
        }
    }
    // The same as a packed bitmap (header, table and data together), as Windows metafiles hold them.
    std::uint64_t budget = std::uint64_t{1} << 28;
    EXPECT_TRUE(BitmapAllowance::decodePacked(runLengthInfo(4096, 4096), budget).isNull());
    EXPECT_EQ(budget, std::uint64_t{1} << 28);
}

} // namespace

// Palette depths written for tables of every shape the hashes meet (many distinct colours, greys, colours
// sharing channels, repeats, sizes around the vector paths' limits), rows of every width with and without
// colours outside the table: each stored index is the nearest entry's (the lowest index among equals).
#include "formats/BmpRowEncoder.h"
#include "formats/BmpWriter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using formats::BmpFormat;
using formats::BmpWriter;

namespace {

struct Random {
    std::uint64_t state;
    std::uint32_t operator()() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return std::uint32_t(state >> 33);
    }
};

// The nearest entry by squared distance, the lowest index among equals: the writer's rule, computed here
// without its code.
std::size_t nearest(const std::vector<std::uint32_t>& table, std::uint32_t pixel) {
    std::size_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        long distance = 0;
        for (int shift : {0, 8, 16}) {
            const long d = long((table[i] >> shift) & 0xFF) - long((pixel >> shift) & 0xFF);
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

struct Table {
    std::string name;
    std::vector<std::uint32_t> colours;
};

std::vector<Table> tables() {
    Random random{7};
    std::vector<Table> t;
    const auto make = [&](std::string name, std::size_t n, auto colour) {
        Table table{std::move(name), {}};
        for (std::size_t i = 0; i < n; ++i)
            table.colours.push_back(colour(std::uint32_t(i)) & 0xFFFFFF);
        t.push_back(std::move(table));
    };
    // Distinct random colours: a random 24-bit start stepped by an odd number keeps them apart.
    const std::uint32_t start = random(), step = random() | 1;
    make("256 random", 256, [&](std::uint32_t i) { return start + i * step; });
    make("256 greys", 256, [](std::uint32_t i) { return i * 0x010101; });
    make("one red", 256, [&](std::uint32_t i) { return 0x400000 | i << 8 | (random() & 0xFF); });
    make("one red and green", 256, [](std::uint32_t i) { return 0x4080u << 8 | i; });
    make("100 blues", 100, [](std::uint32_t i) { return 0x4080u << 8 | 2 * i; });
    make("greys and their neighbours", 256, [](std::uint32_t i) { return (i / 2) * 0x020202 + (i & 1); });
    make("ramp", 256, [](std::uint32_t i) {
        return ((i * 53) & 255) << 16 | ((i * 97 + 40) & 255) << 8 | ((i * 31 + 90) & 255);
    });
    make("repeats", 256, [](std::uint32_t i) { return ((i * 37) % 61) * 0x030507; });
    make("255 random", 255, [&](std::uint32_t) { return random(); });
    make("17 random", 17, [&](std::uint32_t) { return random(); });
    make("16 random", 16, [&](std::uint32_t) { return random(); });
    make("16 greys", 16, [](std::uint32_t i) { return i * 0x111111; });
    make("16 with repeats", 16, [](std::uint32_t i) { return (i % 5) * 0x203040; });
    make("3 colours", 3, [](std::uint32_t i) { return 0xFF0000u >> (8 * i); });
    make("2 colours", 2, [](std::uint32_t i) { return i ? 0xFFFFFF : 0; });
    make("2 close colours", 2, [](std::uint32_t i) { return 0x808080 + i; });
    make("1 colour twice", 2, [](std::uint32_t) { return 0x336699; });
    make("1 colour", 1, [](std::uint32_t) { return 0x102030; });
    return t;
}

// A colour the table does not hold.
std::uint32_t outside(const std::vector<std::uint32_t>& table) {
    std::uint32_t c = 0x000001;
    while (std::find(table.begin(), table.end(), c) != table.end())
        ++c;
    return c;
}

// A row's pixels: table colours picked at random, with an odd high byte (`alpha`), and where `strays` is
// set also colours outside the table; with `nearMisses` 0, 8 or 16, strays are table colours with one bit
// of that channel changed (a row of them may pass a check that skipped that channel).
std::vector<std::uint32_t> row(const std::vector<std::uint32_t>& table, int width, bool strays, bool alpha,
                               Random& random, int nearMisses = -1) {
    std::vector<std::uint32_t> r(static_cast<std::size_t>(width));
    for (auto& p : r) {
        p = table[random() % table.size()] | (alpha ? random() << 24 : 0xFF000000u);
        if (nearMisses >= 0 && random() % 16 == 0)
            p ^= 1u << (nearMisses + int(random() % 8));
        else if (strays && random() % 8 == 0)
            p = random() | 0xFF000000u;
    }
    if (strays)
        r[random() % r.size()] = 0xFF000000u | outside(table);
    return r;
}

} // namespace

TEST(BmpPaletteMap, EveryTableShapeAndWidthGivesTheNearestEntries) {
    Random random{12345};
    std::vector<int> widths;
    for (int w = 1; w <= 130; ++w)
        widths.push_back(w);
    for (int w : {191, 192, 193, 255, 256, 257, 1000, 4001})
        widths.push_back(w);
    for (const Table& table : tables()) {
        for (std::uint16_t bits : {1, 4, 8}) {
            if (table.colours.size() > (std::size_t(1) << bits))
                continue;
            for (int width : widths) {
                // Rows bottom up: of table colours, with near misses in blue, green and red, with odd alpha
                // bytes, with strays, and of table colours again (after a row that fell back).
                std::vector<std::uint32_t> pixels;
                const int height = 7;
                for (int y = 0; y < height; ++y) {
                    const int nearMisses = y >= 1 && y <= 3 ? 8 * (y - 1) : -1;
                    const auto r = row(table.colours, width, y == 5, y == 4, random, nearMisses);
                    pixels.insert(pixels.end(), r.begin(), r.end());
                }
                BmpFormat format;
                format.bitCount = bits;
                format.colorTable = table.colours;
                const auto file =
                    BmpWriter::write({pixels.data(), width, height, std::ptrdiff_t(width) * 4}, format);
                const std::size_t rowBytes = (std::size_t(width) * bits + 31) / 32 * 4;
                std::vector<std::uint8_t> expected(rowBytes * height, 0);
                for (int stored = 0; stored < height; ++stored)
                    for (int x = 0; x < width; ++x) {
                        const std::uint32_t pixel = pixels[std::size_t((height - 1 - stored) * width + x)];
                        const std::size_t bit = std::size_t(x) * bits;
                        expected[std::size_t(stored) * rowBytes + bit / 8] |=
                            std::uint8_t(nearest(table.colours, pixel) << (8 - bits - bit % 8));
                    }
                const std::size_t pixelsAt = 14 + 40 + 4 * table.colours.size();
                ASSERT_EQ(file.size(), pixelsAt + expected.size());
                ASSERT_EQ(std::vector<std::uint8_t>(file.begin() + std::ptrdiff_t(pixelsAt), file.end()),
                          expected)
                    << table.name << ", " << bits << " bits, width " << width;
            }
        }
    }
}

TEST(BmpPaletteMap, EveryTableShapeIsMappedWithoutASearch) {
    // Every table above is mapped by comparison (two colours) or gets its perfect hash (else its rows would
    // all take the slow mapping), at every palette depth that holds it.
    for (const Table& table : tables())
        for (std::uint16_t bits : {1, 4, 8}) {
            if (table.colours.size() > (std::size_t(1) << bits))
                continue;
            BmpFormat format;
            format.colorTable = table.colours;
            const formats::BmpRowEncoder encoder(format, bits, 0, table.colours.size(), 300);
            EXPECT_TRUE(encoder.mapsWithoutSearch()) << table.name << ", " << bits << " bits";
        }
}

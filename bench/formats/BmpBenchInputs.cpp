#include "BmpBenchInputs.h"

#include "formats/BmpWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace bmpbench {

namespace {

std::uint32_t noise(int x, int y) {
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

bool onLine(int x, int y) {
    // Thin straight strokes and a grid, as in a structure drawing: mostly white.
    return (x + y) % 97 < 2 || (x * 3 - y + 100000) % 211 == 0 || y % 150 == 0 || x % 230 < 2;
}

// A palette index of the content, in [0, colours).
int indexAt(Content content, int x, int y, int colours) {
    if (content == Content::LineArt)
        return onLine(x, y) ? 0 : colours - 1;
    // Photo-like: a smooth ramp broken by noise, so neighbours seldom repeat.
    return int((std::uint32_t(x / 16 + y / 16) + (noise(x, y) & 7)) % std::uint32_t(colours));
}

std::uint32_t rgbAt(Content content, int x, int y, int width, int height) {
    if (content == Content::LineArt)
        return onLine(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
    const std::uint32_t n = noise(x, y);
    const std::uint32_t r =
        std::min<std::uint32_t>(255, std::uint32_t(x) * 255 / std::uint32_t(width) + (n & 15));
    const std::uint32_t g =
        std::min<std::uint32_t>(255, std::uint32_t(y) * 255 / std::uint32_t(height) + ((n >> 4) & 15));
    const std::uint32_t b = (std::uint32_t(x + y) + ((n >> 8) & 31)) & 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

std::vector<std::uint32_t> tableOf(int bits) {
    if (bits == 1)
        return {0x000000, 0xFFFFFF};
    if (bits == 4)
        return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    std::vector<std::uint32_t> t(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        t[i] = ((i * 53) & 255) << 16 | ((i * 97 + 40) & 255) << 8 | ((i * 31 + 90) & 255);
    t[255] = 0xFFFFFF;
    return t;
}

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Run-length encoding of one row of indices: runs of 3 or more as encoded runs, the rest as absolute
// runs (3 or more) or short runs; RLE4 runs repeat one index (both nibbles the same).
void encodeRow(const std::vector<int>& row, bool fourBits, std::vector<std::uint8_t>& out) {
    const int width = int(row.size());
    int x = 0;
    std::vector<int> literal;
    const auto flush = [&] {
        std::size_t i = 0;
        while (literal.size() - i >= 3) {
            const std::size_t n = std::min<std::size_t>(255, literal.size() - i);
            out.push_back(0);
            out.push_back(std::uint8_t(n));
            const std::size_t start = out.size();
            if (fourBits) {
                for (std::size_t k = 0; k < n; k += 2)
                    out.push_back(std::uint8_t(literal[i + k] << 4 | (k + 1 < n ? literal[i + k + 1] : 0)));
            } else {
                for (std::size_t k = 0; k < n; ++k)
                    out.push_back(std::uint8_t(literal[i + k]));
            }
            if ((out.size() - start) % 2)
                out.push_back(0);
            i += n;
        }
        for (; i < literal.size(); ++i) {
            out.push_back(1);
            out.push_back(std::uint8_t(fourBits ? (literal[i] << 4 | literal[i]) : literal[i]));
        }
        literal.clear();
    };
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 255 && row[std::size_t(x + run)] == row[std::size_t(x)])
            ++run;
        if (run >= 3) {
            flush();
            out.push_back(std::uint8_t(run));
            const int v = row[std::size_t(x)];
            out.push_back(std::uint8_t(fourBits ? (v << 4 | v) : v));
        } else {
            for (int k = 0; k < run; ++k)
                literal.push_back(row[std::size_t(x + k)]);
        }
        x += run;
    }
    flush();
    out.push_back(0);
    out.push_back(0);
}

std::vector<std::uint8_t> runLengthFile(const Variant& v, int width, int height) {
    const bool fourBits = v.format.compression == formats::BmpFormat::rle4;
    const int colours = fourBits ? 16 : 256;
    const auto table = tableOf(fourBits ? 4 : 8);
    std::vector<std::uint8_t> data;
    std::vector<int> row(std::size_t(width), 0);
    for (int stored = 0; stored < height; ++stored) {
        const int y = height - 1 - stored;
        for (int x = 0; x < width; ++x)
            row[std::size_t(x)] = indexAt(v.content, x, y, colours);
        encodeRow(row, fourBits, data);
    }
    data.push_back(0);
    data.push_back(1);
    std::vector<std::uint8_t> file{'B', 'M'};
    const auto offBits = std::uint32_t(14 + 40 + 4 * table.size());
    put32(file, offBits + std::uint32_t(data.size()));
    put32(file, 0);
    put32(file, offBits);
    put32(file, 40);
    put32(file, std::uint32_t(width));
    put32(file, std::uint32_t(height));
    put16(file, 1);
    put16(file, fourBits ? 4 : 8);
    put32(file, v.format.compression);
    put32(file, std::uint32_t(data.size()));
    put32(file, 2835);
    put32(file, 2835);
    put32(file, std::uint32_t(table.size()));
    put32(file, 0);
    for (std::uint32_t c : table)
        put32(file, c);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

formats::BmpFormat fields(std::uint16_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    formats::BmpFormat f;
    f.bitCount = bits;
    f.compression = formats::BmpFormat::bitFields;
    f.hasMasks = true;
    f.redMask = r;
    f.greenMask = g;
    f.blueMask = b;
    return f;
}

formats::BmpFormat plain(std::uint16_t bits) {
    formats::BmpFormat f;
    f.bitCount = bits;
    if (bits <= 8)
        f.colorTable = tableOf(bits);
    return f;
}

formats::BmpFormat rle(std::uint32_t compression) {
    formats::BmpFormat f = plain(compression == formats::BmpFormat::rle8 ? 8 : 4);
    f.compression = compression;
    return f;
}

// The photograph that make-photo.sh made at this size; the run ends when it is missing.
std::vector<std::uint8_t> photograph(int width, int height) {
    const std::string path = std::string(VALDRINE_BENCH_PHOTOS) + "/photo-" + std::to_string(width) + "x" +
                             std::to_string(height) + ".bmp";
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.empty()) {
        std::fprintf(stderr, "no photograph at %s (bench/formats/make-photo.sh makes it)\n", path.c_str());
        std::exit(EXIT_FAILURE);
    }
    return file;
}

} // namespace

std::vector<Variant> variants() {
    using formats::BmpFormat;
    return {
        {"24", plain(24), Content::Photo, true},
        {"32", plain(32), Content::Photo, true},
        {"32-masks-bgr", fields(32, 0x000000FF, 0x0000FF00, 0x00FF0000), Content::Photo, true},
        {"32-masks-10bit", fields(32, 0x3FF00000, 0x000FFC00, 0x000003FF), Content::Photo, true},
        {"16-555", plain(16), Content::Photo, true},
        {"16-565", fields(16, 0xF800, 0x07E0, 0x001F), Content::Photo, true},
        {"8", plain(8), Content::Photo, true},
        {"4", plain(4), Content::Photo, true},
        {"1", plain(1), Content::Photo, true},
        {"rle8-lineart", rle(BmpFormat::rle8), Content::LineArt, false},
        {"rle8-photo", rle(BmpFormat::rle8), Content::Dithered, false},
        {"rle4-lineart", rle(BmpFormat::rle4), Content::LineArt, false},
        {"rle4-photo", rle(BmpFormat::rle4), Content::Photo, false},
    };
}

std::vector<std::uint8_t> makeFile(const Variant& v, int width, int height) {
    if (v.content == Content::Dithered)
        return photograph(width, height);
    if (v.format.compression == formats::BmpFormat::rle8 || v.format.compression == formats::BmpFormat::rle4)
        return runLengthFile(v, width, height);
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    const int colours = int(v.format.colorTable.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                colours ? 0xFF000000u | v.format.colorTable[std::size_t(indexAt(v.content, x, y, colours))]
                        : rgbAt(v.content, x, y, width, height);
    return formats::BmpWriter::write({pixels.data(), width, height, std::ptrdiff_t(width) * 4}, v.format);
}

} // namespace bmpbench

// Bitmaps of metafile records that the codec would refuse are skipped (a null image), never thrown out
// of the player: the checks made before decoding follow the codec's own rules on depth, compression and
// masks. Found by the WMF fuzz target (a 24-bit bitmap with colour masks).

#include "files/metafile/MetafileBitmap.h"

#include "EmfBuilder.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A 2 x 2 bitmap: a `headerSize`-byte information header (the core one for 12), `masks` colour masks
// after it, then `pixelBytes` bytes of pixels.
Bytes dib(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression, int masks,
          std::size_t pixelBytes) {
    Bytes b;
    put32(b, headerSize);
    if (headerSize == 12) {
        put16(b, 2);
        put16(b, 2);
        put16(b, 1);
        put16(b, bits);
    } else {
        put32(b, 2);
        put32(b, 2);
        put16(b, 1);
        put16(b, bits);
        put32(b, compression);
        b.resize(headerSize, 0);
        // Masks inside a longer header: 5-6-5 and an alpha mask.
        const std::uint32_t inHeader[] = {0xF800, 0x07E0, 0x001F, 0};
        for (std::size_t i = 0; i < 4 && 40 + 4 * i + 4 <= headerSize; ++i)
            for (int k = 0; k < 4; ++k)
                b[40 + 4 * i + std::size_t(k)] = static_cast<std::uint8_t>(inHeader[i] >> (8 * k));
    }
    for (int i = 0; i < masks; ++i)
        put32(b, i == 0 ? 0xF800 : i == 1 ? 0x07E0 : 0x001F);
    b.resize(b.size() + pixelBytes, 0xFF);
    return b;
}

TEST(MetafileBitmap, ABitmapTheCodecWouldRefuseIsSkipped) {
    struct Row {
        const char* name;
        Bytes dib;
        bool decoded;
    };
    const Row rows[] = {
        {"24 bits", EmfBuilder::dib24(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}), true},
        {"16 bits with masks", dib(40, 16, 3, 3, 8), true},
        {"24 bits with masks", dib(40, 24, 3, 3, 16), false},
        {"a core header at 16 bits", dib(12, 16, 0, 0, 8), false},
        {"a core header at 32 bits", dib(12, 32, 0, 0, 16), false},
        {"a 52-byte header whose alpha mask is missing", dib(52, 16, 6, 0, 0), false},
        {"a 52-byte header with its alpha mask after it", dib(52, 16, 6, 1, 8), true},
    };
    for (const Row& row : rows) {
        std::uint64_t budget = 100;
        QImage image;
        EXPECT_NO_THROW(image = MetafileBitmap::decodePacked(row.dib, budget)) << row.name;
        EXPECT_EQ(!image.isNull(), row.decoded) << row.name;
        EXPECT_EQ(budget, row.decoded ? 96u : 100u) << row.name;
    }
}

} // namespace

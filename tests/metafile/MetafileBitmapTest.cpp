// Bitmaps of metafile records that the codec would refuse are skipped (a null image), never thrown out
// of the player: the checks made before decoding follow the codec's own rules on depth, compression and
// masks. Found by the WMF fuzz target (a 24-bit bitmap with colour masks).

#include "metafile/MetafileBitmap.h"

#include "../formats/BmpTestSupport.h"
#include "EmfBuilder.h"
#include "metafile/MetafileBitmap.h"

#include <gtest/gtest.h>

namespace {

using bmptest::Bytes;

// A 2 x 2 bitmap: its information header (the core one for a size of 12), the colour masks after it, then
// `pixelBytes` bytes of pixels.
Bytes dib(std::uint32_t headerSize, std::uint16_t bits, std::uint32_t compression,
          const std::vector<std::uint32_t>& masksAfter, std::size_t pixelBytes) {
    Bytes b;
    if (headerSize == 12) {
        bmptest::put32(b, 12);
        for (std::uint32_t v : {2u, 2u, 1u, std::uint32_t(bits)})
            bmptest::put16(b, v);
    } else {
        bmptest::InfoHeader h;
        h.size = headerSize;
        h.width = 2;
        h.height = 2;
        h.bitCount = bits;
        h.compression = compression;
        // A longer header holds as many of the 5-6-5 masks as it has room for.
        for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu, 0u})
            if (40 + 4 * (h.inHeaderMasks.size() + 1) <= headerSize)
                h.inHeaderMasks.push_back(m);
        b = bmptest::infoHeader(h);
    }
    for (std::uint32_t m : masksAfter)
        bmptest::put32(b, m);
    b.resize(b.size() + pixelBytes, 0xFF);
    return b;
}

TEST(MetafileBitmap, ABitmapTheCodecWouldRefuseIsSkipped) {
    struct Row {
        const char* name;
        Bytes dib;
        bool decoded;
    };
    const std::vector<std::uint32_t> masks565 = {0xF800, 0x07E0, 0x001F};
    Bytes tableCutShort = dib(40, 8, 0, {}, 1000); // 256 entries announced, 250 there
    tableCutShort.resize(40 + 1000);
    Bytes noWidth = dib(40, 16, 3, masks565, 8);
    noWidth[4] = 0;
    const Row rows[] = {
        {"24 bits", EmfBuilder::dib24(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000}), true},
        {"16 bits with masks", dib(40, 16, 3, masks565, 8), true},
        {"24 bits with masks", dib(40, 24, 3, masks565, 16), false},
        {"a core header at 16 bits", dib(12, 16, 0, {}, 8), false},
        {"a core header at 32 bits", dib(12, 32, 0, {}, 16), false},
        {"a 52-byte header whose alpha mask is missing", dib(52, 16, 6, {}, 0), false},
        {"a 52-byte header with its alpha mask after it", dib(52, 16, 6, {0}, 8), true},
        {"8 bits, the colour table cut short", tableCutShort, false},
        {"no pixel", noWidth, false},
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

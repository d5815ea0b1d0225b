// Bitmap records whose source rectangle lies past what 32-bit coordinates add up to, as the record
// gives it or as its own transform maps it onto the bitmap: the record is not drawn, and nothing
// overflows on the way (the sanitizer build checks the arithmetic). Found by the EMF fuzz target and by
// reading the player.

#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "model/MetafileFile.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

namespace emr = formats::emr;

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(PlayerLimits, ABitmapSourcePastTheCoordinatesIsNotDrawn) {
    struct Row {
        const char* name;
        std::uint32_t xSrc, ySrc;
        bool drawn;
    };
    const Row rows[] = {
        {"inside", 0, 0, true},
        {"x at 2^31 - 1", 0x7FFFFFFF, 0, false},
        {"y at 2^31 - 1, counted from the bottom", 0, 0x7FFFFFFF, false},
        {"y at -2^31", 0, 0x80000000, false},
    };
    const auto dib = EmfBuilder::dib24(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
    for (const Row& row : rows) {
        std::vector<std::uint8_t> params = EmfBuilder::stretchDiBits(0, 0, 96, 96, 2, 2, dib);
        put32(params, 24, row.xSrc); // the record's xSrc and ySrc, after its bounds and destination
        put32(params, 28, row.ySrc);
        EmfBuilder builder(96, 96);
        builder.recordBytes(emr::StretchDiBits, params);
        const QImage shown = readMetafile(builder.bytes()).shown;
        EXPECT_EQ(QColor(shown.pixel(20, 20)), row.drawn ? QColor(255, 0, 0) : QColor(255, 255, 255))
            << row.name;
    }
}

// EMR_STRETCHBLT of a red 2 x 2 bitmap onto the picture, its source (x, 0, width, 1) in logical units
// that the record's own transform scales by 2 onto the bitmap.
std::vector<std::uint8_t> stretchBltScaledByTwo(std::int32_t x, std::int32_t width) {
    const auto dib = EmfBuilder::dib24(2, 2, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
    const std::uint32_t two = EmfBuilder::f32(2);
    const std::uint32_t infoOffset = 8 + 100;
    const auto bits = std::uint32_t(dib.size() - 40);
    std::vector<std::uint8_t> params;
    for (const std::vector<std::uint8_t>& part :
         {EmfBuilder::u32s({0, 0, 0, 0}),                            // bounds
          EmfBuilder::u32s({0, 0, 96, 96, 0x00CC0020}),              // destination, SRCCOPY
          EmfBuilder::u32s({std::uint32_t(x), 0}),                   // source's corner
          EmfBuilder::u32s({two, 0, 0, two, 0, 0}),                  // its transform onto the bitmap
          EmfBuilder::u32s({0, 0}),                                  // background colour, colour use
          EmfBuilder::u32s({infoOffset, 40, infoOffset + 40, bits}), // where the bitmap is
          EmfBuilder::u32s({std::uint32_t(width), 1}),               // source's size
          dib})
        params.insert(params.end(), part.begin(), part.end());
    return params;
}

TEST(PlayerLimits, ABitmapSourceScaledPastTheCoordinatesIsNotDrawn) {
    struct Row {
        const char* name;
        std::int32_t x, width;
        bool drawn;
    };
    const Row rows[] = {
        {"the whole bitmap", 0, 1, true},
        {"from -2^30 to 2^30 pixels", -(1 << 29), 1 << 30, false},
    };
    for (const Row& row : rows) {
        EmfBuilder builder(96, 96);
        builder.recordBytes(emr::StretchBlt, stretchBltScaledByTwo(row.x, row.width));
        const QImage shown = readMetafile(builder.bytes()).shown;
        EXPECT_EQ(QColor(shown.pixel(20, 20)), row.drawn ? QColor(255, 0, 0) : QColor(255, 255, 255))
            << row.name;
    }
}

// A font of 2^31 units, asked for by its em or by its cell, under a world transform that scales it
// 10^10 times: past what the pixel sizes hold, it is drawn at the largest size, where a full block from
// the picture's corner covers it.
TEST(PlayerLimits, AFontPastTheSizesIsDrawnAtTheLargest) {
    for (const std::int32_t height : {-0x7FFFFFFF, 0x7FFFFFFF}) {
        const std::uint32_t scale = EmfBuilder::f32(1e10f);
        EmfBuilder builder(96, 96);
        builder.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, height, u"DejaVu Sans"));
        builder.record(emr::SelectObject, {1}).record(emr::SetWorldTransform, {scale, 0, 0, scale, 0, 0});
        builder.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(0, 0, u"\u2588"));
        const QImage shown = readMetafile(builder.bytes()).shown;
        EXPECT_EQ(QColor(shown.pixel(48, 48)), QColor(Qt::black)) << "height " << height;
    }
}

} // namespace

// Bitmap records whose source rectangle lies past what 32-bit coordinates add up to: the record is not
// drawn, and nothing overflows on the way (the sanitizer build checks the arithmetic). Found by the EMF
// fuzz target.

#include "EmfBuilder.h"
#include "files/MetafileFile.h"
#include "files/formats/EmfFormat.h"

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

} // namespace

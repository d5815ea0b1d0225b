// The render budget: a shape or a turned bitmap that Qt's anti-aliasing would take seconds over is drawn
// aliased, an ordinary one keeps its anti-aliasing however large, and glyphs stacked past their share are
// not drawn.
#include "metafile/RenderBudget.h"

#include "CostlyFiles.h"
#include "model/MetafileFile.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <gtest/gtest.h>

namespace {

// Whether any pixel is neither white nor the red of the fill: the edge pixels that anti-aliasing blends.
bool blended(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] | 0xFF000000u) != 0xFFFFFFFFu && (row[x] | 0xFF000000u) != 0xFFFF0000u)
                return true;
    }
    return false;
}

// A small star one of whose points lies far above the frame: the anti-aliasing rasterizer walks every
// row of its two edges out there (3 s under the fuzzer's sanitizers; found by the EMF fuzz target).
CostlyFiles::Bytes farPoint() {
    CostlyFiles::Bytes file = CostlyFiles::selfCrossingStar(64, 11);
    // After the header (108 bytes), the brush's three records (48) and the polygon's own start (28):
    // the points, 8 bytes each; the second one's y.
    const std::size_t at = 108 + 48 + 28 + 8 + 4;
    const auto y = static_cast<std::uint32_t>(-2'000'000);
    for (int i = 0; i < 4; ++i)
        file[at + std::size_t(i)] = static_cast<std::uint8_t>(y >> (8 * i));
    return file;
}

bool anyRed(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] | 0xFF000000u) == 0xFFFF0000u)
                return true;
    }
    return false;
}

TEST(RenderBudget, OnlyShapesThatAntiAliasCheaplyAreAntiAliased) {
    struct Row {
        const char* name;
        CostlyFiles::Bytes file;
        bool antialiased;
    };
    const Row rows[] = {
        {"a star of 11 points over 256 pixels", CostlyFiles::selfCrossingStar(256, 11), true},
        {"an ellipse over 4096 pixels", CostlyFiles::ellipse(4096), true},
        {"a star of 51 points over 4096 pixels", CostlyFiles::selfCrossingStar(4096, 51), false},
        {"a star of 11 points over 64 pixels, one point 2,000,000 pixels above", farPoint(), false},
        {"a turned bitmap over 64 pixels", CostlyFiles::turnedFarStretch(64, 64), true},
        // Seconds of anti-aliasing at a frame of 2048 pixels (found by the EMF fuzz target).
        {"a turned bitmap over 64 pixels, 3,000,000 pixels long",
         CostlyFiles::turnedFarStretch(64, 3'000'000), false},
    };
    for (const Row& row : rows) {
        const QImage shown = readMetafile(row.file).shown;
        ASSERT_FALSE(shown.isNull()) << row.name;
        EXPECT_TRUE(anyRed(shown)) << row.name; // drawn, one way or the other
        EXPECT_EQ(blended(shown), row.antialiased) << row.name;
    }
}

TEST(RenderBudget, GlyphsStackedPastTheirShareAreNotDrawn) {
    // Each glyph of a 4096-pixel font is its record's whole share: 100 of them at one place show as one.
    const QImage one = readMetafile(CostlyFiles::stackedGlyphs(4096, 1)).shown;
    const QImage many = readMetafile(CostlyFiles::stackedGlyphs(4096, 100)).shown;
    ASSERT_TRUE(blended(one)); // the glyph is drawn, anti-aliased
    EXPECT_EQ(many, one);
}

} // namespace

TEST(RenderBudget, AWidePenInManyDashesIsNotOutlinedToEstimateItsCost) {
    // Dashes of 4 and gaps of 2 pen widths: a period of 78 pixels at 13 pixels wide.
    const QPen dashed(Qt::black, 13, Qt::DashLine);
    struct Row {
        const char* name;
        QPen pen;
        double length;
        bool few;
    };
    const Row rows[] = {
        {"10 dashes", dashed, 10 * 78.0, true},
        {"4096 dashes", dashed, 4096 * 78.0, true},
        {"5000 dashes", dashed, 5000 * 78.0, false},
        {"a solid pen along the same line", QPen(Qt::black, 13), 5000 * 78.0, true},
    };
    for (const Row& row : rows) {
        QPainterPath line;
        line.lineTo(row.length, 0);
        EXPECT_EQ(RenderBudget::fewDashes(line, row.pen), row.few) << row.name;
    }
}

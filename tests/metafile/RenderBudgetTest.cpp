// The render budget: a shape that Qt's anti-aliasing would take seconds over is drawn aliased, an
// ordinary one keeps its anti-aliasing however large, and glyphs stacked past their share are not drawn.
#include "CostlyFiles.h"
#include "files/MetafileFile.h"

#include <QColor>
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
    };
    for (const Row& row : rows) {
        const QImage shown = readMetafile(row.file).shown;
        ASSERT_FALSE(shown.isNull()) << row.name;
        EXPECT_EQ(QColor(shown.pixel(shown.width() / 2, shown.height() / 2 + 3)), QColor(Qt::red))
            << row.name;
        EXPECT_EQ(blended(shown), row.antialiased) << row.name;
    }
}

TEST(RenderBudget, GlyphsStackedPastTheirShareAreNotDrawn) {
    // Each glyph of a 4096-pixel font is its record's whole share: 120 of them at one place show as one.
    const QImage one = readMetafile(CostlyFiles::stackedGlyphs(4096, 1)).shown;
    const QImage many = readMetafile(CostlyFiles::stackedGlyphs(4096, 120)).shown;
    ASSERT_TRUE(blended(one)); // the glyph is drawn, anti-aliased
    EXPECT_EQ(many, one);
}

} // namespace

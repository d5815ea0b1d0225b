// The render budget: a shape or a turned bitmap that Qt's anti-aliasing would take seconds over is drawn
// aliased, an ordinary one keeps its anti-aliasing however large, and glyphs stacked past their share are
// not drawn.
#include "metafile/RenderBudget.h"

#include "CostlyFiles.h"
#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "model/MetafileFile.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QPainterPath>
#include <QPen>
#include <gtest/gtest.h>

namespace {

namespace emr = formats::emr;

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

// `count` texts "ab" of 10 pixels at one place, each in a weight of its own from 1 up, then one more at
// (`side` / 2, `side` / 2) in the weight `count` + 1.
CostlyFiles::Bytes textsOfManyWeights(int side, int count) {
    EmfBuilder b(side, side);
    for (int i = 0; i <= count; ++i) {
        CostlyFiles::Bytes font = EmfBuilder::font(1, -10, u"Arial");
        font[4 + 16] = std::uint8_t(i + 1); // lfWeight, after the handle and four fields
        font[4 + 17] = std::uint8_t((i + 1) >> 8);
        b.recordBytes(emr::ExtCreateFontIndirectW, font);
        b.record(emr::SelectObject, {1});
        const int at = i < count ? 0 : side / 2;
        b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(at, at, u"ab"));
        b.record(emr::DeleteObject, {1});
    }
    return b.bytes();
}

QFont arial(int pixelSize) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

// How many sizes new to `budget`, from 1 pixel up, `text` may be drawn in.
int newSizes(RenderBudget& budget, const QString& text) {
    int sizes = 0;
    while (sizes < 100'000 && budget.fontLooks(arial(sizes + 1), text))
        ++sizes;
    return sizes;
}

TEST(RenderBudget, EachFontAndScriptNewToThePictureIsALookForFaces) {
    RenderBudget budget(1000 * 1000);
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(budget.fontLooks(arial(500), QStringLiteral("ab"))) << "drawn " << i << " times";
    // A look for the characters of no script and one for the Latin letters at each size, 500 pixels
    // already looked for.
    const int latin = newSizes(budget, QStringLiteral("ab"));
    EXPECT_EQ(latin, int(RenderBudget::pictureFaceOpenings) / 2);
    EXPECT_FALSE(budget.fontLooks(arial(5000), QStringLiteral("1")));
    // What was looked for still draws.
    EXPECT_TRUE(budget.fontLooks(arial(500), QStringLiteral("b a")));
    EXPECT_TRUE(budget.fontLooks(arial(3), QStringLiteral("a")));

    // A script that Qt takes only by its tables, where a face has it (as it has if it is handed on): up
    // to every installed face opened at each size, which the picture's share counts.
    RenderBudget other(1000 * 1000);
    const int devanagari = newSizes(other, QStringLiteral("\u0915"));
    EXPECT_GE(devanagari, 1);
    EXPECT_LE(double(devanagari) * double(QFontDatabase::families().size()),
              RenderBudget::pictureFaceOpenings);
}

TEST(RenderBudget, TextPastThePicturesLooksForFacesIsNotDrawn) {
    struct Row {
        const char* name;
        int before;
        bool drawn;
    };
    // Each text "ab" in a weight of its own is two looks, 1024 a picture.
    const Row rows[] = {{"after 400 weights", 400, true}, {"after 600 weights", 600, false}};
    for (const Row& row : rows) {
        const QImage shown = readMetafile(textsOfManyWeights(96, row.before)).shown;
        bool ink = false;
        for (int y = 48; y < 70; ++y)
            for (int x = 48; x < 70; ++x)
                ink = ink || qGray(shown.pixel(x, y)) < 128;
        EXPECT_EQ(ink, row.drawn) << row.name;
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

namespace {

// The frame of `file` is of one colour where `expected` says so, pixel by pixel.
QImage uniform(QSize size, QRgb left, QRgb right, int split) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(right);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < split; ++x)
            image.setPixel(x, y, left);
    return image;
}

TEST(RenderBudget, CoversFollowingOneAnotherShowTheLastAndWhatComesAfter) {
    namespace emr = formats::emr;
    constexpr int side = 96;
    constexpr auto s = std::uint32_t(side);
    const auto withRedCover = [](EmfBuilder& b) -> EmfBuilder& {
        return b.record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0})
            .record(emr::SelectObject, {1})
            .record(emr::SelectObject, {0x80000008}) // the null pen
            .record(emr::Rectangle, {0, 0, s, s});
    };
    EmfBuilder dot(side, side);
    withRedCover(dot)
        .record(emr::SetPixelV, {5, 5, 0xFF0000})
        .record(emr::CreateBrushIndirect, {2, 0, 0x00FF00, 0});
    dot.record(emr::SelectObject, {2}).record(emr::Rectangle, {0, 0, s, s});
    EmfBuilder xorOver(side, side);
    withRedCover(xorOver).record(emr::SetRop2, {7}).record(emr::Rectangle, {0, 0, s, s});
    EmfBuilder clipped(side, side);
    clipped.record(emr::IntersectClipRect, {0, 0, s / 2, s});
    withRedCover(clipped);
    struct Row {
        const char* name;
        CostlyFiles::Bytes file;
        QRgb left; // the colour of the frame's left half
        QRgb right;
    };
    const QRgb red = qRgb(255, 0, 0);
    const Row rows[] = {
        {"7 rectangles over the frame, in turns of two brushes", CostlyFiles::frameRectangles(side, 7), red,
         red},
        {"a cover, a dot, a green cover", dot.bytes(), qRgb(0, 255, 0), qRgb(0, 255, 0)},
        {"a cover, then the same red in XOR", xorOver.bytes(), qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {"a cover through a clip of the left half", clipped.bytes(), red, qRgb(255, 255, 255)},
        {"3 one-pixel bitmaps stretched over a Windows metafile's frame",
         CostlyFiles::stretchedPixelsWmf(side, 3), qRgb(0xCC, 0x66, 0x33), qRgb(0xCC, 0x66, 0x33)},
        {"4 one-pixel bitmaps stretched over an enhanced metafile's frame",
         CostlyFiles::stretchedPixels(side, 4), qRgb(0x33, 0x66, 0xCC), qRgb(0x33, 0x66, 0xCC)},
    };
    for (const Row& row : rows) {
        const MetafilePicture picture = readMetafile(row.file);
        EXPECT_TRUE(picture.complete) << row.name;
        EXPECT_EQ(picture.shown, uniform(QSize(side, side), row.left, row.right, side / 2)) << row.name;
    }
}

TEST(RenderBudget, WhatIsDrawnThroughAClipThatIsNotAntiAliasedIsNotEither) {
    // The clip of a star of 51 points over 1024 pixels is past a shape's share: drawn aliased, and the
    // ellipse through it too (anti-aliased, it would make the painter rasterize the clip again, which
    // took 18 s over 8192 pixels for a comb of 900 sides).
    const MetafilePicture ellipse = readMetafile(CostlyFiles::ellipseThroughStarClip(1024, 51));
    ASSERT_TRUE(ellipse.complete);
    EXPECT_EQ(ellipse.shown.pixel(512, 512), qRgb(255, 0, 0)); // the star's middle
    EXPECT_FALSE(blended(ellipse.shown));
    // An ellipse alone keeps its anti-aliasing.
    EXPECT_TRUE(blended(readMetafile(CostlyFiles::ellipse(1024)).shown));
}

TEST(RenderBudget, AClipThatCrossesManyEdgesARowPaysTheirSquare) {
    // Zig-zag clips over 1024 pixels: of 60 points, drawn through; of 900, past the picture's work, so
    // that the drawing stops there, the frame left white.
    const MetafilePicture few = readMetafile(CostlyFiles::zigZagClip(1024, 60));
    EXPECT_TRUE(few.complete);
    EXPECT_EQ(few.shown.pixel(17, 512), qRgb(255, 0, 0)); // inside its first tooth
    const MetafilePicture many = readMetafile(CostlyFiles::zigZagClip(1024, 900));
    EXPECT_FALSE(many.complete);
    EXPECT_EQ(many.shown, readMetafile(CostlyFiles::emptyFrame(1024)).shown);
}

TEST(RenderBudget, APicturePastItsWorkShowsItsFirstRecordsAlone) {
    struct Row {
        const char* name;
        CostlyFiles::Bytes file;
        bool complete;
    };
    // At 1024 pixels a picture's work is 2^27 units: 85 rectangles of raster operations over the frame,
    // 64 shaded triangles over half of it. Covers of one colour are drawn once.
    const Row rows[] = {
        {"80 XOR rectangles", CostlyFiles::xorRectangles(1024, 80), true},
        {"200 XOR rectangles", CostlyFiles::xorRectangles(1024, 200), false},
        {"60 shaded triangles", CostlyFiles::gradientTriangles(1024, 60), true},
        {"100 shaded triangles", CostlyFiles::gradientTriangles(1024, 100), false},
        {"400 covers of the frame", CostlyFiles::frameRectangles(1024, 400), true},
    };
    for (const Row& row : rows) {
        const MetafilePicture picture = readMetafile(row.file);
        EXPECT_EQ(picture.complete, row.complete) << row.name;
        EXPECT_EQ(picture.shown.size(), QSize(1024, 1024)) << row.name;
    }
    // The drawing stops at the same record whatever follows it.
    EXPECT_EQ(readMetafile(CostlyFiles::xorRectangles(1024, 200)).shown,
              readMetafile(CostlyFiles::xorRectangles(1024, 1000)).shown);
}

} // namespace

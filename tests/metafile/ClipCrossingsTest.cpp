// Clipping areas whose sides cross one another too often for Qt's path clipper to combine them in a few
// milliseconds (it takes the square of the crossings): they are measured first, and such an area is
// the clip as it stands, still clipping what is drawn through it as its fill would cover.
#include "CostlyFiles.h"
#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "metafile/SideCrossings.h"
#include "model/MetafileFile.h"

#include <QPolygonF>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

namespace emr = formats::emr;

// A star of `points` points, each joined to the one almost opposite: its sides cross
// points * (points - 3) / 2 times.
QPolygonF star(int points) {
    QPolygonF star;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * std::numbers::pi * (i * (points / 2) % points) / points;
        star << QPointF(100 + 90 * std::cos(angle), 100 + 90 * std::sin(angle));
    }
    return star;
}

// A comb of `count` long teeth across, their sides side by side, none crossing another.
QPolygonF longTeeth(int count) {
    QPolygonF teeth;
    for (int i = 0; i < count; ++i)
        teeth << QPointF(0, 2 * i) << QPointF(1000, 2 * i) << QPointF(1000, 2 * i + 1)
              << QPointF(0, 2 * i + 1);
    return teeth;
}

// The pixels of two pictures that differ by more than a blend of their edges would.
int differing(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q)) >
                96)
                ++count;
        }
    return count;
}

TEST(SideCrossings, CountsProperCrossingsOfClosedPolygons) {
    const QPolygonF square(QRectF(0, 0, 10, 10));
    const QPolygonF bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}}; // closed, its two long sides cross once
    struct Row {
        const char* name;
        QList<QPolygonF> polygons;
        qsizetype most;
        qsizetype count;
    };
    const Row rows[] = {
        {"a square", {square}, 10, 0},
        {"a bow tie", {bowTie}, 10, 1},
        {"a bow tie, none allowed", {bowTie}, 0, 1},
        {"two squares side by side, touching", {square, square.translated(10, 0)}, 10, 0},
        {"two squares overlapping", {square, square.translated(5, 5)}, 10, 2},
        {"a star of 51 points", {star(51)}, 2000, 1224},
        {"a star of 51 points, counted up to 101", {star(51)}, 100, 101},
        {"a few long teeth", {longTeeth(100)}, 10, 0},
        {"long teeth: too many overlapping sides to find out", {longTeeth(2000)}, 1'000'000, 1'000'001},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SideCrossings::count(row.polygons, row.most), row.count) << row.name;
}

TEST(ClipperAllowance, TakesFewCrossingsUntilThePicturesWorkIsSpent) {
    ClipperAllowance allowance;
    EXPECT_TRUE(allowance.take({star(31)}));  // 434 crossings
    EXPECT_FALSE(allowance.take({star(51)})); // 1,224
    QPolygonF many;                           // sides without crossings
    for (int i = 0; i < 4096; ++i)
        many << QPointF(i, i % 2);
    many << QPointF(4096, 10) << QPointF(0, 10);
    int taken = 0;
    while (allowance.take({many}) && taken < 1000)
        ++taken;
    // As many as the work allows, the stars' sides and crossings taken before.
    EXPECT_GE(taken, ClipperAllowance::maxWork / many.size() - 1);
    EXPECT_LE(taken, ClipperAllowance::maxWork / many.size());
    EXPECT_FALSE(allowance.take({QPolygonF(QRectF(0, 0, 10, 10))}));
}

TEST(ClipCrossings, AClipCrossingItselfTooOftenClipsAsItsFillCovers) {
    // 24 sides down the left crossed by 100 across: 2,400 crossings, past what the clipper takes.
    const MetafilePicture clipped = readMetafile(CostlyFiles::combClip(1024, 24, 100, 1));
    const MetafilePicture filled = readMetafile(CostlyFiles::combPolygon(1024, 24, 100));
    ASSERT_TRUE(clipped.complete);
    ASSERT_TRUE(filled.complete);
    const qsizetype red =
        std::count(reinterpret_cast<const QRgb*>(clipped.shown.constBits()),
                   reinterpret_cast<const QRgb*>(clipped.shown.constBits()) + 1024 * 1024, qRgb(255, 0, 0));
    EXPECT_GT(red, 1024 * 1024 / 8);     // neither left white
    EXPECT_LT(red, 1024 * 1024 * 7 / 8); // nor filled through
    EXPECT_LT(differing(clipped.shown, filled.shown), 1024 * 4);
}

// The parameters of EMR_FILLRGN filling `rects` with brush 1.
std::vector<std::uint8_t> fillRegion(const std::vector<QRect>& rects) {
    const auto count = static_cast<std::uint32_t>(rects.size());
    // Bounds, the region data's size, the brush, then RGNDATAHEADER (size, type, count, bytes, bounds)
    // and the rectangles.
    std::vector<std::uint8_t> params =
        EmfBuilder::u32s({0, 0, 480, 480, 32 + 16 * count, 1, 32, 1, count, 16 * count, 0, 0, 480, 480});
    for (const QRect& r : rects) {
        const std::vector<std::uint8_t> rect =
            EmfBuilder::u32s({std::uint32_t(r.left()), std::uint32_t(r.top()),
                              std::uint32_t(r.left() + r.width()), std::uint32_t(r.top() + r.height())});
        params.insert(params.end(), rect.begin(), rect.end());
    }
    return params;
}

TEST(ClipCrossings, ARegionOfRectanglesCrossingTooOftenFillsTheirUnion) {
    // 20 bars across and 20 down, each crossing every other: 1,600 crossings. Filled as one region, or
    // each as a region of its own, they cover the same pixels.
    std::vector<QRect> bars;
    QList<QPolygonF> polygons;
    for (int i = 0; i < 20; ++i) {
        bars.emplace_back(0, 10 + 23 * i, 480, 9);
        bars.emplace_back(10 + 23 * i, 0, 9, 480);
    }
    for (const QRect& r : bars)
        polygons.push_back(QPolygonF(QRectF(r)));
    ASSERT_GT(SideCrossings::count(polygons, ClipperAllowance::maxCrossings), ClipperAllowance::maxCrossings);
    // 480 pixels: a logical unit is a pixel.
    EmfBuilder together(480, 480);
    EmfBuilder apart(480, 480);
    together.record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0})
        .recordBytes(emr::FillRgn, fillRegion(bars));
    apart.record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0});
    for (const QRect& r : bars)
        apart.recordBytes(emr::FillRgn, fillRegion({r}));
    const MetafilePicture filled = readMetafile(together.bytes());
    ASSERT_TRUE(filled.complete);
    EXPECT_EQ(filled.shown.pixel(5, 12), qRgb(255, 0, 0)); // on a bar across
    EXPECT_EQ(filled.shown.pixel(5, 5), qRgb(255, 255, 255));
    readMetafile(apart.bytes()).shown.save("/tmp/ra.png");
    EXPECT_EQ(filled.shown, readMetafile(apart.bytes()).shown);
}

} // namespace

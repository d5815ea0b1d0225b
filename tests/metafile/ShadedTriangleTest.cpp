// GRADIENTFILL triangles shaded as GDI shades them: each pixel whose centre a triangle holds takes its
// corners' colours mixed by the centre's barycentric weights, worked out here by hand (Cramer's rule) for
// each pixel, on screen and after the translation to a Windows metafile, which has no shading and gets
// flat pieces instead.
#include "CostlyFiles.h"
#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "formats/WmfReader.h"
#include "metafile/ShadingPieces.h"
#include "metafile/TriangleShading.h"
#include "model/MetafileFile.h"

#include <QColor>
#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct Vertex {
    std::int32_t x, y;
    QColor colour;
};
using Triangle = std::array<int, 3>; // indices into the vertices

// An enhanced metafile of `side` pixels with one GRADIENTFILL record of triangles (mode 2).
std::vector<std::uint8_t> gradientFill(int side, const std::vector<Vertex>& vertices,
                                       const std::vector<Triangle>& triangles) {
    std::vector<std::uint8_t> params;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            params.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](int v) {
        params.push_back(static_cast<std::uint8_t>(v));
        params.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    for (const std::uint32_t bound : {0u, 0u, std::uint32_t(side), std::uint32_t(side)})
        put32(bound);
    put32(std::uint32_t(vertices.size()));
    put32(std::uint32_t(triangles.size()));
    put32(2); // GRADIENT_FILL_TRIANGLE
    for (const Vertex& v : vertices) {
        put32(static_cast<std::uint32_t>(v.x));
        put32(static_cast<std::uint32_t>(v.y));
        put16(v.colour.red() << 8);
        put16(v.colour.green() << 8);
        put16(v.colour.blue() << 8);
        put16(0);
    }
    for (const Triangle& t : triangles)
        for (const int i : t)
            put32(std::uint32_t(i));
    EmfBuilder b(side, side);
    b.recordBytes(formats::emr::GradientFill, params);
    return b.bytes();
}

// The colour at `p` of the triangle a-b-c, or none when p is outside it.
std::optional<std::array<double, 3>> expected(QPointF p, const Vertex& a, const Vertex& b, const Vertex& c) {
    const QPointF u(double(b.x) - a.x, double(b.y) - a.y);
    const QPointF w(double(c.x) - a.x, double(c.y) - a.y);
    const QPointF d(p.x() - a.x, p.y() - a.y);
    const double det = u.x() * w.y() - w.x() * u.y();
    if (det == 0)
        return std::nullopt;
    const double wb = (d.x() * w.y() - w.x() * d.y()) / det;
    const double wc = (u.x() * d.y() - d.x() * u.y()) / det;
    const double wa = 1 - wb - wc;
    if (wa < 0 || wb < 0 || wc < 0)
        return std::nullopt;
    return std::array<double, 3>{wa * a.colour.red() + wb * b.colour.red() + wc * c.colour.red(),
                                 wa * a.colour.green() + wb * b.colour.green() + wc * c.colour.green(),
                                 wa * a.colour.blue() + wb * b.colour.blue() + wc * c.colour.blue()};
}

// Whether `p` is within 1/64 pixel of the line through a and b.
bool nearLine(QPointF p, const Vertex& a, const Vertex& b) {
    const QPointF d(double(b.x) - a.x, double(b.y) - a.y);
    const double cross = d.x() * (p.y() - a.y) - d.y() * (p.x() - a.x);
    return std::abs(cross) / std::hypot(d.x(), d.y()) < 1.0 / 64;
}

bool nearASide(QPointF p, const Vertex& a, const Vertex& b, const Vertex& c) {
    return nearLine(p, a, b) || nearLine(p, b, c) || nearLine(p, c, a);
}

// The largest difference in one channel between a pixel and a colour.
double difference(QRgb pixel, const std::array<double, 3>& colour) {
    return std::max({std::abs(qRed(pixel) - colour[0]), std::abs(qGreen(pixel) - colour[1]),
                     std::abs(qBlue(pixel) - colour[2])});
}

const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor blue(0, 0, 255);
const QColor white(255, 255, 255);

TEST(ShadedTriangle, EachPixelTakesTheCornersMixedByItsBarycentricWeights) {
    const std::vector<Vertex> v = {{0, 0, red}, {96, 0, green}, {0, 96, blue}};
    const QImage shown = readMetafile(gradientFill(96, v, {{0, 1, 2}})).shown;
    struct Point {
        int x, y;
    };
    // Near each corner, along each side, in the middle, and the pixels past the long side stay white.
    for (const Point p : {Point{0, 0},
                          {94, 0},
                          {0, 94},
                          {10, 10},
                          {40, 20},
                          {20, 60},
                          {47, 47},
                          {31, 31},
                          {80, 5},
                          {5, 80},
                          {60, 30}}) {
        const auto colour = expected(QPointF(p.x + 0.5, p.y + 0.5), v[0], v[1], v[2]);
        ASSERT_TRUE(colour) << p.x << "," << p.y;
        EXPECT_LE(difference(shown.pixel(p.x, p.y), *colour), 1) << p.x << "," << p.y;
    }
    for (const Point p : {Point{48, 48}, {60, 60}, {95, 95}, {95, 1}})
        EXPECT_EQ(QColor(shown.pixel(p.x, p.y)), white) << p.x << "," << p.y;
}

// A row of pixels takes the colour at each centre, held to 0-255 past the triangle, whether the row
// crosses the triangle, runs beside it, or its channels change by more than a level a pixel.
TEST(ShadedTriangle, EachPixelOfARowTakesTheColourAtItsCentre) {
    struct Row {
        const char* name;
        MetafileTriangle triangle;
        QPointF first;
    };
    const Row rows[] = {
        {"across a large triangle",
         {{QPointF(0, 0), {4000, 0}, {0, 3000}}, {red, green, blue}},
         {100.5, 50.5}},
        {"beside it, all held", {{QPointF(0, 0), {40, 0}, {0, 30}}, {red, green, blue}}, {-200.5, 80.5}},
        {"over a steep one", {{QPointF(0, 0), {3, 0}, {0, 2}}, {red, green, blue}}, {-20.5, 0.5}},
        {"from far away", {{QPointF(-1e9, 0), {1e9, 0}, {0, 1e9}}, {blue, white, red}}, {-30.5, 10.5}},
    };
    for (const Row& row : rows) {
        const TriangleShading shading(row.triangle);
        std::vector<QRgb> pixels(64);
        shading.fillRow(pixels.data(), 64, row.first);
        for (int x = 0; x < 64; ++x) {
            const auto v = shading.at(row.first + QPointF(x, 0));
            const std::array<double, 3> held{std::clamp(v[0], 0.0, 255.0), std::clamp(v[1], 0.0, 255.0),
                                             std::clamp(v[2], 0.0, 255.0)};
            EXPECT_LE(difference(pixels[std::size_t(x)], held), 0.51) << row.name << " " << x;
            EXPECT_EQ(qAlpha(pixels[std::size_t(x)]), 255) << row.name << " " << x;
        }
    }
}

// A triangle over many bands of rows (the colours are worked out a band at a time): every pixel as
// computed, the rows where bands meet too, and none past its sides. A pixel whose centre is within 1/64
// pixel of a side may be taken or not, as the rasterizer rounds.
TEST(ShadedTriangle, ALargeTriangleIsShadedAlikeInEveryBand) {
    const std::vector<Vertex> v = {{1000, 20, red}, {1040, 1050, green}, {10, 700, white}};
    const QImage shown = readMetafile(gradientFill(1056, v, {{0, 1, 2}})).shown;
    double inside = 0;
    double outside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            if (nearASide(centre, v[0], v[1], v[2]))
                continue;
            if (const auto colour = expected(centre, v[0], v[1], v[2]))
                inside = std::max(inside, difference(shown.pixel(x, y), *colour));
            else
                outside = std::max(outside, difference(shown.pixel(x, y), {255, 255, 255}));
        }
    EXPECT_LE(inside, 1);
    EXPECT_EQ(outside, 0);
}

// Two triangles sharing a slanted side over many bands, which cut that side at the same points for
// both: no pixel between them is left white or takes another colour than theirs.
TEST(ShadedTriangle, TwoTrianglesMeetWithoutAGapOverManyBands) {
    const std::vector<Vertex> v = {{0, 0, red}, {1056, 0, green}, {1000, 1056, blue}, {30, 1000, white}};
    const QImage shown = readMetafile(gradientFill(1056, v, {{0, 1, 2}, {0, 2, 3}})).shown;
    double worst = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            if (nearLine(centre, v[0], v[1]) || nearLine(centre, v[1], v[2]) ||
                nearLine(centre, v[2], v[3]) || nearLine(centre, v[3], v[0]))
                continue; // the outer sides, as the rasterizer rounds
            const QRgb pixel = shown.pixel(x, y);
            const auto first = expected(centre, v[0], v[1], v[2]);
            const auto second = expected(centre, v[0], v[2], v[3]);
            double off = first || second ? 255 : difference(pixel, {255, 255, 255});
            for (const auto& colour : {first, second})
                if (colour)
                    off = std::min(off, difference(pixel, *colour));
            worst = std::max(worst, off);
        }
    EXPECT_LE(worst, 1);
}

TEST(ShadedTriangle, TwoTrianglesOfAMeshMeetWithoutASeam) {
    // A rectangle in two triangles along its diagonal, red, green, blue and white at its corners: every
    // pixel takes the colour of the triangle that holds its centre, along the diagonal too, where
    // anti-aliased edges would each let a quarter of the white page show through.
    const std::vector<Vertex> v = {{0, 0, red}, {96, 0, green}, {96, 96, blue}, {0, 96, white}};
    const QImage shown = readMetafile(gradientFill(96, v, {{0, 1, 2}, {0, 2, 3}})).shown;
    double worst = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const QPointF centre(x + 0.5, y + 0.5);
            auto colour = expected(centre, v[0], v[1], v[2]);
            if (!colour)
                colour = expected(centre, v[0], v[2], v[3]);
            ASSERT_TRUE(colour);
            worst = std::max(worst, difference(shown.pixel(x, y), *colour));
        }
    EXPECT_LE(worst, 1);

    // Saved as a Windows metafile and read again, with its pieces' edges anti-aliased: the pieces of each
    // triangle reach over the other's, so that the diagonal shows no lighter line either, only the pieces'
    // steps (two thirds of 255 / 16 levels at most).
    const MetafilePicture picture = readMetafile(gradientFill(96, v, {{0, 1, 2}, {0, 2, 3}}));
    const QImage again = readMetafile(metafileBytes(picture, true)).shown;
    double diagonal = 0;
    for (int x = 2; x < 94; ++x)
        for (const int y : {x - 1, x, x + 1}) {
            const QRgb ours = picture.shown.pixel(x, y);
            diagonal = std::max(diagonal,
                                difference(again.pixel(x, y),
                                           {double(qRed(ours)), double(qGreen(ours)), double(qBlue(ours))}));
        }
    EXPECT_LE(diagonal, 255.0 / ShadingPieces::maxAcross * 2 / 3 + 1);
}

TEST(ShadedTriangle, SavedAsWmfAMeshStopsAtItsOwnEdges) {
    // The rectangle of two triangles inside the frame: after the Windows metafile, the pixels just outside
    // its four sides are still the page's white (the pieces reach over the diagonal only, which the two
    // triangles share, and not past the other triangle's sides at its ends), and those just inside are
    // shaded within a piece's step.
    const std::vector<Vertex> v = {{16, 16, red}, {80, 16, green}, {80, 80, blue}, {16, 80, white}};
    const MetafilePicture picture = readMetafile(gradientFill(96, v, {{0, 1, 2}, {0, 2, 3}}));
    const QImage again = readMetafile(metafileBytes(picture, true)).shown;
    ASSERT_EQ(again.size(), picture.shown.size());
    auto shownAt = [&](int x, int y) {
        const QRgb p = picture.shown.pixel(x, y);
        return std::array<double, 3>{double(qRed(p)), double(qGreen(p)), double(qBlue(p))};
    };
    double outside = 0;
    double inside = 0;
    for (int i = 16; i < 80; ++i) {
        for (const auto& [x, y] : {std::pair(i, 15), std::pair(i, 80), std::pair(15, i), std::pair(80, i)})
            outside = std::max(outside, difference(again.pixel(x, y), {255, 255, 255}));
        for (const auto& [x, y] : {std::pair(i, 16), std::pair(i, 79), std::pair(16, i), std::pair(79, i)})
            inside = std::max(inside, difference(again.pixel(x, y), shownAt(x, y)));
    }
    EXPECT_LE(outside, 1);
    EXPECT_LE(inside, 255.0 / ShadingPieces::maxAcross * 2 / 3 + 1);
}

TEST(ShadedTriangle, DegenerateAndFarReachingTrianglesDrawWhatTheyHold) {
    struct Row {
        const char* name;
        std::vector<Vertex> vertices;
        bool drawsNothing;
    };
    const Row rows[] = {
        {"corners on one line", {{0, 0, red}, {48, 48, green}, {96, 96, blue}}, true},
        {"a corner given twice", {{10, 10, red}, {10, 10, green}, {60, 30, blue}}, true},
        {"all corners at one point", {{40, 40, red}, {40, 40, green}, {40, 40, blue}}, true},
        // Corners two thousand million units away on three sides: the frame sees the middle of it.
        {"corners far off the frame",
         {{-2000000000, -2000000000, red}, {2000000000, 0, green}, {-2000000000, 2000000000, blue}},
         false},
        // One corner a thousand million units down: the frame sees its top, shaded from red to green.
        {"a corner far below", {{0, 0, red}, {96, 0, green}, {0, 1000000000, blue}}, false},
    };
    for (const Row& row : rows) {
        const auto& v = row.vertices;
        const MetafilePicture picture = readMetafile(gradientFill(96, v, {{0, 1, 2}}));
        const QImage& shown = picture.shown;
        ASSERT_EQ(shown.size(), QSize(96, 96)) << row.name;
        // Saved as a Windows metafile: the pieces of the part in the frame (none for nothing), whose
        // middle shows the colour there within a piece's step.
        const std::vector<std::uint8_t> wmf = metafileBytes(picture, true);
        EXPECT_LE(wmf.size(), std::size_t(ShadingPieces::maxAcross * ShadingPieces::maxAcross * 64 + 1024))
            << row.name;
        const QRgb middle = readMetafile(wmf).shown.pixel(48, 24);
        EXPECT_LE(difference(middle, {double(qRed(shown.pixel(48, 24))), double(qGreen(shown.pixel(48, 24))),
                                      double(qBlue(shown.pixel(48, 24)))}),
                  255.0 / ShadingPieces::maxAcross * 2 / 3 + 1)
            << row.name;
        double worst = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                const QRgb pixel = shown.pixel(x, y);
                const auto colour = expected(QPointF(x + 0.5, y + 0.5), v[0], v[1], v[2]);
                if (row.drawsNothing || !colour)
                    worst = std::max(worst, difference(pixel, {255, 255, 255}));
                else
                    worst = std::max(worst, difference(pixel, *colour));
            }
        EXPECT_LE(worst, 1) << row.name;
    }
}

TEST(ShadedTriangle, AThinnerTriangleThanAPixelCanShowIsInTheMeanOfItsCorners) {
    // From (0, 0) to (95, 1) and (96, 1): half a pixel square, 1/96 pixel high over its longest side.
    const std::vector<Vertex> v = {{0, 0, red}, {95, 1, green}, {96, 1, blue}};
    const QImage shown = readMetafile(gradientFill(96, v, {{0, 1, 2}})).shown;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const QColor pixel(shown.pixel(x, y));
            EXPECT_TRUE(pixel == white || pixel == QColor(85, 85, 85)) << x << "," << y;
        }
}

// Saved as a Windows metafile and read again, a shaded triangle shows the same colours within a piece's
// step, with no seam where pieces meet.
TEST(ShadedTriangle, SavedAsWmfItBecomesFlatPiecesThatFollowTheShading) {
    const std::vector<Vertex> v = {{0, 0, red}, {192, 0, green}, {0, 192, blue}};
    const MetafilePicture picture = readMetafile(gradientFill(192, v, {{0, 1, 2}}));
    const std::vector<std::uint8_t> wmf = metafileBytes(picture, true);
    // 16 pieces along each side (the most a triangle has: 255 levels over 192 pixels would take 64), each
    // a brush and a polygon of at most 6 points.
    constexpr int pieces = ShadingPieces::maxAcross * ShadingPieces::maxAcross;
    EXPECT_LE(wmf.size(), std::size_t(pieces * (30 + 6 + 2 + 6 * 4) + 1024));
    const formats::WmfReader reader(wmf);
    std::size_t polygons = 0;
    reader.forEachRecord([&](const formats::MetafileRecord& r) {
        polygons += r.type == formats::wmr::Polygon || r.type == formats::wmr::PolyPolygon;
        return true;
    });
    EXPECT_GE(polygons, std::size_t(pieces / 2));

    // Over the inside of the triangle (2 pixels from its sides), a flat piece is off by two thirds of a
    // step (255 / 16 levels) at most, at its corners; where neighbours reach over each other, each shows
    // its own colour, so that no seam is lighter or darker than that.
    const QImage again = readMetafile(wmf).shown;
    ASSERT_EQ(again.size(), picture.shown.size());
    const double step = 255.0 / ShadingPieces::maxAcross;
    double worst = 0;
    for (int y = 2; y < 190; ++y)
        for (int x = 2; x + y < 188; ++x)
            worst =
                std::max(worst, difference(again.pixel(x, y), {double(qRed(picture.shown.pixel(x, y))),
                                                               double(qGreen(picture.shown.pixel(x, y))),
                                                               double(qBlue(picture.shown.pixel(x, y)))}));
    EXPECT_LE(worst, step * 2 / 3 + 1);
}

// The pieces of a picture's triangles, however many: 4096 shared out among them, and one for each past
// that, each 64 bytes at most (a brush with its selection and deletion, its share of a polygon record).
TEST(ShadedTriangle, SavedAsWmfManyTrianglesShareTheirPicturesPieces) {
    auto pieces = [](const std::vector<std::uint8_t>& wmf) {
        std::size_t count = 0;
        formats::WmfReader(wmf).forEachRecord([&](const formats::MetafileRecord& r) {
            if (r.type == formats::wmr::Polygon)
                ++count;
            else if (r.type == formats::wmr::PolyPolygon)
                count += r.u16(0);
            return true;
        });
        return count;
    };
    constexpr std::size_t pieceBytes = 64;
    for (const int triangles : {100, 6000}) {
        const MetafilePicture picture = readMetafile(CostlyFiles::gradientTriangles(96, triangles));
        const std::vector<std::uint8_t> wmf = metafileBytes(picture, true);
        const std::size_t most = ShadingPieces::maxForAPicture + std::size_t(triangles);
        EXPECT_LE(pieces(wmf), most) << triangles;
        EXPECT_GE(pieces(wmf), std::size_t(triangles)) << triangles;
        EXPECT_LE(wmf.size(), pieceBytes * most + 1024) << triangles;
        const QImage again = readMetafile(wmf).shown;
        ASSERT_EQ(again.size(), picture.shown.size());
        EXPECT_NE(QColor(again.pixel(10, 10)), white) << triangles;
    }
}

} // namespace

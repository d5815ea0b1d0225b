#include "CostlyFiles.h"

#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "formats/WmfWriter.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace CostlyFiles {

namespace {

namespace emr = formats::emr;
namespace wmr = formats::wmr;

constexpr std::uint32_t nullPen = 0x80000008;

void append32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

formats::WmfPlaceableHeader squareFrame(int side) {
    formats::WmfPlaceableHeader placeable;
    placeable.right = static_cast<std::int16_t>(side);
    placeable.bottom = static_cast<std::int16_t>(side);
    placeable.unitsPerInch = 96;
    return placeable;
}

// The corners of a zig-zag of `points` points stepping left to right, from the frame's top to its
// bottom and back.
std::vector<std::pair<int, int>> zigZag(int side, int points) {
    std::vector<std::pair<int, int>> corners;
    for (int i = 0; i < points; ++i)
        corners.emplace_back(int(std::int64_t{side} * i / std::max(1, points - 1)), i % 2 ? side : 0);
    return corners;
}

// The parameters of a record of 16-bit points (EMR_POLYGON16, EMR_POLYLINE16): bounds, count, points.
Bytes points16(int side, const std::vector<std::pair<int, int>>& points) {
    const auto s = std::uint32_t(side);
    Bytes params = EmfBuilder::u32s({0, 0, s, s, std::uint32_t(points.size())});
    for (const auto& [x, y] : points)
        append32(params, std::uint32_t(x & 0xFFFF) | std::uint32_t(y & 0xFFFF) << 16);
    return params;
}

EmfBuilder& redBrushNoPen(EmfBuilder& b) {
    return b.record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0})
        .record(emr::SelectObject, {1})
        .record(emr::SelectObject, {nullPen});
}

} // namespace

Bytes selfCrossingStar(int side, int points) {
    EmfBuilder b(side, side);
    redBrushNoPen(b);
    Bytes params = EmfBuilder::u32s({0, 0, std::uint32_t(side), std::uint32_t(side), std::uint32_t(points)});
    const int step = points / 2;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * std::numbers::pi * ((i * step) % points) / points;
        append32(params, std::uint32_t(std::lround(side / 2.0 * (1 + std::cos(angle)))));
        append32(params, std::uint32_t(std::lround(side / 2.0 * (1 + std::sin(angle)))));
    }
    b.recordBytes(emr::Polygon, params);
    return b.bytes();
}

Bytes ellipse(int side) {
    EmfBuilder b(side, side);
    redBrushNoPen(b).record(emr::Ellipse, {0, 0, std::uint32_t(side), std::uint32_t(side)});
    return b.bytes();
}

Bytes wideZigZag(int side, int points, int width) {
    formats::WmfWriter w;
    w.begin(wmr::CreatePenIndirect).word(0).word(width).word(0).dword(0).end();
    w.begin(wmr::SelectObject).word(0).end();
    w.begin(wmr::Polyline).word(points);
    for (int i = 0; i < points; ++i)
        w.word(i % 2 ? side : 0).word(side / 2 + (i % 2 ? side / 8 : -side / 8) + i);
    w.end();
    w.setObjectCount(1);
    return w.finish(squareFrame(side));
}

Bytes stackedGlyphs(int side, int count) {
    EmfBuilder b(side, side);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -side, u"Arial"));
    b.record(emr::SelectObject, {1});
    // ExtTextOutW: bounds, mode, scales, then the text's reference, count, offsets, options, rectangle
    // and the advances' offset; the characters and the advances follow.
    const auto n = std::uint32_t(count);
    const std::uint32_t stringOffset = 8 + 28 + 40;
    const std::uint32_t advancesOffset = stringOffset + (2 * n + 3) / 4 * 4;
    Bytes params = EmfBuilder::u32s({0, 0, 0, 0, 1, EmfBuilder::f32(1), EmfBuilder::f32(1), 0, 0, n,
                                     stringOffset, 0x100, 0, 0, 0, 0, advancesOffset});
    for (std::uint32_t i = 0; i < n; ++i) {
        params.push_back('W');
        params.push_back(0);
    }
    params.resize(advancesOffset - 8, 0);
    params.resize(params.size() + 4 * n, 0);
    b.recordBytes(emr::ExtTextOutW, params);
    return b.bytes();
}

Bytes facelessTexts(int side, int count) {
    EmfBuilder b(side, side);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -10, u"Arial"));
    b.record(emr::SelectObject, {1});
    for (int i = 0; i < count; ++i) {
        const std::uint32_t scale = EmfBuilder::f32(float(10 + i) / 10);
        b.record(emr::SetWorldTransform, {scale, 0, 0, scale, 0, 0});
        b.recordBytes(emr::ExtTextOutW,
                      EmfBuilder::textOutW(2, 2,
                                           u"\u0710\u0780\u0915\u0995\u0a15\u0a95\u0b15\u0b95\u0c15\u0c95"
                                           u"\u0d15\u0d9a\u1780ab"));
    }
    return b.bytes();
}

Bytes gradientTriangles(int side, int count) {
    EmfBuilder b(side, side);
    const auto s = std::uint32_t(side);
    // Four corners in red, green, blue and white (16-bit channels).
    Bytes params = EmfBuilder::u32s({0, 0, s, s, 4, std::uint32_t(count), 2});
    for (const auto& [x, y, rg, ba] :
         {std::array<std::uint32_t, 4>{0, 0, 0xFF00, 0}, std::array<std::uint32_t, 4>{s, 0, 0xFF000000, 0},
          std::array<std::uint32_t, 4>{s, s, 0, 0xFF00},
          std::array<std::uint32_t, 4>{0, s, 0xFF00FF00, 0xFF00}})
        for (const std::uint32_t v : {x, y, rg, ba})
            append32(params, v);
    for (int i = 0; i < count; ++i)
        for (const std::uint32_t v :
             {std::uint32_t(i % 4), std::uint32_t((i + 1) % 4), std::uint32_t((i + 2) % 4)})
            append32(params, v);
    b.recordBytes(emr::GradientFill, params);
    return b.bytes();
}

Bytes gradientRectangle(int side) {
    EmfBuilder b(side, side);
    const auto s = std::uint32_t(side);
    b.record(emr::GradientFill, {0, 0, s, s, 2, 1, 0, 0, 0, 0xFF00, 0, s, s, 0, 0xFF00, 0, 1});
    return b.bytes();
}

Bytes rotatedStretches(int side, int count) {
    EmfBuilder b(side, side);
    const double angle = std::numbers::pi / 6;
    const float c = float(std::cos(angle));
    const float s = float(std::sin(angle));
    const float half = float(side) / 2;
    // Turned about the frame's centre.
    b.record(emr::SetWorldTransform,
             {EmfBuilder::f32(c), EmfBuilder::f32(s), EmfBuilder::f32(-s), EmfBuilder::f32(c),
              EmfBuilder::f32(half - c * half + s * half), EmfBuilder::f32(half - s * half - c * half)});
    for (int i = 0; i < count; ++i)
        b.recordBytes(emr::StretchDiBits,
                      EmfBuilder::stretchDiBits(0, 0, side, side, 1, 1, EmfBuilder::dib24(1, 1, {0x3366CC})));
    return b.bytes();
}

Bytes turnedFarStretch(int side, int reach) {
    EmfBuilder b(side, side);
    const double angle = std::numbers::pi / 6;
    const float c = float(std::cos(angle));
    const float s = float(std::sin(angle));
    b.record(emr::SetWorldTransform,
             {EmfBuilder::f32(c), EmfBuilder::f32(s), EmfBuilder::f32(-s), EmfBuilder::f32(c), 0, 0});
    b.recordBytes(emr::StretchDiBits,
                  EmfBuilder::stretchDiBits(0, 0, side, reach, 1, 1, EmfBuilder::dib24(1, 1, {0xFF0000})));
    return b.bytes();
}

Bytes emptyFrame(int side) {
    return EmfBuilder(side, side).bytes();
}

Bytes runLengthBrushesWithoutData(int side, int count) {
    EmfBuilder b(side, side);
    for (int i = 0; i < count; ++i) {
        // CreateDibPatternBrushPt: handle, usage, then the header's and the bits' offsets and sizes; the
        // header says 4096 x 4096 at 8 bits, run-length, two colours; no bits follow.
        constexpr std::uint32_t headerOffset = 8 + 24;
        Bytes params = EmfBuilder::u32s({std::uint32_t(1 + i), 0, headerOffset, 48, headerOffset + 48, 0});
        for (const std::uint32_t v :
             {40u, 4096u, 4096u, 1u | 8u << 16, 1u, 0u, 0u, 0u, 2u, 0u, 0u, 0xFFFFFFu})
            append32(params, v);
        b.recordBytes(emr::CreateDibPatternBrushPt, params);
    }
    b.record(emr::SelectObject, {std::uint32_t(count)}).record(emr::SelectObject, {nullPen});
    b.record(emr::Rectangle, {0, 0, std::uint32_t(side), std::uint32_t(side)});
    return b.bytes();
}

Bytes stretchedPixelsWmf(int side, int count) {
    formats::WmfWriter w;
    for (int i = 0; i < count; ++i) {
        // Raster operation, colour use, source rectangle (height, width, y, x), destination (the same),
        // then a packed 1 x 1 DIB of 24 bits.
        w.begin(wmr::StretchDib).dword(0x00CC0020).word(0).word(1).word(1).word(0).word(0);
        w.word(side).word(side).word(0).word(0);
        w.bytes(EmfBuilder::dib24(1, 1, {i % 2 ? 0x3366CCu : 0xCC6633u})).end();
    }
    return w.finish(squareFrame(side));
}

Bytes stretchedPixels(int side, int count) {
    EmfBuilder b(side, side);
    for (int i = 0; i < count; ++i)
        b.recordBytes(emr::StretchDiBits,
                      EmfBuilder::stretchDiBits(0, 0, side, side, 1, 1, EmfBuilder::dib24(1, 1, {0x3366CC})));
    return b.bytes();
}

Bytes zigZagPolygon(int side, int points) {
    EmfBuilder b(side, side);
    redBrushNoPen(b).recordBytes(emr::Polygon16, points16(side, zigZag(side, points)));
    return b.bytes();
}

Bytes zigZagPolygonWmf(int side, int points) {
    formats::WmfWriter w;
    w.begin(wmr::CreateBrushIndirect).word(0).dword(0x0000FF).word(0).end();
    w.begin(wmr::SelectObject).word(0).end();
    w.begin(wmr::Polygon).word(points);
    for (const auto& [x, y] : zigZag(side, points))
        w.word(x).word(y);
    w.end();
    w.setObjectCount(1);
    return w.finish(squareFrame(side));
}

Bytes frameRectangles(int side, int count) {
    EmfBuilder b(side, side);
    const auto s = std::uint32_t(side);
    b.record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0})
        .record(emr::CreateBrushIndirect, {2, 0, 0xFF0000, 0});
    b.record(emr::SelectObject, {nullPen});
    for (int i = 0; i < count; ++i)
        b.record(emr::SelectObject, {std::uint32_t(1 + i % 2)}).record(emr::Rectangle, {0, 0, s, s});
    return b.bytes();
}

Bytes xorPatBlts(int side, int count) {
    formats::WmfWriter w;
    w.begin(wmr::CreateBrushIndirect).word(2).dword(0xCC6633).word(5).end(); // cross-hatched
    w.begin(wmr::SelectObject).word(0).end();
    for (int i = 0; i < count; ++i)
        w.begin(wmr::PatBlt).dword(0x005A0049).word(side).word(side).word(0).word(0).end();
    w.setObjectCount(1);
    return w.finish(squareFrame(side));
}

Bytes xorRectangles(int side, int count) {
    EmfBuilder b(side, side);
    const auto s = std::uint32_t(side);
    redBrushNoPen(b).record(emr::SetRop2, {7});
    for (int i = 0; i < count; ++i)
        b.record(emr::Rectangle, {0, 0, s, s});
    return b.bytes();
}

Bytes fillRegions(int side, int count) {
    EmfBuilder b(side, side);
    b.record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0});
    constexpr int bands = 2;
    const auto s = std::uint32_t(side);
    for (int i = 0; i < count; ++i) {
        // Bounds, the region data's size, the brush, then RGNDATAHEADER (size, type, count, bytes,
        // bounds) and the rectangles.
        Bytes params =
            EmfBuilder::u32s({0, 0, s, s, 32 + 16 * bands, 1, 32, 1, bands, 16 * bands, 0, 0, s, s});
        for (int band = 0; band < bands; ++band)
            for (const std::uint32_t v : {0u, s * band / bands, s, s * (band + 1) / bands})
                append32(params, v);
        b.recordBytes(emr::FillRgn, params);
    }
    return b.bytes();
}

Bytes clipRectangles(int side, int count) {
    EmfBuilder b(side, side);
    const int across = std::max(1, int(std::lround(std::sqrt(count))));
    const int cell = side / across;
    for (int i = 0; i < count; ++i) {
        const int x = i % across * cell + cell / 4;
        const int y = i / across * cell + cell / 4;
        b.record(emr::ExcludeClipRect, {std::uint32_t(x), std::uint32_t(y), std::uint32_t(x + cell / 2),
                                        std::uint32_t(y + cell / 2)});
    }
    const auto s = std::uint32_t(side);
    redBrushNoPen(b).record(emr::Rectangle, {0, 0, s, s});
    return b.bytes();
}

Bytes wideDashedZigZag(int side, int points, int width) {
    EmfBuilder b(side, side);
    // EXTLOGPEN: handle, the bitmap's offsets and sizes (none), style PS_GEOMETRIC | PS_DASH, width,
    // brush style BS_SOLID, colour, hatch, no style entries.
    b.record(emr::ExtCreatePen, {1, 0, 0, 0, 0, 0x00010001, std::uint32_t(width), 0, 0x000000, 0, 0});
    b.record(emr::SelectObject, {1});
    std::vector<std::pair<int, int>> corners = zigZag(side, points);
    for (auto& [x, y] : corners)
        y = side / 4 + y / 2;
    b.recordBytes(emr::Polyline16, points16(side, corners));
    return b.bytes();
}

Bytes dashedLines(int side, int points) {
    EmfBuilder b(side, side);
    // PS_GEOMETRIC | PS_DASH, 2 pixels wide: a dash and a gap every 12 pixels.
    b.record(emr::ExtCreatePen, {1, 0, 0, 0, 0, 0x00010001, 2, 0, 0x000000, 0, 0});
    b.record(emr::SelectObject, {1});
    std::vector<std::pair<int, int>> corners;
    for (int i = 0; i < points; ++i)
        corners.emplace_back(i % 2 ? side : 0, int(std::int64_t{side} * i / std::max(1, points - 1)));
    b.recordBytes(emr::Polyline16, points16(side, corners));
    return b.bytes();
}

namespace {

// Selects a self-crossing star path of `points` points over the frame as the clip.
EmfBuilder& selectStarClip(EmfBuilder& b, int side, int points) {
    std::vector<std::pair<int, int>> corners;
    const int step = points / 2;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * std::numbers::pi * ((i * step) % points) / points;
        corners.emplace_back(int(std::lround(side / 2.0 * (1 + std::cos(angle)))),
                             int(std::lround(side / 2.0 * (1 + std::sin(angle)))));
    }
    b.record(emr::BeginPath, {})
        .recordBytes(emr::Polygon16, points16(side, corners))
        .record(emr::EndPath, {});
    return b.record(emr::SelectClipPath, {5});
}

} // namespace

Bytes starClip(int side, int points) {
    EmfBuilder b(side, side);
    const auto s = std::uint32_t(side);
    redBrushNoPen(selectStarClip(b, side, points)).record(emr::Rectangle, {0, 0, s, s});
    return b.bytes();
}

Bytes ellipseThroughStarClip(int side, int points) {
    EmfBuilder b(side, side);
    const auto s = std::uint32_t(side);
    redBrushNoPen(selectStarClip(b, side, points)).record(emr::Ellipse, {0, 0, s, s});
    return b.bytes();
}

Bytes zigZagClip(int side, int points) {
    EmfBuilder b(side, side);
    b.record(emr::BeginPath, {}).recordBytes(emr::Polygon16, points16(side, zigZag(side, points)));
    b.record(emr::EndPath, {}).record(emr::SelectClipPath, {5});
    const auto s = std::uint32_t(side);
    redBrushNoPen(b).record(emr::Rectangle, {0, 0, s, s});
    return b.bytes();
}

namespace {

std::vector<std::pair<int, int>> comb(int side, int down, int across) {
    std::vector<std::pair<int, int>> corners;
    const int step = side / 4 / std::max(1, down);
    for (int i = 0; i < down; ++i)
        corners.emplace_back(i * step, i % 2 ? side : 0);
    for (int i = 0; i < across; ++i)
        corners.emplace_back(i % 2 ? side : 0,
                             side / 8 + int(std::int64_t{side} * 3 / 4 * i / std::max(1, across)));
    return corners;
}

} // namespace

Bytes combClip(int side, int down, int across, int fills) {
    EmfBuilder b(side, side);
    b.record(emr::BeginPath, {}).recordBytes(emr::Polygon16, points16(side, comb(side, down, across)));
    b.record(emr::EndPath, {}).record(emr::SelectClipPath, {5});
    redBrushNoPen(b);
    for (int i = 0; i < fills; ++i) {
        const auto from = std::uint32_t(i);
        const auto to = std::uint32_t(side - i);
        b.record(emr::Rectangle, {from, from, to, to});
    }
    return b.bytes();
}

Bytes combPolygon(int side, int down, int across) {
    EmfBuilder b(side, side);
    redBrushNoPen(b).recordBytes(emr::Polygon16, points16(side, comb(side, down, across)));
    return b.bytes();
}

constexpr int largest = 8192;

const std::vector<Named>& atLargestFrame() {
    static const std::vector<Named> files = {
        {"star51", [] { return selfCrossingStar(largest, 51); }},
        {"zigzagWidePen", [] { return wideZigZag(largest, 120, 2000); }},
        {"glyphs100", [] { return stackedGlyphs(largest, 100); }},
        {"facelessTexts27", [] { return facelessTexts(largest, 27); }},
        {"gradientTriangles3", [] { return gradientTriangles(largest, 3); }},
        {"gradientTriangles60", [] { return gradientTriangles(largest, 60); }},
        {"gradientTriangles250", [] { return gradientTriangles(largest, 250); }},
        {"gradientRectangle", [] { return gradientRectangle(largest); }},
        {"turnedStretches5", [] { return rotatedStretches(largest, 5); }},
        {"turnedFarStretch", [] { return turnedFarStretch(largest, 3'000'000); }},
        {"emptyFrame", [] { return emptyFrame(largest); }},
        {"runLengthBrushes10", [] { return runLengthBrushesWithoutData(largest, 10); }},
        {"stretchedPixelsWmf50", [] { return stretchedPixelsWmf(largest, 50); }},
        {"stretchedPixels30", [] { return stretchedPixels(largest, 30); }},
        {"zigzagPolygon900", [] { return zigZagPolygon(largest, 900); }},
        {"zigzagPolygonWmf900", [] { return zigZagPolygonWmf(largest, 900); }},
        {"frameRectangles100", [] { return frameRectangles(largest, 100); }},
        {"xorPatBlts220", [] { return xorPatBlts(largest, 220); }},
        {"xorRectangles160", [] { return xorRectangles(largest, 160); }},
        {"fillRegions230", [] { return fillRegions(largest, 230); }},
        {"clipRectangles225", [] { return clipRectangles(largest, 225); }},
        {"wideDashedZigZag450", [] { return wideDashedZigZag(largest, 450, 400); }},
        {"dashedLines100", [] { return dashedLines(largest, 100); }},
        {"starClip51", [] { return starClip(largest, 51); }},
        {"zigzagClip900", [] { return zigZagClip(largest, 900); }},
        {"combClip", [] { return combClip(largest, 24, 870, 1); }},
        {"combClip20", [] { return combClip(largest, 24, 800, 20); }},
    };
    return files;
}

} // namespace CostlyFiles

#include "CostlyFiles.h"

#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "formats/WmfWriter.h"

#include <array>
#include <cmath>
#include <numbers>

namespace CostlyFiles {

namespace {

namespace emr = formats::emr;
namespace wmr = formats::wmr;

constexpr std::uint32_t nullPen = 0x80000008;

void append32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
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
    formats::WmfPlaceableHeader placeable;
    placeable.right = static_cast<std::int16_t>(side);
    placeable.bottom = static_cast<std::int16_t>(side);
    placeable.unitsPerInch = 96;
    return w.finish(placeable);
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

} // namespace CostlyFiles

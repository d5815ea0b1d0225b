// The player, record by record, on small enhanced and Windows metafiles built here: each case draws
// something and checks pixels that must be black and pixels that must stay white.

#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "formats/WmfWriter.h"
#include "model/MetafileFile.h"

#include <QColor>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace emr = formats::emr;
namespace wmr = formats::wmr;

namespace {

constexpr std::uint32_t nullPen = 0x80000008;
constexpr std::uint32_t blackBrush = 0x80000004;
constexpr std::uint32_t nullBrush = 0x80000005;

QImage render(const EmfBuilder& builder) {
    return readMetafile(builder.bytes()).shown;
}

bool dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// The pixels of `colour` in row y from x0 up to x1.
int countInRow(const QImage& image, int y, int x0, int x1, const QColor& colour) {
    int count = 0;
    for (int x = x0; x < x1; ++x)
        count += QColor(image.pixel(x, y)) == colour;
    return count;
}

// Black fill, no outline.
void blackFill(EmfBuilder& b) {
    b.record(emr::SelectObject, {nullPen}).record(emr::SelectObject, {blackBrush});
}

std::uint32_t u(int v) {
    return static_cast<std::uint32_t>(v);
}

struct PixelCase {
    const char* name;
    std::function<void(EmfBuilder&)> draw;
    std::vector<QPoint> black;
    std::vector<QPoint> white;
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const PixelCase& row, std::ostream* out) {
    *out << row.name;
}

class EmfPlayerCases : public testing::TestWithParam<PixelCase> {};

TEST_P(EmfPlayerCases, DrawsWhereTheRecordsSay) {
    const PixelCase& c = GetParam();
    EmfBuilder builder(96, 96);
    c.draw(builder);
    const QImage image = render(builder);
    ASSERT_EQ(image.size(), QSize(96, 96));
    for (QPoint p : c.black)
        EXPECT_TRUE(dark(image, p.x(), p.y())) << "black expected at " << p.x() << "," << p.y();
    for (QPoint p : c.white)
        EXPECT_FALSE(dark(image, p.x(), p.y())) << "white expected at " << p.x() << "," << p.y();
}

const PixelCase pixelCases[] = {
    {"RectangleInDevicePixels",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::Rectangle, {10, 10, 50, 50});
     },
     {{30, 30}, {12, 48}},
     {{5, 5}, {60, 60}}},
    {"AnisotropicWindowOntoViewport",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::SetMapMode, {8})
             .record(emr::SetWindowExtEx, {1000, 1000})
             .record(emr::SetViewportExtEx, {96, 96})
             .record(emr::Rectangle, {500, 500, 1000, 1000});
     },
     {{70, 70}, {52, 90}},
     {{40, 40}, {70, 40}}},
    {"WindowOriginShifts",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::SetWindowOrgEx, {u(-40), 0}).record(emr::Rectangle, {0, 0, 20, 20});
     },
     {{50, 10}},
     {{10, 10}}},
    {"LowMetricIsTenthsOfMillimetresUpwards",
     [](EmfBuilder& b) {
         blackFill(b);
         // 100 units = 10 mm = 37.8 pixels; y grows upwards, so the origin is moved to the bottom.
         b.record(emr::SetMapMode, {2})
             .record(emr::SetViewportOrgEx, {0, 96})
             .record(emr::Rectangle, {0, 0, 100, 100});
     },
     {{20, 80}, {35, 60}},
     {{20, 40}, {45, 80}}},
    {"WorldTransformTranslates",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::SetWorldTransform,
                  {EmfBuilder::f32(1), 0, 0, EmfBuilder::f32(1), EmfBuilder::f32(40), 0})
             .record(emr::Rectangle, {0, 0, 20, 20});
     },
     {{50, 10}},
     {{10, 10}}},
    {"ModifyWorldTransformScalesAfter",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::ModifyWorldTransform, {EmfBuilder::f32(2), 0, 0, EmfBuilder::f32(2), 0, 0, 4})
             .record(emr::Rectangle, {20, 20, 40, 40});
     },
     {{50, 50}, {75, 75}},
     {{30, 30}}},
    // A transform that is not finite is refused (the record changes nothing): a clip mapped through it
    // took the path clipping down.
    {"AWorldTransformNotANumberIsRefused",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::SetWorldTransform,
                  {EmfBuilder::f32(1), 0, 0, EmfBuilder::f32(1), EmfBuilder::f32(40), 0})
             .record(emr::SetWorldTransform, {EmfBuilder::f32(std::numeric_limits<float>::quiet_NaN()), 0, 0,
                                              EmfBuilder::f32(1), 0, 0})
             .record(emr::IntersectClipRect, {0, 0, 48, 96})
             .record(emr::Rectangle, {0, 0, 20, 20});
     },
     {{50, 10}},
     {{10, 10}, {70, 10}}},
    {"AnInfiniteWorldTransformIsRefused",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::ModifyWorldTransform, {EmfBuilder::f32(std::numeric_limits<float>::infinity()), 0, 0,
                                              EmfBuilder::f32(1), 0, 0, 2})
             .record(emr::IntersectClipRect, {0, 0, 48, 96})
             .record(emr::Rectangle, {0, 0, 20, 20});
     },
     {{10, 10}},
     {{30, 10}}},
    {"RestoreDcUndoesTheTransform",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::SaveDc, {})
             .record(emr::SetWorldTransform,
                     {EmfBuilder::f32(1), 0, 0, EmfBuilder::f32(1), EmfBuilder::f32(60), 0})
             .record(emr::RestoreDc, {u(-1)})
             .record(emr::Rectangle, {0, 0, 20, 20});
     },
     {{10, 10}},
     {{70, 10}}},
    {"IntersectClipRectClips",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::IntersectClipRect, {0, 0, 48, 96}).record(emr::Rectangle, {0, 0, 96, 96});
     },
     {{20, 50}},
     {{70, 50}}},
    {"ExcludeClipRectLeavesAHole",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::ExcludeClipRect, {30, 30, 60, 60}).record(emr::Rectangle, {0, 0, 96, 96});
     },
     {{10, 10}, {80, 80}},
     {{45, 45}}},
    {"SelectClipRegionCopiesThenResets",
     [](EmfBuilder& b) {
         blackFill(b);
         // RGN_COPY of one rectangle, a rectangle clipped by it, then RGN_COPY of nothing: no clip.
         b.record(emr::ExtSelectClipRgn, {48, 5, 32, 1, 1, 16, 0, 0, 48, 48, 0, 0, 48, 48})
             .record(emr::Rectangle, {0, 0, 96, 48})
             .record(emr::ExtSelectClipRgn, {0, 5})
             .record(emr::Rectangle, {0, 70, 96, 96});
     },
     {{20, 20}, {80, 80}},
     {{70, 20}, {70, 60}}},
    {"PathFilledAsATriangle",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::BeginPath, {})
             .record(emr::MoveToEx, {10, 90})
             .record(emr::LineTo, {50, 10})
             .record(emr::LineTo, {90, 90})
             .record(emr::CloseFigure, {})
             .record(emr::EndPath, {})
             .record(emr::FillPath, {0, 0, 0, 0});
     },
     {{50, 60}, {20, 85}},
     {{10, 10}, {85, 20}}},
    {"WidePenPolyline16",
     [](EmfBuilder& b) {
         b.record(emr::CreatePen, {1, 0, 8, 0, 0}).record(emr::SelectObject, {1});
         // 16-bit points: (5,48) (90,48)
         b.record(emr::Polyline16, {0, 0, 0, 0, 2, 5 | 48u << 16, 90 | 48u << 16});
     },
     {{40, 45}, {40, 51}},
     {{40, 40}, {40, 56}}},
    // A width of -2^31 is 2^31 units wide, as any negative width counts by its size: the line covers the
    // picture.
    {"PenOfTheMostNegativeWidth",
     [](EmfBuilder& b) {
         b.record(emr::CreatePen, {1, 0, 0x80000000, 0, 0}).record(emr::SelectObject, {1});
         b.record(emr::Polyline16, {0, 0, 0, 0, 2, 5 | 48u << 16, 90 | 48u << 16});
     },
     {{48, 48}, {48, 5}, {5, 90}},
     {}},
    // A pen made by CreatePen draws its dashes only while it is one pixel wide: wider, solid (with flat
    // ends, so that the gaps would show).
    {"WideDashedPenIsSolid",
     [](EmfBuilder& b) {
         b.record(emr::CreatePen, {1, 0x200 | 1, 4, 0, 0}).record(emr::SelectObject, {1}); // PS_DASH, 4 wide
         b.record(emr::Polyline16, {0, 0, 0, 0, 2, 5 | 48u << 16, 90 | 48u << 16});
     },
     {{19, 48}, {35, 48}, {51, 48}, {67, 48}, {83, 48}},
     {{40, 42}}},
    // A geometric pen keeps its dashes at any width: 12 pixels drawn, 4 left, from the flat start at 5.
    {"WideGeometricDashedPenKeepsItsDashes",
     [](EmfBuilder& b) {
         b.record(emr::ExtCreatePen, {1, 0, 0, 0, 0, 0x10000 | 0x200 | 1, 4, 0, 0, 0, 0})
             .record(emr::SelectObject, {1});
         b.record(emr::Polyline16, {0, 0, 0, 0, 2, 5 | 48u << 16, 90 | 48u << 16});
     },
     {{10, 48}, {25, 48}},
     {{19, 48}, {35, 48}}},
    // ARCTO draws a line from the current position to the arc's start, then the arc.
    {"ArcToStartsWithALineFromTheCurrentPosition",
     [](EmfBuilder& b) {
         b.record(emr::CreatePen, {1, 0, 3, 0, 0}).record(emr::SelectObject, {1});
         b.record(emr::MoveToEx, {10, 80}).record(emr::ArcTo, {40, 10, 90, 60, 65, 10, 90, 35});
     },
     {{37, 45}, {24, 62}, {40, 35}, {65, 60}},
     {{20, 20}, {65, 35}, {80, 80}}},
    // FILLRGN with the stock black brush, its region in logical units: twice the size on the page.
    {"FillRegionWithAStockBrushInLogicalUnits",
     [](EmfBuilder& b) {
         b.record(emr::SetMapMode, {8})
             .record(emr::SetWindowExtEx, {48, 48})
             .record(emr::SetViewportExtEx, {96, 96});
         b.record(emr::FillRgn, {0, 0, 0, 0, 48, blackBrush, 32, 1, 1, 16, 0, 0, 24, 24, 0, 0, 24, 24});
     },
     {{10, 10}, {44, 44}},
     {{52, 52}, {70, 20}}},
    {"PaintRegionWithTheSelectedBrushInLogicalUnits",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::SetMapMode, {8})
             .record(emr::SetWindowExtEx, {48, 48})
             .record(emr::SetViewportExtEx, {96, 96});
         b.record(emr::PaintRgn, {0, 0, 0, 0, 48, 32, 1, 1, 16, 24, 24, 48, 48, 24, 24, 48, 48});
     },
     {{52, 52}, {90, 90}},
     {{44, 44}, {20, 70}}},
    // The arc of an empty box is its centre: a line to it, from which the next line goes on (the EMF
    // fuzzer found the player reading the start of an arc that had none).
    {"ArcToOfAnEmptyBoxGoesToItsCentre",
     [](EmfBuilder& b) {
         b.record(emr::CreatePen, {1, 0, 3, 0, 0}).record(emr::SelectObject, {1});
         b.record(emr::MoveToEx, {10, 80}).record(emr::ArcTo, {40, 40, 40, 40, 40, 40, 40, 40});
         b.record(emr::LineTo, {80, 80});
     },
     {{25, 60}, {40, 40}, {60, 60}},
     {{70, 30}, {20, 20}}},
    {"PieQuarterCounterClockwise",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::Pie, {0, 0, 96, 96, 96, 48, 48, 0});
     },
     {{70, 25}},
     {{25, 70}, {25, 25}, {70, 70}}},
    {"EllipseFillsItsBox",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::Ellipse, {10, 30, 86, 66});
     },
     {{48, 48}, {15, 48}},
     {{12, 32}, {48, 20}}},
    {"PolyPolygon16TwoSquares",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(emr::PolyPolygon16,
                  {0, 0, 0, 0, 2, 8, 4, 4, 10 | 10u << 16, 30 | 10u << 16, 30 | 30u << 16, 10 | 30u << 16,
                   60 | 60u << 16, 80 | 60u << 16, 80 | 80u << 16, 60 | 80u << 16});
     },
     {{20, 20}, {70, 70}},
     {{45, 45}, {70, 20}}},
    {"BeziersFromTheCurrentPosition",
     [](EmfBuilder& b) {
         b.record(emr::CreatePen, {1, 0, 6, 0, 0}).record(emr::SelectObject, {1});
         b.record(emr::MoveToEx, {10, 48}).record(emr::PolyBezierTo, {0, 0, 0, 0, 3, 30, 48, 60, 48, 86, 48});
     },
     {{50, 48}},
     {{50, 30}}},
    {"UnknownRecordsAreSkipped",
     [](EmfBuilder& b) {
         blackFill(b);
         b.record(200, {1, 2, 3})
             .record(emr::GdiComment, {4, 0x2B464D45})
             .record(emr::Rectangle, {0, 0, 40, 40});
     },
     {{20, 20}},
     {{60, 60}}},
    {"NullBrushDrawsOnlyTheOutline",
     [](EmfBuilder& b) {
         b.record(emr::CreatePen, {1, 0, 4, 0, 0})
             .record(emr::SelectObject, {1})
             .record(emr::SelectObject, {nullBrush});
         b.record(emr::Rectangle, {10, 10, 86, 86});
     },
     {{10, 48}, {48, 10}},
     {{48, 48}}},
};

INSTANTIATE_TEST_SUITE_P(Records, EmfPlayerCases, testing::ValuesIn(pixelCases),
                         [](const testing::TestParamInfo<PixelCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(EmfPlayer, StretchDiBitsKeepsTheBitmapsColours) {
    EmfBuilder b(96, 96);
    const auto dib = EmfBuilder::dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    b.recordBytes(emr::StretchDiBits, EmfBuilder::stretchDiBits(0, 0, 96, 96, 2, 2, dib));
    const QImage image = render(b);
    EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(70, 20)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(20, 70)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(70, 70)), QColor(255, 255, 255));
}

TEST(EmfPlayer, BitBltTakesItsSourceThroughXformSrc) {
    // A 4 x 4 bitmap, red on the left, blue on the right, blitted into 48 x 48 pixels from a source
    // context whose transform maps 48 logical units onto its 4 pixels.
    EmfBuilder b(96, 96);
    const auto dib =
        EmfBuilder::dib24(4, 4,
                          {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF,
                           0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF});
    const float scale = 1.0f / 12;
    std::vector<std::uint8_t> params = EmfBuilder::u32s({0,
                                                         0,
                                                         0,
                                                         0,
                                                         0,
                                                         0,
                                                         48,
                                                         48,
                                                         0x00CC0020,
                                                         0,
                                                         0,
                                                         EmfBuilder::f32(scale),
                                                         0,
                                                         0,
                                                         EmfBuilder::f32(scale),
                                                         0,
                                                         0,
                                                         0,
                                                         0,
                                                         8 + 92,
                                                         40,
                                                         8 + 92 + 40,
                                                         std::uint32_t(dib.size() - 40)});
    params.insert(params.end(), dib.begin(), dib.end());
    b.recordBytes(emr::BitBlt, params);
    const QImage image = render(b);
    EXPECT_EQ(QColor(image.pixel(10, 24)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(40, 24)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(60, 24)), QColor(255, 255, 255));
}

// The red and the blue pixels of row 40 from x 20 up to 60 in a rectangle filled with a monochrome
// brush of `height`, whose bits 0 GDI draws in the text colour (red) and whose bits 1 in the background
// colour (blue).
std::pair<int, int> monochromeFill(std::uint32_t height) {
    EmfBuilder b(96, 96);
    std::vector<std::uint8_t> dib = EmfBuilder::u32s({40, 2, height, 1 | 1u << 16, 0, 0, 0, 0, 2, 0});
    const std::vector<std::uint8_t> table = EmfBuilder::u32s({0x000000, 0xFFFFFF});
    dib.insert(dib.end(), table.begin(), table.end());
    const std::vector<std::uint8_t> rows = EmfBuilder::u32s({0x80, 0x40}); // bottom row 1 0, top row 0 1
    std::vector<std::uint8_t> params =
        EmfBuilder::u32s({1, 0, 8 + 24, std::uint32_t(dib.size()), 8 + 24 + std::uint32_t(dib.size()), 8});
    params.insert(params.end(), dib.begin(), dib.end());
    params.insert(params.end(), rows.begin(), rows.end());
    b.recordBytes(emr::CreateMonoBrush, params);
    b.record(emr::SetTextColor, {0x0000FF}).record(emr::SetBkColor, {0xFF0000});
    b.record(emr::SelectObject, {1})
        .record(emr::SelectObject, {nullPen})
        .record(emr::Rectangle, {0, 0, 96, 96});
    const QImage image = render(b);
    return {countInRow(image, 40, 20, 60, QColor(255, 0, 0)),
            countInRow(image, 40, 20, 60, QColor(0, 0, 255))};
}

TEST(EmfPlayer, MonochromeBrushTakesTheTextAndBackgroundColours) {
    // A 2 x 2 one-bit pattern, bits 0 1 / 1 0, its own colours black and white: GDI draws a 0 bit in the
    // text colour (red here) and a 1 bit in the background colour (blue). Its rows run bottom-up, or
    // top-down for a negative height; a height past what the pattern may have leaves the brush white.
    struct Row {
        const char* name;
        std::uint32_t height;
        int red, blue;
    };
    for (const Row& row :
         {Row{"bottom-up", 2, 20, 20}, Row{"top-down", u(-2), 20, 20}, Row{"height -2^31", 0x80000000, 0, 0}})
        EXPECT_EQ(monochromeFill(row.height), std::pair(row.red, row.blue)) << row.name;
}

TEST(EmfPlayer, AnEightBitBitmapWithAShortColourTableReadsWhatTheTableHolds) {
    // 8 bits a pixel, ClrUsed 0 (a full table of 256 announced), but only two entries given: red, blue.
    // Its two pixels take them, as the BMP reader reads the table that lies before a file's pixels.
    EmfBuilder b(96, 96);
    std::vector<std::uint8_t> info = EmfBuilder::u32s({40, 2, 1, 1 | 8u << 16, 0, 0, 0, 0, 0, 0});
    const std::vector<std::uint8_t> table = EmfBuilder::u32s({0xFF0000, 0x0000FF});
    info.insert(info.end(), table.begin(), table.end());
    const std::vector<std::uint8_t> pixels = {0, 1, 0, 0};
    const std::uint32_t infoOffset = 8 + 72;
    const std::uint32_t bitsOffset = infoOffset + std::uint32_t(info.size());
    std::vector<std::uint8_t> params =
        EmfBuilder::u32s({0, 0, 0, 0, 0, 0, 0, 0, 2, 1, infoOffset, std::uint32_t(info.size()), bitsOffset, 4,
                          0, 0x00CC0020, 96, 96});
    params.insert(params.end(), info.begin(), info.end());
    params.insert(params.end(), pixels.begin(), pixels.end());
    b.recordBytes(emr::StretchDiBits, params);
    const QImage image = render(b);
    EXPECT_EQ(QColor(image.pixel(20, 48)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(70, 48)), QColor(0, 0, 255));
}

TEST(EmfPlayer, DibPatternBrushTilesItsBitmap) {
    EmfBuilder b(96, 96);
    // A 2 x 2 pattern: black, white / white, black.
    const auto dib = EmfBuilder::dib24(2, 2, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000});
    std::vector<std::uint8_t> params =
        EmfBuilder::u32s({1, 0, 8 + 24, 40, 8 + 24 + 40, std::uint32_t(dib.size() - 40)});
    params.insert(params.end(), dib.begin(), dib.end());
    b.recordBytes(emr::CreateDibPatternBrushPt, params);
    b.record(emr::SelectObject, {1})
        .record(emr::SelectObject, {nullPen})
        .record(emr::Rectangle, {0, 0, 96, 96});
    const QImage image = render(b);
    int black = 0;
    for (int x = 20; x < 60; ++x)
        black += dark(image, x, 40);
    EXPECT_EQ(black, 20); // every other pixel of the row
}

TEST(EmfPlayer, TextIsDrawnBelowItsTopLeftReference) {
    EmfBuilder b(192, 96);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -40, u"DejaVu Sans"));
    b.record(emr::SelectObject, {1}).record(emr::SetBkMode, {1});
    b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(20, 20, u"HH"));
    const QImage image = render(b);
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 192; ++x)
            (x >= 18 && x < 90 && y >= 18 && y < 64 ? inside : outside) += dark(image, x, y);
    EXPECT_GT(inside, 300); // two capital H of 40 pixels
    EXPECT_EQ(outside, 0);
}

TEST(EmfPlayer, RightAlignedTextEndsAtItsReference) {
    EmfBuilder b(192, 96);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -40, u"DejaVu Sans"));
    b.record(emr::SelectObject, {1}).record(emr::SetTextAlign, {2 | 24}); // TA_RIGHT | TA_BASELINE
    b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(100, 60, u"H"));
    const QImage image = render(b);
    int right = 0;
    int left = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 192; ++x)
            (x > 102 ? right : left) += dark(image, x, y);
    EXPECT_GT(left, 100);
    EXPECT_EQ(right, 0);
}

TEST(EmfPlayer, RecordsPastTheBudgetAreNotPlayed) {
    // A hostile file of more records than the player plays: the rectangle at its end is not drawn, and
    // the one before the budget runs out is.
    EmfBuilder b(96, 96);
    blackFill(b);
    b.record(emr::Rectangle, {0, 0, 20, 20});
    while (b.recordCount() < (std::size_t{1} << 20) + 10)
        b.record(emr::MoveToEx, {1, 1});
    b.record(emr::Rectangle, {50, 50, 90, 90});
    const QImage image = render(b);
    EXPECT_TRUE(dark(image, 10, 10));
    EXPECT_FALSE(dark(image, 70, 70));
}

TEST(EmfPlayer, HostileCountsAndSizesAreSkipped) {
    EmfBuilder b(96, 96);
    blackFill(b);
    for (int i = 0; i < 5000; ++i) // saved states past the limit are dropped
        b.record(emr::SaveDc, {});
    b.record(emr::Polygon16, {0, 0, 0, 0, 0xFFFFFFFF, 1})                      // count beyond the record
        .record(emr::PolyPolygon, {0, 0, 0, 0, 0x40000000, 0x40000000, 3})     // polygon count beyond it
        .record(emr::RestoreDc, {u(-100000)})                                  // no such state
        .record(emr::SelectObject, {12345})                                    // no such object
        .record(emr::ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0x7FFFFFFF, 76}) // text past the end
        .record(emr::Rectangle, {0, 0, 40, 40});
    // A bitmap whose header claims 60000 x 60000 pixels with no pixels behind it.
    std::vector<std::uint8_t> info = EmfBuilder::dib24(1, 1, {0});
    info[4] = 0x60, info[5] = 0xEA, info[8] = 0x60, info[9] = 0xEA;
    b.recordBytes(emr::StretchDiBits, EmfBuilder::stretchDiBits(0, 0, 96, 96, 60000, 60000, info));
    const QImage image = render(b);
    EXPECT_TRUE(dark(image, 20, 20));
    EXPECT_FALSE(dark(image, 70, 70));
}

TEST(WmfPlayer, PlacedWindowFillsThePicture) {
    // 2000 units per inch, 1 x 0.5 inch: 96 x 48 pixels. The records set the window to the same box.
    formats::WmfWriter w;
    w.begin(wmr::SetWindowOrg).word(0).word(0).end();
    w.begin(wmr::SetWindowExt).word(1000).word(2000).end();
    w.begin(wmr::CreateBrushIndirect).word(0).dword(0).word(0).end();
    w.begin(wmr::SelectObject).word(0).end();
    w.begin(wmr::CreatePenIndirect).word(5).word(0).word(0).dword(0).end();
    w.begin(wmr::SelectObject).word(1).end();
    w.begin(wmr::Rectangle).word(1000).word(2000).word(0).word(1000).end(); // bottom right top left
    w.setObjectCount(2);
    formats::WmfPlaceableHeader p;
    p.right = 2000;
    p.bottom = 1000;
    p.unitsPerInch = 2000;
    const QImage image = readMetafile(w.finish(p)).shown;
    ASSERT_EQ(image.size(), QSize(96, 48));
    EXPECT_TRUE(dark(image, 70, 24));
    EXPECT_FALSE(dark(image, 24, 24));
}

TEST(WmfPlayer, ObjectsTakeTheLowestFreeSlot) {
    formats::WmfWriter w;
    w.begin(wmr::CreateBrushIndirect).word(0).dword(0x0000FF).word(0).end(); // slot 0: red
    w.begin(wmr::CreateBrushIndirect).word(0).dword(0xFF0000).word(0).end(); // slot 1: blue
    w.begin(wmr::DeleteObject).word(0).end();
    w.begin(wmr::CreateBrushIndirect).word(0).dword(0x00FF00).word(0).end(); // slot 0 again: green
    w.begin(wmr::SelectObject).word(0).end();
    w.begin(wmr::Rectangle).word(96).word(96).word(0).word(0).end();
    w.setObjectCount(2);
    formats::WmfPlaceableHeader p;
    p.right = 96;
    p.bottom = 96;
    p.unitsPerInch = 96;
    const QImage image = readMetafile(w.finish(p)).shown;
    EXPECT_EQ(QColor(image.pixel(48, 48)), QColor(0, 255, 0));
}

formats::WmfPlaceableHeader square96() {
    formats::WmfPlaceableHeader p;
    p.right = 96;
    p.bottom = 96;
    p.unitsPerInch = 96;
    return p;
}

// A Bitmap16 header: width, height, bytes a row, one plane, `depth` bits a pixel.
void bitmap16(formats::WmfWriter& w, int width, int height, int rowBytes, int depth) {
    w.word(0).word(width).word(height).word(rowBytes);
    const std::uint8_t planesAndDepth[] = {1, static_cast<std::uint8_t>(depth)};
    w.bytes(planesAndDepth);
}

TEST(WmfPlayer, PatternBrushOfAMonochromeBitmap16TakesTheTextAndBackgroundColours) {
    formats::WmfWriter w;
    w.begin(wmr::CreatePatternBrush);
    bitmap16(w, 2, 2, 2, 1);
    const std::uint8_t reserved[22] = {}; // the header's bits pointer, then 18 reserved bytes
    w.bytes(reserved);
    const std::uint8_t rows[] = {0x40, 0, 0x80, 0}; // top row 0 1, bottom row 1 0
    w.bytes(rows).end();
    w.begin(wmr::SelectObject).word(0).end();
    w.begin(wmr::CreatePenIndirect).word(5).word(0).word(0).dword(0).end();
    w.begin(wmr::SelectObject).word(1).end();
    w.begin(wmr::SetTextColor).dword(0x0000FF).end();
    w.begin(wmr::SetBkColor).dword(0xFF0000).end();
    w.begin(wmr::Rectangle).word(96).word(96).word(0).word(0).end();
    w.setObjectCount(2);
    const QImage image = readMetafile(w.finish(square96())).shown;
    EXPECT_EQ(countInRow(image, 40, 20, 60, QColor(255, 0, 0)), 20);
    EXPECT_EQ(countInRow(image, 40, 20, 60, QColor(0, 0, 255)), 20);
}

TEST(WmfPlayer, StretchBltAndBitBltDrawTheirBitmap16) {
    formats::WmfWriter w;
    // 2 x 1 pixels of 24 bits, red then blue, stretched over the top half.
    w.begin(wmr::StretchBlt)
        .dword(0x00CC0020)
        .word(1)
        .word(2)
        .word(0)
        .word(0)
        .word(48)
        .word(96)
        .word(0)
        .word(0);
    bitmap16(w, 2, 1, 6, 24);
    const std::uint8_t colours[] = {0, 0, 255, 255, 0, 0};
    w.bytes(colours).end();
    // 20 x 20 monochrome pixels, all 0 bits, blitted at (10, 60): in the text colour, green.
    w.begin(wmr::SetTextColor).dword(0x00FF00).end();
    w.begin(wmr::BitBlt).dword(0x00CC0020).word(0).word(0).word(20).word(20).word(60).word(10);
    bitmap16(w, 20, 20, 4, 1);
    const std::vector<std::uint8_t> bits(80, 0);
    w.bytes(bits).end();
    const QImage image = readMetafile(w.finish(square96())).shown;
    EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(70, 20)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(20, 70)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(image.pixel(50, 70)), QColor(255, 255, 255));
}

TEST(WmfPlayer, StretchDibAndExtTextOut) {
    formats::WmfWriter w;
    const auto dib = EmfBuilder::dib24(1, 1, {0x0000FF});
    w.begin(wmr::StretchDib)
        .dword(0x00CC0020)
        .word(0)
        .word(1)
        .word(1)
        .word(0)
        .word(0)
        .word(48)
        .word(96)
        .word(0)
        .word(0);
    w.bytes(dib).end();
    w.begin(wmr::CreateFontIndirect).word(static_cast<std::uint16_t>(-30)).word(0).word(0).word(0).word(700);
    w.word(0).word(0).word(0).word(0);
    const char face[32] = "DejaVu Sans";
    w.bytes(std::span(reinterpret_cast<const std::uint8_t*>(face), 32)).end();
    w.begin(wmr::SelectObject).word(0).end();
    w.begin(wmr::SetBkMode).word(1).end();
    const std::uint8_t text[] = {'H', 'H'};
    w.begin(wmr::ExtTextOut).word(55).word(10).word(2).word(0).bytes(text).end();
    w.setObjectCount(1);
    formats::WmfPlaceableHeader p;
    p.right = 96;
    p.bottom = 96;
    p.unitsPerInch = 96;
    const QImage image = readMetafile(w.finish(p)).shown;
    EXPECT_EQ(QColor(image.pixel(48, 20)), QColor(0, 0, 255));
    int textPixels = 0;
    for (int y = 50; y < 96; ++y)
        for (int x = 0; x < 96; ++x)
            textPixels += dark(image, x, y);
    EXPECT_GT(textPixels, 100);
}

} // namespace

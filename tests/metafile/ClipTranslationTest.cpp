// Clipping areas of an enhanced metafile saved as a Windows metafile: written as a rectangle to narrow to
// less rectangles to take out, so that the reopened picture shows what the enhanced metafile showed.

#include "CostlyFiles.h"
#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "formats/WmfReader.h"
#include "metafile/WmfClip.h"
#include "model/MetafileFile.h"

#include <QPoint>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace emr = formats::emr;
namespace wmr = formats::wmr;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::size_t countRecords(const Bytes& wmf, std::uint16_t function) {
    std::size_t count = 0;
    formats::WmfReader(wmf).forEachRecord([&](const formats::MetafileRecord& r) {
        count += r.type == function;
        return true;
    });
    return count;
}

bool dark(const QImage& image, QPoint p) {
    return qGray(image.pixel(p)) < 128;
}

// tests/data/metafile/clips.svg through Inkscape: a black square clipped to a circle of radius 40 about
// (48, 48), and a black bar clipped to two bars, (110, 10)-(140, 86) and (150, 10)-(180, 86), each by
// EMR_SELECTCLIPPATH.
TEST(ClipTranslation, InkscapesClippingPathsSurviveTheTranslation) {
    const MetafilePicture picture =
        readMetafile(testsupport::readFile(testsupport::dataPath("metafile/clips-ink.emf")));
    const Bytes wmf = metafileBytes(picture, true);
    // The shapes are written cut to their clips, the clips themselves not at all.
    EXPECT_EQ(countRecords(wmf, wmr::ExcludeClipRect), 0u);
    EXPECT_EQ(countRecords(wmf, wmr::IntersectClipRect), 0u);
    const QImage again = readMetafile(wmf).shown;
    for (const QImage* image : {&picture.shown, &again}) {
        EXPECT_TRUE(dark(*image, {48, 48}));
        EXPECT_TRUE(dark(*image, {48, 12}));
        EXPECT_FALSE(dark(*image, {14, 14})); // outside the circle, inside its box
        EXPECT_FALSE(dark(*image, {82, 82}));
        EXPECT_TRUE(dark(*image, {125, 48}));
        EXPECT_TRUE(dark(*image, {165, 48}));
        EXPECT_FALSE(dark(*image, {145, 48})); // between the bars
    }
    EXPECT_GE(testsupport::blackWhiteAgreement(again, picture.shown), 0.995);
}

// tests/data/metafile/shape-clips.svg through Inkscape: black fills clipped to a star and to a circle
// with a turned square beside it, lines 1, 3 and 8 pixels wide clipped to a circle, and a mark in each
// corner of the frame. In the copy every shape is cut to its clip: our player and libwmf draw the same
// pixels as the enhanced metafile, nothing where it is white, with no clip record.
TEST(ClipTranslation, ShapesAreWrittenCutToTheirClips) {
    const MetafilePicture picture =
        readMetafile(testsupport::readFile(testsupport::dataPath("metafile/shape-clips-ink.emf")));
    const Bytes wmf = metafileBytes(picture, true);
    for (std::uint16_t function : {wmr::IntersectClipRect, wmr::ExcludeClipRect, wmr::SaveDc})
        EXPECT_EQ(countRecords(wmf, function), 0u) << "record " << function;
    const QImage again = readMetafile(wmf).shown;
    EXPECT_EQ(testsupport::darkWhereWhite(again, picture.shown), 0);
    EXPECT_EQ(testsupport::darkWhereWhite(picture.shown, again), 0);
    EXPECT_GE(testsupport::blackWhiteAgreement(again, picture.shown), 0.998);
    // libwmf frames what the records draw (the corner marks' bounds), fills a pixel further right and
    // down and draws thin pens wider: nothing of its drawing lies further than a pixel from the
    // enhanced metafile's.
    const QRect ink(0, 0, 288, 96);
    const std::optional<QImage> libwmf = testsupport::drawnByLibwmf(wmf, ink.size());
    if (!libwmf)
        GTEST_SKIP() << "wmf2gd (libwmf-bin) is not installed";
    ASSERT_EQ(libwmf->size(), ink.size());
    EXPECT_EQ(testsupport::darkWhereWhite(*libwmf, picture.shown.copy(ink), 1), 0);
    EXPECT_GE(testsupport::blackWhiteAgreement(*libwmf, picture.shown.copy(ink)), 0.97);
}

// The same copy through Inkscape, which follows no ExcludeClipRect and drew stripes of the clips
// written as rectangles.
TEST(ClipTranslation, InkscapeDrawsTheShapesCutToTheirClips) {
    const MetafilePicture picture =
        readMetafile(testsupport::readFile(testsupport::dataPath("metafile/shape-clips-ink.emf")));
    const std::optional<QImage> inkscape = testsupport::drawnByInkscape(metafileBytes(picture, true));
    if (!inkscape)
        GTEST_SKIP() << "inkscape is not installed";
    EXPECT_EQ(testsupport::darkWhereWhite(*inkscape, picture.shown, 1), 0);
    EXPECT_EQ(testsupport::darkWhereWhite(picture.shown, *inkscape, 1), 0);
    EXPECT_GE(testsupport::blackWhiteAgreement(*inkscape, picture.shown), 0.99);
}

struct ClipCase {
    const char* name;
    std::function<void(EmfBuilder&)> clip;
    std::vector<QPoint> black;
    std::vector<QPoint> white;
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const ClipCase& row, std::ostream* out) {
    *out << row.name;
}

class ClipsOfEveryKind : public testing::TestWithParam<ClipCase> {};

TEST_P(ClipsOfEveryKind, ShowTheSameAfterTheTranslation) {
    const ClipCase& c = GetParam();
    EmfBuilder b(96, 96);
    c.clip(b);
    b.record(emr::SelectObject, {0x80000008}).record(emr::SelectObject, {0x80000004});
    b.record(emr::Rectangle, {0, 0, 96, 96});
    const MetafilePicture picture = readMetafile(b.bytes());
    const QImage again = readMetafile(metafileBytes(picture, true)).shown;
    for (const QImage* image : {&picture.shown, &again}) {
        for (QPoint p : c.black)
            EXPECT_TRUE(dark(*image, p)) << "black expected at " << p.x() << "," << p.y();
        for (QPoint p : c.white)
            EXPECT_FALSE(dark(*image, p)) << "white expected at " << p.x() << "," << p.y();
    }
    // The same pixels but at the curved edges, which the enhanced metafile's clip draws partly covered.
    EXPECT_GE(testsupport::blackWhiteAgreement(again, picture.shown), 0.99);
}

// EMR_EXTSELECTCLIPRGN of `rects` (left, top, right, bottom in device pixels) with `mode`.
void selectRegion(EmfBuilder& b, std::uint32_t mode,
                  std::initializer_list<std::array<std::uint32_t, 4>> rects) {
    const auto count = static_cast<std::uint32_t>(rects.size());
    std::vector<std::uint32_t> params{32 + 16 * count, mode, 32, 1, count, 16 * count, 0, 0, 96, 96};
    for (const auto& r : rects)
        params.insert(params.end(), r.begin(), r.end());
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : params) {
        const std::vector<std::uint8_t> one = EmfBuilder::u32s({v});
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    b.recordBytes(emr::ExtSelectClipRgn, bytes);
}

// A clipping path of the square (20, 20)-(60, 60) and of `farPart` drawn under a world transform of
// `shear` across, which takes it billions of pixels away: the clip's bounds lie past what whole pixels
// hold, and its square still clips.
void pathWithAFarPart(EmfBuilder& b, float shear, std::initializer_list<std::uint32_t> farPart) {
    const std::uint32_t one = EmfBuilder::f32(1);
    b.record(emr::BeginPath, {}).record(emr::Rectangle, {20, 20, 60, 60});
    b.record(emr::ModifyWorldTransform, {one, 0, EmfBuilder::f32(shear), one, 0, 0, 2}); // MWT_LEFTMULTIPLY
    b.record(emr::Rectangle, farPart);
    b.record(emr::ModifyWorldTransform, {0, 0, 0, 0, 0, 0, 1}); // MWT_IDENTITY
    b.record(emr::EndPath, {}).record(emr::SelectClipPath, {5});
}

const ClipCase clipCases[] = {
    {"ExcludedRectangle",
     [](EmfBuilder& b) {
         b.record(emr::ExcludeClipRect, {30, 30, 60, 60});
     },
     {{10, 10}, {80, 80}, {45, 20}},
     {{45, 45}, {31, 31}, {58, 58}}},
    {"RegionOfTwoRectangles",
     [](EmfBuilder& b) {
         selectRegion(b, 5, {{0, 0, 40, 40}, {50, 50, 96, 96}});
     },
     {{20, 20}, {70, 70}},
     {{70, 20}, {20, 70}, {45, 45}}},
    {"RegionTakenAway",
     [](EmfBuilder& b) {
         b.record(emr::IntersectClipRect, {10, 10, 86, 86});
         selectRegion(b, 4, {{40, 0, 56, 96}}); // RGN_DIFF
     },
     {{20, 48}, {70, 48}},
     {{48, 48}, {5, 48}, {90, 48}}},
    {"EllipticPath",
     [](EmfBuilder& b) {
         b.record(emr::BeginPath, {}).record(emr::Ellipse, {8, 8, 88, 88}).record(emr::EndPath, {});
         b.record(emr::SelectClipPath, {5});
     },
     {{48, 48}, {48, 12}, {12, 48}},
     {{12, 12}, {84, 84}, {84, 12}}},
    {"PathReachingFarBothWays",
     [](EmfBuilder& b) {
         pathWithAFarPart(b, 1e12f, {std::uint32_t(-40), std::uint32_t(-40), 40, 40});
     },
     {{40, 40}, {21, 58}},
     {{10, 40}, {70, 40}, {40, 70}}},
    {"PathReachingFarRight",
     [](EmfBuilder& b) {
         pathWithAFarPart(b, 1e12f, {0, 10, 40, 40});
     },
     {{40, 40}, {21, 58}},
     {{10, 40}, {70, 40}, {40, 70}}},
    {"PathReachingFarLeft",
     [](EmfBuilder& b) {
         pathWithAFarPart(b, -1e12f, {0, 10, 40, 40});
     },
     {{40, 40}, {21, 58}},
     {{10, 40}, {70, 40}, {40, 70}}},
};

INSTANTIATE_TEST_SUITE_P(Clips, ClipsOfEveryKind, testing::ValuesIn(clipCases),
                         [](const testing::TestParamInfo<ClipCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(ClipTranslation, ABitmapAcrossALargeCurveIsClippedOnThePixel) {
    // A black bitmap of 64 pixels across the edge of a circle 992 pixels wide: its clip records follow
    // the circle only where the bitmap lies, on whole pixels, where the whole circle would take too many
    // rectangles for that.
    EmfBuilder b(1024, 1024);
    b.record(emr::BeginPath, {}).record(emr::Ellipse, {16, 16, 1008, 1008}).record(emr::EndPath, {});
    b.record(emr::SelectClipPath, {5});
    b.recordBytes(emr::StretchDiBits,
                  EmfBuilder::stretchDiBits(130, 130, 64, 64, 1, 1, EmfBuilder::dib24(1, 1, {0x000000})));
    const MetafilePicture picture = readMetafile(b.bytes());
    const Bytes wmf = metafileBytes(picture, true);
    EXPECT_EQ(countRecords(wmf, wmr::IntersectClipRect), 1u);
    EXPECT_LE(countRecords(wmf, wmr::ExcludeClipRect), 128u);
    const QImage again = readMetafile(wmf).shown;
    const QRect bitmap(130, 130, 64, 64);
    EXPECT_EQ(testsupport::darkWhereWhite(again.copy(bitmap), picture.shown.copy(bitmap), 1), 0);
    EXPECT_EQ(testsupport::darkWhereWhite(picture.shown.copy(bitmap), again.copy(bitmap), 1), 0);
    EXPECT_GE(testsupport::blackWhiteAgreement(again.copy(bitmap), picture.shown.copy(bitmap)), 0.98);
}

TEST(ClipTranslation, ARaggedRegionCostsABoundedNumberOfRecords) {
    // A region of 2304 one-pixel squares, every other one: far more than a clip may take out.
    EmfBuilder b(96, 96);
    std::vector<std::uint32_t> params;
    std::uint32_t count = 0;
    for (std::uint32_t y = 0; y < 96; y += 2)
        for (std::uint32_t x = 0; x < 96; x += 2, ++count)
            params.insert(params.end(), {x, y, x + 1, y + 1});
    std::vector<std::uint32_t> header{32 + 16 * count, 5, 32, 1, count, 16 * count, 0, 0, 96, 96};
    header.insert(header.end(), params.begin(), params.end());
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : header) {
        const std::vector<std::uint8_t> one = EmfBuilder::u32s({v});
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    b.recordBytes(emr::ExtSelectClipRgn, bytes);
    b.record(emr::SelectObject, {0x80000004}).record(emr::Rectangle, {0, 0, 96, 96});
    const Bytes wmf = metafileBytes(readMetafile(b.bytes()), true);
    EXPECT_LE(countRecords(wmf, wmr::ExcludeClipRect), WmfClip::maxHoles);
    EXPECT_EQ(countRecords(wmf, wmr::IntersectClipRect), 1u);
}

} // namespace

namespace {

TEST(ClipTranslation, AClipThatCrossesManyEdgesARowCostsABoundedNumberOfRecords) {
    // A zig-zag of 900 points over 1024 pixels, every row crossing 899 edges: traced span by span.
    const Bytes wmf = metafileBytes(readMetafile(CostlyFiles::zigZagClip(1024, 900)), true);
    EXPECT_LE(countRecords(wmf, wmr::ExcludeClipRect), WmfClip::maxHoles);
    EXPECT_EQ(countRecords(wmf, wmr::IntersectClipRect), 1u);
    // The zig-zag's bounds on the coarsest grid, of 16 pixels: the whole frame but its last band of
    // cells, whose centres its narrow points miss.
    double workLeft = WmfClip::maxWorkForAPicture;
    const WmfClip clip = WmfClip::of(
        [] {
            QPainterPath zigZag;
            for (int i = 0; i < 900; ++i)
                zigZag.lineTo(1024.0 * i / 899, i % 2 ? 1024 : 0);
            zigZag.closeSubpath();
            return zigZag;
        }(),
        1, QRect(0, 0, 1024, 1024), workLeft);
    EXPECT_EQ(clip.bounds, QRect(0, 0, 1024, 1008));
    EXPECT_LE(clip.holes.size(), WmfClip::maxHoles);
}

} // namespace

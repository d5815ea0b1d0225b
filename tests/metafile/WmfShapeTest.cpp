// Shapes of an enhanced metafile saved as a Windows metafile that other readers would draw otherwise than
// the enhanced metafile shows them, were they written as they come: wide dashed pens, and curves.

#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "model/MetafileFile.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace emr = formats::emr;
namespace wmr = formats::wmr;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The dark runs along row `y`, as [first, last] pixels.
std::vector<std::pair<int, int>> darkRuns(const QImage& image, int y) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) >= 128)
            continue;
        if (runs.empty() || runs.back().second != x - 1)
            runs.push_back({x, x});
        else
            runs.back().second = x;
    }
    return runs;
}

// A mark in two corners of the frame, so that libwmf, which frames what the records draw, frames the
// whole picture.
void markCorners(EmfBuilder& b, int width, int height) {
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    b.record(emr::SelectObject, {0x80000004}).record(emr::SelectObject, {0x80000008});
    b.record(emr::Rectangle, {0, 0, 2, 2}).record(emr::Rectangle, {w - 2, h - 2, w, h});
}

// A geometric pen 38 pixels wide with flat ends and its own dashes, 150 on and 75 off: the Windows
// metafile's pens have no such dashes, and other readers draw a wide dashed pen solid.
TEST(WmfShapes, AWideDashedPenKeepsItsDashes) {
    EmfBuilder b(480, 96);
    markCorners(b, 480, 96);
    b.record(emr::ExtCreatePen, {1, 0, 0, 0, 0, 0x10000 | 0x200 | 7, 38, 0, 0, 0, 2, 150, 75});
    b.record(emr::SelectObject, {1});
    b.record(emr::MoveToEx, {0, 48}).record(emr::LineTo, {480, 48});
    const MetafilePicture picture = readMetafile(b.bytes());
    const Bytes wmf = metafileBytes(picture, true);
    const QImage again = readMetafile(wmf).shown;
    const std::vector<std::pair<int, int>> dashes{{0, 149}, {225, 374}, {450, 479}};
    for (const QImage* image : {&picture.shown, &again})
        for (int y : {32, 48, 64}) {
            const std::vector<std::pair<int, int>> runs = darkRuns(*image, y);
            ASSERT_EQ(runs.size(), dashes.size()) << "row " << y;
            for (std::size_t i = 0; i < runs.size(); ++i) {
                EXPECT_NEAR(runs[i].first, dashes[i].first, 1) << "row " << y;
                EXPECT_NEAR(runs[i].second, dashes[i].second, 1) << "row " << y;
            }
        }
    EXPECT_GE(testsupport::blackWhiteAgreement(again, picture.shown), 0.995);
    const std::optional<QImage> libwmf = testsupport::drawnByLibwmf(wmf, picture.shown.size());
    if (!libwmf)
        GTEST_SKIP() << "wmf2gd (libwmf-bin) is not installed";
    ASSERT_EQ(libwmf->size(), picture.shown.size());
    EXPECT_EQ(darkRuns(*libwmf, 48).size(), dashes.size());
    EXPECT_EQ(testsupport::darkWhereWhite(*libwmf, picture.shown, 1), 0);
}

struct EllipseCase {
    const char* name;
    std::function<void(EmfBuilder&)> mapping;
};

void PrintTo(const EllipseCase& row, std::ostream* out) {
    *out << row.name;
}

class EllipsesUpright : public testing::TestWithParam<EllipseCase> {};

// An ellipse, an arc, a chord and a pie under a mapping that keeps their axes upright: each is written
// as the record of its kind, which every reader draws as a curve, rather than as a polygon of a point
// for each few record units; the copy stays the size of the drawing.
TEST_P(EllipsesUpright, AreWrittenAsTheRecordsOfTheirKind) {
    EmfBuilder b(480, 96);
    markCorners(b, 480, 96);
    GetParam().mapping(b);
    b.record(emr::CreatePen, {1, 0, 3, 0, 0}).record(emr::SelectObject, {1}); // solid, 3 wide, black
    b.record(emr::SelectObject, {0x80000004});                                // a black brush
    b.record(emr::Ellipse, {8, 8, 112, 88});
    b.record(emr::Arc, {128, 8, 232, 88, 232, 8, 128, 88});
    b.record(emr::Chord, {248, 8, 352, 88, 352, 48, 248, 8});
    b.record(emr::Pie, {368, 8, 472, 88, 472, 8, 368, 48});
    const MetafilePicture picture = readMetafile(b.bytes());
    const Bytes wmf = metafileBytes(picture, true);
    for (std::uint16_t function : {wmr::Ellipse, wmr::Arc, wmr::Chord, wmr::Pie})
        EXPECT_EQ(testsupport::countWmfRecords(wmf, function), 1u) << "record " << function;
    EXPECT_EQ(testsupport::countWmfRecords(wmf, wmr::Polygon), 2u); // the corner marks
    EXPECT_EQ(testsupport::countWmfRecords(wmf, wmr::Polyline), 0u);
    EXPECT_LT(wmf.size(), 1024u);
    const QImage again = readMetafile(wmf).shown;
    EXPECT_EQ(testsupport::darkWhereWhite(again, picture.shown, 1), 0);
    EXPECT_EQ(testsupport::darkWhereWhite(picture.shown, again, 1), 0);
    EXPECT_GE(testsupport::blackWhiteAgreement(again, picture.shown), 0.99);
    // libwmf's drawing device fills no ellipse and draws chords and pies awry, whatever writes them:
    // Inkscape stands for the other readers here.
    const std::optional<QImage> inkscape = testsupport::drawnByInkscape(wmf);
    if (!inkscape)
        GTEST_SKIP() << "inkscape is not installed";
    ASSERT_EQ(inkscape->size(), picture.shown.size());
    EXPECT_EQ(testsupport::darkWhereWhite(*inkscape, picture.shown, 1), 0);
    EXPECT_EQ(testsupport::darkWhereWhite(picture.shown, *inkscape, 1), 0);
    EXPECT_GE(testsupport::blackWhiteAgreement(*inkscape, picture.shown), 0.99);
}

const EllipseCase ellipseCases[] = {
    {"CounterClockwise", [](EmfBuilder&) {}},
    {"Clockwise", [](EmfBuilder& b) { b.record(emr::SetArcDirection, {2}); }},
    {"MirroredUpsideDown",
     [](EmfBuilder& b) {
         b.record(emr::SetMapMode, {8}); // MM_ANISOTROPIC
         b.record(emr::SetWindowExtEx, {480, 96}).record(emr::SetViewportExtEx, {480, std::uint32_t(-96)});
         b.record(emr::SetViewportOrgEx, {0, 96});
     }},
    {"HalfSizeMirroredAcross",
     [](EmfBuilder& b) {
         b.record(emr::SetMapMode, {8});
         b.record(emr::SetWindowExtEx, {960, 192}).record(emr::SetViewportExtEx, {std::uint32_t(-480), 96});
         b.record(emr::SetViewportOrgEx, {480, 0});
     }},
};

INSTANTIATE_TEST_SUITE_P(Mappings, EllipsesUpright, testing::ValuesIn(ellipseCases),
                         [](const testing::TestParamInfo<EllipseCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace

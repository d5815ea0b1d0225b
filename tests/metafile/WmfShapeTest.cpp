// Shapes of an enhanced metafile saved as a Windows metafile that other readers would draw otherwise than
// the enhanced metafile shows them, were they written as they come: wide dashed pens, and curves.

#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "model/MetafileFile.h"

#include <gtest/gtest.h>
#include <optional>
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

} // namespace

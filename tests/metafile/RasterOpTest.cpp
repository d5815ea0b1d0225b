// Pictures that combine pixels by raster operations, drawn as GDI draws them: without anti-aliasing and
// on whole pixels, so that XOR strips cancel where they should.

#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "formats/EmfFormat.h"
#include "model/MetafileFile.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>

namespace emr = formats::emr;

namespace {

// LibreOffice's gradients (tests/data/metafile/gradients.fodg): a red-to-blue linear gradient, blue at
// the top, in the square (4, 4)-(90, 90), and a green-to-yellow radial one, yellow at the centre, in the
// disc of radius 43 around (145, 47). Each is written as XOR strips, a black fill, and the same strips.
class LibreOfficeGradients : public testing::TestWithParam<const char*> {};

TEST_P(LibreOfficeGradients, ComeOutAsGradients) {
    const QImage image = readMetafile(testsupport::readFile(testsupport::dataPath(GetParam()))).shown;
    ASSERT_EQ(image.size(), QSize(192, 96));
    int previousRed = -1;
    int darkInSquare = 0;
    for (int y = 8; y < 86; y += 2) {
        int red = 0;
        for (int x = 8; x < 86; ++x) {
            const QColor c = image.pixelColor(x, y);
            darkInSquare += c.green() > 60 || c.red() + c.blue() < 200;
            red += c.red();
        }
        EXPECT_GE(red, previousRed) << "row " << y; // red grows downwards
        previousRed = red;
    }
    EXPECT_EQ(darkInSquare, 0);
    EXPECT_LT(image.pixelColor(47, 8).red(), 40);
    EXPECT_GT(image.pixelColor(47, 86).red(), 215);

    int darkInDisc = 0;
    for (int y = 8; y < 88; ++y)
        for (int x = 106; x < 186; ++x)
            if (std::hypot(x - 145.5, y - 47.5) < 39)
                darkInDisc += image.pixelColor(x, y).green() < 100;
    EXPECT_EQ(darkInDisc, 0);
    // The black fill's outline at the top of the disc lies inside the strips' clip, once both are on whole
    // pixels: it is combined away.
    int blackAtTheTop = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 120; x < 170; ++x)
            blackAtTheTop += qGray(image.pixel(x, y)) < 30;
    EXPECT_EQ(blackAtTheTop, 0);
    EXPECT_GT(image.pixelColor(145, 47).red(), 200); // yellow at the centre
    EXPECT_LT(image.pixelColor(145, 10).red(), 120); // green near the edge
    EXPECT_GT(image.pixelColor(145, 10).green(), 100);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LibreOfficeGradients,
                         testing::Values("metafile/gradients-lo.emf", "metafile/gradients-lo.wmf"),
                         [](const testing::TestParamInfo<const char*>& row) {
                             return std::string(row.param).find(".emf") != std::string::npos ? "Emf" : "Wmf";
                         });

TEST(RasterOps, APictureWithoutThemStaysAntialiased) {
    EmfBuilder b(96, 96);
    b.record(emr::SelectObject, {0x80000008}).record(emr::SelectObject, {0x80000004});
    b.record(emr::Polygon, {0, 0, 0, 0, 3, 0, 0, 96, 0, 0, 90});
    const QImage image = readMetafile(b.bytes()).shown;
    int grey = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 96; ++x) {
            const int g = qGray(image.pixel(x, y));
            grey += g > 20 && g < 235;
        }
    EXPECT_GT(grey, 40); // the long edge's pixels partly covered
}

// Each line mode on a background of 0x3366CC with a brush of 0x0FF055, computed channel by channel as
// GDI combines the bits of the pen (P) and the screen (D).
struct LineModeCase {
    int mode;
    int (*combine)(int p, int d);
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const LineModeCase& row, std::ostream* out) {
    *out << "R2_" << row.mode;
}

const LineModeCase lineModeCases[] = {
    {1, [](int, int) { return 0; }},          {2, [](int p, int d) { return ~(p | d); }},
    {3, [](int p, int d) { return ~p & d; }}, {4, [](int p, int) { return ~p; }},
    {5, [](int p, int d) { return p & ~d; }}, {6, [](int, int d) { return ~d; }},
    {7, [](int p, int d) { return p ^ d; }},  {8, [](int p, int d) { return ~(p & d); }},
    {9, [](int p, int d) { return p & d; }},  {10, [](int p, int d) { return ~(p ^ d); }},
    {11, [](int, int d) { return d; }},       {12, [](int p, int d) { return ~p | d; }},
    {13, [](int p, int) { return p; }},       {14, [](int p, int d) { return p | ~d; }},
    {15, [](int p, int d) { return p | d; }}, {16, [](int, int) { return 0xFF; }},
};

class LineModes : public testing::TestWithParam<LineModeCase> {};

TEST_P(LineModes, CombineThePenWithTheScreenBitByBit) {
    const LineModeCase& c = GetParam();
    const QColor screen(0x33, 0x66, 0xCC);
    const QColor pen(0x0F, 0xF0, 0x55);
    auto colorRef = [](const QColor& q) {
        return static_cast<std::uint32_t>(q.red() | q.green() << 8 | q.blue() << 16);
    };
    EmfBuilder b(96, 96);
    b.record(emr::SelectObject, {0x80000008});
    b.record(emr::CreateBrushIndirect, {1, 0, colorRef(screen), 0}).record(emr::SelectObject, {1});
    b.record(emr::Rectangle, {0, 0, 96, 96});
    b.record(emr::CreateBrushIndirect, {2, 0, colorRef(pen), 0}).record(emr::SelectObject, {2});
    b.record(emr::SetRop2, {static_cast<std::uint32_t>(c.mode)}).record(emr::Rectangle, {20, 20, 76, 76});
    const QImage image = readMetafile(b.bytes()).shown;
    const QColor expected(c.combine(pen.red(), screen.red()) & 0xFF,
                          c.combine(pen.green(), screen.green()) & 0xFF,
                          c.combine(pen.blue(), screen.blue()) & 0xFF);
    EXPECT_EQ(image.pixelColor(48, 48), expected);
    EXPECT_EQ(image.pixelColor(5, 5), screen);
}

INSTANTIATE_TEST_SUITE_P(Modes, LineModes, testing::ValuesIn(lineModeCases),
                         [](const testing::TestParamInfo<LineModeCase>& row) {
                             return "R2_" + std::to_string(row.param.mode);
                         });

} // namespace

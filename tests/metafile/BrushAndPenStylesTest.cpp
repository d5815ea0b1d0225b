// Brushes and pens that paint with something other than one colour of their own: the hatch styles that
// are plain colours of the context, and the pens of EXTCREATEPEN that paint with a pattern.

#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "model/MetafileFile.h"

#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

namespace emr = formats::emr;

namespace {

constexpr std::uint32_t red = 0x0000FF; // COLORREF 0x00BBGGRR
constexpr std::uint32_t green = 0x00FF00;
constexpr std::uint32_t blue = 0xFF0000;
constexpr std::uint32_t nullPen = 0x80000008; // stock object

// The picture, and our Windows-metafile copy of it reopened.
std::vector<QImage> pictures(const EmfBuilder& b) {
    const MetafilePicture picture = readMetafile(b.bytes());
    return {picture.shown, readMetafile(metafileBytes(picture, true)).shown};
}

struct HatchCase {
    std::uint32_t hatch;
    QRgb colour;
};

void PrintTo(const HatchCase& row, std::ostream* out) {
    *out << "HS_" << row.hatch;
}

// The brush is blue, the text colour red, the background green.
const HatchCase hatchCases[] = {
    {6, qRgb(0, 0, 255)},                         // HS_SOLIDCLR, HS_DITHEREDCLR: the brush's colour
    {7, qRgb(0, 0, 255)},  {8, qRgb(255, 0, 0)},  // HS_SOLIDTEXTCLR, HS_DITHEREDTEXTCLR
    {9, qRgb(255, 0, 0)},  {10, qRgb(0, 255, 0)}, // HS_SOLIDBKCLR, HS_DITHEREDBKCLR
    {11, qRgb(0, 255, 0)},
};

class ColourHatches : public testing::TestWithParam<HatchCase> {};

TEST_P(ColourHatches, FillInTheirColourAllOver) {
    EmfBuilder b(96, 96);
    b.record(emr::SetTextColor, {red}).record(emr::SetBkColor, {green});
    b.record(emr::CreateBrushIndirect, {1, 2, blue, GetParam().hatch}).record(emr::SelectObject, {1});
    b.record(emr::SelectObject, {nullPen}).record(emr::Rectangle, {8, 8, 88, 88});
    for (const QImage& image : pictures(b))
        for (const QPoint p : {QPoint(20, 20), QPoint(47, 48), QPoint(75, 70)})
            EXPECT_EQ(image.pixel(p) & 0xFFFFFF, GetParam().colour & 0xFFFFFF) << p.x() << "," << p.y();
}

INSTANTIATE_TEST_SUITE_P(Styles, ColourHatches, testing::ValuesIn(hatchCases),
                         [](const testing::TestParamInfo<HatchCase>& row) {
                             return "HS_" + std::to_string(row.param.hatch);
                         });

// A 1-bit DIB of 8 x 8, a checkerboard of single pixels.
std::vector<std::uint8_t> checkerboardBits() {
    std::vector<std::uint8_t> dib = EmfBuilder::u32s({40, 8, 8, 0x00010001, 0, 0, 0, 0, 2, 0});
    for (std::uint32_t entry : {0x000000u, 0xFFFFFFu}) {
        const std::vector<std::uint8_t> v = EmfBuilder::u32s({entry});
        dib.insert(dib.end(), v.begin(), v.end());
    }
    for (int row = 0; row < 8; ++row)
        dib.insert(dib.end(), {static_cast<std::uint8_t>(row % 2 ? 0x55 : 0xAA), 0, 0, 0});
    return dib;
}

struct PatternPenCase {
    const char* name;
    std::uint32_t brushStyle;
    std::vector<std::uint8_t> dib;
    std::uint32_t headerBytes; // the DIB's header and colour table
    QSet<QRgb> colours;        // what the pen paints
    std::uint32_t colour = 0;  // the brush's colour (DIB_RGB_COLORS for a DIB) and hatch
    std::uint32_t hatch = 0;
};

void PrintTo(const PatternPenCase& row, std::ostream* out) {
    *out << row.name;
}

const PatternPenCase patternPenCases[] = {
    // A DIB pattern in its own colours: red and blue columns.
    {"DibPattern",
     6,
     EmfBuilder::dib24(2, 2, {0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF}),
     40,
     {qRgb(255, 0, 0), qRgb(0, 0, 255)}},
    // A monochrome pattern in the text colour (its 0 bits) and the background colour.
    {"MonochromePattern", 3, checkerboardBits(), 48, {qRgb(255, 0, 0), qRgb(0, 255, 0)}},
    // A blue cross hatch over the background colour.
    {"Hatched", 2, {}, 0, {qRgb(0, 0, 255), qRgb(0, 255, 0)}, blue, 4},
};

class PatternPens : public testing::TestWithParam<PatternPenCase> {};

TEST_P(PatternPens, PaintWithTheirPattern) {
    const PatternPenCase& c = GetParam();
    EmfBuilder b(96, 96);
    b.record(emr::SetTextColor, {red}).record(emr::SetBkColor, {green});
    // EMR_EXTCREATEPEN: a geometric solid pen 20 units wide, flat ends, its DIB (if any) after the 44
    // bytes.
    const auto dibBytes = static_cast<std::uint32_t>(c.dib.size());
    const std::uint32_t dibAt = c.dib.empty() ? 0 : 52;
    std::vector<std::uint8_t> pen =
        EmfBuilder::u32s({1, dibAt, c.headerBytes, dibAt + c.headerBytes, dibBytes - c.headerBytes,
                          0x00010200, 20, c.brushStyle, c.colour, c.hatch, 0});
    pen.insert(pen.end(), c.dib.begin(), c.dib.end());
    b.recordBytes(emr::ExtCreatePen, pen).record(emr::SelectObject, {1});
    b.record(emr::MoveToEx, {8, 48}).record(emr::LineTo, {88, 48});
    // The copy writes the line as a shape filled with the pattern.
    const std::vector<QImage> both = pictures(b);
    for (const QImage& image : both) {
        SCOPED_TRACE(&image == &both.front() ? "enhanced metafile" : "copy");
        QSet<QRgb> painted;
        for (int y = 42; y <= 54; ++y)
            for (int x = 12; x <= 84; ++x)
                painted.insert(image.pixel(x, y) | 0xFF000000);
        EXPECT_EQ(painted, c.colours);
    }
}

INSTANTIATE_TEST_SUITE_P(Brushes, PatternPens, testing::ValuesIn(patternPenCases),
                         [](const testing::TestParamInfo<PatternPenCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace

// A rectangle drawn on the frame's edges, as a border: GDI covers the device pixels from its left to its
// right less one, so each of its four sides shows, whichever way the mapping turns the page.

#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "model/MetafileFile.h"

#include <functional>
#include <gtest/gtest.h>

namespace emr = formats::emr;

namespace {

struct BorderCase {
    const char* name;
    std::function<void(EmfBuilder&)> records; // the mapping and the rectangle over the 96 x 96 frame
};

void PrintTo(const BorderCase& row, std::ostream* out) {
    *out << row.name;
}

std::uint32_t minus(int value) {
    return static_cast<std::uint32_t>(-value);
}

const BorderCase borderCases[] = {
    {"Pixels",
     [](EmfBuilder& b) {
         b.record(emr::Rectangle, {0, 0, 96, 96});
     }},
    {"TenthsOfMillimetresUp",
     [](EmfBuilder& b) {
         b.record(emr::SetMapMode, {2}).record(emr::Rectangle, {0, 0, 254, minus(254)});
     }},
    {"HundredthsOfMillimetres",
     [](EmfBuilder& b) {
         b.record(emr::SetMapMode, {8}).record(emr::SetWindowExtEx, {2540, 2540});
         b.record(emr::SetViewportExtEx, {96, 96}).record(emr::Rectangle, {0, 0, 2540, 2540});
     }},
    {"UpwardsY",
     [](EmfBuilder& b) {
         b.record(emr::SetMapMode, {8}).record(emr::SetWindowExtEx, {1000, 1000});
         b.record(emr::SetViewportExtEx, {96, minus(96)}).record(emr::SetViewportOrgEx, {0, 96});
         b.record(emr::Rectangle, {0, 0, 1000, 1000});
     }},
    {"LeftwardsX",
     [](EmfBuilder& b) {
         b.record(emr::SetMapMode, {8}).record(emr::SetWindowExtEx, {1000, 1000});
         b.record(emr::SetViewportExtEx, {minus(96), 96}).record(emr::SetViewportOrgEx, {96, 0});
         b.record(emr::Rectangle, {0, 0, 1000, 1000});
     }},
};

class FrameBorders : public testing::TestWithParam<BorderCase> {};

TEST_P(FrameBorders, ShowAllFourSides) {
    EmfBuilder b(96, 96);
    b.record(emr::SelectObject, {0x80000005}); // NULL_BRUSH
    GetParam().records(b);
    const MetafilePicture picture = readMetafile(b.bytes());
    const QImage copy = readMetafile(metafileBytes(picture, true)).shown;
    for (const QImage* image : {&picture.shown, &copy}) {
        ASSERT_EQ(image->size(), QSize(96, 96));
        for (const QPoint p : {QPoint(48, 0), QPoint(48, 95), QPoint(0, 48), QPoint(95, 48)})
            EXPECT_LT(qGray(image->pixel(p)), 64) << "side at " << p.x() << "," << p.y();
        EXPECT_GT(qGray(image->pixel(48, 1)), 192); // one pixel wide
        EXPECT_GT(qGray(image->pixel(94, 48)), 192);
    }
}

INSTANTIATE_TEST_SUITE_P(Mappings, FrameBorders, testing::ValuesIn(borderCases),
                         [](const testing::TestParamInfo<BorderCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace

// A page holding an icon or a metafile: shown at the picture's size, refused to every drawing (all tools
// draw through the page's drawing access), turned back into the snapshot's bitmap by undo, and saved
// back unchanged.

#include "../metafile/MetafileTestSupport.h"
#include "base/Messages.h"
#include "model/IconFile.h"
#include "model/MetafileFile.h"
#include "model/Page.h"

#include <gtest/gtest.h>

namespace {

struct PageCase {
    const char* file;
    std::function<Picture(const std::vector<std::uint8_t>&)> read;
    std::function<std::vector<std::uint8_t>(const Picture&)> save;
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const PageCase& row, std::ostream* out) {
    *out << row.file;
}

const PageCase pageCases[] = {
    {"ico/sizes.ico", [](const auto& bytes) { return Picture(readIcon(bytes)); },
     [](const Picture& p) { return std::get<IconPicture>(p).fileBytes; }},
    {"emf/benzene-lo.emf", [](const auto& bytes) { return Picture(readMetafile(bytes)); },
     [](const Picture& p) { return metafileBytes(std::get<MetafilePicture>(p), false); }},
    {"wmf/shapes-ink.wmf", [](const auto& bytes) { return Picture(readMetafile(bytes)); },
     [](const Picture& p) { return metafileBytes(std::get<MetafilePicture>(p), true); }},
};

class NonBitmapPage : public testing::TestWithParam<PageCase> {};

TEST_P(NonBitmapPage, RefusesDrawingAndUndoBringsTheBitmapBack) {
    const std::vector<std::uint8_t> bytes = testsupport::readFile(testsupport::dataPath(GetParam().file));
    Page page(QSize(100, 50));
    page.canvas(); // the white page a fragment pick-up would snapshot
    page.takeSnapshot();

    Picture picture = GetParam().read(bytes);
    const QSize shown = std::visit(
        [](const auto& p) -> QSize {
            if constexpr (std::is_same_v<std::decay_t<decltype(p)>, IconPicture> ||
                          std::is_same_v<std::decay_t<decltype(p)>, MetafilePicture>)
                return p.shown.size();
            else
                return {};
        },
        picture);
    page.replace(std::move(picture));
    EXPECT_EQ(page.controlSize(), shown);
    EXPECT_FALSE(page.holdsBitmap());

    for (int attempt = 0; attempt < 2; ++attempt) // refused again and again, the page unchanged
        EXPECT_EQ(testsupport::failureText([&] { page.canvas(); }), std::string(Messages::notABitmap));
    EXPECT_EQ(GetParam().save(page.picture()), bytes);

    page.undo();
    EXPECT_TRUE(page.holdsBitmap());
    EXPECT_EQ(page.controlSize(), QSize(100, 50));
    EXPECT_EQ(testsupport::failureText([&] { page.canvas(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Pictures, NonBitmapPage, testing::ValuesIn(pageCases),
                         [](const testing::TestParamInfo<PageCase>& row) {
                             std::string name = row.param.file;
                             return name.substr(0, name.find('/'));
                         });

} // namespace

#include "model/Page.h"

#include "base/Failure.h"
#include "base/Messages.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr QRgb black = 0xFF000000, white = 0xFFFFFFFF;

Page framedPage(QSize size = {481, 505}) {
    Page page(size);
    page.canvas().rectangle(0, 0, size.width(), size.height());
    return page;
}

const QImage& pixels(const Page& page) {
    return std::get<Bitmap>(page.picture()).image;
}

QImage filled(QSize size, QRgb color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

IconPicture someIcon() {
    return IconPicture{{0, 0, 1, 0}, filled({32, 32}, 0xFF336699)};
}

TEST(Page, FirstDrawingAccessMakesAWhitePageThatTheFrameRings) {
    const Page page = framedPage();
    const QImage& image = pixels(page);
    ASSERT_EQ(image.size(), QSize(481, 505));
    for (int y = 0; y < 505; ++y)
        for (int x = 0; x < 481; ++x) {
            const bool ring = x == 0 || y == 0 || x == 480 || y == 504;
            ASSERT_EQ(image.pixel(x, y), ring ? black : white) << x << "," << y;
        }
}

TEST(Page, RectangleExcludesItsRightAndBottomBounds) {
    Page page = framedPage({20, 20});
    Canvas canvas = page.canvas();
    canvas.setPenColor(QColor(255, 0, 0));
    canvas.rectangle(5, 6, 9, 11);
    const QImage& image = pixels(page);
    for (int y = 4; y < 13; ++y)
        for (int x = 3; x < 11; ++x) {
            const bool inside = x >= 5 && x <= 8 && y >= 6 && y <= 10;
            const bool ring = inside && (x == 5 || x == 8 || y == 6 || y == 10);
            EXPECT_EQ(image.pixel(x, y), ring ? 0xFFFF0000 : white) << x << "," << y;
        }
}

struct StampCase {
    const char* name;
    QPoint at;
    QRect expectedBlack; // page pixels the 4 x 3 black stamp covers
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const StampCase& row, std::ostream* out) {
    *out << row.name;
}

class StampClipping : public testing::TestWithParam<StampCase> {};

TEST_P(StampClipping, DrawsOnlyWhereItOverlapsThePage) {
    Page page(QSize(10, 8));
    Canvas canvas = page.canvas();
    canvas.setCopyMode(CopyMode::And);
    canvas.draw(GetParam().at.x(), GetParam().at.y(), filled({4, 3}, black));
    const QImage& image = pixels(page);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(image.pixel(x, y), GetParam().expectedBlack.contains(x, y) ? black : white)
                << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Edges, StampClipping,
                         testing::Values(StampCase{"inside", {3, 2}, QRect(3, 2, 4, 3)},
                                         StampCase{"left", {-2, 2}, QRect(0, 2, 2, 3)},
                                         StampCase{"top", {3, -2}, QRect(3, 0, 4, 1)},
                                         StampCase{"right", {8, 2}, QRect(8, 2, 2, 3)},
                                         StampCase{"bottom", {3, 7}, QRect(3, 7, 4, 1)},
                                         StampCase{"corner", {-3, -2}, QRect(0, 0, 1, 1)},
                                         StampCase{"outside", {20, 20}, QRect()}),
                         [](const testing::TestParamInfo<StampCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(Page, AndKeepsTheBitsSetInBothAndSourceCopyReplaces) {
    Page page(QSize(3, 1));
    Canvas canvas = page.canvas();
    QImage colours(3, 1, QImage::Format_RGB32);
    colours.setPixel(0, 0, 0xFFF0F0F0);
    colours.setPixel(1, 0, 0xFF123456);
    colours.setPixel(2, 0, black);
    canvas.setCopyMode(CopyMode::SourceCopy);
    canvas.draw(0, 0, colours);
    EXPECT_EQ(pixels(page), colours);

    QImage stamp(3, 1, QImage::Format_RGB32);
    stamp.setPixel(0, 0, 0xFF0F0FFF);
    stamp.setPixel(1, 0, white);
    stamp.setPixel(2, 0, white);
    canvas.setCopyMode(CopyMode::And);
    canvas.draw(0, 0, stamp);
    EXPECT_EQ(pixels(page).pixel(0, 0), 0xFF0000F0u);
    EXPECT_EQ(pixels(page).pixel(1, 0), 0xFF123456u); // white leaves colours
    EXPECT_EQ(pixels(page).pixel(2, 0), black);       // nothing gets lighter
}

TEST(Page, TextLiesOnAnOpaqueWhiteBoxAtItsTopLeftCorner) {
    Page page(QSize(200, 60));
    Canvas canvas = page.canvas();
    canvas.setCopyMode(CopyMode::SourceCopy);
    canvas.draw(0, 0, filled({200, 60}, black));
    canvas.setFontName(QStringLiteral("Times"));
    canvas.setFontSize(12);
    canvas.textOut(20, 10, QStringLiteral("Fe"));
    const QImage& image = pixels(page);
    EXPECT_EQ(image.pixel(19, 10), black);
    EXPECT_EQ(image.pixel(20, 9), black);
    EXPECT_EQ(image.pixel(20, 10), white); // the box's corner, above the capital's top
    int inked = 0, grey = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 20; x < 60; ++x) {
            inked += image.pixel(x, y) == black;
            grey += image.pixel(x, y) != black && image.pixel(x, y) != white;
        }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(grey, 0); // no anti-aliasing: the page stays black and white
}

TEST(Page, EmptyTextDrawsNothing) {
    Page page = framedPage({40, 30});
    const QImage before = pixels(page);
    page.canvas().textOut(5, 5, QString());
    EXPECT_EQ(pixels(page), before);
}

TEST(Page, RegionCopyIsWhiteBeyondThePage) {
    Page page = framedPage({10, 10});
    const QImage copy = page.canvas().copyRegion(QRect(6, 7, 6, 5));
    ASSERT_EQ(copy.size(), QSize(6, 5));
    EXPECT_EQ(copy.pixel(3, 0), black); // page column 9, the frame
    EXPECT_EQ(copy.pixel(0, 2), black); // page row 9
    EXPECT_EQ(copy.pixel(4, 0), white); // column 10: beyond the page
    EXPECT_EQ(copy.pixel(0, 3), white);
}

TEST(Page, DrawingAccessFailsOnAnIconAndLeavesIt) {
    Page page = framedPage();
    page.replace(someIcon());
    try {
        page.canvas();
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()), Messages::notABitmap);
    }
    EXPECT_TRUE(std::holds_alternative<IconPicture>(page.picture()));
    EXPECT_EQ(page.controlSize(), QSize(32, 32));
}

TEST(Page, BitmapAccessTurnsAnIconIntoAnEmptyBitmapWithAFreshState) {
    Page page = framedPage();
    page.replace(someIcon());
    const Bitmap& bitmap = page.bitmap();
    EXPECT_EQ(bitmap.image.size(), QSize(0, 0));
    EXPECT_EQ(page.state().penColor, QColor(Qt::black));
    EXPECT_EQ(page.controlSize(), QSize(32, 32)); // a 0 x 0 picture leaves the control its size
}

TEST(Page, ReplacingThePictureRenewsTheDrawingState) {
    Page page = framedPage();
    Canvas canvas = page.canvas();
    canvas.setPenColor(Qt::white);
    canvas.setCopyMode(CopyMode::And);
    page.replace(Bitmap{filled({200, 100}, white), {}});
    EXPECT_EQ(page.state().penColor, QColor(Qt::black));
    EXPECT_EQ(page.state().copyMode, CopyMode::SourceCopy);
    EXPECT_EQ(page.controlSize(), QSize(200, 100));
    page.canvas().rectangle(0, 0, 200, 100);
    EXPECT_EQ(pixels(page).pixel(199, 99), black);
}

TEST(Page, APageWithAColourTableKeepsItsPixelsInIt) {
    formats::BmpFormat twoColours;
    twoColours.bitCount = 1;
    twoColours.colorTable = {0x000000, 0xFFFFFF};
    Page page(QSize(4, 4));
    page.replace(Bitmap{filled({4, 4}, white), twoColours});
    Canvas canvas = page.canvas();
    canvas.setCopyMode(CopyMode::SourceCopy);
    QImage colours(2, 1, QImage::Format_RGB32);
    colours.setPixel(0, 0, 0xFF202020);
    colours.setPixel(1, 0, 0xFFD0D0D0);
    canvas.draw(1, 1, colours);
    EXPECT_EQ(pixels(page).pixel(1, 1), black);
    EXPECT_EQ(pixels(page).pixel(2, 1), white);
}

TEST(Page, ARunLengthPageDrawnOnLosesItsCompressedBytes) {
    formats::BmpFormat runLength;
    runLength.bitCount = 8;
    runLength.compression = formats::BmpFormat::rle8;
    runLength.colorTable = {0x000000, 0xFFFFFF};
    runLength.original = {'B', 'M'};
    Page page(QSize(4, 4));
    page.replace(Bitmap{filled({4, 4}, white), runLength});
    page.canvas().rectangle(0, 0, 2, 2);
    const formats::BmpFormat& format = std::get<Bitmap>(page.picture()).format;
    EXPECT_TRUE(format.original.empty());
    EXPECT_EQ(format.compression, formats::BmpFormat::rgb);
    EXPECT_EQ(format.bitCount, 24);
}

TEST(Page, TellsTheListenerOnlyTheRectangleItChanged) {
    Page page = framedPage({100, 100});
    std::vector<QRect> changes;
    page.setChangeListener([&](const QRect& changed) { changes.push_back(changed); });
    Canvas canvas = page.canvas();
    canvas.rectangle(95, 95, 105, 105);
    canvas.draw(-5, 10, filled({10, 10}, black));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0], QRect(95, 95, 5, 5));
    EXPECT_EQ(changes[1], QRect(0, 10, 5, 10));
}

} // namespace

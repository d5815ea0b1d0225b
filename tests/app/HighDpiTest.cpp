#include "app/WholeScaleFactors.h"
#include "model/Fragments.h"
#include "support/FormDriver.h"

#include <QFrame>
#include <gtest/gtest.h>
#include <set>

// Run with a scale factor of 2, and of 1.5, which the program rounds to 2: the page and the thumbnails stay
// pixel-crisp, without blur, while the layout keeps its logical pixels.
namespace {

std::set<QRgb> colours(const QImage& image, const QRect& area) {
    std::set<QRgb> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found.insert(image.pixel(x, y) | 0xFF000000u);
    return found;
}

TEST(HighDpi, ThePageAndTheThumbnailsAreScaledWithoutBlur) {
    FormDriver driver;
    ASSERT_EQ(driver.form->devicePixelRatio(), 2);
    driver.dragFragment(20, {0, 0}, {100, 100});
    EXPECT_EQ(driver.form->pic->geometry(), QRect(128, 8, 481, 505));

    const QImage page = driver.form->pic->grab().toImage();
    ASSERT_EQ(page.size(), QSize(962, 1010));
    EXPECT_EQ(colours(page, page.rect()), (std::set<QRgb>{0xFF000000, 0xFFFFFFFF}));
    // Each page pixel is a 2 x 2 block.
    for (int y = 200; y < 304; ++y)
        for (int x = 200; x < 304; ++x)
            ASSERT_EQ(page.pixel(x, y), page.pixel(x & ~1, y & ~1)) << x << "," << y;

    const QImage panel = driver.form->Panel1->grab().toImage();
    const QRect ring = driver.form->mol.at(20)->geometry();
    const std::set<QRgb> shown = colours(panel, QRect(ring.topLeft() * 2, ring.size() * 2));
    EXPECT_EQ(shown.size(), 2u); // black strokes on the panel's face
    EXPECT_TRUE(shown.contains(0xFF000000));
}

// A vertical bond stamped at four neighbouring columns: each lands on the page pixels it lands on at any
// scale, and each of its strokes is as many screen pixels wide as the others, every page pixel a block of
// the same whole number of screen pixels.
TEST(HighDpi, EveryPagePixelCoversTheSameWholeNumberOfScreenPixels) {
    FormDriver driver;
    const qreal ratio = driver.form->devicePixelRatioF();
    EXPECT_EQ(ratio, WholeScaleFactors::rounded(qgetenv("QT_SCALE_FACTOR")).toDouble());
    const int scale = int(ratio);
    ASSERT_EQ(scale, ratio);
    constexpr int bond = 6; // a single vertical bond
    const QImage picture =
        Fragments::loadStamp(Fragments::find(bond)->stampName).convertToFormat(QImage::Format_RGB32);
    QImage expected = driver.pageImage().copy();
    const QPoint grip(picture.width() / 2, 0);
    QList<QPoint> corners;
    for (int i = 0; i < 4; ++i) {
        // Near the page's corner: offscreen, the screen ends at 400 pixels when scaled by 2, and a drop past
        // it finds no window.
        const QPoint drop(60 + i, 20 + i * (picture.height() + 10));
        driver.dragFragment(bond, grip, drop);
        corners << drop - grip;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                expected.setPixel(corners.last() + QPoint(x, y),
                                  expected.pixel(corners.last() + QPoint(x, y)) & picture.pixel(x, y));
    }
    EXPECT_EQ(driver.pageImage(), expected);

    const QImage shown = driver.form->pic->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), driver.form->pic->size() * scale);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_EQ(shown.pixel(x, y) | 0xFF000000u, expected.pixel(x / scale, y / scale) | 0xFF000000u)
                << x << "," << y;
    // The same black run across the middle of each stamp, at its page column times the scale.
    QList<std::pair<int, int>> runs; // start and width in screen pixels
    for (const QPoint corner : corners) {
        const int row = (corner.y() + picture.height() / 2) * scale;
        int start = corner.x() * scale;
        while (start < (corner.x() + picture.width()) * scale && qGray(shown.pixel(start, row)) > 0)
            ++start;
        int end = start;
        while (end < shown.width() && qGray(shown.pixel(end, row)) == 0)
            ++end;
        runs.append({start - corner.x() * scale, end - start});
    }
    EXPECT_GT(runs.first().second, 0);
    const QList<std::pair<int, int>> alike(4, runs.first());
    EXPECT_EQ(runs, alike);
}

struct FactorCase {
    const char* asSet;
    const char* whole;
};

TEST(WholeScaleFactors, RoundEachFactorToTheNearestWholeNumberAtLeastOne) {
    const FactorCase factors[] = {
        {"1.5", "2"}, {"1.25", "1"}, {"1.75", "2"},   {"2", "2"}, {"2.5", "3"},       {" 1.5 ", "2"},
        {"0.5", "1"}, {"0.25", "1"}, {"3.4999", "3"}, {"", ""},   {"grand", "grand"},
    };
    for (const FactorCase& c : factors)
        EXPECT_EQ(WholeScaleFactors::rounded(c.asSet), QByteArray(c.whole)) << c.asSet;
    const FactorCase lists[] = {
        {"1.5", "2"},
        {"1.5;1.25", "2;1"},
        {"eDP-1=1.5;HDMI-1=1", "eDP-1=2;HDMI-1=1"},
        {"eDP-1=1.5;", "eDP-1=2;"},
        {"DP=1=1.5", "DP=1=2"},
    };
    for (const FactorCase& c : lists)
        EXPECT_EQ(WholeScaleFactors::roundedList(c.asSet), QByteArray(c.whole)) << c.asSet;
}

} // namespace

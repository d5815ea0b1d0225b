#include "support/FormDriver.h"

#include <QFrame>
#include <gtest/gtest.h>
#include <set>

// Run with a device pixel ratio of 2: the page and the thumbnails stay pixel-crisp, without blur, while
// the layout keeps its logical pixels.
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

} // namespace

#include "model/Canvas.h"
#include "model/Page.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QImage noise(QSize size, QRandomGenerator& random) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xFF000000u | random.generate();
    }
    return image;
}

// A paste and a copy larger than the caches, at places off the 16-byte boundaries: the pixels are those
// drawn and copied, the page beside them is left, and undo gives it back.
TEST(LargeCopy, APasteAndACopyOfItAreExact) {
    const QSize picture(2101, 2003);
    QRandomGenerator random(20270102);
    Page page(QSize(2300, 2100));
    page.replace(Bitmap{noise({2300, 2100}, random), {}});
    page.takeSnapshot();
    const QImage before = std::get<Bitmap>(page.picture()).image.copy();
    const QImage pasted = noise(picture, random);
    Canvas canvas = page.canvas();
    canvas.setCopyMode(CopyMode::SourceCopy);
    canvas.draw(3, 5, pasted);
    const QImage& after = std::get<Bitmap>(page.picture()).image;
    EXPECT_EQ(after.copy(3, 5, picture.width(), picture.height()), pasted);
    QImage outside = after.copy();
    for (int y = 5; y < 5 + picture.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(before.constScanLine(y)) + 3, picture.width(),
                    reinterpret_cast<QRgb*>(outside.scanLine(y)) + 3);
    EXPECT_EQ(outside, before);
    EXPECT_EQ(canvas.copyRegion(QRect(QPoint(3, 5), picture)), pasted);
    page.undo();
    EXPECT_EQ(std::get<Bitmap>(page.picture()).image, before);
}

} // namespace

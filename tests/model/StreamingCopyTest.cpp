#include "model/StreamingCopy.h"

#include "model/Canvas.h"
#include "model/Page.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace {

// Every start against the 16-byte boundaries, and counts below, at and past a store of four pixels: the
// pixels copied are the source's, and those either side of the row are left.
TEST(StreamingCopy, CopiesTheRowExactlyAndNothingBesideIt) {
    std::vector<QRgb> from(64);
    std::iota(from.begin(), from.end(), 0xFF000100u);
    for (const bool streaming : {false, true}) {
        for (std::size_t start = 0; start < 4; ++start) {
            for (const std::size_t count : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 33u}) {
                std::vector<QRgb> to(64, 0xDEADBEEFu);
                StreamingCopy::row(to.data() + 1 + start, from.data() + 2, count, streaming);
                StreamingCopy::done(streaming);
                for (std::size_t i = 0; i < to.size(); ++i) {
                    const bool copied = i >= 1 + start && i < 1 + start + count;
                    ASSERT_EQ(to[i], copied ? from[i - 1 - start + 2] : 0xDEADBEEFu)
                        << "streaming " << streaming << ", start " << start << ", count " << count << ", at "
                        << i;
                }
            }
        }
    }
}

QImage noise(QSize size, QRandomGenerator& random) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = 0xFF000000u | random.generate();
    }
    return image;
}

// A paste and a copy large enough to stream, at places off the 16-byte boundaries: the pixels are those
// drawn and copied, the page beside them is left, and undo gives it back.
TEST(StreamingCopy, ALargePasteAndCopyOfItAreExact) {
    const QSize picture(2101, 2003);
    ASSERT_TRUE(StreamingCopy::pays(std::size_t(picture.width()) * std::size_t(picture.height())));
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

#pragma once

#include "metafile/PainterTarget.h"
#include "metafile/RasterOpScan.h"
#include "metafile/RenderOnWhite.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdint>

// What the two metafile targets share: playing the records onto pictures as the page shows them.
namespace fuzz {

inline constexpr int playedSide = 64;
// Pixels of the framed picture at most: within the fuzzers' memory limit, and large enough that a
// record whose cost grows with the rows of the frame shows as a time-out.
inline constexpr std::int64_t maxFramedPixels = std::int64_t{1} << 20;
// The pixels that the drawing of a picture may cover in all, as the preview's limit does it: under the
// sanitizers the program's own pixel loops take ten to twenty times as long as in the program, where the
// picture's work (RenderBudget::pictureWork) bounds what the area of its drawings costs. So what times
// out here is a cost that the area does not account for.
inline constexpr double maxCoveredSmall = double(1 << 22);  // 1024 pictures of 64 x 64
inline constexpr double maxCoveredFramed = double(1 << 24); // 16 of the largest framed

// Plays with `Player` (EmfPlayer or WmfPlayer) onto a white RGB32 picture of 64 x 64 pixels: the
// records' coordinates are mapped onto it, so every record is drawn and clipped as on the page, at a
// cost that does not depend on the picture frame a file announces, covering maxCoveredSmall pixels at most.
template <class Player, class Reader> void playSmall(const Reader& reader) {
    QImage image(playedSide, playedSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const RenderBudget::PixelLimit limit(maxCoveredSmall);
    PainterTarget target(painter, RasterOpScan::combinesPixels(reader));
    try {
        Player(reader, target, QSize(playedSide, playedSide)).play();
    } catch (const RenderBudget::Spent&) {
        // What opening does too: the picture drawn as far as its work allows.
    } catch (const RenderBudget::Exceeded&) {
        // What the preview does: no picture.
    }
}

// The picture's frame, or a frame of its proportions with maxFramedPixels pixels when it is larger.
inline QSize framedSize(QSize frame) {
    const double pixels = double(frame.width()) * double(frame.height());
    if (pixels <= double(maxFramedPixels))
        return frame;
    const double scale = std::sqrt(double(maxFramedPixels) / pixels);
    return QSize(std::max(1, int(frame.width() * scale)), std::max(1, int(frame.height() * scale)));
}

// Renders the picture as opening it does, at framedSize(frame), covering maxCoveredFramed pixels at most.
template <class Player, class Reader> void playFramed(const Reader& reader, QSize frame) {
    const QSize size = framedSize(frame);
    const RenderBudget::PixelLimit limit(maxCoveredFramed);
    try {
        const MetafileRender shown = renderOnWhite<Player>(reader, size, QImage(size, QImage::Format_RGB32));
        (void)shown;
    } catch (const RenderBudget::Exceeded&) {
        // What the preview does: no picture.
    }
}

} // namespace fuzz

#pragma once

#include "files/metafile/PainterTarget.h"
#include "files/metafile/RasterOpScan.h"

#include <QImage>
#include <QPainter>

// What the two metafile targets share: a small picture to play the records onto. The records'
// coordinates are mapped onto its 64 x 64 pixels, so every record is drawn and clipped as on the page, at
// a cost that does not depend on the picture frame a file announces.
namespace fuzz {

inline constexpr int playedSide = 64;

// Plays with `Player` (EmfPlayer or WmfPlayer) onto a white RGB32 picture, as the page shows it.
template <class Player, class Reader> void playSmall(const Reader& reader) {
    QImage image(playedSide, playedSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterTarget target(painter, RasterOpScan::combinesPixels(reader));
    Player(reader, target, QSize(playedSide, playedSide)).play();
}

} // namespace fuzz

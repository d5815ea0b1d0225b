#pragma once

#include "metafile/PainterTarget.h"
#include "metafile/RasterOpScan.h"

#include <QImage>
#include <QPainter>
#include <new>
#include <utility>

// Plays a metafile (an EmfPlayer or a WmfPlayer over its reader) onto a white picture of `size`, returned
// as ARGB32_Premultiplied: one image of the frame, converted in place. Throws std::bad_alloc when memory
// refuses the picture. A picture that combines pixels by raster operations is drawn without
// anti-aliasing throughout.
template <typename Player, typename Reader> QImage renderOnWhite(const Reader& reader, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull() && !size.isEmpty())
        throw std::bad_alloc();
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PainterTarget target(painter, RasterOpScan::combinesPixels(reader));
        Player player(reader, target, size);
        player.play();
    }
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

#pragma once

#include "metafile/PainterTarget.h"
#include "metafile/RasterOpScan.h"
#include "metafile/RenderBudget.h"

#include <QImage>
#include <QPainter>
#include <new>
#include <utility>

// A metafile's picture as drawn: all of its records, or those before the first whose drawing would take
// the picture past its work (RenderBudget::pictureWork), the rest left undrawn.
struct MetafileRender {
    QImage image; // ARGB32_Premultiplied
    bool complete = true;
};

// Plays a metafile (an EmfPlayer or a WmfPlayer over its reader) onto `frame`, an RGB32 image of the
// picture's size whose pixels are not yet set, made white first; returned as ARGB32_Premultiplied, the
// same image converted in place. Throws std::bad_alloc for a null frame of a picture that is not empty
// (memory refused it). A picture that combines pixels by raster operations is drawn without
// anti-aliasing throughout.
template <typename Player, typename Reader>
MetafileRender renderOnWhite(const Reader& reader, QSize size, QImage frame) {
    if (frame.isNull() && !size.isEmpty())
        throw std::bad_alloc();
    frame.fill(Qt::white);
    bool complete = true;
    {
        QPainter painter(&frame);
        PainterTarget target(painter, RasterOpScan::combinesPixels(reader));
        Player player(reader, target, size);
        try {
            player.play();
        } catch (const RenderBudget::Spent&) {
            complete = false;
        }
    }
    return {std::move(frame).convertToFormat(QImage::Format_ARGB32_Premultiplied), complete};
}

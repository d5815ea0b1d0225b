#include "files/metafile/WmfClip.h"

#include <QPolygon>
#include <QRegion>
#include <cmath>

namespace {

// Whether the path is made of lines across and down only, so that a region of record units holds it
// exactly.
bool axisAligned(const QPainterPath& path) {
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isCurveTo())
            return false;
        if (e.isLineTo()) {
            const QPainterPath::Element before = path.elementAt(i - 1);
            if (e.x != before.x && e.y != before.y)
                return false;
        }
    }
    return true;
}

QRect scaled(const QRect& r, double factor) {
    const int left = static_cast<int>(std::lround(r.x() * factor));
    const int top = static_cast<int>(std::lround(r.y() * factor));
    const int right = static_cast<int>(std::lround((r.x() + r.width()) * factor));
    const int bottom = static_cast<int>(std::lround((r.y() + r.height()) * factor));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

WmfClip WmfClip::of(const QPainterPath& clip, double unitsPerPixel, const QRect& picture) {
    // The scale of the region's grid, in grid cells a pixel: halved while the area takes too many
    // rectangles, down to a grid of 64 pixels.
    double cells = axisAligned(clip) ? unitsPerPixel : 1;
    for (;;) {
        const double toUnits = unitsPerPixel / cells;
        const QRect grid = scaled(picture, 1 / toUnits).adjusted(-1, -1, 1, 1);
        const QPolygon polygon = clip.toFillPolygon(QTransform::fromScale(cells, cells)).toPolygon();
        const QRegion region = QRegion(polygon, clip.fillRule()) & grid;
        const QRegion holes = QRegion(region.boundingRect()) - region;
        const bool coarsest = cells <= 1.0 / 64;
        if (holes.rectCount() <= static_cast<int>(maxHoles) || coarsest) {
            WmfClip result;
            result.bounds = scaled(region.boundingRect(), toUnits) & picture;
            if (holes.rectCount() <= static_cast<int>(maxHoles))
                for (const QRect& hole : holes)
                    result.holes.push_back(scaled(hole, toUnits));
            return result;
        }
        cells /= 2;
    }
}

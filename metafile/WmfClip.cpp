#include "metafile/WmfClip.h"

#include "metafile/SpanFill.h"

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

WmfClip WmfClip::of(const QPainterPath& area, double unitsPerPixel, const QRect& picture) {
    // Only the part within the picture is followed: far coordinates would not fit the grid's integers.
    const QRectF frame = QRectF(scaled(picture, 1 / unitsPerPixel)).adjusted(-1, -1, 1, 1);
    WmfClip result;
    // An area of more edges than its rectangles could follow is not traced at all: tracing it would
    // cost more than the records could hold.
    if (area.elementCount() > static_cast<int>(16 * maxHoles)) {
        result.bounds = scaled((area.boundingRect() & frame).toAlignedRect(), unitsPerPixel) & picture;
        return result;
    }
    QPainterPath framePath;
    framePath.addRect(frame);
    const QPainterPath clip = area.intersected(framePath);
    // The grid the area is followed on, in cells a pixel: record units for straight edges, else pixels,
    // then coarser while the area takes too many rectangles. Past the coarsest, its bounds stand for it.
    const double finest = axisAligned(clip) ? unitsPerPixel : 1;
    bool bounded = false;
    for (const double cells : {finest, 1.0, 0.25, 1.0 / 16}) {
        if (cells > finest)
            continue;
        const double toUnits = unitsPerPixel / cells;
        const QRect grid = scaled(picture, 1 / toUnits).adjusted(-1, -1, 1, 1);
        const QPolygon polygon = clip.toFillPolygon(QTransform::fromScale(cells, cells)).toPolygon();
        // QRegion takes the square of the edges crossing a row (a zig-zag of 900 points: minutes).
        const std::vector<QPolygonF> shape{QPolygonF(polygon)};
        const bool crowded = SpanFill::crossings(shape, grid).most > SpanFill::crowdedEdges;
        // Crowded, it would take more rectangles than the records hold on any grid but the coarsest.
        if (crowded && cells != 1.0 / 16)
            continue;
        const QRegion region =
            (crowded ? SpanFill::region(shape, clip.fillRule(), grid) : QRegion(polygon, clip.fillRule())) &
            grid;
        const QRegion holes = QRegion(region.boundingRect()) - region;
        if (!bounded) // the bounds as exactly as the grid allows, whatever is taken out
            result.bounds = scaled(region.boundingRect(), toUnits) & picture;
        bounded = true;
        if (holes.rectCount() <= static_cast<int>(maxHoles)) {
            for (const QRect& hole : holes)
                result.holes.push_back(scaled(hole, toUnits));
            return result;
        }
    }
    return result;
}

#include "metafile/WmfClip.h"

#include "metafile/ConvexClip.h"
#include "metafile/SpanFill.h"

#include <QPolygon>
#include <QRegion>
#include <array>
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

WmfClip WmfClip::of(const QPainterPath& area, double unitsPerPixel, const QRect& picture, double& workLeft) {
    // Only the part within the picture is followed: far coordinates would not fit the grid's integers.
    const QRectF frame = QRectF(scaled(picture, 1 / unitsPerPixel)).adjusted(-1, -1, 1, 1);
    WmfClip result;
    result.bounds = scaled((area.boundingRect() & frame).toAlignedRect(), unitsPerPixel) & picture;
    // An area of more edges than its rectangles could follow is not traced at all: tracing it would
    // cost more than the records could hold.
    if (area.elementCount() > static_cast<int>(16 * maxHoles))
        return result;
    // Cut to the frame polygon by polygon: Qt's path clipper would take the square of the area's crossings.
    QPainterPath clip;
    clip.setFillRule(area.fillRule());
    for (const QPolygonF& p : area.toSubpathPolygons()) {
        const QPolygonF kept = ConvexClip::clip(p, frame);
        if (kept.size() >= 3) {
            clip.addPolygon(kept);
            clip.closeSubpath();
        }
    }
    // The grid the area is followed on, in cells a pixel: record units for straight edges, else pixels,
    // then coarser while the area takes too many rectangles. Past the coarsest, its bounds stand for it.
    const double finest = axisAligned(clip) ? unitsPerPixel : 1;
    const std::array<double, 4> grids{finest, 1.0, 0.25, 1.0 / 16};
    bool bounded = false;
    for (std::size_t i = 0; i < grids.size(); ++i) {
        const double cells = grids[i];
        if (cells > finest || (i > 0 && cells == finest))
            continue;
        const double toUnits = unitsPerPixel / cells;
        const QRect grid = scaled(picture, 1 / toUnits).adjusted(-1, -1, 1, 1);
        const QPolygon polygon = clip.toFillPolygon(QTransform::fromScale(cells, cells)).toPolygon();
        const std::vector<QPolygonF> shape{QPolygonF(polygon)};
        const SpanFill::Crossings crossings = SpanFill::crossings(shape, grid);
        const double work = crossings.total + grid.height();
        if (work > workLeft)
            return result;
        workLeft -= work;
        // Crowded, it would take more rectangles than the records hold on any grid but the coarsest.
        const bool crowded = crossings.most > SpanFill::crowdedEdges;
        if (crowded && cells != 1.0 / 16)
            continue;
        // QRegion takes the square of its rectangles (a comb of 900 sides: a quarter of a second a grid)
        // where the spans take their number.
        const bool manySpans = crowded || crossings.total > regionSpans;
        const QRegion region =
            (manySpans ? SpanFill::region(shape, clip.fillRule(), grid) : QRegion(polygon, clip.fillRule())) &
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

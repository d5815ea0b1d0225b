#pragma once

#include <QPolygonF>
#include <QRectF>

// The part of a convex polygon inside a convex window, as a convex polygon of the same orientation
// (fewer than 3 points when they do not overlap). Each crossing of a side is computed from the side's
// ends taken in one order whichever way the polygon runs along it, so that two polygons sharing a side
// are cut at the very same points and still meet without a gap.
namespace ConvexClip {

QPolygonF clip(const QPolygonF& polygon, const QPolygonF& window);
QPolygonF clip(const QPolygonF& polygon, const QRectF& window);
// The part of a convex polygon on the side of the line a-b where `inside` lies, the line included.
QPolygonF keepSide(const QPolygonF& polygon, QPointF a, QPointF b, QPointF inside);

} // namespace ConvexClip

#pragma once

#include <QPointF>

// Sides of polygons worked out alike whichever polygon they belong to: a side's ends are taken in one
// order, so that two polygons sharing a side find the very same crossings with it and meet without a gap.
namespace SideOrder {

// Whether p comes first of a side's ends: the upper one, or the left one of a side across.
inline bool before(QPointF p, QPointF q) {
    return p.y() < q.y() || (p.y() == q.y() && p.x() < q.x());
}

// Which side of the line a-b the point p lies on, and how far: the cross product of b - a and p - a,
// twice the signed area of the triangle a-b-p.
inline double cross(QPointF a, QPointF b, QPointF p) {
    return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

} // namespace SideOrder

#include "metafile/ConvexClip.h"

#include "metafile/SideOrder.h"

#include <utility>

namespace {

using SideOrder::before;
using SideOrder::cross;

// Where the segment p-q crosses the line a-b, from its ends in a fixed order.
QPointF crossing(QPointF p, QPointF q, QPointF a, QPointF b) {
    if (before(q, p))
        std::swap(p, q);
    const double dp = cross(a, b, p);
    const double dq = cross(a, b, q);
    const double t = dp / (dp - dq);
    return p + (q - p) * t;
}

// Keeps what lies on the side of a-b that `sign` names (+1 left, -1 right), the line included.
QPolygonF halfPlane(const QPolygonF& polygon, QPointF a, QPointF b, double sign) {
    QPolygonF kept;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF p = polygon[i];
        const QPointF q = polygon[(i + 1) % polygon.size()];
        const bool pIn = sign * cross(a, b, p) >= 0;
        const bool qIn = sign * cross(a, b, q) >= 0;
        if (pIn)
            kept << p;
        if (pIn != qIn)
            kept << crossing(p, q, a, b);
    }
    return kept;
}

} // namespace

QPolygonF ConvexClip::clip(const QPolygonF& polygon, const QPolygonF& window) {
    if (window.size() < 3)
        return {};
    double area = 0;
    for (qsizetype i = 0; i < window.size(); ++i)
        area += cross(window[0], window[i], window[(i + 1) % window.size()]);
    if (area == 0)
        return {};
    const double sign = area > 0 ? 1 : -1;
    QPolygonF kept = polygon;
    for (qsizetype i = 0; i < window.size() && kept.size() >= 3; ++i)
        kept = halfPlane(kept, window[i], window[(i + 1) % window.size()], sign);
    return kept.size() >= 3 ? kept : QPolygonF();
}

QPolygonF ConvexClip::keepSide(const QPolygonF& polygon, QPointF a, QPointF b, QPointF inside) {
    const QPolygonF kept = halfPlane(polygon, a, b, cross(a, b, inside) > 0 ? 1 : -1);
    return kept.size() >= 3 ? kept : QPolygonF();
}

QPolygonF ConvexClip::clip(const QPolygonF& polygon, const QRectF& window) {
    return clip(polygon,
                QPolygonF({window.topLeft(), window.topRight(), window.bottomRight(), window.bottomLeft()}));
}

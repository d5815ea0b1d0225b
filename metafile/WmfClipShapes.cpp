#include "metafile/WmfClipShapes.h"

#include "metafile/ConvexClip.h"
#include "metafile/SideCrossings.h"
#include "metafile/SideOrder.h"

#include <algorithm>
#include <vector>

using SideOrder::cross;

namespace {

// Side tests that cutting lines may take for one shape: a few milliseconds.
constexpr qsizetype maxLineWork = qsizetype{1} << 24;

qsizetype sideCount(const QList<QPolygonF>& polygons) {
    qsizetype count = 0;
    for (const QPolygonF& p : polygons)
        count += p.size();
    return count;
}

QPainterPath pathOf(const QList<QPolygonF>& polygons, Qt::FillRule rule) {
    QPainterPath path;
    path.setFillRule(rule);
    for (const QPolygonF& p : polygons) {
        path.addPolygon(p);
        path.closeSubpath();
    }
    return path;
}

QRectF boundsOf(const QList<QPolygonF>& polygons) {
    QRectF bounds;
    for (const QPolygonF& p : polygons)
        bounds = bounds.isNull() ? p.boundingRect() : bounds.united(p.boundingRect());
    return bounds;
}

bool isRectangle(const QList<QPolygonF>& polygons) {
    if (polygons.size() != 1)
        return false;
    QPolygonF corners;
    for (QPointF p : polygons.front())
        if (corners.isEmpty() || (p != corners.back() && p != corners.front()))
            corners << p;
    if (corners.size() != 4)
        return false;
    for (qsizetype i = 0; i < 4; ++i) {
        const QPointF a = corners[i];
        const QPointF b = corners[(i + 1) % 4];
        if (a.x() != b.x() && a.y() != b.y())
            return false;
    }
    return true;
}

} // namespace

std::optional<WmfClipShapes> WmfClipShapes::of(const QPainterPath& clip, const QRectF& frame) {
    const QList<QPolygonF> polygons = clip.toSubpathPolygons();
    if (sideCount(polygons) > maxSides)
        return std::nullopt;
    WmfClipShapes area;
    // Only the part within the frame matters, and far coordinates would cost the intersection its
    // precision.
    for (const QPolygonF& p : polygons) {
        const QPolygonF kept = ConvexClip::clip(p, frame);
        if (kept.size() >= 3)
            area.m_polygons.push_back(kept);
    }
    area.m_path = pathOf(area.m_polygons, clip.fillRule());
    area.m_bounds = boundsOf(area.m_polygons);
    area.m_rectangle = isRectangle(area.m_polygons);
    area.m_sides = sideCount(area.m_polygons);
    return area;
}

bool WmfClipShapes::holds(const QRectF& rect) const {
    const QRectF around = rect.adjusted(-0.5, -0.5, 0.5, 0.5);
    if (m_polygons.isEmpty() || !m_bounds.contains(around))
        return false;
    return m_rectangle || m_path.contains(around);
}

bool WmfClipShapes::misses(const QRectF& rect) const {
    const QRectF around = rect.adjusted(-0.5, -0.5, 0.5, 0.5);
    if (m_polygons.isEmpty() || !m_bounds.intersects(around))
        return true;
    return !m_rectangle && !m_path.intersects(around);
}

std::optional<QPainterPath> WmfClipShapes::fill(const QList<QPolygonF>& shape, Qt::FillRule rule,
                                                qsizetype& sidesLeft) const {
    const QRectF bounds = boundsOf(shape);
    if (misses(bounds))
        return QPainterPath();
    if (holds(bounds))
        return pathOf(shape, rule);
    // Cut to the area's bounds first: within a rectangle that is all, and otherwise it keeps the
    // intersection's coordinates near the area.
    QList<QPolygonF> near;
    for (const QPolygonF& p : shape) {
        const QPolygonF kept = ConvexClip::clip(p, m_bounds);
        if (kept.size() >= 3)
            near.push_back(kept);
    }
    if (m_rectangle || near.isEmpty())
        return pathOf(near, rule);
    const qsizetype sides = sideCount(near) + m_sides;
    if (sides > maxSides || sides > sidesLeft ||
        SideCrossings::count(near + m_polygons, maxCrossings) > maxCrossings)
        return std::nullopt;
    sidesLeft -= sides;
    return pathOf(near, rule).intersected(m_path);
}

bool WmfClipShapes::inside(QPointF p) const {
    // Half-open on the sides, as a region holds its pixels: a point on a left or top side is in.
    int winding = 0;
    for (const QPolygonF& polygon : m_polygons)
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            const QPointF a = polygon[i];
            const QPointF b = polygon[(i + 1) % polygon.size()];
            if (a.y() <= p.y()) {
                if (b.y() > p.y() && cross(a, b, p) > 0)
                    ++winding;
            } else if (b.y() <= p.y() && cross(a, b, p) < 0) {
                --winding;
            }
        }
    return m_path.fillRule() == Qt::WindingFill ? winding != 0 : winding % 2 != 0;
}

std::optional<QList<QPolygonF>> WmfClipShapes::lines(const QList<QPolygonF>& lines,
                                                     qsizetype& sidesLeft) const {
    const qsizetype cost = sideCount(lines) + m_sides;
    if (cost > sidesLeft)
        return std::nullopt;
    sidesLeft -= cost;
    QList<QPolygonF> kept;
    const std::vector<SideCrossings::Side> sides = SideCrossings::sidesOf(m_polygons);
    qsizetype work = 0;
    for (const QPolygonF& line : lines) {
        const QRectF bounds = line.boundingRect();
        if (misses(bounds))
            continue;
        if (holds(bounds)) {
            kept.push_back(line);
            continue;
        }
        bool open = false; // whether the last piece kept reaches the current point
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            const QPointF a = line[i];
            const QPointF b = line[i + 1];
            std::vector<double> cuts{0, 1};
            for (const SideCrossings::Side& s : sides) {
                const double d1 = cross(s.a, s.b, a);
                const double d2 = cross(s.a, s.b, b);
                if ((d1 < 0) == (d2 < 0) || d1 == d2)
                    continue;
                const double t = d1 / (d1 - d2);
                const QPointF at = a + (b - a) * t;
                // Only where the line meets the side itself, not its extension.
                const double along = QPointF::dotProduct(at - s.a, s.b - s.a);
                if (along >= 0 && along <= QPointF::dotProduct(s.b - s.a, s.b - s.a) && t > 0 && t < 1)
                    cuts.push_back(t);
            }
            std::sort(cuts.begin(), cuts.end());
            work += static_cast<qsizetype>(sides.size() * cuts.size());
            if (work > maxLineWork)
                return std::nullopt;
            for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
                if (cuts[k + 1] <= cuts[k])
                    continue;
                const QPointF from = a + (b - a) * cuts[k];
                const QPointF to = a + (b - a) * cuts[k + 1];
                if (!inside((from + to) / 2)) {
                    open = false;
                    continue;
                }
                if (!open)
                    kept.push_back(QPolygonF{from});
                kept.back() << to;
                open = true;
            }
        }
    }
    return kept;
}

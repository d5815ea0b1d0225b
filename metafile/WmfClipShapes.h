#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <optional>

// Shapes cut to a clipping area before they are written, so that a Windows metafile draws them clipped
// without any clip record, whichever reader plays it. Everything is in record units and of straight
// sides (curves flattened before). Cutting is bounded: a shape and a clip of more sides, or whose sides
// cross more often, than their cut could be worked out in a few milliseconds are not cut (nullopt), and
// the caller falls back on clip records.
class WmfClipShapes {
public:
    // Sides of a shape and its clip together past which nothing is cut: the intersection's time grows
    // with their square, a few milliseconds at this many.
    static constexpr qsizetype maxSides = 2048;
    // Crossings of sides (of the shape with itself or with the clip) past which a fill is not cut: the
    // time of an intersection grows faster still with them.
    static constexpr qsizetype maxCrossings = 500;
    // Sides that the shapes of one picture and their clips may bring to cutting in all, about a second.
    static constexpr qsizetype maxSidesForAPicture = qsizetype{1} << 19;

    // The area within `clip` (its subpaths closed, with its fill rule) and `frame`, unless it has more
    // sides than maxSides.
    static std::optional<WmfClipShapes> of(const QPainterPath& clip, const QRectF& frame);

    const QRectF& bounds() const { return m_bounds; }
    // Whether everything within `rect` lies in the area, or nothing does (false when unsure). A rectangle
    // of no width or height (a line's bounds) counts with a little around it.
    bool holds(const QRectF& rect) const;
    bool misses(const QRectF& rect) const;
    // The part of the filled `shape` (closed polygons with `rule`) within the area. `sidesLeft` is what
    // the picture may still cut: the sides of the shape and of the area are taken from it.
    std::optional<QPainterPath> fill(const QList<QPolygonF>& shape, Qt::FillRule rule,
                                     qsizetype& sidesLeft) const;
    // The parts of the polylines `lines` within the area, each cut where it crosses the area's edge.
    std::optional<QList<QPolygonF>> lines(const QList<QPolygonF>& lines, qsizetype& sidesLeft) const;

private:
    bool inside(QPointF p) const;

    QList<QPolygonF> m_polygons; // closed
    QPainterPath m_path;
    QRectF m_bounds;
    bool m_rectangle = false;
    qsizetype m_sides = 0;
};

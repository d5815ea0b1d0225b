#pragma once

#include <QBrush>
#include <QPolygonF>
#include <QRect>
#include <QRegion>
#include <vector>

class QPainter;

// Fills polygons without anti-aliasing row by row, in spans of whole pixels: each pixel whose centre the
// polygons hold under their fill rule, as Qt's aliased fill takes them. Qt's rasterizer walks its list
// of edges for each one that crosses a row, so a shape whose rows cross hundreds of edges costs the
// square of them (a zig-zag polygon of 900 points over 8192 rows took 9 s); here a row costs its
// crossings, sorted.
class SpanFill {
public:
    // The edges crossing one row past which Qt's rasterizer is slower than these spans.
    static constexpr int crowdedEdges = 48;

    // How many edges of `polygons` (each closed) cross pixel centres in the rows of `clip`: the most in
    // one row and the total over the rows.
    struct Crossings {
        int most = 0;
        double total = 0;
    };
    static Crossings crossings(const std::vector<QPolygonF>& polygons, const QRect& clip);

    // Fills `polygons` within `clip` with `brush` on `painter`, through its clip and composition mode
    // (its transform reset).
    static void fill(QPainter& painter, const std::vector<QPolygonF>& polygons, Qt::FillRule rule,
                     const QBrush& brush, const QRect& clip);

    // The same pixels within `clip` as a region, to clip to: Qt rasterizes a clip path as it fills one.
    static QRegion region(const std::vector<QPolygonF>& polygons, Qt::FillRule rule, const QRect& clip);
};

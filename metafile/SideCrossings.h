#pragma once

#include <QList>
#include <QPolygonF>
#include <vector>

// How often the sides of closed polygons cross one another. Qt's path clipper (QPainterPath's
// simplified, intersected, united and subtracted) takes time that grows with the square of those
// crossings: a comb of 900 sides crossing 21,000 times takes a second, 43,000 times four.
namespace SideCrossings {

struct Side {
    QPointF a, b;
    double left, right, top, bottom;
};
// The sides of `polygons`, each closed, but those of no length.
std::vector<Side> sidesOf(const QList<QPolygonF>& polygons);

// Pair tests a side that finding out may take: sides that overlap across in great numbers without
// crossing (long sides side by side) count as crossing too often.
constexpr qsizetype testsPerSide = 256;

// How often the sides of `polygons`, each closed, cross one another, counted up to `most` + 1: more than
// `most` times, or too many sides overlap across to find out.
qsizetype count(const QList<QPolygonF>& polygons, qsizetype most);

} // namespace SideCrossings

// What Qt's path clipper may be given while one picture is drawn: paths whose sides cross one another
// a thousand times at most, a few milliseconds each, and sides and crossings up to about a second in all.
class ClipperAllowance {
public:
    static constexpr qsizetype maxCrossings = 1024;
    static constexpr qsizetype maxWork = qsizetype{1} << 18;

    // Whether the clipper may combine `polygons`. Their sides are taken from the allowance either way,
    // since counting costs them too, and their crossings with them.
    bool take(const QList<QPolygonF>& polygons);

private:
    qsizetype m_workLeft = maxWork;
};

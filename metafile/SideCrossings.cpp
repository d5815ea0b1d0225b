#include "metafile/SideCrossings.h"

#include "metafile/SideOrder.h"

#include <algorithm>
#include <vector>

namespace {

using SideCrossings::Side;

// Whether the sides cross properly: each one's ends strictly on both sides of the other's line.
bool cross(const Side& s, const Side& t) {
    using SideOrder::cross;
    const double d1 = cross(s.a, s.b, t.a);
    const double d2 = cross(s.a, s.b, t.b);
    const double d3 = cross(t.a, t.b, s.a);
    const double d4 = cross(t.a, t.b, s.b);
    return ((d1 < 0 && d2 > 0) || (d1 > 0 && d2 < 0)) && ((d3 < 0 && d4 > 0) || (d3 > 0 && d4 < 0));
}

} // namespace

std::vector<Side> SideCrossings::sidesOf(const QList<QPolygonF>& polygons) {
    std::vector<Side> sides;
    for (const QPolygonF& p : polygons)
        for (qsizetype i = 0; i < p.size(); ++i) {
            const QPointF a = p[i];
            const QPointF b = p[(i + 1) % p.size()];
            if (a != b)
                sides.push_back({a, b, std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()),
                                 std::max(a.y(), b.y())});
        }
    return sides;
}

qsizetype SideCrossings::count(const QList<QPolygonF>& polygons, qsizetype most) {
    std::vector<Side> sides = sidesOf(polygons);
    // A sweep across: only sides whose spans across overlap are tested.
    std::sort(sides.begin(), sides.end(), [](const Side& s, const Side& t) { return s.left < t.left; });
    const auto mostTests = static_cast<qsizetype>(sides.size()) * testsPerSide;
    qsizetype tests = 0;
    qsizetype count = 0;
    for (std::size_t i = 0; i < sides.size(); ++i)
        for (std::size_t j = i + 1; j < sides.size() && sides[j].left <= sides[i].right; ++j) {
            if (++tests > mostTests)
                return most + 1;
            if (sides[j].top <= sides[i].bottom && sides[i].top <= sides[j].bottom &&
                cross(sides[i], sides[j]) && ++count > most)
                return count;
        }
    return count;
}

bool ClipperAllowance::take(const QList<QPolygonF>& polygons) {
    qsizetype sides = 0;
    for (const QPolygonF& p : polygons)
        sides += p.size();
    if (sides > m_workLeft) {
        m_workLeft = 0;
        return false;
    }
    const qsizetype crossings = SideCrossings::count(polygons, maxCrossings);
    const qsizetype work = sides + crossings;
    const bool affordable = crossings <= maxCrossings && work <= m_workLeft;
    m_workLeft -= std::min(work, m_workLeft);
    return affordable;
}

#pragma once

#include <QPointF>
#include <QRect>
#include <array>
#include <utility>

// The pixels of a triangle, row by row, as GDI fills a polygon: those whose centre it holds. A centre on
// a side goes to the triangle on that side's right (below, for a side across), so that two triangles
// sharing a side share none of its pixels and leave none between them: each side's crossing with a row
// is worked out from its ends in one order, whichever triangle it belongs to, and rounded alike.
class TriangleSpans {
public:
    explicit TriangleSpans(const std::array<QPointF, 3>& corners);

    // The part of `area` within the triangle's bounds (empty when they do not meet).
    QRect within(const QRect& area) const;
    // The pixels [first, end) of row y that the triangle holds, between the columns left and end (first ==
    // end when none).
    std::pair<int, int> row(int y, int left, int end) const;

private:
    struct Side {
        QPointF from, to; // from above to, or left of it on a row
        bool leftBound;   // the inside lies to the right of a slanted side, below one across
    };
    std::array<Side, 3> m_sides{};
    std::array<QPointF, 3> m_corners;
    bool m_empty = true; // no pixel at all: the corners on one line, or one not a number
};

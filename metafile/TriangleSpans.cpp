#include "metafile/TriangleSpans.h"

#include "metafile/SideOrder.h"

#include <algorithm>
#include <cmath>

using SideOrder::before;
using SideOrder::cross;

TriangleSpans::TriangleSpans(const std::array<QPointF, 3>& corners)
    : m_corners(corners) {
    for (std::size_t i = 0; i < 3; ++i) {
        QPointF a = corners[i];
        QPointF b = corners[(i + 1) % 3];
        if (before(b, a))
            std::swap(a, b);
        const double inside = cross(a, b, corners[(i + 2) % 3]);
        if (!(inside != 0) || !std::isfinite(inside))
            return;
        // cross() grows to the left along a slanted side and below a side across.
        const bool across = a.y() == b.y();
        m_sides[i] = {a, b, across ? inside > 0 : inside < 0};
    }
    m_empty = false;
}

QRect TriangleSpans::within(const QRect& area) const {
    if (m_empty || area.isEmpty())
        return {};
    double left = m_corners[0].x(), right = left, top = m_corners[0].y(), bottom = top;
    for (const QPointF p : m_corners) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    auto held = [](double v, int low, int high) {
        return static_cast<int>(std::clamp(v, double(low), double(high)));
    };
    const int x0 = held(std::floor(left), area.left(), area.right() + 1);
    const int x1 = held(std::ceil(right), area.left(), area.right() + 1);
    const int y0 = held(std::floor(top), area.top(), area.bottom() + 1);
    const int y1 = held(std::ceil(bottom), area.top(), area.bottom() + 1);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

std::pair<int, int> TriangleSpans::row(int y, int left, int end) const {
    if (m_empty)
        return {left, left};
    const double centre = y + 0.5;
    double first = left;
    double last = end;
    for (const Side& s : m_sides) {
        if (s.from.y() == s.to.y()) {
            // Across: the row is wholly inside it or wholly outside, a centre on it below.
            if (s.leftBound ? centre < s.from.y() : centre >= s.from.y())
                return {left, left};
            continue;
        }
        const double x =
            s.from.x() + (centre - s.from.y()) * (s.to.x() - s.from.x()) / (s.to.y() - s.from.y());
        // The first pixel whose centre is at x or past it.
        const double column = std::clamp(std::ceil(x - 0.5), double(left), double(end));
        if (std::isnan(column))
            return {left, left};
        if (s.leftBound)
            first = std::max(first, column);
        else
            last = std::min(last, column);
    }
    if (!(first < last))
        return {left, left};
    return {static_cast<int>(first), static_cast<int>(last)};
}

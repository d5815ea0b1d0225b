#pragma once

#include <QRect>
#include <QRectF>
#include <algorithm>
#include <cmath>

// The whole pixels that `area` touches within `within`, or an empty rectangle. The area is held to
// `within` before its edges become whole numbers: a file's coordinates under its world transform may
// lie far past what an int holds, or be no number at all, which holds no pixel.
inline QRect pixelsWithin(const QRectF& area, const QRect& within) {
    const QRectF r = area.normalized();
    const double left = std::max<double>(std::floor(r.left()), within.left());
    const double top = std::max<double>(std::floor(r.top()), within.top());
    const double right = std::min<double>(std::ceil(r.right()), within.left() + double(within.width()));
    const double bottom = std::min<double>(std::ceil(r.bottom()), within.top() + double(within.height()));
    if (!(left < right && top < bottom))
        return QRect();
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

#include "metafile/ShadingPieces.h"

#include "metafile/ConvexClip.h"
#include "metafile/SideOrder.h"
#include "metafile/TriangleShading.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

// How many pieces across the triangle a-b-c needs: enough that neighbours differ by levelsPerPiece at
// most, no more than its longest side holds pieces of pixelsPerPiece.
int wantedAcross(const TriangleShading& shading, QPointF a, QPointF b, QPointF c) {
    const auto va = shading.at(a);
    const auto vb = shading.at(b);
    const auto vc = shading.at(c);
    double range = 0;
    for (std::size_t k = 0; k < 3; ++k)
        range = std::max(range, std::max({va[k], vb[k], vc[k]}) - std::min({va[k], vb[k], vc[k]}));
    const double longest = std::max({length(b - a), length(c - b), length(a - c)});
    const double across = std::min(std::ceil(range / ShadingPieces::levelsPerPiece),
                                   std::floor(longest / ShadingPieces::pixelsPerPiece));
    return static_cast<int>(std::clamp(across, 1.0, double(ShadingPieces::maxAcross)));
}

// The triangle a-b-c grown about its incentre until each side has moved `overlap` pixels out (half its
// size at most, for a thin one).
QPolygonF grown(QPointF a, QPointF b, QPointF c) {
    const double la = length(c - b);
    const double lb = length(a - c);
    const double lc = length(b - a);
    const double perimeter = la + lb + lc;
    const double area = std::abs(SideOrder::cross(a, b, c)) / 2;
    if (!(perimeter > 0) || !(area > 0))
        return QPolygonF{a, b, c};
    const QPointF centre = (a * la + b * lb + c * lc) / perimeter;
    const double inradius = 2 * area / perimeter;
    const double scale = 1 + std::min(ShadingPieces::overlap / inradius, 0.5);
    auto out = [&](QPointF p) { return centre + (p - centre) * scale; };
    return QPolygonF{out(a), out(b), out(c)};
}

} // namespace

std::vector<ShadingPieces::Piece> ShadingPieces::cut(const MetafileTriangle& triangle, const QRectF& frame,
                                                     int allowed) {
    std::vector<Piece> pieces;
    if (!TriangleShading::placed(triangle))
        return pieces;
    const auto& p = triangle.corners;
    const QPolygonF shown = ConvexClip::clip(QPolygonF{p[0], p[1], p[2]}, frame);
    if (shown.isEmpty())
        return pieces;
    // The pieces reach `overlap` past the sides the triangle shares, into the triangles beside it in a
    // mesh; at the others they stop, where the picture's own edge is. Into a neighbour a-b-d they stay
    // within its sides a-d and b-d wherever those leave this triangle whole (its corner c on their
    // inside: the two make a convex corner there), so that they do not show past its outer sides.
    QPolygonF reach = ConvexClip::clip(grown(p[0], p[1], p[2]), frame);
    for (std::size_t i = 0; i < 3 && !reach.isEmpty(); ++i) {
        const QPointF a = p[i], b = p[(i + 1) % 3], c = p[(i + 2) % 3];
        if (!triangle.beyond[i]) {
            reach = ConvexClip::keepSide(reach, a, b, c);
            continue;
        }
        const QPointF d = *triangle.beyond[i];
        for (const auto& [end, other] : {std::pair(a, b), std::pair(b, a)}) {
            const double neighbour = SideOrder::cross(end, d, other);
            if (neighbour != 0 && SideOrder::cross(end, d, c) * neighbour >= 0)
                reach = ConvexClip::keepSide(reach, end, d, other);
        }
    }
    if (reach.isEmpty())
        return pieces;
    const TriangleShading shading(triangle);
    const auto fanTriangles = static_cast<int>(shown.size()) - 2;
    int left = std::min(maxAcross * maxAcross, allowed);
    for (int f = 0; f < fanTriangles; ++f) {
        const QPointF a = shown[0];
        const QPointF b = shown[f + 1];
        const QPointF c = shown[f + 2];
        const int share = std::max(0, left / (fanTriangles - f));
        const int across =
            std::max(1, std::min(wantedAcross(shading, a, b, c), static_cast<int>(std::sqrt(double(share)))));
        left -= across * across;
        if (across == 1 && fanTriangles == 1) {
            pieces.push_back({reach, shading.colourAt((a + b + c) / 3)});
            continue;
        }
        const QPointF u = (b - a) / across;
        const QPointF v = (c - a) / across;
        auto at = [&](int i, int j) { return a + u * i + v * j; };
        auto add = [&](QPointF q0, QPointF q1, QPointF q2) {
            const QPolygonF piece = ConvexClip::clip(grown(q0, q1, q2), reach);
            if (!piece.isEmpty())
                pieces.push_back({piece, shading.colourAt((q0 + q1 + q2) / 3)});
        };
        for (int j = 0; j < across; ++j)
            for (int i = 0; i + j < across; ++i) {
                add(at(i, j), at(i + 1, j), at(i, j + 1));
                if (i + j + 1 < across)
                    add(at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
            }
    }
    return pieces;
}

#pragma once

#include "metafile/MetafileTarget.h"

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <vector>

// A shaded triangle as flat pieces, for a Windows metafile, which has no shading. The part of the
// triangle inside the frame is cut, a triangle of its fan at a time, into k x k triangles like it, each in
// the colour at its centre: k is what keeps neighbouring pieces within levelsPerPiece of each other,
// with pieces no smaller than pixelsPerPiece across, at most maxAcross, and within the triangle's share
// of the picture's pieces. Each piece reaches `overlap` pixels over its neighbours, over the sides that
// the triangle shares with others too, so that readers that draw anti-aliased edges show no seam between
// them; at a side it shares with none, the pieces stop.
namespace ShadingPieces {

constexpr int levelsPerPiece = 4;
constexpr double pixelsPerPiece = 2;
constexpr int maxAcross = 16;                              // 256 pieces a triangle at most
constexpr int maxForAPicture = 16 * maxAcross * maxAcross; // shared out among the picture's triangles
constexpr double overlap = 0.5;

struct Piece {
    QPolygonF polygon; // output pixels
    QColor colour;
};

// The pieces of `triangle` (output pixels) inside `frame`: `allowed` at most, but at least one for each
// triangle of its fan.
std::vector<Piece> cut(const MetafileTriangle& triangle, const QRectF& frame, int allowed);

} // namespace ShadingPieces

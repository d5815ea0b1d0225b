#pragma once

#include "metafile/MetafileTarget.h"

#include <QColor>
#include <QPointF>
#include <QRgb>
#include <array>

// The colours across a shaded triangle: each channel the affine function of the position that takes each
// corner's value at that corner. A triangle too thin to show a change across it (less than 1/64 pixel
// from its longest side to the opposite corner) is in the mean of its corners throughout: no pixel could
// show more, and the slopes of so thin a triangle are out of all measure.
class TriangleShading {
public:
    explicit TriangleShading(const MetafileTriangle& triangle);

    // Whether the corners are all numbers: a corner that is not has no place on the page.
    static bool placed(const MetafileTriangle& triangle);

    // The channels (red, green, blue) at `point`, neither rounded nor held to 0-255.
    std::array<double, 3> at(QPointF point) const;
    // The colour at `point`, rounded and held to 0-255.
    QColor colourAt(QPointF point) const;
    // The opaque colours of `count` pixels along a row, the first one's centre at `first`. Pixels outside
    // the triangle take the channels held to 0-255.
    void fillRow(QRgb* row, int count, QPointF first) const;

private:
    QPointF m_origin;
    std::array<double, 3> m_base{}; // the channels at m_origin
    std::array<double, 3> m_dx{};   // their change a pixel to the right
    std::array<double, 3> m_dy{};   // and a pixel down
};

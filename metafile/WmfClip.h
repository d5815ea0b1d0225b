#pragma once

#include <QPainterPath>
#include <QRect>
#include <cstddef>
#include <vector>

// A clipping area as a Windows metafile holds it, in record units: the rectangle that IntersectClipRect
// narrows it to, less the rectangles that ExcludeClipRect takes out. Readers of these files follow those
// two records where many ignore clipping regions.
struct WmfClip {
    // Rectangles taken out past this many make the area coarser instead: a curved or ragged clip costs
    // a bounded number of records.
    static constexpr std::size_t maxHoles = 256;
    // The rows of its grids that tracing may follow for one picture, each side crossing a row counting
    // one: about a second.
    static constexpr double maxWorkForAPicture = double(1 << 25);
    // Sides crossing rows past which a region is made span by span rather than by QRegion.
    static constexpr double regionSpans = double(1 << 14);

    QRect bounds; // empty: nothing shows
    std::vector<QRect> holes;

    bool operator==(const WmfClip&) const = default;

    // `clip` in output pixels, of `unitsPerPixel` record units each, within `picture` (record units). An
    // area of straight lines across and down is kept to the record unit; any other is followed to the
    // output pixel, or more coarsely where it would take more than maxHoles rectangles, down to a grid of
    // 16 pixels; past that, only its bounds are kept. Each grid followed takes its work from `workLeft`;
    // past it, only the bounds are kept too.
    static WmfClip of(const QPainterPath& clip, double unitsPerPixel, const QRect& picture, double& workLeft);
};

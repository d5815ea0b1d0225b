#pragma once

#include <cstdint>
#include <vector>

// Small metafiles (under 1 KB each) that once cost far more than they can show, one per kind of cost,
// for the tests and the benchmark. `side` is the picture frame's side in pixels.
namespace CostlyFiles {

using Bytes = std::vector<std::uint8_t>;

// An enhanced metafile filling one self-crossing star polygon of `points` points (every point joined
// to the one almost opposite) over the whole frame, in red with no outline: Qt's anti-aliased fill of
// it grows with the edges crossing each row.
Bytes selfCrossingStar(int side, int points);
// The same frame with one red ellipse filling it: an ordinary drawing, however large.
Bytes ellipse(int side);
// A placeable Windows metafile drawing a zig-zag of `points` points across the frame with a pen
// `width` pixels wide: its outline crosses itself at every turn.
Bytes wideZigZag(int side, int points, int width);
// An enhanced metafile drawing `count` letters "W" of the frame's height at one place (every advance
// is 0): each glyph costs its em square.
Bytes stackedGlyphs(int side, int count);
// An enhanced metafile of `count` gradient triangles, each covering half the frame.
Bytes gradientTriangles(int side, int count);
// An enhanced metafile of one gradient rectangle over the frame, red on the left to blue on the right.
Bytes gradientRectangle(int side);
// An enhanced metafile of `count` one-pixel bitmaps each stretched over the frame, turned by 30 degrees.
Bytes rotatedStretches(int side, int count);
// An enhanced metafile of a one-pixel red bitmap turned by 30 degrees about the frame's corner and
// stretched over the frame's width and `reach` pixels down: the anti-aliasing rasterizer walks every row
// of its edges, however far they reach past the frame.
Bytes turnedFarStretch(int side, int reach);
// An enhanced metafile with a frame and no records.
Bytes emptyFrame(int side);
// An enhanced metafile making `count` pattern brushes from 4096 x 4096 run-length bitmaps that hold no
// data, then filling the frame with the last one.
Bytes runLengthBrushesWithoutData(int side, int count);

} // namespace CostlyFiles

#pragma once

#include <cstdint>
#include <vector>

// Small metafiles (a few kilobytes at most) that once cost far more than they can show, one per kind of
// cost, for the tests and the benchmark. `side` is the picture frame's side in pixels.
namespace CostlyFiles {

using Bytes = std::vector<std::uint8_t>;

// One file of each kind at the largest frame, as the benchmark measures them and
// bench/metafile/write-costly-files writes them.
struct Named {
    const char* name;
    Bytes (*make)();
};
const std::vector<Named>& atLargestFrame();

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
// An enhanced metafile of `count` texts at one place, each at a size of its own (10 pixels and up, its
// world transform scaling a font of 10 units): a letter of each of the 13 scripts whose faces Qt takes
// only by their shaping tables that the tests' faces lack (Syriac, Thaana, the Indic scripts, Sinhala,
// Khmer), then "ab".
Bytes facelessTexts(int side, int count);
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

// A placeable Windows metafile of `count` one-pixel bitmaps (META_STRETCHDIB), each stretched over the
// frame, in turns of two colours.
Bytes stretchedPixelsWmf(int side, int count);
// An enhanced metafile of `count` one-pixel bitmaps (EMR_STRETCHDIBITS) stretched over the frame.
Bytes stretchedPixels(int side, int count);
// A filled polygon of `points` points zig-zagging from the frame's top to its bottom and back, as it
// steps from left to right: every row crosses all its edges. Enhanced, or placeable Windows metafile.
Bytes zigZagPolygon(int side, int points);
Bytes zigZagPolygonWmf(int side, int points);
// An enhanced metafile of `count` rectangles over the frame, in turns of two brushes.
Bytes frameRectangles(int side, int count);
// A placeable Windows metafile of `count` PATINVERT pattern blits over the frame, with a hatched brush.
Bytes xorPatBlts(int side, int count);
// An enhanced metafile of `count` rectangles over the frame in the line mode R2_XORPEN.
Bytes xorRectangles(int side, int count);
// An enhanced metafile of `count` FILLRGN records, each region a band of rectangles over the frame.
Bytes fillRegions(int side, int count);
// An enhanced metafile that excludes `count` small rectangles in a grid from its clip, then fills the frame.
Bytes clipRectangles(int side, int count);
// An enhanced metafile stroking a zig-zag polyline of `points` points across the frame with a
// geometric dashed pen `width` pixels wide.
Bytes wideDashedZigZag(int side, int points, int width);
// An enhanced metafile of a polyline of `points` points, each a line across the frame, in a dashed
// geometric pen 2 pixels wide.
Bytes dashedLines(int side, int points);
// An enhanced metafile clipped to a self-crossing star path of `points` points over the frame, then
// filled over the frame.
Bytes starClip(int side, int points);
// The same clip, then an ellipse filling the frame.
Bytes ellipseThroughStarClip(int side, int points);

// An enhanced metafile clipped to a zig-zag path of `points` points (zigZagPolygon's), then filled over
// the frame.
Bytes zigZagClip(int side, int points);

// An enhanced metafile clipped to a comb: a path zig-zagging `down` times from the frame's top to its
// bottom along its left edge, then `across` times from its left to its right down the frame, so that
// every side of one crosses every side of the other. Then filled in red `fills` times, each rectangle
// a pixel inside the one before.
Bytes combClip(int side, int down, int across, int fills);
// The same comb filled in red, without a clip.
Bytes combPolygon(int side, int down, int across);

} // namespace CostlyFiles

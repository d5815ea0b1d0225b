#pragma once

#include "PictureFiles.h"

#include <optional>
#include <string>
#include <vector>

// The fragment catalogue's geometry, written out here independently of the program that draws the
// pictures, so that a test can hold every picture against it.
namespace FragmentCatalogue {

struct Glyph {
    char letter;
    int width;
    std::vector<std::string> rows; // black x offsets of each row, "3-6, 8" style, row 0 at the top
};

struct GlyphAt {
    char letter;
    int x; // top left corner of the glyph's box
    int y;
};

// A horizontal, vertical or 45-degree line: its pixels are fixed by its ends.
struct Line {
    int x0, y0, x1, y1;
};

// One pixel, or the two pixels of a corner that covers two: the edge arriving ends on the first, the edge
// leaving starts from the last.
using Corner = std::vector<PictureFiles::Pixel>;

struct Box {
    int left, top, right, bottom; // both ends included
};

struct Fragment {
    std::string name; // of the stamp file, upper case
    int width;
    int height;
    int bitCount;
    std::vector<GlyphAt> glyphs;
    std::vector<Line> lines;
    std::vector<Corner> ring; // closed outline, corners in drawing order; empty if none
    std::optional<Box> circle;
    Box margins;             // the white margin promised on each side (left, top, right, bottom)
    std::string ringOf = {}; // another fragment whose ring this one repeats, pixel for pixel...
    int ringShift = 0;       // ...moved this far to the right
};

const std::vector<Glyph>& glyphs();
const Glyph& glyph(char letter);
const std::vector<Fragment>& fragments();
const Fragment& fragment(const std::string& name);

// The x offsets that a glyph row such as "0-4, 6-10" names.
std::vector<int> rowPixels(const std::string& row);
// The black pixels of the glyphs and lines of a fragment: all of them, for a fragment without rings.
PictureFiles::PixelSet strokePixels(const Fragment& fragment);
// The pixels of one line, from its first end to its second.
std::vector<PictureFiles::Pixel> linePixels(const Line& line);

} // namespace FragmentCatalogue

#include "FragmentCatalogue.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace FragmentCatalogue {

namespace {

const Box usual{2, 2, 2, 2};
const Box flatHexagon{1, 2, 1, 2};    // comes within one pixel of the left and right edges
const Box pointedHexagon{2, 2, 2, 0}; // touches the bottom row
const Box doubleVertical{2, 2, 2, 1}; // within one pixel of the bottom

const std::vector<Corner> flatHexagonCorners{{{13, 3}},  {{36, 3}},  {{49, 23}},
                                             {{36, 45}}, {{11, 45}}, {{1, 24}, {1, 23}}};
const std::vector<Corner> pointedHexagonCorners{{{23, 2}}, {{45, 15}}, {{45, 40}}, {{24, 50}, {23, 50}},
                                                {{3, 38}}, {{3, 15}}};
const std::vector<Corner> pointedHexagonMoved{{{26, 2}}, {{48, 15}}, {{48, 40}}, {{27, 50}, {26, 50}},
                                              {{6, 38}}, {{6, 15}}};

// Subscript digits stand 8 rows lower than the capitals beside them.
constexpr int subscript = 8;

} // namespace

const std::vector<Glyph>& glyphs() {
    static const std::vector<Glyph> table{
        {'C', 9, {"3-6, 8", "2, 7-8", "1, 8", "0, 8", "0", "0", "0", "0", "1, 8", "2, 7", "3-6"}},
        {'H',
         11,
         {"0-4, 6-10", "2, 8", "2, 8", "2, 8", "2, 8", "2-8", "2, 8", "2, 8", "2, 8", "2, 8", "0-4, 6-10"}},
        {'O', 10, {"3-6", "2, 7", "1, 8", "0, 9", "0, 9", "0, 9", "0, 9", "0, 9", "1, 8", "2, 7", "3-6"}},
        {'N',
         12,
         {"0-2, 7-11", "2, 9", "2-3, 9", "2, 4, 9", "2, 5, 9", "2, 6, 9", "2, 6, 9", "2, 7, 9", "2, 8-9",
          "2, 9", "0-4, 9"}},
        {'2', 6, {"1-3", "0, 4", "0, 5", "5", "5", "4", "3", "2", "1", "0, 5", "0-5"}},
        {'3', 6, {"1-4", "0, 5", "5", "4", "3", "2-4", "5", "5", "5", "4", "0-3"}},
    };
    return table;
}

const Glyph& glyph(char letter) {
    for (const Glyph& g : glyphs())
        if (g.letter == letter)
            return g;
    throw std::out_of_range("no glyph for this letter");
}

const std::vector<Fragment>& fragments() {
    static const std::vector<Fragment> table{
        {"C", 13, 15, 1, {{'C', 2, 2}}, {}, {}, {}, usual},
        {"H", 16, 18, 1, {{'H', 3, 4}}, {}, {}, {}, usual},
        {"O", 14, 15, 1, {{'O', 2, 2}}, {}, {}, {}, usual},
        {"N", 16, 15, 1, {{'N', 2, 2}}, {}, {}, {}, usual},
        {"SIMPHOR", 19, 7, 1, {}, {{2, 3, 16, 3}}, {}, {}, usual},
        {"SIMPVER", 7, 19, 1, {}, {{3, 2, 3, 16}}, {}, {}, usual},
        {"SIMPINC1", 16, 16, 24, {}, {{2, 2, 13, 13}}, {}, {}, usual},
        {"SIMPINC2", 16, 16, 24, {}, {{13, 2, 2, 13}}, {}, {}, usual},
        {"DOUBHOR", 26, 11, 1, {}, {{2, 3, 23, 3}, {2, 7, 23, 7}}, {}, {}, usual},
        {"CYCHEX", 51, 51, 4, {}, {}, flatHexagonCorners, {}, flatHexagon},
        {"CYCHEX2", 51, 51, 4, {}, {}, pointedHexagonCorners, {}, pointedHexagon},
        {"BENZ", 51, 51, 4, {}, {}, flatHexagonCorners, Box{11, 11, 38, 38}, flatHexagon, "CYCHEX", 0},
        {"BENZ2", 51, 51, 4, {}, {}, pointedHexagonMoved, Box{13, 13, 40, 40}, pointedHexagon, "CYCHEX2", 3},
        {"CYCPENT2",
         51,
         51,
         4,
         {},
         {},
         {{{28, 2}}, {{44, 24}, {44, 25}}, {{30, 47}, {29, 47}}, {{5, 37}}, {{5, 16}}},
         {},
         usual},
        {"CYCPENT",
         51,
         51,
         4,
         {},
         {},
         {{{26, 4}}, {{47, 20}, {47, 21}}, {{37, 45}}, {{16, 45}}, {{2, 22}, {2, 21}}},
         {},
         usual},
        {"TRIP", 26, 13, 1, {}, {{2, 2, 23, 2}, {2, 6, 23, 6}, {2, 10, 23, 10}}, {}, {}, usual},
        {"TRIP2", 13, 26, 1, {}, {{2, 2, 2, 23}, {6, 2, 6, 23}, {10, 2, 10, 23}}, {}, {}, usual},
        {"CH3", 34, 25, 1, {{'C', 3, 3}, {'H', 13, 3}, {'3', 25, 3 + subscript}}, {}, {}, {}, usual},
        {"CH2", 37, 26, 24, {{'C', 4, 3}, {'H', 14, 3}, {'2', 27, 3 + subscript}}, {}, {}, {}, usual},
        {"CH", 27, 17, 1, {{'C', 3, 3}, {'H', 13, 3}}, {}, {}, {}, usual},
        {"CO",
         64,
         39,
         1,
         {{'C', 15, 14}, {'O', 52, 14}},
         {{29, 17, 47, 17}, {29, 22, 47, 22}, {13, 13, 2, 2}, {14, 26, 4, 36}},
         {},
         {},
         usual},
        {"OH", 29, 17, 1, {{'O', 4, 3}, {'H', 15, 3}}, {}, {}, {}, usual},
        {"NH", 29, 17, 1, {{'N', 3, 3}, {'H', 15, 3}}, {}, {}, {}, usual},
        {"NH2", 39, 26, 1, {{'N', 3, 3}, {'H', 15, 3}, {'2', 29, 3 + subscript}}, {}, {}, {}, usual},
        {"CO2",
         69,
         41,
         1,
         {{'O', 5, 15}, {'C', 40, 16}},
         {{19, 18, 36, 18}, {19, 23, 36, 23}, {53, 14, 64, 3}, {53, 28, 62, 37}},
         {},
         {},
         usual},
        {"DOUBVER", 10, 25, 1, {}, {{2, 2, 2, 23}, {6, 2, 6, 23}}, {}, {}, doubleVertical},
    };
    return table;
}

const Fragment& fragment(const std::string& name) {
    for (const Fragment& f : fragments())
        if (f.name == name)
            return f;
    throw std::out_of_range("no fragment of this name");
}

std::vector<int> rowPixels(const std::string& row) {
    std::vector<int> xs;
    std::size_t start = 0;
    while (start < row.size()) {
        std::size_t end = row.find(',', start);
        if (end == std::string::npos)
            end = row.size();
        const std::string part = row.substr(start, end - start);
        const std::size_t dash = part.find('-');
        const int from = std::stoi(part.substr(0, dash));
        const int to = dash == std::string::npos ? from : std::stoi(part.substr(dash + 1));
        for (int x = from; x <= to; ++x)
            xs.push_back(x);
        start = end + 1;
    }
    return xs;
}

std::vector<PictureFiles::Pixel> linePixels(const Line& line) {
    const int dx = line.x1 - line.x0;
    const int dy = line.y1 - line.y0;
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))
        throw std::invalid_argument("only horizontal, vertical and 45-degree lines have fixed pixels");
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const int sx = (dx > 0) - (dx < 0);
    const int sy = (dy > 0) - (dy < 0);
    std::vector<PictureFiles::Pixel> pixels;
    for (int i = 0; i <= steps; ++i)
        pixels.emplace_back(line.x0 + i * sx, line.y0 + i * sy);
    return pixels;
}

PictureFiles::PixelSet strokePixels(const Fragment& fragment) {
    PictureFiles::PixelSet pixels;
    for (const GlyphAt& at : fragment.glyphs) {
        const Glyph& g = glyph(at.letter);
        for (std::size_t row = 0; row < g.rows.size(); ++row)
            for (int x : rowPixels(g.rows[row]))
                pixels.insert({at.x + x, at.y + static_cast<int>(row)});
    }
    for (const Line& line : fragment.lines)
        for (const auto& p : linePixels(line))
            pixels.insert(p);
    return pixels;
}

} // namespace FragmentCatalogue

// Every fragment stamp against the catalogue: its stored form, its pixels and its geometry.

#include "FragmentCatalogue.h"
#include "PictureFiles.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <ranges>
#include <sstream>

using namespace FragmentCatalogue;
using PictureFiles::Pixel;
using PictureFiles::PixelSet;

namespace FragmentCatalogue {
void PrintTo(const Fragment& fragment, std::ostream* out) {
    *out << fragment.name;
}
} // namespace FragmentCatalogue

namespace {

std::string describe(const PixelSet& pixels) {
    std::ostringstream text;
    int shown = 0;
    for (const auto& [x, y] : pixels) {
        if (shown++ == 12) {
            text << " ...";
            break;
        }
        text << " (" << x << "," << y << ")";
    }
    return text.str();
}

PixelSet minus(const PixelSet& a, const PixelSet& b) {
    PixelSet result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(result, result.end()));
    return result;
}

bool inside(const Box& box, const Pixel& p) {
    return p.first >= box.left && p.first <= box.right && p.second >= box.top && p.second <= box.bottom;
}

Box boundsOf(const PixelSet& pixels) {
    Box box{1 << 20, 1 << 20, -1, -1};
    for (const auto& [x, y] : pixels) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

struct Segment {
    Pixel from;
    Pixel to;
};

std::vector<Segment> edgesOf(const std::vector<Corner>& ring) {
    std::vector<Segment> edges;
    for (std::size_t i = 0; i < ring.size(); ++i)
        edges.push_back({ring[i].back(), ring[(i + 1) % ring.size()].front()});
    return edges;
}

// Distance from a pixel's centre to the ideal edge between two pixel centres.
double distance(const Pixel& p, const Segment& s) {
    const double ax = s.from.first, ay = s.from.second;
    const double dx = s.to.first - ax, dy = s.to.second - ay;
    const double t = std::clamp(((p.first - ax) * dx + (p.second - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.first - (ax + t * dx), p.second - (ay + t * dy));
}

// Whether black pixels, each touching the next (8 neighbours), lead from one end of the edge to the other
// without leaving it by more than a pixel.
bool connectedAlong(const PixelSet& black, const Segment& edge) {
    if (!black.contains(edge.from))
        return false;
    PixelSet seen{edge.from};
    std::vector<Pixel> todo{edge.from};
    while (!todo.empty()) {
        const Pixel p = todo.back();
        todo.pop_back();
        if (p == edge.to)
            return true;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Pixel n{p.first + dx, p.second + dy};
                if (black.contains(n) && !seen.contains(n) && distance(n, edge) <= 1.0) {
                    seen.insert(n);
                    todo.push_back(n);
                }
            }
    }
    return false;
}

// Positions along the edge's main direction, away from its ends, where the picture has not exactly one black
// pixel beside the ideal edge: where the stroke is missing or more than one pixel wide.
std::vector<int> stepsNotOnePixel(const PixelSet& black, const Segment& edge) {
    const bool alongX =
        std::abs(edge.to.first - edge.from.first) >= std::abs(edge.to.second - edge.from.second);
    const auto major = [&](const Pixel& p) { return alongX ? p.first : p.second; };
    const auto minor = [&](const Pixel& p) { return alongX ? p.second : p.first; };
    const int a = major(edge.from), b = major(edge.to);
    const double slope = double(minor(edge.to) - minor(edge.from)) / (b - a);
    std::vector<int> wrong;
    const int step = b > a ? 1 : -1;
    // Two pixels next to each corner are left out: there the neighbouring edge comes close.
    for (int i = 2; i <= std::abs(b - a) - 2; ++i) {
        const int m = a + i * step;
        const double ideal = minor(edge.from) + slope * (m - a);
        int count = 0;
        for (int n = int(std::floor(ideal - 1.0)); n <= int(std::ceil(ideal + 1.0)); ++n) {
            const Pixel p = alongX ? Pixel{m, n} : Pixel{n, m};
            if (std::abs(n - ideal) <= 1.0 && black.contains(p))
                ++count;
        }
        if (count != 1)
            wrong.push_back(m);
    }
    return wrong;
}

class FragmentPictureTest : public ::testing::TestWithParam<Fragment> {
protected:
    void SetUp() override {
        m_file = PictureFiles::bytes(file());
        m_image = PictureFiles::image(file());
        ASSERT_FALSE(m_file.isEmpty()) << PictureFiles::path(file()).toStdString();
        ASSERT_FALSE(m_image.isNull()) << "Qt cannot read " << PictureFiles::path(file()).toStdString();
        m_black = PictureFiles::blackPixels(m_image);
    }
    QString file() const {
        return QStringLiteral("stamps/%1.bmp").arg(QString::fromStdString(GetParam().name));
    }
    bool blackAt(int x, int y) const { return m_black.contains({x, y}); }

    QByteArray m_file;
    QImage m_image;
    PixelSet m_black;
};

TEST_P(FragmentPictureTest, IsStoredAtItsSizeAndDepth) {
    const Fragment& f = GetParam();
    EXPECT_EQ(m_image.width(), f.width);
    EXPECT_EQ(m_image.height(), f.height);

    ASSERT_GE(m_file.size(), 54);
    EXPECT_EQ(m_file.left(2), QByteArray("BM"));
    EXPECT_EQ(PictureFiles::le32(m_file, 2), std::uint32_t(m_file.size()));
    EXPECT_EQ(PictureFiles::le32(m_file, 14), 40u); // the usual 40-byte header
    EXPECT_EQ(PictureFiles::le32(m_file, 18), std::uint32_t(f.width));
    EXPECT_EQ(PictureFiles::le32(m_file, 22), std::uint32_t(f.height)); // positive: rows stored bottom-up
    EXPECT_EQ(PictureFiles::le16(m_file, 26), 1);
    EXPECT_EQ(PictureFiles::le16(m_file, 28), f.bitCount);
    EXPECT_EQ(PictureFiles::le32(m_file, 30), 0u); // not compressed

    const std::vector<std::uint32_t> table =
        f.bitCount == 1 ? std::vector<std::uint32_t>{0x000000, 0xFFFFFF}
        : f.bitCount == 4
            ? std::vector<std::uint32_t>(std::begin(PictureFiles::vga16), std::end(PictureFiles::vga16))
            : std::vector<std::uint32_t>{};
    const std::uint32_t used = PictureFiles::le32(m_file, 46);
    EXPECT_TRUE(used == 0 || used == table.size()) << used;
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(PictureFiles::le32(m_file, 54 + 4 * qsizetype(i)), table[i]) << "colour table entry " << i;
    const std::uint32_t stride = (std::uint32_t(f.width) * f.bitCount + 31) / 32 * 4;
    EXPECT_EQ(PictureFiles::le32(m_file, 10), 54 + 4 * table.size());
    EXPECT_EQ(std::uint32_t(m_file.size()), 54 + 4 * table.size() + stride * f.height);
}

TEST_P(FragmentPictureTest, HasOnlyPureBlackAndWhiteAndAWhiteBottomLeftPixel) {
    for (int y = 0; y < m_image.height(); ++y)
        for (int x = 0; x < m_image.width(); ++x) {
            const QRgb c = m_image.pixel(x, y);
            ASSERT_TRUE(c == PictureFiles::black || c == PictureFiles::white)
                << "pixel " << x << "," << y << " is " << std::hex << c;
        }
    EXPECT_EQ(m_image.pixel(0, m_image.height() - 1), PictureFiles::white);
}

TEST_P(FragmentPictureTest, KeepsItsMarginsAndReachesItsGeometrysBounds) {
    const Fragment& f = GetParam();
    ASSERT_FALSE(m_black.empty());
    // What the geometry reaches: the glyphs' and lines' pixels, the ring's corners, the circle's box.
    PixelSet reach = strokePixels(f);
    for (const Corner& corner : f.ring)
        reach.insert(corner.begin(), corner.end());
    if (f.circle)
        reach.insert({{f.circle->left, f.circle->top}, {f.circle->right, f.circle->bottom}});
    const Box expected = boundsOf(reach);
    const Box actual = boundsOf(m_black);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);

    // White margins: two pixels or more, or exactly the smaller margin that this picture is known for.
    const int gaps[4] = {actual.left, actual.top, f.width - 1 - actual.right, f.height - 1 - actual.bottom};
    const int promised[4] = {f.margins.left, f.margins.top, f.margins.right, f.margins.bottom};
    const char* sides[4] = {"left", "top", "right", "bottom"};
    for (int side = 0; side < 4; ++side) {
        EXPECT_GE(gaps[side], promised[side]) << sides[side];
        if (promised[side] < 2) {
            EXPECT_EQ(gaps[side], promised[side]) << sides[side];
        }
    }
}

TEST_P(FragmentPictureTest, StrokesAreOnePixelWide) {
    for (const auto& [x, y] : m_black)
        EXPECT_FALSE(blackAt(x + 1, y) && blackAt(x, y + 1) && blackAt(x + 1, y + 1))
            << "a square of four black pixels at " << x << "," << y;
}

TEST_P(FragmentPictureTest, GlyphsHaveTheirPixelsExactly) {
    for (const GlyphAt& at : GetParam().glyphs) {
        const Glyph& g = glyph(at.letter);
        PixelSet expected;
        for (std::size_t row = 0; row < g.rows.size(); ++row)
            for (int x : rowPixels(g.rows[row]))
                expected.insert({at.x + x, at.y + int(row)});
        PixelSet actual;
        for (const auto& p : m_black)
            if (inside({at.x, at.y, at.x + g.width - 1, at.y + int(g.rows.size()) - 1}, p))
                actual.insert(p);
        EXPECT_EQ(actual, expected) << "glyph " << at.letter << " at " << at.x << "," << at.y
                                    << "; missing:" << describe(minus(expected, actual))
                                    << "; extra:" << describe(minus(actual, expected));
    }
}

TEST_P(FragmentPictureTest, LinesRunExactlyBetweenTheirEnds) {
    for (const Line& line : GetParam().lines) {
        const auto pixels = linePixels(line);
        const int sx = (line.x1 > line.x0) - (line.x1 < line.x0);
        const int sy = (line.y1 > line.y0) - (line.y1 < line.y0);
        // From the first end, black pixels run on exactly as far as the second end, and no further.
        int run = 0;
        while (blackAt(line.x0 + run * sx, line.y0 + run * sy))
            ++run;
        EXPECT_EQ(run, int(pixels.size())) << "line from " << line.x0 << "," << line.y0;
        EXPECT_FALSE(blackAt(line.x0 - sx, line.y0 - sy))
            << "line goes on before " << line.x0 << "," << line.y0;
    }
}

// The pictures without rings are fixed pixel for pixel by their glyphs and lines; the rings' slanted edges
// and circles may take any one-pixel course that meets their corners and boxes.
class RinglessFragmentTest : public FragmentPictureTest {};
class RingFragmentTest : public FragmentPictureTest {};
class AromaticFragmentTest : public FragmentPictureTest {};

TEST_P(RinglessFragmentTest, HoldsJustItsGlyphsAndLines) {
    const Fragment& f = GetParam();
    const PixelSet expected = strokePixels(f);
    EXPECT_EQ(m_black, expected) << "missing:" << describe(minus(expected, m_black))
                                 << "; extra:" << describe(minus(m_black, expected));
}

TEST_P(RingFragmentTest, EdgesMeetTheirCorners) {
    const Fragment& f = GetParam();
    for (const Corner& corner : f.ring)
        for (const auto& [x, y] : corner)
            EXPECT_TRUE(blackAt(x, y)) << "corner pixel " << x << "," << y;
    const auto edges = edgesOf(f.ring);
    for (const Segment& edge : edges) {
        std::ostringstream name;
        name << "edge " << edge.from.first << "," << edge.from.second << " - " << edge.to.first << ","
             << edge.to.second;
        EXPECT_TRUE(connectedAlong(m_black, edge)) << name.str() << " is broken or misses a corner";
        const auto wrong = stepsNotOnePixel(m_black, edge);
        EXPECT_TRUE(wrong.empty()) << name.str() << " is not one pixel wide at " << wrong.size() << " places";
    }
    // Nothing black off the outline, apart from the circle.
    for (const Pixel& p : m_black) {
        if (f.circle && inside(*f.circle, p))
            continue;
        const double nearest =
            std::ranges::min(edges | std::views::transform([&](const Segment& e) { return distance(p, e); }));
        EXPECT_LE(nearest, 1.0) << "stray pixel " << p.first << "," << p.second;
    }
}

TEST_P(AromaticFragmentTest, RepeatsItsPlainRingPixelForPixel) {
    const Fragment& f = GetParam();
    const QImage plain =
        PictureFiles::image(QStringLiteral("stamps/%1.bmp").arg(QString::fromStdString(f.ringOf)));
    ASSERT_EQ(plain.size(), m_image.size());
    for (int y = 0; y < m_image.height(); ++y)
        for (int x = 0; x < m_image.width(); ++x) {
            const int px = x - f.ringShift;
            const QRgb expected = px >= 0 && px < plain.width() ? plain.pixel(px, y) : PictureFiles::white;
            if (inside(*f.circle, {x, y}))
                EXPECT_EQ(expected, PictureFiles::white) << f.ringOf << " has black inside the circle's box";
            else
                EXPECT_EQ(m_image.pixel(x, y), expected) << "pixel " << x << "," << y;
        }
    // Nothing of the plain ring is lost by the move.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = plain.width() - f.ringShift; x < plain.width(); ++x)
            EXPECT_EQ(plain.pixel(x, y), PictureFiles::white);
}

TEST_P(AromaticFragmentTest, CircleFillsItsBox) {
    const Fragment& f = GetParam();
    ASSERT_TRUE(f.circle);
    const Box box = *f.circle;
    PixelSet circle;
    for (const Pixel& p : m_black)
        if (inside(box, p))
            circle.insert(p);
    ASSERT_FALSE(circle.empty());
    // The extreme pixels touch the four sides of the box.
    const Box bounds = boundsOf(circle);
    EXPECT_EQ(bounds.left, box.left);
    EXPECT_EQ(bounds.top, box.top);
    EXPECT_EQ(bounds.right, box.right);
    EXPECT_EQ(bounds.bottom, box.bottom);
    // Every pixel lies on the circle, within a pixel of its radius.
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double radius = (box.right - box.left) / 2.0;
    for (const auto& [x, y] : circle)
        EXPECT_NEAR(std::hypot(x - cx, y - cy), radius, 1.0) << "pixel " << x << "," << y;
    // It is closed: the white inside, flooded from the centre through side neighbours, stays off the box's
    // border.
    std::vector<Pixel> todo{{int(cx), int(cy)}};
    PixelSet seen;
    while (!todo.empty()) {
        const Pixel p = todo.back();
        todo.pop_back();
        if (!inside(box, p) || circle.contains(p) || seen.contains(p))
            continue;
        seen.insert(p);
        ASSERT_TRUE(p.first > box.left && p.first < box.right && p.second > box.top && p.second < box.bottom)
            << "the circle is open near " << p.first << "," << p.second;
        todo.insert(todo.end(), {{p.first + 1, p.second},
                                 {p.first - 1, p.second},
                                 {p.first, p.second + 1},
                                 {p.first, p.second - 1}});
    }
    EXPECT_GT(seen.size(), std::size_t(radius * radius * 2)); // the inside is white
}

std::vector<Fragment> fragmentsWhere(bool (*keep)(const Fragment&)) {
    std::vector<Fragment> kept;
    std::ranges::copy_if(fragments(), std::back_inserter(kept), keep);
    return kept;
}

std::string nameOf(const ::testing::TestParamInfo<Fragment>& row) {
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FragmentPictureTest, ::testing::ValuesIn(fragments()), nameOf);
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RinglessFragmentTest,
    ::testing::ValuesIn(fragmentsWhere([](const Fragment& f) { return f.ring.empty(); })), nameOf);
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RingFragmentTest,
    ::testing::ValuesIn(fragmentsWhere([](const Fragment& f) { return !f.ring.empty(); })), nameOf);
INSTANTIATE_TEST_SUITE_P(
    Catalogue, AromaticFragmentTest,
    ::testing::ValuesIn(fragmentsWhere([](const Fragment& f) { return f.circle.has_value(); })), nameOf);

TEST(FragmentStamps, AreExactlyTheCataloguesFragments) {
    QStringList expected;
    for (const Fragment& f : fragments())
        expected << QString::fromStdString(f.name) + ".bmp";
    expected.sort();
    QStringList actual = QDir(PictureFiles::path("stamps")).entryList(QDir::Files);
    actual.sort();
    EXPECT_EQ(actual, expected);
}

} // namespace

#include "metafile/TriangleShading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

std::array<double, 3> channels(const QColor& c) {
    return {double(c.red()), double(c.green()), double(c.blue())};
}

// The 32 low bits of a fixed-point value with 16 fraction bits: sums along a row wrap as unsigned
// numbers, and are right wherever the true value fits.
std::uint32_t fixedBits(double value) {
    if (std::isnan(value))
        return 0;
    const double held = std::clamp(value * 65536, -0x1p62, 0x1p62);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(held));
}

// A channel held to 0-255.
std::uint32_t held(std::uint32_t fixed) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(fixed) >> 16, 0, 255));
}

} // namespace

bool TriangleShading::placed(const MetafileTriangle& triangle) {
    return std::all_of(triangle.corners.begin(), triangle.corners.end(),
                       [](QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); });
}

TriangleShading::TriangleShading(const MetafileTriangle& t)
    : m_origin(t.corners[0]) {
    const QPointF u = t.corners[1] - t.corners[0];
    const QPointF v = t.corners[2] - t.corners[0];
    const double det = u.x() * v.y() - v.x() * u.y();
    const QPointF w = t.corners[2] - t.corners[1];
    const double longest = std::sqrt(
        std::max({QPointF::dotProduct(u, u), QPointF::dotProduct(v, v), QPointF::dotProduct(w, w)}));
    // The height over the longest side at least 1/64 pixel.
    const bool shaded = std::isfinite(det) && std::isfinite(longest) && std::abs(det) >= longest / 64;
    const auto a = channels(t.colours[0]);
    const auto b = channels(t.colours[1]);
    const auto c = channels(t.colours[2]);
    for (std::size_t k = 0; k < 3; ++k) {
        if (!shaded) {
            m_base[k] = (a[k] + b[k] + c[k]) / 3;
            continue;
        }
        m_base[k] = a[k];
        const double db = b[k] - a[k];
        const double dc = c[k] - a[k];
        m_dx[k] = (db * v.y() - dc * u.y()) / det;
        m_dy[k] = (dc * u.x() - db * v.x()) / det;
    }
}

std::array<double, 3> TriangleShading::at(QPointF point) const {
    const QPointF d = point - m_origin;
    std::array<double, 3> value;
    for (std::size_t k = 0; k < 3; ++k)
        value[k] = m_base[k] + m_dx[k] * d.x() + m_dy[k] * d.y();
    return value;
}

QColor TriangleShading::colourAt(QPointF point) const {
    const auto value = at(point);
    auto held = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return QColor(held(value[0]), held(value[1]), held(value[2]));
}

void TriangleShading::fillRow(QRgb* row, int count, QPointF first) const {
    // Half a level added, so that dropping the fraction rounds.
    const auto start = at(first);
    std::array<std::uint32_t, 3> value;
    std::array<std::uint32_t, 3> step;
    for (std::size_t k = 0; k < 3; ++k) {
        value[k] = fixedBits(start[k] + 0.5);
        step[k] = fixedBits(m_dx[k]);
    }
    // Where every channel stays within a quarter level of 0-255 (the pixels inside the triangle, 0.5 to
    // 255.5 with the half level), its bits are taken as they are; elsewhere each channel is held.
    double from = 0;
    double to = count;
    for (std::size_t k = 0; k < 3; ++k) {
        const double at0 = start[k] + 0.5;
        if (m_dx[k] == 0) {
            if (!(at0 >= 0.25 && at0 <= 255.75))
                to = from;
            continue;
        }
        const double a = (0.25 - at0) / m_dx[k];
        const double b = (255.75 - at0) / m_dx[k];
        from = std::max(from, std::min(a, b));
        to = std::min(to, std::max(a, b));
    }
    // Rounded down to a whole block, within the row.
    const auto blocks = [count](double x) {
        return static_cast<int>(std::clamp(x, 0.0, double(count)) / 8) * 8;
    };
    const int fastFrom = to > from ? blocks(std::ceil(from) + 7) : count;
    const int fastTo = to > from ? std::max(fastFrom, blocks(std::floor(to) - 7)) : count;
    auto heldPixel = [&](int x) {
        const auto u = static_cast<std::uint32_t>(x);
        row[x] = 0xFF000000u | held(value[0] + step[0] * u) << 16 | held(value[1] + step[1] * u) << 8 |
                 held(value[2] + step[2] * u);
    };
    for (int x = 0; x < fastFrom; ++x)
        heldPixel(x);
    // In blocks of 8 pixels from each block's first value, which the compiler turns into vector code.
    std::array<std::uint32_t, 8> r{}, g{}, b{};
    for (std::uint32_t i = 0; i < 8; ++i) {
        r[i] = step[0] * i;
        g[i] = step[1] * i;
        b[i] = step[2] * i;
    }
    for (int block = fastFrom; block < fastTo; block += 8) {
        const auto u = static_cast<std::uint32_t>(block);
        const std::uint32_t r0 = value[0] + step[0] * u;
        const std::uint32_t g0 = value[1] + step[1] * u;
        const std::uint32_t b0 = value[2] + step[2] * u;
        for (std::size_t i = 0; i < 8; ++i)
            row[block + static_cast<int>(i)] =
                0xFF000000u | ((r0 + r[i]) & 0xFF0000u) | ((g0 + g[i]) >> 8 & 0xFF00u) | (b0 + b[i]) >> 16;
    }
    for (int x = fastTo; x < count; ++x)
        heldPixel(x);
}

#include "files/formats/BmpRle.h"

#include "files/formats/BmpRows.h" // VALDRINE_ROW_LOOP

#include <algorithm>

namespace formats {

namespace {

constexpr std::uint32_t white = 0xFFFFFFFFu;

// The decoder's position in stored raster order (row 0 is the first stored row), and the filling of the
// pixels it passes over.
class Cursor {
public:
    Cursor(PixelBuffer out, bool topDown)
        : m_out(out)
        , m_topDown(topDown) {}

    int row = 0;
    int x = 0;

    bool done() const { return row >= m_out.height; }
    int left() const { return m_out.width - x; }
    std::uint32_t* here() const { return m_out.row(m_topDown ? row : m_out.height - 1 - row) + x; }

    // Fills from here up to (toRow, toX), exclusive, in stored raster order, and moves there.
    void fillTo(int toRow, int toX, std::uint32_t value) {
        toRow = std::min(toRow, m_out.height);
        if (row < toRow) {
            std::fill_n(here(), left(), value);
            ++row;
            x = 0;
        }
        // Whole rows in one fill where the rows follow one another in memory: a delta or an early end of
        // a tall picture passes over millions of them.
        if (row < toRow && m_out.stride == std::ptrdiff_t(m_out.width) * 4) {
            const int top = m_topDown ? row : m_out.height - toRow;
            std::fill_n(m_out.row(top), std::size_t(toRow - row) * std::size_t(m_out.width), value);
            row = toRow;
        }
        for (; row < toRow; ++row)
            std::fill_n(m_out.row(m_topDown ? row : m_out.height - 1 - row), m_out.width, value);
        if (row < m_out.height && toX > x) {
            std::fill_n(here(), toX - x, value);
            x = toX;
        }
    }
    void fillRest(std::uint32_t value) { fillTo(m_out.height, 0, value); }

private:
    PixelBuffer m_out;
    bool m_topDown;
};

} // namespace

VALDRINE_ROW_LOOP void BmpRle::decode(std::span<const std::uint8_t> data, bool fourBits, bool topDown,
                                      const std::uint32_t* palette, PixelBuffer out) {
    Cursor at(out, topDown);
    const std::uint8_t* d = data.data();
    const std::size_t size = data.size();
    std::size_t p = 0;
    const std::uint32_t skipped = palette[0];

    while (!at.done()) {
        if (size - p < 2)
            return at.fillRest(white);
        const int count = d[p];
        const int value = d[p + 1];
        p += 2;

        if (count > 0) {
            // An encoded run: one index repeated (RLE8), or two alternating (RLE4, high nibble first).
            const int n = std::min(count, at.left());
            std::uint32_t* dst = at.here();
            const std::uint32_t even = palette[fourBits ? value >> 4 : value];
            const std::uint32_t odd = palette[fourBits ? value & 15 : value];
            if (even == odd)
                std::fill_n(dst, n, even);
            else
                for (int i = 0; i < n; ++i)
                    dst[i] = (i & 1) ? odd : even;
            at.x += n;
            continue;
        }
        switch (value) {
        case 0: // end of line
            at.fillTo(at.row + 1, 0, skipped);
            break;
        case 1: // end of bitmap
            return at.fillRest(skipped);
        case 2: { // delta: right and down
            if (size - p < 2)
                return at.fillRest(white);
            const int right = d[p];
            const int down = d[p + 1];
            p += 2;
            at.fillTo(at.row + down, std::min(at.x + right, out.width), skipped);
            break;
        }
        default: { // an absolute run of `value` indices, padded to an even byte count
            const std::size_t bytes = fourBits ? (std::size_t(value) + 1) / 2 : std::size_t(value);
            const std::size_t have = std::min(bytes, size - p);
            const int given = fourBits ? std::min(value, int(have) * 2) : int(have);
            const int n = std::min(given, at.left());
            std::uint32_t* dst = at.here();
            const std::uint8_t* src = d + p;
            if (fourBits) {
                for (int i = 0; i < n / 2; ++i) {
                    dst[2 * i] = palette[src[i] >> 4];
                    dst[2 * i + 1] = palette[src[i] & 15];
                }
                if (n % 2)
                    dst[n - 1] = palette[src[n / 2] >> 4];
            } else {
                for (int i = 0; i < n; ++i)
                    dst[i] = palette[src[i]];
            }
            at.x += n;
            if (have < bytes)
                return at.fillRest(white);
            p += std::min((bytes + 1) & ~std::size_t(1), size - p);
            break;
        }
        }
    }
}

} // namespace formats

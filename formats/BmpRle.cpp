#include "formats/BmpRle.h"

#include "formats/BmpRows.h" // VALDRINE_ROW_LOOP

#include <algorithm>
#include <limits>
#include <optional>

namespace formats {

namespace {

constexpr std::uint32_t white = 0xFFFFFFFFu;

// Where the codes enter the stored rows that follow: `wholeRows` rows all in `fill` (every row that is
// left once the codes have ended), then a row whose pixels [0, x) are `fill` and whose others come from
// the codes at `at`. `ranOut` once the codes have run out before an end of bitmap.
struct Entry {
    std::size_t at = 0;
    int x = 0;
    int wholeRows = 0;
    std::uint32_t fill = white;
    bool ranOut = false;
};
constexpr int ended = std::numeric_limits<int>::max();

// The codes of one stored row at a time.
class RowCodes {
public:
    RowCodes(std::span<const std::uint8_t> data, bool fourBits, const std::uint32_t* palette, int width)
        : m_data(data)
        , m_fourBits(fourBits)
        , m_palette(palette)
        , m_width(width) {}

    // Reads the codes of the row that `e` enters once its whole rows are passed, writing the row's pixels
    // into `row` unless it is null, and gives the entry of the rows after it.
    Entry row(const Entry& e, std::uint32_t* row) const;

private:
    std::span<const std::uint8_t> m_data;
    bool m_fourBits;
    const std::uint32_t* m_palette;
    int m_width;
};

VALDRINE_ROW_LOOP Entry RowCodes::row(const Entry& e, std::uint32_t* row) const {
    const std::uint8_t* d = m_data.data();
    const std::size_t size = m_data.size();
    const std::uint32_t skipped = m_palette[0];
    std::size_t p = e.at;
    int x = e.x;
    // Fills the rest of the row and gives the entry of the rows after it.
    auto leave = [&](Entry next) {
        if (row)
            std::fill(row + x, row + m_width, next.fill);
        return next;
    };
    if (row)
        std::fill_n(row, x, e.fill);

    while (true) {
        if (size - p < 2)
            return leave({p, 0, ended, white, true});
        const int count = d[p];
        const int value = d[p + 1];
        p += 2;

        if (count > 0) {
            // An encoded run: one index repeated (RLE8), or two alternating (RLE4, high nibble first).
            const int n = std::min(count, m_width - x);
            if (row) {
                std::uint32_t* dst = row + x;
                const std::uint32_t even = m_palette[m_fourBits ? value >> 4 : value];
                const std::uint32_t odd = m_palette[m_fourBits ? value & 15 : value];
                if (even == odd && x + n + 8 <= m_width) {
                    // Line art is mostly short runs: whole blocks of 8 while the row has room past the
                    // run, since the codes after it write those pixels again, so that no run ends in a loop
                    // of single pixels.
                    for (int i = 0; i < n; i += 8)
                        for (int j = 0; j < 8; ++j)
                            dst[i + j] = even;
                } else if (even == odd)
                    std::fill_n(dst, n, even);
                else
                    for (int i = 0; i < n; ++i)
                        dst[i] = (i & 1) ? odd : even;
            }
            x += n;
            continue;
        }
        switch (value) {
        case 0: // end of line
            return leave({p, 0, 0, skipped});
        case 1: // end of bitmap
            return leave({p, 0, ended, skipped});
        case 2: { // delta: right and down
            if (size - p < 2)
                return leave({p, 0, ended, white, true});
            const int toX = std::min(x + d[p], m_width);
            const int down = d[p + 1];
            p += 2;
            if (down > 0)
                return leave({p, toX, down - 1, skipped});
            if (row)
                std::fill(row + x, row + toX, skipped);
            x = toX;
            break;
        }
        default: { // an absolute run of `value` indices, padded to an even byte count
            const std::size_t bytes = m_fourBits ? (std::size_t(value) + 1) / 2 : std::size_t(value);
            const std::size_t have = std::min(bytes, size - p);
            const int given = m_fourBits ? std::min(value, int(have) * 2) : int(have);
            const int n = std::min(given, m_width - x);
            if (row) {
                std::uint32_t* dst = row + x;
                const std::uint8_t* src = d + p;
                if (m_fourBits) {
                    for (int i = 0; i < n / 2; ++i) {
                        dst[2 * i] = m_palette[src[i] >> 4];
                        dst[2 * i + 1] = m_palette[src[i] & 15];
                    }
                    if (n % 2)
                        dst[n - 1] = m_palette[src[n / 2] >> 4];
                } else {
                    for (int i = 0; i < n; ++i)
                        dst[i] = m_palette[src[i]];
                }
            }
            x += n;
            if (have < bytes)
                return leave({p, 0, ended, white, true});
            p += std::min((bytes + 1) & ~std::size_t(1), size - p);
            break;
        }
        }
    }
}

} // namespace

std::optional<std::size_t> BmpRle::codesEnd(std::span<const std::uint8_t> data, bool fourBits, int width,
                                            int height) {
    static constexpr std::uint32_t unpainted[256] = {};
    const RowCodes codes(data, fourBits, unpainted, width);
    // The rows in stored order, as decode walks them.
    Entry e;
    for (int r = 0; r < height; ++r) {
        r += std::min(e.wholeRows, height - r);
        if (r == height)
            break;
        e = codes.row(e, nullptr);
    }
    if (e.ranOut)
        return std::nullopt;
    return e.at;
}

void BmpRle::decode(std::span<const std::uint8_t> data, bool fourBits, bool topDown,
                    const std::uint32_t* palette, PixelBuffer out) {
    const RowCodes codes(data, fourBits, palette, out.width);
    auto fillRows = [&](int top, int count, std::uint32_t value) {
        // One fill where the rows follow one another in memory: an early end of a tall picture passes
        // over millions of them.
        if (out.stride == std::ptrdiff_t(out.width) * 4)
            std::fill_n(out.row(top), std::size_t(count) * std::size_t(out.width), value);
        else
            for (int y = top; y < top + count; ++y)
                std::fill_n(out.row(y), out.width, value);
    };

    // The rows in stored order, whatever it is: a first pass that found where each row starts, so that a
    // picture stored bottom up was written at rising addresses, cost more than it saved.
    Entry e;
    for (int r = 0; r < out.height; ++r) {
        const int whole = std::min(e.wholeRows, out.height - r);
        fillRows(topDown ? r : out.height - r - whole, whole, e.fill);
        r += whole;
        if (r == out.height)
            break;
        e = codes.row(e, out.row(topDown ? r : out.height - 1 - r));
    }
}

} // namespace formats

#include "files/formats/BmpRle.h"

#include "files/formats/BmpRows.h"
#include "files/formats/BmpUnpack512.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace formats {

namespace {

constexpr std::uint32_t white = 0xFFFFFFFFu;

// Runs are short and of every length in drawings (a stroke is a pixel or two wide), so a loop of exact
// length mispredicts its ends about once a run: rows are built in a buffer with slack after them, and runs
// are written in whole blocks that may overshoot into pixels not decoded yet (or the slack). The first
// 8 pixels and the `first` after the next 32-byte boundary are written unconditionally (at most 32 from
// the run's start, even for an empty run at the row's end), then blocks while the run lasts.
constexpr int first = 24;
constexpr int block = 16;
constexpr int slack = first + 8;

inline void fill8(std::uint32_t* dst, std::uint32_t value) {
    for (int k = 0; k < 8; ++k)
        dst[k] = value;
}

inline void run(std::uint32_t* dst, int count, std::uint32_t value) {
    // The first 8 pixels as they fall, then whole blocks from the 32-byte boundary after `dst`, so that
    // no store after the first straddles two cache lines.
    fill8(dst, value);
    std::uint32_t* at =
        reinterpret_cast<std::uint32_t*>((reinterpret_cast<std::uintptr_t>(dst) + 32) & ~std::uintptr_t(31));
    const std::uint32_t* end = dst + count;
    for (int k = 0; k < first; k += 8)
        fill8(at + k, value);
    for (at += first; at < end; at += block)
        for (int k = 0; k < block; ++k)
            at[k] = value;
}

// Absolute runs the same way in blocks of 8 indices; `src` must hold 8 bytes past the run, which the
// caller checks.
inline void absolute8(const std::uint8_t* src, std::uint32_t* dst, int count, const std::uint32_t* palette) {
    for (int i = 0; i < count; i += 8)
        for (int k = 0; k < 8; ++k)
            dst[i + k] = palette[src[i + k]];
}

inline void absolute4(const std::uint8_t* src, std::uint32_t* dst, int count, const std::uint32_t* palette) {
    for (int i = 0; i < count; i += 8)
        for (int k = 0; k < 8; k += 2) {
            const std::uint8_t b = src[(i + k) / 2];
            dst[i + k] = palette[b >> 4];
            dst[i + k + 1] = palette[b & 15];
        }
}

// Encoded runs one after another, the common case, in a loop of their own with its state in registers,
// into a row of the row buffer (`row`, `width` wide, at `x`). Stops at the first other code (an escape,
// an RLE4 run of two indices) or where fewer than 2 bytes are left, which the caller then handles.
template <bool fourBits>
inline void runs(const std::uint8_t* d, std::size_t& p, std::size_t size, std::uint32_t* row, int& x,
                 int width, const std::uint32_t* palette) {
    std::size_t q = p;
    int at = x;
    while (size - q >= 2) {
        const int count = d[q];
        const int value = d[q + 1];
        if (count == 0 || (fourBits && (value >> 4) != (value & 15)))
            break;
        const int n = std::min(count, width - at);
        run(row + at, n, palette[fourBits ? value & 15 : value]);
        at += n;
        q += 2;
    }
    p = q;
    x = at;
}

// The decoder's position in stored raster order, and the filling of the pixels it passes over. The
// position only moves forward, so a large picture's current row can be built in a small buffer and
// streamed out when the decoder leaves it (see BmpRows::stream).
class Cursor {
public:
    // `exact`: runs are written without going past the row's end (BmpUnpack512), so rows that are not
    // streamed are built in place.
    Cursor(PixelBuffer out, bool topDown, bool exact)
        : m_out(out)
        , m_topDown(topDown)
        , m_exact(exact) {
        m_stream = std::uint64_t(out.width) * std::uint64_t(out.height) * 4 >= BmpRows::streamFrom;
        if (out.width <= maxBufferedWidth && (m_stream || !exact))
            m_buffer.reset(new std::uint32_t[std::size_t(out.width) + slack]);
    }
    ~Cursor() {
        if (m_buffer && m_stream)
            BmpRows::streamDone();
    }

    int row = 0;
    int x = 0;

    bool done() const { return row >= m_out.height; }
    int left() const { return m_out.width - x; }
    std::uint32_t* here() const { return rowBits() + x; }
    std::uint32_t* rowStart() const { return rowBits(); }
    int width() const { return m_out.width; }
    // Runs may be filled in whole blocks (see run()) only in the row buffer.
    bool blocks() const { return m_buffer != nullptr; }

    // Fills from here up to (toRow, toX), exclusive, in stored raster order, and moves there.
    void fillTo(int toRow, int toX, std::uint32_t value) {
        toRow = std::min(toRow, m_out.height);
        if (row < toRow) {
            BmpRows::fill(rowBits() + x, m_out.width - x, value);
            nextRow();
        }
        // Whole rows in one fill where the rows follow one another in memory: a delta or an early end of
        // a tall picture passes over millions of them.
        if (row < toRow && m_out.stride == std::ptrdiff_t(m_out.width) * 4) {
            const int top = m_topDown ? row : m_out.height - toRow;
            std::fill_n(m_out.row(top), std::size_t(toRow - row) * std::size_t(m_out.width), value);
            row = toRow;
        }
        while (row < toRow) {
            BmpRows::fill(rowBits() + x, m_out.width - x, value);
            nextRow();
        }
        if (row < m_out.height && toX > x) {
            BmpRows::fill(rowBits() + x, toX - x, value);
            x = toX;
        }
    }
    void fillRest(std::uint32_t value) { fillTo(m_out.height, 0, value); }

private:
    static constexpr int maxBufferedWidth = 16384;

    std::uint32_t* outRow(int storedRow) const {
        return m_out.row(m_topDown ? storedRow : m_out.height - 1 - storedRow);
    }
    std::uint32_t* rowBits() const { return m_buffer ? m_buffer.get() : outRow(row); }
    void nextRow() {
        if (m_buffer && m_stream)
            m_exact ? BmpUnpack512::stream(outRow(row), m_buffer.get(), m_out.width)
                    : BmpRows::stream(outRow(row), m_buffer.get(), m_out.width);
        else if (m_buffer)
            std::memcpy(outRow(row), m_buffer.get(), std::size_t(m_out.width) * 4);
        ++row;
        x = 0;
    }

    PixelBuffer m_out;
    bool m_topDown;
    bool m_exact;
    bool m_stream = false;
    std::unique_ptr<std::uint32_t[]> m_buffer;
};

} // namespace

VALDRINE_ROW_LOOP void BmpRle::decode(std::span<const std::uint8_t> data, bool fourBits, bool topDown,
                                      const std::uint32_t* palette, PixelBuffer out) {
    // Encoded and absolute runs through the AVX-512 kernels where the processor has them.
    const bool wide = BmpUnpack512::available();
    BmpUnpack512::Planes planes;
    if (wide && !fourBits)
        BmpUnpack512::planes(palette, planes);
    Cursor at(out, topDown, wide);
    const std::uint8_t* d = data.data();
    const std::size_t size = data.size();
    std::size_t p = 0;
    const std::uint32_t skipped = palette[0];

    while (!at.done()) {
        if (wide) {
            if (fourBits)
                BmpUnpack512::runLength4(d, p, size, at.rowStart(), at.x, at.width(), palette);
            else
                BmpUnpack512::runLength8(d, p, size, at.rowStart(), at.x, at.width(), palette, planes);
        } else if (at.blocks()) {
            if (fourBits)
                runs<true>(d, p, size, at.rowStart(), at.x, at.width(), palette);
            else
                runs<false>(d, p, size, at.rowStart(), at.x, at.width(), palette);
        }
        if (size - p < 2)
            return at.fillRest(white);
        const int count = d[p];
        const int value = d[p + 1];
        p += 2;

        if (count > 0) {
            // An encoded run: one index repeated (RLE8), or two alternating (RLE4, high nibble first).
            const int n = std::min(count, at.left());
            std::uint32_t* dst = at.here();
            if (fourBits && (value >> 4) != (value & 15)) {
                const std::uint32_t even = palette[value >> 4], odd = palette[value & 15];
                for (int i = 0; i < n; ++i)
                    dst[i] = (i & 1) ? odd : even;
            } else if (at.blocks()) {
                run(dst, n, palette[fourBits ? value & 15 : value]);
            } else {
                BmpRows::fill(dst, n, palette[fourBits ? value & 15 : value]);
            }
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
            if (at.blocks() && size - p >= std::size_t(n) + 8) {
                // Blocks of 8 may overshoot by 7 pixels, within the slack, reading at most 8 bytes on.
                if (fourBits)
                    absolute4(src, dst, n, palette);
                else
                    absolute8(src, dst, n, palette);
            } else if (fourBits) {
                for (int i = 0; i < n; ++i)
                    dst[i] = palette[(src[i >> 1] >> ((~i & 1) * 4)) & 15];
            } else {
                BmpRows::expand8(src, dst, n, palette);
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

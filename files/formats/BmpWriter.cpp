#include "files/formats/BmpWriter.h"

#include "files/formats/BmpRows.h" // VALDRINE_ROW_LOOP

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>

namespace formats {

namespace {

constexpr std::size_t fileHeaderSize = 14;

// The format actually written, after the fallbacks described on BmpWriter::write.
struct Plan {
    bool core = false;
    std::uint16_t bits = 24;
    std::uint32_t compression = BmpFormat::rgb;
    std::size_t maskCount = 0;
    std::size_t tableEntries = 0;
};

Plan planFor(const BmpFormat& f, int width, int height) {
    Plan p;
    const std::uint16_t b = f.bitCount;
    const bool palette = b == 1 || b == 4 || b == 8;
    if (f.compression == BmpFormat::rgb && (palette || b == 16 || b == 24 || b == 32)) {
        p.bits = b;
    } else if ((f.compression == BmpFormat::bitFields || f.compression == BmpFormat::alphaBitFields) &&
               (b == 16 || b == 32)) {
        p.bits = b;
        p.compression = f.compression;
        p.maskCount = f.compression == BmpFormat::alphaBitFields ? 4 : 3;
    }
    if (palette && p.bits == b) {
        p.tableEntries = std::min<std::size_t>(f.colorTable.size(), std::size_t(1) << b);
        if (p.tableEntries == 0)
            p.bits = 24;
    }
    p.core = f.headerSize == 12 && p.compression == BmpFormat::rgb && p.bits != 16 && p.bits != 32 &&
             width <= 0xFFFF && height <= 0xFFFF;
    return p;
}

// Appends little-endian fields to the output.
class Out {
public:
    explicit Out(std::vector<std::uint8_t>& bytes)
        : m_bytes(bytes) {}
    void u16(std::uint32_t v) {
        const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
        m_bytes.insert(m_bytes.end(), b, b + 2);
    }
    void u32(std::uint32_t v) {
        const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                   std::uint8_t(v >> 24)};
        m_bytes.insert(m_bytes.end(), b, b + 4);
    }

private:
    std::vector<std::uint8_t>& m_bytes;
};

inline void store32(std::uint8_t* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::big)
        v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
    std::memcpy(p, &v, 4);
}

// One 8-bit channel narrowed into its mask: its high bits, or replicated when the mask is wider.
struct Narrow {
    std::uint32_t up = 0;   // bits the 8-bit value is replicated to before shifting
    std::uint32_t mul = 0;  // replication factor for masks wider than 8 bits
    std::uint32_t down = 0; // bits dropped from the replicated value
    std::uint32_t shift = 0;
    std::uint32_t mask = 0;
};

Narrow narrow(std::uint32_t mask) {
    Narrow n;
    if (mask == 0)
        return n;
    n.shift = std::uint32_t(std::countr_zero(mask));
    n.mask = mask;
    const auto bits = std::uint32_t(std::bit_width(mask >> n.shift));
    const std::uint32_t copies = (bits + 7) / 8;
    for (std::uint32_t i = 0; i < copies; ++i)
        n.mul |= 1u << (8 * i);
    n.down = copies * 8 - bits;
    return n;
}

inline std::uint32_t place(std::uint32_t v8, const Narrow& n) {
    return ((v8 * n.mul) >> n.down << n.shift) & n.mask;
}

VALDRINE_ROW_LOOP void rowBgr24(const std::uint32_t* src, std::uint8_t* dst, int width) {
    // Four pixels into three words; the last pixels of the row bytewise.
    const int groups = width / 4;
    for (int i = 0; i < groups; ++i) {
        const std::uint32_t* p = src + 4 * i;
        std::uint8_t* d = dst + 12 * i;
        store32(d, (p[0] & 0xFFFFFF) | (p[1] << 24));
        store32(d + 4, ((p[1] >> 8) & 0xFFFF) | (p[2] << 16));
        store32(d + 8, ((p[2] >> 16) & 0xFF) | (p[3] << 8));
    }
    for (int x = 4 * groups; x < width; ++x) {
        dst[3 * x] = std::uint8_t(src[x]);
        dst[3 * x + 1] = std::uint8_t(src[x] >> 8);
        dst[3 * x + 2] = std::uint8_t(src[x] >> 16);
    }
}

VALDRINE_ROW_LOOP void rowBgrx32(const std::uint32_t* src, std::uint8_t* dst, int width) {
    for (int x = 0; x < width; ++x)
        store32(dst + 4 * x, src[x] | 0xFF000000u);
}

struct Packer {
    Narrow r, g, b;
    std::uint32_t alphaBits = 0;
};

VALDRINE_ROW_LOOP void rowFields16(const std::uint32_t* src, std::uint8_t* dst, int width, const Packer& k) {
    const Narrow r = k.r, g = k.g, b = k.b;
    const std::uint32_t a = k.alphaBits;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = src[x];
        const std::uint32_t w =
            a | place((v >> 16) & 0xFF, r) | place((v >> 8) & 0xFF, g) | place(v & 0xFF, b);
        dst[2 * x] = std::uint8_t(w);
        dst[2 * x + 1] = std::uint8_t(w >> 8);
    }
}

VALDRINE_ROW_LOOP void rowFields32(const std::uint32_t* src, std::uint8_t* dst, int width, const Packer& k) {
    const Narrow r = k.r, g = k.g, b = k.b;
    const std::uint32_t a = k.alphaBits;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t v = src[x];
        store32(dst + 4 * x, a | place((v >> 16) & 0xFF, r) | place((v >> 8) & 0xFF, g) | place(v & 0xFF, b));
    }
}

// Maps colours to their table index. A direct-mapped cache answers almost every pixel with one probe
// and a branch that is predictable (the page keeps its pixels within its table, so few colours recur);
// behind it, an open-addressing map of the table's colours (the lowest index wins for repeated entries)
// and of the nearest entry of any other colour met.
class IndexMap {
public:
    IndexMap(const std::vector<std::uint32_t>& table, std::size_t entries)
        : m_table(table.begin(), table.begin() + std::ptrdiff_t(entries)) {
        m_cacheKeys.fill(empty);
        m_keys.fill(empty);
        for (std::size_t i = entries; i-- > 0;)
            insert(m_table[i] & 0xFFFFFF, std::uint8_t(i), true);
    }

    std::uint8_t operator()(std::uint32_t pixel) {
        const std::uint32_t key = pixel & 0xFFFFFF;
        const std::uint32_t c = (key * 0x9E3779B1u) >> (32 - cacheBits);
        if (m_cacheKeys[c] == key) [[likely]]
            return m_cacheValues[c];
        return miss(key, c);
    }

private:
    static constexpr std::uint32_t cacheBits = 13;
    static constexpr std::uint32_t size = 4096;
    static constexpr std::uint32_t empty = 0xFFFFFFFFu;

    static std::uint32_t slot(std::uint32_t key) { return (key * 0x85EBCA77u) >> 20; }

    [[gnu::noinline]] std::uint8_t miss(std::uint32_t key, std::uint32_t c) {
        std::uint8_t index = 0;
        bool found = false;
        for (std::uint32_t s = slot(key); m_keys[s] != empty; s = (s + 1) & (size - 1)) {
            if (m_keys[s] == key) {
                index = m_values[s];
                found = true;
                break;
            }
        }
        if (!found) {
            index = std::uint8_t(BmpWriter::nearestIndex(m_table, key));
            insert(key, index, false);
        }
        m_cacheKeys[c] = key;
        m_cacheValues[c] = index;
        return index;
    }

    void insert(std::uint32_t key, std::uint8_t value, bool replace) {
        // Half full at most, so probes stay short; colours past that are looked up again each time.
        if (m_used >= size / 2)
            return;
        std::uint32_t s = slot(key);
        while (m_keys[s] != empty && m_keys[s] != key)
            s = (s + 1) & (size - 1);
        if (m_keys[s] == key) {
            if (replace)
                m_values[s] = value;
            return;
        }
        m_keys[s] = key;
        m_values[s] = value;
        ++m_used;
    }

    std::vector<std::uint32_t> m_table;
    std::array<std::uint32_t, 1u << cacheBits> m_cacheKeys;
    std::array<std::uint8_t, 1u << cacheBits> m_cacheValues{};
    std::array<std::uint32_t, size> m_keys;
    std::array<std::uint8_t, size> m_values{};
    std::uint32_t m_used = 0;
};

} // namespace

std::size_t BmpWriter::nearestIndex(const std::vector<std::uint32_t>& table, std::uint32_t rgb) {
    std::size_t best = 0;
    std::uint32_t bestDistance = std::numeric_limits<std::uint32_t>::max();
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int dr = int((table[i] >> 16) & 0xFF) - r;
        const int dg = int((table[i] >> 8) & 0xFF) - g;
        const int db = int(table[i] & 0xFF) - b;
        const auto distance = std::uint32_t(dr * dr + dg * dg + db * db);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return best;
}

std::vector<std::uint8_t> BmpWriter::write(ConstPixelBuffer pixels, const BmpFormat& format) {
    if (!format.original.empty())
        return format.original;
    const int width = pixels.width;
    const int height = pixels.height;
    if (width <= 0 || height <= 0)
        return {};

    const Plan plan = planFor(format, width, height);
    const std::size_t infoSize = plan.core ? 12 : 40;
    const std::size_t tableBytes = plan.tableEntries * (plan.core ? 3 : 4);
    const std::size_t offBits = fileHeaderSize + infoSize + plan.maskCount * 4 + tableBytes;
    const std::size_t rowBytes = (std::size_t(width) * plan.bits + 31) / 32 * 4;
    const std::size_t imageBytes = rowBytes * std::size_t(height);
    const std::size_t total = offBits + imageBytes;
    // The size fields hold 32 bits; pages are far smaller (the reader's limit is 2^28 pixels).
    const auto field = [](std::size_t v) { return std::uint32_t(std::min<std::size_t>(v, 0xFFFFFFFFu)); };

    std::vector<std::uint8_t> bytes;
    bytes.reserve(total);
    Out out(bytes);
    bytes.push_back('B');
    bytes.push_back('M');
    out.u32(field(total));
    out.u32(0);
    out.u32(field(offBits));
    if (plan.core) {
        out.u32(12);
        out.u16(std::uint32_t(width));
        out.u16(std::uint32_t(height));
        out.u16(1);
        out.u16(plan.bits);
    } else {
        out.u32(40);
        out.u32(std::uint32_t(width));
        out.u32(std::uint32_t(height));
        out.u16(1);
        out.u16(plan.bits);
        out.u32(plan.compression);
        out.u32(field(imageBytes));
        out.u32(std::uint32_t(format.xPelsPerMeter));
        out.u32(std::uint32_t(format.yPelsPerMeter));
        out.u32(std::uint32_t(plan.tableEntries));
        out.u32(0);
    }
    if (plan.maskCount) {
        out.u32(format.redMask);
        out.u32(format.greenMask);
        out.u32(format.blueMask);
        if (plan.maskCount == 4)
            out.u32(format.alphaMask);
    }
    for (std::size_t i = 0; i < plan.tableEntries; ++i) {
        const std::uint32_t c = format.colorTable[i];
        bytes.push_back(std::uint8_t(c));
        bytes.push_back(std::uint8_t(c >> 8));
        bytes.push_back(std::uint8_t(c >> 16));
        if (!plan.core)
            bytes.push_back(0);
    }

    // Each row is made in a small buffer and appended, so the output is written once, never cleared first.
    const auto row = std::make_unique<std::uint8_t[]>(rowBytes);
    std::unique_ptr<std::uint8_t[]> indices;
    std::unique_ptr<IndexMap> map;
    if (plan.tableEntries) {
        indices = std::make_unique<std::uint8_t[]>(std::size_t(width));
        map = std::make_unique<IndexMap>(format.colorTable, plan.tableEntries);
    }
    Packer packer;
    if (plan.bits == 16 || plan.bits == 32) {
        const bool masks = plan.maskCount != 0;
        packer.r = narrow(masks ? format.redMask : (plan.bits == 16 ? 0x7C00 : 0xFF0000));
        packer.g = narrow(masks ? format.greenMask : (plan.bits == 16 ? 0x03E0 : 0xFF00));
        packer.b = narrow(masks ? format.blueMask : (plan.bits == 16 ? 0x001F : 0xFF));
        packer.alphaBits = plan.maskCount == 4 ? format.alphaMask : 0;
    }
    const bool standard32 =
        plan.bits == 32 && (plan.maskCount == 0 || (format.redMask == 0xFF0000 &&
                                                    format.greenMask == 0xFF00 && format.blueMask == 0xFF));

    for (int i = 0; i < height; ++i) {
        const std::uint32_t* src = pixels.row(height - 1 - i);
        std::uint8_t* dst = row.get();
        std::memset(dst + rowBytes - 4, 0, 4); // the padding lies within the last word
        if (plan.tableEntries) {
            std::uint8_t* ix = indices.get();
            IndexMap& toIndex = *map;
            for (int x = 0; x < width; ++x)
                ix[x] = toIndex(src[x]);
            if (plan.bits == 8) {
                std::memcpy(dst, ix, std::size_t(width));
            } else if (plan.bits == 4) {
                for (int x = 0; x + 1 < width; x += 2)
                    dst[x / 2] = std::uint8_t((ix[x] << 4) | (ix[x + 1] & 15));
                if (width % 2)
                    dst[width / 2] = std::uint8_t(ix[width - 1] << 4);
            } else {
                const int whole = width / 8;
                for (int j = 0; j < whole; ++j) {
                    const std::uint8_t* q = ix + 8 * j;
                    dst[j] = std::uint8_t(((q[0] & 1) << 7) | ((q[1] & 1) << 6) | ((q[2] & 1) << 5) |
                                          ((q[3] & 1) << 4) | ((q[4] & 1) << 3) | ((q[5] & 1) << 2) |
                                          ((q[6] & 1) << 1) | (q[7] & 1));
                }
                if (const int rest = width % 8) {
                    std::uint8_t v = 0;
                    for (int k = 0; k < rest; ++k)
                        v = std::uint8_t(v | ((ix[8 * whole + k] & 1) << (7 - k)));
                    dst[whole] = v;
                }
            }
        } else if (plan.bits == 24) {
            rowBgr24(src, dst, width);
        } else if (plan.bits == 32 && standard32) {
            rowBgrx32(src, dst, width);
        } else if (plan.bits == 32) {
            rowFields32(src, dst, width, packer);
        } else {
            rowFields16(src, dst, width, packer);
        }
        bytes.insert(bytes.end(), dst, dst + rowBytes);
    }
    return bytes;
}

} // namespace formats

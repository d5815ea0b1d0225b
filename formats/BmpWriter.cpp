#include "formats/BmpWriter.h"

#include "formats/BmpRowEncoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace formats {

namespace {

constexpr std::size_t fileHeaderSize = 14;

// The file actually written, after the fallbacks described on BmpWriter::write.
struct Layout {
    bool core = false;
    std::uint16_t bits = 24;
    std::uint32_t compression = BmpFormat::rgb;
    std::size_t maskCount = 0;
    std::size_t tableEntries = 0;
    std::size_t hintEntries = 0; // of the hint table beside direct colours
    std::size_t offBits = 0;
    std::size_t rowBytes = 0;
    std::size_t total = 0;
};

Layout layoutFor(const BmpFormat& f, int width, int height) {
    Layout p;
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
    // The core header has no count for a table beside direct colours.
    if (!palette && p.bits == b && !p.core)
        p.hintEntries = f.hintTable.size();
    p.offBits = fileHeaderSize + (p.core ? 12 : 40) + p.maskCount * 4 +
                (p.tableEntries + p.hintEntries) * (p.core ? 3 : 4);
    p.rowBytes = (std::size_t(width) * p.bits + 31) / 32 * 4;
    p.total = p.offBits + p.rowBytes * std::size_t(height);
    return p;
}

// Little-endian fields, written in place.
class Fields {
public:
    explicit Fields(std::uint8_t* at)
        : m_at(at) {}
    void u8(std::uint32_t v) { *m_at++ = std::uint8_t(v); }
    void u16(std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }

private:
    std::uint8_t* m_at;
};

void writeHeaders(std::uint8_t* out, const Layout& p, const BmpFormat& format, int width, int height) {
    // The size fields hold 32 bits; pages are far smaller (the reader's limit is maxPicturePixels).
    const auto field = [](std::size_t v) { return std::uint32_t(std::min<std::size_t>(v, 0xFFFFFFFFu)); };
    Fields w(out);
    w.u8('B');
    w.u8('M');
    w.u32(field(p.total));
    w.u32(0);
    w.u32(field(p.offBits));
    if (p.core) {
        w.u32(12);
        w.u16(std::uint32_t(width));
        w.u16(std::uint32_t(height));
        w.u16(1);
        w.u16(p.bits);
    } else {
        w.u32(40);
        w.u32(std::uint32_t(width));
        w.u32(std::uint32_t(height));
        w.u16(1);
        w.u16(p.bits);
        w.u32(p.compression);
        w.u32(field(p.total - p.offBits));
        w.u32(std::uint32_t(format.xPelsPerMeter));
        w.u32(std::uint32_t(format.yPelsPerMeter));
        w.u32(std::uint32_t(p.tableEntries + p.hintEntries));
        w.u32(0);
    }
    if (p.maskCount) {
        w.u32(format.redMask);
        w.u32(format.greenMask);
        w.u32(format.blueMask);
        if (p.maskCount == 4)
            w.u32(format.alphaMask);
    }
    const std::vector<std::uint32_t>& table = p.hintEntries ? format.hintTable : format.colorTable;
    for (std::size_t i = 0; i < p.tableEntries + p.hintEntries; ++i) {
        const std::uint32_t c = table[i];
        w.u8(c);
        w.u8(c >> 8);
        w.u8(c >> 16);
        if (!p.core)
            w.u8(0);
    }
}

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

std::size_t BmpWriter::fileSize(int width, int height, const BmpFormat& format) {
    if (!format.original.empty())
        return format.original.size();
    if (width <= 0 || height <= 0)
        return 0;
    return layoutFor(format, width, height).total;
}

void BmpWriter::writeTo(ConstPixelBuffer pixels, const BmpFormat& format, std::span<std::uint8_t> out) {
    if (out.size() != fileSize(pixels.width, pixels.height, format))
        throw std::invalid_argument("BmpWriter::writeTo: the output is not fileSize() bytes");
    if (!format.original.empty()) {
        std::memcpy(out.data(), format.original.data(), out.size());
        return;
    }
    if (out.empty())
        return;
    const int width = pixels.width;
    const int height = pixels.height;
    const Layout p = layoutFor(format, width, height);
    writeHeaders(out.data(), p, format, width, height);

    // The page's rows top down, at rising addresses as the hardware prefetcher follows them, into the file's
    // rows from the last one (the file stores the bottom row first), straight into the output.
    BmpRowEncoder encoder(format, p.bits, p.maskCount, p.tableEntries, width);
    std::uint8_t* rows = out.data() + p.offBits;
    for (int y = 0; y < height; ++y)
        encoder.encode(pixels.row(y), rows + std::size_t(height - 1 - y) * p.rowBytes);
}

std::vector<std::uint8_t> BmpWriter::write(ConstPixelBuffer pixels, const BmpFormat& format) {
    if (!format.original.empty())
        return format.original;
    std::vector<std::uint8_t> bytes(fileSize(pixels.width, pixels.height, format));
    writeTo(pixels, format, bytes);
    return bytes;
}

} // namespace formats

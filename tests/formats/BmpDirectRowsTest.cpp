// The BMP writer's direct-colour rows (16, 24 and 32 bits, implied masks or stored ones) against a
// per-pixel computation of the stored words written here, for every row width up to 130 and a few large odd
// ones: the vectorised loops' tails, their masks and the channel placement of unusual masks.
#include "formats/BmpRowEncoder.h"
#include "formats/BmpWriter.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#define VALDRINE_GUARDED_ROWS 1
#endif

using formats::BmpFormat;
using formats::BmpWriter;

namespace {

// An 8-bit channel in its mask: the mask's width in bits taken from the top of the channel's bits repeated
// over and over (so full scale fills the mask), placed at the mask's lowest bit.
std::uint32_t inMask(std::uint32_t channel, std::uint32_t mask) {
    if (mask == 0)
        return 0;
    const int low = std::countr_zero(mask);
    const int width = std::bit_width(mask >> low);
    std::uint64_t v = 0;
    for (int j = 0; j < width; ++j)
        v = v << 1 | ((channel >> (7 - j % 8)) & 1);
    return std::uint32_t(v << low) & mask;
}

struct Case {
    const char* name;
    std::uint16_t bits;
    std::uint32_t compression;
    std::uint32_t red, green, blue, alpha; // the stored masks, or the implied ones
};

// The stored bytes of one pixel (0xAARRGGBB, the alpha byte ignored).
void storedPixel(const Case& c, std::uint32_t pixel, std::uint8_t* out) {
    const std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (c.bits == 24) {
        out[0] = std::uint8_t(b);
        out[1] = std::uint8_t(g);
        out[2] = std::uint8_t(r);
        return;
    }
    std::uint32_t word = c.alpha | inMask(r, c.red) | inMask(g, c.green) | inMask(b, c.blue);
    // The standard 8-8-8 layout is written with its spare byte set.
    if (c.bits == 32 && c.red == 0xFF0000 && c.green == 0xFF00 && c.blue == 0xFF)
        word |= 0xFF000000u;
    for (int k = 0; k < c.bits / 8; ++k)
        out[k] = std::uint8_t(word >> (8 * k));
}

const Case cases[] = {
    {"24", 24, BmpFormat::rgb, 0, 0, 0, 0},
    {"32 implied", 32, BmpFormat::rgb, 0xFF0000, 0xFF00, 0xFF, 0},
    {"32 standard masks", 32, BmpFormat::bitFields, 0xFF0000, 0xFF00, 0xFF, 0},
    {"32 standard masks, alpha", 32, BmpFormat::alphaBitFields, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {"32 bgr", 32, BmpFormat::bitFields, 0xFF, 0xFF00, 0xFF0000, 0},
    {"32 whole bytes, red on top", 32, BmpFormat::bitFields, 0xFF000000, 0xFF, 0xFF00, 0},
    {"32 whole bytes, alpha below", 32, BmpFormat::alphaBitFields, 0xFF00, 0xFF0000, 0xFF000000, 0xFF},
    {"32 two channels in one byte", 32, BmpFormat::bitFields, 0xFF00, 0xFF00, 0xFF, 0},
    {"32 10-bit", 32, BmpFormat::bitFields, 0x3FF00000, 0x000FFC00, 0x000003FF, 0},
    {"32 10-bit, 2-bit alpha", 32, BmpFormat::alphaBitFields, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
    {"32 12-bit, 1-bit, 12-bit", 32, BmpFormat::bitFields, 0x00000FFF, 0x80000000, 0x00FFF000, 0},
    {"32 whole word and empty", 32, BmpFormat::bitFields, 0xFFFFFFFF, 0, 0x000000F0, 0},
    {"32 24-bit red, 3-bit", 32, BmpFormat::bitFields, 0xFFFFFF00, 0x70, 0x0E, 0},
    {"32 masks with holes", 32, BmpFormat::bitFields, 0x00F0F000, 0x0000000F, 0x0F000F00, 0},
    {"32 16-bit, alpha in the middle", 32, BmpFormat::alphaBitFields, 0xFFFF0000, 0x0000F000, 0x0000000F,
     0x00000FF0},
    {"16 implied 555", 16, BmpFormat::rgb, 0x7C00, 0x03E0, 0x001F, 0},
    {"16 555 masks", 16, BmpFormat::bitFields, 0x7C00, 0x03E0, 0x001F, 0},
    {"16 565", 16, BmpFormat::bitFields, 0xF800, 0x07E0, 0x001F, 0},
    {"16 555, 1-bit alpha", 16, BmpFormat::alphaBitFields, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {"16 444, 4-bit alpha", 16, BmpFormat::alphaBitFields, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {"16 bgr 555", 16, BmpFormat::bitFields, 0x001F, 0x03E0, 0x7C00, 0},
    {"16 1-bit, 10-bit, 5-bit", 16, BmpFormat::bitFields, 0x8000, 0x7FE0, 0x001F, 0},
    {"16 12-bit, 2-bit, 2-bit", 16, BmpFormat::bitFields, 0x0FFF, 0x3000, 0xC000, 0},
    {"16 whole word, masks past 16 bits", 16, BmpFormat::bitFields, 0xFFFF, 0x001F0000, 0x3F000, 0},
};

// The format a case asks the writer for.
BmpFormat formatOf(const Case& c) {
    BmpFormat format;
    format.bitCount = c.bits;
    format.compression = c.compression;
    format.hasMasks = c.compression != BmpFormat::rgb;
    format.redMask = c.red;
    format.greenMask = c.green;
    format.blueMask = c.blue;
    format.alphaMask = c.alpha;
    return format;
}

// Random words, after a run of adversarial ones (every channel at its extremes and halfway, any alpha byte).
std::vector<std::uint32_t> pagePixels(int width, int height, std::mt19937& random) {
    static const std::uint32_t extremes[] = {0x00000000, 0xFFFFFFFF, 0x00FFFFFF, 0xFF000000, 0x80808080,
                                             0x7F7F7F7F, 0xFF0000FF, 0x00FF00FF, 0x01010101, 0xFEFEFEFE};
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i < std::size(extremes) ? extremes[i] : std::uint32_t(random());
    return pixels;
}

TEST(BmpWriter, DirectColourRowsOfEveryWidthMatchThePerPixelWords) {
    std::mt19937 random(20261221);
    std::vector<int> widths;
    for (int w = 1; w <= 130; ++w)
        widths.push_back(w);
    for (int w : {255, 257, 481, 1021, 4001})
        widths.push_back(w);
    for (const Case& c : cases) {
        const BmpFormat format = formatOf(c);
        // The alpha mask counts only where the file stores it.
        Case expected = c;
        if (c.compression != BmpFormat::alphaBitFields)
            expected.alpha = 0;
        for (int width : widths) {
            SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width));
            const int height = width > 200 ? 2 : 3;
            const std::vector<std::uint32_t> pixels = pagePixels(width, height, random);
            const std::vector<std::uint8_t> file =
                BmpWriter::write({pixels.data(), width, height, std::ptrdiff_t(width) * 4}, format);
            const std::size_t rowBytes = (std::size_t(width) * c.bits + 31) / 32 * 4;
            const std::size_t offBits = file[10] | std::size_t(file[11]) << 8 | std::size_t(file[12]) << 16 |
                                        std::size_t(file[13]) << 24;
            ASSERT_EQ(file.size(), offBits + rowBytes * std::size_t(height));
            std::vector<std::uint8_t> row(rowBytes);
            for (int i = 0; i < height; ++i) {
                std::fill(row.begin(), row.end(), std::uint8_t(0));
                const std::uint32_t* src = pixels.data() + std::size_t(height - 1 - i) * std::size_t(width);
                for (int x = 0; x < width; ++x)
                    storedPixel(expected, src[x], row.data() + std::size_t(x) * (c.bits / 8));
                const std::vector<std::uint8_t> stored(file.begin() + std::ptrdiff_t(offBits + i * rowBytes),
                                                       file.begin() +
                                                           std::ptrdiff_t(offBits + (i + 1) * rowBytes));
                ASSERT_EQ(stored, row) << "stored row " << i;
            }
        }
    }
}

// One page pixel, red 0xFF, green 0x80, blue 0x40, through a few masks, against its stored word worked out
// by hand: a channel keeps its top bits in a narrower mask and repeats them in a wider one (0x80 in ten
// bits is 10 0000 0010), and the alpha mask is written set.
TEST(BmpWriter, AFewMasksGiveTheWordsWorkedOutByHand) {
    struct HandCase {
        const char* name;
        Case format;
        std::uint32_t word;
    };
    const HandCase handCases[] = {
        {"565", {"", 16, BmpFormat::bitFields, 0xF800, 0x07E0, 0x001F, 0}, 0xF800 | 0x0400 | 0x0008},
        {"555 implied", {"", 16, BmpFormat::rgb, 0, 0, 0, 0}, 0x7C00 | 0x0200 | 0x0008},
        {"444, 4-bit alpha",
         {"", 16, BmpFormat::alphaBitFields, 0x0F00, 0x00F0, 0x000F, 0xF000},
         0xF000 | 0x0F00 | 0x0080 | 0x0004},
        {"1-bit, 10-bit, 5-bit",
         {"", 16, BmpFormat::bitFields, 0x8000, 0x7FE0, 0x001F, 0},
         0x8000 | (0x202 << 5) | 0x0008},
        {"10-bit",
         {"", 32, BmpFormat::bitFields, 0x3FF00000, 0x000FFC00, 0x000003FF, 0},
         0x3FF00000 | (0x202 << 10) | 0x101},
        {"12-bit, 1-bit, 12-bit",
         {"", 32, BmpFormat::bitFields, 0x00000FFF, 0x80000000, 0x00FFF000, 0},
         0x00000FFF | 0x80000000 | (0x404 << 12)},
        {"8-8-8 implied, spare byte set", {"", 32, BmpFormat::rgb, 0, 0, 0, 0}, 0xFFFF8040},
    };
    for (const HandCase& c : handCases) {
        const BmpFormat format = formatOf(c.format);
        const std::uint32_t pixel = 0x00FF8040;
        const std::vector<std::uint8_t> file = BmpWriter::write({&pixel, 1, 1, 4}, format);
        const std::size_t offBits =
            file[10] | std::size_t(file[11]) << 8 | std::size_t(file[12]) << 16 | std::size_t(file[13]) << 24;
        ASSERT_EQ(file.size(), offBits + 4) << c.name;
        std::uint32_t word = 0;
        for (int k = 0; k < c.format.bits / 8; ++k)
            word |= std::uint32_t(file[offBits + std::size_t(k)]) << (8 * k);
        EXPECT_EQ(word, c.word) << c.name;
    }
}

#ifdef VALDRINE_GUARDED_ROWS
// `bytes` bytes that end where an inaccessible page begins, so that touching one byte past them faults.
class Guarded {
public:
    explicit Guarded(std::size_t bytes) {
        const auto page = std::size_t(sysconf(_SC_PAGESIZE));
        m_length = (bytes + page - 1) / page * page + page;
        m_base = static_cast<std::uint8_t*>(
            mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (m_base == MAP_FAILED || mprotect(m_base + m_length - page, page, PROT_NONE) != 0)
            throw std::runtime_error("no guarded memory");
        m_data = m_base + m_length - page - bytes;
    }
    ~Guarded() { munmap(m_base, m_length); }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
    std::uint8_t* data() const { return m_data; }

private:
    std::uint8_t* m_base = nullptr;
    std::uint8_t* m_data = nullptr;
    std::size_t m_length = 0;
};

// Each direct-colour row loop on its own, its row's pixels and bytes ending at an inaccessible page: the
// bytes of the per-pixel words and zero padding, nothing read or written past the row.
TEST(BmpRowEncoder, RowsEndingAtAGuardPageMatchThePerPixelWords) {
    std::mt19937 random(7);
    std::vector<int> widths;
    for (int w = 1; w <= 130; ++w)
        widths.push_back(w);
    for (int w : {1023, 4001})
        widths.push_back(w);
    for (const Case& c : cases) {
        BmpFormat format;
        format.redMask = c.red;
        format.greenMask = c.green;
        format.blueMask = c.blue;
        format.alphaMask = c.alpha;
        const std::size_t maskCount = c.compression == BmpFormat::alphaBitFields ? 4
                                      : c.compression == BmpFormat::bitFields    ? 3
                                                                                 : 0;
        Case expected = c;
        if (maskCount != 4)
            expected.alpha = 0;
        for (int width : widths) {
            SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width));
            formats::BmpRowEncoder encoder(format, c.bits, maskCount, 0, width);
            const std::size_t bytes = encoder.rowBytes();
            Guarded in(std::size_t(width) * 4), out(bytes);
            auto* src = reinterpret_cast<std::uint32_t*>(in.data());
            const std::vector<std::uint32_t> pixels = pagePixels(width, 1, random);
            std::copy(pixels.begin(), pixels.end(), src);
            std::fill(out.data(), out.data() + bytes, std::uint8_t(0xAA));
            encoder.encode(src, out.data());
            std::vector<std::uint8_t> row(bytes, 0);
            for (int x = 0; x < width; ++x)
                storedPixel(expected, pixels[std::size_t(x)], row.data() + std::size_t(x) * (c.bits / 8));
            ASSERT_EQ(std::vector<std::uint8_t>(out.data(), out.data() + bytes), row);
        }
    }
}
#endif

} // namespace

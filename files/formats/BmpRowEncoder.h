#pragma once

#include "files/formats/BmpFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace formats {

// Encodes page rows (0xFFRRGGBB words) as the stored rows of one BMP file: the converter, its masks and its
// palette mapping are chosen once per file, then each row goes through one loop without branches.
class BmpRowEncoder {
public:
    // bits: 1, 4, 8 (with `tableEntries` entries of format.colorTable), 16 or 32 (format's masks when
    // maskCount is 3 or 4, else the implied ones), or 24.
    BmpRowEncoder(const BmpFormat& format, std::uint16_t bits, std::size_t maskCount,
                  std::size_t tableEntries, int width);
    ~BmpRowEncoder();
    BmpRowEncoder(const BmpRowEncoder&) = delete;
    BmpRowEncoder& operator=(const BmpRowEncoder&) = delete;

    // One 8-bit channel narrowed into its mask: ((value * mul) >> down << shift) & mask.
    struct Channel {
        std::uint32_t mul = 0;
        std::uint32_t down = 0;
        std::uint32_t shift = 0;
        std::uint32_t mask = 0;
    };

    std::size_t rowBytes() const { return m_rowBytes; }
    // Writes the row's rowBytes() bytes, padding zeroed; `next` is the row encoded after this one (or this
    // one again), fetched meanwhile.
    void encode(const std::uint32_t* src, std::uint8_t* dst, const std::uint32_t* next);

private:
    class PaletteMapper;
    // The direct-colour depths with AVX-512 (BmpPack512), where the processor has it.
    void encode512(const std::uint32_t* src, std::uint8_t* dst);

    std::uint16_t m_bits;
    int m_width;
    std::size_t m_rowBytes;
    bool m_standard32 = false;
    int m_layout16 = 0; // 555 or 565 for the usual layouts, with their own loops

    Channel m_red, m_green, m_blue;
    std::uint32_t m_alphaBits = 0;
    std::unique_ptr<PaletteMapper> m_palette;
    std::unique_ptr<std::uint8_t[]> m_indices;
};

} // namespace formats

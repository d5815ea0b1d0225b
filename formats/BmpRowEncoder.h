#pragma once

#include "formats/BmpFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats {

// Encodes page rows (0xFFRRGGBB words) as the stored rows of one BMP file: the row loop of the layout, its
// masks and its palette mapping are chosen once per file, then each row goes through one plain loop.
class BmpRowEncoder {
public:
    // bits: 1, 4, 8 (with `tableEntries` entries of format.colorTable), 16 or 32 (format's masks when
    // maskCount is 3 or 4, else the implied ones), or 24.
    BmpRowEncoder(const BmpFormat& format, std::uint16_t bits, std::size_t maskCount,
                  std::size_t tableEntries, int width);

    std::size_t rowBytes() const { return m_rowBytes; }
    // Writes the row's rowBytes() bytes, padding zeroed.
    void encode(const std::uint32_t* src, std::uint8_t* dst);
    // Palette depths: whether rows of the table's colours are mapped without a search (two colours by
    // comparison, more by their perfect hash); else every pixel is searched.
    bool mapsWithoutSearch() const { return m_table.size() == 2 || !m_slots.empty(); }

    // One 8-bit channel narrowed into its mask: ((value * mul) >> down << shift) & mask.
    struct Channel {
        std::uint32_t mul = 0;
        std::uint32_t down = 0;
        std::uint32_t shift = 0;
        std::uint32_t mask = 0;
    };
    // A direct-colour row: the masks' channels and the alpha bits set in every pixel.
    struct Masks {
        Channel red, green, blue;
        std::uint32_t alpha = 0;
    };

private:
    void mapToIndices(const std::uint32_t* src, std::uint8_t* ix);
    bool seekHash();

    int m_width;
    std::size_t m_rowBytes;
    // The stored pixel layouts, each with its loop.
    enum class Layout { Palette1, Palette4, Palette8, Bgr24, Bgrx32, Fields16, Fields32 };
    Layout m_layout = Layout::Bgr24;
    Masks m_masks;

    // Palette depths: the table, and a perfect hash of its distinct colours when it has more or fewer than
    // two (see seekHash).
    std::vector<std::uint32_t> m_table;
    std::vector<std::uint32_t> m_slots;
    std::uint32_t m_multiplier = 0;
    std::uint32_t m_shift = 32;
    std::vector<std::uint8_t> m_indices;
};

} // namespace formats

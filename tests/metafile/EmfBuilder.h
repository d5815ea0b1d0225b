#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

// Builds small enhanced metafiles for tests, record by record. The reference device is 96 pixels per
// inch (960 pixels over 254 mm) and the frame is the picture's size at 96 dpi, so that one logical unit
// in MM_TEXT is one output pixel when the size is a multiple of 48 pixels.
class EmfBuilder {
public:
    EmfBuilder(int widthPixels, int heightPixels);

    // A record of 32-bit parameters.
    EmfBuilder& record(std::uint32_t type, std::initializer_list<std::uint32_t> params);
    // A record of raw parameter bytes (padded to 4).
    EmfBuilder& recordBytes(std::uint32_t type, std::span<const std::uint8_t> params);
    std::size_t recordCount() const { return m_count; }

    // The whole file: header, records, end-of-file record.
    std::vector<std::uint8_t> bytes() const;

    static std::vector<std::uint8_t> u32s(std::initializer_list<std::uint32_t> values);
    static std::uint32_t f32(float value);
    // A bottom-up 24-bit DIB header (40 bytes) followed by the pixels given as 0xRRGGBB, top row first.
    static std::vector<std::uint8_t> dib24(int width, int height,
                                           std::initializer_list<std::uint32_t> pixels);
    // The parameters of EMR_EXTTEXTOUTW for `text` at (x, y), no rectangle, with the advances `dx` when
    // given and the ETO_* `options` besides ETO_NO_RECT.
    static std::vector<std::uint8_t> textOutW(int x, int y, std::u16string_view text,
                                              const std::vector<std::uint32_t>& dx = {},
                                              std::uint32_t options = 0);
    // The parameters of EMR_STRETCHDIBITS drawing all of `dib` (from dib24) into the given rectangle.
    static std::vector<std::uint8_t> stretchDiBits(int x, int y, int width, int height, int dibWidth,
                                                   int dibHeight, const std::vector<std::uint8_t>& dib);
    // The parameters of EMR_EXTCREATEFONTINDIRECTW: handle, height (logical), face.
    static std::vector<std::uint8_t> font(std::uint32_t handle, int height, std::u16string_view face);

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_records;
    std::size_t m_count = 0;
};

#include "EmfBuilder.h"

#include <bit>
#include <cstring>

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

EmfBuilder::EmfBuilder(int widthPixels, int heightPixels)
    : m_width(widthPixels)
    , m_height(heightPixels) {}

EmfBuilder& EmfBuilder::record(std::uint32_t type, std::initializer_list<std::uint32_t> params) {
    const std::vector<std::uint8_t> bytes = u32s(params);
    return recordBytes(type, bytes);
}

EmfBuilder& EmfBuilder::recordBytes(std::uint32_t type, std::span<const std::uint8_t> params) {
    const std::size_t padded = (params.size() + 3) / 4 * 4;
    put32(m_records, type);
    put32(m_records, static_cast<std::uint32_t>(8 + padded));
    m_records.insert(m_records.end(), params.begin(), params.end());
    m_records.resize(m_records.size() + (padded - params.size()), 0);
    ++m_count;
    return *this;
}

std::vector<std::uint8_t> EmfBuilder::bytes() const {
    constexpr std::uint32_t headerSize = 108;
    constexpr std::uint32_t eofSize = 20;
    const auto total = static_cast<std::uint32_t>(headerSize + m_records.size() + eofSize);
    std::vector<std::uint8_t> out;
    put32(out, 1);
    put32(out, headerSize);
    for (std::uint32_t v : {0u, 0u, std::uint32_t(m_width - 1), std::uint32_t(m_height - 1)})
        put32(out, v);
    for (std::uint32_t v : {0u, 0u, std::uint32_t(m_width * 2540 / 96), std::uint32_t(m_height * 2540 / 96)})
        put32(out, v);
    put32(out, 0x464D4520); // " EMF"
    put32(out, 0x00010000);
    put32(out, total);
    put32(out, static_cast<std::uint32_t>(m_count + 2));
    put16(out, 16); // handles
    put16(out, 0);
    put32(out, 0); // description
    put32(out, 0);
    put32(out, 0); // palette entries
    put32(out, 960);
    put32(out, 960);
    put32(out, 254);
    put32(out, 254);
    put32(out, 0); // pixel format
    put32(out, 0);
    put32(out, 0); // OpenGL
    put32(out, 254000);
    put32(out, 254000);
    out.insert(out.end(), m_records.begin(), m_records.end());
    put32(out, 14);
    put32(out, eofSize);
    put32(out, 0);
    put32(out, 16);
    put32(out, eofSize);
    return out;
}

std::vector<std::uint8_t> EmfBuilder::u32s(std::initializer_list<std::uint32_t> values) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : values)
        put32(out, v);
    return out;
}

std::uint32_t EmfBuilder::f32(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

std::vector<std::uint8_t> EmfBuilder::dib24(int width, int height,
                                            std::initializer_list<std::uint32_t> pixels) {
    std::vector<std::uint8_t> out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    const std::vector<std::uint32_t> all(pixels);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = all[static_cast<std::size_t>(y * width + x)];
            out.push_back(static_cast<std::uint8_t>(p));
            out.push_back(static_cast<std::uint8_t>(p >> 8));
            out.push_back(static_cast<std::uint8_t>(p >> 16));
        }
        out.resize(start + rowBytes, 0);
    }
    return out;
}

std::vector<std::uint8_t> EmfBuilder::textOutW(int x, int y, std::u16string_view text,
                                               const std::vector<std::uint32_t>& dx, std::uint32_t options) {
    std::vector<std::uint8_t> out = u32s({0, 0, 0, 0, 1, f32(1), f32(1)}); // bounds, mode, scales
    const auto count = static_cast<std::uint32_t>(text.size());
    const std::uint32_t stringOffset = 8 + 28 + 40;
    const std::uint32_t dxOffset = dx.empty() ? 0 : stringOffset + (2 * count + 3) / 4 * 4;
    for (std::uint32_t v : {std::uint32_t(x), std::uint32_t(y), count, stringOffset, 0x100u | options, 0u, 0u,
                            0u, 0u, dxOffset})
        put32(out, v);
    for (char16_t c : text)
        put16(out, static_cast<std::uint16_t>(c));
    if (count % 2 && !dx.empty())
        put16(out, 0);
    for (std::uint32_t d : dx)
        put32(out, d);
    return out;
}

std::vector<std::uint8_t> EmfBuilder::stretchDiBits(int x, int y, int width, int height, int dibWidth,
                                                    int dibHeight, const std::vector<std::uint8_t>& dib) {
    const std::uint32_t infoOffset = 8 + 72;
    const std::uint32_t bitsOffset = infoOffset + 40;
    std::vector<std::uint8_t> out =
        u32s({0, 0, 0, 0, std::uint32_t(x), std::uint32_t(y), 0, 0, std::uint32_t(dibWidth),
              std::uint32_t(dibHeight), infoOffset, 40, bitsOffset, std::uint32_t(dib.size() - 40), 0,
              0x00CC0020, std::uint32_t(width), std::uint32_t(height)});
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::vector<std::uint8_t> EmfBuilder::font(std::uint32_t handle, int height, std::u16string_view face) {
    std::vector<std::uint8_t> out = u32s({handle, std::uint32_t(height), 0, 0, 0, 400, 0, 0});
    std::vector<std::uint8_t> name(64, 0);
    for (std::size_t i = 0; i < face.size() && i < 31; ++i) {
        name[2 * i] = static_cast<std::uint8_t>(face[i]);
        name[2 * i + 1] = static_cast<std::uint8_t>(face[i] >> 8);
    }
    out.insert(out.end(), name.begin(), name.end());
    return out;
}

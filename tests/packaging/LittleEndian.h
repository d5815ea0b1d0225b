#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>

// Bounds-checked little-endian reads for the resource and icon files the tests take apart.
namespace LittleEndian {

inline std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2)
        throw std::runtime_error("read past the end of the data");
    return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

inline std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return std::uint32_t(u16(bytes, offset)) | std::uint32_t(u16(bytes, offset + 2)) << 16;
}

} // namespace LittleEndian

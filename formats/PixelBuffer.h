#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

// Pixels owned by the caller (the page's image bits): rows of 0xFFRRGGBB words, `stride` bytes apart.
struct PixelBuffer {
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    std::uint32_t* row(int y) const {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::byte*>(bits) + y * stride);
    }
};

struct ConstPixelBuffer {
    const std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::byte*>(bits) + y * stride);
    }
};

} // namespace formats

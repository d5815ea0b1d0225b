#pragma once

#include <cstdint>

namespace formats {

// The largest picture accepted, in pixels: 2^28, a gigabyte of 32-bit pixels. The bitmap and icon readers
// refuse larger ones, the bitmaps of one metafile together decode no more, and opening a file reads no more
// of it than such a picture takes.
inline constexpr std::uint64_t maxPicturePixels = std::uint64_t{1} << 28;

// The most of a file that any picture can use: the largest picture at 4 bytes a pixel, with room for its
// headers.
inline constexpr std::uint64_t maxPictureFileBytes = 4 * maxPicturePixels + (std::uint64_t{1} << 20);

} // namespace formats

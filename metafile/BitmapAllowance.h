#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <span>

// The bitmaps of metafile records cost what their data can fill, whatever their headers claim: a
// run-length bitmap of 4096 x 4096 pixels with no data would otherwise take 64 MiB, and a file of such
// pattern brushes would keep a gigabyte.
namespace BitmapAllowance {

// Pixels that one byte of a bitmap's data can fill at most: a run-length pair fills 255 pixels from two
// bytes (uncompressed data fills at most 8 a byte).
inline constexpr std::uint64_t pixelsPerByte = 128;

// MetafileBitmap::decode and decodePacked, given no more pixels than the bitmap's bytes can fill (the
// pixel data for decode, the whole bitmap for decodePacked) and what is left of `budget`; they take
// from `budget` what they decode.
QImage decode(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits, std::uint64_t& budget,
              bool keepAlpha = false);
QImage decodePacked(std::span<const std::uint8_t> dib, std::uint64_t& budget);

} // namespace BitmapAllowance

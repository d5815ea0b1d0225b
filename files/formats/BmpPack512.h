#pragma once

#include "files/formats/BmpRowEncoder.h"

#include <cstdint>

// Built where GCC-style target attributes reach AVX-512; VALDRINE_NO_ROW_CLONES leaves the plain loops alone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(VALDRINE_NO_ROW_CLONES)
#define VALDRINE_PACK512 1
#endif

namespace formats {

// The BMP writer's direct-colour rows (page words 0xFFRRGGBB to stored pixels) with AVX-512 (F, BW, VL; 24
// bits also VBMI), for the processors that have it: each gives the plain loop's bytes, reads only the row's
// `width` pixels and writes only its width * bytes-per-pixel bytes (the padding is the caller's).
struct BmpPack512 {
    using Channel = BmpRowEncoder::Channel;

    // Whether this processor runs the functions below for `bits` per pixel (checked once).
    static bool supported(int bits);

    static void bgr24(const std::uint32_t* src, std::uint8_t* dst, int width);
    static void bgrx32(const std::uint32_t* src, std::uint8_t* dst, int width);
    static void rgb555(const std::uint32_t* src, std::uint8_t* dst, int width);
    static void rgb565(const std::uint32_t* src, std::uint8_t* dst, int width);
    // Each word: alpha | ((channel * mul) >> down << shift) & mask for the three channels, as BmpRowEncoder
    // narrows them (mul replicates the channel's byte `copies` times, down + mask width = 8 * copies).
    static void fields16(const std::uint32_t* src, std::uint8_t* dst, int width, const Channel& r,
                         const Channel& g, const Channel& b, std::uint32_t alpha);
    static void fields32(const std::uint32_t* src, std::uint8_t* dst, int width, const Channel& r,
                         const Channel& g, const Channel& b, std::uint32_t alpha);
};

} // namespace formats

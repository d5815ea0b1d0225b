#pragma once

#include "files/formats/BmpRows.h"

#include <cstddef>
#include <cstdint>

namespace formats {

// AVX-512 versions of the BMP reader's row loops (BmpRows), for processors with AVX-512 F/BW/VL/VBMI and
// GFNI: lookups as byte and word permutations inside registers instead of one load per pixel, bit fields
// in whole registers. Each gives exactly the words of its BmpRows loop, and reads and writes nothing past
// the pixels it is given (the row's last part through masked loads and stores).
struct BmpUnpack512 {
    // Whether the kernels can run: built in (not with VALDRINE_NO_ROW_CLONES) and the processor has the
    // instructions. Checked once.
    static bool available();

    // A palette of 256 opaque words as three byte tables, for expand8.
    struct Planes {
        alignas(64) std::uint8_t blue[256];
        std::uint8_t green[256];
        std::uint8_t red[256];
    };
    static void planes(const std::uint32_t* palette, Planes& out);

    // `palette` as for BmpRows: opaque words (the first 2 or 16 are used). Rows start on a byte.
    static void expand1(const std::uint8_t* src, std::uint32_t* dst, int width, const std::uint32_t* palette);
    static void expand4(const std::uint8_t* src, std::uint32_t* dst, int width, const std::uint32_t* palette);
    static void expand8(const std::uint8_t* src, std::uint32_t* dst, int width, const Planes& planes);
    static void bgr24(const std::uint8_t* src, std::uint32_t* dst, int width);
    static void fields16(const std::uint8_t* src, std::uint32_t* dst, int width, const BmpRows::Fields& f);
    static void fields32(const std::uint8_t* src, std::uint32_t* dst, int width, const BmpRows::Fields& f);
    // BmpRows::stream with whole cache lines a store.
    static void stream(std::uint32_t* dst, const std::uint32_t* src, int count);

    // Run-length data (BmpRle) from data[p] into `row` (`width` wide) from pixel x: encoded runs and
    // absolute runs, cut at the row's end, with p and x moved past them. Stops at the first other escape,
    // at an absolute run whose bytes (with its padding) the data does not hold, or where fewer than 2
    // bytes are left, which the caller then decodes. `palette` has 256 words. Pixels after x up to the
    // row's end (never past it) may be written too: the caller writes them all afterwards anyway.
    static void runLength4(const std::uint8_t* data, std::size_t& p, std::size_t size, std::uint32_t* row,
                           int& x, int width, const std::uint32_t* palette);
    static void runLength8(const std::uint8_t* data, std::size_t& p, std::size_t size, std::uint32_t* row,
                           int& x, int width, const std::uint32_t* palette, const Planes& planes);
};

} // namespace formats

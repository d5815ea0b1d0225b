#pragma once

#include <cstddef>
#include <cstdint>

// The row loops are plain loops that the compiler vectorises; with GCC on Linux it also builds an AVX2
// version of each, picked when the program loads on a processor that has it (twice as fast here). Clang
// 14 does not link such functions called from other files, so it builds the plain ones, as does
// VALDRINE_NO_ROW_CLONES (the tests run them too).
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__) &&                 \
    !defined(VALDRINE_NO_ROW_CLONES)
#define VALDRINE_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VALDRINE_ROW_LOOP
#endif

namespace formats {

// The row loops of the BMP reader: one stored row in, 0xAARRGGBB words out. Each is a plain loop without
// branches or calls in its body so that the compiler vectorises it; the caller checks that the source
// holds the pixels it asks for.
struct BmpRows {
    // One colour channel of a bit-field pixel, widened to 8 bits by replicating its high bits so that full
    // scale stays 255: value = ((pixel >> shift) & mask) * mul >> down.
    struct Channel {
        std::uint32_t shift = 0;
        std::uint32_t mask = 0;
        std::uint32_t mul = 0;
        std::uint32_t down = 0;
    };
    struct Fields {
        Channel red, green, blue, alpha;
        // Or-ed into every word: 0xFF000000 for opaque output (alpha channel then empty), else 0.
        std::uint32_t alphaOr = 0xFF000000;
    };

    static Channel channel(std::uint32_t mask);
    static Fields fields(std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha,
                         bool keepAlpha);

    // Palettes are 256 opaque words (indices past the file's table give black).
    // lut1[b][i] is the i-th pixel of byte b at 1 bit; pairs4[b] the two pixels of byte b at 4 bits.
    static void buildLut1(const std::uint32_t* palette, std::uint32_t (*lut1)[8]);
    static void buildPairs4(const std::uint32_t* palette, std::uint64_t* pairs4);

    static void expand1(const std::uint8_t* src, std::uint32_t* dst, int width,
                        const std::uint32_t (*lut1)[8]);
    // The pointers do not overlap (restrict: the compiler then gathers the lookups).
    static void expand4(const std::uint8_t* __restrict src, std::uint32_t* __restrict dst, int width,
                        const std::uint64_t* __restrict pairs4);
    static void expand8(const std::uint8_t* __restrict src, std::uint32_t* __restrict dst, int width,
                        const std::uint32_t* __restrict palette);
    static void bgr24(const std::uint8_t* src, std::uint32_t* dst, int width);
    // Standard 8-8-8 masks: the stored word with alphaOr or-ed in.
    static void bgrx32(const std::uint8_t* src, std::uint32_t* dst, int width, std::uint32_t alphaOr);
    static void fields16(const std::uint8_t* src, std::uint32_t* dst, int width, const Fields& f);
    // The two usual 16-bit layouts, opaque, with their masks as constants.
    static void rgb555(const std::uint8_t* src, std::uint32_t* dst, int width);
    static void rgb565(const std::uint8_t* src, std::uint32_t* dst, int width);
    static void fields32(const std::uint8_t* src, std::uint32_t* dst, int width, const Fields& f);
    static void fill(std::uint32_t* dst, int count, std::uint32_t value);

    // Output larger than the caches is written with streaming stores, which skip
    // reading each line of the destination before writing it (half the memory
    // traffic of plain stores): rows are decoded into a small buffer that stays in
    // the first-level cache, then streamed out.
    static constexpr std::uint64_t streamFrom = std::uint64_t(8) << 20; // bytes of output
    static constexpr int chunk = 2048;                                  // pixels decoded at a time
    static void stream(std::uint32_t* dst, const std::uint32_t* src, int count);
    // Orders the streaming stores before what follows (once, after the last one).
    static void streamDone();
};

} // namespace formats

#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

// Palette rows with AVX-512 byte permutations (VBMI, GFNI), 64 pixels a step: the pixels split into
// their red, green and blue bytes, a perfect hash of the table's distinct colours gives each pixel a
// byte slot, and permutations look up the slot's index and colour, the colour then compared with the
// pixel's. Up to 16 colours take 64 slots (one permutation a lookup), more take 256 (hash and
// displace). For the BMP row encoder only: it keeps its own mapping where these do not apply.
class BmpPaletteMap512 {
public:
    // Whether the program has these loops and this processor runs them.
    static bool supported();

    // Seeks the hash for the table's `entries` colours (0xRRGGBB; a repeated colour maps to its lowest
    // index); false when none was found or the processor lacks the instructions.
    bool build(const std::uint32_t* colours, std::size_t entries);
    bool built() const { return m_slots != 0; }
    // Whether map4 applies: the 64-slot hash, and every index in four bits.
    bool nibbles() const { return m_built4; }

    // One row of indices, a byte per pixel (map8) or two to a byte, the left in the high bits (map4); false
    // if a pixel's colour is not in the table (the row's bytes are then to be written again). Rows are
    // walked left to right: the writer takes the page top down, so the page is read straight up in memory,
    // a walk the hardware prefetcher follows without help.
    bool map8(const std::uint32_t* src, std::uint8_t* dst, int width) const;
    bool map4(const std::uint32_t* src, std::uint8_t* dst, int width) const;

    // A 1-bit row of a table of two distinct colours (`colours`, an unused one 0xFFFFFFFF) with their
    // lowest indices, eight pixels to a byte, the left in the high bit; false if a pixel has neither.
    static bool mapTwoBits(const std::uint32_t* src, std::uint8_t* dst, int width,
                           const std::uint32_t* colours, const std::uint8_t* indices);

private:
    bool seekSmall(const std::uint32_t* keys, const std::uint8_t* indices, std::size_t count);
    bool seekLarge(const std::uint32_t* keys, const std::uint8_t* indices, std::size_t count, bool twoChecks);

    int m_slots = 0; // 64 or 256 once built
    bool m_built4 = false;
    bool m_twoChecks = false; // a full table: blue (or the channel the order puts last) not compared
    int m_order = 0;          // which byte of a pixel each hashed channel takes
    // The bit matrices (GF(2), a byte per row) of the two hashes, each applied to red, green and blue:
    // the bucket (256 slots only), then the slot before displacement.
    std::uint64_t m_matrices[6] = {};
    // Per bucket its displacement; per slot the index and the bytes of the colour found there.
    alignas(64) std::uint8_t m_tables[5][256] = {};
};

} // namespace formats

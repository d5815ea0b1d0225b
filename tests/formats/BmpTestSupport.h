#pragma once

#include "formats/BmpFormat.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Helpers of the BMP codec tests: decoded pictures, a reader of the PPM references, and a small builder of
// BMP files for the hand-made cases.
namespace bmptest {

using Bytes = std::vector<std::uint8_t>;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, top row first
    formats::BmpFormat format;

    std::uint32_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// Reads the headers and decodes a whole BMP file with formats::BmpReader.
Picture decode(const Bytes& file);
// The text of the Failure that decoding throws, or "" when it succeeds.
std::string failureOf(const Bytes& file);

Bytes readFile(const std::string& path);
// A binary PPM (P6, maxval 255) as opaque 0xFFRRGGBB words.
Picture readPpm(const std::string& path);

// Little-endian byte building.
void put16(Bytes& b, std::uint32_t v);
void put32(Bytes& b, std::uint32_t v);
Bytes concat(std::initializer_list<Bytes> parts);

// A file header + 40-byte information header (or a longer one padded with `extra`), for hand-made files.
struct InfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> inHeaderMasks; // written at offset 40 of a longer header
};
Bytes fileHeader(std::uint32_t fileSize, std::uint32_t offBits);
Bytes infoHeader(const InfoHeader& h);
// A complete file: file header (offset = right after the table), header, after-header masks, table, data.
Bytes bmpFile(const InfoHeader& h, const std::vector<std::uint32_t>& masksAfter,
              const std::vector<std::uint32_t>& table, const Bytes& data);

} // namespace bmptest

#pragma once

#include "formats/BmpFormat.h"

#include <cstdint>
#include <string>
#include <vector>

// The pictures the BMP benchmarks read and write: each variant of the format at a given size, made in
// memory (uncompressed ones by our writer, run-length ones by a small encoder of the benchmarks' own),
// but for the run-length photograph, which ImageMagick makes at build time (make-photo.sh).
namespace bmpbench {

// Photo: a smooth ramp broken by noise; LineArt: thin strokes on white; Dithered: the photograph that
// ImageMagick reduced to 256 colours.
enum class Content { Photo, LineArt, Dithered };

struct Variant {
    std::string name;
    formats::BmpFormat format; // compression rle8/rle4 means the file is run-length encoded
    Content content = Content::Photo;
    bool stbReads = true; // stb_image decodes it (it refuses run-length data)
};

std::vector<Variant> variants();

// A complete BMP file of the variant at width x height.
std::vector<std::uint8_t> makeFile(const Variant& variant, int width, int height);

} // namespace bmpbench

#pragma once

#include "formats/BytesNeeded.h"
#include "formats/DibHeader.h"
#include "formats/PixelBuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace formats {

// One image of an icon file, as its directory entry and its data say.
struct IcoEntry {
    // The image's size and depth, read from the image data itself where it holds them (the PNG or DIB
    // header), else from the directory (where 0 means 256).
    int width = 0;
    int height = 0;
    int bitCount = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    bool png = false; // stored as a PNG stream rather than a DIB with its AND mask
};

// The directory of an icon file held whole in memory, and the decoding of its DIB-stored images.
class IcoReader {
public:
    // Reads the 6-byte header and the directory. Throws Failure(Messages::streamRead) when the file ends
    // inside the header or the directory, and Failure(Messages::invalidIcon) when the type is not 0 or 1,
    // there is no image, or an image's data lies outside the file.
    explicit IcoReader(std::span<const std::uint8_t> file);

    // What reading `file` asks next of a file read in stages, from its first bytes: the header and the
    // directory, then as far as the last image that the directory lists, taken whole. Nothing more once
    // the header is refused.
    static std::optional<BytesNeeded> bytesNeeded(std::span<const std::uint8_t> file);

    const std::vector<IcoEntry>& entries() const { return m_entries; }
    std::span<const std::uint8_t> entryBytes(std::size_t index) const;

    // The image the page shows: the one closest to 32 x 32 (least |w - 32| + |h - 32|), among those the
    // deepest, among those the first.
    std::size_t shownIndex() const;

    // The header of a DIB-stored image (see BmpReader::readDib with DibUse::IconWithMask). Throws
    // Failure(Messages::invalidIcon) too when the entry does not hold all the colour pixels its header
    // announces (the AND mask may be short: its missing rows are opaque).
    static DibHeader readBmpEntry(std::span<const std::uint8_t> entry);
    // Whether every chunk of a PNG-stored image, up to its end chunk, lies within `entry`: a chunk that
    // announces more bytes than there are is refused before the PNG reader would allocate them all.
    static bool pngChunksFit(std::span<const std::uint8_t> entry);
    // Decodes a DIB-stored image into `out` (header.width x header.height) as 0xAARRGGBB words, not
    // premultiplied: alpha 0 where the AND mask lets the screen show through; 32-bit images whose alpha
    // bytes are not all 0 use their alpha instead (the mask is then ignored, as the desktop does).
    static void decodeBmpEntry(const DibHeader& header, std::span<const std::uint8_t> entry, PixelBuffer out);

private:
    std::span<const std::uint8_t> m_file;
    std::vector<IcoEntry> m_entries;
};

} // namespace formats

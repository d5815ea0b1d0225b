#pragma once

#include "formats/WmfFormat.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

// Builds a placeable Windows metafile record by record:
//     writer.begin(wmr::LineTo).word(y).word(x).end();
// `finish` puts the placeable header (with its checksum), the metafile header and the end-of-file record
// around the records.
class WmfWriter {
public:
    // The largest file written: a picture at the largest frame held once at 32 bits a pixel. Past it,
    // end() and finish() throw Failure(Messages::streamWrite) rather than take memory without bound.
    static constexpr std::size_t maxBytes = std::size_t{1} << 28;

    WmfWriter& begin(std::uint16_t function);
    WmfWriter& word(int value); // written as 16 bits (the low 16 bits of `value`)
    WmfWriter& dword(std::uint32_t value);
    // Bytes, then one zero byte when their count is odd, since records are made of 16-bit words.
    WmfWriter& bytes(std::span<const std::uint8_t> data);
    void end();

    // How many object slots the metafile header announces: at least as many as are ever in use at once.
    void setObjectCount(std::uint16_t count) { m_objectCount = count; }

    // Throws Failure(Messages::streamWrite) when the file would pass maxBytes or its size in 16-bit
    // words would not fit the header's 32 bits.
    std::vector<std::uint8_t> finish(WmfPlaceableHeader placeable) const;

    // A complete placeable file: the header (key, bounds, units per inch, checksum computed here; the
    // reserved fields zero) followed by `metafile`, the Windows metafile as it is.
    static std::vector<std::uint8_t> placeableFile(WmfPlaceableHeader placeable,
                                                   std::span<const std::uint8_t> metafile);

private:
    static void appendPlaceable(std::vector<std::uint8_t>& out, WmfPlaceableHeader placeable);

    std::vector<std::uint8_t> m_records;
    std::size_t m_recordStart = 0;
    std::uint32_t m_largestRecordWords = 3;
    std::uint16_t m_objectCount = 0;
};

} // namespace formats

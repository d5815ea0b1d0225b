#pragma once

#include "formats/BytesNeeded.h"
#include "formats/MetafileRecord.h"
#include "formats/WmfFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace formats {

// A placeable Windows metafile read from memory: the 22-byte placeable header, the metafile header and
// the records, every record's size checked against the bytes that remain.
class WmfReader {
public:
    // The checksum of a placeable header: the XOR of its first ten 16-bit words. `header` holds at least
    // the first 20 bytes.
    static std::uint16_t checksum(std::span<const std::uint8_t> header);

    // What reading `file` asks next of a file read in stages, from its first bytes: the size that the
    // metafile header gives, at once, and then the records up to the end-of-file record, wherever that
    // lies (writers get the size wrong, and the reader takes every record up to that one), each taken
    // whole. A size past the largest picture is wrong whatever the records say, and only they are asked
    // for. Nothing more once the headers or a record are refused.
    static std::optional<BytesNeeded> bytesNeeded(std::span<const std::uint8_t> file);

    // Reads and checks the whole file. Throws Failure(Messages::invalidMetafile) when the placeable key or
    // checksum is wrong, the file is too short for the two headers, the metafile header is impossible, or
    // a record is shorter than 6 bytes or runs past the end.
    explicit WmfReader(std::span<const std::uint8_t> file);

    const WmfPlaceableHeader& placeable() const { return m_placeable; }
    const WmfHeader& header() const { return m_header; }
    // The Windows metafile after the placeable header (metafile header and records).
    std::span<const std::uint8_t> metafile() const { return m_metafile; }
    // Records up to and including the end-of-file record (or up to the end of the bytes without one).
    std::size_t recordCount() const { return m_recordCount; }

    // Calls `visit(const MetafileRecord&)` for each record after the metafile header, in order, until the
    // end-of-file record or the end of the bytes; `type` is the function number. `visit` returns false
    // to stop early.
    template <class Visit> void forEachRecord(Visit&& visit) const {
        std::size_t at = WmfHeader::size;
        for (std::size_t i = 0; i < m_recordCount; ++i) {
            const MetafileRecord record = recordAt(at);
            if (!visit(record))
                return;
            at += recordHeaderSize + record.params.size();
        }
    }

private:
    static constexpr std::size_t recordHeaderSize = 6; // its size in 16-bit words, then its function
    MetafileRecord recordAt(std::size_t at) const;

    WmfPlaceableHeader m_placeable;
    WmfHeader m_header;
    std::span<const std::uint8_t> m_metafile;
    std::size_t m_recordCount = 0;
};

} // namespace formats

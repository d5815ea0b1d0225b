#pragma once

#include "formats/BytesNeeded.h"
#include "formats/EmfFormat.h"
#include "formats/MetafileRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace formats {

// An enhanced metafile read from memory: its header and its records, every record's size checked
// against the bytes that remain before anything else looks at it.
class EmfReader {
public:
    // True when `file` is to be read as an enhanced metafile: longer than 100 bytes, starting with a
    // header record (type 1) that carries the signature " EMF" at byte 40.
    static bool isEnhanced(std::span<const std::uint8_t> file);
    // What reading `file` asks next of a file read in stages, from its first bytes: for an enhanced
    // metafile, the size its header announces, taken whole. Nothing more for bytes that isEnhanced
    // refuses or whose header the reader refuses.
    static std::optional<BytesNeeded> bytesNeeded(std::span<const std::uint8_t> file);

    // Reads and checks the whole metafile. Throws Failure(Messages::streamRead) when the file is shorter
    // than its header record or than the size the header announces, and Failure(Messages::invalidMetafile)
    // when `file` is not an enhanced metafile, the header is impossible, or a record is shorter than 8
    // bytes or runs past the end. Bytes after the announced size are not part of the metafile.
    explicit EmfReader(std::span<const std::uint8_t> file);

    const EmfHeader& header() const { return m_header; }
    // The metafile as its header announces it: what is written back when the picture is saved.
    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    // Records up to and including the end-of-file record (or up to the end of the bytes without one).
    std::size_t recordCount() const { return m_recordCount; }

    // Calls `visit(const MetafileRecord&)` for each record in order, the header first, until the
    // end-of-file record or the end of the bytes. `visit` returns false to stop early.
    template <class Visit> void forEachRecord(Visit&& visit) const {
        std::size_t at = 0;
        for (std::size_t i = 0; i < m_recordCount; ++i) {
            const MetafileRecord record = recordAt(at);
            if (!visit(record))
                return;
            at += recordHeaderSize + record.params.size();
        }
    }

private:
    static constexpr std::size_t recordHeaderSize = 8; // its type, then its size
    MetafileRecord recordAt(std::size_t at) const;

    EmfHeader m_header;
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_recordCount = 0;
};

} // namespace formats

#include "formats/EmfReader.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/ByteReader.h"

#include <string>

namespace formats {

namespace {

constexpr std::uint32_t signature = 0x464D4520; // " EMF"
constexpr std::size_t detectionSize = 100;
// The header record without the optional pixel-format and micrometre fields.
constexpr std::size_t baseHeaderSize = 88;
constexpr std::size_t micrometerHeaderSize = 108;

[[noreturn]] void fail(std::string_view text) {
    throw Failure(std::string(text));
}

// The sizes that the header record of an enhanced metafile announces: its own and the whole metafile's,
// both read whole.
struct AnnouncedSizes {
    std::uint32_t header = 0;
    std::uint32_t total = 0;
};

// The sizes of `file`, which isEnhanced accepts; std::nullopt when they are impossible.
std::optional<AnnouncedSizes> announcedSizes(std::span<const std::uint8_t> file) {
    ByteReader in(file);
    in.seek(4);
    AnnouncedSizes sizes;
    sizes.header = in.u32();
    in.seek(48);
    sizes.total = in.u32();
    if (sizes.header < baseHeaderSize || sizes.header % 4 != 0 || sizes.total < sizes.header)
        return std::nullopt;
    return sizes;
}

} // namespace

bool EmfReader::isEnhanced(std::span<const std::uint8_t> file) {
    if (file.size() <= detectionSize)
        return false;
    ByteReader in(file);
    const std::uint32_t type = in.u32();
    in.seek(40);
    return type == emr::Header && in.u32() == signature;
}

std::optional<BytesNeeded> EmfReader::bytesNeeded(std::span<const std::uint8_t> file) {
    if (!isEnhanced(file))
        return std::nullopt;
    const std::optional<AnnouncedSizes> sizes = announcedSizes(file);
    if (!sizes)
        return std::nullopt;
    return BytesNeeded::whole(sizes->total);
}

EmfReader::EmfReader(std::span<const std::uint8_t> file) {
    if (!isEnhanced(file))
        fail(Messages::invalidMetafile);
    const std::optional<AnnouncedSizes> sizes = announcedSizes(file);
    if (!sizes)
        fail(Messages::invalidMetafile);
    // The header record and then the whole announced metafile are read whole.
    if (file.size() < sizes->header || file.size() < sizes->total)
        fail(Messages::streamRead);
    m_bytes = file.first(sizes->total);

    EmfHeader& h = m_header;
    h.headerSize = sizes->header;
    h.totalBytes = sizes->total;
    ByteReader in(file.first(sizes->header));
    in.skip(8); // type and size
    h.boundsLeft = in.i32();
    h.boundsTop = in.i32();
    h.boundsRight = in.i32();
    h.boundsBottom = in.i32();
    h.frameLeft = in.i32();
    h.frameTop = in.i32();
    h.frameRight = in.i32();
    h.frameBottom = in.i32();
    in.skip(12); // signature, version, total size
    h.recordCount = in.u32();
    h.handleCount = in.u16();
    in.skip(14); // reserved, description, palette
    h.devicePixelsX = in.i32();
    h.devicePixelsY = in.i32();
    h.deviceMillimetersX = in.i32();
    h.deviceMillimetersY = in.i32();
    if (sizes->header >= micrometerHeaderSize) {
        in.seek(100); // past the pixel format and the OpenGL flag
        h.deviceMicrometersX = in.i32();
        h.deviceMicrometersY = in.i32();
    }

    // Walk the records once, so that nothing later meets a record that leaves the bytes.
    ByteReader records(m_bytes);
    while (records.remaining() > 0) {
        if (!records.has(recordHeaderSize))
            fail(Messages::invalidMetafile);
        const std::uint32_t type = records.u32();
        const std::uint32_t size = records.u32();
        if (size < recordHeaderSize || !records.has(size - recordHeaderSize))
            fail(Messages::invalidMetafile);
        records.skip(size - recordHeaderSize);
        ++m_recordCount;
        if (type == emr::Eof)
            break;
    }
}

MetafileRecord EmfReader::recordAt(std::size_t at) const {
    ByteReader in(m_bytes);
    in.seek(at);
    const std::uint32_t type = in.u32();
    const std::uint32_t size = in.u32();
    return MetafileRecord{type, in.bytes(size - recordHeaderSize), at};
}

} // namespace formats

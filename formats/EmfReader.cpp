#include "formats/EmfReader.h"

#include "base/Failure.h"
#include "base/Messages.h"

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

std::int32_t readI32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(readU32(bytes, at));
}

} // namespace

bool EmfReader::isEnhanced(std::span<const std::uint8_t> file) {
    return file.size() > detectionSize && readU32(file, 0) == emr::Header && readU32(file, 40) == signature;
}

EmfReader::EmfReader(std::span<const std::uint8_t> file) {
    if (!isEnhanced(file))
        fail(Messages::invalidMetafile);
    const std::uint32_t headerSize = readU32(file, 4);
    const std::uint32_t totalBytes = readU32(file, 48);
    if (headerSize < baseHeaderSize || headerSize % 4 != 0 || totalBytes < headerSize)
        fail(Messages::invalidMetafile);
    // The header record and then the whole announced metafile are read whole.
    if (file.size() < headerSize || file.size() < totalBytes)
        fail(Messages::streamRead);
    m_bytes = file.first(totalBytes);

    EmfHeader& h = m_header;
    h.boundsLeft = readI32(file, 8);
    h.boundsTop = readI32(file, 12);
    h.boundsRight = readI32(file, 16);
    h.boundsBottom = readI32(file, 20);
    h.frameLeft = readI32(file, 24);
    h.frameTop = readI32(file, 28);
    h.frameRight = readI32(file, 32);
    h.frameBottom = readI32(file, 36);
    h.headerSize = headerSize;
    h.totalBytes = totalBytes;
    h.recordCount = readU32(file, 52);
    h.handleCount = readU16(file, 56);
    h.devicePixelsX = readI32(file, 72);
    h.devicePixelsY = readI32(file, 76);
    h.deviceMillimetersX = readI32(file, 80);
    h.deviceMillimetersY = readI32(file, 84);
    if (headerSize >= micrometerHeaderSize) {
        h.deviceMicrometersX = readI32(file, 100);
        h.deviceMicrometersY = readI32(file, 104);
    }

    // Walk the records once, so that nothing later meets a record that leaves the bytes.
    std::size_t at = 0;
    while (at < m_bytes.size()) {
        if (m_bytes.size() - at < 8)
            fail(Messages::invalidMetafile);
        const std::uint32_t type = readU32(m_bytes, at);
        const std::uint32_t size = readU32(m_bytes, at + 4);
        if (size < 8 || size > m_bytes.size() - at)
            fail(Messages::invalidMetafile);
        ++m_recordCount;
        at += size;
        if (type == emr::Eof)
            break;
    }
}

MetafileRecord EmfReader::recordAt(std::size_t at) const {
    const std::uint32_t size = readU32(m_bytes, at + 4);
    return MetafileRecord{readU32(m_bytes, at), m_bytes.subspan(at + 8, size - 8), at};
}

} // namespace formats

#include "formats/WmfReader.h"

#include "base/Failure.h"
#include "base/Messages.h"

#include <string>

namespace formats {

namespace {

[[noreturn]] void invalid() {
    throw Failure(std::string(Messages::invalidMetafile));
}

} // namespace

std::uint16_t WmfReader::checksum(std::span<const std::uint8_t> header) {
    std::uint16_t sum = 0;
    for (std::size_t at = 0; at < 20; at += 2)
        sum ^= readU16(header, at);
    return sum;
}

WmfReader::WmfReader(std::span<const std::uint8_t> file) {
    if (file.size() < WmfPlaceableHeader::size + WmfHeader::size)
        invalid();
    if (readU32(file, 0) != WmfPlaceableHeader::key || readU16(file, 20) != checksum(file))
        invalid();
    m_placeable.left = static_cast<std::int16_t>(readU16(file, 6));
    m_placeable.top = static_cast<std::int16_t>(readU16(file, 8));
    m_placeable.right = static_cast<std::int16_t>(readU16(file, 10));
    m_placeable.bottom = static_cast<std::int16_t>(readU16(file, 12));
    m_placeable.unitsPerInch = readU16(file, 14);
    m_placeable.checksum = readU16(file, 20);

    m_metafile = file.subspan(WmfPlaceableHeader::size);
    m_header.type = readU16(m_metafile, 0);
    const std::uint16_t headerWords = readU16(m_metafile, 2);
    m_header.version = readU16(m_metafile, 4);
    m_header.sizeInWords = readU32(m_metafile, 6);
    m_header.objectCount = readU16(m_metafile, 10);
    m_header.largestRecordInWords = readU32(m_metafile, 12);
    if ((m_header.type != 1 && m_header.type != 2) || headerWords != WmfHeader::size / 2 ||
        (m_header.version != 0x0100 && m_header.version != 0x0300))
        invalid();

    // Walk the records once, so that nothing later meets a record that leaves the bytes.
    std::size_t at = WmfHeader::size;
    while (at < m_metafile.size()) {
        if (m_metafile.size() - at < 6)
            invalid();
        const std::uint64_t size = std::uint64_t{readU32(m_metafile, at)} * 2;
        const std::uint16_t function = readU16(m_metafile, at + 4);
        if (size < 6 || size > m_metafile.size() - at)
            invalid();
        ++m_recordCount;
        at += size;
        if (function == wmr::Eof)
            break;
    }
}

} // namespace formats

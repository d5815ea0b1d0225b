#include "formats/WmfReader.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/ByteReader.h"
#include "formats/PictureLimits.h"

#include <algorithm>
#include <string>

namespace formats {

namespace {

constexpr std::size_t headersSize = WmfPlaceableHeader::size + WmfHeader::size;

[[noreturn]] void invalid() {
    throw Failure(std::string(Messages::invalidMetafile));
}

// The placeable header and the metafile header at the start of `file`, which holds them both; false when
// the key, the checksum, the type, the header's size or the version is wrong.
bool readHeaders(std::span<const std::uint8_t> file, WmfPlaceableHeader& placeable, WmfHeader& header) {
    ByteReader in(file);
    if (in.u32() != WmfPlaceableHeader::key)
        return false;
    in.skip(2); // a handle, 0 on disk
    placeable.left = in.i16();
    placeable.top = in.i16();
    placeable.right = in.i16();
    placeable.bottom = in.i16();
    placeable.unitsPerInch = in.u16();
    in.skip(4); // reserved
    placeable.checksum = in.u16();
    if (placeable.checksum != WmfReader::checksum(file))
        return false;
    header.type = in.u16();
    const std::uint16_t headerWords = in.u16();
    header.version = in.u16();
    header.sizeInWords = in.u32();
    header.objectCount = in.u16();
    header.largestRecordInWords = in.u32();
    return (header.type == 1 || header.type == 2) && headerWords == WmfHeader::size / 2 &&
           (header.version == 0x0100 || header.version == 0x0300);
}

// A record's size in bytes and its function, read at the position of `in`, which holds its header; the
// position is left there.
struct RecordHeader {
    std::uint64_t size = 0;
    std::uint16_t function = 0;
};

RecordHeader recordHeader(ByteReader in) {
    RecordHeader header;
    header.size = std::uint64_t{in.u32()} * 2;
    header.function = in.u16();
    return header;
}

} // namespace

std::uint16_t WmfReader::checksum(std::span<const std::uint8_t> header) {
    ByteReader in(header);
    std::uint16_t sum = 0;
    for (int word = 0; word < 10; ++word)
        sum ^= in.u16();
    return sum;
}

std::optional<BytesNeeded> WmfReader::bytesNeeded(std::span<const std::uint8_t> file) {
    if (file.size() < headersSize)
        return BytesNeeded::asFarAsThere(headersSize);
    WmfPlaceableHeader placeable;
    WmfHeader header;
    if (!readHeaders(file, placeable, header))
        return std::nullopt;
    const std::uint64_t announced = WmfPlaceableHeader::size + 2 * std::uint64_t{header.sizeInWords};
    if (announced <= maxPictureFileBytes && file.size() < announced)
        return BytesNeeded::asFarAsThere(announced);
    // Past the announced size, at least as much again as is held is asked at a time, not a record at a
    // time.
    const auto atLeastDoubled = [&file](std::uint64_t end) {
        return std::max<std::uint64_t>(end, 2 * file.size());
    };
    ByteReader in(file);
    in.seek(headersSize);
    for (;;) {
        const std::uint64_t at = in.position();
        if (!in.has(recordHeaderSize))
            return BytesNeeded::asFarAsThere(atLeastDoubled(at + recordHeaderSize));
        const RecordHeader record = recordHeader(in);
        if (record.size < recordHeaderSize)
            return std::nullopt;
        if (!in.has(record.size))
            return BytesNeeded{atLeastDoubled(at + record.size), at + record.size};
        if (record.function == wmr::Eof)
            return std::nullopt;
        in.skip(record.size);
    }
}

WmfReader::WmfReader(std::span<const std::uint8_t> file) {
    if (file.size() < headersSize || !readHeaders(file, m_placeable, m_header))
        invalid();
    m_metafile = file.subspan(WmfPlaceableHeader::size);

    // Walk the records once, so that nothing later meets a record that leaves the bytes.
    ByteReader records(m_metafile);
    records.seek(WmfHeader::size);
    while (records.remaining() > 0) {
        if (!records.has(recordHeaderSize))
            invalid();
        const RecordHeader record = recordHeader(records);
        if (record.size < recordHeaderSize || !records.has(record.size))
            invalid();
        records.skip(record.size);
        ++m_recordCount;
        if (record.function == wmr::Eof)
            break;
    }
}

MetafileRecord WmfReader::recordAt(std::size_t at) const {
    ByteReader in(m_metafile);
    in.seek(at);
    const RecordHeader header = recordHeader(in);
    in.skip(recordHeaderSize);
    return MetafileRecord{header.function, in.bytes(header.size - recordHeaderSize),
                          at + WmfPlaceableHeader::size};
}

} // namespace formats

#include "formats/WmfWriter.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/WmfReader.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <string>

namespace formats {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

void set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// What a file holds beside its records: both headers and the end-of-file record.
constexpr std::size_t frameBytes = WmfPlaceableHeader::size + WmfHeader::size + 6;

void refuseLargerThan(std::size_t bytes, std::size_t limit) {
    if (bytes > limit)
        throw Failure(std::string(Messages::streamWrite));
}

} // namespace

WmfWriter& WmfWriter::begin(std::uint16_t function) {
    m_recordStart = m_records.size();
    put32(m_records, 0); // the size, known at end()
    put16(m_records, function);
    return *this;
}

WmfWriter& WmfWriter::word(int value) {
    put16(m_records, static_cast<std::uint16_t>(value));
    return *this;
}

WmfWriter& WmfWriter::dword(std::uint32_t value) {
    put32(m_records, value);
    return *this;
}

WmfWriter& WmfWriter::bytes(std::span<const std::uint8_t> data) {
    m_records.insert(m_records.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        m_records.push_back(0);
    return *this;
}

void WmfWriter::end() {
    refuseLargerThan(frameBytes + m_records.size(), maxBytes);
    const std::size_t bytes = m_records.size() - m_recordStart;
    assert(bytes % 2 == 0);
    const auto words = static_cast<std::uint32_t>(bytes / 2);
    set32(m_records, m_recordStart, words);
    m_largestRecordWords = std::max(m_largestRecordWords, words);
}

std::vector<std::uint8_t> WmfWriter::finish(WmfPlaceableHeader placeable) const {
    refuseLargerThan(frameBytes + m_records.size(), maxBytes);
    // The metafile's size in words, placeable header aside, is a 32-bit field.
    const std::size_t totalWords = (WmfHeader::size + m_records.size() + 6) / 2;
    refuseLargerThan(totalWords, std::numeric_limits<std::uint32_t>::max());
    std::vector<std::uint8_t> out;
    out.reserve(frameBytes + m_records.size());
    appendPlaceable(out, placeable);
    put16(out, 1); // on-disk metafiles also say 1 in practice; readers accept both
    put16(out, WmfHeader::size / 2);
    put16(out, 0x0300);
    put32(out, static_cast<std::uint32_t>(totalWords));
    put16(out, m_objectCount);
    put32(out, m_largestRecordWords);
    put16(out, 0);
    out.insert(out.end(), m_records.begin(), m_records.end());
    put32(out, 3);
    put16(out, wmr::Eof);
    return out;
}

std::vector<std::uint8_t> WmfWriter::placeableFile(WmfPlaceableHeader placeable,
                                                   std::span<const std::uint8_t> metafile) {
    std::vector<std::uint8_t> out;
    out.reserve(WmfPlaceableHeader::size + metafile.size());
    appendPlaceable(out, placeable);
    out.insert(out.end(), metafile.begin(), metafile.end());
    return out;
}

void WmfWriter::appendPlaceable(std::vector<std::uint8_t>& out, WmfPlaceableHeader placeable) {
    const std::size_t start = out.size();
    put32(out, WmfPlaceableHeader::key);
    put16(out, 0); // no handle: only meaningful in memory
    put16(out, static_cast<std::uint16_t>(placeable.left));
    put16(out, static_cast<std::uint16_t>(placeable.top));
    put16(out, static_cast<std::uint16_t>(placeable.right));
    put16(out, static_cast<std::uint16_t>(placeable.bottom));
    put16(out, placeable.unitsPerInch);
    put32(out, 0);
    put16(out, WmfReader::checksum(std::span<const std::uint8_t>(out).subspan(start, 20)));
}

} // namespace formats

#include "formats/ByteReader.h"

#include "base/Failure.h"
#include "base/Messages.h"

#include <string>

namespace formats {

void ByteReader::need(std::size_t count) const {
    if (count > remaining())
        throw Failure(std::string(Messages::streamRead));
}

void ByteReader::seek(std::size_t position) {
    if (position > m_bytes.size())
        throw Failure(std::string(Messages::streamRead));
    m_position = position;
}

void ByteReader::skip(std::size_t count) {
    need(count);
    m_position += count;
}

std::uint8_t ByteReader::u8() {
    need(1);
    return m_bytes[m_position++];
}

std::uint16_t ByteReader::u16() {
    need(2);
    const std::uint8_t* p = m_bytes.data() + m_position;
    m_position += 2;
    return std::uint16_t(p[0] | (p[1] << 8));
}

std::uint32_t ByteReader::u32() {
    need(4);
    const std::uint8_t* p = m_bytes.data() + m_position;
    m_position += 4;
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

std::int32_t ByteReader::i32() {
    return static_cast<std::int32_t>(u32());
}

std::span<const std::uint8_t> ByteReader::bytes(std::size_t count) {
    need(count);
    auto part = m_bytes.subspan(m_position, count);
    m_position += count;
    return part;
}

} // namespace formats

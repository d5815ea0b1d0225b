#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

// A checked little-endian reader over bytes held by the caller. Every read knows how many bytes remain:
// a read that runs past the end throws Failure(Messages::streamRead) and leaves the position unchanged,
// so a part that is read whole (a header, the masks, a colour table) fails with the stream text.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size(); }
    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    bool has(std::size_t count) const { return count <= remaining(); }

    // Moves to an absolute position, at most size(); beyond it throws the stream text.
    void seek(std::size_t position);
    // Skips count bytes that must all be there.
    void skip(std::size_t count);

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32();
    // The next count bytes, all of which must be there; the view shares the caller's storage.
    std::span<const std::uint8_t> bytes(std::size_t count);

private:
    // Throws the stream text unless count bytes remain.
    void need(std::size_t count) const;

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

} // namespace formats

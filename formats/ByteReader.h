#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

// The one way that the codecs, the metafile player and the staged read take little-endian fields from
// bytes: a checked reader over bytes held by the caller. Every read knows how many bytes remain: a read
// that runs past the end throws Failure(Messages::streamRead) and leaves the position unchanged, so a part
// that is read whole (a header, the masks, a colour table) fails with the stream text. A caller that must
// not throw asks has() first.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size(); }
    std::size_t position() const { return m_position; }
    std::size_t remaining() const { return m_bytes.size() - m_position; }
    bool has(std::size_t count) const { return count <= remaining(); }

    // Moves to an absolute position, at most size(); beyond it throws the stream text.
    void seek(std::size_t position) {
        if (position > m_bytes.size())
            fail();
        m_position = position;
    }
    // Skips count bytes that must all be there.
    void skip(std::size_t count) {
        need(count);
        m_position += count;
    }

    std::uint8_t u8() {
        need(1);
        return m_bytes[m_position++];
    }
    std::uint16_t u16() {
        need(2);
        const std::uint8_t* p = m_bytes.data() + m_position;
        m_position += 2;
        return std::uint16_t(p[0] | p[1] << 8);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        need(4);
        const std::uint8_t* p = m_bytes.data() + m_position;
        m_position += 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    // The next count bytes, all of which must be there; the view shares the caller's storage.
    std::span<const std::uint8_t> bytes(std::size_t count) {
        need(count);
        const auto part = m_bytes.subspan(m_position, count);
        m_position += count;
        return part;
    }

private:
    // Throws the stream text unless count bytes remain.
    void need(std::size_t count) const {
        if (count > remaining())
            fail();
    }
    [[noreturn]] static void fail();

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

} // namespace formats

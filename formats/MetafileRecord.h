#pragma once

#include "formats/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace formats {

// One record of a metafile, as a view into the file: its type (the EMF record type or the WMF function
// number) and its parameter bytes (what follows the type and size words). The reader has already checked
// the record's size against the bytes that remain, so `params` lies wholly inside the file.
//
// The accessors read little-endian values at a byte offset inside `params`. A read past the end gives 0,
// as if the record were padded with zeros: a record shorter than its kind is then drawn with zeros rather
// than read out of bounds. Counts that drive loops must still be checked with `fits` before use.
struct MetafileRecord {
    std::uint32_t type = 0;
    std::span<const std::uint8_t> params;
    std::size_t offset = 0; // where the record starts in the file

    bool fits(std::size_t at, std::size_t length) const {
        return at <= params.size() && length <= params.size() - at;
    }
    std::uint8_t u8(std::size_t at) const { return at < params.size() ? params[at] : 0; }
    std::uint16_t u16(std::size_t at) const { return fits(at, 2) ? ByteReader(params.subspan(at)).u16() : 0; }
    std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::size_t at) const { return fits(at, 4) ? ByteReader(params.subspan(at)).u32() : 0; }
    std::int32_t i32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
    float f32(std::size_t at) const;
    // The bytes [at, at + length), or an empty span when they do not fit.
    std::span<const std::uint8_t> bytes(std::size_t at, std::size_t length) const {
        return fits(at, length) ? params.subspan(at, length) : std::span<const std::uint8_t>();
    }
};

} // namespace formats

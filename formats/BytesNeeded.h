#pragma once

#include <cstdint>

namespace formats {

// What a reader asks next of a file that is read in stages (model/StagedRead.h), from the bytes read so
// far. A reader that asks nothing more (std::nullopt) has all it can use, or refuses the file from those
// bytes.
struct BytesNeeded {
    // The file's first `upTo` bytes, or all of it when it is shorter...
    std::uint64_t upTo = 0;
    // ...provided that it holds at least `ifReaching`: what the reader takes whole (a header, an icon's
    // image, a metafile's announced size) is not worth reading towards an end past the file or past the
    // largest picture, nor are pixels that begin there. The reader then answers from the bytes held, with
    // what the whole file would give.
    std::uint64_t ifReaching = 0;

    // A part that the reader takes whole, ending at `end`.
    static constexpr BytesNeeded whole(std::uint64_t end) { return {end, end}; }
    // Bytes of use as far as the file goes, up to `end`.
    static constexpr BytesNeeded asFarAsThere(std::uint64_t end) { return {end, 0}; }

    bool operator==(const BytesNeeded&) const = default;
};

} // namespace formats

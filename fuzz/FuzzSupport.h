#pragma once

#include "base/Failure.h"
#include "formats/BytesNeeded.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What every fuzz target needs beside its reader.
namespace fuzz {

// A reader may refuse an input only with one of its own texts: any other text (or any other exception,
// which libFuzzer reports as a crash by itself) means a fault reached the user in a form nobody planned.
inline void expectFailure(const Failure& failure, std::initializer_list<std::string_view> allowed) {
    for (const std::string_view text : allowed)
        if (failure.what() == text)
            return;
    std::fprintf(stderr, "Unexpected failure text: %s\n", failure.what());
    std::abort();
}

// Checks an invariant of the target; abort() gives libFuzzer the crash it saves as a reproducer.
inline void require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "Broken invariant: %s\n", what);
    std::abort();
}

// The first bytes of a file holding `file` that opening reads (model/StagedRead.h): what the reader asks,
// through `bytesNeeded`, of the bytes read so far, until it asks nothing more, asks what the file cannot
// give, or the file ends. An input is far smaller than the largest picture.
template <class BytesNeeded>
std::span<const std::uint8_t> stagedBytes(std::span<const std::uint8_t> file, BytesNeeded bytesNeeded) {
    std::size_t held = 0;
    while (const std::optional<formats::BytesNeeded> next = bytesNeeded(file.first(held))) {
        const auto upTo = std::size_t(std::min<std::uint64_t>(next->upTo, file.size()));
        if (next->ifReaching > file.size() || upTo <= held)
            break;
        held = upTo;
    }
    return file.first(held);
}

// The text of the failure that `read()` throws, or "" when it throws none.
template <class Read> std::string failureOf(Read read) {
    try {
        read();
        return {};
    } catch (const Failure& failure) {
        return failure.what();
    }
}

// The pixels a target decodes at most: 2^16 (256 KiB). The readers accept pictures up to 2^28 pixels,
// whatever the size of the file (missing pixels are white), and such a picture is 1 GiB of memory; the
// fuzzers run under a 512 MB limit per input, so a larger header is checked but not decoded.
inline constexpr std::int64_t maxDecodedPixels = std::int64_t{1} << 16;

} // namespace fuzz

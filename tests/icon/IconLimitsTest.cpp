// An icon entry stored as a DIB must hold all its colour pixels: a few bytes that announce a picture of
// 2^28 pixels fail at once instead of taking gigabytes (found by the icon fuzz target). The AND mask may
// be short.

#include "../metafile/MetafileTestSupport.h"
#include "app/Messages.h"
#include "files/IconFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// An icon of one 32-bit DIB entry of width x height pixels followed by `dataBytes` bytes of pixels.
Bytes icon(std::uint32_t width, std::uint32_t height, std::size_t dataBytes) {
    Bytes b;
    put16(b, 0);
    put16(b, 1);
    put16(b, 1);
    b.insert(b.end(), {0, 0, 0, 0}); // directory sizes 256, no palette, reserved
    put16(b, 1);
    put16(b, 32);
    put32(b, static_cast<std::uint32_t>(40 + dataBytes));
    put32(b, 22);
    for (std::uint32_t v : {40u, width, 2 * height})
        put32(b, v);
    put16(b, 1);
    put16(b, 32);
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    b.resize(b.size() + dataBytes, 0x80);
    return b;
}

TEST(IconLimits, AnEntryMustHoldItsColourPixels) {
    struct Row {
        const char* name;
        Bytes file;
        std::string_view expected; // empty: opens
    };
    const Row rows[] = {
        {"16384 x 16384 in no pixel bytes", icon(16384, 16384, 0), Messages::invalidIcon},
        {"65535 x 4096 in 16 bytes", icon(65535, 4096, 16), Messages::invalidIcon},
        {"2 x 2, one byte short", icon(2, 2, 15), Messages::invalidIcon},
        {"2 x 2, colour pixels but no mask", icon(2, 2, 16), {}},
        {"2 x 2, colour pixels and mask", icon(2, 2, 16 + 8), {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(testsupport::failureText([&] { readIcon(row.file); }), std::string(row.expected))
            << row.name;
}

TEST(IconLimits, AnEntryWithoutItsMaskIsOpaque) {
    const IconPicture picture = readIcon(icon(2, 2, 16));
    ASSERT_EQ(picture.shown.size(), QSize(2, 2));
    // 0x80808080: alpha bytes not all 0, so the stored alpha is used.
    EXPECT_EQ(qAlpha(picture.shown.pixel(0, 0)), 0x80);
}

} // namespace

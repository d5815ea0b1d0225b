// What an icon entry announces must be in it: a DIB entry holds all its colour pixels (the AND mask may
// be short), a PNG entry all its chunks. A few bytes that announce a picture of 2^28 pixels or a chunk
// of 700 MB fail at once instead of taking that memory. Inputs found by the icon fuzz target; its seeds
// (fuzz/corpus/ico) hold them too, where the fuzzer's 512 MB limit would catch the allocation itself.

#include "base/Messages.h"
#include "formats/IcoReader.h"
#include "metafile/MetafileTestSupport.h"
#include "model/IconFile.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <span>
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

// An icon of one PNG entry: `png` with `inserted` put just before its IEND chunk, or in its place.
Bytes pngIcon(const QByteArray& png, const Bytes& inserted, bool withoutEnd) {
    Bytes entry(png.begin(), png.end() - (withoutEnd ? 12 : 0));
    entry.insert(entry.end() - (withoutEnd ? 0 : 12), inserted.begin(), inserted.end());
    Bytes b;
    for (std::uint32_t v : {0u, 1u, 1u})
        put16(b, v);
    b.insert(b.end(), {16, 16, 0, 0});
    put16(b, 1);
    put16(b, 32);
    put32(b, static_cast<std::uint32_t>(entry.size()));
    put32(b, 22);
    b.insert(b.end(), entry.begin(), entry.end());
    return b;
}

// A chunk header: length (big-endian), type, and `data` bytes after it.
Bytes chunk(std::uint32_t length, const char* type, std::size_t data) {
    Bytes b{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(type[i]));
    b.resize(b.size() + data, 'x');
    return b;
}

TEST(IconLimits, APngChunkMustFitInItsEntry) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(200, 30, 40, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    struct Row {
        const char* name;
        Bytes inserted;
        bool withoutEnd;           // `inserted` ends the entry, in place of the IEND chunk
        bool fits;                 // every chunk that the PNG reader would size lies within the entry
        std::string_view expected; // empty: opens
    };
    const Row rows[] = {
        {"as written", {}, false, true, {}},
        {"a text chunk of 700 MB in 30 bytes", chunk(700u << 20, "tEXt", 30), false, false,
         Messages::invalidIcon},
        {"a chunk one byte longer than the rest", chunk(12 + 1 + 12, "tEXt", 0), false, false,
         Messages::invalidIcon},
        // The reader sizes a chunk by its length and type, before its data and CRC arrive.
        {"the entry ending in the header of a 700 MB chunk", chunk(700u << 20, "tEXt", 2), true, false,
         Messages::invalidIcon},
        {"the entry ending in a chunk header with no room for its CRC", chunk(0, "tEXt", 3), true, false,
         Messages::invalidIcon},
        // Too short to announce a length: the PNG reader fails on it by itself.
        {"the entry ending 7 bytes into a chunk", Bytes{0, 0, 0, 0, 't', 'E', 'X'}, true, true,
         Messages::invalidIcon},
    };
    for (const Row& row : rows) {
        const Bytes file = pngIcon(png, row.inserted, row.withoutEnd);
        constexpr std::size_t entryOffset = 22;
        EXPECT_EQ(formats::IcoReader::pngChunksFit(std::span(file).subspan(entryOffset)), row.fits)
            << row.name;
        EXPECT_EQ(testsupport::failureText([&] { readIcon(file); }), std::string(row.expected)) << row.name;
    }
}

} // namespace

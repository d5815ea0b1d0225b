// What each reader asks next of a file read in stages, from the bytes read so far: the parts of its
// headers in order, then what they announce, each part taken whole or as far as the file goes; nothing
// once the headers are refused.
#include "formats/BytesNeeded.h"

#include "BmpTestSupport.h"
#include "formats/BmpReader.h"
#include "formats/EmfFormat.h"
#include "formats/EmfReader.h"
#include "formats/IcoReader.h"
#include "formats/PictureLimits.h"
#include "formats/WmfReader.h"
#include "formats/WmfWriter.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace formats {

void PrintTo(const BytesNeeded& needed, std::ostream* out) {
    *out << "up to " << needed.upTo << " if reaching " << needed.ifReaching;
}

} // namespace formats

namespace {

using namespace bmptest;
using formats::BytesNeeded;

// Past the largest picture.
constexpr std::uint32_t beyond = 3u << 29;

struct Case {
    const char* row;
    Bytes readSoFar;
    std::optional<BytesNeeded> expected;
};

Bytes first(const Bytes& file, std::size_t count) {
    return Bytes(file.begin(), file.begin() + std::ptrdiff_t(count));
}

Bytes with32(Bytes b, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        b.at(at + std::size_t(i)) = std::uint8_t(value >> (8 * i));
    return b;
}

template <typename Ask> void expectAnswers(const std::vector<Case>& cases, Ask ask) {
    for (const Case& c : cases)
        EXPECT_EQ(ask(c.readSoFar), c.expected) << c.row;
}

TEST(BytesNeeded, ABitmapAsksForItsHeadersInTurnThenItsPixels) {
    // 3 x 2 at 8 bits, 4 table entries: headers 14 + 40, table 16, pixels from 70, rows of 4 bytes.
    InfoHeader h8;
    h8.width = 3;
    h8.height = 2;
    h8.bitCount = 8;
    h8.colorsUsed = 4;
    const Bytes small = bmpFile(h8, {}, {0, 1, 2, 3}, Bytes(8, 0));
    // 32 bits with three masks after a 40-byte header (54 + 12), 2 x 2.
    InfoHeader h32;
    h32.width = 2;
    h32.height = 2;
    h32.bitCount = 32;
    h32.compression = formats::BmpFormat::bitFields;
    const Bytes masks = bmpFile(h32, {0xFF0000, 0xFF00, 0xFF}, {}, Bytes(16, 0));
    // A core header of 12 bytes.
    const Bytes core = concat({fileHeader(0, 26), {12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 24, 0}});
    // Run-length data of 5 x 3 pixels: at most 4 bytes a pixel and an end of line a row, then the end.
    InfoHeader rle = h8;
    rle.width = 5;
    rle.height = 3;
    rle.compression = formats::BmpFormat::rle8;
    const Bytes runs = bmpFile(rle, {}, {0, 1, 2, 3}, {});
    // Past that, runs cut at the end of their row: 2 x 2, a run and 20 cut ones, then a run and the end.
    InfoHeader rle2 = rle;
    rle2.width = 2;
    rle2.height = 2;
    Bytes codes{2, 1};
    for (int i = 0; i < 20; ++i)
        codes.insert(codes.end(), {5, 0});
    codes.insert(codes.end(), {0, 0, 2, 1, 0, 1});
    const Bytes cutRuns = bmpFile(rle2, {}, {0, 1, 2, 3}, codes);
    const std::size_t made = 70 + 4 * 4 + 2 * 2 + 2;
    // 24 bits with a hint table of 3 entries and the pixel offset unset: the pixels follow that table.
    InfoHeader h24;
    h24.width = 2;
    h24.height = 1;
    h24.colorsUsed = 3;
    const Bytes hint = with32(bmpFile(h24, {}, {}, {}), 10, 0);
    InfoHeader huge = h8;
    huge.width = 1 << 15;
    huge.height = 1 << 14;

    expectAnswers(
        {
            {"nothing read: the file header", {}, BytesNeeded::asFarAsThere(14)},
            {"the information header's size", first(small, 14), BytesNeeded::asFarAsThere(18)},
            {"the information header, whole", first(small, 18), BytesNeeded::whole(54)},
            {"a core header, whole", first(core, 18), BytesNeeded::whole(26)},
            {"a header of 1.5 GiB", with32(first(small, 18), 14, beyond), BytesNeeded::whole(14 + beyond)},
            {"the colour table", first(small, 54), BytesNeeded::asFarAsThere(70)},
            {"the masks after the header", first(masks, 54), BytesNeeded::asFarAsThere(66)},
            {"the pixels, if they begin in the file", first(small, 70), BytesNeeded{78, 71}},
            {"the whole file", small, BytesNeeded{78, 71}},
            {"pixels at 1.5 GiB", with32(first(small, 70), 10, beyond), BytesNeeded{beyond + 8, beyond + 1}},
            {"run-length data", runs, BytesNeeded{70 + 4 * 15 + 2 * 3 + 2, 71}},
            {"run-length codes past that", first(cutRuns, made), BytesNeeded{2 * made, 71}},
            {"run-length codes to their end", cutRuns, std::nullopt},
            {"pixels after a hint table", hint, BytesNeeded{54 + 12 + 8, 54 + 12 + 1}},
            {"a wrong signature", with32(first(small, 14), 0, 0), std::nullopt},
            {"a wrong depth", with32(first(small, 54), 28, 7), std::nullopt},
            {"more than the largest picture", first(bmpFile(huge, {}, {}, {}), 54), std::nullopt},
        },
        formats::BmpReader::bytesNeeded);
}

// A directory entry: 16 x 16, 4 bits, `size` bytes at `offset`.
Bytes iconEntry(std::uint32_t size, std::uint32_t offset) {
    Bytes b{16, 16, 16, 0, 1, 0, 4, 0};
    put32(b, size);
    put32(b, offset);
    return b;
}

TEST(BytesNeeded, AnIconAsksForItsDirectoryThenAsFarAsItsLastImage) {
    const Bytes header{0, 0, 1, 0, 2, 0};
    const Bytes directory = concat({header, iconEntry(300, 1000), iconEntry(100, 38)});
    expectAnswers(
        {
            {"nothing read: the header", {}, BytesNeeded::asFarAsThere(6)},
            {"the directory of two images", header, BytesNeeded::asFarAsThere(6 + 2 * 16)},
            {"the image that ends last, whole", directory, BytesNeeded::whole(1300)},
            {"an image at 1.5 GiB", concat({header, iconEntry(300, beyond), iconEntry(100, 38)}),
             BytesNeeded::whole(beyond + 300)},
            {"a type that is not an icon's", {0, 0, 2, 0, 2, 0}, std::nullopt},
            {"no image", {0, 0, 1, 0, 0, 0}, std::nullopt},
        },
        formats::IcoReader::bytesNeeded);
}

// An enhanced metafile's header record of 108 bytes, announcing `total` bytes in all.
Bytes emfHeader(std::uint32_t size, std::uint32_t total) {
    Bytes b(108, 0);
    b = with32(b, 0, formats::emr::Header);
    b = with32(b, 4, size);
    b = with32(b, 40, 0x464D4520); // " EMF"
    return with32(b, 48, total);
}

TEST(BytesNeeded, AnEnhancedMetafileAsksForItsAnnouncedSizeWhole) {
    expectAnswers(
        {
            {"the announced size", emfHeader(108, 5000), BytesNeeded::whole(5000)},
            {"1.5 GiB", emfHeader(108, beyond), BytesNeeded::whole(beyond)},
            {"less than its header record", emfHeader(108, 100), std::nullopt},
            {"a header record too short", emfHeader(80, 5000), std::nullopt},
            {"no signature", with32(emfHeader(108, 5000), 40, 0), std::nullopt},
        },
        formats::EmfReader::bytesNeeded);
}

TEST(BytesNeeded, APlaceableMetafileAsksForItsSizeThenItsRecordsUpToTheEndOfFileOne) {
    // Records after the 40 bytes of headers: two of 10 bytes, then the end-of-file record of 6.
    formats::WmfWriter writer;
    writer.begin(formats::wmr::LineTo).word(1).word(2).end();
    writer.begin(formats::wmr::MoveTo).word(3).word(4).end();
    const Bytes wmf = writer.finish({});
    ASSERT_EQ(wmf.size(), 40u + 10 + 10 + 6);
    constexpr std::size_t sizeInWords = 22 + 6;
    // Without a size, each record is asked for whole, at least as much again as is held at a time.
    const Bytes unsized = with32(wmf, sizeInWords, 0);
    // A record of 1.5 GiB after the first.
    const Bytes large = with32(unsized, 50, beyond / 2);
    Bytes shortRecord = unsized;
    shortRecord[50] = 2;

    expectAnswers(
        {
            {"nothing read: the headers", {}, BytesNeeded::asFarAsThere(40)},
            {"the announced size", first(wmf, 40), BytesNeeded::asFarAsThere(wmf.size())},
            {"up to the end-of-file record", wmf, std::nullopt},
            {"a record's header", first(unsized, 40), BytesNeeded::asFarAsThere(80)},
            {"a record, whole", first(unsized, 46), BytesNeeded{92, 50}},
            {"a size past the largest picture: the records", first(with32(wmf, sizeInWords, beyond), 46),
             BytesNeeded{92, 50}},
            {"a record of 1.5 GiB", first(large, 56), BytesNeeded{50 + std::uint64_t{beyond}, 50 + beyond}},
            {"a record shorter than its header", first(shortRecord, 56), std::nullopt},
            {"the end-of-file record", unsized, std::nullopt},
            {"a wrong key", with32(wmf, 0, 0), std::nullopt},
        },
        formats::WmfReader::bytesNeeded);
}

} // namespace

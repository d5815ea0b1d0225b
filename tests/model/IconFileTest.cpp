// Icons: the image shown against a reference extracted by icoutils, the choice of image, the failure
// table and hostile directories, and the file kept byte for byte.

#include "model/IconFile.h"

#include "base/Messages.h"
#include "formats/IcoReader.h"
#include "metafile/MetafileTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct FixtureCase {
    const char* icon;
    const char* reference; // the entry shown, as icotool extracts it; empty: size only
    QSize size;
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const FixtureCase& row, std::ostream* out) {
    *out << row.icon;
}

const FixtureCase fixtureCases[] = {
    {"ico/sizes.ico", "ico/sizes.png", {32, 32}},   // 32 x 32 at 32 bits among 16, 32 (4-bit) and 48
    {"ico/masked.ico", "ico/masked.png", {32, 32}}, // 4 bits with an AND mask, over the 1-bit one
    {"ico/png.ico", "ico/png.png", {32, 32}},       // a PNG stream
    {"ico/big.ico", "", {256, 256}},                // a single 256 x 256 PNG
};

class IconFixtures : public testing::TestWithParam<FixtureCase> {};

TEST_P(IconFixtures, ShowTheRightImageAndKeepTheFile) {
    const FixtureCase& c = GetParam();
    const Bytes file = testsupport::readFile(testsupport::dataPath(c.icon));
    ASSERT_FALSE(file.empty());
    const IconPicture picture = readIcon(file);
    EXPECT_EQ(picture.fileBytes, file);
    EXPECT_EQ(picture.shown.format(), QImage::Format_ARGB32_Premultiplied);
    ASSERT_EQ(picture.shown.size(), c.size);
    if (std::string(c.reference).empty())
        return;
    const QImage reference =
        QImage(testsupport::dataPath(c.reference)).convertToFormat(QImage::Format_ARGB32);
    const QImage shown = picture.shown.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(reference.size(), shown.size());
    int transparent = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            ASSERT_EQ(qAlpha(a), qAlpha(b)) << x << "," << y;
            if (qAlpha(a) != 0) {
                ASSERT_EQ(a, b) << x << "," << y;
            }
            transparent += qAlpha(a) == 0;
        }
    EXPECT_GT(transparent, 0); // the corners show the window background
}

INSTANTIATE_TEST_SUITE_P(Files, IconFixtures, testing::ValuesIn(fixtureCases),
                         [](const testing::TestParamInfo<FixtureCase>& row) {
                             std::string name = row.param.icon + 4;
                             return name.substr(0, name.find('.'));
                         });

// An icon file with the given directory entries (width, height, bits) each pointing at a 2 x 2 DIB of that
// depth's header and no more: enough for the directory and the choice, not for decoding.
Bytes iconWith(std::initializer_list<std::array<int, 3>> entries, std::uint16_t type = 1) {
    Bytes out = {0, 0, static_cast<std::uint8_t>(type), 0, static_cast<std::uint8_t>(entries.size()), 0};
    const std::size_t dataStart = 6 + 16 * entries.size();
    std::size_t offset = dataStart;
    for (const auto& e : entries) {
        const std::uint32_t size = 40;
        const std::uint8_t d[16] = {static_cast<std::uint8_t>(e[0]),
                                    static_cast<std::uint8_t>(e[1]),
                                    0,
                                    0,
                                    1,
                                    0,
                                    static_cast<std::uint8_t>(e[2]),
                                    0,
                                    static_cast<std::uint8_t>(size),
                                    0,
                                    0,
                                    0,
                                    static_cast<std::uint8_t>(offset),
                                    static_cast<std::uint8_t>(offset >> 8),
                                    0,
                                    0};
        out.insert(out.end(), d, d + 16);
        offset += size;
    }
    for (const auto& e : entries) {
        Bytes dib(40, 0);
        dib[0] = 40;
        dib[4] = static_cast<std::uint8_t>(e[0]);
        dib[8] = static_cast<std::uint8_t>(e[1] * 2);
        dib[12] = 1;
        dib[14] = static_cast<std::uint8_t>(e[2]);
        out.insert(out.end(), dib.begin(), dib.end());
    }
    return out;
}

TEST(IconChoice, ClosestToThirtyTwoThenDeepestThenFirst) {
    struct Row {
        const char* name;
        Bytes icon;
        std::size_t shown;
    };
    const Row rows[] = {
        {"one", iconWith({{16, 16, 4}}), 0},
        {"closest", iconWith({{16, 16, 32}, {32, 32, 4}, {48, 48, 32}}), 1},
        {"deepest of the closest", iconWith({{32, 32, 4}, {32, 32, 8}, {32, 32, 1}}), 1},
        {"equally close, deeper wins", iconWith({{48, 48, 8}, {16, 16, 32}}), 1},
        {"equally close and deep, first wins", iconWith({{24, 24, 8}, {40, 40, 8}}), 0},
        {"256 written as 0", iconWith({{0, 0, 32}, {64, 64, 32}}), 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(formats::IcoReader(row.icon).shownIndex(), row.shown) << row.name;
}

TEST(IconFailures, GiveTheirText) {
    const Bytes good = testsupport::readFile(testsupport::dataPath("ico/masked.ico"));
    auto with = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Row {
        const char* name;
        Bytes icon;
        std::string_view expected;
    };
    const Row rows[] = {
        {"empty file", {}, Messages::streamRead},
        {"ends inside the header", {0, 0, 1, 0}, Messages::streamRead},
        {"stock icon type 0 is accepted", with(2, {0}), {}},
        {"cursor type 2", with(2, {2}), Messages::invalidIcon},
        {"type 0x100", with(2, {0, 1}), Messages::invalidIcon},
        {"no image", {0, 0, 1, 0, 0, 0}, Messages::invalidIcon},
        {"directory cut short", Bytes(good.begin(), good.begin() + 20), Messages::streamRead},
        {"65535 images in 22 bytes", with(4, {0xFF, 0xFF}), Messages::streamRead},
        {"offset past the end", with(6 + 12, {0xFF, 0xFF, 0xFF, 0x7F}), Messages::invalidIcon},
        {"size past the end", with(6 + 8, {0xFF, 0xFF, 0xFF, 0xFF}), Messages::invalidIcon},
        {"depth 7", with(6 + 32 + 14, {7}), Messages::invalidIcon},
    };
    for (const Row& row : rows)
        EXPECT_EQ(testsupport::failureText([&] { readIcon(row.icon); }), std::string(row.expected))
            << row.name;
}

TEST(IconFailures, BrokenPngStreamIsAnIncorrectIcon) {
    Bytes icon = testsupport::readFile(testsupport::dataPath("ico/big.ico"));
    const std::size_t offset = icon[18] | icon[19] << 8;
    for (std::size_t i = offset + 16; i < icon.size(); ++i) // keep the signature and the IHDR length
        icon[i] = 0x5A;
    EXPECT_EQ(testsupport::failureText([&] { readIcon(icon); }), std::string(Messages::invalidIcon));
}

TEST(IconFailures, EveryTruncationFailsCleanly) {
    const Bytes whole = testsupport::readFile(testsupport::dataPath("ico/masked.ico"));
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string text = testsupport::failureText([&] { readIcon(cut); });
        EXPECT_TRUE(text == Messages::streamRead || text == Messages::invalidIcon) << length << ": " << text;
    }
}

} // namespace

namespace {

TEST(IconFailures, CorruptedFilesOpenOrFailWithTheirText) {
    const char* const files[] = {"ico/sizes.ico", "ico/masked.ico", "ico/png.ico"};
    std::uint32_t seed = 6789;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (const char* name : files) {
        const Bytes original = testsupport::readFile(testsupport::dataPath(name));
        ASSERT_FALSE(original.empty());
        for (int round = 0; round < 200; ++round) {
            Bytes b = original;
            // Mostly the directory and the image headers, where the checks are.
            const int changes = 1 + static_cast<int>(next() % 4);
            for (int i = 0; i < changes; ++i)
                b[next() % std::min<std::size_t>(b.size(), 120)] = static_cast<std::uint8_t>(next() >> 24);
            const std::string text = testsupport::failureText([&] { readIcon(b); });
            const bool known = text.empty() || text == Messages::streamRead ||
                               text == Messages::invalidIcon || text == Messages::invalidBitmap;
            EXPECT_TRUE(known) << name << " round " << round << ": " << text;
        }
    }
}

} // namespace

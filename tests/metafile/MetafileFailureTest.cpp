// The failure table of metafile opening, one row per broken file, with the exact text each gives.

#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "base/Messages.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "formats/WmfWriter.h"
#include "model/MetafileFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes goodEmf() {
    EmfBuilder b(96, 96);
    b.record(formats::emr::Rectangle, {10, 10, 50, 50});
    return b.bytes();
}

Bytes goodWmf() {
    formats::WmfWriter w;
    w.begin(formats::wmr::Rectangle).word(50).word(50).word(10).word(10).end();
    formats::WmfPlaceableHeader p;
    p.right = 96;
    p.bottom = 96;
    p.unitsPerInch = 96;
    return w.finish(p);
}

struct FailureCase {
    const char* name;
    std::function<Bytes()> make;
    std::string_view expected; // empty: opens
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const FailureCase& row, std::ostream* out) {
    *out << row.name;
}

const FailureCase failureCases[] = {
    {"EmptyFile", [] { return Bytes(); }, Messages::invalidMetafile},
    {"TenBytesOfNothing", [] { return Bytes(10, 0x41); }, Messages::invalidMetafile},
    {"GoodEnhancedMetafile", goodEmf, {}},
    {"GoodPlaceableMetafile", goodWmf, {}},
    {"PlaceableKeyWrong",
     [] {
         Bytes b = goodWmf();
         b[0] ^= 1;
         return b;
     },
     Messages::invalidMetafile},
    {"PlaceableChecksumWrong",
     [] {
         Bytes b = goodWmf();
         b[20] ^= 1;
         return b;
     },
     Messages::invalidMetafile},
    {"PlaceableBoundsChangedUnderTheChecksum",
     [] {
         Bytes b = goodWmf();
         b[10] ^= 4;
         return b;
     },
     Messages::invalidMetafile},
    {"PlaceableHeaderAlone",
     [] {
         Bytes b = goodWmf();
         b.resize(22);
         return b;
     },
     Messages::invalidMetafile},
    {"WindowsMetafileHeaderImpossible",
     [] {
         Bytes b = goodWmf();
         b[22] = 7; // type neither 1 nor 2
         return b;
     },
     Messages::invalidMetafile},
    {"WindowsRecordPastTheEnd",
     [] {
         Bytes b = goodWmf();
         set32(b, 22 + 18, 0x1000); // the first record's size in words
         return b;
     },
     Messages::invalidMetafile},
    {"WindowsRecordOfNoSize",
     [] {
         Bytes b = goodWmf();
         set32(b, 22 + 18, 0);
         return b;
     },
     Messages::invalidMetafile},
    {"WindowsMetafileCutInsideARecord",
     [] {
         Bytes b = goodWmf();
         b.resize(22 + 18 + 8);
         return b;
     },
     Messages::invalidMetafile},
    {"EnhancedShorterThanAnnounced",
     [] {
         Bytes b = goodEmf();
         b.resize(b.size() - 4);
         return b;
     },
     Messages::streamRead},
    {"EnhancedHeaderLongerThanTheFile",
     [] {
         Bytes b = goodEmf();
         set32(b, 4, 200); // header record size
         set32(b, 48, 200);
         b.resize(150);
         return b;
     },
     Messages::streamRead},
    {"EnhancedHeaderTooShort",
     [] {
         Bytes b = goodEmf();
         set32(b, 4, 40);
         return b;
     },
     Messages::invalidMetafile},
    {"EnhancedRecordOfFourBytes",
     [] {
         Bytes b = goodEmf();
         set32(b, 108 + 4, 4);
         return b;
     },
     Messages::invalidMetafile},
    {"EnhancedRecordPastTheEnd",
     [] {
         Bytes b = goodEmf();
         set32(b, 108 + 4, 0x10000);
         return b;
     },
     Messages::invalidMetafile},
    {"EnhancedSignatureAtHundredBytesOnly",
     [] {
         Bytes b = goodEmf();
         b.resize(100);
         return b;
     },
     Messages::invalidMetafile},
    {"EnhancedFrameOfTenMetres",
     [] {
         Bytes b = goodEmf();
         set32(b, 32, 1000000); // frame right, in hundredths of a millimetre
         set32(b, 36, 1000000);
         return b;
     },
     Messages::invalidMetafile},
};

class MetafileFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(MetafileFailures, GiveTheirText) {
    const Bytes bytes = GetParam().make();
    EXPECT_EQ(testsupport::failureText([&] { readMetafile(bytes); }), std::string(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, MetafileFailures, testing::ValuesIn(failureCases),
                         [](const testing::TestParamInfo<FailureCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(MetafileFailures, EveryTruncationOfAnEnhancedMetafileFailsCleanly) {
    // Cut at every length: never a crash, only the two texts (or a picture, past the end-of-file record).
    const Bytes whole = goodEmf();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string text = testsupport::failureText([&] { readMetafile(cut); });
        const bool expected = text == Messages::streamRead || text == Messages::invalidMetafile;
        EXPECT_TRUE(expected) << length << ": " << text;
    }
}

TEST(MetafileFailures, EveryTruncationOfAPlaceableMetafileFailsCleanly) {
    const Bytes whole = goodWmf();
    for (std::size_t length = 0; length + 6 < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string text = testsupport::failureText([&] { readMetafile(cut); });
        // Cut right after a whole record it still opens (a missing end record is tolerated).
        const bool atRecordEnd = length == 22 + 18 || length == 22 + 18 + 14;
        if (!atRecordEnd) {
            EXPECT_EQ(text, Messages::invalidMetafile) << length;
        }
    }
}

} // namespace

namespace {

// Files with bytes overwritten at random (a fixed seed): each opens or fails with one of the texts of
// the table, never anything else, and never draws without end.
TEST(MetafileFailures, CorruptedFilesOpenOrFailWithTheirText) {
    const char* const files[] = {"emf/benzene-lo.emf", "emf/label-ink.emf", "wmf/shapes-lo.wmf",
                                 "wmf/label-ink.wmf"};
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (const char* name : files) {
        const Bytes original = testsupport::readFile(testsupport::dataPath(name));
        ASSERT_FALSE(original.empty());
        for (int round = 0; round < 150; ++round) {
            Bytes b = original;
            const int changes = 1 + static_cast<int>(next() % 8);
            for (int i = 0; i < changes; ++i)
                b[next() % b.size()] = static_cast<std::uint8_t>(next() >> 24);
            const std::string text = testsupport::failureText([&] { readMetafile(b); });
            const bool known =
                text.empty() || text == Messages::streamRead || text == Messages::invalidMetafile;
            EXPECT_TRUE(known) << name << " round " << round << ": " << text;
        }
    }
}

} // namespace

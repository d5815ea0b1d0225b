// An enhanced metafile saved as a Windows metafile, when the file's own numbers leave the 16-bit range
// of the Windows records: what is written stays within it, and converting it is defined behaviour (the
// sanitizer build checks the conversions). Inputs found by the EMF fuzz target.

#include "EmfBuilder.h"
#include "formats/EmfFormat.h"
#include "formats/EmfReader.h"
#include "formats/WmfFormat.h"
#include "formats/WmfReader.h"
#include "metafile/EmfToWmf.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace emr = formats::emr;
namespace wmr = formats::wmr;

// The 16-bit words of every record of `function` in a Windows metafile, one vector per record.
std::vector<std::vector<std::int16_t>> wordsOf(const Bytes& wmf, std::uint16_t function) {
    std::vector<std::vector<std::int16_t>> records;
    formats::WmfReader(wmf).forEachRecord([&](const formats::MetafileRecord& r) {
        if (r.type == function) {
            std::vector<std::int16_t>& words = records.emplace_back();
            for (std::size_t i = 0; i + 1 < r.params.size(); i += 2)
                words.push_back(static_cast<std::int16_t>(r.params[i] | r.params[i + 1] << 8));
        }
        return true;
    });
    return records;
}

Bytes translated(const EmfBuilder& builder) {
    const Bytes emf = builder.bytes();
    return EmfToWmf::translate(formats::EmfReader(emf));
}

// A world transform that is not a number is refused, as in playing: the line is written as without it.
TEST(TranslationLimits, ATransformThatIsNotANumberIsRefused) {
    const std::uint32_t nan = EmfBuilder::f32(std::numeric_limits<float>::quiet_NaN());
    const auto line = [](EmfBuilder& builder) {
        builder.record(emr::CreatePen, {1, 0, 3, 0, 0x0000FF})
            .record(emr::SelectObject, {1})
            .record(emr::MoveToEx, {5, 5})
            .record(emr::LineTo, {70, 60});
    };
    EmfBuilder withNan(96, 96);
    withNan.record(emr::SetWorldTransform, {nan, 0, 0, EmfBuilder::f32(1), 0, 0});
    line(withNan);
    EmfBuilder plain(96, 96);
    line(plain);
    const Bytes wmf = translated(withNan);
    ASSERT_EQ(wordsOf(wmf, wmr::Polyline).size(), 1u);
    EXPECT_EQ(wordsOf(wmf, wmr::Polyline), wordsOf(translated(plain), wmr::Polyline));
}

// ExtTextOutW of "ABC" with advances of 2^31 - 1 units each: their sum passes the range of int.
Bytes textOfHugeAdvances() {
    const std::u16string_view text = u"ABC";
    Bytes params = EmfBuilder::textOutW(10, 10, text);
    const std::uint32_t dxOffset = 8 + 28 + 40 + 8; // after the string, padded to 4
    params[28 + 36] = static_cast<std::uint8_t>(dxOffset);
    params.resize(dxOffset - 8, 0);
    for (int i = 0; i < 3; ++i)
        for (std::uint8_t b : EmfBuilder::u32s({0x7FFFFFFF}))
            params.push_back(b);
    return params;
}

TEST(TranslationLimits, TextAdvancesPastTheRangeAreHeldToIt) {
    EmfBuilder builder(96, 96);
    builder.recordBytes(emr::ExtTextOutW, textOfHugeAdvances());
    const auto texts = wordsOf(translated(builder), wmr::ExtTextOut);
    ASSERT_EQ(texts.size(), 1u);
    // y, x, count, options, the three characters in two words, then one advance per character.
    ASSERT_EQ(texts[0].size(), 4u + 2u + 3u);
    EXPECT_EQ(texts[0][2], 3);
    for (std::size_t i = 6; i < texts[0].size(); ++i)
        EXPECT_EQ(texts[0][i], 32767) << i;
}

TEST(TranslationLimits, TextPastTheRangeIsClippedWithinThePicture) {
    // The same text under an elliptic clip: its clip records are traced where the text may reach,
    // which is far past the range of int in record units (found by the EMF fuzz target), and are kept
    // to the picture.
    EmfBuilder builder(96, 96);
    builder.record(emr::BeginPath, {}).record(emr::Ellipse, {8, 8, 88, 88}).record(emr::EndPath, {});
    builder.record(emr::SelectClipPath, {5});
    builder.recordBytes(emr::ExtTextOutW, textOfHugeAdvances());
    const Bytes wmf = translated(builder);
    EXPECT_EQ(wordsOf(wmf, wmr::ExtTextOut).size(), 1u);
    const auto clips = wordsOf(wmf, wmr::IntersectClipRect);
    ASSERT_EQ(clips.size(), 1u);
    for (std::int16_t word : clips[0]) { // bottom, right, top, left, within 96 pixels of 16 units
        EXPECT_GE(word, 0);
        EXPECT_LE(word, 96 * 16);
    }
}

TEST(TranslationLimits, ABitmapSourcePastTheBitmapIsCutToIt) {
    // StretchDIBits of a 2 x 2 bitmap whose source rectangle is 2^30 pixels on each side.
    const Bytes dib = EmfBuilder::dib24(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000});
    EmfBuilder builder(96, 96);
    builder.recordBytes(emr::StretchDiBits, EmfBuilder::stretchDiBits(0, 0, 48, 48, 1 << 30, 1 << 30, dib));
    const auto blits = wordsOf(translated(builder), wmr::StretchDib);
    ASSERT_EQ(blits.size(), 1u);
    // rop (two words), colour use, then the source's height and width: the bitmap's own.
    EXPECT_EQ(blits[0][3], 2);
    EXPECT_EQ(blits[0][4], 2);
}

// A turned bitmap that lands billions of pixels past the picture writes nothing, and takes nothing of
// what the bitmaps standing for turned ones may cover: one turned into the picture after it is written
// at its own size.
TEST(TranslationLimits, ATurnedBitmapFarAwayTakesNoShareOfTheBitmaps) {
    // A red 65 x 65 bitmap: just more pixels than a turned one written as shapes.
    Bytes dib = EmfBuilder::u32s({40, 65, 65, 1 | 24u << 16, 0, 0, 0, 0, 0, 0});
    for (int y = 0; y < 65; ++y) {
        for (int x = 0; x < 65; ++x)
            dib.insert(dib.end(), {0x00, 0x00, 0xFF});
        dib.push_back(0); // rows padded to 196 bytes
    }
    EmfBuilder builder(96, 96);
    for (const float dx : {1e10f, 96.0f}) {
        // A quarter turn: (x, y) to (dx - y, x).
        builder.record(emr::SetWorldTransform,
                       {0, EmfBuilder::f32(1), EmfBuilder::f32(-1), 0, EmfBuilder::f32(dx), 0});
        builder.recordBytes(emr::StretchDiBits, EmfBuilder::stretchDiBits(0, 0, 65, 65, 65, 65, dib));
    }
    const auto blits = wordsOf(translated(builder), wmr::StretchDib);
    ASSERT_EQ(blits.size(), 1u);
    // rop (two words), colour use, then the bitmap's height and width: the area it covers.
    EXPECT_EQ(blits[0][3], 65);
    EXPECT_EQ(blits[0][4], 65);
}

} // namespace

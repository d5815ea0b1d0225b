// Saving metafile pages: an enhanced metafile byte for byte, a Windows metafile with its placeable header
// written anew, and an enhanced metafile saved as a Windows metafile, which must open again (here and in
// another program) showing the same picture.

#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "formats/WmfReader.h"
#include "model/MetafileFile.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const emfFixtures[] = {"emf/benzene-lo.emf", "emf/benzene-ink.emf", "emf/shapes-lo.emf",
                                   "emf/shapes-ink.emf", "emf/label-lo.emf",    "emf/label-ink.emf"};
const char* const wmfFixtures[] = {"wmf/benzene-lo.wmf", "wmf/benzene-ink.wmf", "wmf/shapes-lo.wmf",
                                   "wmf/shapes-ink.wmf", "wmf/label-lo.wmf",    "wmf/label-ink.wmf"};

std::uint16_t at16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t at32(const Bytes& b, std::size_t at) {
    return at16(b, at) | std::uint32_t{at16(b, at + 2)} << 16;
}

std::size_t countRecords(const Bytes& wmf, std::uint16_t function) {
    const formats::WmfReader reader(wmf);
    std::size_t count = 0;
    reader.forEachRecord([&](const formats::MetafileRecord& r) {
        count += r.type == function;
        return true;
    });
    return count;
}

TEST(MetafileRoundTrip, EnhancedMetafilesAreWrittenBackByteForByte) {
    for (const char* name : emfFixtures) {
        const Bytes file = testsupport::readFile(testsupport::dataPath(name));
        const MetafilePicture picture = readMetafile(file);
        EXPECT_TRUE(picture.enhanced) << name;
        EXPECT_EQ(metafileBytes(picture, false), file) << name;
    }
}

TEST(MetafileRoundTrip, BytesPastTheAnnouncedSizeAreNotKept) {
    EmfBuilder builder(96, 96);
    const Bytes emf = builder.bytes();
    Bytes file = emf;
    file.insert(file.end(), {1, 2, 3, 4, 5});
    EXPECT_EQ(metafileBytes(readMetafile(file), false), emf);
}

TEST(MetafileRoundTrip, WindowsMetafilesKeepTheirHeaderFieldsAndRecords) {
    for (const char* name : wmfFixtures) {
        const Bytes file = testsupport::readFile(testsupport::dataPath(name));
        const MetafilePicture picture = readMetafile(file);
        EXPECT_FALSE(picture.enhanced) << name;
        // Whatever the name says, a Windows-metafile page is written as a placeable Windows metafile.
        for (bool asWmf : {false, true}) {
            const Bytes saved = metafileBytes(picture, asWmf);
            ASSERT_EQ(saved.size(), file.size()) << name;
            EXPECT_EQ(at32(saved, 0), 0x9AC6CDD7u);
            for (std::size_t field = 6; field < 16; field += 2) // bounds and units per inch
                EXPECT_EQ(at16(saved, field), at16(file, field)) << name << " field at " << field;
            std::uint16_t checksum = 0;
            for (std::size_t word = 0; word < 20; word += 2)
                checksum ^= at16(saved, word);
            EXPECT_EQ(at16(saved, 20), checksum) << name;
            EXPECT_TRUE(std::equal(saved.begin() + 22, saved.end(), file.begin() + 22)) << name;
        }
    }
}

TEST(MetafileRoundTrip, PlaceableHeaderIsWrittenWithoutItsHandleAndWith96UnitsWhenItHadNone) {
    Bytes file = testsupport::readFile(testsupport::dataPath("wmf/benzene-ink.wmf"));
    // A handle in the header, and no units per inch: the checksum made to match.
    file[4] = 0x34;
    file[14] = file[15] = 0;
    std::uint16_t checksum = 0;
    for (std::size_t word = 0; word < 20; word += 2)
        checksum ^= at16(file, word);
    file[20] = static_cast<std::uint8_t>(checksum);
    file[21] = static_cast<std::uint8_t>(checksum >> 8);
    const Bytes saved = metafileBytes(readMetafile(file), true);
    EXPECT_EQ(at16(saved, 4), 0);
    EXPECT_EQ(at16(saved, 14), 96);
    EXPECT_EQ(readMetafile(saved).shown.size(), readMetafile(file).shown.size());
}

TEST(MetafileRoundTrip, EnhancedSavedAsWindowsMetafileShowsTheSamePicture) {
    for (const char* name : emfFixtures) {
        const MetafilePicture picture = readMetafile(testsupport::readFile(testsupport::dataPath(name)));
        const Bytes wmf = metafileBytes(picture, true);
        ASSERT_GT(wmf.size(), 40u) << name;
        EXPECT_EQ(at32(wmf, 0), 0x9AC6CDD7u);
        // Bounds and units per inch: 16 units a pixel at 96 pixels per inch for pictures this small.
        EXPECT_EQ(at16(wmf, 14), 1536) << name;
        EXPECT_EQ(at16(wmf, 10), picture.shown.width() * 16) << name;
        EXPECT_EQ(at16(wmf, 12), picture.shown.height() * 16) << name;
        const MetafilePicture reopened = readMetafile(wmf);
        EXPECT_FALSE(reopened.enhanced);
        EXPECT_EQ(reopened.shown.size(), picture.shown.size()) << name;
        EXPECT_GE(testsupport::blackWhiteAgreement(reopened.shown, picture.shown), 0.99) << name;
        // Saved again as a Windows metafile, it stays what it was.
        EXPECT_EQ(metafileBytes(reopened, true), wmf) << name;
    }
}

TEST(MetafileRoundTrip, TranslatedMetafileHeaderDescribesItsRecords) {
    const MetafilePicture picture =
        readMetafile(testsupport::readFile(testsupport::dataPath("emf/label-lo.emf")));
    const Bytes wmf = metafileBytes(picture, true);
    const formats::WmfReader reader(wmf);
    EXPECT_EQ(reader.header().type, 1);
    EXPECT_EQ(reader.header().version, 0x0300);
    EXPECT_EQ(reader.header().sizeInWords, (wmf.size() - 22) / 2);
    std::uint32_t largest = 0;
    std::size_t selected = 0;
    bool ended = false;
    reader.forEachRecord([&](const formats::MetafileRecord& r) {
        largest = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(r.params.size() + 6) / 2);
        if (r.type == formats::wmr::SelectObject) {
            ++selected;
            EXPECT_LT(r.u16(0), reader.header().objectCount); // every slot used is announced
        }
        ended = r.type == formats::wmr::Eof;
        return true;
    });
    EXPECT_EQ(reader.header().largestRecordInWords, largest);
    EXPECT_GT(selected, 0u);
    EXPECT_TRUE(ended);
    EXPECT_GE(countRecords(wmf, formats::wmr::ExtTextOut), 1u); // the label "OH" stays text
}

TEST(MetafileRoundTrip, AGradientBecomesBandsOfOneColourEach) {
    // A horizontal gradient from black to white over the left half, a rotated black square on the right.
    // The gradient, 48 pixels across, becomes 48 bands: the file grows with it, not with the frame.
    EmfBuilder b(96, 96);
    b.record(formats::emr::GradientFill,
             {0, 0, 48, 96, 2, 1, 0, 0, 0, 0, 0, 48, 96, 0xFFFFFFFF, 0xFFFF, 0, 1});
    const float c = 0.7071f;
    b.record(formats::emr::SetWorldTransform, {EmfBuilder::f32(c), EmfBuilder::f32(c), EmfBuilder::f32(-c),
                                               EmfBuilder::f32(c), EmfBuilder::f32(72), EmfBuilder::f32(30)});
    b.record(formats::emr::SelectObject, {0x80000004}).record(formats::emr::Ellipse, {0, 0, 20, 20});
    const MetafilePicture picture = readMetafile(b.bytes());
    const Bytes wmf = metafileBytes(picture, true);
    EXPECT_EQ(countRecords(wmf, formats::wmr::StretchDib), 0u);
    EXPECT_EQ(countRecords(wmf, formats::wmr::Polygon), 48u + 1u); // the bands, the turned ellipse
    const QImage again = readMetafile(wmf).shown;
    EXPECT_LT(qGray(again.pixel(2, 48)), 40);
    EXPECT_GT(qGray(again.pixel(45, 48)), 200);
    EXPECT_GE(testsupport::blackWhiteAgreement(again, picture.shown), 0.99);
}

TEST(MetafileRoundTrip, ClipsHatchesPatternsTextAndBitmapsSurviveTheTranslation) {
    namespace emr = formats::emr;
    EmfBuilder b(192, 96);
    b.record(emr::SaveDc, {}).record(emr::IntersectClipRect, {0, 0, 96, 96});
    b.record(emr::CreateBrushIndirect, {1, 2, 0, 4}).record(emr::SelectObject, {1}); // black cross hatch
    b.record(emr::Rectangle, {0, 0, 192, 48});                                       // clipped at x = 96
    b.record(emr::RestoreDc, {0xFFFFFFFF});
    const auto dib = EmfBuilder::dib24(2, 2, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000});
    std::vector<std::uint8_t> params =
        EmfBuilder::u32s({2, 0, 8 + 24, 40, 8 + 24 + 40, std::uint32_t(dib.size() - 40)});
    params.insert(params.end(), dib.begin(), dib.end());
    b.recordBytes(emr::CreateDibPatternBrushPt, params).record(emr::SelectObject, {2});
    b.record(emr::Ellipse, {100, 4, 188, 44});
    b.recordBytes(
        emr::StretchDiBits,
        EmfBuilder::stretchDiBits(0, 56, 40, 40, 2, 2, EmfBuilder::dib24(2, 2, {0xFF0000, 0, 0, 0xFF0000})));
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(3, -24, u"DejaVu Sans"));
    b.record(emr::SelectObject, {3}).record(emr::SetBkMode, {1});
    b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(60, 60, u"NH2"));
    const MetafilePicture picture = readMetafile(b.bytes());
    const Bytes wmf = metafileBytes(picture, true);
    // The hatched rectangle is written cut to its clip, the clip itself not at all.
    EXPECT_EQ(countRecords(wmf, formats::wmr::IntersectClipRect), 0u);
    EXPECT_EQ(countRecords(wmf, formats::wmr::SaveDc), countRecords(wmf, formats::wmr::RestoreDc));
    EXPECT_EQ(countRecords(wmf, formats::wmr::DibCreatePatternBrush), 1u);
    EXPECT_EQ(countRecords(wmf, formats::wmr::StretchDib), 1u);
    EXPECT_EQ(countRecords(wmf, formats::wmr::ExtTextOut), 1u);
    const QImage again = readMetafile(wmf).shown;
    for (const QImage* image : {&picture.shown, &again}) {
        int hatched = 0;
        int pastTheClip = 0;
        for (int y = 5; y < 45; ++y) {
            for (int x = 10; x < 90; ++x)
                hatched += qGray(image->pixel(x, y)) < 128;
            for (int x = 97; x < 100; ++x)
                pastTheClip += qGray(image->pixel(x, y)) < 128;
        }
        EXPECT_GT(hatched, 200);                                    // the lines of a cross hatch,
        EXPECT_LT(hatched, 80 * 40);                                // not a solid fill,
        EXPECT_EQ(pastTheClip, 0);                                  // and none past the clip
        EXPECT_EQ(QColor(image->pixel(10, 66)), QColor(255, 0, 0)); // the bitmap keeps its colours
    }
    EXPECT_GE(testsupport::blackWhiteAgreement(again, picture.shown), 0.99);
}

TEST(MetafileRoundTrip, AOnePixelPenIsWrittenOnePixelWide) {
    // A cosmetic pen (width 0): written as one pixel in record units, since other readers take width 0
    // for a hairline that may not show.
    EmfBuilder b(96, 96);
    b.record(formats::emr::CreatePen, {1, 0, 0, 0, 0}).record(formats::emr::SelectObject, {1});
    b.record(formats::emr::MoveToEx, {48, 10}).record(formats::emr::LineTo, {48, 80});
    const Bytes wmf = metafileBytes(readMetafile(b.bytes()), true);
    const formats::WmfReader reader(wmf);
    std::vector<int> widths;
    reader.forEachRecord([&](const formats::MetafileRecord& r) {
        if (r.type == formats::wmr::CreatePenIndirect && (r.u16(0) & 0x0F) != 5)
            widths.push_back(r.i16(2));
        return true;
    });
    EXPECT_EQ(widths, std::vector<int>{16}); // one pixel at 16 units a pixel
    const QImage again = readMetafile(wmf).shown;
    int inked = 0;
    for (int x = 40; x < 56; ++x)
        inked += qGray(again.pixel(x, 40)) < 128;
    EXPECT_EQ(inked, 1);
}

TEST(MetafileRoundTrip, AnotherProgramReadsTheTranslatedWindowsMetafile) {
    const MetafilePicture picture =
        readMetafile(testsupport::readFile(testsupport::dataPath("emf/shapes-lo.emf")));
    const Bytes wmf = metafileBytes(picture, true);
    const std::optional<QImage> theirs = testsupport::drawnByInkscape(wmf);
    if (!theirs)
        GTEST_SKIP() << "inkscape is not installed";
    ASSERT_FALSE(theirs->isNull());
    EXPECT_LE(std::abs(theirs->width() - picture.shown.width()), 1);
    EXPECT_GE(testsupport::blackWhiteAgreement(picture.shown, *theirs), 0.98);
}

TEST(MetafileRoundTrip, SavedNameDecidesOnlyForEnhancedMetafiles) {
    struct Row {
        const char* name;
        bool placeable;
    };
    const Row rows[] = {{"copie.wmf", true},  {"copie.WMF", true},      {"C:\\a\\b.WmF", true},
                        {"copie.emf", false}, {"copie.wmf.emf", false}, {"wmf", false},
                        {".wmf", true},       {"copiewmf", false},      {"", false}};
    for (const Row& row : rows)
        EXPECT_EQ(savesAsPlaceableWmf(row.name), row.placeable) << row.name;
}

TEST(MetafileRoundTrip, LibwmfDrawsTheCopysTextAsLibreOfficesOwnWindowsMetafile) {
    // tests/data/metafile/text.fodg through LibreOffice, as an enhanced and as a Windows metafile.
    const MetafilePicture picture =
        readMetafile(testsupport::readFile(testsupport::dataPath("metafile/text-lo.emf")));
    const std::optional<QImage> ours =
        testsupport::drawnByLibwmf(metafileBytes(picture, true), picture.shown.size());
    if (!ours)
        GTEST_SKIP() << "wmf2gd (libwmf-bin) is not installed";
    const std::optional<QImage> theirs = testsupport::drawnByLibwmf(
        testsupport::readFile(testsupport::dataPath("metafile/text-lo.wmf")), picture.shown.size());
    ASSERT_TRUE(theirs && !theirs->isNull() && !ours->isNull());
    // The same letters where LibreOffice's are, neither wider nor crowded.
    EXPECT_GE(testsupport::inkAgreement(*ours, *theirs), 0.8);
}

} // namespace

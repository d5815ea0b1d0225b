// Text that reads from right to left (TA_RTLREADING, ETO_RTLREADING) and text with right-to-left letters,
// laid out as GDI lays them out: reordered, Arabic joined, each character's advance its own cell.

#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "formats/WmfReader.h"
#include "model/MetafileFile.h"

#include <QFont>
#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

namespace emr = formats::emr;
namespace wmr = formats::wmr;

namespace {

struct ReferenceCase {
    const char* file;      // under tests/data
    const char* reference; // LibreOffice's render of it
    bool throughWmf;       // our Windows-metafile copy of it, reopened
};

void PrintTo(const ReferenceCase& row, std::ostream* out) {
    *out << row.file << (row.throughWmf ? " as .wmf" : "");
}

// tests/data/metafile/rtl.fodg through LibreOffice: Hebrew, Arabic and mixed lines.
const ReferenceCase referenceCases[] = {
    {"metafile/rtl-lo.emf", "metafile/rtl-lo-emf.png", false},
    {"metafile/rtl-lo.wmf", "metafile/rtl-lo-wmf.png", false},
    {"metafile/rtl-lo.emf", "metafile/rtl-lo-emf.png", true},
};

class RightToLeftReferences : public testing::TestWithParam<ReferenceCase> {};

TEST_P(RightToLeftReferences, LinesAreDrawnAsLibreOfficeDrawsThem) {
#ifdef _WIN32
    GTEST_SKIP() << "LibreOffice drew the references with fontconfig's slight hinting; Qt's FreeType engine "
                    "hints fully on Windows, which moves the glyphs' edges past what these cases allow";
#endif
    const ReferenceCase& c = GetParam();
    MetafilePicture picture = readMetafile(testsupport::readFile(testsupport::dataPath(c.file)));
    if (c.throughWmf)
        picture = readMetafile(metafileBytes(picture, true));
    const QImage reference(testsupport::dataPath(c.reference));
    ASSERT_FALSE(reference.isNull());
    EXPECT_LE(std::abs(picture.shown.width() - reference.width()), 1);
    EXPECT_LE(std::abs(picture.shown.height() - reference.height()), 1);
    EXPECT_GE(testsupport::blackWhiteAgreement(picture.shown, reference), 0.99);
    // The letters in the same order and joined: most of the ink falls on LibreOffice's.
    EXPECT_GE(testsupport::inkAgreement(picture.shown, reference), 0.8);
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, RightToLeftReferences, testing::ValuesIn(referenceCases),
                         [](const testing::TestParamInfo<ReferenceCase>& row) {
                             std::string name = row.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + (row.param.throughWmf ? "_as_wmf" : "");
                         });

struct CellCase {
    const char* name;
    std::uint32_t textAlign;
    std::uint32_t options;
    int alefRight; // the right ends of the letters' cells, from the reference point
    int betRight;
};

void PrintTo(const CellCase& row, std::ostream* out) {
    *out << row.name;
}

// "אב " (alef, bet, space) with the advances 30, 30 and 40. In a line read from right to left the space,
// last, is at the left end; in a line read from left to right only the Hebrew letters turn round. Each
// letter stands at the right end of its cell, as Hebrew is written.
const CellCase cellCases[] = {
    {"TextAlignReadsRightToLeft", 0x100, 0, 100, 70},
    {"OptionsReadRightToLeft", 0, 0x80, 100, 70},
    {"LeftToRightLine", 0, 0, 60, 30},
};

class RightToLeftCells : public testing::TestWithParam<CellCase> {};

QImage letters(const std::function<void(EmfBuilder&)>& records) {
    EmfBuilder b(192, 48);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -24, u"DejaVu Sans"));
    b.record(emr::SelectObject, {1}).record(emr::SetBkMode, {1});
    records(b);
    return readMetafile(b.bytes()).shown;
}

TEST_P(RightToLeftCells, EachCharactersAdvanceIsItsOwnCellInReadingOrder) {
    const CellCase& c = GetParam();
    const QImage drawn = letters([&](EmfBuilder& b) {
        b.record(emr::SetTextAlign, {c.textAlign});
        b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(20, 8, u"אב ", {30, 30, 40}, c.options));
    });
    // Each letter alone, where its cell puts it.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(24);
    const QFontMetricsF metrics(font);
    const auto at = [&](int right, char16_t letter) {
        return static_cast<int>(std::lround(20 + right - metrics.horizontalAdvance(QChar(letter))));
    };
    const QImage expected = letters([&](EmfBuilder& b) {
        b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(at(c.alefRight, u'א'), 8, u"א"));
        b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(at(c.betRight, u'ב'), 8, u"ב"));
    });
    EXPECT_GE(testsupport::inkAgreement(drawn, expected), 0.8); // the letters alone stand on whole pixels
}

INSTANTIATE_TEST_SUITE_P(Lines, RightToLeftCells, testing::ValuesIn(cellCases),
                         [](const testing::TestParamInfo<CellCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(RightToLeftText, WindowsMetafileCopyReadsRightToLeft) {
    const MetafilePicture picture =
        readMetafile(testsupport::readFile(testsupport::dataPath("metafile/rtl-lo.emf")));
    std::vector<int> aligns;
    formats::WmfReader(metafileBytes(picture, true)).forEachRecord([&](const formats::MetafileRecord& r) {
        if (r.type == wmr::SetTextAlign)
            aligns.push_back(r.u16(0));
        return true;
    });
    // Baseline, then right to left for the Hebrew and Arabic, left to right for "abc" and "123".
    EXPECT_EQ(aligns, (std::vector<int>{0x118, 0x18, 0x118, 0x18}));
}

TEST(RightToLeftText, CopyOfTextInTwoCharacterSetsKeepsItsOrder) {
    // Hebrew then Greek, which the copy writes as two records of their own sets: the Hebrew, first, at
    // the right end.
    EmfBuilder b(192, 48);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -24, u"DejaVu Sans"));
    b.record(emr::SelectObject, {1}).record(emr::SetBkMode, {1}).record(emr::SetTextAlign, {0x100});
    b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(20, 8, u"אבγδ", {18, 18, 16, 16}));
    const MetafilePicture picture = readMetafile(b.bytes());
    const std::vector<std::uint8_t> wmf = metafileBytes(picture, true);
    int texts = 0;
    formats::WmfReader(wmf).forEachRecord([&](const formats::MetafileRecord& r) {
        texts += r.type == wmr::ExtTextOut;
        return true;
    });
    EXPECT_EQ(texts, 2);
    EXPECT_GE(testsupport::inkAgreement(readMetafile(wmf).shown, picture.shown), 0.8);
}

} // namespace

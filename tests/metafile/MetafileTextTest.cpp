// Text of Windows metafiles and of EMR_EXTTEXTOUTA, written in the character set of the selected font,
// drawn as the same letters as the Unicode text of an enhanced metafile.

#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "formats/EmfFormat.h"
#include "formats/EmfReader.h"
#include "formats/WmfFormat.h"
#include "formats/WmfReader.h"
#include "formats/WmfWriter.h"
#include "metafile/EmfPlayer.h"
#include "metafile/WmfPlayer.h"
#include "model/MetafileFile.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace emr = formats::emr;
namespace wmr = formats::wmr;

namespace {

int ink(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

// The texts a player draws, as it hands them on.
class TextRecorder : public MetafileTarget {
public:
    void setClip(const std::optional<QPainterPath>&) override {}
    void drawPath(const QPainterPath&, const MetafileStyle&) override {}
    double drawText(const MetafileText& text) override {
        texts.push_back(text.text);
        return 0;
    }
    void drawImage(const MetafileImage&) override {}
    void drawGradient(const QRectF&, const QTransform&, bool, const QColor&, const QColor&) override {}
    void drawShadedTriangle(const MetafileTriangle&) override {}
    QStringList texts;
};

QStringList textsOf(const std::vector<std::uint8_t>& bytes) {
    TextRecorder recorder;
    if (formats::EmfReader::isEnhanced(bytes)) {
        const formats::EmfReader emf(bytes);
        EmfPlayer(emf, recorder, EmfPlayer::pictureSize(emf.header())).play();
    } else {
        const formats::WmfReader wmf(bytes);
        WmfPlayer(wmf, recorder, WmfPlayer::pictureSize(wmf.placeable())).play();
    }
    return recorder.texts;
}

QStringList textsOf(const char* file) {
    return textsOf(testsupport::readFile(testsupport::dataPath(file)));
}

// tests/data/metafile/scripts.svg through LibreOffice and Inkscape: Greek, Cyrillic and Polish lines.
// LibreOffice's Windows metafile holds the first two as bytes of the Greek and Russian sets (the third as
// outlines); Inkscape's writes the Greek in the Symbol font and loses what it cannot write in ANSI.
TEST(MetafileText, OtherProgramsTextIsReadInTheFontsCharacterSet) {
    const QString greek = QString::fromUtf16(u"αβγ Ωμ");
    const QString cyrillic = QString::fromUtf16(u"Привет");
    const QString polish = QString::fromUtf16(u"Łódź żółć");
    EXPECT_EQ(textsOf("metafile/scripts-lo.wmf"), QStringList({greek, cyrillic}));
    EXPECT_EQ(textsOf("metafile/scripts-lo.emf"), QStringList({greek, cyrillic, polish}));
    EXPECT_EQ(textsOf("metafile/scripts-ink.emf"),
              QStringList({QStringLiteral("abg"), QStringLiteral("abg"), cyrillic, polish}));
    EXPECT_EQ(textsOf("metafile/scripts-ink.wmf"),
              QStringList({QStringLiteral("abg"), QStringLiteral("abg"), QStringLiteral("??????"),
                           QString::fromUtf16(u"Lódz zólc")}));
}

// A font of `charSet` and `face`, 24 pixels high, selected into a Windows metafile of 192 x 48 pixels.
formats::WmfWriter wmfWithFont(std::uint8_t charSet, const char* face) {
    formats::WmfWriter w;
    w.begin(wmr::CreateFontIndirect).word(-24).word(0).word(0).word(0).word(400);
    const std::uint8_t flags[] = {0, 0, 0, charSet, 0, 0, 0, 0};
    w.bytes(flags);
    char name[32] = {};
    std::snprintf(name, sizeof name, "%s", face);
    w.bytes(std::span(reinterpret_cast<const std::uint8_t*>(name), 32)).end();
    w.begin(wmr::SelectObject).word(0).end();
    w.begin(wmr::SetBkMode).word(1).end();
    w.setObjectCount(1);
    return w;
}

QImage wmfPicture(const formats::WmfWriter& w) {
    formats::WmfPlaceableHeader p;
    p.right = 192;
    p.bottom = 48;
    p.unitsPerInch = 96;
    return readMetafile(w.finish(p)).shown;
}

// EMR_EXTTEXTOUTA or W of `chars` (count characters) at (8, 8), with advances when given.
std::vector<std::uint8_t> extTextOut(std::span<const std::uint8_t> chars, std::size_t count,
                                     const std::vector<std::uint32_t>& dx) {
    const auto n = static_cast<std::uint32_t>(count);
    const std::uint32_t stringOffset = 8 + 28 + 40;
    const auto padded = static_cast<std::uint32_t>((chars.size() + 3) / 4 * 4);
    const std::uint32_t dxOffset = dx.empty() ? 0 : stringOffset + padded;
    std::vector<std::uint8_t> out = EmfBuilder::u32s({0, 0, 0, 0, 1, EmfBuilder::f32(1), EmfBuilder::f32(1),
                                                      8, 8, n, stringOffset, 0x100, 0, 0, 0, 0, dxOffset});
    out.insert(out.end(), chars.begin(), chars.end());
    out.resize(out.size() + (padded - chars.size()), 0);
    for (std::uint32_t d : dx) {
        const std::vector<std::uint8_t> v = EmfBuilder::u32s({d});
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

// The same text as Unicode in an enhanced metafile of the same size and font.
QImage unicodePicture(std::u16string_view text, const char16_t* face, const std::vector<std::uint32_t>& dx) {
    EmfBuilder b(192, 48);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -24, face));
    b.record(emr::SelectObject, {1}).record(emr::SetBkMode, {1});
    std::vector<std::uint8_t> units;
    for (char16_t c : text) {
        units.push_back(static_cast<std::uint8_t>(c));
        units.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    b.recordBytes(emr::ExtTextOutW, extTextOut(units, text.size(), dx));
    return readMetafile(b.bytes()).shown;
}

struct TextCase {
    const char* name;
    std::uint8_t charSet;
    std::string_view bytes;
    std::u16string_view text;
    std::vector<std::uint32_t> byteAdvances; // one a byte, as the records give them
    std::vector<std::uint32_t> advances;     // one a character
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const TextCase& row, std::ostream* out) {
    *out << row.name;
}

const TextCase textCases[] = {
    {"Greek", 161, "\xe1\xe2\xe3 \xd9\xec", u"αβγ Ωμ", {}, {}},
    {"Cyrillic", 204, "\xcf\xf0\xe8\xe2\xe5\xf2", u"Привет", {}, {}},
    {"Polish",
     238,
     "\xa3\xf3"
     "d\x9f \xbf\xf3\xb3\xe6",
     u"Łódź żółć",
     {},
     {}},
    {"PolishPlacedByItsAdvances",
     238,
     "\xa3\xf3"
     "d\x9f",
     u"Łódź",
     {20, 14, 14, 30},
     {20, 14, 14, 30}},
    {"JapaneseAdvancesByTheBytesOfEachCharacter",
     128,
     "\x93\xfa\x96\x7b",
     u"日本",
     {20, 10, 12, 12},
     {30, 24}},
};

class CharSetText : public testing::TestWithParam<TextCase> {};

TEST_P(CharSetText, WindowsMetafileShowsTheLettersOfTheFontsSet) {
    const TextCase& c = GetParam();
    formats::WmfWriter w = wmfWithFont(c.charSet, "DejaVu Sans");
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    w.begin(wmr::ExtTextOut).word(8).word(8).word(static_cast<int>(bytes.size())).word(0).bytes(bytes);
    for (std::uint32_t d : c.byteAdvances)
        w.word(static_cast<int>(d));
    w.end();
    const QImage expected = unicodePicture(c.text, u"DejaVu Sans", c.advances);
    EXPECT_GT(ink(expected, expected.rect()), 100);
    EXPECT_EQ(wmfPicture(w), expected);
}

TEST_P(CharSetText, EnhancedMetafilesByteTextShowsTheLettersOfTheFontsSet) {
    const TextCase& c = GetParam();
    EmfBuilder b(192, 48);
    std::vector<std::uint8_t> font = EmfBuilder::font(1, -24, u"DejaVu Sans");
    font[27] = c.charSet; // lfCharSet
    b.recordBytes(emr::ExtCreateFontIndirectW, font);
    b.record(emr::SelectObject, {1}).record(emr::SetBkMode, {1});
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    b.recordBytes(emr::ExtTextOutA, extTextOut(bytes, bytes.size(), c.byteAdvances));
    EXPECT_EQ(readMetafile(b.bytes()).shown, unicodePicture(c.text, u"DejaVu Sans", c.advances));
}

INSTANTIATE_TEST_SUITE_P(CharSets, CharSetText, testing::ValuesIn(textCases),
                         [](const testing::TestParamInfo<TextCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(MetafileText, SymbolFontTextKeepsItsCodesForTheSymbolFont) {
    // Inkscape's Windows metafile of the same drawing writes the Greek line as "abg" in the face Symbol
    // with DEFAULT_CHARSET: the symbol font's signs, as the Symbol font shows its codes.
    const QImage inkscape =
        readMetafile(testsupport::readFile(testsupport::dataPath("metafile/scripts-ink.wmf"))).shown;
    EXPECT_GT(ink(inkscape, QRect(0, 0, inkscape.width(), 32)), 80);
    formats::WmfWriter w = wmfWithFont(1, "Symbol");
    const std::uint8_t bytes[] = {'a', 'b', 'g', 0xB4}; // alpha beta gamma, then the symbol font's "times"
    w.begin(wmr::ExtTextOut).word(8).word(8).word(4).word(0).bytes(bytes).end();
    EXPECT_EQ(wmfPicture(w), unicodePicture(u"abg\u00b4", u"Symbol", {}));
}

// Saved as a Windows metafile, each run of text is written in a character set that holds its letters,
// cut where no one set holds them all, and placed at the enhanced metafile's advances.
TEST(MetafileText, TranslatedTextKeepsItsLetters) {
    const MetafilePicture lo =
        readMetafile(testsupport::readFile(testsupport::dataPath("metafile/scripts-lo.emf")));
    const std::vector<std::uint8_t> wmf = metafileBytes(lo, true);
    EXPECT_EQ(textsOf(wmf), textsOf("metafile/scripts-lo.emf"));
    const QImage again = readMetafile(wmf).shown;
    EXPECT_GT(ink(again, again.rect()), 600);
    EXPECT_GE(testsupport::blackWhiteAgreement(again, lo.shown), 0.995);
}

TEST(MetafileText, TranslatedDoubleByteTextAdvancesByItsCharacters) {
    EmfBuilder b(192, 48);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -20, u"DejaVu Sans"));
    b.record(emr::SelectObject, {1}).record(emr::SetBkMode, {1});
    const std::u16string_view text = u"日本A";
    std::vector<std::uint8_t> units;
    for (char16_t ch : text) {
        units.push_back(static_cast<std::uint8_t>(ch));
        units.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    b.recordBytes(emr::ExtTextOutW, extTextOut(units, text.size(), {40, 30, 20}));
    const MetafilePicture picture = readMetafile(b.bytes());
    const std::vector<std::uint8_t> wmf = metafileBytes(picture, true);
    EXPECT_EQ(textsOf(wmf), QStringList({QString::fromUtf16(u"日本A")}));
    std::vector<int> dx;
    formats::WmfReader(wmf).forEachRecord([&](const formats::MetafileRecord& r) {
        if (r.type == wmr::ExtTextOut)
            for (std::size_t i = 0; i < 5; ++i)
                dx.push_back(r.i16(8 + 6 + 2 * i)); // after the 5 bytes and their pad
        return true;
    });
    EXPECT_EQ(dx, (std::vector<int>{640, 0, 480, 0, 320})); // 16 units a pixel, one a byte
    EXPECT_GE(testsupport::blackWhiteAgreement(readMetafile(wmf).shown, picture.shown), 0.995);
}

// The texts of a picture as Inkscape reads it (a plain SVG of it), or none without Inkscape.
std::optional<QString> inkscapeText(const std::vector<std::uint8_t>& wmf) {
    const QString inkscape = QStandardPaths::findExecutable(QStringLiteral("inkscape"));
    QTemporaryDir dir;
    if (inkscape.isEmpty() || !dir.isValid())
        return std::nullopt;
    QFile out(dir.filePath(QStringLiteral("texte.wmf")));
    if (!out.open(QIODevice::WriteOnly))
        return std::nullopt;
    out.write(reinterpret_cast<const char*>(wmf.data()), static_cast<qint64>(wmf.size()));
    out.close();
    const QString svg = dir.filePath(QStringLiteral("texte.svg"));
    QProcess process;
    process.start(inkscape,
                  {out.fileName(), QStringLiteral("--export-type=svg"), QStringLiteral("--export-plain-svg"),
                   QStringLiteral("--export-filename=") + svg});
    if (!process.waitForFinished(120000))
        return std::nullopt;
    QFile in(svg);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(in.readAll());
}

TEST(MetafileText, InkscapeReadsTheTranslatedLettersWhereItFollowsTheCharacterSet) {
    // Whether Inkscape's reader follows a font's character set shows on LibreOffice's Greek text.
    const std::optional<QString> theirs =
        inkscapeText(testsupport::readFile(testsupport::dataPath("metafile/scripts-lo.wmf")));
    if (!theirs)
        GTEST_SKIP() << "inkscape is not installed";
    if (!theirs->contains(QString::fromUtf16(u"αβγ")))
        GTEST_SKIP() << "this Inkscape reads Windows-metafile text as Latin-1, whatever its character set";
    const MetafilePicture lo =
        readMetafile(testsupport::readFile(testsupport::dataPath("metafile/scripts-lo.emf")));
    const std::optional<QString> ours = inkscapeText(metafileBytes(lo, true));
    ASSERT_TRUE(ours);
    for (const char16_t* line : {u"αβγ Ωμ", u"Привет", u"Łódź żółć"})
        EXPECT_TRUE(ours->contains(QString::fromUtf16(line))) << QString::fromUtf16(line).toStdString();
}

struct MixedCase {
    const char* name;
    std::uint32_t align;
    std::vector<std::uint32_t> advances;
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const MixedCase& row, std::ostream* out) {
    *out << row.name;
}

class MixedScripts : public testing::TestWithParam<MixedCase> {};

TEST_P(MixedScripts, AreCutIntoRunsOfOneSetEach) {
    const MixedCase& c = GetParam();
    EmfBuilder b(192, 48);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -20, u"DejaVu Sans"));
    b.record(emr::SelectObject, {1}).record(emr::SetBkMode, {1}).record(emr::SetTextAlign, {c.align});
    const std::u16string_view text = u"Ωμ Привет";
    std::vector<std::uint8_t> units;
    for (char16_t ch : text) {
        units.push_back(static_cast<std::uint8_t>(ch));
        units.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    std::vector<std::uint8_t> record = extTextOut(units, text.size(), c.advances);
    if (c.align & 2) // the reference at the right
        record[28] = 180;
    b.recordBytes(emr::ExtTextOutW, record);
    const MetafilePicture picture = readMetafile(b.bytes());
    const std::vector<std::uint8_t> wmf = metafileBytes(picture, true);
    EXPECT_EQ(textsOf(wmf), QStringList({QString::fromUtf16(u"Ωμ "), QString::fromUtf16(u"Привет")}));
    const QImage again = readMetafile(wmf).shown;
    EXPECT_GT(ink(picture.shown, picture.shown.rect()), 150);
    EXPECT_GE(testsupport::blackWhiteAgreement(again, picture.shown), 0.995);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, MixedScripts,
    testing::Values(MixedCase{"FromTheLeft", 0, {}},
                    MixedCase{"ByTheirAdvances", 0, {16, 14, 9, 15, 14, 13, 12, 13, 12}},
                    MixedCase{"FromTheRight", 2, {}},
                    MixedCase{"CentredByTheirAdvances", 6, {16, 14, 9, 15, 14, 13, 12, 13, 12}}),
    [](const testing::TestParamInfo<MixedCase>& row) { return std::string(row.param.name); });

// Texts of many distinct letters, each looked up once in the character sets while the text is cut into
// runs: the letters come back whole from the Windows metafile, in as few runs as their sets allow.
struct ManyLettersCase {
    const char* name;
    std::u16string_view text;
    qsizetype runs;
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const ManyLettersCase& row, std::ostream* out) {
    *out << row.name;
}

class ManyLetters : public testing::TestWithParam<ManyLettersCase> {};

TEST_P(ManyLetters, AreKeptWhenTranslated) {
    const ManyLettersCase& c = GetParam();
    EmfBuilder b(192, 48);
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -12, u"DejaVu Sans"));
    b.record(emr::SelectObject, {1}).record(emr::SetBkMode, {1});
    b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(4, 4, c.text));
    const QStringList runs = textsOf(metafileBytes(readMetafile(b.bytes()), true));
    EXPECT_EQ(runs.join(QString()), QString::fromUtf16(c.text.data(), qsizetype(c.text.size())));
    EXPECT_EQ(runs.size(), c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ManyLetters,
    testing::Values(
        ManyLettersCase{"FrenchSentence",
                        u"Le cœur déçu mais l'âme plutôt naïve, Louÿs rêva de crapaüter en canoë au-delà des "
                        u"îles, près du mälström où brûlent les novæ. Dès Noël 1896, Zoé, Ève et Jérôme "
                        u"Quéru firent 23 kilos de bœuf à 57 °C !",
                        1},
        ManyLettersCase{"PrintableAscii",
                        u" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                        u"abcdefghijklmnopqrstuvwxyz{|}~",
                        1},
        ManyLettersCase{"GreekThenCyrillic", u"αβγδεζηθικλμνξοπρστυφχψω абвгдеёжзийклмнопрстуфхцчшщъыьэюя",
                        2}),
    [](const testing::TestParamInfo<ManyLettersCase>& row) { return std::string(row.param.name); });

// The first and last rows that hold ink.
std::pair<int, int> inkRows(const QImage& image) {
    int first = image.height();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = std::min(first, y);
                last = y;
            }
    return {first, last};
}

// A line of text in `mapMode` at (20, -y) logical, by `align`, in a font of `height` logical units.
MetafilePicture lineOfText(std::uint32_t mapMode, std::uint32_t align, int height, int y) {
    EmfBuilder b(192, 48);
    b.record(emr::SetMapMode, {mapMode});
    b.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, height, u"DejaVu Sans"));
    b.record(emr::SelectObject, {1}).record(emr::SetBkMode, {1}).record(emr::SetTextAlign, {align});
    b.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(20, static_cast<std::uint32_t>(-y), u"Hxgbdq"));
    return readMetafile(b.bytes());
}

TEST(MetafileText, TranslatedTextLandsOnTheSameRows) {
    // Lines in tenths of millimetres and in twips, of cell and em heights about 16 to 27 pixels, by their
    // top and by their bottom: the copy's units put some reference points a hair's breadth from the
    // enhanced metafile's, across a half pixel.
    for (const std::uint32_t mapMode : {2u, 6u}) {
        const int perTenthMm = mapMode == 6 ? 6 : 1; // twips: about 5.7 a tenth of a millimetre
        for (const std::uint32_t align : {0u, 8u})
            for (int size = 40; size <= 70; ++size)
                for (const int top : {17, 21}) {
                    const int height = (size % 2 ? size : -size) * perTenthMm;
                    const int y = (align ? top + 70 : top) * perTenthMm;
                    const MetafilePicture picture = lineOfText(mapMode, align, height, y);
                    const std::pair<int, int> drawn = inkRows(picture.shown);
                    ASSERT_LE(drawn.first, drawn.second);
                    EXPECT_EQ(inkRows(readMetafile(metafileBytes(picture, true)).shown), drawn)
                        << "map mode " << mapMode << ", align " << align << ", height " << height << ", at "
                        << y;
                }
    }
}

} // namespace

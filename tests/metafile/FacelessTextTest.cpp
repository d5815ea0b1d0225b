// Text in scripts that no installed face has (the tests' faces have no Syriac, Thaana, Indic script,
// Sinhala or Khmer): each such character is drawn as the font's missing glyph, as a code point that no
// face has at all, and Qt does not open every installed face again at each new size to look for it.
#include "metafile/FacelessText.h"

#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "formats/EmfFormat.h"
#include "formats/EmfReader.h"
#include "formats/WmfFormat.h"
#include "model/MetafileFile.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace emr = formats::emr;
namespace wmr = formats::wmr;

namespace {

// Whether the machine has only the tests' faces for the scripts these tests draw.
bool testFacesOnly() {
    for (const QFontDatabase::WritingSystem system :
         {QFontDatabase::Devanagari, QFontDatabase::Syriac, QFontDatabase::Thaana, QFontDatabase::Tamil,
          QFontDatabase::Sinhala, QFontDatabase::Khmer})
        if (!QFontDatabase::families(system).isEmpty())
            return false;
    return true;
}

std::size_t emfTexts(const std::vector<std::uint8_t>& file) {
    std::size_t count = 0;
    formats::EmfReader(file).forEachRecord([&](const formats::MetafileRecord& record) {
        count += record.type == emr::ExtTextOutW;
        return true;
    });
    return count;
}

bool rightToLeft(char32_t c) {
    return QChar::direction(c) == QChar::DirR || QChar::direction(c) == QChar::DirAL;
}

TEST(FacelessText, ACharacterOfAScriptNoFaceHasStandsInForTheMissingGlyph) {
    struct Row {
        const char* name;
        char32_t character;
        bool replaced;
    };
    const Row rows[] = {
        {"Devanagari", 0x0915, true},
        {"a Devanagari vowel sign", 0x093F, true},
        {"Syriac, right to left", 0x0710, true},
        {"Thaana, right to left", 0x0780, true},
        {"Sinhala", 0x0D9A, true},
        {"Khmer", 0x1780, true},
        {"Tamil outside the basic plane", 0x11FC0, true},
        // DejaVu Sans has N'Ko with its shaping rules, though the font database lists no face for it.
        {"N'Ko", 0x07CA, false},
        {"Latin", U'a', false},
        {"Greek", 0x03B1, false},
        {"Cyrillic", 0x0434, false},
        {"Hebrew", 0x05D0, false},
        {"Arabic", 0x0628, false},
        // Qt needs no tables for these, and finds quickly that no face has them: left as they are.
        {"Thai", 0x0E01, false},
        {"Han", 0x4E2D, false},
        {"private use", 0xE000, false},
    };
    if (!testFacesOnly())
        GTEST_SKIP() << "this machine has faces for scripts that the tests' faces lack";
    for (const Row& row : rows) {
        const QString character = QString::fromUcs4(&row.character, 1);
        const QString text = QLatin1Char('x') + character + QLatin1Char('y');
        const QString shown = FacelessText::drawable(text);
        ASSERT_EQ(shown.size(), text.size()) << row.name;
        EXPECT_EQ(shown.front(), u'x') << row.name;
        EXPECT_EQ(shown.back(), u'y') << row.name;
        EXPECT_EQ(FacelessText::drawn(row.character), !row.replaced) << row.name;
        if (!row.replaced) {
            EXPECT_EQ(shown, text) << row.name;
            continue;
        }
        const char32_t standIn = shown.mid(1, character.size()).toUcs4().value(0);
        EXPECT_NE(standIn, row.character) << row.name;
        EXPECT_EQ(QChar::category(standIn), QChar::Other_NotAssigned) << row.name;
        EXPECT_EQ(rightToLeft(standIn), rightToLeft(row.character)) << row.name;
        EXPECT_TRUE(FacelessText::drawn(standIn)) << row.name;
    }
}

// A text of 40 pixels in Arial, black on the white picture.
QImage drawn(std::u16string_view text) {
    EmfBuilder builder(192, 96);
    builder.recordBytes(emr::ExtCreateFontIndirectW, EmfBuilder::font(1, -40, u"Arial"));
    builder.record(emr::SelectObject, {1});
    builder.recordBytes(emr::ExtTextOutW, EmfBuilder::textOutW(10, 20, text));
    return readMetafile(builder.bytes()).shown;
}

TEST(FacelessText, IsDrawnAsACodePointThatNoFaceHas) {
    struct Row {
        const char* name;
        std::u16string_view faceless, unassigned;
    };
    // Unassigned code points of each direction, other than those the player stands in with.
    const Row rows[] = {
        {"Devanagari after Latin", u"ab\u0915\u0915", u"ab\u0379\u0379"},
        {"Khmer between Latin", u"a\u1780b", u"a\u0379b"},
        {"Syriac after Latin", u"ab\u0710\u0712", u"ab\u05CB\u05CB"},
    };
    if (!testFacesOnly())
        GTEST_SKIP() << "this machine has faces for scripts that the tests' faces lack";
    const QImage latin = drawn(u"ab");
    for (const Row& row : rows) {
        const QImage faceless = drawn(row.faceless);
        EXPECT_TRUE(faceless == drawn(row.unassigned)) << row.name;
        EXPECT_FALSE(faceless == latin) << row.name << ": the missing glyphs show";
    }
}

// Counts Qt's notes of faces that it opened and turned down for want of a script's shaping tables.
int facesTurnedDown = 0;
void countFacesTurnedDown(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QLatin1String("OpenType support missing")))
        ++facesTurnedDown;
}

TEST(FacelessText, TextInScriptsNoFaceHasAtManySizesOpensNoFaceAtEachSize) {
    if (!testFacesOnly())
        GTEST_SKIP() << "this machine has faces for scripts that the tests' faces lack";
    const QtMessageHandler before = qInstallMessageHandler(countFacesTurnedDown);
    // What Qt opens for one script at one size new to it: the whole search, counted in its notes.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(977);
    QFontMetricsF(font).horizontalAdvance(QStringLiteral("\u0D15"));
    const int oneSearch = facesTurnedDown;
    facesTurnedDown = 0;
    // 13 such scripts in each of its texts, each text at a size of its own.
    const auto file = testsupport::readFile(testsupport::dataPath("metafile/text-without-face.emf"));
    const MetafilePicture picture = readMetafile(file);
    const std::vector<std::uint8_t> wmf = metafileBytes(picture, true);
    const int opened = facesTurnedDown;
    qInstallMessageHandler(before);
    if (oneSearch == 0)
        GTEST_SKIP() << "Qt tells no longer of the faces it turns down";
    // At most a search for each script, once, to find that no face has it.
    EXPECT_LE(opened, 13 * oneSearch);
    EXPECT_TRUE(picture.complete);
    // The Latin word of the last and largest text (37 pixels) is drawn, and its copy keeps the texts.
    const QImage& shown = picture.shown;
    int ink = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < shown.width(); ++x)
            ink += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(ink, 200);
    EXPECT_EQ(testsupport::countWmfRecords(wmf, wmr::ExtTextOut), emfTexts(file));
}

TEST(FacelessText, HanAndHangulOfAWindowsMetafileAtManySizesAreDrawn) {
    const auto file = testsupport::readFile(testsupport::dataPath("metafile/text-without-face.wmf"));
    const MetafilePicture picture = readMetafile(file);
    EXPECT_TRUE(picture.complete);
    // Each text's "ab" between two missing glyphs, from the top left corner.
    int ink = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            ink += qGray(picture.shown.pixel(x, y)) < 128;
    EXPECT_GT(ink, 500);
}

} // namespace

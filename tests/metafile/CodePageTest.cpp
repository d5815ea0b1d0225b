// Text bytes of each Windows character set, decoded and encoded through the platform's conversion.

#include "metafile/CodePage.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

struct CharSetCase {
    const char* name;
    std::uint8_t charSet;
    std::string_view bytes;
    const char16_t* text;
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const CharSetCase& row, std::ostream* out) {
    *out << row.name;
}

const CharSetCase charSetCases[] = {
    {"Ansi", 0, "Caf\xe9 \x80", u"Café €"},
    {"EastEurope", 238,
     "\xa3\xf3"
     "d\x9f \xbf\xf3\xb3\xe6",
     u"Łódź żółć"},
    {"Russian", 204, "\xcf\xf0\xe8\xe2\xe5\xf2", u"Привет"},
    {"Greek", 161, "\xe1\xe2\xe3 \xd9\xec", u"αβγ Ωμ"},
    {"Turkish", 162, "\xfe\xf0\xdd", u"şğİ"},
    {"Hebrew", 177, "\xf9\xec\xe5\xed", u"שלום"},
    {"Arabic", 178, "\xc7\xe1", u"ال"},
    {"Baltic", 186, "\xe0\xe8\xfe", u"ąčž"},
    {"Vietnamese", 163, "\xf0", u"đ"},
    {"ShiftJis", 128, "\x93\xfa\x96\x7b", u"日本"},
    {"Hangul", 129, "\xc7\xd1\xb1\xb9", u"한국"},
    {"Gb2312", 134, "\xd6\xd0\xce\xc4", u"中文"},
    {"Big5", 136, "\xa4\xa4\xa4\xe5", u"中文"},
    {"SymbolKeepsTheCodes", 2, "abg", u"abg"},
    {"UnknownSetIsAnsi", 77, "\x80", u"€"},
    {"UndefinedByteIsReplaced", 161, "\xaa", u"\ufffd"},
    {"LeadByteWithoutItsSecond", 128, "A\x93", u"A\ufffd"},
};

class CodePageDecode : public testing::TestWithParam<CharSetCase> {};

TEST_P(CodePageDecode, GivesTheLettersOfTheSet) {
    const CharSetCase& c = GetParam();
    const CodePage::Decoded decoded = CodePage::decode(bytesOf(c.bytes), c.charSet);
    EXPECT_EQ(decoded.text, QString::fromUtf16(c.text));
    ASSERT_EQ(decoded.bytesPerUnit.size(), static_cast<std::size_t>(decoded.text.size()));
    std::size_t bytes = 0;
    for (std::size_t n : decoded.bytesPerUnit)
        bytes += n;
    EXPECT_EQ(bytes, c.bytes.size()); // every byte belongs to one character
}

INSTANTIATE_TEST_SUITE_P(CharSets, CodePageDecode, testing::ValuesIn(charSetCases),
                         [](const testing::TestParamInfo<CharSetCase>& row) {
                             return std::string(row.param.name);
                         });

// Each byte alone of every set a metafile's text may be in, as Linux decodes it: the table of
// tests/data/metafile/code-pages.txt (made by make-code-pages.py beside it from Python's code pages), the
// same on Windows, whose conversions differ in what they do with a byte the set leaves undefined.
TEST(CodePage, EveryByteAloneGivesTheLetterOfTheTable) {
    QFile table(QStringLiteral(VALDRINE_TEST_DATA "/metafile/code-pages.txt"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<int, int> rows; // by character set
    while (!table.atEnd()) {
        const QStringList fields = QString::fromLatin1(table.readLine()).split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(fields.size(), 3);
        const auto charSet = static_cast<std::uint8_t>(fields[0].toInt());
        const auto byte = static_cast<std::uint8_t>(fields[1].toInt(nullptr, 16));
        QString expected;
        for (qsizetype i = 2; i < fields.size(); ++i)
            expected.append(QChar(char16_t(fields[i].trimmed().toUShort(nullptr, 16))));
        const CodePage::Decoded decoded = CodePage::decode(std::vector<std::uint8_t>{byte}, charSet);
        EXPECT_EQ(decoded.text, expected) << "set " << int(charSet) << ", byte " << int(byte);
        ++rows[charSet];
    }
    for (const std::uint8_t charSet : CodePage::textCharSets())
        EXPECT_EQ(rows[charSet], 256) << "set " << int(charSet);
}

TEST(CodePage, DoubleByteCharactersTakeBothBytesAndTheirAdvances) {
    const CodePage::Decoded decoded = CodePage::decode(bytesOf("\x93\xfa"
                                                               "A\x96\x7b"),
                                                       128);
    EXPECT_EQ(decoded.text, QString::fromUtf16(u"日A本"));
    EXPECT_EQ(decoded.bytesPerUnit, (std::vector<std::size_t>{2, 1, 2}));
    EXPECT_EQ(CodePage::unitAdvances(decoded, {10, 6, 7, 10, 5}), (std::vector<double>{16, 7, 15}));
    EXPECT_TRUE(CodePage::unitAdvances(decoded, {10, 6, 7}).empty()); // too few to place every character
}

TEST(CodePage, EncodesOnlyWhatTheSetHolds) {
    for (const CharSetCase& c : charSetCases) {
        if (c.charSet == CodePage::symbol || QString::fromUtf16(c.text).contains(QChar(0xFFFD)))
            continue;
        EXPECT_EQ(CodePage::encode(QString::fromUtf16(c.text), c.charSet), bytesOf(c.bytes)) << c.name;
    }
    EXPECT_FALSE(CodePage::encode(QString::fromUtf16(u"Ωμ"), 0));
    EXPECT_FALSE(CodePage::encode(QString::fromUtf16(u"Łódź"), 204));
    EXPECT_FALSE(CodePage::encode(QString::fromUtf16(u"aπ"), 238));
}

TEST(CodePage, SymbolFaceWithTheDefaultSetIsTheSymbolFont) {
    EXPECT_EQ(CodePage::textCharSet(1, QStringLiteral("Symbol")), CodePage::symbol);
    EXPECT_EQ(CodePage::textCharSet(1, QStringLiteral("symbol")), CodePage::symbol);
    EXPECT_EQ(CodePage::textCharSet(0, QStringLiteral("Symbol")), 0); // an ANSI font is asked for
    EXPECT_EQ(CodePage::textCharSet(1, QStringLiteral("Arial")), 1);
    EXPECT_EQ(CodePage::textCharSet(161, QStringLiteral("Arial")), 161);
}

} // namespace

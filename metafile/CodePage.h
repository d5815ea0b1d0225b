#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The Windows code pages of a font's character set (LOGFONT lfCharSet), through the platform's own
// conversion: the C library's iconv, or on Windows the system's, which GDI itself uses. Qt's converters
// know only Unicode and Latin-1 without ICU, and no typed table is kept here.
class CodePage {
public:
    // Text of a character set, with how many of the bytes each of its UTF-16 units stands for: the
    // first unit of a character counts all of its bytes (two for a double-byte character), the others 0.
    struct Decoded {
        QString text;
        std::vector<std::size_t> bytesPerUnit;
    };

    static constexpr std::uint8_t ansi = 0;
    static constexpr std::uint8_t symbol = 2;

    // The code page of a character set: ANSI 1252, EASTEUROPE 1250, RUSSIAN 1251, GREEK 1253, TURKISH
    // 1254, HEBREW 1255, ARABIC 1256, BALTIC 1257, VIETNAMESE 1258, SHIFTJIS 932, HANGUL 949, GB2312
    // 936, CHINESEBIG5 950; any other set as 1252.
    static int codePage(std::uint8_t charSet);

    // Decodes `bytes` written in `charSet`. A byte the set does not define, or a lead byte without its
    // second, gives U+FFFD. SYMBOL bytes are kept as the character codes U+0000 to U+00FF, which a symbol
    // font (and its stand-in on other systems) shows as its own signs.
    static Decoded decode(std::span<const std::uint8_t> bytes, std::uint8_t charSet);

    // `text` in `charSet`'s code page, or none when one of its characters is not in it.
    static std::optional<std::vector<std::uint8_t>> encode(const QString& text, std::uint8_t charSet);

    // The character sets a Windows metafile's text may be written in, the ANSI set first.
    static std::span<const std::uint8_t> textCharSets();

    // The set that the bytes of a font's text are in. GDI gives a font asked for by the face "Symbol"
    // with DEFAULT_CHARSET (1) the symbol font, whatever else it might match.
    static std::uint8_t textCharSet(std::uint8_t charSet, const QString& face);

    // Distances from one UTF-16 unit of `decoded` to the next from the distances given for its bytes (a
    // double-byte character advances by both of its bytes' distances); empty when the bytes' are
    // missing.
    static std::vector<double> unitAdvances(const Decoded& decoded, const std::vector<double>& byteAdvances);
};

#include "metafile/CodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#endif

namespace {

constexpr std::uint8_t writtenCharSets[] = {0, 238, 204, 161, 162, 186, 177, 178, 163, 128, 129, 134, 136};
constexpr char16_t replacement = 0xFFFD;

#ifndef _WIN32
// One iconv conversion, closed when it goes.
class Conversion {
public:
    Conversion(const std::string& to, const std::string& from)
        : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Conversion() {
        if (valid())
            iconv_close(m_cd);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in` into `out`, whose size becomes what was written; false, with errno set, when
    // the conversion stops short.
    bool convert(const void* in, std::size_t inSize, void* out, std::size_t& outSize) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* from = static_cast<char*>(const_cast<void*>(in));
        char* to = static_cast<char*>(out);
        std::size_t fromLeft = inSize;
        std::size_t toLeft = outSize;
        const std::size_t done = iconv(m_cd, &from, &fromLeft, &to, &toLeft);
        // What the conversion holds back (a base letter that a combining mark might follow) comes out now.
        const bool ok = done != static_cast<std::size_t>(-1) && fromLeft == 0 &&
                        iconv(m_cd, nullptr, nullptr, &to, &toLeft) != static_cast<std::size_t>(-1);
        outSize -= toLeft;
        return ok;
    }

    // The conversion of this thread between `to` and `from`, opened once: opening one loads the C
    // library's module of the code page, which closing the last one unloads again, a millisecond each
    // time (a file of many short texts in turns of character sets spent seconds there).
    static Conversion& of(const std::string& to, const std::string& from) {
        thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Conversion>> opened;
        std::unique_ptr<Conversion>& slot = opened[{to, from}];
        if (!slot)
            slot = std::make_unique<Conversion>(to, from);
        return *slot;
    }

private:
    iconv_t m_cd;
};

std::string iconvName(int codePage) {
    return "CP" + std::to_string(codePage);
}
#endif

// The UTF-16 units of one character of `bytes` at `at`, and how many bytes it took; none when the bytes
// there are not a character of the code page.
struct OneCharacter {
    char16_t units[4] = {};
    std::size_t unitCount = 0;
    std::size_t byteCount = 0;
};

#ifdef _WIN32
// Bytes that MultiByteToWideChar takes for characters where the code page's published table, which the
// C library's iconv follows, has none: a byte the set leaves undefined comes as the C1 control of the same
// value (0x81 in 1252 as U+0081), and 1255 has since gained the point holam haser at 0xCA. They are
// undefined here too, so that a metafile shows the same letters as on Linux. Big5's 0x80 is U+0080 in both.
bool undefinedInTheTable(int codePage, std::uint8_t byte, char16_t unit) {
    if (byte >= 0x80 && byte <= 0x9F && unit == byte)
        return !(codePage == 950 && byte == 0x80);
    return codePage == 1255 && byte == 0xCA;
}

OneCharacter decodeOne(int codePage, std::span<const std::uint8_t> bytes, std::size_t at) {
    OneCharacter one;
    const auto cp = static_cast<UINT>(codePage);
    const std::size_t length = IsDBCSLeadByteEx(cp, bytes[at]) && at + 1 < bytes.size() ? 2 : 1;
    wchar_t units[4];
    const int count =
        MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes.data() + at),
                            static_cast<int>(length), units, 4);
    if (count <= 0 || (length == 1 && count == 1 && undefinedInTheTable(codePage, bytes[at], units[0])))
        return one;
    for (int i = 0; i < count; ++i)
        one.units[i] = static_cast<char16_t>(units[i]);
    one.unitCount = static_cast<std::size_t>(count);
    one.byteCount = length;
    return one;
}
#else
OneCharacter decodeOne(Conversion& conversion, std::span<const std::uint8_t> bytes, std::size_t at) {
    OneCharacter one;
    // One byte, or two where the first is a lead byte that asks for a second.
    for (std::size_t length = 1; length <= 2 && at + length <= bytes.size(); ++length) {
        std::size_t size = sizeof one.units;
        if (conversion.convert(bytes.data() + at, length, one.units, size) && size > 0) {
            one.unitCount = size / 2;
            one.byteCount = length;
            return one;
        }
        if (errno != EINVAL)
            break;
    }
    return one;
}
#endif

} // namespace

int CodePage::codePage(std::uint8_t charSet) {
    switch (charSet) {
    case 238:
        return 1250;
    case 204:
        return 1251;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 163:
        return 1258;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    default:
        return 1252;
    }
}

CodePage::Decoded CodePage::decode(std::span<const std::uint8_t> bytes, std::uint8_t charSet) {
    Decoded decoded;
    decoded.text.reserve(static_cast<qsizetype>(bytes.size()));
    decoded.bytesPerUnit.reserve(bytes.size());
    auto append = [&](const char16_t* units, std::size_t count, std::size_t byteCount) {
        for (std::size_t i = 0; i < count; ++i) {
            decoded.text.append(QChar(units[i]));
            decoded.bytesPerUnit.push_back(i == 0 ? byteCount : 0);
        }
    };
    if (charSet == symbol) {
        for (std::uint8_t b : bytes) {
            const char16_t unit = b;
            append(&unit, 1, 1);
        }
        return decoded;
    }
#ifndef _WIN32
    Conversion& conversion = Conversion::of("UTF-16LE", iconvName(codePage(charSet)));
    if (!conversion.valid()) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            append(&replacement, 1, 1);
        return decoded;
    }
#endif
    for (std::size_t at = 0; at < bytes.size();) {
#ifdef _WIN32
        const OneCharacter one = decodeOne(codePage(charSet), bytes, at);
#else
        const OneCharacter one = decodeOne(conversion, bytes, at);
#endif
        if (one.byteCount == 0) {
            append(&replacement, 1, 1);
            ++at;
            continue;
        }
        append(one.units, one.unitCount, one.byteCount);
        at += one.byteCount;
    }
    return decoded;
}

std::optional<std::vector<std::uint8_t>> CodePage::encode(const QString& text, std::uint8_t charSet) {
    if (text.isEmpty())
        return std::vector<std::uint8_t>();
#ifdef _WIN32
    const auto cp = static_cast<UINT>(codePage(charSet));
    const auto* units = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    BOOL defaulted = FALSE;
    const int size =
        WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, units, length, nullptr, 0, nullptr, &defaulted);
    if (size <= 0 || defaulted)
        return std::nullopt;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size));
    WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, units, length, reinterpret_cast<char*>(out.data()), size,
                        nullptr, &defaulted);
    if (defaulted)
        return std::nullopt;
    return out;
#else
    Conversion& conversion = Conversion::of(iconvName(codePage(charSet)), "UTF-16LE");
    if (!conversion.valid())
        return std::nullopt;
    // At most two bytes a unit in these code pages.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(text.size()) * 2 + 4);
    std::size_t size = out.size();
    if (!conversion.convert(text.utf16(), static_cast<std::size_t>(text.size()) * 2, out.data(), size))
        return std::nullopt;
    out.resize(size);
    return out;
#endif
}

std::span<const std::uint8_t> CodePage::textCharSets() {
    return writtenCharSets;
}

std::uint8_t CodePage::textCharSet(std::uint8_t charSet, const QString& face) {
    constexpr std::uint8_t defaultSet = 1;
    if (charSet == defaultSet && face.compare(QStringLiteral("Symbol"), Qt::CaseInsensitive) == 0)
        return symbol;
    return charSet;
}

std::vector<double> CodePage::unitAdvances(const Decoded& decoded, const std::vector<double>& byteAdvances) {
    std::vector<double> advances;
    std::size_t at = 0;
    for (std::size_t count : decoded.bytesPerUnit) {
        if (at + count > byteAdvances.size())
            return {};
        double advance = 0;
        for (std::size_t i = 0; i < count; ++i)
            advance += byteAdvances[at + i];
        advances.push_back(advance);
        at += count;
    }
    return advances;
}

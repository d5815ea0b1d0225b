#include "formats/KindsTable.h"

#include <algorithm>
#include <iterator>

namespace formats {
namespace {

constexpr KindRow registered[] = {
    {"wmf", "M\u00e9taFichiers", PictureKind::Metafile},
    {"emf", "M\u00e9taFichiers \u00e9volu\u00e9s", PictureKind::Metafile},
    {"ico", "Ic\u00f4nes", PictureKind::Icon},
    {"bmp", "Bitmaps", PictureKind::Bitmap},
};

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

} // namespace

std::span<const KindRow> KindsTable::rows() {
    return registered;
}

std::string KindsTable::filter() {
    std::string descriptions, patterns;
    int count = 0;
    for (auto row = std::rbegin(registered); row != std::rend(registered); ++row) {
        if (count != 0) {
            descriptions += '|';
            patterns += ';';
        }
        descriptions += std::string(row->description) + " (*." + row->extension + ")|*." + row->extension;
        patterns += std::string("*.") + row->extension;
        ++count;
    }
    if (count > 1)
        return "Tout (" + patterns + ")|" + patterns + "|" + descriptions;
    return descriptions;
}

std::string_view KindsTable::extensionOf(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    const std::string_view after = fileName.substr(dot + 1);
    if (after.find_first_of("\\/:") != std::string_view::npos)
        return {};
    return after;
}

const KindRow* KindsTable::find(std::string_view extension) {
    for (auto row = std::rbegin(registered); row != std::rend(registered); ++row) {
        const std::string_view candidate(row->extension);
        if (!extension.empty() &&
            std::equal(extension.begin(), extension.end(), candidate.begin(), candidate.end(),
                       [](char a, char b) { return lower(a) == lower(b); }))
            return &*row;
    }
    return nullptr;
}

} // namespace formats

#pragma once

#include <span>
#include <string>
#include <string_view>

namespace formats {

enum class PictureKind { Metafile, Icon, Bitmap };

// One kind of picture file: its lower-case extension, the description the dialogs show (UTF-8) and the
// picture kind that reads and writes it.
struct KindRow {
    const char* extension;
    const char* description;
    PictureKind kind;
};

namespace KindsTable {

// The rows in the order they were registered; every walk over them goes from the last to the first.
std::span<const KindRow> rows();

// The dialogs' file type list: "Tout (...)|patterns|" then each kind's "description (*.ext)|*.ext".
std::string filter();

// The characters after the last "." of a file name, provided no folder separator ("\", "/") or drive
// colon follows it; otherwise empty.
std::string_view extensionOf(std::string_view fileName);

// The row whose extension matches, letter case ignored; null for none (an empty extension never matches).
const KindRow* find(std::string_view extension);

} // namespace KindsTable
} // namespace formats

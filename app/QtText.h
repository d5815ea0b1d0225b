#pragma once

#include <QString>
#include <string_view>

// A text of base/Messages.h (UTF-8) as Qt shows it.
inline QString qtText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

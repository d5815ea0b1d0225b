#pragma once

#include "formats/BmpFormat.h"

#include <QImage>
#include <cstdint>
#include <variant>
#include <vector>

// A bitmap page: RGB32 pixels to draw on, and the stored format it came with, so that saving writes the
// page back in its own kind.
struct Bitmap {
    QImage image;
    formats::BmpFormat format;
};

// An icon page: shown, and saved back byte for byte.
struct IconPicture {
    std::vector<std::uint8_t> fileBytes;
    QImage shown; // the entry shown, ARGB32 premultiplied, transparent where its mask says
};

// A metafile page: shown as rendered at 96 dots per inch, saved in its own kind.
struct MetafilePicture {
    bool enhanced = true;
    std::vector<std::uint8_t> fileBytes;
    QImage shown; // the picture frame's size, ARGB32 premultiplied
    // False when the drawing gave up past the work a picture may take, showing its first records alone;
    // saving writes all of them all the same.
    bool complete = true;
};

using Picture = std::variant<std::monostate, Bitmap, IconPicture, MetafilePicture>;

// The pixels a picture shows: a bitmap's own, an icon's or a metafile's rendering; null for none.
inline const QImage* shownImage(const Picture& picture) {
    if (const auto* bitmap = std::get_if<Bitmap>(&picture))
        return &bitmap->image;
    if (const auto* icon = std::get_if<IconPicture>(&picture))
        return &icon->shown;
    if (const auto* metafile = std::get_if<MetafilePicture>(&picture))
        return &metafile->shown;
    return nullptr;
}

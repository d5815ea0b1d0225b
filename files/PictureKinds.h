#pragma once

// The non-bitmap pictures a page can hold. Temporary home until page/Picture.h declares them.

#include <QImage>
#include <cstdint>
#include <vector>

struct IconPicture {
    std::vector<std::uint8_t> fileBytes; // the file as read, written back unchanged
    QImage shown; // ARGB32_Premultiplied: the image shown, transparent where its mask says
};

struct MetafilePicture {
    bool enhanced = true;                // read from an enhanced metafile (else a placeable Windows metafile)
    std::vector<std::uint8_t> fileBytes; // the metafile as read
    QImage shown; // its picture frame at 96 pixels per inch on white, ARGB32_Premultiplied
};

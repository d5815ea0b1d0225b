#pragma once

#include "model/Picture.h"

#include <QString>
#include <cstdint>
#include <span>

// Reads an icon file held whole in memory: keeps its bytes, to write it back unchanged, and decodes the
// image the page shows (see formats::IcoReader::shownIndex), stored as a PNG stream or as a DIB with its
// AND mask. Throws Failure(Messages::streamRead) when the file ends inside its header or directory, and
// Failure(Messages::invalidIcon) for a type other than 0 or 1, no image, an image outside the file or
// one that cannot be decoded.
IconPicture readIcon(std::span<const std::uint8_t> file);

// The picture of an icon embedded in the program, by its resource path, as readIcon shows it.
QImage readEmbeddedIcon(const QString& resource);

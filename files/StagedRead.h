#pragma once

#include "files/formats/KindsTable.h"

#include <QByteArray>
#include <QFile>
#include <cstdint>

// The most of a file that any picture can use: the largest bitmap accepted (2^28 pixels of 4 bytes)
// with room for its headers.
inline constexpr std::uint64_t maxPictureFileBytes = (std::uint64_t{1} << 30) + (std::uint64_t{1} << 20);

// The first bytes of `file`, open for reading, that a picture of `kind` can use, read in stages: the
// signature and headers first, then only what they announce (a bitmap its pixel data, an icon the images
// of its directory, an enhanced metafile its announced size, a placeable metafile its records up to the
// end-of-file one), never more than maxPictureFileBytes. A file whose signature is wrong costs the read of
// its header; the reader of the kind then refuses it from those bytes. Throws Failure(Messages::streamRead)
// when reading fails.
QByteArray readUsableBytes(QFile& file, formats::PictureKind kind);

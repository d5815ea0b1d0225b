#pragma once

#include "formats/KindsTable.h"
#include "formats/PictureLimits.h"

#include <QByteArray>
#include <QFile>

// The most of a file that opening reads.
using formats::maxPictureFileBytes;

// The first bytes of `file`, open for reading, that a picture of `kind` can use, read in stages: the
// reader of the kind says from the bytes read so far what it needs next (the signature and headers first,
// then what they announce: a bitmap its pixel data, an icon the images of its directory, an enhanced
// metafile its announced size, a placeable metafile its records up to the end-of-file one), and that is
// read, never past maxPictureFileBytes, until it needs nothing more or the file ends. A file whose
// signature is wrong costs the read of its header; the reader of the kind then refuses it from those
// bytes. What the reader takes whole (a bitmap's information header, an icon's image, an enhanced
// metafile's announced size, a placeable metafile's record) is never read when it ends past the file or
// past maxPictureFileBytes: the reader refuses it from the header, with the message it would give had it
// read up to there. A bitmap whose pixels begin there is white without them; a placeable metafile's size
// past maxPictureFileBytes is wrong, and its records alone are read. Throws Failure(Messages::streamRead)
// when reading fails.
QByteArray readUsableBytes(QFile& file, formats::PictureKind kind);

// The first bytes of a bitmap file that readUsableBytes reads, but for uncompressed rows, which the
// caller reads in bands: the headers, or the whole of a run-length file's usable bytes.
QByteArray readBitmapHeaders(QFile& file);

#pragma once

#include "model/Picture.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

// A BMP file's bytes to a bitmap page and back, through our own codec. Reading fails with the codec's
// message; a picture that memory refuses fails with "Image bitmap incorrecte".
Bitmap readBitmap(std::span<const std::uint8_t> file);
// The same from `file`, open for reading, read in stages as readUsableBytes reads a bitmap (see
// model/StagedRead.h): the headers, then the pixel rows a band at a time, so that opening never holds the
// whole file beside the page, but for a run-length page's codes, which the page keeps.
Bitmap readBitmap(QFile& file);
QByteArray bitmapBytes(const Bitmap& bitmap);

// A bitmap embedded in the program, by its resource path.
QImage readEmbeddedBitmap(const QString& resource);

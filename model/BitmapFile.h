#pragma once

#include "model/Picture.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

// A BMP file's bytes to a bitmap page and back, through our own codec. Reading fails with the codec's
// message; a picture that memory refuses fails with "Image bitmap incorrecte".
Bitmap readBitmap(std::span<const std::uint8_t> file);
QByteArray bitmapBytes(const Bitmap& bitmap);

// A bitmap embedded in the program, by its resource path.
QImage readEmbeddedBitmap(const QString& resource);

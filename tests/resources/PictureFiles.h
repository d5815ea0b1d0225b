#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <set>
#include <utility>

// Reading the committed pictures from the source tree, with Qt's own readers and as raw bytes.
namespace PictureFiles {

using Pixel = std::pair<int, int>; // x, y
using PixelSet = std::set<Pixel>;

inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb white = 0xFFFFFFFF;

// The file's path inside the resources folder of the source tree.
QString path(const QString& relative);
// The whole file; empty if it cannot be read.
QByteArray bytes(const QString& relative);
// The picture as Qt's image readers see it; null if they cannot read it.
QImage image(const QString& relative);

std::uint16_t le16(const QByteArray& data, qsizetype offset);
std::uint32_t le32(const QByteArray& data, qsizetype offset);

// The black pixels of a picture.
PixelSet blackPixels(const QImage& picture);

// The standard 16-colour table, in its usual order, as 0xRRGGBB.
extern const std::uint32_t vga16[16];

} // namespace PictureFiles

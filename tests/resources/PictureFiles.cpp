#include "PictureFiles.h"

#include <QFile>

namespace PictureFiles {

const std::uint32_t vga16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                 0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

QString path(const QString& relative) {
    return QStringLiteral(VALDRINE_RESOURCES_DIR "/") + relative;
}

QByteArray bytes(const QString& relative) {
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QImage image(const QString& relative) {
    return QImage(path(relative));
}

std::uint16_t le16(const QByteArray& data, qsizetype offset) {
    if (offset + 2 > data.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t le32(const QByteArray& data, qsizetype offset) {
    return le16(data, offset) | static_cast<std::uint32_t>(le16(data, offset + 2)) << 16;
}

PixelSet blackPixels(const QImage& picture) {
    PixelSet result;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == black)
                result.insert({x, y});
    return result;
}

} // namespace PictureFiles

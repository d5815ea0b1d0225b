#include "model/IconFile.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/IcoReader.h"

#include <QFile>
#include <string>

IconPicture readIcon(std::span<const std::uint8_t> file) {
    const formats::IcoReader ico(file);
    const std::size_t index = ico.shownIndex();
    const std::span<const std::uint8_t> entry = ico.entryBytes(index);

    QImage shown;
    if (ico.entries()[index].png) {
        if (!formats::IcoReader::pngChunksFit(entry))
            throw Failure(std::string(Messages::invalidIcon));
        shown.loadFromData(entry.data(), static_cast<int>(entry.size()), "PNG");
    } else {
        const formats::DibHeader header = formats::IcoReader::readBmpEntry(entry);
        shown = QImage(header.width, header.height, QImage::Format_ARGB32);
        if (!shown.isNull()) {
            const formats::PixelBuffer out{reinterpret_cast<std::uint32_t*>(shown.bits()), shown.width(),
                                           shown.height(), shown.bytesPerLine()};
            formats::IcoReader::decodeBmpEntry(header, entry, out);
        }
    }
    if (shown.isNull())
        throw Failure(std::string(Messages::invalidIcon));

    IconPicture picture;
    picture.fileBytes.assign(file.begin(), file.end());
    picture.shown = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

QImage readEmbeddedIcon(const QString& resource) {
    QFile file(resource);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return readIcon({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())})
        .shown;
}

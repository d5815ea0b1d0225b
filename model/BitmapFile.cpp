#include "model/BitmapFile.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/BmpReader.h"
#include "formats/BmpWriter.h"
#include "model/HugePages.h"
#include "model/PageImage.h"

#include <QFile>

Bitmap readBitmap(std::span<const std::uint8_t> file) {
    const formats::BmpHeader header = formats::BmpReader::readHeader(file);
    if (header.width() == 0 || header.height() == 0)
        return Bitmap{QImage(0, 0, QImage::Format_RGB32), header.dib.format};
    // The pixels are decoded once, straight into the page's own image.
    QImage image = newPageImage({header.width(), header.height()});
    if (image.isNull())
        throw Failure(std::string(Messages::invalidBitmap));
    formats::BmpReader::decode(header, file,
                               {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                                std::ptrdiff_t(image.bytesPerLine())});
    return Bitmap{std::move(image), header.dib.format};
}

QByteArray bitmapBytes(const Bitmap& bitmap) {
    const QImage& image = bitmap.image;
    const formats::ConstPixelBuffer pixels{reinterpret_cast<const std::uint32_t*>(image.constBits()),
                                           image.width(), image.height(),
                                           std::ptrdiff_t(image.bytesPerLine())};
    // Written once into storage sized up front and not cleared first.
    QByteArray file(qsizetype(formats::BmpWriter::fileSize(image.width(), image.height(), bitmap.format)),
                    Qt::Uninitialized);
    adviseHugePages(file.data(), std::size_t(file.size()));
    formats::BmpWriter::writeTo(pixels, bitmap.format,
                                {reinterpret_cast<std::uint8_t*>(file.data()), std::size_t(file.size())});
    return file;
}

QImage readEmbeddedBitmap(const QString& resource) {
    QFile file(resource);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return readBitmap({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())})
        .image;
}

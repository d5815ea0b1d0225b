#include "model/BitmapFile.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/BmpReader.h"
#include "formats/BmpWriter.h"
#include "model/HugePages.h"
#include "model/PageImage.h"
#include "model/StagedRead.h"

#include <QFile>
#include <algorithm>
#include <vector>

namespace {

// Stored rows read from the file at a time: a band that stays in the processor's cache until decoded.
constexpr std::size_t bandBytes = 256 * 1024;

bool isRunLength(const formats::BmpHeader& header) {
    const std::uint32_t c = header.dib.format.compression;
    return c == formats::BmpFormat::rle8 || c == formats::BmpFormat::rle4;
}

// The page's image at the header's size, its pixels for the decoder to fill.
QImage pageFor(const formats::BmpHeader& header) {
    QImage image = newPageImage({header.width(), header.height()});
    if (image.isNull())
        throw Failure(std::string(Messages::invalidBitmap));
    return image;
}

formats::PixelBuffer pixelsOf(QImage& image) {
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
            std::ptrdiff_t(image.bytesPerLine())};
}

Bitmap emptyBitmap(const formats::BmpHeader& header) {
    return Bitmap{QImage(0, 0, QImage::Format_RGB32), header.dib.format};
}

// Reads up to `count` bytes, fewer only where the file ends.
qint64 readUpTo(QFile& file, std::uint8_t* into, qint64 count) {
    qint64 at = 0;
    while (at < count) {
        const qint64 got = file.read(reinterpret_cast<char*>(into) + at, count - at);
        if (got < 0)
            throw Failure(std::string(Messages::streamRead));
        if (got == 0)
            break;
        at += got;
    }
    return at;
}

// The uncompressed rows of `file` a band at a time into `out`, as far as the file holds them of what the
// reader asks (`rows`, from the headers), as the staged read takes them; the rows it does not reach are
// white.
void decodeRowsFrom(QFile& file, const formats::BmpHeader& header, const formats::BytesNeeded& rows,
                    formats::PixelBuffer out) {
    using formats::BmpReader;
    const std::uint64_t limit = std::min<std::uint64_t>(std::uint64_t(std::max<qint64>(file.size(), 0)),
                                                        formats::maxPictureFileBytes);
    const std::uint64_t begin = header.pixelOffset;
    const std::uint64_t end = std::min(rows.upTo, limit);
    int row = 0;
    if (rows.ifReaching <= limit && begin < end && file.seek(qint64(begin))) {
        const std::size_t rowBytes = header.dib.rowBytes;
        const std::size_t band = std::max<std::size_t>(1, bandBytes / rowBytes) * rowBytes;
        std::vector<std::uint8_t> stored(std::size_t(std::min<std::uint64_t>(band, end - begin)));
        for (std::uint64_t at = begin; at < end;) {
            const qint64 wanted = qint64(std::min<std::uint64_t>(stored.size(), end - at));
            const qint64 got = readUpTo(file, stored.data(), wanted);
            row = BmpReader::decodeStoredRows(header.dib, {stored.data(), std::size_t(got)}, row, out);
            if (got < wanted)
                break; // the file is shorter than it was when opened
            at += std::uint64_t(got);
        }
    }
    BmpReader::whiteStoredRows(header.dib, row, out);
}

} // namespace

Bitmap readBitmap(std::span<const std::uint8_t> file) {
    const formats::BmpHeader header = formats::BmpReader::readHeader(file);
    if (header.width() == 0 || header.height() == 0)
        return emptyBitmap(header);
    // The pixels are decoded once, straight into the page's own image.
    QImage image = pageFor(header);
    formats::BmpReader::decode(header, file, pixelsOf(image));
    return Bitmap{std::move(image), header.dib.format};
}

Bitmap readBitmap(QFile& file) {
    formats::BmpHeader header;
    formats::BytesNeeded rows; // what the reader asks of the stored rows; nothing for run-length codes
    {
        const QByteArray held = readBitmapHeaders(file);
        const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(held.constData()),
                                                  std::size_t(held.size())};
        header = formats::BmpReader::readHeader(bytes);
        if (!isRunLength(header))
            rows = formats::BmpReader::bytesNeeded(bytes).value_or(formats::BytesNeeded{});
    }
    if (header.width() == 0 || header.height() == 0)
        return emptyBitmap(header);
    QImage image = pageFor(header);
    // Run-length codes are decoded from the page's own copy of the file, which it keeps while unchanged;
    // other rows go from the file to the page through a band, never the whole file beside the page.
    if (isRunLength(header))
        formats::BmpReader::decode(header, header.dib.format.original, pixelsOf(image));
    else
        decodeRowsFrom(file, header, rows, pixelsOf(image));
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

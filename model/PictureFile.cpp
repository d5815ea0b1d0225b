#include "model/PictureFile.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "formats/KindsTable.h"
#include "model/BitmapFile.h"
#include "model/FileSave.h"
#include "model/IconFile.h"
#include "model/MetafileFile.h"
#include "model/ReadableFile.h"
#include "model/StagedRead.h"

#include <QDir>
#include <QFile>

namespace {

std::string shownPath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

std::span<const std::uint8_t> byteSpan(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace

Picture PictureFile::read(const QString& path) {
    const std::string name = path.toStdString();
    const std::string_view extension = formats::KindsTable::extensionOf(name);
    const formats::KindRow* row = formats::KindsTable::find(extension);
    if (!row)
        throw Failure(Messages::unknownExtension(extension));

    // What the kind can use is read and the file closed before its bytes are decoded; a file changed
    // under a mapping could end the program, a copy cannot. A bitmap's rows are the exception: decoded a
    // band at a time as they are read, they never stand whole beside the page.
    QFile file;
    if (!openRegularFile(file, path))
        throw Failure(Messages::cannotOpenFile(shownPath(path)));
    if (row->kind == formats::PictureKind::Bitmap)
        return readBitmap(file);
    const QByteArray content = readUsableBytes(file, row->kind);
    file.close();
    if (row->kind == formats::PictureKind::Icon)
        return readIcon(byteSpan(content));
    return readMetafile(byteSpan(content));
}

QByteArray PictureFile::bytes(const Picture& picture, const QString& fileName) {
    const auto copied = [](const std::vector<std::uint8_t>& bytes) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    };
    if (const auto* bitmap = std::get_if<Bitmap>(&picture))
        return bitmapBytes(*bitmap);
    if (const auto* icon = std::get_if<IconPicture>(&picture))
        return copied(icon->fileBytes);
    if (const auto* metafile = std::get_if<MetafilePicture>(&picture))
        return copied(
            metafileBytes(*metafile, !metafile->enhanced || savesAsPlaceableWmf(fileName.toStdString())));
    return {}; // a page not yet drawn on is an empty bitmap
}

void PictureFile::write(const Picture& picture, const QString& path) {
    writeFile(path, byteSpan(bytes(picture, path)));
}

void PictureFile::writeFile(const QString& path, std::span<const std::uint8_t> content) {
    saveFileContent(path, content);
}

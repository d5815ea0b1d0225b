#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

// Readable texts in the tests' failure reports.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// The pictures of tests/data/files (made by ImageMagick and Pillow, see make-fixtures.sh) and small
// helpers for the files the tests make.
namespace FileFixtures {

// A fixture's full name; on Windows with the drive that a path given by the build lacks (Wine's Z: for a
// Unix one), so that a file dialog takes it as typed.
inline QString path(const char* name) {
    const QFileInfo file(QStringLiteral(VALDRINE_FILES_DATA "/") + QString::fromLatin1(name));
    return QDir::cleanPath(file.absoluteFilePath());
}

inline QByteArray contentOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline QByteArray contentOf(const char* fixture) {
    return contentOf(path(fixture));
}

inline void writeContent(const QString& file, const QByteArray& content) {
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray toByteArray(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// A little-endian field of a file.
inline std::uint32_t field(const QByteArray& file, int offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | std::uint8_t(file.at(offset + i));
    return value;
}

// The file's pixels as ImageMagick's own reader decodes them (opaque RGB32), or a null image when the
// real ImageMagick is not installed.
inline QImage decodedByImageMagick(const QString& file) {
    if (!QFile::exists(QStringLiteral("/usr/bin/convert")))
        return {};
    QProcess magick;
    magick.start(QStringLiteral("/usr/bin/convert"),
                 {file, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("ppm:-")});
    magick.waitForFinished(60000);
    QImage image;
    image.loadFromData(magick.readAllStandardOutput(), "PPM");
    return image.convertToFormat(QImage::Format_RGB32);
}

// The names of the entries of a folder, sorted.
inline QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

} // namespace FileFixtures

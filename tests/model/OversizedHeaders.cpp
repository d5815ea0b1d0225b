#include "OversizedHeaders.h"

#include "FileFixtures.h"
#include "model/PictureFile.h"

#include <QFile>
#include <QtEndian>
#include <cstdint>

namespace OversizedHeaders {

namespace {

using FileFixtures::contentOf;

// `bytes` with the little-endian 32-bit field at `at` set to `value`.
QByteArray withField(QByteArray bytes, int at, std::uint32_t value) {
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

QImage shownBy(const char* fixture) {
    return *shownImage(PictureFile::read(FileFixtures::path(fixture)));
}

} // namespace

std::vector<Case> cases() {
    // Past the largest picture (a little over 1 GiB), inside the file.
    constexpr std::uint32_t beyond = 3u << 29;
    const QByteArray bmp = contentOf("page-100x50.bmp");
    const QByteArray ico = contentOf("../ico/sizes.ico");
    const QByteArray emf = contentOf("../emf/shapes-lo.emf");
    const QByteArray wmf = contentOf("../wmf/shapes-ink.wmf");
    constexpr int bmpOffset = 10, bmpHeaderSize = 14, bmpColorsUsed = 46;
    constexpr int icoSize = 6 + 8, icoOffset = 6 + 12; // of the first image
    constexpr int emfHeaderSize = 4, emfBytes = 48;
    constexpr int wmfWords = 22 + 6, wmfRecords = 22 + 18;
    // A record of `beyond` bytes after the metafile header: its size in words, then its function.
    const QByteArray wmfRecord =
        withField(wmf.left(wmfRecords) + QByteArray(6, '\x13'), wmfRecords, beyond / 2);
    const QByteArray emfHeader = withField(withField(emf, emfHeaderSize, beyond), emfBytes, beyond);
    const QByteArray bmpHeader = withField(bmp, bmpHeaderSize, beyond);

    const QImage bitmap = shownBy("page-100x50.bmp");
    QImage white = bitmap.copy();
    white.fill(Qt::white);
    const char* const stream = "Erreur de lecture du flux";
    const char* const icon = "Image ic\u00f4ne incorrecte";
    const char* const metafile = "MetaFichier incorrect";
    return {
        {"an enhanced metafile of 1.5 GiB", "grand.emf", withField(emf, emfBytes, beyond), stream, {}},
        {"an enhanced metafile header record of 1.5 GiB", "entete.emf", emfHeader, stream, {}},
        {"an icon image of 1.5 GiB", "grand.ico", withField(ico, icoSize, beyond), icon, {}},
        {"an icon image at 1.5 GiB", "loin.ico", withField(ico, icoOffset, beyond), icon, {}},
        {"a bitmap information header of 1.5 GiB", "entete.bmp", bmpHeader, stream, {}},
        {"a placeable metafile record of 1.5 GiB", "enregistrement.wmf", wmfRecord, metafile, {}},
        // A bitmap's pixels past what is read are white, and a Windows metafile's size is only a hint.
        {"a bitmap's pixels at 1.5 GiB", "loin.bmp", withField(bmp, bmpOffset, beyond), nullptr, white},
        {"a colour table of 1.5 GiB beside 24-bit pixels", "table.bmp",
         withField(bmp, bmpColorsUsed, beyond / 4), nullptr, bitmap},
        {"the same, the pixels after it", "apres-table.bmp",
         withField(withField(bmp, bmpColorsUsed, beyond / 4), bmpOffset, 0), nullptr, white},
        {"a placeable metafile of 1.5 GiB", "grand.wmf", withField(wmf, wmfWords, beyond / 2), nullptr,
         shownBy("../wmf/shapes-ink.wmf")},
    };
}

bool makeSparse(const QString& path, const QByteArray& header, qint64 size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(header) == header.size() && file.resize(size);
}

} // namespace OversizedHeaders

// Opening reads a file in stages: what it holds of a picture shows as the whole file does; a header that
// announces more than the largest picture accepted is answered from its bytes alone, in opening and in
// the dialog's preview, with the message or the picture that reading up to the largest picture gave;
// and the largest picture itself still opens whole.
#include "model/StagedRead.h"

#include "FileFixtures.h"
#include "OversizedHeaders.h"
#include "app/files/PicturePreview.h"
#include "base/Failure.h"
#include "formats/KindsTable.h"
#include "model/BitmapFile.h"
#include "model/IconFile.h"
#include "model/MetafileFile.h"
#include "model/PictureFile.h"
#include "model/ReadableFile.h"
#include "support/PreviewRead.h"
#include "support/ScriptedDesktop.h"

#include <QDirIterator>
#include <QLabel>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace OversizedHeaders;

// Far less than the file, far more than its headers.
constexpr qint64 little = 64 * 1024;

// Bytes this process has read so far, as the kernel counts them.
qint64 bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    EXPECT_TRUE(io.open(QIODevice::ReadOnly));
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// What the staged read of `path` holds, and how far it read the file.
struct Staged {
    qint64 held = -1;
    qint64 read = -1;
};

Staged staged(const QString& path) {
    QFile file;
    if (!openRegularFile(file, path))
        return {};
    const formats::KindRow* row =
        formats::KindsTable::find(formats::KindsTable::extensionOf(path.toStdString()));
    const qint64 held = readUsableBytes(file, row->kind).size();
    return {held, file.pos()};
}

// What `read` shows, or the message it fails with.
struct Outcome {
    std::string failure;
    QImage shown;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << (outcome.failure.empty() ? "shows a picture" : outcome.failure);
}

Outcome outcomeOf(const std::function<Picture()>& read) {
    try {
        return {{}, *shownImage(read())};
    } catch (const Failure& failure) {
        return {failure.what(), {}};
    }
}

// The picture that the reader of the kind that `name` names makes of the whole of `file`.
Outcome wholeFileOutcome(const QString& name, const QByteArray& file) {
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(file.constData()),
                                              std::size_t(file.size())};
    switch (formats::KindsTable::find(formats::KindsTable::extensionOf(name.toStdString()))->kind) {
    case formats::PictureKind::Bitmap:
        return outcomeOf([&] { return Picture(readBitmap(bytes)); });
    case formats::PictureKind::Icon:
        return outcomeOf([&] { return Picture(readIcon(bytes)); });
    case formats::PictureKind::Metafile:
        return outcomeOf([&] { return Picture(readMetafile(bytes)); });
    }
    return {};
}

// Every picture of the test data, and each bitmap again with its pixel offset unset (the pixels then
// follow the stored masks and the colour table) and with a colour table of 3 entries announced besides.
TEST(StagedRead, WhatOpeningReadsOfAPictureShowsAsTheWholeFileDoes) {
    QTemporaryDir folder;
    int pictures = 0;
    QDirIterator data(FileFixtures::path(".."), {"*.bmp", "*.ico", "*.emf", "*.wmf"}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (data.hasNext()) {
        const QString fixture = data.next();
        const QByteArray content = FileFixtures::contentOf(fixture);
        std::vector<QByteArray> variants{content};
        if (fixture.endsWith(QLatin1String(".bmp")) && content.size() >= 54) {
            QByteArray unset = content;
            qToLittleEndian<quint32>(0, unset.data() + 10);
            variants.push_back(unset);
            if (FileFixtures::field(content, 14, 4) >= 40) {
                qToLittleEndian<quint32>(3, unset.data() + 46);
                variants.push_back(unset);
            }
        }
        for (std::size_t i = 0; i < variants.size(); ++i) {
            SCOPED_TRACE(fixture.toStdString() + " variant " + std::to_string(i));
            const QString file = folder.filePath(QFileInfo(fixture).fileName());
            FileFixtures::writeContent(file, variants[i]);
            EXPECT_EQ(outcomeOf([&] { return PictureFile::read(file); }),
                      wholeFileOutcome(file, variants[i]));
            ++pictures;
        }
    }
    EXPECT_GE(pictures, 60);
}

TEST(StagedRead, AHeaderAnnouncingMoreThanTheLargestPictureIsAnsweredFromItsBytes) {
    ScriptedDesktop desktop;
    PicturePreview preview(desktop, nullptr);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.row);
        QTemporaryDir folder;
        const QString file = folder.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(makeSparse(file, c.header, fileSize));

        const Staged read = staged(file);
        EXPECT_LE(read.held, little);
        EXPECT_LE(read.read, little);

        // Opening and the preview read the file in the same stages.
        const qint64 before = bytesReadSoFar();
        const Outcome opened = outcomeOf([&] { return PictureFile::read(file); });
        showRead(preview, file);
        EXPECT_LE(bytesReadSoFar() - before, 16 * little);

        EXPECT_EQ(opened, (Outcome{c.failure ? c.failure : "", c.shown}));
        EXPECT_EQ(preview.captionLine()->text(),
                  c.failure ? QStringLiteral("Image :")
                            : QStringLiteral(" (%1x%2)").arg(c.shown.width()).arg(c.shown.height()));
        EXPECT_EQ(preview.picture().value_or(QImage()), c.shown);
    }
}

// Opening reads a bitmap's rows a band of about 256 KiB at a time: a bitmap of several bands, stored
// either way up, shows as its whole bytes do, wherever the file ends (inside the last band, at a band's
// end, inside a row, within its first pixel).
TEST(StagedRead, ABitmapOfManyBandsShowsAsItsWholeBytesDoWhereverItEnds) {
    constexpr int width = 1000;
    constexpr int height = 250;
    constexpr qint64 rowBytes = 3000;
    constexpr qint64 band = 87 * rowBytes; // the whole rows of 256 KiB
    struct Row {
        const char* name;
        bool topDown;
        qint64 pixelBytes;
    } const rows[] = {
        {"whole, bottom-up", false, height * rowBytes},
        {"whole, top-down", true, height * rowBytes},
        {"cut at the end of the second band", false, 2 * band},
        {"cut inside a row of the second band", false, band + 1500},
        {"cut inside a row, top-down", true, band + 1500},
        {"cut inside the first pixel", false, 2},
        {"cut after the first pixel", true, 3},
    };
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bandes.bmp"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray content(54 + row.pixelBytes, '\0');
        content[0] = 'B';
        content[1] = 'M';
        qToLittleEndian<quint32>(54, content.data() + 10);
        qToLittleEndian<quint32>(40, content.data() + 14);
        qToLittleEndian<qint32>(width, content.data() + 18);
        qToLittleEndian<qint32>(row.topDown ? -height : height, content.data() + 22);
        qToLittleEndian<quint16>(1, content.data() + 26);
        qToLittleEndian<quint16>(24, content.data() + 28);
        for (qint64 i = 54; i < content.size(); ++i)
            content[i] = char((i * 7 + i / rowBytes * 13) % 251);
        FileFixtures::writeContent(file, content);
        const Outcome opened = outcomeOf([&] { return PictureFile::read(file); });
        EXPECT_EQ(opened, wholeFileOutcome(file, content));
        EXPECT_EQ(opened.shown.size(), QSize(width, height));
    }
}

// 2^28 pixels of 32 bits (1 GiB) after a 54-byte header: the largest bitmap accepted, its last stored
// pixel, the top row's right end, red.
TEST(StagedRead, TheLargestBitmapAcceptedStillOpensWhole) {
    constexpr int side = 16384;
    QByteArray header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    qToLittleEndian<quint32>(54, header.data() + 10);
    qToLittleEndian<quint32>(40, header.data() + 14);
    qToLittleEndian<quint32>(side, header.data() + 18);
    qToLittleEndian<quint32>(side, header.data() + 22);
    qToLittleEndian<quint16>(1, header.data() + 26);
    qToLittleEndian<quint16>(32, header.data() + 28);
    const qint64 size = 54 + qint64{side} * side * 4;
    ASSERT_LE(size, qint64(maxPictureFileBytes));
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("plus-grand.bmp"));
    ASSERT_TRUE(makeSparse(file, header, size));
    {
        QFile end(file);
        ASSERT_TRUE(end.open(QIODevice::ReadWrite) && end.seek(size - 4));
        ASSERT_EQ(end.write(QByteArray("\0\0\xff\0", 4)), 4);
    }

    const QImage image = *shownImage(PictureFile::read(file));
    ASSERT_EQ(image.size(), QSize(side, side));
    EXPECT_EQ(image.pixel(side - 1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(side - 2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(0, side - 1), qRgb(0, 0, 0));
}

// An enhanced metafile's announced size is read whole up to the largest picture's bytes, and not at all
// past them.
TEST(StagedRead, AnEnhancedMetafileIsReadUpToTheLargestPictureExactly) {
    const QByteArray emf = FileFixtures::contentOf("../emf/shapes-lo.emf");
    constexpr qint64 cap = qint64(maxPictureFileBytes);
    struct Row {
        qint64 announced;
        bool whole;
    } const rows[] = {{cap, true}, {cap + 4, false}};
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("limite.emf"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.announced);
        QByteArray header = emf;
        qToLittleEndian(quint32(row.announced), header.data() + 48);
        ASSERT_TRUE(makeSparse(file, header, cap + 4));
        const Staged read = staged(file);
        if (row.whole)
            EXPECT_EQ(read.held, cap);
        else
            EXPECT_LE(read.held, little);
        EXPECT_EQ(read.read, read.held);
    }
}

} // namespace

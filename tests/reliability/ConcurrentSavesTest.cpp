// Two saves of one file at the same moment, both written into the file itself: they take turns, so the
// file ends with one picture whole, never a mix of the two.
#ifndef _WIN32
#ifndef _WIN32
#include "AsUser.h"
#endif
#include "ChildProcess.h"
#endif
#include "SaveSupport.h"
#include "model/FileSave.h"
#include "model/PictureFile.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using namespace SaveSupport;

// Pictures of different sizes: a save that cuts the file to its own size must not cut the other's.
#ifndef _WIN32
QImage picture(int seed, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x * seed, y + seed, (x + y) ^ seed);
    }
    return image;
}
#endif

TEST(ConcurrentSaves, TwoSavesOfAHardLinkedFileLeaveOnePictureWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "saves in place, taking turns by flock, in forked children: POSIX; a Windows save is "
                    "a new file put in place of the old (QSaveFile)";
#else
    QTemporaryDir temporary;
    const QString file = temporary.filePath(QStringLiteral("dessin.bmp"));
    const Bitmap first{picture(3, 1500, 1500), {}};
    const Bitmap second{picture(5, 1000, 1200), {}};
    const QByteArray firstBytes = PictureFile::bytes(first, file);
    const QByteArray secondBytes = PictureFile::bytes(second, file);
    ASSERT_TRUE(writeContent(file, oldBytes()));
    ASSERT_EQ(
        link(QFile::encodeName(file), QFile::encodeName(temporary.filePath(QStringLiteral("autre.bmp")))), 0);

    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(writeContent(file, oldBytes()));
        // Both children wait on one pipe and start when it is closed.
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        const auto saver = [&](const QByteArray& bytes) {
            return startInChild([&] {
                close(start[1]);
                char go;
                if (read(start[0], &go, 1) != 0)
                    return std::string("no start");
                return outcomeOf([&] {
                    saveFileContent(file, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                    std::size_t(bytes.size())));
                });
            });
        };
        // Each picture starts first in turn, so that either may be written last.
        const Child one = saver(round % 2 ? firstBytes : secondBytes);
        const Child other = saver(round % 2 ? secondBytes : firstBytes);
        close(start[0]);
        close(start[1]);
        const std::string outcomes[] = {waitFor(one), waitFor(other)};

        const QByteArray onDisk = contentOf(file);
        EXPECT_TRUE(onDisk == firstBytes || onDisk == secondBytes)
            << "a file of " << onDisk.size() << " bytes that is neither picture";
        for (const std::string& outcome : outcomes)
            EXPECT_TRUE(outcome == "done" ||
                        outcome == "Impossible de cr\u00e9er le fichier " + file.toStdString())
                << outcome;
        EXPECT_EQ(entriesOf(temporary.path()),
                  (QStringList{QStringLiteral("autre.bmp"), QStringLiteral("dessin.bmp")}));
    }
#endif
}

} // namespace

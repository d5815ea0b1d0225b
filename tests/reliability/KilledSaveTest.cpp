// A save killed at any moment loses nothing: the file written in place holds the old picture or the new
// one whole, or else the copy of its old bytes that the save keeps beside it does.
#ifndef _WIN32
#include "ChildProcess.h"
#endif
#include "SaveSupport.h"
#include "model/PictureFile.h"

#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using namespace SaveSupport;

#ifndef _WIN32
QImage largePicture(int seed) {
    QImage image(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x + seed, y * seed, x ^ y);
    }
    return image;
}

// The copies of the old bytes that a save left beside `leaf` in `folder`, as their contents.
QList<QByteArray> copiesBeside(const QString& folder, const QString& leaf) {
    const QRegularExpression copyName(QRegularExpression::anchoredPattern(QRegularExpression::escape(leaf) +
                                                                          QStringLiteral("\\.[a-z0-9]{6}~")));
    QList<QByteArray> copies;
    for (const QString& entry : entriesOf(folder))
        if (copyName.match(entry).hasMatch())
            copies << contentOf(folder + u'/' + entry);
    return copies;
}
#endif

TEST(KilledSave, AKillWhileWritingInPlaceLeavesTheOldBytesOnDisk) {
#ifdef _WIN32
    GTEST_SKIP() << "a forked child killed while it writes in place: POSIX; a Windows save writes a new file "
                    "and puts it in place only once whole (QSaveFile)";
#else
    QTemporaryDir temporary;
    const QString file = temporary.filePath(QStringLiteral("dessin.bmp"));
    // A second name makes the save write into the file itself.
    const QString second = temporary.filePath(QStringLiteral("autre.bmp"));
    const Bitmap oldPage{largePicture(1), {}};
    const Bitmap newPage{largePicture(2), {}};
    const QByteArray oldPicture = PictureFile::bytes(oldPage, file);
    const QByteArray newPicture = PictureFile::bytes(newPage, file);
    ASSERT_TRUE(writeContent(file, oldPicture));
    ASSERT_EQ(link(QFile::encodeName(file), QFile::encodeName(second)), 0);

    const auto saveInChild = [&] {
        return startInChild([&] {
            PictureFile::write(newPage, file);
            return std::string("done");
        });
    };
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(waitFor(saveInChild()), "done");
    const auto whole = std::chrono::steady_clock::now() - started;

    // The kills close in on the moment the new bytes are written: between the latest kill that left the
    // old picture and the earliest that left the new one, the middle and a random point in turn.
    using Clock = std::chrono::steady_clock;
    Clock::duration oldUntil{}, newFrom = whole;
    int midway = 0;
    constexpr int kills = 40;
    // On a busy machine the moment is harder to meet: then more kills, until one meets it.
    int k = 0;
    for (; k < kills || (midway == 0 && k < 4 * kills); ++k) {
        if (oldUntil >= newFrom)
            oldUntil = {}, newFrom = whole; // the timing moved: search the whole save again
        const double at = k % 2 ? QRandomGenerator::global()->generateDouble() : 0.5;
        const auto delay = oldUntil + std::chrono::duration_cast<Clock::duration>((newFrom - oldUntil) * at);
        SCOPED_TRACE("killed after " +
                     std::to_string(std::chrono::duration<double, std::milli>(delay).count()) + " ms");
        ASSERT_TRUE(writeContent(file, oldPicture));
        const Child child = saveInChild();
        std::this_thread::sleep_for(delay);
        kill(child.pid, SIGKILL);
        waitFor(child);

        const QByteArray onDisk = contentOf(file);
        const QList<QByteArray> copies = copiesBeside(temporary.path(), QStringLiteral("dessin.bmp"));
        if (onDisk == oldPicture) {
            oldUntil = delay;
        } else if (onDisk == newPicture) {
            newFrom = delay;
        } else {
            ++midway;
            EXPECT_EQ(copies.size(), 1) << "the file holds neither picture";
        }
        for (const QByteArray& copy : copies)
            EXPECT_TRUE(copy == oldPicture) << "a copy of " << copy.size() << " bytes, not the old picture";
        for (const QString& entry : entriesOf(temporary.path()))
            if (entry != QStringLiteral("dessin.bmp") && entry != QStringLiteral("autre.bmp"))
                QFile::remove(temporary.filePath(entry));
    }
    // Else no kill met the save while it wrote, and the case was not tried.
    EXPECT_GT(midway, 0);
    std::printf("[ %d of %d kills met the save while it wrote into the file ]\n", midway, k);
#endif
}

} // namespace

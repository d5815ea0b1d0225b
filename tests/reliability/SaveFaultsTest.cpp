// Saving when the system refuses: the failure box says why, and the file that was there keeps its bytes,
// with no temporary file left beside it.
#ifndef _WIN32
#include "ChildProcess.h"
#include "ReadOnlyFolder.h"
#endif
#include "SaveSupport.h"
#ifndef _WIN32
#include "SmallFileSystem.h"
#endif
#include "base/Failure.h"
#include "model/PictureFile.h"

#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using namespace SaveSupport;

QString cannotCreate(const QString& path) {
    return QStringLiteral("Impossible de cr\u00e9er le fichier ") + QDir::toNativeSeparators(path) + u'.';
}
const QString writeFailed = QStringLiteral("Erreur d'\u00e9criture dans le flux.");

TEST(SaveFaults, AReadOnlyFolderRefusesANewFileAndTakesTheOldFileInPlace) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder that refuses new files to its owner: POSIX modes and mounts; a Windows "
                    "folder's read-only attribute does not refuse them";
#else
    QTemporaryDir temporary;
    const QString folder = temporary.filePath(QStringLiteral("lecture-seule"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString old = folder + QStringLiteral("/dessin.bmp");
    ASSERT_TRUE(writeContent(old, oldBytes()));
    const ReadOnlyFolder readOnly(folder);
    if (readOnly.method().isEmpty())
        GTEST_SKIP() << "no way to make a read-only folder here: " << readOnly.why().toStdString();
    std::printf("[ read-only folder made by %s ]\n", qPrintable(readOnly.method()));

    // A new file is refused. The existing file, which may still be written, is written in place, unless
    // its whole file system is read-only.
    const bool fileSystemReadOnly = readOnly.method() == QStringLiteral("read-only bind mount");
    for (const QString& name : {QStringLiteral("nouveau.bmp"), QStringLiteral("dessin.bmp")}) {
        FormDriver driver;
        const QString path = folder + u'/' + name;
        answer(driver, path);
        driver.form->comsave->click();
        const bool saved = name == QStringLiteral("dessin.bmp") && !fileSystemReadOnly;
        EXPECT_EQ(takeBoxes(driver), saved ? QStringList() : QStringList{cannotCreate(path)})
            << qPrintable(name);
        EXPECT_EQ(contentOf(old), saved ? PictureFile::bytes(driver.form->page.picture(), path) : oldBytes())
            << qPrintable(name);
        EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("dessin.bmp")}) << qPrintable(name);
    }
#endif
}

TEST(SaveFaults, AMissingFolderRefusesTheSaveAndIsNotMade) {
    QTemporaryDir temporary;
    const QString path = temporary.filePath(QStringLiteral("absent/dessin.bmp"));
    FormDriver driver;
    answer(driver, path);
    driver.form->comsave->click();
    EXPECT_EQ(takeBoxes(driver), QStringList{cannotCreate(path)});
    EXPECT_EQ(entriesOf(temporary.path()), QStringList());
}

// The size limit of `ulimit -f` (RLIMIT_FSIZE) set in a child, with SIGXFSZ at its default action, as a
// shell leaves it: writes fail part way, and the signal that would end the program is the save's to
// ignore.
TEST(SaveFaults, AFileSizeLimitFailsTheWritePartWayAndKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "a file-size limit (setrlimit) in a forked child: POSIX; a Windows process has none";
#else
    FormDriver driver;
    const Picture& page = driver.form->page.picture();
    const QTemporaryDir temporary;
    const QString path = temporary.filePath(QStringLiteral("dessin.bmp"));
    const QByteArray newBytes = PictureFile::bytes(page, path);
    const auto size = rlim_t(newBytes.size());
    ASSERT_GT(size, 64 * 1024u); // the page is far larger than the smaller limits

    struct Case {
        const char* name;
        rlim_t limit; // RLIM_INFINITY: none
        bool saved;
    } const cases[] = {
        {"no limit", RLIM_INFINITY, true},    {"limit at the file's size", size, true},
        {"one byte short", size - 1, false},  {"16 KiB", 16 * 1024, false},
        {"nothing may be written", 0, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeContent(path, oldBytes()));
        const std::string result = runInChild([&] {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = c.limit;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return std::string("setrlimit failed");
            std::signal(SIGXFSZ, SIG_DFL);
            try {
                PictureFile::write(page, path);
            } catch (const Failure& failure) {
                return std::string(failure.what());
            }
            return std::string("saved");
        });
        const QByteArray expected = c.saved ? newBytes : oldBytes();
        EXPECT_EQ(result, c.saved ? "saved" : "Erreur d'\u00e9criture dans le flux") << c.name;
        EXPECT_EQ(contentOf(path), expected) << c.name;
        EXPECT_EQ(entriesOf(temporary.path()), QStringList{QStringLiteral("dessin.bmp")}) << c.name;
    }
#endif
}

TEST(SaveFaults, AFullFileSystemFailsTheWriteAndKeepsTheOldFile) {
#ifdef _WIN32
    GTEST_SKIP() << "a small tmpfs in the test's own mount namespace: Linux";
#else
    const QTemporaryDir temporary;
    const QString folder = temporary.filePath(QStringLiteral("petit"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const SmallFileSystem small(folder, 64);
    if (!small.mounted())
        GTEST_SKIP() << "no full file system test: " << small.why().toStdString();
    std::printf("[ a 64 KiB tmpfs filled by the save ]\n");
    const QString path = folder + QStringLiteral("/dessin.bmp");
    ASSERT_TRUE(writeContent(path, oldBytes()));

    FormDriver driver;
    answer(driver, path);
    driver.form->comsave->click();
    EXPECT_EQ(takeBoxes(driver), QStringList{writeFailed});
    EXPECT_EQ(contentOf(path), oldBytes());
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("dessin.bmp")});

    // The space the failed save took is free again: a picture that fits is saved in its place.
    QImage tiny(8, 8, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    driver.form->page.replace(Bitmap{tiny, {}});
    driver.form->comsave->click();
    EXPECT_EQ(takeBoxes(driver), QStringList());
    EXPECT_EQ(contentOf(path), PictureFile::bytes(driver.form->page.picture(), path));
#endif
}

} // namespace

#include "model/PictureFile.h"

#include "FileFixtures.h"
#include "base/Failure.h"
#include "model/BitmapFile.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

using namespace FileFixtures;

// The message of the Failure that `action` throws, or "(none)".
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "(none)";
}

QSize sizeOf(const Picture& picture) {
    return std::get<Bitmap>(picture).image.size();
}

struct OpenCase {
    const char* name;    // made in a fresh folder; a "/" makes the folders before it
    QByteArray content;  // what the file holds
    bool make;           // false: the file is not made
    const char* failure; // nullptr: opens; "%s" stands for the full path
    QSize size;          // of the bitmap opened
};

TEST(PictureFile, OpensByTheExtensionOrFailsWithTheExactText) {
    const QByteArray bmp = contentOf("page-100x50.bmp");
    ASSERT_FALSE(bmp.isEmpty());
    const OpenCase cases[] = {
        {"photo.bmp", bmp, true, nullptr, {100, 50}},
        {"photo.BMP", bmp, true, nullptr, {100, 50}},
        {"photo.bMp", bmp, true, nullptr, {100, 50}},
        {"archive.tar.bmp", bmp, true, nullptr, {100, 50}},
        {"dossier.v2/photo.bmp", bmp, true, nullptr, {100, 50}},
        {"vide.bmp", {}, true, nullptr, {0, 0}},
        {"notes.txt", bmp, true, "Extension de fichier graphique inconnue (.txt)", {}},
        {"notes.Txt", bmp, true, "Extension de fichier graphique inconnue (.Txt)", {}},
        {"sans-point", bmp, true, "Extension de fichier graphique inconnue (.)", {}},
        {"point-final.", bmp, true, "Extension de fichier graphique inconnue (.)", {}},
        {"dossier.bmp/image", bmp, true, "Extension de fichier graphique inconnue (.)", {}},
        {"photo.png", bmp, true, "Extension de fichier graphique inconnue (.png)", {}},
        {"absent.bmp", {}, false, "Impossible d'ouvrir le fichier %s", {}},
        {"absent.txt", {}, false, "Extension de fichier graphique inconnue (.txt)", {}},
        {"signature.bmp",
         bytes({'B', 'A', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 40, 0}),
         true,
         "Image bitmap incorrecte",
         {}},
        {"court.bmp", bytes({'B', 'M', 0x3A, 0, 0}), true, "Erreur de lecture du flux", {}},
        {"icone.ico", bytes({0, 0, 2, 0, 1, 0}), true, "Image ic\u00f4ne incorrecte", {}},
        {"dessin.wmf", QByteArray(40, 'x'), true, "MetaFichier incorrect", {}},
        {"dessin.EMF", QByteArray(120, '\0'), true, "MetaFichier incorrect", {}},
    };
    for (const OpenCase& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QString::fromUtf8(c.name));
        if (c.make) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            writeContent(file, c.content);
        }
        std::string expected = c.failure ? c.failure : "(none)";
        if (const auto at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, QDir::toNativeSeparators(file).toStdString());
        Picture picture;
        EXPECT_EQ(failureOf([&] { picture = PictureFile::read(file); }), expected) << c.name;
        if (!c.failure) {
            ASSERT_TRUE(std::holds_alternative<Bitmap>(picture)) << c.name;
            EXPECT_EQ(sizeOf(picture), c.size) << c.name;
        }
    }
}

TEST(PictureFile, AFolderNamedLikeAPictureCannotBeOpened) {
    QTemporaryDir folder;
    const QString named = folder.filePath(QStringLiteral("dossier.bmp"));
    QDir().mkdir(named);
    EXPECT_EQ(failureOf([&] { PictureFile::read(named); }),
              "Impossible d'ouvrir le fichier " + QDir::toNativeSeparators(named).toStdString());
}

TEST(PictureFile, ABitmapOpenedHasThePixelsOfAnotherReader) {
    const Picture picture = PictureFile::read(path("page-100x50.bmp"));
    const QImage& ours = std::get<Bitmap>(picture).image;
    const QImage theirs = QImage(path("page-100x50.bmp")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(theirs.size(), QSize(100, 50));
    EXPECT_EQ(ours, theirs);
}

// Writers get a Windows metafile's size in its header wrong now and then: the records past it are still the
// picture's, shown and saved back with it.
TEST(PictureFile, AWindowsMetafileKeepsTheRecordsPastTheSizeItsHeaderGives) {
    const QByteArray whole = contentOf(path("../wmf/shapes-ink.wmf"));
    ASSERT_GT(whole.size(), 200);
    QByteArray understated = whole;
    constexpr int sizeField = 22 + 6; // after the placeable header, in 16-bit words
    understated[sizeField] = 9;       // the metafile header alone
    understated[sizeField + 1] = understated[sizeField + 2] = understated[sizeField + 3] = 0;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("taille.wmf"));
    writeContent(file, understated);

    const Picture opened = PictureFile::read(file);
    const Picture told = PictureFile::read(path("../wmf/shapes-ink.wmf"));
    const auto& ours = std::get<MetafilePicture>(opened);
    EXPECT_EQ(
        QByteArray(reinterpret_cast<const char*>(ours.fileBytes.data()), qsizetype(ours.fileBytes.size())),
        understated);
    EXPECT_EQ(ours.shown, std::get<MetafilePicture>(told).shown);
}

QImage pattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 13, (x + y) * 3));
    return image;
}

struct SaveCase {
    const char* row;
    Picture picture;
    const char* name;
    QByteArray expected;
};

TEST(PictureFile, SavesEachPictureInItsOwnKindWhateverTheName) {
    const Bitmap page{pattern({13, 7}), {}};
    const QByteArray pageFile = bitmapBytes(page);
    ASSERT_TRUE(pageFile.startsWith("BM"));
    const std::vector<std::uint8_t> iconBytes = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 9, 9, 9};
    SaveCase cases[] = {
        {"bitmap", page, "dessin.bmp", pageFile},
        {"bitmap named as a metafile", page, "dessin.wmf", pageFile},
        {"bitmap named as text", page, "dessin.txt", pageFile},
        {"bitmap without pixels", Bitmap{QImage(0, 0, QImage::Format_RGB32), {}}, "vide.bmp", {}},
        {"page not drawn on yet", std::monostate{}, "vide.bmp", {}},
        {"icon, byte for byte", IconPicture{iconBytes, pattern({16, 16})}, "copie.bmp",
         toByteArray(iconBytes)},
    };
    for (const SaveCase& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QString::fromLatin1(c.name));
        PictureFile::write(c.picture, file);
        ASSERT_TRUE(QFile::exists(file)) << c.row;
        EXPECT_EQ(contentOf(file), c.expected) << c.row;
        EXPECT_EQ(entriesOf(folder.path()), QStringList(QFileInfo(file).fileName())) << c.row;
    }
}

TEST(PictureFile, ASavedBitmapReopensWithItsPixels) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("aller-retour.bmp"));
    const QImage pixels = pattern({31, 17});
    PictureFile::write(Bitmap{pixels, {}}, file);
    EXPECT_EQ(std::get<Bitmap>(PictureFile::read(file)).image, pixels);
    EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32), pixels); // and in Qt's reader
}

TEST(PictureFile, SavingReplacesAnExistingFileWhole) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("ancien.bmp"));
    writeContent(file, QByteArray(100000, 'z'));
    const Bitmap page{pattern({3, 2}), {}};
    PictureFile::write(page, file);
    EXPECT_EQ(contentOf(file), bitmapBytes(page));
}

struct CreateCase {
    const char* row;
    const char* name; // in a fresh folder
    bool makeFolderNamedSo;
};

TEST(PictureFile, AFileThatCannotBeMadeFailsAndLeavesNothing) {
    const CreateCase cases[] = {
        {"missing folder", "absent/dessin.bmp", false},
        {"a folder of that name", "dessin.bmp", true},
    };
    for (const CreateCase& c : cases) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QString::fromLatin1(c.name));
        if (c.makeFolderNamedSo)
            QDir().mkdir(file);
        const QStringList before = entriesOf(folder.path());
        EXPECT_EQ(failureOf([&] {
                      PictureFile::write(Bitmap{pattern({5, 5}), {}}, file);
                  }),
                  "Impossible de cr\u00e9er le fichier " + QDir::toNativeSeparators(file).toStdString())
            << c.row;
        EXPECT_EQ(entriesOf(folder.path()), before) << c.row;
    }
}

TEST(PictureFile, AReadOnlyFileRefusesTheSaveAndAReadOnlyFolderTakesItInPlace) {
#ifndef _WIN32 // where a read-only file is refused to every user
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only files; tests/reliability saves as another user";
#endif
    constexpr auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    constexpr auto writable = readOnly | QFileDevice::WriteOwner;
    const Bitmap page{pattern({5, 5}), {}};
    for (const bool folderReadOnly : {true, false}) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("ancien.bmp"));
        writeContent(file, "ancien contenu");
        QFile::setPermissions(folderReadOnly ? folder.path() : file, readOnly);
        EXPECT_EQ(failureOf([&] { PictureFile::write(page, file); }),
                  folderReadOnly
                      ? "(none)"
                      : "Impossible de cr\u00e9er le fichier " + QDir::toNativeSeparators(file).toStdString())
            << (folderReadOnly ? "folder" : "file");
        QFile::setPermissions(folderReadOnly ? folder.path() : file, writable);
        EXPECT_EQ(contentOf(file), folderReadOnly ? bitmapBytes(page) : QByteArray("ancien contenu"));
        EXPECT_EQ(entriesOf(folder.path()), QStringList(QStringLiteral("ancien.bmp")));
    }
}

#ifdef _WIN32
// A file that another program holds open without letting it be deleted, as a viewer may, cannot be
// replaced: the save fails as one that cannot make its file, leaving the old bytes and nothing beside.
TEST(PictureFile, AFileAnotherProgramHoldsOpenKeepsItsBytes) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("ouvert.bmp"));
    writeContent(file, "ancien contenu");
    const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(file).utf16()),
                                    GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string failure = failureOf([&] { PictureFile::write(Bitmap{pattern({5, 5}), {}}, file); });
    CloseHandle(held);
    EXPECT_EQ(failure, "Impossible de cr\u00e9er le fichier " + QDir::toNativeSeparators(file).toStdString());
    EXPECT_EQ(contentOf(file), QByteArray("ancien contenu"));
    EXPECT_EQ(entriesOf(folder.path()), QStringList(QStringLiteral("ouvert.bmp")));
}
#endif

} // namespace

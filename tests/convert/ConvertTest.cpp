#include "../metafile/EmfBuilder.h"
#include "../model/FileFixtures.h"
#include "../model/OversizedHeaders.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

using namespace FileFixtures;

struct Outcome {
    int exitCode;
    QString errors;
};

// The limits put on the converter's process, in bytes; 0 for none. POSIX ones, which Windows lacks.
struct Limits {
    std::uint64_t fileSize = 0;
    std::uint64_t addressSpace = 0;
};

#ifdef _WIN32
constexpr const char* noLimitsHere =
    "POSIX process limits (setrlimit): a Windows process has no file-size limit, and a job object's "
    "memory limit is not an address-space limit";
#endif

// Runs picture-convert IN OUT under `limits`.
Outcome convert(const QStringList& arguments, Limits limits = {}) {
    QProcess process;
    process.setProgram(QStringLiteral(PICTURE_CONVERT));
    process.setArguments(arguments);
#ifdef _WIN32
    if (limits.fileSize != 0 || limits.addressSpace != 0)
        ADD_FAILURE() << noLimitsHere;
#else
    process.setChildProcessModifier(
        [sizeLimit = rlim_t(limits.fileSize), memoryLimit = rlim_t(limits.addressSpace)] {
            if (sizeLimit != 0) {
                // The signal at its default action, as a shell leaves it: the converter must not be ended by
                // it.
                std::signal(SIGXFSZ, SIG_DFL);
                const rlimit limit{sizeLimit, sizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (memoryLimit != 0) {
                const rlimit limit{memoryLimit, memoryLimit};
                setrlimit(RLIMIT_AS, &limit);
            }
        });
#endif
    process.start();
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    // A Windows console program ends its lines with CR LF.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())
                                    .replace(QLatin1String("\r\n"), QLatin1String("\n"))};
}

TEST(Convert, WritesTheBitmapBackInItsOwnKind) {
    QTemporaryDir folder;
    for (const char* fixture : {"page-100x50.bmp", "palette-37x21.bmp", "page-2000x1500.bmp"}) {
        const QString out = folder.filePath(QStringLiteral("copie.bmp"));
        const Outcome run = convert({path(fixture), out});
        EXPECT_EQ(run.exitCode, 0) << fixture;
        EXPECT_EQ(run.errors, QString()) << fixture;
        const QByteArray in = contentOf(fixture), written = contentOf(out);
        EXPECT_EQ(field(written, 28, 2), field(in, 28, 2)) << fixture << ": bit count";
        EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32),
                  QImage(path(fixture)).convertToFormat(QImage::Format_RGB32))
            << fixture;
    }
}

TEST(Convert, WritesThePixelsAsPngForAPngName) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("copie.PNG"));
    ASSERT_EQ(convert({path("page-100x50.bmp"), out}).exitCode, 0);
    EXPECT_TRUE(contentOf(out).startsWith("\x89PNG"));
    EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32),
              QImage(path("page-100x50.bmp")).convertToFormat(QImage::Format_RGB32));
}

struct FailureCase {
    const char* row;
    const char* in;  // "%d" is the data folder, "%t" the test's own folder
    const char* out; // in the test's own folder
    const char* message;
};

TEST(Convert, AMetafileDrawnInPartIsWrittenWholeWithItsMessage) {
    // 200 rectangles combined by XOR over a frame of 1024 pixels: past the work of a picture of that size.
    EmfBuilder b(1024, 1024);
    b.record(20, {7}); // EMR_SETROP2, R2_XORPEN
    for (int i = 0; i < 200; ++i)
        b.record(43, {0, 0, 1024, 1024}); // EMR_RECTANGLE
    QTemporaryDir folder;
    const QString in = folder.filePath(QStringLiteral("croisements.emf"));
    const std::vector<std::uint8_t> bytes = b.bytes();
    writeContent(in, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    for (const char* out : {"copie.emf", "copie.wmf", "copie.png"}) {
        const Outcome run = convert({in, folder.filePath(QString::fromLatin1(out))});
        EXPECT_EQ(run.exitCode, 0) << out;
        EXPECT_EQ(
            run.errors,
            QStringLiteral("MetaFichier trop long \u00e0 dessiner : seule une partie en est affich\u00e9e\n"))
            << out;
    }
    EXPECT_EQ(contentOf(folder.filePath(QStringLiteral("copie.emf"))), contentOf(in));
    EXPECT_EQ(QImage(folder.filePath(QStringLiteral("copie.png"))).size(), QSize(1024, 1024));
}

TEST(Convert, AFailurePrintsTheFrenchMessageAndWritesNothing) {
    const FailureCase cases[] = {
        {"unknown extension", "%d/make-fixtures.sh", "copie.bmp",
         "Extension de fichier graphique inconnue (.sh)"},
        {"missing input", "%t/absent.bmp", "copie.bmp", "Impossible d'ouvrir le fichier %t/absent.bmp"},
        {"bad bitmap", "%t/mauvais.bmp", "copie.bmp", "Image bitmap incorrecte"},
        {"missing output folder", "%d/page-100x50.bmp", "absent/copie.bmp",
         "Impossible de cr\u00e9er le fichier %t/absent/copie.bmp"},
#ifndef _WIN32 // a Windows folder holds no named pipe
        {"a named pipe as input", "%t/tube.bmp", "copie.bmp", "Impossible d'ouvrir le fichier %t/tube.bmp"},
        {"a named pipe as output", "%d/page-100x50.bmp", "tube.bmp",
         "Impossible de cr\u00e9er le fichier %t/tube.bmp"},
#endif
    };
    for (const FailureCase& c : cases) {
        QTemporaryDir folder;
        writeContent(folder.filePath(QStringLiteral("mauvais.bmp")), QByteArray("XM") + QByteArray(60, '\0'));
        QStringList entries{QStringLiteral("mauvais.bmp")};
#ifndef _WIN32
        // With no writer and no reader: opening it to read or to write without care would wait forever.
        mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("tube.bmp"))).constData(), 0600);
        entries << QStringLiteral("tube.bmp");
#endif
        const auto expand = [&](QString text) {
            return text.replace(QLatin1String("%d"), QStringLiteral(VALDRINE_FILES_DATA))
                .replace(QLatin1String("%t"), folder.path());
        };
        const Outcome run =
            convert({expand(QString::fromUtf8(c.in)), folder.filePath(QString::fromUtf8(c.out))});
        EXPECT_EQ(run.exitCode, 1) << c.row;
        // The messages name a file as the system writes it.
        EXPECT_EQ(run.errors, QDir::toNativeSeparators(expand(QString::fromUtf8(c.message))) + u'\n')
            << c.row;
        EXPECT_EQ(entriesOf(folder.path()), entries) << c.row;
    }
}

TEST(Convert, AWrongUseShowsHowToUseIt) {
    const Outcome run = convert({QStringLiteral("un-seul")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.startsWith(QStringLiteral("Usage : picture-convert"))) << run.errors.toStdString();
}

TEST(Convert, AWriteStoppedByASizeLimitKeepsTheOldFileAndLeavesNoOther) {
#ifdef _WIN32
    GTEST_SKIP() << noLimitsHere;
#endif
    // The limit stands for a full disk or a quota: the temporary file cannot grow past 4 KiB.
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("ancien.bmp"));
    const QByteArray old = contentOf("palette-37x21.bmp");
    writeContent(out, old);
    for (const char* big : {"page-100x50.bmp", "page-2000x1500.bmp"}) {
        const Outcome run = convert({path(big), out}, {.fileSize = 4096});
        EXPECT_EQ(run.exitCode, 1) << big;
        EXPECT_EQ(run.errors, QStringLiteral("Erreur d'\u00e9criture dans le flux\n")) << big;
        EXPECT_EQ(contentOf(out), old) << big;
        EXPECT_EQ(entriesOf(folder.path()), QStringList(QStringLiteral("ancien.bmp"))) << big;
    }
    // Under the same limit a small picture is written.
    EXPECT_EQ(
        convert({path("palette-37x21.bmp"), folder.filePath(QStringLiteral("petit.bmp"))}, {.fileSize = 4096})
            .exitCode,
        0);
}

// Memory refused to the converter is a failure like any other: its message and exit status 1, nothing
// written. A metafile's picture of 8192 x 8192 needs 256 MiB, more than the 200 MiB address space allows;
// under the same limit a small one converts.
TEST(Convert, MemoryRefusedPrintsItsMessageAndWritesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << noLimitsHere;
#endif
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: an address-space limit stops it";
#endif
    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("grand.emf"));
    const QString small = folder.filePath(QStringLiteral("petit.emf"));
    const auto bytesOf = [](const EmfBuilder& b) {
        const std::vector<std::uint8_t> v = b.bytes();
        return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
    };
    writeContent(large, bytesOf(EmfBuilder(8192, 8192)));
    writeContent(small, bytesOf(EmfBuilder(512, 512)));
    constexpr std::uint64_t limit = 200 << 20;
    const Outcome refused =
        convert({large, folder.filePath(QStringLiteral("grand.png"))}, {.addressSpace = limit});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors, QStringLiteral("M\u00e9moire insuffisante\n"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("grand.png"))));
    EXPECT_EQ(
        convert({small, folder.filePath(QStringLiteral("petit.png"))}, {.addressSpace = limit}).exitCode, 0);
}

// A header that announces more than the largest picture accepted is answered without the memory that
// picture would take: under a 256 MiB address space the converter gives its message, or writes the
// picture, as it did after reading up to the largest picture.
TEST(Convert, AHeaderAnnouncingMoreThanTheLargestPictureTakesNoMemoryForIt) {
#ifdef _WIN32
    GTEST_SKIP() << noLimitsHere;
#endif
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: an address-space limit stops it";
#endif
    constexpr std::uint64_t limit = 256 << 20;
    for (const OversizedHeaders::Case& c : OversizedHeaders::cases()) {
        SCOPED_TRACE(c.row);
        QTemporaryDir folder;
        const QString in = folder.filePath(QString::fromLatin1(c.name));
        const QString out = folder.filePath(QStringLiteral("copie.png"));
        ASSERT_TRUE(OversizedHeaders::makeSparse(in, c.header, OversizedHeaders::fileSize));
        const Outcome run = convert({in, out}, {.addressSpace = limit});
        EXPECT_EQ(run.exitCode, c.failure ? 1 : 0);
        EXPECT_EQ(run.errors, c.failure ? QString::fromUtf8(c.failure) + u'\n' : QString());
        EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32),
                  c.shown.convertToFormat(QImage::Format_RGB32));
    }
}

} // namespace

#include "../metafile/EmfBuilder.h"
#include "../model/FileFixtures.h"
#include "../model/OversizedHeaders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace FileFixtures;

struct Outcome {
    int exitCode;
    QString errors;
};

// Runs picture-convert IN OUT; with a file-size limit in bytes when `sizeLimit` is not 0, and an
// address-space limit when `memoryLimit` is not 0.
Outcome convert(const QStringList& arguments, rlim_t sizeLimit = 0, rlim_t memoryLimit = 0) {
    QProcess process;
    process.setProgram(QStringLiteral(PICTURE_CONVERT));
    process.setArguments(arguments);
    process.setChildProcessModifier([sizeLimit, memoryLimit] {
        if (sizeLimit != 0) {
            // The signal at its default action, as a shell leaves it: the converter must not be ended by it.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{sizeLimit, sizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (memoryLimit != 0) {
            const rlimit limit{memoryLimit, memoryLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
    });
    process.start();
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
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

TEST(Convert, AFailurePrintsTheFrenchMessageAndWritesNothing) {
    const FailureCase cases[] = {
        {"unknown extension", "%d/make-fixtures.sh", "copie.bmp",
         "Extension de fichier graphique inconnue (.sh)"},
        {"missing input", "%t/absent.bmp", "copie.bmp", "Impossible d'ouvrir le fichier %t/absent.bmp"},
        {"bad bitmap", "%t/mauvais.bmp", "copie.bmp", "Image bitmap incorrecte"},
        {"missing output folder", "%d/page-100x50.bmp", "absent/copie.bmp",
         "Impossible de cr\u00e9er le fichier %t/absent/copie.bmp"},
        {"a named pipe as input", "%t/tube.bmp", "copie.bmp", "Impossible d'ouvrir le fichier %t/tube.bmp"},
        {"a named pipe as output", "%d/page-100x50.bmp", "tube.bmp",
         "Impossible de cr\u00e9er le fichier %t/tube.bmp"},
    };
    for (const FailureCase& c : cases) {
        QTemporaryDir folder;
        writeContent(folder.filePath(QStringLiteral("mauvais.bmp")), QByteArray("XM") + QByteArray(60, '\0'));
        // With no writer and no reader: opening it to read or to write without care would wait forever.
        mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("tube.bmp"))).constData(), 0600);
        const auto expand = [&](QString text) {
            return text.replace(QLatin1String("%d"), QStringLiteral(VALDRINE_FILES_DATA))
                .replace(QLatin1String("%t"), folder.path());
        };
        const Outcome run =
            convert({expand(QString::fromUtf8(c.in)), folder.filePath(QString::fromUtf8(c.out))});
        EXPECT_EQ(run.exitCode, 1) << c.row;
        EXPECT_EQ(run.errors, expand(QString::fromUtf8(c.message)) + u'\n') << c.row;
        EXPECT_EQ(entriesOf(folder.path()),
                  QStringList({QStringLiteral("mauvais.bmp"), QStringLiteral("tube.bmp")}))
            << c.row;
    }
}

TEST(Convert, AWrongUseShowsHowToUseIt) {
    const Outcome run = convert({QStringLiteral("un-seul")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.startsWith(QStringLiteral("Usage : picture-convert"))) << run.errors.toStdString();
}

TEST(Convert, AWriteStoppedByASizeLimitKeepsTheOldFileAndLeavesNoOther) {
    // The limit stands for a full disk or a quota: the temporary file cannot grow past 4 KiB.
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("ancien.bmp"));
    const QByteArray old = contentOf("palette-37x21.bmp");
    writeContent(out, old);
    for (const char* big : {"page-100x50.bmp", "page-2000x1500.bmp"}) {
        const Outcome run = convert({path(big), out}, 4096);
        EXPECT_EQ(run.exitCode, 1) << big;
        EXPECT_EQ(run.errors, QStringLiteral("Erreur d'\u00e9criture dans le flux\n")) << big;
        EXPECT_EQ(contentOf(out), old) << big;
        EXPECT_EQ(entriesOf(folder.path()), QStringList(QStringLiteral("ancien.bmp"))) << big;
    }
    // Under the same limit a small picture is written.
    EXPECT_EQ(
        convert({path("palette-37x21.bmp"), folder.filePath(QStringLiteral("petit.bmp"))}, 4096).exitCode, 0);
}

// Memory refused to the converter is a failure like any other: its message and exit status 1, nothing
// written. A metafile's picture of 8192 x 8192 needs 256 MiB, more than the 200 MiB address space allows;
// under the same limit a small one converts.
TEST(Convert, MemoryRefusedPrintsItsMessageAndWritesNothing) {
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
    constexpr rlim_t limit = 200 << 20;
    const Outcome refused = convert({large, folder.filePath(QStringLiteral("grand.png"))}, 0, limit);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors, QStringLiteral("M\u00e9moire insuffisante\n"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("grand.png"))));
    EXPECT_EQ(convert({small, folder.filePath(QStringLiteral("petit.png"))}, 0, limit).exitCode, 0);
}

// A header that announces more than the largest picture accepted is answered without the memory that
// picture would take: under a 256 MiB address space the converter gives its message, or writes the
// picture, as it did after reading up to the largest picture.
TEST(Convert, AHeaderAnnouncingMoreThanTheLargestPictureTakesNoMemoryForIt) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its shadow memory: an address-space limit stops it";
#endif
    constexpr rlim_t limit = 256 << 20;
    for (const OversizedHeaders::Case& c : OversizedHeaders::cases()) {
        SCOPED_TRACE(c.row);
        QTemporaryDir folder;
        const QString in = folder.filePath(QString::fromLatin1(c.name));
        const QString out = folder.filePath(QStringLiteral("copie.png"));
        ASSERT_TRUE(OversizedHeaders::makeSparse(in, c.header, OversizedHeaders::fileSize));
        const Outcome run = convert({in, out}, 0, limit);
        EXPECT_EQ(run.exitCode, c.failure ? 1 : 0);
        EXPECT_EQ(run.errors, c.failure ? QString::fromUtf8(c.failure) + u'\n' : QString());
        EXPECT_EQ(QImage(out).convertToFormat(QImage::Format_RGB32),
                  c.shown.convertToFormat(QImage::Format_RGB32));
    }
}

} // namespace
